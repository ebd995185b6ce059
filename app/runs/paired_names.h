#pragma once
// The sets of a run are paired sample by sample. A table whose rows are named by the files of a
// folder set says itself which row goes with which file, whatever order a file manager or a
// spreadsheet left it in: such rows are paired with the files they name.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace trov::app {

struct NamePairing {
    // Every row names one file, and every file is named by one row: rowOf holds, for each file
    // in its set's order, the row (0-based) that names it.
    bool byName = false;
    std::vector<std::size_t> rowOf;
    // Rows that name a file where others do not, or that do not name one file of their own, then
    // the files no row names: a line for each (`row 4 "s11.raw" names no file`, `no row names
    // s10.raw`). Empty when no row names a file: the rows stay paired by their places.
    std::vector<std::string> faults;
};

// A row names a file when its name, blanks around it dropped, is the file's name with or without
// its extension, in any case; the whole name goes before the name without extension ("a.raw"
// names the file "a.raw" beside "a.raw.xy"). A name that names no file so is compared with the
// files' names in the one-word form the cluster programs take ("a b.raw" as "a_b.raw").
NamePairing PairRowsByName(const std::vector<std::string>& files, const std::vector<std::string>& rows);

// The rows of a set's data matrix ("generate_matrix.dat" as the preparation writes it): the last
// `rows` lines of the file that hold something, after its header values, weights and any names
// row. names: each row's name as the table gives it (the matrix holds a one-word form of a name
// with blanks; the names as given are kept beside it), empty when the rows carry no labels.
struct DataMatrixRows {
    std::vector<std::string> head;
    std::vector<std::string> rows;
    std::vector<std::string> names;
};
// False when the file cannot be read or holds fewer lines than the header values and the rows.
bool ReadDataMatrixRows(const std::filesystem::path& file, std::size_t rows, DataMatrixRows& out);

// Writes the data matrix again with its rows in the order of rowOf (rowOf[k]: the row that comes
// k-th). False when it cannot be written; the file is then as it was or not there.
bool WriteDataMatrixInOrder(const std::filesystem::path& file, const DataMatrixRows& matrix,
                            const std::vector<std::size_t>& rowOf);

}  // namespace trov::app
