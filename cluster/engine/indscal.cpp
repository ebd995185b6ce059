/*
 * Fits a three-dimensional weighted scalar-product model to several correlation matrices at once
 * by alternating least squares. SINDSCAL checks the input and runs one start or many; for each,
 * SINSCL calls CANDE to fit, NORMA to normalise and SUBR to correlate model and data. RDATA and
 * TORGB turn the matrices into scalar products at the first start, and later starts reuse them.
 * Way 1 of the configuration holds weights per matrix, ways 2 and 3 two coordinate sets fitted
 * separately and made equal at the end. Fits and flags pass between the steps through e.Scaling.
 */
#include "cluster/engine/indscal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include "cluster/engine/mmds.h"
#include "cluster/engine/mtrov.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {

namespace {

// The start order in NORMA and the column counts checked in RCON depend on this value, so it
// cannot be changed alone.
constexpr int kDims = 3;
// A packed lower triangle of r dimensions takes r(r+1)/2 elements: 10 * 11 / 2 = 55.
constexpr int kMaxPacked = 55;  // room for up to 10 dimensions
constexpr long long kWorkspaceReals = 16050000;
constexpr int kIterationLimit = 50;
// The least drop in loss per iteration that keeps CANDE going; the loss is the squared error per
// matrix, whose total is 1.
constexpr float kCriterion = 0.001f;
constexpr int kManyStarts = 100;

// Element (r, s) of a packed symmetric matrix, 0-based position.
std::size_t PackedIndex(int r, int s) {
    // Indices count from 1 and either order gives the same element: (2, 3) and (3, 2) both become
    // 3 * 2 / 2 + 2 - 1 = 4.
    if (r < s) std::swap(r, s);
    return static_cast<std::size_t>(r * (r - 1) / 2 + s - 1);
}

// A float holds 24 bits exactly, so the largest result is 16777215 / 16777216 and rounding cannot
// lift it to 1.
float Uniform(EngineState& e) {
    // 24 random bits: a float in [0, 1).
    return static_cast<float>(e.Scaling.Random() >> 8) * (1.0f / 16777216.0f);
}

bool Finite(double v) { return std::isfinite(v); }

// Serves every failure before the fit begins: a bad size, a file that cannot be opened or read, or
// a matrix TORGB cannot normalise. It sets the status itself, so callers can return it directly.
void PreparationFailed(EngineState& e, int& status) {
    e.Log(" Error in processing input data for automatic weight determination");
    e.LogBlank();
    e.ErrorLog(" Error: Procesing input data for automatic weight determination");
    e.ErrorLog("");
    status = 1;
}

void DecompositionFailed(EngineState& e, int& status) {
    e.LogBlank();
    e.Log(" Error in canonical decomposition when performing automatic weight determination");
    e.LogBlank();
    e.ErrorLog(" Error: Canonical decomposition failed when performing automatic weight determination");
    e.ErrorLog("");
    status = 1;
}

// Rows of values, at most perLine to a line; later lines begin with indent blanks.
void LogValues(EngineState& e, const std::string& head, const std::vector<double>& values, int perLine, int width,
               int indent) {
    trov::FixedLine line(head);
    int onLine = 0;
    for (double v : values) {
        // The line is flushed only when another value follows, so ten values at ten per line give
        // one line, and an empty list gives the head alone.
        if (onLine == perLine) {
            e.Log(line.str());
            line = trov::FixedLine(std::string(static_cast<std::size_t>(indent), ' '));
            onLine = 0;
        }
        line.F(v, width, 3);
        ++onLine;
    }
    e.Log(line.str());
}

// The rows of the lower triangle of a packed cross-product matrix, for debug runs.
void LogTriangle(EngineState& e, const std::array<double, kMaxPacked>& p) {
    for (int r = 1; r <= kDims; ++r) {
        std::vector<double> row;
        for (int s = 1; s <= r; ++s) row.push_back(p[PackedIndex(r, s)]);
        LogValues(e, trov::FixedLine().I(r, 3).X(3).str(), row, 10, 7, 6);
    }
}

// The data sets whose display coordinates start the two stimulus modes: the first two
// members of the combination in the current folder.
ScalingStart StartOfCurrentFolder(const EngineState& e) {
    ScalingStart start;
    std::error_code ec;
    const std::string here = fs::current_path(ec).filename().string();
    // Folder entries up to DataSetCount are the single data sets; the combinations come after
    // them, which is why the search begins there.
    for (int k = e.DataSetCount + 1; k <= static_cast<int>(e.FolderName.size()); ++k) {
        const std::string& name = e.FolderName[static_cast<std::size_t>(k - 1)];
        // When the current folder cannot be found, here is empty; skipping empty names keeps that
        // from matching an unused entry.
        if (name.empty() || name != here) continue;
        const auto& members = e.Multi.FolderMembers[static_cast<std::size_t>(k - 1)];
        if (members.size() < 2) break;
        // Members are data set numbers from 1. The start only points into e.Multi.Coordinates, so
        // those matrices must stay in place until the last start has run.
        start.x = &e.Multi.Coordinates[static_cast<std::size_t>(members[0] - 1)];
        start.y = &e.Multi.Coordinates[static_cast<std::size_t>(members[1] - 1)];
        break;
    }
    return start;
}

// r is the correlation about zero between data and model, vaf its square, loss the squared error
// per matrix.
struct Fit {
    double r = 0.0, vaf = 0.0, loss = 0.0;
};

// Sums over all n * n cells of each matrix although only the lower triangle is stored. While ways
// 2 and 3 differ, the model is not symmetric, so cell (i, j) is predicted by y1 and its mirror (j,
// i) by y2, both against the same data value.
Fit ModelFit(const PackedScalarProducts& a, int k, int n, const ThreeWayConfiguration& b) {
    double sse = 0.0, ssf = 0.0;
    for (int m = 1; m <= k; ++m)
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) {
                const double y = a(m, PackedScalarProducts::Position(i, j));
                double y1 = 0.0, y2 = 0.0;
                for (int r = 1; r <= kDims; ++r) {
                    y1 += static_cast<double>(b(m, r, 1)) * b(i, r, 2) * b(j, r, 3);
                    if (i != j) y2 += static_cast<double>(b(m, r, 1)) * b(j, r, 2) * b(i, r, 3);
                }
                sse += (y - y1) * (y - y1);
                ssf += y1 * y1;
                if (i != j) {
                    sse += (y - y2) * (y - y2);
                    ssf += y2 * y2;
                }
            }
    // Each matrix has unit sum of squares.
    const double sst = k;
    Fit f;
    // Since sse = sst + ssf - 2 * cross product, this recovers the cross product without summing
    // it. With k = 2, ssf = 1.8 and sse = 0.2: r = 3.6 / (2 * sqrt(3.6)) = 0.949, vaf = 0.9 and
    // loss = 0.1. A model of all zeros divides by zero, which CANDE catches with its finite test.
    f.r = (sst + ssf - sse) / (2.0 * std::sqrt(sst * ssf));
    f.vaf = f.r * f.r;
    f.loss = sse / k;
    return f;
}

// One least-squares step for one way; false when its cross-product matrix is singular.
bool EstimateWay(EngineState& e, const PackedScalarProducts& a, int k, int n, ThreeWayConfiguration& b, int way,
                 bool overRelax) {
    // Row counts by way, with an unused entry 0 so that ways count from 1.
    const std::array<int, 4> rows = {0, k, n, n};
    std::array<float, kMaxPacked> q{}, qi{};
    for (int p = 1; p <= kDims; ++p)
        for (int s = 1; s <= p; ++s) {
            // The normal equations of one way need, for dimensions p and s, the product of the
            // cross-products of the other two ways; this avoids building the full design matrix.
            double product = 1.0;
            for (int w = 1; w <= 3; ++w) {
                if (w == way) continue;
                double sum = 0.0;
                for (int x = 1; x <= rows[static_cast<std::size_t>(w)]; ++x)
                    sum += static_cast<double>(b(x, p, w)) * b(x, s, w);
                product *= sum;
            }
            q[PackedIndex(p, s)] = static_cast<float>(product);
        }
    int status = 0;
    // The factor may overwrite q because SMTINV works in a local array and copies the result out
    // only at the end.
    SMTINV(q.data(), q.data(), kDims, qi.data(), status);
    if (status != 0) {
        e.ErrorLog("");
        e.ErrorLog(" Error: R cannot be inverted");
        return false;
    }

    const int count = rows[static_cast<std::size_t>(way)];
    std::vector<double> c(static_cast<std::size_t>(count) * kDims, 0.0);
    // The right-hand side, one row per element of the way being estimated, stored by columns. It
    // is summed completely before b is changed.
    auto C = [&](int x, int r) -> double& { return c[static_cast<std::size_t>(x - 1) + static_cast<std::size_t>(count) * (r - 1)]; };
    if (way == 1) {
        for (int m = 1; m <= k; ++m)
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= i; ++j) {
                    const double v = a(m, PackedScalarProducts::Position(i, j));
                    for (int r = 1; r <= kDims; ++r) {
                        double t = static_cast<double>(b(j, r, 2)) * b(i, r, 3);
                        // An off-diagonal value stands for two cells, so it meets both pairings of
                        // ways 2 and 3; a diagonal cell counts once.
                        if (i != j) t += static_cast<double>(b(i, r, 2)) * b(j, r, 3);
                        C(m, r) += v * t;
                    }
                }
    } else {
        // Way 2 pairs the data with Y, way 3 with X; per matrix the product A_m times that mode.
        const int other = way == 2 ? 3 : 2;
        std::vector<double> t(static_cast<std::size_t>(n) * kDims);
        auto T = [&](int x, int r) -> double& { return t[static_cast<std::size_t>(x - 1) + static_cast<std::size_t>(n) * (r - 1)]; };
        for (int m = 1; m <= k; ++m) {
            // T holds one matrix's product only, so it is cleared before each; the weights differ
            // per matrix and are applied when T is added to C.
            std::fill(t.begin(), t.end(), 0.0);
            for (int i = 1; i <= n; ++i)
                for (int j = 1; j <= i; ++j) {
                    const double v = a(m, PackedScalarProducts::Position(i, j));
                    for (int r = 1; r <= kDims; ++r) {
                        T(i, r) += v * b(j, r, other);
                        // Uses the stored lower-triangle value for the mirrored cell (j, i) as
                        // well.
                        if (i != j) T(j, r) += v * b(i, r, other);
                    }
                }
            for (int i = 1; i <= n; ++i)
                for (int r = 1; r <= kDims; ++r) C(i, r) += static_cast<double>(b(m, r, 1)) * T(i, r);
        }
    }
    for (int x = 1; x <= count; ++x) {
        double next[kDims] = {};
        for (int r = 1; r <= kDims; ++r)
            for (int s = 1; s <= kDims; ++s) next[r - 1] += C(x, s) * qi[PackedIndex(r, s)];
        for (int r = 1; r <= kDims; ++r) {
            float& v = b(x, r, way);
            // Over-relaxation moves half as far again as the least-squares solution: from 0.2
            // towards 0.4 it lands on 1.5 * 0.4 - 0.5 * 0.2 = 0.5. Without it the solution itself
            // is taken.
            v = static_cast<float>(overRelax ? 1.5 * next[r - 1] - 0.5 * v : next[r - 1]);
        }
    }
    return true;
}

void LogIteration(EngineState& e, const std::string& head, const Fit& f) {
    e.Log(trov::FixedLine(head).F(f.r, 20, 6).F(f.vaf, 20, 6).F(f.loss, 20, 6).str());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The numerical core

void TORGB(MatView<float> d, int n, int additive, int& status) {
    // Turns a symmetric dissimilarity matrix into double-centred scalar products scaled to a unit
    // sum of squares, in place. Only the lower triangle with the diagonal holds the result; the
    // upper one still holds dissimilarities.
    status = 0;
    for (int i = 1; i <= n; ++i) d(i, i) = 0.0f;
    float c = -100.0f;
    if (additive > 0) {
        // Cost n^3 / 6: the constant that makes every triangle of dissimilarities close. The
        // matrix is symmetric, so d(i, k) is read as d(k, i) down a column.
        for (int i = 1; i <= n - 2; ++i)
            for (int j = i + 1; j <= n - 1; ++j) {
                const float dij = d(i, j);
                const float* ci = d.col(i);
                const float* cj = d.col(j);
                for (int k = j + 1; k <= n; ++k) {
                    const float dik = ci[k - 1], djk = cj[k - 1];
                    // Each v is the amount by which one side exceeds the sum of the other two.
                    // Sides 1, 2 and 5 give 5 - 2 - 1 = 2, and adding 2 to each makes 3, 4 and 7,
                    // which just closes. The constant may be negative when every triangle has
                    // slack.
                    const float v1 = dik - djk - dij;
                    const float v2 = djk - dik - dij;
                    const float v3 = dij - djk - dik;
                    c = std::max(c, std::max(v1, std::max(v2, v3)));
                }
            }
    }
    double total = 0.0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            if (additive != 0) {
                d(i, j) = d(i, j) + c;
                d(j, i) = d(i, j);
            }
            total += static_cast<double>(d(i, j)) * d(i, j);
        }
    // The mean squared dissimilarity over all n * n cells; the zero diagonal adds nothing and each
    // pair counts twice.
    const double g = 2.0 * total / (static_cast<double>(n) * n);
    // The column sums must be complete before the loop below starts overwriting the lower
    // triangle.
    std::vector<double> colSquares(static_cast<std::size_t>(n) + 1, 0.0);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) colSquares[static_cast<std::size_t>(j)] += static_cast<double>(d(i, j)) * d(i, j);
    double diagonal = 0.0, offDiagonal = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) {
            const double old = d(i, j);
            // Double centring: half of row mean plus column mean minus own square minus grand
            // mean. Two points at distance 2, with no constant added, have means 2, 2 and grand
            // mean 2, so the diagonal becomes 1 and the off-diagonal -1.
            const double v = 0.5 * ((colSquares[static_cast<std::size_t>(i)] + colSquares[static_cast<std::size_t>(j)]) / n -
                                    old * old - g);
            d(i, j) = static_cast<float>(v);
            if (i == j) diagonal += v * v;
            else offDiagonal += v * v;
        }
    // Off-diagonal cells count twice, so the norm covers the full matrix. In the two-point example
    // it is 4, and the values become 0.5 and -0.5. ModelFit relies on this unit sum when it takes
    // k as the total.
    const double norm = 2.0 * offDiagonal + diagonal;
    // Dissimilarities that are all equal leave nothing to normalise.
    if (!(norm > 0.0) || !Finite(norm)) {
        status = 1;
        return;
    }
    const double f = 1.0 / std::sqrt(norm);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) d(i, j) = static_cast<float>(d(i, j) * f);
}

// Fills ways 2 and 3 only; the weights need no start because CANDE estimates them first.
// Coordinates from the combination's two data sets are used unless the switch asks for random
// starts or a matrix is absent or too small.
void RCON(EngineState& e, ThreeWayConfiguration& b, int n, const ScalingStart& start) {
    e.Units.EndFile(kIndscalStartUnit);
    e.Units.Rewind(kIndscalStartUnit);
    const bool given = e.IndscalStartSwitch != 1 && start.x && start.y && start.x->rows() >= n &&
                       start.y->rows() >= n && start.x->cols() >= kDims && start.y->cols() >= kDims;
    if (!given) {
        // Random coordinates lie in [-0.5, 0.5). Successive starts differ because each goes on
        // drawing from the same generator.
        for (int way = 2; way <= 3; ++way)
            for (int r = 1; r <= kDims; ++r)
                for (int i = 1; i <= n; ++i) b(i, r, way) = Uniform(e) - 0.5f;
        return;
    }
    for (int way = 2; way <= 3; ++way) {
        const RealMatrix& from = way == 2 ? *start.x : *start.y;
        for (int i = 1; i <= n; ++i) {
            // One draw per object, in [-0.025, 0.025), is added to all its dimensions, so a row
            // shifts as a whole. The number and order of draws decide whether a run can be
            // repeated.
            const float jitter = 0.05f * Uniform(e) - 0.025f;
            for (int r = 1; r <= kDims; ++r) b(i, r, way) = from(i, r) + jitter;
        }
    }
}

// Inverts a packed symmetric positive definite matrix of up to 10 rows through its Cholesky
// factor. On failure, status is 129 and neither l nor qi is written.
void SMTINV(const float* q, float* l, int r, float* qi, int& status) {
    status = 0;
    std::array<float, kMaxPacked> factor{};
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= i; ++j) {
            double x = q[PackedIndex(i, j)];
            for (int m = 1; m < j; ++m) x -= static_cast<double>(factor[PackedIndex(i, m)]) * factor[PackedIndex(j, m)];
            if (j == i) {
                // A pivot of zero or less means the dimensions are linearly dependent, so no
                // unique least-squares solution exists.
                if (x <= 0.0) {
                    status = 129;
                    return;
                }
                // The diagonal keeps the reciprocal of the factor's element, so later divisions
                // become products. For the packed matrix 4, 2, 5 the factor is 0.5, then 2 * 0.5 =
                // 1, then 1 / sqrt(5 - 1) = 0.5.
                factor[PackedIndex(i, i)] = static_cast<float>(1.0 / std::sqrt(x));
            } else {
                factor[PackedIndex(i, j)] = static_cast<float>(x * factor[PackedIndex(j, j)]);
            }
        }
    const int size = r * (r + 1) / 2;
    std::copy(factor.begin(), factor.begin() + size, l);
    std::array<float, kMaxPacked> inverse{};
    std::vector<float> unit(static_cast<std::size_t>(r)), z(static_cast<std::size_t>(r));
    // Solving for unit vector j gives column j of the inverse; by symmetry its first j elements
    // are row j of the packed triangle.
    for (int j = 1; j <= r; ++j) {
        std::fill(unit.begin(), unit.end(), 0.0f);
        unit[static_cast<std::size_t>(j - 1)] = 1.0f;
        LUELMP(l, unit.data(), r, z.data());
        for (int s = 1; s <= j; ++s) inverse[PackedIndex(j, s)] = z[static_cast<std::size_t>(s - 1)];
    }
    std::copy(inverse.begin(), inverse.begin() + size, qi);
}

// Solves L L' z = b by forward and then back substitution. The diagonal of l must hold
// reciprocals, as SMTINV leaves them.
void LUELMP(const float* l, const float* b, int r, float* z) {
    std::vector<double> y(static_cast<std::size_t>(r) + 1);
    for (int i = 1; i <= r; ++i) {
        double s = b[i - 1];
        for (int m = 1; m < i; ++m) s -= static_cast<double>(l[PackedIndex(i, m)]) * y[static_cast<std::size_t>(m)];
        y[static_cast<std::size_t>(i)] = s * l[PackedIndex(i, i)];
    }
    // Going backwards lets y be overwritten: elements above i already hold the solution, those up
    // to i still the forward result.
    for (int i = r; i >= 1; --i) {
        double s = y[static_cast<std::size_t>(i)];
        for (int m = i + 1; m <= r; ++m) s -= static_cast<double>(l[PackedIndex(m, i)]) * y[static_cast<std::size_t>(m)];
        y[static_cast<std::size_t>(i)] = s * l[PackedIndex(i, i)];
    }
    for (int i = 1; i <= r; ++i) z[i - 1] = static_cast<float>(y[static_cast<std::size_t>(i)]);
}

// Alternates EstimateWay over the three ways until the loss settles, then makes both stimulus
// modes equal. A nonzero fixedWays leaves ways 2 and 3 at their start values during the
// iterations. vaf is set on success only.
void CANDE(EngineState& e, const PackedScalarProducts& a, int k, int n, ThreeWayConfiguration& b, int fixedWays,
           int limit, float criterion, const ScalingStart& start, float& vaf, int& status) {
    status = 0;
    RCON(e, b, n, start);
    if (e.Debug) {
        e.LogBlank();
        e.Log(" Initial stimulus matrix:");
        for (int r = 1; r <= kDims; ++r) {
            std::vector<double> column;
            for (int i = 1; i <= n; ++i) column.push_back(b(i, r, 2));
            LogValues(e, trov::FixedLine(" ").I(r, 3).str(), column, 10, 7, 4);
        }
        e.LogBlank();
        e.LogBlank();
    }

    // Main phase: iteration 0 estimates only the weights; then every way, over-relaxed.
    Fit f;
    for (int t = 0;; ++t) {
        for (int way = 1; way <= 3; ++way) {
            // Iteration 0 must fit the weights alone, since RCON gives them no value and the steps
            // for ways 2 and 3 read them.
            if (way != 1 && !(fixedWays == 0 && t > 0)) continue;
            if (!EstimateWay(e, a, k, n, b, way, t > 0)) {
                status = 1;
                return;
            }
        }
        f = ModelFit(a, k, n, b);
        // A fit that is no number is a failure, not a reason to stop quietly.
        if (!Finite(f.r) || !Finite(f.loss)) {
            status = 1;
            return;
        }
        if (e.Debug) {
            if (t == 0) {
                e.LogBlank();
                e.Log(" History of computation:");
                e.LogBlank();
                e.Log(" Iteration" + std::string(8, ' ') + "Correlations between" + std::string(7, ' ') + "VAF" +
                      std::string(17, ' ') + "Loss");
                e.Log(std::string(19, ' ') + "Y(Data) and Yhat" + std::string(8, ' ') + "(R**2)" + std::string(12, ' ') +
                      "(Y-Yhat)**2");
            }
            LogIteration(e, trov::FixedLine().I(t, 7).X(3).str(), f);
        }
        const float loss = static_cast<float>(f.loss);
        // Tested from iteration 2 on, after two losses of this start are known, so a value left by
        // an earlier start does not count. A drop from 0.0500 to 0.0495 stops the loop, and so
        // does a rise, which over-relaxation can cause.
        if (t > 1 && e.Scaling.PreviousLoss - loss <= criterion) {
            if (e.Debug) {
                e.LogBlank();
                e.Log(trov::FixedLine(" Reached stopping criterion on iteration").I(t, 3).str());
            }
            break;
        }
        e.Scaling.PreviousLoss = loss;
        // Iterations count from 0, so a limit of 50 allows 51 passes.
        if (t >= limit) {
            if (e.Debug) {
                e.LogBlank();
                e.Log(" Reached maximum no of iterations.");
            }
            break;
        }
    }

    // Final pass: both stimulus modes equal, then the weights once more.
    for (int i = 1; i <= n; ++i)
        for (int r = 1; r <= kDims; ++r) b(i, r, 2) = b(i, r, 3);
    // The weights belonged to two differing modes, so they are fitted again to the common one,
    // this time without over-relaxation, which makes them the exact least-squares weights.
    if (!EstimateWay(e, a, k, n, b, 1, false)) {
        status = 1;
        return;
    }
    f = ModelFit(a, k, n, b);
    if (!Finite(f.r) || !Finite(f.loss)) {
        status = 1;
        return;
    }
    e.Scaling.PreviousLoss = static_cast<float>(f.loss);
    if (e.Debug) {
        e.LogBlank();
        LogIteration(e, "    Final ", f);
    }
    vaf = static_cast<float>(f.vaf);
}

// Shell sort that carries index along with v: descending for a direction of 0 or less, else
// ascending. Equal values are not swapped.
void SORT_INDSCAL(float* v, int n, int* index, int direction) {
    if (n <= 1) return;
    int power = 1;
    while (power <= n) power *= 2;
    // Gaps are one less than powers of two: for n = 10, power is 16 and the gaps are 7, 3 and 1;
    // for n = 3 only 1.
    for (int gap = power / 2 - 1; gap >= 1; gap = (gap + 1) / 2 - 1) {
        for (int i = 1; i <= n - gap; ++i) {
            for (int j = i; j >= 1; j -= gap) {
                const float a = v[j - 1], b = v[j + gap - 1];
                const bool outOfOrder = direction <= 0 ? b > a : a > b;
                if (!outOfOrder) break;
                std::swap(v[j - 1], v[j + gap - 1]);
                std::swap(index[j - 1], index[j + gap - 1]);
            }
        }
    }
}

// Expects the result of CANDE, with ways 2 and 3 equal. Normalises and orders ways 1 and 2, hands
// out the coordinates and tests whether the matrices weight the dimensions alike.
void NORMA(EngineState& e, ThreeWayConfiguration& b, int k, int n, float vaf, RealMatrix& coords, int& status) {
    status = 0;
    for (int r = 1; r <= kDims; ++r) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i) s += static_cast<double>(b(i, r, 2)) * b(i, r, 2);
        if (!(s > 0.0) || !Finite(s)) {
            status = 1;
            return;
        }
        const double root = std::sqrt(s);
        for (int i = 1; i <= n; ++i) b(i, r, 2) = static_cast<float>(b(i, r, 2) / root);
        // Each coordinate enters the model twice, so the weight takes the squared length: with s =
        // 4 coordinates halve and weights grow fourfold, and the predicted products stay the same.
        for (int m = 1; m <= k; ++m) b(m, r, 1) = static_cast<float>(b(m, r, 1) * s);
    }

    // The dimension with the largest total squared weight first.
    float total[kDims];
    int order[kDims] = {1, 2, 3};
    for (int r = 1; r <= kDims; ++r) {
        double t = 0.0;
        for (int m = 1; m <= k; ++m) t += static_cast<double>(b(m, r, 1)) * b(m, r, 1);
        total[r - 1] = static_cast<float>(t);
    }
    // order then names the old dimension for each new place: totals 1, 3, 2 give order 2, 3, 1.
    SORT_INDSCAL(total, kDims, order, -1);
    const std::array<int, 3> rows = {0, k, n};
    for (int way = 1; way <= 2; ++way) {
        // The columns are permuted from a copy, because writing in place would destroy values
        // still to be moved.
        std::vector<float> old(static_cast<std::size_t>(rows[static_cast<std::size_t>(way)]) * kDims);
        for (int x = 1; x <= rows[static_cast<std::size_t>(way)]; ++x)
            for (int r = 1; r <= kDims; ++r) old[static_cast<std::size_t>((x - 1) * kDims + r - 1)] = b(x, r, way);
        for (int x = 1; x <= rows[static_cast<std::size_t>(way)]; ++x)
            for (int r = 1; r <= kDims; ++r)
                b(x, r, way) = old[static_cast<std::size_t>((x - 1) * kDims + order[r - 1] - 1)];
    }

    // The configuration shown is the second stimulus mode as it came out.
    for (int i = 1; i <= n; ++i) {
        // Way 3 was neither scaled nor reordered above, so column c of coords need not be
        // dimension c of the weights. The columns beyond the third are zeroed because
        // WRITE_INDSCAL_COORDINATES reads six.
        for (int c = 1; c <= kDims; ++c) coords(i, c) = b(i, c, 3);
        for (int c = kDims + 1; c <= coords.cols(); ++c) coords(i, c) = 0.0f;
    }

    // Cosines between the weight vectors of the dimensions.
    std::array<double, kMaxPacked> p{};
    for (int r = 1; r <= kDims; ++r)
        for (int s = 1; s <= r; ++s) {
            double sum = 0.0;
            for (int m = 1; m <= k; ++m) sum += static_cast<double>(b(m, r, 1)) * b(m, s, 1);
            p[PackedIndex(r, s)] = sum;
        }
    double u[kDims];
    double t = 0.0;
    for (int r = 1; r <= kDims; ++r) {
        // The diagonal is saved because the division below turns p's own diagonal into ones while
        // later rows still need the original squared lengths.
        u[r - 1] = p[PackedIndex(r, r)];
        t += u[r - 1];
    }
    double sumU = 0.0;
    for (int r = 1; r <= kDims; ++r)
        for (int s = 1; s <= r; ++s) {
            const double denominator = std::sqrt(u[r - 1] * u[s - 1]);
            if (!(denominator > 0.0)) {
                status = 1;
                return;
            }
            p[PackedIndex(r, s)] /= denominator;
            sumU += std::fabs(p[PackedIndex(r, s)]);
        }
    // The mean absolute cosine over the 6 packed elements. Orthogonal weight vectors give 3 / 6 =
    // 0.5; a value of 1 requires all of them to be parallel, so every matrix weights the
    // dimensions in the same proportions. One matrix alone gives 1 too.
    sumU /= kDims * (kDims + 1) / 2;
    if (e.Debug) {
        e.LogBlank();
        e.Log(" Sum U =" + trov::FixedF(sumU, 6, 3));
        e.LogBlank();
        e.Log(" Normalized sum of products (subjects):");
        LogTriangle(e, p);
    } else if (sumU > 0.9999 && sumU < 1.0001) {
        e.Scaling.SameDataFlag = true;
    }
    // Splits the variance accounted for among the dimensions by their share of the squared
    // weights; the shares add up to vaf.
    for (int r = 1; r <= kDims; ++r) u[r - 1] = u[r - 1] * vaf / t;

    if (e.Debug) {
        for (int r = 1; r <= kDims; ++r)
            for (int s = 1; s <= r; ++s) {
                double sum = 0.0;
                for (int i = 1; i <= n; ++i) sum += static_cast<double>(b(i, r, 2)) * b(i, s, 2);
                p[PackedIndex(r, s)] = sum;
            }
        e.LogBlank();
        e.Log(" Sum of products (stimuli):");
        LogTriangle(e, p);
        e.LogBlank();
        e.Log(" Approximate proportion of total variance accounted for by each dimension:");
        e.LogBlank();
        trov::FixedLine numbers(std::string(6, ' ')), shares(std::string(6, ' '));
        for (int r = 1; r <= kDims; ++r) {
            numbers.I(r, 4).X(3);
            shares.F(u[r - 1], 7, 3);
        }
        e.Log(numbers.str());
        e.Log(shares.str());
    }
}

// Gives the ordinary correlation between each matrix and its fitted products and their average in
// fit. It uses way 2 for both objects, so it must follow NORMA, which scales the weights to match.
void SUBR(EngineState& e, const ThreeWayConfiguration& b, const PackedScalarProducts& a, int k, int n, float& fit,
          int& status) {
    status = 0;
    if (e.Debug) {
        e.LogBlank();
        e.Log(" Correlation between computed scores and scalar products for subjects:");
        e.LogBlank();
    }
    const double cells = static_cast<double>(n) * n;
    double sumOfFits = 0.0;
    auto& sc = e.Scaling;
    const int start = std::clamp(sc.StartIndex, 1, ScalingState::kMaxStarts);
    sc.AllFitFlag = true;
    for (int m = 1; m <= k; ++m) {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) {
                // Only half of the symmetric matrix is visited; doubling the off-diagonal cells
                // gives the sums over all n * n cells that r divides by.
                const double w = i == j ? 1.0 : 2.0;
                const double y = a(m, PackedScalarProducts::Position(i, j));
                double x = 0.0;
                for (int r = 1; r <= kDims; ++r) x += static_cast<double>(b(m, r, 1)) * b(i, r, 2) * b(j, r, 2);
                sx += w * x;
                sy += w * y;
                sxx += w * x * x;
                syy += w * y * y;
                sxy += w * x * y;
            }
        const double r = (cells * sxy - sx * sy) / std::sqrt((cells * sxx - sx * sx) * (cells * syy - sy * sy));
        // A matrix or model without variation gives 0 / 0 here and ends the start.
        if (!Finite(r)) {
            status = 1;
            return;
        }
        sc.MatrixFit[static_cast<std::size_t>(m)] = static_cast<float>(r);
        sc.StartMatrixFit[static_cast<std::size_t>(start)][static_cast<std::size_t>(m)] = static_cast<float>(r);
        // One matrix below 0.98 is enough to clear the flag; if it survives, SINDSCAL can stop
        // trying further starts.
        if (r < 0.98) sc.AllFitFlag = false;
        sumOfFits += r;
        if (e.Debug) e.Log(trov::FixedLine().I(m, 4).X(3).F(r, 10, 6).str());
    }
    fit = static_cast<float>(sumOfFits / k);
    sc.StartFit[static_cast<std::size_t>(start)] = fit;
    if (e.Debug) return;
    for (int x = 1; x <= k; ++x)
        for (int y = x + 1; y <= k; ++y)
            if (std::fabs(sc.MatrixFit[static_cast<std::size_t>(x)] - sc.MatrixFit[static_cast<std::size_t>(y)]) < 1.0e-6f)
                status = 2;
}

// ---------------------------------------------------------------------------------------
// The driver

void RDATA(EngineState& e, PackedScalarProducts& a, int k, int n, RealMatrix& matrix, int& status) {
    // Reads the k matrices that follow the count on the unit, each overwriting the last in matrix,
    // and keeps only their scalar products in a. The unit is closed on failure as well.
    status = 0;
    a.Resize(k, n);
    MatView<float> m = matrix.view();
    for (int mat = 1; mat <= k && status == 0; ++mat) {
        for (int i = 1; i <= n; ++i)
            if (e.Units.ReadReals(kIndscalUnit, &m(i, 1), n, m.ld) != ReadResult::Ok) {
                status = 1;
                break;
            }
        if (status != 0) break;
        // Correlations become distances in [0, 1], then dissimilarities scaled by the largest.
        double dmax = -1.0;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                m(i, j) = 0.5f - 0.5f * m(i, j);
                dmax = std::max(dmax, static_cast<double>(m(i, j)));
            }
        // The largest distance is 0 when every correlation is 1, and there is nothing to scale by.
        if (!(dmax > 0.0)) {
            status = 1;
            break;
        }
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) m(i, j) = static_cast<float>(1.0 - m(i, j) / dmax);
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j) {
                // Off the diagonal the value is now distance / dmax - 1. With dmax = 0.5 a
                // correlation of 0.5 goes 0.25, 0.5, -0.5. The shift of -1 does no harm, as
                // TORGB's additive constant makes up for it. The lower triangle decides, and the
                // upper one is made its mirror.
                m(i, j) = -m(i, j);
                m(j, i) = m(i, j);
            }
        int torgb = 0;
        TORGB(m, n, 1, torgb);
        if (torgb != 0) {
            status = 1;
            break;
        }
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= i; ++j) a(mat, PackedScalarProducts::Position(i, j)) = m(i, j);
    }
    e.Units.Close(kIndscalUnit, true);
}

// One complete start. The scalar products in a must survive between calls, because only start 1
// reads the file.
void SINSCL(EngineState& e, PackedScalarProducts& a, ThreeWayConfiguration& b, RealMatrix& coords,
            RealMatrix& matrix, int n, const ScalingStart& start, float& fit, int& status) {
    const int k = e.Scaling.MatrixCount;
    const bool first = e.Scaling.StartIndex == 1;
    if (first || e.Debug)
        e.Log(trov::FixedLine(" No. of matrices =").I(k, 4).A(". No. of patterns =").I(n, 4).str());
    if (first) {
        RDATA(e, a, k, n, matrix, status);
        if (status > 0) return PreparationFailed(e, status);
    }
    float vaf = 0.0f;
    CANDE(e, a, k, n, b, 0, kIterationLimit, kCriterion, start, vaf, status);
    if (status > 0) return DecompositionFailed(e, status);
    NORMA(e, b, k, n, vaf, coords, status);
    if (status > 0) return DecompositionFailed(e, status);
    SUBR(e, b, a, k, n, fit, status);
    // Status 2 from SUBR is passed on as it is; only 1 is a failed decomposition.
    if (status == 1) DecompositionFailed(e, status);
}

// Centres and scales coords in place, so the distances SINDSCAL computes afterwards come from the
// written configuration. The heading line holds the average fit of the first two matrices.
void WRITE_INDSCAL_COORDINATES(EngineState& e, RealMatrix& coords, int n) {
    const auto& fit = e.Scaling.MatrixFit;
    e.Units.Rewind(kMmdsUnit);
    e.Units.Write(kMmdsUnit, trov::FixedF((fit[1] + fit[2]) / 2.0f, 6, 3));
    for (int c = 1; c <= kDims; ++c) {
        double mean = 0.0;
        for (int i = 1; i <= n; ++i) mean += coords(i, c);
        mean /= n;
        for (int i = 1; i <= n; ++i) coords(i, c) = static_cast<float>(coords(i, c) - mean);
    }
    float largest = -1.0e9f;
    for (int c = 1; c <= 6; ++c)
        for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(coords(i, c)));
    if (largest > 0.0f) {
        // One factor for all columns keeps the shape and brings the largest absolute coordinate to
        // 1: centred values -2, -1 and 3 become -0.667, -0.333 and 1.
        const float scale = 1.0f / largest;
        for (int c = 1; c <= 6; ++c)
            for (int i = 1; i <= n; ++i) coords(i, c) *= scale;
    }
    for (int i = 1; i <= n; ++i) {
        trov::FixedLine line("P" + std::to_string(i));
        line.X(6 - FIELD_SIZE(i)).I(2, 4).I(7, 4).I(1, 4);
        for (int c = 1; c <= 6; ++c) line.F(coords(i, c), 10, 5);
        e.Units.Write(kMmdsUnit, line.str());
    }
    e.Units.EndFile(kMmdsUnit);
    e.Units.Rewind(kMmdsUnit);
}

// Keeps the start with the highest average fit. Status is 0 on success, 1 on failure and 2 when
// the data sets look the same; outside a multi-data-set run it is left untouched.
void SINDSCAL(EngineState& e, RealMatrix& matrix, RealMatrix&, RealMatrix& coords, int n, int& status) {
    if (!e.MultiDataSetRun) return;
    status = 0;
    auto& sc = e.Scaling;
    float best = -9999.9f;
    int bestStart = 0;
    if (n < 1 || n > kCapacity) return PreparationFailed(e, status);
    e.SizeFor(n);
    if (!e.Units.Open(kIndscalUnit, "INDSCAL.dat", OpenStatus::Old)) return PreparationFailed(e, status);
    std::int32_t k = 0;
    // Reading the count leaves the unit at the first matrix, where RDATA goes on.
    if (e.Units.ReadInts(kIndscalUnit, &k, 1) != ReadResult::Ok || k < 1 || k > kMaxDataSets) {
        e.Units.Close(kIndscalUnit, true);
        return PreparationFailed(e, status);
    }
    sc.MatrixCount = k;
    sc.SameDataFlag = false;
    // Way 1 has k rows and the others n, and they share one array, so it is sized by the larger.
    const long long s = std::max<long long>(k, n);
    // For k = 2 and n = 100 this is 2 * 5050 + max(900, 10000) + 300 = 20400 values, well under
    // the limit. The 64-bit arithmetic keeps the products from overflowing.
    const long long need = k * (static_cast<long long>(n) * (n + 1) / 2) + std::max(9 * s, static_cast<long long>(n) * n) + 3 * s;
    if (need > kWorkspaceReals) {
        e.ErrorLog(" Error: too much memory requested (" + trov::FixedI(need, 9) + ")." + "Available:" +
                   trov::FixedI(kWorkspaceReals, 9));
        e.Units.Close(kIndscalUnit, true);
        status = 1;
        return;
    }
    const int starts = e.IndscalStartSwitch == 1 ? kManyStarts : 1;
    if (!e.Units.IsOpen(kIndscalStartUnit)) e.Units.Open(kIndscalStartUnit, {}, OpenStatus::Scratch);
    if (!e.Units.IsOpen(kMmdsUnit)) e.Units.Open(kMmdsUnit, "mmds.dat", OpenStatus::Unknown);
    if (!e.Units.IsOpen(kCorrelationUnit)) e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Unknown);
    const ScalingStart start = StartOfCurrentFolder(e);

    PackedScalarProducts a;
    ThreeWayConfiguration b(static_cast<int>(s), kDims);
    int made = 0;
    for (int st = 1; st <= starts; ++st) {
        sc.StartIndex = st;
        made = st;
        if (st == 1) {
            e.LogBlank();
            e.Log(std::string(15, ' ') + " Automatic Determination of Weights");
            e.Log(std::string(15, ' ') + " ----------------------------------");
            e.LogBlank();
        }
        if (e.Debug) {
            e.LogBlank();
            e.Log(" Solution number: " + trov::FixedI(st, 2));
            e.Log(" -------------------");
            e.LogBlank();
        }
        float fit = 0.0f;
        int result = 0;
        SINSCL(e, a, b, coords, matrix, n, start, fit, result);
        // A failed start ends the whole run, even when an earlier start gave a usable solution;
        // its files then stay as written.
        if (result > 0) {
            status = result;
            return;
        }
        // The first start is always kept, later ones only when strictly better. A start that is
        // not better also skips the early stop at the end of the loop.
        if (!(st == 1 || fit > best)) continue;
        best = fit;
        bestStart = st;

        WRITE_INDSCAL_COORDINATES(e, coords, n);
        // matrix was RDATA's work area and can be reused, since the data live on in a.
        GEN_DISTANCE_MATRIX(e, coords, matrix, n);
        float dmax = 0.0f;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) dmax = std::max(dmax, std::fabs(matrix(i, j)));
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                // Distances become similarities from 0 for the farthest pair to 1 on the diagonal;
                // if all points coincide, the division is skipped and every value is 1.
                if (dmax > 0.0f) matrix(i, j) /= dmax;
                matrix(i, j) = 1.0f - matrix(i, j);
            }
        e.Units.Rewind(kCorrelationUnit);
        std::string line;
        for (int i = 1; i <= n; ++i) {
            line.clear();
            for (int j = 1; j <= n; ++j) line += trov::FixedF(matrix(i, j), 6, 3) + " ";
            e.Units.Write(kCorrelationUnit, line);
        }
        e.Units.EndFile(kCorrelationUnit);
        e.Units.Rewind(kCorrelationUnit);

        if (e.Debug) sc.SameDataFlag = false;
        // Tested after the files are written, so they remain even though the run ends with status
        // 2.
        if (sc.SameDataFlag) {
            e.ErrorLog(" WARNING: Some or all data sets are the same. No usable results..");
            e.LogBlank();
            e.Log(" WARNING: Some or all the data sets are the same. There are no usable results.");
            e.LogBlank();
            status = 2;
            GO_BACK(e);
            return;
        }
        if (sc.AllFitFlag) break;
    }

    e.LogBlank();
    e.Log(" Summary of solutions:");
    e.Log(" ----------------------");
    e.LogBlank();
    e.Log(std::string(10, ' ') + "  Solution number   Average r   r1     r2");
    e.LogBlank();
    // Lists the starts actually run, which an early stop can make fewer than starts; r1 and r2
    // belong to the first two matrices.
    for (int i = 1; i <= made; ++i)
        e.Log(trov::FixedLine(std::string(10, ' '))
                  .I(i, 12)
                  .X(9)
                  .F(sc.StartFit[static_cast<std::size_t>(i)], 7, 3)
                  .F(sc.StartMatrixFit[static_cast<std::size_t>(i)][1], 7, 3)
                  .F(sc.StartMatrixFit[static_cast<std::size_t>(i)][2], 7, 3)
                  .str());
    e.LogBlank();
    e.Log(" The r-values are correlation coefficients.");
    e.Log(" Solution no " + trov::FixedI(bestStart, 2) + " was kept.");
    e.LogBlank();
    // Processor time of the whole program so far, not of this step alone.
    const double seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    e.Log(" Current cpu time is " + trov::FixedF(seconds, 8, 2) + "s");
    e.LogBlank();
    GO_BACK(e);
}

}  // namespace trovclus
