// The checks of ApplySettings: order, messages and reset texts per dialog; a failed check
// stores and saves nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "options_test_support.h"

namespace trov::app::test {
namespace {

// One failing entry: the box (name and index), the text typed, the message, the box's text
// afterwards.
struct FailingCase {
    // Name of the control under test. Together with index it is passed to the dialog's call
    // operator, both to type into the box and to read it back.
    const char* box;
    // Element of an indexed control such as txtZeroed(0). Boxes that stand alone use -1.
    int index;
    const char* typed;
    const char* message;
    // Equals typed where the dialog leaves the entry for the user to correct, and holds the
    // default where the dialog resets the box. For txtTolerance, "x" stays "x" but "-0.1" becomes
    // "1.5".
    const char* boxAfter;
};

// Fixture for tests that type into a dialog's boxes, call ApplySettings and then look at the
// messages, the box texts, the settings in memory and the settings file.
class ApplyChecks : public OptionsTest {
protected:
    // Runs one failing case on a freshly loaded dialog and checks that nothing was stored.
    template <class Dialog> void ExpectFails(const FailingCase& c) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.typed);
        // The file has to exist before the snapshot, so that the comparison at the end would show
        // a rewrite by the failed apply.
        SavePreferences();
        const std::string fileBefore = ReadFile(SettingsFile());
        const auto settingsBefore = SettingTexts();
        // A new prompter for each case, so messages from earlier rows cannot add to the list
        // compared below.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        Dialog dialog;
        dialog.Load();
        // The text goes in after Load, which leaves this box as the only one changed from its
        // loaded value. The expected message can then be tied to this entry.
        dialog(c.box, c.index).SetText(c.typed);
        bool failed = false;
        dialog.ApplySettings(failed);
        // The list must hold exactly one message: a check that failed without stopping the later
        // ones could add a second and fail here.
        EXPECT_EQ(prompter_->messages(), std::vector<std::string>{c.message});
        // Fatal rather than EXPECT because the next two lines index asked()[0], which would be out
        // of range if nothing had been asked.
        ASSERT_EQ(prompter_->asked().size(), 1u);
        EXPECT_EQ(prompter_->asked()[0].title, AppTitle());
        EXPECT_EQ(prompter_->asked()[0].message.style, MsgStyle::OKOnly);
        EXPECT_EQ(dialog(c.box, c.index).Text(), c.boxAfter);
        // Settings in memory and the file are compared separately, since a dialog could store some
        // values before the failing check and still never reach the save.
        EXPECT_EQ(SettingTexts(), settingsBefore);
        EXPECT_EQ(ReadFile(SettingsFile()), fileBefore);
        // multiOptions is judged by its own settingsError member, the other dialogs by the
        // argument passed to ApplySettings. The choice is made at compile time because only the
        // multiOptions branch needs that member to exist.
        if constexpr (std::is_same_v<Dialog, multiOptions>) EXPECT_TRUE(dialog.settingsError);
        else EXPECT_TRUE(failed);
    }
};

// The catalogue in each dialog's order; the last rows are boxes outside it that must hold numbers.
const FailingCase kFrmOptionsChecks[] = {
    {"txtLambda", -1, "abc", "Wavelength has to be a positive number", "abc"},
    {"txtTolerance", -1, "x", "Tolerance has to be a positive number", "x"},
    {"txtTolerance", -1, "-0.1", "Tolerance has to be a positive number. Default is 1.5 degrees.", "1.5"},
    {"txtComponent", -1, "many", "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtComponent", -1, "15.5", "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtComponent", -1, "0.9", "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtSmoothFactor", -1, "smooth", "Smooth Factor must be a number.", "100000"},
    {"txtTimeOut", -1, "", "Time-out value must be a number of minutes.", "10"},
    {"txtWaitforData", -1, "soon", "Values must be a number of seconds to wait between looking for data.", "4"},
    {"txtZeroed", 0, "abc", "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", "abc"},
    {"txtZeroed", 0, "1.0001", "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", "0.1"},
    {"txtLoops", 0, "three", "No. of loops has to be a number between 1 and 3. Default is 3.", "three"},
    {"txtLoops", 0, "3.5", "No. of loops has to be a number between 1 and 3. Default is 3.", "3"},
    {"txtLoops", 0, "0.5", "No. of loops has to be a number between 1 and 3. Default is 3.", "3"},
    {"txtWtolerance", -1, "tight", "Matrix tolerance must be a number.", "tight"},
    {"NumFilesAuto", -1, "40000", "Number of files must be a whole number from -32768 to 32767.", "40000"},
    {"weight3", -1, "", "Kol-Smir weight must be a number.", ""},
};

// The rows show that wrong type and wrong range can end differently for one box: txtLoops keeps
// "three" but turns "3.5" into "3". txtComponent gives one message and resets to "6" in both
// cases.
TEST_F(ApplyChecks, FrmOptionsCatalogue) {
    // A fatal assertion inside ExpectFails returns only from that call, so the remaining rows
    // still run.
    for (const FailingCase& c : kFrmOptionsChecks) ExpectFails<frmOptions>(c);
}

// A shorter list for dbOptions. "2.9x" starts like a valid number but must count as not numeric,
// so it is kept as typed, while "3.5" is numeric, out of range and reset.
const FailingCase kDbOptionsChecks[] = {
    {"txtLambda", -1, "abc", "Wavelength has to be a positive number", "abc"},
    {"txtTolerance", -1, "-0.1", "Tolerance has to be a positive number. Default is 1.5 degrees.", "1.5"},
    {"txtComponent", -1, "15.5", "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtSmoothFactor", -1, "smooth", "Smooth Factor must be a number.", "100000"},
    {"txtZeroed", 0, "1.0001", "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", "0.1"},
    {"txtLoops", 0, "2.9x", "No. of loops has to be a number between 1 and 3. Default is 3.", "2.9x"},
    {"txtLoops", 0, "3.5", "No. of loops has to be a number between 1 and 3. Default is 3.", "3"},
    {"txtDBLamda", -1, "lambda", "Default lambda value must be a whole number from -32768 to 32767.", "lambda"},
};

TEST_F(ApplyChecks, DbOptionsCatalogue) {
    for (const FailingCase& c : kDbOptionsChecks) ExpectFails<dbOptions>(c);
}

// Here the component count sits in txtZTnumPhasesInMixture but has the same message and reset as
// txtComponent elsewhere. The weight1 row breaks a rule about a sum across several boxes, and its
// text is left alone.
const FailingCase kMultiOptionsChecks[] = {
    {"txtZTnumPhasesInMixture", -1, "x",
     "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtZTnumPhasesInMixture", -1, "15.5",
     "Number of components has to be a number between 1 and 15. Default is 6.", "6"},
    {"txtTimeOut", -1, "never", "Time-out value must be a number of minutes.", "10"},
    {"txtDSCxCol", -1, "x", "DSC Column value must be a number of minutes.", "2"},
    {"txtDSCyCol", -1, "y", "DSC Column value must be a number of minutes.", "3"},
    {"txtWaitforData", -1, "", "Values must be a number of seconds to wait between looking for data.", "4"},
    {"txtZeroed", 0, "1.0001", "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", "0.1"},
    {"txtLoops", 0, "0.5", "No. of loops has to be a number between 1 and 3. Default is 3.", "3"},
    {"weight1", 1, "0.4", "Please ensure the weights for selected tests sum to 1.0 for all data types.", "0.4"},
    {"txtZTknownRankCutoff", 2, "high", "DSC rank cut-off must be a number.", "high"},
};

TEST_F(ApplyChecks, MultiOptionsCatalogue) {
    for (const FailingCase& c : kMultiOptionsChecks) ExpectFails<multiOptions>(c);
}

// With a comma as separator, typed numbers and reset texts use the comma, while the message
// wording keeps its "1.5" and "0.1".
TEST_F(ApplyChecks, ResetTextsUseTheUsersSeparator) {
    UseSeparator(",");
    // "-0,1" must be read as a negative number. If the comma were not understood, the shorter
    // not-a-number message would appear and the box would keep its text.
    ExpectFails<frmOptions>({"txtTolerance", -1, "-0,1",
                             "Tolerance has to be a positive number. Default is 1.5 degrees.", "1,5"});
    ExpectFails<frmOptions>({"txtZeroed", 0, "1,0001",
                             "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", "0,1"});
    // "." is no separator here.
    ExpectFails<frmOptions>({"txtLambda", -1, "1.5", "Wavelength has to be a positive number", "1.5"});
}

// Two boxes are wrong at once. txtLoops is filled in first, which shows that the order of the
// checks decides which one is reported, not the order of typing.
TEST_F(ApplyChecks, OnlyTheFirstFailureInTheDialogsOrderIsTold) {
    frmOptions& options = frmOptionsInstance();
    options.txtLoops(0).SetText("9");
    options("txtTolerance").SetText("-1");
    bool failed = false;
    options.ApplySettings(failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Tolerance has to be a positive number. Default is 1.5 degrees."});
    // 9 is outside 1 to 3, so the loops check would have reset it to "3". The untouched text
    // proves that check never ran.
    EXPECT_EQ(options.txtLoops(0).Text(), "9");
    // Unlike ExpectFails, this test saves nothing beforehand, so a file found here could only come
    // from the failed apply.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

// Values on the edge of a range are accepted, and fractions are cut off rather than rounded: "2.9"
// loops stores 2, "2.7" components stores "2" and "12.5" files stores 12.
TEST_F(ApplyChecks, BoundsPassAndWholeNumbersAreTakenAsTheDialogsStoreThem) {
    struct Case {
        const char* box;
        int index;
        const char* typed;
        // Called after ApplySettings. It reads Prefs() at that moment, so it needs no captures.
        std::function<void()> expect;
    };
    const std::vector<Case> cases = {
        {"txtZeroed", 0, "0", [] { EXPECT_EQ(Prefs().Zeroed, 0.0f); }},
        {"txtZeroed", 0, "1", [] { EXPECT_EQ(Prefs().Zeroed, 1.0f); }},
        {"txtLoops", 0, "3", [] { EXPECT_EQ(Prefs().Loops, 3); }},
        {"txtLoops", 0, "2.9", [] { EXPECT_EQ(Prefs().Loops, 2); }},
        {"txtComponent", -1, "15", [] { EXPECT_EQ(Prefs().Components, "15"); }},
        {"txtComponent", -1, "2.7", [] { EXPECT_EQ(Prefs().Components, "2"); }},
        {"txtTolerance", -1, "0", [] { EXPECT_EQ(Prefs().PeakTolerance, 0.0f); }},
        {"txtLambda", -1, "-1", [] { EXPECT_EQ(Prefs().Wavelength, -1.0f); }},
        {"txtResolution", -1, "fine", [] { EXPECT_EQ(Prefs().patRes, 0.01f); }},
        {"txtNumPiesPerRow", -1, "-1", [] { EXPECT_EQ(Prefs().NumOGLPiesPerRow, -1); }},
        {"NumFilesAuto", -1, "12.5", [] { EXPECT_EQ(Prefs().NumFilesAuto, 12); }},
    };
    // Each row runs against frmOptions and then dbOptions, because both are expected to store
    // these shared boxes alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.typed);
        for (bool db : {false, true}) {
            // NumFilesAuto is tried on frmOptions only.
            if (db && std::string(c.box) == "NumFilesAuto") continue;
            // The typed texts above use a point, so it must be the separator for "2.9" to count as
            // a number.
            UseSeparator(".");
            // Owns the dbOptions dialog beyond its branch, so it is still alive while the
            // expectations run. It stays null for frmOptions, which comes by reference from
            // frmOptionsInstance().
            std::unique_ptr<Form> dialog;
            // Starts as true, so the EXPECT_FALSE below also proves that ApplySettings writes the
            // flag on success.
            bool failed = true;
            if (db) {
                auto d = std::make_unique<dbOptions>();
                d->Load();
                (*d)(c.box, c.index).SetText(c.typed);
                d->ApplySettings(failed);
                dialog = std::move(d);
            } else {
                frmOptions& options = frmOptionsInstance();
                options(c.box, c.index).SetText(c.typed);
                options.ApplySettings(failed);
            }
            EXPECT_FALSE(failed);
            EXPECT_TRUE(prompter_->messages().empty());
            c.expect();
            EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
        }
    }
}

TEST_F(ApplyChecks, ApplyingTwiceStoresAndSavesTheSameAgain) {
    frmOptions& options = frmOptionsInstance();
    options.txtLambda.SetText("0.7093");
    bool failed = true;
    options.ApplySettings(failed);
    const std::string first = ReadFile(SettingsFile());
    // Without the removal, a second apply that saved nothing would leave the first file in place
    // and the comparison would still pass.
    std::filesystem::remove(SettingsFile());
    options.ApplySettings(failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadFile(SettingsFile()), first);
}

// Stores that are not a plain copy of a box's text: the caption "None." becomes an empty template
// path, slider position 75 becomes 0.75, and check state 2 counts as true for DefaultProcessBGSub.
TEST_F(ApplyChecks, TheOneDimensionalDialogsSpecialStores) {
    frmOptions& options = frmOptionsInstance();
    options.lblReportTemplatePath.SetCaption("None.");
    options("optFormat", 1).SetOption(true);
    options("optLabel2").SetOption(true);
    options("sldStrictness").SetPosition(75);
    options.cbxBgSub.SetCheck(2);
    // Caption and tooltip differ on purpose: the stored folder must be the tooltip's full path,
    // not the text on show.
    options.lblDataDir.SetCaption("shown");
    options.lblDataDir.SetToolTip("/full/data/");
    options.PendingDefaultDBPath = "/db/default.par";
    // This weight is read from a label's caption, so the text has to be converted to reach
    // gMatchW3.
    options("lblWeightKS").SetCaption("0.25");
    bool failed = true;
    options.ApplySettings(failed);
    ASSERT_FALSE(failed);
    const Settings& s = Prefs();
    EXPECT_EQ(s.ZTreportTemplate, "");
    EXPECT_EQ(s.ZTdataType, 1);
    EXPECT_EQ(s.ZToptLabelFormat, 1);
    EXPECT_FLOAT_EQ(s.QTstrictnessLevel, 0.75f);
    EXPECT_TRUE(s.DefaultProcessBGSub);
    EXPECT_EQ(s.ZTinputDir, "/full/data/");
    EXPECT_EQ(s.DefaultDBPath, "/db/default.par");
    EXPECT_FLOAT_EQ(s.gMatchW3, 0.25f);

    // No label format selected: the setting keeps its value.
    options("optLabel2").SetOption(false);
    options.lblReportTemplatePath.SetCaption("/reports/");
    options.ApplySettings(failed);
    EXPECT_EQ(Prefs().ZToptLabelFormat, 1);
    EXPECT_EQ(Prefs().ZTreportTemplate, "/reports/");
}

// In this edition the controls ending in _1D win over their general counterparts. Both folder
// labels get different paths, so the stored value tells which one was read.
TEST_F(ApplyChecks, TheProEditionTakesItsOwnPage) {
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    frmOptions& options = frmOptionsInstance();
    options.lblDataDir.SetToolTip("/general/");
    options.lblDataDir_1D.SetToolTip("/pro/data/");
    options.lblDataDir_1D.SetCaption("/pro/data/");
    options("txtZTpeakThresh_1D").SetText("0.3");
    options("chkToolbars_1D").SetCheck(1);
    bool failed = true;
    options.ApplySettings(failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(Prefs().ZTinputDir, "/pro/data/");
    EXPECT_FLOAT_EQ(Prefs().ZTpeakThresh, 0.3f);
    EXPECT_EQ(Prefs().ShowOGLToolBars, 1);
    // Applying also copies the folder back to the general label, which keeps the two pages in
    // step.
    EXPECT_EQ(options.lblDataDir.Caption(), "/pro/data/");

    // Elsewhere the page is ignored.
    UnloadOptions();
    SetEdition("ZenTROV", "ZenTROV");
    frmOptions& other = frmOptionsInstance();
    other.lblDataDir_1D.SetToolTip("/ignored/");
    other.lblDataDir.SetToolTip("/general/");
    other.ApplySettings(failed);
    EXPECT_EQ(Prefs().ZTinputDir, "/general/");
}

// Covers rounding of the lambda value, option groups with nothing selected, and check boxes whose
// state is stored as a number.
TEST_F(ApplyChecks, TheDatabaseDialogsSpecialStores) {
    struct Lambda {
        const char* typed;
        float stored;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would give
    // 3 for the first, and cutting off would give 3 for the second.
    for (const Lambda& l : {Lambda{"2.5", 2}, Lambda{"3.5", 4}, Lambda{"2.4", 2}}) {
        dbOptions db;
        db.Load();
        db("txtDBLamda").SetText(l.typed);
        bool failed = true;
        db.ApplySettings(failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(Prefs().DBTlambdaValue, l.stored) << l.typed;
    }
    dbOptions db;
    db.Load();
    // Set after Load and followed by clearing all three optDA buttons, so the 3 can survive only
    // if an empty group leaves the setting alone.
    Prefs().DBTcalculationMode = 3;
    db("optDA", 1).SetOption(false);
    db("optDA", 0).SetOption(false);
    db("optDA", 2).SetOption(false);
    // With neither optPDB button selected, the compare method is expected to be "Theseus", so this
    // group does not simply keep its old value as optDA does.
    db("optPDB", 0).SetOption(false);
    db("optPDB", 1).SetOption(false);
    db("chkWellIDs").SetCheck(1);
    db("optPies", 1).Click();
    db("chkUseMercuryKeys").SetCheck(2);
    // Both settings are zeroed after loading, so the 1s expected below must have been written by
    // ApplySettings.
    Prefs().ZTextractWellIDs = 0;
    Prefs().DBThaveLabels = 0;
    bool failed = true;
    db.ApplySettings(failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(Prefs().DBTcalculationMode, 3);
    EXPECT_EQ(Prefs().MTcompareMethod, "Theseus");
    EXPECT_EQ(Prefs().ZTextractWellIDs, 1);
    EXPECT_EQ(Prefs().DBThaveLabels, 1);
    EXPECT_FALSE(Prefs().OGLPiesMode);
    // The check state is stored as it is, so 2 stays 2, unlike cbxBgSub in frmOptions, which is
    // reduced to true or false.
    EXPECT_EQ(Prefs().DBTuseMercuryKeysForGraphics, 2);
}

}  // namespace
}  // namespace trov::app::test
