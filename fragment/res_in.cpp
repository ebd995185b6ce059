/*
 * Reads one structure from a SHELX RES file and appends it, reduced to the atoms of the search
 * fragment, to a coordinate file. RES_IN frames the run with the log and the clearing of the
 * tables; Read does the steps in order. ReadStructure fills the tables, the atom map picks a RES
 * atom for each search atom, FIXCON decodes the coordinates of the picked atoms, and the block is
 * appended last. An abort at an earlier step therefore ends the call before the append is tried.
 */
#include "fragment/res_in.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "fragment/atom_map.h"
#include "fragment/coordinate_file.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/line_file.h"
#include "fragment/query_file.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kLabelLength = 10;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares only the beginning of the line, and folds only the line's letters, so name must be
// given in upper case.
bool IsInstruction(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Upper(line[i]) != name[i]) return false;
    return true;
}

// The items after the instruction's name as numbers: all of them, or the first count.
bool ReadNumbers(std::string_view line, std::vector<float>& values, std::size_t count = 0) {
    const std::vector<std::string> items = ListItems(line);
    values.clear();
    // Item 0 is the instruction's name, hence count + 1: a count of 7 reads items 1 to 7 and
    // leaves whatever follows unparsed.
    const std::size_t end = count > 0 ? std::min(items.size(), count + 1) : items.size();
    for (std::size_t i = 1; i < end; ++i) {
        float v = 0;
        if (!ParseListReal(items[i], v)) return false;
        values.push_back(v);
    }
    return true;
}

// The line up to a continuation mark "=", which joins the next line to it.
std::string_view BeforeContinuation(std::string_view line) { return line.substr(0, line.find('=')); }

// Reads the cell, free variables, scattering types and atoms; the failure's message, or empty.
const char* ReadStructure(MRESIN& m, LineFile& in) {
    std::string line;
    std::vector<float> values;
    while (in.ReadLine(line)) {
        if (IsInstruction(line, "CELL")) {
            // Seven numbers are required because the wavelength comes first: "CELL 0.71 10 11 12
            // 90 95 90" stores {10, 11, 12, 90, 95, 90}.
            if (!ReadNumbers(line, values, 7) || values.size() < 7) return "Error READ RES file";
            std::copy(values.begin() + 1, values.begin() + 7, m.CELL.begin());
        } else if (IsInstruction(line, "FVAR")) {
            if (!ReadNumbers(BeforeContinuation(line), values)) return "Error READ RES file";
            // Appending lets several FVAR lines build one list, so the variable numbers run on
            // from line to line.
            m.FVAR.insert(m.FVAR.end(), values.begin(), values.end());
        } else if (IsInstruction(line, "SFAC")) {
            // Items that do not begin with a letter, such as numbers, are passed over and take no
            // type number. Repeated SFAC lines extend the list.
            const std::vector<std::string> items = ListItems(BeforeContinuation(line));
            for (std::size_t i = 1; i < items.size(); ++i)
                if (ISLETTER(items[i][0])) m.SFAC.push_back(FieldA(items[i], 2));
        } else if (!m.SFAC.empty() && ISATOM(line, m.SFAC, static_cast<std::int32_t>(m.SFAC.size())) > 0) {
            // Atom lines are recognised only once an SFAC line has given names, and only after the
            // instructions above have been ruled out.
            std::string text(BeforeContinuation(line));
            if (line.find('=') != std::string::npos) {
                std::string next;
                // The continuation is consumed here, so the outer loop does not test it as a line
                // of its own.
                if (in.ReadLine(next)) text += " " + next;
            }
            const std::vector<std::string> items = ListItems(text);
            std::int32_t type = 0;
            std::array<float, 3> xyz{};
            // Label, type number and three coordinates are needed; further items are ignored.
            // LABEL, TYPE and XYZ grow together, so one index serves all three.
            if (items.size() < 5 || !ParseListInt(items[1], type)) return "Error READ RES file";
            for (std::size_t k = 0; k < 3; ++k)
                if (!ParseListReal(items[k + 2], xyz[k])) return "Error READ RES file";
            m.LABEL.push_back(CutTo(items[0], kLabelLength));
            m.TYPE.push_back(type);
            m.XYZ.push_back(xyz);
        }
    }
    return m.LABEL.empty() ? "No RES atom" : "";
}

std::int32_t Read(MRESIN& m, const std::string& resfile, const std::string& fgdfile, const std::string& corfile) {
    LineFile in;
    if (!in.Open(resfile)) {
        SHOW_ERROR("Error open RES file", m.log);
        return 1;
    }
    const char* failure;
    try {
        failure = ReadStructure(m, in);
    } catch (const std::bad_alloc&) {
        failure = "ALLOCATE() failed";
    }
    in.Close();
    if (*failure) {
        SHOW_ERROR(failure, m.log);
        return 1;
    }

    const std::int32_t searchAtoms = CountSearchAtoms(fgdfile);
    if (AskAtomMap(resfile, fgdfile, m.LABEL, 1, searchAtoms, m.MAP, m.log) != 0) return 1;
    LogAtomMap(m.log, "RES", m.LABEL, m.MAP);

    std::vector<float> coded;
    // MAP holds 1-based RES atom numbers. Only mapped atoms are gathered, three floats each, so a
    // code that cannot be decoded on an unmapped atom does not stop the run.
    for (std::int32_t s : m.MAP) {
        const std::array<float, 3>& xyz = m.XYZ[static_cast<std::size_t>(s - 1)];
        coded.insert(coded.end(), xyz.begin(), xyz.end());
    }
    // A single value left undecoded aborts the call, since its raw code would otherwise be written
    // as a coordinate.
    if (FIXCON(coded.data(), static_cast<std::int32_t>(coded.size()), m.FVAR.data(),
               static_cast<std::int32_t>(m.FVAR.size()), m.log) > 0) {
        SHOW_ERROR("Problem decoding coordinates", m.log);
        return 1;
    }
    std::vector<CorAtom> atoms;
    for (std::size_t a = 0; a < m.MAP.size(); ++a)
        atoms.push_back({m.LABEL[static_cast<std::size_t>(m.MAP[a] - 1)], {coded[3 * a], coded[3 * a + 1], coded[3 * a + 2]}});
    std::string name = resfile;
    PathStrip(name, 0);
    const CorAppend appended = AppendCorBlock(std::string(TrimRight(corfile)), name, 1, m.CELL, atoms);
    if (appended != CorAppend::Written) {
        // A block that would not read back as written (a label with a blank, a coordinate too
        // wide for its field) is refused like an unreadable atom line.
        SHOW_ERROR(appended == CorAppend::NotReadable ? "Error READ RES file" : "Error open COR file", m.log);
        return 1;
    }
    return 0;
}

}  // namespace

bool ISLETTER(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::int32_t ISATOM(std::string_view line, const std::vector<std::string>& sfac, std::int32_t count) {
    // A count larger than the table is cut to its size.
    const std::int32_t n = std::min<std::int32_t>(count, static_cast<std::int32_t>(sfac.size()));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string& name = sfac[static_cast<std::size_t>(i)];
        if (name.empty() || name[0] == ' ') continue;
        const std::size_t length = name.size() > 1 && name[1] != ' ' ? 2 : 1;
        if (line.size() <= length) continue;
        bool begins = true;
        for (std::size_t k = 0; k < length; ++k) begins = begins && Upper(line[k]) == Upper(name[k]);
        // The digit tells types apart: with C and CL listed, "CL1" fails for C because "L"
        // follows, and gives 2 for CL. It also keeps words such as "CELL" from passing as carbon
        // atoms.
        if (begins && line[length] >= '0' && line[length] <= '9') return i + 1;
    }
    return 0;
}

std::int32_t FIXCON(float* x, std::int32_t n, const float* fvar, std::int32_t m, LogUnit& unit) {
    std::int32_t failures = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        float& v = x[i];
        // Written as a negation so that a NaN is left alone as well.
        if (!(v >= 7.0f)) continue;  // plain coordinates (and negative codes) stay
        // At least 1 here, since v is 7 or more. It stays a double until it is known to be at most
        // m, so a huge value cannot overflow the integer conversion.
        const double code = std::round(v / 10.0);  // half away from zero
        if (code <= 1.0) {
            // 10.25 rounds to code 1 and becomes 0.25; 7 also has code 1 and becomes -3. No free
            // variable is used.
            v -= 10.0f;
        } else if (code <= static_cast<double>(m)) {
            const auto k = static_cast<std::int32_t>(code);
            // With FVAR(2) = 0.5, the value 21 has code 2 and becomes (21 - 20) * 0.5 = 0.5.
            v = (v - 10.0f * static_cast<float>(k)) * fvar[k - 1];
        } else {
            // The value keeps its code and the loop goes on, so one run logs each failing
            // coordinate.
            ++failures;
            unit.WriteLine("No enough items given in FVAR to decode " + FixedF(v, 10, 4));
        }
    }
    return failures;
}

void MRESIN::FREE_ALL() {
    log.Close();
    CELL = {};
    FVAR = {};
    SFAC = {};
    LABEL = {};
    TYPE = {};
    XYZ = {};
    MAP = {};
}

std::int32_t RES_IN(MRESIN& m, const std::string& resfile, const std::string& fgdfile, const std::string& corfile,
                    const std::string& logfile) {
    // Must come before OPEN_LOG, because FREE_ALL also closes the log.
    m.FREE_ALL();
    const std::string res(TrimRight(resfile));
    OPEN_LOG(m.log, logfile);
    m.log.WriteFree("Res_In from " + res + " and append to " + std::string(TrimRight(corfile)));
    const std::int32_t result = Read(m, res, fgdfile, corfile);
    m.log.WriteFree(result == 0 ? "Done" : "Aborted.");
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
