/*
 * Turns a results folder and a few settings into file paths, flags and texts for the views. Each
 * check of the folder describes the disk at that moment, so a choice holds only until a file there
 * is written or removed. Where several names are tried, their order is the precedence, and a
 * fallback path may come back although no such file exists. Nothing is kept between calls, and
 * only ClearReclusteringRequest changes the folder.
 */
#include "app/results/core/view_choices.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool NonEmpty(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    // On failure file_size returns the largest uintmax_t, so without the ec test a missing file
    // would pass as non-empty.
    return !ec && size > 0;
}

std::string Lower(std::string s) {
    // The unsigned char parameter keeps bytes above 127 from reaching std::tolower as negative
    // values, which would be undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

float DendrogramCutLevel(float given) {
    // NaN fails both comparisons and so also gives -1.0.
    return (given > 0.0f && given < 1.1f) ? given : -1.0f;
}

std::int32_t PiesPerRow(std::int16_t setting) {
    return (setting >= 2 && setting <= 199) ? setting : 0;
}

bool LabelsHidden(std::int16_t numPatterns, std::int16_t maxFilesForLabels) {
    return numPatterns > maxFilesForLabels;
}

std::string PlainPlotFile(const std::string& stem, bool showAmorphEnabled, bool showAmorphChecked) {
    return stem + ((showAmorphEnabled && !showAmorphChecked) ? "_na.dat" : ".dat");
}

std::optional<fs::path> FindFileCaseBlind(const fs::path& folder, const std::string& name) {
    if (Exists(folder / name)) return folder / name;
    const std::string wanted = Lower(name);
    std::error_code ec;
    // A folder that cannot be opened sets ec and ends the search without throwing. Directory order
    // is unspecified, so when several spellings match, any of them may be returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted && Exists(it->path())) return it->path();
    }
    return std::nullopt;
}

fs::path ColouringDendrogramFile(const fs::path& folder) {
    for (const char* name : {"dendrogram_clean.dat", "dendrogram_index.dat"})
        if (Exists(folder / name)) return folder / name;
    return folder / "dendrogram.dat";
}

PieChoice ChoosePieFile(const fs::path& folder, bool pseudoCellsChecked) {
    PieChoice choice;
    choice.file = folder / "pie.dat";
    if (!Exists(choice.file)) choice.file = folder / "pie_wells.dat";
    if (!Exists(choice.file)) choice.checkPseudoCells = true;
    // Either reason leads to pseudo pies, but checkPseudoCells stays false when the item was
    // already checked and a pie file exists. The pseudo_pie.dat path is returned untested.
    if (pseudoCellsChecked || choice.checkPseudoCells) {
        choice.pseudo = true;
        choice.file = folder / "pseudo_pie.dat";
    }
    return choice;
}

std::string MissingResultsMessage(ValidationView view) {
    switch (view) {
    case ValidationView::Scree: return {};
    case ValidationView::MST: return "Sorry, MST results are not available for this data set.";
    case ValidationView::Silhouettes: return "Sorry, Silhouette results are not available for this data set.";
    case ValidationView::Fuzzy: return "Sorry, Fuzzy Clustering results are not available for this data set.";
    case ValidationView::ParallelCoordinates:
    case ValidationView::SpaceExplorer: return "Sorry, Parallel Coordinate plots are not available for this data set.";
    }
    return {};
}

ValidationChoice ChooseValidationFile(const fs::path& folder, ValidationView view) {
    ValidationChoice choice;
    switch (view) {
    case ValidationView::Scree:
        // Not tested: the view is created on the name regardless.
        choice.file = folder / "scree.dat";
        choice.exists = choice.usable = true;
        return choice;
    case ValidationView::MST: choice.file = folder / "mst.dat"; break;
    case ValidationView::Fuzzy: choice.file = folder / "fuzzy.dat"; break;
    case ValidationView::Silhouettes:
        choice.file = folder / "silhouettes_coloured.dat";
        if (!Exists(choice.file)) {
            choice.file = folder / "silhouettes.dat";
            // The warning needs the plain file to be present: with neither file, exists ends up
            // false and no colour warning is raised.
            choice.colourWarning = Exists(choice.file);
        }
        break;
    case ValidationView::ParallelCoordinates:
    case ValidationView::SpaceExplorer: choice.file = folder / "mmds_coloured.dat"; break;
    }
    choice.exists = Exists(choice.file);
    choice.usable = choice.exists && NonEmpty(choice.file);
    return choice;
}

bool ReclusteringRequested(const fs::path& folder) {
    return Exists(folder / "update.dat");
}

void ClearReclusteringRequest(const fs::path& folder) {
    const fs::path file = folder / "update.dat";
    if (!Exists(file)) return;
    std::error_code ec;
    const auto perms = fs::status(file, ec).permissions();
    // On POSIX systems deleting depends on the folder's permissions, not the file's, so without
    // this test a read-only file would go too.
    if (ec || (perms & fs::perms::owner_write) == fs::perms::none) return;
    fs::remove(file, ec);
}

std::string ListedCutLevel(float cut) {
    char level[32];
    // A cut above 1 is listed as a negative level: 1.05 gives "-0.050".
    std::snprintf(level, sizeof level, "%.3f", static_cast<double>(1.0f - cut));
    return level;
}

std::string DendrogramGroupsText(float cut, const std::string& groups) {
    return "The current clusters at cut-level " + ListedCutLevel(cut) + ":" + groups;
}

}  // namespace trov::app
