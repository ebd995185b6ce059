/*
 * Feeds small control-file texts to ReadRunControlFile and checks the returned result, the
 * dialog's controls, the remembered preferences and the two logs. The text holds a count, then for
 * each data set a type, a known-phase flag, a known location if the flag is set and a data
 * location, and at the end the output folder and the display line. Since fields are taken strictly
 * in order, one field too many or too few shifts the meaning of those after it. The dialog has to
 * be loaded before a read, because the reader fills its controls. InputFields, which splits text
 * into fields, is tested by itself first.
 */
#include "app/runs/run_control_file.h"

#include <gtest/gtest.h>

#include "app/runs/input_fields.h"
#include "app/runs/setup_multiple_data.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

TEST(InputFieldsTest, FieldsEndAtCommasAndLineEnds) {
    // Blanks around an unquoted field are dropped, so "  0 " reads as "0". Text between a closing
    // quote and the next comma is dropped too, which is why "tail" never appears. CR LF counts as
    // one line end, but two CRs in a row are two ends with an empty field between them.
    InputFields fields("2\r\n  0 ,1\n\"/a b/c,d/\"  tail, next\r\rlast");
    std::vector<std::string> read;
    while (auto f = fields.Next()) read.push_back(*f);
    EXPECT_EQ(read, (std::vector<std::string>{"2", "0", "1", "/a b/c,d/", "next", "", "last"}));
    EXPECT_TRUE(fields.AtEnd());
    // A quote that is never closed takes the rest of the text, line ends included. After that Next
    // gives nullopt, which is distinct from an empty field.
    InputFields open("\"runs on\nto the end");
    EXPECT_EQ(open.Next(), "runs on\nto the end");
    EXPECT_EQ(open.Next(), std::nullopt);
}

class ControlFileTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("logs");
        LogInto(out_);
        dialog_.Load();
    }
    // Keeps the path because the error messages quote it. The dialog is not reloaded, so a second
    // Read in one test starts from the controls the first one left.
    RunControlResult Read(const std::string& text) {
        const fs::path file = Home() / "run.ctl";
        WriteFile(file, text);
        path_ = file.string();
        return ReadRunControlFile(path_, dialog_, values_);
    }
    std::string RunLog() { return ReadFile(out_ / "TROVlog.txt"); }
    std::string ErrorLog() { return ReadFile(out_ / "errorlog.txt"); }

    fs::path out_;
    std::string path_;
    setupMultipleData dialog_;
};

TEST_F(ControlFileTest, ACountOutsideOneToFourAbortsTheRun) {
    // These are the nearest values on either side of the permitted 1 to 4. The rest of the text is
    // complete for one set, so the count is what fails.
    for (int count : {0, 5}) {
        fs::remove(out_ / "TROVlog.txt");
        fs::remove(out_ / "errorlog.txt");
        const RunControlResult r = Read(std::to_string(count) + "\r\n0\r\n0\r\n/data/\r\n/out/run\r\nDISPLAY\r\n");
        EXPECT_FALSE(r.ok) << count;
        const std::string first =
            "Incorrect number of data sets specified in control file; expected 1 - 4; found " + std::to_string(count);
        EXPECT_EQ(RunLog(), first + "\r\nAborting run.\r\n");
        EXPECT_NE(ErrorLog().find(first), std::string::npos);
        EXPECT_NE(ErrorLog().find("Aborting run."), std::string::npos);
    }
    EXPECT_TRUE(dialog_.visible == false);
}

// Set 1 has flag 1 and a known location line; set 2 has flag 0 and goes straight on to its data
// location. A reader that took a known line regardless of the flag would use the Raman folder for
// it and the output folder as data.
TEST_F(ControlFileTest, TheKnownPhaseFlagDecidesWhetherALocationLineFollows) {
    const fs::path data = Folder("powder");
    const fs::path known = Folder("known");
    const fs::path raman = Folder("raman");
    const RunControlResult r = Read("2\r\n0\r\n1\r\n" + known.string() + "/\r\n" + data.string() + "/\r\n1\r\n0\r\n" +
                                    raman.string() + "/\r\n" + (Home() / "out").string() + "\r\nDISPLAY\r\n");
    ASSERT_TRUE(r.ok) << RunLog();
    EXPECT_EQ(dialog_.TypeText(0), "Powder XRD");
    EXPECT_EQ(dialog_.TypeText(1), "Raman");
    EXPECT_EQ(dialog_.TypeText(2), "None");
    EXPECT_EQ(dialog_.TypeText(3), "None");
    EXPECT_EQ(dialog_.chkUseKnown(0).Check(), 1);
    EXPECT_EQ(dialog_.lblKnownLocation(0).Caption(), known.string() + "/");
    EXPECT_EQ(dialog_.lblDataLocation(0).Caption(), data.string() + "/");
    EXPECT_EQ(dialog_.chkUseKnown(1).Check(), 0);
    EXPECT_EQ(dialog_.lblKnownLocation(1).Caption(), "<None>");
    EXPECT_EQ(dialog_.lblDataLocation(1).Caption(), raman.string() + "/");
    EXPECT_EQ(r.outputFolder, (Home() / "out").string());
    EXPECT_FALSE(r.exitAfterRun);
    EXPECT_FALSE(values_.exitAfterRun);
    // OK ran: the choices are remembered, the dialog stays hidden.
    EXPECT_FALSE(dialog_.doneCancel);
    EXPECT_FALSE(dialog_.visible);
    // Controls are indexed from 0 but the preferences are numbered from 1, so index 1 in the
    // dialog is MT2 here.
    EXPECT_EQ(Prefs().MT2lastDataType, 1);
    EXPECT_EQ(Prefs().MT1lastKnownLocation, known.string() + "/");
    EXPECT_EQ(RunLog(), "");
}

struct FieldCase {
    const char* name;
    std::string text;
    bool ok;
    std::string logged;  // part of the run log's first line
};

TEST_F(ControlFileTest, FieldsThatCannotBeTakenFailTheRunWithTheirLine) {
    // Type 6 is the "None" entry: refused for set 1, accepted for set 2. Fractions round half to
    // even, so 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Each text holds just as many sets as the
    // rounded count; were 2.5 taken as 3, the output folder would be read as the type of a third
    // set and the case would fail.
    const std::vector<FieldCase> cases = {
        {"type 6 for set 1", "1\r\n6\r\n0\r\n/d/\r\n/out/x\r\nDISPLAY\r\n", false,
         "the data type of data set 1 is 6, not a position of the type list (0 to 5)."},
        {"x as count", "x\r\n0\r\n0\r\n/d/\r\n/out/x\r\nDISPLAY\r\n", false, "the data-set count \"x\" is not a number."},
        {"flag not a number", "1\r\n0\r\nyes\r\n/d/\r\n/out/x\r\nDISPLAY\r\n", false,
         "the known-phase flag of data set 1 \"yes\" is not a number."},
        {"short file", "2\r\n0\r\n0\r\n/d/\r\n1\r\n0\r\n", false,
         "the file ends before the data location of data set 2."},
        {"no display line", "1\r\n0\r\n0\r\n/d/\r\n/out/x\r\n", false, "the file ends before the display line."},
        {"type 6 for set 2", "2\r\n0\r\n0\r\n/d/\r\n6\r\n0\r\n/e/\r\n/out/x\r\nDISPLAY\r\n", true, ""},
        {"count 2.5 rounds to 2", "2.5\r\n0\r\n0\r\n/d/\r\n1\r\n0\r\n/e/\r\n/out/x\r\nDISPLAY\r\n", true, ""},
        {"count 3.5 rounds to 4", "3.5\r\n0\r\n0\r\n/d/\r\n1\r\n0\r\n/e/\r\n2\r\n0\r\n/f/\r\n3\r\n0\r\n/g/\r\n/o/x\r\nD\r\n",
         true, ""},
        {"type 0.5 rounds to 0", "1\r\n0.5\r\n0\r\n/d/\r\n/out/x\r\nDISPLAY\r\n", true, ""},
    };
    for (const FieldCase& c : cases) {
        fs::remove(out_ / "TROVlog.txt");
        const RunControlResult r = Read(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (!c.ok) {
            // The run log is removed before each case and can be compared whole. The error log
            // keeps growing through the loop, so it is searched for the message instead.
            EXPECT_EQ(RunLog(), "Error in control file " + path_ + ": " + c.logged + "\r\nAborting run.\r\n") << c.name;
            EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(RunLog(), "") << c.name;
        }
    }
}

TEST_F(ControlFileTest, AQuotedPathKeepsItsComma) {
    // Inside quotes a comma does not end the field, and the blank after it in "/data/x, y/"
    // survives as well.
    const RunControlResult r = Read("1\r\n0\r\n1\r\n\"/known/a,b/\"\r\n\"/data/x, y/\"\r\n\"/out/p,q\"\r\nDISPLAY\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dialog_.lblKnownLocation(0).Caption(), "/known/a,b/");
    EXPECT_EQ(dialog_.lblDataLocation(0).Caption(), "/data/x, y/");
    EXPECT_EQ(r.outputFolder, "/out/p,q");
}

// A control file saved by an editor that puts a UTF-8 byte-order mark before its first line reads
// as the same file without it.
TEST_F(ControlFileTest, AByteOrderMarkBeforeTheCountIsNoPartOfIt) {
    // The literal is split after the mark because a hex escape swallows the hex digits that follow
    // it: "\xBF1" would be read as one escape, not as the mark's last byte and the count 1.
    const RunControlResult r = Read("\xEF\xBB\xBF" "1\r\n4\r\n0\r\n/data/table.dat\r\n/out/run\r\nEND\r\n");
    ASSERT_TRUE(r.ok) << RunLog();
    EXPECT_EQ(dialog_.lblDataLocation(0).Caption(), "/data/table.dat");
    EXPECT_EQ(r.outputFolder, "/out/run");
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(ControlFileTest, TheDisplayLineAndTheOutputFolder) {
    struct Case {
        std::string output;
        std::string display;
        // Holds nullopt where the output text is empty or "ab": such a read still succeeds, but
        // names no folder.
        std::optional<std::string> folder;
        bool exit;
    };
    // The display line is matched by its beginning and by case: "DISPLAY results" keeps the
    // program open, while "Display" and an empty line make it exit after the run. A relative
    // output folder is resolved against the control file's folder, so "runs/../out" becomes "out"
    // beside the file.
    const std::vector<Case> cases = {
        {"/out/run", "DISPLAY", "/out/run", false},
        {"/out/run", "DISPLAY results", "/out/run", false},
        {"/out/run", "Display", "/out/run", true},
        {"/out/run", "", "/out/run", true},
        {"ab", "DISPLAY", std::nullopt, false},
        {"", "DISPLAY", std::nullopt, false},
        {"abcd", "DISPLAY", (Home() / "abcd").string(), false},
        {"runs/../out", "DISPLAY", (Home() / "out").string(), false},
    };
    for (const Case& c : cases) {
        const RunControlResult r = Read("1\r\n0\r\n0\r\n/d/\r\n" + c.output + "\r\n" + c.display + "\r\n");
        ASSERT_TRUE(r.ok) << c.output << " " << c.display;
        EXPECT_EQ(r.outputFolder, c.folder) << c.output;
        EXPECT_EQ(r.exitAfterRun, c.exit) << c.display;
        EXPECT_EQ(values_.exitAfterRun, c.exit) << c.display;
    }
}

TEST_F(ControlFileTest, RelativeLocationsAreTakenFromTheControlFilesFolder) {
    const RunControlResult r = Read("1\r\n0\r\n1\r\nknown/\r\n./data/\r\n/abs/out\r\nDISPLAY\r\n");
    ASSERT_TRUE(r.ok);
    // The leading "./" disappears when the path is resolved, while the closing slash is kept.
    EXPECT_EQ(dialog_.lblKnownLocation(0).Caption(), (Home() / "known").string() + "/");
    EXPECT_EQ(dialog_.lblDataLocation(0).Caption(), (Home() / "data").string() + "/");
}

TEST_F(ControlFileTest, ACountOfOneAfterATwoSetSetUpLeavesTheOthersUnused) {
    // The preferences must be set before Load, which takes the remembered types from them. The
    // fixture's dialog was loaded in SetUp, too early for this, so the test makes its own.
    Prefs().MTlastRunNumberDatasets = 2;
    Prefs().MT2lastDataType = 1;
    Prefs().MT3lastDataType = 2;
    setupMultipleData dialog;
    dialog.Load();
    ASSERT_EQ(dialog.TypeText(1), "Raman");
    ASSERT_EQ(dialog.TypeText(2), "DSC");
    const fs::path file = Home() / "one.ctl";
    WriteFile(file, "1\n3\n0\n/d/\n/out/one\nDISPLAY\n");
    const RunControlResult r = ReadRunControlFile(file.string(), dialog, values_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(dialog.TypeText(0), "IR");
    // Sets 2 and 3 showed Raman and DSC after Load; a count of one has to reset them, or they
    // would run as leftovers of the earlier set-up.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(dialog.TypeText(i), "None") << i;
    EXPECT_EQ(dialog.numberDataSetsSelected, 1);
    // 6 is the position of "None", so the reset also replaces the remembered types 1 and 2 and the
    // next Load does not bring them back.
    EXPECT_EQ(Prefs().MT2lastDataType, 6);
    EXPECT_EQ(Prefs().MT3lastDataType, 6);
}

TEST_F(ControlFileTest, AFileThatCannotBeReadFails) {
    const RunControlResult r = ReadRunControlFile((Home() / "missing.ctl").string(), dialog_, values_);
    EXPECT_FALSE(r.ok);
    // An unreadable file is reported in the same frame as a bad field, with the path first and the
    // abort line last.
    EXPECT_EQ(RunLog(), "Error in control file " + (Home() / "missing.ctl").string() +
                            ": the file cannot be read.\r\nAborting run.\r\n");
}

}  // namespace
}  // namespace trov::app::test
