#pragma once
// A data matrix ("generate_matrix.dat") turned into the similarity matrix of its rows: every
// column scaled by its range, a weighted Minkowski distance between every two rows, and
// 1 - distance written as "correlations.txt"; the row labels go to "labels.dat".

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Counts the columns and the data rows of the data matrix open on unit 40 and rewinds it.
// Without labels every item of the first data line is a column.
void NO_ROWS_COLS(EngineState& e, int& columns, int& rows, int& status);
// Reads unit 40 and writes unit 21 (rewound) and "labels.dat"; n := the number of data rows.
// Does nothing but count while DataMatrixMode is off. Status 1, with a message box and an
// error-log line, when the data matrix has more rows or columns than the capacity or cannot
// be read.
void GEN_DIST(EngineState& e, RealMatrix& matrix, RealMatrix& work, int& n, int& status);

}  // namespace trovclus
