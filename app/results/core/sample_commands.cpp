/*
 * Works out what the results window's sample and comparison commands should do, as plain functions
 * that answer a value for the window to act on. They keep no state between calls; the one argument
 * changed is the viewer folder given to FrameViewerCall.
 */
#include "app/results/core/sample_commands.h"

#include <cmath>

#include "app/core/helpers.h"
#include "app/results/core/data_sources.h"

namespace trov::app {

std::optional<ProgramCall> FrameViewerCall(std::string& viewerFolder, const std::string& sampleFile,
                                           const std::string& suffix, const std::string& dataFolder) {
    // Done before the name is checked, so the setting changes even when no call is returned.
    viewerFolder = WithTrailingSeparator(viewerFolder);
    const std::string name = GetFileNamePart(sampleFile);
    if (name.size() < 4) return std::nullopt;
    ProgramCall call;
    call.program = viewerFolder + "frameviewer";
    call.arguments = {"/nodif", "/com=@displayframe", dataFolder + name.substr(0, name.size() - 4) + suffix + ".gfrm"};
    return call;
}

std::string SamplePictureName(const std::string& dataFile) {
    const std::string name = GetFileNamePart(dataFile);
    if (name.size() < 3) return {};
    return name.substr(0, name.size() - 3) + "jpg";
}

std::optional<int> InlinePictureHeight(int controlWidth, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return std::nullopt;
    // Computed in double to avoid integer overflow and truncation: width 300 for a 640 by 480
    // picture gives 225.
    return static_cast<int>(std::lround(static_cast<double>(controlWidth) * pictureHeight / pictureWidth));
}

int InlinePictureLeft(int panelWidth, int controlWidth, int marginInside) { return panelWidth - controlWidth - marginInside; }

ComparisonChoice ChooseComparison(const std::vector<int>& tickedSlots, const RunDescription& run) {
    ComparisonChoice choice;
    for (const int slot : tickedSlots) {
        ++choice.count;
        // A fifth tick ends the loop at once: open stays false, while folders and caption keep the
        // first four.
        if (choice.count > 4) {
            choice.message = kTooManyToCompareMessage;
            return choice;
        }
        const auto k = static_cast<std::size_t>(slot);
        // A slot beyond the run's list still counts, with an empty folder.
        choice.folders[static_cast<std::size_t>(choice.count - 1)] =
            k < run.combinationFolder.size() ? run.combinationFolder[k] : std::string();
        if (choice.count > 1) choice.caption += ", ";
        choice.caption += k < run.dataTypeLabel.size() ? run.dataTypeLabel[k] : std::string();
    }
    if (choice.count >= 2) choice.open = true;
    else choice.message = kTooFewToCompareMessage;
    return choice;
}

}  // namespace trov::app
