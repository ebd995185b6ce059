#pragma once
// frmQdisplay, the results window of a quality-control run: the run's metric-scaling
// coordinates in a 3-D view ("Plot") or its run log ("Logfile"), and below them a panel that
// shows the picked pattern, or the picked patterns overlaid, with its file, range, points,
// counts and chemical name. Its rules without Qt are app/runs/q_display_model.h.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/runs/q_display_model.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabBar;
class QTextEdit;

namespace trov::app {

class QcViewCalls;

class frmQdisplay : public QWidget {
    Q_OBJECT
public:
    explicit frmQdisplay(QWidget* parent = nullptr);
    frmQdisplay(QcViewCalls& views, QWidget* parent = nullptr);
    ~frmQdisplay() override;

    // What a hand-over gave, in order, for the program's tests.
    struct DataSources {
        std::string database;  // the sample database's file
        std::string outputFolder;
        std::string dataLocation;
        bool flag = false;
    };

    // The run: its database (the window opens its own handle on the file), output folder,
    // data folder, and whether coords.dat is already made (automatic runs).
    void setDataSources(DataArchive& database, const std::string& outputFolder, const std::string& dataLocation,
                        bool filesReady);
    // The output folder is one the program made for the run: saving the results on closing
    // lets it go. A folder the user chose is never removed.
    void SetRunFolderMadeByProgram(bool made) { folderMadeByProgram_ = made; }

    std::string fileloc_trov, fileloc_data;

    // Commands.
    void TabStrip1_Click();
    void mnuShowPatInfo_Click();
    void mnuSaveResults_Click();
    void mnuSaveLogfile_Click();
    void mnuPrintLogfile_Click();
    void cmdEditPat_Click();
    void cmdViewImage_Click();
    // A pick from the 3-D view: the item, withdrawn or not.
    void ItemPicked(std::int32_t item, bool withdrawn);

    const QcLayout& Layout() const { return layout_; }
    const QcDisplayMenu& Menu() const { return menu_; }
    std::int32_t ThreeDView() const { return view3d_; }
    std::int32_t PatternView() const { return patternView_; }
    std::int32_t PatternsShown() const { return viewState_.shown; }
    DataArchive& Database() { return *db_; }

    // Main-window commands the menus pass on (options, manual, about, ending the program).
    std::function<void()> showOptions, showManual, showAbout, quitProgram;
    // The pattern editor, read-only: what it changes is never written to the run's database.
    std::function<void(Pattern&, const std::string& source)> editPattern;

    QMenuBar* menuBar;
    QAction *mnuRun, *mnuSaveResults, *mnuExit, *mnuCopy, *mnuOptions;
    QAction *mnuShowPatInfo, *mnuShowSampleImagesInline, *mnuShowPatternKey, *mnuShowNormalisedProfile,
        *mnuShowProcessedProfile, *mnuOffsetX, *mnuOffsetY, *mnuViewManual, *mnuAbout;
    QMenu* mnuLogfile;
    QAction *mnuCopyLogfile, *mnuPrintLogfile, *mnuSaveLogfile;
    QTabBar* TabStrip1;
    QWidget* frmPlot;
    QTextEdit* AutoLogFile;
    QGroupBox* frmPatInfo;
    QWidget* frmNewGraph;
    QLabel* imageview;
    QTextEdit* textPatComments;
    QPushButton *cmdViewImage, *cmdEditPat;
    QLabel *lblFullPath, *lblAngleRange, *lblNumPointsRaw, *lblNumPointsProc, *lblInfoSampCountMax,
        *lblInfoSampCountMean;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Opened inside the main window, the window first takes the client area there is.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Place();
    int Px(int twips) const;
    void CloseViews();
    void CreateThreeDView();
    void CreatePatternView();
    void ShowPattern(std::int32_t index, bool several, bool wide);
    void AddToView(const Pattern& pattern, std::int32_t index);
    void FillPanel(std::int32_t index);
    void TogglePanel();
    // Yes on closing: the archive, then the folder when it may go; false when the window stays.
    void SaveOnClosing();
    // The output folder of the run this window shows, without its final separator.
    std::string RunFolder() const;

    QcViewCalls& views_;
    std::unique_ptr<DataArchive> db_ = std::make_unique<DataArchive>();
    std::int32_t count_ = 0;
    std::int32_t view3d_ = 0;
    std::int32_t patternView_ = 0;
    int twipsPerPixel_ = 15;
    QcLayout layout_;
    QcDisplayMenu menu_;
    QcPatternViewState viewState_;
    std::string sampleImageFile_;
    bool inlineImage_ = false;
    bool folderMadeByProgram_ = false;
    bool closing_ = false;
    bool fitted_ = false;
    std::string lastArchive_;
    std::int32_t current_ = 1;
};

// Every hand-over of the program's quality-control windows, in order.
std::vector<frmQdisplay::DataSources>& QualityControlHandOvers();

}  // namespace trov::app
