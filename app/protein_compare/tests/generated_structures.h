#pragma once
// Generated Cα structures for the comparison's tests and benchmark: an ideal α-helix and
// rotated, shifted, noisy copies of it, written as PDB ATOM records.

#include <Eigen/Geometry>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace trov::protein::test {

// Cα positions of an α-helix: 2.3 Å radius, 1.5 Å rise and 100° per residue.
inline std::vector<Eigen::Vector3d> Helix(int residues) {
    std::vector<Eigen::Vector3d> atoms;
    for (int k = 0; k < residues; ++k) {
        const double angle = k * 100.0 * M_PI / 180.0;
        atoms.emplace_back(2.3 * std::cos(angle), 2.3 * std::sin(angle), 1.5 * k);
    }
    return atoms;
}

// The atoms turned about an axis, shifted, and moved by noise of the given spread (Å).
inline std::vector<Eigen::Vector3d> Moved(const std::vector<Eigen::Vector3d>& atoms, double degrees,
                                          const Eigen::Vector3d& shift, double noise, unsigned seed) {
    const Eigen::Matrix3d turn =
        Eigen::AngleAxisd(degrees * M_PI / 180.0, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(0.0, noise);
    std::vector<Eigen::Vector3d> moved;
    for (const Eigen::Vector3d& a : atoms)
        moved.push_back(turn * a + shift + Eigen::Vector3d(spread(random), spread(random), spread(random)));
    return moved;
}

// One chain "A" numbered from 1; a water and a calcium ion after it that must not count.
inline std::string PdbText(const std::vector<Eigen::Vector3d>& atoms, char chain = 'A') {
    std::string text = "HEADER    GENERATED HELIX\n";
    char line[96];
    int serial = 1;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const Eigen::Vector3d& a = atoms[k];
        // The backbone nitrogen first, so that the reader has to pick the Cα out.
        std::snprintf(line, sizeof line, "ATOM  %5d  N   ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           N\n",
                      serial++, chain, static_cast<int>(k + 1), a.x() + 1.0, a.y(), a.z() - 0.5);
        text += line;
        std::snprintf(line, sizeof line, "ATOM  %5d  CA  ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n",
                      serial++, chain, static_cast<int>(k + 1), a.x(), a.y(), a.z());
        text += line;
    }
    std::snprintf(line, sizeof line, "HETATM%5d CA    CA %c 901    %8.3f%8.3f%8.3f  1.00 20.00          CA\n",
                  serial++, chain, 30.0, 30.0, 30.0);
    text += line;
    text += "END\n";
    return text;
}

inline void WritePdb(const std::string& path, const std::vector<Eigen::Vector3d>& atoms) {
    std::ofstream(path, std::ios::binary) << PdbText(atoms);
}

}  // namespace trov::protein::test
