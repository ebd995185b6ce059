/*
 * Scores every pattern of a database against every pattern, itself included, and delivers the
 * square table to the grid or a file. RunMatchAll reads all patterns first, lets ParallelRows fill
 * the peak part of the table row by row, then has the pattern library write a profile matrix to a
 * MatrixFile, which NumberReader reads back and adds cell by cell. The peak stage must come first
 * because it sets the cells that the profile scores are added to. Failures inside the stages are
 * thrown as MatchAllFailure and end in one handler that shows the general message.
 */
#include "app/matching/match_all.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/report_file.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Inclusive: 250 patterns still go to the grid, 251 need a results file.
constexpr std::int32_t kDisplayLimit = 250;
constexpr const char* kProcessFailure =
    "Sorry, an error occurred during the Match All process. Please reload the database and try again.";

// A failure that ends the command with the general message.
struct MatchAllFailure {};

// The library's matrix file: a private temporary file, removed on every path.
class MatrixFile {
public:
    // mkstemp creates the file and replaces the X's in pattern with the real name. The descriptor
    // is closed at once because the library is given the path, not the descriptor.
    MatrixFile() {
        std::string pattern = (fs::temp_directory_path() / "trov_matchall_XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw MatchAllFailure{};
        close(fd);
        path_ = pattern;
    }
    ~MatrixFile() {
        // The error_code overload keeps remove from throwing out of the destructor, which may run
        // while an exception is already unwinding.
        std::error_code ec;
        fs::remove(path_, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would delete the file
    // under the other.
    MatrixFile(const MatrixFile&) = delete;
    MatrixFile& operator=(const MatrixFile&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads numbers in order, taking tabs, commas, blanks and line ends as separators.
class NumberReader {
public:
    explicit NumberReader(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw MatchAllFailure{};
        text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs of separators count as one, so "1,,2" gives 1 and 2 with no empty field between.
    // Running out of text, a number out of float's range, or one with other characters attached,
    // such as "1.5x", fails the whole command.
    float Next() {
        while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) throw MatchAllFailure{};
        float v = 0.0f;
        const char* first = text_.data() + pos_;
        const char* last = text_.data() + text_.size();
        auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || (end < last && !IsSeparator(*end))) throw MatchAllFailure{};
        pos_ = static_cast<std::size_t>(end - text_.data());
        return v;
    }

private:
    static bool IsSeparator(char c) { return c == '\t' || c == ',' || c == ' ' || c == '\r' || c == '\n'; }
    std::string text_;
    std::size_t pos_ = 0;
};

// What the peak stage keeps of one pattern.
struct HeldPattern {
    std::unique_ptr<PeakPattern> peaks;
    bool hasProcessed = false;
    bool angleProblem = false;  // start angle beyond the end angle
};

// Expects the user's decimal separator; an unreadable weight ends the command instead of counting
// as 0.
float ParseWeight(const std::string& text) {
    const auto v = NumberFromText(text, UserSeparator());
    if (!v) throw MatchAllFailure{};
    return static_cast<float>(*v);
}

std::string SettingsLine(const std::array<std::int16_t, 4>& t, const std::array<float, 4>& w) {
    static const char* const names[4] = {"Spearman test, with weight ", "Parametric test, with weight ",
                                         "Kol-Smir test, with weight ", "ParaPeaks test, with weight "};
    std::string line = "Match all performed using: \t";
    // Lists just the tests whose flag is exactly 1. With the first two ticked at 0.5 and "." as
    // separator, the tab-separated parts are the opening, "Spearman test, with weight 0.5" and
    // "Parametric test, with weight 0.5".
    for (std::size_t k = 0; k < 4; ++k)
        if (t[k] == 1) line += names[k] + SingleText(w[k], UserSeparator()) + "\t";
    return line;
}

}  // namespace

// Scores start at 0 so that later stages can add to them. Filled marks are kept per row and as
// bytes, so threads marking different rows write to separate memory.
MatchAllTable::MatchAllTable(std::int32_t n)
    : n_(n),
      scores_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f),
      filled_(static_cast<std::size_t>(n), 0) {}

bool MatchAllTable::HasScore(std::int32_t i, std::int32_t j) const {
    return i >= 1 && j >= 1 && i <= n_ && j <= n_ && filled_[static_cast<std::size_t>(i - 1)] != 0;
}

// The 0 of an empty cell looks like a real score of 0; HasScore tells the two apart.
float MatchAllTable::Score(std::int32_t i, std::int32_t j) const { return HasScore(i, j) ? scores_[Index(i, j)] : 0.0f; }

std::string MatchAllTable::ScoreText(std::int32_t i, std::int32_t j, char separator) const {
    return HasScore(i, j) ? SingleText(scores_[Index(i, j)], separator) : std::string();
}

// Strictly above: a score equal to the cut-off is not highlighted.
bool MatchAllTable::Highlighted(std::int32_t i, std::int32_t j) const {
    return HasScore(i, j) && scores_[Index(i, j)] > highlightCutoff;
}

std::string MatchAllTable::OffsetTip(std::int32_t i, std::int32_t j) const {
    if (a0_.empty() || i < 1 || j < 1 || i > n_ || j > n_) return ", ";
    const char sep = UserSeparator();
    return SingleText(a0_[Index(i, j)], sep) + ", " + SingleText(a1_[Index(i, j)], sep);
}

void MatchAllTable::MarkAll() { std::fill(filled_.begin(), filled_.end(), 1); }

// Both vectors must hold n × n values row by row, since OffsetTip reads them with the same Index
// as the scores and tests only a0_ for presence.
void MatchAllTable::SetOffsets(std::vector<float> a0, std::vector<float> a1) {
    a0_ = std::move(a0);
    a1_ = std::move(a1);
}

// Threads draw the next row number from a shared counter instead of getting fixed blocks, so slow
// rows do not leave other threads idle. Rows run in no set order, so body must not depend on
// another row's result.
void ParallelRows(std::int32_t count, std::int32_t threads, const std::function<void(std::int32_t)>& body,
                  const std::function<void(std::int32_t)>& poll) {
    if (count <= 0) return;
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    if (threads <= 0) threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, count);
    std::atomic<std::int32_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&](bool caller) {
        for (;;) {
            // Looked at between rows only: after an error, rows already under way on other threads
            // still run to their end.
            if (stop.load()) return;
            const std::int32_t row = next.fetch_add(1);
            if (row >= count) return;
            try {
                body(row);
            } catch (...) {
                // Several rows can fail at about the same time; the lock lets one exception be
                // stored and the rest be dropped.
                std::lock_guard lock(errorMutex);
                if (!error) error = std::current_exception();
                stop.store(true);
                return;
            }
            // Counts the finished rows of all threads, so the caller's polls may skip values, for
            // instance 1, 4, 7.
            const std::int32_t finished = done.fetch_add(1) + 1;
            if (caller && poll) poll(finished);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share itself; with one thread the pool stays
    // empty.
    for (std::int32_t t = 1; t < threads; ++t) pool.emplace_back(work, false);
    work(true);
    for (std::thread& t : pool) t.join();
    // Read without the lock, which is sound because all the pool's threads have been joined by
    // now.
    if (error) std::rethrow_exception(error);
    // The caller's last row may end before those of other threads, so this final poll reports the
    // full count.
    if (poll) poll(done.load());
}

MatchAllOutcome RunMatchAll(const MatchAllInput& in, DataArchive& db, CommandProgress& progress) {
    MatchAllOutcome out;
    // Also runs when Begin was not called, as with a single pattern or an unreadable weight.
    auto restore = [&] {
        progress.End();
        progress.Yield();
    };
    // Only a general failure replaces the status text; the specific messages leave the status of
    // the stage that was reached.
    auto fail = [&](const char* message, bool general) {
        MsgBox(message);
        if (general) {
            out.status = "Error in Match All";
            progress.Status(out.status);
        }
        out.failed = true;
        restore();
    };
    try {
        const std::int32_t n = db.count();
        std::array<float, 4> w{};
        // Weights are read before the size checks, so a bad weight fails the command even for an
        // empty or too large database, and even if its test is not ticked.
        for (std::size_t k = 0; k < 4; ++k) w[k] = ParseWeight(in.weightTexts[k]);
        const auto& t = in.tests;
        out.status = "Matching patterns...";
        progress.Status(out.status);

        // Pattern numbers are passed to the peak matching as 16-bit integers, so a larger count
        // would not fit.
        if (n > 32767) throw MatchAllFailure{};
        const std::int16_t limit = in.matchAllLimit == 0 ? 1000 : in.matchAllLimit;
        if (n > limit) {
            MsgBox("Sorry, the database is too large to do this. Please use a maximim of " + std::to_string(limit) +
                   " patterns.");
            return out;
        }
        // The file is asked for before the long work, so cancelling costs nothing. These early
        // returns come before Begin and therefore need no restore.
        if (n > kDisplayLimit) {
            const MsgAnswer answer = MsgBox("There are too many patterns to display the Match All results in TROV.\n"
                                            "Please select a location to save a file containing the results",
                                            MsgStyle::OKCancel, AppTitle());
            if (answer != MsgAnswer::OK) return out;
            const std::optional<std::string> chosen = ChooseResultsFile("TROV Match All results");
            if (!chosen) return out;
            out.file = *chosen;
        }
        if (n <= 0) return out;
        if (n > 1) progress.Begin(n);

        // Every pattern read once; the first whose start angle lies beyond its end stops the
        // peak stage where the row-by-row loop would have stopped.
        MatchAllTable table(n);
        table.databaseFile = db.fileName();
        table.highlightCutoff = in.highlightCutoff;
        std::vector<HeldPattern> held(static_cast<std::size_t>(n));
        // n + 1 stands for no problem found, which makes rows below come out as n. With five
        // patterns and the third one faulty, rows is 2.
        std::int32_t firstProblem = n + 1;
        for (std::int32_t i = 1; i <= n; ++i) {
            std::unique_ptr<Pattern> p = db.GetPattern(i);
            if (!p) throw MatchAllFailure{};
            HeldPattern& h = held[static_cast<std::size_t>(i - 1)];
            table.itemNames.push_back(db.itemName(i));
            table.chemicalNames.push_back(p->ChemicalName());
            h.angleProblem = p->StartAngle() > p->EndAngle();
            // Keeps the first faulty pattern but reads on, because the rows before it are still
            // matched against all n patterns as columns.
            if (h.angleProblem && firstProblem > n) firstProblem = i;
            h.hasProcessed = !p->ProcessedProfile().deref().isNull();
            h.peaks = std::make_unique<PeakPattern>(*p, in.options.peakThresholdHundredths);
        }

        const float resolution = Prefs().DataResolution;
        const std::int32_t rows = firstProblem - 1;

        std::vector<PeakMatch> lastRow;
        std::int32_t lastRowIndex = 0;
        // Without a peak test in the score only the last row's peak results are seen (in the
        // records); the other rows' peak parts are 0 whatever the matching gives.
        const bool peakScores = t[2] != 0 || t[3] != 0;
        // Runs on several threads at once. A call writes to its own table row only, and lastRow is
        // touched by the one call with i == rows, so no lock is needed.
        auto row = [&](std::int32_t r) {
            const std::int32_t i = r + 1;
            const HeldPattern& p = held[static_cast<std::size_t>(r)];
            // The row stays unmarked and its cells empty. If it is the last row, lastRow stays
            // empty too and the records below keep their default values.
            if (!p.hasProcessed) return;
            if (!peakScores && i != rows) {
                for (std::int32_t j = 1; j <= n; ++j) table.Cell(i, j) = 0.0f;
                table.MarkRow(i);
                return;
            }
            // Sized for the last row only; for the others its emptiness is the sign not to keep
            // results.
            std::vector<PeakMatch> results(i == rows ? static_cast<std::size_t>(n) : 0);
            for (std::int32_t j = 1; j <= n; ++j) {
                const PeakMatch m = MatchPreparedPeaks(*p.peaks, static_cast<std::int16_t>(i),
                                                       *held[static_cast<std::size_t>(j - 1)].peaks,
                                                       static_cast<std::int16_t>(j), resolution);
                // Weight and flag 3 belong to the peak correlation, 2 to the peak probability.
                // With both ticked, weights 0.75 and 0.25, correlation 0.4 and probability 0.8,
                // the cell becomes 0.3 + 0.2 = 0.5.
                float pp = w[3] * m.peakCorrelation;
                pp *= static_cast<float>(t[3]);
                float ks = w[2] * m.peakProbability;
                ks *= static_cast<float>(t[2]);
                table.Cell(i, j) = pp + ks;
                if (!results.empty()) results[static_cast<std::size_t>(j - 1)] = m;
            }
            table.MarkRow(i);
            if (!results.empty()) lastRow = std::move(results);
        };
        ParallelRows(rows, in.threads, row, [&](std::int32_t done) {
            progress.Step(done);
            progress.Yield();
        });
        // The records hold the last row's peak results, as the loop leaves them.
        lastRowIndex = rows;
        // rows is 0 when the very first pattern is faulty; the records then stay empty.
        if (lastRowIndex >= 1) {
            out.records.assign(static_cast<std::size_t>(n), MatchResult{});
            if (!lastRow.empty()) {
                for (std::int32_t j = 1; j <= n; ++j) {
                    MatchResult& r = out.records[static_cast<std::size_t>(j - 1)];
                    const PeakMatch& m = lastRow[static_cast<std::size_t>(j - 1)];
                    r.recordName = table.itemNames[static_cast<std::size_t>(j - 1)];
                    r.chemicalName = table.chemicalNames[static_cast<std::size_t>(j - 1)];
                    r.kolSmir = m.peakProbability;
                    r.paraPeaks = m.peakCorrelation;
                    r.peaksMatched = m.matchedPeaks;
                }
            }
        }
        // The peak data is no longer needed, so its memory is released before the profile stage.
        held.clear();
        // Moved before the problem check so that the rows done so far reach the caller even when
        // the command fails here.
        out.table = std::move(table);
        if (firstProblem <= n) {
            fail("Problem with test pattern.", false);
            return out;
        }

        // Profile runs get their settings line only after the library has succeeded, so a failed
        // one leaves the header empty.
        const bool profileTests = t[0] == 1 || t[1] == 1;
        if (!profileTests) out.table.header = SettingsLine(t, w);
        if (profileTests) {
            // Lives to the end of this block, so the file outlasts the reading and is removed
            // before a results file is written.
            MatrixFile matrix;
            out.status = "Matching all patterns...";
            progress.Status(out.status);
            progress.Yield();
            float from = 0.0f, to = 100000.0f;
            // The range texts are read only when the limit is ticked; otherwise their content
            // cannot cause a failure.
            if (in.limitRange) {
                const auto lo = NumberFromText(in.minRangeText, UserSeparator());
                const auto hi = NumberFromText(in.maxRangeText, UserSeparator());
                if (!lo || !hi) throw MatchAllFailure{};
                from = static_cast<float>(*lo);
                to = static_cast<float>(*hi);
            }
            float work = 0.0f;
            const Settings& s = Prefs();
            // The library receives the profile weights itself, so its matrix is added below
            // without further weighting. Both calls get the same file and range; only the first
            // fits offsets.
            const std::int32_t status =
                in.refineOffsets
                    ? matchAllNonlinearOffset(db.GetHandle(), n, matrix.path().c_str(), &work, from, to, s.offset_a0,
                                              s.offset_a1, t[0], t[1], w[0], w[1], s.ZTnonLinearShiftType, 0)
                    : matchAllFullProf(db.GetHandle(), n, matrix.path().c_str(), &work, from, to, 0.0f, t[0], t[1],
                                       0, w[0], w[1], 0.0f, 0);
            progress.Yield();
            if (status != 0) {
                fail("Sorry, an error occurred during matching. Please try reloading database and try again.", false);
                return out;
            }

            out.table.header = SettingsLine(t, w);
            NumberReader reader(matrix.path());
            // Expects n × n numbers row by row; too few end in the general failure. Rows the peak
            // stage skipped still hold 0 and take the profile score alone.
            for (std::int32_t i = 1; i <= n; ++i)
                for (std::int32_t j = 1; j <= n; ++j) out.table.Cell(i, j) = out.table.Cell(i, j) + reader.Next();
            // Comes after the whole matrix is read, and also makes the rows without a processed
            // profile visible.
            out.table.MarkAll();
            if (in.refineOffsets) {
                const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
                std::vector<float> a0(cells), a1(cells);
                // The offsets follow the scores as alternating a0 and a1 values. For n = 2 the
                // reader takes 4 scores and then 8 offsets, 12 numbers in all.
                for (std::size_t k = 0; k < cells; ++k) {
                    a0[k] = reader.Next();
                    a1[k] = reader.Next();
                }
                out.table.SetOffsets(std::move(a0), std::move(a1));
            }
        }

        // The same test as at the start, so out.file has been chosen whenever the other branch
        // runs.
        if (n <= kDisplayLimit) {
            out.output = MatchAllOutcome::Output::Grid;
        } else {
            if (WriteMatchAllReport(out.file, out.table) != 0) throw MatchAllFailure{};
            out.output = MatchAllOutcome::Output::File;
        }
        out.status = "Results:";
        progress.Status(out.status);
        restore();
        db.Flush();
        return out;
    } catch (...) {
        // Exceptions rethrown from the row threads arrive here too. A failure during the peak
        // stage leaves out.table empty, because the table has not been moved yet.
        fail(kProcessFailure, true);
        return out;
    }
}

// Both name lists must hold n entries, since they are indexed without a check. Failure to open and
// exceptions alike become status 1.
std::int16_t WriteMatchAllReport(const fs::path& path, const MatchAllTable& table) {
    try {
        ReportFile file(path);
        if (!file.Open()) return 1;
        std::string line;
        auto put = [&file](const std::string& text) { file.Line(text); };
        const std::int32_t n = table.n();
        put("Matching all patterns against all patterns for database: " + table.databaseFile);
        put(table.header);
        // Two leading columns, matching the chemical name and the item name that start each
        // pattern's line.
        line = "ID\t \t";
        for (std::int32_t j = 1; j <= n; ++j) line += table.itemNames[static_cast<std::size_t>(j - 1)] + "\t";
        put(line + "\t");
        for (std::int32_t i = 1; i <= n; ++i) {
            line = table.chemicalNames[static_cast<std::size_t>(i - 1)] + "\t " +
                   table.itemNames[static_cast<std::size_t>(i - 1)] + "\t";
            // An empty cell still adds its tab, so later scores stay under their headings. A row
            // scoring 1 and then nothing ends in "1", a tab, an empty field and two more tabs.
            for (std::int32_t j = 1; j <= n; ++j) line += table.ScoreText(i, j, '.') + "\t";
            put(line + "\t");
        }
        put(" ");
        return file.Commit();
    } catch (...) {
        return 1;
    }
}

}  // namespace trov::app
