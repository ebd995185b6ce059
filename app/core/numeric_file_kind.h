#pragma once
// What a file of numbers chosen for a run reads as: a correlation matrix or a table of raw
// values. Run On... offers it so in the numeric data options, and a refusal of it as the one
// names the other choice.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// The whole file; none when it cannot be read.
std::optional<std::string> WholeFileText(const std::string& path);

// A matrix or table file's text as an editor shows its lines: without a UTF-8 byte-order mark,
// and with line feeds where its lines end in CR alone (an old Mac editor's).
std::string EditorLinesText(std::string_view all);

// What a text laid out as a square matrix of numbers holds. Its layouts: numbers alone, as many
// lines as numbers on each (parted at blanks, tabs and commas, as the cluster programs part
// them); or labelled, as R's write.table and pandas' to_csv save one parted by tabs (or blanks):
// a first line of the objects' names (after an empty or named corner cell, or without one), then
// for each object its name and its row of numbers, the names down the first column those of the
// first line in their order. A name in double quotes (as R writes one) is its text without them.
// A similarity matrix has 1 on its diagonal and is symmetric; a distance matrix has 0 on its
// diagonal (give or take 1e-6, as numpy's 1 - corrcoef(x) leaves it) and no value below 0. Two
// objects at least.
struct SquareMatrixReading {
    enum class Kind {
        None,           // no such matrix: a table, or a matrix of the program's own layout
        Similarity,     // 1 on the diagonal, symmetric
        Distance,       // 0 on the diagonal, symmetric
        NotSymmetric,   // a matrix of 1 (or, labelled, 0) on its diagonal whose cells break the symmetry
        OtherDiagonal,  // given as a matrix: neither 1 nor 0 throughout its diagonal (a covariance matrix)
    };
    Kind kind = Kind::None;
    std::size_t objects = 0;
    // The objects' names as the file gives them; empty for numbers alone.
    std::vector<std::string> labels;
    // Each object's row of numbers as written, for a labelled matrix (empty for numbers alone).
    std::vector<std::vector<std::string>> rows;
    // NotSymmetric, and OtherDiagonal when it is not symmetric: the first two cells that differ, as a
    // message names them ("line 3, column 2 holds 0.85 where line 2, column 3 holds 0.58").
    std::string firstBreak;
    // OtherDiagonal: its first cell on the diagonal that is not 1, as a message names it ("36.3 on
    // its diagonal (line 1, column 1)").
    std::string firstOffOne;
    // Cells too small in size for single precision (not 0, below about 1.4E-45), in which the cluster
    // programs keep each value and which they cannot read: how many, and the first as a message
    // names it ("line 2, column 5 holds 8.1e-60"). They go to the cluster programs as 0.
    std::size_t belowSingle = 0;
    std::string firstBelowSingle;
    // The first cell too large in size for single precision: its line and its text; line 0 when
    // none is.
    std::size_t aboveSingleLine = 0;
    std::string aboveSingle;
    // Kind::None: a square of numbers alone whose one cell that is no number is its first ("1.O"),
    // which read as a corner cell would make the numbers beside and below it names; the cell as
    // written, on line mistypedFirstLine.
    std::string mistypedFirst;
    std::size_t mistypedFirstLine = 0;
    // Kind::None: a square matrix whose cells are numbers but for values left out ("NA", as R's
    // cor() gives for a column with a missing value): the first, as a message names it ("line 3,
    // column 2 holds NA").
    std::string firstMissing;
    // The diagonal holds 0 (NotSymmetric: a distance matrix whose cells break the symmetry).
    bool zeroDiagonal = false;
    // The names are those of numpy's "# " header line over numbers alone.
    bool namesInComment = false;
};
// givenAsMatrix: the text is given as a correlation matrix (a control file's ".txt", Run On...'s
// "Correlation Matrix"), so that numbers alone and a labelled matrix are judged whatever they hold:
// one of 1 on its diagonal that breaks the symmetry is NotSymmetric whatever the size of its
// values, and one whose diagonal holds neither 1 nor 0 throughout is OtherDiagonal; a first line
// of numbers that could be correlations after a first cell that is no number names no objects
// (numbers alone with their first value mistyped cannot be told from it). Otherwise a square of
// numbers is a matrix only when it reads as one beyond doubt, as a table may be laid out so: a
// first cell that is no number over numbers that read with 1 in its place as a matrix is a
// mistyped first value there too, and numbers alone of 1 or 0 on the diagonal that break the
// symmetry in one pair of cells alone are a matrix with a slip. Lines of comments as numpy's savetxt
// writes them ("# " before them) before and after the numbers are no rows: the last before them
// names the objects when it holds a name for each.
SquareMatrixReading ReadSquareMatrix(std::string_view text, bool givenAsMatrix = false);
// The same of a file; Kind::None when it cannot be read.
SquareMatrixReading FileSquareMatrix(const std::string& path, bool givenAsMatrix = false);

// Whether a file refused as a correlation matrix (read as given as one) may be a table of raw
// values, so that its refusal names the choice for a table: it reads as no matrix, or as a square
// of numbers that is neither symmetric nor of 1 on its diagonal.
bool MayBeRawTable(const SquareMatrixReading& givenAsMatrix);

// What follows "line N holds \"CELL\", which is not a number." in a refusal of a matrix of
// numbers alone whose first value is mistyped (SquareMatrixReading::mistypedFirst).
std::string MistypedFirstValueText();

// What the file holds, as a refusal says it after the file's name ("is a distance matrix of 11
// objects ..."), for a reading of kind Distance, NotSymmetric or OtherDiagonal; empty for the others.
std::string MatrixKindFault(const SquareMatrixReading& reading);

// Writes a labelled matrix, or one holding cells too small for single precision, as the cluster
// programs read one, numbers alone (those cells as 0), into matrix, and its names one a line into
// labels in the form the cluster programs take (one word, no two alike): the names that form
// alters are kept as given beside it ("labels_as_given.dat"). False when a file cannot be written.
bool WriteMatrixAsClusterProgramsRead(const SquareMatrixReading& reading, const std::string& matrix,
                                      const std::string& labels);

// Whether the text reads as a correlation matrix: a similarity matrix (ReadSquareMatrix),
// labelled or not.
bool ReadsAsCorrelationMatrix(std::string_view text);
// The same of a file; false when it cannot be read.
bool FileReadsAsCorrelationMatrix(const std::string& path);

// Whether the text is laid out as a square matrix, whatever its cells hold: as many lines that
// hold cells as each of them holds cells, parted as the cluster programs part them or, for
// numbers written with decimal commas, at blanks, tabs and semicolons alone.
bool LaidOutAsSquareMatrix(std::string_view text);

// The sentence a refusal of the file as a correlation matrix ends with: the choice for a table.
std::string TableChoiceAdvice(const std::string& file);
// The sentence a refusal of the file as a table ends with when it is laid out as a square
// matrix or reads as a similarity matrix: the choice for a matrix. Empty when it is not so laid
// out, holds distances or breaks the symmetry, or cannot be read.
std::string MatrixChoiceAdvice(const std::string& file);

}  // namespace trov::app
