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
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <vector>

#include "pattern/parallel_work.h"
#include "pattern/profile_helpers.h"
#include "pattern/similarity.h"
#include "pattern/stored_factor.h"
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

// Ranks are exact in the panel products while sums of products of doubled ranks stay below
// 2^53 (4 c^3); longer runs are compared pair by pair.
constexpr std::int32_t kLongestPanelRun = 100000;

struct Prepared {
    const MatchPattern* pattern = nullptr;
    bool valid = false;  // takes part in comparisons and has a series long enough
    float from = 0.0f, to = 0.0f;
    double scale = 1.0;  // the factor its x are stored with
    std::vector<std::int32_t> order;  // rank order of the whole series

    PatternSeries Series() const { return pattern->Series(); }
    bool Gapped() const { return !pattern->unmeasured.empty(); }
};

// ---- Tiles -----------------------------------------------------------------------------------
// Two patterns are compared over the common window of their ranges. When every pattern has a
// range of its own (files of a measured data set), that window differs from pair to pair, but a
// data set holds few distinct ones: ordered by range, neighbouring patterns meet a partner over
// the same window. The valid patterns are therefore put in order of range and cut into tiles of
// eight; the pairs of a row tile and a column tile are grouped by the runs they compare, and all
// pairs over the same runs are compared together through the panel products, each pattern's
// ranks and deviations formed once for each run.

struct Tiling {
    std::vector<std::int32_t> patterns;  // the valid patterns in order of range
    std::vector<std::int32_t> kinds;     // per place: equal where range, length and limits are
    std::size_t Tiles() const { return (patterns.size() + kLanes - 1) / kLanes; }
};

// The runs that pairs of a row tile and a column tile compare: the first point of each side's
// run and their common length.
struct RunPair {
    std::int32_t rowFirst = 0, columnFirst = 0, count = 0;
    auto operator<=>(const RunPair&) const = default;
};

// The pairs of a row tile and a column tile compared over one RunPair: bit r * 8 + l stands for
// row lane r with column lane l.
struct TileBlock {
    RunPair runs;
    std::int32_t row = 0, column = 0;
    std::uint64_t pairs = 0;
    std::int32_t rowPanel = -1, columnPanel = -1;  // the panels of its runs in their batch
};

// An unsigned number in the order of the single's value, for sorting by it.
std::uint32_t OrderedBits(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

Tiling TilePatterns(const std::vector<Prepared>& prepared) {
    // Start, end, length and limits; ties keep the patterns' own order.
    using Range = std::tuple<std::uint32_t, std::uint32_t, std::size_t, std::uint32_t, std::uint32_t, double>;
    std::vector<std::pair<Range, std::int32_t>> keys;
    for (std::size_t k = 0; k < prepared.size(); ++k) {
        const Prepared& p = prepared[k];
        if (!p.valid) continue;
        keys.push_back({{OrderedBits(p.pattern->start), OrderedBits(p.pattern->end), p.pattern->y.size(),
                         OrderedBits(p.from), OrderedBits(p.to), p.scale},
                        static_cast<std::int32_t>(k)});
    }
    std::sort(keys.begin(), keys.end());
    Tiling t;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const bool same = k > 0 && keys[k].first == keys[k - 1].first;
        t.patterns.push_back(keys[k].second);
        t.kinds.push_back(same ? t.kinds.back() : static_cast<std::int32_t>(k));
    }
    return t;
}

// Row lanes (bit r) and column lanes (bit l) that take part in a tile's pairs.
std::uint8_t RowLanes(std::uint64_t pairs) {
    std::uint8_t lanes = 0;
    for (std::size_t r = 0; r < kLanes; ++r)
        if ((pairs >> (r * kLanes)) & 0xFFu) lanes = static_cast<std::uint8_t>(lanes | 1u << r);
    return lanes;
}
std::uint8_t ColumnLanes(std::uint64_t pairs) {
    std::uint64_t lanes = 0;
    for (std::size_t r = 0; r < kLanes; ++r) lanes |= pairs >> (r * kLanes);
    return static_cast<std::uint8_t>(lanes & 0xFFu);
}

// One side's run of a tile in a panel: its first point and length, the lanes asked for, and the
// panel's first single in the store.
struct Panel {
    std::int32_t tile = 0;
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::uint8_t lanes = 0;
    std::size_t at = 0;
};

// A task takes a few row tiles and runs them against every column tile in turn, so that each
// column panel is fetched once for all of them.
constexpr std::size_t kRowTilesPerTask = 4;

// Blocks over one RunPair of a few row tiles, in order of row tile, then column tile.
struct PanelTask {
    const TileBlock* blocks = nullptr;
    std::size_t count = 0;
};

// RunPairs compared together: their panels formed in one pass over the threads, then their
// blocks in another.
struct PanelBatch {
    std::vector<Panel> panels;
    std::vector<PanelTask> tasks;
    std::size_t room = 0;  // singles of its panels, per measure
};

// Panels of a batch hold at most this many singles per measure, unless one RunPair's need more.
constexpr std::size_t kBatchRoom = std::size_t{1} << 22;

// The rank and deviation runs of a batch's panels, eight lanes interleaved point by point; lanes
// no pair asks for hold zeros. Made once for the largest batch and used for one after another.
struct PanelStore {
    std::size_t room = 0;
    std::unique_ptr<float[]> ranks, deviations;
    std::vector<double> ties, rankSquares, devSquares;  // per panel lane

    void Reserve(std::size_t size, bool withRanks, bool withDeviations) {
        if (size <= room) return;
        room = size;
        ranks.reset();
        deviations.reset();
        if (withRanks) {
            ranks.reset(new float[room]);
            PreferHugePages(ranks.get(), room * sizeof(float));
        }
        if (withDeviations) {
            deviations.reset(new float[room]);
            PreferHugePages(deviations.get(), room * sizeof(float));
        }
    }
    void Shape(std::size_t panels) {
        ties.assign(panels * kLanes, 0.0);
        rankSquares.assign(panels * kLanes, 0.0);
        devSquares.assign(panels * kLanes, 0.0);
    }
};

// The pattern's series at a finer factor (ReadAtFactor).
MatchPattern AtFinerScale(const MatchPattern& p, double scale, double target) {
    const SeriesAtFactor at =
        ReadAtFactor(p.y.data(), static_cast<std::int32_t>(p.y.size()), p.start, p.end, scale, target,
                     {p.unmeasured.data(), static_cast<std::int32_t>(p.unmeasured.size() / 2)});
    MatchPattern out;
    out.ignored = p.ignored;
    out.scale = static_cast<float>(target);
    out.start = at.start;
    out.end = at.end;
    out.unmeasured = at.unmeasured;
    out.y = at.y;
    return out;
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
            p.scale = StoredFactor(static_cast<double>(patterns[k].scale));
        }
        settings_ = settings;
        PrepareOwnPairs();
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
            const Tiling tiling = TilePatterns(prepared_);
            ParallelFor(prepared_.size(), [this](std::size_t k) {
                Prepared& p = prepared_[k];
                if (p.valid) p.order = RankOrder(p.pattern->y.data(), static_cast<std::int32_t>(p.pattern->y.size()));
            });
            for (std::int32_t s : shifts_) CompareAtShift(tiling, s);
            CompareOwnPairs();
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
        // Comparisons at one shift have found them already, as they went.
        if (compare_ && !search_) {
            m.slight = std::move(slight_);
        } else if (compare_ || useF_) {
            m.slight = SlightPairs();
            if (ownSlight_) m.slight.Merge(slight_);
        }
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

    // The common range of the pair (row, column) at shift s, before it is cut to the series.
    std::optional<CommonWindow> PairRange(std::int32_t row, std::int32_t column, std::int32_t s) const {
        const Prepared& a = prepared_[row];
        const Prepared& b = prepared_[column];
        RangeOptions options;
        options.shift = static_cast<float>(s);
        options.limits = true;
        options.from = a.from;
        options.to = a.to;
        return CommonRange(a.pattern->start, a.pattern->end, b.pattern->start, b.pattern->end, options);
    }

    // The compared runs of the pair (row, column) at shift s; none when too short, where slight
    // receives the points their common range held (-1 when it is empty).
    std::optional<CommonWindow> BlockWindow(std::int32_t row, std::int32_t column, std::int32_t s,
                                            std::int32_t& slight) const {
        slight = -1;
        // Patterns stored with other factors are compared on their own (CompareOwnPairs).
        if (Cross(row, column)) return std::nullopt;
        const auto common = PairRange(row, column, s);
        if (!common) {
            slight = 0;  // ranges apart: no point shared
            return std::nullopt;
        }
        auto window = FitWindow(*common, Length(row), Length(column));
        if (!window) slight = PointsInside(*common, Length(row), Length(column));
        return window;
    }

    std::int32_t Length(std::int32_t k) const { return static_cast<std::int32_t>(prepared_[k].pattern->y.size()); }

    // The pairs i < j whose ranges meet, but at no shift over enough points to be compared, with
    // the most points they held, where no comparison at one shift found them: a window of ranges
    // per pair and shift, rows over threads; a pair compared at its first shift costs one.
    SlightOverlaps SlightPairs() const {
        std::vector<SlightOverlaps> rows(prepared_.size());
        ParallelFor(prepared_.size(), [&](std::size_t row) {
            const auto i = static_cast<std::int32_t>(row);
            if (!prepared_[row].valid) return;
            for (std::int32_t j = i + 1; j < n_; ++j) {
                // Pairs compared on their own have found theirs.
                if (!prepared_[j].valid || Cross(i, j) || (compare_ && Gapped(i, j))) continue;
                std::int32_t most = -1;  // compared at some shift
                for (std::int32_t s : shifts_) {
                    const auto common = PairRange(i, j, s);
                    if (!common) {
                        most = std::max(most, 0);  // ranges apart: no point shared
                        continue;
                    }
                    if (FitWindow(*common, Length(i), Length(j))) {
                        most = -1;
                        break;
                    }
                    most = std::max(most, PointsInside(*common, Length(i), Length(j)));
                }
                if (most >= 0) rows[row].Add(i + 1, j + 1, most);
            }
        });
        SlightOverlaps all;
        for (const SlightOverlaps& r : rows) all.Merge(r);
        return all;
    }

    // Every pair at shift s: the tiles' blocks found, then all blocks over one RunPair compared
    // together.
    void CompareAtShift(const Tiling& tiling, std::int32_t s) {
        const std::size_t tiles = tiling.Tiles();
        std::vector<std::vector<TileBlock>> found(tiles);
        // Without a search, pairs that meet over too few points are counted as they are found.
        std::vector<SlightOverlaps> slight(search_ ? 0 : tiles);
        ParallelFor(
            tiles, [&](std::size_t row) { found[row] = FindBlocks(tiling, row, s, search_ ? nullptr : &slight[row]); },
            [this] { Poll(); });
        for (const SlightOverlaps& tile : slight) slight_.Merge(tile);
        std::vector<TileBlock> blocks;
        std::size_t total = 0;
        for (const auto& f : found) total += f.size();
        blocks.reserve(total);
        for (auto& f : found) {
            blocks.insert(blocks.end(), f.begin(), f.end());
            std::vector<TileBlock>().swap(f);
        }
        std::sort(blocks.begin(), blocks.end(), [](const TileBlock& a, const TileBlock& b) {
            return std::tie(a.runs, a.row, a.column) < std::tie(b.runs, b.row, b.column);
        });
        // The RunPairs' panels are planned first and gathered into batches, so that the panel
        // store is made once, as large as the largest batch. Runs shared by too few pairs to be
        // worth their panels are compared pair by pair, all in one pass at the end.
        std::vector<PanelBatch> batches(1);
        std::vector<const TileBlock*> single;
        std::size_t room = 0;
        for (std::size_t first = 0; first < blocks.size();) {
            std::size_t last = first + 1;
            while (last < blocks.size() && blocks[last].runs == blocks[first].runs) ++last;
            if (!PlanPanels(tiling, blocks.data() + first, last - first, batches))
                for (std::size_t k = first; k < last; ++k) single.push_back(&blocks[k]);
            room = std::max(room, batches.back().room);
            first = last;
        }
        store_.Reserve(room, needRank_, needPearson_);
        for (const PanelBatch& batch : batches) CompareBatch(tiling, batch, s);
        ParallelFor(
            single.size(),
            [&](std::size_t k) {
                const TileBlock& block = *single[k];
                ForEachPair(tiling, block, [&](std::int32_t i, std::int32_t j, bool rowFirst) {
                    CommonWindow w;
                    w.first1 = rowFirst ? block.runs.rowFirst : block.runs.columnFirst;
                    w.first2 = rowFirst ? block.runs.columnFirst : block.runs.rowFirst;
                    w.count = block.runs.count;
                    const auto [rs, r] = PairByWindow(i, j, w);
                    Record(i, j, s, rs, r);
                });
                Done(std::popcount(block.pairs));
            },
            [this] { Poll(); });
    }

    // fn(i, j, rowFirst) for every pair of the block, i <= j; rowFirst when i is the row lane's.
    template <class Fn> static void ForEachPair(const Tiling& t, const TileBlock& block, Fn&& fn) {
        for (std::uint64_t bits = block.pairs; bits != 0; bits &= bits - 1) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
            const std::int32_t p = t.patterns[static_cast<std::size_t>(block.row) * kLanes + bit / kLanes];
            const std::int32_t q = t.patterns[static_cast<std::size_t>(block.column) * kLanes + bit % kLanes];
            if (p <= q) fn(p, q, true);
            else fn(q, p, false);
        }
    }

    // The blocks of a row tile against every column tile from its own on, each pair once. A
    // pair is compared as (i, j), i <= j, over the window its ranges give it; pairs without one
    // are done and keep their 0, those whose ranges met over too few points counted in slight
    // when given.
    std::vector<TileBlock> FindBlocks(const Tiling& t, std::size_t row, std::int32_t s, SlightOverlaps* slight) {
        std::vector<TileBlock> out;
        const std::size_t places = t.patterns.size();
        std::int64_t none = 0;
        // Pairs of the same kinds of pattern have the same window: the last one is kept.
        std::int32_t lastI = -1, lastJ = -1;
        std::optional<CommonWindow> window;
        std::int32_t shared = -1;
        for (std::size_t column = row; column < t.Tiles(); ++column) {
            const std::size_t first = out.size();
            for (std::size_t r = 0; r < kLanes && row * kLanes + r < places; ++r) {
                const std::size_t pr = row * kLanes + r;
                for (std::size_t l = column == row ? r : 0; l < kLanes && column * kLanes + l < places; ++l) {
                    const std::size_t pc = column * kLanes + l;
                    const std::int32_t p = t.patterns[pr], q = t.patterns[pc];
                    // Compared on their own (CompareOwnPairs).
                    if (Gapped(p, q)) {
                        ++none;
                        continue;
                    }
                    const bool rowFirst = p <= q;
                    const std::int32_t kindI = t.kinds[rowFirst ? pr : pc], kindJ = t.kinds[rowFirst ? pc : pr];
                    if (kindI != lastI || kindJ != lastJ) {
                        window = rowFirst ? BlockWindow(p, q, s, shared) : BlockWindow(q, p, s, shared);
                        lastI = kindI;
                        lastJ = kindJ;
                    }
                    if (!window) {
                        if (shared >= 0 && slight && p != q)
                            slight->Add(std::min(p, q) + 1, std::max(p, q) + 1, shared);
                        ++none;
                        continue;
                    }
                    const RunPair runs = rowFirst ? RunPair{window->first1, window->first2, window->count}
                                                  : RunPair{window->first2, window->first1, window->count};
                    auto block = std::find_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                              [&](const TileBlock& b) { return b.runs == runs; });
                    if (block == out.end()) {
                        out.push_back({runs, static_cast<std::int32_t>(row), static_cast<std::int32_t>(column), 0});
                        block = out.end() - 1;
                    }
                    block->pairs |= std::uint64_t{1} << (r * kLanes + l);
                }
            }
        }
        Done(none);
        return out;
    }

    // Spearman and Pearson of one pair over its window, ranks taken from the whole-series orders;
    // the same values as SpearmanMatch.
    std::pair<float, float> PairByWindow(std::int32_t i, std::int32_t j, const CommonWindow& w) const {
        const Prepared& a = prepared_[i];
        const Prepared& b = prepared_[j];
        const float* ya = a.pattern->y.data();
        const float* yb = b.pattern->y.data();
        float rs = 0.0f, r = 0.0f;
        if (needPearson_) r = PearsonCorrelation(ya + w.first1, yb + w.first2, w.count);
        if (needRank_) {
            thread_local std::vector<double> ra, rb;
            ra.resize(static_cast<std::size_t>(w.count));
            rb.resize(static_cast<std::size_t>(w.count));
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

    // The panels that the blocks over one RunPair need, added to the last batch (a new one when
    // it is full): for every tile taking part its row-side and column-side run (one run when both
    // sides start at the same point), with the lanes asked for. False, and nothing added, when
    // pair-by-pair comparison costs less (few pairs for the panels they would need, or runs too
    // long for exact rank products).
    bool PlanPanels(const Tiling& t, TileBlock* blocks, std::size_t count, std::vector<PanelBatch>& batches) {
        const RunPair runs = blocks[0].runs;
        if (runs.count > kLongestPanelRun) return false;
        const bool shared = runs.rowFirst == runs.columnFirst;
        const std::size_t tiles = t.Tiles();
        rowLanes_.assign(tiles, 0);
        columnLanes_.assign(shared ? 0 : tiles, 0);
        std::vector<std::uint8_t>& columnLanes = shared ? rowLanes_ : columnLanes_;
        std::int64_t pairs = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const TileBlock& b = blocks[k];
            rowLanes_[static_cast<std::size_t>(b.row)] |= RowLanes(b.pairs);
            columnLanes[static_cast<std::size_t>(b.column)] |= ColumnLanes(b.pairs);
            pairs += std::popcount(b.pairs);
        }
        std::int64_t formed = 0, panels = 0;
        for (std::size_t tile = 0; tile < tiles; ++tile) {
            formed += std::popcount(rowLanes_[tile]) + (shared ? 0 : std::popcount(columnLanes_[tile]));
            panels += (rowLanes_[tile] ? 1 : 0) + (!shared && columnLanes_[tile] ? 1 : 0);
        }
        // A panel block costs about what two pairs compared one by one do, a run formed for a
        // panel about a third of a pair.
        if (2 * static_cast<std::int64_t>(count) + formed > 3 * pairs) return false;

        const std::size_t size = kLanes * static_cast<std::size_t>(runs.count);
        const std::size_t need = static_cast<std::size_t>(panels) * size;
        if (batches.back().room > 0 && batches.back().room + need > kBatchRoom) batches.emplace_back();
        PanelBatch& batch = batches.back();
        rowPanel_.assign(tiles, -1);
        columnPanel_.assign(shared ? 0 : tiles, -1);
        const auto add = [&](std::size_t tile, std::int32_t first, std::uint8_t lanes) {
            batch.panels.push_back({static_cast<std::int32_t>(tile), first, runs.count, lanes, batch.room});
            batch.room += size;
            return static_cast<std::int32_t>(batch.panels.size() - 1);
        };
        for (std::size_t tile = 0; tile < tiles; ++tile) {
            if (rowLanes_[tile]) rowPanel_[tile] = add(tile, runs.rowFirst, rowLanes_[tile]);
            if (!shared && columnLanes_[tile])
                columnPanel_[tile] = add(tile, runs.columnFirst, columnLanes_[tile]);
        }
        const std::vector<std::int32_t>& columnPanel = shared ? rowPanel_ : columnPanel_;
        std::size_t rowTiles = 0;
        for (std::size_t k = 0; k < count; ++k) {
            TileBlock& b = blocks[k];
            b.rowPanel = rowPanel_[static_cast<std::size_t>(b.row)];
            b.columnPanel = columnPanel[static_cast<std::size_t>(b.column)];
            if (k > 0 && b.row == blocks[k - 1].row) {
                ++batch.tasks.back().count;
                continue;
            }
            if (rowTiles++ % kRowTilesPerTask == 0) batch.tasks.push_back({&b, 0});
            ++batch.tasks.back().count;
        }
        return true;
    }

    // A batch through the panel products: its panels formed, then its blocks.
    void CompareBatch(const Tiling& t, const PanelBatch& batch, std::int32_t s) {
        if (batch.tasks.empty()) return;
        store_.Shape(batch.panels.size());
        ParallelFor(batch.panels.size(), [&](std::size_t k) { FillPanel(t, batch.panels[k], k); });
        ParallelFor(
            batch.tasks.size(),
            [&, s](std::size_t k) {
                const PanelTask& task = batch.tasks[k];
                // Each row tile's next block and the end of its blocks, in order of column tile.
                std::size_t next[kRowTilesPerTask], end[kRowTilesPerTask], rows = 0;
                for (std::size_t b = 0; b < task.count; ++b)
                    if (b == 0 || task.blocks[b].row != task.blocks[b - 1].row) {
                        if (rows > 0) end[rows - 1] = b;
                        next[rows++] = b;
                    }
                end[rows - 1] = task.count;
                double products[kLanes * kLanes];
                double deviations[kLanes * kLanes];
                std::int64_t done = 0;
                for (;;) {
                    // The block of the lowest column tile still to do.
                    std::size_t pick = rows;
                    for (std::size_t r = 0; r < rows; ++r)
                        if (next[r] < end[r] &&
                            (pick == rows || task.blocks[next[r]].column < task.blocks[next[pick]].column))
                            pick = r;
                    if (pick == rows) break;
                    const TileBlock& b = task.blocks[next[pick]++];
                    const Panel& pa = batch.panels[static_cast<std::size_t>(b.rowPanel)];
                    const Panel& pb = batch.panels[static_cast<std::size_t>(b.columnPanel)];
                    const std::int32_t points = b.runs.count;
                    const float* ranks = store_.ranks.get();
                    const float* deviationRuns = store_.deviations.get();
                    if (needRank_) PanelProducts(ranks + pa.at, ranks + pb.at, points, products);
                    if (needPearson_) PanelProducts(deviationRuns + pa.at, deviationRuns + pb.at, points, deviations);
                    FinishTile(t, b, static_cast<std::size_t>(b.rowPanel), static_cast<std::size_t>(b.columnPanel),
                               points, s, products, deviations);
                    done += std::popcount(b.pairs);
                }
                Done(done);
            },
            [this] { Poll(); });
    }

    // The runs of a tile's lanes from the panel's first point on, as panel k of the batch.
    void FillPanel(const Tiling& t, const Panel& panel, std::size_t k) {
        const std::int32_t count = panel.count, first = panel.first;
        const auto tile = static_cast<std::size_t>(panel.tile);
        thread_local std::vector<double> run;
        run.resize(static_cast<std::size_t>(count));
        float* rankPanel = needRank_ ? store_.ranks.get() + panel.at : nullptr;
        float* deviationPanel = needPearson_ ? store_.deviations.get() + panel.at : nullptr;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::size_t place = tile * kLanes + lane;
            const std::size_t at = k * kLanes + lane;
            if (!(panel.lanes >> lane & 1u) || place >= t.patterns.size()) {
                // Lanes no pair asks for: zeros keep them harmless.
                for (std::int32_t i = 0; i < count; ++i) {
                    const std::size_t slot = kLanes * static_cast<std::size_t>(i) + lane;
                    if (rankPanel) rankPanel[slot] = 0.0f;
                    if (deviationPanel) deviationPanel[slot] = 0.0f;
                }
                continue;
            }
            const Prepared& pattern = prepared_[t.patterns[place]];
            const float* y = pattern.pattern->y.data();
            if (rankPanel) {
                store_.ties[at] = WindowRanks(pattern.order, y, first, count, run.data());
                double squares = 0.0;
                for (std::int32_t i = 0; i < count; ++i) {
                    squares += run[i] * run[i];
                    // Doubled ranks: whole numbers far below 2^24, exact as singles.
                    rankPanel[kLanes * static_cast<std::size_t>(i) + lane] = static_cast<float>(run[i]);
                }
                store_.rankSquares[at] = squares;
            }
            if (deviationPanel) {
                // Each deviation is a single widened (PearsonDeviations), so exact as one.
                store_.devSquares[at] = PearsonDeviations(y + first, count, run.data());
                for (std::int32_t i = 0; i < count; ++i)
                    deviationPanel[kLanes * static_cast<std::size_t>(i) + lane] = static_cast<float>(run[i]);
            }
        }
    }

    // Spearman and Pearson of the block's pairs from the products of its row panel pa and
    // column panel pb, each pair's sums taken in its own order (i, j).
    void FinishTile(const Tiling& t, const TileBlock& block, std::size_t pa, std::size_t pb, double c, std::int32_t s,
                    const double* products, const double* deviations) {
        for (std::uint64_t bits = block.pairs; bits != 0; bits &= bits - 1) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
            const std::size_t r = bit / kLanes, l = bit % kLanes;
            const std::int32_t p = t.patterns[static_cast<std::size_t>(block.row) * kLanes + r];
            const std::int32_t q = t.patterns[static_cast<std::size_t>(block.column) * kLanes + l];
            const bool rowFirst = p <= q;
            const std::size_t a = rowFirst ? pa * kLanes + r : pb * kLanes + l;  // lane of i
            const std::size_t b = rowFirst ? pb * kLanes + l : pa * kLanes + r;  // lane of j
            float rs = 0.0f, pr = 0.0f;
            if (needRank_) {
                const double d4 = store_.rankSquares[a] + store_.rankSquares[b] - 2.0 * products[bit];
                rs = static_cast<float>(SpearmanFromSums(c, d4 / 4.0, store_.ties[a], store_.ties[b]));
            }
            if (needPearson_) pr = PearsonFromSums(deviations[bit], store_.devSquares[a], store_.devSquares[b]);
            Record(rowFirst ? p : q, rowFirst ? q : p, s, rs, pr);
        }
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
            if (useF_ == 1) {
                if (Cross(i, j)) {
                    const double scale = std::max(a.scale, b.scale);
                    d = FullProfileDistance(SeriesAt(i, scale), SeriesAt(j, scale), static_cast<float>(s),
                                            LimitAt(i, scale, settings_.from), LimitAt(i, scale, settings_.to));
                } else {
                    d = FullProfileDistance(a.Series(), b.Series(), static_cast<float>(s), a.from, a.to);
                }
            }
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
        if (Cross(i, n_ - 1)) {
            const double scale = std::max(a.scale, b.scale);
            m.lastPearson = SpearmanMatch(SeriesAt(i, scale), SeriesAt(n_ - 1, scale), SpearmanVariant::Range, s,
                                          LimitAt(i, scale, settings_.from), LimitAt(i, scale, settings_.to))
                                .pearson;
            return;
        }
        m.lastPearson = SpearmanMatch(a.Series(), b.Series(), SpearmanVariant::Range, s, a.from, a.to).pearson;
    }

    // ---- Patterns stored with other factors ----------------------------------------------------
    // A data set's patterns each store their x with the factor their own data needs ("Scale
    // Factor": 1, 0.1, 0.01). A pair of two factors is compared at the finer one: the other's
    // series is read onto that grid, so that what two patterns score depends on them alone.

    bool Cross(std::int32_t i, std::int32_t j) const { return mixed_ && prepared_[i].scale != prepared_[j].scale; }
    // Whether either pattern of the pair has points made up across a gap.
    bool Gapped(std::int32_t i, std::int32_t j) const { return prepared_[i].Gapped() || prepared_[j].Gapped(); }

    // The pattern's series at the factor given (its own, or a finer one made for its cross pairs).
    const MatchPattern& PatternAt(std::int32_t k, double scale) const {
        if (prepared_[k].scale == scale) return *prepared_[k].pattern;
        return finer_.at({k, scale});
    }
    PatternSeries SeriesAt(std::int32_t k, double scale) const { return PatternAt(k, scale).Series(); }
    // A limit of the comparisons in x units at that factor, as the pattern's own limits are.
    float LimitAt(std::int32_t k, double scale, float limit) const {
        return prepared_[k].pattern->scale > 0.0f ? static_cast<float>(limit * scale) : limit;
    }

    // What the pairs compared on their own need: whether the set mixes factors, with each
    // pattern's series at the finer factors, and which patterns have unmeasured ranges.
    void PrepareOwnPairs() {
        std::vector<double> scales;
        for (std::int32_t k = 0; k < n_; ++k) {
            const Prepared& p = prepared_[k];
            if (!p.valid) continue;
            if (std::find(scales.begin(), scales.end(), p.scale) == scales.end()) scales.push_back(p.scale);
            if (p.Gapped()) gapped_.push_back(k);
        }
        mixed_ = scales.size() > 1;
        if (!mixed_) return;
        for (std::int32_t i = 0; i < n_; ++i) {
            if (!prepared_[i].valid) continue;
            // Its series at each finer factor the set holds.
            for (double scale : scales)
                if (scale > prepared_[i].scale)
                    finer_.emplace(std::make_pair(i, scale), AtFinerScale(*prepared_[i].pattern, prepared_[i].scale, scale));
        }
    }

    // Every pair compared on its own (of two factors, or where either has unmeasured ranges), row
    // by row, i <= j.
    void CompareOwnPairs() {
        if (!mixed_ && gapped_.empty()) return;
        std::vector<SlightOverlaps> slight(prepared_.size());
        ParallelFor(
            prepared_.size(),
            [&](std::size_t row) {
                const auto i = static_cast<std::int32_t>(row);
                if (!prepared_[row].valid) return;
                const auto pair = [&](std::int32_t j) {
                    if (prepared_[j].valid && (Cross(i, j) || Gapped(i, j))) CompareOwnPair(i, j, slight[row]);
                };
                if (mixed_ || prepared_[row].Gapped()) {
                    for (std::int32_t j = i; j < n_; ++j) pair(j);
                } else {
                    for (std::int32_t j : gapped_)
                        if (j >= i) pair(j);
                }
            },
            [this] { Poll(); });
        for (const SlightOverlaps& pairs : slight) slight_.Merge(pairs);
        ownSlight_ = true;
    }

    // The pair at every shift, over the common range of their series at the finer factor, at the
    // points measured in both; slight receives it when that held too few points at every shift.
    void CompareOwnPair(std::int32_t i, std::int32_t j, SlightOverlaps& slight) {
        const double scale = std::max(prepared_[i].scale, prepared_[j].scale);
        const MatchPattern& a = PatternAt(i, scale);
        const MatchPattern& b = PatternAt(j, scale);
        const auto na = static_cast<std::int32_t>(a.y.size()), nb = static_cast<std::int32_t>(b.y.size());
        std::int32_t most = -1;
        bool compared = false;
        thread_local std::vector<float> measuredA, measuredB;
        for (std::int32_t s : shifts_) {
            RangeOptions options;
            options.shift = static_cast<float>(s);
            options.limits = true;
            options.from = LimitAt(i, scale, settings_.from);
            options.to = LimitAt(i, scale, settings_.to);
            const auto common = CommonRange(a.start, a.end, b.start, b.end, options);
            if (!common) {
                most = std::max(most, 0);  // ranges apart: no point shared
                continue;
            }
            const auto window = FitWindow(*common, na, nb);
            if (!window) {
                most = std::max(most, PointsInside(*common, na, nb));
                continue;
            }
            const float* ya = a.y.data() + window->first1;
            const float* yb = b.y.data() + window->first2;
            std::int32_t c = window->count;
            if (JointlyMeasuredRuns(a.Series(), b.Series(), *window, measuredA, measuredB)) {
                c = static_cast<std::int32_t>(measuredA.size());
                if (c < kMinComparedPoints) {
                    most = std::max(most, c);
                    continue;
                }
                ya = measuredA.data();
                yb = measuredB.data();
            }
            compared = true;
            const float rs = needRank_ ? SpearmanCorrelation(ya, yb, c) : 0.0f;
            const float r = needPearson_ ? PearsonCorrelation(ya, yb, c) : 0.0f;
            Record(i, j, s, rs, r);
        }
        if (!compared && most >= 0 && i != j) slight.Add(i + 1, j + 1, most);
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
    SlightOverlaps slight_;       // found by the comparisons without a search
    std::vector<float> pearson_;  // per pair, when Pearson's r counts
    PanelStore store_;
    std::vector<std::uint8_t> rowLanes_, columnLanes_;  // per tile, of the RunPair planned
    std::vector<std::int32_t> rowPanel_, columnPanel_;  // per tile, its panel in the batch or -1
    std::atomic<std::int64_t> done_{0};
    FullProfileSettings settings_;
    bool mixed_ = false;  // the valid patterns store their x with more than one factor
    std::vector<std::int32_t> gapped_;  // the valid patterns with unmeasured ranges
    std::map<std::pair<std::int32_t, double>, MatchPattern> finer_;
    bool ownSlight_ = false;
    std::int64_t total_ = 0;
    std::int32_t reported_ = 0;
};

}  // namespace

MatchPattern MatchPatternFrom(PatternRecord& record) {
    MatchPattern p;
    const PatternSeries s = ComparisonSeries(record, kRangeMinPoints);
    if (s.y) p.y.assign(s.y, s.y + s.count);
    if (s.unmeasured.Any()) p.unmeasured.assign(s.unmeasured.pairs, s.unmeasured.pairs + 2 * s.unmeasured.count);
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
