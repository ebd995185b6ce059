// The program's application object, made here in place of the usual one: a failure that leaves
// an event handler is shown and logged, every database open for writing is left whole, and the
// program goes on with its next event.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/run_log.h"
#include "app/core/temp_folder.h"
#include "app/shell/guarded_application.h"
#include "platform/scripted_prompter.h"

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GuardedApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        prompter_ = std::make_shared<ScriptedPrompter>();
        old_ = SetPrompter(prompter_);
        SetRunLogFile((folder_.path() / "TROVlog.txt").string());
    }
    void TearDown() override {
        SetRunLogFile("");
        SetPrompter(old_);
    }

    // A database of three records, open for writing.
    std::unique_ptr<DataArchive> ThreeRecords(const fs::path& file) {
        auto db = std::make_unique<DataArchive>();
        EXPECT_EQ(db->NewFile(file.string()), 0);
        for (const char* name : {"a.raw", "b.raw", "c.raw"}) {
            Pattern p;
            p.ChemicalName(name);
            EXPECT_EQ(db->AddPattern(p, name), 0);
        }
        return db;
    }

    TempFolder folder_;
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> old_;
};

TEST_F(GuardedApplicationTest, AFailureLeavingAClickIsReportedAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()), nullptr);
    const fs::path file = folder_.path() / "open.par";
    std::unique_ptr<DataArchive> db = ThreeRecords(file);

    QPushButton broken("Broken"), working("Working");
    int worked = 0;
    QObject::connect(&broken, &QPushButton::clicked, [&] {
        // Half-way through a change of the database: the record is gone from the directory in
        // memory, not yet from the file's.
        ASSERT_EQ(db->RemoveItem(2), 0);
        throw std::runtime_error("the handler broke");
    });
    QObject::connect(&working, &QPushButton::clicked, [&] { ++worked; });
    broken.show();
    working.show();

    QTest::mouseClick(&broken, Qt::LeftButton);
    const std::string shown = "Sorry, an error of type 5 occurred.\r\nthe handler broke\r\nThe command could not be completed.";
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{shown}));
    EXPECT_EQ(prompter_->asked().at(0).message.icon(), MsgStyle::Critical);
    EXPECT_NE(ReadText(folder_.path() / "TROVlog.txt").find(shown + "\r\n"), std::string::npos);

    // The database file is whole: another reader sees the two records left, each readable.
    {
        DataArchive reader;
        ASSERT_EQ(reader.OpenFile(file.string(), false), 0);
        ASSERT_EQ(reader.count(), 2);
        for (std::int32_t i = 1; i <= 2; ++i) EXPECT_NE(reader.GetPattern(i), nullptr) << i;
        EXPECT_EQ(reader.itemName(2), "c.raw");
    }

    // The program goes on: the next click, and a timer, are handled.
    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(worked, 1);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    for (int i = 0; i < 50 && !fired; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST_F(GuardedApplicationTest, ASystemFailureIsReportedWithItsNumberAndWithoutARunLogInThePerUserFolder) {
    const char* home = std::getenv("TROV_HOME");
    ASSERT_NE(home, nullptr);
    fs::create_directories(home);
    SetRunLogFile("");
    QTimer::singleShot(0, [] { throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "disk"); });
    for (int i = 0; i < 50 && prompter_->messages().empty(); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0].rfind("Sorry, an error of type " + std::to_string(ENOSPC) + " occurred.\r\n", 0),
              0u);
    // Interactive work has no run of its own: the line goes to the per-user folder's log.
    EXPECT_NE(ReadText(fs::path(home) / "TROVlog.txt").find("occurred."), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
