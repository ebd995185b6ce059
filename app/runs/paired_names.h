#pragma once
// The sets of a run are paired sample by sample. Sets whose samples are named say themselves which
// sample of one goes with which of another, whatever order a file manager or a spreadsheet left
// them in: where every name of one set names one sample of the other, the samples are paired by
// their names; where the names that do name a sample each name the one at their own place, by
// their places.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trov::app {

// What the samples of each side are called in the lines of a pairing: the set whose names are
// judged ("row") and the set they are paired with ("file").
struct PairedNouns {
    std::string entry = "row";
    std::string named = "file";
    // The named set's names, and the rows' names, are file names: whatever follows the last dot of
    // one is its extension.
    bool namedAreFileNames = true;
    bool rowsAreFileNames = false;
};

struct NamePairing {
    // Every row names one file, and every file is named by one row: rowOf holds, for each file
    // in its set's order, the row (0-based) that names it.
    bool byName = false;
    std::vector<std::size_t> rowOf;
    // Set when some row names a file other than the one at its place while not every row names
    // one file of its own (the run is to stop): a line for each row that does not name one file
    // of its own, then for each file no row names (`row 4 "s11.raw" names no file`, `no row names
    // s10.raw`). Empty otherwise.
    std::vector<std::string> faults;
    // The first row (0-based) that names a file other than the one at its place, and that file:
    // where the rows are neither paired by name nor by place, the names say so.
    std::optional<std::pair<std::size_t, std::size_t>> elsewhere;
    // The rows that name any file.
    std::size_t naming = 0;
};

// A row names a file when its name, blanks around it dropped, is the file's name; else when the
// file's name without its extension is the row's name, or the row's name without its own is the
// file's name; else when both are without their extensions ("s1.raw" names "s1.xy"). At each of
// these steps a name written exactly so goes before one alike but for case, and the first step at
// which a row names any file gives the files it names ("a.raw" names the file "a.raw" beside
// "a.raw.xy"; "A.xy" names "A.xy" beside "a.xy"). What follows the last dot of a file name is its
// extension; the extension of a table's row is a word of at most six letters and digits with a
// letter in it ("1.5" has none). A name that names no file so is compared with the files'
// names in the one-word form the cluster programs take ("a b.raw" as "a_b.raw"). A name that
// still names no file and is a path ("D:\XRD\s1.raw", "/data/xrd/s1.raw") names the files the
// last part of the path names.
// The rows are paired by name when every row names one file of its own; by their places (no
// faults) when each row that names any file names the one at its place, or several among them
// that one; otherwise the run is to stop (faults).
NamePairing PairRowsByName(const std::vector<std::string>& files, const std::vector<std::string>& rows,
                           const PairedNouns& nouns = {});

// What the messages of a run's pairing begin with.
inline constexpr std::string_view kPairedBySample = "The data sets of a run are paired sample by sample";

// A set of a run as its samples are paired: its title ("data set 2 (Numeric)"), what its samples
// are ("file", "record", "row", "object"), their names in its order (none where they carry none),
// whether they can be put in another order (a table's rows can, a folder's files cannot), whether
// its names are file names, and whether the user chose to pair it by places when told that its
// names differ from those of another set.
struct PairedSet {
    std::string title;
    std::string entry;
    std::vector<std::string> names;
    bool reorderable = false;
    bool fileNames = false;
    bool placesChosen = false;
};

// How the sets of a run are paired: the sets are paired with one whose order stays, the first
// named set that cannot be reordered, else the first named set. stop: the names send samples
// elsewhere than their places without pairing every one (or would reorder a set that cannot be),
// unless the user chose places for the set; text then says which and how to go on. Otherwise log
// holds a line for each set saying how it was paired (by name, or by place with its first pairs),
// and reorder, for each set whose samples are to be put in the order of the names (its index in
// sets), the sample that comes k-th.
struct SetsPairing {
    bool stop = false;
    std::string text;
    std::vector<std::string> log;
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> reorder;
};
SetsPairing PairSets(const std::vector<PairedSet>& sets);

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
