// How the dialogs show the settings: number patterns and general text under "." and ",",
// folder labels, the threshold slider, the cluster method, refused values.
#include <gtest/gtest.h>

#include <string>

#include "app/core/regional_format.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

// Runs each of its tests once per decimal separator. Expected texts are written with a point and
// passed through Typed, which puts in the separator under test; texts without one, such as "5" or
// "1E-05", are compared as they are.
class DisplayRules : public OptionsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        UseSeparator(GetParam());
    }
};

TEST_P(DisplayRules, NumberPatternsRoundHalvesToEvenAndKeepTheSeparator) {
    struct Case {
        double value;
        const char* pattern;
        const char* shown;  // with "." for the separator
    };
    // "#" drops a zero digit but the separator stays, so 2 under "#.#" ends in a bare "2." and 0.5
    // loses its leading zero. The values 2.5, 3.5, 0.125 and 0.375 are exact in binary and so are
    // true ties: they go to the even neighbours 2, 4, 0.12 and 0.38. A negative value that rounds
    // to zero loses its sign, as -0.00001 under "0.0000" does.
    const Case cases[] = {
        {2, "#.#", "2."},         {1.5, "#.#", "1.5"},       {0.5, "#.#", ".5"},        {-0.5, "#.#", "-.5"},
        {0, "#.#", "0"},          {0, "#", ""},              {2.5, "#", "2"},           {3.5, "#", "4"},
        {6.7, "#", "7"},          {0.001, "#.###", ".001"},  {0.1, "#.###", ".1"},      {1.23456, "#.###", "1.235"},
        {0.5, "#0.00", "0.50"},   {0.125, "#0.00", "0.12"},  {0.375, "#0.00", "0.38"},  {12.3, "#0.00", "12.30"},
        {1.23456, "0.0000", "1.2346"}, {0.00001, "0.0000", "0.0000"}, {-0.00001, "0.0000", "0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionalFormat(c.value, c.pattern), Typed(c.shown)) << c.value << " as " << c.pattern;
}

TEST_P(DisplayRules, GeneralTextHasAtMostSevenDigitsAndAnExponentForTinyValues) {
    // Plain notation reaches down to 0.0001 and gives way to an exponent at 0.00001. At the other
    // end 12345678 needs eight digits, one too many, and becomes 1.234568E+07. The limit of seven
    // digits also hides the binary remainder of 0.1 + 0.2.
    EXPECT_EQ(RegionalGeneralText(1e-05f), "1E-05");
    EXPECT_EQ(RegionalGeneralText(0.0001f), Typed("0.0001"));
    EXPECT_EQ(RegionalGeneralText(1.54056f), Typed("1.54056"));
    EXPECT_EQ(RegionalGeneralText(1.0f / 3.0f), Typed("0.3333333"));
    EXPECT_EQ(RegionalGeneralText(12345678.0f), Typed("1.234568E+07"));
    EXPECT_EQ(RegionalGeneralText(5.0f), "5");
    EXPECT_EQ(RegionalGeneralText(-0.64f), Typed("-0.64"));
    EXPECT_EQ(RegionalGeneralText(0.1 + 0.2), Typed("0.3"));
}

TEST_P(DisplayRules, TheMatchingAndQuantitativeBoxesShowTheirPatterns) {
    // These are set before the first frmOptionsInstance call, which loads them. The boxes do not
    // share one format: the tolerance 2 keeps a trailing separator, 0.001 is shown without its
    // leading zero, the weight has two fixed decimals, and the W tolerance uses the general text
    // with its exponent.
    Prefs().PeakTolerance = 2;
    Prefs().Loops = 0;
    Prefs().Zeroed = 0.001f;
    Prefs().Wtolerance = 1e-05f;
    Prefs().gW1 = 0.5f;
    Prefs().Components = "6";
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options("txtTolerance").Text(), Typed("2."));
    EXPECT_EQ(options.txtLoops(0).Text(), "");
    EXPECT_EQ(options.txtZeroed(0).Text(), Typed(".001"));
    EXPECT_EQ(options.txtWtolerance.Text(), "1E-05");
    EXPECT_EQ(options.weight1.Text(), Typed("0.50"));
    EXPECT_EQ(options.txtComponent.Text(), "6");
    Prefs().PeakTolerance = 1.5f;
    options.LoadSettings();
    EXPECT_EQ(options("txtTolerance").Text(), Typed("1.5"));
}

TEST_P(DisplayRules, FolderLabelsShortenFromSixtyCharactersAndKeepThePathInTheToolTip) {
    // "/data/" has 6 characters and the final "/" is one more, so 52 letters make 59 characters,
    // the longest path still shown whole, and 53 make 60, the first that is cut.
    const std::string path59 = "/data/" + std::string(52, 'a') + "/";
    const std::string path60 = "/data/" + std::string(53, 'b') + "/";
    ASSERT_EQ(path59.size(), 59u);
    ASSERT_EQ(path60.size(), 60u);
    Prefs().ZTinputDir = path59;
    Prefs().ZToutputDir = path60;
    Prefs().ZTknownPhasesDir = path60;
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options.lblDataDir.Caption(), path59);
    EXPECT_EQ(options.lblDataDir.ToolTip(), path59);
    // Dropping 10 of the 60 characters leaves the last 50, so the caption is 53 characters long
    // with its dots. The tool tip keeps the full path, and that is what a reader of the folder has
    // to use.
    EXPECT_EQ(options.lblOutputDir.Caption(), "..." + path60.substr(10));
    EXPECT_EQ(options.lblOutputDir.ToolTip(), path60);
    // The known-phase folder of this dialog is shown whole.
    EXPECT_EQ(options.lblknownDir.Caption(), path60);

    // The same setting is displayed differently here: this dialog cuts the known-phase folder that
    // frmOptions shows whole.
    multiOptions multi;
    multi.Load();
    EXPECT_EQ(multi("lblknownDir").Caption(), "..." + path60.substr(10));
    EXPECT_EQ(multi("lblDataDir").Caption(), path59);
}

TEST_P(DisplayRules, ThePeakThresholdIsClampedForShowingOnly) {
    struct Case {
        float threshold;
        const char* label;
        int slider;
    };
    // 1.7 and -0.2 are pulled to the ends of the range 0 to 1. 0.125 is a tie in the label, which
    // rounds to 0.12, and the slider stands at 12 to match.
    for (const Case& c : {Case{1.7f, "1.00", 100}, Case{-0.2f, "0.00", 0}, Case{0.125f, "0.12", 12},
                          Case{0.05f, "0.05", 5}}) {
        Prefs().PeakThreshold = c.threshold;
        frmOptions& options = frmOptionsInstance();
        // The instance loads itself only on its first use. In the later passes it is already open
        // and would still show the previous threshold without this call.
        options.LoadSettings();
        EXPECT_EQ(options.lblPeakThreshold.Caption(), Typed(c.label));
        EXPECT_EQ(options.sldPeakThreshold.Position(), c.slider);
        dbOptions db;
        db.Load();
        EXPECT_EQ(db("lblPeakThreshold").Caption(), Typed(c.label));
        EXPECT_EQ(db("sldPeakThreshold").Position(), c.slider);
        // Loading must never write the clamped value back, or opening a dialog would change the
        // setting.
        EXPECT_EQ(Prefs().PeakThreshold, c.threshold);
    }
    // The multi-pattern dialog shows the value itself in a text box.
    Prefs().PeakThreshold = 1.7f;
    multiOptions multi;
    multi.Load();
    EXPECT_EQ(multi("lblPeakThreshold").Text(), Typed("1.7"));
}

INSTANTIATE_TEST_SUITE_P(Separators, DisplayRules, ::testing::Values(".", ","));

class LoadRules : public OptionsTest {};

TEST_F(LoadRules, TheClusterTypeSelectsAMethodOrTheAutomaticChoice) {
    multiOptions multi;
    // The setting counts from 1 and the buttons from 0, so type 7 selects optCluster(6), and type
    // 5 further down selects optCluster(4).
    Prefs().ClusterType = 7;
    multi.Load();
    EXPECT_TRUE(multi("optCluster", 6).Option());
    EXPECT_EQ(multi("chkBestMethod").Check(), 0);

    // -1 asks for the automatic choice. It ticks the box and disables the method buttons, but
    // leaves the last selected method, button 6, as it was.
    Prefs().ClusterType = -1;
    multi.LoadSettings();
    EXPECT_EQ(multi("chkBestMethod").Check(), 1);
    EXPECT_TRUE(multi("optCluster", 6).Option());
    // The button array has gaps, so the loop names its indices; there is no button 2 or 5 to ask
    // for.
    for (int i : {0, 1, 3, 4, 6}) EXPECT_FALSE(multi("optCluster", i).Enabled()) << i;

    // The reset loads again into the open dialog: the buttons stay disabled.
    Prefs().ClusterType = 7;
    multi.LoadSettings();
    EXPECT_TRUE(multi("optCluster", 6).Option());
    EXPECT_EQ(multi("chkBestMethod").Check(), 0);
    for (int i : {0, 1, 3, 4, 6}) EXPECT_FALSE(multi("optCluster", i).Enabled()) << i;

    multiOptions fresh;
    // Selected before the load, so that the test can tell a kept choice from a newly set one. Type
    // 3 would need button 2.
    fresh("optCluster", 1).SetOption(true);
    Prefs().ClusterType = 3;  // no such button: the previous choice stays
    fresh.Load();
    EXPECT_TRUE(fresh("optCluster", 1).Option());
    EXPECT_EQ(fresh("chkBestMethod").Check(), 0);
    Prefs().ClusterType = 5;
    fresh.LoadSettings();
    EXPECT_TRUE(fresh("optCluster", 4).Option());
}

TEST_F(LoadRules, ACheckSettingOfFiveLeavesItsBoxAndTheRestIsFilled) {
    frmOptions& options = frmOptionsInstance();
    options.chkGrid.SetCheck(1);
    // A check box takes 0, 1 or 2. The refused 5 leaves the tick set above, and the load goes on
    // with the next control, as chkIR shows. The pane index 8 is likewise refused and the list
    // stays at entry 3.
    Prefs().Grid2 = 5;
    Prefs().IRs = 1;
    Prefs().OGLPaneIndex = 8;
    options("cmbPaneIndex").SetListIndex(3);
    Prefs().Wavelength = 1.54184f;
    options.LoadSettings();
    EXPECT_EQ(options.chkGrid.Check(), 1);
    EXPECT_EQ(options.chkIR.Check(), 1);
    EXPECT_EQ(options("cmbPaneIndex").ListIndex(), 3);
    EXPECT_EQ(options("cmbLambda").ListIndex(), 1);
    // A wavelength that matches no listed one selects entry 6, and the text box carries the
    // number. The listed 1.54184 above selected entry 1 instead.
    Prefs().Wavelength = 1.5f;
    options.LoadSettings();
    EXPECT_EQ(options("cmbLambda").ListIndex(), 6);
    EXPECT_EQ(options.txtLambda.Text(), "1.5");
}

TEST_F(LoadRules, TimeOutDataTypeDatabasePathAndReportTemplate) {
    // A time-out of 0 is shown as 4, whereas 0.5 further down is shown as it is.
    Prefs().ZTTimeOut = 0;
    // The data type counts from 1 and the format buttons from 0, so 2 selects optFormat(1).
    Prefs().ZTdataType = 2;
    Prefs().DefaultDBPath = "";
    Prefs().ZTreportTemplate = "";
    Prefs().ZTuseReportTemplate = 1;
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options.txtTimeOut.Text(), "4");
    EXPECT_TRUE(options("optFormat", 1).Option());
    EXPECT_FALSE(options("optFormat", 0).Option());
    EXPECT_EQ(options("lblDefaultDBPath").Caption(), "(None)");
    EXPECT_EQ(options.lblReportTemplatePath.Caption(), "None.");
    EXPECT_TRUE(options.lblReportTemplatePath.Enabled());

    Prefs().ZTTimeOut = 0.5f;
    Prefs().ZTreportTemplate = "/reports/";
    // The label is enabled by the use flag alone, not by the path: it is enabled above with no
    // template chosen and disabled here with one.
    Prefs().ZTuseReportTemplate = 0;
    options.LoadSettings();
    EXPECT_EQ(options.txtTimeOut.Text(), "0.5");
    EXPECT_EQ(options.lblReportTemplatePath.Caption(), "/reports/");
    EXPECT_FALSE(options.lblReportTemplatePath.Enabled());
}

TEST_F(LoadRules, TheProPageIsFilledOnlyInItsEdition) {
    Prefs().ZTinputDir = "/in/";
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options.lblDataDir_1D.Caption(), "");
    // The dialog is shared by the whole program and was loaded under the first edition. It has to
    // be unloaded before the edition changes, so that the next call loads it with the Pro page.
    // The old reference is not used after this.
    UnloadOptions();
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    Prefs().ZTdoBGsub = 1;
    // This setting counts from 0 but the button names from 1, so 2 selects optLabel3_1D.
    Prefs().ZToptLabelFormat = 2;
    frmOptions& pro = frmOptionsInstance();
    EXPECT_EQ(pro.lblDataDir_1D.Caption(), "/in/");
    EXPECT_EQ(pro.lblDataDir_1D.ToolTip(), "/in/");
    EXPECT_EQ(pro("cbxZTbgsub_1D").Check(), 1);
    EXPECT_TRUE(pro("optLabel3_1D").Option());
    EXPECT_FALSE(pro("picOptions", 3).Visible());
}

TEST_F(LoadRules, QuantitativeAndNonCrystallineBoxesOfTheMultiPatternDialog) {
    // The SVD box shows the opposite of this setting: 0 ticks it and 1 clears it.
    Prefs().ZTuseQuantRegression = 0;
    // The box takes over all three states, but only the state 1 enables the value field; 2 leaves
    // it disabled.
    Prefs().ZTuseFourierMethod = 2;
    Prefs().QTstrictnessLevel = 0.125f;
    multiOptions multi;
    multi.Load();
    EXPECT_EQ(multi("chkUseSVD").Check(), 1);
    EXPECT_EQ(multi("chkFourierMethod").Check(), 2);
    EXPECT_FALSE(multi("txtFourierPowderIndicatorValue").Enabled());
    EXPECT_EQ(multi("sldStrictness").Position(), 12);
    EXPECT_EQ(multi("lblStrictness").Caption(), "0.125");
    // The flag is already true after a plain load, and a successful ApplySettings clears it. It
    // says nothing about the loaded values.
    EXPECT_TRUE(multi.settingsError);

    Prefs().ZTuseQuantRegression = 1;
    Prefs().ZTuseFourierMethod = 1;
    // The slider refuses the position and keeps the 12 from the first load, so slider and label no
    // longer agree.
    Prefs().QTstrictnessLevel = 3e9f;  // beyond the slider: the label still shows it
    multi.LoadSettings();
    EXPECT_EQ(multi("chkUseSVD").Check(), 0);
    EXPECT_TRUE(multi("txtFourierPowderIndicatorValue").Enabled());
    EXPECT_EQ(multi("sldStrictness").Position(), 12);
    EXPECT_EQ(multi("lblStrictness").Caption(), "3E+09");

    Prefs().QTstrictnessLevel = 0.75f;
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options("sldStrictness").Position(), 75);
    EXPECT_EQ(options("lblStrictness").Caption(), "0.75");
}

TEST_F(LoadRules, TheDatabaseDialogsOwnSettings) {
    dbOptions db;
    // Both controls are set before the load to show what a value without a match leaves behind:
    // mode 4 has no button and 70000 is no check state, so neither changes.
    db("optDA", 1).SetOption(true);
    db("chkUseMercuryKeys").SetCheck(2);
    Prefs().DBTcalculationMode = 4;
    Prefs().DBTuseMercuryKeysForGraphics = 70000;
    // The comparison is case-sensitive. "ssm" falls through to optPDB(1), and only "SSM" below
    // selects optPDB(0).
    Prefs().MTcompareMethod = "ssm";
    Prefs().Highlight = 0.3f;
    db.Load();
    EXPECT_TRUE(db("optDA", 1).Option());
    EXPECT_EQ(db("chkUseMercuryKeys").Check(), 2);
    EXPECT_TRUE(db("optPDB", 1).Option());
    EXPECT_FALSE(db("optPDB", 0).Option());
    for (const char* hidden : {"lblPDB"}) EXPECT_FALSE(db(hidden).Visible());
    EXPECT_FALSE(db("optPDB", 0).Visible());
    EXPECT_EQ(db("txtHighlight").Text(), "0.8");  // not loaded here
    EXPECT_FALSE(db("chkWellIDs").Visible());
    EXPECT_FALSE(db("chkHaveVariableNames").Visible());

    // The mode counts from 1, so 3 selects optDA(2).
    Prefs().DBTcalculationMode = 3;
    Prefs().DBTuseMercuryKeysForGraphics = 1;
    Prefs().MTcompareMethod = "SSM";
    // Read while loading, so it is set before LoadSettings, which then shows the two boxes that
    // were hidden above.
    Program().NumericDataMode = true;
    db.LoadSettings();
    EXPECT_TRUE(db("optDA", 2).Option());
    EXPECT_EQ(db("chkUseMercuryKeys").Check(), 1);
    EXPECT_TRUE(db("optPDB", 0).Option());
    EXPECT_TRUE(db("chkWellIDs").Visible());
    EXPECT_TRUE(db("chkHaveVariableNames").Visible());
    // The database layout of the delivered edition.
    EXPECT_EQ(db.firstPageIndex, 2);
    EXPECT_FALSE(db("picOptions", 0).Visible());
    EXPECT_EQ(db("Label16").Caption(), "Input Data File");
}

}  // namespace
}  // namespace trov::app::test
