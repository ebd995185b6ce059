/*
 * Compares every pattern of one data set with every other and writes the weighted sum of the
 * chosen tests as the set's correlation matrix. matchAllPatterns gathers the settings into a plan,
 * opens the archive and passes both to ComputeMatchAllMatrix, with hooks that drive the run
 * window. The peak tests fill the matrix first; the pattern library then writes its profile tests
 * to a temporary file, whose numbers are added on top. The matrix is written out only after its
 * first cell has proved to be exactly 1. The remaining functions choose the tests and range of a
 * set and word the log and fault texts.
 */
#include "app/runs/dataset_match_all.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/pattern.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/matching/match_all.h"
#include "app/matching/matching_options.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/runs/setup_tables.h"
#include "pattern/parallel_work.h"
#include "pattern/similarity.h"
#include "pattern/similarity_exports.h"
#include "platform/huge_pages.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The library writes the first file, which takes the second name once its numbers are added; the
// third gets the finished sum of all tests.
constexpr const char* kTemporaryMatrix = "TROVtemp001.tmp";
constexpr const char* kOffsetMatrix = "correlations_offsets.txt";
constexpr const char* kCorrelationMatrix = "correlations.txt";

bool Begins(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }
void BothLogs(const std::string& text) { WriteReportLine(true, true, text, false, 0); }

// The library's matrix file in the set's folder, gone when the stage ends whatever happened.
class TemporaryMatrix {
public:
    // Removing at the start as well keeps a file left by an earlier run from being read as the
    // result of this one.
    explicit TemporaryMatrix(fs::path path) : path_(std::move(path)) { Remove(); }
    ~TemporaryMatrix() { Remove(); }
    TemporaryMatrix(const TemporaryMatrix&) = delete;
    TemporaryMatrix& operator=(const TemporaryMatrix&) = delete;
    const fs::path& path() const { return path_; }
    // The error code keeps this from throwing on a file system error, which matters in the
    // destructor. A file already gone, as after MoveFile, is no error.
    void Remove() const {
        std::error_code ec;
        fs::remove(path_, ec);
    }

private:
    fs::path path_;
};

// The comma separates numbers and is no decimal sign: "0,5" reads as 0 and 5.
bool MatrixSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// Adds the text's first n x n numbers, row by row, to the matrix. A text that ends early or
// holds something else adds what comes before.
void AddMatrixText(std::string_view text, std::vector<float>& matrix) {
    std::size_t pos = 0;
    for (float& cell : matrix) {
        while (pos < text.size() && MatrixSeparator(text[pos])) ++pos;
        if (pos >= text.size()) return;
        float v = 0.0f;
        const char* first = text.data() + pos;
        const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
        // Besides text that is no number, a value outside the range of a float ends the reading
        // here; the cells from this one on keep what they held.
        if (ec != std::errc()) return;
        pos = static_cast<std::size_t>(end - text.data());
        cell += v;
    }
}

// The numbers of one line when it holds exactly `count` of them and nothing else.
bool ReadMatrixLine(const char* first, const char* last, std::size_t count, float* out) {
    // With a count of 3, "1 2 3" and a trailing CR is accepted, "1 2" fails at the end of the line
    // and "1 2 3 4" fails at the fourth number. A false result can leave out partly filled, so the
    // caller passes a scratch row and not the matrix itself.
    std::size_t read = 0;
    for (;;) {
        while (first < last && MatrixSeparator(*first)) ++first;
        if (first >= last) return read == count;
        // Tested before the next number is read, as that would be stored past the end of out.
        if (read == count) return false;
        const auto [end, ec] = std::from_chars(first, last, out[read]);
        if (ec != std::errc()) return false;
        ++read;
        first = end;
    }
}

// A whole file's bytes, mapped read-only: the library's matrix file is tens of megabytes, and
// a copy of it would only be read once.
class FileBytes {
public:
    explicit FileBytes(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        // A mapping of length 0 is refused by mmap, so an empty file skips this block and ends as
        // ok with empty text.
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            size_ = static_cast<std::size_t>(st.st_size);
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                mapped_ = static_cast<const char*>(p);
            } else {
                // Not mappable: read it as a stream.
                std::ifstream in(file, std::ios::binary);
                copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                size_ = copy_.size();
            }
        }
        ::close(fd);
        // Set for every file that could be opened. The mapping outlives the closed descriptor and
        // lasts until the destructor.
        ok_ = true;
    }
    ~FileBytes() {
        if (mapped_) ::munmap(const_cast<char*>(mapped_), size_);
    }
    // A copy would unmap the same bytes a second time.
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    bool ok() const { return ok_; }
    // The view points into this object's mapping or copy, so it must not be used after the object
    // is gone.
    std::string_view text() const { return mapped_ ? std::string_view(mapped_, size_) : std::string_view(copy_); }

private:
    const char* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::string copy_;
    bool ok_ = false;
};

// AddMatrixText of the file. The library's file holds a row a line: then the lines are read on
// several threads and each row added as it is read, which adds the same numbers; any other
// layout is read again as one stream from the matrix as it was.
void AddMatrixFile(const fs::path& file, std::vector<float>& matrix, std::int32_t n, std::int32_t threads) {
    const FileBytes bytes(file);
    if (!bytes.ok()) return;
    const std::string_view text = bytes.text();
    const auto rows = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    lines.reserve(rows);
    // Finds the spans of the first n lines without their LF; a CR left at the end counts as a
    // separator later. For n = 2, "1 0\n0 1" gives (0, 3) and (4, 7), the last line ending with
    // the text.
    for (std::size_t pos = 0; lines.size() < rows && pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(pos, end);
        pos = end + 1;
    }
    // With fewer than n lines the file cannot hold a row a line, and the stream reading at the end
    // does the work.
    if (lines.size() == rows && matrix.size() == rows * rows) {
        // Zero cells (no peak tests) come back by a fill; others from a copy.
        const bool zero =
            std::all_of(matrix.begin(), matrix.end(), [](float v) { return std::bit_cast<std::uint32_t>(v) == 0; });
        // The zero test compares bits, so a matrix with a -0.0 in it is copied too, and the fill
        // restores exactly what was there.
        std::vector<float> before;
        if (!zero) before = matrix;
        std::atomic<bool> regular{true};
        ParallelRows(
            n, threads,
            [&](std::int32_t r) {
                // One buffer per thread, kept between rows and calls; the resize fits it to the
                // present n.
                thread_local std::vector<float> row;
                row.resize(rows);
                const auto [first, last] = lines[static_cast<std::size_t>(r)];
                // A late view of the flag does no harm: the row added meanwhile is undone with the
                // others below.
                if (!regular.load(std::memory_order_relaxed)) return;
                if (!ReadMatrixLine(text.data() + first, text.data() + last, rows, row.data())) {
                    regular.store(false);
                    return;
                }
                // Each task adds to its own row only, so the threads need no lock on the matrix.
                float* cells = matrix.data() + static_cast<std::size_t>(r) * rows;
                for (std::size_t c = 0; c < rows; ++c) cells[c] += row[c];
            },
            {});
        if (regular.load()) return;
        // Some rows may have been added before an irregular line turned up. Without going back to
        // the earlier state, the stream reading would count them twice.
        if (zero) std::fill(matrix.begin(), matrix.end(), 0.0f);
        else matrix = std::move(before);
    }
    AddMatrixText(text, matrix);
}

// The rename overwrites the error code of the removal, so the result speaks of the rename alone; a
// target that did not exist is no failure.
bool MoveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove(to, ec);
    fs::rename(from, to, ec);
    return !ec;
}

std::string Text(float v) { return SingleText(v, '.'); }

}  // namespace

// The beginning of the type name chooses the group of settings, with regard to case: "Raman 2"
// takes the _Raman values. The index of a test means the same in both arrays and throughout these
// functions: 0 Spearman, 1 parametric, 2 Kol-Smir, 3 ParaPeaks, 4 full-profile distance.
ComparisonTests ComparisonTestsFor(const std::string& type, const Settings& s) {
    if (Begins(type, "Powder"))
        return {{s.ZTma1, s.ZTma2, s.ZTma3, s.ZTma4, s.ZTma5}, {s.ZTw1, s.ZTw2, s.ZTw3, s.ZTw4, s.ZTw5}};
    if (Begins(type, "Raman"))
        return {{s.ZTma1_Raman, s.ZTma2_Raman, s.ZTma3_Raman, s.ZTma4_Raman, s.ZTma5_Raman},
                {s.ZTw1_Raman, s.ZTw2_Raman, s.ZTw3_Raman, s.ZTw4_Raman, s.ZTw5_Raman}};
    if (Begins(type, "DSC"))
        return {{s.ZTma1_DSC, s.ZTma2_DSC, s.ZTma3_DSC, s.ZTma4_DSC, s.ZTma5_DSC},
                {s.ZTw1_DSC, s.ZTw2_DSC, s.ZTw3_DSC, s.ZTw4_DSC, s.ZTw5_DSC}};
    return {{s.ZTma1_Other, s.ZTma2_Other, s.ZTma3_Other, s.ZTma4_Other, s.ZTma5_Other},
            {s.ZTw1_Other, s.ZTw2_Other, s.ZTw3_Other, s.ZTw4_Other, s.ZTw5_Other}};
}

std::string MatchAllUsedText(const ComparisonTests& tests, char separator) {
    static const char* const names[5] = {"Spearman test, with weight ", "Parametric test, with weight ",
                                         "Kol-Smir test, with weight ", "ParaPeaks test, with weight ",
                                         "Full profile distance calculation test, with weight "};
    std::string used = "Match all performed using: \r\n";
    for (std::size_t t = 0; t < 5; ++t)
        if (tests.use[t] == 1) used += names[t] + SingleText(tests.weight[t], separator) + "\r\n";
    return used;
}

ProfileRange ProfileRangeOfSet(std::int16_t setIndex) {
    ProfileRange range;
    // An index outside the table, like a flag that is not exactly 1, gives the default range with
    // limited not set here.
    if (setIndex < 0 || setIndex >= kSetupTableDatasets) return range;
    const RangeSetting& r = SetupTables().DatasetMatchRange[static_cast<std::size_t>(setIndex)];
    if (r.flag == 1.0f) {
        range.limited = true;
        range.from = r.start;
        range.to = r.end;
    }
    return range;
}

std::string SlightOverlapText(const pattern::SlightOverlaps& slight,
                              const std::function<std::string(std::int32_t)>& name) {
    // The empty text tells the caller that there is nothing to log.
    if (slight.pairs == 0) return {};
    std::string text = "Pairs of patterns that overlapped too little to be compared (fewer than " +
                       std::to_string(pattern::kMinComparedPoints) + " common points; similarity 0):\r\n";
    for (const pattern::SlightOverlap& p : slight.named)
        text += "  " + name(p.first) + " and " + name(p.second) + ": " + std::to_string(p.points) +
                (p.points == 1 ? " common point\r\n" : " common points\r\n");
    // The count covers all pairs while the named list may be shorter: 12 pairs with 10 named end
    // in "and 2 more".
    const std::int64_t more = slight.pairs - static_cast<std::int64_t>(slight.named.size());
    if (more > 0) text += "  and " + std::to_string(more) + " more\r\n";
    return text;
}

// Gives an empty text when the tests can run, otherwise the first fault found: a full-profile
// distance together with offsets, then no test at all, then weights that do not sum to 1. The
// offsets come first because that combination fails whatever the weights are.
std::string ComparisonTestsFault(const ComparisonTests& tests, const std::string& type, bool offsets) {
    static const char* const names[5] = {"Spearman", "Parametric", "Kol-Smir", "ParaPeaks", "Full profile distance"};
    // These beginnings must stay in step with ComparisonTestsFor, or the message would name
    // settings that were not the ones read.
    const std::string suffix = Begins(type, "Powder") ? ""
                               : Begins(type, "Raman") ? "_Raman"
                               : Begins(type, "DSC")   ? "_DSC"
                                                       : "_Other";
    const std::string section = suffix.empty() ? "[Advanced]" : "[Multi]";
    // Tests count from 0 here and from 1 in the settings: index 4 with "ZTma" gives "ZTma5", or
    // "ZTma5_Raman" for Raman data.
    const auto key = [&suffix](const char* stem, std::size_t t) { return stem + std::to_string(t + 1) + suffix; };
    // The options' Matching... shows the first four tests of powder data only.
    const std::string where = "in the " + section + " section of \"trov.ini\" (ZTma1" + suffix + " to ZTma5" + suffix +
                              " switch the tests on with 1, ZTw1" + suffix + " to ZTw5" + suffix +
                              " are their weights)" +
                              (suffix.empty() && tests.use[4] != 1 ? ", or in the options' Matching..." : "");
    if (offsets && tests.use[4] == 1)
        return "the full-profile distance (" + key("ZTma", 4) +
               "=1) is not computed where the x-axis offsets are fitted, as the data set's x-shift calculation asks."
               "\r\nSwitch the full-profile distance off " + where +
               ", or the set's x-shift calculation (\"Allow x-shift calculation for datasets\"), and run again.";
    // Summing in double and rounding once forgives the error of the single weights: 0.6 and 0.4
    // add up to about 1.00000003, which as a single is exactly 1.
    double sum = 0.0;
    std::string listed;
    for (std::size_t t = 0; t < 5; ++t) {
        if (tests.use[t] != 1) continue;
        sum += static_cast<double>(tests.weight[t]);
        const float w = tests.weight[t];
        listed += (listed.empty() ? "" : ", ") + std::string(names[t]) + " " +
                  (std::isfinite(w) ? Text(w) : std::string("no number")) + " (" + key("ZTw", t) + ")";
    }
    if (listed.empty())
        return "no comparison test is switched on.\r\nSwitch on one or more " + where + ", and run again.";
    // As the options' check: the sum taken in double, then as a single.
    if (static_cast<float>(sum) == 1.0f) return {};
    // A weight that is infinite or not a number ends here too, since such a sum never equals 1.
    const std::string total = std::isfinite(sum) ? "sum to " + Text(static_cast<float>(sum)) : "give no sum";
    return "the weights of the comparison tests switched on " + total +
           ", and they must sum to 1, so that a pattern scores 1 against itself: " + listed +
           ".\r\nSet the weights " + where + ", and run again.";
}

// The matrix is n x n, row by row, and cell (r, c) belongs to archive records r + 1 and c + 1.
// Both passes add into it, so each test's part must already carry its weight. Anything but Done
// leaves it incomplete.
MatchAllPass ComputeMatchAllMatrix(DataArchive& db, std::int32_t n, const MatchAllPlan& plan,
                                   const MatchAllHooks& hooks, MatchAllMatrix& out) {
    const auto& use = plan.tests.use;
    const auto& w = plan.tests.weight;
    auto yield = [&] {
        if (hooks.yield) hooks.yield();
    };
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    ReserveLarge(out.cells, cells);
    out.cells.assign(cells, 0.0f);
    out.profileRan = false;
    out.offsetsUsed = false;
    std::vector<float>& matrix = out.cells;

    // Peak tests of every ordered pair, the diagonal included.
    if (use[2] == 1 || use[3] == 1) {
        if (hooks.peakPassStarts) hooks.peakPassStarts();
        const std::int32_t slider = PeakThresholdSlider();
        const float resolution = Prefs().DataResolution;
        const float ks = static_cast<float>(use[2]), pp = static_cast<float>(use[3]);
        std::vector<std::unique_ptr<PeakPattern>> held(static_cast<std::size_t>(n));
        // Each pattern is prepared once for all its pairs, before the threads start, so the rows
        // only read the prepared patterns and not the archive. Record k is held at k - 1.
        for (std::int32_t k = 1; k <= n; ++k) {
            // A record that cannot be read matches nothing (0 for each of its pairs).
            if (std::unique_ptr<Pattern> p = db.GetPattern(k))
                held[static_cast<std::size_t>(k - 1)] = std::make_unique<PeakPattern>(*p, slider);
        }
        yield();
        std::atomic<bool> stopped{false};
        auto row = [&](std::int32_t r) {
            if (stopped.load()) return;
            const PeakPattern* sample = held[static_cast<std::size_t>(r)].get();
            float* cellsOfRow = matrix.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
            for (std::int32_t j = 0; j < n; ++j) {
                const PeakPattern* reference = held[static_cast<std::size_t>(j)].get();
                PeakMatch m;
                if (sample && reference)
                    m = MatchPreparedPeaks(*sample, static_cast<std::int16_t>(r + 1), *reference,
                                           static_cast<std::int16_t>(j + 1), resolution);
                // A test switched off drops out through its factor 0. With both on, weights of 0.5
                // each, a probability of 0.8 and a correlation of 0.6, the cell gets 0.4 + 0.3 =
                // 0.7.
                cellsOfRow[j] = w[2] * m.peakProbability * ks + w[3] * m.peakCorrelation * pp;
            }
        };
        // A rowDone hook that returns false sets the flag; rows that start afterwards return at
        // once, and the hook is not called again.
        ParallelRows(n, plan.threads, row, [&](std::int32_t done) {
            if (!stopped.load() && hooks.rowDone && !hooks.rowDone(done)) stopped.store(true);
        });
        if (stopped.load()) return MatchAllPass::Stopped;
    }
    // Called without a peak pass as well, because matchAllPatterns shows the progress bar
    // beforehand and relies on this hook to hide it.
    if (hooks.peakPassEnded) hooks.peakPassEnded();

    // Profile tests through the pattern library's matrix file.
    if (use[0] == 1 || use[1] == 1 || use[4] == 1) {
        out.profileRan = true;
        if (hooks.profilePassStarts) hooks.profilePassStarts();
        const ProfileRange& range = plan.range;
        const TemporaryMatrix temporary(plan.folder / kTemporaryMatrix);
        const char* path = temporary.path().c_str();
        float scratch = 0.0f;
        // The library's call on the stage's threads; its matrix is the same for any number.
        struct LibraryThreads {
            // The destructor puts the former thread count back on every way out of this block, the
            // failure return included.
            explicit LibraryThreads(std::int32_t threads) : before(pattern::SetWorkerThreads(threads)) {}
            ~LibraryThreads() { pattern::SetWorkerThreads(before); }
            int before;
        } libraryThreads(plan.threads);
        // One library call for every profile test. The library adds the full-profile distance d
        // with the weight it is given: given -2w, its cells hold the other tests' parts less
        // 2w x d, and w added to each makes w x (1 - 2d), the distance as a similarity.
        const bool full = use[4] == 1 && !plan.offsets;
        const std::int32_t status =
            plan.offsets ? matchAllNonlinearOffset(db.GetHandle(), n, path, &scratch, range.from, range.to,
                                                   plan.offsetA0, plan.offsetA1, use[0], use[1], w[0], w[1],
                                                   plan.shiftType, 0)
                         : matchAllFullProf(db.GetHandle(), n, path, &scratch, range.from, range.to, 0.0f, use[0],
                                            use[1], use[4], w[0], w[1], full ? -2.0f * w[4] : w[4], 0);
        yield();
        // The temporary file is removed by its owner on this return, and the matrix keeps only the
        // peak part.
        if (status != 0) return MatchAllPass::Failed;
        out.offsetsUsed = plan.offsets;
        out.slight = pattern::LatestSlightOverlaps();
        // Has to come before the file is moved away below.
        AddMatrixFile(temporary.path(), matrix, n, plan.threads);
        if (full) {
            // Completes w x (1 - 2d): with w = 0.4 and d = 0.25 the library's part is -0.2, and
            // adding 0.4 gives 0.2, which is 0.4 x 0.5. On a diagonal cell with d = 0 the whole
            // weight remains.
            for (float& cell : matrix) cell += w[4];
            // A pair that could not be compared is at distance 0 in the library's matrix: it
            // scores 0, as in the other tests, not the 1 of identical profiles.
            std::vector<std::pair<std::int32_t, std::int32_t>> apart = out.slight.every;
            std::sort(apart.begin(), apart.end());
            // unique drops only neighbours, hence the sort. A pair listed twice would otherwise
            // lose the weight twice.
            apart.erase(std::unique(apart.begin(), apart.end()), apart.end());
            for (const auto& [first, second] : apart) {
                // Record numbers outside 1 to n would reach beyond the matrix, and a pattern
                // paired with itself keeps its weight.
                if (first == second || first < 1 || second < 1 || first > n || second > n) continue;
                const auto i = static_cast<std::size_t>(first - 1), j = static_cast<std::size_t>(second - 1);
                // Both mirrored cells lose the weight: for n = 3 the pair (1, 3) changes cells 2
                // and 6.
                matrix[i * static_cast<std::size_t>(n) + j] -= w[4];
                matrix[j * static_cast<std::size_t>(n) + i] -= w[4];
            }
        }
        // The kept file holds the library's own numbers, without the peak tests and without the
        // weight added above. The result is not looked at, so a failed move does not fail the
        // pass.
        MoveFile(temporary.path(), plan.folder / kOffsetMatrix);
    }
    return MatchAllPass::Done;
}

// Returns 0 when the matrix file is written and 1 otherwise, with a line in both logs. The set
// index counts from 0, while messages show it from 1.
std::int16_t matchAllPatterns(RunContext& ctx, std::int16_t setIndex, std::int32_t threads) {
    RunDescription& run = ctx.run;
    RunWindow& window = ctx.window;
    const auto i = static_cast<std::size_t>(setIndex);
    const std::string setNumber = std::to_string(setIndex + 1);
    DataArchive db;
    bool opened = false;
    // The common way out for errors: it flushes the archive only if it was opened, so it can be
    // used from the first check on.
    auto failure = [&] {
        BothLogs("Major error in Match All for data set " + setNumber +
                 ". Please try reloading database and try again.");
        if (opened) db.Flush();
        return std::int16_t{1};
    };
    // Must precede the plan, which uses the index on the run's arrays.
    if (setIndex < 0 || setIndex > 3) return failure();

    // Everything the loops read is taken here, once.
    MatchAllPlan plan;
    plan.tests = ComparisonTestsFor(run.dataTypeName[i], Prefs());
    plan.range = ProfileRangeOfSet(setIndex);
    plan.offsets = run.processingOptions[i].shiftCorrection != 0;
    plan.offsetA0 = Prefs().ZToffset_a0;
    plan.offsetA1 = Prefs().ZToffset_a1;
    plan.shiftType = Prefs().ZTnonLinearShiftType;
    plan.folder = run.combinationFolder[i];
    plan.threads = threads;

    if (db.OpenFile(run.sampleDatabase[i], true) != 0) return failure();
    opened = true;
    const std::int32_t n = db.count();
    // Bounds n before the n x n cells are allocated, and guarantees the first cell that is tested
    // at the end.
    if (n > MaxPatterns() || n < 1) {
        BothLogs("Either too many or too few patterns to do this. Please use between 1 - " +
                 std::to_string(MaxPatterns()) + ". Exiting Auto Mode.");
        window.SetBusyPointer(false);
        db.Flush();
        return 1;
    }
    if (n > 1) {
        window.SetProgressRange(0, n);
        window.SetProgressVisible(true);
    }
    // The pointer stays busy after the stage; the cluster stage sets it back.
    window.SetBusyPointer(true);
    RunLog("Commencing Match All at " + RegionalDateTimeText(ctx.clock.Now()));

    MatchAllHooks hooks;
    hooks.peakPassStarts = [&] {
        window.SetStatus("Performing peak-based pattern matching (Data set " + setNumber + "). Please wait...");
    };
    // Always goes on, so a run started here is not stopped between rows.
    hooks.rowDone = [&](std::int32_t done) {
        window.SetProgressValue(done);
        window.Yield();
        return true;
    };
    hooks.peakPassEnded = [&] {
        window.SetProgressVisible(false);
        window.Yield();
    };
    hooks.profilePassStarts = [&] {
        if (plan.range.limited)
            RunLog("Profile matching performed only within the range " + Text(plan.range.from) + " to " +
                   Text(plan.range.to) + "\r\n");
        window.SetStatus("Performing full-profile pattern matching (Data set " + setNumber + "). Please wait...");
        window.Yield();
    };
    hooks.yield = [&] { window.Yield(); };
    MatchAllMatrix result;
    if (ComputeMatchAllMatrix(db, n, plan, hooks, result) != MatchAllPass::Done) return failure();
    std::vector<float>& matrix = result.cells;

    if (result.offsetsUsed)
        RunLog("x-axis offset allowed up to a a0: " + Text(plan.offsetA0) + ", a1: " + Text(plan.offsetA1));
    RunLog(MatchAllUsedText(plan.tests, '.') + "\r\n");
    const std::string slight = SlightOverlapText(result.slight, [&db](std::int32_t k) { return db.itemName(k); });
    if (!slight.empty()) RunLog(slight);
    RunLog("Match All completed at " + RegionalDateTimeText(ctx.clock.Now()));

    // The first pattern against itself must score exactly 1, which needs weights that sum to 1 and
    // a first record that could be read. Only this one cell is tested, and the failure adds its
    // own line to the logs.
    if (matrix[0] != 1.0f) {
        BothLogs("First entry in correlation matrix is not 1.0!");
        return failure();
    }

    // Written last, so a failed pass or test does not put a new matrix in the folder.
    if (WriteCorrelationMatrixFile(plan.folder / kCorrelationMatrix, matrix, n, threads) != 0) return failure();
    db.Flush();
    return 0;
}

}  // namespace trov::app
