#pragma once
// A RunWindow without a screen that keeps what the stages showed, for tests: the texts in
// order, the progress bar's state, the patterns shown, the log windows asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "app/runs/run_window.h"

namespace trov::app {

class RecordingRunWindow : public RunWindow {
public:
    struct ShownPattern {
        std::string caption;  // the file name part, or the number when the pattern has none
        std::int32_t number;
    };

    void SetStatus(const std::string& text) override;
    void SetFileCaption(const std::string& text) override;
    void AppendLog(const std::string& text) override;
    void SetProgressRange(std::int32_t minimum, std::int32_t maximum) override;
    void SetProgressValue(std::int32_t value) override;
    void SetProgressVisible(bool visible) override;
    void CreateProgressPatternWindow() override;
    void ShowProgressPattern(const Pattern& pattern, std::int32_t number) override;
    // Writes a small file standing for the picture.
    bool SaveProgressPatternPicture(const std::string& jpegPath) override;
    void SetBusyPointer(bool busy) override;
    void Yield() override;
    // Records the path; succeeds when the file can be read.
    bool ShowLogWindow(const std::string& path) override;

    std::vector<std::string> statuses;
    std::vector<std::string> fileCaptions;
    std::vector<std::string> logLines;
    std::int32_t progressMinimum = 0;
    std::int32_t progressMaximum = 100;
    std::int32_t progressValue = 0;
    bool progressVisible = true;
    std::vector<std::int32_t> progressValues;
    int progressPatternWindows = 0;
    std::vector<ShownPattern> shownPatterns;
    std::vector<std::string> pictures;
    bool busy = false;
    std::vector<bool> busyChanges;
    int yields = 0;
    std::vector<std::string> logWindows;
    int fileListChanges = 0;
    // Every call in order, as "Name: value", for tests of sequence.
    std::vector<std::string> events;

protected:
    void FileListChanged() override;
};

}  // namespace trov::app
