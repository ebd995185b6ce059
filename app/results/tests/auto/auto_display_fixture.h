#pragma once
// The automatic-run and single-set results windows' offscreen tests: what they all include,
// the stand-in calls a window recorded, and the set-up every fixture of theirs starts from.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/settings.h"
#include "app/results/auto_display.h"
#include "app/results/frm_zt_report_opts.h"
#include "app/results/tests/auto/one_set_hand_over.h"
#include "app/results/tests/auto/recording_views.h"
#include "app/runs/auto_run.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/shared_pattern_view.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "platform/qt/testing/modal_answers.h"

namespace trov::app::test {

// The window's question before its changed report is dropped.
inline const char* const kAskSave = "Do you wish to save your changes to the report?";

inline bool Recorded(const AutoDisplay& w, const std::string& call) {
    return std::find(w.StandInCalls.begin(), w.StandInCalls.end(), call) != w.StandInCalls.end();
}

// The window's Generate Report answered: a detailed or a brief report, without pictures.
inline void GenerateReport(AutoDisplay& w, bool detailed) {
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTreportOpts", [detailed](QDialog& d) {
        auto& options = static_cast<frmZTreportOpts&>(d);
        (detailed ? options.opt1_1 : options.opt1_0)->setChecked(true);
        options.chk1->setChecked(false);
        options.doneCancel = false;
        d.accept();
    });
    w.Menu("mnuGenerateReport")->trigger();
}

// A fresh automatic run's values and no well IDs taken from the names.
class AutoWindowTestBase : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        AutoRunValues() = AutoRunGlobals{};
        Prefs().ZTextractWellIDs = 0;
    }
    // Closes every loaded window of a kind; with answerNo its question to save the report is
    // answered No.
    void UnloadAll(const char* kind, bool answerNo = false) {
        for (QWidget* w : LoadedForms(kind)) {
            if (answerNo) prompter_->QueueMessage(MsgAnswer::No);
            UnloadForm(w);
        }
    }
};

// The single-set windows' tests besides: no cluster view asked for, and the shared pattern
// view forgotten at the end.
class SingleSetWindowTestBase : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        if (IsSkipped()) return;
        CurrentClusterRunValues().clusterViewHint = 0;
    }
    void TearDown() override {
        patternViewHandle() = SharedPatternView{};
        AutoWindowTestBase::TearDown();
    }
};

}  // namespace trov::app::test
