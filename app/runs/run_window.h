#pragma once
// RunWindow: the run window (multiDB) as the stages of a run use it. The window shows a
// run's progress: a status text, the name of the file at hand, a progress bar, a log box, the
// list of a data folder's files, the pattern just loaded; it shows the busy pointer and lets
// pending events through where a stage says so. The Qt window implements it; tests use
// RecordingRunWindow. Stages call it only from the thread that runs them.

#include <cstdint>
#include <string>

#include "app/runs/folder_listing.h"
#include "app/runs/run_file_list.h"

namespace trov::app {

class Pattern;

class RunWindow {
public:
    virtual ~RunWindow();

    // lblStatus.
    virtual void SetStatus(const std::string& text) = 0;
    // lblFilename.
    virtual void SetFileCaption(const std::string& text) = 0;
    // RichTextBox1: the text inserted at the caret, where it starts a new line.
    virtual void AppendLog(const std::string& text) = 0;
    // pbProgress.
    virtual void SetProgressRange(std::int32_t minimum, std::int32_t maximum) = 0;
    virtual void SetProgressValue(std::int32_t value) = 0;
    virtual void SetProgressVisible(bool visible) = 0;
    // The progress pattern view: opened once per run (a second opening replaces the first);
    // shows one pattern at a time, captioned by its file name or else by the number.
    virtual void CreateProgressPatternWindow() = 0;
    virtual void ShowProgressPattern(const Pattern& pattern, std::int32_t number) = 0;
    // Saves the view as it is now as a JPEG picture; false when no picture was written. A
    // window may take the picture now and write the file on another thread: every file is
    // there once FinishProgressPictures has returned.
    virtual bool SaveProgressPatternPicture(const std::string& jpegPath) = 0;
    virtual void FinishProgressPictures() {}
    // The busy pointer while a stage waits or works without yielding.
    virtual void SetBusyPointer(bool busy) = 0;
    // Pending window events are processed once.
    virtual void Yield() = 0;
    // Opens a new log window on the file without waiting for it; false when the file
    // cannot be shown.
    virtual bool ShowLogWindow(const std::string& path) = 0;

    // The file list (ListView1) and its procedures; the window draws FileList() after each
    // change (FileListChanged).
    void setupFileListColumns();
    void clearFileList();
    void addFileToList(const FolderFile& file);
    // Column is 1-based; 1 sorts by date.
    void sortFileList(std::int16_t column);
    // The name at the position (1-based); empty outside the list.
    std::string fileNameAt(int position) const;
    const RunFileList& FileList() const { return fileList_; }

protected:
    virtual void FileListChanged() {}

private:
    RunFileList fileList_;
};

}  // namespace trov::app
