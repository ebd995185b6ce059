#pragma once
// The text of a "correlations.txt" as the cluster programs read it, shared by the match-alls
// and the structure comparison.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app {

// Per row one blank, then each value in general format with "." and a tab; one last line
// holding a blank; CR LF line ends. `matrix` holds n × n values row by row.
std::string CorrelationMatrixText(const std::vector<float>& matrix, std::int32_t n);

}  // namespace trov::app
