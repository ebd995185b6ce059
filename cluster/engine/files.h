#pragma once
// The file set of a result folder on its fixed handles, the run log and the error log with
// their footers, and the removal of what earlier runs left behind.

#include <ctime>
#include <filesystem>
#include <string>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Whether a file (or folder) of that name exists; an unreadable place counts as absent.
bool Exists(const std::filesystem::path& name);
// QualityControl := "qtrov.dat" exists in the current folder.
void RUNNING_QTROV(EngineState& e);
// Deletes the report pieces of an earlier run (not in a re-run).
void REMOVE_TMP(EngineState& e);
// REMOVE_TMP, then opens "errorlog.txt" for appending on handle 12.
void OPEN_ERRORLOG(EngineState& e);
// Opens the file set of one pass and counts the patterns into n; status 1 when the pass
// cannot go on (no correlation matrix, a failed data matrix or an unusable flags list).
void OPEN_FILES(EngineState& e, int& n, int& status);
// Closes the file set of the pass, keeping completed result files and deleting the others.
void CLOSE_FILES(EngineState& e);
// Footer of the run log (and of the error log when it was written); closes the run log.
void CLOSE_LOGFILE(EngineState& e);
// Closes the error log.
void ALL_DONE(EngineState& e);
void CLOSE_ERRORLOG(EngineState& e);
// Removes "fort.1" .. "fort.50": files of handles written without having been opened.
void TIDY_FORT_FILES(EngineState& e);
// The user's logon name (blank when longer than 20 characters) and the computer name, each
// as a 30-character text.
void WHO_IS_THIS(std::string& user, std::string& host);
// "hh:mm:ss and date: dd-Mon-yyyy" of a local time, as the footers write it.
std::string ClosingTimeText(const std::tm& local);

}  // namespace trovclus
