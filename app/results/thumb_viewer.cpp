/*
 * Shows a run's thumbnails in a strip and, below it, the pattern of one sample drawn in a view
 * that the whole program shares. The constructor settles which run to read, lays out the widgets,
 * fills the strip, opens the database and draws record 1. A click then travels from the strip's
 * row to its caption, from the caption to a record number in the database, and from there to a
 * freshly made pattern view. The viewer passes its own address as owner of that view, and the
 * destructor takes the view down only while that ownership still stands.
 */
#include "app/results/thumb_viewer.h"

#include <QBrush>
#include <algorithm>
#include <QColor>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/run_description.h"
#include "app/core/settings.h"
#include "app/results/core/peak_grid.h"
#include "app/results/core/results_files.h"
#include "app/results/core/view_loaders.h"
#include "app/results/thumbnail_strip.h"
#include "app/results/viewer_pattern_window.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"
#include "platform/automation/variant.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Design measures are in twips and are divided by this in whole numbers, so 2295 becomes 153
// pixels.
constexpr int kTwips = 15;

// Takes its place and size in twips; the parent owns the label and deletes it.
QLabel* Label(QWidget* parent, const char* name, const char* text, int l, int t, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(l / kTwips, t / kTwips, w / kTwips, h / kTwips);
    return label;
}

}  // namespace

// Counts constructions, not open viewers: the destructor does not lower it. The reference lets a
// caller set it back.
int& ThumbViewersOpened() {
    static int opened = 0;
    return opened;
}

thumbViewer::thumbViewer(PatternViewLibrary& views, fs::path outputFolder, fs::path sampleDatabase, QWidget* parent)
    : QWidget(parent), views_(views), outputFolder_(std::move(outputFolder)), sampleDatabase_(std::move(sampleDatabase)) {
    setObjectName("thumbViewer");
    setWindowTitle("Thumbnail Viewer");
    // Closing deletes the viewer, so it must be made with new, and a plain pointer to it dangles
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    ++ThumbViewersOpened();
    // Without a run of its own the viewer takes the current one, once, as it opens.
    if (outputFolder_.empty()) {
        // Both paths are copied, so a later change of the current run does not reach this viewer.
        // A database given without a folder is replaced here too.
        const RunDescription& current = CurrentRunDescription();
        outputFolder_ = current.outputFolder;
        sampleDatabase_ = current.sampleDatabase[0];
    }
    // The labels keep their design places but grow to their texts, so none is cut.
    QLabel* label1 = Label(this, "Label1", "Type of Thumb", 120, 240, 2295, 240);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageThumbnailCP1 = MakeThumbnailStrip(this, "ImageThumbnailCP1");
    ImageThumbnailCP1->setGeometry(120 / kTwips, 480 / kTwips, 16095 / kTwips, 6255 / kTwips);
    // The cast holds because MakeThumbnailStrip gives the strip a QStandardItemModel; another
    // model type there would break it unnoticed.
    thumbnails = static_cast<QStandardItemModel*>(ImageThumbnailCP1->model());
    QLabel* label2 = Label(this, "Label2", "Selected Sample:", 120, 6960, 1335, 255);
    label2->resize(std::max(label2->width(), label2->sizeHint().width()), std::max(label2->height(), label2->sizeHint().height()));
    lblSample = Label(this, "lblSample", "<none>", 1440, 6960, 5000, 255);
    // Starts 6 pixels after the right edge of label2. With label2 at its design width of 89 from x
    // 8, right() is 96, so the name starts at 102 rather than at its design place of 96.
    lblSample->setGeometry(std::max(lblSample->x(), label2->geometry().right() + 6), label2->y(), 5000 / kTwips,
                           label2->height());
    Command1 = new QPushButton("Colour", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(15000 / kTwips, 6840 / kTwips, 1215 / kTwips, 375 / kTwips);
    frmNewGraph = new QWidget(this);
    frmNewGraph->setObjectName("frmNewGraph");
    frmNewGraph->setGeometry(120 / kTwips, 7320 / kTwips, 16095 / kTwips, 3135 / kTwips);
    connect(Command1, &QPushButton::clicked, this, &thumbViewer::Command1_Click);
    connect(ImageThumbnailCP1, &QListView::clicked, this, [this](const QModelIndex& i) { ShowThumbnailPattern(i.row()); });
    // Must come before the pattern window is made, which takes width() for its aspect: 16275 twips
    // give 1085 pixels.
    resize(16275 / kTwips, 10455 / kTwips);

    // The database has to be open before FillGraph can draw. The separate RecreatePatternWindow
    // leaves an empty view in place when there is no database or no first record, since FillGraph
    // then returns early.
    setDataSources();
    RecreatePatternWindow();
    FillGraph(1);
}

thumbViewer::~thumbViewer() {
    // Waits for the worker thread to end while the strip and its model still exist; child widgets
    // go only later, in the QWidget destructor.
    decoder_.reset();
    // Another window may have taken over the shared view since, and its view must stay. The host
    // widget is still alive at this point.
    if (OwnsPatternView(this)) {
        views_.DestroyOGLWindow(patternViewHandle().handle);
        ReleasePatternView(this);
    }
}

void thumbViewer::setDataSources() {
    if (outputFolder_.empty()) return;
    // With the error code, a missing or unreachable folder gives false instead of an exception.
    std::error_code ec;
    if (!fs::is_directory(outputFolder_ / "thumbs", ec)) return;
    FillThumbnailItems(*thumbnails, ThumbnailFiles(outputFolder_));
    if (thumbnails->rowCount() > 0) {
        ApplyThumbnailStripLook(*ImageThumbnailCP1);
        ImageThumbnailCP1->scrollTo(thumbnails->index(0, 0));
        // Made after the items, because start() copies their paths once and does not see items
        // added later.
        decoder_ = std::make_unique<ThumbnailDecoder>(*thumbnails);
        decoder_->start();
    }
    // The viewer only reads the run's database.
    auto db = std::make_unique<DataArchive>();
    try {
        // The archive is kept only when OpenFile answers 0. Otherwise, or on an exception, the
        // strip still works but clicks draw nothing.
        if (!sampleDatabase_.empty() && db->OpenFile(sampleDatabase_.string(), false) == 0) mSampleDatabase = std::move(db);
    } catch (...) {
    }
}

void thumbViewer::RecreatePatternWindow() { RecreateViewerPatternWindow(views_, frmNewGraph, width(), this); }

// Records count from 1. The pattern is fetched before the old view is destroyed, so a record that
// cannot be read leaves the earlier drawing standing.
void thumbViewer::FillGraph(std::int32_t record) {
    if (!mSampleDatabase || record < 1) return;
    std::unique_ptr<Pattern> pattern;
    try {
        pattern = mSampleDatabase->GetPattern(record);
    } catch (...) {
    }
    if (!pattern) return;
    RecreatePatternWindow();
    AddGraphPattern(*pattern, record);
}

void thumbViewer::AddGraphPattern(const Pattern& pattern, std::int32_t record) {
    AddViewerPattern(views_, pattern, record, 1, this);
}

void thumbViewer::ShowThumbnailPattern(int row) {
    if (row < 0 || row >= thumbnails->rowCount() || !mSampleDatabase) return;
    const std::string caption = FromQString(thumbnails->item(row)->text());
    // The caption, a file name without its last four characters, serves as the key into the
    // database; an answer below 1 counts as not found and changes nothing.
    const std::int32_t record = mSampleDatabase->ItemIndex(caption);
    if (record < 1) return;
    lblSample->setText(ToQString(caption));
    FillGraph(record);
}

void thumbViewer::Command1_Click() {
    ColourRequest request;
    const std::optional<std::uint32_t> chosen = CurrentPrompter().Colour(request);
    if (!chosen) return;
    // Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
    const QColor colour(static_cast<int>(*chosen & 0xFF), static_cast<int>((*chosen >> 8) & 0xFF),
                        static_cast<int>((*chosen >> 16) & 0xFF));
    for (const QModelIndex& i : ImageThumbnailCP1->selectionModel()->selectedIndexes())
        thumbnails->itemFromIndex(i)->setBackground(QBrush(colour));
}

}  // namespace trov::app
