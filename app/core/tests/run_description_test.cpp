/*
 * Writes a description of a run to a text file with one value per line, reads it back and compares
 * the two records. Folders and databases of a run are rebuilt from the output folder and bare
 * names, so the tests look closely at how paths are cut and joined again. A stored run keeps the
 * locations it names, while an unpacked one has them moved below its unpack folder. Some readers
 * fill a record they are given, others the shared current one. The last tests cover small helpers
 * that append text lines and clean labels.
 */
#include "app/core/run_description.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core_test_support.h"

namespace trov::app::test {
namespace {

// Fills the record with values that mostly differ from field to field, so a line written or read
// out of place shows up in the comparison. Two of the four data sets are in use, and the others
// leave their paths empty.
RunDescription SampleRecord(const std::string& outputFolder) {
    RunDescription r;
    r.numDataSets = 2;
    r.dataSetUsed = {1, 1, 0, 0};
    r.useKnownPhases = {1, 0, 0, 0};
    for (int i = 0; i < 15; ++i) {
        r.dataTypeName[i] = i == 0 ? "Powder" : i == 1 ? "Raman" : "None";
        r.dataTypeLabel[i] = i == 0 ? "PXRD" : i == 1 ? "Raman" : "None";
        // The third folder alone ends in a separator, to show that its name is still found.
        r.combinationFolder[i] = outputFolder + "/slot" + std::to_string(i + 1) + (i == 2 ? "/" : "");
    }
    r.samplesPerSet = 48;
    r.sampleCount = {48, 48, 0, 0};
    r.knownCount = {5, 0, 0, 0};
    for (int d = 0; d < 4; ++d) {
        ProcessingOptions& o = r.processingOptions[d];
        o.normalise = 1;
        o.normaliseMaximum = 100.0f;
        o.smooth = static_cast<std::int16_t>(d);
        o.smoothingLevel = 1.5f + d;
        o.peakThreshold = 0.05f;
        o.maskRegions = 1;
        o.mask[0] = {1.0f, 5.5f, 7.25f, 0.0f, 0.0f};
        // A negative value in the last column of a later row, where an error in the order of rows
        // and columns would move it.
        o.mask[3][4] = -0.125f;
        o.derivativeOrder = 2;
        o.fourier = 1;
    }
    // Each cell gets its own value: row 2, column 3 holds 0.23.
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 5; ++j) r.dataSetWeight[i][j] = 0.1f * static_cast<float>(i) + 0.01f * static_cast<float>(j);
    r.dataLocation = {"/data/a/", "/data/b/", "", ""};
    r.referenceDatabase = {"/known/a.par", "", "", ""};
    r.knownLocation = {"/known/", "", "", ""};
    r.outputFolder = outputFolder;
    r.sampleDatabase = {outputFolder + "/slot1/samples.par", outputFolder + "/slot2/raman.par", "", ""};
    r.sourceKind = {"FILES", "DATABASE", "FILES", "FILES"};
    r.knownKind = {"FILES", "FILES", "FILES", "FILES"};
    return r;
}

class RunDescriptionTest : public CoreTest {};

TEST_F(RunDescriptionTest, SavedAndReadBackUnderBothSeparators) {
    for (const char* sep : {".", ","}) {
        // Set before saving, because numbers are both written and read with the system's decimal
        // separator.
        SetSystemDecimalSeparator(sep);
        const std::string out = Home().string();
        const RunDescription saved = SampleRecord(out);
        const std::string path = out + "/results.ptrov";
        ASSERT_TRUE(SaveRunDescription(saved, path));
        const std::string text = ReadFile(path);
        // As many carriage returns as line feeds, and as many of both as the format has lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kRunDescriptionLines);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), kRunDescriptionLines);
        // Line 49 starts the processing options; line 50 is the normalisation maximum, line 52 the smoothing level.
        std::istringstream lines(text);
        std::vector<std::string> all;
        for (std::string l; std::getline(lines, l);) all.push_back(l.substr(0, l.size() - 1));
        EXPECT_EQ(all[0], "2");
        EXPECT_EQ(all[9], "Powder");
        EXPECT_EQ(all[39], "48");
        EXPECT_EQ(all[51], std::string("1") + sep + "5");
        EXPECT_EQ(all[285], out);
        // The slot folders are stored by name alone. Fifteen names fill entries 286 to 300, and
        // the file names of the sample databases follow from 301.
        EXPECT_EQ(all[286], "slot1");
        EXPECT_EQ(all[288], "slot3");  // a trailing separator does not hide the folder's name
        EXPECT_EQ(all[301], "samples.par");
        EXPECT_EQ(all[312], "FILES");

        RunDescription read;
        ASSERT_TRUE(ReadRunDescription(read, path));
        RunDescription expected = saved;
        // The record does not come back quite as saved: the trailing separator is gone, and an
        // empty database name joined to its set's folder gives the folder itself. The folder is
        // corrected first because the next line copies it.
        expected.combinationFolder[2] = out + "/slot3";
        expected.sampleDatabase[2] = expected.combinationFolder[2];
        expected.sampleDatabase[3] = expected.combinationFolder[3];
        EXPECT_EQ(read, expected);
        EXPECT_TRUE(prompter_->asked().empty());
    }
}

TEST_F(RunDescriptionTest, FoldersLieInTheOutputFolderTheFileNames) {
    RunDescription saved = SampleRecord("/old/run");
    const std::string path = (Home() / "results.ptrov").string();
    ASSERT_TRUE(SaveRunDescription(saved, path));
    // Without a record to fill, the reader sets the shared current description. The paths are put
    // together from the text alone; the test creates no such folder.
    ASSERT_TRUE(ReadRunDescription(path));
    EXPECT_EQ(CurrentRunDescription().outputFolder, "/old/run");
    EXPECT_EQ(CurrentRunDescription().combinationFolder[0], "/old/run/slot1");
    EXPECT_EQ(CurrentRunDescription().sampleDatabase[1], "/old/run/slot2/raman.par");
    // Puts the shared record back to its default state, so nothing of this run remains in it.
    ClearRunDescription();
    EXPECT_EQ(CurrentRunDescription(), RunDescription{});
}

// Whether the path lies in the folder: below it, with no ".." on the way.
bool Inside(const std::string& path, const std::string& folder) {
    // Normalised first, so that a ".." in the middle of the path is resolved and a climb out of
    // the folder appears at the front.
    const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path rel = p.lexically_relative(folder);
    // An empty result means that no relative path exists, as between a relative and an absolute
    // one. It is tested first because an empty path has no first part to look at.
    return !rel.empty() && *rel.begin() != "..";
}

TEST_F(RunDescriptionTest, AnUnpackedDescriptionNamesOnlyFoldersInTheUnpackFolder) {
    RunDescription saved = SampleRecord("/etc");
    // An absolute path, a climb, a bare climb without any name, and a path with a drive letter and
    // backslashes. Where a name can be taken, the last one is kept: "C:\\data\\run" becomes "run"
    // in the unpack folder.
    saved.dataLocation = {"/etc", "../x", "..", "C:\\data\\run"};
    saved.referenceDatabase = {"/etc/passwd", "", "/", ""};
    saved.knownLocation = {"../../x/", "", "", ""};
    const std::string path = (Home() / "results.ptrov").string();
    ASSERT_TRUE(SaveRunDescription(saved, path));
    const std::string unpack = (Home() / "ptrov_abc123").string();
    ASSERT_TRUE(ReadUnpackedRunDescription(path, unpack));
    const RunDescription& r = CurrentRunDescription();
    EXPECT_EQ(r.outputFolder, unpack);
    EXPECT_EQ(r.combinationFolder[0], unpack + "/slot1");
    EXPECT_EQ(r.sampleDatabase[1], unpack + "/slot2/raman.par");
    EXPECT_EQ(r.dataLocation[0], unpack + "/etc");
    EXPECT_EQ(r.dataLocation[1], unpack + "/x");
    EXPECT_EQ(r.dataLocation[3], unpack + "/run");
    EXPECT_EQ(r.knownLocation[1], "");  // nothing named stays nothing
    // Goes over the entries without an exact expectation too, such as ".." and "/". Whatever
    // becomes of them, they must not point outside.
    for (const auto* fields : {&r.dataLocation, &r.referenceDatabase, &r.knownLocation, &r.sampleDatabase})
        for (const std::string& f : *fields) {
            if (!f.empty()) {
                EXPECT_TRUE(Inside(f, unpack) || f == unpack) << f;
            }
        }
    for (const std::string& f : r.combinationFolder) EXPECT_TRUE(Inside(f, unpack)) << f;
    // Read as a stored run, the same file keeps the folders it names.
    RunDescription stored;
    // The difference lies in the reader and not in the file: without an unpack folder even "../x"
    // is returned as written.
    ASSERT_TRUE(ReadRunDescription(stored, path));
    EXPECT_EQ(stored.outputFolder, "/etc");
    EXPECT_EQ(stored.dataLocation[1], "../x");
}

// In an unpacked description, a path below the run's output folder (a set's databases lie in the
// set's own folder in a run of several sets) keeps its place below the unpack folder; any other,
// and any that climbs on its way, keeps its last name only.
TEST_F(RunDescriptionTest, AnUnpackedPathBelowTheOutputFolderKeepsItsPlaceThere) {
    struct Case {
        const char* output;
        const char* stored;
        const char* expected;  // below the unpack folder
    };
    // "Below" is decided part by part, after empty and "." parts are dropped: "/runs/outside"
    // merely starts with the same letters as "/runs/out" and does not count. A path with ".." on
    // its way, with either kind of separator, is cut to its last name. So is everything stored
    // under an output folder of "/" or "", since neither marks out a folder of the run.
    const Case cases[] = {
        {"/runs/out", "/runs/out/PXRD1/ReferenceDatabase_1.par", "PXRD1/ReferenceDatabase_1.par"},
        {"/runs/out/", "/runs/out/PXRD1/known/", "PXRD1/known"},
        {"/runs/out", "/runs/out//./PXRD2/r.par", "PXRD2/r.par"},
        {"C:\\runs\\out", "C:\\runs\\out\\PXRD1\\r.par", "PXRD1/r.par"},
        {"/runs/out", "/runs/outside/r.par", "r.par"},
        {"/runs/out", "runs/out/PXRD1/r.par", "r.par"},
        {"/runs/out", "/runs/out/../../etc/passwd", "passwd"},
        {"/runs/out", "/runs/out/PXRD1/../../../x/r.par", "r.par"},
        {"/runs/out", "/runs/out/PXRD1/..\\..\\..\\etc\\passwd", "passwd"},
        {"/", "/etc/passwd", "passwd"},
        {"", "etc/passwd", "passwd"},
    };
    const std::string path = (Home() / "results.ptrov").string();
    const std::string unpack = (Home() / "ptrov_abc123").string();
    for (const Case& c : cases) {
        RunDescription saved = SampleRecord(c.output);
        saved.referenceDatabase[0] = c.stored;
        // The same path goes through a field for a database and one for a folder, and both must
        // come out alike.
        saved.knownLocation[1] = c.stored;
        ASSERT_TRUE(SaveRunDescription(saved, path));
        RunDescription read;
        ASSERT_TRUE(ReadRunDescription(read, path, unpack)) << c.stored;
        EXPECT_EQ(read.referenceDatabase[0], unpack + "/" + c.expected) << c.output << " " << c.stored;
        EXPECT_EQ(read.knownLocation[1], unpack + "/" + c.expected) << c.output << " " << c.stored;
        EXPECT_TRUE(Inside(read.referenceDatabase[0], unpack)) << read.referenceDatabase[0];
        EXPECT_EQ(read.outputFolder, unpack);
    }
}

TEST_F(RunDescriptionTest, NamesThatLeaveTheFolderAreRefused) {
    const std::string out = Home().string();
    const std::string path = out + "/results.ptrov";
    for (const char* bad : {"..", "../escape", "/etc", "a\\..\\b", "sub/dir"}) {
        // Saved anew in each round, so the name put in below is the one thing wrong with the file.
        ASSERT_TRUE(SaveRunDescription(SampleRecord(out), path));
        std::string text = ReadFile(path);
        // Line 287 holds the first slot folder's name.
        std::size_t pos = 0;
        for (int i = 0; i < 286; ++i) pos = text.find("\r\n", pos) + 2;
        // Replaces the text up to the line end and keeps the line end, so the lines after it stay
        // where they are.
        text.replace(pos, text.find("\r\n", pos) - pos, bad);
        WriteFile(path, text);
        RunDescription read;
        EXPECT_FALSE(ReadRunDescription(read, path)) << bad;
        EXPECT_NE(read.combinationFolder[0], out + "/" + bad);
    }
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked().back().text, "Warning: unable to read DSI information.");
}

TEST_F(RunDescriptionTest, ShortOrBadFilesWarnAndKeepWhatWasRead) {
    const std::string path = (Home() / "results.ptrov").string();
    WriteFile(path, "3\r\n1\r\n0\r\n");
    RunDescription read;
    // The file ends long before this field, so the 7 must survive the failed read, while the
    // values from its three lines are taken over.
    read.knownCount[0] = 7;
    EXPECT_FALSE(ReadRunDescription(read, path));
    EXPECT_EQ(read.numDataSets, 3);
    EXPECT_EQ(read.dataSetUsed[0], 1);
    EXPECT_EQ(read.knownCount[0], 7);
    WriteFile(path, "x\r\n");
    EXPECT_FALSE(ReadRunDescription(read, path));
    EXPECT_FALSE(ReadRunDescription(read, (Home() / "missing.ptrov").string()));
    // One warning for each failed read: the short file, the one without a number, and the missing
    // one.
    EXPECT_EQ(prompter_->asked().size(), 3u);
}

TEST_F(RunDescriptionTest, SaveIntoAMissingFolderWarns) {
    EXPECT_FALSE(SaveRunDescription(SampleRecord("/x"), (Home() / "gone" / "results.ptrov").string()));
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, "Warning: unable to save DSI information.");
}

TEST_F(RunDescriptionTest, ExtraInfoFile) {
    const std::string folder = Home().string() + "/";
    // A weight of 0 switches the extra file off, so the call leaves nothing behind.
    Prefs().ZTextrasFileWeight = 0;
    WriteExtraInfo(folder, 1, 0, 40);
    EXPECT_FALSE(std::filesystem::exists(Home() / "extra_info.dat"));

    SetSystemDecimalSeparator(",");
    Prefs().ZTextrasFileWeight = 0.5f;
    WriteExtraInfo(folder, 1, 0, 40);
    WriteExtraInfo(folder, 2, 9, 100);
    // The call with 0 as its third argument puts the weight on the first line, with the system's
    // separator. The one with 9 just adds its own line.
    EXPECT_EQ(ReadFile(Home() / "extra_info.dat"), "0,5\r\n1\t40\r\n2\t100\r\n");
    // A missing folder is neither created nor reported by an exception.
    WriteExtraInfo((Home() / "gone").string() + "/", 1, 0, 1);
    EXPECT_FALSE(std::filesystem::exists(Home() / "gone"));
}

TEST_F(RunDescriptionTest, AppendTextLine) {
    const std::string path = (Home() / "amorphous.dat").string();
    AppendTextLine(path, 0, "a.raw");
    // The second call adds to the file, so both lines stand in it afterwards.
    AppendTextLine(path, 5, "b.raw");
    EXPECT_EQ(ReadFile(path), "a.raw\r\nb.raw\r\n");
    AppendTextLine((Home() / "gone" / "x.dat").string(), 0, "x");
    EXPECT_FALSE(std::filesystem::exists(Home() / "gone"));
}

TEST(CleanLabel, RemovesBlanksBracketsCommasAndTheExtension) {
    EXPECT_EQ(CleanLabel("sample (1),a.raw"), "sample1a");
    EXPECT_EQ(CleanLabel("abc"), "abc");
    EXPECT_EQ(CleanLabel("a (b)cd"), "abcd");
    EXPECT_EQ(CleanLabel("x.raw"), "x");
    // The file's own ending, whatever its length: names that differ stay apart.
    EXPECT_EQ(CleanLabel("phaseA.xy"), "phaseA");
    EXPECT_EQ(CleanLabel("phaseB.xy"), "phaseB");
    EXPECT_EQ(CleanLabel("scan.xrdml"), "scan");
    EXPECT_EQ(CleanLabel("spectrum.0"), "spectrum");
    // The text after the last dot alone goes; an earlier dot belongs to the name.
    EXPECT_EQ(CleanLabel("a.b.xye"), "a.b");
    // With false the ending stays. ".H2O" is part of a formula here and not a file extension.
    EXPECT_EQ(CleanLabel("Na2CO3.H2O", false), "Na2CO3.H2O");
}

}  // namespace
}  // namespace trov::app::test
