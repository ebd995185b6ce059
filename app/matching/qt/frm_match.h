#pragma once
// frmMatch, the matching window: a child of the main window in which one sample is matched
// against the records of one open pattern database. Every opener makes a new window, hands it
// the sample, its own DataArchive (shared, not copied) and the sample's record number through
// setDataSources, and shows it without waiting (MDIMain::ShowChild).
//
// Two pages chosen by the tab strip carry the commands: "Pattern Matching" (single match,
// match-all, peak comparison, rank weights) and "Quantitative Analysis" (mixture analysis,
// residuals, missing phases). The results grid shows the last result set, the graph the sample
// (or a match-all pair) and up to seven overlaid references. The work of every command lives in
// app/matching; this class wires the controls to it.
//
// Rows and columns of the results grid count as the grid counts them: row 0 is the header.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/busy_scope.h"
#include "app/core/data_archive.h"
#include "app/core/match_result.h"
#include "app/core/pattern.h"
#include "app/matching/graph_display.h"
#include "app/matching/match_reports.h"
#include "app/matching/mixture_analysis.h"
#include "app/matching/results_grid.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTableView;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class MatchGridModel;

class frmMatch : public QWidget, public BusyWindow {
    Q_OBJECT
public:
    explicit frmMatch(QWidget* parent = nullptr);
    ~frmMatch() override;

    // ---- Public operations, called by an opener before it shows the window.

    // Keeps the sample (an empty pattern when there is none; a sample without "Scale Factor"
    // gets 1), the database and the sample's number; loads the window, draws the sample and
    // lets every record of the database take part in matching again.
    void setDataSources(std::shared_ptr<Pattern>& sample, std::shared_ptr<DataArchive>& database, short& sampleIndex);
    // Fills the recent-database menu from the settings g1 to g4.
    void CreateRecentDBList();

    // ---- Public values.
    bool savedResults = false;      // the shown results were written by Save
    short mSampleIndex = 0;         // the sample's number as the opener gave it
    short last_thing_done = 1;      // 1 single match, 3 mixture analysis, 5 match-all: what the grid shows
    short num_match_windows = 0;    // further matching windows opened from this one
    bool addedSimPhase = false;     // the missing-phase command added a simulated phase
    // Run when the user keeps an added simulated phase (the opener's list must be rebuilt).
    std::function<void()> RefreshDatabaseWindow;

    // ---- The window's state, shared with the commands of its companion windows.
    Pattern& sample() const { return *mSample; }
    const std::shared_ptr<Pattern>& samplePointer() const { return mSample; }
    const std::shared_ptr<DataArchive>& database() const { return mDatabase; }
    bool mHaveResults = false;       // a result set is in the grid
    MatchResults mResults;           // the records of the last command, ranked and sorted
    MatchResult RankWeights;         // Spearman, Parametric, KolSmir, ParaPeaks weights
    bool mResultsPaneEnlarged = false;
    std::string mSimPhaseName;       // record name of the simulated phase the window added
    bool mMissingChecked = false;    // the missing-phase check ran for the current data
    std::int32_t mComponentCount = 6;
    float mHighlightCutoff = 0.0f;   // match-all highlight cut-off
    OverlaySlots overlaySlots;       // the references overlaid on the graph
    ResultsGrid results;             // what the results grid shows
    QuantSession quantSession;       // the exclusions of the last mixture analysis

    // The command-state update: false at the start of a long command, true at each end.
    void EnableMatchControls(bool enabled);

    // ---- Commands of the buttons and of the controls coupled across the pages.
    void cmdMatch1_Click();
    void cmdMatchAll_Click();
    void cmdCompare_Click();
    void cmdApplyCoeffs_Click();
    void cmdOffset_Click();
    void cmdResidual_Click();
    void cmdMissing_Click();
    void cmdClose_Click();
    void cmdHelp_Click();
    void cmdDrag_Click();
    void cmdEdit_Click();
    void cmdSave_res_Click();
    void cmdPrint_Click();
    void cmdCalcOffset_Click();
    // Compares the columns of a shown match-all table with one another into the fixed file
    // CrossValidationFile(); does nothing unless a match-all table is shown (last_thing_done 5).
    void cmdCrossVal_Click();
    void tbsSwitch_Click();

    // ---- The results grid.
    void ShowMatchResults();
    void ShowOffsetMatchResults();
    void ShowQuantResults();
    void ShowWeightResults();
    void FillMatrixGrid(const MatchAllTable& table);
    // Click, double click and right button on a cell (row 0: the header).
    void GridClick(int row, int column);
    void GridDoubleClick(int row, int column);
    void GridRightClick(int row, int column);
    int GridRows() const;  // the header row included
    QString GridText(int row, int column) const;
    int CurrentGridRow() const;
    int CurrentGridColumn() const;
    void SetCurrentCell(int row, int column);
    // Selects the whole row (column 0 to the last).
    void SelectGridRow(int row);
    // The grid's height in twips (1815, twice that enlarged).
    int ResultsPaneHeightTwips() const { return gridHeightTwips_; }

    // ---- The graph.
    void ShowSamplePattern();
    void ShowReferencePattern(const std::string& name);
    // True when drawn; colour gets the overlay's colour.
    bool AddOverlay(const std::string& name, std::uint32_t& colour, float xOffset);
    void RemoveOverlay(const std::string& name);
    void ClearOverlays();
    void Graph1_Click(short button, short shift, float x, float y);
    void Graph1_Drag(short button, short shift, float x, float y, float xend, float yend);

    // ---- Menu commands.
    void itmShowOverlaid_Click();
    void itmClearGraphs_Click();
    void itmZoomOut_Click();
    void itmIgnore_Click();
    void itmUseonly_Click();
    void itmEditPat_Click();
    void itmEditPat2_Click();
    void itmMatchNew_Click();
    void itmMatchPar_Click();
    void itCopy_Click();
    void itmExit_Click();
    void lblStatus_Click();
    // The peak comparison and difference plot of the current row, and the missing-phase check at
    // the end of a mixture analysis: their windows belong to the window's companions.
    void itmShowPeakMatching_Click();
    void itmShowDifferencePlot_Click();
    void MissingPhaseCheck(const QuantOutcome& outcome);

    QSize sizeHint() const override;

    // ---- Controls.
    QMenuBar* menuBar;
    QTabBar* tbsSwitch;
    QWidget* picSwitch[2];
    QPushButton* cmdMatch1;
    QPushButton* cmdMatchAll;
    QPushButton* cmdCompare;
    QPushButton* cmdCrossVal;
    QCheckBox* chkRange2;
    QLineEdit* txtMinRange2;
    QLineEdit* txtMaxRange2;
    QCheckBox* offset_check2;  // element 1 of its control array
    QLineEdit* txtMatch_offset;
    QLabel* lblWeightSpear;
    QLabel* lblWeightPara;
    QLabel* lblWeightKS;
    QLabel* lblWeightPP;
    QPushButton* cmdApplyCoeffs;
    QPushButton* cmdOffset;
    QPushButton* cmdResidual;
    QPushButton* cmdMissing;
    QCheckBox* chkRange;
    QLineEdit* txtMinRange;
    QLineEdit* txtMaxRange;
    QCheckBox* offset_check1;
    QLineEdit* txtSet_Offset1;
    QCheckBox* ckInclude;
    QLineEdit* txtKS_include;
    QLineEdit* txtSpear_include;
    QLineEdit* txtPP_include;
    QLineEdit* txtPara_include;
    QCheckBox* chkInvert;
    QCheckBox* chkScale;
    trov::graph::Graph* Graph1;
    QTableView* grdResults;
    QPushButton* cmdDrag;
    QLabel* lblStatus;
    QProgressBar* pbProgress;
    QGroupBox* Frame1;
    QLabel* lblDB;
    QLabel* lblPatName;
    QPushButton* cmdEdit;
    QPushButton* cmdSave_res;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
    QPushButton* cmdHelp;
    QLabel* picLogo;
    QPushButton* cmdCalcOffset;

    // Menus: menu controls by the names of the items; a menu's control is its menu action.
    QAction* mnuFile{};
    QAction* mnunewDB{};
    QAction* mnuOpenDB{};
    QAction* mnuDefaultDB{};
    QAction* itmClose{};
    QAction* mnuImportPats{};
    QAction* itmSave{};
    QAction* mnucompact{};
    QAction* mnuRefresh{};
    QAction* mnuRecent{};
    std::vector<QAction*> itmRecent;
    QAction* itmExit{};
    QAction* mnuEdit{};
    QAction* itU{};
    QAction* itCut{};
    QAction* itCopy{};
    QAction* itpaste{};
    QAction* itmOptions{};
    QAction* mnuTools{};
    QAction* itmMatch{};
    QAction* itmQuant{};
    QAction* itmApplyProc{};
    QAction* itmMaskRegions{};
    QAction* itmGraph{};
    QAction* itmZoom{};
    QAction* itmClearOverGraphs{};
    QAction* itmprint{};
    QAction* itmpat{};
    QAction* itmShowOverlaid{};
    QAction* itmShowDiff{};
    QAction* itmSHowPeaks{};
    QAction* itmMark{};
    QAction* itmMarkAll{};
    QAction* itmEditPat2{};
    QAction* itmMatchNew{};
    QAction* mnuWindow{};
    std::vector<QAction*> mnuWindowItems;
    QAction* mnuHelp{};
    QAction* itmManual{};
    QAction* mnuVCDManual{};
    QAction* itmAbout{};
    // Popup menus (right click on the graph, right click on the grid).
    QMenu* mnuGraph{};
    QAction* itmZoomOut{};
    QAction* itmClearGraphs{};
    QMenu* mnuResults{};
    QAction* itmShowOverlaid2{};
    QAction* itmShowDifferencePlot{};
    QAction* itmShowPeakMatching{};
    QAction* itmIgnore{};
    QAction* itmUseonly{};
    QAction* itmEditPat{};
    QAction* itmMatchPar{};

protected:
    void BeginBusy() override;
    void EndBusy() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Progress;

    void BuildControls();
    QWidget* BuildMatchPage();
    QWidget* BuildQuantPage();
    void BuildMenus();
    void ConnectCommands();
    void Load();
    void ApplyMatchSettings();
    void ShowList(ResultLayout layout);
    void GridChanged();
    void LayoutGridColumns();
    void SetGridHeight(int twips);
    void Unload();
    // The record a result row names, read afresh; null when there is none.
    std::unique_ptr<Pattern> RowPattern(int row) const;
    void OpenMatchWindow(std::unique_ptr<Pattern> pattern);
    bool EditInPatternEditor(Pattern& pattern, const std::string& source);
    void ApplyQuantOutcome(const QuantOutcome& outcome);
    void RunMissingPhaseCheck();
    ReportHeader ReportHeaderValues() const;

    std::shared_ptr<Pattern> mSample;
    std::shared_ptr<DataArchive> mDatabase;
    MatchGridModel* model_ = nullptr;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool resizing_ = false;
    bool boldGrid_ = false;
    bool selecting_ = false;  // the window itself changes the grid's selection
    bool rerunAnalysis_ = false;  // the missing-phase check added a phase during an analysis
    int gridHeightTwips_ = 1815;
    // The cell under the mouse at the last mouse event over the grid.
    int mouseRow_ = -1;
    int mouseColumn_ = -1;
};

}  // namespace trov::app
