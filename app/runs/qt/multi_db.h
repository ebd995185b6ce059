#pragma once
// The run window multiDB: a run's progress window. A status text, the caption of the file at
// hand, a progress bar, the frame Frame1 with the progress pattern view's host frmNewGraph and
// the log box RichTextBox1, and the file list ListView1 the loading takes its order from.
// The stages reach it as a RunWindow; the work stays with them.

#include <QWidget>

#include <cstdint>
#include <string>

#include "app/runs/progress_view.h"
#include "app/runs/run_window.h"
#include "views/zentrovogl.h"

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QThreadPool;
class QTextEdit;
class QTreeWidget;

namespace trov::app {

class PatternViewLibrary;

class multiDB : public QWidget, public RunWindow {
public:
    explicit multiDB(PatternViewLibrary& library, QWidget* parent = nullptr);
    explicit multiDB(QWidget* parent = nullptr);
    ~multiDB() override;

    void SetStatus(const std::string& text) override;
    void SetFileCaption(const std::string& text) override;
    void AppendLog(const std::string& text) override;
    void SetProgressRange(std::int32_t minimum, std::int32_t maximum) override;
    void SetProgressValue(std::int32_t value) override;
    void SetProgressVisible(bool visible) override;
    // createProgressPatternWindow: opens the view in frmNewGraph, closing the one before.
    void CreateProgressPatternWindow() override;
    // showProgressPattern: nothing while the view has not been made or could not be.
    void ShowProgressPattern(const Pattern& pattern, std::int32_t number) override;
    // The view's picture as a JPEG file of quality 100; false without a view. The picture is
    // drawn here, read while the pass goes on with the next file (taken with the next picture
    // or by FinishProgressPictures), and encoded and written on a worker thread.
    bool SaveProgressPatternPicture(const std::string& jpegPath) override;
    void FinishProgressPictures() override;
    void SetBusyPointer(bool busy) override;
    void Yield() override;
    bool ShowLogWindow(const std::string& path) override;

    // The view's handle, 0 while there is none.
    std::int32_t progressPatternWindow() const { return progressPatternWindow_; }
    // The controls' places in twips, as the resize handler leaves them.
    const RunWindowLayout& Layout() const { return layout_; }
    // Form_Resize at an outer size in twips.
    void Form_Resize(std::int32_t widthTwips, std::int32_t heightTwips);

protected:
    void FileListChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Px(double twips) const;
    double Twips(int pixels) const;
    void Place();
    void DrawFileList();
    // Hands the picture whose reading is under way to the writers.
    void WriteReadPicture();

    PatternViewLibrary& library_;
    std::int32_t progressPatternWindow_ = 0;
    RunWindowLayout layout_;
    bool fileListDirty_ = false;
    bool busy_ = false;

    QLabel* lblStatus_;
    QLabel* lblFilename_;
    QProgressBar* pbProgress_;
    QGroupBox* Frame1_;
    QFrame* frmNewGraph_;
    QTextEdit* RichTextBox1_;
    QTreeWidget* ListView1_;
    QThreadPool* pictureWriters_;
    // The last picture taken, read while the pass goes on with the next file, and its file.
    views::PendingWindowFrame readPicture_;
    std::string readPicturePath_;
};

}  // namespace trov::app
