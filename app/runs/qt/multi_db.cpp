/*
 * Shows the progress of a run and takes pictures of its pattern view along the way. Positions are
 * kept in twips in layout_ and turned into pixels by Place, both at construction and after a
 * resize. Pattern calls go through library_ on the handle progressPatternWindow_, so
 * CreateProgressPatternWindow must come before a pattern or picture has any effect. A picture
 * waits in readPicture_ until the next one starts or FinishProgressPictures collects it, then goes
 * to the pictureWriters_ pool. File list changes only set fileListDirty_; the drawing waits for
 * Yield or the event loop.
 */
#include "app/runs/qt/multi_db.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTextCursor>
#include <QThread>
#include <QThreadPool>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "app/core/settings.h"
#include "app/runs/qt/log_window.h"
#include "app/runs/qt/pattern_view_library.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The window's first size and the places that the resize handler does not move, in twips.
constexpr std::int32_t kWidth = 13500, kHeight = 10500;
constexpr std::int32_t kMargin = 180, kStatusTop = 120, kStatusHeight = 600, kCaptionTop = 780,
                       kCaptionHeight = 300, kProgressTop = 1140, kProgressHeight = 300, kFrameTop = 1560,
                       kLogWidth = 4200, kInnerTop = 240, kInnerLeft = 120;

// The pairs must go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing lone returns first would
// make two line ends of each pair.
QString Lines(const std::string& text) {
    QString s = ToQString(text);
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

}  // namespace

multiDB::multiDB(QWidget* parent) : multiDB(ResultWindowLibrary(), parent) {}

// The library is kept by reference and is still called in the destructor, so it must outlive the
// window.
multiDB::multiDB(PatternViewLibrary& library, QWidget* parent) : QWidget(parent), library_(library) {
    setObjectName("multiDB");
    setWindowTitle("Processing Data...");
    // Thumbnails are encoded beside the loading, which keeps this thread for the window.
    pictureWriters_ = new QThreadPool(this);
    // One core is left to this thread, so 8 cores give 7 writers; the floor of 1 keeps the pool
    // working on a single core.
    pictureWriters_->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    lblStatus_->setWordWrap(true);
    lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFilename_ = new QLabel(this);
    lblFilename_->setObjectName("lblFilename");
    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName("pbProgress");
    pbProgress_->setRange(0, 100);
    pbProgress_->setValue(0);
    pbProgress_->setTextVisible(false);
    Frame1_ = new QGroupBox(this);
    Frame1_->setObjectName("Frame1");
    frmNewGraph_ = new QFrame(Frame1_);
    frmNewGraph_->setObjectName("frmNewGraph");
    frmNewGraph_->setFrameShape(QFrame::StyledPanel);
    frmNewGraph_->setVisible(false);
    RichTextBox1_ = new QTextEdit(Frame1_);
    RichTextBox1_->setObjectName("RichTextBox1");
    RichTextBox1_->setReadOnly(true);
    RichTextBox1_->setAcceptRichText(false);
    // The file list orders the loading; the run does not show it.
    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName("ListView1");
    ListView1_->setRootIsDecorated(false);
    ListView1_->setVisible(false);

    // With a frame 13140 wide and 8480 high, the log is 8120 high and the graph 8580 by 7660
    // twips.
    layout_.frameTop = kFrameTop;
    layout_.logWidth = kLogWidth;
    layout_.progressWidth = kWidth - 2 * kMargin;
    layout_.frameWidth = kWidth - 2 * kMargin;
    layout_.frameHeight = kHeight - (kFrameTop + 460);
    layout_.logHeight = layout_.frameHeight - 360;
    layout_.graphWidth = layout_.frameWidth - (kLogWidth + 360);
    layout_.graphHeight = layout_.logHeight - 460;
    resize(Px(kWidth), Px(kHeight));
    Place();
}

// The last picture is handed over and written before the view goes. The view goes before its host
// frmNewGraph, because Qt deletes child widgets only after this body has run.
multiDB::~multiDB() {
    WriteReadPicture();
    pictureWriters_->waitForDone();
    if (progressPatternWindow_ != 0) library_.DestroyOGLWindow(progressPatternWindow_);
}

// An inch has 1440 twips, so at 96 dots per inch 180 twips are 12 pixels and the first width of
// 13500 is 900.
int multiDB::Px(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }

double multiDB::Twips(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }

void multiDB::Place() {
    const RunWindowLayout& l = layout_;
    lblStatus_->setGeometry(Px(kMargin), Px(kStatusTop), Px(l.progressWidth), Px(kStatusHeight));
    lblFilename_->setGeometry(Px(kMargin), Px(kCaptionTop), Px(l.progressWidth), Px(kCaptionHeight));
    pbProgress_->setGeometry(Px(kMargin), Px(kProgressTop), Px(l.progressWidth), Px(kProgressHeight));
    Frame1_->setGeometry(Px(kMargin), Px(l.frameTop), Px(l.frameWidth), Px(l.frameHeight));
    frmNewGraph_->setGeometry(Px(kInnerLeft), Px(kInnerTop), Px(l.graphWidth), Px(l.graphHeight));
    // The log box is set from the frame's right edge: 13140 - 4200 - 120 puts it at 8820, which
    // leaves 120 twips after the graph's right edge at 8700.
    RichTextBox1_->setGeometry(Px(l.frameWidth - l.logWidth - kInnerLeft), Px(kInnerTop), Px(l.logWidth),
                               Px(l.logHeight));
    ListView1_->setGeometry(RichTextBox1_->geometry());
    // The view fills its host: it follows the frame's new size.
    if (progressPatternWindow_ != 0) library_.ResizeOGLWindow(progressPatternWindow_);
}

void multiDB::Form_Resize(std::int32_t widthTwips, std::int32_t heightTwips) {
    // The layout in force goes in along with the new size, so each resize starts from the result
    // of the one before.
    layout_ = ResizedRunWindowLayout(layout_, widthTwips, heightTwips);
    Place();
}

void multiDB::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize(static_cast<std::int32_t>(std::lround(Twips(event->size().width()))),
                static_cast<std::int32_t>(std::lround(Twips(event->size().height()))));
}

void multiDB::SetStatus(const std::string& text) { lblStatus_->setText(Lines(text)); }

void multiDB::SetFileCaption(const std::string& text) { lblFilename_->setText(ToQString(text)); }

// The text goes in at the end wherever the user has put the caret, and without a line break of its
// own, so callers supply theirs. textCursor gives a copy; setting it back moves the visible caret
// and scrolls to the new text.
void multiDB::AppendLog(const std::string& text) {
    QTextCursor caret = RichTextBox1_->textCursor();
    caret.movePosition(QTextCursor::End);
    caret.insertText(Lines(text));
    RichTextBox1_->setTextCursor(caret);
}

void multiDB::SetProgressRange(std::int32_t minimum, std::int32_t maximum) {
    // A maximum below the minimum is raised to it, so 1 to 0 becomes 1 to 1.
    pbProgress_->setRange(minimum, std::max(minimum, maximum));
}

void multiDB::SetProgressValue(std::int32_t value) {
    // QProgressBar ignores a value outside its range; clamped, 120 in a range of 0 to 100 shows as
    // a full bar.
    pbProgress_->setValue(std::clamp(value, pbProgress_->minimum(), pbProgress_->maximum()));
}

void multiDB::SetProgressVisible(bool visible) { pbProgress_->setVisible(visible); }

void multiDB::CreateProgressPatternWindow() {
    frmNewGraph_->setVisible(true);
    if (progressPatternWindow_ != 0) {
        // The picture still being read came from the old view, so it is collected before that view
        // is destroyed.
        WriteReadPicture();
        library_.DestroyOGLWindow(progressPatternWindow_);
        progressPatternWindow_ = 0;
    }
    // A host without height gets a ratio of 1 instead of a division by zero. At the first size and
    // 96 dots per inch the host is 572 by 511 pixels, so about 1.12 is computed and 1.42 passed
    // on.
    const float ratio = frmNewGraph_->height() > 0
                            ? static_cast<float>(frmNewGraph_->width()) / static_cast<float>(frmNewGraph_->height())
                            : 1.0f;
    library_.SetInitialParam1(ratio + 0.3f, 0.98f, 0, 0, 1, 0, 0);
    const Settings& s = Prefs();
    progressPatternWindow_ =
        library_.CreatePatternWindow(frmNewGraph_, 0.0f, 0.025f, 1, 0, 1, s.IRs != 0, s.Horiz != 0, 1);
}

void multiDB::ShowProgressPattern(const Pattern& pattern, std::int32_t number) {
    if (progressPatternWindow_ == 0) return;
    const ProgressPatternRequest r = MakeProgressPatternRequest(pattern, number);
    const float noPeak = 0.0f;
    // An empty vector's data() may be null, so an empty pattern passes the address of this zero
    // with a count of 0. The entry number given to the library is 1 for every pattern; the
    // caller's number only goes into the request.
    const float first = r.intensities.empty() ? 0.0f : r.intensities.front();
    library_.AddPattern(progressPatternWindow_, 1, 1, static_cast<std::int32_t>(r.intensities.size()),
                        r.intensities.empty() ? &first : r.intensities.data(), 0, &noPeak, r.xStart, r.xEnd,
                        r.caption.c_str(), 0);
}

bool multiDB::SaveProgressPatternPicture(const std::string& jpegPath) {
    if (progressPatternWindow_ == 0) return false;
    // This picture's reading starts now and the last one's is collected: the driver reads each
    // frame while this thread goes on with the next file.
    views::PendingWindowFrame frame = library_.StartWindowPictureFrame(progressPatternWindow_);
    // This must run before readPicture_ and readPicturePath_ are overwritten below, or the
    // previous picture would be lost.
    WriteReadPicture();
    // Without a frame to read later, the library writes the file at once on this thread, and only
    // a result of 1 counts as success. On the other way out, true means that the reading has
    // begun, not that the file is written.
    if (frame.isNull()) return library_.SaveWindowPicture(progressPatternWindow_, jpegPath.c_str(), 100) == 1;
    readPicture_ = std::move(frame);
    readPicturePath_ = jpegPath;
    return true;
}

void multiDB::WriteReadPicture() {
    if (readPicture_.isNull()) return;
    views::WindowFrame frame = readPicture_.Take();
    // Emptying the member makes a second call do nothing, so the destructor may follow
    // FinishProgressPictures.
    readPicture_ = {};
    // Lost on the way: only this picture is missing.
    if (frame.isNull()) return;
    // The same image and quality as the library's own writer, so the same file; only the
    // drawing and reading of the frame stay on this thread.
    pictureWriters_->start([frame = std::move(frame), path = QString::fromStdString(readPicturePath_)] {
        // No format is named, so Qt chooses it by the path's suffix. The lambda owns its frame and
        // path, since the members may already hold the next picture.
        frame.Picture().save(path, nullptr, 100);
    });
}

void multiDB::FinishProgressPictures() {
    WriteReadPicture();
    pictureWriters_->waitForDone();
}

void multiDB::SetBusyPointer(bool busy) {
    // Qt stacks override cursors. Skipping repeated calls keeps one push to one pop, so true,
    // true, false ends with the normal pointer.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// A pending list is drawn first, and the timer then finds the flag cleared. processEvents can run
// input and resize handlers, so callers must expect window events inside this call.
void multiDB::Yield() {
    if (fileListDirty_) DrawFileList();
    QApplication::processEvents();
}

bool multiDB::ShowLogWindow(const std::string& path) { return ShowLogFileWindow(path) != nullptr; }

void multiDB::FileListChanged() {
    // Drawn once the stage lets events through: a folder of thousands is listed one by one.
    if (fileListDirty_) return;
    fileListDirty_ = true;
    // A zero timer fires on the next pass of the event loop, so a thousand changes before it cost
    // one drawing. Giving this as the context drops the call if the window is deleted first.
    QTimer::singleShot(0, this, [this] {
        if (fileListDirty_) DrawFileList();
    });
}

void multiDB::DrawFileList() {
    fileListDirty_ = false;
    const RunFileList& list = FileList();
    ListView1_->clear();
    QStringList headers;
    for (const FileListColumn& c : list.Columns()) headers << ToQString(c.caption);
    // At least one column is kept even when the list names none.
    ListView1_->setColumnCount(std::max<int>(1, static_cast<int>(headers.size())));
    ListView1_->setHeaderLabels(headers);
    for (int c = 0; c < static_cast<int>(list.Columns().size()); ++c)
        if (list.Columns()[static_cast<std::size_t>(c)].widthTwips > 0)
            ListView1_->setColumnWidth(c, Px(list.Columns()[static_cast<std::size_t>(c)].widthTwips));
    QList<QTreeWidgetItem*> items;
    items.reserve(list.Count());
    for (const FileListEntry& e : list.Entries())
        items << new QTreeWidgetItem(QStringList{ToQString(e.dateText), ToQString(e.name)});
    // The rows go in as one batch, and the tree takes ownership of them.
    ListView1_->addTopLevelItems(items);
}

}  // namespace trov::app
