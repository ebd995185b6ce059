#pragma once
// A copy of the kept automatic run (its output folder, run database and known phases) for the
// automatic-run windows' view tests, and the hand-over of it.
#include <QApplication>

#include "app/runs/auto_run.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"

namespace trov::app::test {

class KeptAutoRunTest : public ResultsWindowTestBase {
protected:
    explicit KeptAutoRunTest(const char* window) : window_(window) {}
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        const std::filesystem::path kept = std::filesystem::path(AUTO_RUN_FIXTURE_DIR) / "zentrov" / "out";
        if (!std::filesystem::exists(kept / "dendrogram.dat")) GTEST_SKIP() << "the automatic run's fixture was not made";
        AutoRunValues() = AutoRunGlobals{};
        Prefs().ZTextractWellIDs = 0;
        out_ = Root() / "out";
        std::filesystem::copy(kept, out_, std::filesystem::copy_options::recursive);
        for (const auto& e : std::filesystem::directory_iterator(out_))
            if (e.path().filename().string().rfind("Run ", 0) == 0) runDb_ = e.path();
        ASSERT_FALSE(runDb_.empty());
    }
    void TearDown() override {
        for (QWidget* w : LoadedForms(window_)) UnloadForm(w);
        FlushDeletes();
        ResultsWindowTestBase::TearDown();
    }
    AutoRunResults KeptRun(bool withPhases) const {
        AutoRunResults r;
        r.db = std::make_shared<DataArchive>();
        r.db->OpenFile(runDb_.string(), true);
        r.phaseDB = std::make_shared<DataArchive>();
        if (withPhases) r.phaseDB->OpenFile((out_ / "knownPhaseDB.par").string(), true);
        r.outputFolder = out_.string();
        r.runType = "AUTO_FILES";
        return r;
    }
    // The kept run handed to a window by its hand-over, in a frame of a fixed size.
    template <class W> W& OpenWith(W& (*handOver)(const AutoRunResults&), bool withPhases) {
        W& w = handOver(KeptRun(withPhases));
        if (auto* sub = w.parentWidget()) sub->resize(1200, 900);
        Settle();
        return w;
    }
    static void Settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    std::filesystem::path out_, runDb_;

private:
    const char* window_;
};

}  // namespace trov::app::test
