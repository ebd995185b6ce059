#pragma once
// The log window of a run: a new frmLogFile on a run log or error log, shown without
// waiting for it. The run window's ShowLogWindow opens it.

#include <string>

namespace trov::app {

class frmLogFile;

// A new log window showing the file, deleted when the user closes it; null (and no window)
// when the file cannot be read.
frmLogFile* ShowLogFileWindow(const std::string& path);

}  // namespace trov::app
