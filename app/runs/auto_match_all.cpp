/*
 * Matches all patterns of a run's database against each other and leaves the result as
 * "correlations.txt" in the output folder. The settings and run values are first gathered into a
 * plan, the matrix is computed from it in a peak pass and a profile pass, and hooks keep the
 * window alive and let the user stop between rows. Only a completed matrix is logged, rounded and
 * written; the other ways out return before the file is touched.
 */
#include "app/runs/auto_match_all.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/runs/dataset_match_all.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace {

constexpr const char* kMatchFailure = "Major error in Match All. Please try reloading database and try again.";

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }
// The run log and the first report piece.
void RunLogAndReport(const std::string& text) { WriteReportLine(true, false, text, true, 0); }

ComparisonTests AutoRunTests(const Settings& s) {
    ComparisonTests tests{{s.ZTma1, s.ZTma2, s.ZTma3, s.ZTma4, s.ZTma5}, {s.ZTw1, s.ZTw2, s.ZTw3, s.ZTw4, s.ZTw5}};
    // A test that is switched off also loses its weight, so a leftover weight in the settings
    // cannot count. With use 1, 0, 1 and weights 0.5, 0.3, 0.2 the weights become 0.5, 0, 0.2.
    for (std::size_t t = 0; t < tests.use.size(); ++t)
        if (tests.use[t] != 1) tests.weight[t] = 0.0f;
    return tests;
}

// "0.0000" and back: what the file shows is what the cluster program reads.
float FourDecimals(float v) {
    // Rounded in double so that scaling by 10000 loses no digits of the float: 0.123456 becomes
    // 0.1235.
    const float r = static_cast<float>(std::round(static_cast<double>(v) * 10000.0) / 10000.0);
    // A small negative such as -0.00003 rounds to minus zero, which would print with a sign; it is
    // turned into plain zero.
    return r == 0.0f ? 0.0f : r;
}

}  // namespace

// Returns 0 when the matrix was written, 1 when matching is switched off, the pattern count is out
// of bounds or something failed, and 3 when the user stopped it. run.db must be open.
std::int16_t matchAutomatically(AutoRun& run, std::int32_t threads) {
    AutoRunWindow& window = run.window;
    if (!run.domatch) {
        window.ShowWindow(false);
        run.host.ShowMainWindow();
        return 1;
    }
    DataArchive& db = *run.db;
    const Settings& s = Prefs();
    const AutoRunGlobals& globals = AutoRunValues();
    const char separator = UserSeparator();
    window.SetEnabled("CmdPrefs", false);
    window.SetEnabled("cmdMatchNow", false);

    // Shared exit for failures while preparing, computing or writing. It clears gotoTimer and
    // flushes the database just as the successful end does, but returns 1.
    auto failure = [&] {
        WriteReportLine(true, true, kMatchFailure, false, 0);
        run.gotoTimer = false;
        db.Flush();
        return std::int16_t{1};
    };

    std::int32_t n = 0;
    MatchAllPlan plan;
    try {
        n = db.count();
        plan.tests = AutoRunTests(s);
        if (globals.matchWithinRange == 1) {
            plan.range.limited = true;
            plan.range.from = globals.matchRangeFrom;
            plan.range.to = globals.matchRangeTo;
        } else {
            plan.range.from = 0.0f;
            plan.range.to = 100000.0f;
        }
        plan.offsets = run.currentShift;
        plan.offsetA0 = s.ZToffset_a0;
        plan.offsetA1 = s.ZToffset_a1;
        plan.shiftType = s.ZTnonLinearShiftType;
        plan.folder = std::filesystem::path(run.fileloc_trov);
        plan.threads = threads;
    } catch (const std::exception&) {
        return failure();
    }

    if (n > MaxPatterns() || n < 1) {
        WriteReportLine(true, true,
                        "Either too many or too few patterns to do this. Please use between 1 - " +
                            std::to_string(MaxPatterns()) + ". Exiting Auto Mode.",
                        false, 0);
        window.SetBusyPointer(false);
        window.ShowWindow(false);
        return 1;
    }
    // A single pattern has nothing to be compared with, so it gets no progress bar.
    if (n > 1) {
        window.SetProgressRange(0, n);
        window.SetVisible("pbProgress", true);
    }
    window.SetBusyPointer(true);
    RunLog("\r\nCommencing Match All at " + RegionalDateTimeText(run.clock.Now()));

    MatchAllHooks hooks;
    hooks.peakPassStarts = [&] {
        window.SetText("lblStatus", "Performing peak--based pattern matching. Please wait...");
    };
    // The window's events run between rows, where Exit Auto Mode is seen.
    hooks.rowDone = [&](std::int32_t) {
        // The flag is tested on both sides of the yield: before it for a cancel already made,
        // after it for one pressed during this yield. False asks the pass to stop.
        if (run.manualCancelRun) return false;
        window.Yield();
        return !run.manualCancelRun;
    };
    hooks.peakPassEnded = [&] {
        window.SetVisible("pbProgress", false);
        window.Yield();
    };
    hooks.profilePassStarts = [&] {
        window.SetText("lblStatus", "Performing full-profile pattern matching. Please wait...");
        window.Yield();
    };
    hooks.yield = [&] { window.Yield(); };

    MatchAllMatrix matrix;
    // Starts as Failed and is set so again on an exception, so only a pass that returned Done gets
    // beyond the tests below.
    MatchAllPass pass = MatchAllPass::Failed;
    try {
        pass = ComputeMatchAllMatrix(db, n, plan, hooks, matrix);
    } catch (const std::exception&) {
        pass = MatchAllPass::Failed;
    }
    // A stop by the user is not a failure: no error line is written, and an existing
    // correlations.txt keeps its content.
    if (pass == MatchAllPass::Stopped) {
        window.SetBusyPointer(false);
        window.ShowWindow(false);
        return 3;
    }
    if (pass != MatchAllPass::Done) return failure();

    std::string used = MatchAllUsedText(plan.tests, separator);
    if (run.currentShift)
        used += "x-axis linear/non-linear offsets allowed up to a maximum of a0: " +
                SingleText(plan.offsetA0, separator) + " , a1:" + SingleText(plan.offsetA1, separator) + ".\r\n";
    RunLogAndReport(used + "\r\n");
    const std::string slight = SlightOverlapText(matrix.slight, [&db](std::int32_t k) { return db.itemName(k); });
    if (!slight.empty()) RunLog(slight);
    // The range line only tells of a profile pass that ran within it.
    if (plan.range.limited && matrix.profileRan)
        RunLogAndReport("Match performed only over the restricted range of " + SingleText(plan.range.from, separator) +
                        " to " + SingleText(plan.range.to, separator) + ".\r\n");
    RunLog("Match All completed at " + RegionalDateTimeText(run.clock.Now()));

    // Must come before the text is made, so that the matrix in memory and the file agree to the
    // last digit.
    for (float& cell : matrix.cells) cell = FourDecimals(cell);
    const std::filesystem::path target = std::filesystem::path(run.fileloc_trov) / "correlations.txt";
    // A nonzero result means the file could not be replaced, and the whole match then counts as
    // failed.
    if (ReplaceFileContent(target, CorrelationMatrixText(matrix.cells, n)) != 0) return failure();
    run.gotoTimer = false;
    db.Flush();
    return 0;
}

}  // namespace trov::app
