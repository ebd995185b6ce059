#include "fragment/data_input.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <optional>
#include <vector>

#include "fragment/coordinate_file.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/line_file.h"
#include "fragment/query_file.h"
#include "fragment/topology.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kRecordLength = 100;  // the characters after "AT" or "BO" that are read
constexpr std::int32_t kCommaCharge = 99;

// Columns first..last (1-based) of a line, blank beyond its end.
std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
    return FieldA(line.size() >= first ? std::string_view(line).substr(first - 1) : std::string_view(), last - first + 1);
}

// Items separated by blanks or tabs; a comma stays inside its item.
std::vector<std::string> BlankItems(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) items.emplace_back(text.substr(start, i - start));
    }
    return items;
}

// An integer item; of an item with a comma (a choice of values) the first value counts.
bool ItemInt(const std::string& item, std::int32_t& value) {
    return ParseListInt(std::string_view(item).substr(0, item.find(',')), value);
}

// One atom line after its "AT": the atom number, the element, the connection count, then the
// charge, hydrogen and following fields, read up to the colon items (the drawing position and
// the flag), which carry no chemistry; fields not reached stay 0. A hydrogen field beginning
// with "T" counts 0. The flag is the last of the integers after the first colon.
bool ReadAtomLine(std::string_view rest, std::string& element, AtomAttributes& attributes, std::int32_t& marked) {
    const std::vector<std::string> items = BlankItems(rest);
    std::int32_t number = 0;
    if (items.size() < 3 || !ItemInt(items[0], number)) return false;
    AtomAttributes read;
    if (!ItemInt(items[2], read.connections)) return false;
    std::int32_t* fields[3] = {&read.charge, &read.hydrogens, &read.next};
    for (std::size_t k = 0; k < 3 && 3 + k < items.size(); ++k) {
        const std::string& item = items[3 + k];
        if (item[0] == ':') break;
        if (k == 1 && item[0] == 'T') continue;
        if (!ItemInt(item, *fields[k])) return false;
    }
    element = FieldA(items[1], 2);
    attributes = read;
    marked = 0;
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
        const std::vector<std::string> tail = ListItems(rest.substr(colon + 1));
        std::int32_t flag = 0;
        if (tail.size() >= 4 && ParseListInt(tail.back(), flag) && flag == 1) marked = 1;
    }
    return true;
}

// One bond line after its "BO": two atom numbers within the fragment, a bond type and the
// cyclicity ("C..." cyclic, "A..." acyclic, else none). False when it cannot be read.
bool ReadBondLine(MSYMMAP& m, std::string_view rest) {
    const std::vector<std::string> items = ListItems(rest);
    std::int32_t i = 0, j = 0, type = 0;
    if (items.size() < 3 || !ParseListInt(items[0], i) || !ParseListInt(items[1], j) || !ParseListInt(items[2], type))
        return false;
    if (i < 1 || i > m.NATOM || j < 1 || j > m.NATOM) return false;
    m.BondType(i, j) = m.BondType(j, i) = type;
    std::int32_t cyclic = 0;
    if (items.size() >= 4) cyclic = items[3][0] == 'C' ? 1 : (items[3][0] == 'A' ? -1 : 0);
    m.Cyclic(i, j) = m.Cyclic(j, i) = cyclic;
    return true;
}

// Connected parts of the bond graph.
int Residues(MSYMMAP& m) {
    std::vector<int> root(static_cast<std::size_t>(m.NATOM));
    std::iota(root.begin(), root.end(), 0);
    auto find = [&root](int a) {
        while (root[static_cast<std::size_t>(a)] != a) a = root[static_cast<std::size_t>(a)];
        return a;
    };
    int parts = m.NATOM;
    for (int i = 1; i <= m.NATOM; ++i)
        for (int j = i + 1; j <= m.NATOM; ++j)
            if (m.BondType(i, j) != 0) {
                const int a = find(i - 1), b = find(j - 1);
                if (a != b) {
                    root[static_cast<std::size_t>(a)] = b;
                    --parts;
                }
            }
    return parts;
}

// Step 2: the first header's fragment number, or the failure's status.
std::int32_t FirstBlock(MSYMMAP& m, LineFile& cor) {
    std::string first;
    if (!cor.ReadLine(first)) return kCorUnreadable;
    if (Columns(first, 10, 20) == "coordinates") {
        m.runLog.WriteFree("Check that a 3D parameter was defined in the original ConQuest search");
        return kCorUnreadable;
    }
    const std::optional<long long> number = ReadFixedInt(Columns(first, 21, 25));
    if (!number) return kCorUnreadable;
    return *number == 0 ? kFirstFragmentNumberZero : 0;
}

// Step 6: "Error reading COR file at refcode ..." for the k-th block.
void ReportBadBlock(MSYMMAP& m, LineFile& cor, std::int32_t k) {
    cor.Rewind();
    std::string line, header;
    for (std::int32_t seen = 0; seen < k && cor.ReadLine(line);)
        if (HasFragMarkAt9(line) && ++seen == k) header = line;
    SHOW_ERROR("Error reading COR file at refcode " + Columns(header, 1, 8) + " fragment " + Columns(header, 24, 26),
               m.runLog);
}

// Step 12 for the blocks left out for one reason: "The following fragments have been excluded
// from the analysis", the lines saying why, a line with a tab and the reference code of each,
// then a warning box that counts them and says why in the words that agree with the count.
// False when there are none.
bool ListLeftOut(LogUnit& runLog, const std::vector<std::string>& refcodes, const std::vector<std::string>& why,
                 const std::string& asOne, const std::string& asSeveral) {
    if (refcodes.empty()) return false;
    runLog.WriteFree("The following fragments have been excluded from the analysis");
    for (const std::string& line : why) runLog.WriteFree(line);
    runLog.WriteLine("");
    runLog.WriteFree("List of reference codes");
    for (const std::string& refcode : refcodes) runLog.WriteLine("\t" + refcode);
    const bool one = refcodes.size() == 1;
    ShowMessageBox("Warning: " + std::to_string(refcodes.size()) + (one ? " fragment has" : " fragments have") +
                       " been excluded from the analysis, as " + (one ? asOne : asSeveral),
                   1, 0);
    return true;
}

// The reference codes of the file's blocks, each header as the first pass counts it ("**FRAG**"
// in columns 9-16, the code in columns 1-8); the file is rewound.
std::vector<std::string> HeaderRefcodes(LineFile& cor) {
    std::vector<std::string> refcodes;
    std::string line;
    while (cor.ReadLine(line))
        if (HasFragMarkAt9(line.substr(0, 26))) refcodes.emplace_back(TrimRight(Columns(line, 1, 8)));
    cor.Rewind();
    return refcodes;
}

}  // namespace

std::string TooManyHitsText(std::int32_t hits) {
    return "Error: the search holds " + std::to_string(hits) + " hits, but dTROV can only handle " +
           std::to_string(kMaxFragments) + " hits (the structures of CIF files joined to the search count as hits).";
}

std::int32_t CountCorBlocks(const std::string& corfile) {
    LineFile cor;
    if (!cor.Open(std::string(TrimRight(corfile)))) return -1;
    return static_cast<std::int32_t>(HeaderRefcodes(cor).size());
}

std::string TableWord(const std::string& refcode) {
    std::string word(TrimRight(refcode));
    if (word.empty()) return "_";
    for (char& c : word)
        if (c == ' ' || c == '\t') c = '_';
    return word;
}

std::vector<std::string> BlockLabels(const std::string& corfile, std::int32_t natom) {
    LineFile cor;
    if (natom <= 0 || !cor.Open(std::string(TrimRight(corfile)))) return {};
    const std::vector<std::string> refcodes = HeaderRefcodes(cor);
    MSYMMAP m;
    m.NATOM = natom;
    m.NFRAG = static_cast<std::int32_t>(refcodes.size());
    m.EXCLUDED.assign(std::max<std::size_t>(refcodes.size(), 1), 0);
    if (CHECK_COR(m, cor) < 0) return {};
    m.REFCODE.clear();
    for (std::size_t b = 0; b < refcodes.size(); ++b)
        if (m.EXCLUDED[b] == 0) m.REFCODE.push_back(refcodes[b]);
    m.NFRAG = static_cast<std::int32_t>(m.REFCODE.size());
    if (m.NFRAG > 1) SUFFIX_REFCODE(m);
    std::vector<std::string> labels(refcodes.size());
    for (std::size_t b = 0, kept = 0; b < refcodes.size(); ++b)
        if (m.EXCLUDED[b] == 0) labels[b] = TableWord(m.REFCODE[kept++]);
    return labels;
}

std::int32_t ElementCode(const std::string& element) {
    auto upper = [](char c) { return static_cast<std::int32_t>(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)))); };
    const std::int32_t first = element.empty() ? 32 : upper(element[0]);
    const std::int32_t second = element.size() < 2 ? 32 : upper(element[1]);
    return 100 * first + second;
}

void DATA_INPUT(MSYMMAP& m, const std::string& CORFILE, const std::string& FGDFILE, std::int32_t& STATUS,
                std::int32_t& LOGGED, std::int32_t& NEXCLUDED) {
    STATUS = 0;
    LOGGED = 0;
    NEXCLUDED = 0;
    std::string line;

    // 1. The atoms of the search fragment.
    LineFile fgd;
    if (!fgd.Open(std::string(TrimRight(FGDFILE)))) {
        STATUS = kFgdNotOpened;
        return;
    }
    // The atoms and bonds are those of the search description; the hit blocks after it are the
    // coordinate file's.
    std::int32_t natom = 0;
    while (fgd.ReadLine(line) && !EndsSearchDescription(line))
        if (StartsWith(line, "AT")) ++natom;
    fgd.Rewind();
    if (natom == 0) {
        SHOW_ERROR("Error reading FGD file: no atom", m.runLog);
        STATUS = kFgdUnreadable;
        return;
    }

    // 2. The coordinate file must hold 3D coordinates of numbered fragments.
    LineFile cor;
    if (!cor.Open(std::string(TrimRight(CORFILE)))) {
        STATUS = kCorNotOpened;
        return;
    }
    STATUS = FirstBlock(m, cor);
    if (STATUS != 0) return;

    // 3.-5. Blocks, and blocks with more atoms than the search fragment.
    cor.Rewind();
    std::int32_t nfrag = 0, atoms = 0, problematic = 0;
    while (cor.ReadLine(line)) {
        const std::string head = line.substr(0, 26);
        if (HasFragMarkAt9(head)) {
            ++nfrag;
            atoms = 0;
        } else if (!IsCellOrSymmLine(head) && ++atoms == natom + 1) {
            ++problematic;
        }
    }
    if (problematic > 0) {
        m.preprocessingLog.WriteLine(FreeLine()
                                         .Int(problematic)
                                         .Text(" of")
                                         .Int(nfrag)
                                         .Text(" fragments have problematic entries in the cor file")
                                         .str());
        m.runLog.WriteFree("These refcodes contain one or more fragments which have been written to the");
        m.runLog.WriteFree("cor file with more atoms than were defined in the original search fragment:");
    }
    if (nfrag > kMaxFragments) {
        m.runLog.WriteFree("There are too many fragments (>4000)");
        m.NFRAG = nfrag;
        STATUS = kTooManyFragments;
        return;
    }

    // 6. Every block checked; blocks with coincident atoms are marked.
    cor.Rewind();
    m.NATOM = natom;
    m.NFRAG = nfrag;
    m.EXCLUDED.assign(static_cast<std::size_t>(std::max(nfrag, 1)), 0);
    const std::int32_t checked = CHECK_COR(m, cor);
    if (checked < 0) {
        ReportBadBlock(m, cor, -checked);
        STATUS = kCorUnreadable;
        return;
    }
    NEXCLUDED = checked;
    nfrag -= NEXCLUDED;

    // 7. The tables.
    m.AllocateHits(nfrag, natom);
    const std::size_t n = static_cast<std::size_t>(natom);
    m.ELEMENT.assign(n, "  ");
    m.ELEMENT_CODE.assign(n, 0);
    m.ATTRIBUTES.assign(n, AtomAttributes{});
    m.MARKED.assign(n, 0);
    m.BONDTYPE.assign(n * n, 0);
    m.CYCLIC.assign(n * n, 0);
    m.SIMILARITY.assign(n * n, 0);

    // 8. Atom lines.
    for (std::size_t atom = 0; fgd.ReadLine(line) && !EndsSearchDescription(line);) {
        if (!StartsWith(line, "AT")) continue;
        const std::string rest = line.substr(2, kRecordLength);
        const bool variable = rest.find(',') != std::string::npos;
        if (!ReadAtomLine(rest, m.ELEMENT[atom], m.ATTRIBUTES[atom], m.MARKED[atom])) {
            STATUS = kFgdUnreadable;
            return;
        }
        if (variable) {
            STATUS = kVariableAtomLine;
            m.ATTRIBUTES[atom].charge = kCommaCharge;
        }
        m.ELEMENT_CODE[atom] = ElementCode(m.ELEMENT[atom]);
        ++atom;
    }

    // 9. Bond lines.
    fgd.Rewind();
    while (fgd.ReadLine(line) && !EndsSearchDescription(line)) {
        if (!StartsWith(line, "BO")) continue;
        const std::string rest = line.substr(2, kRecordLength);
        if (rest.find(',') != std::string::npos) {
            STATUS = kVariableBondTypes;
            return;
        }
        if (!ReadBondLine(m, rest)) {
            STATUS = kFgdUnreadable;
            return;
        }
    }
    fgd.Close();

    // 10. Separate residues.
    const int residues = Residues(m);
    if (residues > 1)
        m.runLog.WriteLine(FreeLine().Text("The search fragment contains").Int(residues).Text("separate chemical residues.").str());

    // 11. The hits, block by block; a block left out gives up its slot. The pass goes on past the
    // last slot filled, so that blocks left out after the last hit kept are listed too.
    cor.Rewind();
    std::vector<std::string> coincident, noCell;
    int slot = 1;
    for (std::size_t block = 0; block < m.EXCLUDED.size() && !cor.AtEnd(); ++block) {
        const std::int32_t mark = m.EXCLUDED[block];
        if (mark == 0 && slot > nfrag) break;
        CorBlock read;
        if (!ReadCorBlock(cor, natom, read)) {
            STATUS = kCorUnreadable;
            return;
        }
        const std::string refcode(TrimRight(Columns(read.header, 1, 8)));
        if (mark != 0) {
            (mark == kNoUnitCell ? noCell : coincident).push_back(refcode);
            continue;
        }
        m.REFCODE[static_cast<std::size_t>(slot - 1)] = refcode;
        m.CELL[static_cast<std::size_t>(slot - 1)] = read.cell;
        for (int a = 1; a <= natom; ++a) {
            const CorAtom& atom = read.atoms[static_cast<std::size_t>(a - 1)];
            m.Label(slot, a) = atom.label;
            std::copy(atom.xyz.begin(), atom.xyz.end(), m.Xyz(slot, a));
        }
        ++slot;
    }

    // 12. The blocks left out, listed in the run log by reason and announced.
    if (m.runLog.IsOpen()) {
        const bool coincidentListed =
            ListLeftOut(m.runLog, coincident, {"as they contain atoms with identical coordinates."},
                        "it contains atoms with identical coordinates.", "they contain atoms with identical coordinates.");
        const bool noCellListed = ListLeftOut(m.runLog, noCell,
                                              {"as their CELL line gives no unit cell (an edge below 1 Angstrom,",
                                               "or a volume below 1 cubic Angstrom, which no crystal has)."},
                                              "its CELL line gives no unit cell.", "their CELL lines give no unit cell.");
        if (coincidentListed || noCellListed) LOGGED = -1;
    }

    // 13. Unique reference codes and the topology of the search fragment.
    cor.Close();
    if (m.NFRAG > 1) SUFFIX_REFCODE(m);
    std::vector<Invariant> inv, ringinv;
    MORGAN(inv, natom, m.ATTRIBUTES, m.CYCLIC, m.BONDTYPE, m.ELEMENT_CODE, ringinv);
    SIMILARITY_CHECK(m, inv, m.ATTRIBUTES, STATUS, ringinv);
}

}  // namespace trov::fragment
