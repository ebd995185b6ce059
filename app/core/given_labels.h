#pragma once
// Row and column names as a table gives them and as the cluster programs get them. Both cluster
// programs take a line apart at blanks, tabs and commas, so a name that holds one (or a control
// character) is handed over in a form without them ("Alpha sample 1" as "Alpha_sample_1"); the
// names as given are kept beside the data matrix, so that what shows the rows and the columns
// can show them as the table has them.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trov::app {

// The file beside "generate_matrix.dat" that holds the names as given of the rows whose names had
// to be altered: one line per name, the label "labels.dat" gets for it (the altered name, cut to
// the cluster programs' width), a tab, the name as given.
inline constexpr std::string_view kGivenLabelsFile = "labels_as_given.dat";

// The file beside it that holds, when a column's name had to be altered, every column's name in
// column order: the label the variables' results give the column, a tab, the name as given.
inline constexpr std::string_view kGivenColumnNamesFile = "column_names_as_given.dat";

// The name as the cluster programs read it as one item: blanks, tabs, commas and control
// characters (a carriage return, a vertical tab) become "_", and so does a quote that opens it
// (they would read it as the start of a quoted text).
std::string ClusterReadableLabel(std::string_view given);

// Whether the text holds a control character (a byte below the blank, or DEL).
bool HoldsControlCharacter(std::string_view text);

// The name as a line of text shows it: each control character as a blank.
std::string NameOnOneLine(std::string_view name);

// The width at which both cluster programs cut a row's label.
inline constexpr std::size_t kClusterLabelWidth = 24;

// The text cut to at most width bytes, without parting a character written in several bytes.
std::string CutToWidth(std::string_view text, std::size_t width);

// The suffix that numbers one of several names written alike, as alike CIF codes are numbered:
// "_01" to "_09", then "_10", "_100".
std::string NumberSuffix(unsigned number);

// Each row's name as the results show it, so that no two rows share one: a name an earlier row
// has is numbered as a repeat ("Sample", "Sample_01", "Sample_02"), by the first number that
// makes a name no row has; every other name as it stands.
std::vector<std::string> RowNamesApart(const std::vector<std::string>& names);

// The labels the cluster programs get for the rows' names as given, one for each name in its
// order (a name given to several rows gets the same label each time): its one-word form, cut to
// their width. Names whose labels would so be alike, the programs could not tell apart: they
// get labels that differ, numbered in their order as reference codes that are alike are
// ("..._01", "..._02"), each cut shorter so that its number stays within the width.
std::vector<std::string> DistinctClusterLabels(const std::vector<std::string>& names);

// The width at which the fragment cluster program cuts a column's name.
inline constexpr std::size_t kColumnLabelWidth = 12;

// Labels of "labels.dat" -> names as given.
using GivenLabels = std::map<std::string, std::string>;

// The columns in their order: each one's label and its name as given.
using GivenColumnNames = std::vector<std::pair<std::string, std::string>>;

// The names as given kept in the folder; none when the file is missing or unreadable.
GivenLabels ReadGivenLabels(const std::filesystem::path& folder);
GivenColumnNames ReadGivenColumnNames(const std::filesystem::path& folder);

// Writes them into the folder, or removes the folder's file when there are none; false when that
// failed. A control character of a name is written as a blank: the file has a line per name.
bool WriteGivenLabels(const std::filesystem::path& folder, const GivenLabels& labels);
bool WriteGivenColumnNames(const std::filesystem::path& folder, const GivenColumnNames& names);

// Keeps beside the "labels.dat" of a combination of data sets the names as given of the set
// whose labels it took (the set folder whose "labels.dat" it equals), where that set kept any
// and the combination has none of its own; false when writing them failed.
bool KeepGivenLabelsOfSet(const std::filesystem::path& combination, const std::vector<std::filesystem::path>& sets);

// The name to show for a label of "labels.dat" (blanks around it are dropped): the name as given
// where one is kept for it, else the label.
std::string LabelAsGiven(const GivenLabels& labels, std::string_view label);

// The names a results window shows for the labels of a run's result set, in their order: for the
// objects' set the rows' names as given, for the variables' set (its first labels are the
// columns) the columns' names as given where a column's label is the one kept for it. runFolder
// is the run's own folder, where both files are kept.
std::vector<std::string> NamesAsGiven(const std::filesystem::path& runFolder, bool variables,
                                      std::vector<std::string> labels);

}  // namespace trov::app
