#pragma once
// The data of the results grid: the comparison matrix "correlations.txt" read once into one
// float array (no object per cell; 4000 x 4000 patterns is 64 MB) and the pattern labels
// that title its rows and columns.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

class CorrelationMatrix {
public:
    // Reads the matrix: one row per non-empty line, values separated by blanks, tabs or commas,
    // "." as decimal separator. A missing or unreadable file gives an empty matrix; a short
    // row is padded with 0 to the widest row. A square of more than maxCells cells (by its
    // count of rows) throws std::bad_alloc before its values are read.
    static CorrelationMatrix Read(const std::filesystem::path& file, std::size_t maxCells = SIZE_MAX);
    // A square matrix of n x n values read elsewhere (row-major).
    static CorrelationMatrix FromValues(int n, std::vector<float> values);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool empty() const { return rows_ == 0; }
    // Cell of row r and column c, from 0.
    float at(int r, int c) const { return values_[static_cast<std::size_t>(r) * cols_ + c]; }

private:
    int rows_ = 0, cols_ = 0;
    std::vector<float> values_;
};

// A matrix cell's value as the cluster programs read it (an exponent may be marked by E or D);
// 0 for an item they cannot read.
float MatrixCellValue(std::string_view item);

// How reading a square matrix of a known size ended.
enum class MatrixReadStatus { Ok, Missing, Short };

// Reads n x n values in row order from the file as one stream of numbers (blanks, tabs, commas
// and line ends separate them, so lines need not be rows); further values are ignored. Missing
// when the file cannot be read, Short when it holds fewer than n x n values (out is then left
// empty). More than maxCells cells throw std::bad_alloc before any value is read.
MatrixReadStatus ReadSquareMatrix(const std::filesystem::path& file, int n, CorrelationMatrix& out,
                                  std::size_t maxCells = SIZE_MAX);

// The number of non-empty lines of a matrix file (its patterns); 0 when it cannot be read.
int CountMatrixRows(const std::filesystem::path& file);

// The results grid's column widths in twips: the name column, the n pattern columns and the
// hidden last one (0). Each first takes the grid's width shared out by n, halves to even; the
// column of each row added, and the name column once all n rows are in, then take 1300.
std::vector<int> ResultsGridWidths(int gridWidth, int n, int rowsAdded);

// A cell's text as the grid draws it: Fixed3 "0.000"; General the shortest form of at most
// seven significant digits with the regional decimal separator ("0.5", "0,5").
enum class GridNumberForm { Fixed3, General };
std::string FormatGridValue(float value, GridNumberForm form = GridNumberForm::Fixed3);

// The grid's titles: the labels of "labels.dat", else "labels_old.dat", else the numbers
// 1 to count; a label list shorter than count is completed with numbers.
std::vector<std::string> GridLabels(const std::filesystem::path& folder, int count);

}  // namespace trov::app
