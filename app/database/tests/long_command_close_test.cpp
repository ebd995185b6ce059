// Closing the database window, or the program, while one of the window's long commands is
// running: the close waits for the command, the program goes on, and every record the command
// wrote reads back afterwards.
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <functional>

#include "app/database/tests/db_window_test_support.h"
#include "app/shell/startup.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The ways a user asks the window, or the program, to go.
enum class CloseRoute { CloseBox, CloseDatabase, Exit, MainCloseBox };

std::string RouteName(const ::testing::TestParamInfo<CloseRoute>& info) {
    switch (info.param) {
    case CloseRoute::CloseBox: return "CloseBox";
    case CloseRoute::CloseDatabase: return "CloseDatabase";
    case CloseRoute::Exit: return "Exit";
    case CloseRoute::MainCloseBox: return "MainCloseBox";
    }
    return "?";
}

class LongCommandCloseTest : public DatabaseWindowTest, public ::testing::WithParamInterface<CloseRoute> {
protected:
    void Ask(DBInfo& w, CloseRoute route) {
        switch (route) {
        case CloseRoute::CloseBox: qobject_cast<QMdiSubWindow*>(w.parentWidget())->close(); break;
        case CloseRoute::CloseDatabase: w.itmClose->trigger(); break;
        case CloseRoute::Exit: w.itmExit->trigger(); break;
        case CloseRoute::MainCloseBox: MDIMain::Instance().close(); break;
        }
    }

    // Asks for the close once, from inside the command's own yield to the windows (where a
    // user's click is handled), at the first yield where ready() says the command is well under
    // way: the moment follows the command's progress, not the clock.
    void CloseWhen(DBInfo& w, CloseRoute route, std::function<bool()> ready) {
        SetEventPump([this, &w, route, ready] {
            if (!asked_ && w.IsBusy() && ready()) {
                asked_ = true;
                Ask(w, route);
                // Refused for now: the window and its database are still there.
                windowStayed_ = LiveDatabaseWindows() == 1 && w.mDB != nullptr && !ProgramEnded();
            }
            QCoreApplication::processEvents();
        });
    }

    // After the command: the close it asked for follows once events are handled (the time limit
    // only guards against a hang).
    void WaitForTheClose(CloseRoute route) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            FlushDeletes();
            const bool gone = route == CloseRoute::Exit || route == CloseRoute::MainCloseBox
                                  ? ProgramEnded()
                                  : LiveDatabaseWindows() == 0;
            if (gone) return;
        }
    }

    // Counted without the main window, which an ended program no longer has.
    static int LiveDatabaseWindows() {
        int n = 0;
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<DBInfo*>(widget)) ++n;
        return n;
    }

    // A folder of n copies of the real diffractometer files, each under its own name.
    fs::path ManyRealFiles(int n) {
        const char* const raw[] = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"};
        const fs::path folder = Root() / "many";
        fs::create_directories(folder);
        for (int i = 0; i < n; ++i) {
            const std::string name = "p" + std::to_string(1000 + i) + "_" + raw[i % 4];
            fs::copy_file(readertest::RealDataDir() / raw[i % 4], folder / name);
            names_.push_back(name);
        }
        std::sort(names_.begin(), names_.end());
        return folder;
    }

    // Every record of the file reads back, and the names are the expected ones.
    void ExpectEveryRecordReadsBack(const std::string& file, std::vector<std::string> expected) {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(file, false), 0);
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= db.count(); ++i) {
            SCOPED_TRACE(i);
            std::unique_ptr<Pattern> p = db.GetPattern(i);
            ASSERT_NE(p, nullptr);
            EXPECT_GT(p->EndAngle(), p->StartAngle());
            names.push_back(db.itemName(i));
        }
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    bool asked_ = false;
    bool windowStayed_ = false;
    std::vector<std::string> names_;
};

TEST_P(LongCommandCloseTest, AFolderImportOutlivesTheCloseAndKeepsEveryRecord) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const std::string file = MakeDatabase("import.par", {});
    DBInfo* w = Open(file);
    prompter_->QueueFolder(ManyRealFiles(120).string());
    ModalAnswers answers;
    answers.Then("frmImportOptions", ProcessingOk(true));
    CloseWhen(*w, GetParam(), [w] { return w->pbProgress->value() >= 10; });
    w->cmdImportFolder->click();
    ASSERT_TRUE(answers.done());
    ASSERT_TRUE(asked_);
    EXPECT_TRUE(windowStayed_);
    WaitForTheClose(GetParam());
    if (GetParam() == CloseRoute::Exit || GetParam() == CloseRoute::MainCloseBox) EXPECT_TRUE(ProgramEnded());
    else EXPECT_FALSE(ProgramEnded());
    EXPECT_EQ(LiveDatabaseWindows(), 0);
    ExpectEveryRecordReadsBack(file, names_);
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());
}

TEST_P(LongCommandCloseTest, ARefreshOutlivesTheCloseAndKeepsEveryRecord) {
    std::vector<Record> records;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        names.push_back("r" + std::to_string(i) + ".raw");
        records.push_back({"phase " + std::to_string(i), names.back()});
    }
    const std::string file = MakeDatabase("four_hundred.par", records);
    DBInfo* w = Open(file);
    // The refresh yields once before it reads and once for every record it binds: the close
    // comes with the fifth record, hundreds of records before the refresh ends.
    int yields = 0;
    CloseWhen(*w, GetParam(), [&yields] { return ++yields >= 6; });
    w->itmRefresh->trigger();
    ASSERT_TRUE(asked_);
    EXPECT_TRUE(windowStayed_);
    WaitForTheClose(GetParam());
    EXPECT_EQ(LiveDatabaseWindows(), 0);
    ExpectEveryRecordReadsBack(file, names);
}

INSTANTIATE_TEST_SUITE_P(Routes, LongCommandCloseTest,
                         ::testing::Values(CloseRoute::CloseBox, CloseRoute::CloseDatabase, CloseRoute::Exit,
                                           CloseRoute::MainCloseBox),
                         RouteName);

}  // namespace
