#pragma once
// The CIF reader of the fragment front end (the module MCIFIN): one crystal structure in CIF
// form becomes one block of a coordinate file, its atoms mapped onto the search fragment. The
// map is asked once per run and kept in the atom-map file beside the run log.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

class MCIFIN {
public:
    MCIFIN() = default;
    MCIFIN(const MCIFIN&) = delete;
    MCIFIN& operator=(const MCIFIN&) = delete;
    ~MCIFIN() { FREE_ALL(); }

    // Closes the run log and releases every table.
    void FREE_ALL();

    LogUnit log;                                // unit 39
    std::vector<std::string> TAGS;              // the data names of the loop being read
    std::array<float, 6> CELL{};                // a, b, c, alpha, beta, gamma
    std::vector<std::string> LABEL;             // per CIF atom, at most 10 characters
    std::vector<std::array<float, 3>> XYZ;      // per CIF atom, fractional
    std::vector<std::int32_t> MAP;              // per search atom: its CIF atom (1-based)
};

// The fault of a block without a loop of atom sites (labels and fractional coordinates).
inline constexpr std::string_view kNoAtomSites = "No coordinates tags found in atom loop_";

// One data block of a CIF as the reader takes it: the block's name (the text after "data_"), its
// cell and its atom sites (the first loop of labels and fractional coordinates), or why it holds
// no structure (the reader's message: kNoAtomSites, "No CIF atom", "Error read CIF file", "Too
// many tags proceed coordinates in atom loop_").
struct CifStructureBlock {
    std::string name;
    std::array<float, 6> cell{};
    std::vector<std::string> labels;            // at most 10 characters each
    std::vector<std::array<float, 3>> xyz;      // fractional
    std::string fault;
    bool HoldsStructure() const { return fault.empty(); }
    // Whether it has a loop of atom sites at all, read or not.
    bool HoldsAtomSites() const { return fault != kNoAtomSites; }
};

// Every data block of the CIF, in file order (atom sites before any "data_" line make a block
// without a name). failure gets "Error open CIF file" or "ALLOCATE() failed" when the file
// cannot be read at all, and the list is then empty.
std::vector<CifStructureBlock> ReadCifBlocks(const std::string& ciffile, std::string& failure);

// Whether the block at `index` of the file's blocks is told apart only by its place: its name is
// empty or another block's too (CIF names compare without regard to case), as where two CIFs
// were joined into one file.
bool CifBlockNeedsItsPlace(const std::vector<CifStructureBlock>& blocks, std::size_t index);

// The block at `index` as the user is told of it: "data_NAME", and its place in the file (from 1)
// where only that tells it apart ("data_I, block 2").
std::string CifBlockCaption(const std::vector<CifStructureBlock>& blocks, std::size_t index);

// The structure as the user is told of it: the file, and the data block where the file holds
// several structures ("two.cif (data_twoB)"); caption is CifBlockCaption's, empty for the file alone.
std::string CifStructureTitle(const std::string& ciffile, const std::string& caption);

// GRAB_GEOM_AC's result when the structure is left out for a fault of its own, which its box
// has said (it holds fewer atoms than the search fragment): the run goes on without it.
inline constexpr std::int32_t kCifStructureLeftOut = 2;

// A CIF number: the part before "(" (the standard uncertainty) read as a number, 0 when none.
float ATOF(std::string_view text);

// The name of the atom-map file of a run: the run log's name followed by "lut.dat".
std::string AtomMapFileName(std::string_view logfile);

// Appends the structure of CIFFILE, mapped onto the search fragment of FGDFILE, to CORFILE as
// fragment FRAGNO: 0 when the block was appended, 1 when the call was aborted,
// kCifStructureLeftOut when the structure holds fewer atoms than the search fragment (one box
// and the run log say so). The structure is that of the data block at `place` in the file (from 1,
// as ReadCifBlocks lists them), where given: names may repeat or be empty. Else that of the block
// named, or of the first block that holds atom sites when none is named.
std::int32_t GRAB_GEOM_AC(MCIFIN& module, const std::string& ciffile, const std::string& fgdfile,
                          const std::string& corfile, const std::string& logfile, std::int32_t fragno,
                          const std::string& block = {}, std::int32_t place = 0);

}  // namespace trov::fragment
