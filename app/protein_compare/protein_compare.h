#pragma once
// Comparison of protein structure files by their Cα atoms. Each file's Cα atoms (first model,
// first alternative location of each residue) are read, residues of two structures are paired
// by chain, number and insertion code, the pairs are superposed by the least-squares proper
// rotation, and the two structures score
//     (paired residues / larger residue count) / (1 + RMSD in Å),
// 1 for a structure with itself. The matrix of every pair is written in the form of
// "correlations.txt", and a table of the Cα atoms (".D") is left beside each structure.
//
// The automatic run reaches it through the C call RcsbCompPdbs, linked at build time.

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>

namespace trov::protein {

struct Residue {
    char chain = ' ';
    int number = 0;
    char insertion = ' ';
    Eigen::Vector3d ca = Eigen::Vector3d::Zero();
};

// The Cα atoms of the first model in file order; false when the file cannot be read.
bool ReadCalphaAtoms(const std::string& path, std::vector<Residue>& residues);

// The ".D" table: one line per residue, "chain number insertion x y z".
std::string CalphaTableText(const std::vector<Residue>& residues);

struct Superposition {
    std::int32_t paired = 0;
    double rmsd = 0;
    double score = 0;
};

// Pairs the residues and superposes b onto a; no pair gives score 0.
Superposition Superpose(const std::vector<Residue>& a, const std::vector<Residue>& b);

// The least-squares proper rotation R and shift t with R·q + t nearest p; the RMSD after it.
double FitRmsd(const std::vector<Eigen::Vector3d>& p, const std::vector<Eigen::Vector3d>& q);

// Compares every file with every other on `threads` threads (0: the machine's), writes the
// matrix to `matrixFile` and "<file>.D" beside each file. 0 on success, else 1.
std::int32_t CompareStructureFiles(const std::vector<std::string>& files, const std::string& matrixFile,
                                   unsigned threads = 0);

// Every pair scored, n × n row by row.
std::vector<float> ScoreMatrix(const std::vector<std::vector<Residue>>& structures, unsigned threads = 0);

}  // namespace trov::protein

extern "C" {
// mode 'i'; `count` entries in `list`, each a path ended by a zero byte and followed by one
// blank; the matrix goes to `matrixFile`. 0 on success.
__attribute__((visibility("default"))) std::int32_t RcsbCompPdbs(char mode, std::int32_t count, const char* list,
                                                                  const char* matrixFile);
}
