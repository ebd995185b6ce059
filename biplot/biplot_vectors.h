#pragma once
// The computation behind the library's exports, on a matrix in double precision.

#include <Eigen/Core>

#include <string>
#include <vector>

namespace biplot {

// Markers of the data matrix x (rows x cols, cols >= 3) into markers (3 (rows + cols) values);
// false when the decomposition fails or gives no finite values.
bool BiplotMarkers(Eigen::MatrixXd x, double alpha, bool scale, float* markers);

// The whitespace-separated tokens of a file; false when it cannot be read.
bool ReadTokens(const std::string& fileName, std::vector<std::string>& tokens);

// "% .3f" and "%.2f" of the plot file, with "." whatever the locale.
std::string Coordinate(float value);
std::string Alpha(float value);

}  // namespace biplot
