/*
 * Runs a new clustering of a result set and reads back what it gave. Recluster settles the method,
 * by dialog or from the settings, checks the matrix, sets the old tree aside and hands a filled
 * control record to RunClusterProgramOnce, which writes the control file, starts the program and
 * waits. A flag shared by the whole process lets one such run go on at a time. GiveTreeItsCut
 * repairs the header of a finished tree and is a step of its own that Recluster does not call.
 */
#include "app/results/core/recluster.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/core/run_log.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "platform/prompter.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Changed only through RunningFlag. It covers runs in any folder, not just repeated ones in the
// same folder.
bool gProgramRunning = false;

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Clears the flag on every way out, exceptions included. Copying is barred because the copy's end
// would clear it while the run goes on.
class RunningFlag {
public:
    RunningFlag() { gProgramRunning = true; }
    ~RunningFlag() { gProgramRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

// A real right-aligned in ten columns with five decimals, as the cluster program writes the header.
std::string TenColumns(float value) {
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 5);
    std::string text(digits, ec == std::errc() ? end : digits);
    return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
}

}  // namespace

bool GiveTreeItsCut(const fs::path& folder, float cut) {
    // Written as a negated range so that a NaN cut also leaves the file alone.
    if (!(cut > 0.0f && cut < 1.0f)) return true;
    const fs::path tree = folder / "dendrogram.dat";
    std::ifstream in(tree, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The header follows a title line, where there is one; it is the line that holds a point.
    std::size_t at = 0;
    // Gives the position just after the line's end, or the text's size when no line end follows.
    auto lineEnd = [&text](std::size_t from) {
        const std::size_t end = text.find('\n', from);
        return end == std::string::npos ? text.size() : end + 1;
    };
    if (text.compare(0, 5, "TITLE") == 0) at = lineEnd(0);
    const std::size_t next = lineEnd(at);
    // Nothing is inserted when no line follows the title, or when that line already holds a point;
    // a second call therefore adds no second header.
    if (at >= text.size() || text.substr(at, next - at).find('.') != std::string::npos) return true;
    // The new line takes the line ending of the line it is put in front of, so the file does not
    // end up with mixed ones.
    const bool crlf = next >= 2 && text[next - 1] == '\n' && text[next - 2] == '\r';
    // For a cut of 0.35 this reads "   0.35000   0.00000   0.00000    0": three fields of ten
    // columns and one of five.
    const std::string header = TenColumns(cut) + TenColumns(0.0f) + TenColumns(0.0f) + "    0" + (crlf ? "\r\n" : "\n");
    text.insert(at, header);
    return ReplaceFileContent(tree, text) == 0;
}

std::string FolderLine(const fs::path& folder) {
    std::string s = folder.string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

ClusteringControl ReclusterControl(const ReclusterRequest& r, std::int32_t method, bool verbose, bool debug,
                                   bool dendrogramOnly) {
    ClusteringControl c;
    c.outputFolder = FolderLine(r.folder);
    c.method = method;
    c.verbose = verbose ? 1 : 0;
    c.debug = debug ? 1 : 0;
    c.cutLevel = r.cutLevel;
    c.rerun = dendrogramOnly ? 1 : 0;
    // A count of 0, as when no clustering has been read yet, is raised to 1.
    c.clusters = r.lastClusterCount < 1 ? 1 : r.lastClusterCount;
    // The pattern program redoes the later stages too, so the plots follow the new clusters.
    c.laterStages = r.form == ControlForm::Pattern ? 1 : 0;
    c.silhouetteLow = r.silhouetteLow;
    c.silhouetteHigh = r.silhouetteHigh;
    c.noProcrustes = r.noProcrustes;
    c.noProcrustesScaling = r.noProcrustesScaling;
    return c;
}

// The two column numbers travel in fields that have another use in a re-clustering: x in
// laterStages, y in line9.
ClusteringControl LinearPlotControl(const fs::path& folder, std::int32_t x, std::int32_t y) {
    ClusteringControl c;
    c.outputFolder = FolderLine(folder);
    c.laterStages = x;
    c.line9 = y;
    return c;
}

bool ClusterProgramBusy() { return gProgramRunning; }

bool RunClusterProgramOnce(const fs::path& folder, const ClusteringControl& control, ControlForm form,
                           const std::string& program) {
    if (gProgramRunning) return false;
    // Must come after the check above: a refused call that had made its own flag object would
    // clear the running call's flag on return.
    RunningFlag running;
    const fs::path controlFile = folder / kClusteringControlFile;
    // A fresh file: a leftover's lines must not reach the program.
    if (!WriteClusteringControlFile(folder, control, form)) return false;
    // The wait is entered only after a successful start. It watches the control file, whose
    // deletion by the program marks the end of the run.
    const bool done = StartClusterProgram(program, folder) &&
                      WaitForClusteringProgram(controlFile, program == kFragmentClusterProgram ? 1 : 0) == 0;
    if (!done) {
        std::error_code ec;
        fs::remove(controlFile, ec);
    }
    return done;
}

ReclusterOutcome Recluster(ReclusterRequest& r, const ReclusterHooks& hooks, const ReclusterTexts& texts) {
    ReclusterOutcome out;
    // Asked before any box opens. RunClusterProgramOnce checks again, and a run begun in the
    // meantime then ends this one as Failed.
    if (gProgramRunning) {
        out.end = ReclusterEnd::Busy;
        return out;
    }
    // Asked in quiet mode too. With the default limit 200 objects pass without a question and 201
    // do not; refusing leaves the outcome at its initial Cancelled.
    if (r.numObjects > r.largeSet &&
        MsgBox(texts.confirmLarge, MsgStyle::OKCancel) != MsgAnswer::OK)
        return out;

    std::int32_t method = r.clusterType;
    bool verbose = false, debug = false, dendrogramOnly = false;
    if (!r.quiet) {
        // A missing dialog hook counts as Cancel.
        const std::optional<ReclusterChoice> choice =
            hooks.dialog ? hooks.dialog(r.clusterType, r.clusterMethod) : std::nullopt;
        if (!choice) return out;
        if (choice->bestMethod) {
            // The best-method choice goes only into this run; r.clusterMethod keeps the last
            // method picked by number.
            method = -1;
        } else {
            method = choice->method;
            r.clusterMethod = method;
        }
        verbose = choice->verbose;
        debug = choice->debug;
        AppendLogLines(r.folder / texts.logFile, {"", texts.logMethod + std::to_string(method),
                                                  texts.logStart + (hooks.now ? hooks.now() : std::string())});
        // Only a run from the dialog is limited to the dendrogram; a quiet one keeps false and
        // does the full run.
        dendrogramOnly = true;
    }
    out.method = method;

    if (!Exists(r.folder / texts.matrixFile)) {
        MsgBox(texts.missingStart + texts.matrixFile + texts.missingEnd);
        out.end = ReclusterEnd::MissingMatrix;
        return out;
    }
    // Called ahead of the copy below, so that what the window saves into the tree here is part of
    // the copy kept.
    if (hooks.beforeRun) hooks.beforeRun();
    // The run's own tree stays the original: the take-over after the run would otherwise
    // file the new tree under that name.
    // It is kept aside and filed only once the run is done.
    const fs::path original = r.folder / "dendrogram_original.dat";
    const fs::path dendrogram = r.folder / "dendrogram.dat";
    const fs::path kept = r.folder / "dendrogram_original.dat.kept";
    std::error_code ec;
    fs::remove(kept, ec);
    // True only when no original exists yet and the copy succeeded, so an original filed by an
    // earlier run is not replaced. A failed copy does not stop the run.
    const bool keep = !Exists(original) && Exists(dendrogram) &&
                      fs::copy_file(dendrogram, kept, fs::copy_options::overwrite_existing, ec);

    if (hooks.busy) hooks.busy(true);
    const bool done =
        RunClusterProgramOnce(r.folder, ReclusterControl(r, method, verbose, debug, dendrogramOnly), r.form, r.program);
    if (hooks.busy) hooks.busy(false);
    if (keep) {
        // After a failed run the copy is dropped, so the next attempt finds the folder without an
        // original and can file one then.
        if (done) fs::rename(kept, original, ec);
        else fs::remove(kept, ec);
    }
    if (!done) {
        MsgBox(texts.failed);
        WriteReportLine(false, true, texts.failed + " (" + FolderLine(r.folder) + ")", false, 0);
        out.end = ReclusterEnd::Failed;
        return out;
    }
    // A result that cannot be read still ends as Done, with the result left empty, so callers have
    // to check it.
    out.result = ReadClusteringResultFile(r.folder, r.form == ControlForm::Fragment ? "NUMERIC" : "PXRD");
    out.end = ReclusterEnd::Done;
    return out;
}

}  // namespace trov::app
