/*
 * Holds the database results window's logic on a plain state struct, so that the window only
 * supplies hooks and view handles. SetDataSources resets the state for a result set and settles
 * its folder; LoadDbGridData reads that folder's matrix and labels. Picks from the views and
 * clicks on the grid both end in mSelectedLabels, indexed by object number minus one.
 * CloseResultViews saves each reporting view's selection before destroying it, and ViewOpened
 * hands it back when the view is opened again. The remaining functions compute labels, colours,
 * captions and layout from their arguments alone.
 */
#include "app/results/core/db_display_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "app/core/given_labels.h"
#include "app/results/core/results_files.h"
#include "app/results/core/results_grid.h"
#include "views/core/scene_node.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool IsNumberSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::string DbDisplayState::ShownLabel(int k) const {
    if (k >= 1 && static_cast<std::size_t>(k) <= mLabels.size() && !mLabels[static_cast<std::size_t>(k - 1)].empty())
        return mLabels[static_cast<std::size_t>(k - 1)];
    return std::to_string(k);
}

void SetDataSources(DbDisplayState& s, std::string& folder, std::string& frameFolder, float& cutLevel,
                    std::string& runType, bool& /*shift*/, std::int16_t& count, bool& newRun, bool& showVariables,
                    const DataSourceHooks& hooks) {
    // A hook that throws must not stop the hand-over halfway, so its exception is swallowed and
    // the next step runs.
    auto step = [](const auto& f) {
        try {
            f();
        } catch (...) {
        }
    };
    // Everything from here to mViewSelections belongs to the previous result set: kept picks or an
    // old silhouette cursor would point at objects of another matrix.
    s.mHitListFile.clear();
    s.mClusterListText.clear();
    s.mGroupsLogged = false;
    s.mSilhouetteCursor = 0;
    s.mInitialGroups = true;
    s.mUserModifiedTree = false;
    s.mCutLevel = cutLevel;
    s.mUserTreeCutoff = 0;
    s.mAdvancedView = 0;
    s.mHaveLabels = false;
    s.mViewSelections = {};
    s.mClusterMethod = hooks.clusterType;
    s.frameFolder = frameFolder;
    s.runCount = count;

    if (folder.empty() || folder.back() != '/') folder += '/';
    // Only a new run sets the two base folders. A switch between Data and Variables reuses them,
    // so a call with newRun has to come first.
    if (newRun) {
        s.mDataFolder = folder;
        s.mVariablesFolder = (fs::path(folder) / "Variables").string() + "/";
    }
    if (showVariables) {
        folder = s.mVariablesFolder;
        s.mDataView = "Variables";
    } else {
        folder = s.mDataFolder;
        s.mDataView = "Data";
    }
    // The switch passes fileloc_trov itself: the copy then takes the new folder.
    s.fileloc_data = s.fileloc_trov;
    // When the caller passed fileloc_trov as folder, the assignments above have already changed
    // it, which is why the copy into fileloc_data sees the new value.
    s.fileloc_trov = folder;

    std::error_code ec;
    // A missing folder is reported but does not end the hand-over; mDrive then keeps its earlier
    // value.
    if (!fs::is_directory(folder, ec)) {
        if (hooks.message)
            step([&] {
                hooks.message("Sorry, TROV output directory cannot be located. Please try opening the database in manual "
                              "mode.");
            });
    } else {
        // The first two characters, such as "C:" of "C:/runs/a/".
        s.mDrive = folder.substr(0, 2);
        s.fileloc_trov = folder;
    }
    if (runType != "AUTO_DISPLAY") {
        // Failure goes into ec and is ignored, so a set without a dendrogram.dat passes through.
        fs::copy_file(fs::path(s.fileloc_trov) / "dendrogram.dat", fs::path(s.fileloc_trov) / "dendrogram_clean.dat",
                      fs::copy_options::overwrite_existing, ec);
    }
    // Runs before the tests of mNumObjects below, so that a count stored by the hook is the one
    // they see. For a new run the count already held is used.
    if (!newRun && hooks.loadGrid) step(hooks.loadGrid);
    // Above the limit pie.dat stays on disk, the dendrogram is not recorded and runType is left as
    // it was.
    if (s.mNumObjects > hooks.itemLimit) return;
    if (s.mNumObjects < 1) {
        runType = "MATRIX";
        return;
    }
    fs::remove(fs::path(s.fileloc_trov) / "pie.dat", ec);
    if (hooks.recordDendrogram) step([&] { hooks.recordDendrogram(true); });
}

DbGridData LoadDbGridData(const fs::path& folder, bool matrixData) {
    DbGridData d;
    const fs::path file = folder / "correlations.txt";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        d.missing = true;
        return d;
    }
    // For pattern data only the file's presence matters: n stays 0 and values and labels stay
    // empty.
    if (!matrixData) return d;
    // Read in one piece: a 4000-object matrix is over 100 MB of text.
    std::string text;
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the test below treats like an empty file.
    const auto size = in.tellg();
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
        // Cuts the text to what was really read, so no NUL padding is parsed as numbers.
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    int n = 0;
    {
        std::size_t p = 0;
        while (p < text.size()) {
            std::size_t e = text.find('\n', p);
            // A last line without a line end still counts as an object.
            if (e == std::string::npos) e = text.size();
            // A line of blanks holds no object: the match-all ends its matrix with one.
            if (text.find_first_not_of(" \t\r", p) < e) ++n;
            p = e + 1;
        }
    }
    d.n = n;
    d.labels.assign(static_cast<std::size_t>(n), std::string());
    const fs::path labels = folder / "labels.dat";
    std::error_code ec;
    if (Exists(labels)) {
        fs::remove(folder / "labels_old.dat", ec);
        fs::copy_file(labels, folder / "labels_old.dat", fs::copy_options::overwrite_existing, ec);
        std::ifstream lin(labels, std::ios::binary);
        std::string line;
        // Lines beyond n are ignored, and objects beyond the last line keep an empty label.
        for (int k = 0; k < n && std::getline(lin, line); ++k) {
            const std::string t = Trim(line);
            // "  S01 blank" gives "S01". Without a blank, find returns npos and the whole trimmed
            // line is kept.
            d.labels[static_cast<std::size_t>(k)] = t.substr(0, t.find(' '));
        }
        d.haveLabels = true;
    } else {
        // A pattern run's matrix: its samples by file name, as its own results window lists them.
        std::vector<std::string> names = RunFolderSampleNames(folder, n);
        // The names are taken only when there is exactly one per object; a partial list would put
        // names on the wrong rows.
        d.recordNames = names.size() == static_cast<std::size_t>(n);
        if (d.recordNames) d.labels = std::move(names);
        else
            for (int k = 1; k <= n; ++k) d.labels[static_cast<std::size_t>(k - 1)] = std::to_string(k);
    }
    // One stream of numbers: blank lines shift nothing.
    const std::size_t total = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    // Zero is the value of any cell the text does not reach: with n = 3 and seven numbers, the
    // last two cells of row 3 stay 0.
    d.values.assign(total, 0.0f);
    const char* p = text.data();
    const char* const end = p + text.size();
    for (std::size_t k = 0; k < total; ++k) {
        while (p < end && IsNumberSeparator(*p)) ++p;
        if (p >= end) break;
        const char* const start = p;
        while (p < end && !IsNumberSeparator(*p)) ++p;
        // Cells fill row by row whatever the line breaks, so one extra or missing number shifts
        // all cells after it.
        d.values[k] = MatrixCellValue(std::string_view(start, static_cast<std::size_t>(p - start)));
    }
    return d;
}

std::vector<std::string> ViewFileLabels(const std::vector<std::string>& names) {
    std::vector<std::string> labels;
    labels.reserve(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string word = ClusterReadableLabel(Trim(names[k]));
        // The number is the position in the list, counted from 1, so later labels do not move when
        // one is empty.
        labels.push_back(word.empty() ? std::to_string(k + 1) : word);
    }
    return labels;
}

std::vector<std::string> ViewLabelsAsGiven(const std::vector<std::string>& labels, const std::vector<std::string>& shown) {
    const std::vector<std::string> words = ViewFileLabels(shown);
    std::map<std::string, int> alike;
    // Counts the words as cut to kLabelChars, because two long names that differ only after that
    // length would look the same in a view.
    for (const std::string& word : words) ++alike[word.substr(0, trov::views::kLabelChars)];
    std::vector<std::string> out;
    out.reserve(words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string label = k < labels.size() ? ClusterReadableLabel(Trim(labels[k])) : std::string();
        // A short name also fails when a longer one is cut to the same text. The length test comes
        // first, so the lookup uses a key that was counted above.
        const bool whole = words[k].size() <= trov::views::kLabelChars && alike[words[k]] == 1;
        out.push_back(whole || label.empty() ? words[k] : label);
    }
    return out;
}

// With the default bounds 0.9 gives 5, 0.1 gives 3, -0.1 gives 2 and -0.9 gives 1. bounds[0] is
// not consulted: whatever lies below falls in range 1.
int HighlightRange(float v, const GridHighlight& h) {
    if (v >= h.bounds[4]) return 5;
    if (v > h.bounds[3]) return 4;
    if (v > h.bounds[2]) return 3;
    if (v > h.bounds[1]) return 2;
    return 1;
}

bool HighlightGrid(bool variables, int n, const GridHighlight& h) {
    return variables && n < h.maxObjects && (h.colourOn || h.bold);
}

// Ranges follow the rounded text, not the stored value: 0.8996 shows as 0.900 and so reaches the
// top default range, where the raw number would give range 4.
float ShownValue(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return std::strtof(text, nullptr);
}

std::string GetRefCode(const fs::path& folder, int index) {
    if (index < 1) return {};
    const std::vector<std::string> fields = ReadTextFields(folder / "labels.dat");
    if (static_cast<std::size_t>(index) > fields.size()) return {};
    return fields[static_cast<std::size_t>(index - 1)];
}

bool DealSelections(DbDisplayState& s, std::int16_t item, std::int16_t kind, DbViewQuery& views) {
    std::int32_t view = 0;
    switch (item < 1 ? 1 : kind) {
    case 1: view = s.hwnd_pie; break;
    case 2: view = s.hwnd_tree; break;
    case 3: view = s.hwnd_3dtree; break;
    default: return false;
    }
    // Leaves before mSelectedLabels is touched, so the previous picks survive when the view is not
    // open.
    if (view == 0) return false;
    const int n = s.mNumObjects;
    const std::vector<std::int32_t> flags = views.Selections(view, n);
    s.mSelectedLabels.resize(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        // Objects past the end of a short answer count as not picked.
        const bool picked = static_cast<std::size_t>(k) <= flags.size() && flags[static_cast<std::size_t>(k - 1)] >= 1;
        s.mSelectedLabels[static_cast<std::size_t>(k - 1)] = picked ? views.RefCode(k) : std::string();
    }
    return true;
}

namespace {

// Numbers outside the list are ignored, so callers can pass codes such as -1 or -2 unchecked.
void ClearMarker(DbDisplayState& s, int k) {
    if (k >= 1 && static_cast<std::size_t>(k) <= s.mSelectedLabels.size())
        s.mSelectedLabels[static_cast<std::size_t>(k - 1)].clear();
}

}  // namespace

void HandleDbPick(DbDisplayState& s, DbFrame frame, int button, std::int16_t lo, std::int16_t hi, int advancedIndex,
                  const DbPickActions& a) {
    if (button != 4) return;
    switch (frame) {
    case DbFrame::Pies:
        if (s.hwnd_pie == 0) return;
        // A hi of -1 takes back the pick of object lo; other values read the whole selection again
        // from the view.
        if (hi == -1) ClearMarker(s, lo);
        else if (a.dealSelections) a.dealSelections(lo, 1);
        return;
    case DbFrame::Dendro:
        if (s.hwnd_tree == 0) return;
        // With lo = -1, hi carries the cut in ten-thousandths: 3500 becomes 0.35.
        if (lo == -1 && hi >= 1) s.mUserTreeCutoff = static_cast<float>(hi) / 10000.0f;
        if (lo == -2) s.mUserModifiedTree = true;
        // Only real objects go on as picks here, because DealSelections would take an item below 1
        // as a question to the pie view.
        if (hi == -1) ClearMarker(s, lo);
        else if (lo >= 1 && a.dealSelections) a.dealSelections(lo, 2);
        return;
    case DbFrame::Plot3D:
        if (s.hwnd_3dtree == 0) return;
        if (hi == -1) ClearMarker(s, lo);
        else if (lo > 0 && a.dealSelections) a.dealSelections(lo, 3);
        return;
    case DbFrame::Advanced:
        if (s.hwnd_Advanced == 0 || advancedIndex != 1) return;
        if (lo > 0 && a.silhouette) a.silhouette(lo, hi, fs::path(s.fileloc_trov) / "silhouettes.dat");
        return;
    }
}

std::vector<std::string> SilhouetteItems(const std::vector<std::int32_t>& viewItems, const fs::path& file) {
    std::vector<std::string> items;
    for (const std::int32_t v : viewItems)
        if (v > 0) items.push_back(std::to_string(v));
    // No valid item gives a truly empty list, without the closing empty entry.
    if (items.empty()) return items;
    std::vector<std::string> lines;
    {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    for (std::string& item : items) {
        const long k = std::strtol(item.c_str(), nullptr, 10);
        // An item without a line in the file keeps its own number as text.
        if (k < 1 || static_cast<std::size_t>(k) > lines.size()) continue;
        std::istringstream fields(lines[static_cast<std::size_t>(k - 1)]);
        std::string first;
        if (fields >> first) item = first;
    }
    // SilhouetteMessage and CycleSilhouetteItem both leave out the last entry, so without this one
    // they would drop a real item.
    items.emplace_back();
    return items;
}

std::string SilhouetteMessage(const std::vector<std::string>& items) {
    std::string joined;
    for (std::size_t k = 0; k + 1 < items.size(); ++k) joined += (k ? ", " : "") + items[k];
    return "Selected items: " + joined +
           ".\nTo locate these items, switch to one of the 3D displays or dendrogram, and press F4 repeatedly to cycle "
           "through them.";
}

DbCycle CycleSilhouetteItem(DbDisplayState& s, const std::function<bool(std::int32_t view, int number)>& find) {
    // The first open view in this order is searched: 2-D plot, 3-D tree, dendrogram, then pie.
    const std::int32_t view = s.hwnd_2Dplot   ? s.hwnd_2Dplot
                              : s.hwnd_3dtree ? s.hwnd_3dtree
                              : s.hwnd_tree   ? s.hwnd_tree
                                              : s.hwnd_pie;
    // Index of the closing empty entry. Three items make a list of four, so upper is 3 and the
    // cursor runs from 0 to 2.
    const int upper = static_cast<int>(s.mSilhouetteItems.size()) - 1;
    if (upper < 1 || view == 0) return DbCycle::Nothing;
    // A new, shorter list starts again at its first item.
    if (s.mSilhouetteCursor < 0 || s.mSilhouetteCursor > upper - 1) s.mSilhouetteCursor = 0;
    const int number =
        static_cast<int>(std::strtol(s.mSilhouetteItems[static_cast<std::size_t>(s.mSilhouetteCursor)].c_str(), nullptr, 10));
    // The cursor stays put on a miss, so the next press looks for the same item again.
    if (!find(view, number)) return DbCycle::NotFound;
    ++s.mSilhouetteCursor;
    if (s.mSilhouetteCursor > upper - 1) s.mSilhouetteCursor = 0;
    return DbCycle::Found;
}

GridClick ClickGrid(DbDisplayState& s, int mouseRow, int mouseCol, int row, int col,
                    const std::function<std::string(int r, int c)>& cell) {
    GridClick out;
    // Cleared before the tests below, so a click on the corner or a title also drops the old
    // selection.
    s.mSelectedLabels.assign(static_cast<std::size_t>(s.mNumObjects), std::string());
    if (!(mouseRow > 0 || mouseCol > 0)) return out;
    if (row < 1 || col < 1) return out;
    // The grid may show a name as the table gives it; the picks name the object by the label the
    // cluster program wrote, which the run's files and a re-run look up.
    auto mark = [&](int k, const std::string& shown) {
        const auto at = static_cast<std::size_t>(k - 1);
        if (at >= s.mSelectedLabels.size()) return;
        s.mSelectedLabels[at] = at < s.mLabels.size() && !s.mLabels[at].empty() ? s.mLabels[at] : shown;
    };
    // Off the diagonal the cell compares two objects and both are marked; on it, row and column
    // are the same object.
    if (row != col) {
        const std::string a = cell(row, 0), b = cell(0, col);
        mark(row, a);
        mark(col, b);
        out.toolTip = "Selected: " + std::to_string(row) + " (" + a + ") and " + std::to_string(col) + " (" + b + ")";
        if (s.mDataView == "Variables" && !s.mLinearPlotBusy && row <= s.mNumObjects && col <= s.mNumObjects)
            out.plot = std::make_pair(row, col);
    } else {
        const std::string a = cell(row, 0);
        mark(row, a);
        out.toolTip = "Selected: " + std::to_string(row) + " (" + a + ")";
    }
    return out;
}

bool ViewSelection::Any() const {
    return std::any_of(items.begin(), items.end(), [](std::int32_t v) { return v >= 1; });
}

// The pointer leads into s.mViewSelections and its contents change when the view closes. The
// handle is noted even when nothing is returned, since CloseResultViews finds the view by it.
const ViewSelection* ViewOpened(DbDisplayState& s, std::int16_t kind, std::int32_t view) {
    if (kind < 1 || kind > static_cast<std::int16_t>(s.mViewSelections.size())) return nullptr;
    ViewSelection& kept = s.mViewSelections[static_cast<std::size_t>(kind - 1)];
    kept.shownIn = view;
    return view > 0 && kept.Any() ? &kept : nullptr;
}

void CloseResultViews(DbDisplayState& s, DbViewCloser& closer) {
    // The array order is the closing order.
    std::int32_t* const views[] = {&s.hwnd_pie, &s.hwnd_tree, &s.hwnd_3dtree, &s.hwnd_2Dplot, &s.hwnd_Advanced,
                                   &s.hwnd_NewGraph};
    for (std::int32_t* view : views) {
        if (*view <= 0) continue;
        const bool tree = view == &s.hwnd_tree;
        // Each step is guarded on its own, so a view that fails to answer is still destroyed and
        // the views after it are still closed.
        auto step = [](const auto& f) {
            try {
                f();
            } catch (...) {
            }
        };
        // Only the views the window opened in its frames: the 3-D view's colours put a pie
        // window of their own under the pie view's handle.
        for (ViewSelection& kept : s.mViewSelections)
            if (kept.shownIn == *view)
                step([&] {
                    // The selection must be read while the view exists. It goes through a local,
                    // so a throwing call leaves the earlier selection in place.
                    ViewSelection now = closer.Selections(*view, s.mNumObjects);
                    now.shownIn = 0;
                    kept = std::move(now);
                });
        if (tree) step([&] { closer.ListGroupsForClose(); });
        step([&] { closer.Destroy(*view); });
        *view = 0;
        // Runs after the handle is cleared, so the state already shows the dendrogram as closed.
        if (tree) step([&] { closer.RecordDendrogramEdit(); });
    }
}

float DendrogramCut(float cut) { return (cut <= 0.0f || cut >= 1.1f) ? -1.0f : cut; }

std::int32_t DbPiesPerRow(std::int16_t setting) { return (setting > 1 && setting < 200) ? setting : 0; }

// Any text other than "Data" gets the Variables caption.
std::string DbCaption(const std::string& dataView) {
    return std::string("Results Display - ") + (dataView == "Data" ? " Data Analysis" : " Variables Analysis");
}

std::vector<std::string> DbViewTabs(int lastClusterIndicator) {
    std::vector<std::string> tabs{"Cell Display", "Dendrogram", "3D Plot (MMDS)", "Validation", "Numerical Results",
                                  "View Logfile"};
    if (lastClusterIndicator == 2) tabs[3] += " **";
    return tabs;
}

DbLayout DbFormLayout(int height, int width, bool pieWarning, int numObjects, int gridColumns, int matrixSize) {
    DbLayout l;
    l.height = height;
    l.width = width;
    // Both strip heights come from the height passed in, even when the minimum size replaces it
    // below.
    l.strip1Height = height - 450;
    l.strip2Height = height - 200;
    if (height < kDbMinHeight || width < kDbMinWidth) {
        // The page fields stay 0 in this case; they are filled when the layout is computed again
        // at the minimum size.
        l.resizeOnly = true;
        l.height = kDbMinHeight;
        l.width = kDbMinWidth;
        return l;
    }
    // At 13000 by 10000 the first strip is 12185 by 9550 and the page 11945 by 9070.
    l.strip1Width = width - 815;
    l.strip2Width = width - 215;
    l.pageHeight = l.strip1Height - 480;
    l.pageWidth = l.strip1Width - 240;
    l.framesHeight = l.pageHeight;
    l.advancedHeight = l.pageHeight - 450;
    l.gridHeight = l.pageHeight - 50;
    l.logHeight = l.pageHeight - 100;
    // The warning takes 300 twips from the pies' height.
    l.piesHeight = pieWarning ? l.pageHeight - 300 : l.pageHeight;
    l.columns = gridColumns;
    if (numObjects >= 1) {
        int c = 0;
        // Shares the width left after 2300 twips among the grid's present columns less two, with a
        // guard against dividing by zero. A page width of 11945 and 12 columns give 964.5, rounded
        // to 965; matrixSize is the lower limit.
        if (gridColumns - 2 != 0) c = static_cast<int>(std::lround(static_cast<double>(l.pageWidth - 2300) / (gridColumns - 2)));
        // One column per object plus the title column.
        l.columns = numObjects + 1;
        l.columnWidth = std::max(c, matrixSize);
    }
    return l;
}

}  // namespace trov::app
