#pragma once
// Coordinate files (".cor"): one block per fragment hit, with no file header. A block is a
// header line ("**FRAG**" in columns 9-16 as written here), a CELL line, any number of SYMM
// lines and one atom line per search-fragment atom. The structure readers append blocks in a
// fixed layout; the writers after symmetry mapping and superposition copy the blocks with the
// atoms in search-fragment order as free-format lines. The same blocks follow the search
// definition in a fragment geometry file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/fragment_data.h"
#include "fragment/line_file.h"

namespace trov::fragment {

inline constexpr std::string_view kFragMark = "**FRAG**";
// The fixed lines of a superposed block: a unit cube and the identity, so that orthogonal
// coordinates read as fractional ones.
inline constexpr std::string_view kProcrustesCellLine = "CELL       1.000   1.000   1.000  90.000  90.000  90.000";
inline constexpr std::string_view kProcrustesSymmLine =
    "SYMM      1.  0.  0. 0.00000   0.  1.  0. 0.00000   0.  0.  1. 0.00000";

struct CorAtom {
    std::string label;                 // at most 10 characters
    std::array<float, 3> xyz{};
};

struct CorBlock {
    std::string header;                // the header line as read
    std::array<float, 6> cell{};
    std::vector<CorAtom> atoms;
};

// Lines as the CIF and RES readers write them: the name in 8 columns, "**FRAG**", 7 blanks and
// the fragment number in 2 columns; "CELL", 4 blanks and six F8.3 values; the label in 6
// columns, 4 blanks, x, y, z as F10.5, 5 blanks and "1111111".
std::string CorHeaderLine(std::string_view name, std::int32_t fragment);
std::string CorCellLine(const std::array<float, 6>& cell);
std::string CorAtomLine(std::string_view label, const float* xyz);
// An atom line as the writers after mapping and superposition write it: a free-format line of
// the label (10 characters), x, y, z and "1555555".
std::string FreeAtomLine(std::string_view label, const float* xyz);

// "**FRAG**" anywhere in the line; in columns 9-16.
bool HoldsFragMark(std::string_view line);
bool HasFragMarkAt9(std::string_view line);
// The first four characters are "CELL" or "SYMM".
bool IsCellOrSymmLine(std::string_view line);
// The first free-format token of the line, cut to 4 characters.
std::string FirstToken4(std::string_view line);

// An atom line read in free format: a label (cut to 10 characters) and three numbers; the code
// after them is not read. A cell line: a word and six numbers.
bool ReadCorAtom(std::string_view line, CorAtom& atom);
bool ReadCorCell(std::string_view line, std::array<float, 6>& cell);

// The least edge (Angstrom) and volume (cubic Angstrom) of a crystal's cell, far below any real
// one: an edge joins an atom to its own copy in the next cell, never closer than about 2 in any
// solid (beryllium's 2.29 is among the shortest), and a cell holds at least one atom, which takes
// at least about 5.7 (diamond). A cell below either is damaged, and coordinates in it are nonsense.
inline constexpr double kShortestCellEdge = 1.0;
inline constexpr double kSmallestCellVolume = 1.0;

// Whether a, b, c, alpha, beta, gamma make a unit cell: edges of at least kShortestCellEdge, and
// angles that enclose a volume of at least kSmallestCellVolume. An angle counts by its cosine, as
// the geometry takes it (-90 and 270 as 90); so taken, each must lie between 0 and 180 degrees,
// be less than the sum of the other two, and the three less than 360, else the axes lie in one
// plane.
bool IsUnitCell(const std::array<float, 6>& cell);

// Reads the next block: a header holding "**FRAG**", the cell line, SYMM lines passed over and
// natom atom lines. False on any read failure or early end.
bool ReadCorBlock(LineFile& file, std::int32_t natom, CorBlock& block);

// One block in the structure readers' layout; empty when a line of it would not read back as
// written: a label that the free-format reading splits, cuts short or takes for a cell or
// symmetry line, a number too wide for its fixed field (asterisks, or no blank before the next
// number), or a line break inside a text.
std::string CorBlockText(std::string_view name, std::int32_t fragment, const std::array<float, 6>& cell,
                         const std::vector<CorAtom>& atoms);

enum class CorAppend { Written, NotReadable, NotWritten };

// Appends one block in the structure readers' layout (the file is created when missing). A
// block that would not read back as written is not appended, and the file is left untouched.
CorAppend AppendCorBlock(const std::string& file, std::string_view name, std::int32_t fragment,
                         const std::array<float, 6>& cell, const std::vector<CorAtom>& atoms);

// Status codes of the writers.
inline constexpr std::int32_t kCorWritten = 0;
inline constexpr std::int32_t kCorReadFailed = 980;
inline constexpr std::int32_t kCorInputNotOpened = 993;
inline constexpr std::int32_t kCorDefinitionNotOpened = 994;
inline constexpr std::int32_t kCorOutputNotOpened = 996;

// Marks in EXCLUDED of a block left out of the analysis.
inline constexpr std::int32_t kCoincidentAtoms = -1;
inline constexpr std::int32_t kNoUnitCell = -2;  // its cell line reads but gives no unit cell

// Checks an open coordinate file from its start against NATOM and NFRAG: minus the number of the
// block at which it is wrong, or the number of blocks left out, which are marked in EXCLUDED
// (sized here to NFRAG when smaller): those whose cell line (the line after the header, when it is
// a CELL or SYMM line) gives no unit cell, and the others with coincident atoms.
std::int32_t CHECK_COR(MSYMMAP& module, LineFile& unit);

// Copies INFILE's blocks to OUTFILE with the atoms of LABEL and XYZ; blocks marked in EXCLUDED
// are passed over. Releases LABEL and XYZ when written.
void WRITE_NEW_COR(MSYMMAP& module, const std::string& infile, const std::string& outfile, std::int32_t& status);

// Writes DEFFILE's non-blank lines, then every block of INFILE with its two header lines, the
// fixed CELL and SYMM lines and the atoms of LABEL and XYZ. Releases LABEL and XYZ when written.
void WRITE_PROCRUSTES_COR(MSYMMAP& module, const std::string& infile, const std::string& deffile,
                          const std::string& outfile, std::int32_t& status);

}  // namespace trov::fragment
