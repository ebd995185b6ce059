/*
 * Drives the set-up dialog of a multi-dataset run through its controls, with no real window. Load
 * fills the controls from the stored preferences, so a test that needs other stored values puts
 * them into Prefs() before calling it. Changing a control then runs the dialog's own rules, and
 * the checks read the controls that depend on it. OK copies the choices into the preferences and
 * the settings file, while Cancel only marks the dialog as cancelled.
 */
#include "app/runs/setup_multiple_data.h"

#include <gtest/gtest.h>

#include "app/core/user_paths.h"
#include "app/runs/setup_tables.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class SetupModelTest : public RunsTest {};

TEST_F(SetupModelTest, AFirstLoadShowsOnePowderDataSet) {
    setupMultipleData dialog;
    // Starts from non-zero values, so the checks at the end show that Load itself clears fourier
    // and derivative, while order is still 2 afterwards.
    SetupTables().DatasetTransform[2] = {1.0f, 1.0f, 2.0f};
    dialog.Load();
    EXPECT_TRUE(dialog.Option2(0).Option());
    EXPECT_TRUE(dialog.Option1(0).Option());
    EXPECT_EQ(dialog.TypeText(0), "Powder XRD");
    // Six entries, indices 0 to 5: the first data set must have a type, so its list lacks the
    // "None" that the other three hold at index 6.
    EXPECT_EQ(dialog.Combo1(0).List().size(), 6u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(dialog.TypeText(i), "None") << i;
        EXPECT_FALSE(dialog.chkUseKnown(i).Enabled()) << i;
        EXPECT_FALSE(dialog.lblDataLocation(i).Enabled()) << i;
    }
    EXPECT_EQ(dialog.numberDataSetsSelected, 1);
    EXPECT_EQ(dialog.chkAmorphDataset(0).Check(), 1);
    for (const char* box : {"chkbgsubDataset", "chkSmoothDataset", "chkShiftDataset", "chkCosmicRaysDatasets"})
        EXPECT_EQ(dialog.Array(box)(0).Check(), 0) << box;
    const std::string home = HomeFolder().string();
    for (int i = 0; i < 4; ++i) {
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // the caption starts with the home folder.
        EXPECT_EQ(dialog.lblDataLocation(i).Caption().rfind(home, 0), 0u) << i;
        EXPECT_EQ(dialog.lblKnownLocation(i).Caption(), dialog.lblDataLocation(i).Caption()) << i;
    }
    EXPECT_EQ(dialog.lblSampleImageLocation.Caption(), "<None>");
    EXPECT_FALSE(dialog.cmdBrowseImages.Enabled());
    EXPECT_FALSE(dialog.Frame3.Visible());
    // The narrow width goes with the hidden Frame3; with two or more data sets the frame shows and
    // the width becomes 13155.
    EXPECT_EQ(dialog.layout.width, 6690);
    EXPECT_EQ(dialog.layout.height, 8400);
    EXPECT_EQ(dialog.Label8.Caption(), "Allow x-shift calculation (sin theta) for datasets");
    EXPECT_EQ(dialog.lblDataset(0).Caption(), "Dataset 1: ");
    EXPECT_EQ(SetupTables().DatasetTransform[2].fourier, 0.0f);
    EXPECT_EQ(SetupTables().DatasetTransform[2].derivative, 0.0f);
    EXPECT_EQ(SetupTables().DatasetTransform[2].order, 2.0f);
    EXPECT_FALSE(dialog.haveMultipleSameDatasets);
}

TEST_F(SetupModelTest, TypesChainFromDataSetBOnwards) {
    // Load reads this value, so it has to be set first; 2 stands for the several-sets choice and
    // opens the wide layout.
    Prefs().MTlastRunNumberDatasets = 2;
    setupMultipleData dialog;
    dialog.Load();
    EXPECT_TRUE(dialog.Frame3.Visible());
    EXPECT_EQ(dialog.layout.width, 13155);
    // A list opens only once the one before it has a type: choosing one for the second set frees
    // the third list but not yet the fourth.
    dialog.Combo1(1).SetListIndex(1);
    EXPECT_TRUE(dialog.Combo1(2).Enabled());
    EXPECT_FALSE(dialog.Combo1(3).Enabled());
    dialog.Combo1(2).SetListIndex(2);
    EXPECT_TRUE(dialog.Combo1(3).Enabled());
    dialog.Combo1(3).SetListIndex(3);
    // The first data set counts too, so three further choices give 1 + 3 = 4.
    EXPECT_EQ(dialog.numberDataSetsSelected, 4);
    // Clearing the second set breaks the chain: the third and fourth fall back to "None" and are
    // locked, which takes the count from 4 to 1.
    dialog.Combo1(1).SetListIndex(kDataTypeNone);
    EXPECT_EQ(dialog.TypeText(2), "None");
    EXPECT_EQ(dialog.TypeText(3), "None");
    EXPECT_FALSE(dialog.Combo1(2).Enabled());
    EXPECT_FALSE(dialog.Combo1(3).Enabled());
    EXPECT_EQ(dialog.numberDataSetsSelected, 1);
    // The same type twice sets the flag; another type leaves it; OK with one set clears it.
    dialog.Combo1(1).SetListIndex(0);
    // The first set is still at index 0, "Powder XRD", so index 0 in the second list makes a pair.
    EXPECT_TRUE(dialog.haveMultipleSameDatasets);
    dialog.Combo1(1).SetListIndex(1);
    EXPECT_TRUE(dialog.haveMultipleSameDatasets);
    dialog.Combo1(1).SetListIndex(kDataTypeNone);
    dialog.cmdOK_Click();
    EXPECT_FALSE(dialog.haveMultipleSameDatasets);
    // Numeric data have no folder and no known phases.
    dialog.Combo1(0).SetListIndex(4);
    EXPECT_FALSE(dialog.cmdBrowseData(0).Enabled());
    EXPECT_FALSE(dialog.chkUseKnown(0).Enabled());
    EXPECT_TRUE(dialog.cmdGetDatabase(0).Enabled());
    // Going back to one data set.
    dialog.Combo1(1).SetListIndex(2);
    // The second set was given type 2 just above; choosing the single-set option discards that
    // type as well as narrowing the window.
    dialog.Option2(0).SetOption(true);
    EXPECT_EQ(dialog.TypeText(1), "None");
    EXPECT_EQ(dialog.layout.width, 6690);
}

TEST_F(SetupModelTest, TheKnownPhaseBoxEnablesItsLocation) {
    setupMultipleData dialog;
    dialog.Load();
    dialog.chkUseKnown(0).SetCheck(1);
    EXPECT_TRUE(dialog.lblKnownLocation(0).Enabled());
    EXPECT_TRUE(dialog.cmdNone(0).Enabled());
    dialog.lblKnownLocation(0).SetCaption("/known/");
    // Unticking overwrites the path with "<None>", so "/known/" is not kept for a later tick.
    dialog.chkUseKnown(0).SetCheck(0);
    EXPECT_EQ(dialog.lblKnownLocation(0).Caption(), "<None>");
    EXPECT_FALSE(dialog.cmdBrowseKnown(0).Enabled());
    // Manual weights open the weight boxes of the data sets in use.
    dialog.Option1(1).SetOption(true);
    // Only one data set is in use after a first load, so box 0 opens and box 1 stays shut.
    EXPECT_TRUE(dialog.txtDatasetWeight(0).Enabled());
    EXPECT_FALSE(dialog.txtDatasetWeight(1).Enabled());
}

TEST_F(SetupModelTest, StoredChoicesComeBackAndOutOfRangeOnesAreMapped) {
    Settings& s = Prefs();
    s.MTlastRunNumberDatasets = 2;
    // Modes run from 0 to 2, so 7 falls back to option 0; likewise type 9 becomes "Powder XRD" for
    // the first set and 40 becomes "None" for the third.
    s.MTmultiDataAnalysisMode = 7;
    s.MT1lastDataType = 9;
    s.MT2lastDataType = 1;
    s.MT3lastDataType = 40;
    s.MT2lastInputLocation = "/raman/";
    s.MT2lastKnownLocation = "/refs.par";
    s.MTimagesInputLocation = "/images/";
    s.nonLinearShiftType = 2;
    // Processing defaults are kept per data type: this Raman one reaches the second set's box
    // because that set is loaded as Raman.
    s.MTdefaultProcessing_bgsub_Raman = 1;
    setupMultipleData dialog;
    dialog.Load();
    EXPECT_EQ(dialog.TypeText(0), "Powder XRD");
    EXPECT_EQ(dialog.TypeText(1), "Raman");
    EXPECT_EQ(dialog.TypeText(2), "None");
    EXPECT_TRUE(dialog.Option1(0).Option());
    EXPECT_EQ(dialog.lblDataLocation(1).Caption(), "/raman/");
    EXPECT_EQ(dialog.lblKnownLocation(1).Caption(), "/refs.par");
    EXPECT_EQ(dialog.lblSampleImageLocation.Caption(), "/images/");
    EXPECT_EQ(dialog.chkbgsubDataset(1).Check(), 1);
    EXPECT_EQ(dialog.Label8.Caption(), "Allow x-shift calculation (sin 2theta) for datasets");
}

TEST_F(SetupModelTest, StoredValuesOutsideTheListsLoadAsDecided) {
    // Data set A has no "None": anything it cannot show is "Powder XRD"; B to D become "None";
    // an unknown weights mode is "Automatic".
    struct Case {
        int typeA, typeB, mode;
        const char *textA, *textB;
        int option;
    };
    const Case cases[] = {
        {9, 1, 5, "Powder XRD", "Raman", 0},
        {-1, 2, -1, "Powder XRD", "DSC", 0},
        {6, -1, 2, "Powder XRD", "None", 2},
        {5, 9, 1, "Other", "None", 1},
    };
    for (const Case& c : cases) {
        // The preferences are shared by all rows, so each pass rewrites every value it relies on
        // and loads a fresh dialog.
        Settings& s = Prefs();
        s.MTlastRunNumberDatasets = 2;
        s.MT1lastDataType = static_cast<std::int16_t>(c.typeA);
        s.MT2lastDataType = static_cast<std::int16_t>(c.typeB);
        s.MT3lastDataType = 6;
        s.MTmultiDataAnalysisMode = static_cast<std::int16_t>(c.mode);
        setupMultipleData dialog;
        dialog.Load();
        EXPECT_EQ(dialog.TypeText(0), c.textA) << c.typeA;
        EXPECT_EQ(dialog.TypeText(1), c.textB) << c.typeB;
        EXPECT_TRUE(dialog.Option1(c.option).Option()) << c.mode;
        // The count follows the types shown, not the stored 2: the row {6, -1, 2} ends with "None"
        // and gives 1, while {9, 1, 5} ends with "Raman" and gives 2. The std::string makes this a
        // comparison of text rather than of pointers.
        EXPECT_EQ(dialog.numberDataSetsSelected, std::string(c.textB) == "None" ? 1 : 2);
    }
}

TEST_F(SetupModelTest, LoadingClosesTheWelcomeWindowThroughItsCloser) {
    int closed = 0;
    setupMultipleData::SetWelcomeCloser([&closed] { ++closed; });
    setupMultipleData dialog;
    EXPECT_EQ(dialog.Caption(), "Run ZenTROV on...");
    dialog.Load();
    EXPECT_EQ(closed, 1);
    // The closer is held by the class, not the dialog, and refers to the local counter, so it must
    // be removed before this test returns. Load then runs without one and the count stays 1.
    setupMultipleData::SetWelcomeCloser(nullptr);
    dialog.Load();
    EXPECT_EQ(closed, 1);
}

TEST_F(SetupModelTest, ShownWithoutAWindowTheDialogIsCancelled) {
    SetModalShower({});
    setupMultipleData dialog;
    dialog.Load();
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(dialog.Showing());
    // A window that presses OK ends the showing.
    SetModalShower([](ModalForm& form) { static_cast<setupMultipleData&>(form).cmdOK_Click(); });
    // The cast in the shower above holds because the only form shown here is a setupMultipleData.
    dialog.ShowModal();
    EXPECT_FALSE(dialog.doneCancel);
    // Takes the OK-pressing shower out again, so that later tests do not inherit it.
    SetModalShower({});
}

TEST_F(SetupModelTest, OkStoresTheChoicesAndCancelStoresNothing) {
    setupMultipleData dialog;
    dialog.Load();
    // Nothing has shown the dialog here, so visible is set by hand; otherwise the check that
    // Cancel hides it would prove nothing.
    dialog.visible = true;
    dialog.Option2(1).SetOption(true);
    dialog.Combo1(1).SetListIndex(2);
    dialog.lblDataLocation(0).SetCaption("/powder/");
    dialog.lblDataLocation(1).SetCaption("/dsc/");
    dialog.Option1(2).SetOption(true);
    dialog("cmdCancel").Click();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(dialog.visible);
    // 6 is the stored form of "None": the type 2 chosen above has not reached the preferences.
    EXPECT_EQ(Prefs().MT2lastDataType, 6);

    // The same dialog still holds the choices after Cancel, so OK can store them without their
    // being entered again.
    dialog("cmdOK").Click();
    EXPECT_FALSE(dialog.doneCancel);
    EXPECT_EQ(Prefs().MT1lastDataType, 0);
    EXPECT_EQ(Prefs().MT2lastDataType, 2);
    EXPECT_EQ(Prefs().MT1lastInputLocation, "/powder/");
    EXPECT_EQ(Prefs().MT2lastInputLocation, "/dsc/");
    EXPECT_EQ(Prefs().MTlastRunNumberDatasets, 2);
    EXPECT_EQ(Prefs().MTmultiDataAnalysisMode, 2);
    EXPECT_EQ(Prefs().MThaveImages, 0);
    // The settings file has them too.
    Prefs() = Settings{};
    // The preferences were emptied just before, so "/dsc/" can only come from the file that OK
    // wrote.
    LoadPreferences();
    EXPECT_EQ(Prefs().MT2lastInputLocation, "/dsc/");
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(SetupModelTest, OkRefusesTheFixedOutputLocation) {
    setupMultipleData dialog;
    dialog.Load();
    dialog.visible = true;
    // Set beforehand to show that a refused OK leaves the flag as it was.
    dialog.doneCancel = true;
    // The third set is "None" here, yet its location still counts: the comparison is not limited
    // to the data sets in use.
    dialog.lblDataLocation(2).SetCaption(setupMultipleData::FixedOutputLocation());
    dialog.cmdOK_Click();
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Sorry, the input and output folders cannot be set to the same location."});
    EXPECT_TRUE(dialog.visible);
    EXPECT_TRUE(dialog.doneCancel);
    // Compared exactly: with a final separator it is another text.
    dialog.lblDataLocation(2).SetCaption(setupMultipleData::FixedOutputLocation() + "/");
    dialog.cmdOK_Click();
    EXPECT_FALSE(dialog.visible);
}

}  // namespace
}  // namespace trov::app::test
