// The quality-control results window with the real result-window library (under xvfb-run) on
// the automatic pipeline's kept quality-control run: coords.dat copied from mmds.dat, one item of
// the 3-D view per pattern, and a pick posted by the view reaching the panel.

#include <QApplication>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/data_archive.h"
#include "app/core/settings.h"
#include "app/runs/auto_cluster.h"
#include "app/runs/qt/frm_qdisplay.h"
#include "app/runs/tests/runs_test_support.h"
#include "app/shell/program_values.h"
#include "views/zentrovogl.h"

namespace trov::app::test {
namespace {

void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class QcWindowOnTheKeptRun : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        const fs::path kept = fs::path(TROV_AUTO_RUN_FIXTURE_DIR) / "qtrov" / "out";
        if (!fs::is_regular_file(kept / "mmds.dat")) GTEST_SKIP() << "the automatic run's fixture has no quality-control run";
        run_ = Home() / "qtrov";
        fs::copy(kept, run_, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(run_))
            if (e.path().extension() == ".par") database_ = e.path().string();
        ASSERT_FALSE(database_.empty());
        currentRunFolder() = run_.string();
    }
    void TearDown() override {
        currentRunFolder().clear();
        ResetProgramValues();
        RunsTest::TearDown();
    }
    fs::path run_;
    std::string database_;
};

TEST_F(QcWindowOnTheKeptRun, OneItemPerPatternAndAPostedPickFillsThePanel) {
    DataArchive db;
    ASSERT_EQ(db.OpenFile(database_, false), 0);
    const std::int32_t count = db.count();
    ASSERT_GE(count, 3);
    auto w = std::make_unique<frmQdisplay>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setDataSources(db, run_.string(), (Home() / "data").string(), true);
    w->show();
    Flush();
    // The automatic run's mmds.dat stays; the view reads its copy.
    EXPECT_TRUE(fs::exists(run_ / "mmds.dat"));
    EXPECT_TRUE(fs::exists(run_ / "coords.dat"));
    const std::int32_t view = w->ThreeDView();
    ASSERT_GT(view, 0);
    for (std::int32_t i = 1; i <= count; ++i) EXPECT_EQ(FindItemBySeq(view, i, 0, 0), 1) << i;
    EXPECT_EQ(FindItemBySeq(view, count + 1, 0, 0), 0);

    // The view reports a pick of item 3 to its frame.
    ASSERT_EQ(FindItemBySeq(view, 3, 1, 0), 1);
    QCoreApplication::postEvent(w->frmPlot,
                                new views::ResultWindowNotification(view, views::ResultWindowNotice::Picked, 3));
    Flush();
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample: (3)");
    EXPECT_GT(w->PatternView(), 0);
    EXPECT_EQ(w->PatternsShown(), 1);
    // TROV_QDISPLAY_GL_SHOT keeps a picture with the panel shown and the pick drawn.
    if (const char* shot = std::getenv("TROV_QDISPLAY_GL_SHOT")) {
        w->resize(1100, 760);
        w->mnuShowPatInfo->trigger();
        QCoreApplication::postEvent(w->frmPlot,
                                    new views::ResultWindowNotification(w->ThreeDView(), views::ResultWindowNotice::Picked, 3));
        FindItemBySeq(w->ThreeDView(), 3, 1, 0);
        QCoreApplication::postEvent(w->frmPlot,
                                    new views::ResultWindowNotification(w->ThreeDView(), views::ResultWindowNotice::Picked, 3));
        for (int k = 0; k < 20; ++k) Flush();
        w->grab().save(shot);
    }

    prompter_->QueueMessage(MsgAnswer::No);
    w->close();
    EXPECT_TRUE(fs::is_directory(run_));
}

}  // namespace
}  // namespace trov::app::test
