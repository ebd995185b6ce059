/*
 * Places the objects in up to six dimensions by an eigenvalue analysis of their dissimilarities
 * and measures how well the result reproduces them. MMDS loads r.First, solves with SolveByQl or,
 * if that fails, SolveByJacobi, and derives the coordinates and the estimate NClust. It then fills
 * r.Second with the calculated distances, loads r.First anew and correlates the two. Both solvers
 * hand back the same Solution, so the later steps do not depend on which one succeeded.
 */
#include "cluster/fragment/mmds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cluster/engine/correlation.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/numerics.h"
#include "cluster/engine/pca.h"
#include "cluster/engine/symmetric_eigen.h"
#include "cluster/engine/text_fields.h"
#include "cluster/fragment/files.h"
#include "cluster/fragment/progress.h"
#include "platform/fixed_field.h"

namespace dtrov {

namespace {

constexpr int kDimensions = 6;

// The sorted eigenvalues and the first kept sorted eigenvectors (column-major, n rows).
struct Solution {
    RealVector values;
    std::vector<double> vectors;
    int kept = 0;
};

// By the Householder reduction and QL iterations; false when an eigenvalue does not split off.
bool SolveByQl(RunState& r, int n, int kept, IntVector& numbers, Solution& s) {
    trovclus::SymmetricEigen solver;
    trovclus::ScalarProducts(r.First, n, 1, solver.Matrix(n));
    UPDATE_PROGRESS_BAR(r);
    // Running into the step limit is no final failure: MMDS then tries the Jacobi method.
    if (solver.Solve(true, r.QlStepLimit) != 0) return false;
    UPDATE_PROGRESS_BAR(r);
    const std::vector<int> order = solver.DescendingOrder(numbers.data());
    const std::size_t ld = static_cast<std::size_t>(n);
    s.values.Resize(n);
    // order gives, for each rank, the position of that eigenvalue in the solver's own unsorted
    // list, so the values are picked through it.
    for (int k = 1; k <= n; ++k) s.values(k) = solver.Values()[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])];
    s.kept = kept;
    s.vectors.assign(ld * static_cast<std::size_t>(kept), 0.0);
    // Each column starts with a single 1 at the position of the eigenvector it should become, and
    // Combine turns it into that vector. If order begins with 4 and 1, the first column has its 1
    // in row 4 and the second in row 1. Only the kept vectors are worked out.
    for (int k = 0; k < kept; ++k)
        s.vectors[static_cast<std::size_t>(order[static_cast<std::size_t>(k)]) + static_cast<std::size_t>(k) * ld] = 1.0;
    solver.Combine(s.vectors.data(), kept);
    return true;
}

// By Jacobi rotations of the centred matrix; false when 50 sweeps do not suffice.
bool SolveByJacobi(RunState& r, int n, int kept, IntVector& numbers, Solution& s) {
    const std::size_t ld = static_cast<std::size_t>(n);
    std::vector<float> b(ld * ld), v(ld * ld);
    trovclus::ScalarProducts(r.First, n, 1, b.data());
    // Copies the triangle below the diagonal to the one above, because JACOBI is given the full
    // square. With n = 3, item 1 goes to item 3.
    for (std::size_t k = 0; k < ld; ++k)
        for (std::size_t i = k + 1; i < ld; ++i) b[k + i * ld] = b[i + k * ld];
    s.values.Resize(n);
    int rotations = 0, status = 0;
    trovclus::JACOBI(b.data(), n, n, s.values.data(), v.data(), rotations, status);
    if (status != 0) return false;
    UPDATE_PROGRESS_BAR(r);
    // Values and vectors are sorted together, so afterwards the wanted vectors are the first
    // columns and one range copy takes them.
    trovclus::EIGSRT(s.values.data(), v.data(), numbers.data(), n, n);
    s.kept = kept;
    s.vectors.assign(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(ld * static_cast<std::size_t>(kept)));
    return true;
}

void LogFit(RunState& r, const char* kind, float coefficient, float probability) {
    r.Log(std::string(" The ") + kind + " correlation coefficient between observed" +
          " and calculated distance matrices is " + trov::FixedF(coefficient, 5, 3));
    r.Log(" The probability of this occuring by chance is " + trov::FixedF(probability, 6, 3));
}

// The coefficient as the fit takes it: its magnitude, with a probability of 0 above 0.99 and
// of 1 below 0.01.
void Adjust(float& coefficient, float& probability) {
    // The magnitude comes first, so that -0.995 is treated as 0.995 and gets probability 0.
    // Between the two limits the probability stays as calculated.
    coefficient = std::fabs(coefficient);
    if (coefficient > 0.99f) probability = 0.0f;
    if (coefficient < 0.01f) probability = 1.0f;
}

}  // namespace

void MMDS(RunState& r) {
    const int n = r.N;
    r.Status = 0;
    r.E.ProgressStage = 1;
    UPDATE_PROGRESS_BAR(r);
    int status = 0;
    READ_CORRELATION_MATRIX(r, r.First, n, status);
    if (status != 0) {
        r.ErrorLog(" Error reading variables correlation matrix" + trov::FixedI(n, 5));
        r.Status = 1;
        return;
    }
    ToDissimilarities(r, r.First, n);
    const int w = trovclus::FIELD_SIZE(n);
    r.LogBlank();
    r.Log(trov::FixedLine().X(10).A("Metric multidimensional scaling for").I(n, w).A(" hits").str());
    // The title is 35 characters before the number and 5 after it, hence 40 + w.
    trovclus::UNDERLINE(r.E, kLogSlot, 10, 40 + w, 0);

    r.Coordinates.Resize(n, kDimensions);
    IntVector numbers(n);
    for (int i = 1; i <= n; ++i) numbers(i) = i;
    // One object has no distances to analyse or correlate, so the fit is set to 1 and the
    // eigenvalue steps are skipped.
    if (n == 1) {
        r.FitPearson = r.FitSpearman = 1.0f;
        trovclus::WriteCoordinatesFile(r.E, r.Coordinates, 1, kMmdsSlot, numbers, 0, 1.0f);
        r.NClust = 1;
        r.LogBlank();
        r.Log(" There is 1 cluster");
        return;
    }

    // Six eigenvectors make the coordinates; the verbose log lists them all.
    const int kept = r.E.Verbose ? n : std::min(kDimensions, n);
    // Without the verbose log, 4 objects keep four vectors and 200 objects keep six.
    Solution s;
    if (!SolveByQl(r, n, kept, numbers, s)) {
        r.ErrorLog(" Error running Householder method: trying Jacobi");
        // The second attempt starts from the same numbering, 1 to n, as the first.
        for (int i = 1; i <= n; ++i) numbers(i) = i;
        if (!SolveByJacobi(r, n, kept, numbers, s)) {
            r.ErrorLog(" Error running Jacobi method");
            r.Message("Error running Jacobi");
            r.Status = 1;
            return;
        }
    }
    RealVector& values = s.values;
    // GENERATE_MMDS_COORDS takes this single-precision copy, while the log of the eigenvectors
    // uses the double values in s.vectors.
    RealMatrix vectors(n, kept);
    for (int j = 1; j <= kept; ++j)
        for (int i = 1; i <= n; ++i)
            vectors(i, j) = static_cast<float>(s.vectors[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n)]);

    UPDATE_PROGRESS_BAR(r);
    // Two objects get no coordinates: they stay at 0, as do the dimensions beyond N.
    trovclus::GENERATE_MMDS_COORDS(values, vectors, r.Coordinates, n);
    if (r.E.Verbose) trovclus::LogEigenvectors(r.E, values, s.vectors, n);

    // Dissimilarities that fit no Euclidean space give negative eigenvalues. They must be zeroed
    // before the sum, or the shares come out too large: for 6, 3, 1 and -2 the total would be 8
    // instead of 10, and the first share 0.75 instead of 0.6.
    for (int k = 1; k <= n; ++k)
        if (values(k) <= 0.0f) values(k) = 0.0f;
    float total = 0.0f;
    for (int k = 1; k <= n; ++k) total += values(k);
    r.NClust = trovclus::CumulativeShareEstimate(values, n, total, 0.95f);
    r.LogBlank();
    r.Log(" All eigenvalues less than " + trov::FixedF(0.0, 3, 1) + " are set to 0.0");
    trovclus::LogClusterEstimate(r.E, r.NClust);
    trovclus::LogEigenvalueTable(r.E, values, n, r.NClust, total);
    trovclus::SCREE_PLOT(r.E, values, n, r.NClust);

    // The displayed distances in the second matrix, the observed ones read again into the first.
    r.Second.Resize(n, n);
    trovclus::GEN_DISTANCE_MATRIX(r.E, r.Coordinates, r.Second, n, " Calculated distance matrix from eigenvalue analysis:");
    UPDATE_PROGRESS_BAR(r);
    READ_CORRELATION_MATRIX(r, r.First, n, status);
    // Leaving here means that the coordinates file is not written, since it needs the fit.
    if (status != 0) {
        r.Status = 1;
        return;
    }
    // Repeats the conversion made before the analysis; without it, calculated distances would be
    // set against similarities.
    ToDissimilarities(r, r.First, n);

    float pearson = 0.0f, pearsonP = 0.0f, spearman = 0.0f, spearmanP = 0.0f;
    int ierr = 0;
    trovclus::CORRELATION(pearson, pearsonP, r.Second.view(), r.First.view(), n, ierr);
    // Adjusted before logging and storing, so the log and the run state show the same coefficient.
    Adjust(pearson, pearsonP);
    r.LogBlank();
    LogFit(r, "Pearson", pearson, pearsonP);
    trovclus::SPEARMAN(r.Second.view(), r.First.view(), n, spearman, spearmanP, ierr);
    Adjust(spearman, spearmanP);
    LogFit(r, "Spearman", spearman, spearmanP);
    r.FitPearson = pearson;
    r.FitSpearman = spearman;
    // The fit passed to the file is the mean of the two coefficients: 0.9 and 0.8 give 0.85.
    trovclus::WriteCoordinatesFile(r.E, r.Coordinates, n, kMmdsSlot, numbers, 0, 0.5f * (pearson + spearman));
}

}  // namespace dtrov
