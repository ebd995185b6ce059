#pragma once
// Which processing a new record takes: the wavelet blocks and background windows at whole
// multiples of their width from x = 0 (pattern/processing_grid.h), marked on the record, or, for a
// record that joins records stored without the mark, the processing those were stored with, so
// that a database written before the anchors matches as it did.

#include <string>

namespace trov::app {

class DataArchive;
class Pattern;

// True for a database without records and for one whose first record holds the mark.
bool ArchiveAnchored(const DataArchive& archive);

// ArchiveAnchored of the database file; true for a file that does not open (nothing to follow).
bool DatabaseFileAnchored(const std::string& path);

// Gives the pattern the mark, or takes it away.
void MarkGridAnchor(Pattern& p, bool anchored);

}  // namespace trov::app
