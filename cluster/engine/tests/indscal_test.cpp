/*
 * Checks the scaling of several matrices by SINDSCAL and three numerical routines, TORGB,
 * SORT_INDSCAL and SMTINV, which are called directly. The scaling tests mostly plant a known
 * configuration, let Correlations turn it into one matrix per subject, and have EnterCombination
 * write these into a folder and open the units there. Scale then runs SINDSCAL on the engine's own
 * matrices and closes the units, after which a test reads the files from disk. The current
 * directory is shared state: EnterCombination moves into the folder, and a successful run is
 * expected to move back out.
 */
#include "cluster/engine/indscal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {
namespace {

using Matrix = std::vector<std::vector<double>>;

// A configuration in three dimensions seen by subjects that stretch its axes differently:
// each subject's matrix holds 1 - 2 d / dmax of its weighted distances.
struct Planted {
    Matrix points;
    // One triple per subject, with one weight for each of the three axes; the subject number
    // indexes this vector from 0.
    std::vector<std::array<double, 3>> weights;
    Matrix Correlations(std::size_t subject) const {
        const auto& w = weights[subject];
        const std::size_t n = points.size();
        Matrix d(n, std::vector<double>(n, 0.0));
        double largest = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                double s = 0.0;
                // The weight multiplies the squared difference, so an axis is stretched by the
                // root of its weight. With weight 0.4 and a difference of 0.5 the axis adds 0.4 *
                // 0.25 = 0.1 to the sum.
                for (int a = 0; a < 3; ++a) s += w[a] * std::pow(points[i][a] - points[j][a], 2);
                d[i][j] = std::sqrt(s);
                largest = std::max(largest, d[i][j]);
            }
        // Distance 0 becomes 1, half the largest distance becomes 0 and the largest becomes -1. At
        // least two points must differ, since the largest distance is the divisor.
        for (auto& row : d)
            for (double& v : row) v = 1.0 - 2.0 * v / largest;
        return d;
    }
};

// The fixed seed repeats the same points from run to run with one standard library. Another
// library may draw other values from the distribution, so the tests compare fits and layouts and
// not planted coordinates.
Planted MakePlanted(int n, std::vector<std::array<double, 3>> weights, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Planted p;
    p.points.assign(static_cast<std::size_t>(n), std::vector<double>(3));
    for (auto& row : p.points)
        for (double& v : row) v = u(rng);
    p.weights = std::move(weights);
    return p;
}

class Scaling : public testing::EngineFolder {
protected:
    // A combination folder holding "INDSCAL.dat" with the given matrices, entered, with the
    // files of a pass open.
    void EnterCombination(const std::vector<Matrix>& matrices) {
        fs::create_directory("A&B&C");
        // Opened before the change of directory, so the error log lies in the output folder and
        // not in the combination folder with the other files.
        engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        // Has to be taken before entering the folder: it records the output folder, where the
        // first test expects to be after success.
        engine->BaseFolder = fs::current_path().string();
        engine->MultiDataSetRun = true;
        fs::current_path("A&B&C");
        // The count takes three columns on a line of its own. The matrices follow without a
        // separator, each value in six columns and a blank, so a row of 15 patterns is 15 * 7 =
        // 105 characters long.
        std::string text = trov::FixedI(static_cast<long long>(matrices.size()), 3) + "\n";
        for (const auto& m : matrices)
            for (const auto& row : m) {
                for (double v : row) text += trov::FixedF(v, 6, 3) + " ";
                text += "\n";
            }
        WriteFile("INDSCAL.dat", text);
        // The file must be there before its unit is opened with status Old below. It starts as the
        // first subject's matrix, which a successful run replaces.
        WriteMatrix("correlations.txt", matrices.front());
        engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
        engine->Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
        engine->Units.Open(kMmdsUnit, "mmds.dat", OpenStatus::Unknown);
    }
    int Scale(int n) {
        int status = -1;
        SINDSCAL(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, engine->PlotCoordinates, n, status);
        // Closing the units first lets the tests read finished files through ReadFile. The status
        // starts at -1, so a run that sets none can't pass for a success.
        engine->Units.CloseAll(true);
        return status;
    }
    float BestFit() const {
        const auto& f = engine->Scaling.StartFit;
        // Starts are counted from 1, so element 0 is left out of the maximum.
        return *std::max_element(f.begin() + 1, f.end());
    }
};

TEST_F(Scaling, RecoversAPlantedConfigurationSeenByThreeSubjects) {
    const int n = 15;
    // Each subject stresses a different axis: the first weighs axis 1 most, the second axis 2 and
    // the third axis 3. These differences are what the scaling has to work from.
    const Planted p = MakePlanted(n, {{1.0, 0.4, 0.15}, {0.3, 1.0, 0.5}, {0.6, 0.2, 1.0}});
    EnterCombination({p.Correlations(0), p.Correlations(1), p.Correlations(2)});
    // No member coordinates are loaded here. The test that does load them sets this switch to 0.
    engine->IndscalStartSwitch = 1;
    ASSERT_EQ(Scale(n), 0);
    EXPECT_EQ(fs::current_path(), folder) << "back in the output folder";
    EXPECT_GT(BestFit(), 0.99f);

    // The folder's matrix is the configuration's: 1 on the diagonal, 0 for the farthest pair.
    const auto rows = Lines(ReadFile("A&B&C/correlations.txt"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(rows[0].substr(0, 7), " 1.000 ");
    EXPECT_EQ(rows[0].size(), static_cast<std::size_t>(7 * n));
    EXPECT_NE(ReadFile("A&B&C/correlations.txt").find(" 0.000 "), std::string::npos);

    const auto mmds = Lines(ReadFile("A&B&C/mmds.dat"));
    // One line for the fit value, six characters wide, and one for each of the 15 patterns.
    ASSERT_EQ(mmds.size(), static_cast<std::size_t>(n + 1));
    EXPECT_EQ(mmds[0].size(), 6u);
    EXPECT_EQ(mmds[1].substr(0, 18), "P1       2   7   1");
    EXPECT_EQ(mmds[10].substr(0, 6), "P10   ");
    // Label and codes fill 18 columns, then six coordinates of ten columns each make 78.
    EXPECT_EQ(mmds[1].size(), 18u + 60u);

    const std::string log = ReadFile("A&B&C/TROVlog.txt");
    EXPECT_NE(log.find("                Automatic Determination of Weights"), std::string::npos);
    EXPECT_NE(log.find(" No. of matrices =   3. No. of patterns =  15"), std::string::npos);
    EXPECT_NE(log.find("            Solution number   Average r   r1     r2"), std::string::npos);
    EXPECT_NE(log.find(" The r-values are correlation coefficients."), std::string::npos);
    EXPECT_NE(log.find(" was kept."), std::string::npos);
    EXPECT_NE(log.find(" Current cpu time is "), std::string::npos);
}

TEST_F(Scaling, TheSameInputGivesTheSameResult) {
    const int n = 10;
    const Planted p = MakePlanted(n, {{1.0, 0.5, 0.2}, {0.2, 0.6, 1.0}}, 11);
    std::string first;
    for (int run = 0; run < 2; ++run) {
        // A new engine for each run, so nothing kept from the first can influence the second.
        engine = std::make_unique<EngineState>();
        EnterCombination({p.Correlations(0), p.Correlations(1)});
        ASSERT_EQ(Scale(n), 0);
        const std::string result = ReadFile("A&B&C/correlations.txt");
        if (run == 0) first = result;
        else EXPECT_EQ(result, first);
        // The relative path works because the successful run has returned to the output folder.
        // Removing the folder also keeps files of the first run from reaching the second.
        fs::remove_all("A&B&C");
    }
}

TEST_F(Scaling, StartsFromTheMembersDisplayCoordinates) {
    const int n = 12;
    const Planted p = MakePlanted(n, {{1.0, 0.3, 0.6}, {0.4, 1.0, 0.2}}, 3);
    EnterCombination({p.Correlations(0), p.Correlations(1)});
    // The combination folder of data sets 1 and 2, whose coordinates start the two modes.
    engine->DataSetCount = 2;
    engine->FolderName = {"A", "B", "A&B&C"};
    // Members are numbered from 1. The third entry joins data sets 1 and 2 and stands at the same
    // position as the name of the folder entered above.
    engine->Multi.FolderMembers = {{1}, {2}, {1, 2}};
    for (int k = 0; k < 2; ++k) {
        engine->Multi.Coordinates[k].Resize(n, 3);
        // Here the weight multiplies the coordinate itself, whereas Correlations applies it to the
        // square. A weight of 0.3 shrinks the axis to 0.3 here but to about 0.55 there, so the
        // start is close to the planted shape without being equal to it.
        for (int i = 1; i <= n; ++i)
            for (int a = 1; a <= 3; ++a)
                engine->Multi.Coordinates[k](i, a) = static_cast<float>(p.points[i - 1][a - 1] * p.weights[k][a - 1]);
    }
    engine->IndscalStartSwitch = 0;
    ASSERT_EQ(Scale(n), 0);
    EXPECT_GT(BestFit(), 0.99f);
    EXPECT_NE(ReadFile("A&B&C/TROVlog.txt").find(" Solution no  1 was kept."), std::string::npos);
}

TEST_F(Scaling, IdenticalDataSetsCannotBeToldApart) {
    const int n = 8;
    const Planted p = MakePlanted(n, {{1.0, 0.5, 0.2}});
    EnterCombination({p.Correlations(0), p.Correlations(0)});
    // Status 2 is kept apart from the status 1 of unusable input: this matrix has structure, but
    // both subjects see exactly the same.
    EXPECT_EQ(Scale(n), 2);
}

TEST_F(Scaling, DataWithoutStructureFailsInsteadOfGoingOnWithNoNumbers) {
    const int n = 5;
    // Every pair is equally similar, so no pair is nearer than another and there is nothing to
    // scale.
    Matrix flat(n, std::vector<double>(n, 0.5));
    for (int i = 0; i < n; ++i) flat[i][i] = 1.0;
    EnterCombination({flat, flat});
    EXPECT_EQ(Scale(n), 1);
    EXPECT_EQ(fs::current_path().filename(), "A&B&C") << "a failure does not go back";
    // The error log was opened in the output folder, so the test has to go back there itself
    // before reading by relative path.
    fs::current_path(folder);
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error: Procesing input data for automatic weight determination"),
              std::string::npos);
    EXPECT_NE(ReadFile("A&B&C/TROVlog.txt").find(" Error in processing input data for automatic weight determination"),
              std::string::npos);
}

TEST_F(Scaling, MissingInputIsADataPreparationFailure) {
    engine->MultiDataSetRun = true;
    engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
    // The units are opened by hand because EnterCombination would also write the input whose
    // absence is tested.
    engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    EXPECT_EQ(Scale(4), 1);
    EXPECT_NE(ReadFile("errorlog.txt").find(" Error: Procesing input data"), std::string::npos);
}

TEST_F(Scaling, OutsideARunOfSeveralDataSetsNothingHappens) {
    int status = 42;
    SINDSCAL(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, engine->PlotCoordinates, 4, status);
    // The status keeps its old value, so a caller can't take it for a result unless the run covers
    // several data sets.
    EXPECT_EQ(status, 42);
    EXPECT_FALSE(Exists("errorlog.txt"));
}

TEST(ScalarProducts, AdditiveConstantAndNormalisation) {
    // The distances are 1, 1 and 3, and 3 exceeds 1 + 1 by 1, which is the constant to add. With
    // 2, 2 and 4 the patterns lie on a line at 0, 2 and -2. The products 4, -4 and 4 are then
    // divided by 8, the root of their summed squares over the full matrix, giving 0.5, -0.5 and
    // 0.5.
    float d[9] = {0, 1, 1, 1, 0, 3, 1, 3, 0};
    int status = -1;
    TORGB({d, 3}, 3, 1, status);
    ASSERT_EQ(status, 0);
    // The result is left in the input array, so the view is laid over that same array.
    MatView<float> m{d, 3};
    const float expected[3][3] = {{0, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0.5f}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j) EXPECT_NEAR(m(i, j), expected[i - 1][j - 1], 1e-6) << i << "," << j;
    // The upper triangle holds the dissimilarities with the constant added.
    EXPECT_FLOAT_EQ(m(1, 2), 2.0f);
    EXPECT_FLOAT_EQ(m(2, 3), 4.0f);
}

TEST(ScalarProducts, ShellSortKeepsTheOrderVectorAlong) {
    struct Case {
        std::vector<float> v;
        int direction;
        std::vector<float> sorted;
        std::vector<int> order;
    };
    // Direction -1 sorts downwards and 1 upwards. Each order entry names the original place of the
    // value now standing there: {1, 3, 2} downwards gives {3, 2, 1} from places 2, 3 and 1. The
    // two equal values of the third case keep their order.
    for (const Case& c : std::vector<Case>{{{1, 3, 2}, -1, {3, 2, 1}, {2, 3, 1}},
                                           {{1, 3, 2}, 1, {1, 2, 3}, {1, 3, 2}},
                                           {{2, 2, 1}, -1, {2, 2, 1}, {1, 2, 3}},
                                           {{5, 1, 4, 2, 3, 9, 0, 7}, -1, {9, 7, 5, 4, 3, 2, 1, 0}, {6, 8, 1, 3, 5, 4, 2, 7}}}) {
        std::vector<float> v = c.v;
        std::vector<int> order(v.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i) + 1;
        SORT_INDSCAL(v.data(), static_cast<int>(v.size()), order.data(), c.direction);
        EXPECT_EQ(v, c.sorted);
        EXPECT_EQ(order, c.order);
    }
}

TEST(ScalarProducts, PackedInverse) {
    const float identity[6] = {1, 0, 1, 0, 0, 1};
    float l[6], qi[6];
    int status = -1;
    SMTINV(identity, l, 3, qi, status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(qi[i], identity[i]);

    // q = [[4, 2, 0], [2, 5, 1], [0, 1, 3]], packed by rows of its lower triangle.
    const float q[6] = {4, 2, 5, 0, 1, 3};
    SMTINV(q, l, 3, qi, status);
    ASSERT_EQ(status, 0);
    const double full[3][3] = {{4, 2, 0}, {2, 5, 1}, {0, 1, 3}};
    // Element (r, s) of the lower triangle lies at r(r + 1) / 2 + s, counted from 0, so (2, 1) is
    // at 3 + 1 = 4. Above the diagonal the indices are swapped, as the inverse is symmetric too.
    auto inv = [&](int r, int s) { return r >= s ? qi[r * (r + 1) / 2 + s] : qi[s * (s + 1) / 2 + r]; };
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
            double v = 0;
            for (int m = 0; m < 3; ++m) v += full[r][m] * inv(m, s);
            EXPECT_NEAR(v, r == s ? 1.0 : 0.0, 1e-5);
        }

    // The first two rows are equal, so the leading block has determinant 1 * 1 - 1 * 1 = 0 and no
    // inverse exists. The output must then stay as it was, which makes the status the only sign of
    // failure.
    const float singular[6] = {1, 1, 1, 0, 0, 1};
    float untouched[6] = {9, 9, 9, 9, 9, 9};
    SMTINV(singular, l, 3, untouched, status);
    EXPECT_EQ(status, 129);
    for (float v : untouched) EXPECT_EQ(v, 9.0f);
}

}  // namespace
}  // namespace trovclus
