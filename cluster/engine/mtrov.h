#pragma once
// Runs over several data sets: the data sets listed in "data_sources.dat" are loaded, their
// missing correlations filled from one another, and one result folder is made per data set
// and per combination of data sets, with the combination's averaged matrix and the input of
// the individual-differences scaling; "data_sets.dat" lists the folders. Also the report
// headers of every result folder, the summary at the end, and the writers of matrix files.
//
// Folder names read from files become paths only when they are one plain name that resolves
// to a folder directly inside the output folder: nothing is entered, made or removed
// elsewhere.

#include <string>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// --- preparation ---

// Decides MultiDataSetRun and the result folders. Without "data_sources.dat" the run has one
// folder, the current one, titled "ZenTROV2". Status 1 when a data set's folder cannot be
// entered or its matrix cannot be read; the current folder is then BaseFolder again.
void PREPARE_FOR_MTROV(EngineState& e, int& n, int& status);
// Reads "data_sources.dat", open on its unit, into the data-set table and closes it. Blank
// entries are skipped; without any usable entry the run is an ordinary one.
void READ_DATA_TYPES(EngineState& e);

// --- folders ---

// True for one plain folder name: not empty, not "." or "..", no "/" or "\".
bool IsPlainFolderName(const std::string& name);
// Makes the folder below the current folder unless it exists; status 1 when it is no plain
// name or cannot be made. A folder made here is recorded as made by this call.
void CREATE_DIRECTORY(EngineState& e, const std::string& name, int& status);
// Makes the folder current when it resolves to a folder directly inside BaseFolder; status
// 1, with a line in the error log, otherwise.
void GOTO_DIRECTORY(EngineState& e, const std::string& folder, int& status);
// Makes BaseFolder current again.
void GO_BACK(EngineState& e);

// --- matrices of the data sets ---

// Slice k of the store from the current folder's "correlations.txt" (made first from
// "generate_matrix.dat" when there is one); for k = 1 n is set from the file. Status 1 when
// the matrix cannot be read.
void INPUT_CORRELATION_MATRIX(EngineState& e, int k, int& n, int& status);
// Slice k as the current folder's "correlations.txt".
void WRITE_CORRECTED_MATRIX(EngineState& e, int k, int n);
// The buffer as the current folder's "correlations.txt".
void WRITE_CORR(EngineState& e, const RealMatrix& buffer, int n);
// Slice k into the file open on unit, from its start; the file stays open.
void WRITE_MATRIX(EngineState& e, int k, int n, int unit);
// "labels.dat" of the current folder, when the rows carried labels.
void WRITE_LABELS(EngineState& e, int n);

// Fills every value below -1.0 of a data set from the other data sets at the same place;
// flag 1 when anything was filled.
void INSERT_MISSING_CORRELATIONS(EngineState& e, int& flag, int n);
// True when data set k belongs to the combination and its value at (i, j) is above -1.0.
bool USEIT(const EngineState& e, int k, int i, int j);
// The combination's weighted mean of its members' values into buffer (-99.9 where no member
// has a value), then "INDSCAL.dat" and "INDSCAL_start.dat" into the current folder (the
// four-data-set average not with AnalysisMode 1).
void AVERAGE_TWO_MATRICES(EngineState& e, RealMatrix& buffer, int n);
void AVERAGE_THREE_MATRICES(EngineState& e, RealMatrix& buffer, int n);
void AVERAGE_FOUR_MATRICES(EngineState& e, RealMatrix& buffer, int n);
// flag 1 when any of the n x n values lies below -1.0.
void MATRIX_CHECK(const RealMatrix& matrix, int n, int& flag);
// Drops the non-crystalline patterns from every data set's matrix; acts only when
// RemovedNonCrystalline is not 0.
void REDUCE_MATRIX_CDS(EngineState& e, int& n);
// The numbers of the patterns that are not non-crystalline.
void SET_NUMBER_CDS(const EngineState& e, IntVector& list, int n);
// One result folder per combination of the data sets, with its matrix, labels and the
// input of the scaling; each one made is appended to "data_sets.dat".
void DATA_COMBINATIONS(EngineState& e, RealMatrix& buffer, int n);

// --- report frame and the end of the run ---

void WRITE_TITLE(EngineState& e, int k);
void WRITE_REPORT_HEADERS(EngineState& e, int k);
// Blanks a last non-blank "+" or "&".
void REMOVE_TRAIL_CH(std::string& text);
// With AnalysisMode 0: drops the combinations whose weighting was rejected from
// "data_sets.dat" (removing what this call made for them) and appends the summary of the
// run to the output folder's run log.
void CLEAN_UP(EngineState& e);

}  // namespace trovclus
