#pragma once
// thumbViewer: the pictures of a run's "thumbs" folder as a strip, and the pattern of a
// chosen picture drawn in the shared pattern view below it. A viewer opened from a results
// window reads that window's run; only without one does it take the program's current run.

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace trov::app {

class DataArchive;
class Pattern;
class PatternViewLibrary;
class ThumbnailDecoder;

class thumbViewer : public QWidget {
    Q_OBJECT
public:
    // outputFolder and sampleDatabase: the run's; empty takes the current run description's.
    thumbViewer(PatternViewLibrary& views, std::filesystem::path outputFolder = {},
                std::filesystem::path sampleDatabase = {}, QWidget* parent = nullptr);
    ~thumbViewer() override;

    QListView* ImageThumbnailCP1;
    QStandardItemModel* thumbnails;
    QLabel* lblSample;
    QPushButton* Command1;
    QWidget* frmNewGraph;

    // Fills the strip and opens the sample database (read-only) when there is a thumbs folder.
    void setDataSources();
    // Shows that record alone in a new pattern view.
    void FillGraph(std::int32_t record);
    // The picture at that row chosen: its record drawn, its name shown.
    void ShowThumbnailPattern(int row);
    // Colours the selected pictures through the prompter's colour request.
    void Command1_Click();

    // The database, null when none was opened; the decoder of the pictures.
    DataArchive* database() const { return mSampleDatabase.get(); }
    ThumbnailDecoder* decoder() const { return decoder_.get(); }

private:
    void RecreatePatternWindow();
    void AddGraphPattern(const Pattern& pattern, std::int32_t record);

    PatternViewLibrary& views_;
    std::filesystem::path outputFolder_, sampleDatabase_;
    std::unique_ptr<DataArchive> mSampleDatabase;
    std::unique_ptr<ThumbnailDecoder> decoder_;
};

// The number of thumbnail viewers made so far.
int& ThumbViewersOpened();

}  // namespace trov::app
