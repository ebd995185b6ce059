#pragma once
// The picks the result views report to the results window, decided without a window: the
// decoding of a report, the six frames' handlers over a host that holds the window's state,
// the patterns of a silhouette or fuzzy channel, the F4 walk through them and the results
// grid's click.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trov::app {

// A pick report: x the low 16-bit half, y the high half, both read as signed numbers.
struct Pick {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

Pick UnpackPick(std::uint32_t packed);
std::uint32_t PackPick(std::int16_t x, std::int16_t y);

// The frames that host the views, with the view codes Deal_Selections takes.
enum class PickFrame { Pies = 1, Dendro = 2, MMDS = 3, PCA = 4, Advanced = 5, SixD = 6 };

// What the handlers read and change of the window.
class PickHost {
public:
    virtual ~PickHost() = default;
    virtual std::vector<std::int16_t>& selectionFlags() = 0;  // index 0 unused
    virtual std::int32_t patternWindow() const = 0;
    virtual std::int32_t& numProfilesOnGraph() = 0;
    virtual float& userTreeCutoff() = 0;
    virtual bool& userModifiedTree() = 0;
    virtual void removePattern(std::int32_t entry) = 0;
    virtual void dealSelections(std::int16_t item, std::int16_t viewCode) = 0;
    virtual void showChannelPatterns(std::int16_t cluster, std::int16_t channel, const std::filesystem::path& file) = 0;
};

// A mouse-up on a view's frame. Acts only for button 4 and a non-zero slot. validationPosition
// is the chooser's list position at the time of the pick (the validation frame only). Returns
// false when the handler ended at a failure (an item outside the selection flags).
bool HandleFramePick(PickFrame frame, std::int32_t slot, int button, Pick pick, int validationPosition,
                     const std::filesystem::path& folder, PickHost& host);

// The sequence numbers of a channel's items: each item n is replaced by the first field of
// line n of the view's file, the list ending with one empty entry; no items give an empty
// list. False when the file cannot be read or is shorter than an item (picked then holds the
// entries replaced so far).
bool ChannelSequenceNumbers(const std::vector<std::int32_t>& items, const std::filesystem::path& file,
                            std::vector<std::string>& picked);

// "Selected patterns: 12, 40." and the F4 line.
std::string ChannelMessage(const std::vector<std::string>& picked);

// The view F4 walks: 3-D PCA, else 3-D MMDS, else dendrogram, else pies; 0 when none.
std::int32_t CycleView(std::int32_t pca, std::int32_t mmds, std::int32_t tree, std::int32_t pies);

enum class CycleResult { Nothing, Found, NotFound };

// One F4 press over the picked list. anyChannelPicked false: cursor := 0. find asks the view.
CycleResult CycleSelection(bool anyChannelPicked, const std::vector<std::string>& picked, std::int16_t& cursor,
                           std::int32_t view, const std::function<bool(std::int16_t seq)>& find);

// The grid click: the title row and column are the view's headers.
enum class GridClickKind { ClearOnly, Diagonal, Pair };
GridClickKind ClassifyGridClick(int mouseRow, int mouseCol, int row, int col);

std::string DiagonalCaption(int r);
std::string DiagonalToolTip(int r, const std::string& rowLabel);
std::string PairCaption(int r, int c, const std::string& dataSet, const std::string& cell);
std::string PairToolTip(int r, const std::string& rowLabel, int c, const std::string& colLabel);

}  // namespace trov::app
