#include "app/runs/load_dataset.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/grid_anchor.h"
#include "app/core/held_output.h"
#include "app/core/helpers.h"
#include "app/core/live_options.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern_loader.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/table_or_pattern.h"
#include "app/core/text_files.h"
#include "app/runs/amorphous_check.h"
#include "app/runs/folder_listing.h"
#include "app/runs/run_archive.h"
#include "app/matching/match_all.h"
#include "app/matching/peak_matching.h"
#include "app/runs/dataset_match_all.h"
#include "pattern/archive_exports.h"
#include "pattern/processing_grid.h"
#include "pattern/similarity.h"
#include "pattern/unmeasured_ranges.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

std::string Number(double value) { return RegionalNumberText(static_cast<float>(value)); }

void Log(bool run, bool error, const std::string& text, int report = 0) {
    WriteReportLine(run, error, text, report > 0, report);
}

// A private temporary text file, removed when it goes out of scope.
class TempTextFile {
public:
    TempTextFile() {
        std::string name = (fs::temp_directory_path() / "trovXXXXXX.txt").string();
        const int fd = mkstemps(name.data(), 4);
        if (fd >= 0) {
            close(fd);
            path_ = name;
        }
    }
    ~TempTextFile() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    TempTextFile(const TempTextFile&) = delete;
    TempTextFile& operator=(const TempTextFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteProcessingOptions(const ProcessingOptions& o) {
    auto line = [](const std::string& text) { Log(true, false, text, 1); };
    line("Processing Options selected for this dataset:");
    if (o.normalise == 1) line("\tNormalising to maximum intensity of " + Number(o.normaliseMaximum));
    if (o.smooth == 1) line("\tApplying smoothing at level " + Number(o.smoothingLevel));
    if (o.maskRegions == 1) {
        line("\tMasking pattern regions between:");
        for (int j = 0; j < 3; ++j)
            if (o.mask[j][0] == 1.0f) line("\t\t" + Number(o.mask[j][1]) + " and " + Number(o.mask[j][2]));
    }
    if (o.backgroundSubtraction == 1) line("\tSubtracting background");
    if (o.strictBackground == 1) line("\t[Using strict BG subtraction routines]");
    if (o.ramanBackground == 1) line("\tSubtracting background");
    if (o.spikeRemoval == 1) line("\tRemoving cosmic ray spikes");
    line("\tThe peak threshold is " + Number(o.peakThreshold));
}

MaskedRanges RangesOf(const ProcessingOptions& o) {
    MaskedRanges ranges{};
    for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t c = 0; c < 3; ++c) ranges[j][c] = o.mask[j][c];
    return ranges;
}

void Process(Pattern& p, const RunDescription& run, std::size_t i, bool isSamples) {
    const ProcessingOptions& o = run.processingOptions[i];
    const bool dsc = run.dataTypeName[i].starts_with("DSC");
    const std::int16_t mode = dsc ? 2 : 1;
    PreprocessDatasetPattern(p, mode, o.peakThreshold, o.backgroundSubtraction, o.strictBackground, true,
                             o.ramanBackground, o.spikeRemoval, o.smooth, o.smoothingLevel, o.normalise,
                             isSamples ? o.maskRegions : std::int16_t{0}, RangesOf(o), o.derivative,
                             o.derivativeOrder, o.fourier);
    if (isSamples && dsc) {
        float keep = 0.0f;
        PreprocessPattern(true, p, 0.0f, false, false, false, 0, keep, keep);
    }
}

// Why a file is left out, the words after its name.
const char* const kRunOutputReason = "bears the name of a file a run writes, and is never read as data.";

std::string BeyondLimitReason(std::int32_t limit) {
    return "lies beyond the first " + std::to_string(limit) + " files of the folder, the most a data set may hold.";
}

// The readers divide by 10 and 100 and write 0.1 and 0.01 in single precision: a factor that
// close to a power of ten is that power, so that ten times it is the next.
double PowerOfTenOr(double factor) {
    const double power = std::pow(10.0, std::round(std::log10(factor)));
    return std::fabs(factor / power - 1.0) < 1e-6 ? power : factor;
}

// The factor a pattern's x are stored with: stored x = the file's x times it (a reader divides
// wide ranges down); 1 when the pattern has none above 0.
double StoredScale(const Pattern& p) {
    const Variant item = p.item("Scale Factor");
    const auto factor = NumericValue(item);
    return item.isNull() || !factor || !(*factor > 0.0) || !std::isfinite(*factor) ? 1.0 : PowerOfTenOr(*factor);
}

// Whether the pattern's range, its x stored with the factor given, holds enough points to be
// compared.
bool ComparableAt(const Pattern& p, double scale) {
    const double k = scale / StoredScale(p);
    return pattern::ComparableWithItself(static_cast<float>(p.StartAngle() * k), static_cast<float>(p.EndAngle() * k));
}

// The factor its x are compared with: the reader's, or where its range is too narrow at that, ten
// or a hundred times it, up to the file's own x; none when even those are too narrow. The width is
// the file's: a band 20 wide is compared whether its reader divided it down or not.
std::optional<double> ComparedScale(const Pattern& p) {
    const double own = StoredScale(p), finest = std::max(own, 1.0);
    for (double scale = own; scale < 0.99 * finest; scale = PowerOfTenOr(scale * 10))
        if (ComparableAt(p, scale)) return scale;
    if (ComparableAt(p, finest)) return finest;
    return std::nullopt;
}

// A pattern's comparison grid, for a set processed as a database written before the anchors
// was: 50 points per stored x unit, no coarser than its data's own step.
constexpr double kGridSteps = 1.0;

// The factor a pattern's x are stored, processed and compared with, from its data alone,
// whichever reader read it: the one its data's step falls in (pattern::FactorForStep, so that
// scans of one kind of x at the steps people measure share one grid), or a finer one where its
// range needs it to be compared (ComparedScale), up to the file's own x; none when even the
// file's x are too narrow. A 0.01 degree scan to 145 degrees is processed at 0.02 degrees, as a
// 0.25 degree one is, and what two patterns score depends on those two files alone, whatever
// else the data set holds. A set that joins a database written before (anchored false) takes the
// factor its records were stored with: by the range's width (divided by 10 past 100 units, by
// 100 past 300), then the coarsest whose grid is no coarser than the data's step.
std::optional<double> OwnScale(const Pattern& p, bool anchored) {
    std::optional<double> scale = ComparedScale(p);
    if (!scale) return scale;
    const double own = StoredScale(p), finest = std::max(own, 1.0);
    const double width = std::fabs(pattern::HeldValue(p.EndAngle()) - pattern::HeldValue(p.StartAngle())) / own;
    // The data's step in the file's x.
    const std::int32_t last = ProfileLastIndex(p);
    const double step = last > 0 ? width / last : 0.0;
    if (anchored) {
        const double byStep = pattern::FactorForStep(step);
        if (!(byStep > 0.0)) return scale;
        return std::max(*scale, std::min(PowerOfTenOr(byStep), finest));
    }
    const double byWidth = std::trunc(width) > 300 ? 0.01 : std::trunc(width) > 100 ? 0.1 : 1.0;
    scale = std::max(*scale, std::min(byWidth, finest));
    if (!(step > 0.0) || !std::isfinite(step)) return scale;
    while (*scale < 0.99 * finest && 1.0 / (pattern::kPointsPerUnit * *scale) > kGridSteps * step * (1 + 1e-6))
        scale = PowerOfTenOr(*scale * 10);
    return scale;
}

// Why a pattern read is compared with nothing, not even itself: its range is narrower than a
// comparison needs, even at the file's own x. Empty when it can be compared. The x values are the file's.
std::string NarrowRangeReason(const Pattern& p) {
    if (ComparedScale(p)) return {};
    const double scale = StoredScale(p), finest = std::max(scale, 1.0);
    return "covers only " + Number(p.StartAngle() / scale) + " to " + Number(p.EndAngle() / scale) +
           ", narrower than the range of " + Number(pattern::kMinComparedRange / finest) +
           " a pattern needs to be compared (" + std::to_string(pattern::kMinComparedPoints) +
           " compared points), even with itself.";
}

// Stores the pattern's x with another factor (its profile stays as read).
void StoreAtScale(Pattern& p, double scale) {
    const double k = scale / StoredScale(p);
    if (k == 1.0) return;
    p.StartAngle(static_cast<float>(p.StartAngle() * k));
    p.EndAngle(static_cast<float>(p.EndAngle() * k));
    // The ranges where its data were not measured are stored in the same x.
    if (auto ranges = ArraySingles(p.item(pattern::kUnmeasuredItem))) {
        for (float& x : *ranges) x = static_cast<float>(pattern::HeldValue(x) * k);
        p.item(pattern::kUnmeasuredItem,
               Variant::Array(SafeArray::FromValues(VT_R4, ranges->data(), static_cast<std::int32_t>(ranges->size()))));
    }
    p.item("Scale Factor", Variant::R4(static_cast<float>(scale)));
}

std::string XScaledBy(double scale) {
    if (scale == 1.0) return "as the file gives them";
    return scale < 1.0 ? "divided by " + Number(1.0 / scale) : "multiplied by " + Number(scale);
}

// What the run log says of a pattern whose stored x are not its file's x; nothing for one stored
// as its file gives them, whatever its reader divided them by.
std::string ScaledXNote(const std::string& name, double stored) {
    if (stored == 1.0) return {};
    return "The x of " + name + " are stored " + XScaledBy(stored) + " (\"Scale Factor\" " + Number(stored) +
           "), as its range and step allow; a pattern stored with another factor is compared with it at the finer "
           "factor's x.";
}

// The rank and linear correlations of points that all hold one value are undefined, against the
// pattern itself as against any other: a data set whose comparison uses them cannot compare such
// a pattern. Why a pattern is left out for it, from the profile read and then from the series
// compared (the processed profile where it has points, over the points it is compared with
// itself); empty when its intensities vary.
bool HoldsOneValue(const std::vector<float>& y, std::size_t points) {
    points = std::min(points, y.size());
    return points > 0 && std::all_of(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(points),
                                     [&](float v) { return v == y.front(); });
}

constexpr const char* kUncomparedWhy =
    ", so it cannot be compared, even with itself: the Spearman and Parametric tests compare how intensities vary.";

std::string FlatProfileReason(const Pattern& p) {
    const auto y = ArraySingles(p.profile());
    if (!y || !HoldsOneValue(*y, y->size())) return {};
    return "holds the same intensity, " + Number(y->front()) + ", at every point of its profile as read" +
           kUncomparedWhy;
}

std::string FlatComparedSeriesReason(const Pattern& p) {
    auto y = ArraySingles(p.ProcessedProfile());
    if (!y || y->size() < static_cast<std::size_t>(pattern::kRangeMinPoints)) y = ArraySingles(p.profile());
    if (!y) return {};
    const std::int32_t points =
        pattern::PointsComparedWithItself(p.StartAngle(), p.EndAngle(), static_cast<std::int32_t>(y->size()));
    if (!HoldsOneValue(*y, static_cast<std::size_t>(std::max(points, 0)))) return {};
    return "holds the same intensity at every point it is compared over once processed (read onto the comparison "
           "grid and processed as the data set's options ask)" + std::string(kUncomparedWhy);
}

// Whether the data set's comparison ranks or correlates the profiles: the x-axis offset fit
// always does, in place of the full-profile distance.
bool CorrelatesProfiles(const RunDescription& run, std::size_t i) {
    const ComparisonTests tests = ComparisonTestsFor(run.dataTypeName[i], Prefs());
    const bool offsets = run.processingOptions[i].shiftCorrection != 0;
    return tests.use[0] == 1 || tests.use[1] == 1 || (offsets && tests.use[4] == 1);
}

// Why what the reader gave leaves the file out; empty when it is taken.
std::string ReadResultReason(std::int32_t status, std::int32_t last, const std::string& path,
                             const std::string& label, const Pattern& pattern) {
    const std::string refused = RefusedTextPatternNote(path, status);
    if (!refused.empty()) return "was not read. " + refused;
    if (last < 0) {
        // A kind of file the readers leave out is named, so that the user knows why.
        const std::string note = UnreadPatternKindNote(path, label);
        return "appears to have no profile data." + (note.empty() ? "" : " " + note);
    }
    if (last < 10) return "has too few data points in its profile.";
    if (status != 0) return "could not be imported.";
    return NarrowRangeReason(pattern);
}

// Each file's place among the folder's pattern files (the samples the count takes); -1 for the others.
std::vector<std::int32_t> SamplePlaces(const std::vector<FolderFile>& files) {
    std::vector<std::int32_t> places;
    std::int32_t next = 0;
    for (const FolderFile& file : files) places.push_back(PatternFileMasks(file.name) ? next++ : -1);
    return places;
}

struct ListedFile {
    enum class Kind { Read, RunOutput, Unreadable, End };
    std::string path;
    std::string name;
    Kind kind;
};

struct LoadedFile {
    std::unique_ptr<Pattern> pattern;
    std::int32_t status = 0;
    std::int32_t last = -1;
    // Read with enough points, and a range and intensities over which it can be compared.
    bool taken = false;
    // Why intensities that cannot be compared leave it out.
    std::string flatReason;
    // The factors its x were read and are stored with.
    double readScale = 1.0, storedScale = 1.0;
    // The record's stream as the database will hold it, and the per-record step's work on it.
    std::int32_t streamed = -1;
    std::string stream;
    PreparedRecordCheck check;
    HeldOutput readOutput;     // the reader's messages
    HeldOutput processOutput;  // the processing's log lines
    std::exception_ptr error;  // what the reading threw, thrown again where it is taken
};

// Runs on a worker thread: nothing here reaches a window or a log directly.
LoadedFile ReadAndProcess(const std::string& path, const std::string& name, const RunDescription& run, std::size_t i,
                          bool isSamples, const LiveOptions& options, bool checks, bool correlates, bool anchored) {
    const PinnedLiveOptions pinned(options);
    LoadedFile f;
    {
        const HeldOutputScope held(f.readOutput);
        f.pattern = LoadDataFile(path, run.dataTypeLabel[i], f.status);
    }
    f.last = ProfileLastIndex(*f.pattern);
    f.taken = f.status == 0 && f.last >= 10 && NarrowRangeReason(*f.pattern).empty();
    if (f.taken && correlates) f.flatReason = FlatProfileReason(*f.pattern);
    f.taken = f.taken && f.flatReason.empty();
    if (f.taken) {
        // Patterns are compared point by point along their stored x, each stored with the factor
        // its own data needs; a pair of two factors is compared at the finer one.
        f.readScale = StoredScale(*f.pattern);
        StoreAtScale(*f.pattern, OwnScale(*f.pattern, anchored).value_or(f.readScale));
        MarkGridAnchor(*f.pattern, anchored);
        f.storedScale = StoredScale(*f.pattern);
        const HeldOutputScope held(f.processOutput);
        f.pattern->item("fileName", Variant::Str(BStr(name)));
        f.pattern->item("longfilename", Variant::Str(BStr(path)));
        Process(*f.pattern, run, i, isSamples);
    }
    if (f.taken && correlates) {
        f.flatReason = FlatComparedSeriesReason(*f.pattern);
        f.taken = f.flatReason.empty();
    }
    if (f.taken) {
        // Nothing on the way to the database changes the pattern after this.
        f.streamed = pattern::PatternRecordBytes(f.pattern->mHandle(), f.stream);
        if (f.streamed == 0) f.check = PrepareRecordCheck(f.stream, checks, options);
    }
    return f;
}

// Reads and processes the files on worker threads, a bounded distance ahead of the thread that
// takes them in order.
class AheadReader {
public:
    AheadReader(std::size_t count, std::int32_t threads, std::function<LoadedFile(std::size_t)> read)
        : read_(std::move(read)), slots_(count), ready_(count, 0) {
        if (count == 0) return;
        if (threads <= 0) threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
        ahead_ = static_cast<std::size_t>(std::max(2, threads) * 4);
        producer_ = std::thread([this, count, threads] {
            try {
                ParallelRows(static_cast<std::int32_t>(count), threads,
                             [this](std::int32_t k) { Produce(static_cast<std::size_t>(k)); }, {});
            } catch (...) {
                std::lock_guard lock(mutex_);
                error_ = std::current_exception();
                changed_.notify_all();
            }
        });
    }
    ~AheadReader() { Stop(); }
    AheadReader(const AheadReader&) = delete;
    AheadReader& operator=(const AheadReader&) = delete;

    // The file's result, once read; idle() runs now and then while it is waited for.
    LoadedFile Take(std::size_t k, const std::function<void()>& idle) {
        std::unique_lock lock(mutex_);
        while (!ready_[k] && !error_) {
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            lock.unlock();
            idle();
            lock.lock();
        }
        if (!ready_[k] && error_) std::rethrow_exception(error_);
        taken_ = k + 1;
        changed_.notify_all();
        if (slots_[k].error) std::rethrow_exception(slots_[k].error);
        return std::move(slots_[k]);
    }

    // Ends the reading; whatever was read and not taken is dropped.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            changed_.notify_all();
        }
        if (producer_.joinable()) producer_.join();
    }

private:
    void Produce(std::size_t k) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopped_ || k < taken_ + ahead_; });
            if (stopped_) return;
        }
        LoadedFile f;
        // A failure stays with its file, so that the others go on and the taker meets it in order.
        try {
            f = read_(k);
        } catch (...) {
            f.error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        slots_[k] = std::move(f);
        ready_[k] = 1;
        changed_.notify_all();
    }

    std::function<LoadedFile(std::size_t)> read_;
    std::vector<LoadedFile> slots_;
    std::vector<char> ready_;
    std::size_t ahead_ = 0;
    std::size_t taken_ = 0;
    bool stopped_ = false;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread producer_;
};

// The files of a folder's listing that a pass reads, in order: the pattern files among the first
// the set may hold that no run writes. reasons gets why each other pattern file is not read.
std::vector<std::size_t> FilesRead(const std::vector<FolderFile>& files, const std::vector<std::int32_t>& places,
                                   std::vector<std::string>& reasons) {
    const auto limit = static_cast<std::int32_t>(MaxPatterns());
    reasons.resize(files.size());
    std::vector<std::size_t> reads;
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (places[k] < 0) continue;
        if (static_cast<std::int32_t>(k) >= limit)
            reasons[k] = BeyondLimitReason(limit);
        else if (IsRunOutputFile(files[k].path.string()))
            reasons[k] = kRunOutputReason;
        else
            reads.push_back(k);
    }
    return reads;
}

// Reads those files on that many threads (0: one per core), none processed, the readers' messages
// dropped; take(k, status, pattern) gets each on the thread that read it.
void ReadFiles(const std::vector<FolderFile>& files, const std::vector<std::size_t>& reads, const std::string& label,
               std::int32_t threads, const std::function<void(std::size_t, std::int32_t, const Pattern&)>& take) {
    const StoredLiveOptions options = LiveOptionsNow();
    ParallelRows(
        static_cast<std::int32_t>(reads.size()), threads,
        [&](std::int32_t r) {
            const std::size_t k = reads[static_cast<std::size_t>(r)];
            const PinnedLiveOptions pinned(options);
            HeldOutput dropped;
            const HeldOutputScope held(dropped);
            std::int32_t status = 0;
            const std::unique_ptr<Pattern> pattern = LoadDataFile(files[k].path.string(), label, status);
            take(k, status, *pattern);
        },
        {});
}

}  // namespace

std::int32_t ProfileLastIndex(const Pattern& p) {
    const Variant profile = p.profile();
    if (!profile.deref().isArray() || !profile.deref().array()) return -1;
    return profile.deref().array()->upperBound();
}

bool EndsWithSpc(const std::string& path) {
    return path.size() >= 4 && (path.ends_with(".spc") || path.ends_with(".SPC"));
}

std::unique_ptr<Pattern> LoadDataFile(const std::string& path, const std::string& label, std::int32_t& status) {
    auto pattern = std::make_unique<Pattern>();
    if (label == "DSC") {
        TempTextFile copy;
        if (copy.path().empty() || !CopyTextFileAscii(path, copy.path())) {
            status = -1;
            return pattern;
        }
        status = pattern->LoadFromFile(copy.path(), label);
        pattern->fileName(path);
    } else {
        status = pattern->LoadFromFile(path, label);
    }
    if (EndsWithSpc(path)) {
        TempTextFile text;
        if (!text.path().empty()) pattern->SaveToTXTFile(text.path(), true);
        pattern = std::make_unique<Pattern>();
        status = text.path().empty() ? -1 : pattern->LoadFromFile(text.path(), "");
        pattern->fileName(path);
    }
    return pattern;
}

std::string ThumbsFolder(const std::string& setFolder) { return JoinFolder(setFolder, "thumbs"); }

std::string ThumbnailPath(const std::string& setFolder, const std::string& fileName) {
    return JoinFolder(ThumbsFolder(setFolder), fileName + ".jpg");
}

std::vector<LeftOutFile> UnreadableDataFiles(const std::string& folder, const std::string& dataTypeLabel,
                                             std::int32_t threads) {
    std::error_code ec;
    const auto files = fs::is_directory(folder, ec) ? ListFolderFiles(folder) : std::nullopt;
    if (!files) return {};
    const std::vector<std::int32_t> places = SamplePlaces(*files);
    std::vector<std::string> reasons(files->size());
    const std::vector<std::size_t> reads = FilesRead(*files, places, reasons);
    ReadFiles(*files, reads, dataTypeLabel, threads, [&](std::size_t k, std::int32_t status, const Pattern& pattern) {
        reasons[k] = ReadResultReason(status, ProfileLastIndex(pattern), (*files)[k].path.string(), dataTypeLabel,
                                      pattern);
    });
    std::vector<LeftOutFile> unread;
    for (std::size_t k = 0; k < files->size(); ++k)
        if (!reasons[k].empty()) unread.push_back({(*files)[k].name, std::move(reasons[k]), places[k]});
    return unread;
}

namespace {

// Whether the set's patterns are processed with the anchors at x = 0. A set that reads a database
// written before (its samples' or its known phases') is processed as that database's records were,
// so that they match as they did; the run log says so.
bool SetAnchored(const RunDescription& run, std::size_t i, const std::string& set) {
    std::string before;
    if (run.sourceKind[i] == "DATABASE" && !DatabaseFileAnchored(run.dataLocation[i])) before = run.dataLocation[i];
    else if (run.useKnownPhases[i] == 1 && run.knownKind[i] == "DATABASE" && !DatabaseFileAnchored(run.referenceDatabase[i]))
        before = run.knownLocation[i];
    if (before.empty()) return true;
    Log(true, false,
        "The patterns of data set " + set + " are processed as the records of " + before +
            " were stored: the smoothing's blocks and the background's windows counted from each pattern's first "
            "point, and its x stored with the factor of its range. That database was written before these were "
            "counted from x = 0, and its records match only patterns processed alike.\r\n");
    return false;
}

}  // namespace

std::int16_t loadDataset(RunContext& context, std::int16_t setIndex, bool isSamples, std::int32_t threads,
                         std::vector<LeftOutFile>* leftOut) {
    RunDescription& run = context.run;
    RunWindow& window = context.window;
    const auto i = static_cast<std::size_t>(setIndex);
    const std::string n = std::to_string(setIndex + 1);
    const std::string folder = run.combinationFolder[i];

    window.clearFileList();
    SetReportFolder(folder);
    const bool thumbnails = Prefs().ZTcreateThumbnails == 1;
    if (thumbnails) {
        std::error_code ec;
        fs::create_directories(ThumbsFolder(folder), ec);
    }

    const std::string databasePath = isSamples ? run.sampleDatabase[i] : run.referenceDatabase[i];
    std::string input = isSamples ? run.dataLocation[i] : run.knownLocation[i];
    const std::int32_t found = isSamples ? run.sampleCount[i] : run.knownCount[i];
    Log(true, false,
        std::string(isSamples ? "Loading data for Data Set " : "Loading reference phase data for Data Set ") + n +
            " (" + run.dataTypeName[i] + ") from");
    Log(true, false, input + "\r\n");
    if (isSamples) window.AppendLog("Loading data for " + run.dataTypeName[i] + "...\r\n");
    WriteProcessingOptions(run.processingOptions[i]);

    auto failed = [&] {
        Log(true, true, "A major problem occurred when trying to load data for set " + n);
        return std::int16_t{1};
    };
    DataArchive database;
    if (database.OpenFile(databasePath, true) != 0) {
        Log(true, true, "Unable to open database file " + databasePath);
        return failed();
    }
    std::unique_ptr<DataArchive> second;
    if (!isSamples && KnownsInMainCalculation(context.main)) {
        second = std::make_unique<DataArchive>();
        if (second->OpenFile(run.sampleDatabase[i], true) != 0) {
            Log(true, true, "Unable to open database file " + run.sampleDatabase[i]);
            database.CloseArchive();
            return failed();
        }
    }
    if (!input.empty() && input.back() == '\\') input.pop_back();
    window.SetProgressRange(0, found);
    window.SetStatus(std::string(isSamples ? "Loading data files (Set " : "Loading reference files (Set ") + n +
                     " of " + std::to_string(run.numDataSets) + ") from:\r\n" + input);
    window.Yield();

    window.setupFileListColumns();
    std::error_code ec;
    const auto files = fs::is_directory(input, ec) ? ListFolderFiles(input) : std::nullopt;
    if (!files) {
        Log(true, true, "Input data location at " + input + " does not exist or is not accessible.");
        database.CloseArchive();
        if (second) second->CloseArchive();
        return failed();
    }
    for (const FolderFile& f : *files) window.addFileToList(f);
    window.sortFileList(context.values.fileListSortColumn);
    if (setIndex == 1 || setIndex == 3) window.sortFileList(context.values.fileListSortColumn);

    const auto limit = static_cast<std::int32_t>(MaxPatterns());
    std::int32_t taken = static_cast<std::int32_t>(files->size());
    if (taken > limit) {
        Log(true, true, "Warning: More than maximum no. of samples present in folder (" + std::to_string(taken) +
                            "). Only importing the first " + std::to_string(limit));
        taken = limit;
    }
    // A file of the folder that counts as a sample and is not stored.
    const std::vector<std::int32_t> places = SamplePlaces(*files);
    auto leaveOut = [&](std::size_t k, std::string reason) {
        if (leftOut && places[k] >= 0) leftOut->push_back({(*files)[k].name, std::move(reason), places[k]});
    };

    // Which files are read, in the order they are met; the reading and processing then run on
    // every core, and everything below stores and logs them in this order.
    std::vector<ListedFile> listed;
    for (const FolderFile& file : *files) {
        if (static_cast<std::int32_t>(listed.size()) == taken) {
            listed.push_back({"", "", ListedFile::Kind::End});
            break;
        }
        const std::string path = file.path.string();
        std::string name = GetFileNamePart(path);
        // The masks look at the name alone: a folder such as "data.2020" must not let every file in.
        const ListedFile::Kind kind = IsRunOutputFile(path)        ? ListedFile::Kind::RunOutput
                                      : !PatternFileMasks(name) ? ListedFile::Kind::Unreadable
                                                                 : ListedFile::Kind::Read;
        listed.push_back({path, std::move(name), kind});
    }
    std::vector<std::size_t> reads;
    for (std::size_t k = 0; k < listed.size(); ++k)
        if (listed[k].kind == ListedFile::Kind::Read) reads.push_back(k);
    const StoredLiveOptions options = LiveOptionsNow();
    const bool checks = ChecksAmorphousContent(run, setIndex);
    const bool correlates = CorrelatesProfiles(run, i);
    const bool anchored = SetAnchored(run, i, n);
    AheadReader reader(reads.size(), threads, [&](std::size_t r) {
        const ListedFile& f = listed[reads[r]];
        return ReadAndProcess(f.path, f.name, run, i, isSamples, options, checks, correlates, anchored);
    });
    // The per-record step's checks of the records this pass stores, made ahead with the reading.
    PreparedRecordChecks prepared;

    std::int32_t met = 0, examined = 0, accepted = 0, readIndex = 0;
    // The window is drawn only when the message loop runs: until then only the last count,
    // pattern and caption could be seen, and the log box gets its lines in one piece. Each
    // thumbnail needs its pattern in the view, so with thumbnails every pattern is shown.
    struct Pending {
        std::int32_t progress = -1;
        std::unique_ptr<Pattern> pattern;
        std::string log, caption;
    } pending;
    auto showPending = [&] {
        if (pending.progress >= 0) window.SetProgressValue(pending.progress);
        if (pending.pattern) window.ShowProgressPattern(*pending.pattern, 1);
        if (!pending.log.empty()) window.AppendLog(pending.log);
        if (!pending.caption.empty()) window.SetFileCaption(pending.caption);
        pending = Pending{};
    };
    // At most every 50 ms, and less often where drawing the window takes long (a software
    // OpenGL composes the whole window each time): the pass spends at most a tenth of its time
    // drawing.
    using Clock = std::chrono::steady_clock;
    auto nextYield = Clock::now() + std::chrono::milliseconds(50);
    auto yieldNow = [&] {
        const auto now = Clock::now();
        if (now < nextYield) return;
        showPending();
        window.Yield();
        const auto done = Clock::now();
        nextYield = done + std::max<Clock::duration>(std::chrono::milliseconds(50), 9 * (done - now));
    };
    for (const ListedFile& file : listed) {
        const auto at = static_cast<std::size_t>(met++);  // the file's index in the folder listing
        const std::string& name = file.name;
        if (file.kind == ListedFile::Kind::End) break;
        ++examined;
        if (file.kind == ListedFile::Kind::RunOutput) {
            // Left out by its name, not for a failed reading.
            Log(true, true, "File " + name + " was left out: it " + kRunOutputReason, 3);
            leaveOut(at, kRunOutputReason);
            continue;
        }
        if (file.kind == ListedFile::Kind::Unreadable) {
            const std::string workbook = WorkbookNote(file.path);
            Log(true, true,
                "File " + name + " was not in a format " + AppTitle() + " can import. It was not imported." +
                    (workbook.empty() ? "" : " " + workbook),
                3);
            continue;
        }
        LoadedFile loaded = reader.Take(static_cast<std::size_t>(readIndex++), yieldNow);
        loaded.readOutput.Give();
        const std::int32_t status = loaded.status;
        std::unique_ptr<Pattern> pattern = std::move(loaded.pattern);
        if (status != 0) Log(true, true, "Unable to import file " + name);
        std::string reason = ReadResultReason(status, loaded.last, file.path, run.dataTypeLabel[i], *pattern);
        if (reason.empty()) reason = loaded.flatReason;
        if (!reason.empty()) leaveOut(at, reason);
        if (loaded.last < 10 || (status == 0 && !loaded.taken)) {
            Log(true, true, "File " + name + " " + reason, 3);
            continue;
        }
        ++accepted;
        pending.progress = accepted;
        if (status != 0) continue;

        loaded.processOutput.Give();
        if (isSamples) ReadSampleInfo(*pattern, accepted, run.outputFolder, run.dataLocation[i]);
        // Stored without the per-record flush of AddPattern: the pass flushes once at its end.
        std::int32_t stored =
            loaded.streamed != 0 ? loaded.streamed
                                 : pattern::ArchiveAddRecordBytes(database.GetHandle(), name.c_str(), loaded.stream);
        if (stored == 0 && loaded.check.ready) {
            const std::int32_t index = database.count();
            // The verdict goes in at once where it fits in place, which leaves the same bytes
            // as the step's rewrite would; the step then only logs it.
            loaded.check.written =
                pattern::ArchiveRewriteRecordBytes(database.GetHandle(), index, loaded.check.updated) == 0;
            if (loaded.check.written) std::string().swap(loaded.check.updated);
            prepared.emplace(index, std::move(loaded.check));
        }
        if (second)
            stored = loaded.streamed != 0
                         ? loaded.streamed
                         : pattern::ArchiveAddRecordBytes(second->GetHandle(), name.c_str(), loaded.stream);
        if (!isSamples && context.main.mode == "Auto_qTROV") qtNewPatIndexRecord(context, database.ItemIndex(name));
        if (stored != 0) {
            Log(true, true, "Error when adding data file " + name + " to the database.");
            leaveOut(at, "could not be added to the data set's database.");
        } else {
            Log(true, false, "Data file " + std::to_string(examined) + ": " + name + " loaded successfully.", 2);
            const std::string leftOutNote = LinesLeftOutNote(name, pattern->LinesLeftOut());
            if (!leftOutNote.empty()) Log(true, false, leftOutNote);
            const std::string scaledNote = ScaledXNote(name, loaded.storedScale);
            if (!scaledNote.empty()) Log(true, false, scaledNote);
            const std::string unmeasuredNote = UnmeasuredNote(name, *pattern, loaded.storedScale);
            if (!unmeasuredNote.empty()) Log(true, false, unmeasuredNote);
        }
        if (isSamples) {
            if (thumbnails) {
                window.ShowProgressPattern(*pattern, 1);
                window.SaveProgressPatternPicture(ThumbnailPath(folder, name));
            } else {
                pending.pattern = std::move(pattern);
            }
            pending.log += name + " loaded.\r\n";
            pending.caption = "(" + std::to_string(met) + ") " + name;
        }
        yieldNow();
    }
    reader.Stop();
    for (std::size_t k = static_cast<std::size_t>(std::max(taken, 0)); k < files->size(); ++k)
        leaveOut(k, BeyondLimitReason(limit));
    showPending();
    // The pictures of the pass are written before anything reads the thumbs folder.
    if (isSamples && thumbnails) window.FinishProgressPictures();

    RunAmorphousRecordStep(database, run, setIndex, isSamples, threads, &prepared);
    database.Flush();
    const std::int32_t loaded = database.count();
    database.CloseArchive();
    if (second) {
        second->Flush();
        second->CloseArchive();
    }
    Log(true, false,
        "Data Set " + n + " completed; " + std::to_string(loaded) + " files loaded out of a possible " +
            std::to_string(found) + ".\r\n");
    (isSamples ? run.sampleCount[i] : run.knownCount[i]) = static_cast<std::int16_t>(loaded);
    if (run.sampleCount[i] < 1) {
        run.dataSetUsed[i] = 0;
        // A folder of tables and matrices: which roads take them.
        const std::string tables = isSamples ? TablesFolderText(run.dataLocation[i]) : std::string();
        Log(true, true,
            "As no data was found at the specified location, data set " + n + " (" + run.dataTypeName[i] +
                ") will be ignored." + (tables.empty() ? "" : " " + tables));
    }
    return 0;
}

}  // namespace trov::app
