#pragma once
// Shared set-up of the run stages' tests: the core's test set-up with the settings' defaults,
// a run description of their own, a recording run window, a fixed clock and main-window values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/tests/core_test_support.h"
#include "app/runs/recording_run_window.h"
#include "app/runs/run_context.h"

namespace trov::app::test {

namespace fs = std::filesystem;

class RunsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        SetRegionalDateTimeFormat("%d/%m/%Y %H:%M:%S");
        values_ = RunValues{};
    }
    void TearDown() override {
        SetRegionalDateTimeFormat("%x %X");
        CoreTest::TearDown();
    }

    RunContext Context() { return RunContext{window_, main_.Link(), clock_, run_, values_}; }

    // A new folder below the test's home.
    fs::path Folder(const std::string& name) {
        const fs::path folder = Home() / name;
        fs::create_directories(folder);
        return folder;
    }
    // Points the run log and the error log into the folder.
    void LogInto(const fs::path& folder) {
        SetRunLogFile(RunLogFileIn(folder.string()));
        SetErrorLogFile(ErrorLogFileIn(folder.string()));
    }

    RecordingRunWindow window_;
    MainWindowValuesOfRun main_;
    FixedClock clock_ = FixedClock::At(2009, 12, 31, 17, 5, 9);
    RunDescription run_;
    RunValues values_;
};

}  // namespace trov::app::test
