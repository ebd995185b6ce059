/*
 * Turns a list file into a fresh working database. ReadSubmissionList flattens the lines into one
 * run of fields and takes the counted paths from it. ImportSubmissionList checks the list and the
 * threshold before it makes anything on disk, then loads, processes and adds the patterns one by
 * one. On success the private folder stays, and the caller gets the open database together with
 * its path.
 */
#include "app/shell/submission_import.h"

#include <cmath>

#include "app/core/data_archive.h"
#include "app/core/grid_anchor.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/record_names.h"
#include "app/core/temp_folder.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

const char* const kSubmissionFailureMessage =
    "Sorry, an error occurred. Please check that the file locations provided are correct.";

namespace {

std::string TrimBlanks(std::string_view text) {
    // Text of blanks only returns here, so the second search below always finds a character. For "
    // ab " the first is at 2 and the last at 3, which gives a length of 2.
    const std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(text.substr(b, text.find_last_not_of(" \t") - b + 1));
}

// The fields of one line: separated by commas; a quoted field ends at its closing quote and
// whatever follows it up to the next comma is dropped.
void AddLineFields(std::string_view line, std::vector<std::string>& fields) {
    std::size_t p = 0;
    for (;;) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        std::string field;
        std::size_t comma;
        if (p < line.size() && line[p] == '"') {
            const std::size_t close = line.find('"', p + 1);
            // A quote that is never closed takes the rest of the line, commas included, and ends
            // it.
            field = std::string(line.substr(p + 1, close == std::string_view::npos ? std::string_view::npos : close - p - 1));
            comma = close == std::string_view::npos ? close : line.find(',', close);
        } else {
            comma = line.find(',', p);
            field = TrimBlanks(line.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p));
        }
        // Empty fields are kept, so a,,b gives three; dropping the middle one would shift the
        // paths against the count.
        fields.push_back(std::move(field));
        if (comma == std::string_view::npos) return;
        p = comma + 1;
        // A comma at the end of a line separates it from the next line, no empty field.
        if (line.find_first_not_of(" \t", p) == std::string_view::npos) return;
    }
}

std::optional<double> Number(const std::string& text) { return NumericValue(Variant::Str(BStr(text))); }

}  // namespace

std::optional<std::vector<std::string>> ReadSubmissionList(const fs::path& listFile) {
    const auto lines = ReadTextLines(listFile);
    if (!lines) return std::nullopt;
    std::vector<std::string> fields;
    // A blank line must be skipped, since AddLineFields would add an empty field for it.
    for (const std::string& line : *lines)
        if (!TrimBlanks(line).empty()) AddLineFields(line, fields);
    if (fields.empty()) return std::nullopt;
    const auto count = Number(fields[0]);
    if (!count) return std::nullopt;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double n = std::nearbyint(*count);
    // The range is tested before the casts, and size() - 1 cannot wrap because fields is not empty
    // here. With a count of 2 and four paths the last two are ignored; a count of 0 gives an empty
    // list, which is not a failure.
    if (n < 0 || n > 32767 || fields.size() - 1 < static_cast<std::size_t>(n)) return std::nullopt;
    return std::vector<std::string>(fields.begin() + 1, fields.begin() + 1 + static_cast<std::ptrdiff_t>(n));
}

SubmissionImport ImportSubmissionList(const fs::path& listFile, const SubmissionProcessing& processing) {
    SubmissionImport result;
    const auto paths = ReadSubmissionList(listFile);
    const auto threshold = Number(processing.peakThresholdText);
    if (!paths || !threshold) {
        MsgBox(kSubmissionFailureMessage);
        return result;
    }
    const float smoothFactor = static_cast<float>(Number(processing.smoothFactorText).value_or(0.0));

    // A private folder per import: two program copies never share one working database.
    const fs::path folder = MakeTempFolder();
    auto database = std::make_shared<DataArchive>();
    // The folder is tested first: with an empty one the name alone would be a relative path, and
    // the database would land in the current folder.
    if (folder.empty() || database->NewFile((folder / kSubmissionDatabaseName).string()) != 0) {
        MsgBox("Sorry, a new database file could not be created.", MsgStyle::Critical);
        RemoveTempFolder(folder);
        return result;
    }
    for (const std::string& path : *paths) {
        // An empty entry counts towards the list's number but names nothing to load.
        if (path.empty()) continue;
        Pattern pattern;
        if (pattern.LoadFromFile(path, "") != 0) continue;  // a pattern that does not load is left out
        float jumpTolerance = 0;
        MarkGridAnchor(pattern, true);  // a database of its own
        PreprocessPattern(true, pattern, static_cast<float>(*threshold), processing.background, processing.smooth,
                          processing.peaks, 0, smoothFactor, jumpTolerance);
        // The name is made unique against the records added so far, so a/x.dat and b/x.dat are
        // both kept.
        database->AddPattern(pattern, UniqueRecordName(*database, GetFileNamePart(path)));
    }
    database->Flush();
    // Set only here, so each earlier return leaves the null pointer that marks a failed import. A
    // list whose patterns all fail to load still arrives here, with an empty database.
    result.database = std::move(database);
    result.workingFile = folder / kSubmissionDatabaseName;
    return result;
}

}  // namespace trov::app
