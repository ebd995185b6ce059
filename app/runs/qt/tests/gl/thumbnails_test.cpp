// Thumbnails of a loading pass taken from a real OpenGL view (under xvfb-run).
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/settings.h"
#include "app/runs/load_dataset.h"
#include "app/runs/qt/multi_db.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/tests/load_dataset_fixture.h"
#include "views/zentrovogl.h"

namespace trov::app::test {
namespace {

void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A result file any view of the library can open: the picture, not the kind, is under test.
std::string ScreeFile(const fs::path& folder) {
    const fs::path file = folder / "scree.dat";
    std::ofstream out(file);
    out << "TITLE Scree plot\n";
    for (int k = 1; k <= 8; ++k) out << "X" << k << " 3 4 " << 10.0 / k << "\n";
    return file.string();
}

// The format and size that ImageMagick's identify reads from the file; empty without it.
QString Identify(const std::string& path) {
    const QString program = QStandardPaths::findExecutable("identify");
    if (program.isEmpty()) return {};
    QProcess p;
    p.start(program, {"-format", "%m %wx%h", QString::fromStdString(path)});
    if (!p.waitForFinished(120000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Whether this program wrote to the clipboard after the watch began. Tests run side by side on
// one X display share its clipboard: only one test of this program puts a text there.
class ClipboardWatch {
public:
    ClipboardWatch() {
        QApplication::clipboard()->setText(kText);
        Flush();
        connection_ = QObject::connect(QApplication::clipboard(), &QClipboard::changed, [this](QClipboard::Mode m) {
            if (m == QClipboard::Clipboard && QApplication::clipboard()->ownsClipboard()) ++writes;
        });
    }
    ~ClipboardWatch() { QObject::disconnect(connection_); }
    // The text is still there unless another program took the clipboard meanwhile.
    void ExpectUntouched() {
        Flush();
        EXPECT_EQ(writes, 0);
        QClipboard* c = QApplication::clipboard();
        if (c->ownsClipboard() || QGuiApplication::platformName() == "offscreen") EXPECT_EQ(c->text(), kText);
    }
    int writes = 0;

private:
    static constexpr const char* kText = "kept on the clipboard";
    QMetaObject::Connection connection_;
};

// The real library, with a view that exists today standing in for the pattern view.
class StandInViewLibrary : public PatternViewLibrary {
public:
    explicit StandInViewLibrary(std::string file) : file_(std::move(file)) {}
    void SetInitialParam1(float a, float z, std::int32_t i1, std::int32_t i2, std::int32_t l, std::int32_t s,
                          std::int32_t t) override {
        real().SetInitialParam1(a, z, i1, i2, l, s, t);
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float, float, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t hideToolbar) override {
        std::string list = file_;
        list.append(2, '\0');
        const std::int32_t h = ::CreateScreeWindow(parent, 1, list.c_str(), 0.01f, hideToolbar);
        Flush();
        return h;
    }
    void DestroyOGLWindow(std::int32_t h) override { real().DestroyOGLWindow(h); }
    std::int32_t AddPattern(std::int32_t h, std::int32_t n, std::int32_t g, std::int32_t c, const float* y,
                            std::int32_t pc, const float* pp, float x0, float x1, const char* name,
                            std::int32_t legend) override {
        ++added;
        return real().AddPattern(h, n, g, c, y, pc, pp, x0, x1, name, legend);
    }
    std::int32_t ResizeOGLWindow(std::int32_t h) override { return real().ResizeOGLWindow(h); }
    std::int32_t SaveWindowPicture(std::int32_t h, const char* path, std::int32_t quality) override {
        Flush();
        return real().SaveWindowPicture(h, path, quality);
    }
    QImage WindowPicture(std::int32_t h) override {
        Flush();
        return real().WindowPicture(h);
    }
    int added = 0;

private:
    static PatternViewLibrary& real() { return ResultWindowLibrary(); }
    std::string file_;
};

class ThumbnailsTest : public LoadDatasetFixture {
protected:
    void SetUp() override {
        LoadDatasetFixture::SetUp();
        for (const char* name : {"a.xy", "b.xy", "c.xy"}) XyFile(name, 300);
        run_.sampleCount[0] = 3;
        UseReferences(data_, 3);
        Prefs().ZTcreateThumbnails = 1;
    }
    fs::path Thumb(const char* name) const { return set_ / "thumbs" / (std::string(name) + ".jpg"); }
    // Shows each record of the pass's database in the window's view and has the view's own
    // writer save it into `own`: each must be the pass's thumbnail, byte for byte. Returns the
    // number compared.
    int ExpectTheViewsOwnPictures(multiDB& window, const fs::path& own) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
        int compared = 0;
        for (std::int32_t k = 1; k <= db.count(); ++k) {
            const std::unique_ptr<Pattern> pattern = db.GetPattern(k);
            const std::string name = db.itemName(k);
            if (!pattern) {
                ADD_FAILURE() << name;
                continue;
            }
            window.ShowProgressPattern(*pattern, 1);
            const std::string one = (own / (name + ".jpg")).string();
            EXPECT_EQ(SaveWindowPicture(window.progressPatternWindow(), one.c_str(), 100), 1) << name;
            QFile a(QString::fromStdString(one)), b(QString::fromStdString((set_ / "thumbs" / (name + ".jpg")).string()));
            EXPECT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name;
            EXPECT_TRUE(a.readAll() == b.readAll()) << name;
            ++compared;
        }
        db.CloseArchive();
        return compared;
    }
};

TEST_F(ThumbnailsTest, TheWriterSavesTheViewAsAJpegOfItsSize) {
    QWidget host;
    host.resize(420, 300);
    host.show();
    Flush();
    const std::string list = ScreeFile(Home()) + std::string(2, '\0');
    const OglHandle h = CreateScreeWindow(&host, 1, list.c_str(), 0.01f, 1);
    ASSERT_NE(h, 0);
    Flush();
    const std::string path = (Home() / "view.jpg").string();
    ASSERT_EQ(SaveWindowPicture(h, path.c_str(), 100), 1);
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), host.size());
    const QString identified = Identify(path);
    if (!identified.isEmpty()) EXPECT_EQ(identified, "JPEG 420x300");
    // The picture handed out and encoded on another thread makes the same file.
    const QImage picture = views::WindowPicture(h);
    ASSERT_FALSE(picture.isNull());
    const QString elsewhere = QString::fromStdString((Home() / "elsewhere.jpg").string());
    QThread* encoder = QThread::create([&] { picture.save(elsewhere, nullptr, 100); });
    encoder->start();
    encoder->wait();
    delete encoder;
    QFile a(QString::fromStdString(path)), b(elsewhere);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    // The frame read for the writers makes the same picture, also once the view has changed.
    for (int round = 0; round < 2; ++round) {
        const views::WindowFrame frame = views::WindowPictureFrame(h);
        ASSERT_FALSE(frame.isNull());
        EXPECT_TRUE(frame.Picture() == views::WindowPicture(h)) << round;
        host.resize(360, 280);
        Flush();
    }
    EXPECT_TRUE(views::WindowPictureFrame(h + 1000).isNull());
    EXPECT_TRUE(views::WindowPicture(h + 1000).isNull());
    // No picture without a window or a name.
    EXPECT_EQ(SaveWindowPicture(h + 1000, path.c_str(), 100), 0);
    EXPECT_EQ(SaveWindowPicture(h, "", 100), 0);
    DestroyOGLWindow(h);
    Flush();
}

TEST_F(ThumbnailsTest, ASamplePassWritesOnePictureOfTheViewPerFileTheReferencePassNone) {
    ClipboardWatch clipboard;
    StandInViewLibrary library(ScreeFile(Home()));
    multiDB window(library);
    window.show();
    Flush();
    window.CreateProgressPatternWindow();
    ASSERT_NE(window.progressPatternWindow(), 0);
    RunContext context{window, main_.Link(), clock_, run_, values_};

    ASSERT_EQ(loadDataset(context, 0, false), 0);
    EXPECT_TRUE(fs::is_directory(set_ / "thumbs"));
    EXPECT_TRUE(fs::is_empty(set_ / "thumbs"));
    EXPECT_EQ(library.added, 0);

    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_EQ(library.added, 3);
    const QWidget* graph = window.findChild<QWidget*>("frmNewGraph");
    for (const char* name : {"a.xy", "b.xy", "c.xy"}) {
        const std::string path = Thumb(name).string();
        ASSERT_TRUE(fs::exists(path)) << name;
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), "jpeg") << name;
        EXPECT_EQ(reader.size(), graph->size()) << name;
        const QString identified = Identify(path);
        if (!identified.isEmpty())
            EXPECT_EQ(identified, QString("JPEG %1x%2").arg(graph->width()).arg(graph->height())) << name;
    }
    clipboard.ExpectUntouched();
}

TEST_F(ThumbnailsTest, TheRealPatternViewTakesThePictures) {
    multiDB window;
    window.show();
    Flush();
    window.CreateProgressPatternWindow();
    ASSERT_NE(window.progressPatternWindow(), 0);
    RunContext context{window, main_.Link(), clock_, run_, values_};
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_EQ(run_.sampleCount[0], 3);
    for (const char* name : {"a.xy", "b.xy", "c.xy"}) {
        EXPECT_TRUE(fs::exists(Thumb(name))) << name;
        EXPECT_EQ(QImageReader(QString::fromStdString(Thumb(name).string())).format(), "jpeg") << name;
    }
}

// The pass's pictures, drawn and read for the writers, against the view's own writer taking
// each record's picture one at a time: the same files, on the real instrument files.
TEST_F(ThumbnailsTest, ThePassWritesTheFilesTheViewsOwnWriterWritesOneAtATime) {
    const fs::path real = TROV_REAL_DATA_DIR;
    if (!fs::is_directory(real)) GTEST_SKIP() << "no real data files";
    multiDB window;
    window.show();
    Flush();
    window.CreateProgressPatternWindow();
    ASSERT_NE(window.progressPatternWindow(), 0);
    run_.dataLocation[0] = real.string();
    run_.sampleCount[0] = static_cast<std::int16_t>(std::distance(fs::directory_iterator(real), {}));
    RunContext context{window, main_.Link(), clock_, run_, values_};
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    ASSERT_GE(run_.sampleCount[0], 5);

    EXPECT_EQ(ExpectTheViewsOwnPictures(window, Folder("plain")), run_.sampleCount[0]);
}

// A frame whose reading is under way stays the picture of the pattern it was started with,
// whatever the view does before the frame is taken.
TEST_F(ThumbnailsTest, AFrameReadLaterIsThePictureOfItsOwnPattern) {
    const fs::path real = TROV_REAL_DATA_DIR;
    if (!fs::is_directory(real)) GTEST_SKIP() << "no real data files";
    std::vector<std::unique_ptr<Pattern>> patterns;
    for (const char* name : {"Cu3Au-1.raw", "BT86.raw"}) {
        auto p = std::make_unique<Pattern>();
        ASSERT_EQ(p->LoadFromFile((real / name).string(), "PXRD"), 0) << name;
        patterns.push_back(std::move(p));
    }
    struct Case {
        const char* meanwhile;
        std::function<void(multiDB&)> act;
    };
    const std::vector<Case> cases = {
        {"nothing", [](multiDB&) {}},
        {"the next pattern shown and repainted",
         [&](multiDB& w) {
             w.ShowProgressPattern(*patterns[1], 1);
             Flush();
         }},
        {"the next pattern's frame started", [&](multiDB& w) {
             w.ShowProgressPattern(*patterns[1], 1);
             views::StartWindowPictureFrame(w.progressPatternWindow()).Take();
         }},
        {"the view's own writer", [&](multiDB& w) {
             w.ShowProgressPattern(*patterns[1], 1);
             views::WindowPicture(w.progressPatternWindow());
         }},
        {"the view resized", [&](multiDB& w) {
             auto* area = w.findChild<QWidget*>("sceneArea");
             ASSERT_NE(area, nullptr);
             area->resize(area->width() + 40, area->height() + 30);
             Flush();
             EXPECT_EQ(views::WindowPicture(w.progressPatternWindow()).size(), area->size());
         }},
    };
    for (const Case& c : cases) {
        multiDB window;
        window.show();
        Flush();
        window.CreateProgressPatternWindow();
        const std::int32_t h = window.progressPatternWindow();
        ASSERT_NE(h, 0);
        window.ShowProgressPattern(*patterns[0], 1);
        const QImage expected = views::WindowPicture(h);
        views::PendingWindowFrame pending = views::StartWindowPictureFrame(h);
        ASSERT_FALSE(pending.isNull()) << c.meanwhile;
        c.act(window);
        const views::WindowFrame frame = pending.Take();
        ASSERT_FALSE(frame.isNull()) << c.meanwhile;
        EXPECT_TRUE(frame.Picture() == expected) << c.meanwhile;
        // Taken once.
        EXPECT_TRUE(pending.Take().isNull()) << c.meanwhile;
    }
}

// Passes of one file and of several, whose last picture is still being read when the file loop
// ends: each file gets its own pattern's picture, the file the view's own writer writes.
TEST_F(ThumbnailsTest, EveryFileOfAPassGetsItsOwnPatternsPictureTheLastOneToo) {
    const fs::path real = TROV_REAL_DATA_DIR;
    if (!fs::is_directory(real)) GTEST_SKIP() << "no real data files";
    const std::vector<std::vector<const char*>> passes = {
        {"Cu3Au-1.raw"}, {"BT86.raw", "Cu3Au-2.raw", "format1.raw", "Cu3Au-1.raw"}};
    int pass = 0;
    for (const auto& files : passes) {
        ++pass;
        const fs::path data = Folder("pass" + std::to_string(pass));
        for (const char* name : files) fs::copy_file(real / name, data / name);
        set_ = Folder("out" + std::to_string(pass) + "/PXRD");
        run_.combinationFolder[0] = set_.string();
        run_.dataLocation[0] = data.string();
        run_.sampleDatabase[0] = (set_ / "samples.par").string();
        NewDatabase(run_.sampleDatabase[0]);
        run_.sampleCount[0] = static_cast<std::int16_t>(files.size());
        multiDB window;
        window.show();
        Flush();
        window.CreateProgressPatternWindow();
        ASSERT_NE(window.progressPatternWindow(), 0);
        RunContext context{window, main_.Link(), clock_, run_, values_};
        ASSERT_EQ(loadDataset(context, 0, true), 0);
        ASSERT_EQ(run_.sampleCount[0], static_cast<std::int16_t>(files.size())) << pass;
        SCOPED_TRACE(pass);
        EXPECT_EQ(ExpectTheViewsOwnPictures(window, Folder("own" + std::to_string(pass))),
                  static_cast<int>(files.size()));
    }
}

}  // namespace
}  // namespace trov::app::test
