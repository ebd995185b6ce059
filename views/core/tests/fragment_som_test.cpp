/*
 * Checks the element lookup, the rigid fit and the readers for fragment and map files, mostly on
 * text built in the tests. GenerateFragments returns a file's text together with the Cartesian
 * coordinates behind it, so that results can be traced back to the input. Fitted clusters are
 * measured with CoreRmsd and compared with SciPy's optimum, worked out in a Python process. The
 * map tests use short texts whose positions, hits and limits can be checked by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "views/core/fragment_file.h"
#include "views/core/helpers.h"
#include "views/core/som_file.h"
#include "views/core/text_scanner.h"

namespace trov::views {
namespace {

// Atoms below the core count carry flag 1 and the bonds form a chain, so 5 atoms give 4 bonds. The
// text counts atoms from 1 and the reader stores them from 0: "BO 4 5 1" becomes first 3, second
// 4.
std::string Template(int atoms, int core) {
    std::ostringstream s;
    for (int i = 0; i < atoms; ++i) s << "AT" << i + 1 << " X :XY " << i << " 0 " << (i < core ? 1 : 0) << "\n";
    for (int i = 1; i < atoms; ++i) s << "BO " << i << " " << i + 1 << " 1\n";
    s << "END\n";
    return s.str();
}

TEST(ElementTable, LabelsGiveTheirElementOrColourZeroAndRadiusOne) {
    const ElementStyle c = ElementOfLabel("C1");
    EXPECT_EQ(c.colourIndex, 2);
    EXPECT_FLOAT_EQ(c.radius, 0.77f);
    const ElementStyle cl = ElementOfLabel("Cl2");
    EXPECT_EQ(cl.colourIndex, 4);
    EXPECT_FLOAT_EQ(cl.radius, 0.99f);
    for (const char* label : {"c3", "X4", "", "1H"}) {
        const ElementStyle e = ElementOfLabel(label);
        EXPECT_EQ(e.colourIndex, 0) << label;
        EXPECT_FLOAT_EQ(e.radius, 1.0f) << label;
    }
    EXPECT_EQ(LookUpElement("Ha").colourIndex, 22);  // the last entry
    EXPECT_EQ(LookUpElement("cl").colourIndex, 0);   // case-sensitive
}

TEST(PartialProcrustes, ProperRigidMotionCarriesTheOtherAtoms) {
    // Core: four points; moving = rotation about z by 90 degrees plus a shift.
    const float ref[12] = {0, 1, 0, 0, /*y*/ 0, 0, 1, 0, /*z*/ 0, 0, 0, 1};
    // Coordinates are stored as all x, then all y, then all z, so the second point is (5, 6, 5).
    // Without the shift it is (0, 1, 0), and turning back by 90 degrees gives (1, 0, 0), its place
    // in ref.
    float moving[12] = {5, 5, 4, 5, /*y*/ 5, 6, 5, 5, /*z*/ 5, 5, 5, 6};
    float other[3] = {5, 7, 5};  // (5, 7, 5) is (2, 0, 0) before the motion
    PartialProcrustes(ref, moving, 4, other, 1);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(moving[i], ref[i], 1e-5) << i;
    EXPECT_NEAR(other[0], 2.0f, 1e-5);
    EXPECT_NEAR(other[1], 0.0f, 1e-5);
    EXPECT_NEAR(other[2], 0.0f, 1e-5);
}

struct Generated {
    std::string text;
    std::vector<std::array<std::array<double, 3>, 5>> cartesian;  // per fragment, before fitting
};

// Five template atoms (three core), two clusters of three noisy rotated shifted copies in two
// cells, one copy mirrored.
Generated GenerateFragments() {
    const std::array<std::array<double, 3>, 5> base{{{0, 0, 0}, {1.5, 0, 0}, {0.2, 1.4, 0.1}, {2.1, 1.2, 0.4}, {-0.7, -0.9, 1.1}}};
    const char* labels[5] = {"C1", "Cl2", "c3", "X4", "N5"};
    const double cells[2][6] = {{20, 20, 20, 90, 90, 90}, {15, 16, 17, 80, 100, 95}};
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    Generated g;
    std::ostringstream s;
    s << "TITLE generated\n" << Template(5, 3) << "some line\n";
    for (int f = 0; f < 6; ++f) {
        const int cluster = f < 3 ? 1 : 2;
        const double* cell = cells[cluster - 1];
        Matrix4 toFrac;
        CellMatrices(cell, nullptr, &toFrac);
        const double a = angle(rng), b = angle(rng), c = angle(rng);
        // Rotation from three turns (z, y, x); a mirror for fragment 4.
        const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
        const double ry[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
        const double rx[3][3] = {{1, 0, 0}, {0, std::cos(c), -std::sin(c)}, {0, std::sin(c), std::cos(c)}};
        s << "frag " << f + 1 << " **FRAG**\n";
        // Only the first fragment of each cluster states its cell and cluster; the next two rely
        // on the reader carrying both forward.
        if (f == 0 || f == 3) s << "CELL " << cell[0] << " " << cell[1] << " " << cell[2] << " " << cell[3] << " " << cell[4] << " " << cell[5] << "\n";
        s << "SYMM x,y,z\n";
        if (f == 0 || f == 3) s << "CLUS " << cluster << " " << cluster << "\n";
        std::array<std::array<double, 3>, 5> cart{};
        for (int i = 0; i < 5; ++i) {
            double p[3] = {base[i][0], base[i][1], base[i][2]};
            // Three core atoms and their mirror image can still be laid on each other by a proper
            // rotation, so the core fit stays close; X4 and N5 are the atoms that cannot follow.
            if (f == 4) p[2] = -p[2];
            double q[3], r[3], t[3];
            for (int k = 0; k < 3; ++k) q[k] = rz[k][0] * p[0] + rz[k][1] * p[1] + rz[k][2] * p[2];
            for (int k = 0; k < 3; ++k) r[k] = ry[k][0] * q[0] + ry[k][1] * q[1] + ry[k][2] * q[2];
            for (int k = 0; k < 3; ++k) t[k] = rx[k][0] * r[0] + rx[k][1] * r[1] + rx[k][2] * r[2] + 3.0 + f + noise(rng);
            const float tf[3] = {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
            float frac[3];
            TransformPoint(tf, frac, toFrac);
            char line[128];
            std::snprintf(line, sizeof line, "%s %.7f %.7f %.7f 0\n", labels[i], frac[0], frac[1], frac[2]);
            s << line;
            Matrix4 toCart;
            CellMatrices(cell, &toCart, nullptr);
            float back[3];
            TransformPoint(frac, back, toCart);
            cart[static_cast<std::size_t>(i)] = {back[0], back[1], back[2]};
        }
        g.cartesian.push_back(cart);
    }
    g.text = s.str();
    return g;
}

// Takes the positions as the reader left them and does no fitting of its own, so a poor fit shows
// as a larger value. The sum is divided by three atoms, not nine coordinates, to match the Python
// side.
double CoreRmsd(const FragmentFileData& d, int f, int g, double scale) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            const double e = (d.atoms[static_cast<std::size_t>(f * 5 + i)].position[static_cast<std::size_t>(k)] -
                              d.atoms[static_cast<std::size_t>(g * 5 + i)].position[static_cast<std::size_t>(k)]) * scale;
            sum += e * e;
        }
    return std::sqrt(sum / 3.0);
}

TEST(FragmentFile, FitsClustersOnTheirFirstFragmentAndReachesScipysRmsd) {
    const Generated g = GenerateFragments();
    TextScanner in(g.text);
    in.ReadLine();  // the header line, which the scene base takes
    FragmentFileData d;
    std::string error;
    ASSERT_EQ(ReadFragmentFile(in, true, d, error), 0) << error;
    EXPECT_EQ(d.atomsPerFragment, 5);
    EXPECT_EQ(d.coreCount, 3);
    EXPECT_EQ(d.fragmentCount, 6);
    EXPECT_EQ(d.maxFragments, 4000);
    ASSERT_EQ(d.bonds.size(), 4u);
    EXPECT_EQ(d.bonds[3].first, 3);
    EXPECT_EQ(d.bonds[3].second, 4);
    EXPECT_EQ(d.fragmentNames[2], "frag 3 ");
    EXPECT_EQ(d.fragmentClusters, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(d.atoms[1].label, "Cl2");
    // The groups are the fragment number, the element colour and the cluster: Cl2 in fragment 1
    // gives 1, 4, 1. Atom 17 is 3 * 5 + 2, the c3 of fragment 4, which gives 4, 0, 2.
    EXPECT_EQ(d.atoms[1].colourGroups, (std::array<std::int32_t, 3>{1, 4, 1}));
    EXPECT_EQ(d.atoms[17].colourGroups, (std::array<std::int32_t, 3>{4, 0, 2}));
    EXPECT_EQ(d.atoms[17].shape, 2);
    EXPECT_FLOAT_EQ(d.atoms[3].radius, 1.0f);
    for (const FragmentAtom& a : d.atoms)
        for (float v : a.position) EXPECT_LE(std::fabs(v), 0.5f + 1e-6f);
    const double scale = d.largestCoordinate / 0.5;

    // Pairs (fitted, reference): cluster firsts on fragment 1, the others on their cluster's first.
    const int pairs[5][2] = {{3, 0}, {1, 0}, {2, 0}, {4, 3}, {5, 3}};
    const auto dir = std::filesystem::temp_directory_path() / ("frag_rmsd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block closes both files, so their contents are written out before Python opens
        // them. The stream's default of six significant digits loses at most 5e-5 of a coordinate
        // below 100, which is under the tolerance of 1e-4.
        std::ofstream cores(dir / "cores.txt");
        for (const auto& p : pairs)
            for (int which = 0; which < 2; ++which)
                for (int i = 0; i < 3; ++i)
                    cores << g.cartesian[static_cast<std::size_t>(p[which])][static_cast<std::size_t>(i)][0] << " "
                          << g.cartesian[static_cast<std::size_t>(p[which])][static_cast<std::size_t>(i)][1] << " "
                          << g.cartesian[static_cast<std::size_t>(p[which])][static_cast<std::size_t>(i)][2] << "\n";
        std::ofstream py(dir / "rmsd.py");
        // The numbers are read back as pairs of fitted and reference cores. align_vectors only
        // turns, so both means are taken off first. It returns the root of the summed squares, and
        // dividing by the root of 3 gives the RMSD over the three atoms.
        py << "import sys, numpy as np\n"
              "try:\n from scipy.spatial.transform import Rotation\n"
              "except ImportError:\n print('missing'); sys.exit(0)\n"
              "c = np.loadtxt(sys.argv[1]).reshape(-1, 2, 3, 3)\n"
              "for m, r in c:\n"
              " m = m - m.mean(0); r = r - r.mean(0)\n"
              " rot, rssd = Rotation.align_vectors(r, m)\n"
              " print('%.9f' % (rssd / np.sqrt(3)))\n";
    }
    const std::string command = "/usr/bin/python3 " + (dir / "rmsd.py").string() + " " + (dir / "cores.txt").string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = ::pclose(pipe);
    std::filesystem::remove_all(dir);
    // Without SciPy the script prints its word and ends with status 0; a missing interpreter or a
    // failing script gives another status. Each skips the comparison, but the checks above have
    // already run.
    if (status != 0 || output.rfind("missing", 0) == 0) GTEST_SKIP() << "python3 with scipy is missing: " << output;
    std::istringstream expected(output);
    for (const auto& p : pairs) {
        double rmsd = -1.0;
        ASSERT_TRUE(expected >> rmsd) << output;
        EXPECT_NEAR(CoreRmsd(d, p[0], p[1], scale), rmsd, 1e-4) << p[0] << " on " << p[1];
    }
}

TEST(FragmentFile, UnfittedWhenNoCoreOrFitOff) {
    const Generated g = GenerateFragments();
    // With fit off the three core flags stay; with fit on they are cleared, so there is nothing to
    // fit on. Either way fragment 2 must come out as its input, only scaled, neither turned nor
    // moved.
    for (bool fit : {false, true}) {
        std::string text = g.text;
        if (fit) {  // all core flags 0
            for (std::size_t at = text.find(" 0 1\n"); at != std::string::npos; at = text.find(" 0 1\n")) text[at + 3] = '0';
        }
        TextScanner in(text);
        FragmentFileData d;
        std::string error;
        ASSERT_EQ(ReadFragmentFile(in, fit, d, error), 0);
        EXPECT_EQ(d.coreCount, fit ? 0 : 3);
        const double scale = d.largestCoordinate / 0.5;
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d.atoms[static_cast<std::size_t>(5 + i)].position[static_cast<std::size_t>(k)] * scale,
                            g.cartesian[1][static_cast<std::size_t>(i)][static_cast<std::size_t>(k)], 1e-4);
    }
}

TEST(FragmentFile, TemplateSizeLimitsAndRefusals) {
    struct Case {
        std::string text;
        int result;
        int maxFragments;
    };
    // The limits agree with 20000 atoms in all and at most 4000 fragments: 20000 / 12 gives 1666,
    // 20000 / 40 gives 500, and 20000 / 4 = 5000 is cut to 4000. A template of 41 atoms, one
    // without atoms, and bonds to atom 0 or past the last atom are refused.
    const Case cases[] = {
        {Template(12, 2), 0, 1666},
        {Template(4, 2), 0, 4000},
        {Template(40, 2), 0, 500},
        {Template(41, 2), 1, 0},
        {"BO 1 2 1\nEND\n", 1, 0},
        {"AT1 :XY 0 0 1\nAT2 :XY 0 0 0\nBO 1 3 1\nEND\n", 1, 0},
        {"AT1 :XY 0 0 1\nAT2 :XY 0 0 0\nBO 0 2 1\nEND\n", 1, 0},
    };
    for (const Case& c : cases) {
        TextScanner in(c.text);
        FragmentFileData d;
        std::string error;
        EXPECT_EQ(ReadFragmentFile(in, true, d, error), c.result) << c.text;
        if (c.result == 0) EXPECT_EQ(d.maxFragments, c.maxFragments);
        else EXPECT_FALSE(error.empty());
    }
    TextScanner none("TITLE x\nEND\n");
    FragmentFileData d;
    std::string error;
    EXPECT_EQ(ReadFragmentFile(none, true, d, error), 1);
    EXPECT_EQ(error, "No atom (AT line) read");
}

TEST(FragmentFile, MalformedLinesEndReadingKeepingCompleteFragments) {
    const std::string head = Template(2, 1) + "a **FRAG**\nCELL 10 10 10 90 90 90\nC1 0.1 0.1 0.1 0\nC2 0.2 0.1 0.1 0\n";
    // Reading still succeeds when a later line is bad, and only complete fragments count. The half
    // fragment leaves its one atom in the list, 3 atoms for 1 fragment, so loops must go by
    // fragmentCount and not by atoms.size().
    const struct {
        std::string tail;
        int fragments;
        std::size_t atoms;
    } cases[] = {
        {"", 1, 2},
        {"b **FRAG**\nC1 0.1 0.2 0.1 0\nC2 0.2 0.2 0.1 0\n", 2, 4},
        {"junk\nb **FRAG**\nC1 0.1 0.2 0.1 0\nC2 0.2 0.2 0.1 0\n", 1, 2},
        {"b **FRAG**\nC1 0.1 0.2 0.1 0\n", 1, 3},
        {"b **FRAG**\nCLUS 4001\nC1 0.1 0.2 0.1 0\nC2 0.2 0.2 0.1 0\n", 1, 2},
        {"b **FRAG**\nCELL 1 2 3\nC1 0.1 0.2 0.1 0\nC2 0.2 0.2 0.1 0\n", 1, 2},
        {"b **FRAG**\nC1 0.1 0.2\nC2 0.2 0.2 0.1 0\n", 1, 2},
    };
    for (const auto& c : cases) {
        TextScanner in(head + c.tail);
        FragmentFileData d;
        std::string error;
        ASSERT_EQ(ReadFragmentFile(in, true, d, error), 0);
        EXPECT_EQ(d.fragmentCount, c.fragments) << c.tail;
        EXPECT_EQ(d.atoms.size(), c.atoms) << c.tail;
    }
}

std::string MapText(const std::string& mapLine, const std::string& samples = "") { return mapLine + "\n" + samples; }

TEST(SomFile, GridLayoutAndTopologyWords) {
    // Four columns give a step of 1 / 4 and the grid is centred on 0: the first x is -1.5 * 0.25 =
    // -0.375, and with three rows the first y is -0.25. Units go row by row, so index 6 is column
    // 2, row 1.
    SomMap m;
    TextScanner hexa(MapText("3 hexa 4 3"));
    ASSERT_EQ(ReadSomFile(hexa, m), 0);
    ASSERT_EQ(m.units.size(), 12u);
    EXPECT_TRUE(m.hexagonal);
    EXPECT_FLOAT_EQ(m.step, 0.25f);
    EXPECT_FLOAT_EQ(m.units[0].x, -0.375f);
    EXPECT_FLOAT_EQ(m.units[0].y, -0.25f);
    EXPECT_FLOAT_EQ(m.units[4].x - m.units[0].x, 0.125f);  // (0,1) shifted
    EXPECT_FLOAT_EQ(m.units[8].x, m.units[0].x);
    EXPECT_EQ(m.units[6].label, "2,1");
    EXPECT_FLOAT_EQ(m.units[6].size, 0.0f);
    // The word is case-sensitive, so "Hexa" gives a rectangular grid. m still holds the hexagonal
    // map, so each read must also reset that flag.
    for (const char* word : {"rect", "Hexa"}) {
        TextScanner in(MapText(std::string("3 ") + word + " 4 3 trailing"));
        ASSERT_EQ(ReadSomFile(in, m), 0);
        EXPECT_FALSE(m.hexagonal);
        EXPECT_FLOAT_EQ(m.units[4].x, m.units[0].x);
    }
    // 200 * 100 = 20000 units are accepted and 200 * 101 = 20200 refused, as is a zero or missing
    // side.
    const struct {
        const char* line;
        int result;
    } sizes[] = {{"2 rect 200 101", 1}, {"2 rect 200 100", 0}, {"2 rect 0 5", 1}, {"2 rect 5", 1}, {"", 1}};
    for (const auto& c : sizes) {
        TextScanner in(MapText(c.line));
        EXPECT_EQ(ReadSomFile(in, m), c.result) << c.line;
    }
}

TEST(SomFile, MembersChannelsNamesAndLevels) {
    SomMap m;
    // The line with only 9 is too short and ends the reading without an error, so the sample after
    // it is not counted.
    TextScanner in(MapText("3 hexa 4 3", "1 2 0.5 a\n0 0 0.1 x\n1 2 0.3 b\n1 2 0.2 c\n3 0 0.1\n9\n0 0 1 later\n"));
    ASSERT_EQ(ReadSomFile(in, m), 0);
    EXPECT_EQ(m.sampleCount, 5);
    EXPECT_EQ(m.maxHits, 3);
    const SomUnit& u = m.units[1 + 2 * 4];
    EXPECT_EQ(SomChannel(u), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_EQ(SomMemberText(u), " Members: a,b,c ");
    EXPECT_EQ(SomMemberText(m.units[0]), " Member: x ");
    EXPECT_EQ(m.units[3].names, "5");  // no label: the 1-based sample number
    // The level is a unit's hits over the most hits in a unit: 3 / 3 here, 1 / 3 for unit 0 with
    // its single sample.
    EXPECT_FLOAT_EQ(u.level, 1.0f);
    EXPECT_FLOAT_EQ(u.size, 100.0f);
    EXPECT_NEAR(m.units[0].level, 1.0f / 3.0f, 1e-6);

    TextScanner outside(MapText("3 rect 4 3", "4 0 0.5 a\n"));
    EXPECT_EQ(ReadSomFile(outside, m), 1);
}

// Only the text of the names is cut; the member list keeps all 300, so counts must come from
// members. namesCut is -1 once the text has been cut.
TEST(SomFile, NamesEndWithDotsAndMembersGrow) {
    std::string samples;
    for (int s = 0; s < 300; ++s) samples += "0 0 0.0 sample" + std::to_string(s) + "\n";
    SomMap m;
    TextScanner in(MapText("2 rect 2 2", samples));
    ASSERT_EQ(ReadSomFile(in, m), 0);
    EXPECT_EQ(m.units[0].members.size(), 300u);
    EXPECT_LT(m.units[0].names.size(), 115u);
    EXPECT_EQ(m.units[0].names.substr(m.units[0].names.size() - 3), "...");
    EXPECT_EQ(m.units[0].namesCut, -1);
}

}  // namespace
}  // namespace trov::views
