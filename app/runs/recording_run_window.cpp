/*
 * Turns the calls a run makes on its window into plain data. A call usually updates the field for
 * its latest state or the list for its kind, then adds a line to the shared events list, which
 * keeps the order across kinds. Two methods also touch the disk: the picture is written as a small
 * file, and a log window counts as shown when its file can be opened.
 */
#include "app/runs/recording_run_window.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/core/helpers.h"
#include "app/core/pattern.h"

namespace trov::app {

void RecordingRunWindow::SetStatus(const std::string& text) {
    statuses.push_back(text);
    events.push_back("Status: " + text);
}

void RecordingRunWindow::SetFileCaption(const std::string& text) {
    fileCaptions.push_back(text);
    events.push_back("FileCaption: " + text);
}

void RecordingRunWindow::AppendLog(const std::string& text) {
    logLines.push_back(text);
    events.push_back("Log: " + text);
}

void RecordingRunWindow::SetProgressRange(std::int32_t minimum, std::int32_t maximum) {
    progressMinimum = minimum;
    progressMaximum = maximum;
    events.push_back("ProgressRange: " + std::to_string(minimum) + " " + std::to_string(maximum));
}

void RecordingRunWindow::SetProgressValue(std::int32_t value) {
    progressValue = value;
    progressValues.push_back(value);
    events.push_back("Progress: " + std::to_string(value));
}

void RecordingRunWindow::SetProgressVisible(bool visible) {
    progressVisible = visible;
    events.push_back(std::string("ProgressVisible: ") + (visible ? "1" : "0"));
}

void RecordingRunWindow::CreateProgressPatternWindow() {
    ++progressPatternWindows;
    events.push_back("ProgressPatternWindow");
}

void RecordingRunWindow::ShowProgressPattern(const Pattern& pattern, std::int32_t number) {
    std::string caption = GetFileNamePart(pattern.fileName());
    if (caption.empty()) caption = std::to_string(number);
    shownPatterns.push_back({caption, number});
    events.push_back("Pattern: " + caption);
}

bool RecordingRunWindow::SaveProgressPatternPicture(const std::string& jpegPath) {
    std::ofstream out(jpegPath, std::ios::binary | std::ios::trunc);
    out << "picture";
    out.close();
    // Buffered text may reach the disk only on closing, so the check comes after close(). A failed
    // save leaves no trace in pictures or events.
    if (out.fail()) return false;
    pictures.push_back(jpegPath);
    events.push_back("Picture: " + jpegPath);
    return true;
}

void RecordingRunWindow::SetBusyPointer(bool on) {
    busy = on;
    busyChanges.push_back(on);
    events.push_back(std::string("Busy: ") + (on ? "1" : "0"));
}

void RecordingRunWindow::Yield() {
    ++yields;
    events.push_back("Yield");
}

bool RecordingRunWindow::ShowLogWindow(const std::string& path) {
    // Recorded before the file is looked at, so a request that fails is listed too.
    logWindows.push_back(path);
    events.push_back("LogWindow: " + path);
    std::error_code ec;
    // A directory can open as a stream on some systems, so it is ruled out first.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// Counted without a line in events, so tests of sequence do not see it.
void RecordingRunWindow::FileListChanged() { ++fileListChanges; }

}  // namespace trov::app
