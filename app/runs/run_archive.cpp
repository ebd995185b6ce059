/*
 * Does the closing jobs of a run in its output folder: packing it, showing its error log and
 * adding to the index file. Failures end as a log line or a message, or are dropped, so they do
 * not change how the run ends.
 */
#include "app/runs/run_archive.h"

#include <string>

#include "app/core/results_archive.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

constexpr const char* kNoArchive = "Warning: no automatic archiving of results has taken place for this run.";

std::string InOutputFolder(const RunContext& context, const char* name) {
    const std::string& folder = context.run.outputFolder;
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
    return folder + "/" + name;
}

}  // namespace

void archiveRunResults(RunContext& context) {
    if (Prefs().MTsaveArchive != 1) {
        WriteReportLine(true, false, kNoArchive, false, 0);
        return;
    }
    // An empty name means that no archive was written; the warning then goes to the error log as
    // well.
    const std::string archive = ArchiveRunOutput(context.run.outputFolder, true, context.clock.Now());
    if (archive.empty()) {
        WriteReportLine(true, true, kNoArchive, false, 0);
        return;
    }
    WriteReportLine(true, false, "Copy of results archived to " + archive, false, 0);
}

void showErrorLog(RunContext& context) {
    bool shown = false;
    // An exception leaves shown false, so it ends in the same message as a refusal.
    try {
        shown = context.window.ShowLogWindow(InOutputFolder(context, "errorlog.txt"));
    } catch (...) {
    }
    if (!shown) MsgBox("Sorry, an error occurred. Unable complete request.");
}

void qtNewPatIndexRecord(RunContext& context, std::int32_t index) {
    try {
        qtNewPatIndexRecord(InOutputFolder(context, "qtrov.dat"), index);
    } catch (...) {
    }
}

void qtNewPatIndexRecord(const std::string& indexFile, std::int32_t index) {
    try {
        // The blank takes the place of a sign: 5 is written as " 5", -5 as "-5".
        AppendTextLine(indexFile, 0, (index >= 0 ? " " : "") + std::to_string(index));
    } catch (...) {
    }
}

}  // namespace trov::app
