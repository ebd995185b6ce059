// The thumbnail viewer offscreen on a small run folder: a sample database of real-data mixtures
// and a "thumbs" folder of one picture per record; the shared pattern view is a recorder.
#define TROV_RESULTS_WINDOW_TESTS
#include <QImage>
#include <algorithm>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "app/core/run_description.h"
#include "app/results/tests/results_fixture.h"
#include "app/results/thumb_viewer.h"
#include "app/results/thumbnail_strip.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class Views : public PatternViewLibrary {
public:
    void SetInitialParam1(float, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    std::int32_t CreatePatternWindow(QWidget*, float, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t) override {
        names.clear();
        return next++;
    }
    void DestroyOGLWindow(std::int32_t handle) override { destroyed.push_back(handle); }
    std::int32_t AddPattern(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const float*, std::int32_t,
                            const float*, float, float, const char* name, std::int32_t) override {
        names.push_back(name);
        return 0;
    }
    std::int32_t ResizeOGLWindow(std::int32_t) override { return 0; }
    std::int32_t SaveWindowPicture(std::int32_t, const char*, std::int32_t) override { return 0; }
    std::int32_t next = 31;
    std::vector<std::int32_t> destroyed;
    std::vector<std::string> names;
};

class ThumbViewerTest : public ResultsWindowTestBase {
protected:
    // A run folder of n records with a picture each (none: no thumbs folder).
    fs::path MakeRun(const char* name, int n, bool thumbs = true) {
        const fs::path folder = Root() / name;
        const std::vector<std::string> records = fixture::MakeSampleDatabase(folder / "samples.par", n, 1);
        if (thumbs) {
            fs::create_directories(folder / "thumbs");
            for (int i = 0; i < n; ++i) {
                QImage picture(400, 300, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv(40 * i, 200, 220));
                picture.save(QString::fromStdString((folder / "thumbs" / (records[i] + ".jpg")).string()), "JPG");
            }
        }
        return folder;
    }
    std::unique_ptr<thumbViewer> Open(const fs::path& folder) {
        return std::make_unique<thumbViewer>(views_, folder, folder / "samples.par");
    }
    static void WaitForPictures(thumbViewer& v) {
        if (!v.decoder() || v.decoder()->decoded() == v.thumbnails->rowCount()) return;
        QSignalSpy done(v.decoder(), &ThumbnailDecoder::finished);
        ASSERT_TRUE(done.wait(120000));  // only a hang guard
    }
    Views views_;
};

TEST_F(ThumbViewerTest, OneItemPerPictureAndAChoiceDrawsItsRecord) {
    const fs::path run = MakeRun("run", 4);
    auto v = Open(run);
    QListView* strip = v->findChild<QListView*>("ImageThumbnailCP1");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->viewMode(), QListView::IconMode);
    ASSERT_EQ(v->thumbnails->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(v->thumbnails->item(r)->text().toStdString(), "sample_" + std::to_string(r + 1) + ".raw");
    ASSERT_NE(v->database(), nullptr);
    EXPECT_TRUE(v->database()->ReadOnly());
    // The first record is drawn on opening.
    EXPECT_EQ(views_.names, std::vector<std::string>{"sample_1.raw"});
    v->ShowThumbnailPattern(2);
    EXPECT_EQ(views_.names, std::vector<std::string>{"sample_3.raw"});
    EXPECT_EQ(v->findChild<QLabel*>("lblSample")->text(), "sample_3.raw");
    // The pictures arrive decoded at their shown size.
    WaitForPictures(*v);
    for (int r = 0; r < 4; ++r) {
        const QIcon icon = v->thumbnails->item(r)->icon();
        ASSERT_FALSE(icon.isNull()) << r;
        const QSize size = icon.availableSizes().value(0);
        EXPECT_EQ(size, QSize(200, 150)) << r;
    }
    if (const char* shot = std::getenv("TROV_THUMB_SHOT")) {
        v->show();
        v->grab().save(shot);
    }
}

TEST_F(ThumbViewerTest, OnePictureShowsOneItem) {
    auto v = Open(MakeRun("one", 1));
    EXPECT_EQ(v->thumbnails->rowCount(), 1);
}

TEST_F(ThumbViewerTest, NoThumbsFolderGivesAnEmptyStripAndNoDatabase) {
    auto v = Open(MakeRun("bare", 2, false));
    EXPECT_EQ(v->thumbnails->rowCount(), 0);
    EXPECT_EQ(v->database(), nullptr);
    EXPECT_TRUE(views_.names.empty());
}

TEST_F(ThumbViewerTest, ColourChangesOnlyTheSelectedItems) {
    auto v = Open(MakeRun("run", 4));
    QItemSelectionModel* sel = v->ImageThumbnailCP1->selectionModel();
    sel->select(v->thumbnails->index(1, 0), QItemSelectionModel::Select);
    sel->select(v->thumbnails->index(3, 0), QItemSelectionModel::Select);
    prompter_->QueueColour(0x0000FF);  // red as 0x00BBGGRR
    v->Command1_Click();
    for (int r = 0; r < 4; ++r) {
        const QBrush b = v->thumbnails->item(r)->background();
        if (r == 1 || r == 3) EXPECT_EQ(b.color(), QColor(255, 0, 0)) << r;
        else EXPECT_EQ(b.style(), Qt::NoBrush) << r;
    }
    // A cancelled colour request changes nothing.
    prompter_->QueueColour(std::nullopt);
    sel->select(v->thumbnails->index(0, 0), QItemSelectionModel::Select);
    v->Command1_Click();
    EXPECT_EQ(v->thumbnails->item(0)->background().style(), Qt::NoBrush);
}

TEST_F(ThumbViewerTest, AnOlderRunsViewerShowsItsOwnPictures) {
    const fs::path older = MakeRun("older", 2);
    const fs::path newer = MakeRun("newer", 5);
    CurrentRunDescription().outputFolder = newer.string();
    CurrentRunDescription().sampleDatabase[0] = (newer / "samples.par").string();
    auto fromOlder = Open(older);
    EXPECT_EQ(fromOlder->thumbnails->rowCount(), 2);
    // Without a run of its own it takes the current one.
    auto plain = std::make_unique<thumbViewer>(views_);
    EXPECT_EQ(plain->thumbnails->rowCount(), 5);
}

// The pictures opened and closed in a folder, as the system reports them.
class Opens {
public:
    explicit Opens(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE) >= 0;
    }
    ~Opens() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Watching() const { return watching_; }
    // Takes what was reported so far.
    void Take() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {  // a file of the folder, not the folder itself
                    if (event->mask & IN_OPEN) ++opened;
                    if (event->mask & IN_CLOSE) ++closed;
                }
                at += sizeof(inotify_event) + event->len;
            }
    }
    int opened = 0, closed = 0;

private:
    int fd_;
    bool watching_ = false;
};

// Once the viewer is gone, or the application has ended with the viewer still open, no picture
// is being read and none is opened after: a thread left reading crashed the program as it
// unloaded.
TEST_F(ThumbViewerTest, NoPictureIsReadOnceTheViewerOrTheApplicationHasEnded) {
    const auto large = [&](const char* name) {
        const fs::path run = MakeRun(name, 2);
        for (int i = 0; i < 40; ++i) {
            QImage picture(1600, 1200, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(9 * i, 180, 200));
            picture.save(QString::fromStdString((run / "thumbs" / ("large_" + std::to_string(i) + ".raw.jpg")).string()), "JPG");
        }
        return run;
    };
    const fs::path closed = large("closed"), ended = large("ended");
    Opens closedOpens(closed / "thumbs"), endedOpens(ended / "thumbs");
    if (!closedOpens.Watching() || !endedOpens.Watching()) GTEST_SKIP() << "the system reports no file opens";

    // Each viewer is closed, or the application ended, while its pictures are being read.
    const auto firstPicture = [](thumbViewer& v) {
        QSignalSpy set(v.thumbnails, &QStandardItemModel::dataChanged);
        return v.decoder()->decoded() > 0 || set.wait(120000);  // only a hang guard
    };
    auto v = Open(closed);
    ASSERT_EQ(v->thumbnails->rowCount(), 42);
    ASSERT_TRUE(firstPicture(*v));
    v.reset();
    closedOpens.Take();
    EXPECT_EQ(closedOpens.opened, closedOpens.closed);
    const int openedWhenClosed = closedOpens.opened;

    v = Open(ended);
    ASSERT_TRUE(firstPicture(*v));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    endedOpens.Take();
    EXPECT_EQ(endedOpens.opened, endedOpens.closed);
    const int openedWhenEnded = endedOpens.opened;
    v.reset();

    closedOpens.Take();
    endedOpens.Take();
    EXPECT_EQ(closedOpens.opened, openedWhenClosed);
    EXPECT_EQ(endedOpens.opened, openedWhenEnded);
}

TEST_F(ThumbViewerTest, OpeningAViewerTakesTheSharedViewAndTheOldOwnerDrawsNoMore) {
    auto first = Open(MakeRun("run", 3));
    EXPECT_TRUE(OwnsPatternView(first.get()));
    const std::int32_t handle = patternViewHandle().handle;
    auto second = Open(MakeRun("run2", 2));
    EXPECT_NE(std::find(views_.destroyed.begin(), views_.destroyed.end(), handle), views_.destroyed.end());
    EXPECT_FALSE(OwnsPatternView(first.get()));
    views_.names.clear();
    first->ShowThumbnailPattern(1);  // it makes its own view again, taking it from the second
    EXPECT_TRUE(OwnsPatternView(first.get()));
    EXPECT_FALSE(OwnsPatternView(second.get()));
}

}  // namespace
