// The sub-dialogs of the options dialogs and their launchers, shown through a scripted shower
// that drives the models as a user would.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "app/options/frm_bg_options.h"
#include "app/options/frm_cluster_opts.h"
#include "app/options/frm_colour_picker.h"
#include "app/options/frm_zt_match_opts.h"
#include "app/options/frm_zt_quant_settings.h"
#include "app/options/modal_form.h"
#include "app/options/options_commands.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

// Each showing runs the next script on the dialog; a showing without one closes it.
class SubDialogs : public OptionsTest {
protected:
    // The scripted shower goes in after the base set-up, and the one it replaces is kept so that
    // TearDown can put it back. Tests that need a database title call SetEdition again themselves.
    void SetUp() override {
        OptionsTest::SetUp();
        SetEdition("ZenTROV", "ZenTROV");
        previous_ = SetModalShower([this](ModalForm& dialog) {
            // Counted before looking for a script, so showings without one count as well.
            ++shown_;
            if (scripts_.empty()) return;
            // The script leaves the queue before it runs, so a dialog opened from within it would
            // get the next script and not the same one again.
            auto script = std::move(scripts_.front());
            scripts_.pop_front();
            script(dialog);
        });
    }
    void TearDown() override {
        // The shower holds a pointer to this fixture and must not outlive it.
        SetModalShower(previous_);
        OptionsTest::TearDown();
    }
    // Scripts run first in, first out, one for each showing, so they have to be queued before the
    // launch that uses them.
    void Then(std::function<void(ModalForm&)> script) { scripts_.push_back(std::move(script)); }

    std::deque<std::function<void(ModalForm&)>> scripts_;
    ModalShower previous_;
    int shown_ = 0;
};

// ---- Cluster methods

TEST_F(SubDialogs, BestMethodOpensTickedWithTheMethodsGreyedAndOkKeepsIt) {
    // A ClusterType of -1 stands for the best method; 1 to 7 name a particular one.
    Prefs().ClusterType = -1;
    Then([](ModalForm& f) {
        // A cast to a reference throws std::bad_cast if the launcher showed some other dialog, so
        // the cast is itself a check of which dialog opened.
        auto& d = dynamic_cast<frmClusterOpts&>(f);
        EXPECT_EQ(d.Caption(), "Clustering Options");
        EXPECT_EQ(d.chkBestMethod.Check(), 1);
        for (int i = 0; i < 7; ++i) EXPECT_FALSE(d.optCluster(i).Enabled()) << i;
        // The last method is selected although it is greyed. OK must go by the ticked box and not
        // by this selection, or it would store 7 in place of -1.
        EXPECT_TRUE(d.optCluster(6).Option());
        EXPECT_FALSE(d.chkDetailedClustering.Visible());  // only the database titles show it
        d.cmdOK.Click();
    });
    LaunchClusterOptions(ClusterLauncher::Options);
    EXPECT_EQ(Prefs().ClusterType, -1);

    // Unticking the box enables the methods; OK stores the one selected.
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmClusterOpts&>(f);
        d.chkBestMethod.Click();
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(d.optCluster(i).Enabled()) << i;
        // The buttons count from 0 and the setting from 1, so button 2 is stored as method 3.
        d.optCluster(2).Click();
        d.chkVerbose.Click();
        d.txtCutoffLow.SetText("0.25");
        d.chkUseProcrustes.Click();
        d.cmdOK.Click();
    });
    LaunchClusterOptions(ClusterLauncher::Options);
    EXPECT_EQ(Prefs().ClusterType, 3);
    EXPECT_TRUE(Prefs().ClusterVerbose);
    EXPECT_FLOAT_EQ(Prefs().ZTsilCutoffLow, 0.25f);
    EXPECT_EQ(Prefs().ZTuseProcrustes, 1);
}

TEST_F(SubDialogs, ClusterCancelAndTheCloseBoxChangeNoSetting) {
    Prefs().ClusterType = 4;
    // Taken after ClusterType is set, so the comparison at the end covers what the two showings
    // did and nothing else.
    const auto before = SettingTexts();
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmClusterOpts&>(f);
        // Method 4 is button 3.
        EXPECT_TRUE(d.optCluster(3).Option());
        EXPECT_EQ(d.chkBestMethod.Check(), 0);
        d.optCluster(0).Click();
        d.chkDebug.Click();
        d.cmdCancel.Click();
        EXPECT_FALSE(d.OK);
        // After Cancel, Value is -1, the same number that means the best method in ClusterType; OK
        // being false is what tells the two apart.
        EXPECT_EQ(d.Value, -1);
    });
    LaunchClusterOptions(ClusterLauncher::Options);
    // The script ends without pressing a button, and the selection it made must be dropped just as
    // Cancel drops it.
    Then([](ModalForm& f) { dynamic_cast<frmClusterOpts&>(f).optCluster(0).Click(); });  // then the close box
    LaunchClusterOptions(ClusterLauncher::Options);
    EXPECT_EQ(SettingTexts(), before);
}

TEST_F(SubDialogs, AMethodNumberOutsideTheMethodsSelectsNone) {
    // 0 and 8 lie directly outside the methods 1 to 7, and 100 lies far outside. Such a number
    // must neither select a button nor be taken for the best method.
    for (int type : {0, 8, 100}) {
        Prefs().ClusterType = static_cast<std::int16_t>(type);
        Then([](ModalForm& f) {
            auto& d = dynamic_cast<frmClusterOpts&>(f);
            for (int i = 0; i < 7; ++i) EXPECT_FALSE(d.optCluster(i).Option()) << i;
            EXPECT_EQ(d.chkBestMethod.Check(), 0);
            d.cmdCancel.Click();
        });
        LaunchClusterOptions(ClusterLauncher::Options);
    }
}

TEST_F(SubDialogs, TheDatabaseTitleHidesTheFuzzyBoxesButStoresThem) {
    // Replaces the edition chosen in SetUp; it must happen before the launch, because the dialog
    // decides by the title which boxes to show.
    SetEdition("dTROV", "dTROV");
    Prefs().ClusterType = -1;
    Prefs().ZTsilCutoffHigh = 0.75f;
    Prefs().ZTperformFastClustering = 1;
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmClusterOpts&>(f);
        EXPECT_FALSE(d.chkBestMethod.Visible());
        EXPECT_FALSE(d.chkUseProcrustes.Visible());
        EXPECT_TRUE(d.chkDetailedClustering.Visible());
        // On this title the tick reflects ZTperformFastClustering: it was set to 1 above, and the
        // click below makes it 0.
        EXPECT_EQ(d.chkDetailedClustering.Check(), 1);
        EXPECT_FALSE(d("lblFuzzy").Visible());
        EXPECT_FALSE(d.txtCutoffHigh.Visible());
        // The hidden box is still filled from the setting. OK reads it back like a visible one, so
        // an unfilled box would overwrite 0.75 or block OK.
        EXPECT_EQ(d.txtCutoffHigh.Text(), "0.75");
        for (int i = 0; i < 7; ++i) EXPECT_FALSE(d.optCluster(i).Enabled());
        d.chkDetailedClustering.Click();
        d.cmdOK.Click();
    });
    LaunchClusterOptions(ClusterLauncher::Database);
    EXPECT_EQ(Prefs().ClusterType, -1);
    EXPECT_EQ(Prefs().ZTperformFastClustering, 0);
    EXPECT_FLOAT_EQ(Prefs().ZTsilCutoffHigh, 0.75f);
}

TEST_F(SubDialogs, TheCompactLayoutIsTheMethodFrameAloneAndItsCancelSaysMinusOne) {
    // Built and shown directly, without a launcher, so that the layout and the result of the
    // showing can be examined on the object itself.
    frmClusterOpts dialog;
    dialog.CompactLayout();
    EXPECT_TRUE(dialog.Compact());
    EXPECT_FALSE(dialog("Frame2").Visible());
    // Value starts at 0, so the -1 seen later is known to come from the cancelled showing.
    EXPECT_EQ(dialog.Value, 0);
    Then([](ModalForm& f) { dynamic_cast<frmClusterOpts&>(f).cmdCancel.Click(); });
    dialog.ShowModal();
    EXPECT_FALSE(dialog.OK);
    EXPECT_EQ(dialog.Value, -1);
    // Without a window the showing ends at once, as Cancel.
    frmClusterOpts unseen;
    // No script is queued for this showing, so the shower returns without touching the dialog.
    unseen.ShowModal();
    EXPECT_FALSE(unseen.OK);
    EXPECT_EQ(unseen.Value, -1);
}

TEST_F(SubDialogs, ACutOffThatIsNoNumberRefusesOkByName) {
    const auto before = SettingTexts();
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmClusterOpts&>(f);
        // A valid change made beside the bad text: the unchanged settings at the end show that a
        // refused OK stores nothing, not even the entries that are in order.
        d.optCluster(0).Click();
        d.txtCutoffHigh.SetText("high");
        d.cmdOK.Click();
        // The refusal leaves the dialog open. It closes when the script ends, which counts as a
        // cancel.
        EXPECT_TRUE(d.Showing());
        EXPECT_FALSE(d.OK);
    });
    LaunchClusterOptions(ClusterLauncher::Options);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"The high cut-off for fuzzy clustering must be a number."});
    EXPECT_EQ(SettingTexts(), before);
}

// ---- Matching tests

TEST_F(SubDialogs, WeightsThatSumToOneInSinglePrecisionAreAccepted) {
    // The weights 0.6, 0.3 and 0.1 added in this order as doubles come to just under 1, but as
    // floats they round to exactly 1. A sum check made in double precision without a tolerance
    // would refuse them.
    Then([](ModalForm& f) {
        Form& d = f;
        for (int t = 0; t < 3; ++t) d("Check1", t).SetCheck(1);
        // Unticking a test greys its weight and takes that weight out of the sum.
        d("Check1", 3).SetCheck(0);
        EXPECT_FALSE(d("weight4").Enabled());
        d("weight1").SetText("0.6");
        d("weight2").SetText("0.3");
        d("weight3").SetText("0.1");
        d("txtMinPks").SetText("2.5");
        d("cmbShiftType").SetListIndex(2);
        d("txtAmorphSmoothing").SetText("7");
        d("cmdOK").Click();
        EXPECT_FALSE(f.Showing());
        // The dialog's own OK stores these two before the launcher stores the rest.
        EXPECT_EQ(Prefs().ZTnonLinearShiftType, 2);
        EXPECT_EQ(Prefs().ZTamorphSmoothingFactor, 7);
        // Still 0 although test 3 is ticked, which shows that the launcher has not yet stored the
        // ticks; after it returns the same setting is 1.
        EXPECT_EQ(Prefs().ZTma3, 0);
    });
    LaunchMatchOptions();
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(Prefs().ZTma1, 1);
    EXPECT_EQ(Prefs().ZTma3, 1);
    EXPECT_EQ(Prefs().ZTma4, 0);
    EXPECT_FLOAT_EQ(Prefs().ZTw1, 0.6f);
    EXPECT_FLOAT_EQ(Prefs().ZTw3, 0.1f);
    EXPECT_EQ(Prefs().MinPks, 2);  // 2.5 to the even neighbour
    EXPECT_EQ(Prefs().ZTuseOffsetsNonLinear, 1);
}

TEST_F(SubDialogs, TheMatchingChecksRefuseInTheirOrder) {
    // Each case is an edit made to an otherwise acceptable form, and the one message that OK must
    // then give.
    struct Case {
        const char* name;
        std::function<void(Form&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"no test", [](Form& d) { for (int t = 0; t < 4; ++t) d("Check1", t).SetCheck(0); },
         "Please select at least one test."},
        {"0.5 and 0.4",
         [](Form& d) {
             // The two tests left have weights 0.5 and 0.4, which make 0.9.
             d("Check1", 2).SetCheck(0);
             d("Check1", 3).SetCheck(0);
             d("weight1").SetText("0.5");
             d("weight2").SetText("0.4");
         },
         "Weights for selected tests must sum to 1.0; please correct them."},
        {"unticked weight of letters",
         [](Form& d) {
             // The three tests left sum to 0.75, so the weights are wrong as well. The message
             // about numbers shows that this check comes before the sum, and that it covers the
             // weights of unticked tests too.
             d("Check1", 3).SetCheck(0);
             d("weight4").SetText("abc");
         },
         "Cut-offs & weights must be numeric values. Please re-enter them."},
        {"rank cut-off", [](Form& d) { d("txtZTknownRankCutoff").SetText(""); },
         "Cut-offs & weights must be numeric values. Please re-enter them."},
        {"shift a0",
         [](Form& d) {
             // One test with weight 1 satisfies the checks on ticks and weights, so OK gets as far
             // as the shift.
             d("Check1", 1).SetCheck(0);
             d("Check1", 2).SetCheck(0);
             d("Check1", 3).SetCheck(0);
             d("weight1").SetText("1");
             d("txt_a0").SetText("x");
         },
         "The shift a0 must be a number."},
        {"Fourier beyond 16 bits",
         [](Form& d) {
             // Again a single test of weight 1, so that the value 40000, above the 16-bit limit of
             // 32767, is the one thing left to refuse.
             for (int t = 1; t < 4; ++t) d("Check1", t).SetCheck(0);
             d("weight1").SetText("1");
             d("txtFourierPowderIndicatorValue").SetText("40000");
         },
         "The Fourier Power Spectrum Indicator must be a whole number from -32768 to 32767."},
    };
    for (const Case& c : cases) {
        UseSeparator(".");
        // Four ticked tests of 0.25 sum to 1, so each case starts from weights that would pass.
        Prefs().ZTma1 = Prefs().ZTma2 = Prefs().ZTma3 = Prefs().ZTma4 = 1;
        Prefs().ZTw1 = Prefs().ZTw2 = Prefs().ZTw3 = Prefs().ZTw4 = 0.25f;
        const auto before = SettingTexts();
        // Messages pile up over the cases, so each case checks that exactly one was added and then
        // looks at the last.
        const std::size_t shown = prompter_->messages().size();
        // Capturing the case by reference is enough, since the launch below runs the script before
        // the loop moves on.
        Then([&c](ModalForm& f) {
            c.edit(f);
            f("cmdOK").Click();
            EXPECT_TRUE(f.Showing()) << c.name;
            EXPECT_FALSE(dynamic_cast<frmZTMatchOpts&>(f).success) << c.name;
        });
        LaunchMatchOptions();
        ASSERT_EQ(prompter_->messages().size(), shown + 1) << c.name;
        EXPECT_EQ(prompter_->messages().back(), c.message) << c.name;
        EXPECT_EQ(SettingTexts(), before) << c.name;
    }
}

TEST_F(SubDialogs, OneTestWithWeightOneIsAcceptedWhateverTheOthers) {
    Then([](ModalForm& f) {
        for (int t = 1; t < 4; ++t) f("Check1", t).SetCheck(0);
        f("weight1").SetText("1");
        // An unticked weight has to be a number but does not enter the sum: 7 is accepted beside
        // the 1, and it is stored as typed.
        f("weight2").SetText("7");
        f("cmdOK").Click();
    });
    LaunchMatchOptions();
    EXPECT_FLOAT_EQ(Prefs().ZTw2, 7.0f);
    EXPECT_EQ(Prefs().ZTma2, 0);
}

TEST_F(SubDialogs, TheLinearShiftRulesTheOffsetControlsAndNonLinearIsStoredAsOne) {
    // With the linear shift on, the dialog opens with the offset controls enabled; the click below
    // turns it off.
    Prefs().ZTuseOffsetsLinear = 1;
    Prefs().ZTuseOffsetsNonLinear = 0;
    Then([](ModalForm& f) {
        EXPECT_TRUE(f("txt_a0").Enabled());
        EXPECT_EQ(f("chkOffsetNonLinear").Check(), 0);
        // Ticked first, so that the 0 expected below must come from the click on the linear box,
        // which both clears and greys this one.
        f("chkOffsetNonLinear").SetCheck(1);
        f("chkOffsetLinear").Click();
        for (const char* name : {"txt_a0", "txt_a1", "cmbShiftType", "chkOffsetNonLinear"})
            EXPECT_FALSE(f(name).Enabled()) << name;
        EXPECT_EQ(f("chkOffsetNonLinear").Check(), 0);
        f("chkFourierMethod").Click();
        EXPECT_TRUE(f("txtFourierPowderIndicatorValue").Enabled());
        f("cmdOK").Click();
    });
    LaunchMatchOptions();
    EXPECT_EQ(Prefs().ZTuseOffsetsLinear, 0);
    // The box was clear and greyed when OK was pressed and the setting began as 0, yet 1 is
    // stored: OK does not take this setting from the box. The next showing therefore opens with it
    // ticked.
    EXPECT_EQ(Prefs().ZTuseOffsetsNonLinear, 1);
    Then([](ModalForm& f) {
        EXPECT_EQ(f("chkOffsetNonLinear").Check(), 1);
        f("cmdCancel").Click();
    });
    LaunchMatchOptions();
}

TEST_F(SubDialogs, AMatchingDialogReopensFromTheSettingsAfterCancel) {
    Then([](ModalForm& f) {
        f("weight1").SetText("0.9");
        f("cmdCancel").Click();
    });
    LaunchMatchOptions();
    Then([](ModalForm& f) {
        // The 0.9 typed before Cancel is gone, so the second showing was filled from the settings
        // and not from what the first one left behind.
        EXPECT_EQ(f("weight1").Text(), "0.5");
        f("cmdCancel").Click();
    });
    LaunchMatchOptions();
    // Confirms that both scripts ran; otherwise the expectation inside the second could be skipped
    // unnoticed.
    EXPECT_EQ(shown_, 2);
}

// ---- Quantitative analysis

TEST_F(SubDialogs, APhaseCountOrSmallestResultOutOfRangeMakesOkDoNothing) {
    const auto before = SettingTexts();
    // The phase counts 0 and 16 lie just outside 1 to 15, and the smallest results 100.5 and -1
    // lie outside 0 to 100. The word stands for a count that is no number at all.
    for (const auto& [phases, smallest] : {std::pair{"0", "5"}, {"16", "5"}, {"many", "5"}, {"6", "100.5"}, {"6", "-1"}}) {
        Then([phases, smallest](ModalForm& f) {
            f("txtZTnumPhasesInMixture").SetText(phases);
            f("txtZTminQuantValue").SetText(smallest);
            f("cmdOK").Click();
            EXPECT_TRUE(f.Showing()) << phases << " " << smallest;
        });
        LaunchQuantSettings(QuantLauncher::Options);
    }
    // These two boxes refuse silently, even for text; a box such as the largest R profile value
    // names itself in a message instead.
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(SettingTexts(), before);
}

TEST_F(SubDialogs, QuantitativeBoundsPassAndAFractionalCountIsRoundedToEven) {
    Then([](ModalForm& f) {
        // Both upper limits, 15 phases and a smallest result of 100, belong to the allowed range.
        f("txtZTnumPhasesInMixture").SetText("15");
        f("txtZTminQuantValue").SetText("100");
        f("cmdOK").Click();
    });
    LaunchQuantSettings(QuantLauncher::Options);
    EXPECT_EQ(Prefs().ZTnumPhasesInMixture, 15);
    EXPECT_FLOAT_EQ(Prefs().ZTminQuantValue, 100.0f);
    Then([](ModalForm& f) {
        // 2.5 lies halfway between 2 and 3 and goes to the even one, so 2 is stored. A count of 3
        // would mean that halves were rounded up.
        f("txtZTnumPhasesInMixture").SetText("2.5");
        f("cmdOK").Click();
    });
    LaunchQuantSettings(QuantLauncher::Options);
    EXPECT_EQ(Prefs().ZTnumPhasesInMixture, 2);
}

TEST_F(SubDialogs, TheDatabaseLaunchShowsAndStoresOnlyItsRows) {
    // These values differ from what the dialog is expected to show, so the test can tell fixed
    // texts from loaded ones.
    Prefs().RegressMinR2 = 0.45f;
    Prefs().ZTuseQuantRegression = 0;
    Prefs().ZTdoQuantitativeOnAll = 1;
    Then([](ModalForm& f) {
        // From this launcher the box shows 0.70 although the setting is 0.45, and the check boxes
        // below are clear although ZTdoQuantitativeOnAll is 1. These rows are not filled from the
        // settings.
        EXPECT_EQ(f("txtMinR2").Text(), "0.70");
        EXPECT_EQ(f("txtMaxRprof").Text(), "0.30");
        for (const char* box : {"chkQuantAll", "chkUseSVD", "chkDetailedResults"}) EXPECT_EQ(f(box).Check(), 0) << box;
        // This tick and the 0.9 below are made in rows that the launch does not store; the
        // quantitative error of 50 is in a row that it does.
        f("chkQuantAll").Click();
        f("txtMinR2").SetText("0.9");
        f("txtZTmaxQuantError").SetText("50");
        f("cmdOK").Click();
    });
    LaunchQuantSettings(QuantLauncher::Database);
    EXPECT_FLOAT_EQ(Prefs().RegressMinR2, 0.45f);
    EXPECT_EQ(Prefs().ZTdoQuantitativeOnAll, 1);
    EXPECT_EQ(Prefs().ZTuseQuantRegression, 0);
    EXPECT_FLOAT_EQ(Prefs().ZTmaxQuantError, 50.0f);
}

TEST_F(SubDialogs, SvdIsTheInverseOfTheRegressionSetting) {
    Prefs().ZTuseQuantRegression = 0;
    Then([](ModalForm& f) {
        // The tick means the opposite of the setting: regression 0 shows as ticked, and clearing
        // the box stores 1.
        EXPECT_EQ(f("chkUseSVD").Check(), 1);
        f("chkUseSVD").Click();
        f("cmdOK").Click();
    });
    LaunchQuantSettings(QuantLauncher::Options);
    EXPECT_EQ(Prefs().ZTuseQuantRegression, 1);
}

TEST_F(SubDialogs, AQuantitativeBoxThatDoesNotConvertRefusesOkByName) {
    const auto before = SettingTexts();
    Then([](ModalForm& f) {
        f("txtMaxRprof").SetText("high");
        f("cmdOK").Click();
        EXPECT_TRUE(f.Showing());
    });
    LaunchQuantSettings(QuantLauncher::Options);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Max R profile value must be a number."});
    // The refused OK must leave the other boxes' settings alone too, not just the one with the bad
    // text.
    EXPECT_EQ(SettingTexts(), before);
}

// ---- Background subtraction

TEST_F(SubDialogs, BackgroundOkStoresInMemoryOrSavesAsDefaults) {
    // The same instance is shown twice here, so the second showing starts from whatever the first
    // has stored.
    frmBGOptions& dialog = frmBGOptionsInstance();
    Then([](ModalForm& f) {
        EXPECT_EQ(f.Caption(), "Background Subtraction Options");
        EXPECT_EQ(f("txtWindowSize").Text(), "0.25");
        EXPECT_EQ(f("txtSegmentOverlap").Text(), "5");
        f("txtWindowSize").SetText("0.5");
        f("cmdOK").Click();
    });
    dialog.ShowModal();
    EXPECT_FLOAT_EQ(Prefs().BGwindowSize, 0.5f);
    // A plain OK changes the preferences in memory and must not create the settings file.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(dialog.doneCancel);

    Then([](ModalForm& f) {
        f("txtMaxRetries").SetText("6");
        // With this box ticked, OK also writes the settings file, which is why the value is then
        // read back from the file.
        f("chkDefaults").Click();
        f("cmdOK").Click();
    });
    dialog.ShowModal();
    EXPECT_EQ(ReadIniValue("General", "BGMaxRetries", "?"), "6");
}

TEST_F(SubDialogs, BackgroundCancelKeepsTheSettingsAndTheNextShowingShowsThem) {
    frmBGOptions& dialog = frmBGOptionsInstance();
    Then([](ModalForm& f) {
        f("txtJumpTolerance").SetText("0.3");
        f("cmdCancel").Click();
    });
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    // The typed 0.3 was not stored, and the next showing of the same instance must show 0.01 and
    // not the abandoned text.
    EXPECT_FLOAT_EQ(Prefs().BGJumpTolerance, 0.01f);
    Then([](ModalForm& f) {
        EXPECT_EQ(f("txtJumpTolerance").Text(), "0.01");
        f("txtJumpTolerance").SetText("tight");
        f("cmdOK").Click();
        EXPECT_TRUE(f.Showing());
    });
    dialog.ShowModal();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Jump Tolerance must be a number."});
    EXPECT_FLOAT_EQ(Prefs().BGJumpTolerance, 0.01f);
}

// ---- Highlight colours

TEST_F(SubDialogs, DatabaseColoursShowOneDecimalAndOkSavesTheFile) {
    // Only the database editions write the database section of the settings file.
    SetEdition("dTROV", "dTROV");
    // The box shows one decimal and OK stores what the box shows, so 0.27 comes back as 0.3 even
    // though nobody edited it.
    Prefs().DBTcolouHighlightNumber1 = 0.27f;
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmColourPicker&>(f);
        EXPECT_EQ(d.txtColour(0).Text(), "0.3");
        EXPECT_EQ(d.frmColour(0).BackColor(), 8454016u);
        EXPECT_EQ(d("txtBold").Text(), "0.8");
        d("chkBold").Click();
        d("cmdOK").Click();
    });
    LaunchCorrelationColours();
    EXPECT_FLOAT_EQ(Prefs().DBTcolouHighlightNumber1, 0.3f);
    EXPECT_EQ(Prefs().HighlightBold, 1);
    EXPECT_EQ(ReadIniValue("Database", "DBTcolouHighlightNumber1", "?"), "0.3");
}

TEST_F(SubDialogs, AColourBoxTakesTheChosenColourAndKeepsItsOwnOnCancel) {
    Then([this](ModalForm& f) {
        auto& d = dynamic_cast<frmColourPicker&>(f);
        // The answer must be queued before the click, because the click asks for the colour at
        // once. An empty optional plays a user who cancels the colour dialog.
        prompter_->QueueColour(8454016u);
        d.frmColour(2).Click();
        EXPECT_EQ(d.frmColour(2).BackColor(), 8454016u);
        prompter_->QueueColour(std::nullopt);
        d.frmColour(2).Click();
        EXPECT_EQ(d.frmColour(2).BackColor(), 8454016u);
        // A black box opens the colour dialog on black.
        d.frmColour(3).SetBackColor(0);
        // Nothing is queued for this third question, and the box stays black. The point is the
        // colour that the dialog is opened on.
        d.frmColour(3).Click();
        d("cmdOK").Click();
    });
    LaunchCorrelationColours();
    ASSERT_EQ(prompter_->asked().size(), 3u);
    // The first question opens on the box's own colour, before the queued one replaces it.
    EXPECT_EQ(prompter_->asked()[0].colour.initial, 8454143u);
    EXPECT_EQ(prompter_->asked()[2].colour.initial, 0u);
    // Boxes count from 0 and the settings from 1: box 2 is stored as colour 3, and box 3 as colour
    // 4.
    EXPECT_EQ(Prefs().DBTcolouHighlightColour3, 8454016);
    EXPECT_EQ(Prefs().DBTcolouHighlightColour4, 0);
}

TEST_F(SubDialogs, MultiDatasetColoursIgnoreBoldAndCellSizeAndSaveNothing) {
    Then([](ModalForm& f) {
        auto& d = dynamic_cast<frmColourPicker&>(f);
        EXPECT_EQ(d.txtColour(1).Text(), "0.2");
        EXPECT_EQ(d.frmColour(0).BackColor(), 65535u);
        // The next three edits touch the bold limit, the bold tick and the cell size. From this
        // launcher OK must ignore them and store the highlight number alone.
        d("txtBold").SetText("0.1");
        d("chkBold").Click();
        d("txtCellSize").SetText("20");
        d.txtColour(1).SetText("0.25");
        d("cmdOK").Click();
    });
    LaunchResultsHighlighting();
    EXPECT_FLOAT_EQ(Prefs().MTcolouHighlightNumber2, 0.25f);
    EXPECT_FLOAT_EQ(Prefs().Highlight, 0.8f);
    EXPECT_EQ(Prefs().HighlightBold, 0);
    EXPECT_EQ(Prefs().MatrixSize, 1000);
    // Unlike the correlation colours, this launch keeps its result in memory and writes no file.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(SubDialogs, ColourEntriesMustBeNumbersAndTheWholeNumbersFitSixteenBits) {
    const auto before = SettingTexts();
    // The first text is no number; the second is one, but it exceeds 32767. The two faults have
    // different messages, and the second names the entry.
    for (const auto& [text, message] :
         {std::pair{"many", "Please ensure all entries are numeric."},
          std::pair{"70000", "The number of items must be a whole number from -32768 to 32767."}}) {
        Then([text](ModalForm& f) {
            f("txtMaxHighlightNumber").SetText(text);
            f("cmdOK").Click();
            EXPECT_TRUE(f.Showing());
        });
        LaunchCorrelationColours();
        // The messages of both rounds collect in one list, so the latest is the one that belongs
        // to this round.
        EXPECT_EQ(prompter_->messages().back(), message);
    }
    EXPECT_EQ(SettingTexts(), before);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

// ---- Default rank weights

TEST_F(SubDialogs, SetShowsTheConfirmedWeightsWithTwoDecimals) {
    frmOptions& options = frmOptionsInstance();
    std::array<std::string, 4> given;
    // Takes the place of the weights window: it records the texts the window would open with and
    // answers as a user confirming four new ones.
    RankWeightsEditor previous = SetRankWeightsEditor([&](const std::array<std::string, 4>& texts) {
        given = texts;
        return std::optional<std::array<std::string, 4>>({"0.5", "0.25", "2", "0"});
    });
    options("Command3").Click();
    EXPECT_EQ(given[0], "0.50");
    EXPECT_EQ(options("lblWeightSpear").Caption(), "0.50");
    EXPECT_EQ(options("lblWeightPara").Caption(), "0.25");
    // The editor gave "2" and the caption shows "2.00": the answer is formatted anew and not
    // copied.
    EXPECT_EQ(options("lblWeightKS").Caption(), "2.00");
    EXPECT_EQ(options("lblWeightPP").Caption(), "0.00");
    EXPECT_FLOAT_EQ(Prefs().gMatchW3, 0.0f);  // nothing stored until the dialog applies

    // An empty result plays a cancelled window and must leave the captions as they are. The editor
    // returned by this call is dropped on purpose, since previous already holds the one to
    // restore.
    SetRankWeightsEditor([](const std::array<std::string, 4>&) { return std::nullopt; });
    options("Command3").Click();
    EXPECT_EQ(options("lblWeightKS").Caption(), "2.00");
    // The editor outlasts the form, so it is put back here for the tests that follow.
    SetRankWeightsEditor(previous);
}

TEST_F(SubDialogs, TheLaunchButtonsOfEachDialogOpenTheirSubDialogs) {
    frmOptions& options = frmOptionsInstance();
    for (const char* button : {"cmdZTclusterSettings", "cmdZTmatchSettings", "cmdZTquantSettings",
                               "cmdZTquantSettings_1D", "CommandMatch"}) {
        Then([button](ModalForm&) {});
        options(button).Click();
    }
    dbOptions db;
    db.Load();
    // No scripts are left by now, so these dialogs close as soon as they are shown, but the shower
    // still counts them.
    for (const char* button : {"cmdZTclusterSettings", "cmdCorrColours"}) db(button).Click();
    multiOptions multi;
    multi.Load();
    multi("Command1").Click();
    // Five buttons of the first dialog, two of the database dialog and one of the multi-pattern
    // dialog make 8. A button that opened nothing would leave the count short.
    EXPECT_EQ(shown_, 8);
}

}  // namespace
}  // namespace trov::app::test
