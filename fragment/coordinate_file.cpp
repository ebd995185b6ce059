#include "fragment/coordinate_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "fragment/fixed_text.h"
#include "fragment/line_file.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kLabelLength = 10;

// Passes over one block: its header and every line up to the next header.
bool SkipBlock(LineFile& in) {
    std::string line;
    if (!in.ReadLine(line)) return false;
    while (in.ReadLine(line)) {
        if (HoldsFragMark(line)) {
            in.Backspace();
            break;
        }
    }
    return true;
}

// Writes the free-format atom lines of one fragment in place of the block's NATOM atom lines.
bool WriteAtoms(MSYMMAP& m, int fragment, LineFile& in, std::FILE* out) {
    std::string line;
    for (int a = 1; a <= m.NATOM; ++a) {
        if (!in.ReadLine(line)) return false;
        PutLine(out, FreeAtomLine(m.Label(fragment, a), m.Xyz(fragment, a)));
    }
    return true;
}

// Opens the input coordinate file and the output file (a new file replacing an old one).
bool OpenBoth(LineFile& in, const std::string& infile, OutFile& out, const std::string& outfile, std::int32_t& status) {
    if (!in.Open(std::string(TrimRight(infile)))) {
        status = kCorInputNotOpened;
        return false;
    }
    out.reset(std::fopen(std::string(TrimRight(outfile)).c_str(), "wb"));
    if (!out) {
        status = kCorOutputNotOpened;
        return false;
    }
    return true;
}

// Copies the next n lines without their trailing blanks.
bool CopyLines(LineFile& in, std::FILE* out, int n) {
    std::string line;
    for (int k = 0; k < n; ++k) {
        if (!in.ReadLine(line)) return false;
        PutLine(out, TrimRight(line));
    }
    return true;
}

// Closes the written file; when everything went out, the label and coordinate tables are
// released and the status says so.
void Finish(MSYMMAP& m, OutFile& out, std::int32_t& status) {
    if (std::fclose(out.release()) != 0) return;
    m.LABEL.clear();
    m.LABEL.shrink_to_fit();
    m.XYZ.clear();
    m.XYZ.shrink_to_fit();
    status = kCorWritten;
}

// No control character (a line break above all) that would split or end the line.
bool PlainText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A number as its fixed field holds it, without the leading blanks; empty when it does not fit
// or is no finite number.
std::string NumberField(float value, int width, int decimals) {
    if (!std::isfinite(value)) return {};
    const std::string field = FixedF(value, width, decimals);
    return std::string(TrimLeft(field));
}

// The free-format items of the line are exactly these texts, and those after the first are
// numbers.
bool ReadsBackAs(std::string_view line, const std::vector<std::string>& fields) {
    if (!PlainText(line) || ListItems(line) != fields) return false;
    float v = 0;
    for (std::size_t k = 1; k < fields.size(); ++k)
        if (!ParseListReal(fields[k], v) || !std::isfinite(v)) return false;
    return true;
}

bool HitsHeld(const MSYMMAP& m) {
    const std::size_t cells = static_cast<std::size_t>(std::max(m.NFRAG, 0)) * static_cast<std::size_t>(std::max(m.NATOM, 0));
    return m.LABEL.size() >= cells && m.XYZ.size() >= cells * 3;
}

}  // namespace

std::string CorHeaderLine(std::string_view name, std::int32_t fragment) {
    return FieldA(name, 8) + std::string(kFragMark) + std::string(7, ' ') + FixedI(fragment, 2);
}

std::string CorCellLine(const std::array<float, 6>& cell) {
    FixedLine line("CELL");
    line.X(4);
    for (float v : cell) line.F(v, 8, 3);
    return line.str();
}

std::string CorAtomLine(std::string_view label, const float* xyz) {
    FixedLine line(FieldA(label, 6));
    line.X(4).F(xyz[0], 10, 5).F(xyz[1], 10, 5).F(xyz[2], 10, 5).X(5).A("1111111");
    return line.str();
}

std::string FreeAtomLine(std::string_view label, const float* xyz) {
    return FreeLine().Text(FieldA(label, kLabelLength)).Real(xyz[0]).Real(xyz[1]).Real(xyz[2]).Text("1555555").str();
}

bool HoldsFragMark(std::string_view line) { return line.find(kFragMark) != std::string_view::npos; }
bool HasFragMarkAt9(std::string_view line) { return line.size() >= 16 && line.substr(8, 8) == kFragMark; }

bool IsCellOrSymmLine(std::string_view line) { return StartsWith(line, "CELL") || StartsWith(line, "SYMM"); }

std::string FirstToken4(std::string_view line) {
    const std::vector<std::string> items = ListItems(line);
    return items.empty() ? std::string() : CutTo(items[0], 4);
}

bool ReadCorAtom(std::string_view line, CorAtom& atom) {
    const std::vector<std::string> items = ListItems(line);
    if (items.size() < 4) return false;
    CorAtom read;
    read.label = CutTo(items[0], kLabelLength);
    for (int k = 0; k < 3; ++k)
        if (!ParseListReal(items[static_cast<std::size_t>(k + 1)], read.xyz[static_cast<std::size_t>(k)])) return false;
    atom = std::move(read);
    return true;
}

bool ReadCorCell(std::string_view line, std::array<float, 6>& cell) {
    const std::vector<std::string> items = ListItems(line);
    if (items.size() < 7) return false;
    std::array<float, 6> read{};
    for (std::size_t k = 0; k < 6; ++k)
        if (!ParseListReal(items[k + 1], read[k])) return false;
    cell = read;
    return true;
}

bool IsUnitCell(const std::array<float, 6>& cell) {
    // The angle between 0 and 180 degrees of the same cosine; exact, unlike the cosine itself.
    const auto folded = [](float degrees) {
        const double turn = std::fmod(std::fabs(static_cast<double>(degrees)), 360.0);
        return turn > 180 ? 360 - turn : turn;
    };
    const double alpha = folded(cell[3]), beta = folded(cell[4]), gamma = folded(cell[5]);
    const auto angle = [](double v) { return v > 0 && v < 180; };
    const auto edge = [](float v) { return static_cast<double>(v) >= kShortestCellEdge; };
    if (!(edge(cell[0]) && edge(cell[1]) && edge(cell[2]) && angle(alpha) && angle(beta) && angle(gamma) &&
          alpha < beta + gamma && beta < alpha + gamma && gamma < alpha + beta && alpha + beta + gamma < 360))
        return false;
    constexpr double kRadian = 3.14159265358979323846 / 180;
    const double ca = std::cos(alpha * kRadian), cb = std::cos(beta * kRadian), cg = std::cos(gamma * kRadian);
    const double shape = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    const double volume = static_cast<double>(cell[0]) * cell[1] * cell[2] * std::sqrt(std::max(shape, 0.0));
    return volume >= kSmallestCellVolume;
}

bool ReadCorBlock(LineFile& file, std::int32_t natom, CorBlock& block) {
    std::string line;
    if (!file.ReadLine(line) || !HoldsFragMark(line.substr(0, 20))) return false;
    block.header = line;
    if (!file.ReadLine(line) || !ReadCorCell(line, block.cell)) return false;
    do {
        if (!file.ReadLine(line)) return natom <= 0;
    } while (FirstToken4(line) == "SYMM");
    file.Backspace();
    block.atoms.assign(static_cast<std::size_t>(std::max(natom, 0)), CorAtom{});
    for (CorAtom& atom : block.atoms)
        if (!file.ReadLine(line) || !ReadCorAtom(line, atom)) return false;
    return true;
}

std::string CorBlockText(std::string_view name, std::int32_t fragment, const std::array<float, 6>& cell,
                         const std::vector<CorAtom>& atoms) {
    const std::string header = CorHeaderLine(name, fragment);
    if (!PlainText(header) || !HasFragMarkAt9(header) || !ReadFixedInt(std::string_view(header).substr(20))) return {};
    std::string text = header + "\n";

    const std::string cellLine = CorCellLine(cell);
    std::vector<std::string> fields{"CELL"};
    for (float v : cell) fields.push_back(NumberField(v, 8, 3));
    if (!ReadsBackAs(cellLine, fields)) return {};
    text += cellLine + "\n";

    for (const CorAtom& atom : atoms) {
        const std::string line = CorAtomLine(atom.label, atom.xyz.data());
        const std::string label(TrimRight(FieldA(atom.label, 6)));
        // The free-format reading of other programs ends an item at a slash as well.
        if (label.empty() || label.find('/') != std::string::npos) return {};
        if (IsCellOrSymmLine(line) || FirstToken4(line) == "SYMM" || HoldsFragMark(line)) return {};
        fields = {label};
        for (float v : atom.xyz) fields.push_back(NumberField(v, 10, 5));
        fields.push_back("1111111");
        if (!ReadsBackAs(line, fields)) return {};
        text += line + "\n";
    }
    return text;
}

CorAppend AppendCorBlock(const std::string& file, std::string_view name, std::int32_t fragment,
                         const std::array<float, 6>& cell, const std::vector<CorAtom>& atoms) {
    const std::string text = CorBlockText(name, fragment, cell, atoms);
    if (text.empty()) return CorAppend::NotReadable;
    OutFile out(std::fopen(file.c_str(), "ab"));
    if (!out) return CorAppend::NotWritten;
    // One write, so that a failure leaves no part of a block behind.
    const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    return std::fclose(out.release()) == 0 && written ? CorAppend::Written : CorAppend::NotWritten;
}

std::int32_t CHECK_COR(MSYMMAP& m, LineFile& unit) {
    std::int32_t fragment = 0, flagged = 0, atoms = 0;
    bool afterHeader = false, noCell = false;
    std::vector<float> points(static_cast<std::size_t>(std::max(m.NATOM, 1)) * 3, 0.0f);
    if (m.EXCLUDED.size() < static_cast<std::size_t>(std::max(m.NFRAG, 0)))
        m.EXCLUDED.resize(static_cast<std::size_t>(m.NFRAG), 0);
    // The checks of a finished block: its atom count, then its cell, then coincident atoms.
    auto close = [&]() -> bool {
        if (fragment <= 0) return true;
        if (atoms != m.NATOM) return false;
        std::int32_t& mark = m.EXCLUDED[static_cast<std::size_t>(fragment - 1)];
        if (noCell) mark = kNoUnitCell;
        else if (atoms > 1 && FRAG_ATOM_COLLIDE(points.data(), atoms) == -1) mark = kCoincidentAtoms;
        if (mark != 0) ++flagged;
        return true;
    };
    std::string line;
    while (unit.ReadLine(line)) {
        const bool cellLine = afterHeader;  // the block reader takes this line for the cell
        afterHeader = false;
        if (HoldsFragMark(line)) {
            if (!close()) return -fragment;
            ++fragment;
            atoms = 0;
            afterHeader = true;
            noCell = false;
            if (fragment > m.NFRAG) return -fragment;
        } else if (IsCellOrSymmLine(line)) {
            // A cell line that does not read stops the block reader; one that reads gives the cell.
            std::array<float, 6> cell{};
            if (cellLine && ReadCorCell(line, cell) && !IsUnitCell(cell)) noCell = true;
        } else {
            ++atoms;
            if (atoms > m.NATOM) return -fragment;
            CorAtom atom;
            if (!ReadCorAtom(line, atom)) return -fragment;
            std::copy(atom.xyz.begin(), atom.xyz.end(), points.begin() + static_cast<std::ptrdiff_t>(atoms - 1) * 3);
        }
    }
    if (!close()) return -fragment;
    return flagged;
}

void WRITE_NEW_COR(MSYMMAP& m, const std::string& infile, const std::string& outfile, std::int32_t& status) {
    LineFile in;
    OutFile out;
    if (!OpenBoth(in, infile, out, outfile, status)) return;
    status = kCorReadFailed;
    if (!HitsHeld(m)) return;
    std::size_t block = 0;  // blocks of the file passed so far
    std::string line;
    for (int f = 1; f <= m.NFRAG; ++f) {
        // Blocks left out have no slot; each kept hit keeps its own lines.
        while (block < m.EXCLUDED.size() && m.EXCLUDED[block] != 0) {
            if (!SkipBlock(in)) return;
            ++block;
        }
        ++block;
        if (!CopyLines(in, out.get(), 2)) return;  // the header and the cell line
        for (;;) {
            if (!in.ReadLine(line)) return;
            if (FirstToken4(line) != "SYMM") break;
            PutLine(out.get(), std::string(TrimRight(line)) + " ");
        }
        in.Backspace();
        if (!WriteAtoms(m, f, in, out.get())) return;
    }
    Finish(m, out, status);
}

void WRITE_PROCRUSTES_COR(MSYMMAP& m, const std::string& infile, const std::string& deffile,
                          const std::string& outfile, std::int32_t& status) {
    LineFile in;
    OutFile out;
    if (!OpenBoth(in, infile, out, outfile, status)) return;
    LineFile definition;
    if (!definition.Open(std::string(TrimRight(deffile)))) {
        status = kCorDefinitionNotOpened;
        return;
    }
    std::string line;
    while (definition.ReadLine(line))
        if (!IsBlankText(line)) PutLine(out.get(), TrimRight(line));
    definition.Close();

    status = kCorReadFailed;
    if (!HitsHeld(m)) return;
    for (int f = 1; f <= m.NFRAG; ++f) {
        if (!CopyLines(in, out.get(), 2)) return;  // the header and the line after it
        if (!in.ReadLine(line)) return;  // the block's own cell gives way to the unit cube
        PutLine(out.get(), kProcrustesCellLine);
        PutLine(out.get(), kProcrustesSymmLine);
        do {
            if (!in.ReadLine(line)) return;
        } while (FirstToken4(line) == "SYMM");
        in.Backspace();
        if (!WriteAtoms(m, f, in, out.get())) return;
    }
    Finish(m, out, status);
}

}  // namespace trov::fragment
