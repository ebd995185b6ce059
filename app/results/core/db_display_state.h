#pragma once
// The database-edition results window's state and its work without a window: the result
// sets of a run (Data and the "Variables" subfolder) and their hand-over, the correlation
// grid's data and colours, the labels, the selections the views report, the silhouette
// items F4 walks, the grid's clicks, the order in which the views close and the layout
// arithmetic. The window (app/results/db_display2) wires its controls to these.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/results/core/dendrogram_bookkeeping.h"

namespace trov::app {

// What one of the views that report picks (pie, dendrogram, 3-D tree) held selected as it last
// closed, as GetSelections answered (items by object, and the pies' groups), and the view open
// in the window's frame now (0: none).
struct ViewSelection {
    std::int32_t shownIn = 0;
    std::vector<std::int32_t> items, flags;
    bool Any() const;
};

struct DbDisplayState {
    // Public values of the window.
    std::int32_t hwnd_pie = 0, hwnd_tree = 0, hwnd_3dtree = 0, hwnd_6dtree = 0, hwnd_Advanced = 0, hwnd_2Dplot = 0,
                 hwnd_NewGraph = 0, hwnd_6dplot = 0, hwnd_ogl = 0;
    std::string fileloc_trov;  // current results folder, always ending with "/"
    std::string fileloc_data;
    std::int32_t mWinToVB = 15;
    bool mUserModifiedTree = false;
    std::int16_t mNumberOfClusters = 0;
    std::int32_t mNumProfilesOnGraph = 0;
    float mUserTreeCutoff = 0;
    bool mQuietMode = false;
    bool Updated = false;
    std::string ccdcVersion, ccdcLocation;
    bool ccdcIsMercury = false;  // the folder is the one looked up for Mercury, the viewer chosen

    // The window's own state.
    std::int16_t mNumObjects = 0;
    float mCutLevel = 0;
    std::int32_t mClusterMethod = 0;
    std::int16_t mHideToolbars = 0;
    std::vector<std::string> mLabels;          // object k at [k - 1]
    std::vector<std::string> mShownLabels;     // mLabels with the names as the table gives them
    std::vector<std::string> mSelectedLabels;  // object k at [k - 1]; empty: not picked
    bool mHaveLabels = false;
    GroupTable mGroups;
    std::string mClusterListText;
    bool mGroupsLogged = false;
    bool mInitialGroups = false;
    std::string mHitListFile;
    std::int16_t mAdvancedView = 0;
    std::vector<std::string> mSilhouetteItems;
    std::int16_t mSilhouetteCursor = 0;
    std::string mDrive, mDataFolder, mVariablesFolder, mDataView;
    bool mLinearPlotBusy = false;
    // Each view's own selection, by pick kind - 1 (pie, dendrogram, 3-D tree): a view closed by a
    // tab change and opened again shows its picks as it had them (ViewOpened, CloseResultViews).
    std::array<ViewSelection, 3> mViewSelections;
    // Kept from the hand-over, not used.
    std::string frameFolder;
    std::int16_t runCount = 0;

    // The label of object k as the window shows it: its label, or its number when empty.
    std::string ShownLabel(int k) const;
};

// What setDataSources asks of its window.
struct DataSourceHooks {
    std::function<void()> loadGrid;                      // LoadCorrelationGrid
    std::function<void(bool newData)> recordDendrogram;  // RecordDendrogramEdit
    std::function<void(const std::string&)> message;     // an OK message box
    std::int16_t itemLimit = 4000;
    std::int32_t clusterType = 7;
};

// Hands a result set to the window. folder gains a final "/" in the caller's variable and
// holds the shown set's folder on return; runType becomes "MATRIX" when no object is held.
// The switch passes the window's own fileloc_trov and fileloc_data.
void SetDataSources(DbDisplayState& s, std::string& folder, std::string& frameFolder, float& cutLevel,
                    std::string& runType, bool& shift, std::int16_t& count, bool& newRun, bool& showVariables,
                    const DataSourceHooks& hooks);

// ---- The correlation grid.

// The correlation matrix and labels of one result set. n counts the lines of
// "correlations.txt" that hold more than blanks; the n x n numbers are read as one stream
// (blanks, tabs, commas and line ends separate them), an unreadable value staying 0.
struct DbGridData {
    bool missing = false;  // no "correlations.txt"
    int n = 0;
    std::vector<float> values;        // row-major n x n
    std::vector<std::string> labels;  // object k at [k - 1]; empty when "labels.dat" lacks it
    bool haveLabels = false;          // the labels came from "labels.dat"
    bool recordNames = false;         // the labels are a pattern run's sample names
    float at(int r, int c) const { return values[static_cast<std::size_t>(r) * n + c]; }
};

// Reads the folder's matrix and, only for matrix data, its labels; "labels.dat" is copied to
// "labels_old.dat" first. Each label is a line's first blank-separated word. Without
// "labels.dat" the samples of a pattern run are named by their records (RunFolderSampleNames,
// recordNames set), anything else by its number; haveLabels stays false and nothing is written.
DbGridData LoadDbGridData(const std::filesystem::path& folder, bool matrixData);

// The labels the views' files carry for the objects so named: each in the one-word form the
// views read (blanks and commas as "_"), object k's number where a name is empty.
std::vector<std::string> ViewFileLabels(const std::vector<std::string>& names);

// The labels the views' files carry for the objects of a run whose rows have labels (labels[k - 1],
// as the cluster program wrote them) and names as given (shown[k - 1]): each name in that
// one-word form where the views keep it whole and it is no other object's, else the label,
// which tells the object apart from the others.
std::vector<std::string> ViewLabelsAsGiven(const std::vector<std::string>& labels, const std::vector<std::string>& shown);

// The colour ranges and bold threshold of the Variables grid.
struct GridHighlight {
    bool colourOn = true;
    float bounds[5] = {-1.0f, -0.9f, -0.1f, 0.1f, 0.9f};
    std::uint32_t colours[5] = {0x80FF80, 0xFFFFFF, 0x80FFFF, 0xFFFFFF, 0xFFFF80};  // blue-green-red
    bool bold = false;
    float threshold = 0.8f;
    int maxObjects = 500;  // this many objects or more: no highlight
};

// The range (1 to 5) of a cell showing v: only the top bound is inclusive.
int HighlightRange(float shown, const GridHighlight& h);
// Whether the grid is highlighted at all: Variables set, fewer than maxObjects, colour or bold on.
bool HighlightGrid(bool variables, int n, const GridHighlight& h);
// The value as the cell shows it ("0.000"), read back.
float ShownValue(float v);

// The index-th field of "labels.dat" in folder; "" below 1, past the last field or without a file.
std::string GetRefCode(const std::filesystem::path& folder, int index);

// ---- Selections and picks.

// What the selection handling asks of a view.
class DbViewQuery {
public:
    virtual ~DbViewQuery() = default;
    // The view's selection flags for n objects (flag >= 1: selected).
    virtual std::vector<std::int32_t> Selections(std::int32_t view, int n) = 0;
    virtual std::string RefCode(int k) = 0;  // GetRefCode(k, false)
};

// The selection of the view of the pick kind (1 pie, 2 dendrogram, 3 3-D plot; an item below
// 1 always the pie) into mSelectedLabels. False when no view answered (nothing changed).
bool DealSelections(DbDisplayState& s, std::int16_t item, std::int16_t kind, DbViewQuery& views);

// The frames holding the views.
enum class DbFrame { Pies, Dendro, Plot3D, Advanced };

struct DbPickActions {
    std::function<void(std::int16_t item, std::int16_t kind)> dealSelections;
    std::function<void(std::int16_t cluster, std::int16_t channel, const std::filesystem::path& file)> silhouette;
};

// A view's notification on its frame: lo and hi are the packed value's signed halves.
// advancedIndex is the Validation list's position. Picks outside 1..n change nothing.
void HandleDbPick(DbDisplayState& s, DbFrame frame, int button, std::int16_t lo, std::int16_t hi,
                  int advancedIndex, const DbPickActions& actions);

// The items of a silhouette cluster: each view item's number replaced by the first field of
// that line of "silhouettes.dat"; the list ends with one empty entry; no item: empty list.
std::vector<std::string> SilhouetteItems(const std::vector<std::int32_t>& viewItems,
                                         const std::filesystem::path& file);
std::string SilhouetteMessage(const std::vector<std::string>& items);

// One F4 press: finds the item at the cursor and moves on, back to the first after the last.
// find answers whether the view found the number. Nothing when no view or no item.
enum class DbCycle { Nothing, Found, NotFound };
DbCycle CycleSilhouetteItem(DbDisplayState& s, const std::function<bool(std::int32_t view, int number)>& find);

// A click on grid cell (row, col), titles at 0: the markers and the tool tip. Objects not
// selected are left empty. Answers the pair to plot (Variables, off the diagonal), if any.
struct GridClick {
    std::string toolTip;
    std::optional<std::pair<int, int>> plot;
};
GridClick ClickGrid(DbDisplayState& s, int mouseRow, int mouseCol, int row, int col,
                    const std::function<std::string(int r, int c)>& cell);

// ---- Closing the views.

class DbViewCloser {
public:
    virtual ~DbViewCloser() = default;
    // The view's selection for n objects (GetSelections).
    virtual ViewSelection Selections(std::int32_t /*view*/, int /*n*/) { return {}; }
    virtual void ListGroupsForClose() = 0;     // ListClusterGroups, recompute only
    virtual void Destroy(std::int32_t view) = 0;
    virtual void RecordDendrogramEdit() = 0;  // newData false
};

// Pie, dendrogram, 3-D, 2-D, Advanced, further view: each open one destroyed and its handle
// cleared; the dendrogram's groups are taken first and its edit taken over after. A view that
// reports picks and was opened in the window's frame (ViewOpened) leaves its selection kept.
void CloseResultViews(DbDisplayState& s, DbViewCloser& closer);

// A view of pick kind 1 (pie), 2 (dendrogram) or 3 (3-D tree) opened in the window's frame: the
// selection it is to be given back (the one it held as it last closed on this result set), or
// null when it held none. Every load of a result set (SetDataSources) starts with none.
const ViewSelection* ViewOpened(DbDisplayState& s, std::int16_t kind, std::int32_t view);

// ---- Views.

// The dendrogram view's cut: 0 or less, or 1.1 and more, give -1.
float DendrogramCut(float cut);
// Pies per row: 2 to 199 as given, else 0.
std::int32_t DbPiesPerRow(std::int16_t setting);
// The caption for a result set.
std::string DbCaption(const std::string& dataView);
// Tab captions, "Validation" marked " **" when the last cluster run's indicator is 2.
std::vector<std::string> DbViewTabs(int lastClusterIndicator);

// ---- Layout (twips).

// The smallest size the layout is made for; a smaller window is laid out at it, scaled down.
inline constexpr int kDbMinWidth = 13000;
inline constexpr int kDbMinHeight = 10000;

struct DbLayout {
    bool resizeOnly = false;  // the window was set to 10000 x 13000 and is laid out again
    int height = 0, width = 0;
    int strip1Height = 0, strip2Height = 0, strip1Width = 0, strip2Width = 0;
    int pageHeight = 0, pageWidth = 0;
    int framesHeight = 0, advancedHeight = 0, gridHeight = 0, logHeight = 0, piesHeight = 0;
    int columns = 0, columnWidth = 0;  // grid columns and the width of 1..columns-1
};
DbLayout DbFormLayout(int height, int width, bool pieWarning, int numObjects, int gridColumns, int matrixSize);

}  // namespace trov::app
