/*
 * Gives the stage tests a fixture that puts one automatic run on recording doubles and sends its
 * logs and reports to a folder of its own. Options, program values and the run's globals outlive a
 * single test, so they are reset both before the run is built and after it is destroyed. A test
 * fills one or both databases through the helpers, drives the run, then reads what the doubles and
 * the log files hold.
 */
#pragma once
// Shared set-up of the automatic run's stage tests: a run on a recording window and host with
// its output folder and logs, and its two databases filled from patterns.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/pattern.h"
#include "app/options/current_options.h"
#include "app/runs/auto_run.h"
#include "app/shell/program_values.h"
#include "runs_test_support.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {

class AutoStagesTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        UnloadOptions();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        out_ = Folder("run out");
        LogInto(out_);
        SetReportFolder(out_.string());
        SetEdition("ZenTROV", "ZenTROV");
        run_ = std::make_unique<AutoRun>(autoWindow_, host_, stages_, clock_);
        // The trailing slash belongs to this value, while the report folder above is set without
        // one.
        run().fileloc_trov = out_.string() + "/";
        run().domatch = true;
        run().haveKnownPhases = true;
    }
    void TearDown() override {
        run_.reset();
        UnloadOptions();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        RunsTest::TearDown();
    }
    AutoRun& run() { return *run_; }

    // The run database (or the known-phase database) holding the patterns under their names.
    static void Fill(DataArchive& db, const fs::path& path,
                     const std::vector<std::pair<std::string, const Pattern*>>& records) {
        // A failed ASSERT returns from this helper only: the records after it and the Flush are
        // skipped, yet the calling test body goes on.
        ASSERT_EQ(db.NewFile(path.string()), 0);
        for (const auto& [name, p] : records) ASSERT_EQ(db.AddPattern(*p, name), 0);
        db.Flush();
    }
    void Samples(const std::vector<std::pair<std::string, const Pattern*>>& records) {
        run().db = std::make_shared<DataArchive>();
        Fill(*run().db, out_ / "Run 12-31-2009.par", records);
    }
    void Phases(const std::vector<std::pair<std::string, const Pattern*>>& records) {
        run().phaseDB = std::make_shared<DataArchive>();
        Fill(*run().phaseDB, Home() / "knownPhaseDB.par", records);
    }
    std::string RunLogText() const { return ReadFile(out_ / "TROVlog.txt"); }
    std::string ErrorLogText() const { return ReadFile(out_ / "errorlog.txt"); }

    RecordingAutoRunWindow autoWindow_;
    RecordingAutoRunHost host_;
    RecordingAutoRunStages stages_;
    // Declared after the window, host and stages it is built on, so it is destroyed before them
    // even without the reset in TearDown.
    std::unique_ptr<AutoRun> run_;
    fs::path out_;
};

}  // namespace trov::app::test
