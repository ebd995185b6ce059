#pragma once
// The pattern cluster program: run in a run's output folder, it hands the thirteen values of
// "clustering.dat" to the engine, leaves the results in "cluster_output.dat" and deletes
// "clustering.dat" to tell the waiting main program that it has finished.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace trovclus::host {

// Lines 2 to 14 of the control file, in the engine's argument order.
struct ControlValues {
    std::int32_t method = 0, verbose = 0, debug = 0;
    float cutLevel = 0.0f;
    std::int32_t redoDendrogram = 0, clusters = 0, fullAnalysis = 0, spare = 0, preferredPlot = 0;
    float fuzzyOwnLimit = 0.0f, fuzzyOtherLimit = 0.0f;
    std::int32_t procrustesOff = 0, scalingOff = 0;
};

// Empty when the text has fewer than 14 lines or a value is no number of its kind.
std::optional<ControlValues> ParseControlFile(const std::string& text);
// Three lines: the cut level, the number of clusters and the preferred display.
std::string ResultFileText(float cutLevel, std::int32_t clusters, std::int32_t preferredPlot);
// The output folder as the main program passes it: quotes and a final separator removed.
std::filesystem::path FolderArgument(std::string text);
// The whole program; returns its exit code.
int RunHost(int argc, char** argv);

}  // namespace trovclus::host
