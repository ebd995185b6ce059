/*
 * Runs two commands over the whole open database and gathers unreadable records into one closing
 * message. The copy walks the records by index and adds each to a new archive, while re-processing
 * hands a callback to the shared record walk and changes records in place. The check that the
 * target is not the open file is a separate function, which CopyDatabase does not call itself, so
 * a caller has to run it first.
 */
#include "app/database/core/bulk_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/core/preprocess_pattern.h"
#include "app/core/variant_convert.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    // The break comes before each name, so the list starts on its own line below the message's
    // colon.
    for (const std::string& name : names) list += "\r\n" + name;
    return list;
}

}  // namespace

bool RefuseCopyOntoOpenDatabase(const DataArchive& database, const std::string& target) {
    std::error_code ec;
    // The text comparison comes first and needs no file on disk. The error_code overload makes a
    // target that does not exist yet count as different instead of throwing.
    const bool same = Lower(target) == Lower(database.fileName()) || fs::equivalent(target, database.fileName(), ec);
    if (same) MsgBox(kCannotOverwriteOpen);
    return same;
}

bool CopyDatabase(const DataArchive& database, const std::string& target, const RecordWalkProgress& progress) {
    DataArchive copy;
    if (copy.NewFile(target) != 0) {
        MsgBox("Sorry, file " + target + " could not be opened. It may be damaged, or not in a format TROV understands.",
               MsgStyle::Critical);
        return false;
    }
    const std::int32_t n = database.count();
    bool error = false;
    bool stopped = false;
    std::vector<std::string> unreadable;
    // Record indexes start at 1, so the last one is n itself.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string name = database.itemName(i);
        if (std::unique_ptr<Pattern> p = database.GetPattern(i)) {
            // One flush when the copy is complete, not one per record.
            if (Archive_AddPattern(copy.GetHandle(), p->mHandle(), name.c_str()) != 0) {
                error = true;
                if (MsgBox("Sorry, pattern " + std::to_string(i) + " of " + std::to_string(n) +
                               " could not be added to the target database. It may be damaged or not in a standard "
                               "format.",
                           MsgStyle::OKCancel) == MsgAnswer::Cancel) {
                    // Only a flag is set here, so progress still hears of this record before the
                    // loop ends.
                    stopped = true;
                }
            }
        } else {
            unreadable.push_back(name);
        }
        if (progress) progress(i, n);
        if (stopped) break;
    }
    // Reached after a stop as well: the records added so far are flushed and stay in the target
    // file.
    copy.Flush();
    copy.CloseArchive();
    if (error)
        MsgBox("Warning: There were errors during the compacting. Please check the new database carefully.",
               MsgStyle::Information);
    if (!unreadable.empty())
        MsgBox("Warning: these records could not be read and are not in the copy:" + NameList(unreadable),
               MsgStyle::Information);
    return !error && !stopped && unreadable.empty();
}

RecordWalkResult ReprocessRecords(DataArchive& database, const ProcessingChoices& choices,
                                  const DatabaseWindowOptions& options, const RecordWalkProgress& progress) {
    // With every step off the pipeline would only strip peaks and masked regions.
    if (!choices.process) return {};
    // Text that does not convert leaves the factor at 0, and the walk goes on with it.
    float smoothingFactor = 0.0f;
    try {
        smoothingFactor = TextToSingle(options.smoothFactorText);
    } catch (const ConversionError&) {
    }
    RecordWalkResult result = WalkRecordsByName(
        database,
        [&](Pattern& p, const std::string&, std::int32_t) {
            float backgroundScale = 0.0f;
            PreprocessPattern(true, p, options.peakThreshold, choices.background, choices.smooth, choices.peaks,
                              choices.keepUnnormalised(), smoothingFactor, backgroundScale);
            // Keep leaves the stored record as it was, although p has already been processed in
            // memory.
            return ProceedWithReversedRange(p) ? RecordStep::Write : RecordStep::Keep;
        },
        progress);
    if (!result.unreadable.empty())
        MsgBox("Warning: these records could not be read and were not processed:" + NameList(result.unreadable),
               MsgStyle::Information);
    return result;
}

}  // namespace trov::app
