/*
 * Reads the description part of a query or fragment geometry file into an MREAD_CQS and, in view
 * mode, passes its tables on to the fragment view. READ_CQS clears the tables, has ReadDescription
 * fill them, reports or shows the outcome and clears them again. ReadDescription goes over the
 * lines twice, once to count and once to parse. Its failures travel up as message texts, the empty
 * text meaning success, so READ_CQS alone shows them. CountSearchAtoms stands apart: it opens the
 * file itself and touches no table.
 */
#include "fragment/query_file.h"

#include <new>

#include "fragment/coordinate_file.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/line_file.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kElementLength = 2;
constexpr std::size_t kDefineFirst = 7;    // characters 8 to 31 of a "DEFINE " line
constexpr std::size_t kDefineLength = 24;

bool IsAtomLine(std::string_view line) { return StartsWith(line, "AT"); }
bool IsBondLine(std::string_view line) { return StartsWith(line, "BO "); }
bool IsDefineLine(std::string_view line) { return StartsWith(line, "DEFINE "); }

// Needs count items from index first on; later items are ignored. After a failure out may be
// partly filled, so callers drop it.
bool ReadInts(const std::vector<std::string>& items, std::size_t first, std::int32_t* out, std::size_t count) {
    if (items.size() < first + count) return false;
    for (std::size_t k = 0; k < count; ++k)
        if (!ParseListInt(items[first + k], out[k])) return false;
    return true;
}

// An atom line: name and element, then after the first ":" a word and three integers. The flag
// is the last integer: the symmetry mapping appends the user's atom choice after the others.
bool ReadAtom(std::string_view line, std::string& element, std::array<std::int32_t, 2>& position, std::int32_t& flag) {
    const std::vector<std::string> head = ListItems(line);
    if (head.size() < 2) return false;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    // The colon itself is cut off, so item 0 is the word after it and the integers start at item
    // 1.
    const std::vector<std::string> tail = ListItems(line.substr(colon + 1));
    std::int32_t values[3];
    if (!ReadInts(tail, 1, values, 3)) return false;
    std::int32_t last = values[2];
    // In "AT1 C :XY 10 20 1 0" the tail has five items: the position is {10, 20} and the flag is
    // the final 0, not the 1 before it. With only four items values[2] stands.
    if (tail.size() > 4 && !ParseListInt(tail.back(), last)) return false;
    element = FieldA(head[1], kElementLength);
    position = {values[0], values[1]};
    flag = last;
    return true;
}

bool ReadBond(std::string_view line, std::array<std::int32_t, 3>& bond) {
    return ReadInts(ListItems(line), 1, bond.data(), 3);
}

// A parameter text: its name, then three atoms for an angle ("ANG..." or "a_..."), two (first
// and last) for anything else.
bool ReadDefine(const std::string& text, std::array<std::int32_t, 3>& atoms) {
    const std::vector<std::string> items = ListItems(text);
    if (items.empty()) return false;
    // "ANG1 3 1 4" gives {3, 1, 4}, while "DIST1 2 5" gives {2, 0, 5}; the middle 0 is what marks
    // a distance for users of the table.
    const bool angle = StartsWith(items[0], "ANG") || StartsWith(items[0], "a_");
    if (angle) return ReadInts(items, 1, atoms.data(), 3);
    std::int32_t ends[2];
    if (!ReadInts(items, 1, ends, 2)) return false;
    atoms = {ends[0], 0, ends[1]};
    return true;
}

// The reading itself; the message of its failure, or empty.
const char* ReadDescription(MREAD_CQS& m, const std::string& file) {
    LineFile in;
    if (!in.Open(std::string(TrimRight(file)))) return "Error open FGD/CQS file";
    std::string line;
    bool marked = false;
    while (!marked && in.ReadLine(line)) marked = line.find(" *CONN") != std::string::npos;
    if (!marked) return "No *CONN mark found";
    // The position just after the mark line, where the second pass starts again.
    const std::size_t start = in.Position();

    // Counts only up to "END"; these totals size the tables and also cap what the second pass may
    // store.
    while (in.ReadLine(line) && !StartsWith(line, "END")) {
        if (IsAtomLine(line)) ++m.NAT;
        else if (IsBondLine(line)) ++m.NBO;
        else if (IsDefineLine(line)) ++m.NDEF;
    }
    try {
        // Reserving here turns a lack of memory into a message before any line is parsed.
        m.ELEMENT.reserve(static_cast<std::size_t>(m.NAT));
        m.POSITION.reserve(static_cast<std::size_t>(m.NAT));
        m.FLAG.reserve(static_cast<std::size_t>(m.NAT));
        m.BOND.reserve(static_cast<std::size_t>(m.NBO));
        m.DEFINE.reserve(static_cast<std::size_t>(m.NDEF));
        m.DEFINE_ATOMS.reserve(static_cast<std::size_t>(m.NDEF));
    } catch (const std::bad_alloc&) {
        return "ALLOCATE failed";
    }

    in.Seek(start);
    // This pass stops at "GEOM", not at "END". Where no "GEOM" comes, it runs on past the
    // description, and the caps NAT and NBO then keep later lines that happen to begin "AT" or "BO
    // " out of the tables.
    while (in.ReadLine(line) && !StartsWith(line, "GEOM")) {
        if (IsAtomLine(line) && m.ELEMENT.size() < static_cast<std::size_t>(m.NAT)) {
            std::string element;
            std::array<std::int32_t, 2> position{};
            std::int32_t flag = 1;
            if (!ReadAtom(line, element, position, flag)) return "Error read FGD/CQS file";
            m.ELEMENT.push_back(element);
            m.POSITION.push_back(position);
            m.FLAG.push_back(flag);
        } else if (IsBondLine(line) && m.BOND.size() < static_cast<std::size_t>(m.NBO)) {
            std::array<std::int32_t, 3> bond{};
            if (!ReadBond(line, bond)) return "Error read FGD/CQS file";
            m.BOND.push_back(bond);
        }
    }
    if (m.ELEMENT.empty()) return "No atom found";
    if (m.BOND.empty()) return "No bond found";

    // The parameters follow the line that ended the atoms and bonds.
    while (in.ReadLine(line) && !StartsWith(line, "END"))
        if (IsDefineLine(line) && m.DEFINE.size() < static_cast<std::size_t>(m.NDEF))
            m.DEFINE.push_back(FieldA(line.size() > kDefineFirst ? std::string_view(line).substr(kDefineFirst) : "",
                                      kDefineLength));
    in.Close();
    if (m.DEFINE.empty()) return "No parameter read from CQS file";
    // Parses the stored texts, not the lines, so the atom numbers must lie within the 24
    // characters kept. DEFINE_ATOMS gets one entry per DEFINE text, in the same order.
    for (const std::string& text : m.DEFINE) {
        std::array<std::int32_t, 3> atoms{};
        if (!ReadDefine(text, atoms)) return "Error read FGD/CQS file";
        m.DEFINE_ATOMS.push_back(atoms);
    }
    return "";
}

}  // namespace

// CountSearchAtoms and the passes of select_proc.cpp share this test, so they stop at the same
// line and agree on the atom numbers.
bool EndsSearchDescription(std::string_view line) { return StartsWith(line, "END") || HasFragMarkAt9(line); }

std::int32_t CountSearchAtoms(const std::string& fgdfile) {
    LineFile in;
    if (!in.Open(std::string(TrimRight(fgdfile)))) return 0;
    std::int32_t n = 0;
    std::string line;
    while (in.ReadLine(line) && !EndsSearchDescription(line))
        if (IsAtomLine(line)) ++n;
    return n;
}

void MREAD_CQS::FREE_ALL() {
    log.Close();
    NAT = NBO = NDEF = 0;
    ELEMENT = {};
    POSITION = {};
    FLAG = {};
    BOND = {};
    DEFINE = {};
    DEFINE_ATOMS = {};
}

std::int32_t READ_CQS(MREAD_CQS& m, const std::string& file, const std::string& outname, const std::string&,
                      const std::string& logfile) {
    // Stays 1 on failure and in check mode; only the dialog's answer replaces it.
    std::int32_t result = 1;
    m.FREE_ALL();
    const bool view = IsBlankText(outname);
    if (!view) OPEN_LOG(m.log, logfile);
    const char* failure = ReadDescription(m, file);
    if (*failure) {
        SHOW_ERROR(failure, m.log);
    } else if (view) {
        ViewFragment fragment;
        fragment.elements = m.ELEMENT;
        fragment.positions = m.POSITION;
        fragment.bonds = m.BOND;
        fragment.parameterTexts = m.DEFINE;
        fragment.parameterAtoms = m.DEFINE_ATOMS;
        fragment.atomFlags = m.FLAG;
        result = ShowViewDialog(fragment);
    }
    m.log.WriteFree(*failure ? "Aborted." : "Done");
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
