#pragma once
// DBInfo, the database window: a child of the main window that lists the records of one open
// pattern database and imports, exports, edits, matches, masks, re-processes, copies and
// removes them. Every opener makes a new window and hands it its database with SetDB.
//
// The list grdDB counts its rows as the database window always has: row 0 is the header, the
// records (or the one row "(None)") are rows 1 and on; column 0 (hidden) holds the record
// index, column 1 the pattern name, column 2 the record name. Commands find their record by
// the record name of a row at the moment they run, never by a remembered index.

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/core/busy_scope.h"
#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/database/core/record_table.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTableView;

namespace trov::app {

class PatternGridModel;

class DBInfo : public QWidget, public BusyWindow {
    Q_OBJECT
public:
    explicit DBInfo(QWidget* parent = nullptr);
    ~DBInfo() override;

    // Public values that other windows read and write.
    std::shared_ptr<DataArchive> mDB;         // the bound database; null before SetDB
    short last_row_clicked = 0;               // list row of the last click on a data row
    std::shared_ptr<Pattern> mCurrentPattern;  // the selected record, read afresh; null for none
    std::string mCurrentName;                 // its record name, "" for none
    bool refreshNeeded = false;               // set by a matching window that kept a phase it added
    short mCurrentPatternIndex = 0;           // its 1-based record index, 0 for none
    long mSortColumn = 0;                     // list column of the last sort
    bool mSortAscending = false;              // direction of the last sort (true: Z to A)

    // Binds a database and lists its records.
    void SetDB(std::shared_ptr<DataArchive> database);
    const std::shared_ptr<DataArchive>& database() const { return mDB; }
    const RecordTable& RecordList() const { return mRecordList; }

    // The list as rows and columns of text (row 0 the header).
    int GridRows() const;
    QString GridText(int row, int column) const;
    int CurrentGridRow() const;
    void SetCurrentGridRow(int row);
    // Selects the block of rows first .. last (the current row becomes first).
    void SelectGridRows(int first, int last);
    // A click on a cell of the list (row 0: the header, which sorts by the column).
    void GridClick(int row, int column);
    void GridDoubleClick();
    // The click handling for the list's current row, run after the window changed the list.
    void ReSelect();

    // Commands of the buttons and menus.
    void cmdImport_Click();
    void cmdImportFolder_Click();
    void cmdExport_Click();
    void cmdMatch_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdApplyMatchRegions_Click();
    void mnuVCDManual_Click();
    // Save Copy of Database: true when a copy holding every record was written.
    bool itmCompact_Click();
    void itmProcess_Click();
    void itmRefresh_Click();
    void itmClose_Click();
    void itmExit_Click();
    void itmCopy_Click();
    // Fills the File menu's recent databases from the settings.
    void CreateRecentDBList();
    // The window was activated: a database marked as changed is listed again.
    void Form_Activate();

    QSize sizeHint() const override;

    // Controls.
    QMenuBar* menuBar;
    QPushButton* cmdImport;
    QPushButton* cmdImportFolder;
    QPushButton* cmdExport;
    QPushButton* cmdMatch;
    QPushButton* cmdEdit;
    QPushButton* cmdRemove;
    QGroupBox* Frame1;
    QLabel* lblDBName;
    QLabel* lblDBCount;
    QLabel* lblReadOnly;
    QLabel* lblMode;
    QProgressBar* pbProgress;
    QTableView* grdDB;
    QLabel* lblWait;
    QLabel* lblPatname;

    // Menus: the menu controls by the names of the items.
    QAction* mnuFile{};
    QAction* itmNewDatabase{};
    QAction* itmOpen{};
    QAction* itmOpenDefault{};
    QAction* itmClose{};
    QAction* itmImport{};
    QAction* mnUSaveRes{};
    QAction* itmCompact{};
    QAction* itmRefresh{};
    QAction* itmRecentDB{};
    std::vector<QAction*> itmRecent;
    QAction* itmExit{};
    QAction* mnuEdit{};
    QAction* itmUndo{};
    QAction* itmCut{};
    QAction* itmCopy{};
    QAction* itmPaste{};
    QAction* itmOptions{};
    QAction* itmTools{};
    QAction* itmPatternMatching{};
    QAction* itmQuantitative{};
    QAction* itmProcess{};
    QAction* cmdApplyMatchRegions{};
    QAction* itmGraph{};
    QAction* itmpattern{};
    QAction* mnuMatch{};
    QAction* itmEditPattern{};
    QAction* mnuExport{};
    QAction* mnuRemove{};
    QAction* mnuWindow{};
    std::vector<QAction*> mnuWindowItems;
    QAction* mnuHelp{};
    QAction* itmManual{};
    QAction* mnuVCDManual{};
    QAction* mnuAbout{};
    QMenu* mnuPopup{};
    QAction* mnuPopmatch{};
    QAction* mnuPopEdit{};
    QAction* mnuPopExport{};
    QAction* mnuPopRemove{};

protected:
    void BeginBusy() override;
    void EndBusy() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectCommands();
    void EnableCommands(bool enable);
    void SetupGridColumns();
    void FillGrid();
    void SortGrid(int column);
    void ShowPlaceholder();
    void ShowMode();
    // Selects the record that a row names (none when it names none).
    void SelectRecord(const std::string& name);
    void ImportCommand(bool folder);
    void ListAddedRecords();
    void KeyDown(int key);
    // What the window does when it goes: the submission edition's working copy, then the database.
    void Unload();
    // A long command or an edit is running: the window keeps its database until it is over.
    bool CommandRunning() const;
    // A close or Exit asked for while a command ran comes once that command is over.
    void CloseIfAsked();
    // Whether the progress of record i of n is worth showing now (the last always is).
    bool ProgressDue(int i, int n);

    PatternGridModel* model_;
    RecordTable mRecordList;
    QElapsedTimer progressShown_;
    bool unloaded_ = false;
    bool closeAsked_ = false;
    bool exitAsked_ = false;
    int editing_ = 0;
    bool activationWatched_ = false;
};

}  // namespace trov::app
