#pragma once
// dbDisplay2, the results window of the database editions: one finished cluster run of a
// numeric data matrix (or of fragment geometries), in two result sets (Data, and Variables in
// the output folder's "Variables" subfolder), with the result views on the pages of a tab
// strip, the correlation grid and the run log. One program-wide instance. The work lives in
// app/results/core (db_display_state, dendrogram_bookkeeping); this class wires the controls
// to it.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/results/core/db_display_state.h"
#include "app/results/results_grid_model.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QTabBar;
class QTableView;
class QTextEdit;

namespace trov::app {

class dbDisplay2 : public QWidget, public DbDisplayState {
    Q_OBJECT
public:
    explicit dbDisplay2(QWidget* parent = nullptr);
    ~dbDisplay2() override;

    // ---- Public members.
    void setDataSources(std::string& folder, std::string& frameFolder, float& cutLevel, std::string& runType,
                        bool& shift, std::int16_t& count, bool& newRun, bool& showVariables);
    void mnuRedoClustering_Click();
    void mnuViewDatabase_Click();
    void mnuViewSelectedFragments_Click();
    void mnuShowFragment_Click();
    // The selection of the view of that kind (1 pie, 2 dendrogram, 3 3-D plot) into mSelectedLabels.
    void Deal_Selections(std::int16_t item, std::int16_t kind);
    // Colours the regression plot of two variables by the data dendrogram's groups.
    void getColoursForRegressionPlot(std::string& pieFile, std::string& plotFile, std::string& outFile);
    // The index-th label of "labels.dat" in the Data folder (dataFolder) or the shown one.
    std::string GetRefCode(std::int16_t index, bool dataFolder) const;
    // The second folder of the window: the Data result set's.
    const std::string& DataFolder() const { return mDataFolder; }
    // Twips per pixel are multiplied by this while the window is below its smallest layout.
    double LayoutScaleInUse() const { return layoutScale_; }

    // ---- Controls, named as designed.
    QMenuBar* menuBar;
    QWidget* client;  // below the menu bar; the twip rectangles address it
    QTabBar* TabStrip2;
    QTabBar* TabStrip1;
    std::array<QFrame*, 8> Picture1{};
    QFrame* frmPies;
    QLabel* lblNoPies;
    QLabel* lblPieWarning;
    QFrame* frmDendro;
    QLabel* lblNoPats;
    QLabel* Label2;
    QFrame* frm3Dplot;
    QFrame* frmInvisibleDendro;
    QFrame* frmAdvanced;
    QComboBox* cmbAdvanced;
    QFrame* frmWarning;
    QLabel* lblWait;
    QTextEdit* AutologFile;
    QFrame* Frame1;
    QTableView* grdResults;
    ResultsGridModel* gridModel;
    QFrame* frmGraphics;
    QMenu* mnuLogFileClick;
    QAction* Menu(const std::string& name) const;
    QAction* mnuClose;
    QAction* mnuRerunSelection;

    // Set on the window after its re-run command's call returned.
    bool rerunReturned = false;
    // What the operations that other parts of the window complete were asked, in order
    // ("mnuRedoClustering_Click", "ShowLinearPlot(2, 5)", ...).
    std::vector<std::string> StandInCalls;

    // ---- Menu commands (db_display2_commands.cpp).
    void mnuClose_Click();
    void mnuEdit_Click();
    void mnuCopy_Click();
    void mnuCopyLogfile_Click();
    void mnuSaveLogfile_Click();
    void mnuPrintLogfile_Click();
    void mnuTools_Click();
    void mnuListClusters_Click();
    void mnuListMRPs_Click();
    void mnuUndoUserChanges_Click();
    void mnuSetCutLevel_Click();
    void mnuRerunSelection_Click();
    void mnuUseDendroColours_Click();
    void mnuShowGraphicsToolbars_Click();
    void mnuShowWellIdent_Click();
    void mnuNewWindow_Click();
    void mnuViewErrorLog_Click();
    void mnuQuickStart_Click(int index);
    void mnuTutorial_Click();
    void grdResults_MouseDown(int button, int x, int y);
    void ShowLinearPlot(int r, int c);
    // The members a view marks as most representative; the view's own list unless replaced.
    std::function<std::vector<std::int32_t>(std::int32_t view)> mrpReader;

    // ---- Operations.
    void Form_Resize();
    void TabStrip1_Click();
    void TabStrip2_Click();
    void cmbAdvanced_Click();
    void CloseResultViews();
    void LoadCorrelationGrid();
    void ListClusterGroups(bool recompute, bool show, bool log, bool file);
    // The listing of the groups given (a tree file's, at its cut) in place of the last one.
    void ListGroupsOf(const std::vector<std::vector<std::int32_t>>& groups, float cut);
    void RecordDendrogramEdit(bool newData);
    // A view's notification reaching its frame: the packed value's signed halves.
    void FramePick(DbFrame frame, std::uint32_t packed, int button = 4);
    void CycleSilhouetteItem();
    // A click on grid cell (row, col), titles at 0; mouseRow/mouseCol under the mouse.
    void grdResults_Click(int row, int col, int mouseRow, int mouseCol);
    void AutologFile_MouseUp(int button, int x, int y);
    std::string gridToolTip;
    // The selected tab of TabStrip1, 1 to 6.
    int SelectedViewTab() const;
    void SelectViewTab(int tab);
    // The window's size in twips (its own client size).
    void ResizeTwips(int height, int width);

    // ---- The view loaders.
    void ShowPieView(QWidget* parent = nullptr);
    void ShowDendrogramView(QWidget* parent, std::int32_t mode, float cut);
    void Show3DPlotView(QWidget* parent = nullptr);
    void ShowScreeView(QWidget* parent = nullptr);
    void ShowSilhouetteView(QWidget* parent = nullptr);
    void ShowParallelCoordinatesView(QWidget* parent = nullptr);
    void ShowSpaceExplorerView(QWidget* parent = nullptr);
    // Both views of "mmds_coloured.dat": `create` makes the view in the given frame.
    void ShowColouredScalingView(const std::function<std::int32_t(QWidget*, const char*)>& create);
    void ShowLogFile();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void Form_Load();
    void Form_Unload();
    void CloseDetachedViews();
    void ShowSilhouetteItems(std::int16_t cluster, std::int16_t channel, const std::filesystem::path& file);
    void FindStructureViewerFolder();
    void ConnectStructureCommands();
    void OpenFragmentViewer();
    void SetPdbEnvironment();
    void ListMostRepresentative(std::int32_t view);
    QWidget* FocusedControl() const;
    void GroupColours(std::int16_t groups);
    // A view of that pick kind opened in its frame shows the selection it had as it last closed.
    void GiveBackSelection(std::int16_t kind, std::int32_t view);
    void ShowPanel(int index, bool show);
    int Px(int twips) const;
    void Record(const std::string& call) { StandInCalls.push_back(call); }

    std::map<std::string, QAction*> actions_;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool laying_ = false;
    // Twips per pixel are multiplied by this while the window is below its smallest layout.
    double layoutScale_ = 1.0;
};

// The program-wide instance, created (not shown) on first use and after it was unloaded.
dbDisplay2& dbDisplay2Instance();
// The loaded instance, if any.
dbDisplay2* LoadedDbDisplay2();

// The automatic run's hand-over at the end of a run: an open window is closed first, as its
// "Close Window" does; a new one takes the run and is shown inside the main window.
dbDisplay2& ShowDbDisplayRun(std::string& folder, std::string& frameFolder, float& cutLevel, std::string& runType,
                             bool& shift, std::int16_t& count);
// Makes the automatic run hand its results to this window.
void InstallDbDisplayHandOver();

}  // namespace trov::app
