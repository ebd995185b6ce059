// The fragment viewer's files and the results window's structure-database files without a
// window: fragment names, the picked labels matched against them, "search.dat", the hit list,
// and the structure viewer's folder as the registry gives it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/outside_program.h"
#include "app/core/settings.h"
#include "app/results/core/fragment_viewer_files.h"
#include "app/results/core/structure_commands.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Gives each test its own new folder, so that fixed names such as "search.dat" and "selected.dat"
// from one test are not found by another.
class StructureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes over the six X characters in place, so it needs a writable buffer; a
        // std::string of its own provides one where path::c_str() would not.
        std::string t = (fs::temp_directory_path() / "structure_files_XXXXXX").string();
        folder_ = mkdtemp(t.data());
    }
    void TearDown() override {
        SetProgramStarter({});
        std::error_code ec;
        // A folder whose owner lacks write or search permission cannot be emptied, so the rights
        // are added before the removal. Both calls report through ec, which keeps a failed
        // clean-up from throwing out of TearDown.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }
    // Binary mode keeps "\r\n" and "\n" on disk just as the test spells them. The stream is a
    // temporary, closed at the end of the statement, so the file is complete before the next line
    // of the test reads it. An existing file is replaced.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    // A missing file reads as "" just as an empty one does, so a test that cares about the
    // difference must ask fs::exists too, as TheHitListFileHoldsTheCodes does.
    std::string Read(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder_;
};

// Five fragments: three of ABCDEF (the second header with trailing blanks), its twelfth and one
// of GHIJKL; a line before the first header; LF line ends.
const char* kCoordinates =
    "prologue line\n"
    "ABCDEF **FRAG** 1\n"
    "C1 0.1 0.2 0.3\n"
    "O1 0.4 0.5 0.6\n"
    "ABCDEF **FRAG** 2   \n"
    "C1 1.1 1.2 1.3\n"
    "ABCDEF **FRAG** 3\n"
    "C1 2.1 2.2 2.3\n"
    "O1 2.4 2.5 2.6\n"
    "ABCDEF **FRAG** 12\n"
    "C1 3.1 3.2 3.3\n"
    "GHIJKL **FRAG** 1\n"
    "C1 4.1 4.2 4.3\n";

}  // namespace

// A fragment's name is its refcode alone for number 1 or 0; from 2 on, "_" and the number with at
// least two digits follow, so 9 gives "ABCDEF_09" and 12 gives "ABCDEF_12".
TEST(FragmentNames, FromHeaderLines) {
    struct Case {
        const char* line;
        const char* refcode;
        int number;
        const char* name;
    };
    // Blanks before, between and after the parts do not count, and "1.0" is read as the number 1.
    // The row with 0 shows that zero is a number the reader accepts, not a sign of failure.
    const Case cases[] = {
        {"ABCDEF **FRAG** 1", "ABCDEF", 1, "ABCDEF"},
        {"ABCDEF **FRAG** 2", "ABCDEF", 2, "ABCDEF_02"},
        {"ABCDEF **FRAG** 3   ", "ABCDEF", 3, "ABCDEF_03"},
        {"  ABCDEF   **FRAG**   9", "ABCDEF", 9, "ABCDEF_09"},
        {"ABCDEF **FRAG** 10", "ABCDEF", 10, "ABCDEF_10"},
        {"ABCDEF **FRAG** 12", "ABCDEF", 12, "ABCDEF_12"},
        {"GHIJKL **FRAG** 1.0", "GHIJKL", 1, "GHIJKL"},
        {"XYZ **FRAG** 0", "XYZ", 0, "XYZ"},
    };
    for (const Case& c : cases) {
        // ASSERT rather than EXPECT, so that a line not recognised as a header is not handed on to
        // the reader.
        ASSERT_TRUE(IsFragmentHeader(c.line)) << c.line;
        const FragmentHeader h = ReadFragmentHeader(c.line);
        EXPECT_EQ(h.refcode, c.refcode) << c.line;
        EXPECT_EQ(h.number, c.number) << c.line;
        EXPECT_EQ(h.name, c.name) << c.line;
    }
    // The asterisks belong to the marker: the bare word FRAG makes no header.
    EXPECT_FALSE(IsFragmentHeader("ABCDEF FRAG 1"));
    // A number that cannot be read throws instead of falling back to 0, which the last row of the
    // table shows to be a valid number.
    EXPECT_THROW(ReadFragmentHeader("ABCDEF **FRAG** one"), std::exception);
}

// A picked line matches on the fragment's full name, or on refcode and number when the fragment is
// the first. Letter case counts; blanks around the label do not.
TEST(FragmentNames, SelectedLinesMatchByNameAndNumber) {
    const FragmentHeader first = ReadFragmentHeader("ABCDEF **FRAG** 1");
    const FragmentHeader second = ReadFragmentHeader("ABCDEF **FRAG** 2");
    const FragmentHeader tenth = ReadFragmentHeader("ABCDEF **FRAG** 10");
    struct Case {
        const char* line;
        const FragmentHeader* fragment;
        bool match;
    };
    // The first fragment is named "ABCDEF", yet "ABCDEF_01" and "ABCDEF_1" pick it as well, since
    // they part into the refcode and 1. The second answers to "ABCDEF_02" but not to "ABCDEF_2".
    // "ABCDEF_1" against the tenth shows that a label that is merely the start of a name is no
    // match.
    const Case cases[] = {
        {"ABCDEF", &first, true},       {"ABCDEF_01", &first, true},   {"ABCDEF_1", &first, true},
        {"  ABCDEF_01  ", &first, true}, {"ABCDEF_02", &first, false},  {"abcdef", &first, false},
        {"ABCDEF_02", &second, true},   {"ABCDEF_2", &second, false},  {"ABCDEF", &second, false},
        {"ABCDEF_10", &tenth, true},    {"ABCDEF_1", &tenth, false},   {"ABCDEF_x", &first, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedLineMatches(c.line, *c.fragment), c.match) << c.line << " against " << c.fragment->name;
}

// A structure whose refcode holds "_" not followed by a number (a user's CIF "my_acid.cif") is
// picked by the label the run gives it, fragment by fragment.
TEST(FragmentNames, ARefcodeHoldingAnUnderscoreIsPickedByItsName) {
    const FragmentHeader first = ReadFragmentHeader("my_acid **FRAG** 1");
    const FragmentHeader second = ReadFragmentHeader("my_acid **FRAG** 2");
    // This refcode has digits between two underscores, so parting it at the first "_" or at
    // "_2024" would lose its end. Its name is "run_2024_b_12".
    const FragmentHeader dated = ReadFragmentHeader("run_2024_b **FRAG** 12");
    struct Case {
        const char* line;
        const FragmentHeader* fragment;
        bool match;
    };
    // "my" must not pick "my_acid", although it is what stands before the first "_".
    // "run_2024_b_01" parts into the right refcode but the number 1, while the fragment has 12, so
    // it fails.
    const Case cases[] = {
        {"my_acid", &first, true},     {" my_acid ", &first, true},    {"my_acid_02", &second, true},
        {"my_acid", &second, false},   {"my_acid_02", &first, false},  {"my_acid_2", &second, false},
        {"my", &first, false},         {"run_2024_b_12", &dated, true}, {"run_2024_b", &dated, false},
        // The number parted off at the last "_".
        {"my_acid_01", &first, true},  {"my_acid_1", &first, true},    {"run_2024_b_01", &dated, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedLineMatches(c.line, *c.fragment), c.match) << c.line << " against " << c.fragment->name;
}

// The labels a run gives its fragments: refcodes shared by several fragments get their place
// among them, whether they are fragments of one structure or structures whose names were cut
// to the same eight characters.
TEST(FragmentNames, TheRunLabelsTellApartFragmentsThatShareARefcode) {
    struct Case {
        std::vector<const char*> headers;
        std::vector<std::string> labels;
    };
    // The number in a label is the fragment's place among those with the same refcode, not the
    // number in its header: both "sample_b" headers say 1, yet they become "_01" and "_02". A
    // refcode that occurs once stays bare, and a GHIJKL in between does not disturb the count of
    // ABCDEF.
    const Case cases[] = {
        {{"ABCDEF **FRAG** 1", "GHIJKL **FRAG** 1"}, {"ABCDEF", "GHIJKL"}},
        {{"ABCDEF **FRAG** 1", "ABCDEF **FRAG** 2", "GHIJKL **FRAG** 1", "ABCDEF **FRAG** 3"},
         {"ABCDEF_01", "ABCDEF_02", "GHIJKL", "ABCDEF_03"}},
        // Two user structures "sample_batch1.cif" and "sample_batch2.cif" beside a hit.
        {{"CARB1   **FRAG**        1", "sample_b**FRAG**        1", "sample_b**FRAG**        1"},
         {"CARB1", "sample_b_01", "sample_b_02"}},
        {{"my_acid **FRAG** 1", "my_acid **FRAG** 2"}, {"my_acid_01", "my_acid_02"}},
    };
    for (const Case& c : cases) {
        std::vector<FragmentHeader> headers;
        // The labels are asked for once the whole list is read, because a refcode is known to be
        // shared only when all headers are there: the first ABCDEF is "_01" just because others
        // follow it.
        for (const char* line : c.headers) headers.push_back(ReadFragmentHeader(line));
        EXPECT_EQ(RunLabels(headers), c.labels) << c.headers.front();
    }
    // Past 99 fragments of one code the place is "**", as the run writes it.
    std::vector<FragmentHeader> many(100, ReadFragmentHeader("ABCDEF **FRAG** 1"));
    const std::vector<std::string> labels = RunLabels(many);
    EXPECT_EQ(labels[0], "ABCDEF_01");
    // Index 98 is the 99th fragment, the last place that fits in two digits; index 99 is the
    // hundredth.
    EXPECT_EQ(labels[98], "ABCDEF_99");
    EXPECT_EQ(labels[99], "ABCDEF_**");
}

// Labels holding "_" in the name and as the number's separator: each picks its own structure,
// and a pick that names no fragment is told.
TEST_F(StructureFiles, StructuresWhoseNamesWereCutAlikeAreEachPickedByTheirRunLabel) {
    // An eight-character refcode runs straight into the marker with no blank between, so the
    // header has to be parted at "**FRAG**" and not at white space.
    Write("search_selected.cor",
          "CARB1   **FRAG**        1\n C1 0.1 0.2 0.3\n"
          "sample_b**FRAG**        1\n C1 1.1 1.2 1.3\n"
          "sample_b**FRAG**        1\n C1 2.1 2.2 2.3\n"
          "run_2024**FRAG**        1\n C1 3.1 3.2 3.3\n"
          "run_2024**FRAG**        2\n C1 4.1 4.2 4.3\n");
    // The two "sample_b" structures are listed under one name, so their different cluster numbers,
    // 2 and 3, are what shows below which of them was written.
    Write("clusters.dat", "CARB1\t1\r\nsample_b_01\t2\r\nsample_b_02\t3\r\nrun_2024_01\t1\r\nrun_2024_02\t2\r\n");
    struct Case {
        std::string selected;
        std::vector<std::string> listed;
        std::string search;  // the CLUS lines, in order
        std::vector<std::string> unshown;
    };
    // The returned names come from the headers, not from the picked labels: "sample_b_02" is
    // listed as "sample_b", since its header has number 1, and "run_2024_01" as "run_2024". In the
    // last row there is no third "sample_b" and no CARB9; both are left out of the file and
    // reported in the order they were picked.
    const Case cases[] = {
        {"CARB1\r\nsample_b_01\r\nsample_b_02\r\n", {"CARB1", "sample_b", "sample_b"}, "123", {}},
        {"sample_b_02\r\n", {"sample_b"}, "3", {}},
        {"sample_b_01\r\n", {"sample_b"}, "2", {}},
        {"run_2024_02\r\n", {"run_2024_02"}, "2", {}},
        {"run_2024_01\r\nrun_2024_02\r\n", {"run_2024", "run_2024_02"}, "12", {}},
        {"CARB1\r\nsample_b_03\r\nCARB9\r\n", {"CARB1"}, "1", {"sample_b_03", "CARB9"}},
    };
    for (const Case& c : cases) {
        Write("selected.dat", c.selected);
        // The entry put in beforehand shows that the call empties the list first: rows in which
        // every pick is found must end with no names at all.
        std::vector<std::string> unshown{"left from before"};
        const std::vector<std::string> names = BuildSearchFile(folder_, folder_ / "search_selected.cor", &unshown);
        EXPECT_EQ(names, c.listed) << c.selected;
        EXPECT_EQ(unshown, c.unshown) << c.selected;
        std::string clusters;
        const std::string search = Read("search.dat");
        // Position at + 5 skips "CLUS" and the tab. One character is enough, as the cluster
        // numbers in this test have one digit; three picks with clusters 1, 2 and 3 collect to
        // "123".
        for (std::size_t at = search.find("CLUS\t"); at != std::string::npos; at = search.find("CLUS\t", at + 1))
            clusters += search[at + 5];
        EXPECT_EQ(clusters, c.search) << c.selected << search;
    }
    EXPECT_EQ(UnshownPicksMessage({}, folder_ / "x.cor"), "");
    // Two names take the plural wording and are joined by a comma and a blank in the order given;
    // one name takes the singular wording. With no names the text is empty.
    EXPECT_EQ(UnshownPicksMessage({"sample_b_03", "CARB9"}, "/r/search_selected.cor"),
              "Sorry, these picked fragments cannot be shown, as the coordinates file /r/search_selected.cor holds no "
              "fragment of those names: sample_b_03, CARB9.");
    EXPECT_EQ(UnshownPicksMessage({"CARB9"}, "/r/search_selected.cor"),
              "Sorry, this picked fragment cannot be shown, as the coordinates file /r/search_selected.cor holds no "
              "fragment of that name: CARB9.");
}

TEST_F(StructureFiles, PickedFragmentsWithTheirClusters) {
    Write("search_selected.cor", kCoordinates);
    // "ABCDEF_2" names no fragment, because the second is called "ABCDEF_02", and no XYZ is in the
    // coordinates. Without a list to report to, both are dropped and the other two are still
    // written.
    Write("selected.dat", "ABCDEF_01\r\nABCDEF_03\r\nABCDEF_2\r\nXYZ\r\n");
    Write("clusters.dat", "ABCDEF_01\t2\r\n");
    const std::vector<std::string> names = BuildSearchFile(folder_, folder_ / "search_selected.cor");
    EXPECT_EQ(names, (std::vector<std::string>{"ABCDEF", "ABCDEF_03"}));
    // The cluster line goes directly below the header. Fragment 3 has no entry in "clusters.dat"
    // and gets 0. The line before the first header is left out when there are picks, and the LF
    // line ends of the input come out as CR LF.
    EXPECT_EQ(Read("search.dat"),
              "ABCDEF **FRAG** 1\r\nCLUS\t2\r\nC1 0.1 0.2 0.3\r\nO1 0.4 0.5 0.6\r\n"
              "ABCDEF **FRAG** 3\r\nCLUS\t0\r\nC1 2.1 2.2 2.3\r\nO1 2.4 2.5 2.6\r\n");
}

TEST_F(StructureFiles, WithoutPicksEveryLineAndEveryFragment) {
    Write("search_selected.cor", kCoordinates);
    Write("clusters.dat", "ABCDEF_01\t2\r\n");
    const std::vector<std::string> names = BuildSearchFile(folder_, folder_ / "search_selected.cor");
    // These names carry the header's own number, so the fourth ABCDEF fragment is "ABCDEF_12" and
    // not "ABCDEF_04" as its place would give.
    EXPECT_EQ(names, (std::vector<std::string>{"ABCDEF", "ABCDEF_02", "ABCDEF_03", "ABCDEF_12", "GHIJKL"}));
    std::string expected = kCoordinates;
    // The search goes on at at + 2, behind both characters of the new "\r\n". From at + 1 it would
    // find the same "\n" again and never end.
    for (std::size_t at = expected.find('\n'); at != std::string::npos; at = expected.find('\n', at + 2))
        expected.replace(at, 1, "\r\n");
    // Without "selected.dat" the coordinates are copied whole, with the line before the first
    // header and the blanks after the second one. No cluster line is added, although
    // "clusters.dat" has an entry for the first fragment.
    EXPECT_EQ(Read("search.dat"), expected);
    EXPECT_EQ(Read("search.dat").find("CLUS"), std::string::npos);
}

TEST_F(StructureFiles, TheClusterTableReadsEveryLineAndTakesTheFirstLabel) {
    // The lines cover a label given twice, one with an extra field in the middle, and one whose
    // number is a word and whose line end is LF alone.
    Write("clusters.dat", "A_01\t3\r\nB\tx\t4\r\nA_01\t5\r\nC\tseven\n");
    const std::vector<ClusterEntry> table = ReadClusterTable(folder_ / "clusters.dat");
    // Four entries mean that the second A_01 stays in the table; it is the lookup that settles on
    // the first, giving 3 and not 5.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].label, "B");
    EXPECT_EQ(table[1].cluster, "4");
    EXPECT_EQ(ClusterNumberOf(table, "A_01"), 3);
    EXPECT_EQ(ClusterNumberOf(table, "B"), 4);
    // An unreadable number and an unknown label both give 0, so the result does not tell a caller
    // which of the two happened.
    EXPECT_EQ(ClusterNumberOf(table, "C"), 0);
    EXPECT_EQ(ClusterNumberOf(table, "D"), 0);
}

TEST_F(StructureFiles, MissingOrBrokenInputsFail) {
    Write("search_selected.cor", kCoordinates);
    EXPECT_THROW(BuildSearchFile(folder_, folder_ / "search_selected.cor"), std::exception);  // no clusters.dat
    // Now that "clusters.dat" exists, the failure just tested no longer applies and the next two
    // calls are about the coordinates file.
    Write("clusters.dat", "");
    EXPECT_THROW(BuildSearchFile(folder_, folder_ / "none.cor"), std::exception);
    // A header with an unreadable number ends the whole build; the fragment is not skipped.
    Write("bad.cor", "ABCDEF **FRAG** one\nC1 0 0 0\n");
    EXPECT_THROW(BuildSearchFile(folder_, folder_ / "bad.cor"), std::exception);
}

TEST_F(StructureFiles, SelectedLabelsKeepEveryNonEmptyLabel) {
    Write("selected.dat", "old\r\n");
    // The result counts the labels written, not those given: six go in, two are empty, four are
    // left. The old content of the file is replaced.
    EXPECT_EQ(WriteSelectedLabels(folder_, {"ABCDEF_01", "", "ABCDEF_02", "GHIJKL", "X", ""}), 4);
    EXPECT_EQ(Read("selected.dat"), "ABCDEF_01\r\nABCDEF_02\r\nGHIJKL\r\nX\r\n");
    // With no label left the file is removed rather than left empty. Its absence is the state in
    // which BuildSearchFile copies every fragment, as WithoutPicksEveryLineAndEveryFragment shows.
    EXPECT_EQ(WriteSelectedLabels(folder_, {"", ""}), 0);
    EXPECT_FALSE(fs::exists(folder_ / "selected.dat"));
}

TEST(HitList, CodesOnceInOrderWithoutShortOnes) {
    // The code is the part before "_", listed where it first appears. "X" has one character and is
    // dropped.
    EXPECT_EQ(HitListCodes({"ABCDEF_01", "ABCDEF_02", "GHIJKL", "X"}), (std::vector<std::string>{"ABCDEF", "GHIJKL"}));
    // The length is judged after the number is cut off: "A_1" leaves "A" and "_5" leaves nothing,
    // so neither is listed. "qr" and "QR" differ in case and count as two codes.
    EXPECT_EQ(HitListCodes({"", "QR_1", "ABC_2", "qr", "QR", "A_1", "_5"}),
              (std::vector<std::string>{"QR", "ABC", "qr"}));
    EXPECT_TRUE(HitListCodes({"", "X", "Y_1"}).empty());
}

TEST_F(StructureFiles, TheHitListFileHoldsTheCodes) {
    WriteHitListCodes(folder_ / "refcode.gcd", HitListCodes({"ABCDEF_01", "ABCDEF_02", "GHIJKL", "X"}));
    EXPECT_EQ(Read("refcode.gcd"), "ABCDEF\r\nGHIJKL\r\n");
    // Unlike "selected.dat", this file is still written when there is nothing to put in it.
    WriteHitListCodes(folder_ / "refcode.gcd", {});
    EXPECT_TRUE(fs::exists(folder_ / "refcode.gcd"));
    EXPECT_EQ(Read("refcode.gcd"), "");
}

// The folder is told by the word "Mercury" in exactly this case; neither the small nor the capital
// spelling counts.
TEST(StructureViewer, MercuryOnlyWhenSpelledSo) {
    EXPECT_TRUE(IsMercuryFolder("/opt/CCDC/Mercury 3.0/"));
    EXPECT_FALSE(IsMercuryFolder("/opt/ccdc/mercury/"));
    EXPECT_FALSE(IsMercuryFolder("/opt/CCDC/MERCURY/"));
    EXPECT_FALSE(IsMercuryFolder(""));
}

TEST(StructureViewer, TheLocalMachineFirstWithoutItsQuotes) {
    std::map<std::string, std::string> values;  // "LM|key|name" or "CU|key|name"
    std::vector<std::string> asked;
    // Stands in for the registry. It notes each question in order and answers an unknown value
    // with an empty string, so the lookup sees "missing" and "empty" alike.
    const RegistryTextReader read = [&](bool localMachine, const std::string& key, const std::string& name) {
        const std::string at = std::string(localMachine ? "LM|" : "CU|") + key + "|" + name;
        asked.push_back(at);
        const auto it = values.find(at);
        return it == values.end() ? std::string() : it->second;
    };
    // The lookup takes two steps: the version read here becomes part of the key under which
    // InstallDir is asked for, so "3.0" leads to the key ending in "Mercury\3.0".
    values["LM|Software\\CCDC|MercuryLatestVersion"] = "3.0";
    values["LM|Software\\CCDC\\Mercury\\3.0|InstallDir"] = "\"/opt/CCDC/Mercury 3.0\"";
    values["CU|Software\\CCDC|MercuryLatestVersion"] = "2.0";
    values["CU|Software\\CCDC\\Mercury\\2.0|InstallDir"] = "\"/home/u/Mercury\"";
    StructureViewerFolder f = LookUpStructureViewerFolder(true, read);
    EXPECT_EQ(f.version, "3.0");
    EXPECT_EQ(f.location, "/opt/CCDC/Mercury 3.0");
    ASSERT_TRUE(f.mercuryLocation);
    // The Mercury location keeps the quotes of the registry value, while location above has lost
    // them.
    EXPECT_EQ(*f.mercuryLocation, "\"/opt/CCDC/Mercury 3.0\"");
    // One question for the version and one for the folder: once the local machine has answered
    // both, the current user's hive is not asked.
    EXPECT_EQ(asked.size(), 2u);

    // Nothing in the local machine's hive: the current user's, quotes kept.
    values.erase("LM|Software\\CCDC\\Mercury\\3.0|InstallDir");
    // The local machine still names version 3.0 but has no folder for it. The result then takes
    // version and folder both from the current user, so 3.0 is not paired with the folder of 2.0.
    f = LookUpStructureViewerFolder(true, read);
    EXPECT_EQ(f.version, "2.0");
    EXPECT_EQ(f.location, "\"/home/u/Mercury\"");
    EXPECT_EQ(*f.mercuryLocation, "\"/home/u/Mercury\"");

    // ConQuest leaves the Mercury folder alone.
    values["LM|Software\\CCDC|ConQuestLatestVersion"] = "1.9";
    values["LM|Software\\CCDC\\ConQuest\\1.9|InstallDir"] = "/opt/ccdc/conquest";
    // Passing false asks for ConQuest instead of Mercury.
    f = LookUpStructureViewerFolder(false, read);
    EXPECT_EQ(f.location, "/opt/ccdc/conquest");
    EXPECT_FALSE(f.mercuryLocation);

    values.clear();
    // Finding nothing in either hive is no error; the caller sees it by the empty fields.
    f = LookUpStructureViewerFolder(false, read);
    EXPECT_TRUE(f.location.empty());
    EXPECT_TRUE(f.version.empty());
}

// The reasons are told apart by errno values. One error object serves all the calls, so each check
// also shows that the call replaced what the one before had left.
TEST_F(StructureFiles, AStartThatCannotHappenSaysWhy) {
    ProgramStartError error;
    EXPECT_FALSE(StartDetachedProgram({(folder_ / "none").string(), {}, ""}, error));
    EXPECT_EQ(error.number, ENOENT);
    EXPECT_FALSE(error.description.empty());
    // The stream creates the file without execute permission, which is what makes this start fail
    // with EACCES.
    Write("plain", "text");
    EXPECT_FALSE(StartDetachedProgram({(folder_ / "plain").string(), {}, ""}, error));
    EXPECT_EQ(error.number, EACCES);
    // A folder usually has its execute bits set, so a check of those bits alone would let it pass;
    // it gets a reason of its own.
    EXPECT_FALSE(StartDetachedProgram({folder_.string(), {}, ""}, error));
    EXPECT_EQ(error.number, EISDIR);
    Write("tool", "#!/bin/sh\nexit 0\n");
    // The file needs its execute bit so that the start gets as far as the starter set below.
    chmod((folder_ / "tool").c_str(), 0755);
    // A starter that refuses gives no particular reason, so the test asks just for a number other
    // than 0.
    SetProgramStarter([](const ProgramCall&) { return false; });
    EXPECT_FALSE(StartDetachedProgram({(folder_ / "tool").string(), {}, ""}, error));
    EXPECT_NE(error.number, 0);
    SetProgramStarter([](const ProgramCall&) { return true; });
    EXPECT_TRUE(StartDetachedProgram({(folder_ / "tool").string(), {}, ""}, error));
    // Success sets the number back to 0 after the failure before it.
    EXPECT_EQ(error.number, 0);
}
