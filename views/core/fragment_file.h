#pragma once
// The fragment file as the fragment window reads it: the template (atoms per fragment, core
// flags, bonds), then one block of atom lines per fragment, turned from fractional into
// Cartesian coordinates and superposed on their common core atoms while reading.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/core/helpers.h"

namespace trov::views {

class TextScanner;

// Colour index and radius (in angstrom) of an element symbol; colour 0 and radius 1.0 for a
// symbol the table does not know.
struct ElementStyle {
    std::int32_t colourIndex = 0;
    float radius = 1.0f;
};
ElementStyle LookUpElement(std::string_view symbol);
// The element of an atom label: its first character, plus the second when that is a lower-case
// letter; a label that does not begin with an upper-case letter names no element.
ElementStyle ElementOfLabel(std::string_view label);

// The rigid motion (proper rotation and translation; no mirror, no scaling) that superposes the
// core atoms in `moving` on those in `reference`, applied in place to `moving` and to `others`.
// All arrays are coordinate-major: every x, then every y, then every z.
void PartialProcrustes(const float* reference, float* moving, int coreCount, float* others, int otherCount);

struct FragmentAtom {
    std::string label;  // first 31 characters
    std::array<float, 3> position{};
    // Fragment number (1-based), element colour index, cluster number.
    std::array<std::int32_t, 3> colourGroups{};
    std::int32_t shape = 0;
    float radius = 1.0f;
};

struct FragmentFileData {
    int atomsPerFragment = 0;
    int coreCount = 0;
    std::vector<std::uint8_t> coreFlags;  // one per template position
    std::vector<BondRecord> bonds;        // 0-based atom positions within a fragment
    int maxFragments = 0;
    // Complete fragments; the atoms of an incomplete last one follow theirs in `atoms`.
    int fragmentCount = 0;
    std::vector<std::string> fragmentNames;
    std::vector<std::int32_t> fragmentClusters;
    std::vector<FragmentAtom> atoms;
    // Largest absolute coordinate before scaling into -0.5..0.5.
    float largestCoordinate = 0.0f;
};

inline constexpr int kMaxTemplateAtoms = 40;
inline constexpr int kMaxFragmentAtoms = 20000;
inline constexpr int kMaxFragments = 4000;
inline constexpr int kMaxFragmentClusters = 4000;

// Reads from the line after the header lines. With `fit` the fragments are superposed (the
// first of each cluster on the file's first fragment, the others of a cluster on their
// cluster's first). 0 on success; 1 with `error` set when the template has no atom, more than
// 40 atoms, too many bonds or a bond naming an atom outside the fragment.
int ReadFragmentFile(TextScanner& in, bool fit, FragmentFileData& out, std::string& error);

}  // namespace trov::views
