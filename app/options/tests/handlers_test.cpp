// Dependent controls and the location choosers, answered by the scripted prompter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "options_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Works the controls of the options dialogs by clicks and setters and checks which other controls
// change with them. Each test begins with default settings under one edition, which it may
// replace, and then takes the shared frmOptions or makes a local multiOptions or dbOptions, whose
// Load() must run before its controls are read. Settings and edition have to be in place before a
// dialog is made, since loading copies them into the controls. The chooser tests at the end queue
// the user's answer on the scripted prompter before the click that asks for it.
class Handlers : public OptionsTest {
protected:
    // The edition is set after the base set-up, which puts the settings back to their defaults and
    // unloads frmOptions, so the instance a test asks for first is built under this edition.
    void SetUp() override {
        OptionsTest::SetUp();
        SetEdition("ZenTROV", "ZenTROV");
    }
};

// Strictness makes sense only with background subtraction on, so the tests follow both its enabled
// state and its tick through three clicks, then repeat the start of it in multiOptions.
TEST_F(Handlers, TheBackgroundBoxRulesTheStrictnessBoxWhenLoadedAndClicked) {
    // Both settings go in before frmOptionsInstance() is called, because the dialog reads them
    // when it loads. The pair 0 and 1 is the odd one: strictness wanted while background
    // subtraction is off.
    Prefs().ZTdoBGsub = 0;
    Prefs().ZTdoStrictBG = 1;
    frmOptions& options = frmOptionsInstance();
    Control& strict = options("cbxStrictBG");
    // Loading keeps the setting in the box but leaves it disabled.
    EXPECT_EQ(strict.Check(), 1);
    EXPECT_FALSE(strict.Enabled());
    options.cbxZTbgsub.Click();
    EXPECT_TRUE(strict.Enabled());
    // Switching the background box off by a click does more than loading with it off: it disables
    // the strictness box and also clears its tick, from 1 to 0.
    options.cbxZTbgsub.Click();
    EXPECT_FALSE(strict.Enabled());
    EXPECT_EQ(strict.Check(), 0);
    // The third click enables the strictness box again but does not bring the lost tick back, so
    // it stays at 0.
    options.cbxZTbgsub.Click();
    EXPECT_TRUE(strict.Enabled());
    EXPECT_EQ(strict.Check(), 0);

    // The clicks above changed controls, not settings, so a dialog loaded now still finds the
    // stored 0 and 1 and shows a disabled box with its tick.
    multiOptions multi;
    multi.Load();
    EXPECT_EQ(multi("cbxStrictBG").Check(), 1);
    EXPECT_FALSE(multi("cbxStrictBG").Enabled());
    multi("cbxZTbgsub").Click();
    EXPECT_TRUE(multi("cbxStrictBG").Enabled());
}

// optFormat 1 turns on the new background and spike boxes and turns off the other background pair;
// optFormat 0 does the reverse for the background boxes.
TEST_F(Handlers, TheDataTypeEnablesTheControlsOfThatType) {
    frmOptions& options = frmOptionsInstance();
    // The background box starts unticked so that the return to type 0 has a reason to leave the
    // strictness box disabled.
    options.cbxZTbgsub.SetCheck(0);
    options("optFormat", 1).Click();
    EXPECT_FALSE(options.cbxZTbgsub.Enabled());
    EXPECT_FALSE(options("cbxStrictBG").Enabled());
    EXPECT_TRUE(options.chkNewBGsub.Enabled());
    EXPECT_TRUE(options("chkRemoveRamanSpikes").Enabled());
    options("optFormat", 0).Click();
    EXPECT_TRUE(options.cbxZTbgsub.Enabled());
    // Going back to type 0 enables the background box outright, but the strictness box still
    // follows the background tick, here 0.
    EXPECT_FALSE(options("cbxStrictBG").Enabled());
    EXPECT_FALSE(options.chkNewBGsub.Enabled());
    // The same round trip with the background box ticked ends with the strictness box enabled, so
    // the tick alone makes the difference between the two results.
    options.cbxZTbgsub.SetCheck(1);
    options("optFormat", 1).Click();
    options("optFormat", 0).Click();
    EXPECT_TRUE(options("cbxStrictBG").Enabled());
}

// Choosing a list entry writes its wavelength into the text box, in the decimal separator of the
// settings. Entry 6 is the custom one and writes nothing.
TEST_F(Handlers, TheWavelengthListFillsTheBoxExceptForCustom) {
    frmOptions& options = frmOptionsInstance();
    Control& anodes = options("cmbLambda");
    anodes.SetListIndex(4);
    EXPECT_EQ(options.txtLambda.Text(), "1.78897");
    // Custom leaves the text of the entry chosen before it, 1.78897 from entry 4, as a starting
    // value.
    anodes.SetListIndex(6);
    EXPECT_EQ(options.txtLambda.Text(), "1.78897");
    // A typed value does not survive the choice of a listed entry: 1.6 gives way to 0.7093.
    options.txtLambda.SetText("1.6");
    anodes.SetListIndex(5);
    EXPECT_EQ(options.txtLambda.Text(), "0.7093");
    // UseSeparator() unloads the shared frmOptions and starts from the defaults, so the references
    // taken above belong to the old dialog. The test must ask for the instance again before it
    // goes on.
    UseSeparator(",");
    frmOptions& comma = frmOptionsInstance();
    comma("cmbLambda").SetListIndex(0);
    EXPECT_EQ(comma.txtLambda.Text(), "1,54056");
    comma("cmbLambda").SetListIndex(2);
    EXPECT_EQ(comma.txtLambda.Text(), "2,2897");
}

// In frmOptions the program mode also sets the graph direction: optdSp ticks chkHoriz and opt2th
// clears it. The option pairs are checked in both directions, since a click on one must clear the
// other.
TEST_F(Handlers, ProgramModeFlipsTheGraphAndPairsStayExclusive) {
    frmOptions& options = frmOptionsInstance();
    options.optdSp.Click();
    EXPECT_EQ(options.chkHoriz.Check(), 1);
    options.opt2th.Click();
    EXPECT_EQ(options.chkHoriz.Check(), 0);
    options.optSlow.Click();
    EXPECT_FALSE(options.optFast.Option());
    options.optFast.Click();
    EXPECT_FALSE(options.optSlow.Option());
    dbOptions db;
    db.Load();
    // Cleared by hand first, so that a coupling like the one in frmOptions would show up as a 1
    // after the click.
    db("chkHoriz").SetCheck(0);
    db("optdSp").Click();
    EXPECT_EQ(db("chkHoriz").Check(), 0);  // no coupling in this dialog
    // Both members are clicked in turn, so the result does not depend on which of them was
    // selected after loading.
    db("optPies", 1).Click();
    EXPECT_FALSE(db("optPies", 0).Option());
    db("optPies", 0).Click();
    EXPECT_FALSE(db("optPies", 1).Option());
}

// In frmOptions a label shows the slider position divided by 100 without trailing zeros: 25 gives
// 0.25, 37 gives 0.37 and 100 gives 1, not 1.00.
TEST_F(Handlers, SlidersShowTheirValues) {
    frmOptions& options = frmOptionsInstance();
    options("sldStrictness").SetPosition(25);
    EXPECT_EQ(options("lblStrictness").Caption(), "0.25");
    options("sldStrictness").SetPosition(100);
    EXPECT_EQ(options("lblStrictness").Caption(), "1");
    options.sldPeakThreshold.SetPosition(37);
    EXPECT_EQ(options.lblPeakThreshold.Caption(), "0.37");
    dbOptions db;
    db.Load();
    // In dbOptions the label keeps the 0.05 it had after Load(), although the slider now stands at
    // 37.
    db("sldPeakThreshold").SetPosition(37);
    EXPECT_EQ(db("lblPeakThreshold").Caption(), "0.05");  // no handler here
}

TEST_F(Handlers, TheFourierMethodBoxOnlyEverEnablesItsValue) {
    multiOptions multi;
    multi.Load();
    Control& value = multi("txtFourierPowderIndicatorValue");
    EXPECT_FALSE(value.Enabled());
    multi("chkFourierMethod").Click();
    EXPECT_TRUE(value.Enabled());
    // The second click toggles the box back, yet the value stays enabled. Code that expects the
    // value box to be disabled again with the tick would be wrong about this dialog.
    multi("chkFourierMethod").Click();
    EXPECT_TRUE(value.Enabled());
}

// SetCheck() is enough to run the handler here, no click is needed. Check value 2, the greyed
// tick, enables the folder label just as a full tick would.
TEST_F(Handlers, TheReportCopyBoxEnablesItsFolder) {
    frmOptions& options = frmOptionsInstance();
    options.chkUseReportTemplate.SetCheck(0);
    EXPECT_FALSE(options.lblReportTemplatePath.Enabled());
    options.chkUseReportTemplate.SetCheck(2);
    EXPECT_TRUE(options.lblReportTemplatePath.Enabled());
}

// The Pro edition has its own page of controls ending in _1D. Their handlers pass each change on
// to the controls without that ending, which the test reads back.
TEST_F(Handlers, TheProPageCopiesIntoTheStoredControls) {
    // Replaces the edition from the fixture. It must come before the first call of
    // frmOptionsInstance(), which builds the dialog for the edition it finds.
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    frmOptions& options = frmOptionsInstance();
    options("cbxZTbgsub_1D").SetCheck(1);
    options("cbxStrictBG_1D").Click();
    EXPECT_EQ(options("cbxStrictBG").Check(), 1);
    // One click runs through both pairs: cbxZTbgsub_1D goes from 1 to 0, which clears and disables
    // cbxStrictBG_1D, and both zeros reach the controls without the ending.
    options("cbxZTbgsub_1D").Click();
    EXPECT_EQ(options.cbxZTbgsub.Check(), 0);
    EXPECT_EQ(options("cbxStrictBG_1D").Check(), 0);
    EXPECT_FALSE(options("cbxStrictBG_1D").Enabled());
    EXPECT_EQ(options("cbxStrictBG").Check(), 0);
    options("optLabel3_1D").Click();
    EXPECT_TRUE(options("optLabel3").Option());
    options("chkWellIDs_1D").SetCheck(0);
    EXPECT_EQ(options("chkWellIDs").Check(), 0);
}

// Adds a folder that really exists. The report folder label opens its chooser when the folder in
// its tool tip exists, and otherwise goes to the home folder without a question.
class Choosers : public Handlers {
protected:
    void SetUp() override {
        Handlers::SetUp();
        folder_ = Home() / "chosen";
        fs::create_directories(folder_);
    }
    fs::path folder_;
};

// The label carries the folder twice: whole in the tool tip, and in the caption, which is cut from
// 55 characters on.
TEST_F(Choosers, TheReportFolderIsShortenedFromFiftyFiveCharacters) {
    frmOptions& options = frmOptionsInstance();
    Control& label = options.lblReportTemplatePath;
    label.SetToolTip(folder_.string());
    label.SetCaption(folder_.string());
    // The chosen folder gets its closing slash before it is measured: 3 + 50 + 1 = 54 characters
    // stay whole, while 3 + 51 + 1 = 55 are shortened.
    const std::string folder54 = "/r/" + std::string(50, 'a');  // 53 + the "/" added
    const std::string folder55 = "/r/" + std::string(51, 'b') + "/";
    prompter_->QueueFolder(folder54);
    label.Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, "Select a folder location:");
    EXPECT_EQ(label.Caption(), folder54 + "/");
    EXPECT_EQ(label.ToolTip(), folder54 + "/");

    // The first choice left a folder in the tool tip that is not on the disk. An existing one is
    // put back, or the next click would go home instead of asking.
    label.SetToolTip(folder_.string());
    prompter_->QueueFolder(folder55);
    label.Click();
    // The first five characters give way to three dots, so the 55 characters become 3 + 50 = 53.
    EXPECT_EQ(label.Caption(), "..." + folder55.substr(5));
    EXPECT_EQ(label.ToolTip(), folder55);
    // The setting takes the whole folder, not the shortened caption.
    bool failed = true;
    options.ApplySettings(failed);
    EXPECT_EQ(Prefs().ZTreportTemplate, folder55);
    EXPECT_EQ(ReportCopyFolder(), folder55);

    // Cancel keeps the label.
    label.SetToolTip(folder_.string());
    prompter_->QueueFolder(std::nullopt);
    label.Click();
    EXPECT_EQ(label.ToolTip(), folder_.string());
}

// No answer is queued, because a missing folder must not lead to a question. Tool tip and caption
// both take the home folder.
TEST_F(Choosers, AReportFolderThatIsGoneGivesTheHomeFolderWithoutAsking) {
    multiOptions multi;
    multi.Load();
    Control& label = multi("lblReportTemplatePath");
    label.SetToolTip((Home() / "gone").string());
    label.SetCaption("gone");
    label.Click();
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_EQ(label.ToolTip(), FolderText(HomeFolder()));
    EXPECT_EQ(label.Caption(), FolderText(HomeFolder()));
}

// The chosen file goes into the settings with the click itself, with no ApplySettings() in
// between.
TEST_F(Choosers, TheSampleInformationFileIsSetAtOnce) {
    frmOptions& options = frmOptionsInstance();
    Control& label = options("lblSampleInfoFormat");
    const std::string defaultFile = FolderText(UserFolder()) + "sample_info_format.txt";
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {"/formats/plates.txt"};
    prompter_->QueueFile(chosen);
    // Label17 opens the same chooser as the label that shows the file; the later clicks go to the
    // label itself.
    options("Label17").Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].file.filter, "Sample Info Format Files (*.txt)|*.txt|");
    EXPECT_EQ(prompter_->asked()[0].file.initialName, defaultFile);
    EXPECT_TRUE(prompter_->asked()[0].file.fileMustExist);
    EXPECT_EQ(label.Caption(), "/formats/plates.txt");
    EXPECT_EQ(Prefs().ZTsampleInfoSetupFile, "/formats/plates.txt");

    // Cancel keeps the file chosen before.
    prompter_->QueueFile(FileDialogResult{});
    label.Click();
    EXPECT_EQ(Prefs().ZTsampleInfoSetupFile, "/formats/plates.txt");

    // The ending must be .txt or .TXT. The mixed-case ending and .csv do not keep the file chosen
    // before, as Cancel does, but put the default file in its place.
    for (const char* name : {"/formats/PLATES.TXT", "/formats/mixed.Txt", "/formats/plates.csv"}) {
        chosen.files = {name};
        prompter_->QueueFile(chosen);
        label.Click();
        const std::string expected = std::string(name).ends_with(".TXT") ? name : defaultFile;
        EXPECT_EQ(label.Caption(), expected) << name;
        EXPECT_EQ(Prefs().ZTsampleInfoSetupFile, expected) << name;
    }
}

// Setting the folder stores the path and copies DisplayFrame.slm from the resource folder into it.
// The copy works once, since a script already there is not replaced.
TEST_F(Choosers, TheFrameViewerFolderTakesTheScriptOnce) {
    const fs::path resources = Home() / "resources";
    fs::create_directories(resources);
    WriteFile(resources / "DisplayFrame.slm", "script");
    // Set before the click, because the script is looked up in the resource folder when the button
    // copies it.
    SetResourceFolder(resources);
    multiOptions multi;
    multi.Load();
    Control& button = multi("cmdSetFrameViewer");

    prompter_->QueueInput(folder_.string());
    button.Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, "Enter the path to the FrameViewer software script directory:");
    EXPECT_EQ(prompter_->asked()[0].title, "FrameViewer Software Location");
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, folder_.string());
    EXPECT_EQ(ReadFile(folder_ / "DisplayFrame.slm"), "script");
    EXPECT_TRUE(prompter_->messages().empty());

    // The same folder written with a slash: the copy now meets the script from the first click and
    // fails with a message. The different spelling lets the test see that the path was stored all
    // the same.
    prompter_->QueueInput(folder_.string() + "/");
    button.Click();
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, an error occurred. FrameViewer integration is disabled."});
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, folder_.string() + "/");
}

// Three ways to end without a script: Cancel says nothing, a missing folder is refused and leaves
// the setting alone, and an existing folder is stored even though the copy fails.
TEST_F(Choosers, TheFrameViewerFolderMustExistAndTheScriptMustBeThere) {
    // This folder is never made, so any copy of the script must fail.
    SetResourceFolder(Home() / "no_resources");
    frmOptions& options = frmOptionsInstance();
    Control& button = options("cmdSetFrameViewer");
    const std::string before = Prefs().ZTlocationFrameViewerSoftware;

    prompter_->QueueInput(std::nullopt);
    button.Click();
    EXPECT_TRUE(prompter_->messages().empty());
    prompter_->QueueInput((Home() / "nowhere").string());
    button.Click();
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, the location entered does not exist. Please try again."});
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, before);

    prompter_->QueueInput(folder_.string());
    button.Click();
    // The message about the missing folder is still in the list, so the test looks at the last one
    // only.
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. FrameViewer integration is disabled.");
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, folder_.string());
    EXPECT_FALSE(fs::exists(folder_ / "DisplayFrame.slm"));
}

}  // namespace
}  // namespace trov::app::test
