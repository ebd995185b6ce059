// The protein tools' rules without a window: the tools' environment, the front window's
// settings file, the notification lines and status texts, the hand-over's renames, "path.dat"
// and the viewer's arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/core/run_log.h"
#include "app/core/tests/core_test_support.h"
#include "app/results/core/protein_tools.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class ProteinToolsTest : public CoreTest {
protected:
    // ProteinToolEnvironment returns one object shared by the whole process. It is emptied before
    // and after each test, so a variable set by one test cannot reach the next.
    void SetUp() override {
        CoreTest::SetUp();
        ProteinToolEnvironment().Clear();
    }
    void TearDown() override {
        ProteinToolEnvironment().Clear();
        CoreTest::TearDown();
    }
};

TEST(ProteinToolRules, IsInListComparesWholeElements) {
    // An element has to match in full and in case: "/bb" does not count as "/b", nor "/A" as "/a".
    // An empty list holds nothing, not even the empty text. The separator is a colon unless
    // another is passed.
    EXPECT_TRUE(IsInList("/a:/b:/c", "/b"));
    EXPECT_TRUE(IsInList("/a", "/a"));
    EXPECT_FALSE(IsInList("/a:/bb", "/b"));
    EXPECT_FALSE(IsInList("/A:/b", "/a"));
    EXPECT_FALSE(IsInList("", ""));
    EXPECT_FALSE(IsInList("", "/a"));
    EXPECT_TRUE(IsInList("/a;/b", "/b", ';'));
}

TEST(ProteinToolRules, ToolEnvironmentTable) {
    const std::string p = "/opt/trov";
    const std::string suite = "/opt/trov/CCP4";
    struct Case {
        const char* name;
        std::string path;
        std::string suiteVariable;
        // No value means that the variable is to be left as it is, which differs from setting it
        // to an empty text.
        std::optional<std::string> newPath;
        std::optional<std::string> home;
    };
    // The folders missing from PATH go in front of it. With "/usr/bin" alone, both the program
    // folder and its suite are added and HOME becomes the suite. If the suite variable is already
    // set, the suite and HOME are left alone, except when PATH is empty: then both folders are
    // used regardless.
    const Case cases[] = {
        {"empty PATH", "", "", p + ":" + suite, suite},
        {"empty PATH, suite variable set", "", "/x", p + ":" + suite, suite},
        {"program folder and its suite on PATH", "/usr/bin:" + p + ":" + suite, "", std::nullopt, std::nullopt},
        {"program folder on PATH, suite variable set", p + ":/usr/bin", "/ccp4", std::nullopt, std::nullopt},
        {"program folder alone on PATH", "/usr/bin:" + p, "", suite + ":/usr/bin:" + p, suite},
        {"neither on PATH, suite variable set", "/usr/bin", "/ccp4", p + ":/usr/bin", std::nullopt},
        {"neither on PATH", "/usr/bin", "", p + ":" + suite + ":/usr/bin", suite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolEnvironmentChange change = ToolEnvironmentRules(p, c.path, c.suiteVariable);
        EXPECT_EQ(change.path, c.newPath);
        EXPECT_EQ(change.home, c.home);
        // An empty PATH element means the current folder to a POSIX shell, so joining must leave
        // no doubled, leading or trailing colon, even when the old PATH was empty.
        if (change.path) {
            EXPECT_EQ(change.path->find("::"), std::string::npos);
            EXPECT_NE(change.path->front(), ':');
            EXPECT_NE(change.path->back(), ':');
        }
    }
}

TEST_F(ProteinToolsTest, SetToolEnvironmentLeavesTheProgramsOwnEnvironment) {
    // Copied as a string, since a later change of the environment may invalidate what getenv
    // returned.
    const std::string ownPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* ownHome = std::getenv("HOME");
    ToolEnvironment& environment = ProteinToolEnvironment();
    // An emptied PATH and a removed suite variable make the result independent of the machine
    // running the test: this is the "empty PATH" row of the table above.
    environment.Set("PATH", "");
    environment.Remove("CCP4");
    SetToolEnvironment(environment, "/opt/trov");
    EXPECT_EQ(environment.Get("PATH"), "/opt/trov:/opt/trov/CCP4");
    EXPECT_EQ(environment.Get("HOME"), "/opt/trov/CCP4");
    EXPECT_EQ(std::string(std::getenv("PATH") ? std::getenv("PATH") : ""), ownPath);
    // Compares the two pointers and not their texts, so it also holds when HOME is not set at all.
    EXPECT_EQ(std::getenv("HOME"), ownHome);
    // Resolve lays the recorded changes over a given environment: PATH and HOME are replaced, the
    // removed CCP4 disappears, and LANG passes through.
    const auto child = environment.Resolve({{"PATH", "/bin"}, {"HOME", "/home/u"}, {"CCP4", "/c"}, {"LANG", "C"}});
    EXPECT_EQ(child.at("PATH"), "/opt/trov:/opt/trov/CCP4");
    EXPECT_EQ(child.at("HOME"), "/opt/trov/CCP4");
    EXPECT_EQ(child.count("CCP4"), 0u);
    EXPECT_EQ(child.at("LANG"), "C");

    // No program folder: nothing is touched.
    ToolEnvironment untouched;
    SetToolEnvironment(untouched, "");
    EXPECT_TRUE(untouched.Changes().empty());
}

TEST_F(ProteinToolsTest, PdbRootIsTrimmedAndOverlongReadsAsEmpty) {
    ToolEnvironment environment;
    environment.Set("PDBROOT", "  /data/pdb ");
    EXPECT_EQ(ReadPdbRoot(environment), "/data/pdb");
    // 254 characters is the longest root accepted. One more gives an empty text, not a shortened
    // path.
    environment.Set("PDBROOT", std::string(255, 'a'));
    EXPECT_EQ(ReadPdbRoot(environment), "");
    environment.Set("PDBROOT", std::string(254, 'a'));
    EXPECT_EQ(ReadPdbRoot(environment).size(), 254u);
    environment.Remove("PDBROOT");
    EXPECT_EQ(ReadPdbRoot(environment), "");
}

TEST(ProteinToolRules, SettingsFileReading) {
    struct Case {
        const char* text;
        std::optional<std::string> pdb;
        std::optional<std::string> work;
    };
    // A value ends at a second "=", a repeated key takes its last value, and an unknown key is
    // passed over even without "=". A blank line, or a known key without "=", ends the reading:
    // what was read before stays and later lines are ignored. Keys are matched by case, and plain
    // LF or a missing last line end is accepted.
    const Case cases[] = {
        {"PDBRootDir=/d/a=b\r\nWorkDir=/w\r\n", "/d/a", "/w"},
        {"WorkDir=/w\r\nPDBRootDir=/d\r\n", "/d", "/w"},
        {"PDBRootDir=/first\r\nPDBRootDir=/second\r\n", "/second", std::nullopt},
        {"Other=1\r\nPDBRootDir=/d\r\n", "/d", std::nullopt},
        {"Other\r\nPDBRootDir=/d\r\n", "/d", std::nullopt},
        {"pdbrootdir=/lower\r\n", std::nullopt, std::nullopt},
        {"PDBRootDir=/d\r\n\r\nWorkDir=/w\r\n", "/d", std::nullopt},
        {"PDBRootDir=/d\r\nWorkDir\r\nPDBRootDir=/later\r\n", "/d", std::nullopt},
        {"PDBRootDir\r\nWorkDir=/w\r\n", std::nullopt, std::nullopt},
        {"PDBRootDir=/d\nWorkDir=/w", "/d", "/w"},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each case, so that no folder of the case before can pass for one read
        // from this text.
        ProteinFrontFolders folders;
        ReadProteinFrontConfig(c.text, folders);
        EXPECT_EQ(folders.pdbRoot, c.pdb);
        EXPECT_EQ(folders.workDir, c.work);
    }
    EXPECT_EQ(ProteinFrontConfigText("/d", "/w"), "PDBRootDir=/d\r\nWorkDir=/w\r\n");
}

TEST(ProteinToolRules, StatusLines) {
    // The first number is the operation, 0 to 6, and the second its result: 0 is done and a
    // positive number failed. Other operations and negative results give an empty line. The blanks
    // are part of the text, two of them before "Failed".
    EXPECT_EQ(NotifierStatusLine(5, 0), "Operation: Make MATRIX Done ");
    EXPECT_EQ(NotifierStatusLine(5, 2), "Operation: Make MATRIX  Failed ");
    EXPECT_EQ(NotifierStatusLine(5, 1), "Operation: Make MATRIX  Failed ");
    EXPECT_EQ(NotifierStatusLine(0, 0), "Operation: Done ");
    EXPECT_EQ(NotifierStatusLine(1, 0), "Operation: Split PDB Done ");
    EXPECT_EQ(NotifierStatusLine(6, 0), "Operation: Superpose/Information Done ");
    EXPECT_EQ(NotifierStatusLine(7, 0), "");
    EXPECT_EQ(NotifierStatusLine(-1, 0), "");
    EXPECT_EQ(NotifierStatusLine(5, -1), "");
    EXPECT_TRUE(IsMatrixDoneLine(NotifierStatusLine(5, 0)));
    // Operation 0 has no name in its line, yet its "Done" counts as a finished matrix like that of
    // operation 5; operation 4 does not.
    EXPECT_TRUE(IsMatrixDoneLine(NotifierStatusLine(0, 0)));
    EXPECT_FALSE(IsMatrixDoneLine(NotifierStatusLine(5, 2)));
    EXPECT_FALSE(IsMatrixDoneLine(NotifierStatusLine(4, 0)));
    EXPECT_FALSE(IsMatrixDoneLine(""));
}

TEST(ProteinToolRules, NotificationLinesNeedTheToken) {
    // A line is the token and two whole numbers with exactly one blank between them; a carriage
    // return at the end is tolerated.
    EXPECT_EQ(ParseNotifierLine("abc 5 0", "abc"), std::make_pair(5, 0));
    EXPECT_EQ(ParseNotifierLine("abc 7 2\r", "abc"), std::make_pair(7, 2));
    // These have a wrong or missing token, a missing number, a fourth field, letters in or in
    // place of a number, or a doubled blank.
    for (const char* bad : {"abd 5 0", "abc 5", "abc x 0", "abc 5 0 1", "abc 5 0x", "abc  5 0", "5 0", "", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseNotifierLine(bad, "abc"));
    }
    // Here the text before the first blank equals the empty token, and the line is refused all the
    // same: without a token no notification is accepted.
    EXPECT_FALSE(ParseNotifierLine(" 5 0", ""));
}

TEST(ProteinToolRules, ToolArgumentsAndCommandText) {
    // With false the file and the number are dropped, though both are passed in.
    EXPECT_EQ(MatrixBuilderArguments(false, "1e69_a.pdb", "0.5"), std::vector<std::string>{"/debug"});
    EXPECT_EQ(MatrixBuilderArguments(true, "1e69_a.pdb", "0.5"),
              (std::vector<std::string>{"/debug", "1e69_a.pdb", "0.5"}));
    EXPECT_EQ(SplitterArguments(), std::vector<std::string>{"/SPLIT"});
    EXPECT_EQ(ConverterArguments(), std::vector<std::string>{"d"});
    // Only the program's path is put in quotes; the arguments follow as they are, one blank apart.
    EXPECT_EQ(ToolCommandText("/p/bin/kavimx", {"/debug", "c", "0.5"}), "\"/p/bin/kavimx\" /debug c 0.5");
}

TEST_F(ProteinToolsTest, ToolPathsFromSettingsOrTheProgramFolder) {
    EXPECT_EQ(ProteinToolPath(ProteinTool::Splitter, "/p"), "/p/bin/vorlek");
    EXPECT_EQ(ProteinToolPath(ProteinTool::Converter, "/p"), "/p/halvos.cmd");
    EXPECT_EQ(ProteinToolPath(ProteinTool::MatrixBuilder, "/p"), "/p/bin/kavimx");
    // A path in the settings replaces the default as a whole, and the program folder passed in no
    // longer matters.
    Prefs().kavimxPath = "/tools/kavimx";
    EXPECT_EQ(ProteinToolPath(ProteinTool::MatrixBuilder, "/p"), "/tools/kavimx");
}

TEST_F(ProteinToolsTest, HandOverRenamesTheFirstMatrixTheLogAndTheChainList) {
    const fs::path w = Home() / "w";
    fs::create_directories(w);
    // Both matrix names are present, so the renaming has to choose: "Matrixs.txt" wins and
    // "MATRIXi.txt" stays under its own name.
    WriteFile(w / "Matrixs.txt", "s");
    WriteFile(w / "MATRIXi.txt", "i");
    WriteFile(w / "my.log", "log");
    WriteFile(w / "labels.txt", "1abc_A.pdb\n");
    WriteFile(w / "TROVlog.txt", "old");
    // Has to be asked before the renaming, which takes away the name it looks for.
    EXPECT_TRUE(MatrixFound(w, HandOverForm::StartAnalysis));
    RenameToolOutputs(w);
    EXPECT_EQ(ReadFile(w / "matrix.dat"), "s");
    // The tool's log replaces the "TROVlog.txt" that was already there; the old text is not kept.
    EXPECT_EQ(ReadFile(w / "TROVlog.txt"), "log");
    EXPECT_EQ(ReadFile(w / "labels.dat"), "1abc_A.pdb\n");
    EXPECT_FALSE(fs::exists(w / "Matrixs.txt"));
    EXPECT_FALSE(fs::exists(w / "my.log"));
    EXPECT_FALSE(fs::exists(w / "labels.txt"));
    EXPECT_TRUE(fs::exists(w / "MATRIXi.txt"));
}

TEST_F(ProteinToolsTest, OnlyTheNotificationTakesTheOtherMatrixNames) {
    const fs::path w = Home() / "w";
    fs::create_directories(w);
    EXPECT_FALSE(MatrixFound(w, HandOverForm::Notification));
    WriteFile(w / "MATRIXr.txt", "r");
    EXPECT_TRUE(MatrixFound(w, HandOverForm::Notification));
    // The same folder counts as ready for a notification but not for starting the analysis, which
    // does not accept this name.
    EXPECT_FALSE(MatrixFound(w, HandOverForm::StartAnalysis));
    RenameToolOutputs(w);
    EXPECT_EQ(ReadFile(w / "matrix.dat"), "r");
    // There was no "my.log" to rename, and no empty log is made in its place.
    EXPECT_FALSE(fs::exists(w / "TROVlog.txt"));
}

TEST_F(ProteinToolsTest, OldOutputsGo) {
    const fs::path w = Home() / "w";
    fs::create_directories(w);
    for (const char* name : {"Matrixs.txt", "MATRIXi.txt", "MATRIXr.txt", "MATRIXm.txt", "my.log", "labels.txt",
                             "path.dat", "keep.txt"})
        WriteFile(w / name, "x");
    DeleteOldToolOutputs(w);
    // Counting the entries shows that the seven output names are gone; the check below shows that
    // the one left is the unrelated file.
    EXPECT_EQ(std::distance(fs::directory_iterator(w), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(w / "keep.txt"));
}

TEST(ProteinToolRules, MatrixFileHasOneSeparator) {
    EXPECT_EQ(JoinMatrixFile("/w"), "/w/matrix.dat");
    EXPECT_EQ(JoinMatrixFile("/w/"), "/w/matrix.dat");
}

TEST_F(ProteinToolsTest, PathFileAndEnvironment) {
    const fs::path results = Home() / "run" / "results";
    fs::create_directories(results);
    // Longer than the new text, so any remainder of it would show if the file were overwritten
    // without being cut to length.
    WriteFile(results / "path.dat", "old contents that are longer\r\n");
    ToolEnvironment environment;
    environment.Set("PDBDIVIDEDDIR", "1");
    EXPECT_TRUE(ApplyPdbEnvironment(environment, "/p", "/pdb/", true, results.string() + "/"));
    // The root goes on the first line as given, with its final slash, and the second line is 1 or
    // 0 for the flag; both end in CR LF.
    EXPECT_EQ(ReadFile(results / "path.dat"), "/pdb/\r\n1\r\n");
    EXPECT_EQ(environment.Get("PDBROOT"), "/pdb/");
    EXPECT_EQ(environment.Get("HOME"), "/p/CCP4");
    EXPECT_EQ(environment.Get("PDBDIVIDEDDIR"), "1");
    EXPECT_TRUE(ApplyPdbEnvironment(environment, "/p", "/pdb2", false, results.string() + "/"));
    EXPECT_EQ(ReadFile(results / "path.dat"), "/pdb2\r\n0\r\n");
    // With the flag off the variable is removed and not set to "0", although the file does say 0.
    EXPECT_EQ(environment.Get("PDBDIVIDEDDIR"), std::nullopt);
}

TEST_F(ProteinToolsTest, UnwritablePathFileGoesToTheErrorLog) {
    const fs::path log = Home() / "errorlog.txt";
    SetErrorLogFile(log.string());
    ToolEnvironment environment;
    const fs::path missing = Home() / "no such folder";
    // The folder is passed without a final separator, and the logged path still has one before
    // "path.dat".
    EXPECT_FALSE(ApplyPdbEnvironment(environment, "/p", "/pdb", true, missing.string()));
    EXPECT_NE(ReadFile(log).find((missing / "path.dat").string()), std::string::npos);
    // The failed write makes the call return false, but the variables are set nevertheless, so a
    // caller must not take false to mean that nothing changed.
    EXPECT_EQ(environment.Get("PDBROOT"), "/pdb");
    EXPECT_EQ(environment.Get("PDBDIVIDEDDIR"), "1");
}

TEST_F(ProteinToolsTest, ViewerOptionArgumentsAndFolder) {
    EXPECT_EQ(ViewerOption("SSM", false), "/show_ssm");
    // The method name is compared by case: "ssm" is not "SSM" and gets the other option. The
    // second argument overrides the name and gives "/info".
    EXPECT_EQ(ViewerOption("ssm", false), "/show_theseus");
    EXPECT_EQ(ViewerOption("THESEUS", false), "/show_theseus");
    EXPECT_EQ(ViewerOption("SSM", true), "/info");
    // Empty entries are left out and the rest keep their order, so a list of unselected chains
    // leaves the option alone.
    EXPECT_EQ(ViewerArguments("/show_ssm", {"", "A", "", "B"}), (std::vector<std::string>{"/show_ssm", "A", "B"}));
    EXPECT_EQ(ViewerArguments("/show_ssm", {"", ""}), std::vector<std::string>{"/show_ssm"});

    const fs::path results = Home() / "run" / "results";
    fs::create_directories(results);
    // As long as there is no "SplitChains" folder beside the results folder, the results folder
    // itself is used.
    EXPECT_EQ(ViewerWorkingFolder(results.string() + "/"), fs::path(results.string() + "/"));
    fs::create_directories(Home() / "run" / "SplitChains");
    EXPECT_EQ(ViewerWorkingFolder(results.string() + "/"), Home() / "run" / "SplitChains");
    // Without the final separator the neighbour must still be looked for in "run", one level above
    // the results folder.
    EXPECT_EQ(ViewerWorkingFolder(results.string()), Home() / "run" / "SplitChains");
}

}  // namespace
