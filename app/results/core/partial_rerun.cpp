/*
 * Prepares a repeat of an analysis on a subset of its patterns. PlanPartialRerun creates the
 * output folder, has CopyKeptRecords or CopyKeptMatrixRows write a reduced copy of each data set
 * in use, and points a copy of the run description at the results. The keep flags, indexed from 1
 * like the patterns, decide what is copied; KeptCount counts them, and CrystallineFlags derives
 * flags of the same shape from a database. Failures in the copying come back as a status, which
 * the planner turns into a message.
 */
#include "app/results/core/partial_rerun.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "app/results/core/data_sources.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Only the value 1 keeps a pattern; any other flag, or an index outside the vector, leaves it out.
// A flag vector that is too short therefore drops the patterns at the end.
bool Kept(const std::vector<std::int16_t>& keep, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < keep.size() && keep[static_cast<std::size_t>(i)] == 1;
}

std::string Joined(const fs::path& folder, const std::string& name) { return (folder / name).string(); }

}  // namespace

std::int32_t KeptCount(const std::vector<std::int16_t>& keep, std::int32_t n) {
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= n; ++i) count += Kept(keep, i) ? 1 : 0;
    return count;
}

std::vector<std::int16_t> CrystallineFlags(const DataArchive& database, std::int32_t n, std::int16_t missingFlag) {
    // One entry more than there are patterns, so that flags[i] belongs to pattern i; entry 0 is a
    // placeholder.
    std::vector<std::int16_t> flags(static_cast<std::size_t>(n > 0 ? n : 0) + 1, missingFlag);
    flags[0] = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto p = database.GetPattern(i);
        // The exception reaches the caller, since nothing in this function catches it.
        if (!p) throw std::runtime_error("a record cannot be read");
        const Variant item = p->item("crystalline");
        // A record without the value keeps missingFlag, as does one whose value cannot be
        // converted.
        if (item.isEmpty() || item.isNull()) continue;
        try {
            // The value is rounded first, so 0.4 gives 0, while 0.6 and -1 both give 1.
            flags[static_cast<std::size_t>(i)] = std::lround(ToSingle(item)) == 0 ? 0 : 1;
        } catch (const ConversionError&) {
            // A value that is no number does not mark the pattern non-crystalline.
        }
    }
    return flags;
}

CopyResult CopyKeptRecords(const std::string& sourceDatabase, const fs::path& sourceFolder, const fs::path& target,
                           const std::string& databaseName, const std::vector<std::int16_t>& keep, std::int32_t n,
                           std::int32_t minimum) {
    CopyResult result;
    DataArchive source;
    if (source.OpenFile(sourceDatabase, false) != 0) return result;
    DataArchive copy;
    try {
        std::error_code ec;
        fs::create_directories(target, ec);
        const fs::path thumbs = target / "thumbs";
        // Only a copy of the thumbnails loses those of the records left out.
        bool copiedThumbs = false;
        // If the source and target thumbnails are the same folder, nothing is copied and
        // copiedThumbs stays false; otherwise the removal below would delete the original
        // pictures. A target folder that does not exist yet compares as not equivalent, so the
        // copy goes ahead.
        if (!sourceFolder.empty() && fs::is_directory(sourceFolder / "thumbs", ec) &&
            !fs::equivalent(sourceFolder / "thumbs", thumbs, ec)) {
            fs::create_directories(thumbs, ec);
            fs::copy(sourceFolder / "thumbs", thumbs, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     ec);
            if (ec) throw std::runtime_error("the thumbnails were not copied");
            copiedThumbs = true;
        }
        const std::string path = Joined(target, databaseName);
        // Clears away a database left under this name by an earlier rerun before the new one is
        // created.
        fs::remove(path, ec);
        if (copy.NewFile(path) != 0) throw std::runtime_error("no new database");
        for (std::int32_t i = 1; i <= n; ++i) {
            // Records that are left out are read too, because their file name identifies the
            // thumbnail to remove.
            const auto p = source.GetPattern(i);
            if (!p) throw std::runtime_error("a record cannot be read");
            const std::string name = GetFileNamePart(p->fileName());
            if (Kept(keep, i)) {
                if (copy.AddPattern(*p, name) != 0) throw std::runtime_error("a record was not added");
            } else if (copiedThumbs && !name.empty()) {
                // The error code overload keeps a thumbnail that does not exist from ending the
                // copy.
                fs::remove(thumbs / (name + ".jpg"), ec);
            }
        }
        source.CloseArchive();
        copy.Flush();
        // The count and the file name are taken while the copy is still open.
        result.count = copy.count();
        result.database = copy.fileName();
        copy.CloseArchive();
        // The minimum is tested only after writing, so a copy with too few records remains in the
        // target folder.
        result.status = result.count < minimum ? CopyStatus::TooFew : CopyStatus::Copied;
    } catch (const std::exception&) {
        copy.CloseArchive();
        result.status = CopyStatus::Failed;
    }
    return result;
}

CopyResult CopyKeptMatrixRows(const std::string& sourceMatrix, const fs::path& target,
                              const std::vector<std::int16_t>& keep, std::int32_t n) {
    // The early returns below leave the status as CopyResult initialises it, and a partly written
    // file stays behind.
    CopyResult result;
    std::ifstream in(sourceMatrix, std::ios::binary);
    if (!in) return result;
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path file = target / "generate_matrix.dat";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return result;
    std::string line;
    // Three leading lines are carried over unchanged, so the row of pattern i is line i + 3 of the
    // source.
    for (int k = 0; k < 3; ++k) {
        if (!std::getline(in, line)) return result;
        out << line << '\n';
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!std::getline(in, line)) return result;
        if (!Kept(keep, i)) continue;
        out << line << '\n';
        ++result.count;
    }
    // Closing flushes the buffered output, so a write error may show only now; the stream is
    // tested afterwards and before success is reported.
    out.close();
    if (!out) return result;
    result.database = file.string();
    result.status = CopyStatus::Copied;
    return result;
}

RerunPlan PlanPartialRerun(const RunDescription& run, RerunKind kind, const std::vector<std::int16_t>& keep,
                           std::int32_t n) {
    RerunPlan plan;
    // The plan starts as a full copy of the run, so data sets that are not in use keep their
    // entries.
    plan.run = run;
    const bool selection = kind == RerunKind::Selection;
    const fs::path base = fs::path(run.outputFolder) / (selection ? kRerunSelectionFolder : kRerunNoAmorphFolder);
    std::error_code ec;
    fs::create_directories(base, ec);
    // The folder itself is tested, because create_directories also returns false when it already
    // exists.
    if (!fs::is_directory(base, ec)) {
        plan.message = kRerunFailedMessage;
        return plan;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (run.dataSetUsed[k] != 1) continue;
        // A selection from several data sets gets one subfolder per data set, named after its
        // label, which keeps the equally named copies apart.
        const fs::path target =
            run.numDataSets > 1 && selection ? base / GetFileNamePart(run.dataTypeLabel[k]) : base;
        // An empty label would leave the path ending in a separator, and "." or ".." would lead to
        // the base folder or out of it.
        if (target.filename().empty() || target.filename() == "." || target.filename() == "..") {
            plan.message = kRerunFailedMessage;
            return plan;
        }
        fs::create_directories(target, ec);
        const std::string& sourceKind = run.sourceKind[k];
        CopyResult copied;
        // These two kinds are text files with one row per pattern and are copied by line; the rest
        // go through the archive.
        if (selection && (sourceKind == "MATRIX" || sourceKind == "NUMERIC")) {
            copied = CopyKeptMatrixRows(run.sampleDatabase[k], target, keep, n);
        } else {
            copied = CopyKeptRecords(run.sampleDatabase[k], run.combinationFolder[k], target,
                                     selection ? "SelectedSamples.par" : "NoAmorph.par", keep, n);
            if (copied.status == CopyStatus::TooFew) {
                plan.message = selection ? kTooFewSelectedMessage
                                         : "Sorry, at least 4 patterns must be available to re-run the analysis.";
                return plan;
            }
        }
        if (copied.status != CopyStatus::Copied) {
            plan.message = kRerunFailedMessage;
            return plan;
        }
        // Later steps see only the copy: database, count and folder are replaced together, and
        // only after the copy has succeeded.
        plan.run.sampleDatabase[k] = copied.database;
        plan.run.sampleCount[k] = static_cast<std::int16_t>(copied.count);
        plan.run.combinationFolder[k] = WithTrailingSeparator(target.string());
    }
    // The output goes to the base folder even when the data sets have subfolders of their own.
    plan.outputFolder = WithTrailingSeparator(base.string());
    plan.run.outputFolder = plan.outputFolder;
    // Set only when every data set in use has been copied; the earlier returns leave a message
    // instead.
    plan.ok = true;
    return plan;
}

}  // namespace trov::app
