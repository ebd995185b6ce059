#pragma once
// The results window's commands on the selected sample and on its data sets, decided without
// a window: the frame viewer's call, the size of the sample picture shown inline, and which
// data sets "Compare Results..." shows side by side.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/outside_program.h"
#include "app/core/run_description.h"

namespace trov::app {

inline constexpr const char* kEditFailedMessage = "Sorry, an error occurred. Unable to display the selected pattern.";
inline constexpr const char* kReadOnlyEditMessage =
    "Sorry, your changes could not be saved because the database is opened read only.";
inline constexpr const char* kFrameFailedMessage =
    "Sorry, an error occured when trying to open the frame file.\r\nThe FrameViewer viewer software may not be "
    "installed on this computer.";
inline constexpr const char* kNoImageMessage = "Sorry, this pattern does not have a corresponding image file.";
inline constexpr const char* kImageFailedMessage = "Sorry, an error occured when trying to open the image file.";
inline constexpr const char* kTooManyToCompareMessage =
    "You can only select up to four datasets to be viewed in this manner. Please de-select some and try again.";
inline constexpr const char* kTooFewToCompareMessage =
    "Please use the checkboxes in the list on the left to select between two and four datasets to compare.";

// The frame viewer on the frame file of a sample: [ "/nodif", "/com=@displayframe", dataFolder
// + the sample's name without its four-character extension + suffix + ".gfrm" ]. The viewer
// folder setting gains a trailing separator and keeps it. Nothing when the sample's file
// name is shorter than four characters.
std::optional<ProgramCall> FrameViewerCall(std::string& viewerFolder, const std::string& sampleFile,
                                           const std::string& suffix, const std::string& dataFolder);

// The picture of a data file: its file-name part with "jpg" for its last three characters
// (s1.raw gives s1.jpg); empty for a name of fewer than three characters.
std::string SamplePictureName(const std::string& dataFile);

// The sample picture shown inside the panel keeps its proportions at the control's width;
// nothing for a picture without size.
std::optional<int> InlinePictureHeight(int controlWidth, int pictureWidth, int pictureHeight);
// The control's left edge: its right edge 120 twips inside the panel's (all in the same unit).
int InlinePictureLeft(int panelWidth, int controlWidth, int marginInside);

// The data sets ticked for comparison, by their slots (data set or combination) in list order.
struct ComparisonChoice {
    bool open = false;  // two to four ticked: the comparison window opens
    std::int16_t count = 0;
    std::array<std::string, 6> folders{};
    std::string caption;
    std::string message;  // why nothing opens
};
ComparisonChoice ChooseComparison(const std::vector<int>& tickedSlots, const RunDescription& run);

}  // namespace trov::app
