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
#include "app/stubs/options_stub.h"

using namespace trov::app;
using namespace trov::app::test;

class StandInTest : public ShellTest {};

TEST_F(StandInTest, TheOptionsDialogLoadsFromTheSettingsAndAppliesThem) {
    Prefs().Wavelength = 1.5406f;
    Prefs().useDspacings = true;
    Prefs().ZTknownPhasesDir = "<None>";
    frmOptions& options = frmOptionsInstance();
    EXPECT_EQ(options.txtLambda->text(), "1.5406");
    EXPECT_TRUE(options.optdSp->isChecked());
    EXPECT_FALSE(options.isVisible());

    options.txtLambda->setText("-1");
    bool failed = false;
    options.ApplySettings(failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Wavelength has to be a positive number"});
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    options.txtLambda->setText("0.7093");
    options.lblDataDir->setText("/data/in");
    options.ApplySettings(failed);
    EXPECT_FALSE(failed);
    EXPECT_FLOAT_EQ(Prefs().Wavelength, 0.7093f);
    EXPECT_EQ(Prefs().ZTinputDir, "/data/in");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "Wavelength", "?"), "0.7093");
}

TEST_F(StandInTest, TheCoreReadsTheOptionsDialogsControlsAsTheyStand) {
    InstallOptionsAsLiveOptions();
    UnloadOptions();
    FlushDeletes();
    // Reading a control loads the dialog, filled from the settings.
    EXPECT_EQ(CurrentLiveOptions().WavelengthText(), "1.54056");
    EXPECT_TRUE(frmOptionsLoaded());
    frmOptionsInstance().txtLambda->setText("2.2897");
    frmOptionsInstance().optdSp->setChecked(true);
    frmOptionsInstance().chkUseRawScale->setChecked(true);
    EXPECT_FLOAT_EQ(LiveWavelength(), 2.2897f);
    EXPECT_TRUE(CurrentLiveOptions().UseDspacings());
    EXPECT_EQ(CurrentLiveOptions().UseRawScale(), 1);
    SetLiveOptions(nullptr);
}

TEST(ResultWindowDefaults, KeepWhatTheyAreGivenWithTheFontFlagAsElevenOrMinusEleven) {
    ::SetInitialParam1(1.5f, 2.5f, 3, 4, -1, 5, 6);
    trov::views::InitialParams d = trov::views::CurrentInitialParams();
    EXPECT_EQ(d.labelLength, 11);
    EXPECT_EQ(d.swapMouseButtons, 1);
    EXPECT_EQ(d.tiled, 1);
    ::SetInitialParam1(7.51f, 0.98f, 0, 0, 0, 0, 0);
    EXPECT_EQ(trov::views::CurrentInitialParams().labelLength, -11);
}
