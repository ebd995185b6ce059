// frmMatchAllOpts driven through its controls: what it loads from the options dialog, the
// coupling of ticks and weight boxes, and what OK, Cancel and the window's frame leave in the
// program-wide fields.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/matching/qt/frm_match_all_opts.h"
#include "app/options/current_options.h"
#include "app/shell/tests/shell_test_support.h"

namespace trov::app::test {
namespace {

class MatchAllOptionsDialog : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        UnloadOptions();
        MatchAllOptions() = {};
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
    }
    void TearDown() override {
        MatchAllOptions() = {};
        UnloadOptions();
        ShellTest::TearDown();
    }
    std::shared_ptr<ScriptedPrompter> prompter_;
};

template <class T> T* Find(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

TEST_F(MatchAllOptionsDialog, LoadsTheOptionsDialogsTestsWeightsAndCutOff) {
    frmMatchAllOpts d;
    EXPECT_EQ(d.windowTitle(), "Match All Options");
    const bool ticked[4] = {true, true, false, false};
    const char* const weights[4] = {"weight1", "weight2", "weight3", "weight4"};
    const char* const texts[4] = {"0.50", "0.50", "0.00", "0.00"};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(d.Check1[k]->isChecked(), ticked[k]) << k;
        EXPECT_EQ(d.Check1[k]->objectName(), "Check1");
        EXPECT_EQ(Find<QLineEdit>(d, weights[k])->text(), texts[k]) << k;
        EXPECT_EQ(Find<QLineEdit>(d, weights[k])->isEnabled(), ticked[k]) << k;
    }
    EXPECT_EQ(Find<QLineEdit>(d, "txtHighlight")->text(), "0.8");
    // What the options dialog shows now, not the settings.
    frmOptionsInstance().Check1(3).SetCheck(1);
    frmOptionsInstance().txtHighlight.SetText("0.65");
    frmMatchAllOpts again;
    EXPECT_TRUE(again.Check1[3]->isChecked());
    EXPECT_TRUE(again.weight4->isEnabled());
    EXPECT_EQ(again.txtHighlight->text(), "0.65");
    // Reading the cut-off before any confirmation gives 0.
    EXPECT_EQ(MatchAllOptions().highlt, 0.0f);
}

TEST_F(MatchAllOptionsDialog, TickingEnablesTheWeightBoxAndUntickingKeepsItsText) {
    frmMatchAllOpts d;
    d.Check1[2]->click();
    EXPECT_TRUE(d.weight3->isEnabled());
    d.weight3->setText("0.3");
    d.Check1[2]->click();
    EXPECT_FALSE(d.weight3->isEnabled());
    EXPECT_EQ(d.weight3->text(), "0.3");
}

TEST_F(MatchAllOptionsDialog, OkRefusesNoTestAndWordsAndCancelClearsSuccess) {
    frmMatchAllOpts d;
    d.show();
    for (QCheckBox* c : d.Check1)
        if (c->isChecked()) c->click();
    d.cmdOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.success);
    // A word in the box of an unticked test is refused too; success is already set.
    d.Check1[0]->click();
    d.weight4->setText("half");
    d.cmdOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.success);
    EXPECT_EQ(d.highlt, 0.0f);
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Please select at least one test.",
                                                               "Cut-off & weights must be numeric values. Please re-enter them."}));
    d.cmdCancel->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(MatchAllOptions().success);

    // Any numbers go, and the fields outlive the dialog.
    frmMatchAllOpts ok;
    ok.show();
    ok.weight1->setText("-2");
    ok.txtHighlight->setText("1.5");
    ok.cmdOK->click();
    EXPECT_FALSE(ok.isVisible());
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_TRUE(MatchAllOptions().success);
    EXPECT_FLOAT_EQ(MatchAllOptions().highlt, 1.5f);
    EXPECT_EQ(ok.Ticks(), (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_EQ(ok.WeightTexts()[0], "-2");
}

TEST_F(MatchAllOptionsDialog, ClosingByTheFrameIsCancel) {
    MatchAllOptions().success = true;
    MatchAllOptions().highlt = 0.7f;
    frmMatchAllOpts d;
    d.show();
    d.close();
    EXPECT_FALSE(MatchAllOptions().success);
    EXPECT_FLOAT_EQ(MatchAllOptions().highlt, 0.7f);
}

}  // namespace
}  // namespace trov::app::test
