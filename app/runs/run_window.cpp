/*
 * Passes each file list change to the list object and then calls FileListChanged, in that order,
 * so that a derived window draws the entries as they now stand.
 */
#include "app/runs/run_window.h"

namespace trov::app {

RunWindow::~RunWindow() = default;

void RunWindow::setupFileListColumns() {
    fileList_.SetupColumns();
    FileListChanged();
}

void RunWindow::clearFileList() {
    fileList_.Clear();
    FileListChanged();
}

void RunWindow::addFileToList(const FolderFile& file) {
    fileList_.Add(file);
    FileListChanged();
}

void RunWindow::sortFileList(std::int16_t column) {
    fileList_.Sort(column);
    FileListChanged();
}

std::string RunWindow::fileNameAt(int position) const { return fileList_.NameAt(position); }

}  // namespace trov::app
