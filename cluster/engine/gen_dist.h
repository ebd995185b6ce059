#pragma once
// A data matrix ("generate_matrix.dat") turned into the similarity matrix of its rows: every
// column scaled by its range, a weighted Minkowski distance between every two rows, and
// 1 - distance written as "correlations.txt"; the row labels go to "labels.dat". The reading,
// the distances and the matrix writer serve the fragment cluster program too, which places
// rows of its own ahead of the file's and keeps a larger capacity.

#include <string>
#include <string_view>
#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Rows of a data matrix as the distances take them.
struct DataMatrix {
    int rows = 0;  // every row, the ones placed ahead of the file's included
    int columns = 0;
    std::vector<float> values;  // row r (from 0) at values[r * columns]
    std::vector<std::string> labels;  // one per row, empty without labels
    bool labelsPresent = false;
    float lambda = 2.0f;  // a value below 1 read from the file is taken as 2
    bool equalWeights = true;
    std::vector<double> weights;  // per column, adding up to 1
};

// How a program reads its data matrix.
struct DataMatrixLayout {
    int capacity = kCapacity;
    std::string_view messageTitle = "ZenTROV Error";
    // Lines between the weights and the first data row (a query line and a header row).
    int skippedLines = 0;
};

// Counts the columns and the data rows of the data matrix open on unit 40 and rewinds it.
// Without labels every item of the first data line is a column.
void NO_ROWS_COLS(EngineState& e, int& columns, int& rows, int& status, int skippedLines = 0);
// Reads unit 40 and writes unit 21 (rewound) and "labels.dat"; n := the number of data rows.
// Does nothing but count while DataMatrixMode is off. Status 1, with a message box and an
// error-log line, when the data matrix has more rows or columns than the capacity or cannot
// be read.
void GEN_DIST(EngineState& e, RealMatrix& matrix, RealMatrix& work, int& n, int& status);

// The header, weights and rows of the data matrix on unit 40 after the rows already in m
// (fileRows rows of columns values, as NO_ROWS_COLS counted them). Refuses, with the message
// and error-log line, more rows (those ahead included) or columns than the capacity, and a
// file that cannot be read or whose weights add up to 0: status 1, m unchanged but for the
// header values.
void READ_DATA_MATRIX(EngineState& e, const DataMatrixLayout& layout, int fileRows, int columns, DataMatrix& m,
                      int& status);
// 1 - the weighted Minkowski distance of every two rows over the range-scaled columns into
// the leading rows x rows block of similarities (1 on the diagonal); a column whose values do
// not vary (trov::ColumnVaries, in any units) adds nothing. Gives those columns, from 1. Each
// pair is computed once, rows spread over threads; the two usual exponents need no power
// function.
std::vector<int> MinkowskiSimilarities(const DataMatrix& m, RealMatrix& similarities);
// The run log's line naming the columns left out; empty when none was.
std::string LeftOutColumnsLine(const std::vector<int>& columns);
// A data matrix of two rows or more none of whose columns varies: every row alike, nothing to
// cluster. The message and the error-log line that refuse it.
inline constexpr std::string_view kNoColumnVariesMessage = "No column of the data matrix varies";
inline constexpr std::string_view kNoColumnVariesError =
    "ERROR: No column of the data matrix varies from row to row, so the rows cannot be told apart";
// Whether the matrix is one to refuse so.
bool NoColumnVaries(const DataMatrix& m, const std::vector<int>& leftOut);
// The leading n x n block as "correlations.txt" on unit 21: F6.3 and a blank per value;
// the file ends there and is rewound.
void WRITE_SIMILARITY_MATRIX(EngineState& e, const RealMatrix& matrix, int n);

}  // namespace trovclus
