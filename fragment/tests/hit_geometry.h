#pragma once
// Search fragments and hits of known geometry for the tests and benchmarks of the symmetry
// mapping, without the test framework: fragments written as fragment geometry files, shapes
// placed in random triclinic cells and written as coordinate files, the module filled without
// files.

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fragment/coordinate_file.h"
#include "fragment/data_input.h"
#include "fragment/fragment_data.h"
#include "fragment/topology.h"

namespace trov::fragment::testing {

using Vec = std::array<double, 3>;
using Cell = std::array<float, 6>;

struct SearchAtom {
    std::string element;
    int connections = 1;
    int charge = 0, hydrogens = 0, next = 0;
    int flag = 1;
};

struct SearchBond {
    int i, j, type;
    char cyclic = 'A';
};

struct SearchFragment {
    std::vector<SearchAtom> atoms;
    std::vector<SearchBond> bonds;
};

// A fragment geometry file of the fragment: its description, "GEOM", one old parameter, "END".
inline std::string FgdText(const SearchFragment& s) {
    std::ostringstream out;
    out << "T1 *CONN\nNFRAG 1\n";
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
        const SearchAtom& a = s.atoms[i];
        out << "AT" << i + 1 << " " << a.element << " " << a.connections << " " << a.charge << " " << a.hydrogens << " "
            << a.next << " E :XY " << 100 + 20 * i << " " << 120 + 10 * (i % 3) << " " << a.flag << "\n";
    }
    for (const SearchBond& b : s.bonds) out << "BO " << b.i << " " << b.j << " " << b.type << " " << b.cyclic << "\n";
    out << "GEOM\nDEFINE DIST1 1 2\nEND\n";
    return out.str();
}

// The methyl carbon, the carboxyl carbon and its two oxygens (equivalent: both bonds type 7).
inline SearchFragment Carboxylate() {
    return {{{"C", 4}, {"C", 3}, {"O", 1}, {"O", 1}}, {{1, 2, 1}, {2, 3, 7}, {2, 4, 7}}};
}

// n equivalent carbons in one ring of aromatic bonds.
inline SearchFragment Ring(int n) {
    SearchFragment s;
    for (int i = 0; i < n; ++i) s.atoms.push_back({"C", 2});
    for (int i = 1; i <= n; ++i) s.bonds.push_back({i, i % n + 1, 5, 'C'});
    return s;
}

// A six-ring with a chlorine on atom 1.
inline SearchFragment SubstitutedRing() {
    SearchFragment s = Ring(6);
    s.atoms[0].connections = 3;
    s.atoms.push_back({"Cl", 1});
    s.bonds.push_back({1, 7, 1});
    return s;
}

// Four different elements in a chain.
inline SearchFragment DistinctAtoms() {
    return {{{"C", 1}, {"N", 2}, {"O", 2}, {"S", 1}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}};
}

// A zigzag chain of n carbons: its two ends are equivalent.
inline SearchFragment Chain(int n) {
    SearchFragment s;
    for (int i = 1; i <= n; ++i) s.atoms.push_back({"C", i == 1 || i == n ? 1 : 2});
    for (int i = 1; i < n; ++i) s.bonds.push_back({i, i + 1, 1});
    return s;
}
inline std::vector<Vec> ChainShape(int n) {
    std::vector<Vec> shape;
    for (int i = 0; i < n; ++i) shape.push_back({1.26 * i, 0.8 * (i % 2), 0.05 * i});
    return shape;
}

// Hexamethylbenzene: ring atoms 1-6, the methyl carbon 6 + i on ring atom i; twelve
// possibilities (the ring's rotations and reflections).
inline SearchFragment Hexamethylbenzene() {
    SearchFragment s;
    for (int i = 0; i < 6; ++i) s.atoms.push_back({"C", 3});
    for (int i = 0; i < 6; ++i) s.atoms.push_back({"C", 1});
    for (int i = 1; i <= 6; ++i) s.bonds.push_back({i, i % 6 + 1, 5, 'C'});
    for (int i = 1; i <= 6; ++i) s.bonds.push_back({i, i + 6, 1});
    return s;
}
// Its shape, distorted so that every numbering of a hit shows in its geometry: each ring atom
// and methyl group a little further out than the one before.
inline std::vector<Vec> HexamethylbenzeneShape() {
    std::vector<Vec> shape(12);
    for (int i = 0; i < 6; ++i) {
        const double t = i * 3.14159265358979323846 / 3, r = 1.39 + 0.02 * i, s = r + 1.51 + 0.03 * i;
        shape[static_cast<std::size_t>(i)] = {r * std::cos(t), r * std::sin(t), 0.0};
        shape[static_cast<std::size_t>(i + 6)] = {s * std::cos(t), s * std::sin(t), 0.04 * i};
    }
    return shape;
}

// The module's search-fragment tables as the data input fills them, ranking included.
inline std::int32_t LoadSearch(MSYMMAP& m, const SearchFragment& s) {
    const int n = static_cast<int>(s.atoms.size());
    m.NATOM = n;
    m.ELEMENT.clear();
    m.ELEMENT_CODE.clear();
    m.ATTRIBUTES.clear();
    for (const SearchAtom& a : s.atoms) {
        m.ELEMENT.push_back(a.element);
        m.ELEMENT_CODE.push_back(ElementCode(a.element));
        m.ATTRIBUTES.push_back({a.connections, a.charge, a.hydrogens, a.next});
    }
    m.BONDTYPE.assign(static_cast<std::size_t>(n * n), 0);
    m.CYCLIC.assign(static_cast<std::size_t>(n * n), 0);
    m.SIMILARITY.assign(static_cast<std::size_t>(n * n), 0);
    for (const SearchBond& b : s.bonds) {
        m.BondType(b.i, b.j) = m.BondType(b.j, b.i) = b.type;
        m.Cyclic(b.i, b.j) = m.Cyclic(b.j, b.i) = b.cyclic == 'C' ? 1 : (b.cyclic == 'A' ? -1 : 0);
    }
    std::vector<Invariant> inv, ring;
    MORGAN(inv, n, m.ATTRIBUTES, m.CYCLIC, m.BONDTYPE, m.ELEMENT_CODE, ring);
    std::int32_t status = 0;
    SIMILARITY_CHECK(m, inv, m.ATTRIBUTES, status, ring);
    return status;
}

// --- hits of known geometry ---


// Fractional to orthogonal coordinates (a along x, b in the xy plane), in double.
inline std::array<double, 9> Orthogonaliser(const Cell& c) {
    const double d = 3.14159265358979323846 / 180;
    const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d), sg = std::sin(c[5] * d);
    const double cy = (ca - cb * cg) / sg;
    const double cz = std::sqrt(1 - cb * cb - cy * cy);
    // Column by column: a, b, c as orthogonal vectors.
    return {c[0], 0, 0, c[1] * cg, c[1] * sg, 0, c[2] * cb, c[2] * cy, c[2] * cz};
}

inline Vec Fractional(const Cell& cell, const Vec& x) {
    const std::array<double, 9> o = Orthogonaliser(cell);
    // Upper triangular: back substitution.
    const double fz = x[2] / o[8];
    const double fy = (x[1] - o[7] * fz) / o[4];
    const double fx = (x[0] - o[3] * fy - o[6] * fz) / o[0];
    return {fx, fy, fz};
}

// A random cell whose angles keep a positive volume.
inline Cell RandomTriclinicCell(std::mt19937& gen) {
    std::uniform_real_distribution<float> length(6.0f, 14.0f), angle(70.0f, 115.0f);
    for (;;) {
        Cell c{length(gen), length(gen), length(gen), angle(gen), angle(gen), angle(gen)};
        // Three decimals, as the coordinate file keeps a cell.
        for (float& v : c) v = static_cast<float>(std::round(double(v) * 1e3) / 1e3);
        const double d = 3.14159265358979323846 / 180;
        const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
        if (1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 0.2) return c;
    }
}

// A random rotation (from a random unit quaternion).
inline std::array<double, 9> RandomRotation(std::mt19937& gen) {
    std::normal_distribution<double> g(0, 1);
    double q[4];
    double norm = 0;
    for (double& v : q) {
        v = g(gen);
        norm += v * v;
    }
    for (double& v : q) v /= std::sqrt(norm);
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
}

struct Hit {
    std::string refcode;
    Cell cell{};
    std::vector<CorAtom> atoms;
};

// The shape (orthogonal coordinates) placed into a random cell: rotated, moved, with noise of
// sigma angstrom, as fractional coordinates rounded as the coordinate file keeps them.
inline Hit PlaceInRandomCell(const std::vector<Vec>& shape, std::mt19937& gen, double sigma, const std::string& refcode) {
    Hit hit;
    hit.refcode = refcode;
    hit.cell = RandomTriclinicCell(gen);
    const std::array<double, 9> r = RandomRotation(gen);
    std::uniform_real_distribution<double> shift(2.0, 4.0);
    std::normal_distribution<double> noise(0.0, sigma);
    const Vec t{shift(gen), shift(gen), shift(gen)};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        Vec x{};
        for (int k = 0; k < 3; ++k)
            x[static_cast<std::size_t>(k)] = r[static_cast<std::size_t>(k)] * shape[i][0] + r[static_cast<std::size_t>(k + 3)] * shape[i][1] +
                                             r[static_cast<std::size_t>(k + 6)] * shape[i][2] + t[static_cast<std::size_t>(k)] + noise(gen);
        const Vec f = Fractional(hit.cell, x);
        CorAtom atom;
        atom.label = "A" + std::to_string(i + 1);
        for (int k = 0; k < 3; ++k)
            atom.xyz[static_cast<std::size_t>(k)] = static_cast<float>(std::round(f[static_cast<std::size_t>(k)] * 1e5) / 1e5);
        hit.atoms.push_back(atom);
    }
    return hit;
}

// The carboxylate's shape with two different C-O bonds and angles, so that a swap of the
// oxygens shows in the geometry.
inline std::vector<Vec> CarboxylateShape() {
    const double d = 3.14159265358979323846 / 180;
    return {{-1.52, 0, 0}, {0, 0, 0}, {-1.21 * std::cos(123 * d), 1.21 * std::sin(123 * d), 0},
            {-1.31 * std::cos(112 * d), -1.31 * std::sin(112 * d), 0}};
}

// As ConQuest writes them, each hit numbered within its structure (1 for a structure's first).
inline std::string CorText(const std::vector<Hit>& hits) {
    std::string text;
    for (std::size_t h = 0; h < hits.size(); ++h) {
        std::int32_t number = 1;
        for (std::size_t k = 0; k < h; ++k)
            if (hits[k].refcode == hits[h].refcode) ++number;
        text += CorHeaderLine(hits[h].refcode, number) + "\n";
        text += CorCellLine(hits[h].cell) + "\n";
        for (const CorAtom& a : hits[h].atoms) text += CorAtomLine(a.label, a.xyz.data()) + "\n";
    }
    return text;
}

// The hits in the module as the data input leaves them.
inline void LoadHits(MSYMMAP& m, const std::vector<Hit>& hits) {
    m.AllocateHits(static_cast<std::int32_t>(hits.size()), m.NATOM);
    for (std::size_t f = 0; f < hits.size(); ++f) {
        m.REFCODE[f] = hits[f].refcode;
        m.CELL[f] = hits[f].cell;
        for (int a = 1; a <= m.NATOM; ++a) {
            m.Label(static_cast<int>(f + 1), a) = hits[f].atoms[static_cast<std::size_t>(a - 1)].label;
            for (int k = 1; k <= 3; ++k)
                m.Xyz(static_cast<int>(f + 1), a, k) = hits[f].atoms[static_cast<std::size_t>(a - 1)].xyz[static_cast<std::size_t>(k - 1)];
        }
    }
}

}  // namespace trov::fragment::testing
