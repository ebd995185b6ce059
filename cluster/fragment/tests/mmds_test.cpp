// Metric scaling: the eigen solution against R's classical scaling, the number of clusters,
// the fit of the display, the scree and coordinates files, and the small and degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/fragment/mmds.h"
#include "cluster/fragment/tests/modules_fixture.h"
#include "platform/fixed_field.h"

namespace dtrov::testing {
namespace {

using Scaling = Modules;

// A similarity matrix of n objects in the layout of "correlations.txt".
std::string SimilarityText(const std::vector<std::vector<double>>& s) {
    // Six characters with three decimals and a blank give fields such as " 1.000 ". Values are
    // rounded here, so a reference solution has to start from the file and not from the numbers
    // passed in.
    std::string text;
    for (const auto& row : s) {
        for (double v : row) text += trov::FixedF(v, 6, 3) + " ";
        text += "\n";
    }
    return text;
}

// The coordinates of "mmds.dat", six per object, after its header.
std::vector<std::vector<double>> Coordinates(const std::string& text) {
    std::vector<std::vector<double>> out;
    std::istringstream in(text);
    std::string line;
    // The first line holds the fit of the display and no object.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<double> row;
        // Cuts by position: a name of 6 characters and three fields of 4 fill the first 18, then
        // come six coordinates of 10 characters. An object's coordinates thus start at columns 18,
        // 28, 38 and so on.
        for (int j = 0; j < 6; ++j) row.push_back(std::stod(line.substr(18 + 10 * static_cast<std::size_t>(j), 10)));
        out.push_back(row);
    }
    return out;
}

TEST_F(Scaling, MeasuredDataAgreeWithRsClassicalScaling) {
    const auto rows = MeasuredFeatures(40, 6);
    if (rows.empty()) GTEST_SKIP() << "the real data folder is absent";
    WriteFile("generate_matrix.dat", DataMatrixText(rows, 2.0));
    OpenSet();
    ASSERT_EQ(run->N, 40);
    MMDS(*run);
    ASSERT_EQ(run->Status, 0);
    const int clusters = run->NClust;
    const float pearson = run->FitPearson, spearman = run->FitSpearman;
    CloseSet();

    std::string out;
    // R reads the similarity file the run left in the folder, so both sides rest on the same
    // rounded values. The points are transposed before printing because R prints a matrix column
    // by column; this way the three coordinates of an object stand together.
    if (!RunR("s <- as.matrix(read.table('correlations.txt'))\n"
              "r <- cmdscale(as.dist(1 - abs(s)), k = 3, eig = TRUE)\n"
              "cat(r$eig[1:20], '\\n')\n"
              "cat(t(r$points), '\\n')\n",
              out))
        GTEST_SKIP() << "R is not installed";
    const auto r = Numbers(out);
    // Twenty eigenvalues, then 40 objects with 3 coordinates: axis a of object i is at 20 + 3 * i
    // + a.
    ASSERT_EQ(r.size(), 20u + 120u);
    // "scree.dat": the eigenvalues of the first clusters + 10 components.
    const auto scree = Lines(ReadFile("scree.dat"));
    // A title line comes first, and there can be no more components than the 40 objects. The
    // comparison below has 20 eigenvalues to draw on, so it holds for up to 10 clusters.
    ASSERT_EQ(scree.size(), static_cast<std::size_t>(std::min(40, clusters + 10) + 1));
    for (std::size_t k = 1; k < scree.size(); ++k) {
        const double value = std::stod(scree[k].substr(16));
        // Distances that are not quite Euclidean give R some negative eigenvalues; the file is
        // expected to show these as 0.
        EXPECT_NEAR(value, std::max(0.0, r[k - 1]), 1e-4) << k;
    }
    const auto coords = Coordinates(ReadFile("mmds.dat"));
    ASSERT_EQ(coords.size(), 40u);
    for (int axis = 0; axis < 3; ++axis) {
        // An eigenvector is fixed only up to its sign, so an axis may come out mirrored. The sign
        // is taken from the sum over all objects, which does not hinge on one coordinate near 0.
        double dot = 0.0;
        for (int i = 0; i < 40; ++i) dot += coords[i][axis] * r[20 + 3 * i + axis];
        const double sign = dot < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 40; ++i) EXPECT_NEAR(coords[i][axis], sign * r[20 + 3 * i + axis], 1e-4) << i << " " << axis;
    }

    // The number of clusters: the fewest leading eigenvalues whose share comes nearest 95 %;
    // the fit: Pearson's and Spearman's coefficients of the three-dimensional distances.
    std::ostringstream points;
    for (const auto& c : coords) points << "[" << c[0] << "," << c[1] << "," << c[2] << "],";
    // Works the same figures out independently: the squared distances are centred on rows and
    // columns, negative eigenvalues set to 0, and argmin returns the first of equal candidates,
    // hence the fewest clusters. The correlations use each pair of objects once, from the part
    // above the diagonal.
    if (!RunPython("import numpy as np\n"
                   "from scipy.stats import pearsonr, spearmanr\n"
                   "s = np.loadtxt('correlations.txt')\n"
                   "d = 1 - np.abs(s)\n"
                   "n = len(d); j = np.eye(n) - 1.0 / n\n"
                   "w = np.sort(np.linalg.eigvalsh(-0.5 * j @ (d * d) @ j))[::-1]\n"
                   "w[w < 0] = 0\n"
                   "k = int(np.argmin(np.abs(np.cumsum(w) / w.sum() - 0.95))) + 1\n"
                   "x = np.array([" + points.str() + "])\n"
                   "c = np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(axis=2))\n"
                   "iu = np.triu_indices(n, 1)\n"
                   "print(k, pearsonr(c[iu], d[iu])[0], spearmanr(c[iu], d[iu])[0])\n",
                   out))
        GTEST_SKIP() << "scipy is not installed";
    const auto want = Numbers(out);
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(clusters, static_cast<int>(want[0]));
    // The script starts from coordinates rounded to five decimals, so the coefficients can agree
    // only within a tolerance.
    EXPECT_NEAR(pearson, want[1], 2e-4);
    EXPECT_NEAR(spearman, want[2], 2e-4);
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find(" The Pearson correlation coefficient between observed and calculated distance matrices is " +
                       trov::FixedF(pearson, 5, 3) + "\n"),
              std::string::npos);
    EXPECT_NE(log.find(" The Spearman correlation coefficient between observed and calculated distance matrices is "),
              std::string::npos);
    // The header of the coordinates file is the mean of the two coefficients, six characters wide,
    // and the newline makes seven.
    EXPECT_EQ(ReadFile("mmds.dat").substr(0, 7), trov::FixedF(0.5f * (pearson + spearman), 6, 3) + "\n");
}

// Objects that repeat (rows of a table that recur) leave most eigenvalues at the rounding level
// of the reduction, where the single-precision iterations did not converge here and the Jacobi
// rotations took over, which take hours at 4000 hits: the scaling is solved without them, its
// eigenvalues those of R's classical scaling.
TEST_F(Scaling, RepeatedObjectsAreScaledWithoutTheJacobiRotations) {
    WriteFile("correlations.txt", SimilarityText(trovclus::testing::RepeatedRowSimilarities(120, 8)));
    OpenSet();
    MMDS(*run);
    EXPECT_EQ(run->Status, 0);
    CloseSet();
    // The change to the Jacobi rotations leaves a line with that name in the error file, as the
    // last test shows, so its absence proves that they were not used.
    EXPECT_EQ(ReadFile("errorlog.txt").find("Jacobi"), std::string::npos) << ReadFile("errorlog.txt");
    std::string out;
    if (!RunR("s <- as.matrix(read.table('correlations.txt'))\n"
              "cat(cmdscale(as.dist(1 - abs(s)), k = 3, eig = TRUE)$eig[1:10], '\\n')\n",
              out))
        GTEST_SKIP() << "R is not installed";
    const auto r = Numbers(out);
    ASSERT_EQ(r.size(), 10u);
    const auto scree = Lines(ReadFile("scree.dat"));
    // Stops at the shorter of the two lists. The tolerance grows with the largest eigenvalue, as
    // rounding errors of the solution do.
    for (std::size_t k = 1; k < scree.size() && k <= r.size(); ++k)
        EXPECT_NEAR(std::stod(scree[k].substr(16)), std::max(0.0, r[k - 1]), 1e-4 * r[0]) << k;
}

TEST_F(Scaling, TheScreeFileOfTwentyObjectsInThreeClusters) {
    // Three tight groups of 7, 7 and 6 far apart give three components of note.
    std::vector<std::vector<double>> s(20, std::vector<double>(20));
    // Integer division by 7 puts objects 0 to 6, 7 to 13 and 14 to 19 together. Similarities are
    // at least 0.938 within a group and at most 0.14 between groups; the small steps keep the
    // objects of a group from being identical.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            s[i][j] = i == j ? 1.0 : (i / 7 == j / 7 ? 0.95 - 0.002 * std::abs(i - j) : 0.1 + 0.01 * ((i + j) % 5));
    WriteFile("correlations.txt", SimilarityText(s));
    OpenSet();
    MMDS(*run);
    CloseSet();
    ASSERT_EQ(run->NClust, 3);
    const auto scree = Lines(ReadFile("scree.dat"));
    // The title and 3 + 10 components.
    ASSERT_EQ(scree.size(), 14u);
    EXPECT_EQ(scree[0], "TITLE Scree plot");
    // The last of these numbers is 4 for components up to the number of clusters and 7 beyond it,
    // so the change between X3 and X4 marks the count of 3.
    EXPECT_EQ(scree[1].substr(0, 16), "X1        3    4");
    EXPECT_EQ(scree[3].substr(0, 16), "X3        3    4");
    EXPECT_EQ(scree[4].substr(0, 16), "X4        3    7");
    EXPECT_EQ(scree[13].substr(0, 16), "X13       3    7");
    EXPECT_EQ(Lines(ReadFile("mmds.dat"))[10].substr(0, 18), "P10   " + std::string("   3   7   1"));
    EXPECT_NE(ReadFile("TROVlog.txt").find(" There are approximately 3 clusters\n"), std::string::npos);
    EXPECT_NE(ReadFile("TROVlog.txt").find(std::string(10, ' ') + "Metric multidimensional scaling for 20 hits\n" +
                                           std::string(10, ' ') + std::string(43, '-') + "\n"),
              std::string::npos);
}

TEST_F(Scaling, OneObjectTwoObjectsAndEqualObjects) {
    // A single object has no distances: the fit is given as 1.000, the six coordinates are 0 and
    // no scree file is left.
    WriteFile("correlations.txt", " 1.000 \n");
    OpenSet();
    MMDS(*run);
    CloseSet();
    EXPECT_EQ(run->NClust, 1);
    std::string zero;
    for (int k = 0; k < 6; ++k) zero += "   0.00000";
    EXPECT_EQ(ReadFile("mmds.dat"), " 1.000\nP1    " + std::string("   3   7   1") + zero + "\n");
    EXPECT_FALSE(Exists("scree.dat"));
    EXPECT_NE(ReadFile("TROVlog.txt").find("\n There is 1 cluster\n"), std::string::npos);

    // Two objects do get a scree file, the title and two components, but the second one's
    // coordinates stay 0 although the similarity is only 0.2.
    WriteFile("correlations.txt", " 1.000  0.200 \n 0.200  1.000 \n");
    OpenSet();
    MMDS(*run);
    CloseSet();
    EXPECT_EQ(Lines(ReadFile("scree.dat")).size(), 3u);
    const auto two = Lines(ReadFile("mmds.dat"));
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[0], " 1.000");
    EXPECT_EQ(two[2], "P2    " + std::string("   3   7   1") + zero);

    // Two of three alike: one eigenvalue, one cluster.
    WriteFile("correlations.txt", " 1.000  1.000  0.300 \n 1.000  1.000  0.300 \n 0.300  0.300  1.000 \n");
    OpenSet();
    MMDS(*run);
    CloseSet();
    EXPECT_EQ(run->NClust, 1);
    EXPECT_NE(ReadFile("TROVlog.txt").find(" There is approximately one cluster"), std::string::npos);

    // All alike: no eigenvalue above 0, so the table has no rows.
    WriteFile("correlations.txt", " 1.000  1.000  1.000 \n 1.000  1.000  1.000 \n 1.000  1.000  1.000 \n");
    // Emptied first, so the table found below must come from this run and not from the ones above.
    WriteFile("TROVlog.txt", "");
    OpenSet();
    MMDS(*run);
    CloseSet();
    EXPECT_EQ(run->NClust, 1);
    EXPECT_NE(ReadFile("TROVlog.txt").find("    n  Eigenvalue  Cumulative proportion  Change\n\n\n"), std::string::npos);
}

TEST_F(Scaling, ObjectNamesKeepSixCharacters) {
    // A thousand objects are needed to reach a name with four digits. They fall into four groups
    // by their number modulo 4.
    const int n = 1000;
    std::string text;
    std::string row;
    for (int i = 0; i < n; ++i) {
        row.clear();
        for (int j = 0; j < n; ++j) row += i == j ? " 1.000 " : (i % 4 == j % 4 ? " 0.900 " : " 0.300 ");
        text += row + "\n";
    }
    WriteFile("correlations.txt", text);
    OpenSet();
    MMDS(*run);
    CloseSet();
    const auto lines = Lines(ReadFile("mmds.dat"));
    // The header and one line per object, so the index of a line is also the number of its object.
    ASSERT_EQ(lines.size(), 1001u);
    // The first field is 1 here, while the runs with up to 20 objects above have 3 in its place.
    const std::string fields = "   1   7   1";
    EXPECT_EQ(lines[9].substr(0, 18), "P9    " + fields);
    EXPECT_EQ(lines[10].substr(0, 18), "P10   " + fields);
    EXPECT_EQ(lines[999].substr(0, 18), "P999  " + fields);
    // "P1000" has five characters and still leaves one blank before the fields, so the columns
    // stay in line.
    EXPECT_EQ(lines[1000].substr(0, 18), "P1000 " + fields);
}

TEST_F(Scaling, JacobiRotationsTakeOverWhenTheQlStepsRunOut) {
    std::vector<std::vector<double>> s(8, std::vector<double>(8));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) s[i][j] = i == j ? 1.0 : 0.9 - 0.1 * std::abs(i - j);
    WriteFile("correlations.txt", SimilarityText(s));
    OpenSet();
    MMDS(*run);
    // The first display is taken from the open unit and kept, since the second run writes to the
    // same file.
    const std::string usual = run->E.Units.Content(kMmdsSlot);
    const int clusters = run->NClust;
    CloseSet();
    OpenSet();
    // With no steps allowed the QL iterations cannot finish, which forces the change of method on
    // a matrix they normally solve. The limit has to be set before MMDS is called.
    run->QlStepLimit = 0;
    MMDS(*run);
    EXPECT_EQ(run->Status, 0);
    EXPECT_EQ(run->NClust, clusters);
    CloseSet();
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error running Householder method: trying Jacobi\n"), std::string::npos);
    // The same display, each axis up to its sign.
    const auto a = Coordinates(usual), b = Coordinates(ReadFile("mmds.dat"));
    ASSERT_EQ(a.size(), b.size());
    for (int axis = 0; axis < 3; ++axis) {
        // The first object, one end of the chain, settles the sign of an axis; should its
        // coordinate be 0 in either display, the sign stays +1.
        const double sign = a[0][axis] * b[0][axis] < 0 ? -1.0 : 1.0;
        // The file gives five decimals, so the two methods may differ by about two units in the
        // last place.
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i][axis], sign * b[i][axis], 2e-5);
    }
}

}  // namespace
}  // namespace dtrov::testing
