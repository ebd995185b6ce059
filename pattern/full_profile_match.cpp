#include "pattern/full_profile_match.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "pattern/parallel_work.h"
#include "pattern/profile_helpers.h"
#include "pattern/similarity.h"
#include "platform/huge_pages.h"

namespace trov::pattern {

namespace {

// ---- Panel products --------------------------------------------------------------------------
// Eight patterns' runs are stored interleaved, point by point ([k][lane]), so that one vector
// load gives point k of all eight. Doubled ranks (whole numbers below 2^24) and deviations
// (singles) are held as singles and widened when they are multiplied: half the memory of doubles
// and the same values.

using V8d = double __attribute__((vector_size(64)));
using V8f = float __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 8;

// out[r * 8 + l] = sum over k of a[k][r] * b[k][l], each sum gathered in order of k. The
// values are singles widened to double, so each product is exact and a fused multiply-add
// rounds the same as a multiply and an add: every machine variant of this function gives the
// same bits as the plain loops of the single-pair measures. The eight sums of a row stay in one
// vector register across the whole run.
// The fuzz build keeps the one default version: the loader runs a multi-version function's
// resolver while it relocates the library, before the calls of its instrumented code can be made.
#ifdef TROV_ONE_MACHINE_VERSION
#define TROV_MACHINE_VERSIONS
#else
#define TROV_MACHINE_VERSIONS __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
TROV_MACHINE_VERSIONS void PanelProducts(const float* a, const float* b, std::int32_t c, double* out) {
    V8d s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
    for (std::int32_t k = 0; k < c; ++k) {
        V8f bf;
        std::memcpy(&bf, b + kLanes * static_cast<std::size_t>(k), sizeof bf);
        const V8d bv = __builtin_convertvector(bf, V8d);
        const float* ak = a + kLanes * static_cast<std::size_t>(k);
        s0 += static_cast<double>(ak[0]) * bv;
        s1 += static_cast<double>(ak[1]) * bv;
        s2 += static_cast<double>(ak[2]) * bv;
        s3 += static_cast<double>(ak[3]) * bv;
        s4 += static_cast<double>(ak[4]) * bv;
        s5 += static_cast<double>(ak[5]) * bv;
        s6 += static_cast<double>(ak[6]) * bv;
        s7 += static_cast<double>(ak[7]) * bv;
    }
    std::memcpy(out, &s0, sizeof s0);
    std::memcpy(out + 8, &s1, sizeof s1);
    std::memcpy(out + 16, &s2, sizeof s2);
    std::memcpy(out + 24, &s3, sizeof s3);
    std::memcpy(out + 32, &s4, sizeof s4);
    std::memcpy(out + 40, &s5, sizeof s5);
    std::memcpy(out + 48, &s6, sizeof s6);
    std::memcpy(out + 56, &s7, sizeof s7);
}

// The rank and deviation runs of a list of patterns over one window, in panels of eight. The
// panels are left uninitialised until the threads that fill them write them.
struct FeatureSet {
    std::vector<std::int32_t> members;  // pattern indices, ascending
    std::int32_t count = 0;             // points per run
    std::unique_ptr<float[]> ranks, deviations;
    std::vector<double> ties, rankSquares, devSquares;

    std::size_t Panels() const { return (members.size() + kLanes - 1) / kLanes; }
    std::size_t PanelSize() const { return kLanes * static_cast<std::size_t>(count); }
    const float* RankPanel(std::size_t p) const { return ranks.get() + p * PanelSize(); }
    const float* DeviationPanel(std::size_t p) const { return deviations.get() + p * PanelSize(); }
};

// Ranks are exact in the panel products while sums of products of doubled ranks stay below
// 2^53 (4 c^3); longer runs are compared pair by pair.
constexpr std::int32_t kLongestPanelRun = 100000;
// Blocks with fewer pairs than this are compared pair by pair.
constexpr std::size_t kSmallestPanelBlock = 64;

struct Prepared {
    const MatchPattern* pattern = nullptr;
    bool valid = false;  // takes part in comparisons and has a series long enough
    float from = 0.0f, to = 0.0f;
    std::vector<std::int32_t> order;  // rank order of the whole series

    PatternSeries Series() const {
        return {pattern->y.data(), static_cast<std::int32_t>(pattern->y.size()), pattern->start, pattern->end};
    }
};

using RowKey = std::tuple<std::uint32_t, std::uint32_t, std::size_t, std::uint32_t, std::uint32_t>;
using ColumnKey = std::tuple<std::uint32_t, std::uint32_t, std::size_t>;

// Patterns whose pairs share one common range (same x range and length; rows also the same
// limits), each list ascending.
struct Groups {
    std::vector<std::vector<std::int32_t>> rows, columns;
};

Groups GroupPatterns(const std::vector<Prepared>& prepared) {
    std::map<RowKey, std::vector<std::int32_t>> rows;
    std::map<ColumnKey, std::vector<std::int32_t>> columns;
    for (std::size_t k = 0; k < prepared.size(); ++k) {
        const Prepared& p = prepared[k];
        if (!p.valid) continue;
        const auto s = std::bit_cast<std::uint32_t>(p.pattern->start), e = std::bit_cast<std::uint32_t>(p.pattern->end);
        rows[{s, e, p.pattern->y.size(), std::bit_cast<std::uint32_t>(p.from), std::bit_cast<std::uint32_t>(p.to)}]
            .push_back(static_cast<std::int32_t>(k));
        columns[{s, e, p.pattern->y.size()}].push_back(static_cast<std::int32_t>(k));
    }
    Groups g;
    for (auto& [key, list] : rows) g.rows.push_back(std::move(list));
    for (auto& [key, list] : columns) g.columns.push_back(std::move(list));
    return g;
}

class Matcher {
public:
    Matcher(const std::vector<MatchPattern>& patterns, const FullProfileSettings& settings,
            const std::function<void(std::int32_t)>& progress)
        : n_(static_cast<std::int32_t>(patterns.size())), progress_(progress) {
        useS_ = settings.useSpearman >= 1 ? 1 : 0;
        useP_ = settings.usePearson >= 1 ? 1 : 0;
        useF_ = settings.useFull == 1 ? 1 : 0;
        wS_ = useS_ ? settings.wSpearman : 0.0f;
        wP_ = useP_ ? settings.wPearson : 0.0f;
        wF_ = useF_ ? settings.wFull : 0.0f;
        search_ = settings.maxShift != 0.0f;
        shifts_ = SearchShifts(settings.maxShift, step_);
        needRank_ = useS_ || search_;
        needPearson_ = useP_ != 0;
        compare_ = search_ || useS_ || useP_;

        prepared_.resize(patterns.size());
        for (std::size_t k = 0; k < patterns.size(); ++k) {
            Prepared& p = prepared_[k];
            p.pattern = &patterns[k];
            p.valid = !patterns[k].ignored && patterns[k].y.size() >= static_cast<std::size_t>(kRangeMinPoints);
            const float scale = patterns[k].scale > 0.0f ? patterns[k].scale : 1.0f;
            p.from = patterns[k].scale > 0.0f ? settings.from * scale : settings.from;
            p.to = patterns[k].scale > 0.0f ? settings.to * scale : settings.to;
        }
    }

    MatchMatrix Run() {
        const std::size_t cells = static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_);
        // Until the weighted values are made, the value matrix holds each pair's Spearman
        // (the best one with a search) and the shift matrix its best shift.
        MatchMatrix& m = m_;
        m.n = n_;
        m.withShift = search_;
        ReserveLarge(m.value, cells);
        m.value.assign(cells, 0.0f);
        if (search_) {
            ReserveLarge(m.shift, cells);
            m.shift.assign(cells, 0);
        }
        if (needPearson_) {
            ReserveLarge(pearson_, cells);
            pearson_.assign(cells, 0.0f);
        }

        std::int64_t comparedPairs = 0;
        for (const Prepared& p : prepared_) comparedPairs += p.valid ? 1 : 0;
        comparedPairs = comparedPairs * (comparedPairs + 1) / 2;
        total_ = (compare_ ? comparedPairs * static_cast<std::int64_t>(shifts_.size()) : 0) + n_;

        if (compare_ && comparedPairs > 0) {
            const Groups groups = GroupPatterns(prepared_);
            ParallelFor(prepared_.size(), [this](std::size_t k) {
                Prepared& p = prepared_[k];
                if (p.valid) p.order = RankOrder(p.pattern->y.data(), static_cast<std::int32_t>(p.pattern->y.size()));
            });
            for (std::int32_t s : shifts_) CompareAtShift(groups, s);
        }

        ParallelFor(static_cast<std::size_t>(n_), [this, &m](std::size_t i) { FinishRow(static_cast<std::int32_t>(i), m); },
                    [this] { Poll(); });
        // The lower triangle mirrors the upper one; an ignored row stays not compared. Bands of
        // rows read the upper triangle one stretch of a row at a time.
        constexpr std::int32_t band = 64;
        ParallelFor(static_cast<std::size_t>((n_ + band - 1) / band), [this, &m](std::size_t b) {
            const std::int32_t first = static_cast<std::int32_t>(b) * band, last = std::min(first + band, n_);
            for (std::int32_t j = 0; j + 1 < last; ++j)
                for (std::int32_t i = std::max(first, j + 1); i < last; ++i) {
                    if (prepared_[i].pattern->ignored) continue;
                    m.value[Cell(i, j)] = m.value[Cell(j, i)];
                    if (search_) m.shift[Cell(i, j)] = m.shift[Cell(j, i)];
                }
        });
        LastComparison(m);
        Poll();
        return std::move(m_);
    }

private:
    std::size_t Cell(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(j);
    }

    void Done(std::int64_t units) { done_.fetch_add(units, std::memory_order_relaxed); }

    void Poll() {
        if (!progress_ || total_ <= 0) return;
        const std::int64_t done = std::min(done_.load(std::memory_order_relaxed), total_);
        const auto rows = static_cast<std::int32_t>(done * n_ / total_);
        if (rows > reported_) {
            reported_ = rows;
            progress_(rows);
        }
    }

    // One evaluation of the pair (i, j), i <= j, at shift s.
    void Record(std::int32_t i, std::int32_t j, std::int32_t s, float rs, float r) {
        const std::size_t c = Cell(i, j);
        if (!search_) {
            m_.value[c] = rs;
            if (needPearson_) pearson_[c] = r;
            return;
        }
        if (rs > m_.value[c]) {
            m_.value[c] = rs;
            m_.shift[c] = s;
        }
        if (needPearson_ && r > pearson_[c]) pearson_[c] = r;
    }

    std::optional<CommonWindow> BlockWindow(std::int32_t row, std::int32_t column, std::int32_t s) const {
        const Prepared& a = prepared_[row];
        const Prepared& b = prepared_[column];
        RangeOptions options;
        options.shift = static_cast<float>(s);
        options.limits = true;
        options.from = a.from;
        options.to = a.to;
        const auto common = CommonRange(a.pattern->start, a.pattern->end, b.pattern->start, b.pattern->end, options);
        if (!common) return std::nullopt;
        return FitWindow(*common, static_cast<std::int32_t>(a.pattern->y.size()),
                         static_cast<std::int32_t>(b.pattern->y.size()));
    }

    void CompareAtShift(const Groups& groups, std::int32_t s) {
        struct SmallBlock {
            const std::vector<std::int32_t>* rows;
            const std::vector<std::int32_t>* columns;
            CommonWindow window;
        };
        std::vector<SmallBlock> small;
        for (const auto& rows : groups.rows) {
            for (const auto& columns : groups.columns) {
                if (rows.front() > columns.back()) continue;  // no pair with i <= j
                const auto window = BlockWindow(rows.front(), columns.front(), s);
                const std::int64_t pairs = PairsOf(rows, columns);
                if (!window) {
                    Done(pairs);  // nothing to compare: 0 and 0 stand
                    continue;
                }
                if (rows.size() * columns.size() >= kSmallestPanelBlock && window->count <= kLongestPanelRun) {
                    PanelBlock(rows, columns, *window, s);
                } else {
                    small.push_back({&rows, &columns, *window});
                }
            }
        }
        ParallelFor(
            small.size(),
            [this, &small, s](std::size_t k) {
                const SmallBlock& block = small[k];
                std::vector<double> ra(static_cast<std::size_t>(block.window.count));
                std::vector<double> rb(ra.size());
                for (std::int32_t i : *block.rows)
                    for (std::int32_t j : *block.columns)
                        if (j >= i) {
                            const auto [rs, r] = PairByWindow(i, j, block.window, ra, rb);
                            Record(i, j, s, rs, r);
                        }
                Done(PairsOf(*block.rows, *block.columns));
            },
            [this] { Poll(); });
    }

    static std::int64_t PairsOf(const std::vector<std::int32_t>& rows, const std::vector<std::int32_t>& columns) {
        std::int64_t pairs = 0;
        for (std::int32_t i : rows)
            pairs += columns.end() - std::lower_bound(columns.begin(), columns.end(), i);
        return pairs;
    }

    // Spearman and Pearson of one pair over its window, ranks taken from the whole-series orders;
    // the same values as SpearmanMatch.
    std::pair<float, float> PairByWindow(std::int32_t i, std::int32_t j, const CommonWindow& w, std::vector<double>& ra,
                                         std::vector<double>& rb) const {
        const Prepared& a = prepared_[i];
        const Prepared& b = prepared_[j];
        const float* ya = a.pattern->y.data();
        const float* yb = b.pattern->y.data();
        float rs = 0.0f, r = 0.0f;
        if (needPearson_) r = PearsonCorrelation(ya + w.first1, yb + w.first2, w.count);
        if (needRank_) {
            const double tiesA = WindowRanks(a.order, ya, w.first1, w.count, ra.data());
            const double tiesB = WindowRanks(b.order, yb, w.first2, w.count, rb.data());
            double d4 = 0.0;
            for (std::int32_t k = 0; k < w.count; ++k) {
                const double diff = ra[k] - rb[k];
                d4 += diff * diff;
            }
            rs = static_cast<float>(SpearmanFromSums(w.count, d4 / 4.0, tiesA, tiesB));
        }
        return {rs, r};
    }

    FeatureSet Features(const std::vector<std::int32_t>& members, std::int32_t first, std::int32_t count) {
        FeatureSet f;
        f.members = members;
        f.count = count;
        const std::size_t size = f.Panels() * f.PanelSize();
        if (needRank_) {
            f.ranks.reset(new float[size]);
            PreferHugePages(f.ranks.get(), size * sizeof(float));
            f.ties.assign(members.size(), 0.0);
            f.rankSquares.assign(members.size(), 0.0);
        }
        if (needPearson_) {
            f.deviations.reset(new float[size]);
            PreferHugePages(f.deviations.get(), size * sizeof(float));
            f.devSquares.assign(members.size(), 0.0);
        }
        ParallelFor(f.Panels(), [this, &f, first, count](std::size_t p) {
            std::vector<double> run(static_cast<std::size_t>(count));
            float* rankPanel = needRank_ ? f.ranks.get() + p * f.PanelSize() : nullptr;
            float* deviationPanel = needPearson_ ? f.deviations.get() + p * f.PanelSize() : nullptr;
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                const std::size_t m = p * kLanes + lane;
                if (m >= f.members.size()) {
                    // Lanes past the last member take part in no pair; zeros keep them harmless.
                    for (std::int32_t k = 0; k < count; ++k) {
                        const std::size_t at = kLanes * static_cast<std::size_t>(k) + lane;
                        if (rankPanel) rankPanel[at] = 0.0f;
                        if (deviationPanel) deviationPanel[at] = 0.0f;
                    }
                    continue;
                }
                const Prepared& pattern = prepared_[f.members[m]];
                const float* y = pattern.pattern->y.data();
                if (rankPanel) {
                    f.ties[m] = WindowRanks(pattern.order, y, first, count, run.data());
                    double squares = 0.0;
                    for (std::int32_t k = 0; k < count; ++k) {
                        squares += run[k] * run[k];
                        // Doubled ranks: whole numbers far below 2^24, exact as singles.
                        rankPanel[kLanes * static_cast<std::size_t>(k) + lane] = static_cast<float>(run[k]);
                    }
                    f.rankSquares[m] = squares;
                }
                if (deviationPanel) {
                    // Each deviation is a single widened (PearsonDeviations), so exact as one.
                    f.devSquares[m] = PearsonDeviations(y + first, count, run.data());
                    for (std::int32_t k = 0; k < count; ++k)
                        deviationPanel[kLanes * static_cast<std::size_t>(k) + lane] = static_cast<float>(run[k]);
                }
            }
        });
        return f;
    }

    // Spearman and Pearson of the pairs (i <= j) of one row panel and one column panel.
    std::int64_t FinishTile(const FeatureSet& rows, const FeatureSet& columns, std::size_t pa, std::size_t pb, double c,
                            std::int32_t s, const double* products, const double* deviations) {
        std::int64_t pairs = 0;
        for (std::size_t r = 0; r < kLanes; ++r) {
            const std::size_t mi = pa * kLanes + r;
            if (mi >= rows.members.size()) break;
            const std::int32_t i = rows.members[mi];
            for (std::size_t l = 0; l < kLanes; ++l) {
                const std::size_t mj = pb * kLanes + l;
                if (mj >= columns.members.size()) break;
                const std::int32_t j = columns.members[mj];
                if (j < i) continue;
                float rs = 0.0f, pr = 0.0f;
                if (needRank_) {
                    const double d4 = rows.rankSquares[mi] + columns.rankSquares[mj] - 2.0 * products[r * kLanes + l];
                    rs = static_cast<float>(SpearmanFromSums(c, d4 / 4.0, rows.ties[mi], columns.ties[mj]));
                }
                if (needPearson_)
                    pr = PearsonFromSums(deviations[r * kLanes + l], rows.devSquares[mi], columns.devSquares[mj]);
                Record(i, j, s, rs, pr);
                ++pairs;
            }
        }
        return pairs;
    }

    void PanelBlock(const std::vector<std::int32_t>& rowMembers, const std::vector<std::int32_t>& columnMembers,
                    const CommonWindow& w, std::int32_t s) {
        const bool shared = &rowMembers == &columnMembers || (rowMembers == columnMembers && w.first1 == w.first2);
        const FeatureSet rows = Features(rowMembers, w.first1, w.count);
        FeatureSet columnStore;
        if (!shared) columnStore = Features(columnMembers, w.first2, w.count);
        const FeatureSet& columns = shared ? rows : columnStore;
        const double c = w.count;
        // A task takes a few row panels and runs them against every column panel in turn, so
        // that each column panel is fetched once for all of them.
        constexpr std::size_t rowPanelsPerTask = 4;
        ParallelFor(
            (rows.Panels() + rowPanelsPerTask - 1) / rowPanelsPerTask,
            [&, s](std::size_t task) {
                double products[kLanes * kLanes];
                double deviations[kLanes * kLanes];
                const std::size_t firstPanel = task * rowPanelsPerTask;
                const std::size_t endPanel = std::min(firstPanel + rowPanelsPerTask, rows.Panels());
                std::int64_t pairs = 0;
                for (std::size_t pb = 0; pb < columns.Panels(); ++pb) {
                    const std::size_t lastColumn = std::min(pb * kLanes + kLanes, columns.members.size()) - 1;
                    for (std::size_t pa = firstPanel; pa < endPanel; ++pa) {
                        if (columns.members[lastColumn] < rows.members[pa * kLanes]) continue;
                        if (needRank_) PanelProducts(rows.RankPanel(pa), columns.RankPanel(pb), w.count, products);
                        if (needPearson_)
                            PanelProducts(rows.DeviationPanel(pa), columns.DeviationPanel(pb), w.count, deviations);
                        pairs += FinishTile(rows, columns, pa, pb, c, s, products, deviations);
                    }
                }
                Done(pairs);
            },
            [this] { Poll(); });
    }

    // Weighted value and written shift of every pair of row i from j = i on.
    void FinishRow(std::int32_t i, MatchMatrix& m) {
        const Prepared& a = prepared_[i];
        if (a.pattern->ignored) {
            for (std::int32_t j = 0; j < n_; ++j) m.value[Cell(i, j)] = kNotCompared;
            Done(1);
            return;
        }
        for (std::int32_t j = i; j < n_; ++j) {
            const Prepared& b = prepared_[j];
            const std::size_t c = Cell(i, j);
            if (b.pattern->ignored) {
                m.value[c] = kNotCompared;
                if (search_) m.shift[c] = 0;
                continue;
            }
            const float rs = m.value[c], r = needPearson_ ? pearson_[c] : 0.0f;
            const std::int32_t s = search_ ? m.shift[c] : 0;
            float d = 0.0f;
            if (useF_ == 1) d = FullProfileDistance(a.Series(), b.Series(), static_cast<float>(s), a.from, a.to);
            m.value[c] = static_cast<float>(useF_) * d * wF_ + static_cast<float>(useP_) * r * wP_ +
                         static_cast<float>(useS_) * rs * wS_;
            if (search_) m.shift[c] = std::abs(s) > step_ ? s : 0;
        }
        Done(1);
    }

    // The Pearson scratch of the last comparison in row order: row n is last when it takes
    // part, else the last row that does, against pattern n.
    void LastComparison(MatchMatrix& m) const {
        std::int32_t i = n_ - 1;
        while (i >= 0 && prepared_[i].pattern->ignored) --i;
        if (i < 0) return;
        m.hasLastPearson = true;
        m.lastPearson = 0.0f;
        const Prepared& b = prepared_[n_ - 1];
        if (b.pattern->ignored || !compare_) return;
        const Prepared& a = prepared_[i];
        const float s = static_cast<float>(shifts_.back());
        m.lastPearson = SpearmanMatch(a.Series(), b.Series(), SpearmanVariant::Range, s, a.from, a.to).pearson;
    }

    std::int32_t n_;
    std::function<void(std::int32_t)> progress_;
    std::int32_t useS_ = 0, useP_ = 0, useF_ = 0;
    float wS_ = 0, wP_ = 0, wF_ = 0;
    bool search_ = false, needRank_ = false, needPearson_ = false, compare_ = false;
    std::vector<std::int32_t> shifts_;
    std::int32_t step_ = 1;
    std::vector<Prepared> prepared_;
    MatchMatrix m_;
    std::vector<float> pearson_;  // per pair, when Pearson's r counts
    std::atomic<std::int64_t> done_{0};
    std::int64_t total_ = 0;
    std::int32_t reported_ = 0;
};

}  // namespace

MatchPattern MatchPatternFrom(PatternRecord& record) {
    MatchPattern p;
    const PatternSeries s = ComparisonSeries(record, kRangeMinPoints);
    if (s.y) p.y.assign(s.y, s.y + s.count);
    p.start = s.start;
    p.end = s.end;
    p.ignored = record.NumericItem("Ignore") == 1.0f;
    p.scale = record.NumericItem("Scale Factor");
    return p;
}

std::vector<std::int32_t> SearchShifts(float maxShift, std::int32_t& step) {
    step = 1;
    if (maxShift == 0.0f) return {0};
    if (std::isnan(maxShift)) throw std::invalid_argument("maximum shift is not a number");
    // Beyond any x range a pattern has; keeps the counts inside 32 bits.
    const float points = std::min(std::fabs(maxShift) / kProcessedStep, 1.0e8f);
    step = std::max(1, static_cast<std::int32_t>(points * 2.0f / 40.0f));
    std::vector<std::int32_t> shifts;
    for (auto s = static_cast<std::int32_t>(-points); static_cast<float>(s) <= points; s += step) shifts.push_back(s);
    return shifts;
}

MatchMatrix MatchAllFullProfile(const std::vector<MatchPattern>& patterns, const FullProfileSettings& settings,
                                const std::function<void(std::int32_t)>& progress) {
    Matcher matcher(patterns, settings, progress);
    return matcher.Run();
}

namespace {

// Writes v as printf's "%.<decimals>f" at out (room for 64 characters) and returns the end.
char* FormatFixed(char* out, float v, int decimals) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= 0 && decimals <= 8 && std::fabs(v) < 1e9f) {
        // A single times a power of ten below 2^27 is exact in double precision; rounding it to
        // a whole number (ties to even) is then what printf does with the exact value.
        const double units = std::nearbyint(std::fabs(static_cast<double>(v)) * kScale[decimals]);
        const auto whole = static_cast<std::uint64_t>(units);
        const auto scale = static_cast<std::uint64_t>(kScale[decimals]);
        char* p = out;
        if (std::signbit(v)) *p++ = '-';
        p = std::to_chars(p, p + 24, whole / scale).ptr;
        if (decimals > 0) {
            *p++ = '.';
            std::uint64_t fraction = whole % scale;
            for (int k = decimals - 1; k >= 0; --k) {
                p[k] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            p += decimals;
        }
        return p;
    }
    const int written = std::snprintf(out, 64, "%.*f", decimals, static_cast<double>(v));
    return out + std::clamp(written, 0, 63);
}

}  // namespace

void AppendFixed(std::string& out, float v, int decimals) {
    char buffer[400];
    if (decimals >= 0 && decimals <= 8 && (std::fabs(v) < 1e9f || !std::isfinite(v))) {
        out.append(buffer, static_cast<std::size_t>(FormatFixed(buffer, v, decimals) - buffer));
        return;
    }
    const int written = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(v));
    out.append(buffer, static_cast<std::size_t>(std::clamp(written, 0, static_cast<int>(sizeof buffer) - 1)));
}

void WriteValueRows(std::FILE* file, std::int32_t n, const std::function<float(std::size_t)>& value) {
    // Bands of rows are formatted on several threads, then written in order.
    const std::size_t band = 32;
    const auto rows = static_cast<std::size_t>(n);
    const std::size_t bands = (rows + band - 1) / band;
    // Each band's room for values of up to "-0.1234\t" in one shared buffer, touched only where
    // written; a band with wider values goes on in a buffer of its own.
    const std::size_t room = band * (rows * 8 + 1) + 128;
    std::unique_ptr<char[]> shared(new char[std::max<std::size_t>(1, bands * room)]);
    PreferHugePages(shared.get(), bands * room);
    std::vector<std::string_view> text(bands);
    std::vector<std::vector<char>> wide(bands);
    ParallelFor(bands, [&](std::size_t b) {
        const std::size_t first = b * band, last = std::min(rows, first + band);
        char* out = shared.get() + b * room;
        std::size_t capacity = room, used = 0;
        auto ensure = [&](std::size_t need) {
            if (used + need <= capacity) return;
            std::vector<char> grown(std::max(capacity * 2, used + need));
            std::memcpy(grown.data(), out, used);
            wide[b] = std::move(grown);
            out = wide[b].data();
            capacity = wide[b].size();
        };
        for (std::size_t i = first; i < last; ++i) {
            for (std::size_t j = 0; j < rows; ++j) {
                ensure(66);
                float v = value(i * rows + j);
                if (v < -9900.0f) v = 0.0f;
                used = static_cast<std::size_t>(FormatFixed(out + used, v, 4) - out);
                out[used++] = '\t';
            }
            ensure(1);
            out[used++] = '\n';
        }
        text[b] = std::string_view(out, used);
    });
    for (const std::string_view t : text)
        if (std::fwrite(t.data(), 1, t.size(), file) != t.size()) throw std::runtime_error("cannot write the matrix file");
}

void WriteMatchMatrixFile(const std::filesystem::path& path, const MatchMatrix& matrix) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create the match matrix file");
    WriteValueRows(file.get(), matrix.n, [&](std::size_t c) { return matrix.value[c]; });
    if (matrix.withShift) {
        if (std::fputs("\n\n", file.get()) < 0) throw std::runtime_error("cannot write the match matrix file");
        WriteValueRows(file.get(), matrix.n,
                         [&](std::size_t c) { return static_cast<float>(matrix.shift[c]) * kProcessedStep; });
    }
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) throw std::runtime_error("cannot write the match matrix file");
}

}  // namespace trov::pattern
