#pragma once
// Geometry of fragment hits from their cells and fractional coordinates: metric tensors,
// orthogonalisation, the distances and angles of every hit, the geometric parameters named by
// three atom numbers (a, b, c) (b = 0: the distance a-c, else the angle a-b-c at b), the
// reordering of a hit's atoms and the MMCV statistic. All single precision, as the hits are
// stored; degrees become radians through the module's pi.

#include <array>
#include <cstdint>
#include <vector>

#include "fragment/fragment_data.h"

namespace trov::fragment {

inline constexpr float kPi = 3.1415927f;

// The distance between every two atoms and the angle at every atom between every two others,
// for the fragments from..to (the caller chooses the range it keeps).
class GeometryCube {
public:
    // Zeros for fragments from..to of natom atoms.
    void Allocate(int from, int to, int natom);
    int from() const { return from_; }
    int to() const { return to_; }
    int natom() const { return natom_; }
    float& Distance(int f, int i, int j) { return distance_[Pair(f, i, j)]; }
    float Distance(int f, int i, int j) const { return distance_[Pair(f, i, j)]; }
    // The angle j-vertex-k in degrees.
    float& Angle(int f, int vertex, int j, int k) { return angle_[Triple(f, vertex, j, k)]; }
    float Angle(int f, int vertex, int j, int k) const { return angle_[Triple(f, vertex, j, k)]; }
    // The value that the parameter (a, b, c) names in fragment f.
    float Value(int f, const std::array<std::int32_t, 3>& atoms) const {
        return atoms[1] == 0 ? Distance(f, atoms[0], atoms[2]) : Angle(f, atoms[1], atoms[0], atoms[2]);
    }

private:
    std::size_t Pair(int f, int i, int j) const {
        return (static_cast<std::size_t>(f - from_) * n() + static_cast<std::size_t>(i - 1)) * n() + static_cast<std::size_t>(j - 1);
    }
    std::size_t Triple(int f, int v, int j, int k) const {
        return ((static_cast<std::size_t>(f - from_) * n() + static_cast<std::size_t>(v - 1)) * n() + static_cast<std::size_t>(j - 1)) * n() +
               static_cast<std::size_t>(k - 1);
    }
    std::size_t n() const { return static_cast<std::size_t>(natom_); }
    int from_ = 1, to_ = 0, natom_ = 0;
    std::vector<float> distance_, angle_;
};

// (Re)allocates METRIC and fills each fragment's metric tensor from its cell.
void CELL_ORTHOG(MSYMMAP& module);

// O (3 x 3, column by column) takes fractional to orthogonal coordinates for CELL6, or with
// INVERSE not 0 orthogonal to fractional ones.
void ORTHO1(const float* CELL6, float* O, std::int32_t INVERSE);
// DST(:, k) = O SRC(:, k) for the N points (x, y, z triples) with O of ORTHO1 (CELL6, 0).
void FRAC_TO_ORTHO(const float* SRC, float* DST, int N, const float* CELL6);
// DST(:, k) = O SRC(:, k) for a given O.
void MVS(float* DST, const float* O, const float* SRC, int N);

// Fills the cube of fragments FROM..TO (allocated for that range) from CELL, XYZ (fragment x
// atom x 3, fractional) and METRIC. A cosine pushed beyond +-1 by rounding counts as +-1.
void GET_DIST(const std::vector<std::array<float, 6>>& CELL, GeometryCube& CUBE, const std::vector<float>& XYZ,
              int NATOM, float PI, int FROM, int TO, const std::vector<std::array<float, 9>>& METRIC);

// PARAM_VALUE(SLOT, f, p) = the value that parameter p names in f's cube, f = FROM..TO.
void GET_PARAM(ParamTable& PARAM_VALUE, const GeometryCube& CUBE,
               const std::vector<std::array<std::int32_t, 3>>& PARAM_ATOMS, int NPARAM, int SLOT, int FROM, int TO);

// Reorders the atoms of fragment F: atom i takes the old position of the atom j with
// PERM(j, i) = 1 (PERM N x N row by row; zeros when column i holds no 1).
void SWAP_COORDS(std::vector<float>& XYZ, int F, int NATOM, const std::int32_t* PERM);

// MMCV(SLOT) = 1000 x the mean over the NPARAM parameters of the sample variance of
// P(SLOT, f, p) over the NFRAG fragments, in double precision. Fewer than two fragments, or no
// parameter, vary by nothing: 0.
void CALC_MMCV(int NPARAM, int NFRAG, std::vector<double>& MMCV, const ParamTable& P, int SLOT);

// The angle table of NATOM orthogonal points (x, y, z triples): ANG(i, j, k) at ANG[((j - 1)
// NATOM + (i - 1)) NATOM + (k - 1)] is the angle i-j-k at j in degrees, 0 where two of the
// three coincide.
void GET_ANG(const float* XYZ, int NATOM, float PI, std::vector<float>& ANG);

}  // namespace trov::fragment
