#pragma once
// Colouring the result files of a cluster analysis by the groups of the current dendrogram:
// every item takes the number of the dendrogram group it falls in, and a group number stands
// for a colour. The groups come from a pie data file made from the dendrogram by the result
// windows' tree reader (views/core/tree_scene.h); its key table (the lines "KEYTABLE ..." at its
// head, before the first item) and empty lines are skipped, every other line gives an item's
// label (first field) and group (third field).

#include <cstdint>
#include <filesystem>
#include <string>

namespace trov::app {

// Writes folder + "silhouettes_coloured.dat" from "silhouettes.dat" of the folder: a tab, the
// item number, its dendrogram group and the silhouette value per line, tab separated. The
// groups come from "pseudo_pie.dat", made first from the first of "dendrogram_clean.dat",
// "dendrogram_index.dat" and "dendrogram.dat". Ends quietly when either input is missing; any
// other failure shows its message and leaves the lines written so far. The window value is the
// caller's layout value for the pie library and does not change the files.
void ApplyClusterColoursToSilhouettes(const std::filesystem::path& folder, std::int16_t windowValue);

// Writes a coordinates file with each item's dendrogram group (7 for all with oneColour) in
// its third field, after an optional "TITLE " line, an optional "KEYTABLE" line of the group
// names (when groups >= 1) and the coordinates file's first number (unless -999). Labels come
// from "labels_old.dat" (else "indexes.dat") of the coordinates file's folder when present.
void ApplyDendrogramColoursTo3DPlots(const std::filesystem::path& pieFile, const std::filesystem::path& coordinatesFile,
                                     const std::filesystem::path& outputFile, std::int16_t ignored, bool oneColour,
                                     const std::string& title, std::int16_t groups);

// Writes the group of every item of the pie data file, one per line ("colours.tmp",
// "colour_index.dat").
void ApplyDendrogramColoursTo6DPlots(const std::filesystem::path& pieFile, const std::filesystem::path& outputFile);

// The packed colour of the item-th (1-based) group of a group list; -1 when the group is below
// 1, the list is shorter or cannot be read.
std::int32_t ReadNumberFile(std::int16_t item, const std::filesystem::path& groupList);

// Groups 1 to 21 have colours of their own; any other number gives white.
std::int32_t GroupColour(std::int16_t group);
// red + 256 x green + 65536 x blue; -1 when that leaves the 32-bit range.
std::int32_t ColourFromRGB(std::int32_t red, std::int32_t green, std::int32_t blue);

// The name of group k (1-based) in a key table: "A" to "Z", then "A1", "B1", ...
std::string GroupKeyName(std::int32_t group);

}  // namespace trov::app
