/*
 * Translates what the user does in the result views into changes of the selection, the pattern
 * graph and the captions. A packed report is split into two signed numbers, and the frame handler
 * gives them a meaning that depends on the frame, acting on the window only through the host
 * interface. For silhouette and fuzzy channels, item numbers are turned into sequence numbers in a
 * list that ends with one empty entry. The message and the F4 walk both rely on that final entry,
 * so a change to the list's form must be made in all three places.
 */
#include "app/results/core/picks.h"

#include <charconv>
#include <fstream>

namespace trov::app {

namespace fs = std::filesystem;

Pick UnpackPick(std::uint32_t packed) {
    // The halves go through the unsigned 16-bit type so that the sign returns: 0xFFFF0003 gives x
    // = 3 and y = -1.
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(packed & 0xFFFFu)),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(packed >> 16))};
}

std::uint32_t PackPick(std::int16_t x, std::int16_t y) {
    // Narrowing to 16 bits first matters for negative numbers: a sign-extended x of -1 would
    // otherwise fill the upper half and overwrite y.
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

namespace {

// Index 0 of the flags is unused, so an item must be at least 1 as well as below the size.
bool InFlags(PickHost& host, int item) {
    return item >= 1 && item < static_cast<int>(host.selectionFlags().size());
}

void RemoveProfile(PickHost& host, std::int16_t x) {
    // The last pattern on the graph is never taken off here, and the count is lowered together
    // with the removal so that the two stay in step.
    if (host.patternWindow() > 0 && host.numProfilesOnGraph() > 1) {
        host.removePattern(x);
        host.numProfilesOnGraph() -= 1;
    }
}

}  // namespace

bool HandleFramePick(PickFrame frame, std::int32_t slot, int button, Pick pick, int validationPosition,
                     const fs::path& folder, PickHost& host) {
    // A report that does not concern the handler is no failure, so it returns true without
    // touching the host.
    if (button != 4 || slot == 0) return true;
    const auto [x, y] = pick;
    switch (frame) {
    case PickFrame::Pies:
        // In this frame y = -1 takes item x out of the selection; other values of y hand x on as a
        // pick. The graph is updated before the flag index is checked, so a false return can
        // follow a removal.
        if (y == -1) {
            RemoveProfile(host, x);
            if (!InFlags(host, x)) return false;
            host.selectionFlags()[x] = 0;
        } else {
            host.dealSelections(x, 1);
        }
        return true;
    case PickFrame::MMDS:
    case PickFrame::PCA:
    case PickFrame::SixD:
        if (y == -1) {
            // Here the index is checked first, so an item outside the flags returns before
            // anything changes.
            if (!InFlags(host, x)) return false;
            host.selectionFlags()[x] = 0;
            RemoveProfile(host, x);
        } else if (x > 0) {
            // The enumerator's value doubles as the view code, 3, 4 or 6 for these frames;
            // renumbering the enum would change what the host receives.
            host.dealSelections(x, static_cast<std::int16_t>(frame));
        }
        return true;
    case PickFrame::Dendro:
        // The sign of x tells the reports apart: -1 carries a cutoff in y, in ten-thousandths
        // (2500 sets 0.25), -2 marks the tree as modified, and a positive x is a picked item.
        if (x == -1 && y > 0) host.userTreeCutoff() = static_cast<float>(y) / 10000.0f;
        if (x == -2) host.userModifiedTree() = true;
        if (x > 0) host.dealSelections(x, 2);
        return true;
    case PickFrame::Advanced:
        if (validationPosition == 1) {
            // In this view y = -1 only takes the pattern off the graph; the selection flags stay
            // as they are.
            if (y == -1) RemoveProfile(host, x);
            else if (x > 0) host.dealSelections(x, 5);
        } else if (validationPosition == 2 || validationPosition == 3) {
            if (x > 0)
                host.showChannelPatterns(x, y, folder / (validationPosition == 2 ? "silhouettes.dat" : "fuzzy.dat"));
        }
        return true;
    }
    return true;
}

bool ChannelSequenceNumbers(const std::vector<std::int32_t>& items, const fs::path& file,
                            std::vector<std::string>& picked) {
    picked.clear();
    std::string joined;
    // Items of 0 or less are dropped. Items 12 and 40 make "12, 40, ", and the split below turns
    // this into "12", "40" and an empty entry.
    for (std::int32_t item : items)
        if (item > 0) joined += std::to_string(item) + ", ";
    if (joined.empty()) return true;
    for (std::size_t from = 0;;) {
        const std::size_t at = joined.find(", ", from);
        if (at == std::string::npos) {
            picked.push_back(joined.substr(from));
            break;
        }
        picked.push_back(joined.substr(from, at - from));
        from = at + 2;
    }
    // The view numbers its items by the lines of its file: read it once, as far as needed.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i + 1 < picked.size(); ++i) {
        const int n = std::stoi(picked[i]);
        std::string line;
        // Lines already read are kept, so the items may come in any order or repeat, and the file
        // is read no further than the largest one needs.
        while (static_cast<int>(lines.size()) < n && std::getline(in, line)) {
            // The stream is binary, so the carriage return of a Windows line end has to be removed
            // by hand.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
        }
        if (static_cast<int>(lines.size()) < n) return false;
        const std::string& text = lines[static_cast<std::size_t>(n) - 1];
        std::size_t start = text.find_first_not_of(' ');
        // A line that is empty or all blanks leaves the item number itself in the list.
        if (start == std::string::npos) continue;
        // Leading blanks are skipped and only a blank ends the field, so "  7 0.53" gives "7".
        const std::size_t stop = text.find(' ', start);
        picked[i] = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    }
    return true;
}

std::string ChannelMessage(const std::vector<std::string>& picked) {
    std::string list;
    // Adding 1 to i, instead of subtracting 1 from the size, skips the final empty entry and stays
    // correct for an empty list, where the unsigned size would wrap.
    for (std::size_t i = 0; i + 1 < picked.size(); ++i) list += (i ? ", " : "") + picked[i];
    return "Selected patterns: " + list +
           ".\r\nTo locate these patterns, switch to one of the 3D displays or dendrogram, and press F4 repeatedly to "
           "cycle through them.";
}

std::int32_t CycleView(std::int32_t pca, std::int32_t mmds, std::int32_t tree, std::int32_t pies) {
    // The order of this list is the priority: the first view with a positive number wins.
    for (std::int32_t v : {pca, mmds, tree, pies})
        if (v > 0) return v;
    return 0;
}

CycleResult CycleSelection(bool anyChannelPicked, const std::vector<std::string>& picked, std::int16_t& cursor,
                           std::int32_t view, const std::function<bool(std::int16_t)>& find) {
    if (!anyChannelPicked) {
        cursor = 0;
        return CycleResult::Nothing;
    }
    // The last entry is the empty one the split leaves.
    const int entries = picked.empty() ? 0 : static_cast<int>(picked.size()) - 1;
    if (entries <= 0 || view <= 0) return CycleResult::Nothing;
    // A position past a shorter list's end restarts at its first pattern.
    if (cursor < 0 || cursor >= entries) cursor = 0;
    const std::string& entry = picked[static_cast<std::size_t>(cursor)];
    int seq = 0;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), seq);
    // The whole entry must be a number that fits 16 bits, since it is narrowed for the search.
    // Otherwise the walk returns to the start and reports nothing.
    if (ec != std::errc() || end != entry.data() + entry.size() || seq < INT16_MIN || seq > INT16_MAX) {
        cursor = 0;
        return CycleResult::Nothing;
    }
    // The cursor stays put when the view does not find the pattern, so the next press tries the
    // same entry again.
    if (!find(static_cast<std::int16_t>(seq))) return CycleResult::NotFound;
    // After the last pattern the walk wraps: with "12", "40" and the empty entry, finding 40 at
    // cursor 1 sets it back to 0.
    cursor = static_cast<std::int16_t>(cursor + 1 >= entries ? 0 : cursor + 1);
    return CycleResult::Found;
}

GridClickKind ClassifyGridClick(int mouseRow, int mouseCol, int row, int col) {
    // Only the corner, where both mouse coordinates are 0, is caught here; the other cases are
    // decided by the cell. Cell (3, 3) is Diagonal and (3, 5) is Pair.
    if (mouseRow == 0 && mouseCol == 0) return GridClickKind::ClearOnly;
    if (row <= 0 || col <= 0) return GridClickKind::ClearOnly;
    return row == col ? GridClickKind::Diagonal : GridClickKind::Pair;
}

std::string DiagonalCaption(int r) { return "Selected Sample (" + std::to_string(r) + "):"; }

std::string DiagonalToolTip(int r, const std::string& rowLabel) {
    return "Pattern " + std::to_string(r) + " (" + rowLabel + ")";
}

// Rows 3 and 5 with data set "A" and cell "0.87" read "Selected Samples (3, 5 - A Rank: 0.87):".
// The cell text is inserted as it stands.
std::string PairCaption(int r, int c, const std::string& dataSet, const std::string& cell) {
    return "Selected Samples (" + std::to_string(r) + ", " + std::to_string(c) + " - " + dataSet + " Rank: " + cell + "):";
}

std::string PairToolTip(int r, const std::string& rowLabel, int c, const std::string& colLabel) {
    return "Patterns " + std::to_string(r) + " (" + rowLabel + ") and " + std::to_string(c) + " (" + colLabel + ")";
}

}  // namespace trov::app
