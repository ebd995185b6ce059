#pragma once
// Text-file helpers of imports and runs: finding a file in a folder tree, counting lines and
// cleaning a text file down to plain ASCII.

#include <string>

namespace trov::app {

// The first file whose extension (after its last ".") equals extension exactly, searched in
// the folder, then in each subfolder in turn; empty when there is none. A folder that cannot
// be read is reported in a message box and searched no further.
std::string FindFilesInTree(const std::string& folder, const std::string& extension);

// The number of lines of a text file (a last line without line end counts); -1 when the file
// cannot be read or holds more than 32767 lines.
int CountFileLines(const std::string& path);

// Copies a text file keeping only the characters 9 to 127 (tabs, line ends and plain ASCII).
// False when the destination cannot be created; a later failure ends the copy quietly.
bool CopyTextFileAscii(const std::string& source, const std::string& destination);

}  // namespace trov::app
