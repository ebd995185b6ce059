#pragma once
// Messages and run logs of the fragment routines (the module GLOBAL). A routine that fails shows
// its message in the library's box and, when its log is open, writes the same text there first;
// a routine that wants consent asks through a warning box with OK and Cancel.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/list_directed.h"

namespace trov::fragment {

// Unit numbers on which the routines open their logs.
inline constexpr int kRunLogUnit = 39;
inline constexpr int kPreprocessingLogUnit = 49;

// A run log in place of a unit number: unit -1 when no log is open, 0 for the process's standard
// error, otherwise the number the log was opened on. Lines go to the file at once; a line for a
// closed log is dropped and a failed write is ignored.
class LogUnit {
public:
    LogUnit() = default;
    static LogUnit StandardError();
    LogUnit(LogUnit&& other) noexcept;
    LogUnit& operator=(LogUnit&& other) noexcept;
    LogUnit(const LogUnit&) = delete;
    LogUnit& operator=(const LogUnit&) = delete;
    ~LogUnit() { Close(); }

    int unit() const { return unit_; }
    bool IsOpen() const { return unit_ >= 0; }
    // Opens the file for appending as that unit (created when missing, never truncated);
    // false, and the log closed, when it cannot be opened.
    bool Open(int unit, const std::filesystem::path& file);
    void Close();

    // One line as it is; a free-format line of one text.
    void WriteLine(std::string_view line);
    void WriteFree(std::string_view text) { WriteLine(FreeLine().Text(text).str()); }

private:
    int unit_ = -1;
    std::FILE* file_ = nullptr;
};

// The local time as "yyyy-mm-dd hh:mm:ss.sss" (23 characters).
std::string LogTimeStamp();

// Opens the file as UNIT's log (on unitNumber) and writes an empty line and the time stamp; the unit,
// or -1 after the box "Error open/seek LOG file".
int OPEN_LOG(LogUnit& UNIT, std::string_view file, int unitNumber = kRunLogUnit);
// Logs and shows MSG (error icon, OK); a blank MSG does nothing.
void SHOW_ERROR(std::string_view MSG, LogUnit& UNIT);
// Logs MSG and asks with a warning box (OK and Cancel): 0 for OK or a blank MSG, 1 otherwise.
int SHOW_WARN_OKCANCLE(std::string_view MSG, LogUnit& UNIT);
// Writes the empty line and the time stamp; gives the unit.
int CALL_DATE_TIME(LogUnit& UNIT);

}  // namespace trov::fragment
