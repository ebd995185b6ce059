// Topological ranking and the symmetry possibilities of a search fragment, checked against
// networkx's automorphisms of the fragment's graph.

#include <gtest/gtest.h>

#include <numeric>

#include "fragment/symmetry_possibilities.h"
#include "fragment/tests/symmetry_test_support.h"
#include "fragment/topology.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// SYMPOSS is a flat table with NATOM entries for each possibility, and only the first NSYMPOSS
// rows are taken. With four atoms the second row starts at index 4.
std::vector<std::int32_t> Rows(MSYMMAP& m) {
    return std::vector<std::int32_t>(m.SYMPOSS.begin(), m.SYMPOSS.begin() + m.NSYMPOSS * m.NATOM);
}

// networkx's automorphisms of the fragment's graph with bond types as edge labels: the orbit
// matrix under element colours, then the count and the rows (atom -> image) under the given
// class colours, in lexicographic order.
std::optional<std::vector<double>> NetworkxAutomorphisms(const SearchFragment& s, const std::vector<int>& classes) {
    std::ostringstream py;
    // The matcher compares the graph with itself, so each isomorphism found is an automorphism.
    // Sorting the tuples gives a fixed order, whatever order networkx finds them in.
    py << "import networkx as nx\n"
          "from networkx.algorithms import isomorphism as iso\n"
          "def autos(colours, edges):\n"
          "    g = nx.Graph()\n"
          "    for i, c in enumerate(colours): g.add_node(i + 1, c=c)\n"
          "    for i, j, t in edges: g.add_edge(i, j, t=t)\n"
          "    m = iso.GraphMatcher(g, g, node_match=iso.categorical_node_match('c', None),\n"
          "                         edge_match=iso.categorical_edge_match('t', None))\n"
          "    return sorted(tuple(a[i] for i in range(1, len(colours) + 1)) for a in m.isomorphisms_iter())\n";
    py << "elements = [";
    // Element, connections and charge are joined into one colour, so two atoms of the same element
    // with different charges cannot be mapped onto each other.
    for (const SearchAtom& a : s.atoms) py << "'" << a.element << a.connections << "_" << a.charge << "',";
    py << "]\nclasses = [";
    for (int c : classes) py << c << ",";
    py << "]\nedges = [";
    for (const SearchBond& b : s.bonds) py << "(" << b.i << "," << b.j << "," << b.type << "),";
    // The output is read back as one flat list: n * n orbit entries, then the number of rows, then
    // n entries for each row. An orbit entry is 1 when at least one automorphism takes atom i to
    // that atom.
    py << "]\n"
          "n = len(elements)\n"
          "orbit = [[0] * n for _ in range(n)]\n"
          "for a in autos(elements, edges):\n"
          "    for i in range(n): orbit[i][a[i] - 1] = 1\n"
          "for row in orbit: print(*row)\n"
          "rows = autos(classes, edges)\n"
          "print(len(rows))\n"
          "for r in rows: print(*r)\n";
    return RunPython(py.str());
}

TEST(Topology, EquivalentAtomsAndPossibilitiesAreNetworkxOrbitsAndAutomorphisms) {
    if (!PythonHas("networkx")) GTEST_SKIP() << "networkx (python3-networkx) not available under " TROV_PYTHON;
    // The expected counts can be checked by hand: a six-ring has six rotations, each with or
    // without a reflection, which makes 12, and a carboxylate has only the identity and the
    // exchange of its oxygens.
    struct Case {
        const char* name;
        SearchFragment fragment;
        int possibilities;
    } cases[] = {{"carboxylate", Carboxylate(), 2},
                 {"six-ring", Ring(6), 12},
                 {"substituted ring", SubstitutedRing(), 2},
                 {"distinct atoms", DistinctAtoms(), 1}};
    for (const Case& c : cases) {
        MSYMMAP m;
        EXPECT_EQ(LoadSearch(m, c.fragment), 0) << c.name;
        std::int32_t status = 0;
        FILL_SYM_FRAG2(m, status);
        EXPECT_EQ(status, 0) << c.name;
        EXPECT_EQ(m.NSYMPOSS, c.possibilities) << c.name;

        const int n = m.NATOM;
        std::vector<int> classes(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            // The search ends at i at the latest, because an atom is similar to itself. The
            // carboxylate gets the classes 1, 2, 3, 3.
            int first = 1;
            while (m.Similarity(i, first) != 1) ++first;
            classes[static_cast<std::size_t>(i - 1)] = first;  // each class coloured by its first atom
        }
        const auto nx = NetworkxAutomorphisms(c.fragment, classes);
        ASSERT_TRUE(nx) << c.name;
        const std::vector<double>& v = *nx;
        // Checked before the count is read from index n * n. The exact length can be tested only
        // once that count is known: for the carboxylate 16 + 1 + 2 * 4 = 25.
        ASSERT_GE(v.size(), static_cast<std::size_t>(n * n + 1)) << c.name;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(m.Similarity(i, j), v[static_cast<std::size_t>((i - 1) * n + (j - 1))])
                    << c.name << " atoms " << i << ", " << j;
        const int count = static_cast<int>(v[static_cast<std::size_t>(n * n)]);
        EXPECT_EQ(count, c.possibilities) << c.name;
        ASSERT_EQ(v.size(), static_cast<std::size_t>(n * n + 1 + count * n)) << c.name;
        const std::vector<std::int32_t> rows = Rows(m);
        // Compared entry by entry without sorting, so FILL_SYM_FRAG2 also has to produce its rows
        // in lexicographic order.
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(rows[k], v[static_cast<std::size_t>(n * n + 1) + k]) << c.name << " entry " << k;
        EXPECT_EQ(std::vector<std::int32_t>(rows.begin(), rows.begin() + n), [n] {
            std::vector<std::int32_t> identity(static_cast<std::size_t>(n));
            std::iota(identity.begin(), identity.end(), 1);
            return identity;
        }()) << "row 1 is the identity";
    }
}

TEST(Topology, DistinctElementsGiveTheIdentityAndLeaveTheStatus) {
    MSYMMAP m;
    LoadSearch(m, DistinctAtoms());
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(m.Similarity(i, j), i == j ? 1 : 0);
    std::vector<Invariant> inv, ring;
    MORGAN(inv, m.NATOM, m.ATTRIBUTES, m.CYCLIC, m.BONDTYPE, m.ELEMENT_CODE, ring);
    // An arbitrary value that must survive the call. The check writes a status only when it finds
    // a difference, so a caller has to set the variable beforehand.
    std::int32_t status = 987;
    SIMILARITY_CHECK(m, inv, m.ATTRIBUTES, status, ring);
    EXPECT_EQ(status, 987);
    EXPECT_EQ(inv.size(), 4u * 7100u);
    EXPECT_EQ(inv[0], 6732u) << "column 1 is the element code of C";
}

TEST(Topology, EquivalentAtomsThatDifferInWhatTheUserGaveSetTheirStatus) {
    // Only what belongs to the two oxygens is varied. When several things differ one status is
    // reported: the fourth field goes before the hydrogen field, and that before the ring bonds,
    // as the last two cases show.
    struct Case {
        const char* name;
        char cyclic3, cyclic4;
        int hydrogens4, next4;
        std::int32_t status;
    } cases[] = {
        {"same", 'A', 'A', 0, 0, 0},
        {"one bond cyclic", 'C', 'A', 0, 0, kRingBondsDiffer},
        {"hydrogen field", 'A', 'A', 1, 0, kHydrogenFieldDiffers},
        {"fourth field", 'A', 'A', 0, 1, kFieldFourDiffers},
        {"both fields", 'A', 'A', 1, 1, kFieldFourDiffers},
        {"cyclic and hydrogen field", 'C', 'A', 1, 0, kHydrogenFieldDiffers},
    };
    for (const Case& c : cases) {
        SearchFragment s = Carboxylate();
        s.bonds[1].cyclic = c.cyclic3;
        s.bonds[2].cyclic = c.cyclic4;
        s.atoms[3].hydrogens = c.hydrogens4;
        s.atoms[3].next = c.next4;
        MSYMMAP m;
        EXPECT_EQ(LoadSearch(m, s), c.status) << c.name;
        EXPECT_EQ(m.Similarity(3, 4), 1) << c.name << ": the oxygens stay equivalent";
    }
}

TEST(Topology, ACommaChargeCountsAsNoChargeAndIsReplaced) {
    SearchFragment plain = Carboxylate(), comma = Carboxylate();
    comma.atoms[2].charge = 99;
    MSYMMAP a, b;
    LoadSearch(a, plain);
    std::vector<Invariant> invA, ringA, invB, ringB;
    MORGAN(invA, a.NATOM, a.ATTRIBUTES, a.CYCLIC, a.BONDTYPE, a.ELEMENT_CODE, ringA);
    LoadSearch(b, comma);
    // Set again directly in the table, so that this MORGAN call meets the 99 whatever LoadSearch
    // has left there.
    b.ATTRIBUTES[2].charge = 99;
    MORGAN(invB, b.NATOM, b.ATTRIBUTES, b.CYCLIC, b.BONDTYPE, b.ELEMENT_CODE, ringB);
    // The whole tables are compared, so the replaced charge must leave no trace in any round.
    EXPECT_EQ(invA, invB);
    EXPECT_EQ(b.ATTRIBUTES[2].charge, 0) << "the replacement stays in the caller's table";
    EXPECT_EQ(b.Similarity(3, 4), 1);
}

TEST(Topology, SumsThatWrapAroundStillCompareEqual) {
    // A ring of 29 carbons with a substituent: the neighbour sums at least double every round,
    // so they pass 2^32 long before the last of the 283 rounds, and still the mirror images in
    // the ring stay equal and the rest apart.
    SearchFragment s = Ring(29);
    for (SearchBond& b : s.bonds) b.type = 99;
    // The chlorine on atom 1 leaves one mirror plane, which pairs atom i with 31 - i: 2 with 29, 3
    // with 28, and 15 with 16. Hence the test i + j == 31 below.
    s.atoms.push_back({"Cl", 1});
    s.bonds.push_back({1, 30, 99});
    MSYMMAP m;
    LoadSearch(m, s);
    for (int i = 2; i <= 29; ++i)
        for (int j = 2; j <= 29; ++j) EXPECT_EQ(m.Similarity(i, j), (i == j || i + j == 31) ? 1 : 0) << i << "," << j;
    EXPECT_EQ(m.Similarity(1, 30), 0);
}

TEST(SymmetryPossibilities, AreWrittenToThePreprocessingLog) {
    TempDir dir;
    MSYMMAP m;
    LoadSearch(m, Carboxylate());
    // The log has to be open before FILL_SYM_FRAG2, which writes to it, and is closed before the
    // file is read so that the buffered lines are there.
    ASSERT_GE(OPEN_LOG(m.preprocessingLog, (dir.path() / "pre.txt").string(), kPreprocessingLogUnit), 0);
    std::int32_t status = 0;
    FILL_SYM_FRAG2(m, status);
    m.preprocessingLog.Close();
    const std::vector<std::string> lines = FileLines(dir.path() / "pre.txt");
    ASSERT_EQ(lines.size(), 12u);
    const std::vector<std::string> expected = {
        " ",
        " Total number of symmetry possibilities = 2",
        " These are: ",
        " ",
        "Symm Poss |  1  2  3  4",
        "__________|" + std::string(80, '_'),
        "          |",
        "         1|  1  2  3  4",
        "         2|  1  2  4  3",
        " ",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
    ASSERT_EQ(m.SYMMAT.size(), 2u * 16u);
    // Each possibility has a 4 by 4 matrix stored row by row. Atom 3 is row 2 and atom 4 column 3
    // when counted from zero, so the entry is at 2 * 4 + 3 = 11.
    EXPECT_EQ(m.Symmat(2)[2 * 4 + 3], 1) << "possibility 2 maps atom 3 onto atom 4";
    EXPECT_EQ(m.Symmat(2)[2 * 4 + 2], 0);
}

TEST(SymmetryPossibilities, TooManyEndWithTheirStatusAndNoMatrices) {
    TempDir dir;
    for (int n : {6, 7}) {
        MSYMMAP m;
        SearchFragment s;
        // Without bonds nothing limits the permutations, so n atoms have n! of them: 720 for six
        // and 5040 for seven.
        for (int i = 0; i < n; ++i) s.atoms.push_back({"Cl", 0});
        LoadSearch(m, s);
        ASSERT_GE(OPEN_LOG(m.preprocessingLog, (dir.path() / "pre.txt").string(), kPreprocessingLogUnit), 0);
        std::int32_t status = 0;
        FILL_SYM_FRAG2(m, status);
        m.preprocessingLog.Close();
        if (n == 6) {
            EXPECT_EQ(status, 0) << "720 unbonded permutations are allowed";
            EXPECT_EQ(m.NSYMPOSS, 720);
            // The last of the 720 rows starts at 6 * 719 = 4314. In lexicographic order it is 6 5
            // 4 3 2 1, so its first entry is 6.
            EXPECT_EQ(Rows(m)[6 * 719], 6) << "the last row is the reversal";
        } else {
            EXPECT_EQ(status, kTooManyPossibilities);
            // Only the excess over the limit is tested, not a full count. The matrices must not
            // have been built by then, which the next check shows.
            EXPECT_GT(m.NSYMPOSS, kMaxSymmetryPossibilities);
            EXPECT_TRUE(m.SYMMAT.empty());
            EXPECT_EQ(FileLines(dir.path() / "pre.txt").back(), " There are too many symmetry possibilities.");
        }
    }
}

TEST(SymmetryPossibilities, APermutationThatBreaksABondTypeIsDiscarded) {
    // The oxygens are equivalent by decree, but their bonds differ in type.
    MSYMMAP m;
    LoadSearch(m, Carboxylate());
    // Both directions are set because the table holds each bond twice. LoadSearch has already
    // worked out the similarity, so atoms 3 and 4 remain equivalent. Their exchange would put bond
    // 2-3 of type 1 onto one of type 2, so only the identity is left.
    m.BondType(2, 4) = m.BondType(4, 2) = 2;
    std::int32_t status = 0;
    FILL_SYM_FRAG2(m, status);
    EXPECT_EQ(m.NSYMPOSS, 1);
    EXPECT_EQ(Rows(m), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

}  // namespace
