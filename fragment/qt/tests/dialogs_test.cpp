// The library's three dialogs offscreen, driven by their controls' names: the atom selection,
// the atom mapping and the modeless fragment view, and the launchers that show them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "fragment/qt/cif_in_dialog.h"
#include "fragment/qt/dtrovfront.h"
#include "fragment/qt/front_app.h"
#include "fragment/qt/qt_launchers.h"
#include "fragment/qt/select_dialog.h"
#include "fragment/qt/view_dialog.h"
#include "fragment/qt/tests/dialog_test_support.h"
#include "fragment/tests/fragment_test_support.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Counts the beeps for the life of the object.
struct Beeps {
    int count = 0;
    // Members are initialised in order, so the count is 0 before the handler that captures this
    // object is installed. SetBeep returns the handler it replaced, which the destructor puts back
    // so that no call reaches a dead object.
    std::function<void()> previous = FrontApp().SetBeep([this] { ++count; });
    ~Beeps() { FrontApp().SetBeep(previous); }
};

void ClickRow(QTreeWidget* list, int row) {
    // The item's rectangle is in viewport coordinates, and the viewport is also where
    // SelectDialog's event filter listens, so the release goes there.
    Release(list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
}

template <class T>
T* Child(QWidget& dialog, const char* name) {
    // findChild searches the whole tree of children by type and object name, so controls inside a
    // group box are found as well.
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// click() emits the button's signal before it returns, so a test can check the outcome on the next
// line.
void Click(QWidget& dialog, const char* name) { Child<QPushButton>(dialog, name)->click(); }

QImage Render(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_RGB32);
    // render() paints the widget straight into the image, which gives pixels to examine without a
    // visible screen.
    widget->render(&image);
    return image;
}

bool Green(const QImage& image, QPoint p) {
    const QRgb c = image.pixel(p);
    // The limits accept the pure green of a chosen atom or first highlight, and reject white as
    // well as the partner colour (255, 200, 0), whose red is too high and whose green is not above
    // 200.
    return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80;
}

// Green pixels on the segment between two points, away from its ends (the labels).
int GreenOnSegment(const QImage& image, QPoint a, QPoint b) {
    int green = 0;
    // Samples the middle of the segment, from 30 to 70 percent: between x = 0 and x = 100 these
    // are the points 30 to 70. The 3 by 3 neighbourhood allows for rounding and line width.
    // Neighbourhoods overlap, so the result tells whether a line is there, not how many pixels it
    // has.
    for (int t = 30; t <= 70; ++t) {
        const QPoint p = a + (b - a) * t / 100;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) green += Green(image, p + QPoint(dx, dy));
    }
    return green;
}

const std::string kMessage3To20 = "Please select 3 to 20 atoms.\n";

}  // namespace

TEST(SelectDialog, TwentyAtomsOpenTickedTwentyOneDoNot) {
    TempDir dir;
    std::vector<std::int32_t> output;
    SelectDialog twenty;
    // With no symmetry pairs the number of atoms alone decides the start: 20 can be accepted as
    // they are, so they open ticked, while 21 would exceed the limit and open unticked.
    ASSERT_TRUE(twenty.SetUp(dir.Write("20.fgd", ChainLayout(20)), 0, {}, &output));
    EXPECT_EQ(Chosen(twenty.model().atoms()), std::vector<int>(20, 1));
    auto* list = Child<QTreeWidget>(twenty, "id1024");
    ASSERT_EQ(list->topLevelItemCount(), 20);
    EXPECT_EQ(list->topLevelItem(19)->text(0), "C20");
    EXPECT_EQ(list->headerItem()->text(0), "Atoms");
    SelectDialog more;
    ASSERT_TRUE(more.SetUp(dir.Write("21.fgd", ChainLayout(21)), 0, {}, &output));
    EXPECT_EQ(Chosen(more.model().atoms()), std::vector<int>(21, 0));
    SelectDialog none;
    // A missing file yields no atoms, which SetUp reports as false.
    EXPECT_FALSE(none.SetUp((dir.path() / "missing.fgd").string(), 0, {}, &output));
}

TEST(SelectDialog, PartnersToggleTogetherFromSketchAndListAndEmptySpaceBeeps) {
    TempDir dir;
    Beeps beeps;
    std::vector<std::int32_t> output;
    SelectDialog dialog;
    ASSERT_TRUE(dialog.SetUp(dir.Write("21.fgd", ChainLayout(21)), 2, {{{1, 2}}, {{2, 1}}}, &output));
    // The later click at the foot of the list needs empty space under the 21 rows, so the dialog
    // must be tall enough.
    dialog.resize(700, 500);
    dialog.show();
    auto* pane = Child<GraphPane>(dialog, "id1010");
    auto* list = Child<QTreeWidget>(dialog, "id1024");
    std::vector<int> expected(21, 0);
    // The comma expression first sets the two partners to 1 and then yields the vector, which
    // keeps that value for the checks below. The paired atoms open ticked although 21 atoms
    // otherwise open unticked.
    EXPECT_EQ(Chosen(dialog.model().atoms()), (expected[0] = expected[1] = 1, expected));
    // Atom 1 is clicked, yet atom 2 goes off with it; the list's current row follows the click in
    // the sketch.
    ClickAtom(pane, dialog.model().atoms()[0]);
    EXPECT_EQ(Chosen(dialog.model().atoms()), std::vector<int>(21, 0));
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    // The second row brings both partners back, so toggling works from either member of the pair
    // and from the list too.
    ClickRow(list, 1);
    EXPECT_EQ(Chosen(dialog.model().atoms()), expected);
    EXPECT_EQ(beeps.count, 0);
    // The pane's corner holds no atom, so the pick is -1: it beeps and changes no tick.
    Release(pane, {2, 2});
    EXPECT_EQ(beeps.count, 1);
    Release(list->viewport(), {5, list->viewport()->height() - 3});
    EXPECT_EQ(beeps.count, 2) << "a click below the rows";
    EXPECT_EQ(Chosen(dialog.model().atoms()), expected);
}

TEST(SelectDialog, OkWantsThreeToTwentyAndConsentForALonePartner) {
    TempDir dir;
    ScriptedBoxes prompter;
    std::vector<std::int32_t> output;
    SelectDialog dialog;
    ASSERT_TRUE(dialog.SetUp(dir.Write("21.fgd", ChainLayout(21)), 1, {{{4, 5}}}, &output));
    dialog.show();
    auto* pane = Child<GraphPane>(dialog, "id1010");
    // This leaves too few atoms ticked, so OK must show the message and keep the dialog open.
    ClickAtom(pane, dialog.model().atoms()[0]);
    Click(dialog, "id1");
    EXPECT_TRUE(dialog.isVisible()) << "2 ticked";
    Click(dialog, "id1025");
    EXPECT_EQ(Chosen(dialog.model().atoms()), std::vector<int>(21, 1));
    Click(dialog, "id1");
    EXPECT_TRUE(dialog.isVisible()) << "21 ticked";
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{kMessage3To20, kMessage3To20}));

    Click(dialog, "id1026");
    EXPECT_EQ(Chosen(dialog.model().atoms()), std::vector<int>(21, 0));
    for (int atom : {0, 1, 2}) ClickAtom(pane, dialog.model().atoms()[static_cast<std::size_t>(atom)]);
    // Select All sets the ticks instead of toggling them, so the three atoms just ticked stay on.
    Click(dialog, "id1025");
    ClickAtom(pane, dialog.model().atoms()[3]);  // atom 4 off, and with it its partner 5
    // These 15 clicks turn off atoms 6 to 20. With 4 and 5 already off, 21 - 2 - 15 leaves four
    // atoms: 1, 2, 3 and 21.
    for (int atom = 5; atom < 20; ++atom) ClickAtom(pane, dialog.model().atoms()[static_cast<std::size_t>(atom)]);
    // Four atoms pass the count check, so OK gets as far as a question. The one queued answer
    // refuses it; the second press below runs without a queued answer and closes the dialog.
    prompter->QueueMessage(MsgAnswer::Cancel);
    Click(dialog, "id1");
    EXPECT_TRUE(dialog.isVisible()) << "Cancel keeps the dialog open";
    EXPECT_EQ(prompter->asked().back().message.style, MsgStyle::Exclamation | MsgStyle::OKCancel);
    Click(dialog, "id1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The output has one entry per atom of the fragment, 1 for a ticked atom and 0 for the rest,
    // not a list of atom numbers.
    std::vector<std::int32_t> expected(21, 0);
    for (int atom : {0, 1, 2, 20}) expected[static_cast<std::size_t>(atom)] = 1;
    EXPECT_EQ(output, expected);
}

TEST(CifInDialog, AStructureAtomMovesToItsSecondSearchAtom) {
    TempDir dir;
    Beeps beeps;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    // Entry i belongs to search atom i + 1 and holds the 1-based number of its structure atom, or
    // 0 while unmapped. The dialog writes to this vector as choices are made, so the test can read
    // it without pressing OK.
    std::vector<std::int32_t> map(4, 0);
    CifInDialog dialog;
    ASSERT_TRUE(dialog.SetUp("x.cif", fgd, {"C1", "C2", "C3", "O1", "H1"}, &map, 0));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map CIF atoms to search fragment atoms for x.cif");
    auto* structures = Child<QTreeWidget>(dialog, "id1027");
    auto* search = Child<QTreeWidget>(dialog, "id1019");
    auto* pane = Child<GraphPane>(dialog, "id1014");
    ASSERT_EQ(structures->topLevelItemCount(), 5);
    ASSERT_EQ(search->topLevelItemCount(), 4);
    EXPECT_EQ(search->headerItem()->text(1), "CIF Atoms");

    ClickRow(structures, 1);
    EXPECT_TRUE(dialog.menu()->isVisible()) << "the pop-up list of search atoms";
    EXPECT_EQ(dialog.menu()->actions()[0]->text(), "Search fragment atom:");
    // The first entry is a disabled heading, so the action for a search atom is looked up by
    // object name and not by position.
    EXPECT_FALSE(dialog.menu()->actions()[0]->isEnabled());
    Child<QMenu>(dialog, "searchAtomMenu");
    QAction* first = nullptr;
    for (QAction* a : dialog.menu()->actions())
        if (a->objectName() == "id3210") first = a;
    ASSERT_NE(first, nullptr);
    first->trigger();
    // Triggering the action from code does not close the pop-up, so the test hides it before going
    // on.
    dialog.menu()->hide();
    EXPECT_EQ(map, (std::vector<std::int32_t>{2, 0, 0, 0}));
    EXPECT_EQ(search->topLevelItem(0)->text(1), "C2");
    EXPECT_TRUE(first->isChecked());

    ClickRow(structures, 1);
    dialog.menu()->hide();
    // C2 is selected again and given to the third search atom. A structure atom serves one search
    // atom at a time, so its number 2 leaves the first entry and appears in the third.
    ClickAtom(pane, dialog.model().atoms()[2]);
    EXPECT_EQ(map, (std::vector<std::int32_t>{0, 0, 2, 0})) << "taken from the first search atom";
    EXPECT_EQ(search->topLevelItem(0)->text(1), "");
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(dialog.model().atoms()[2].secondLabel, "(C2)");
    EXPECT_EQ(beeps.count, 0);
    // The mapping used up the selection, so a further click on an atom has nothing to assign and
    // beeps.
    ClickAtom(pane, dialog.model().atoms()[1]);
    EXPECT_EQ(beeps.count, 1) << "no structure atom selected";
    // Now a structure atom is selected but the click misses: this beeps as well, and the map stays
    // as it was.
    ClickRow(structures, 0);
    dialog.menu()->hide();
    Release(pane, {2, 2});
    EXPECT_EQ(beeps.count, 2) << "no atom hit";
    EXPECT_EQ(map, (std::vector<std::int32_t>{0, 0, 2, 0}));
}

TEST(CifInDialog, TheKeyboardMapsTheCurrentStructureAtomAsAClickDoes) {
    TempDir dir;
    ScriptedBoxes prompter;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    std::vector<std::int32_t> map(4, 0);
    CifInDialog dialog;
    ASSERT_TRUE(dialog.SetUp("x.cif", fgd, {"C1", "C2", "C3", "O1", "H1"}, &map, 0));
    dialog.show();
    auto* structures = Child<QTreeWidget>(dialog, "id1027");
    auto key = [](QWidget* widget, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // sendEvent delivers the key directly to the given widget, so the test does not depend on
        // which widget has the focus.
        QApplication::sendEvent(widget, &press);
    };
    // Return and Space each open the list of search atoms; Down, Down and Return take the second.
    for (const int opener : {Qt::Key_Return, Qt::Key_Space}) {
        // The first round maps structure atom 4 to the second search atom, giving {0, 4, 0, 0};
        // the second round puts structure atom 1 in the same place, and the 4 is replaced.
        structures->setCurrentItem(structures->topLevelItem(opener == Qt::Key_Return ? 3 : 0));
        key(structures, opener);
        ASSERT_TRUE(dialog.menu()->isVisible());
        for (const int k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) key(dialog.menu(), k);
        dialog.menu()->hide();
    }
    EXPECT_EQ(map, (std::vector<std::int32_t>{0, 1, 0, 0})) << "the second structure atom took the search atom";
    EXPECT_TRUE(dialog.isVisible()) << "Return on the list did not press OK";
    EXPECT_TRUE(prompter->messages().empty());
}

TEST(CifInDialog, ACompleteMapClosesOnOkAndClearAllDoesNot) {
    TempDir dir;
    ScriptedBoxes prompter;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    // A map that is already filled is shown as it stands: the first entry is 4, so the first
    // search atom's row reads O1, the fourth label.
    std::vector<std::int32_t> map{4, 3, 2, 1};
    CifInDialog complete;
    ASSERT_TRUE(complete.SetUp("x.res", fgd, {"C1", "C2", "C3", "O1"}, &map, 1));
    complete.show();
    // The title is read through Qt's property system, so a plain QWidget lookup is enough.
    EXPECT_EQ(Child<QWidget>(complete, "id1031")->property("title").toString(), "RES Atoms");
    EXPECT_EQ(Child<QTreeWidget>(complete, "id1019")->topLevelItem(0)->text(1), "O1");
    Click(complete, "id1");
    EXPECT_FALSE(complete.isVisible());
    EXPECT_EQ(complete.result(), QDialog::Accepted);

    CifInDialog cleared;
    ASSERT_TRUE(cleared.SetUp("x.res", fgd, {"C1", "C2", "C3", "O1"}, &map, 1));
    cleared.show();
    // Clear All empties the caller's map at once, before any OK; the incomplete map is then what
    // makes OK refuse.
    Click(cleared, "id1030");
    EXPECT_EQ(map, (std::vector<std::int32_t>(4, 0)));
    Click(cleared, "id1");
    EXPECT_TRUE(cleared.isVisible());
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"Please map all search atoms."}));
    Click(cleared, "id2");
    EXPECT_FALSE(cleared.isVisible());
    EXPECT_EQ(cleared.result(), QDialog::Rejected);
}

TEST(CifInDialog, CifInMapsThroughTheDialogOrLeavesOutAStructureTooSmallForTheFragment) {
    TempDir dir;
    ScriptedBoxes prompter;
    // CifIn may show its dialog only while the host allows dialogs, which lasts as long as this
    // object.
    DialogsShown shown;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    const std::string cor = dir.Write("search.cor", "");
    const std::string log = (dir.path() / "TROVlog.txt").string();
    // A structure of fewer atoms than the fragment is left out, said in one box, with no dialog.
    const std::string few = dir.Write("few.cif", SmallCif(3));
    EXPECT_EQ(CifIn(fgd.c_str(), cor.c_str(), few.c_str(), log.c_str(), 1), 2);
    EXPECT_EQ(prompter->messages(),
              (std::vector<std::string>{"The structure of " + few +
                                        " holds 3 atoms, fewer than the 4 atoms of the search fragment, so it is "
                                        "left out of the run."}));

    qt::testing::ModalAnswers answers;
    // CifIn blocks inside the modal dialog, so the answer has to be queued before the call.
    answers.Then("CifInDialog", [](QDialog& d) {
        auto& dialog = dynamic_cast<CifInDialog&>(d);
        // The title carries the bare file name although CifIn is given the full path.
        EXPECT_EQ(dialog.windowTitle(), "Map CIF atoms to search fragment atoms for five.cif");
        for (int i = 0; i < 4; ++i) {
            // Structure atoms count from 1 and search atoms from 0: the four rounds give atoms 5,
            // 4, 3 and 2 to search atoms 0 to 3, leaving structure atom 1 unused.
            dialog.model().SelectStructureAtom(5 - i);
            dialog.ChooseSearchAtom(i);
        }
        Click(dialog, "id1");
    });
    EXPECT_EQ(CifIn(fgd.c_str(), cor.c_str(), dir.Write("five.cif", SmallCif(5)).c_str(), log.c_str(), 1), 0);
    EXPECT_TRUE(answers.done());
    // The one message is the earlier one about the small structure; the mapped run adds none.
    EXPECT_EQ(prompter->messages().size(), 1u);
    EXPECT_NE(ReadAll(cor).find("A5"), std::string::npos) << "the mapped structure appended";
}

namespace {

QPoint At(const AtomLayout& atom) { return {atom.screenX, atom.screenY}; }

}  // namespace

TEST(ViewDialog, PickedAtomsSelectTheirParameterAndDrawIt) {
    Beeps beeps;
    ViewDialog view;
    view.resize(760, 480);
    view.SetUp(FiveAtomView());
    view.show();
    EXPECT_EQ(view.windowTitle(), "dTROV Fragment View");
    auto* list = Child<QTreeWidget>(view, "id1008");
    auto* pane = Child<GraphPane>(view, "id1010");
    auto* show = Child<QCheckBox>(view, "id1015");
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(list->topLevelItem(4)->text(0), "DIST1");
    EXPECT_EQ(list->topLevelItem(4)->text(1), "C1 - O3");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "C1 - C2 - O3");
    EXPECT_TRUE(show->isChecked());
    const auto& atoms = view.model().atoms();

    // Picking atoms 1 and 3 matches the distance C1 - O3, so its row, the fifth, becomes current
    // without a click in the list.
    ClickAtom(pane, atoms[0]);
    ClickAtom(pane, atoms[2]);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(4));
    EXPECT_TRUE(list->topLevelItem(4)->isSelected());
    // Atoms 1 and 3 lie on one line with atom 2 between them: look between 1 and 2.
    EXPECT_GT(GreenOnSegment(Render(pane), At(atoms[0]), At(atoms[1])), 0) << "a green line";
    // A third pick has to complete a listed angle. This one does not, so it is refused with a beep
    // and the two earlier picks remain.
    ClickAtom(pane, atoms[4]);
    EXPECT_EQ(beeps.count, 1) << "1-3-5 is no angle";
    EXPECT_EQ(view.model().picked(), (std::vector<int>{0, 2}));

    // The tick box governs the highlight lines alone; the label backgrounds come from the atoms'
    // own state and stay.
    show->setChecked(false);
    QImage hidden = Render(pane);
    EXPECT_EQ(GreenOnSegment(hidden, At(atoms[0]), At(atoms[1])), 0) << "no line while unticked";
    EXPECT_TRUE(Green(hidden, At(atoms[0]) + QPoint(0, pane->HalfFontHeight() / 2))) << "the label stays green";
    show->setChecked(true);

    // Unlike in the selection dialog, a click on empty space is no error here: it clears the picks
    // and the list selection, and the beep count stays at 1.
    Release(pane, {2, 2});
    EXPECT_EQ(beeps.count, 1);
    EXPECT_TRUE(view.model().picked().empty());
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_EQ(GreenOnSegment(Render(pane), At(atoms[0]), At(atoms[1])), 0);

    // The way back: a click on an angle's row picks its atoms in the order of the definition, here
    // 0-based 2, 1, 3, and fills the first highlight slot with type 3.
    ClickRow(list, 2);
    EXPECT_EQ(view.model().picked(), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(pane->HighlightSlot(0).type, 3);
}

TEST(ViewDialog, AHundredAndOneAtomsShowNone) {
    ViewFragment f = FiveAtomView();
    // The three per-atom tables grow together to 101, one above the pane's limit of 100. The
    // sketch is then left empty, not cut to the first 100, while the five parameters are still
    // listed.
    f.elements.assign(101, "C ");
    f.positions.assign(101, {{1, 1}});
    f.atomFlags.assign(101, 1);
    ViewDialog view;
    view.SetUp(f);
    EXPECT_TRUE(view.model().atoms().empty());
    EXPECT_EQ(Child<QTreeWidget>(view, "id1008")->topLevelItemCount(), 5);
}

// The definitions a symmetry mapping writes ("a_2_1_3  2  1  3") show whole in the list, not cut
// to "a_2_1_3 ...".
TEST(ViewDialog, TheParameterColumnHoldsTheMappedDefinitionsWhole) {
    TempDir dir;
    ScriptedBoxes prompter;
    // A view kept from an earlier test would be reused, so it is deleted first; deleting a null
    // pointer does nothing, and the application's QPointer clears itself.
    delete FrontApp().ViewDialog();
    // Cuts the query before its first definition so that the four below are the only ones in the
    // file.
    std::string query = kFourAtomQuery.substr(0, kFourAtomQuery.find("DEFINE"));
    for (const char* define : {"DEFINE d_1_2  1  2\n", "DEFINE d_2_3  2  3\n", "DEFINE a_2_1_3  2  1  3\n",
                               "DEFINE a_1_2_3  1  2  3\n"})
        query += define;
    const std::string file = dir.Write("search_selected.fgd", query + "END\nREF     **FRAG**        1\nCELL 1 1 1 90 90 90\n");
    {
        DialogsShown shown;
        ASSERT_EQ(ViewFGDFile(file.c_str()), 0);
        QWidget* view = FrontApp().ViewDialog();
        ASSERT_NE(view, nullptr);
        auto* list = Child<QTreeWidget>(*view, "id1008");
        ASSERT_EQ(list->topLevelItemCount(), 4);
        EXPECT_EQ(list->topLevelItem(2)->text(0), "a_2_1_3  2  1  3");
        const QFontMetrics metrics = list->fontMetrics();
        for (int row = 0; row < 4; ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const QRect cell = list->visualRect(list->indexFromItem(item, 0));
            EXPECT_GT(cell.width(), metrics.horizontalAdvance(item->text(0))) << item->text(0).toStdString();
            // elidedText returns its input unchanged when it fits the width, so equality means
            // that nothing was cut.
            EXPECT_EQ(metrics.elidedText(item->text(0), Qt::ElideRight, cell.width()), item->text(0));
        }
        // Both columns stay inside the list.
        EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
        Click(*view, "id2");
    }
    delete FrontApp().ViewDialog();
    EXPECT_TRUE(prompter->messages().empty());
}

TEST(ViewDialog, TheLauncherKeepsOneViewThatSetViewDialogPosMoves) {
    TempDir dir;
    ScriptedBoxes prompter;
    delete FrontApp().ViewDialog();
    EXPECT_EQ(SetViewDialogPos(0, 10, 20), 1) << "before any view";
    {
        const std::string file =
            dir.Write("search.fgd", kFourAtomQuery + "REF     **FRAG**        1\nCELL 1 1 1 90 90 90\n");
        // The file is valid, so the 1 comes from the dialogs not being allowed yet; the same call
        // succeeds once DialogsShown exists.
        EXPECT_EQ(ViewFGDFile(file.c_str()), 1) << "not shown before the host allows dialogs";
        DialogsShown shown;
        EXPECT_EQ(ViewFGDFile(file.c_str()), 0);
        QWidget* view = FrontApp().ViewDialog();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->findChild<QTreeWidget*>("id1008")->topLevelItemCount(), 2);
        const QSize size = view->size();
        EXPECT_EQ(SetViewDialogPos(0, 40, 50), 0);
        EXPECT_EQ(view->pos(), QPoint(40, 50));
        // With the first argument non-zero the view keeps its place: the call succeeds, but (400,
        // 500) is ignored.
        EXPECT_EQ(PositionViewDialog(1, 400, 500), 0);
        EXPECT_EQ(view->pos(), QPoint(40, 50));
        EXPECT_EQ(view->size(), size);
        EXPECT_EQ(ReadCQSFile(file.c_str(), "", "", ""), 0);
        EXPECT_EQ(FrontApp().ViewDialog(), view) << "the one view reused";
        Click(*view, "id2");
        // PlaceViewDialog treats a hidden view like an absent one, so closing the view is enough
        // to get 1 again.
        EXPECT_EQ(SetViewDialogPos(0, 10, 20), 1) << "closed";
    }
    delete FrontApp().ViewDialog();
    EXPECT_TRUE(prompter->messages().empty());
}
