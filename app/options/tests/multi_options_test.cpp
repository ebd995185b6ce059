// multiOptions: weights per data type, DSC columns, cluster method, derived settings.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "options_test_support.h"

namespace trov::app::test {
namespace {

// Tick boxes of PXRD in the order Spearman, Parametric, Kol-Smir, Para Peaks.
constexpr std::array<int, 4> kPxrdTicks = {0, 2, 4, 3};
// The weight boxes, in the same order of tests as kPxrdTicks. Each name is a row of controls
// indexed by data type, with 0 for PXRD and 1 for Raman.
constexpr std::array<const char*, 4> kWeights = {"weight1", "weight2", "weight3", "weight4"};

// Holds a loaded multiOptions that each test fills and applies. A test sets controls, calls
// Apply() and then reads either Prefs() or the messages of the prompter. Controls a test does not
// touch keep the default settings they were loaded with, so a refusal comes from the values the
// test put in.
class MultiOptionsTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // Loaded after the base set-up, since Load() fills the controls from the settings and
        // those must be at their defaults by then.
        multi_.Load();
    }
    // Sets the PXRD tests: tick value and weight text per test.
    void SetPxrd(const std::array<int, 4>& ticks, const std::array<const char*, 4>& weights) {
        // Tick and weight of one test sit at different indices, so both tables are needed: for t =
        // 2 the tick is Check1(4) and the weight is weight3(0).
        for (std::size_t t = 0; t < 4; ++t) {
            multi_("Check1", kPxrdTicks[t]).SetCheck(ticks[t]);
            multi_(kWeights[t], 0).SetText(weights[t]);
        }
    }
    // Success is read from settingsError, not from the argument. The argument starts as true so
    // that a false written to it would be noticed. Tests apply the same dialog repeatedly, so a
    // good apply after a refused one must leave settingsError false.
    bool Apply() {
        bool unused = true;
        multi_.ApplySettings(unused);
        EXPECT_TRUE(unused);  // never written
        return !multi_.settingsError;
    }
    multiOptions multi_;
};

TEST_F(MultiOptionsTest, WeightsOfTheTickedTestsMustSumToOneInSinglePrecision) {
    struct Case {
        std::array<int, 4> ticks;
        std::array<const char*, 4> weights;
        bool passes;
    };
    // The row 0.7, 0.2, 0.1 is the one that needs single precision: added in that order as doubles
    // the sum is 0.9999999999999999, while as floats it rounds to exactly 1.
    const Case cases[] = {
        {{1, 1, 0, 0}, {"0.5", "0.5", "0", "0"}, true},
        {{1, 1, 1, 0}, {"0.7", "0.2", "0.1", "0"}, true},
        {{1, 1, 1, 0}, {"0.33", "0.33", "0.33", "0"}, false},
        {{1, 1, 0, 0}, {"1.0", "0.1", "0", "0"}, false},
        {{1, 0, 0, 0}, {"1", "", "0", "0"}, false},     // an empty weight of an unticked test
        {{2, 0, 0, 0}, {"1", "0", "0", "0"}, true},     // a greyed tick counts once
        {{2, 1, 0, 0}, {"0.5", "0.5", "0", "0"}, true},
        {{0, 0, 0, 0}, {"0.5", "0.5", "0", "0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.weights[0]) + " " + c.weights[1] + " " + c.weights[2]);
        // A new prompter for each case, so that its message list holds the answer to this case
        // alone. It must also be installed with SetPrompter(), or the dialog would go on talking
        // to the old one.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        SetPxrd(c.ticks, c.weights);
        EXPECT_EQ(Apply(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(prompter_->messages(),
                      std::vector<std::string>{
                          "Please ensure the weights for selected tests sum to 1.0 for all data types."});
        }
    }
}

TEST_F(MultiOptionsTest, AfterASuccessfulApplyTheMatchAllSettingsEqualPxrds) {
    // The fourth test is not ticked, so its 0.4 stays out of the sum 0.7 + 0.2 + 0.1, but it is
    // stored and copied like the other weights.
    SetPxrd({1, 1, 1, 0}, {"0.7", "0.2", "0.1", "0.4"});
    multi_("txtZTnumPhasesInMixture").SetText("2.5");
    ASSERT_TRUE(Apply());
    const Settings& s = Prefs();
    EXPECT_EQ((std::array{s.gM1, s.gM2, s.gM3, s.gM4}), (std::array{s.ZTma1, s.ZTma2, s.ZTma3, s.ZTma4}));
    EXPECT_EQ((std::array{s.gW1, s.gW2, s.gW3, s.gW4}), (std::array{s.ZTw1, s.ZTw2, s.ZTw3, s.ZTw4}));
    EXPECT_EQ((std::array{s.gMatchW1, s.gMatchW2, s.gMatchW3, s.gMatchW4}),
              (std::array{s.ZTw1, s.ZTw2, s.ZTw3, s.ZTw4}));
    EXPECT_EQ(s.ZTma3, 1);
    EXPECT_FLOAT_EQ(s.ZTw4, 0.4f);
    // Halves to the even neighbour, then the text.
    EXPECT_EQ(s.ZTnumPhasesInMixture, 2);
    EXPECT_EQ(s.Components, "2");
    EXPECT_EQ(s.ZTuseOffsetsNonLinear, 1);
}

// All data types are checked before anything is written. PXRD is valid here and would be stored
// first if checking and storing were mixed.
TEST_F(MultiOptionsTest, AWrongDataTypeStoresNothingAtAll) {
    SetPxrd({1, 0, 0, 0}, {"1", "0", "0", "0"});
    // With both Raman tests counted the sum is 1.4, which refuses the whole dialog.
    multi_("weight1", 1).SetText("0.9");  // Raman: 0.9 + 0.5
    multi_("lblDataDir").SetToolTip("/new/data/");
    SavePreferences();
    // Taken after the controls were changed and before the apply, so any setting written in spite
    // of the refusal shows as a difference.
    const auto before = SettingTexts();
    EXPECT_FALSE(Apply());
    EXPECT_EQ(SettingTexts(), before);
    // The PXRD ticks above would have stored 0 here.
    EXPECT_EQ(Prefs().ZTma2, 1);
}

// Column 15 is the last one allowed. The two entries are compared as typed, so 2 and 2.0 count as
// different, and there is no lower limit, as -4 shows.
TEST_F(MultiOptionsTest, DscColumnsMustDifferAndStayWithinFifteen) {
    struct Case {
        const char* x;
        const char* y;
        bool passes;
    };
    for (const Case& c : {Case{"2", "2", false}, Case{"16", "2", false}, Case{"2", "16", false},
                          Case{"15", "1", true}, Case{"2", "2.0", true}, Case{"-4", "3", true}}) {
        SCOPED_TRACE(std::string(c.x) + "/" + c.y);
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        multi_("txtDSCxCol").SetText(c.x);
        multi_("txtDSCyCol").SetText(c.y);
        EXPECT_EQ(Apply(), c.passes);
        if (c.passes) continue;
        EXPECT_EQ(prompter_->messages(),
                  std::vector<std::string>{"DSC Column values cannot be the same or more than 15."});
        // A refusal puts both boxes back to columns 2 and 3, so the next case starts from valid
        // values even where it was the other box that failed.
        EXPECT_EQ(multi_("txtDSCxCol").Text(), "2");
        EXPECT_EQ(multi_("txtDSCyCol").Text(), "3");
    }
}

// The stored cluster type is the option index plus one, -1 for the best method and 0 when no
// option is selected.
TEST_F(MultiOptionsTest, ClusterMethodVerboseAndSvd) {
    multi_("optCluster", 4).SetOption(true);
    multi_("chkBestMethod").SetCheck(0);
    // A greyed tick does not switch the verbose setting on, while the plain tick of the debug box
    // does.
    multi_("chkVerbose").SetCheck(2);
    multi_("chkDebug").SetCheck(1);
    // The SVD box works in reverse: 1 and also the greyed 2 store 0 for ZTuseQuantRegression, and
    // an empty box stores 1.
    multi_("chkUseSVD").SetCheck(1);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Prefs().ClusterType, 5);
    EXPECT_FALSE(Prefs().ClusterVerbose);
    EXPECT_TRUE(Prefs().ClusterDebug);
    EXPECT_EQ(Prefs().ZTuseQuantRegression, 0);

    // Option 4 is still selected, but the best method box goes before it, so -1 is stored and not
    // 5.
    multi_("chkBestMethod").SetCheck(1);
    multi_("chkUseSVD").SetCheck(0);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Prefs().ClusterType, -1);
    EXPECT_EQ(Prefs().ZTuseQuantRegression, 1);

    multi_("chkBestMethod").SetCheck(0);
    // Taken back by hand without choosing another, to reach the state where no option is selected.
    multi_("optCluster", 4).SetOption(false);
    multi_("chkUseSVD").SetCheck(2);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Prefs().ClusterType, 0);
    EXPECT_EQ(Prefs().ZTuseQuantRegression, 0);
}

// One control can feed several settings: the background tick reaches DefaultProcessBGSub and the
// PXRD default of the MT group, and each has to match the value stored in this same apply.
TEST_F(MultiOptionsTest, DerivedSettingsFollowWhatWasJustStored) {
    multi_("cbxZTbgsub").SetCheck(1);
    // The smoothing switch and its factor are separate. With the box off DefaultProcessSmooth is
    // false, yet the factor 3 is still stored in both places.
    multi_("chkZTdenoise").SetCheck(0);
    multi_("chkZTallowXshift").SetCheck(1);
    multi_("txtZTsmoothFactor").SetText("3");
    multi_("lblPeakThreshold").SetText("0.2");
    multi_("txt_a0").SetText("0.1");
    multi_("cmbShiftType").SetListIndex(2);
    multi_("chkNewBGsub").SetCheck(1);
    // The greyed tick counts as on for the spikes, and the derived setting holds a plain 1, not
    // the 2 of the box.
    multi_("chkRemoveRamanSpikes").SetCheck(2);
    ASSERT_TRUE(Apply());
    const Settings& s = Prefs();
    EXPECT_FLOAT_EQ(s.ZTpeakThresh, 0.2f);
    EXPECT_FLOAT_EQ(s.Smooth, 3.0f);
    EXPECT_TRUE(s.DefaultProcessBGSub);
    EXPECT_FALSE(s.DefaultProcessSmooth);
    EXPECT_FLOAT_EQ(s.ZToffset_a0, 0.1f);
    EXPECT_EQ(s.MTdefaultProcessing_bgsub_PXRD, 1);
    EXPECT_EQ(s.MTdefaultProcessing_calcXshift_PXRD, 1);
    EXPECT_FLOAT_EQ(s.MTdefaultProcessing_smoothfactor_PXRD, 3.0f);
    EXPECT_EQ(s.ZTnonLinearShiftType, 2);
    EXPECT_EQ(s.MTdefaultProcessing_bgsub_Raman, 1);
    EXPECT_TRUE(s.ZTremoveRamanSpikes);
    EXPECT_EQ(s.MTdefaultProcessing_despike_Raman, 1);
}

}  // namespace
}  // namespace trov::app::test
