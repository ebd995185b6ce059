/*
 * Turns one data block of a CIF into coordinates in the order of the search atoms and appends them
 * to a coordinate file. GRAB_GEOM_AC opens the log and runs Grab, which reads all blocks, chooses
 * one, takes the atom map from the kept file or the dialog, and writes only after that. A fault in
 * an atom loop is stored with its block and reaches the user when that block is the one chosen.
 * The MCIFIN passed in carries the log, the tables and the map through these steps and is emptied
 * at both ends of the call.
 */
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

// The limit applies to the furthest of the four needed columns, not to the width of the loop: 20
// tags with z in column 5 pass, z in column 17 does not.
constexpr std::size_t kMaxTagColumn = 16;
constexpr std::size_t kLabelLength = 10;

constexpr std::string_view kCellTags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
// Label, x, y, z: the columns an atom loop must have.
constexpr std::string_view kAtomTags[4] = {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                                           "_atom_site_fract_z"};

// Data names compare without regard to case, as CIF has them.
bool SameName(std::string_view a, std::string_view b) {
    // Only A to Z are folded, by hand, so the result does not depend on the locale.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An inapplicable value still fills its column. Were it not counted, it would end the row loop
// early and leave a row incomplete.
bool IsValue(CifTokenType t) { return t == CifValue || t == CifInapplicable; }

// Reads every data block: its cell and the first atom loop in it. A fault of one block's atom
// loop is that block's; the blocks after it are read all the same.
void ReadBlocks(MCIFIN& m, CifTokenizer& tokens, std::vector<CifStructureBlock>& blocks) {
    // This points into the vector, which may move its elements when it grows, so it has to be set
    // again after each emplace_back.
    CifStructureBlock* block = nullptr;
    bool haveAtoms = false;
    // A cell value or a loop that comes before any data_ line opens a block without a name here.
    auto current = [&]() -> CifStructureBlock& {
        if (!block) {
            blocks.emplace_back();
            block = &blocks.back();
            haveAtoms = false;
        }
        return *block;
    };
    CifTokenType t = tokens.NextToken();
    while (t != CifEnd) {
        if (t == CifData) {
            blocks.emplace_back();
            block = &blocks.back();
            // Drops the five characters of "data_", so "data_I" gives "I".
            block->name = tokens.Text().substr(5);
            haveAtoms = false;
            t = tokens.NextToken();
        } else if (t == CifDataName) {
            // k ends at 6 for a name that is not a cell tag; its value is then passed over by the
            // last branch. A cell tag with no value after it leaves the next token for the
            // following turn of the loop.
            int k = 0;
            while (k < 6 && !SameName(tokens.Text(), kCellTags[k])) ++k;
            t = tokens.NextToken();
            if (k < 6 && IsValue(t)) {
                current().cell[static_cast<std::size_t>(k)] = ATOF(tokens.Text());
                t = tokens.NextToken();
            }
        } else if (t == CifLoop) {
            m.TAGS.clear();
            t = tokens.NextToken();
            for (; t == CifDataName; t = tokens.NextToken()) m.TAGS.push_back(tokens.Text());
            std::size_t column[4] = {};  // 1-based, 0 when absent
            // The first column wins where a tag is repeated. Tags of label, type, x, y, z give the
            // columns 1, 3, 4, 5 and last = 5.
            for (std::size_t c = 0; c < m.TAGS.size(); ++c)
                for (int k = 0; k < 4; ++k)
                    if (column[k] == 0 && SameName(m.TAGS[c], kAtomTags[k])) column[k] = c + 1;
            // A loop counts as the atom loop when all four columns are present and the block has
            // had none yet. One that turns out faulty still uses up that place, so a later loop
            // does not replace it.
            bool atomLoop = !haveAtoms;
            std::size_t last = 0;
            for (std::size_t c : column) {
                atomLoop = atomLoop && c > 0;
                last = std::max(last, c);
            }
            CifStructureBlock& b = current();
            if (atomLoop) {
                haveAtoms = true;
                if (last > kMaxTagColumn) b.fault = "Too many tags proceed coordinates in atom loop_";
            }
            // Rows run to the next data name, loop or block, or to the end of the file.
            std::vector<std::string> row;
            for (; IsValue(t); t = tokens.NextToken()) {
                // Unwanted values are still consumed, so that t ends on the token that closes the
                // loop.
                if (!atomLoop || !b.fault.empty()) continue;
                row.push_back(tokens.Text());
                // Rows are formed by counting values, not by line ends. With 5 tags, 12 values
                // make two atoms and leave 2 over, which is reported as a read error below.
                if (row.size() < m.TAGS.size()) continue;
                b.labels.push_back(CutTo(row[column[0] - 1], kLabelLength));
                b.xyz.push_back({ATOF(row[column[1] - 1]), ATOF(row[column[2] - 1]), ATOF(row[column[3] - 1])});
                row.clear();
            }
            if (atomLoop && b.fault.empty()) {
                if (!row.empty()) b.fault = "Error read CIF file";
                else if (b.labels.empty()) b.fault = "No CIF atom";
            }
            // Atoms read before the fault are dropped, so a block never has both a fault and
            // atoms.
            if (!b.fault.empty()) {
                b.labels.clear();
                b.xyz.clear();
            }
        } else {
            t = tokens.NextToken();
        }
    }
    // This waits for the end of the file because a block's atom loop may follow any number of
    // other items.
    for (CifStructureBlock& b : blocks)
        if (b.labels.empty() && b.fault.empty()) b.fault = kNoAtomSites;
}

// The block to take: the one at the place given, else the one named, else the first that holds
// atom sites; failure gets its fault when it holds no structure.
const CifStructureBlock* ChosenBlock(const std::vector<CifStructureBlock>& blocks, const std::string& name,
                                     std::int32_t place, std::string& failure) {
    // A place outranks a name, and a failure there does not fall back to the name.
    if (place > 0) {
        if (static_cast<std::size_t>(place) > blocks.size()) {
            failure = kNoAtomSites;
            return nullptr;
        }
        const CifStructureBlock& b = blocks[static_cast<std::size_t>(place - 1)];
        if (b.HoldsStructure()) return &b;
        failure = b.fault;
        return nullptr;
    }
    for (const CifStructureBlock& b : blocks) {
        // Without a name, blocks lacking atom sites are skipped, but a faulty atom loop ends the
        // search. If A has no sites, B has "No CIF atom" and C is good, the result is B's fault,
        // not C.
        if (name.empty() ? !b.HoldsAtomSites() : b.name != name) continue;
        if (b.HoldsStructure()) return &b;
        failure = b.fault;
        return nullptr;
    }
    failure = kNoAtomSites;
    return nullptr;
}

// On false the map may be empty, zeroed or partly filled. The caller must not use it then;
// AskAtomMap assigns it afresh.
bool ReadAtomMap(const std::string& file, std::int32_t searchAtoms, std::vector<std::int32_t>& map) {
    LineFile in;
    if (searchAtoms <= 0 || !in.Open(file)) return false;
    // The size must be set before the read, which fills the vector through its raw pointer.
    map.assign(static_cast<std::size_t>(searchAtoms), 0);
    return in.Reader().Ints(map.data(), map.size()) == ListResult::Ok;
}

// A file that cannot be opened is passed over without a message: the map in memory still serves
// the current structure.
void WriteAtomMap(const std::string& file, const std::vector<std::int32_t>& map) {
    FreeLine line;
    for (std::int32_t s : map) line.Int(s);
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fputs(line.str().c_str(), out);
        std::fputc('\n', out);
        std::fclose(out);
    }
}

// title gets the structure as the user is told of it, once the file is read.
std::int32_t Grab(MCIFIN& m, const std::string& ciffile, const std::string& fgdfile, const std::string& corfile,
                  const std::string& logfile, std::int32_t fragno, const std::string& blockName, std::int32_t place,
                  std::string& title) {
    std::string failure;
    const std::vector<CifStructureBlock> blocks = ReadCifBlocks(ciffile, failure);
    const CifStructureBlock* block = failure.empty() ? ChosenBlock(blocks, blockName, place, failure) : nullptr;
    // A block given by place is titled even when it holds no structure, so the closing log line
    // can name it. A block found by name needs a valid pointer, whose offset in the list gives its
    // index. With neither given, the title stays the file alone.
    if (place > 0 && static_cast<std::size_t>(place) <= blocks.size())
        title = CifStructureTitle(ciffile, CifBlockCaption(blocks, static_cast<std::size_t>(place - 1)));
    else if (block && !blockName.empty())
        title = CifStructureTitle(ciffile, CifBlockCaption(blocks, static_cast<std::size_t>(block - blocks.data())));
    if (!block) {
        SHOW_ERROR(failure, m.log);
        return 1;
    }
    m.CELL = block->cell;
    m.LABEL = block->labels;
    m.XYZ = block->xyz;

    // A count of 0 or less skips the size test, makes ReadAtomMap fail and ends in AskAtomMap's
    // error.
    const std::int32_t searchAtoms = CountSearchAtoms(fgdfile);
    // No map can place the fragment in fewer atoms than it has: the structure is left out, said
    // once, and the run goes on without it.
    if (searchAtoms > 0 && m.LABEL.size() < static_cast<std::size_t>(searchAtoms)) {
        SHOW_ERROR("The structure of " + title + " holds " + std::to_string(m.LABEL.size()) +
                       (m.LABEL.size() == 1 ? " atom" : " atoms") + ", fewer than the " +
                       std::to_string(searchAtoms) + " atoms of the search fragment, so it is left out of the run.",
                   m.log);
        return kCifStructureLeftOut;
    }
    const std::string mapFile = AtomMapFileName(logfile);
    // A map kept from an earlier CIF of the run serves only when it fits this structure.
    if (!ReadAtomMap(mapFile, searchAtoms, m.MAP) || !AtomMapFits(m.MAP, static_cast<std::size_t>(searchAtoms), m.LABEL.size())) {
        if (AskAtomMap(title, fgdfile, m.LABEL, 0, searchAtoms, m.MAP, m.log) != 0) return 1;
        WriteAtomMap(mapFile, m.MAP);
    }

    // Atoms go out in search order, not CIF order: a map {3, 1} writes atom 3, then atom 1, and
    // leaves out the rest. The index needs no check here, since both ways of getting the map end
    // in AtomMapFits.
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
    // Said once they are: a structure left out had no coordinates appended.
    m.log.WriteFree("Atomic coordinates taken from " + title + " and appended to " + std::string(TrimRight(corfile)));
    LogAtomMap(m.log, "CIF", m.LABEL, m.MAP);
    return 0;
}

}  // namespace

float ATOF(std::string_view text) {
    // "1.234(5)" is cut to "1.234". Without a bracket, find gives npos and substr keeps the whole
    // text.
    const std::size_t open = text.find('(');
    return static_cast<float>(ParseLeadingNumber(text.substr(0, open)));
}

std::vector<CifStructureBlock> ReadCifBlocks(const std::string& ciffile, std::string& failure) {
    failure.clear();
    std::vector<CifStructureBlock> blocks;
    CifTokenizer tokens;
    std::error_code ec;
    // On Linux a directory can be opened like a file, so it is turned away first. The error_code
    // form keeps that test from throwing.
    if (std::filesystem::is_directory(ciffile, ec) || tokens.Open(ciffile.c_str()) != 0) {
        failure = "Error open CIF file";
        return blocks;
    }
    // Lends ReadBlocks its tag table; its log is not opened, and the caller's module stays
    // untouched.
    MCIFIN scratch;
    try {
        ReadBlocks(scratch, tokens, blocks);
    } catch (const std::bad_alloc&) {
        // A partly read list is discarded, so a failure text always comes with an empty list. Both
        // outcomes then reach the Close below.
        blocks.clear();
        failure = "ALLOCATE() failed";
    }
    tokens.Close();
    return blocks;
}

bool CifBlockNeedsItsPlace(const std::vector<CifStructureBlock>& blocks, std::size_t index) {
    if (index >= blocks.size()) return false;
    // A nameless block needs its place even when it is alone in the file, giving "data_, block 1".
    if (blocks[index].name.empty()) return true;
    for (std::size_t k = 0; k < blocks.size(); ++k)
        if (k != index && SameName(blocks[k].name, blocks[index].name)) return true;
    return false;
}

std::string CifBlockCaption(const std::vector<CifStructureBlock>& blocks, std::size_t index) {
    if (index >= blocks.size()) return {};
    std::string caption = "data_" + blocks[index].name;
    if (CifBlockNeedsItsPlace(blocks, index)) caption += ", block " + std::to_string(index + 1);
    return caption;
}

std::string CifStructureTitle(const std::string& ciffile, const std::string& caption) {
    std::string title(TrimRight(ciffile));
    return caption.empty() ? title : title + " (" + caption + ")";
}

// Nothing is put between the two parts: "run.log" gives "run.loglut.dat".
std::string AtomMapFileName(std::string_view logfile) { return std::string(TrimRight(logfile)) + "lut.dat"; }

// Runs twice in each GRAB_GEOM_AC call and again in the destructor, so it must stay harmless on a
// module that is already empty.
void MCIFIN::FREE_ALL() {
    log.Close();
    TAGS = {};
    CELL = {};
    LABEL = {};
    XYZ = {};
    MAP = {};
}

std::int32_t GRAB_GEOM_AC(MCIFIN& m, const std::string& ciffile, const std::string& fgdfile,
                          const std::string& corfile, const std::string& logfile, std::int32_t fragno,
                          const std::string& block, std::int32_t place) {
    // Clears what an earlier structure left, so an early failure cannot leave its atoms or map
    // behind.
    m.FREE_ALL();
    const std::string cif(TrimRight(ciffile));
    OPEN_LOG(m.log, logfile);
    // A provisional title from the name asked for. It stands when Grab cannot read the file, so
    // the failure line below still says what was wanted.
    std::string title = CifStructureTitle(cif, block.empty() ? std::string() : "data_" + block);
    const std::int32_t result = Grab(m, cif, fgdfile, corfile, logfile, fragno, block, place, title);
    if (result != 0)
        m.log.WriteFree("No atomic coordinates taken from " + title + " for " +
                        std::string(TrimRight(corfile)));
    // A structure left out is logged as "Aborted." too; the return value is what tells 2 from 1.
    // These lines must come before FREE_ALL closes the log.
    m.log.WriteFree(result == 0 ? "Done" : "Aborted.");
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
