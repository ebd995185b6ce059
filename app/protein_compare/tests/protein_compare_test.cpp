/*
 * Checks the comparison from single PDB records up to the C call, on hand-written atoms and on
 * generated helices whose fit is known. The expected RMSD of a noisy pair comes from outside, by
 * running gemmi in a Python process, so that test needs the interpreter named by TROV_PYTHON with
 * gemmi installed. The fixture gives each test a folder of its own, and its helpers build the
 * call's path list and read the written matrix back.
 */
#include "app/protein_compare/protein_compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/protein_compare/tests/generated_structures.h"

namespace trov::protein::test {
namespace {

namespace fs = std::filesystem;

class ProteinCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart, and the blanks in the name make the
        // paths hold blanks too.
        folder_ = fs::temp_directory_path() /
                  ("protein compare " + std::to_string(::getpid()) + " " +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would bring in old files.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Read(const fs::path& file) {
        // Binary mode keeps "\r\n" as written, so a test can compare line ends exactly.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::vector<double>> Matrix(const fs::path& file) {
        std::vector<std::vector<double>> rows;
        std::istringstream in(Read(file));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream values(line);
            std::vector<double> row;
            // Extraction skips tabs and a carriage return as white space; a line without numbers
            // gives no row.
            for (double v; values >> v;) row.push_back(v);
            if (!row.empty()) rows.push_back(row);
        }
        return rows;
    }
    // The joined list of the call: each path, its zero byte, one blank.
    static std::string List(const std::vector<std::string>& files) {
        std::string list;
        for (const std::string& f : files) {
            list += f;
            // The zero is appended as a single character, since appending the literal "\0" would
            // add nothing.
            list += '\0';
            list += ' ';
        }
        list += '\0';
        return list;
    }
    // gemmi's least-squares superposition of the two files' Cα atoms.
    static double GemmiRmsd(const fs::path& a, const fs::path& b) {
        // The script pairs atoms by position in the chain, not by residue number, so both files
        // must list the same residues in the same order. The het_flag test leaves out the calcium
        // ion, which is a HETATM record.
        const std::string script =
            "import gemmi,sys\n"
            "def ca(p):\n"
            "    s=gemmi.read_structure(p)\n"
            // Copies: the positions of a structure die with it.
            "    return [gemmi.Position(*r['CA'][0].pos.tolist()) for r in s[0]['A'] if r.het_flag=='A']\n"
            "print('%.6f' % gemmi.superpose_positions(ca(sys.argv[1]), ca(sys.argv[2])).rmsd)\n";
        const fs::path file = a.parent_path() / "sup.py";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python starts.
        std::ofstream(file) << script;
        // The quotes hold together paths that contain blanks.
        const std::string command =
            std::string(TROV_PYTHON) + " '" + file.string() + "' '" + a.string() + "' '" + b.string() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char out[64] = {};
        const bool read = std::fgets(out, sizeof out, pipe) != nullptr;
        const int status = pclose(pipe);
        fs::remove(file);
        // Any failure gives -1, which no RMSD can be, so the caller's lower bound catches it.
        return read && status == 0 ? std::stod(out) : -1;
    }

    fs::path folder_;
};

TEST_F(ProteinCompareTest, TheCalphaAtomsOfTheFirstModelAndFirstLocation) {
    const fs::path file = folder_ / "alt.pdb";
    std::ofstream(file) << "ATOM      1  CA AALA A   1       1.000   2.000   3.000  0.50 20.00           C\n"
                           "ATOM      2  CA BALA A   1       9.000   9.000   9.000  0.50 20.00           C\n"
                           "ATOM      3  CA  GLY A   1A      4.000   5.000   6.000  1.00 20.00           C\n"
                           "ATOM      4  CB  GLY B   2       0.000   0.000   0.000  1.00 20.00           C\n"
                           "HETATM    5 CA    CA B 100       7.000   7.000   7.000  1.00 20.00          CA\n"
                           "ENDMDL\n"
                           "ATOM      6  CA  ALA A   7       1.000   1.000   1.000  1.00 20.00           C\n";
    std::vector<Residue> residues;
    ASSERT_TRUE(ReadCalphaAtoms(file.string(), residues));
    // Only residues 1 and 1A remain: location B repeats the key of location A, CB is another atom,
    // the ion has element CA, and residue 7 comes after ENDMDL.
    ASSERT_EQ(residues.size(), 2u);
    EXPECT_EQ(residues[0].ca, Eigen::Vector3d(1, 2, 3));
    EXPECT_EQ(residues[1].insertion, 'A');
    // A blank insertion code is still printed between its two separators, which makes three blanks
    // after the first number.
    EXPECT_EQ(CalphaTableText(residues), "A 1   1.000 2.000 3.000\nA 1 A 4.000 5.000 6.000\n");
    EXPECT_FALSE(ReadCalphaAtoms((folder_ / "missing.pdb").string(), residues));
}

TEST_F(ProteinCompareTest, AProperRotationEvenWhereAReflectionFitsBetter) {
    // A mirror image fits exactly only by a reflection, which is no superposition.
    const std::vector<Eigen::Vector3d> p = Helix(12);
    std::vector<Eigen::Vector3d> mirrored;
    for (const Eigen::Vector3d& a : p) mirrored.emplace_back(-a.x(), a.y(), a.z());
    EXPECT_GT(FitRmsd(p, mirrored), 0.5);
    // A turn and shift without noise can be undone completely, so only rounding is left.
    EXPECT_NEAR(FitRmsd(p, Moved(p, 70, {5, -3, 2}, 0.0, 1)), 0.0, 1e-9);
}

TEST_F(ProteinCompareTest, PairsResiduesByChainNumberAndInsertion) {
    std::vector<Residue> a, b;
    for (int k = 1; k <= 10; ++k) a.push_back({'A', k, ' ', Eigen::Vector3d(k * 1.5, 0.3 * k * k, 0)});
    b = a;
    b.resize(8);
    b[0].chain = 'B';  // no partner
    const Superposition s = Superpose(a, b);
    // Residues 2 to 8 pair up: b lacks 9 and 10, and its first residue is in another chain. Seven
    // of the larger count of ten at RMSD 0 give 0.7.
    EXPECT_EQ(s.paired, 7);
    EXPECT_NEAR(s.rmsd, 0.0, 1e-9);
    EXPECT_NEAR(s.score, 0.7, 1e-9);
    EXPECT_EQ(Superpose(a, {}).score, 0.0);
}

TEST_F(ProteinCompareTest, TheCallWritesTheMatrixAndTablesAsGemmiSuperposes) {
    const fs::path dir = folder_ / "two structures";
    fs::create_directories(dir);
    const std::vector<Eigen::Vector3d> helix = Helix(40);
    WritePdb((dir / "a.pdb").string(), helix);
    // The noise keeps the RMSD clearly above zero, so agreement with gemmi means something; the
    // fixed seed makes the input repeatable.
    WritePdb((dir / "B.PDB").string(), Moved(helix, 37, {4, -7, 11}, 0.35, 7));
    const std::vector<std::string> files{(dir / "a.pdb").string(), (dir / "B.PDB").string()};
    const std::string list = List(files);
    const fs::path matrix = dir / "correlations.tmp";
    ASSERT_EQ(RcsbCompPdbs('i', 2, list.data(), matrix.c_str()), 0);
    for (const std::string& f : files) EXPECT_TRUE(fs::exists(f + ".D")) << f;

    const auto rows = Matrix(matrix);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0], 1.0);
    EXPECT_EQ(rows[1][1], 1.0);
    // Exact equality holds because one computed score goes into both mirror cells.
    EXPECT_EQ(rows[0][1], rows[1][0]);
    EXPECT_EQ(Read(matrix).substr(0, 3), " 1\t");

    const double gemmi = GemmiRmsd(dir / "a.pdb", dir / "B.PDB");
    ASSERT_GT(gemmi, 0.1) << "python3-gemmi must be installed";
    std::vector<Residue> a, b;
    ASSERT_TRUE(ReadCalphaAtoms(files[0], a));
    ASSERT_TRUE(ReadCalphaAtoms(files[1], b));
    const Superposition s = Superpose(a, b);
    EXPECT_EQ(s.paired, 40);
    // Both sides read the same files, so the rounding of coordinates to three decimals affects
    // them alike.
    EXPECT_NEAR(s.rmsd, gemmi, 1e-3);
    // The file holds seven significant digits of the score.
    EXPECT_NEAR(rows[0][1], 1.0 / (1.0 + gemmi), 1e-5);
}

TEST_F(ProteinCompareTest, RefusedCalls) {
    const fs::path matrix = folder_ / "m.tmp";
    const std::string missing = List({(folder_ / "none.pdb").string()});
    EXPECT_NE(RcsbCompPdbs('i', 1, missing.data(), matrix.c_str()), 0);
    // A count of 0 is accepted with mode 'i', as shown below, so here the mode alone causes the
    // refusal.
    EXPECT_NE(RcsbCompPdbs('x', 0, "\0", matrix.c_str()), 0);
    // 4002 is one more than the largest count accepted, and the check comes before the list is
    // read.
    EXPECT_NE(RcsbCompPdbs('i', 4002, "\0", matrix.c_str()), 0);
    EXPECT_FALSE(fs::exists(matrix));
    // No structure at all is an empty matrix.
    EXPECT_EQ(RcsbCompPdbs('i', 0, "\0", matrix.c_str()), 0);
    EXPECT_EQ(Read(matrix), " \r\n");
}

TEST_F(ProteinCompareTest, ThreadsGiveTheSameMatrix) {
    std::vector<std::vector<Residue>> structures;
    const std::vector<Eigen::Vector3d> helix = Helix(30);
    for (unsigned k = 0; k < 9; ++k) {
        std::vector<Residue> s;
        const auto moved = Moved(helix, 10.0 * k, {1.0 * k, 0, 0}, 0.2 * k, k);
        // Lengths fall from 30 to 22 residues while the noise grows, so the scores vary between
        // pairs and a value stored in the wrong cell would show.
        for (std::size_t i = 0; i < moved.size() - k; ++i) s.push_back({'A', static_cast<int>(i + 1), ' ', moved[i]});
        structures.push_back(s);
    }
    // Floats can be compared exactly here: a pair's score depends only on its two sorted
    // structures, not on which thread computes it or when.
    EXPECT_EQ(ScoreMatrix(structures, 1), ScoreMatrix(structures, 4));
}

}  // namespace
}  // namespace trov::protein::test
