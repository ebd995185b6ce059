/*
 * Writes log lines and shows messages in boxes. The unit number and the file handle together
 * decide where a line goes: below 0 nowhere, with a handle to that file, otherwise to standard
 * error. The message routines hand their text to the log before the box opens, and ignore blank
 * text.
 */
#include "fragment/messages.h"

#include <chrono>
#include <ctime>

#include "fragment/fixed_text.h"
#include "fragment/frame.h"

namespace trov::fragment {

LogUnit LogUnit::StandardError() {
    LogUnit log;
    log.unit_ = 0;
    return log;
}

LogUnit::LogUnit(LogUnit&& other) noexcept : unit_(other.unit_), file_(other.file_) {
    // The source gives up the handle; otherwise both objects would close the same file.
    other.unit_ = -1;
    other.file_ = nullptr;
}

LogUnit& LogUnit::operator=(LogUnit&& other) noexcept {
    if (this != &other) {
        Close();
        unit_ = other.unit_;
        file_ = other.file_;
        other.unit_ = -1;
        other.file_ = nullptr;
    }
    return *this;
}

bool LogUnit::Open(int unit, const std::filesystem::path& file) {
    Close();
    std::error_code ec;
    if (unit < 0 || file.empty() || std::filesystem::is_directory(file, ec)) return false;
    // Appends, so earlier runs stay in the log. The unit number is set only after this succeeds.
    file_ = std::fopen(file.c_str(), "ab");
    if (!file_) return false;
    unit_ = unit;
    return true;
}

void LogUnit::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    unit_ = -1;
}

void LogUnit::WriteLine(std::string_view line) {
    if (unit_ < 0) return;
    std::FILE* out = file_ ? file_ : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    // Flushed line by line, so what was logged survives if the process then ends abruptly.
    std::fflush(out);
}

std::string LogTimeStamp() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part within the second: 1500 ms gives 500. A clock before 1970 can give a negative rest,
    // printed as 0.
    const long long millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis < 0 ? 0 : millis);
    return text;
}

int OPEN_LOG(LogUnit& UNIT, std::string_view file, int unitNumber) {
    if (!UNIT.Open(unitNumber, std::filesystem::path(std::string(TrimRight(file))))) {
        // The requested log did not open, so the error goes out with a separate unit that has no
        // file.
        LogUnit none;
        SHOW_ERROR("Error open/seek LOG file", none);
        return -1;
    }
    return CALL_DATE_TIME(UNIT);
}

void SHOW_ERROR(std::string_view MSG, LogUnit& UNIT) {
    const std::string_view text = TrimRight(MSG);
    if (text.empty()) return;
    UNIT.WriteFree(text);
    ShowMessageBox(text, 0, 0);
}

int SHOW_WARN_OKCANCLE(std::string_view MSG, LogUnit& UNIT) {
    const std::string_view text = TrimRight(MSG);
    if (text.empty()) return 0;
    UNIT.WriteFree(text);
    // OK gives 0 and any other answer 1; blank text above counts as OK without asking.
    return ShowMessageBox(text, 1, 1) == kBoxOK ? 0 : 1;
}

int CALL_DATE_TIME(LogUnit& UNIT) {
    UNIT.WriteLine("");
    UNIT.WriteLine(LogTimeStamp());
    return UNIT.unit();
}

}  // namespace trov::fragment
