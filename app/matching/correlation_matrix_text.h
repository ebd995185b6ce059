#pragma once
// The text of a "correlations.txt" as the cluster programs read it, shared by the match-alls
// and the structure comparison.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trov::app {

// Per row one blank, then each value in general format with "." and a tab; one last line
// holding a blank; CR LF line ends. `matrix` holds n × n values row by row. Bands of rows are
// formatted on up to `threads` threads (0: every hardware thread); the text is the same for any
// number.
std::string CorrelationMatrixText(const std::vector<float>& matrix, std::int32_t n, std::int32_t threads = 0);

// The same text as the file's new content, written without gathering it in one piece (a
// ReplacementFile: a failed write leaves the file as it was); 0 or the C library's error number.
int WriteCorrelationMatrixFile(const std::filesystem::path& path, const std::vector<float>& matrix, std::int32_t n,
                               std::int32_t threads = 0);

// Writes SingleText(value, '.') at out, which has room for 32 characters, and returns the end.
char* WriteSingleText(char* out, float value);

}  // namespace trov::app
