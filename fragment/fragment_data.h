#pragma once
// The shared fragment data of one symmetry mapping or superposition run (the module MSYMMAP):
// the search fragment and the coordinates of every hit as the data input fills them, and the
// tables that the ranking, the symmetry possibilities, the correction and the mapping add.
// Arrays are held 0-based; the accessors take the routines' 1-based numbers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fragment/messages.h"

namespace trov::fragment {

// The numeric fields of a search atom's line: connection count, charge field (99 for a line
// holding a comma), hydrogen field and the field after it.
struct AtomAttributes {
    std::int32_t connections = 0;
    std::int32_t charge = 0;
    std::int32_t hydrogens = 0;
    std::int32_t next = 0;
};

// Parameter values per possibility slot, fragment and parameter (all 1-based).
struct ParamTable {
    std::int32_t slots = 0, nfrag = 0, nparam = 0;
    std::vector<float> values;

    // Zeros, each dimension at least 1.
    void Allocate(std::int32_t s, std::int32_t f, std::int32_t p);
    float& operator()(int slot, int f, int p) { return values[Index(slot, f, p)]; }
    float operator()(int slot, int f, int p) const { return values[Index(slot, f, p)]; }
    // The nparam values of one fragment in one slot.
    float* Row(int slot, int f) { return &values[Index(slot, f, 1)]; }
    const float* Row(int slot, int f) const { return &values[Index(slot, f, 1)]; }

private:
    std::size_t Index(int slot, int f, int p) const {
        return (static_cast<std::size_t>(slot - 1) * static_cast<std::size_t>(nfrag) + static_cast<std::size_t>(f - 1)) *
                   static_cast<std::size_t>(nparam) +
               static_cast<std::size_t>(p - 1);
    }
};

// Every table of a run. FREE_ALL gives them back by resetting this part of the module, so a
// table added here is released with the others.
struct FragmentTables {
    std::int32_t NATOM = 0;  // search-fragment atoms
    std::int32_t NFRAG = 0;  // fragment blocks kept (at most 4000)
    std::vector<std::string> REFCODE;         // per fragment, at most 11 characters
    std::vector<std::array<float, 6>> CELL;   // per fragment: a, b, c, alpha, beta, gamma
    std::vector<std::string> LABEL;           // fragment x atom, at most 10 characters
    std::vector<float> XYZ;                   // fragment x atom x 3, as read (fractional)
    std::vector<std::string> ELEMENT;         // per search atom, 2 characters
    std::vector<std::int32_t> ELEMENT_CODE;   // per search atom ("C" 6732, "Cl" 6776)
    std::vector<AtomAttributes> ATTRIBUTES;   // per search atom
    std::vector<std::int32_t> BONDTYPE;       // NATOM x NATOM, symmetric, 0 where no bond
    std::vector<std::int32_t> CYCLIC;         // NATOM x NATOM: 1 cyclic, -1 acyclic, 0 otherwise
    std::vector<std::int32_t> EXCLUDED;       // per block of the file: -1 coincident atoms, -2 no unit cell, else 0
    std::vector<std::int32_t> SIMILARITY;     // NATOM x NATOM: 1 for topologically equivalent atoms
    std::vector<std::array<std::int32_t, 2>> EQUIV_PAIR;  // (i, partner of i) or (0, 0); at least one
    std::int32_t NPAIR = 0;                   // NATOM, or 0 when the correction was declined
    std::vector<std::int32_t> CHOSEN;         // per search atom: 1 when it takes part in the parameters
    std::vector<std::int32_t> SYMPOSS;        // possibility x atom: the atom onto which it maps the atom
    std::vector<std::int32_t> SYMMAT;         // possibility x atom x atom: its permutation matrix
    std::vector<std::string> PARAM_NAME;      // per parameter, at most 10 characters; blank when unused
    std::vector<std::array<std::int32_t, 3>> PARAM_ATOMS;  // (i, 0, j) distance, (i, j, k) angle
    ParamTable PARAM_VALUE;                   // the correction keeps slot 1, every hit's final values
    std::vector<std::array<float, 9>> METRIC; // per fragment the cell's metric tensor, column by column
    std::vector<double> MMCV;                 // per possibility, the last values the correction compared
    std::vector<std::int32_t> MARKED;         // per search atom: 1 when marked in the geometry file
    std::vector<std::int32_t> CLUSTER;        // per fragment: its "CLUS" number, 0 until read

    // Sizes the per-hit tables (REFCODE, CELL, LABEL, XYZ) for nfrag hits of natom atoms, each
    // dimension at least 1, and sets NFRAG and NATOM.
    void AllocateHits(std::int32_t nfrag, std::int32_t natom);
    std::string& Label(int fragment, int atom) { return LABEL[HitIndex(fragment, atom)]; }
    float& Xyz(int fragment, int atom, int k) { return XYZ[HitIndex(fragment, atom) * 3 + static_cast<std::size_t>(k - 1)]; }
    // The atom's three coordinates.
    float* Xyz(int fragment, int atom) { return &XYZ[HitIndex(fragment, atom) * 3]; }
    std::int32_t& BondType(int i, int j) { return BONDTYPE[AtomIndex(i, j)]; }
    std::int32_t& Cyclic(int i, int j) { return CYCLIC[AtomIndex(i, j)]; }
    std::int32_t& Similarity(int i, int j) { return SIMILARITY[AtomIndex(i, j)]; }
    std::int32_t& Symposs(int s, int i) { return SYMPOSS[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(NATOM) + static_cast<std::size_t>(i - 1)]; }
    // The permutation matrix of possibility s (NATOM x NATOM, row i holding its 1 in column SYMPOSS(s, i)).
    const std::int32_t* Symmat(int s) const { return &SYMMAT[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(NATOM) * static_cast<std::size_t>(NATOM)]; }

private:
    std::size_t HitIndex(int fragment, int atom) const {
        return static_cast<std::size_t>(fragment - 1) * static_cast<std::size_t>(NATOM) + static_cast<std::size_t>(atom - 1);
    }
    std::size_t AtomIndex(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(NATOM) + static_cast<std::size_t>(j - 1);
    }
};

// The module's state: the tables, the run's two logs and its progress bar.
class MSYMMAP : public FragmentTables {
public:
    MSYMMAP() = default;
    MSYMMAP(const MSYMMAP&) = delete;
    MSYMMAP& operator=(const MSYMMAP&) = delete;
    ~MSYMMAP() { FREE_ALL(); }

    // Removes the progress bar, closes both logs and releases every table; harmless when
    // nothing is held. NSYMPOSS and NPARAM keep their values.
    void FREE_ALL();

    std::int32_t NSYMPOSS = 1;  // 1: only the identity applies
    std::int32_t NPARAM = 0;
    bool progressBar = false;   // true from a CreatePbar2 that reported a bar
    LogUnit runLog;             // unit 39 when open
    LogUnit preprocessingLog;   // unit 49 when open
};

// Numbers duplicate reference codes: the first of a kind gets "_01", the next "_02" and so on.
void SUFFIX_REFCODE(MSYMMAP& module);

// -1 when two of the n points (x, y, z triples) agree within 1e-10 in every coordinate, else 0.
std::int32_t FRAG_ATOM_COLLIDE(const float* points, std::int32_t n);

}  // namespace trov::fragment
