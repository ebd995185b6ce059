// frmRankWeighting driven through its controls.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include "app/core/edition.h"
#include "app/matching/qt/frm_rank_weighting.h"
#include "platform/scripted_prompter.h"

namespace trov::app {
namespace {

// Fixture that swaps the global prompter for a ScriptedPrompter, so a test can read back the
// messages the dialog raises. The decimal separator is set to a point because the tests type and
// compare texts such as "0.5".
class RankWeightingDialog : public ::testing::Test {
protected:
    void SetUp() override {
        SetEdition("dTROV", "dTROV");
        SetSystemDecimalSeparator(".");
        prompter_ = std::make_shared<ScriptedPrompter>();
        old_ = SetPrompter(prompter_);
    }
    // Hands back the prompter that SetUp replaced, so the scripted one does not stay in force
    // after the test.
    void TearDown() override { SetPrompter(old_); }
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> old_;
};

// Finds a child by its Qt object name and type; a failed lookup is reported with the name asked
// for.
template <class T> T* Find(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST_F(RankWeightingDialog, ShowsItsCaptionsAndStartsAtAHalf) {
    frmRankWeighting dialog;
    EXPECT_EQ(dialog.windowTitle(), "Rank Weightings");
    EXPECT_EQ(Find<QLabel>(dialog, "lblPrompt")->text(), "Please enter the required weights for each test:");
    for (const char* name : {"weight1", "weight2", "weight3", "weight4"})
        EXPECT_EQ(Find<QLineEdit>(dialog, name)->text(), "0.5");
    EXPECT_EQ(Find<QPushButton>(dialog, "cmdOK")->text(), "OK");
    EXPECT_EQ(Find<QPushButton>(dialog, "cmdCancel")->text(), "Cancel");
    QStringList captions;
    // These captions are looked for by text among all labels, so neither their order nor their
    // object names matter here.
    for (QLabel* l : dialog.findChildren<QLabel*>()) captions << l->text();
    for (const char* c : {"Spearman:", "Parametric:", "Kol-Smir:", "Para Peaks:"}) EXPECT_TRUE(captions.contains(c)) << c;
}

TEST_F(RankWeightingDialog, OkTakesNumbersOfAnyRange) {
    frmRankWeighting dialog;
    // Zero and a negative weight are in the set on purpose: the check is for numbers, not for a
    // range.
    dialog.SetTexts({"0", "-1", "1", "0.5"});
    // Shown first, because a dialog that was never shown is invisible anyway and the later
    // isVisible check would prove nothing.
    dialog.show();
    Find<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_TRUE(dialog.doneOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(RankWeightingDialog, AWordIsRefusedAndCancelLeavesTheWeights) {
    frmRankWeighting dialog;
    // Three of the texts are valid, so the refusal can come only from "high".
    dialog.SetTexts({"0.5", "0.5", "high", "0"});
    dialog.show();
    Find<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_FALSE(dialog.doneOK);
    EXPECT_TRUE(dialog.isVisible());
    // An ASSERT, so that the test stops here instead of indexing an empty message list below.
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Please ensure all weights are numerical values.");
    EXPECT_EQ(prompter_->asked()[0].message.style, MsgStyle::OKOnly);
    Find<QPushButton>(dialog, "cmdCancel")->click();
    EXPECT_FALSE(dialog.doneOK);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RankWeightingDialog, EditRankWeightsGivesTheConfirmedWeights) {
    // Queued before the call because EditRankWeights does not return until the dialog is finished;
    // the zero-delay timer fires once an event loop runs and then plays the user.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<frmRankWeighting*>(w); d && d->isVisible()) {
                d->weight3->setText("1");
                d->cmdOK->click();
            }
        }
    });
    const auto w = EditRankWeights(nullptr, {"0.50", "0.50", "0.00", "0.00"});
    ASSERT_TRUE(w);
    // Exact comparison works here because 0.5, 1 and 0 have exact binary forms.
    EXPECT_EQ(w->spearman, 0.5f);
    EXPECT_EQ(w->kolSmir, 1.0f);
    EXPECT_EQ(w->paraPeaks, 0.0f);

    // Closing the window without OK must give no weights, even though the four texts are valid
    // numbers.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmRankWeighting*>(w); d && d->isVisible()) d->close();
    });
    EXPECT_FALSE(EditRankWeights(nullptr, {"1", "1", "1", "1"}));
}

TEST_F(RankWeightingDialog, LooksAsItShould) {
    const char* folder = std::getenv("TROV_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "TROV_SCREENSHOT_DIR not set";
    frmRankWeighting dialog;
    dialog.SetTexts({"0.50", "0.50", "0.00", "0.00"});
    dialog.show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(QString(folder) + "/frmRankWeighting.png"));
}

}  // namespace
}  // namespace trov::app
