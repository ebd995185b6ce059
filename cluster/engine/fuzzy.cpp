/*
 * Fits fuzzy cluster memberships to a correlation matrix by gradient descent and reports patterns
 * that sit poorly in their cluster or partly in another. FUZZY drives everything: it fills a
 * membership matrix u (patterns by clusters) from the silhouette listing or at random, then runs
 * two models in turn, one rebuilding the correlations from summed minima and one from scaled
 * products. Accepted fits are flagged by OUT_FUZZY_FILE and then printed by OUTPUT_U, in that
 * order, because the printing reads the flags. The listing on the scratch handle links pattern
 * numbers to matrix rows and must hold at least n lines.
 */
#include "cluster/engine/fuzzy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr int kSmallest = 5;
constexpr int kLargest = 200;
constexpr int kCycles = 50;
// Share of the gradient subtracted in one cycle: a gradient of -1.6 raises a membership by 0.0032.
constexpr float kStep = 0.002f;
// Compared with the change of the squared step length between two cycles, not with the step length
// itself.
constexpr double kConverged = 1.0e-10;
constexpr std::size_t kPiece = 125;

// One line of the silhouette listing: the pattern, the row of the matrix that holds it
// (0 when it holds none) and its crisp cluster.
struct ListingLine {
    int pattern = 0;
    int row = 0;
    int cluster = 0;
};

// The matrix rows are the analysed patterns in order; without the non-crystalline ones when
// the matrix was reduced.
int RowOfPattern(const EngineState& e, int p, int n) {
    if (p < 1) return 0;
    // Each flagged pattern before p moves its row up by one. With pattern 2 of 5 flagged, pattern
    // 4 is in row 3 and pattern 2 has no row. Patterns beyond the end of the flags count as
    // unflagged.
    int row = p;
    if (!e.MultiDataSetRun && e.NonCrystallineCount > 0) {
        const auto& flags = e.AmorphousFlags;
        if (p <= flags.size() && flags(p)) return 0;
        for (int q = 1; q < p && q <= flags.size(); ++q)
            if (flags(q)) --row;
    }
    return row <= n ? row : 0;
}

// The first n lines of the listing; false when it ends before.
bool ReadListing(EngineState& e, int n, std::vector<ListingLine>& lines) {
    lines.clear();
    e.Units.Rewind(kScratchUnit);
    for (int q = 1; q <= n; ++q) {
        std::int32_t v[2] = {0, 0};
        const ReadResult r = e.Units.ReadInts(kScratchUnit, v, 2);
        if (r == ReadResult::End) return false;
        // An unreadable line still takes one of the n places but gets row 0, which the users of
        // the list skip.
        lines.push_back({v[0], r == ReadResult::Ok ? RowOfPattern(e, v[0], n) : 0, v[1]});
    }
    return true;
}

// Default seeding gives the same sequence in every process, but the generator lives on between
// calls, so a second scan continues the sequence and starts from other values than the first.
std::mt19937& Random() {
    static std::mt19937 generator;
    return generator;
}

void ToBoth(EngineState& e, const std::string& line) {
    e.Log(line);
    e.Units.Write(kLongReportUnit, line);
}

void LogRows(EngineState& e, const RealMatrix& m, int n) {
    constexpr int kPerLine = 8;
    for (int i = 1; i <= n; ++i) {
        trov::FixedLine line;
        for (int j = 1; j <= n; ++j) {
            line.F(m(i, j), 8, 4);
            // A row is broken after every eighth value and at its end, so n = 10 gives lines of 8
            // and 2 values.
            if (j % kPerLine == 0 || j == n) {
                e.Log(line.str());
                line = trov::FixedLine();
            }
        }
    }
}

// Holds one line of the verbose summary. FUZZY stores the norm and j of the last start, but the
// best fitness over all starts.
struct SummaryRow {
    double norm = 0.0, j = 0.0, fitness = 0.0;
};

}  // namespace

// --- small routines ---

float MEAN(const RealMatrix& m, int n) {
    // Fewer than two rows have no off-diagonal element, and the division below would be by zero.
    if (n < 2) return 0.0f;
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (i != j) sum += m(i, j);
    // Both triangles are summed, so the divisor is n(n - 1): 6 elements for n = 3.
    return static_cast<float>(sum / (static_cast<double>(n) * (n - 1)));
}

void NORMALIZE_U(RealMatrix& u, int n, int k) {
    for (int i = 1; i <= n; ++i) {
        float sum = 0.0f;
        for (int c = 1; c <= k; ++c) sum += u(i, c);
        // A row without any membership, such as a pattern missing from the listing, stays zero
        // instead of being divided by zero.
        if (sum == 0.0f) continue;
        for (int c = 1; c <= k; ++c) u(i, c) /= sum;
    }
}

void INTIALIZE_U(EngineState& e, RealMatrix& u, int n, int k, int scan, int& errorFlag) {
    errorFlag = 0;
    for (int c = 1; c <= k; ++c)
        for (int i = 1; i <= n; ++i) u(i, c) = 0.0f;
    // The quarter left over by the crisp cluster is split evenly over the others: with k = 3 each
    // gets 0.125, and 0.75 + 0.125 + 0.125 makes 1. A single cluster has no others, hence the
    // guard.
    const float share = k > 1 ? 0.25f / static_cast<float>(k - 1) : 0.0f;
    if (scan != 0) {
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= k; ++c) {
                // The squared sine of a random angle between 0 and a right angle lies in 0..1 and
                // favours values near both ends, so starts lean towards clear membership. A draw
                // of 1/3 gives 0.5 squared, or 0.25.
                const float s = std::sin(uniform(Random()) * 1.570796f);
                u(i, c) = s * s;
            }
        return;
    }
    std::vector<ListingLine> lines;
    if (!ReadListing(e, n, lines)) {
        errorFlag = 1;
        return;
    }
    for (const ListingLine& l : lines) {
        // Lines naming no row of this matrix or no cluster of this count are passed over.
        if (l.row < 1 || l.cluster < 1 || l.cluster > k) continue;
        u(l.row, l.cluster) = 0.75f;
        // Testing for less than 0.5 protects the 0.75 just stored while the other clusters of the
        // row are filled.
        for (int c = 1; c <= k; ++c)
            if (u(l.row, c) < 0.5f) u(l.row, c) = share;
    }
}

// Least-squares slope of c against w over the off-diagonal elements. The numerator needs no
// centring of w, because the deviations of c from meanC sum to zero; meanC must therefore be the
// value MEAN gives for c. A w without spread, such as all zeros, yields a scale of 1. The two
// output pointers may be null.
float ALPHA(const RealMatrix& c, const RealMatrix& w, int n, float meanC, float* numerator, float* denominator) {
    const double meanW = MEAN(w, n);
    double num = 0.0, den = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            if (i == j) continue;
            num += (static_cast<double>(c(i, j)) - meanC) * w(i, j);
            den += (w(i, j) - meanW) * (w(i, j) - meanW);
        }
    if (numerator) *numerator = static_cast<float>(num);
    if (denominator) *denominator = static_cast<float>(den);
    return den != 0.0 ? static_cast<float>(num / den) : 1.0f;
}

// Models the correlation of two patterns as the membership they have in common. Rows (0.7, 0.3)
// and (0.2, 0.8) give 0.2 + 0.3 = 0.5.
void GENERATE_F(RealMatrix& f, const RealMatrix& u, int n, int k) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            float sum = 0.0f;
            for (int c = 1; c <= k; ++c) sum += std::min(u(i, c), u(j, c));
            f(i, j) = sum;
        }
}

// Squared misfit between the correlations and the model of method 1. Both triangles count, so a
// symmetric matrix enters each pair twice, and DESCENT_VECTOR has a sum for either half.
float JMIN(const RealMatrix& c, const RealMatrix& f, int n) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (i != j) {
                const double d = static_cast<double>(c(i, j)) - f(i, j);
                sum += d * d;
            }
    return static_cast<float>(sum);
}

// Inner products of the membership rows: (0.7, 0.3) and (0.2, 0.8) give 0.14 + 0.24 = 0.38. The
// scale alpha is left out and applied by the users of w.
void GENERATE_U_BIG(RealMatrix& w, const RealMatrix& u, int n, int k) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            float sum = 0.0f;
            for (int c = 1; c <= k; ++c) sum += u(i, c) * u(j, c);
            w(i, j) = sum;
        }
}

float JMIN2(const RealMatrix& c, const RealMatrix& w, int n, float alpha) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (i != j) {
                const double d = static_cast<double>(c(i, j)) - static_cast<double>(alpha) * w(i, j);
                sum += d * d;
            }
    return static_cast<float>(sum);
}

// Here k is the cluster and j the other pattern, so the order of the arguments matters. The pair
// differs only on equal memberships: -1 from SIGN_MINUS, 1 from SIGN_PLUS.
int SIGN_MINUS(const RealMatrix& u, int i, int k, int j) { return u(i, k) > u(j, k) ? 1 : -1; }
int SIGN_PLUS(const RealMatrix& u, int i, int k, int j) { return u(i, k) >= u(j, k) ? 1 : -1; }

// Gradient of JMIN for one membership. A minimum reacts only while u(i,k) is the smaller value,
// and 1 - sign makes that a factor of 2 or 0. With one other pattern, c = 0.9, f = 0.5, u(i,k) =
// 0.2 and u(j,k) = 0.7, each sum is 2 * 0.4 = 0.8 and the result is -1.6, so subtracting it raises
// the membership.
float DESCENT_VECTOR(const RealMatrix& c, const RealMatrix& f, const RealMatrix& u, int n, int i, int k, float* sum1,
                     float* sum2) {
    // d/du of the summed minima: 2 where U(i,k) is the smaller one, ties counted once.
    double s1 = 0.0, s2 = 0.0;
    for (int j = 1; j <= n; ++j) {
        if (j == i) continue;
        s1 += (1 - SIGN_MINUS(u, i, k, j)) * (static_cast<double>(c(j, i)) - f(j, i));
        const int s = u(i, k) >= u(j, k) ? 1 : -1;
        s2 += (1 - s) * (static_cast<double>(c(i, j)) - f(i, j));
    }
    if (sum1) *sum1 = static_cast<float>(s1);
    if (sum2) *sum2 = static_cast<float>(s2);
    return static_cast<float>(-(s1 + s2));
}

// Gradient of the product model with alpha held fixed. The factor 4 joins the square's 2 with the
// two symmetric places of each pair, so c has to be symmetric. The w passed in must come from this
// same u.
float DESCENT_VECTOR_2(const RealMatrix& c, const RealMatrix& w, const RealMatrix& u, int n, float alpha, int i,
                       int k) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j)
        sum += (static_cast<double>(c(j, i)) - static_cast<double>(alpha) * w(j, i)) * u(j, k);
    return static_cast<float>(-4.0 * alpha * sum);
}

// Sum of squared differences, with no root taken; FUZZY uses it as the size of a step.
float NORM(const RealMatrix& u, const RealMatrix& v, int n, int k) {
    double sum = 0.0;
    for (int c = 1; c <= k; ++c)
        for (int i = 1; i <= n; ++i) {
            const double d = static_cast<double>(u(i, c)) - v(i, c);
            sum += d * d;
        }
    return static_cast<float>(sum);
}

void COPY_U(const RealMatrix& from, RealMatrix& to, int n, int k) {
    for (int c = 1; c <= k; ++c)
        for (int i = 1; i <= n; ++i) to(i, c) = from(i, c);
}

// Residual of the scaled product model relative to the spread of c: 0 is a perfect fit, and 1 is
// no better than using the mean everywhere. The products are rebuilt from v because the w of FUZZY
// belongs to the memberships before the last step. A matrix without spread returns 100, which is
// still below the starting best of 999.9.
float FITNESS(const RealMatrix& c, const RealMatrix& v, float alpha, int n, int k, float meanC) {
    double num = 0.0, den = 0.0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            if (i == j) continue;
            double w = 0.0;
            for (int q = 1; q <= k; ++q) w += static_cast<double>(v(i, q)) * v(j, q);
            const double d = c(i, j) - alpha * w;
            num += d * d;
            den += (static_cast<double>(c(i, j)) - meanC) * (static_cast<double>(c(i, j)) - meanC);
        }
    return den > 0.0 ? static_cast<float>(num / den) : 100.0f;
}

void RANGE_U(const RealMatrix& b, int n, int k, float& range) {
    float lo = 0.0f, hi = 0.0f;
    bool any = false;
    for (int c = 1; c <= k; ++c)
        for (int i = 1; i <= n; ++i) {
            const float v = b(i, c);
            // The first element sets both limits, so the zeros they start with do not widen the
            // range. An empty matrix gives 0.
            if (!any || v < lo) lo = v;
            if (!any || v > hi) hi = v;
            any = true;
        }
    range = hi - lo;
}

// Counts clusters, that is columns of b, whose memberships over all patterns total less than 0.05.
void ZERO_ROWS(const RealMatrix& b, int n, int k, int& count) {
    count = 0;
    for (int c = 1; c <= k; ++c) {
        float sum = 0.0f;
        for (int i = 1; i <= n; ++i) sum += b(i, c);
        if (sum < 0.05f) ++count;
    }
}

// Also true when either value is NaN, since the comparison is negated.
bool TEST_CONVERGENCE(float a, float b) { return !(a > b); }

void OUT_FUZZY_FILE(EngineState& e, RealMatrix& b, int n, int k, float lowCutoff, float highCutoff, int& errorFlag) {
    errorFlag = 0;
    std::vector<ListingLine> lines;
    if (!ReadListing(e, n, lines)) {
        errorFlag = 1;
        return;
    }
    // Memberships lie in 0..1, so adding 2 marks an element and still keeps its value. Elements
    // that are not marked become 0, which means b no longer holds the memberships afterwards.
    constexpr float kFlag = 2.0f;
    for (const ListingLine& l : lines) {
        if (l.row < 1 || l.cluster < 1 || l.cluster > k) continue;
        float& own = b(l.row, l.cluster);
        // A weak hold on the own cluster is what gets marked: with a low cutoff of 0.5, 0.45
        // becomes 2.45 and 0.6 becomes 0.
        own = own < lowCutoff ? own + kFlag : 0.0f;
    }
    for (int c = 1; c <= k; ++c)
        for (int i = 1; i <= n; ++i) {
            float& v = b(i, c);
            // Marked own memberships are at least 2 and are passed over. An own membership just
            // cleared to 0 is tested again, so highCutoff must not be negative or it would be
            // marked here.
            if (v < kFlag) v = v > highCutoff ? v + kFlag : 0.0f;
        }
    e.Units.Rewind(kScratchUnit);
    // Each accepted fit overwrites the file from its start, so the last one accepted is what
    // remains.
    e.Units.Rewind(kFuzzyUnit);
    for (const ListingLine& l : lines) {
        if (l.row < 1) continue;
        for (int c = 1; c <= k; ++c) {
            if (b(l.row, c) < kFlag) continue;
            e.Units.Write(kFuzzyUnit, trov::FixedLine().I(l.pattern, 8).I(c, 8).F(b(l.row, c) - kFlag, 10, 5).str());
            // Set only once a line is written; without any marked membership CLOSE_FILES deletes
            // the file.
            e.KeepFlags[kFuzzyUnit] = 1;
        }
    }
    // Ends the file after the last line, as an earlier accepted fit may have written more lines
    // than this one.
    e.Units.EndFile(kFuzzyUnit);
}

void OUTPUT_U(EngineState& e, const RealMatrix& flagged, const RealMatrix& clean, int n, int k) {
    const int u = kLongReportUnit;
    e.Units.Write(u, "");
    e.Units.Write(u, std::string(20, ' ') + "Fuzzy clustering and sets");
    e.Units.Write(u, "");
    // Written before the search below so that there is a heading to find even when the report has
    // no table yet.
    e.Units.Write(u, " Best membership matrix is:");
    e.Units.Write(u, "");
    // The long report keeps one table: the last one written replaces any earlier one.
    FINDLINE(e, "Best membership matrix is", u);
    ToBoth(e, " Best membership matrix is:");
    trov::FixedLine header("    ");
    for (int c = 1; c <= std::min(k, 20); ++c) header.I(c, 6);
    ToBoth(e, header.str());

    std::vector<ListingLine> lines;
    ReadListing(e, n, lines);
    for (const ListingLine& l : lines) {
        if (l.row < 1) continue;
        // Columns count from 1: the pattern takes 1 to 5, cluster c starts at 6c, and the arrow
        // starts at 6k + 8 with up to 7 characters. For k = 2 the arrow fills columns 20 to 26 of
        // 27.
        const auto width = static_cast<std::size_t>(6 * k + 8 + 7);
        std::string line(width, ' ');
        auto put = [&](std::size_t column, const std::string& text) { line.replace(column - 1, text.size(), text); };
        put(1, trov::FixedI(l.pattern, 5));
        float sum = 0.0f;
        for (int c = 1; c <= k; ++c) {
            put(static_cast<std::size_t>(6 * c), trov::FixedF(clean(l.row, c), 6, 2));
            sum += clean(l.row, c);
        }
        int marked = 0;
        for (int c = 1; c <= k; ++c)
            if (flagged(l.row, c) >= 2.0f) {
                // Has to follow the values: the star goes into the leading blanks of the next
                // cluster's field and would be overwritten if it were put first.
                put(static_cast<std::size_t>(6 * c + 6), "* ");
                ++marked;
            }
        const auto arrow = static_cast<std::size_t>(6 * k + 8);
        // Tested first, so a pattern that belongs almost nowhere gets this sign however many
        // memberships are marked.
        if (sum < 0.1f) put(arrow, "<******");
        else if (marked == 1) put(arrow, "<==");
        else if (marked == 2) put(arrow, "<====");
        else if (marked >= 3) put(arrow, "<======");
        line.erase(line.find_last_not_of(' ') + 1);
        // With k = 20 the values end at column 125, so a plain row just fits, while a star on the
        // last cluster or an arrow pushes the rest onto a "cont" line.
        if (line.size() <= kPiece) {
            ToBoth(e, line);
            continue;
        }
        ToBoth(e, line.substr(0, kPiece));
        for (std::size_t at = kPiece; at < line.size(); at += kPiece) ToBoth(e, "cont " + line.substr(at, kPiece));
    }
}

// --- the fit ---

void FUZZY(EngineState& e, RealMatrix& c, int clusterCount, int n, int scan, float lowCutoff, float highCutoff,
           int& errorFlag) {
    errorFlag = 0;
    // Sizes outside 5..200 return with errorFlag 0 and no log line, so the caller cannot tell this
    // from a finished fit.
    if (n < kSmallest || n > kLargest) return;
    const float meanC = MEAN(c, n);
    const bool debug = e.Debug;

    e.LogBlank();
    e.LogBlank();
    e.Log(std::string(13, ' ') + "Fuzzy clustering and sets");
    e.Log(std::string(13, ' ') + "-------------------------");
    e.Log(trov::FixedLine(" All members of a given cluster with memberships <").F(lowCutoff, 6, 2).str());
    e.Log(trov::FixedLine(" or with memberships of a different cluster >").F(highCutoff, 6, 2).A(" are").str());
    e.Log(" flagged with an asterix (*) in the list(s) below.");

    std::vector<int> counts;
    if (scan != 0) {
        // A scan ignores clusterCount and tries each count from 2 to n - 1: 2, 3 and 4 for n = 5.
        for (int k = 2; k <= n - 1; ++k) counts.push_back(k);
    } else {
        counts.push_back(clusterCount);
    }
    // W starts at zero (scale 1) and carries from cycle to cycle of the product method.
    RealMatrix w(n, n), f(n, n);
    float range[3] = {0.0f, 0.0f, 0.0f};

    for (int method = 1; method <= 2; ++method) {
        std::vector<SummaryRow> summary;
        int endK = counts.back() + 1;
        for (int k : counts) {
            if (scan != 0) {
                e.LogBlank();
                e.Log(trov::FixedLine(" Number of clusters set to").I(k, FIELD_SIZE(k)).str());
                e.LogBlank();
            }
            // Keeps a negative count from reaching the matrix sizes; counts below 2 are turned
            // away only after the start values are made.
            const int kk = std::max(k, 0);
            RealMatrix u(n, kk), v(n, kk), g(n, kk), best(n, kk);
            double bestFitness = 999.9;
            double previousNorm = 999.9;
            double norm = 0.0, j = 0.0, fitness = 0.0;
            float alpha = 1.0f;
            // Random starts can settle in different minima, so a scan keeps the best of 100. The
            // listing always gives the same start, and one is enough.
            const int starts = scan != 0 ? 100 : 1;
            for (int start = 1; start <= starts; ++start) {
                INTIALIZE_U(e, u, n, kk, scan, errorFlag);
                // Both causes log the same text. errorFlag is 1 when the listing was too short and
                // stays 0 when only the count was too small. Either way the return ends both
                // methods.
                if (k < 2 || errorFlag == 1) {
                    e.Log(trov::FixedLine(" Too few clusters (").I(k, 1).A(") for fuzzy clustering.").str());
                    e.LogBlank();
                    return;
                }
                NORMALIZE_U(u, n, k);
                for (int cycle = 1; cycle <= kCycles; ++cycle) {
                    const bool dbg = debug && cycle < 3;
                    float num = 0.0f, den = 0.0f;
                    // Computed before w is renewed, so method 2 scales with the products of the
                    // previous cycle. Method 1 leaves w at zero, which keeps its alpha at 1.
                    alpha = ALPHA(c, w, n, meanC, &num, &den);
                    if (dbg)
                        e.Log(trov::FixedLine(" Scale factor = ")
                                  .F(alpha, 10, 5)
                                  .A("(")
                                  .F(num, 10, 5)
                                  .A(",")
                                  .F(den, 10, 5)
                                  .A(")")
                                  .str());
                    if (method == 1) {
                        GENERATE_F(f, u, n, k);
                        j = JMIN(c, f, n);
                        if (dbg) {
                            e.Log(" F matrix:");
                            LogRows(e, f, n);
                        }
                    } else {
                        GENERATE_U_BIG(w, u, n, k);
                        j = JMIN2(c, w, n, alpha);
                        if (dbg) {
                            e.LogBlank();
                            e.Log(" U matrix:");
                            LogRows(e, w, n);
                            e.Log(trov::FixedLine(" Current J value is:").F(j, 10, 5).A(" with alpha =").F(alpha, 10, 5).str());
                        }
                    }
                    // The whole gradient is taken from one unchanged u before any step is made, so
                    // the result does not depend on the order of the loops.
                    for (int q = 1; q <= k; ++q)
                        for (int i = 1; i <= n; ++i) {
                            if (method == 1) {
                                float s1 = 0.0f, s2 = 0.0f;
                                g(i, q) = DESCENT_VECTOR(c, f, u, n, i, q, &s1, &s2);
                                if (dbg)
                                    e.Log(trov::FixedLine(" dJmin/du(")
                                              .I(i, 3)
                                              .A(",")
                                              .I(q, 3)
                                              .A(") = ")
                                              .F(g(i, q), 8, 4)
                                              .A("(")
                                              .F(s1, 8, 4)
                                              .F(s2, 8, 4)
                                              .A(")")
                                              .str());
                            } else {
                                g(i, q) = DESCENT_VECTOR_2(c, w, u, n, alpha, i, q);
                                if (dbg)
                                    e.Log(trov::FixedLine(" Descent vector (")
                                              .I(i, 3)
                                              .A(",")
                                              .I(q, 3)
                                              .A(")")
                                              .A(" is ")
                                              .F(g(i, q), 10, 5)
                                              .str());
                            }
                            if (dbg)
                                e.Log(trov::FixedLine(" old u(")
                                          .I(i, 3)
                                          .A(",")
                                          .I(q, 3)
                                          .A(") = ")
                                          .F(u(i, q), 8, 4)
                                          .A(" shift = ")
                                          .F(g(i, q), 8, 4)
                                          .A(" new u = ")
                                          .F(v(i, q), 8, 3)
                                          .A(" lambda =")
                                          .F(kStep, 6, 2)
                                          .str());
                        }
                    for (int q = 1; q <= k; ++q)
                        for (int i = 1; i <= n; ++i) v(i, q) = std::clamp(u(i, q) - kStep * g(i, q), 0.0f, 1.0f);
                    norm = NORM(u, v, n, k);
                    if (dbg) e.Log(trov::FixedLine(" New norm =").F(norm, 10, 5).A(" old norm =").F(previousNorm, 10, 5).str());
                    // Leaves before u is updated, so v holds the newest memberships and is what
                    // the code after the loop reads.
                    if (std::fabs(norm - previousNorm) <= kConverged) break;
                    previousNorm = norm;
                    COPY_U(v, u, n, k);
                }
                fitness = FITNESS(c, v, alpha, n, k, meanC);
                // If no start passes this test, best stays zero, all its clusters count as empty,
                // and the range check below ends the method.
                if (fitness > 0.0 && fitness < bestFitness) {
                    bestFitness = fitness;
                    COPY_U(v, best, n, k);
                }
            }
            summary.push_back({norm, j, bestFitness});

            float r = 0.0f;
            int empty = 0;
            RANGE_U(best, n, k, r);
            ZERO_ROWS(best, n, k, empty);
            // An empty cluster is treated like memberships without spread, which sends it into the
            // exit below.
            if (empty >= 1) r = 0.0f;
            range[method] = r;
            if (r > 1.0f || r <= 0.0f) {
                // Ends this method for all larger counts too, since the counts rise. endK keeps
                // the failed count out of the summary.
                endK = k;
                break;
            }
            if (e.Verbose) {
                e.Log(trov::FixedLine(" Calculation complete for ").I(k, 3).A(" clusters").str());
                e.Log(trov::FixedLine(" Final value of Jmin is ").E(j, 12, 4).str());
                e.Log(trov::FixedLine(" Fitness = ").F(fitness, 8, 4).str());
            }
            if (r < 0.5f) {
                e.LogBlank();
                e.Log(trov::FixedLine(" Method ").I(method, 1).A(": No suitable membership coefficients").str());
                endK = k;
                break;
            }
            // Method 2 has to beat the range of method 1 outright; on a tie the files and the
            // table of method 1 stand.
            const bool accepted = method == 1 ? r > 0.5f : (r > 0.5f && r > range[1]);
            if (accepted) {
                // The gradient matrix is no longer needed and takes a clean copy, because
                // OUT_FUZZY_FILE overwrites best with flags while OUTPUT_U prints both.
                COPY_U(best, g, n, k);
                int flagError = 0;
                OUT_FUZZY_FILE(e, best, n, k, lowCutoff, highCutoff, flagError);
                e.LogBlank();
                e.Log(trov::FixedLine(" Fuzzy clustering method no.").I(method, 2).str());
                OUTPUT_U(e, best, g, n, k);
                e.Log(trov::FixedLine(" The range of cluster membership values is ").F(r, 5, 3).str());
            }
        }
        if (e.Verbose) {
            e.LogBlank();
            e.LogBlank();
            e.Log(" Summary:");
            e.Log("  Cycle       Norm     Jmin      Fitness");
            e.LogBlank();
            for (std::size_t q = 0; q < summary.size(); ++q) {
                const int k = counts[q];
                // After a stop at 6 clusters the rows for 2 to 5 are shown. Without a stop endK is
                // one above the last count, so every row appears.
                if (k >= endK) break;
                e.Log(trov::FixedLine()
                          .I(k, 5)
                          .F(summary[q].norm, 14, 6)
                          .E(summary[q].j, 10, 3)
                          .E(summary[q].fitness, 10, 3)
                          .str());
            }
        }
    }

    e.LogBlank();
    // Equal ranges go to method 1 because it is tested first, which agrees with the strict
    // comparison used when method 2 was accepted.
    if (range[1] > 0.5f && range[1] >= range[2]) {
        e.Log(" ZenTROV will use the results from method 1");
    } else if (range[2] > 0.5f && range[2] >= range[1]) {
        e.Log(" ZenTROV will use the results from method 2");
    } else {
        e.Log(" No useful fuzzy clustering method established for this data");
    }
    e.LogBlank();
}

}  // namespace trovclus
