/*
 * Turns a matrix of distances between patterns into coordinates by classical scaling and reports
 * how well the picture matches the data. MMDS drives the work: ScalarProducts builds the matrix to
 * solve, the eigenvectors are sorted by eigenvalue, GENERATE_MMDS_COORDS scales them into
 * coordinates, and GEN_DISTANCE_MATRIX measures distances again in the first three of them. The
 * correlations between these and the observed distances go into e.FitStatistics, which
 * OUT_MMDS_COORDS reads for the first line of its file and OUTPUT_CORRELATIONS reads for the
 * report, so both need the statistics stored first. Throughout, an offset of 0 or 1 selects the
 * slot for the full or the reduced analysis. Matrices handed to the solver are plain column-major
 * arrays counted from 0, while the engine's own matrices count from 1.
 */
#include "cluster/engine/mmds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "cluster/engine/amorphous.h"
#include "cluster/engine/correlation.h"
#include "cluster/engine/symmetric_eigen.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr int kDimensions = 6;  // coordinates kept per pattern; the first three are plotted

// Silent when there are no non-crystalline samples or in quality-control runs; reduced == 0 means
// that the amorphous samples take part.
void LogAmorphousNote(EngineState& e, int reduced) {
    if (e.NonCrystallineCount <= 0 || e.QualityControl) return;
    e.LogBlank();
    e.Log(reduced == 0 ? " Analysis will include amorphous samples." : " Analysis will not include amorphous samples.");
}

}  // namespace

// z holds n x n values by column, so the line for i runs across component i of all the vectors.
// With n = 8 each i takes two log lines, of six and two values.
void LogEigenvectors(EngineState& e, const RealVector& values, const std::vector<double>& z, int n) {
    e.LogBlank();
    e.Log("  No    Eigenvalue               Eigenvectors");
    const std::size_t ld = static_cast<std::size_t>(n);
    for (int i = 1; i <= n; ++i) {
        trov::FixedLine line;
        line.I(i, 5).F(values(i), 10, 2).X(3);
        for (int j = 1; j <= n; ++j) {
            line.F(z[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld], 7, 2);
            // Testing both ends in one condition keeps n = 6 or 12 from adding an empty line after
            // the last full one.
            if (j % 6 == 0 || j == n) {
                e.Log(line.str());
                line = trov::FixedLine();
                // The indent of 18 is the width of the number, the eigenvalue and the gap (5 + 10
                // + 3), so that continued values stay under their columns.
                line.X(18);
            }
        }
    }
}

// Pads to six characters, so 'P' and 12 give "P12" and three blanks. A longer label is not cut and
// pushes the rest of its line to the right.
std::string NumberLabel(char letter, int number) {
    std::string label(1, letter);
    label += std::to_string(number);
    if (label.size() < 6) label.append(6 - label.size(), ' ');
    return label;
}

int SPHERE_SIZE(int n) {
    if (n >= 200) return 1;
    if (n >= 50) return 2;
    return 3;
}

// Returns the count whose cumulative share lies nearest to target, which need not reach it: values
// 6, 3.2 and 0.8 with total 10 and target 0.95 give shares 0.60, 0.92 and 1.00, and the answer is
// 2. On a tie the smaller count stays, because the comparison is strict.
int CumulativeShareEstimate(const RealVector& values, int n, float total, float target) {
    int estimate = 1;
    // Written as a negation so that a total that is no number also ends here, with an estimate of
    // 1.
    if (!(total > 0.0f)) return estimate;
    float best = 9999.9f;
    float sum = 0.0f;
    for (int k = 1; k <= n; ++k) {
        sum += values(k);
        const float distance = std::fabs(sum / total - target);
        if (distance < best) {
            best = distance;
            estimate = k;
        }
    }
    return estimate;
}

void LogClusterEstimate(EngineState& e, int estimate) {
    e.LogBlank();
    if (estimate == 1)
        e.Log(" There is approximately one cluster");
    else
        e.Log(trov::FixedLine(" There are approximately").I(estimate, FIELD_SIZE(estimate)).A(" clusters").str());
}

// Expects values in descending order with the negative ones already set to 0; total must be their
// sum for the proportions to end at 1.
void LogEigenvalueTable(EngineState& e, const RealVector& values, int n, int estimate, float total) {
    e.LogBlank();
    e.Log("    n  Eigenvalue  Cumulative proportion  Change");
    e.LogBlank();
    if (!(total > 0.0f)) return;
    float sum = 0.0f;
    // Two rows past the estimate show how the eigenvalues go on behind it, limited to the n that
    // exist.
    const int rows = std::min(estimate + 2, n);
    for (int k = 1; k <= rows; ++k) {
        sum += values(k);
        if (!(values(k) > 0.0f)) continue;
        // The divisor cannot be 0: this row's value is positive and the one before it is at least
        // as large. Eigenvalues 4 and 1 give a change of 0.75.
        const float change = k == 1 ? 0.0f : (values(k - 1) - values(k)) / values(k - 1);
        e.Log(trov::FixedLine().I(k, 5).F(values(k), 10, 5).X(8).F(sum / total, 10, 5).X(6).F(change, 10, 5).str());
    }
}

// Writes the quality, then one line per pattern with label, size, colour, a constant 1 and six
// coordinates. The unit is rewound at the end and flagged to be kept.
void WriteCoordinatesFile(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers, int reduced,
                          float quality) {
    const int size = SPHERE_SIZE(n);
    // Has to come before the loop, which builds each label from numbers(i).
    SET_NUMBER(e, numbers, n, reduced);
    e.Units.Write(unit, trov::FixedF(quality, 6, 3));
    const int dims = std::min(kDimensions, coords.cols());
    for (int i = 1; i <= n; ++i) {
        // The colour is 7 in ordinary runs. Quality control uses -3 for flagged patterns and 1 for
        // the others; a pattern beyond the end of AmorphousFlags counts as not flagged.
        int colour = 7;
        if (e.QualityControl) {
            const bool reference = i <= e.AmorphousFlags.size() && e.AmorphousFlags(i) != 0;
            colour = reference ? -3 : 1;
        }
        trov::FixedLine line(NumberLabel('P', numbers(i)));
        line.I(size, 4).I(colour, 4).I(1, 4);
        // The line has six coordinates whatever the width of coords; missing ones are written as
        // 0.
        for (int j = 1; j <= kDimensions; ++j) line.F(j <= dims ? coords(i, j) : 0.0f, 10, 5);
        e.Units.Write(unit, line.str());
    }
    e.Units.EndFile(unit);
    e.Units.Rewind(unit);
    e.KeepFlags[static_cast<std::size_t>(unit)] = 1;
}

// The quality is the mean of the Pearson (13, 14) and Spearman (15, 16) coefficients of the chosen
// analysis: 0.9 and 0.8 are written as 0.850.
void OUT_MMDS_COORDS(EngineState& e, const RealMatrix& coords, int n, int unit, IntVector& numbers, int reduced) {
    const int r = reduced == 0 ? 0 : 1;
    const auto& fit = e.FitStatistics;
    WriteCoordinatesFile(e, coords, n, unit, numbers, reduced, 0.5f * (fit[13 + r] + fit[15 + r]));
}

// Scales each eigenvector by the root of its eigenvalue, so that the products of the coordinates
// rebuild the solved matrix as far as the kept dimensions allow. An eigenvalue of 4 turns a
// component of 0.5 into 1.0. For n <= 2 neither values nor coords is touched, and MMDS places two
// patterns itself.
void GENERATE_MMDS_COORDS(RealVector& values, const RealMatrix& vectors, RealMatrix& coords, int n) {
    if (n <= 2) return;
    // A negative eigenvalue has no real root and would put NaN into the coordinates. The change is
    // made in the caller's values, which MMDS goes on to sum.
    for (int k = 1; k <= n; ++k)
        if (values(k) < 0.0f) values(k) = 0.0f;
    for (int j = 1; j <= kDimensions && j <= coords.cols(); ++j) {
        // Four patterns have only four eigenvectors, so dimensions 5 and 6 become 0.
        if (j > n || j > vectors.cols()) {
            for (int i = 1; i <= n; ++i) coords(i, j) = 0.0f;
            continue;
        }
        const float root = std::sqrt(values(j));
        for (int i = 1; i <= n; ++i) coords(i, j) = root * vectors(i, j);
    }
}

// Fills only the lower triangle (row >= column) of the n x n array b and leaves the rest as it
// was. Two patterns at distance 2 have squares 0 and 4 and all means 2, which gives 1 on the
// diagonal and -1 beside it: the products of points at +1 and -1.
void ScalarProducts(const RealMatrix& distances, int n, int centring, float* b) {
    // Classical scaling: b = -1/2 (d^2 - row mean - column mean + overall mean), the means
    // summed in double precision.
    const std::size_t ld = static_cast<std::size_t>(n);
    if (centring == 1) {
        std::vector<double> rowMean(ld, 0.0), colMean(ld, 0.0);
        double overall = 0.0;
        // The means need every cell, so this pass covers both triangles; the one that writes b
        // needs only the lower.
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                const double sq = static_cast<double>(distances(i, j)) * distances(i, j);
                rowMean[static_cast<std::size_t>(i - 1)] += sq;
                colMean[static_cast<std::size_t>(j - 1)] += sq;
                overall += sq;
            }
        for (auto& v : rowMean) v /= n;
        for (auto& v : colMean) v /= n;
        overall /= static_cast<double>(n) * n;
        for (int k = 1; k <= n; ++k)
            for (int i = k; i <= n; ++i) {
                const double sq = static_cast<double>(distances(i, k)) * distances(i, k);
                b[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * ld] = static_cast<float>(
                    -0.5 * (sq - rowMean[static_cast<std::size_t>(i - 1)] - colMean[static_cast<std::size_t>(k - 1)] + overall));
            }
    } else {
        // Without centring the input is solved as it stands, as for a matrix that already holds
        // products.
        for (int k = 1; k <= n; ++k)
            for (int i = k; i <= n; ++i) b[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * ld] = distances(i, k);
    }
}

// coords, vectors and plotted must be sized by the caller. With coordinatesOnly the function stops
// once coords is filled: no file, no estimate for n > 1 and no fit statistics. The returned status
// joins that of the eigen solution with that of the rank correlation.
void MMDS(EngineState& e, RealMatrix& distances, RealMatrix& coords, RealMatrix& vectors, RealMatrix& plotted,
          const RealMatrix& observed, IntVector& numbers, int n, int centring, int& estimate, int unit, int reduced,
          bool coordinatesOnly, int& status) {
    status = 0;
    e.LogBlank();
    e.Log(trov::FixedLine().X(10).A("Metric multidimensional scaling for").I(n, FIELD_SIZE(n)).A(" patterns").str());
    UNDERLINE(e, e.LogUnit, 10, FIELD_SIZE(n) + 44, 0);
    if (n <= 0) return;
    // One pattern has no distances to solve; it sits at the origin and counts as one cluster.
    if (n == 1) {
        for (int j = 1; j <= kDimensions && j <= coords.cols(); ++j)
            for (int i = 1; i <= coords.rows(); ++i) coords(i, j) = 0.0f;
        // A caller that wants coordinates only names no file.
        if (!coordinatesOnly) OUT_MMDS_COORDS(e, coords, 1, unit, numbers, reduced);
        estimate = 1;
        e.LogBlank();
        e.Log(" There is 1 cluster");
        return;
    }
    if (e.Verbose) {
        e.LogBlank();
        e.Log(" Analysis uses the Householder method");
    }
    LogAmorphousNote(e, reduced);
    // Runs before the sort below, which is given numbers.
    if (!coordinatesOnly) SET_NUMBER(e, numbers, n, reduced);

    // A solution made ahead from equal distances is taken as it is.
    PreparedEigen::Solution found =
        centring == 1 ? e.Prepared.Take(PreparedEigen::Kind::ScalarProducts, distances, n) : PreparedEigen::Solution{};
    SymmetricEigen own;
    // Both cases go through one reference from here on; a solution made ahead brings its own
    // status along and skips the solve.
    SymmetricEigen& solver = found.solver ? *found.solver : own;
    const std::size_t ld = static_cast<std::size_t>(n);
    int eigenStatus = found.status;
    if (!found.solver) {
        ScalarProducts(distances, n, centring, solver.Matrix(n));
        eigenStatus = solver.Solve(true);
    }
    // order holds the solver's own positions, counted from 0, largest eigenvalue first. numbers is
    // passed only if it has an entry for each pattern, otherwise a null pointer.
    const std::vector<int> order = solver.DescendingOrder(numbers.size() >= n ? numbers.data() : nullptr);
    RealVector values(n);
    for (int k = 1; k <= n; ++k) values(k) = solver.Values()[static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)])];

    // The sorted eigenvectors: the plotted six, or all of them when the log lists them.
    const int kept = e.Verbose ? n : std::min(kDimensions, n);
    std::vector<double> z;
    std::vector<double> sorted(ld * static_cast<std::size_t>(kept), 0.0);
    // The log needs all the vectors: combining the identity yields every eigenvector in the
    // solver's order, and the columns are then copied in sorted order.
    if (e.Verbose) {
        z.assign(ld * ld, 0.0);
        for (int j = 0; j < n; ++j) z[static_cast<std::size_t>(j) * (ld + 1)] = 1.0;
        solver.Combine(z.data(), n);
        for (int k = 0; k < kept; ++k)
            std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(order[static_cast<std::size_t>(k)]) * ld), ld,
                        sorted.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * ld));
    } else {
        // Each column starts as a unit vector that picks one eigenvector, so Combine delivers only
        // the wanted ones, already sorted. If order begins with 4, column 0 gets its 1 in row 4.
        // This spares the full n x n product.
        for (int k = 0; k < kept; ++k)
            sorted[static_cast<std::size_t>(order[static_cast<std::size_t>(k)]) + static_cast<std::size_t>(k) * ld] = 1.0;
        solver.Combine(sorted.data(), kept);
    }
    for (int j = 1; j <= vectors.cols() && j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            vectors(i, j) = j <= kept ? static_cast<float>(sorted[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld]) : 0.0f;
    // The solution made ahead is not needed past here: its matrix and rotations go back to the
    // engine's pool for the comparison below.
    found.solver.reset();

    // solver may refer to the solution just released, so nothing from here on may use it; values,
    // vectors and z are copies of their own.
    GENERATE_MMDS_COORDS(values, vectors, coords, n);
    if (n == 2) {
        // Two patterns lie on the first axis, half their distance either side of the centre.
        for (int j = 1; j <= kDimensions && j <= coords.cols(); ++j) coords(1, j) = coords(2, j) = 0.0f;
        coords(1, 1) = distances(1, 2) / 2.0f;
        coords(2, 1) = -distances(1, 2) / 2.0f;
    }
    if (coordinatesOnly) {
        status = eigenStatus;
        return;
    }
    if (e.Verbose) LogEigenvectors(e, values, z, n);

    // For two patterns GENERATE_MMDS_COORDS returned before clamping, so negative eigenvalues are
    // removed here, before they can lower the total.
    for (int k = 1; k <= n; ++k)
        if (values(k) <= 0.0f) values(k) = 0.0f;
    float total = 0.0f;
    for (int k = 1; k <= n; ++k) total += values(k);
    estimate = CumulativeShareEstimate(values, n, total, 0.95f);
    e.LogBlank();
    e.Log(" All eigenvalues less than 0.0 are set to 0.0");
    LogClusterEstimate(e, estimate);
    LogEigenvalueTable(e, values, n, estimate, total);
    // The comparison and the file belong to centred runs only; the estimate is already set at this
    // point.
    if (centring != 1) {
        status = eigenStatus;
        return;
    }

    GEN_DISTANCE_MATRIX(e, coords, plotted, n);
    const int r = reduced == 0 ? 0 : 1;
    // The reduced analysis has fewer patterns, so it is compared with the engine's reduced matrix
    // instead of the caller's.
    const RealMatrix& seen = r == 0 ? observed : e.ReducedMatrixCopy;
    auto& fit = e.FitStatistics;
    float coefficient = 0.0f, probability = 0.0f;
    int ownStatus = 0;
    CORRELATION(coefficient, probability, plotted.view(), seen.view(), n, ownStatus);
    // The sign is dropped, so a coefficient of -0.9 counts as a fit of 0.9.
    fit[static_cast<std::size_t>(13 + r)] = std::fabs(coefficient);
    fit[static_cast<std::size_t>(5 + r)] = probability;
    SPEARMAN(plotted.view(), seen.view(), n, coefficient, probability, status);
    fit[static_cast<std::size_t>(15 + r)] = std::fabs(coefficient);
    fit[static_cast<std::size_t>(7 + r)] = probability;
    // A failed eigen solution stays a failure whatever the comparison reports.
    if (eigenStatus != 0) status = 1;
    // Comes last because the first line of the file is computed from the coefficients stored
    // above.
    OUT_MMDS_COORDS(e, coords, n, unit, numbers, reduced);
}

// Uses the first three coordinates only, as plotted, so coords needs at least three columns and
// whatever lies in the higher dimensions is lost. Points (0, 0, 0) and (1, 2, 2) get distance 3.
// Each pair is computed once and mirrored, which keeps the matrix exactly symmetric.
void GEN_DISTANCE_MATRIX(EngineState& e, const RealMatrix& coords, RealMatrix& distances, int n,
                         std::string_view title) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) distances(i, j) = 0.0f;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const float dx = coords(i, 1) - coords(j, 1);
            const float dy = coords(i, 2) - coords(j, 2);
            const float dz = coords(i, 3) - coords(j, 3);
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            distances(i, j) = d;
            distances(j, i) = d;
        }
    if (e.Verbose) {
        e.LogBlank();
        e.Log(std::string(title));
        e.LogBlank();
        constexpr int kPerLine = 12;
        for (int i = 1; i <= n; ++i) {
            trov::FixedLine line;
            for (int j = 1; j <= n; ++j) {
                line.F(distances(i, j), 5, 2);
                if (j % kPerLine == 0 || j == n) {
                    e.Log(line.str());
                    line = trov::FixedLine();
                }
            }
            e.Log(" ");
        }
    }
}

// Writes bare coordinates without quality line, labels or colours, and does not rewind the unit.
void OUT_MMDS_COORDS_INDSCAL(EngineState& e, const RealMatrix& coords, int n, int unit) {
    for (int i = 1; i <= n; ++i)
        e.Units.Write(unit, trov::FixedLine().F(coords(i, 1), 10, 5).F(coords(i, 2), 10, 5).F(coords(i, 3), 10, 5).str());
    e.KeepFlags[static_cast<std::size_t>(unit)] = 1;
}

// Reports the stored statistics to the log and the long report, and sets preferredPlot to 1 for
// MMDS, 2 for PCA or 0 for neither. The PCA slots (1 to 4 and 9 to 12) are not filled by MMDS and
// must be set before the call.
void OUTPUT_CORRELATIONS(EngineState& e, int& preferredPlot) {
    const auto& fit = e.FitStatistics;
    auto both = [&e](const std::string& line) {
        e.Log(line);
        e.Units.Write(kLongReportUnit, line);
    };
    e.LogBlank();
    e.Log(std::string(24, ' ') + " 3D Visualization of Data");
    e.Log(std::string(24, ' ') + " ------------------------");
    e.LogBlank();
    e.Units.Write(kLongReportUnit, "");
    e.Units.Write(kLongReportUnit, "Data visualization:");
    e.Units.Write(kLongReportUnit, "");
    e.KeepFlags[kLongReportUnit] = 1;
    if (e.Procrustes) {
        e.Log(" Procrustes scaling of 3D plots has been used.");
        e.LogBlank();
    }
    // The second round, without the amorphous samples, runs only when there are non-crystalline
    // samples.
    const int last = e.NonCrystallineCount > 0 ? 1 : 0;
    for (int r = 0; r <= last; ++r) {
        // Slots come in pairs, full analysis first: at(13) reads 13 in the first round and 14 in
        // the second.
        auto at = [&fit, r](int position) { return fit[static_cast<std::size_t>(position + r)]; };
        if (r == 0) {
            both(" Analysis including the amorphous samples (if present):");
        } else {
            both("");
            both("");
            both(" Analysis without any amorphous samples:");
        }
        both("");
        both(" From MMDS: ");
        both(" The Pearson correlation coefficient between observed and calculated distance matrices = " +
             trov::FixedF(at(13), 5, 3));
        both(" The probability of this occuring by chance is " + trov::FixedF(at(5), 6, 3));
        e.KeepFlags[kMmdsUnit] = 1;
        both(" The Spearman correlation coefficient between observed and calculated distance matrices is " +
             trov::FixedF(at(15), 5, 3));
        both(" The probability of this occuring by chance is " + trov::FixedF(at(7), 6, 3));
        both("");
        both(" From PCA:");
        both(" The Pearson correlation coefficient between observed and calculated distance matrices is " +
             trov::FixedF(at(9), 5, 3));
        both(" The probability of this occuring by chance is " + trov::FixedF(at(1), 6, 3));
        both(" The Spearman correlation coefficient between observed and calculated distance matrices using is " +
             trov::FixedF(at(11), 5, 3));
        both(" The probability of this occuring by chance is " + trov::FixedF(at(3), 6, 3));
    }
    // Each score averages the Pearson and Spearman coefficients over both analyses; the
    // probabilities play no part.
    const float pcaScore = 0.25f * (fit[9] + fit[10] + fit[11] + fit[12]);
    const float mmdsScore = 0.25f * (fit[13] + fit[14] + fit[15] + fit[16]);
    auto prefer = [&](const char* method, int code) {
        const std::string sentence = std::string("By these criteria ") + method + " is the preferred method of 3D data display.";
        e.LogBlank();
        e.Log(" " + sentence);
        e.Units.Write(kLongReportUnit, "");
        e.Units.Write(kLongReportUnit, sentence);
        preferredPlot = code;
    };
    // Equal scores, or one that is no number, fail both comparisons and end with 0 and no
    // sentence.
    if (mmdsScore > pcaScore)
        prefer("MMDS", 1);
    else if (pcaScore > mmdsScore)
        prefer("PCA", 2);
    else
        preferredPlot = 0;
}

// Writes a header with the variable count and the labels dim1, dim2 and so on, then one line per
// row of data. More than 20 variables give status 1 before the file is opened, so an existing one
// is left as it was.
void WRITE_DAVUVODUDIZUZ_FILE(const RealMatrix& data, int rows, int variables, int& status) {
    status = 0;
    if (variables > 20) {
        status = 1;
        return;
    }
    std::ofstream out("DavuvodUdizuz.dat", std::ios::binary | std::ios::trunc);
    out << "variables: " << trov::FixedI(variables, 2) << "\n";
    out << "labels:\n";
    for (int v = 1; v <= variables; ++v) out << "dim" << v << "\n";
    for (int i = 1; i <= rows; ++i) {
        trov::FixedLine line;
        for (int v = 1; v <= variables; ++v) line.F(data(i, v), 9, 4);
        out << line.str() << "\n";
    }
    // Closing writes out what is still buffered, so a late write error shows in the stream state
    // tested next.
    out.close();
    // A file that could not be written whole is a failure like any other.
    if (!out) status = 1;
}

}  // namespace trovclus
