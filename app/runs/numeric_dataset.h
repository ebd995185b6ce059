#pragma once
// The input of a data set given as one file of numbers: raw numeric data (one line per entry)
// prepared for the fragment cluster program, or a ready correlation matrix copied into place.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/core/cluster_program.h"
#include "app/core/run_description.h"

namespace trov::app {

// Asks in frmNumericOptions what the file of data set setIndex (0 to 3) is and how raw data are
// laid out (the answers become the settings DBThaveLabels, DBTlambdaValue, DBTusingWeights and
// DBThaveVariableNames), then prepares the set in its folder (the output folder in a one-set
// run): raw data through PrepareFragmentRun, sampleCount the entries (the count less the
// weights line, the names line and one); a matrix copied to "correlations.txt", sampleCount its
// rows (its lines that hold values: blank lines, such as the one a run's own matrix ends with,
// are no rows). A run from a control file asks nothing: the settings stand and a ".txt" file is a
// matrix, any other raw data. Raw data the preparation refuses, and a matrix that is not square
// or has more rows than the edition or the run's cluster program takes, or fewer than the pattern
// cluster program clusters (told in a message too), drop the set (dataSetUsed 0, a line in both
// logs). Other failing steps are skipped; what they would set keeps its value.
// reader: the cluster program of the run, which reads the set's "generate_matrix.dat" in its
// own form (PrepareFragmentRun) and limits the rows of a table or matrix.
// False, with nothing prepared or stored, when the question was closed without OK: the run is
// not to start.
bool setupNumericDataset(RunDescription& run, std::int16_t setIndex, bool controlFileRun,
                         ControlForm reader = ControlForm::Fragment);

// The run's sets start with no table read; each table set's reading (which line named the
// columns, how many rows were read) is kept for the run's messages.
void ForgetTableReadings();

// A line for each used set of the run that is a table, saying how it was read; empty when none is.
std::string TableReadingsNote(const RunDescription& run);

// Copies a file the user gave (a correlation matrix, its labels) over target as the cluster
// programs and the results read it: without a UTF-8 byte-order mark before its first line, and
// with line feeds where its lines end in CR alone, as they count lines by line feeds. A file that
// is the target already is left as it is. False when nothing was copied.
bool CopyAsClusterProgramsRead(const std::string& source, const std::filesystem::path& target);
// The same of a matrix: a similarity matrix saved with its objects' names (as R and pandas save
// one) goes as numbers alone, its names one a line into "labels.dat" beside the target (and those
// altered so into "labels_as_given.dat"); one holding cells too small for single precision goes
// with 0 there.
bool CopyMatrixAsClusterProgramsRead(const std::string& source, const std::filesystem::path& target);

// What the run log says of how a correlation matrix the run takes (MatrixRefusal said nothing
// against it) goes to the cluster programs: its cells too small for single precision as 0, its
// objects' names in one-word form. Empty when nothing needs saying.
std::string MatrixReadingNotes(const std::string& path);

// Why a correlation matrix file cannot be clustered as one: its non-empty lines (ended by LF, CR LF,
// or CR alone in a file whose lines all end so) are its rows,
// the values on each (apart at blanks, tabs or commas) its columns, and the cluster programs read
// as many values from each row as there are rows, so a matrix that is not square would lose
// columns or run short. The text names the file, its rows and its columns; empty when the
// matrix is square or the file cannot be read (the run reports a missing file itself).
std::string NonSquareMatrixReason(const std::string& path);

// Why a correlation matrix file cannot be clustered, judged on the whole file: it is written in
// UTF-16, is a spreadsheet workbook, holds NUL bytes, holds no similarities (a distance or
// covariance matrix, one that breaks the symmetry: MatrixKindFault), its numbers are written with
// decimal commas, its first line and first column hold other labels than the objects' names, its
// first value is no number in a matrix of numbers otherwise, a value stands in quotes (a
// spreadsheet's CSV), an item is no number the cluster programs can take (a number too small for
// them in a similarity matrix goes to them as 0: MatrixReadingNotes), or it is not square
// (NonSquareMatrixReason). The text names the file and the line; empty when the cluster programs
// can read it as a matrix, or the file cannot be read.
std::string MatrixRefusal(const std::string& path);

}  // namespace trov::app
