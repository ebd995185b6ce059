#pragma once
// The data matrix of fragment geometries as the program measures and rereads it: its size,
// the additional structures placed ahead of its rows, the column names of its header and the
// whole matrix for the variables pass.

#include "cluster/fragment/run_state.h"

namespace dtrov {

// NCols and NRows (data rows only) of the data matrix on slot 40; status 1 when the header
// cannot be read or either count exceeds the capacity.
void NO_ROWS_COLS(RunState& r, int& status);
// The additional structures of "new_data.dat" into ExtraRows and RowLabels 1..NExtra; status 1,
// with NExtra 0, the error-log line and the message, on a bad file.
void FIND_EXTRA_DATA(RunState& r, int& status);
// ColumnLabels from the column-header line (at most maxLength characters of it); every word
// also goes to the error log, after the one line kColumnNamesHeading.
void READ_LABELS(RunState& r, int maxLength);
inline constexpr const char* kColumnNamesHeading =
    " The column names read from the data matrix follow (a record of the run, not an error):";
// The whole matrix into DataRows: the additional structures, then the data rows with their
// labels; status 1 when a row is short or holds something that is no number.
void READ_CCDC(RunState& r, int& status);

// A label or name as the program holds it: cut or padded to 12 characters.
std::string Label12(std::string_view text);

}  // namespace dtrov
