/*
 * Reads measured files one after another into new patterns and adds them to the open database.
 * Each file passes through loading, tagging with x unit and names, optional processing, the
 * question about a reversed range and finally AddPattern under a unique name. A file that fails to
 * load is skipped, a refused add lets the user decide, and an exception ends the whole run. The
 * remaining functions prepare the file list, the progress range and the dialog prompt.
 */
#include "app/database/core/pattern_import.h"

#include <algorithm>
#include <filesystem>

#include "app/core/grid_anchor.h"
#include "app/core/helpers.h"
#include "app/core/pattern_loader.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/record_names.h"
#include "app/core/temp_folder.h"
#include "app/core/variant_convert.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

Variant Text(const std::string& text) { return Variant::Str(BStr(text)); }

bool HasProfile(const Pattern& p) {
    const Variant profile = p.profile();
    const SafeArray* a = profile.deref().isArray() ? profile.deref().array() : nullptr;
    // An array without elements counts as no profile, so such a file is reported and skipped even
    // when its load status was 0.
    return a && a->count() > 0;
}

// A spectrum file is read once more through a text file of its points, which is then removed.
std::int32_t ReadThroughText(std::unique_ptr<Pattern>& p, const std::string& path) {
    // The folder object must live until the function returns, because LoadFromFile still needs the
    // text file inside it.
    TempFolder folder("ptrov_spc_");
    if (!folder.ok()) return 1;
    const std::string text = (folder.path() / "spectrum.txt").string();
    p->SaveToTXTFile(text, true);
    // A fresh pattern takes the place of the first reading, so nothing from that reading mixes
    // with the points read back. The pointer is passed by reference so that the caller gets the
    // new one.
    p = std::make_unique<Pattern>();
    const std::int32_t status = p->LoadFromFile(text, "");
    // The second load read the temporary file, so the name is set back to the spectrum file the
    // user chose.
    p->fileName(path);
    return status;
}

// A file refused for the commas of its numbers is in a format the program reads: the message says why instead.
void CannotOpen(const std::string& path, std::int32_t status) {
    const std::string why = RefusedTextPatternNote(path, status);
    MsgBox("Sorry, that file (" + path + ") could not be opened.\r" +
           (why.empty() ? "Please check it is in one of the formats that TROV understands." : why));
}

}  // namespace

std::string PatternCountPrompt(long count) {
    return "You are about to process " + std::to_string(count) + " pattern" + (count == 1 ? "" : "s") +
           ".\rPlease select any processing options required:";
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The error-code forms keep an unreadable folder from throwing: the loop ends and the files
    // found so far are returned. An entry whose type cannot be read is left out.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path().string());
    }
    // Directory iteration promises no order, so sorting makes the import order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<ProgressRange> ImportProgressRange(bool folder, int lower, int upper) {
    ProgressRange range{folder ? 0 : lower, 2};
    // A folder of 5 files gives 0 to 5, and list files 3 to 7 give 3 to 7. A single file numbered
    // 1 keeps the preset maximum and gives 1 to 2, since 1 to 1 would be empty.
    if (folder || lower != upper) range.maximum = upper;
    if (range.maximum <= range.minimum) return std::nullopt;
    return range;
}

bool ProceedWithReversedRange(const Pattern& p) {
    if (!(p.EndAngle() < p.StartAngle())) return true;
    std::string name;
    try {
        name = ToText(p.item("fileName"));
    } catch (const ConversionError&) {
    }
    // A file name that cannot be turned into text stays empty, and the question is still asked.
    return MsgBox("Warning: Pattern " + name +
                      " has a start angle larger than its end angle. Do you wish to proceed using it?",
                  MsgStyle::YesNo) == MsgAnswer::Yes;
}

ImportOutcome ImportPatternFiles(DataArchive* database, const std::vector<std::string>& paths, int firstNumber,
                                 const ProcessingChoices& choices, const DatabaseWindowOptions& options,
                                 const ImportProgress& progress) {
    ImportOutcome outcome;
    int number = firstNumber;
    // New records are processed as the database's own were, so that they match one another.
    const bool anchored = !database || ArchiveAnchored(*database);
    try {
        for (const std::string& path : paths) {
            if (progress.fileStarted) progress.fileStarted(number);
            // Counted before the file is read, so skipped files use up a number too and the
            // numbering follows the list.
            ++number;
            auto p = std::make_unique<Pattern>();
            std::int32_t status = p->LoadFromFile(path, "");
            if (status == 0 && (LikeMatch(path, "*.SPC") || LikeMatch(path, "*.spc"))) status = ReadThroughText(p, path);
            // A file that gives no pattern is passed over; the others still come in.
            if (status != 0 || !HasProfile(*p)) {
                CannotOpen(path, status);
                if (progress.fileDone) progress.fileDone();
                continue;
            }
            if (options.useDspacings) {
                p->make_ds();
                p->item("Format", Text("dsp"));
            } else {
                p->item("Format", Text("2th"));
            }
            const std::string fileName = GetFileNamePart(path);
            p->item("fileName", Text(fileName));
            const float smoothingFactor = TextToSingle(options.smoothFactorText);
            p->item("longfilename", Text(path));
            // Only a missing factor is set to 1; one that came with the file is kept.
            if (p->item("Scale Factor").isNull()) p->item("Scale Factor", Variant::I2(1));
            MarkGridAnchor(*p, anchored);
            if (choices.process) {
                float backgroundScale = 0.0f;
                PreprocessPattern(true, *p, options.peakThreshold, choices.background, choices.smooth, choices.peaks,
                                  choices.keepUnnormalised(), smoothingFactor, backgroundScale);
            }
            if (ProceedWithReversedRange(*p)) {
                // Without a database the first file to get this far throws, and the handler below
                // ends the import with kImportFailed.
                if (!database) throw ConversionError("no database");
                // The name is looked up just before each add, so two files called "a.raw" from
                // different folders get different record names: the first is already in the
                // database when the second asks.
                const std::string name = UniqueRecordName(*database, fileName);
                if (database->AddPattern(*p, name) == 0) {
                    outcome.added.push_back(name);
                    outcome.lastCount = database->count();
                } else if (MsgBox("Sorry, file " + path +
                                      " could not be added to the database. Do you want to continue with the rest?",
                                  MsgStyle::OKCancel, "Pattern Import") != MsgAnswer::OK) {
                    // Records added before the stop stay in the database and in outcome.added.
                    outcome.stopped = true;
                    break;
                }
            }
            p.reset();
            if (progress.fileDone) progress.fileDone();
        }
    } catch (...) {
        outcome.failed = true;
        MsgBox(kImportFailed);
    }
    return outcome;
}

}  // namespace trov::app
