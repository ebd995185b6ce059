// The libraries' progress bars and messages in the running program: what the start-up installs
// (InstallQtServices) is what libtalvex.so and libtrovclus.so reach, in this one process.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/tests/pattern_fixtures.h"
#include "app/options/modal_form.h"
#include "app/shell/qt_services.h"
#include "app/shell/tests/shell_test_support.h"
#include "cluster/engine/trovclus.h"
#include "platform/dialogs/dialogs.h"
#include "platform/qt/qt_dialogs_sink.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

class LibraryDialogsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The start-up installs the dialogs' windows; later tests answer their dialogs themselves.
        previousShower_ = SetModalShower({});
        SetModalShower(previousShower_);
    }
    void TearDown() override {
        SetModalShower(previousShower_);
        SetDialogsSink(nullptr);
        ShellTest::TearDown();
    }
    ModalShower previousShower_;

    // The start-up's services as the program installs them; prompterChoice is $TROV_PROMPTER.
    std::shared_ptr<QtDialogsSink> StartUp(const char* prompterChoice) {
        const char* old = getenv("TROV_PROMPTER");
        const std::string saved = old ? old : "";
        setenv("TROV_PROMPTER", prompterChoice, 1);
        InstallQtServices();
        if (old) setenv("TROV_PROMPTER", saved.c_str(), 1);
        else unsetenv("TROV_PROMPTER");
        std::shared_ptr<DialogsSink> installed = SetDialogsSink(nullptr);
        SetDialogsSink(installed);
        return std::dynamic_pointer_cast<QtDialogsSink>(installed);
    }

    // A database of two references and their mixture, and a stepwise regression whose two
    // probabilities the library refuses (in = out).
    std::int32_t RegressionWithBadArguments() {
        DataArchive db;
        EXPECT_EQ(db.NewFile((Root() / "refs.par").string()), 0);
        Pattern a, b, mix;
        FillPattern(a, 5, 40, 1751, {{10, 900, 0.1}, {22, 400, 0.1}});
        FillPattern(b, 5, 40, 1751, {{15, 700, 0.1}, {31, 500, 0.1}});
        FillPattern(mix, 5, 40, 1751, {{10, 300, 0.1}, {15, 450, 0.1}, {22, 130, 0.1}, {31, 320, 0.1}});
        for (Pattern* p : {&a, &b, &mix}) p->ProcessedProfile(p->profile());
        EXPECT_EQ(db.AddPattern(a, "A"), 0);
        EXPECT_EQ(db.AddPattern(b, "B"), 0);
        EXPECT_EQ(db.AddPattern(mix, "mix"), 0);
        Prefs().ZTuseQuantRegression = 1;
        Prefs().RegressProbIn = 0.001f;
        Prefs().RegressProbOut = 0.001f;
        float from = 0.0f, to = 0.0f;
        std::string log;
        return a.sendpats(mix, 3, db, from, to, 6, 0, 1e-5f, 0.1f, 1, 0, log);
    }
};

TEST_F(LibraryDialogsTest, ARegressionErrorInsideTalvexReachesThePrompterOnTheScreen) {
    std::shared_ptr<QtDialogsSink> sink = StartUp("qt");
    ASSERT_TRUE(sink);
    // The desktop user's dialogs, answered here by the scripted prompter.
    SetPrompter(prompter_);
    EXPECT_EQ(RegressionWithBadArguments(), 2);
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].title, "Regression");
    EXPECT_EQ(prompter_->asked()[0].text, "RegressProbIn (=0.001) >= RegressProbOut (=0.001)\n");
}

TEST_F(LibraryDialogsTest, UnattendedTheLibrarysMessageGoesToTheRunLog) {
    SetRunLogFile((Root() / "TROVlog.txt").string());
    StartUp("unattended");
    EXPECT_EQ(RegressionWithBadArguments(), 2);
    EXPECT_NE(ReadFile(Root() / "TROVlog.txt").find("Regression: RegressProbIn (=0.001) >= RegressProbOut (=0.001)"),
              std::string::npos);
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(LibraryDialogsTest, TheEnginesProgressBarShowsThroughTheInstalledSink) {
    std::shared_ptr<QtDialogsSink> sink = StartUp("qt");
    ASSERT_TRUE(sink);
    SetPrompter(prompter_);
    // A run of 60 patterns in two families: more than the engine runs without a bar.
    const fs::path folder = Root() / "run";
    fs::create_directories(folder);
    {
        FILE* matrix = std::fopen((folder / "correlations.txt").c_str(), "w");
        ASSERT_NE(matrix, nullptr);
        for (int i = 0; i < 60; ++i) {
            for (int j = 0; j < 60; ++j)
                std::fprintf(matrix, "%6.3f ", i == j ? 1.0 : (i < 30) == (j < 30) ? 0.9 - 0.001 * (i + j) : 0.1);
            std::fprintf(matrix, "\n");
        }
        std::fclose(matrix);
    }
    fs::current_path(folder);
    std::int32_t method = 6, verbose = 0, debug = 0, redo = 0, clusters = 0, full = 0, spare = 0, plot = 0;
    std::int32_t procrustesOff = 1, scalingOff = 1;
    float cut = 0.0f, fuzzyOwn = 0.9f, fuzzyOther = 0.05f;
    clusterF(&method, &verbose, &debug, &cut, &redo, &clusters, &full, &spare, &plot, &fuzzyOwn, &fuzzyOther,
             &procrustesOff, &scalingOff);
    EXPECT_GT(clusters, 0) << "the run went through";
    EXPECT_GE(sink->barsCreated(), 1);
    EXPECT_FALSE(sink->lastStatus().empty());
    EXPECT_GT(sink->lastPosition(), 0);
    EXPECT_EQ(sink->bar(), nullptr) << "the engine closed its bar";
}

}  // namespace
}  // namespace trov::app::test
