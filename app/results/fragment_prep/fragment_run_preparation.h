#pragma once
// The preparation of a fragment-geometry or numeric run: the data file becomes the input files
// that the fragment cluster program reads in the run's output folder. A ConQuest result is
// copied in ("search.fgd", "search.cor", "search.cqs"), gets the fragments of chosen CIF files
// and is mapped by symmetry into a parameter table; a numeric table (and every rerun) is taken
// as it is. From the table come "generate_matrix.dat", an empty "correlations.txt" and
// "processed.dat", the table's copy.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/cluster_program.h"

namespace trov::app {

// The fragment front end's calls as the preparation makes them, so that a run can use the
// library it has and a test can record them.
struct FragmentFrontEnd {
    // CifIn (fgd, cor, cif, run log, fragment number, data block, its place): 0 appended, 1
    // failed, 2 left out for a fault of its own (fewer atoms than the search fragment), which it
    // said. The block is the one at its place in the file (from 1; names may repeat or be empty);
    // place 0: the one named by the text after its "data_", or, with no name, the first that
    // holds atom sites.
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                               std::int32_t, const std::string&, std::int32_t)>
        cifIn;
    // DoSymMap (fgd, cor, selected fgd, selected cor, parameter table, run log, verbose,
    // hide advanced dialogs, pre-processing log, calculation mode): 0, 1 failed, 2 COR unreadable.
    std::function<std::int32_t(const std::string&, const std::string&, const std::string&, const std::string&,
                               const std::string&, const std::string&, std::int32_t, std::int32_t,
                               const std::string&, std::int32_t)>
        doSymMap;
    // The CIF files chosen in "Please select CIFs..."; one empty text after Cancel.
    std::function<std::vector<std::string>()> chooseCifFiles;
    // Before the first call: whether the library may show its dialogs (never in an unattended run).
    std::function<void(bool interactive)> setUp;
};

// The front end of the fragment routines linked into the program: their dialogs are shown only
// where the host has installed them and the run has someone at the screen; the CIF choice asks
// the prompter.
FragmentFrontEnd LinkedFragmentFrontEnd();
// Installs the front end every later preparation uses (members left empty take the linked ones);
// gives the previous one.
FragmentFrontEnd SetFragmentFrontEnd(FragmentFrontEnd frontEnd);

// The texts this preparation shows or logs.
inline constexpr const char* kCorParseError =
    "Error parsing input files. There's a problem in the COR file.\r\n"
    "Try re-exporting the COR file using the 'Hit Fragment Only' option in ConQuest.";
// The same advice for a hit that holds more atoms than the search fragment.
inline constexpr const char* kHitFragmentOnlyAdvice =
    "Try re-exporting the COR file using the 'Hit Fragment Only' option in ConQuest.";
inline constexpr const char* kNoSelectedCorWarning =
    "Warning: No symmetry-processed .cor file present. Using original .cor file instead.";
inline constexpr const char* kNoParameterTableWarning =
    "Warning: Pre-processing of data file failed. Unable to continue run.";

// The input file of a run that holds nothing but blanks: the data file itself or, for a ConQuest
// result (".fgd" or ".cor"), its partner beside it; empty when every one holds something.
std::string EmptyRunInput(const std::string& dataPath);
// What the user is told of such a file: that it is empty, and what to give instead.
std::string EmptyRunInputText(const std::string& file);

// Why an item of a table's row or a matrix is no value the cluster programs can take, in words
// that follow "line N ": not a number (a number has "." as its decimal point and an exponent
// marked by E or D), or a number out of the range of single precision, in which they keep their
// values. Empty when they can take it.
std::string ValueItemFault(const std::string& item);

// Why an item that the cluster programs part at its commas is read as several values, in words
// that follow "line N " ("0,871" with a decimal comma, "0.89,4.79" joined by a bare comma).
std::string SeveralValuesFault(std::string_view item);

// Why a table or matrix written in UTF-16 is not read, and what to do: kind names it ("table",
// "matrix"); the words follow "cannot be clustered: ".
std::string WrittenInUtf16Fault(const std::string& kind);

// Why the last PrepareFragmentRun refused its input, in words for the user: the file, what is
// wrong with it and what to do. Empty when it prepared the run, or failed for another reason.
const std::string& PreparationRefusal();
// The line of the input that refusal names, "line N of FILE" (a ConQuest coordinate file the
// symmetry mapping could not read); empty when it names none.
const std::string& PreparationRefusedLine();

// How the last PrepareFragmentRun read a table the user gave: which line named the columns, or
// that none did, and how many rows of how many values it read, for the run log and the main
// job's output. Empty when it read no such table (a ConQuest result, a re-run, a refusal).
const std::string& TableReading();

// Whether the table the last PrepareFragmentRun wrote began with a names row, which its row
// count holds: by the setting "Data file contains variable column names", by a first cell
// "Refcode", or by what its first line holds. What a table says of itself holds for that table
// alone; the preparation leaves the settings as they were.
bool TableBeganWithNamesRow();

// Whether the first line of the table (after a weights line) names its columns by what it holds,
// as every road reads it: words where values stand, an empty first cell, numbers only one cell
// fewer than the rows under it, or numbers far outside the values under them; not when it is
// shaped and valued like the rows under it. The numeric data options are ticked so.
bool FirstLineNamesTheColumns(const std::string& table, bool weights, bool labels);

// dataPath: a ".fgd" or ".cor" file of a ConQuest result, a numeric table or a similarity
// matrix; outputFolder: the run's output folder (a separator is added when missing). Result: the
// row count when countRequested, else 0 (also for a similarity matrix, which needs nothing
// prepared); 1 on any failure (a file missing or unwritable, a table of fewer than two lines, a
// line after the names row that is no row of numbers or does not line up with the other rows,
// a table of fewer rows than the reader clusters or more than the edition allows, a table none
// of whose columns varies from row to row (trov::ColumnVaries; the reading names each column
// that does not vary, which adds nothing to the distances), no parameter
// table after the mapping, an unreadable COR file, more fragments than the edition allows); -1
// when the symmetry mapping failed. Files written before a failure stay; a table refused for its
// lines or its rows writes nothing, nor does a run whose output folder is missing or cannot be
// written; the refusal is left to the caller to show (PreparationRefusal).
//
// A row lines up when the cluster programs read it as the preparation counts it: its label (when
// the rows carry labels), then as many values as most rows hold (and as the names row names),
// the values parted at blanks, tabs and commas (ValueItemFault). In a table parted by tabs, a
// row whose cells after its name are empty holds no value, whatever its name holds. A table's
// lines may end in CR alone (its last line in CR LF or LF too); a UTF-8 byte-order mark before
// its first line is no part of it; a table written in UTF-16 is refused.
//
// A table's first line (after a weights line) names the columns when its first cell is "Refcode",
// or by what it holds (FirstLineNamesTheColumns), whatever the settings say; a tick in the numeric
// data options against that reading (ProgramValues::NamesRowChosen) holds for the next table
// prepared. A ConQuest result's parameter table keeps the settings' reading. For the fragment
// cluster program the word over the labels becomes "Refcode". A re-run's table (RerunAnalysis) is the selection its run wrote: labelled
// rows under its run's matrix header (a weights line when the run had one, the title line, the
// names row), read so whatever the settings say.
//
// The row count counts "generate_matrix.dat"'s rows after its header values and weights, less a
// generated header: a header row and N rows give N + 2, N rows alone N + 1. The edition's limit
// applies to the rows of a ConQuest result's table and of a re-run (N, the objects the cluster
// program holds); a table the user gave is refused before anything is written when it holds
// more rows than its layout allows.
//
// numericTable: the caller hands over a table the user chose as raw numeric data (a data set
// of a run of several data sets, a run whose numeric options chose raw data). Only a ".fgd" or
// ".cor" input then goes through fragment preparation, as in a numeric-data run; otherwise the
// program's numeric-data mode decides. Such a table is never taken for a similarity matrix,
// whatever its name holds.
//
// reader: the cluster program that reads "generate_matrix.dat". The fragment cluster program
// takes a query line and a names row (made when the table has none) between the header values
// and the rows, and every row labelled. The pattern cluster program takes the plain matrix:
// the labels flag of the table, the lambda, the weights flag, the weights row, then the rows as
// they stand, neither a query line nor a names row. The row count is the same in both.
std::int16_t PrepareFragmentRun(const std::string& dataPath, const std::string& outputFolder, bool countRequested,
                                bool numericTable = false, ControlForm reader = ControlForm::Fragment);

}  // namespace trov::app
