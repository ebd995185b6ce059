#pragma once
// Shared set-up of the automatic run's import and examination tests: a data and an output
// folder, the run's logs there, an open run database, a window whose yields a test can use to
// press buttons, and pattern files written as x-y text.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/options/current_options.h"
#include "app/runs/auto_import.h"
#include "app/shell/program_values.h"
#include "runs_test_support.h"
#include "app/runs/tests/recording_stages.h"

namespace trov::app::test {

// A recording window that runs a test's hook on every yield.
class HookedAutoRunWindow : public RecordingAutoRunWindow {
public:
    void Yield() override {
        RecordingAutoRunWindow::Yield();
        if (onYield) onYield();
    }
    std::function<void()> onYield;
};

// Writes x-y text: points from start in steps, Gaussian peaks (centre, height, width) over a
// flat level with counting noise of that seed (none when seed is 0).
inline void WritePatternText(const std::filesystem::path& file, int points, double start, double step,
                             const std::vector<std::array<double, 3>>& peaks, double level = 20.0,
                             unsigned seed = 0) {
    std::mt19937 random(seed);
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < points; ++i) {
        const double x = start + step * i;
        double y = level;
        for (const auto& p : peaks) y += p[1] * std::exp(-0.5 * std::pow((x - p[0]) / p[2], 2));
        if (seed != 0) y = std::poisson_distribution<int>(y)(random);
        out << x << ' ' << y << "\r\n";
    }
}

// A crystalline-looking pattern of 2500 points from 10 to 60.
inline void WriteSharpPattern(const std::filesystem::path& file, unsigned seed = 0) {
    WritePatternText(file, 2500, 10.0, 0.02, {{{20, 900, 0.08}, {31, 500, 0.08}, {44, 700, 0.1}}}, 20.0, seed);
}

class AutoImportTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        data_ = Folder("data");
        out_ = Folder("out");
        SetEdition("ZenTROV", "ZenTROV");
        autoRun_.fileloc_frames = data_.string() + "/";
        autoRun_.fileloc_trov = out_.string() + "/";
        SetRunOutputFolder(autoRun_.fileloc_trov);
        SetRunLogFile(autoRun_.fileloc_trov + "TROVlog.txt");
        SetErrorLogFile(autoRun_.fileloc_trov + "errorlog.txt");
        ASSERT_EQ(autoRun_.db->NewFile(autoRun_.fileloc_trov + "Run.par"), 0);
        autoRun_.TotalFiles = MaxPatterns();  // as the set-up leaves it
        frmOptionsInstance()("txtTimeOut").SetText("5");
        frmOptionsInstance()("txtWaitforData").SetText("1");
    }
    void TearDown() override {
        autoRun_.db->CloseArchive();
        autoRun_.phaseDB->CloseArchive();
        UnloadOptions();
        ResetProgramValues();
        AutoRunValues() = AutoRunGlobals{};
        RunsTest::TearDown();
    }
    // A clock for the time-out that runs that many times faster than the real one.
    static ElapsedSeconds FastClock(double factor = 10.0) {
        return [factor] { return SteadySeconds() * factor; };
    }
    std::string RunLog() { return ReadFile(out_ / "TROVlog.txt"); }
    std::string ErrorLog() { return ReadFile(out_ / "errorlog.txt"); }
    std::string ReportPart(int n) { return ReadFile(out_ / ("report_temp" + std::to_string(n) + ".tmp")); }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::vector<std::string> RecordNames() {
        std::vector<std::string> names;
        for (int i = 1; i <= autoRun_.db->count(); ++i) names.push_back(autoRun_.db->itemName(i));
        return names;
    }

    HookedAutoRunWindow autoWindow_;
    RecordingAutoRunHost host_;
    RecordingImportStages stages_;
    FixedClock autoClock_ = FixedClock::At(2026, 12, 14, 9, 30, 0);
    AutoRun autoRun_{autoWindow_, host_, stages_, autoClock_};
    std::filesystem::path data_, out_;
};

}  // namespace trov::app::test
