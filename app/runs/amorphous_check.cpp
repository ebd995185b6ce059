/*
 * Judges whether each pattern of an open database is amorphous and stores the verdict in the
 * record, in the extra-information file and, for samples, in the flags file. Measuring changes the
 * pattern, so a scratch copy is measured and judged while a second copy takes the verdict and is
 * written back. RunAmorphousRecordStep checks the scratch copies of a block in parallel, then
 * stores the results one record at a time in index order. PrepareRecordCheck does the same work
 * ahead from a record's bytes, and the step merges such results at their place. Report lines from
 * the checks are held and given out in the storing loop, which keeps the log in record order.
 */
#include "app/runs/amorphous_check.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/core/held_output.h"
#include "app/core/helpers.h"
#include "app/core/live_options.h"
#include "app/core/numeric_value.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/record_names.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/match_all.h"
#include "pattern/archive_exports.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Points 1 to 50 lie in the start of a scan, where the background fit is least sure.
constexpr std::int32_t kFirstCountedPoint = 51;
constexpr float kSearchThreshold = 0.2f;
// The level checkAmorphousContent measures at; ExamineImportedData passes its
// ZTamorphSmoothingFactor setting instead.
constexpr float kWaveletLevel = 5.0f;

// Adds a slash when the folder does not already end in a separator: "out" and "out/" both give
// "out/amorphous.dat". An empty folder gives the bare name, which is relative to the current
// folder.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

// A type outside this list reads as 0.0; as a peak entry that falls below point 51 and is skipped.
double ElementAt(const SafeArray& a, std::int32_t i) {
    switch (a.elementType()) {
    case VT_R4: return a.at<float>(i);
    case VT_R8: return a.at<double>(i);
    case VT_I2: return a.at<std::int16_t>(i);
    case VT_I4: return a.at<std::int32_t>(i);
    case VT_UI1: return a.at<std::uint8_t>(i);
    default: return 0.0;
    }
}

// Rounds halves to the even neighbour, as the extra-information file has always held them.
std::int16_t RoundedIndicator(float value) {
    const double r = std::nearbyint(static_cast<double>(value));
    // Clamping first keeps the cast within the 16-bit range: 40000 is stored as 32767, while 2.5
    // has already been rounded to 2.
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

}  // namespace

std::string AmorphousFlagsFile(const std::string& setFolder) { return JoinFolder(setFolder, "amorphous.dat"); }

// "Peaks" holds point numbers, not heights: each entry is looked up in the profile, and the value
// found there is what is tested.
BackgroundPeaks CountBackgroundPeaks(const Pattern& pattern) {
    BackgroundPeaks result;
    const Variant peaks = pattern.item("Peaks");
    if (!IsArray(peaks)) {
        // With MinPks 3 this gives 2, so JudgedAmorphous does not decide on the count alone and
        // goes on to the Fourier rule; with MinPks 2 it gives 1, which is few enough to mean
        // amorphous by itself. The highest value stays 0.
        result.count = Prefs().MinPks - 1;
        return result;
    }
    // After MeasureAmorphousContent this is the profile above the background; for a stored record
    // it is the record's own processed profile.
    Variant profile = pattern.ProcessedProfile();
    if (!IsArray(profile)) profile = pattern.profile();
    const SafeArray& p = *peaks.deref().array();
    const SafeArray* values = IsArray(profile) ? profile.deref().array() : nullptr;
    // Entries are read from index 1, so element 0 of a zero-based array is passed over.
    for (std::int32_t k = std::max(p.lowerBound(), 1); k <= p.upperBound(); ++k) {
        const double at = ElementAt(p, k);
        // A NaN or infinite entry has to go before the cast, which is undefined for it. The cast
        // drops the fraction: 73.9 means point 73.
        if (!std::isfinite(at)) continue;
        const auto point = static_cast<std::int32_t>(at);
        // Guards the lookup below against points outside the profile. With no profile array at all
        // every entry is skipped and the count stays 0.
        if (point < kFirstCountedPoint || !values || point > values->upperBound() || point < values->lowerBound())
            continue;
        const auto value = static_cast<float>(ElementAt(*values, point));
        if (value > Prefs().ZTpeakThresh) ++result.count;
        // Taken from peaks below the threshold too, as the height rule looks at the value alone.
        // It starts from 0, so negative heights leave it at 0.
        if (value > result.highest) result.highest = value;
    }
    return result;
}

// The height rule comes first because it overrides the count: with MinPks 3, a single peak above
// ZTbestMaxPeakHeight turns the count into 4, which passes the next test. The caller sees the
// lifted count and reports and stores that one.
bool JudgedAmorphous(std::int32_t& count, float highest, float percentage, double fourierAmount) {
    const Settings& s = Prefs();
    if (count <= s.MinPks && highest > s.ZTbestMaxPeakHeight) count = s.MinPks + 1;
    if (count <= 1) return true;
    // From two peaks up, a pattern is amorphous only if the Fourier method is on, its amount is
    // low and the percentage is over the cut-off, all three together.
    return s.ZTuseFourierMethod == 1 && fourierAmount < s.ZTfourierPowderIndicatorValue &&
           percentage > s.ZTamorphCutoff;
}

// The order of the steps matters: the Fourier amount is saved before the re-processing drops it,
// and the model's profile is put in place before the last peak search, whose peaks
// CountBackgroundPeaks then reads.
AmorphousMeasurement MeasureAmorphousContent(Pattern& pattern, float smoothingLevel) {
    AmorphousMeasurement m;
    pattern.Fourier();
    // The re-processing starts afresh and drops the Fourier items; the test needs them.
    const Variant amountItem = pattern.item("Fourier Amount");
    float smoothing = Prefs().ZTsmoothingFactor;
    float background = 0.0f;
    PreprocessPattern(true, pattern, kSearchThreshold, false, false, true, 0, smoothing, background);
    Prefs().ZTsmoothingFactor = smoothing;
    pattern.SureSmooth(smoothingLevel);
    const auto model = NumericValue(pattern.AmorphousModel(true));
    const float percentage = model ? static_cast<float>(*model) : 0.0f;

    // The peaks are sought in what stands above the amorphous background: the model's
    // subtracted profile becomes the processed profile, so a hump it absorbs leaves no peak.
    pattern.item("tempProfile", pattern.ProcessedProfile());
    const Variant aboveBackground = pattern.item("Background Profile");
    // Without a background array the processed profile stays, and the search runs on it as it is.
    if (IsArray(aboveBackground)) pattern.ProcessedProfile(aboveBackground);
    std::int16_t mode = 0;
    pattern.PeakSearch(kSearchThreshold, mode);

    // NaN passes through std::clamp unchanged, so it is turned into 0 first. A model value of 130
    // becomes 100 and -2 becomes 0; a result that is not a number has already become 0.
    m.percentage = std::clamp(std::isfinite(percentage) ? percentage : 0.0f, 0.0f, 100.0f);
    m.peaks = CountBackgroundPeaks(pattern);
    // Puts the saved amount back unless the pattern carries one now, and leaves the item out when
    // there was none to save.
    if (!pattern.exists("Fourier Amount") && !amountItem.isNull()) pattern.item("Fourier Amount", amountItem);
    const auto amount = NumericValue(pattern.item("Fourier Amount"));
    // A missing amount counts as 0, which lies below any positive ZTfourierPowderIndicatorValue.
    m.fourierAmount = amount ? *amount : 0.0;
    return m;
}

// Callers start crystalline and indicator at 0, because each is set for one verdict only. A
// crystalline of 0 means amorphous only together with a return value of 0, since a failed test
// leaves it at 0 as well.
std::int16_t checkAmorphousContent(Pattern& pattern, std::int16_t& crystalline, float& indicator,
                                   std::int16_t& peakCount) {
    try {
        AmorphousMeasurement m = MeasureAmorphousContent(pattern, kWaveletLevel);
        BackgroundPeaks& found = m.peaks;
        const float percentage = m.percentage;
        const double fourierAmount = m.fourierAmount;
        const bool amorphous = JudgedAmorphous(found.count, found.highest, percentage, fourierAmount);
        if (amorphous) {
            std::string line = "Sample " + GetFileNamePart(pattern.fileName()) + " has only " +
                               std::to_string(found.count) + " marked peaks, and an amorphous indicator of " +
                               RegionalFormat(percentage, "#0.0") + " - Probably amorphous.";
            if (Prefs().ZTuseFourierMethod == 1) line += " and a FPSI of " + RegionalFormat(fourierAmount, "0");
            WriteReportLine(true, false, line, true, 4);
            indicator = percentage;
        } else {
            crystalline = 1;
        }
        peakCount = static_cast<std::int16_t>(std::clamp<std::int32_t>(found.count, -32768, 32767));
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

void WriteAmorphousFlags(const std::string& flagsFile, bool listFlags, const std::vector<std::int32_t>& flagged,
                         bool anew) {
    if (anew || listFlags) {
        std::error_code ec;
        // The error-code form does not throw when the file cannot be removed, and a missing file
        // is no error.
        fs::remove(flagsFile, ec);
    }
    if (!listFlags) {
        AppendTextLine(flagsFile, 0, "0");
        return;
    }
    AppendTextLine(flagsFile, 0, std::to_string(flagged.size()));
    for (std::int32_t j : flagged) AppendTextLine(flagsFile, 0, std::to_string(j));
}

namespace {

// Rewrites the record at that position through update(name), which rewrites the first record of
// that name.
template <class Update>
std::int32_t UpdateAt(DataArchive& database, std::int32_t index, const Update& update) {
    const std::string name = database.itemName(index);
    if (name.empty()) return -1;
    // If records 2 and 5 are both named "a", the name leads to record 2. Record 5 is then renamed
    // to a unique name made from "~a", updated under it and renamed back.
    if (database.ItemIndex(name) == index) return update(name);
    // An update by name reaches the first record of a shared name only: this one takes a name
    // of its own for the update and gets its name back; the library keeps its place.
    const std::string own = UniqueRecordName(database, "~" + name);
    if (Archive_RenameItem(database.GetHandle(), index, own.c_str()) != 0) return -1;
    const std::int32_t code = update(own);
    // The position is looked up again, so the old name goes back to the updated record wherever it
    // now stands. This happens even when the update failed, or the temporary name would remain.
    const std::int32_t now = database.ItemIndex(own);
    if (now > 0) Archive_RenameItem(database.GetHandle(), now, name.c_str());
    return code == 0 ? 0 : -1;
}

// The verdict's items on the record; indicator becomes the value the extra information takes.
void MarkVerdict(Pattern& record, bool check, std::int16_t status, std::int16_t crystalline, float& indicator) {
    // Unchecked records and records whose test failed are marked crystalline, so only a completed
    // test can mark a record as amorphous.
    if (check && status == 0 && crystalline == 0) {
        record.item("crystalline", Variant::I2(0));
        record.item("amorphIndicator", Variant::R4(indicator));
        return;
    }
    record.item("crystalline", Variant::I2(1));
    if (check) indicator = 0.0f;
}

void LogCheckFailure(const std::string& fileName) {
    WriteReportLine(true, true, "\tError during checking pattern " + GetFileNamePart(fileName) + " for amorphous content.",
                    false, 0);
}

// Stores one record's check result (or its plain crystalline mark) and its extra information.
void RecordAmorphousResult(DataArchive& database, const std::string& folder, std::int32_t j, bool check,
                           std::int16_t status, std::int16_t crystalline, float indicator, std::int16_t peakCount,
                           Pattern& record, std::vector<std::int32_t>& flagged) {
    if (check && status != 0) LogCheckFailure(record.fileName());
    if (check && status == 0 && crystalline == 0) flagged.push_back(j);
    // Has to come before both writes: it puts the verdict on the record and resets the indicator
    // that the extra information takes.
    MarkVerdict(record, check, status, crystalline, indicator);
    UpdatePatternAt(database, j, record);
    WriteExtraInfo(folder, static_cast<std::int16_t>(j), peakCount, RoundedIndicator(indicator));
}

// The same for a record whose check was prepared ahead.
void RecordPreparedResult(DataArchive& database, const std::string& folder, std::int32_t j, bool check,
                          PreparedRecordCheck& c, std::vector<std::int32_t>& flagged) {
    // The test's own lines go out before the failure line, the same order as for a record checked
    // within the step.
    c.output.Give();
    if (check && c.status != 0) LogCheckFailure(c.fileName);
    if (check && c.status == 0 && c.crystalline == 0) flagged.push_back(j);
    float indicator = c.indicator;
    // Repeats the reset that MarkVerdict makes, because here the verdict is already in the stream
    // and MarkVerdict is not called again.
    if (check && !(c.status == 0 && c.crystalline == 0)) indicator = 0.0f;
    if (!c.written) UpdateRecordBytesAt(database, j, c.updated);
    WriteExtraInfo(folder, static_cast<std::int16_t>(j), c.peakCount, RoundedIndicator(indicator));
}

}  // namespace

std::int32_t UpdatePatternAt(DataArchive& database, std::int32_t index, const Pattern& pattern) {
    return UpdateAt(database, index, [&](const std::string& name) { return database.UpdatePattern(pattern, name); });
}

std::int32_t UpdateRecordBytesAt(DataArchive& database, std::int32_t index, const std::string& stream) {
    // The bytes are written by position, but UpdateAt hands over a name, possibly the temporary
    // one, so the position is found from it.
    return UpdateAt(database, index, [&](const std::string& name) {
        return pattern::ArchiveUpdateRecordBytes(database.GetHandle(), database.ItemIndex(name), stream);
    });
}

bool ChecksAmorphousContent(const RunDescription& run, int setIndex) {
    return run.processingOptions[static_cast<std::size_t>(setIndex)].amorphousCheck == 1;
}

// If a stream cannot be read or made, ready stays false and the step handles the record itself. A
// failed test is different: its status is kept, the record is marked crystalline and the result is
// still ready.
PreparedRecordCheck PrepareRecordCheck(const std::string& stored, bool check, const LiveOptions& options) {
    PreparedRecordCheck c;
    Pattern record, scratch;
    if (pattern::PatternFromRecordBytes(record.mHandle(), stored) != 0) return c;
    if (check) {
        if (pattern::PatternFromRecordBytes(scratch.mHandle(), stored) != 0) return c;
        // Both scopes last until the end of this block: the test runs under the options passed in,
        // and its report lines gather in the result.
        const PinnedLiveOptions pinned(options);
        const HeldOutputScope held(c.output);
        c.status = checkAmorphousContent(scratch, c.crystalline, c.indicator, c.peakCount);
        c.fileName = record.fileName();
    }
    // A copy, because MarkVerdict may zero it; the result keeps the indicator as the test left it.
    float indicator = c.indicator;
    MarkVerdict(record, check, c.status, c.crystalline, indicator);
    if (pattern::PatternRecordBytes(record.mHandle(), c.updated) != 0) return c;
    c.ready = true;
    return c;
}

std::vector<std::int32_t> RunAmorphousRecordStep(DataArchive& database, const RunDescription& run, int setIndex,
                                                 bool isSamples, std::int32_t threads, PreparedRecordChecks* prepared) {
    const auto i = static_cast<std::size_t>(setIndex);
    const std::string folder = run.combinationFolder[i];
    const bool check = run.processingOptions[i].amorphousCheck == 1;
    std::vector<std::int32_t> flagged;
    const std::int32_t total = database.count();
    // The checks of a block of records run on every core; the records are read and written
    // back one at a time, in order, as before.
    struct Checked {
        std::unique_ptr<Pattern> record, scratch;
        std::int16_t status = 0, crystalline = 0, peakCount = 0;
        float indicator = 0.0f;
        HeldOutput output;
    };
    // With 600 records the blocks are 1 to 256, 257 to 512 and 513 to 600. The block size limits
    // how many pairs of patterns are in memory at once.
    constexpr std::int32_t kBlock = 256;
    // Taken once before any worker starts, so the checks made here all run under the same options.
    const StoredLiveOptions options = LiveOptionsNow();
    std::vector<Checked> block;
    for (std::int32_t first = 1; first <= total; first += kBlock) {
        const std::int32_t last = std::min(total, first + kBlock - 1);
        // Clearing before resizing gives fresh entries; a resize alone would keep the statuses and
        // patterns of the previous block.
        block.clear();
        block.resize(static_cast<std::size_t>(last - first + 1));
        auto preparedAt = [&](std::int32_t j) -> PreparedRecordCheck* {
            if (!prepared) return nullptr;
            const auto found = prepared->find(j);
            // An entry that is not ready counts as absent, which sends its record through the
            // normal path.
            return found != prepared->end() && found->second.ready ? &found->second : nullptr;
        };
        for (std::int32_t j = first; j <= last; ++j) {
            // The slot of a prepared record stays without patterns, and the worker skips it for
            // that reason.
            if (preparedAt(j)) continue;
            Checked& c = block[static_cast<std::size_t>(j - first)];
            c.record = database.GetPattern(j);
            c.scratch = database.GetPattern(j);
        }
        // Without the check, status and crystalline stay 0, and MarkVerdict marks the record
        // crystalline because check is false.
        if (check)
            ParallelRows(static_cast<std::int32_t>(block.size()), threads,
                         [&](std::int32_t k) {
                             Checked& c = block[static_cast<std::size_t>(k)];
                             if (!c.record || !c.scratch) return;
                             const PinnedLiveOptions pinned(options);
                             const HeldOutputScope held(c.output);
                             c.status = checkAmorphousContent(*c.scratch, c.crystalline, c.indicator, c.peakCount);
                         },
                         {});
        for (std::int32_t j = first; j <= last; ++j) {
            if (PreparedRecordCheck* p = preparedAt(j)) {
                RecordPreparedResult(database, folder, j, check, *p, flagged);
                // Frees the prepared stream once it is stored; p points into the erased entry and
                // must not be used after this.
                prepared->erase(j);
                continue;
            }
            Checked& c = block[static_cast<std::size_t>(j - first)];
            // A record that could not be read gets no update and no line in the extra information.
            if (!c.record || !c.scratch) continue;
            c.output.Give();
            RecordAmorphousResult(database, folder, j, check, c.status, c.crystalline, c.indicator, c.peakCount,
                                  *c.record, flagged);
        }
    }

    const std::string flagsFile = AmorphousFlagsFile(folder);
    // A pass that is not a checked sample pass appends a 0 line and leaves the existing lines of
    // the file alone.
    WriteAmorphousFlags(flagsFile, isSamples && check, flagged, false);
    if (isSamples && check) {
        WriteReportLine(true, false,
                        flagged.empty() ? std::string("No non-crystalline samples detected.")
                                        : std::to_string(flagged.size()) +
                                              " samples were flagged as possibly non-crystalline.",
                        false, 0);
    }
    return flagged;
}

}  // namespace trov::app
