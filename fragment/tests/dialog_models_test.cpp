// The library's dialogs without their windows: the 2-D layout reader, the atom choice with its
// equivalent partners and checks, the fragment view's picks, and the atom map.

#include <gtest/gtest.h>

#include "fragment/cif_in_dialog_model.h"
#include "fragment/layout_file.h"
#include "fragment/select_dialog_model.h"
#include "fragment/tests/fragment_test_support.h"
#include "fragment/view_dialog_model.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Runs the dialog logic on small fixtures and compares the resulting state, with no window opened.
// Layout text is written to a temporary directory and read back through ReadLayout, directly or
// inside a model's SetUp; the view model takes a ViewFragment built in memory instead. Tests then
// drive a model as a user would, by picks, row clicks and Accept, while a scripted prompter
// records message boxes and supplies queued answers. Atom numbers are 1-based in files, pairs,
// bonds and maps but 0-based in picks and partner lists, so many expected values differ by one
// from their input.
const std::string kMessage3To20 = "Please select 3 to 20 atoms.\n";

}  // namespace

TEST(LayoutFile, ReadsAtomsBondsAndBounds) {
    TempDir dir;
    ScriptedBoxes prompter;
    std::vector<AtomLayout> atoms;
    LayoutRect rect;
    ASSERT_EQ(ReadLayout(dir.Write("q.fgd", kFourAtomQuery), atoms, rect), 4);
    EXPECT_EQ(atoms[0].label, "C1");
    EXPECT_EQ(atoms[3].label, "O4");
    EXPECT_EQ(atoms[3].layoutY, 170);
    // The file's bonds 1-2 and 1-4 become the 0-based partners 1 and 3. bondTypes runs parallel to
    // partners, so the 2 in "BO 1 4 2" stands at the same index as partner 3.
    EXPECT_EQ(atoms[0].partners, (std::vector<int>{1, 3}));
    EXPECT_EQ(atoms[0].bondTypes, (std::vector<int>{1, 2}));
    EXPECT_EQ(atoms[3].partners, (std::vector<int>{0}));
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.top, 120);
    EXPECT_EQ(rect.bottom, 170);
    EXPECT_TRUE(prompter->messages().empty());
}

// Two outcomes are told apart here: a line that ends the reading, and a bond that is passed over.
// In both, the atoms and bonds read earlier stay in the output, and the user sees no message.
TEST(LayoutFile, StopsWhereTheFileBreaksAndKeepsWhatCameBefore) {
    TempDir dir;
    ScriptedBoxes prompter;
    struct Case {
        const char* name;
        std::string extra;
        int atoms;
        int bondsOfAtom2;
    };
    // ChainLayout puts the extra lines after its own bonds, so atom 2 already has its two
    // partners, 1 and 3. Accepting "BO 0 2 1", "BO 2 7 1" or "BO 1 2" would raise that to three.
    // The well-formed AT lines after a broken line show that reading has ended, since the count
    // stays 3 instead of growing.
    const Case cases[] = {
        {"bond to atom 101", "BO 1 101 1\nBO 1 3 1\n", 3, 2},
        {"atom without :XY", "AT4 C 1\nAT5 C 1 :XY 1 1\n", 3, 2},
        {"bond to atom 0 is skipped", "BO 0 2 1\nBO 1 3 1\n", 3, 2},
        {"bond beyond the atoms read is skipped", "BO 2 7 1\n", 3, 2},
        {"short bond line", "BO 1 2\nAT4 C 1 :XY 1 1\n", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AtomLayout> atoms;
        LayoutRect rect;
        EXPECT_EQ(ReadLayout(dir.Write("l.fgd", ChainLayout(3, c.extra)), atoms, rect), c.atoms);
        EXPECT_EQ(static_cast<int>(atoms[1].partners.size()), c.bondsOfAtom2);
    }
    std::vector<AtomLayout> atoms;
    LayoutRect rect;
    EXPECT_EQ(ReadLayout(dir.Write("bad.fgd", "AT1 C 1 0\n"), atoms, rect), 0) << "first atom unreadable";
    EXPECT_EQ(ReadLayout((dir.path() / "missing.fgd").string(), atoms, rect), 0);
    EXPECT_TRUE(prompter->messages().empty());
}

TEST(LayoutFile, HundredAtomsAtMostAndFlatOrFarBounds) {
    TempDir dir;
    ScriptedBoxes prompter;
    std::vector<AtomLayout> atoms;
    LayoutRect rect;
    // The 101st atom is dropped with a warning, but the call still succeeds and returns the 100
    // atoms it kept.
    EXPECT_EQ(ReadLayout(dir.Write("big.fgd", ChainLayout(101)), atoms, rect), 100);
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"Max atom number has reached\nSome atoms are not shown\n"}));
    EXPECT_EQ(prompter->asked()[0].message.title, "dTROV");
    EXPECT_EQ(prompter->asked()[0].message.icon(), MsgStyle::Exclamation);

    atoms.clear();
    rect = {};
    // Both atoms share one point, yet left 1000 and right 2000 already differ, so the bounds are
    // not widened: right stays 2000, not 2001.
    ReadLayout(dir.Write("flat.fgd", "AT1 C :XY 2000 3000\nAT2 C :XY 2000 3000\nEND\n"), atoms, rect);
    EXPECT_EQ(rect.left, 1000) << "positions above 1000 keep 1000 as left and top";
    EXPECT_EQ(rect.top, 1000);
    EXPECT_EQ(rect.right, 2000);
    EXPECT_EQ(rect.bottom, 3000);
    atoms.clear();
    rect = {0, 0, 0, 0};
    // With a single atom at 0,0 the smallest and largest positions are equal, and the bounds are
    // pushed out by one on either side, giving -1 to 1 and a rectangle that has a width and a
    // height.
    ReadLayout(dir.Write("flat2.fgd", "AT1 C :XY 0 0\nEND\n"), atoms, rect);
    EXPECT_EQ(rect.left, -1);
    EXPECT_EQ(rect.right, 1);
    EXPECT_EQ(rect.top, -1);
    EXPECT_EQ(rect.bottom, 1);
}

// Since a selection may hold at most 20 atoms, a layout of 20 can start fully chosen while one of
// 21 can't. The larger one starts with just the atoms named in the symmetry pairs.
TEST(SelectDialogModel, TwentyAtomsOpenChosenTwentyOneDoNot) {
    TempDir dir;
    SelectDialogModel model;
    ASSERT_TRUE(model.SetUp(dir.Write("20.fgd", ChainLayout(20)), 0, {}));
    EXPECT_EQ(Chosen(model.atoms()), std::vector<int>(20, 1));
    // The count 2 limits which pairs are used, whatever the length of the list. Pairs are 1-based,
    // so {3, 4} chooses indices 2 and 3, and symmetryPartner also holds a 1-based number, with 0
    // for none.
    ASSERT_TRUE(model.SetUp(dir.Write("21.fgd", ChainLayout(21)), 2, {{{3, 4}}, {{4, 3}}, {{5, 6}}}));
    std::vector<int> expected(21, 0);
    expected[2] = expected[3] = 1;
    EXPECT_EQ(Chosen(model.atoms()), expected) << "only the atoms named in the pairs";
    EXPECT_EQ(model.atoms()[2].symmetryPartner, 4);
    EXPECT_EQ(model.atoms()[4].symmetryPartner, 0) << "the third pair is beyond the pair count";
    EXPECT_FALSE(model.SetUp((dir.path() / "missing.fgd").string(), 0, {}));
}

TEST(SelectDialogModel, PartnersToggleTogether) {
    TempDir dir;
    SelectDialogModel model;
    // A layout of 21 atoms is used so that only the paired atoms 1 and 2 start chosen. The first
    // pick therefore turns both off, and picking the other one turns both on again.
    ASSERT_TRUE(model.SetUp(dir.Write("21.fgd", ChainLayout(21)), 2, {{{1, 2}}, {{2, 1}}}));
    std::vector<int> toggled;
    EXPECT_TRUE(model.AtomPicked(0, &toggled));
    EXPECT_EQ(toggled, (std::vector<int>{0, 1}));
    EXPECT_EQ(model.atoms()[0].chosen + model.atoms()[1].chosen, 0);
    EXPECT_TRUE(model.AtomPicked(1));
    EXPECT_EQ(model.atoms()[0].chosen + model.atoms()[1].chosen, 2);
    // Atom 6 has no partner, so it toggles alone.
    EXPECT_TRUE(model.AtomPicked(5));
    EXPECT_EQ(model.atoms()[5].chosen, 1);
    EXPECT_FALSE(model.AtomPicked(-1));

    // A chain 1 -> 2 -> 3 -> 2 that never comes back ends after one pass.
    ASSERT_TRUE(model.SetUp(dir.Write("3.fgd", ChainLayout(3)), 3, {{{1, 2}}, {{2, 3}}, {{3, 2}}}));
    toggled.clear();
    model.AtomPicked(0, &toggled);
    EXPECT_EQ(toggled.size(), 3u);
}

TEST(SelectDialogModel, OkNeedsThreeToTwentyAndConsentForALonePartner) {
    TempDir dir;
    ScriptedBoxes prompter;
    SelectDialogModel model;
    ASSERT_TRUE(model.SetUp(dir.Write("21.fgd", ChainLayout(21)), 0, {}));
    std::vector<std::int32_t> output;
    // No pairs were given for the 21 atoms, so none starts chosen and these two picks make exactly
    // 2, one below the minimum.
    model.AtomPicked(0);
    model.AtomPicked(1);
    EXPECT_FALSE(model.Accept(output)) << "2 chosen";
    model.SetAll(1);
    EXPECT_FALSE(model.Accept(output)) << "21 chosen";
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{kMessage3To20, kMessage3To20}));
    EXPECT_EQ(prompter->asked()[0].message.style, MsgStyle::Exclamation | MsgStyle::OKOnly);
    // Picking toggles, so this turns the last atom off after SetAll and leaves 20, the largest
    // count accepted.
    model.AtomPicked(20);
    EXPECT_TRUE(model.Accept(output));
    EXPECT_EQ(output.size(), 21u);
    EXPECT_EQ(output[20], 0);
    EXPECT_EQ(output[0], 1);

    ASSERT_TRUE(model.SetUp(dir.Write("5.fgd", ChainLayout(5)), 1, {{{4, 5}}}));
    // Three atoms remain chosen, which passes the 3 to 20 check, so Accept goes on to the symmetry
    // question. The question comes up even though both atoms of the pair are off.
    model.AtomPicked(3);  // atom 4 and its partner 5 off
    // The answer is queued before Accept because the box is asked and answered inside that call.
    // Cancel makes Accept return false, while OK below lets the same selection through.
    prompter->QueueMessage(MsgAnswer::Cancel);
    EXPECT_FALSE(model.Accept(output));
    EXPECT_EQ(prompter->messages().back(),
              "The defined search fragment contains topological symmetry\nbut not all symmetry equivalent atoms are "
              "selected.\nTrasformation may not be able to perform\n\nDo you wish to continue?");
    EXPECT_EQ(prompter->asked().back().message.style, MsgStyle::Exclamation | MsgStyle::OKCancel);
    prompter->QueueMessage(MsgAnswer::OK);
    EXPECT_TRUE(model.Accept(output));
    // The table still has its 21 entries from the earlier Accept, and only the first five are
    // rewritten for this layout. Entry 5 keeps its old 1, which shows that nothing past the atoms
    // was cleared.
    ASSERT_EQ(output.size(), 21u) << "a longer table keeps its length";
    EXPECT_EQ(std::vector<std::int32_t>(output.begin(), output.begin() + 6), (std::vector<std::int32_t>{1, 1, 1, 0, 0, 1}))
        << "the atoms' flags in atom order, the entries after them untouched";
}

TEST(ViewDialogModel, SetsUpLabelsMembersAndMarkedAtoms) {
    ViewDialogModel model;
    model.SetUp(FiveAtomView());
    ASSERT_EQ(model.atoms().size(), 5u);
    EXPECT_EQ(model.atoms()[2].label, "O3");
    // The flag is inverted on the way in: atom 4 has atomFlags 0 and becomes marked, while atoms
    // with 1 are not.
    EXPECT_EQ(model.atoms()[3].marked, 1);
    EXPECT_EQ(model.atoms()[0].marked, 0);
    EXPECT_EQ(model.atoms()[1].partners, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(model.atoms()[1].bondTypes, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(model.parameters()[4].name, "DIST1");
    // The parameter is stored as {1, 0, 3}; the zero in the middle means a distance, so it is left
    // out of the member text.
    EXPECT_EQ(model.Members(4), "C1 - O3");
    EXPECT_EQ(model.Members(0), "C1 - C2 - O3");

    ViewFragment f = FiveAtomView();
    // A bond beyond the atom count ends the list here, so the valid bond 2-3 after it is lost too.
    // The layout reader differs: it skips a bond to an atom it has not read and goes on.
    f.bonds = {{{1, 2, 1}}, {{2, 6, 1}}, {{2, 3, 1}}, {{0, 4, 1}}};
    model.SetUp(f);
    EXPECT_EQ(model.atoms()[1].partners, (std::vector<int>{0})) << "the bond to atom 6 ends the bonds";
    f = FiveAtomView();
    f.bonds = {{{0, 2, 1}}, {{2, 3, 1}}};
    model.SetUp(f);
    EXPECT_EQ(model.atoms()[1].partners, (std::vector<int>{2})) << "a bond to atom 0 is skipped";

    // The three per-atom lists are lengthened together so that they agree on 101 atoms. Too many
    // atoms empties the sketch but leaves the parameter table filled.
    f.elements.assign(101, "C ");
    f.positions.assign(101, {{1, 1}});
    f.atomFlags.assign(101, 1);
    model.SetUp(f);
    EXPECT_TRUE(model.atoms().empty()) << "101 atoms show none";
    EXPECT_EQ(model.parameters().size(), 5u);
}

TEST(ViewDialogModel, ClickedAtomsPickTheirParameter) {
    ViewDialogModel model;
    model.SetUp(FiveAtomView());
    EXPECT_TRUE(model.AtomPicked(0));
    EXPECT_EQ(model.highlightType(), 1) << "one atom draws nothing";
    // Picks 0 and 2 are atoms 1 and 3, which match the distance {1, 0, 3} in row 4. highlightType
    // equals the number of picked atoms here, and the unused third highlight slot holds -1.
    EXPECT_TRUE(model.AtomPicked(2));
    EXPECT_EQ(model.selectedRow(), 4);
    EXPECT_EQ(model.highlightType(), 2);
    EXPECT_EQ(model.highlightAtoms(), (std::array<int, 3>{0, 2, -1}));
    EXPECT_EQ(model.atoms()[2].chosen, 1);
    // A third atom has to complete a listed angle; otherwise it is refused and the earlier picks
    // stay as they were.
    EXPECT_FALSE(model.AtomPicked(4)) << "no angle 1-3-5";
    EXPECT_EQ(model.picked(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(model.AtomPicked(2)) << "already picked";

    // An index of -1 clears the picks and counts as success, whereas SelectDialogModel returns
    // false for it.
    EXPECT_TRUE(model.AtomPicked(-1));
    EXPECT_EQ(model.selectedRow(), -1);
    EXPECT_TRUE(model.picked().empty());
    EXPECT_EQ(model.atoms()[0].chosen, 0);

    // 3 then 2 then 4: the angle 3-2-4 is the third row; a fourth atom beeps.
    EXPECT_TRUE(model.AtomPicked(2));
    // Unlike a third atom, a second one is kept without a matching parameter, because it may be
    // the middle of an angle still being picked. No row is selected until the third click.
    EXPECT_TRUE(model.AtomPicked(1)) << "no distance 3-2: still picked";
    EXPECT_EQ(model.selectedRow(), -1);
    EXPECT_TRUE(model.AtomPicked(3));
    EXPECT_EQ(model.selectedRow(), 2);
    EXPECT_EQ(model.highlightType(), 3);
    EXPECT_FALSE(model.AtomPicked(4));
}

TEST(ViewDialogModel, RowsPickTheirAtoms) {
    ViewDialogModel model;
    model.SetUp(FiveAtomView());
    model.AtomPicked(4);
    // A row click replaces the earlier picks instead of adding to them: row 1 holds atoms 1, 2 and
    // 4, so indices 0, 1 and 3 are picked and atom 5 is released.
    model.RowClicked(1);
    EXPECT_EQ(model.picked(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(model.atoms()[4].chosen, 0);
    EXPECT_EQ(model.highlightType(), 3);
    model.RowClicked(4);
    EXPECT_EQ(model.picked(), (std::vector<int>{0, 2}));
    model.RowClicked(-1);
    EXPECT_TRUE(model.picked().empty());
    EXPECT_EQ(model.highlightType(), 0);

    ViewFragment none = FiveAtomView();
    none.parameterTexts.clear();
    none.parameterAtoms.clear();
    model.SetUp(none);
    EXPECT_TRUE(model.AtomPicked(0));
    EXPECT_TRUE(model.AtomPicked(1));
    EXPECT_EQ(model.highlightType(), 2) << "two atoms draw a line without a parameter";
}

TEST(CifInDialogModel, AStructureAtomServesOneSearchAtom) {
    TempDir dir;
    ScriptedBoxes prompter;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    // One entry per search atom, holding a 1-based structure atom number or 0 for unmapped. The
    // model gets its address and writes to it on each assignment, before Accept is called, so the
    // vector must outlive the model's use of it.
    std::vector<std::int32_t> map(4, 0);
    CifInDialogModel model;
    ASSERT_TRUE(model.SetUp("x.cif", fgd, {"C1  ", "C2", "C3", "O1", "H1A"}, &map, 0));
    EXPECT_EQ(model.WindowTitle(), "Map CIF atoms to search fragment atoms for x.cif");
    EXPECT_EQ(model.labels()[0], "C1");
    EXPECT_FALSE(model.Assign(0)) << "no structure atom selected";
    // SelectStructureAtom counts from 1, so 2 is "C2", while Assign takes a 0-based search atom. A
    // successful Assign uses up the selection, which is why it is made again before the next one.
    model.SelectStructureAtom(2);
    EXPECT_TRUE(model.Assign(0));
    EXPECT_EQ(model.selected(), 0);
    EXPECT_EQ(model.atoms()[0].secondLabel, "(C2)");
    EXPECT_EQ(model.atoms()[0].chosen, 1);
    model.SelectStructureAtom(2);
    int lost = -1;
    // Structure atom 2 already serves search atom 0. Assigning it to search atom 3 moves it,
    // resets the old entry to 0 and reports the loser through lost.
    EXPECT_TRUE(model.Assign(3, &lost));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(map, (std::vector<std::int32_t>{0, 0, 0, 2}));
    EXPECT_TRUE(model.atoms()[0].secondLabel.empty());
    EXPECT_FALSE(model.Accept());
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"Please map all search atoms."}));
    EXPECT_EQ(prompter->asked()[0].message.icon(), MsgStyle::Exclamation);
    for (int i = 0; i < 3; ++i) {
        // Search atom 3 still holds structure atom 2, so the second search atom takes number 5,
        // "H1A", instead. The other two take 1 and 3, which completes the map without displacing
        // anything.
        model.SelectStructureAtom(i == 1 ? 5 : i + 1);
        EXPECT_TRUE(model.Assign(i));
    }
    EXPECT_TRUE(model.Accept());
    EXPECT_EQ(map, (std::vector<std::int32_t>{1, 5, 3, 2}));
    model.ClearAll();
    EXPECT_EQ(map, (std::vector<std::int32_t>(4, 0)));
    EXPECT_FALSE(model.Accept());
}

TEST(CifInDialogModel, TooFewStructureAtomsAndAnIncomingMap) {
    TempDir dir;
    ScriptedBoxes prompter;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    std::vector<std::int32_t> map(4, 0);
    CifInDialogModel model;
    // Since a structure atom can serve only one search atom, three labels can't cover the four
    // search atoms, and SetUp fails before any mapping starts.
    EXPECT_FALSE(model.SetUp("x.res", fgd, {"C1", "C2", "C3"}, &map, 1));
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"No enough CIF atoms to map."}));
    EXPECT_EQ(prompter->asked()[0].message.icon(), MsgStyle::Critical);

    // Existing entries are kept if they lie within the four structure labels. The 9 does not and
    // becomes 0, while 4 and 3 resolve to "O1" and "C3".
    map = {4, 3, 9, 1};
    ASSERT_TRUE(model.SetUp("x.res", fgd, {"C1", "C2", "C3", "O1"}, &map, 1));
    EXPECT_EQ(model.WindowTitle(), "Map RES atoms to search fragment atoms for x.res");
    EXPECT_EQ(map, (std::vector<std::int32_t>{4, 3, 0, 1})) << "an entry naming no structure atom starts unmapped";
    EXPECT_EQ(model.MappedLabel(0), "O1");
    EXPECT_EQ(model.atoms()[1].secondLabel, "(C3)");
}
