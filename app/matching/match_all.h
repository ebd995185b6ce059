#pragma once
// Match-all: every pattern of a database against every other one. The peak tests (Kol-Smir and
// Para Peaks) come from peak matching of every ordered pair, the profile tests (Spearman and
// Parametric) from the pattern library's one call over the database, which hands its matrix
// back through a private temporary file. The result is the square score table that the grid
// shows (up to 250 patterns) or that goes to a results file.
//
// Cost: n^2 peak matchings. Every pattern is read once and its peak windows made once; rows are
// spread over threads, each cell depending on its pair alone, so the table is the same for any
// number of threads.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/match_result.h"
#include "app/matching/command_progress.h"
#include "app/matching/matching_options.h"

namespace trov::app {

// The window's and the match-all options dialog's values the command reads.
struct MatchAllInput {
    // Check1(0) to Check1(3): Spearman, Parametric, Kol-Smir, Para Peaks (1 ticked, 0 not).
    std::array<std::int16_t, 4> tests{1, 1, 0, 0};
    // weight1 to weight4 as typed (the user's format).
    std::array<std::string, 4> weightTexts{"0.5", "0.5", "0", "0"};
    float highlightCutoff = 0.8f;            // highlt
    bool limitRange = false;                 // chkRange2
    std::string minRangeText = "0";          // txtMinRange
    std::string maxRangeText = "180";        // txtMaxRange
    bool refineOffsets = false;              // offset_check2(1): the library fits offsets
    std::int16_t matchAllLimit = 0;          // MatchAllLimit; 0 stands for 1000
    std::int32_t threads = 0;                // 0: every hardware thread
    MatchingOptions options;
};

// The score table of one match-all, rows the patterns as samples, columns as references.
class MatchAllTable {
public:
    MatchAllTable() = default;
    explicit MatchAllTable(std::int32_t n);

    std::int32_t n() const { return n_; }
    std::vector<std::string> itemNames;      // record names, 1 .. n at 0 .. n-1
    std::vector<std::string> chemicalNames;  // Pattern.ChemicalName of each record
    std::string databaseFile;                // DataArchive.fileName
    std::string header;                      // the settings line "Match all performed using: ..."
    float highlightCutoff = 0.0f;

    // Cells 1-based as the grid numbers them. A cell of a row that no stage reached is empty.
    bool HasScore(std::int32_t i, std::int32_t j) const;
    float Score(std::int32_t i, std::int32_t j) const;  // 0 for an empty cell
    // As the grid shows it: seven significant digits, "" for an empty cell.
    std::string ScoreText(std::int32_t i, std::int32_t j, char separator) const;
    bool Highlighted(std::int32_t i, std::int32_t j) const;  // score above the cut-off
    // "a0, a1" of the pair, each in general format; ", " when no offsets were fitted.
    std::string OffsetTip(std::int32_t i, std::int32_t j) const;
    bool offsetsFitted() const { return !a0_.empty(); }

    // Filled by the command.
    float& Cell(std::int32_t i, std::int32_t j) { return scores_[Index(i, j)]; }
    void MarkRow(std::int32_t i) { filled_[static_cast<std::size_t>(i - 1)] = 1; }
    void MarkAll();
    void SetOffsets(std::vector<float> a0, std::vector<float> a1);

private:
    std::size_t Index(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(j - 1);
    }
    std::int32_t n_ = 0;
    std::vector<float> scores_;
    std::vector<std::uint8_t> filled_;
    std::vector<float> a0_, a1_;
};

struct MatchAllOutcome {
    enum class Output {
        None,  // ended before results (cancelled, limit, empty database, failure)
        Grid,  // up to 250 patterns: the grid shows the table
        File,  // more than 250: the table was written to the chosen file
    };
    Output output = Output::None;
    bool failed = false;             // a failure message was shown; the window is restored
    std::string status;              // lblStatus at the end
    MatchAllTable table;             // what was computed, also after a failure
    MatchResults records;            // the peak results of the last pattern against every pattern
    std::filesystem::path file;      // the results file of Output::File
};

// Runs the command from the options dialog's confirmation on; questions, the file dialog and
// messages go through the prompter. The database is flushed at the end.
MatchAllOutcome RunMatchAll(const MatchAllInput& input, DataArchive& database,
                            CommandProgress& progress = SilentProgress());

// The match-all results file: title line, settings line, heading line, one line per pattern
// and a last line " ", tab-separated, CR LF, scores with "." and names as they are. 0, or a
// non-zero status when the file could not be written (an existing file is then left as it was).
std::int16_t WriteMatchAllReport(const std::filesystem::path& path, const MatchAllTable& table);

// Runs body(row) for rows 0 .. count-1 on up to `threads` threads (the caller's among them);
// poll(done) is called on the caller's thread after each row it takes. The first exception of a
// row stops the hand-out and is rethrown once every thread has ended.
void ParallelRows(std::int32_t count, std::int32_t threads, const std::function<void(std::int32_t)>& body,
                  const std::function<void(std::int32_t)>& poll);

}  // namespace trov::app
