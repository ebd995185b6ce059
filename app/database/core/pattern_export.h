#pragma once
// Export of the database window's selected pattern to a file of the user's choice: a two-column
// text file or a pattern file, chosen by the extension of the name.

#include "app/core/pattern.h"

namespace trov::app {

constexpr const char* kExportFilter = "Text Files (*.txt)|*.txt|Pattern Files (*.pat)|*.pat";

// Asks for the file through the prompter (in the folder of the last export, proposing the
// pattern's file name) and writes it. Nothing happens without a pattern, for a restricted user
// of the submission edition, or when the dialog is cancelled; otherwise the folder of the chosen
// name becomes the setting lastExportPath, also after an unsupported name or a failed write.
void ExportPattern(const Pattern* pattern, bool restrictedUser);

}  // namespace trov::app
