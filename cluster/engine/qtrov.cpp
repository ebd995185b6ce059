/*
 * Checks new patterns against marked reference patterns: one that lies further than t from the
 * centroid of the references in a three-dimensional display is reported. OPEN_QTROV_FILES must
 * come first, as it sets n, the reference flags and the units. RUN_QTROV then makes a PCA and an
 * MMDS display, chooses the one whose distances agree better with the input and measures in it,
 * and CLOSE_QTROV_FILES ends the run. The steps share e.FitStatistics, where a coefficient sits 8
 * slots behind its probability.
 */
#include "cluster/engine/qtrov.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "cluster/engine/correlation.h"
#include "cluster/engine/datacheck.h"
#include "cluster/engine/files.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/pca.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {

namespace {

constexpr int kMostReferenceLines = 10000;
constexpr std::size_t kWarningLength = 64;

// A number outside the flag array counts as a new pattern, not as a reference.
bool IsReference(const EngineState& e, int i) {
    return i >= 1 && i <= e.AmorphousFlags.size() && e.AmorphousFlags(i) != 0;
}

// The same lines to the run log and to the detailed report.
void ToLogAndReport(EngineState& e, std::initializer_list<std::string> lines) {
    for (const auto& l : lines) e.Log(l);
    for (const auto& l : lines) e.Units.Write(kLongReportUnit, l);
}

// Coordinates 1 to 3 of every pattern as "pca.dat" holds them (columns 19 to 48).
void ReadBackPcaCoordinates(EngineState& e, RealMatrix& coords, int n) {
    e.Units.Rewind(kPcaUnit);
    std::string line;
    // The first line is a heading and holds no pattern.
    e.Units.ReadLine(kPcaUnit, line);
    for (int i = 1; i <= n && e.Units.ReadLine(kPcaUnit, line); ++i) {
        // Padding to 48 characters keeps the three fields inside the line, so a short line yields
        // blank fields and these become 0.
        line.resize(std::max<std::size_t>(line.size(), 48), ' ');
        for (int c = 0; c < 3; ++c) {
            const auto v = trov::ReadFixedReal(std::string_view(line).substr(18 + 10 * static_cast<std::size_t>(c), 10), 5);
            coords(i, c + 1) = v ? static_cast<float>(*v) : 0.0f;
        }
    }
    e.Units.Rewind(kPcaUnit);
}

}  // namespace

void OPEN_QTROV_FILES(EngineState& e, int& n, int& status) {
    n = 0;
    REMOVE_TMP(e);
    status = 0;
    // The main program makes the run log before it starts the engine; made here if missing.
    e.Units.Open(e.LogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    std::error_code ec;
    // The test comes before the other files of the set are opened; on this exit n is still 0 and
    // no reference flags are read.
    if (!fs::exists("correlations.txt", ec)) {
        e.LogBlank();
        e.Log(" No correlation matrix file found.");
        status = 1;
        e.ErrorLog("");
        e.ErrorLog(" ERROR: No correlation matrix file found.");
        e.Message("No correlation matrix found    ", "ZenTROV Error");
        return;
    }
    e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
    // GET_LEN finds n from the matrix file. The reference list is checked against n, so it has to
    // be read after this.
    GET_LEN(e, n, kCorrelationUnit);
    e.KeepFlags[kCorrelationUnit] = 1;
    e.Units.Open(kMmdsUnit, "mmds.dat", OpenStatus::Unknown);
    e.Units.Open(kScreeUnit, "scree.dat", OpenStatus::Unknown);
    e.Units.Open(kPcaUnit, "pca.dat", OpenStatus::Unknown);
    e.Units.Open(kBriefReportUnit, "brief_report.tmp", OpenStatus::Unknown);
    e.Units.Open(kLongReportUnit, "long_report.tmp", OpenStatus::Unknown);
    e.Units.Open(kFlagsUnit, "qtrov.dat", OpenStatus::Old);
    READ_REFERENCE_PATTERNS(e, n);
}

// Reading ends at the first entry that does not yield a number, or after 10000 entries. Numbers
// outside 1..n and repeats are passed over, so NonCrystallineCount equals the number of flags set:
// with n = 5, the entries 2, 2, 9, 4 flag patterns 2 and 4 and give the count 2.
void READ_REFERENCE_PATTERNS(EngineState& e, int n) {
    e.AmorphousFlags.Resize(n > 0 ? n : 0, 0);
    e.NonCrystallineCount = 0;
    for (int line = 1; line <= kMostReferenceLines; ++line) {
        std::int32_t k = 0;
        if (e.Units.ReadInts(kFlagsUnit, &k, 1) != ReadResult::Ok) break;
        if (k < 1 || k > n || e.AmorphousFlags(k) != 0) continue;
        e.AmorphousFlags(k) = 1;
        e.NonCrystallineCount += 1;
    }
    e.Units.Rewind(kFlagsUnit);
}

// A step that fails ends the run at once with its status. preferredPlot stays 0 until both
// displays are scored and then becomes 1 for MMDS, 2 for PCA, or remains 0 on a tie. A run without
// any reference pattern gets as far as CENTROID and fails there with status 1.
void RUN_QTROV(EngineState& e, int n, float t, int& preferredPlot, int& status) {
    status = 0;
    preferredPlot = 0;
    // Old values must go, because the means in OUTPUT_CORRELATION_COEFFS also include slots that
    // this function does not set itself.
    e.FitStatistics.fill(0.0f);
    e.LogBlank();
    e.Log(" " + std::string(52, '-'));
    e.Log(std::string(10, ' ') + " Running in quality control mode");
    e.Log(" " + std::string(52, '-'));
    e.LogBlank();

    INPUT_CC_MX(e, e.CorrelationMatrix, e.InputMatrixCopy, n, e.ProgressLabel, status);
    if (status != 0) {
        e.Message("Faulty or no correlation matrix found", "ZenTROV Error");
        status = 1;
        return;
    }
    int estimate = 0;
    // Only part 2 is run, since its loadings in WorkMatrix are what GENERATE_PCA_COORDS turns into
    // coordinates; WorkMatrix must not be reused before that call.
    PCA(e, e.CorrelationMatrix, e.CoordinateDistances, e.WorkMatrix, e.Eigenvalues, e.WorkVectorE, e.WorkVectorS,
        e.PatternNumbers, n, estimate, 2, 0, status);
    if (status != 0) return;
    // From here on CorrelationMatrix holds distances, in spite of its name: an entry of -0.8 in
    // the copy becomes 1 - 0.8 = 0.2. The correlations and MMDS below work on these distances.
    RESTORE_DISTANCE(e.CorrelationMatrix, e.InputMatrixCopy, n);
    GENERATE_PCA_COORDS(e, e.CorrelationMatrix, e.WorkMatrix, e.PlotCoordinates, n);
    GEN_DISTANCE_MATRIX(e, e.PlotCoordinates, e.CoordinateDistances, n);

    auto& fit = e.FitStatistics;
    float r = 0.0f, p = 0.0f;
    CORRELATION(r, p, e.CoordinateDistances.view(), e.CorrelationMatrix.view(), n, status);
    if (status != 0) return;
    fit[1] = p;
    // The sign is dropped, so a strong negative correlation counts as much as a positive one.
    fit[9] = std::fabs(r);
    SPEARMAN(e.CoordinateDistances.view(), e.CorrelationMatrix.view(), n, r, p, status);
    if (status != 0) return;
    fit[3] = p;
    fit[11] = std::fabs(r);
    // The PCA display has to be on file before MMDS is called, because MMDS is given the same
    // PlotCoordinates.
    OUT_PCA_COORDS(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0);

    MMDS(e, e.CorrelationMatrix, e.PlotCoordinates, e.WorkMatrix, e.CoordinateDistances, e.InputMatrixCopy,
         e.PatternNumbers, n, 1, estimate, kMmdsUnit, 0, false, status);
    if (status != 0) return;
    OUTPUT_CORRELATION_COEFFS(e, preferredPlot);
    // PlotCoordinates belongs to the MMDS display by now, so a preferred PCA display is fetched
    // back from its file before the centroid is formed.
    if (preferredPlot == 2) ReadBackPcaCoordinates(e, e.PlotCoordinates, n);

    float centroid[3] = {};
    CENTROID(e, e.PlotCoordinates, n, centroid, status);
    if (status != 0) return;
    WARN_USER(e, e.PlotCoordinates, centroid, n, t);
}

void OUTPUT_CORRELATION_COEFFS(EngineState& e, int& code) {
    const auto& fit = e.FitStatistics;
    e.LogBlank();
    e.Log(std::string(24, ' ') + " 3D Visualization of Data");
    e.Log(std::string(24, ' ') + " ------------------------");
    e.Units.Write(kLongReportUnit, "");
    e.Units.Write(kLongReportUnit, "Data visualization:");
    e.Units.Write(kLongReportUnit, "");
    // These flags make CLOSE_QTROV_FILES keep the detailed report and the MMDS file; a run that
    // ends before this point does not set them here.
    e.KeepFlags[kLongReportUnit] = 1;
    e.KeepFlags[kMmdsUnit] = 1;

    const std::string chance = " The probability of this occuring by chance is ";
    auto coefficient = [](float v) { return trov::FixedF(v, 5, 3); };
    auto probability = [](float v) { return trov::FixedF(v, 6, 3); };
    ToLogAndReport(e, {"", " From MMDS: ",
                       " The Pearson correlation coefficient between observed and calculated distance matrices = " +
                           coefficient(fit[13]),
                       chance + probability(fit[5])});
    ToLogAndReport(e, {" The Spearman correlation coefficient between observed and calculated distance matrices is " +
                           coefficient(fit[15]),
                       chance + probability(fit[7])});
    ToLogAndReport(e, {"", " From PCA:",
                       " The Pearson correlation coefficient between observed and calculated distance matrices is " +
                           coefficient(fit[9]),
                       chance + probability(fit[1])});
    ToLogAndReport(e, {" The Spearman correlation coefficient between observed and calculated distance matrices using is " +
                           coefficient(fit[11]),
                       chance + probability(fit[3])});

    // Each mean divides by four whether or not all its slots were filled: 0.9 and 0.8 in slots 9
    // and 11, with zeros in 10 and 12, give 0.425. The means serve only for the comparison below.
    const float pca = 0.25f * (fit[9] + fit[10] + fit[11] + fit[12]);
    const float mmds = 0.25f * (fit[13] + fit[14] + fit[15] + fit[16]);
    // On a tie code stays 0 and no preference is written; RUN_QTROV then measures in the
    // coordinates that PlotCoordinates holds after MMDS.
    code = 0;
    auto prefer = [&](const std::string& method) {
        const std::string sentence = "By these criteria " + method + " is the preferred method of 3D data display.";
        e.LogBlank();
        e.Log(" " + sentence);
        e.Units.Write(kLongReportUnit, "");
        e.Units.Write(kLongReportUnit, sentence);
    };
    if (mmds > pca) {
        prefer("MMDS");
        code = 1;
    } else if (pca > mmds) {
        prefer("PCA");
        code = 2;
    }
}

// Averages the reference patterns only, with the sums in double precision. Without a reference it
// returns status 1 before the division and leaves centroid untouched.
void CENTROID(const EngineState& e, const RealMatrix& coords, int n, float centroid[3], int& status) {
    status = 0;
    double sum[3] = {};
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        if (!IsReference(e, i)) continue;
        for (int c = 0; c < 3; ++c) sum[c] += coords(i, c + 1);
        ++count;
    }
    if (count == 0) {
        status = 1;
        return;
    }
    for (int c = 0; c < 3; ++c) centroid[c] = static_cast<float>(sum[c] / count);
}

// Plain Euclidean distance: an offset of (3, 4, 0) from the centroid gives 5.
float QDIST(int pattern, const RealMatrix& coords, const float centroid[3]) {
    float s = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float d = coords(pattern, c + 1) - centroid[c];
        s += d * d;
    }
    return std::sqrt(s);
}

// Each new pattern gets a line in the log, while the message box names only as many as fit. A
// distance equal to t still passes.
void WARN_USER(EngineState& e, const RealMatrix& coords, const float centroid[3], int n, float t) {
    std::string warning = "Warning - Check: ";
    bool full = false;
    int problems = 0;
    e.LogBlank();
    e.Log(" New patterns with a distance >" + trov::FixedF(t, 5, 2) +
          " from the centroid of the reference patterns are highlighted.");
    e.LogBlank();
    e.Log(std::string(5, ' ') + " Distances of new patterns from the reference centroid:");
    e.Log(std::string(6, ' ') + std::string(54, '-'));
    e.LogBlank();
    e.Log(std::string(5, ' ') + " Pattern no.     Distance from reference centroid");
    for (int i = 1; i <= n; ++i) {
        if (IsReference(e, i)) continue;
        const float d = QDIST(i, coords, centroid);
        trov::FixedLine line(std::string(10, ' '));
        line.I(i, 6).X(20).F(d, 6, 2);
        if (d > t) {
            ++problems;
            // The text starts with 17 characters and takes numbers until it has at least 55.
            // Two-digit numbers add 3 each, so the thirteenth brings it to 17 + 39 = 56 and the
            // dots follow. Later patterns are still counted and starred in the log.
            if (!full) {
                warning += std::to_string(i) + " ";
                // The next free column is one past the text.
                if (warning.size() + 1 > 55) {
                    warning += ".....";
                    full = true;
                }
            }
            line.A(" ****");
        }
        e.Log(line.str());
    }
    // Before its last number the text has at most 54 characters, so a four-digit number, its blank
    // and the dots end at 54 + 5 + 5 = 64; the cut matters only for longer numbers.
    if (warning.size() > kWarningLength) warning.resize(kWarningLength);
    if (problems == 0) {
        e.LogBlank();
        e.LogBlank();
        e.Message("Samples OK" + std::string(9, ' '), "ZenTROV status");
        return;
    }
    e.LogBlank();
    e.Log(" In the above list \"****\" signifies a potential problem");
    e.Log(" There are " + trov::FixedI(problems, 3) + " problems in the above list");
    e.LogBlank();
    e.Message(warning, "ZenTROV warning");
}

// The second argument of Close says whether the file stays. The correlation matrix is input and is
// kept in any case; the others stay only if a step has set their keep flag to 1.
void CLOSE_QTROV_FILES(EngineState& e) {
    e.Units.Close(kCorrelationUnit, true);
    for (int unit : {kMmdsUnit, kScreeUnit, kPcaUnit, kBriefReportUnit, kLongReportUnit})
        e.Units.Close(unit, e.KeepFlags[unit] == 1);
    // The index file is consumed once it was opened, so that the next call is an ordinary
    // run; a call that could not open its file set leaves it in place.
    if (e.Units.IsOpen(kFlagsUnit)) e.Units.Close(kFlagsUnit, false);
    std::error_code ec;
    // The form with an error code does not throw, and its result is ignored because the file need
    // not exist.
    fs::remove("amorphous.dat", ec);
    TIDY_FORT_FILES(e);
}

}  // namespace trovclus
