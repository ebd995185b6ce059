// The stand-ins of later windows do the least that the shell relies on.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "views/window_params.h"
#include "views/zentrovogl.h"
#include "app/core/live_options.h"
#include "app/core/settings_store.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/options/current_options.h"

using namespace trov::app;
using namespace trov::app::test;

class StandInTest : public ShellTest {};

TEST_F(StandInTest, TheOptionsDialogLoadsFromTheSettingsAndAppliesThem) {
    Prefs().Wavelength = 1.5406f;
    Prefs().useDspacings = true;
    Prefs().ZTknownPhasesDir = "<None>";
    // Unloading comes after the settings are changed, so that the next frmOptionsInstance() fills
    // a new dialog from them; one still loaded would show older values.
    UnloadOptions();
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options.txtLambda.Text(), "1.5406");
    EXPECT_TRUE(options.optdSp.Option());

    options.txtLambda.SetText("abc");
    bool failed = false;
    options.ApplySettings(failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Wavelength has to be a positive number"});
    // A refused entry must stop the save as a whole: no settings file exists yet at this point,
    // and the failed call may not create one.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    options.txtLambda.SetText("0.7093");
    options.lblDataDir.SetToolTip("/data/in");
    // The flag is still true from the refused call, so ApplySettings has to clear it itself when
    // it succeeds.
    options.ApplySettings(failed);
    EXPECT_FALSE(failed);
    EXPECT_FLOAT_EQ(Prefs().Wavelength, 0.7093f);
    EXPECT_EQ(Prefs().ZTinputDir, "/data/in");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "Wavelength", "?"), "0.7093");
    UnloadOptions();
}

TEST_F(StandInTest, TheCoreReadsTheOptionsDialogsControlsAsTheyStand) {
    InstallOptionsAsLiveOptions();
    UnloadOptions();
    // Reading a control loads the dialog, filled from the settings.
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.54056");
    EXPECT_TRUE(frmOptionsLoaded());
    // ApplySettings is not called after these edits. The values read below can therefore come only
    // from the controls, not from the saved settings.
    frmOptionsInstance().txtLambda.SetText("2.2897");
    frmOptionsInstance().optdSp.SetOption(true);
    frmOptionsInstance().chkUseRawScale.SetCheck(1);
    EXPECT_FLOAT_EQ(LiveWavelength(), 2.2897f);
    EXPECT_TRUE(CurrentLiveOptions().UseDspacings());
    EXPECT_EQ(CurrentLiveOptions().UseRawScale(), 1);
    // The installed options outlast a test, so they are taken out before the dialog is unloaded.
    SetLiveOptions(nullptr);
    UnloadOptions();
}

TEST(ResultWindowDefaults, KeepWhatTheyAreGivenWithTheFontFlagAsElevenOrMinusEleven) {
    ::SetInitialParam1(1.5f, 2.5f, 3, 4, -1, 5, 6);
    // The first call passes no 1 among its whole numbers, so the 1 read back in both flags shows
    // that a nonzero value is reduced to 1.
    trov::views::InitialParams d = trov::views::CurrentInitialParams();
    EXPECT_EQ(d.labelLength, 11);
    EXPECT_EQ(d.swapMouseButtons, 1);
    EXPECT_EQ(d.tiled, 1);
    ::SetInitialParam1(7.51f, 0.98f, 0, 0, 0, 0, 0);
    EXPECT_EQ(trov::views::CurrentInitialParams().labelLength, -11);
}
