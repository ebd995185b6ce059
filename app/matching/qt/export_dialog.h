#pragma once
// The save dialog of the companion windows' exports, asked through the prompter: a cancelled
// dialog or a file that cannot be written ends with "Sorry, the file could not be successfully
// exported.", a name without one of the accepted endings (case counts) with "Sorry, that file
// format is unsupported." and nothing written.

#include <functional>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace trov::app {

// The request with the exports' flags: overwrite prompt, existing folders only.
FileDialogRequest ExportRequest(const std::string& filter, int filterIndex);

// True when the file was written; text gets the filter entry the user ended on (1-based).
bool ExportThroughDialog(const FileDialogRequest& request, const std::vector<std::string>& endings,
                         const std::function<std::string(int filterIndex)>& text);

}  // namespace trov::app
