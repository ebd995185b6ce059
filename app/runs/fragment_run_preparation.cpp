/*
 * Checks a numeric input file and fills the output folder from it. The data matrix comes first,
 * then an empty correlations.txt and the copy processed.dat. A step that fails returns at once,
 * leaving files already written in place, and status becomes 0 only after the last check.
 */
#include "app/runs/fragment_run_preparation.h"

#include <filesystem>
#include <system_error>

#include "app/core/edition.h"
#include "app/runs/cluster_launch.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

FragmentRunPreparation PrepareFragmentRun(const std::string& inputFile, const std::string& folder,
                                          bool countRequested) {
    FragmentRunPreparation result;
    std::error_code ec;
    if (!fs::is_regular_file(inputFile, ec)) return result;
    const auto lines = ReadTextLines(inputFile);
    if (!lines || lines->size() < 2) return result;
    const fs::path out = folder;
    if (!writeDataMatrixFile(inputFile, folder)) return result;
    {
        // The cluster program fills it from the data matrix.
        std::FILE* empty = std::fopen((out / "correlations.txt").c_str(), "wb");
        // Mode "wb" also empties a file left by an earlier run.
        if (!empty) return result;
        std::fclose(empty);
    }
    fs::copy_file(inputFile, out / "processed.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) return result;

    // Empty lines are not counted: three rows and one empty line give 3.
    std::int32_t count = 0;
    for (const std::string& line : *lines)
        if (!line.empty()) ++count;
    if (countRequested) result.count = count;
    if (count > MaxPatterns()) {
        // The count is reported here even when countRequested is false.
        result.count = count;
        MsgBox("Error: there are " + std::to_string(count) + " fragments, but dTROV can only handle " +
               std::to_string(MaxPatterns()) + ".");
        return result;
    }
    result.status = 0;
    return result;
}

}  // namespace trov::app
