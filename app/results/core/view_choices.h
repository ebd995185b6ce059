#pragma once
// What each result view of the results window shows, decided without a window: the file it
// reads, the creation values it passes to the view library, the message it gives when the
// results are missing. The window only creates the view from the choice.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace trov::app {

// The cut level handed to the dendrogram view: the given level when it lies above 0 and
// below 1.1 (compared in single precision), else -1.0 (none).
float DendrogramCutLevel(float given);

// Pies per row handed to the pie view: the setting when it is 2 to 199, else 0 (the view
// chooses its own layout).
std::int32_t PiesPerRow(std::int16_t setting);

// The 3-D views start with their labels hidden above this many patterns.
bool LabelsHidden(std::int16_t numPatterns, std::int16_t maxFilesForLabels);

// The plain plot file ("mmds" or "pca"): the one without the non-crystalline samples when the
// amorphous menu item is enabled and not checked, else the full one.
std::string PlainPlotFile(const std::string& stem, bool showAmorphEnabled, bool showAmorphChecked);

// A file of the folder found without regard to case (the exact name first); nothing when no
// entry of the folder matches.
std::optional<std::filesystem::path> FindFileCaseBlind(const std::filesystem::path& folder, const std::string& name);

// The dendrogram file the pseudo-pie conversion reads for the coloured views: the first of
// "dendrogram_clean.dat", "dendrogram_index.dat" that exists, else "dendrogram.dat".
std::filesystem::path ColouringDendrogramFile(const std::filesystem::path& folder);

// The pie view's choice.
struct PieChoice {
    std::filesystem::path file;  // the pie file, or "pseudo_pie.dat" for pseudo pies
    bool pseudo = false;         // pseudo pies made from "dendrogram.dat"
    bool checkPseudoCells = false;  // no pie file: the pseudo-pie menu item becomes checked
};

// "pie.dat", else "pie_wells.dat"; with neither the pseudo-pie item becomes checked. A checked
// item gives pseudo pies; an unchecked one passes the chosen file as it is, empty or not.
PieChoice ChoosePieFile(const std::filesystem::path& folder, bool pseudoCellsChecked);

inline constexpr const char* kPseudoPieNote =
    "Note: As no reference phases were provided, this display is generated from the Dendrogram plot.";
inline constexpr const char* kSilhouetteColourWarning =
    "Warning: Cluster colours on this plot do not coincide with colours on the dendrogram/3D plots.";

// The validation views of the chooser, by list position.
enum class ValidationView { Scree = 0, MST = 1, Silhouettes = 2, Fuzzy = 3, ParallelCoordinates = 4, SpaceExplorer = 5 };

// The message a validation view gives when its results are missing (empty for the scree plot).
std::string MissingResultsMessage(ValidationView view);

// A validation view's choice after its preparation (re-clustering, colouring) has run.
struct ValidationChoice {
    std::filesystem::path file;
    bool exists = false;          // the file exists: the previous validation view goes
    bool usable = false;          // exists and is not empty: the view is created
    bool colourWarning = false;   // silhouettes without cluster colours
};

ValidationChoice ChooseValidationFile(const std::filesystem::path& folder, ValidationView view);

// "update.dat" of the folder asks for a re-clustering before the MST, silhouette and fuzzy views.
bool ReclusteringRequested(const std::filesystem::path& folder);
// Removes "update.dat" when it is still there (read-only files are not forced).
void ClearReclusteringRequest(const std::filesystem::path& folder);

// The cut level as the group listings show it: a similarity, 1 - the dendrogram's cut (a
// distance), three decimals ("0.641" for 0.35932).
std::string ListedCutLevel(float cut);

// The group report line of the dendrogram: "The current clusters at cut-level " + (1 - cut),
// three decimals, + ":" + the groups.
std::string DendrogramGroupsText(float cut, const std::string& groups);

}  // namespace trov::app
