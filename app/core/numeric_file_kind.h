#pragma once
// What a file of numbers chosen for a run reads as: a correlation matrix or a table of raw
// values. Run On... offers it so in the numeric data options, and a refusal of it as the one
// names the other choice.

#include <optional>
#include <string>
#include <string_view>

namespace trov::app {

// The whole file; none when it cannot be read.
std::optional<std::string> WholeFileText(const std::string& path);

// A matrix or table file's text as an editor shows its lines: without a UTF-8 byte-order mark,
// and with line feeds where its lines end in CR alone (an old Mac editor's).
std::string EditorLinesText(std::string_view all);

// Whether the text reads as a correlation matrix: as many lines that hold values as each of them
// holds values (parted at blanks, tabs and commas, as the cluster programs part them), every
// value a number, and 1 on the diagonal. Two objects at least.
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
// matrix: the choice for a matrix. Empty when it is not so laid out, or cannot be read.
std::string MatrixChoiceAdvice(const std::string& file);

}  // namespace trov::app
