#pragma once
// The automatic-run window AutoDB: where an automatic run happens. Its loading (Form_Load)
// runs the set-up of the main window's run mode and the whole pipeline and returns when the
// run has ended; the caller then unloads it. The stages reach it as an AutoRunWindow; its
// buttons and keys change the run's values, which the stages look at on their next pass.

#include <QWidget>

#include <map>
#include <string>

#include "app/runs/auto_run.h"
#include "app/runs/auto_run_layout.h"

class QLabel;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace trov::app {

class AutoDB : public QWidget, public AutoRunWindow {
    Q_OBJECT
public:
    AutoDB(AutoRunHost& host, AutoRunStages& stages, const Clock& clock = SystemClock(), QWidget* parent = nullptr);
    ~AutoDB() override;

    // Set-up and pipeline; returns when the pipeline has ended.
    void Form_Load();
    AutoRun& run() { return run_; }
    // True from the start of Form_Load until the pipeline has ended.
    bool Running() const { return running_; }
    // Ends a run under way as Exit Auto Mode does, unasked: the program is ending.
    void EndRunAtOnce();
    // What the loading found in the main window's values.
    const std::string& startedMode() const { return startedMode_; }
    const std::string& startedDataType() const { return startedDataType_; }
    bool startedRerun() const { return startedRerun_; }

    // Form_Resize at an outer size in twips.
    void Form_Resize(int widthTwips, int heightTwips);
    const AutoRunLayout& Layout() const { return layout_; }

    void SetCaption(const std::string& caption) override;
    void SetText(const std::string& control, const std::string& text) override;
    std::string Text(const std::string& control) const override;
    void SetToolTip(const std::string& control, const std::string& tip) override;
    void SetVisible(const std::string& control, bool visible) override;
    void SetEnabled(const std::string& control, bool enabled) override;
    void SetProgressRange(std::int32_t minimum, std::int32_t maximum) override;
    void ShowPatternViews(bool visible) override;
    void SetBusyPointer(bool busy) override;
    void Yield() override;
    void ShowWindow(bool visible) override;
    // Graph1 and lblLastPat; Graph2 and lblFirstPat.
    void ShowLatestPattern(Pattern& pattern) override;
    void ShowSelectedPattern(Pattern& pattern) override;
    void SetupPatternGrid() override;
    // A row of grdPats: the record number and the full file name.
    void AddPatternRow(std::int32_t index, const std::string& fileName) override;
    std::int32_t PatternRowCount() const override;
    void SetProgressValue(std::int32_t value) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    template <class W> W* Add(W* widget, const char* name, QWidget* parent = nullptr);
    int Px(double twips) const;
    double Twips(int pixels) const;
    void Place();
    void PatternChosen(int row);
    void DrawPattern(const char* graph, const char* label, Pattern& pattern, bool latest);

    AutoRun run_;
    AutoRunLayout layout_;
    std::map<std::string, QWidget*> controls_;
    std::string startedMode_;
    std::string startedDataType_;
    bool startedRerun_ = false;
    bool running_ = false;
    bool busy_ = false;

    QGroupBox* Frame1_;
    QProgressBar* pbProgress_;
    QTableView* grdPats_;
    QStandardItemModel* patternRows_;
};

}  // namespace trov::app
