#pragma once
// A ConQuest coordinate file (".cor") as the run takes it into its output folder: its copy reads
// as the file does to a crystallographer, and a file the symmetry mapping cannot read is named by
// its line.

#include <cstddef>
#include <cstdint>
#include <string>

namespace trov::app {

// Copies the coordinate file: blank lines at its end are nothing and are not copied; a number
// written with its esd in brackets ("0.37283(2)", as a CIF writes it) is copied as its value
// ("0.37283"). note gets the run log's words on the esds (the first line that held one), empty
// when there were none. False when it cannot be read or written.
bool CopyCoordinateFile(const std::string& from, const std::string& to, std::string& note);

// The first line of a coordinate file that the symmetry mapping cannot read.
struct CoordinateFault {
    // In words that follow "its ": the line's number and what it holds, and what a line there
    // holds instead (a header with "**FRAG**", a CELL line of six numbers, an atom line of a
    // label and three coordinates, as many atom lines in each block as the search fragment has
    // atoms). Empty when every line reads, or the file cannot be read.
    std::string words;
    std::size_t line = 0;  // from 1; the hit's header for a hit of too few atom lines
    // A hit holds more atom lines than the search fragment has atoms: ConQuest wrote more of its
    // structure than the fragment it found, as its export does unless "Hit Fragment Only" is
    // chosen.
    bool moreAtoms = false;
    bool empty() const { return words.empty(); }
};
CoordinateFault CoordinateFileFault(const std::string& cor, std::int32_t searchAtoms);

// The number of hits a search needs for the fragment cluster program, which clusters 2 or more
// (a file of no hit's header is refused by the mapping, its line named).
inline constexpr std::int32_t kFewestHits = 2;
// What the user is told of a search of fewer hits than that (hits: its blocks, the structures of
// CIF files joined to it among them).
std::string TooFewHitsText(const std::string& cor, std::int32_t hits);

}  // namespace trov::app
