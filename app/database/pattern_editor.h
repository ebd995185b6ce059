#pragma once
// PatternEditor: the modal window in which the user inspects one pattern and changes its
// processing, peak list, wavelength, name and formula, masked regions and crystallographic
// values. The editor works on the caller's Pattern in place and never stores it; when it closes
// it leaves in SavePattern() whether the caller is to store the changes.
//
// How a caller uses it:
//
//   PatternEditor editor(this);
//   editor.SetPattern(&pattern);          // the caller keeps the pattern alive meanwhile
//   editor.SetPatternSource(source);      // caption "Pattern Editor: <source>"
//   editor.SetPatternFilename(name);      // optional: the item "fileName"
//   editor.ReadOnly(readOnly);            // a read-only pattern is never offered for saving:
//                                         // closed after a change, it says that the source
//                                         // was opened read-only (Cancel keeps it open)
//   editor.UpdatePatternInformation();    // usually; the database window has it run at load
//   editor.exec();                        // ends when the editor hides itself
//   if (editor.SavePattern()) ... store the pattern ...
//
// The window loads (reads the settings, ticks the processing steps, shows the wavelength and the
// formula) the first time a member touches its controls: showing or hiding it, SetPatternSource,
// UpdatePatternInformation or a command. SetPattern, SetPatternFilename and ReadOnly do not, so
// a caller may hand the pattern over before or after touching the window. With the main
// window's value loadPatEditor set, the load clears it and shows the pattern.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/database/core/cell_information.h"
#include "app/database/core/editor_options.h"
#include "app/database/core/processing_steps.h"
#include "platform/automation/variant.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QTabBar;
class QTableWidget;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class PatternEditor : public QDialog {
    Q_OBJECT
public:
    explicit PatternEditor(QWidget* parent = nullptr);
    ~PatternEditor() override;

    // Public values.
    bool mSavePattern = false;  // True only after Yes to the save question; False after No
    bool mReadOnly = false;     // the caller opened the pattern read-only

    bool SavePattern() const { return mSavePattern; }
    void ReadOnly(bool readOnly) { mReadOnly = readOnly; }
    // Takes the caller's pattern (no copy) and its processing state: the smoothing factor in
    // force and the three processing steps, creating missing state items as "False".
    void SetPattern(Pattern* pattern);
    // Where the pattern comes from; runs the name box's change handling.
    void SetPatternSource(const std::string& source);
    // Stores the name as the item "fileName".
    void SetPatternFilename(const std::string& name);
    Pattern* GetPattern() const { return mPattern; }
    const std::string& PatternSource() const { return mPatternSource; }
    const std::string& PatternFilename() const { return mPatternFilename; }

    // Rebuilds the graph, the labels, the lists, the check boxes and the peak grid from the
    // pattern. A step that fails leaves its control as it was; nothing is reported.
    void UpdatePatternInformation();
    // "Apply" of the processing options: re-processes the pattern with the ticked steps.
    void cmdProcess_Click();
    // The processing setters, also behind the sliders: each clamps its value (threshold 0..1,
    // smoothing 0..10, background 0..5) and, when it changed, re-processes as its control does.
    void SetPeakThreshold(float value);
    void SetSmoothingFactor(float value);
    void SetBackgroundFactor(float value);
    // The close routine of the Close button, File > Close Window and the close box.
    void CloseEditor();

    // Commands of the buttons and menus.
    void cmdUpdate_Click();        // unit-cell calculation
    void Command2_Click();         // "Enter manually"
    void cmdOK_Click();            // mask "Apply"
    void cmdReset_Click();         // mask "Reset All"
    void cmbLambda_Click();        // anode list
    void cmbTextInfo_Click();      // extra data fields: enables "Details"
    void cmdShowDetails_Click();
    void cmdSaveAs_Click();        // export of the pattern
    void mnuExportPeaks_Click();   // export of the peak list
    void AddPeak();
    void RemovePeak();
    void SetPeakThresholdFromClick();
    void ResetView();
    void ShowBackgroundCurve();
    void BackgroundOptions();      // Shift released on "Subtract Background"
    void itmCopy_Click();
    void itmCut_Click();
    void itmPaste_Click();
    void itmUndo_Click();
    void TabStrip1_Click(int tab);
    // The graph's events in data units.
    void Graph1_Click(short button, short shift, float x, float y);
    void Graph1_Drag(short button, short shift, float x, float y, float xend, float yend);

    // The peak grid as rows and columns of text (row 0 the header).
    int GridRows() const;
    QString GridText(int row, int column) const;
    // Selects a row whole and runs the grid's current-cell handling.
    void SelectGridRow(int row);

    // Window state, for the windows' tests.
    std::int32_t SelectedPeak() const { return mSelectedPeak; }
    std::int16_t ProcessedSeries() const { return mProcessedSeries; }
    float XScale() const { return mXScale; }
    float PeakThreshold() const { return mPeakThreshold; }
    bool UserProcessed() const { return mUserProcessed; }
    const ProcessingStates& CurrentStates() const { return mCurrentStates; }
    const ProcessingStates& InitialStates() const { return mInitialStates; }
    bool IsLoaded() const { return loaded_; }

    // Controls.
    graph::Graph* Graph1;
    QTabBar* TabStrip1;
    std::array<QWidget*, 2> pic1;
    QLineEdit* txtChemicalName;
    QLineEdit* txtFormula;
    QLineEdit* txtLambda;
    QComboBox* cmbLambda;
    QLabel* lblDefault;
    QLabel* lblFullPath;
    QLabel* lblNumPointsRaw;
    QLabel* lblNumPointsSmoothed;
    QLabel* lblAngleRange;
    QLabel* lblNoise;
    QLabel* lblCif;
    QComboBox* cmbTextInfo;
    QPushButton* cmdShowDetails;
    QGroupBox* fraProcessing;
    QCheckBox* cbxBgSub;
    QCheckBox* cbxFindPeaks;
    QCheckBox* cbxSmooth;
    QSlider* sliderBackground;
    QSlider* sliderSmooth;
    QLabel* lblBGvalue;
    QLabel* lblSmoothValue;
    QPushButton* cmdProcess;
    QLineEdit* txta;
    QLineEdit* txtb;
    QLineEdit* txtc;
    QLineEdit* txtAlpha;
    QLineEdit* txtBeta;
    QLineEdit* txtGamma;
    QLineEdit* txtZ;
    QLineEdit* txtContents;
    QPushButton* cmdUpdate;
    QPushButton* Command2;
    QLabel* lblCellVol;
    QLabel* lblMass;
    QLabel* lblAbs;
    QLabel* lblDens;
    QLabel* lblMassAbs;
    QLineEdit* txtMin;
    QLineEdit* txtmax;
    QLineEdit* txtValue;
    QPushButton* cmdOK;
    QPushButton* cmdReset;
    QSlider* sldPeakThreshold;
    QLabel* lblPeakThreshold;
    QTableWidget* grdPeaks;
    QLabel* lblPeakCount;
    QPushButton* cmdRemovePeak;
    QPushButton* cmdClose;
    QPushButton* cmdSaveAs;

    // Menus.
    QMenuBar* menuBar;
    QMenu* mnuFile;
    QAction* itmExport;
    QAction* mnuExportPeaks;
    QAction* itmClose;
    QAction* itmQuit;
    QMenu* mnuEdit;
    QAction* itmUndo;
    QAction* itmCut;
    QAction* itmCopy;
    QAction* itmpaste;
    QAction* itmOptions;
    QMenu* mnuTools;
    QMenu* mnuGraphT;
    QAction* itmZoom;
    QMenu* mnuPat;
    QAction* itmAddP;
    QAction* itmRemPeak;
    QAction* itmPkThr;
    QAction* itmShowBG;
    QMenu* mnuWind;
    QMenu* mnuHelp;
    QAction* itmHelp;
    QAction* itmAbout;
    // The pop-up "Graph Tools" over the graph.
    QMenu* mnuGraph;
    QAction* itmZoomOut;
    QAction* itmRemovePeak;
    QAction* itmAddPeak;
    QAction* itmSetPeakThreshold;

public slots:
    void setVisible(bool visible) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectHandlers();
    QWidget* BuildBasicPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildPeakPanel();
    // Runs the window's load once.
    void EnsureLoaded();
    bool ShowsStoredWavelengthAndFormula(float wavelength) const;
    void Form_Load();
    void ShowWavelength();
    void ShowFormula();
    void FillPeakGrid(const Variant& peaks, const Variant& profile);
    void UpdatePeakCommands();
    void GridCurrentCellChanged();
    void txtChemicalName_Change();
    void cbxSmooth_Click();
    // The cell page's texts to and from the boxes and labels.
    void ReadCellBoxes();
    void ShowCellPage();
    // The box a clipboard command works on: the first of the name and formula boxes whose text
    // equals the active control's (the formula box first for Undo); none when neither does.
    QLineEdit* ClipboardTarget(bool formulaFirst) const;
    // A text box's or label's text as the program's text.
    static std::string Text(const QLineEdit* box);
    // The window's current options, read from the options dialog.
    EditorOptions Options() const;
    // Hides the window, which ends the caller's modal call.
    void HideEditor();
    // Whether the user changed a read-only pattern since the window was first shown. The
    // pattern's own changed mark is no guide there: showing it writes items of its own.
    bool ReadOnlyPatternChanged() const;

    // A read-only pattern as it was when the window was first shown, and the texts of the
    // wavelength and formula boxes then; none before.
    std::optional<std::string> mShownBytes;
    QString mShownLambda, mShownFormula;

    Pattern* mPattern = nullptr;
    std::string mPatternSource;
    std::string mPatternFilename;
    float mXScale = 1;
    float mPeakThreshold = 0;
    float mSmoothFactor = 0;
    float mBackgroundFactor = 0;
    float mLoadedSmoothFactor = 0;
    ProcessingStates mInitialStates;
    ProcessingStates mCurrentStates;
    bool mUserProcessed = false;
    float mMaskState = 1;
    std::string mUndoText;
    bool mCtrlUp = true;
    bool mBoldGrid = false;
    std::int16_t mProcessedSeries = 0;
    std::int32_t mSelectedPeak = 0;
    float mClickX = 0;
    float mClickY = 0;
    CellInformation mCell;

    bool loaded_ = false;
    // Set when the editor first shows its pattern: what the hand-over wrote is no change of
    // the user's, so the changed test starts from there.
    bool shownClean_ = false;
    bool thresholdBusy_ = false;
    bool smoothBusy_ = false;
    bool backgroundBusy_ = false;
};

}  // namespace trov::app
