// Exports of the database-wide matching: full-profile matching and the x-axis offset fit.

#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/full_profile_match.h"
#include "pattern/pattern_archive.h"
#include "pattern/similarity_exports.h"
#include "platform/dialogs/dialogs.h"

using namespace trov;
using namespace trov::pattern;

namespace {

// The progress bar of a database-wide run: its position grows by 100 / n per row.
class RowProgress {
public:
    RowProgress(bool shown, std::int32_t rows, const char* caption, std::int32_t captionLength)
        : shown_(shown), rows_(rows) {
        if (!shown_) return;
        CreatePbar();
        SetPbarStatus(caption, captionLength);
    }
    // Rows up to done (1-based count) have started.
    void Advance(std::int32_t done) {
        if (!shown_) return;
        for (; posted_ < done && posted_ < rows_; ++posted_) {
            position_ += 100.0f / static_cast<float>(rows_);
            const auto percent = static_cast<std::int32_t>(position_);
            PositionPbar(&percent);
        }
    }
    void Close() {
        if (shown_) DestroyPbar();
        shown_ = false;
    }

private:
    bool shown_;
    std::int32_t rows_;
    std::int32_t posted_ = 0;
    float position_ = 0.0f;
};

// Every record of the database as what matching needs of it.
std::vector<MatchPattern> LoadMatchPatterns(PatternArchive& archive, std::int32_t n) {
    std::vector<MatchPattern> patterns;
    patterns.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<PatternRecord> record = LoadArchivePattern(archive, i);
        if (!record) throw std::runtime_error("unreadable record");
        patterns.push_back(MatchPatternFrom(*record));
    }
    return patterns;
}

}  // namespace

std::int32_t matchAllFullProf(ArchiveHandle archive, std::int32_t, const char* path, float* pearson, float from,
                              float to, float maxShift, std::int32_t useSpearman, std::int32_t usePearson,
                              std::int32_t useFull, float wSpearman, float wPearson, float wFull, std::int32_t) {
    try {
        PatternArchive* a = ArchiveOf(archive);
        const std::int32_t n = a ? a->Count() : 0;
        if (n < 1) return -1;
        if (!path) throw std::invalid_argument("no file name");
        RowProgress progress(n > (maxShift != 0.0f ? 15 : 49), n, "Performing full-profile pattern matching...", 43);
        const std::vector<MatchPattern> patterns = LoadMatchPatterns(*a, n);
        FullProfileSettings settings;
        settings.from = from;
        settings.to = to;
        settings.maxShift = maxShift;
        settings.useSpearman = useSpearman;
        settings.usePearson = usePearson;
        settings.useFull = useFull;
        settings.wSpearman = wSpearman;
        settings.wPearson = wPearson;
        settings.wFull = wFull;
        const MatchMatrix m =
            MatchAllFullProfile(patterns, settings, [&progress](std::int32_t rows) { progress.Advance(rows); });
        if (pearson && m.hasLastPearson) *pearson = m.lastPearson;
        WriteMatchMatrixFile(path, m);
        progress.Close();
        return 0;
    } catch (...) {
        DestroyPbar();
        return -2;
    }
}
