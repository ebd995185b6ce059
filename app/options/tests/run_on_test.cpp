// The run-on dialog of the database editions: loading, choosing input and output, and OK's
// checks and clearing of an old run's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/helpers.h"
#include "app/options/db_run_on.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Takes dbRunOn from its first captions through the choice of input and output to the checks
// behind OK. The dialog fills itself when it is built, so settings, edition and the numeric-data
// mode must be set before that. The result is read from doneCancel, which is true from the start
// and becomes false when OK accepts the choice. OK deletes nothing: it notes old output in
// earlierOutput, and ClearEarlierRunOutput() removes those files later. Tests use real files in
// private folders.
class RunOn : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // Run flags and the data source live in values shared by the whole program, so they are
        // reset before and after each test.
        ResetProgramValues();
        in_ = Home() / "in";
        out_ = Home() / "out";
        fs::create_directories(in_);
        fs::create_directories(out_);
        // OK wants a .cor and a .fgd file of the same name side by side. Both are made here so
        // that a test passes this check unless it removes one.
        Touch(in_ / "hits.cor");
        Touch(in_ / "hits.fgd");
    }
    void TearDown() override {
        ResetProgramValues();
        OptionsTest::TearDown();
    }
    static void Touch(const fs::path& file) { std::ofstream(file) << "x\n"; }
    // A dialog set to this input and output.
    void Choose(dbRunOn& dialog, const std::string& input, const std::string& output) {
        dialog.lblDataLocation.SetCaption(input);
        // The last three characters are replaced, so hits.cor gives hits.cqs. This fits inputs
        // with an ending of three letters, as the tests use here.
        dialog.lblCQSlocation.SetCaption(input.substr(0, input.size() - 3) + "cqs");
        dialog.lblOutputLocation.SetCaption(output);
    }
    static std::string Slashed(const fs::path& folder) { return folder.string() + "/"; }

    fs::path in_;
    fs::path out_;
};

TEST_F(RunOn, LoadingShowsTheLastLocationsOrTheDefaultFolders) {
    Prefs().ZTinputDir = "/data/";
    Prefs().ZToutputDir = "/results/";
    {
        // The block ends the first dialog before the settings change, since the second one has to
        // read the new values while it is built.
        dbRunOn dialog;
        EXPECT_TRUE(dialog.doneCancel);
        EXPECT_EQ(dialog.Caption(), "Run On Structural Data...");
        EXPECT_EQ(dialog.lblDataLocation.Caption(), "/data/");
        EXPECT_EQ(dialog.lblOutputLocation.ToolTip(), "/results/");
        EXPECT_FALSE(dialog.chkCIFsTheSame.Visible());
        EXPECT_EQ(dialog("Frame1").Caption(), "Select input files containing structural data (*.fgd, *.cor):");
    }
    // A remembered file and folder go before the general input and output folders, which are still
    // set from the first part.
    Prefs().ZTlastDataDirectory = "/runs/hits.cor";
    Prefs().ZTlastOutputDirectory = "/runs/out/";
    Program().NumericDataMode = true;
    SetEdition("macroTROV", "macroTROV");
    dbRunOn dialog;
    EXPECT_EQ(dialog.lblDataLocation.ToolTip(), "/runs/hits.cor");
    // The saved search is derived from the remembered input, hits.cor to hits.cqs, and is filled
    // in even where its label is hidden.
    EXPECT_EQ(dialog.lblCQSlocation.Caption(), "/runs/hits.cqs");
    EXPECT_FALSE(dialog.lblCQSlocation.Visible());
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), "/runs/out/");
    EXPECT_EQ(dialog.Caption(), "Run on Matrix File...");
    EXPECT_EQ(dialog("Frame1").Caption(), "Select matrix input file (*.txt, *.dat):");
    EXPECT_FALSE(dialog.chkIncludeCIF.Visible());
    EXPECT_FALSE(dialog.chkCIFsTheSame.Visible());
}

// Chooses one file after another in the same dialog and follows three results: data source, data
// type and the name of the saved search.
TEST_F(RunOn, TheInputKindDecidesTheDataSourceAndTheSavedSearch) {
    Program().NumericDataMode = true;
    dbRunOn dialog;
    EXPECT_TRUE(dialog.chkCIFsTheSame.Visible());
    // Gives the first file dialog a known folder to start from; after that each choice sets the
    // start of the next.
    dialog.lblDataLocation.SetCaption("/runs/old.cor");
    // Tables and a matrix as they are written; the file, not the entry of the file dialog's
    // filter, tells which it is.
    const std::string table = "Refcode\tW1\tW2\nA01\t1.0\t2.0\nA02\t1.1\t2.1\nB01\t5.0\t6.0\n";
    // The contents must differ in kind, not in name: the table has a heading and row names, this
    // one is a square of numbers with 1.000 on its diagonal. The same kinds are written under
    // several endings below.
    const std::string matrix = "1.000 0.912 0.104\n0.912 1.000 0.145\n0.104 0.145 1.000\n";
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"hits.dat", table}, {"corr.TXT", matrix}, {"sheet.csv", table}, {"values", table}, {"m.csv", matrix}})
        std::ofstream(in_ / name) << text;
    auto in = [this](const std::string& name) { return (in_ / name).string(); };
    struct Case {
        std::string file;
        int filter;
        bool taken;
        const char* source;
        const char* type;
        std::string search;
    };
    // The order of the rows matters, because a row can keep what the one before it left. The
    // pattern database keeps corr.cqs from the matrix above it, and the refused file keeps
    // hits.cqs. The saved search replaces the last three characters even without an ending, so
    // values becomes valcqs.
    const Case cases[] = {
        {in("hits.dat"), 2, true, "MATRIX", "NUMERIC", in("hits.cqs")},
        {in("corr.TXT"), 3, true, "MATRIX", "", in("corr.cqs")},
        {"/runs/db.par", 1, true, "DATABASE", "", in("corr.cqs")},
        {"/runs/frag.FGD", 4, true, "", "", "/runs/frag.cqs"},
        {in("hits.dat"), 3, true, "MATRIX", "NUMERIC", in("hits.cqs")},
        {"/runs/hits.cor", 4, true, "", "", "/runs/hits.cqs"},
        // Any other name is a table or matrix as the file reads, whatever entry was chosen.
        {in("sheet.csv"), 1, true, "MATRIX", "NUMERIC", in("sheet.cqs")},
        {in("m.csv"), 2, true, "MATRIX", "", in("m.cqs")},
        {in("corr.TXT"), 4, true, "MATRIX", "", in("corr.cqs")},
        {in("values"), 2, true, "MATRIX", "NUMERIC", in("valcqs")},
        // A search result is known by its ending in any case.
        {"/runs/hits.Cor", 4, true, "", "", "/runs/hits.cqs"},
        // A pattern database's ending in mixed case is refused naming the endings the dialog takes.
        {"/runs/db.Par", 4, false, "", "", "/runs/hits.cqs"},
    };
    for (const Case& c : cases) {
        const std::string before = dialog.lblDataLocation.Caption();
        // Messages and questions pile up over the rows, so the counts are taken first. The old
        // number of questions is also the index of the next one.
        const std::size_t told = prompter_->messages().size(), questions = prompter_->asked().size();
        // The last value is the filter entry the user picked. It varies from row to row to show
        // that it does not decide the kind of file.
        prompter_->QueueFile({true, {c.file}, false, c.filter});
        dialog("cmdGetDatabase").Click();
        EXPECT_EQ(prompter_->messages().size(), told + (c.taken ? 0 : 1)) << c.file;
        if (!c.taken)
            EXPECT_EQ(prompter_->messages().back(),
                      "Sorry, db.Par cannot be used as input: the file kinds are told by the ending of their names: "
                      "a ConQuest search result (*.cor, *.fgd, the ending written in any case), a pattern database "
                      "(*.par, *.PAR), or any other file as a table of raw numeric data or a correlation matrix.\r\n"
                      "Rename the file and choose it again.");
        const FileDialogRequest& asked = prompter_->asked()[questions].file;
        // The dialog offers entry 4 each time, whatever entry the previous choice used.
        EXPECT_EQ(asked.filterIndex, 4);
        EXPECT_EQ(asked.initialFolder, GetFolderPart(before));
        // A refused file leaves the old input in place.
        EXPECT_EQ(dialog.lblDataLocation.Caption(), c.taken ? c.file : before) << c.file;
        EXPECT_EQ(MDIMainValues().ZT_DataSource, c.source) << c.file;
        EXPECT_EQ(MDIMainValues().ZT_DataType, c.type) << c.file;
        EXPECT_EQ(dialog.lblCQSlocation.Caption(), c.search) << c.file;
    }
    // The tool tip keeps what loading gave it.
    EXPECT_EQ(dialog.lblDataLocation.ToolTip(), Prefs().ZTinputDir);
    // The mode is switched off before the next dialog is built. Source and type are emptied so
    // that the refusals below can be seen to leave them empty.
    Program().NumericDataMode = false;
    MDIMainValues().ZT_DataSource.clear();
    MDIMainValues().ZT_DataType.clear();
    dbRunOn plain;
    // An empty answer is Cancel: this click is there only to read the filter offered without the
    // numeric-data mode.
    prompter_->QueueFile({});
    plain("cmdGetDatabase").Click();
    EXPECT_EQ(prompter_->asked().back().file.filter, "COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|");
    // Without the numeric-data mode a table or matrix typed into the file name field is refused,
    // with the files this mode takes, and nothing changes.
    const std::string before = plain.lblDataLocation.Caption();
    // None of these files exists, so the refusal must come from the name and the mode, not from
    // the contents.
    for (const char* typed : {"/runs/families.dat", "/runs/mycorr.TXT", "/runs/sheet.csv"}) {
        const std::size_t told = prompter_->messages().size();
        prompter_->QueueFile({true, {typed}, false, 1});
        plain("cmdGetDatabase").Click();
        ASSERT_EQ(prompter_->messages().size(), told + 1) << typed;
        const std::string message = prompter_->messages().back();
        EXPECT_NE(message.find(GetFileNamePart(typed) + " cannot be used as input"), std::string::npos) << message;
        EXPECT_NE(message.find("COR or FGD files (*.cor, *.fgd)"), std::string::npos) << message;
        EXPECT_EQ(plain.lblDataLocation.Caption(), before) << typed;
        EXPECT_EQ(MDIMainValues().ZT_DataSource, "") << typed;
    }
}

TEST_F(RunOn, TheOutputFolderIsShownWholeWithItsSlash) {
    dbRunOn dialog;
    dialog.lblOutputLocation.SetCaption((Home() / "gone").string());
    // With 76 characters the path is far past the 55 at which the report folder label is cut; this
    // caption must show it whole.
    const std::string chosen = "/runs/" + std::string(70, 'o');
    prompter_->QueueFolder(chosen);
    dialog("cmdBrowseOutput").Click();
    // A folder that has gone starts the dialog at home, and the dialog is still shown.
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, FolderText(HomeFolder()));
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), chosen + "/");
    EXPECT_EQ(dialog.lblOutputLocation.ToolTip(), Prefs().ZToutputDir);
}

// The two folders are compared by what they lead to, not by their text. The spellings tried are
// with and without a slash, through a symbolic link, and by way of a parent folder.
TEST_F(RunOn, TheInputFolderIsNeverTheOutputFolderHoweverItIsWritten) {
    fs::create_symlink(in_, Home() / "link");
    const std::string input = (in_ / "hits.cor").string();
    for (const std::string& output :
         {Slashed(in_), in_.string(), (Home() / "link").string(), (out_ / ".." / "in").string()}) {
        // Makes the input folder look like one with old output. If the comparison failed, OK would
        // go on to note these files for deletion.
        Touch(in_ / "TROVlog.txt");
        Touch(in_ / "clustering.dat");
        dbRunOn dialog;
        Choose(dialog, input, output);
        dialog.ShowModal();  // no window: the close box
        dialog("cmdOK").Click();
        EXPECT_EQ(prompter_->messages().back(), "Sorry, the input and output folders cannot be set to the same location.")
            << output;
        EXPECT_TRUE(dialog.doneCancel);
        EXPECT_TRUE(fs::exists(in_ / "clustering.dat")) << output;
    }
    // A refused choice must not be remembered for the next run.
    EXPECT_EQ(Prefs().ZTlastDataDirectory, "");
}

// Each row breaks one condition: a missing input, a missing output folder, then a search result
// without its partner file.
TEST_F(RunOn, OkChecksTheInputTheOutputAndThePartnerFile) {
    const std::string cor = (in_ / "hits.cor").string();
    // Breaks up the pair from the set-up, so hits.cor stands alone; lone.fgd gives the same case
    // from the other side.
    fs::remove(in_ / "hits.fgd");
    Touch(in_ / "lone.fgd");
    Touch(in_ / "mixed.Cor");
    struct Case {
        std::string input;
        std::string output;
        std::string message;
    };
    // The partner's ending copies the upper and lower case of the input's ending letter by letter,
    // so mixed.Cor asks for mixed.Fgd, while the sentence before it names the kinds in lower case.
    const Case cases[] = {
        {(in_ / "none.cor").string(), Slashed(out_), "Warning: Currently selected input file does not exist!"},
        {cor, (Home() / "nowhere").string(), "Warning: Currently selected output folder does not exist!"},
        {cor, Slashed(out_),
         "Warning: No .fgd file corresponding to the selected .cor file found in the current directory.\r\n"
         "Please move and/or rename the .fgd file to be 'hits.fgd' before continuing."},
        {(in_ / "lone.fgd").string(), Slashed(out_),
         "Warning: No .cor file corresponding to the selected .fgd file found in the current directory.\r\n"
         "Please move and/or rename the .cor file to be 'lone.cor' before continuing."},
        // A search result is known by its ending in any case, and its partner is named so.
        {(in_ / "mixed.Cor").string(), Slashed(out_),
         "Warning: No .fgd file corresponding to the selected .cor file found in the current directory.\r\n"
         "Please move and/or rename the .fgd file to be 'mixed.Fgd' before continuing."},
    };
    for (const Case& c : cases) {
        dbRunOn dialog;
        Choose(dialog, c.input, c.output);
        dialog("cmdOK").Click();
        EXPECT_EQ(prompter_->messages().back(), c.message) << c.input;
        EXPECT_TRUE(dialog.doneCancel);
    }
    // After all the refusals there is still no settings file, so none of them saved its locations.
    EXPECT_FALSE(fs::exists(SettingsFile()));
    // A table remembered from a run in the numeric-data mode is refused without that mode.
    Touch(in_ / "families.dat");
    // The same table with the mode off and then on: off, OK refuses with one message; on, it
    // accepts silently and doneCancel becomes false.
    for (const bool numericMode : {false, true}) {
        Program().NumericDataMode = numericMode;
        dbRunOn dialog;
        Choose(dialog, (in_ / "families.dat").string(), Slashed(out_));
        const std::size_t told = prompter_->messages().size();
        dialog.ShowModal();
        dialog("cmdOK").Click();
        EXPECT_EQ(dialog.doneCancel, !numericMode);
        EXPECT_EQ(prompter_->messages().size(), told + (numericMode ? 0 : 1));
        if (!numericMode) EXPECT_NE(prompter_->messages().back().find("families.dat cannot be used as input"), std::string::npos);
    }
    Program().NumericDataMode = false;
    // The partner is found beside it with its ending in any case.
    Touch(in_ / "mixed.FGD");
    // The message above asked for mixed.Fgd, but mixed.FGD is accepted too, so the search for the
    // partner does not depend on the case of its ending.
    dbRunOn dialog;
    Choose(dialog, (in_ / "mixed.Cor").string(), Slashed(out_));
    dialog.ShowModal();
    const std::size_t told = prompter_->messages().size();
    dialog("cmdOK").Click();
    EXPECT_FALSE(dialog.doneCancel);
    EXPECT_EQ(prompter_->messages().size(), told);
}

// Follows old output from the question at OK to its removal, with files placed to test each limit:
// other names, a subfolder and a symbolic link.
TEST_F(RunOn, OkClearsOnlyTheTopRunOutputAndRemembersTheLocations) {
    for (const char* name : {"TROVlog.txt", "targets.txt", "clustering.dat", "errorlog.txt", "notes.txt"})
        Touch(out_ / name);
    // The same name one level down must survive, since only the top of the folder is cleared.
    fs::create_directories(out_ / "old");
    Touch(out_ / "old" / "clustering.dat");
    // The name is one of an output file, but it links to the input. Removing or following it is
    // ruled out, because only regular files are taken.
    fs::create_symlink(in_ / "hits.cor", out_ / "labels.dat");
    Program().UnattendedRun = true;
    Program().RerunAnalysis = true;  // left by a re-run before: this run is a new one
    const std::string input = (in_ / "hits.cor").string();
    dbRunOn dialog;
    Choose(dialog, input, out_.string());
    dialog.chkIncludeCIF.SetCheck(1);
    // Queued before OK, which asks because the folder already holds a run log and output.
    prompter_->QueueMessage(MsgAnswer::Yes);
    dialog.ShowModal();
    dialog("cmdOK").Click();
    const auto& messages = prompter_->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Warning: The selected output folder already contains some dTROV output files.\r\n"
              "These will be deleted if you continue.\r\n"
              "To prevent this, select No and choose another output location.");
    // Nothing goes at OK: the run clears what OK took down once it starts.
    EXPECT_TRUE(fs::exists(out_ / "clustering.dat"));
    // The second step, done by the caller when the run starts. It works from the list that OK left
    // in the dialog, so the dialog must still exist here.
    ASSERT_TRUE(ClearEarlierRunOutput(dialog.earlierOutput));
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
    // The logs stay under the default settings; they go when ZTcanDeleteLogfile is 1, as a later
    // test shows.
    for (const char* kept : {"TROVlog.txt", "targets.txt", "errorlog.txt", "notes.txt", "old/clustering.dat"})
        EXPECT_TRUE(fs::exists(out_ / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(out_ / "labels.dat"));  // only regular files go
    EXPECT_FALSE(dialog.doneCancel);
    // OK clears both flags left by an earlier run, so this one counts as new and attended.
    EXPECT_FALSE(Program().UnattendedRun);
    EXPECT_FALSE(Program().RerunAnalysis);
    EXPECT_EQ(Program().IncludeCIFs, 1);
    EXPECT_EQ(Program().CIFsTheSame, 0);
    EXPECT_EQ(Prefs().ZTlastDataDirectory, input);
    // The accepted locations are in the file as well as in memory, and the output folder is kept
    // as it was shown, without an added slash.
    EXPECT_EQ(ReadIniValue("Advanced", "ZTlastDataDirectory", "?"), input);
    EXPECT_EQ(ReadIniValue("Advanced", "ZTlastOutputDirectory", "?"), out_.string());
}

// The input is the .fgd file this time, with hits.cor as its partner. No leaves files, settings
// and doneCancel as they were, but the unattended flag is cleared before the answer counts.
TEST_F(RunOn, NoToTheQuestionKeepsEverythingButTheUnattendedFlag) {
    Touch(out_ / "TROVlog.txt");
    Touch(out_ / "clustering.dat");
    Program().UnattendedRun = true;
    dbRunOn dialog;
    Choose(dialog, (in_ / "hits.fgd").string(), Slashed(out_));
    prompter_->QueueMessage(MsgAnswer::No);
    dialog("cmdOK").Click();
    EXPECT_TRUE(fs::exists(out_ / "clustering.dat"));
    // An empty list means that a later ClearEarlierRunOutput() would have nothing to remove.
    EXPECT_TRUE(dialog.earlierOutput.files.empty());
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(Program().UnattendedRun);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(RunOn, WithoutTheWarningTheLogsGoWhenTheyMay) {
    // With the warning off OK notes the old files without a question, and with the second setting
    // at 1 the two logs join them. No answer is queued, since none may be asked for.
    Prefs().ZTwarnOnFileDelete = 0;
    Prefs().ZTcanDeleteLogfile = 1;
    for (const char* name : {"TROVlog.txt", "errorlog.txt", "targets.txt"}) Touch(out_ / name);
    dbRunOn dialog;
    Choose(dialog, (in_ / "hits.cor").string(), Slashed(out_));
    dialog("cmdOK").Click();
    EXPECT_TRUE(prompter_->asked().empty());
    // Even without the question the files outlast OK and go only with the call below.
    EXPECT_TRUE(fs::exists(out_ / "TROVlog.txt"));
    ASSERT_TRUE(ClearEarlierRunOutput(dialog.earlierOutput));
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
    EXPECT_FALSE(fs::exists(out_ / "errorlog.txt"));
    EXPECT_TRUE(fs::exists(out_ / "targets.txt"));
    // A folder without a run log is never cleared.
    Touch(out_ / "clustering.dat");
    // TROVlog.txt went with the clearing, so the folder no longer counts as the output of a run.
    // OK accepts it, but notes nothing for deletion, not even clustering.dat.
    dbRunOn again;
    Choose(again, (in_ / "hits.cor").string(), Slashed(out_));
    again("cmdOK").Click();
    EXPECT_TRUE(again.earlierOutput.files.empty());
    EXPECT_TRUE(fs::exists(out_ / "clustering.dat"));
    EXPECT_FALSE(again.doneCancel);
}

// doneCancel is true from the start, and neither way of leaving changes it or writes the settings
// file.
TEST_F(RunOn, CancelAndTheCloseBoxLeaveEverything) {
    dbRunOn dialog;
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    dialog("cmdCancel").Click();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

}  // namespace
}  // namespace trov::app::test
