// The program-wide frmOptions without a screen: loaded by its first use, read by the core
// as its live options, written and applied by the unattended start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/run_log.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// A bare fixture over OptionsTest. The tests rely on starting with no options dialog loaded,
// because the dialog copies Prefs into its controls at the moment it loads.
class CurrentOptions : public OptionsTest {};

TEST_F(CurrentOptions, TheFirstReadLoadsTheDialogAndTheCoreFollowsItsControls) {
    // Set before anything touches the dialog, so that the first load picks it up. Installing the
    // options as live options loads nothing by itself; the read of WavelengthText below does,
    // which is why frmOptionsLoaded is checked on both sides of it.
    Prefs().Wavelength = 1.5406f;
    InstallOptionsAsLiveOptions();
    EXPECT_FALSE(frmOptionsLoaded());
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.5406");
    EXPECT_TRUE(frmOptionsLoaded());

    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(&options, &frmOptionsInstance());
    options.txtLambda.SetText("2.2897");
    EXPECT_FLOAT_EQ(LiveWavelength(), 2.2897f);
    // Entry 4 writes its own wavelength over the typed 2.2897, while entry 6 leaves the text as it
    // stands, so 1.78897 is still read after the second selection.
    options("cmbLambda").SetListIndex(4);
    EXPECT_FLOAT_EQ(LiveWavelength(), 1.78897f);
    options("cmbLambda").SetListIndex(6);
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.78897");
    options.optdSp.SetOption(true);
    options.txtSmoothFactor.SetText("3");
    options.chkUseRawScale.SetCheck(1);
    EXPECT_TRUE(CurrentLiveOptions().UseDspacings());
    EXPECT_EQ(CurrentLiveOptions().SmoothFactorText(), "3");
    EXPECT_EQ(CurrentLiveOptions().UseRawScale(), 1);
    // An edit is not a setting until applied; loading again discards it.
    EXPECT_FLOAT_EQ(Prefs().Wavelength, 1.5406f);
    options.LoadSettings();
    EXPECT_EQ(options.txtLambda.Text(), "1.5406");

    // The next live read loads a new dialog from Prefs and gives 1.5406 again. Once the live
    // options are detached with a null pointer, the reader answers 1.54056 although Prefs still
    // holds 1.5406.
    UnloadOptions();
    EXPECT_FALSE(frmOptionsLoaded());
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.5406");
    SetLiveOptions(nullptr);
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.54056");
}

TEST_F(CurrentOptions, OtherWindowsReadTheControlsTheyNeed) {
    Prefs().PeakThreshold = 0.3f;
    Prefs().gM3 = 1;
    Prefs().gW3 = 0.25f;
    Prefs().Components = "4";
    Prefs().Loops = 2;
    Prefs().Grid2 = 1;
    Prefs().GraphDraw = true;
    frmOptions& options = frmOptionsInstance();
    // The slider runs in hundredths, so 0.3 stands at 30, and the label shows the same value with
    // two decimals.
    EXPECT_EQ(options.sldPeakThreshold.Position(), 30);
    EXPECT_EQ(options.lblPeakThreshold.Caption(), "0.30");
    // Check1 counts from 0 and the settings from 1, so gM3 belongs to Check1(2).
    EXPECT_EQ(options.Check1(2).Check(), 1);
    EXPECT_EQ(options.weight3.Text(), "0.25");
    EXPECT_EQ(options.txtComponent.Text(), "4");
    EXPECT_EQ(options.txtLoops(0).Text(), "2");
    EXPECT_EQ(options.chkGrid.Check(), 1);
    EXPECT_TRUE(options.optFast.Option());
    EXPECT_EQ(options.lblMasterDir.Caption(), FolderText(HomeFolder()) + "processed.par");
    EXPECT_EQ(options.lblknownDir.ToolTip(), "<None>");
    // In the delivered edition it carries the database layout, unseen.
    EXPECT_EQ(options.firstPageIndex, 2);
    EXPECT_FALSE(options.lblknownDir.Visible());
    EXPECT_FALSE(options("cmdKnownBrowse").Enabled());
}

TEST_F(CurrentOptions, ASettingAppliedInAnotherDialogReachesTheControlsOnlyOnTheNextLoad) {
    frmOptions& options = frmOptionsInstance();
    multiOptions multi;
    multi.Load();
    // The folder is set through the tool tip, which carries the whole path; a caption may be
    // shortened.
    multi("lblDataDir").SetToolTip("/multi/data/");
    bool unused = false;
    multi.ApplySettings(unused);
    ASSERT_FALSE(multi.settingsError);
    EXPECT_EQ(Prefs().ZTinputDir, "/multi/data/");
    EXPECT_NE(options.lblDataDir.ToolTip(), "/multi/data/");
    options.LoadSettings();
    EXPECT_EQ(options.lblDataDir.ToolTip(), "/multi/data/");
    // The match-now button's time-out is no setting.
    options.txtTimeOut.SetText("0");
    EXPECT_FLOAT_EQ(Prefs().ZTTimeOut, 5.0f);
}

// Replaces the test prompter with an unattended one that adds each line it is given to asked_. An
// empty asked_ therefore shows that nothing was put to the user. The callback captures the
// fixture, so it may run only while the fixture lives.
class UnattendedStart : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        output_ = Home() / "output";
        fs::create_directories(output_);
        SetPrompter(std::make_shared<UnattendedPrompter>([this](const std::string& line) { asked_ += line; }));
    }
    // What the main window's start-up does for an unattended automatic run.
    bool StartAutomaticRun(const std::string& data, const std::string& count, const std::string& known) {
        frmOptions& options = frmOptionsInstance();
        options.lblDataDir.SetToolTip(data);
        options.lblOutputDir.SetToolTip(output_.string() + "/");
        options.NumFilesAuto.SetText(count);
        options.lblknownDir.SetToolTip(known);
        // Starts as true, so that the run counts as started only when ApplySettings clears it.
        bool failed = true;
        options.ApplySettings(failed, CheckReport::ErrorLog);
        return !failed;
    }
    fs::path output_;
    std::string asked_;
};

TEST_F(UnattendedStart, WritesTheFoldersAndTheCountAndSavesThem) {
    ASSERT_TRUE(StartAutomaticRun("/runs/data/", "24", "<None>"));
    EXPECT_EQ(ReadIniValue("Advanced", "ZTinputDir", "?"), "/runs/data/");
    EXPECT_EQ(ReadIniValue("Advanced", "ZToutputDir", "?"), output_.string() + "/");
    EXPECT_EQ(ReadIniValue("Advanced", "ZTknownPhasesDir", "?"), "<None>");
    EXPECT_EQ(ReadIniValue("Advanced", "NumFilesAuto", "?"), "24");
    EXPECT_EQ(Prefs().NumFilesAuto, 24);
    EXPECT_TRUE(asked_.empty());
}

TEST_F(UnattendedStart, AFailedCheckGoesToTheErrorLogAndNobodyIsAsked) {
    // Typed before the start, and not overwritten by it, since StartAutomaticRun sets only the
    // folders and the count. One failed check refuses the whole set: no settings file is written
    // and the valid data folder does not reach Prefs either. The box itself goes back to 1.5.
    frmOptionsInstance()("txtTolerance").SetText("-0.1");
    EXPECT_FALSE(StartAutomaticRun("/runs/data/", "24", "/known/"));
    EXPECT_TRUE(asked_.empty());
    const std::string log = ReadFile(output_ / "errorlog.txt");
    EXPECT_NE(log.find("Tolerance has to be a positive number. Default is 1.5 degrees."), std::string::npos);
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_NE(Prefs().ZTinputDir, "/runs/data/");
    EXPECT_EQ(frmOptionsInstance()("txtTolerance").Text(), "1.5");
    // The program's own error log, once a run has set one, takes it instead.
    EXPECT_EQ(ErrorLogFile(), "");
    SetErrorLogFile((Home() / "program_errors.txt").string());
    // The tolerance was already put back, so this failure comes from the count alone: 99999 is a
    // whole number but is refused as well.
    EXPECT_FALSE(StartAutomaticRun("/runs/data/", "99999", "/known/"));
    EXPECT_NE(ReadFile(Home() / "program_errors.txt").find("Number of files must be a whole number"),
              std::string::npos);
    // The path is program-wide and would carry over into later tests, so it goes back to the value
    // found above.
    SetErrorLogFile("");
}

}  // namespace
}  // namespace trov::app::test
