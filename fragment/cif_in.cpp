#include "fragment/cif_in.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "fragment/atom_map.h"
#include "fragment/coordinate_file.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/line_file.h"
#include "fragment/query_file.h"
#include "platform/cif_tokenizer.h"
#include "platform/list_directed.h"
#include "platform/text_number.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kMaxTagColumn = 16;
constexpr std::size_t kLabelLength = 10;

constexpr std::string_view kCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
// Label, x, y, z: the columns an atom loop must have.
constexpr std::string_view kAtomTags[4] = {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                           "_atom_site_fract_z"};

// Data names compare without regard to case, as CIF has them.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool IsValue(CifTokenType t) { return t == CifValue || t == CifInapplicable; }

// Reads the cell and the atom loop of the first data block that has one; the failure's message,
// or empty. Later blocks are not read.
const char* ReadStructure(MCIFIN& m, CifTokenizer& tokens) {
    bool haveAtoms = false;
    std::array<float, 6> cell{};
    CifTokenType t = tokens.NextToken();
    while (t != CifEnd) {
        if (t == CifData) {
            if (haveAtoms) break;
            cell = {};
            t = tokens.NextToken();
        } else if (t == CifDataName) {
            int k = 0;
            while (k < 6 && !SameName(tokens.Text(), kCellTags[k])) ++k;
            t = tokens.NextToken();
            if (k < 6 && IsValue(t)) {
                cell[static_cast<std::size_t>(k)] = ATOF(tokens.Text());
                t = tokens.NextToken();
            }
        } else if (t == CifLoop) {
            m.TAGS.clear();
            t = tokens.NextToken();
            for (; t == CifDataName; t = tokens.NextToken()) m.TAGS.push_back(tokens.Text());
            std::size_t column[4] = {};  // 1-based, 0 when absent
            for (std::size_t c = 0; c < m.TAGS.size(); ++c)
                for (int k = 0; k < 4; ++k)
                    if (column[k] == 0 && SameName(m.TAGS[c], kAtomTags[k])) column[k] = c + 1;
            bool atomLoop = !haveAtoms;
            std::size_t last = 0;
            for (std::size_t c : column) {
                atomLoop = atomLoop && c > 0;
                last = std::max(last, c);
            }
            if (atomLoop && last > kMaxTagColumn) return "Too many tags proceed coordinates in atom loop_";
            // Rows run to the next data name, loop or block, or to the end of the file.
            std::vector<std::string> row;
            for (; IsValue(t); t = tokens.NextToken()) {
                if (!atomLoop) continue;
                row.push_back(tokens.Text());
                if (row.size() < m.TAGS.size()) continue;
                m.LABEL.push_back(CutTo(row[column[0] - 1], kLabelLength));
                m.XYZ.push_back({ATOF(row[column[1] - 1]), ATOF(row[column[2] - 1]), ATOF(row[column[3] - 1])});
                row.clear();
            }
            if (atomLoop) {
                if (!row.empty()) return "Error read CIF file";
                if (m.LABEL.empty()) return "No CIF atom";
                haveAtoms = true;
            }
        } else {
            t = tokens.NextToken();
        }
    }
    if (!haveAtoms) return "No coordinates tags found in atom loop_";
    m.CELL = cell;
    return "";
}

bool ReadAtomMap(const std::string& file, std::int32_t searchAtoms, std::vector<std::int32_t>& map) {
    LineFile in;
    if (searchAtoms <= 0 || !in.Open(file)) return false;
    map.assign(static_cast<std::size_t>(searchAtoms), 0);
    return in.Reader().Ints(map.data(), map.size()) == ListResult::Ok;
}

void WriteAtomMap(const std::string& file, const std::vector<std::int32_t>& map) {
    FreeLine line;
    for (std::int32_t s : map) line.Int(s);
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fputs(line.str().c_str(), out);
        std::fputc('\n', out);
        std::fclose(out);
    }
}

std::int32_t Grab(MCIFIN& m, const std::string& ciffile, const std::string& fgdfile, const std::string& corfile,
                  const std::string& logfile, std::int32_t fragno) {
    CifTokenizer tokens;
    std::error_code ec;
    if (std::filesystem::is_directory(ciffile, ec) || tokens.Open(ciffile.c_str()) != 0) {
        SHOW_ERROR("Error open CIF file", m.log);
        return 1;
    }
    const char* failure;
    try {
        failure = ReadStructure(m, tokens);
    } catch (const std::bad_alloc&) {
        failure = "ALLOCATE() failed";
    }
    tokens.Close();
    if (*failure) {
        SHOW_ERROR(failure, m.log);
        return 1;
    }

    const std::int32_t searchAtoms = CountSearchAtoms(fgdfile);
    const std::string mapFile = AtomMapFileName(logfile);
    // A map kept from an earlier CIF of the run serves only when it fits this structure.
    if (!ReadAtomMap(mapFile, searchAtoms, m.MAP) || !AtomMapFits(m.MAP, static_cast<std::size_t>(searchAtoms), m.LABEL.size())) {
        if (AskAtomMap(ciffile, fgdfile, m.LABEL, 0, searchAtoms, m.MAP, m.log) != 0) return 1;
        WriteAtomMap(mapFile, m.MAP);
    }
    LogAtomMap(m.log, "CIF", m.LABEL, m.MAP);

    std::vector<CorAtom> atoms;
    for (std::int32_t s : m.MAP) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        atoms.push_back({m.LABEL[i], m.XYZ[i]});
    }
    std::string name = ciffile;
    PathStrip(name, 0);
    const CorAppend appended = AppendCorBlock(std::string(TrimRight(corfile)), name, fragno, m.CELL, atoms);
    if (appended != CorAppend::Written) {
        // A block that would not read back as written (a label with a blank, a coordinate too
        // wide for its field) is refused like an unreadable atom row.
        SHOW_ERROR(appended == CorAppend::NotReadable ? "Error read CIF file" : "Error open COR file", m.log);
        return 1;
    }
    return 0;
}

}  // namespace

float ATOF(std::string_view text) {
    const std::size_t open = text.find('(');
    return static_cast<float>(ParseLeadingNumber(text.substr(0, open)));
}

std::string AtomMapFileName(std::string_view logfile) { return std::string(TrimRight(logfile)) + "lut.dat"; }

void MCIFIN::FREE_ALL() {
    log.Close();
    TAGS = {};
    CELL = {};
    LABEL = {};
    XYZ = {};
    MAP = {};
}

std::int32_t GRAB_GEOM_AC(MCIFIN& m, const std::string& ciffile, const std::string& fgdfile,
                          const std::string& corfile, const std::string& logfile, std::int32_t fragno) {
    m.FREE_ALL();
    const std::string cif(TrimRight(ciffile));
    OPEN_LOG(m.log, logfile);
    m.log.WriteFree("Atomic coordinates taken from " + cif + " and appended to " + std::string(TrimRight(corfile)));
    const std::int32_t result = Grab(m, cif, fgdfile, corfile, logfile, fragno);
    m.log.WriteFree(result == 0 ? "Done" : "Aborted.");
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
