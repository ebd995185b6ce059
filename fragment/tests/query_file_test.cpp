// ConQuest query and fragment geometry files: the reading of their description part in check
// and view mode, and every message of the reader.

#include <gtest/gtest.h>

#include "fragment/query_file.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Runs the query reader on small texts and checks what reaches the view, the log and the message
// boxes. Calls with empty strings after the file name use view mode, where the fragment goes to
// the scripted launcher and its answer comes back as the result; the other calls use check mode,
// which writes a log. Faulty inputs are made by Without, which cuts the first occurrence of one
// piece from the shared four-atom query and returns the text unchanged if the piece is not there.
// The scripted boxes and launchers must therefore exist before READ_CQS is called.
std::string Without(std::string text, const std::string& line) {
    const std::size_t at = text.find(line);
    return at == std::string::npos ? text : text.erase(at, line.size());
}

}  // namespace

TEST(ReadCqs, ViewModeHandsTheFragmentToTheViewAndWritesNoLog) {
    TempDir dir;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    // The appended REF and CELL lines follow the description part; the tables expected below show
    // that they add no atom, bond or parameter.
    const std::string file = dir.Write("search.fgd", kFourAtomQuery + "REF     **FRAG**        1\nCELL 1 1 1 90 90 90\n");
    MREAD_CQS m;
    launchers->viewAnswer = 0;
    EXPECT_EQ(READ_CQS(m, file, "", "", ""), 0);
    EXPECT_EQ(launchers->viewCalls, 1);
    const ViewFragment& v = launchers->view;
    // Element symbols are padded with a blank to two characters.
    EXPECT_EQ(v.elements, (std::vector<std::string>{"C ", "C ", "C ", "O "}));
    EXPECT_EQ(v.positions, (std::vector<std::array<std::int32_t, 2>>{{100, 120}, {150, 120}, {200, 120}, {100, 170}}));
    EXPECT_EQ(v.atomFlags, (std::vector<std::int32_t>{1, 1, 0, 1}));
    EXPECT_EQ(v.bonds, (std::vector<std::array<std::int32_t, 3>>{{1, 2, 1}, {2, 3, 1}, {1, 4, 2}}));
    ASSERT_EQ(v.parameterTexts.size(), 2u);
    // The text is filled to 24 characters: nine for the name and atoms plus 15 blanks.
    EXPECT_EQ(v.parameterTexts[0], "DIST1 1 2" + std::string(15, ' '));
    EXPECT_EQ(v.parameterTexts[0].size(), 24u);
    // Atom numbers count from 1. A distance keeps its two atoms in the outer places with 0 between
    // them, so a zero in the middle tells it from an angle.
    EXPECT_EQ(v.parameterAtoms, (std::vector<std::array<std::int32_t, 3>>{{1, 0, 2}, {1, 2, 3}}));
    EXPECT_TRUE(boxes->asked().empty());
    // The query file itself is the one entry allowed in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no log file";
    EXPECT_TRUE(m.ELEMENT.empty()) << "the tables are released";

    launchers->viewAnswer = 1;
    EXPECT_EQ(READ_CQS(m, file, "", "", ""), 1) << "the view's answer is the result";
}

TEST(ReadCqs, CheckModeLogsAndReturnsOneAfterAGoodRead) {
    TempDir dir;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    const std::string file = dir.Write("q.cqs", kFourAtomQuery);
    const fs::path log = dir.path() / "TROVlog.txt";
    MREAD_CQS m;
    // Check mode returns 1 for a good read as well as for a failed one, so the result cannot tell
    // them apart. The missing box and the closing " Done" do.
    EXPECT_EQ(READ_CQS(m, file, "out", "reserved", log.string()), 1);
    EXPECT_EQ(launchers->viewCalls, 0);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(FileLines(log).back(), " Done");
}

TEST(ReadCqs, OneMessagePerFault) {
    TempDir dir;
    const std::string noDefine =
        Without(Without(kFourAtomQuery, "DEFINE DIST1 1 2\n"), "DEFINE ANG1 1 2 3\n");
    // Position matters as well as presence: in the "No atom found" row the only AT line follows
    // GEOM, and in the last row the DEFINE line comes before GEOM, so neither is counted.
    struct Case {
        const char* message;
        std::string text;  // empty: no file
    } cases[] = {
        {"Error open FGD/CQS file", ""},
        {"No *CONN mark found", Without(kFourAtomQuery, "T1 *CONN\n")},
        {"Error read FGD/CQS file", Without(kFourAtomQuery, ":XY 150 120 1")},
        {"Error read FGD/CQS file", Without(kFourAtomQuery, " 0\nAT4")},
        {"Error read FGD/CQS file", Without(kFourAtomQuery, " 2 A\n") + ""},
        {"Error read FGD/CQS file", Without(kFourAtomQuery, " 3\nEND") + "\nEND\n"},
        {"No atom found", "T1 *CONN\nBO 1 2 1\nGEOM\nAT1 C 1 :XY 1 1 1\nDEFINE D 1 2\nEND\n"},
        {"No bond found", Without(Without(Without(kFourAtomQuery, "BO 1 2 1 A\n"), "BO 2 3 1 A\n"), "BO 1 4 2 A\n")},
        {"No parameter read from CQS file", noDefine},
        {"No parameter read from CQS file", "T1 *CONN\nAT1 C 1 :XY 1 1 1\nBO 1 1 1\nDEFINE D 1 2\nGEOM\nEND\n"},
    };
    for (const Case& c : cases) {
        ScriptedBoxes boxes;
        LaunchersInstalled launchers;
        const std::string file = c.text.empty() ? (dir.path() / "missing.cqs").string() : dir.Write("f.cqs", c.text);
        const fs::path log = dir.path() / "log.txt";
        // All cases share one log path. Removing the file first makes sure that the lines read
        // below come from this case.
        fs::remove(log);
        MREAD_CQS m;
        EXPECT_EQ(READ_CQS(m, file, "check", "", log.string()), 1) << c.message;
        EXPECT_EQ(boxes->messages(), std::vector<std::string>{c.message}) << c.text;
        const std::vector<std::string> lines = FileLines(log);
        ASSERT_GE(lines.size(), 2u);
        // The message is the last line but one, with a leading blank, and the abort note closes
        // the log.
        EXPECT_EQ(lines[lines.size() - 2], std::string(" ") + c.message);
        EXPECT_EQ(lines.back(), " Aborted.");

        // A second script gives the view-mode call a message list of its own, so the box from
        // check mode is not counted twice. The same MREAD_CQS is used again, so a failed read must
        // leave it fit for another.
        ScriptedBoxes viewBoxes;
        EXPECT_EQ(READ_CQS(m, file, "", "", ""), 1);
        EXPECT_EQ(launchers->viewCalls, 0);
        EXPECT_EQ(viewBoxes->messages(), std::vector<std::string>{c.message}) << "view mode shows the same box";
    }
}

TEST(ReadCqs, TheFirstConnMarkCountsAndAtomsAfterGeomAreNotRead) {
    TempDir dir;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    const std::string text =
        "AT9 X 1 :XY 9 9 9\n"  // before the mark: skipped
        "Q1 *CONN first\n"
        "AT1 N 1 :XY 10 20 1\n"
        "AT2 C 1 :XY 30 40 1\n"
        "Q2 *CONN second\n"
        "BO 1 2 1\n"
        "GEOM\n"
        "AT3 O 1 :XY 50 60 1\n"
        "DEFINE a_1_2_3 1 2 3\n"
        "DEFINE d_1_2 1 2\n"
        "DEFINE ANGLE 2 1 3\n"
        "END\n";
    MREAD_CQS m;
    // A missing third atom is no error here, even though two of the parameters name atom 3.
    EXPECT_EQ(READ_CQS(m, dir.Write("q.cqs", text), "", "", ""), 0);
    const ViewFragment& v = launchers->view;
    EXPECT_EQ(v.elements, (std::vector<std::string>{"N ", "C "})) << "the atom after GEOM is counted, not read";
    EXPECT_EQ(v.positions[1], (std::array<std::int32_t, 2>{30, 40}));
    // The parameters keep the order of their DEFINE lines. The one starting with d_ has two atoms
    // and gets the 0 in the middle.
    EXPECT_EQ(v.parameterAtoms,
              (std::vector<std::array<std::int32_t, 3>>{{1, 2, 3}, {1, 0, 2}, {2, 1, 3}})) << "a_ and ANG are angles";
    EXPECT_TRUE(boxes->asked().empty());
}

TEST(CountSearchAtoms, LinesBeginningWithAt) {
    TempDir dir;
    EXPECT_EQ(CountSearchAtoms(dir.Write("s.fgd", kFourAtomQuery)), 4);
    // A missing file, like a folder given as the path, counts as no atoms and not as an error.
    EXPECT_EQ(CountSearchAtoms((dir.path() / "missing").string()), 0);
    EXPECT_EQ(CountSearchAtoms(dir.path().string()), 0);
}
