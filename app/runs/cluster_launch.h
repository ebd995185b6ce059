#pragma once
// The files of a run that the cluster programs read besides the correlation matrices:
// "generate_matrix.dat", the data matrix of a numeric data set.

#include <string>

namespace trov::app {

// Writes folder/"generate_matrix.dat" anew: the settings DBThaveLabels, DBTlambdaValue and
// DBTusingWeights, one per line as decimal text with "." whatever the locale, then every
// line of the source file unchanged; lines end in CR LF. The file is replaced only when
// complete. False when the source cannot be read or the file cannot be written.
bool writeDataMatrixFile(const std::string& sourceFile, const std::string& folder);

}  // namespace trov::app
