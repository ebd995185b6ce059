#include "app/runs/qt/multi_db.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/tests/pattern_fixtures.h"
#include "app/runs/load_dataset.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/tests/load_dataset_fixture.h"

namespace trov::app::test {
namespace {

// The library's calls as the window made them.
class RecordingLibrary : public PatternViewLibrary {
public:
    // One AddPattern call. The curve and the name are copied, so a record stays readable after the
    // pattern behind the call is gone; the peak positions are not kept.
    struct Added {
        std::int32_t handle, number, group, points, peaks;
        std::vector<float> intensities;
        float xStart, xEnd;
        std::string name;
        std::int32_t legend;
    };
    void SetInitialParam1(float aspect, float zoom, std::int32_t a, std::int32_t b, std::int32_t labels,
                          std::int32_t swap, std::int32_t tiled) override {
        // The integers are turned into floats so that one vector holds the whole call and a single
        // comparison checks every argument in order.
        params.push_back({aspect, zoom, float(a), float(b), float(labels), float(swap), float(tiled)});
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float shift, float scale, std::int32_t axes, std::int32_t grid,
                                     std::int32_t zoom, std::int32_t flipY, std::int32_t flipX,
                                     std::int32_t hideToolbar) override {
        parents.push_back(parent);
        created.push_back({shift, scale, float(axes), float(grid), float(zoom), float(flipY), float(flipX),
                           float(hideToolbar)});
        // Handles count up from 7, so a reopened view (8) can be told from the first. A test that
        // sets nextHandle to 0 makes every creation fail, since the 0 is returned and never
        // counted up.
        return nextHandle ? nextHandle++ : 0;
    }
    void DestroyOGLWindow(std::int32_t handle) override { destroyed.push_back(handle); }
    std::int32_t AddPattern(std::int32_t handle, std::int32_t number, std::int32_t group, std::int32_t points,
                            const float* y, std::int32_t peaks, const float*, float xStart, float xEnd,
                            const char* name, std::int32_t legend) override {
        added.push_back({handle, number, group, points, peaks, std::vector<float>(y, y + points), xStart, xEnd, name,
                         legend});
        return 0;
    }
    std::int32_t ResizeOGLWindow(std::int32_t handle) override {
        ++resizes[handle];
        return 0;
    }
    std::int32_t SaveWindowPicture(std::int32_t handle, const char* path, std::int32_t quality) override {
        pictures.push_back({handle, path, quality});
        // Leaves a real file at the path, so code that looks for the picture afterwards finds one.
        // The returned 1 means success.
        std::ofstream(path) << "picture";
        return 1;
    }

    std::int32_t nextHandle = 7;
    std::vector<std::vector<float>> params, created;
    std::vector<QWidget*> parents;
    std::vector<std::int32_t> destroyed;
    std::vector<Added> added;
    std::map<std::int32_t, int> resizes;
    struct Picture {
        std::int32_t handle;
        std::string path;
        std::int32_t quality;
    };
    std::vector<Picture> pictures;
};

class MultiDbTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // The layout is reckoned in twips, 1440 to the inch. Fixing the resolution at 96 makes a
        // pixel 15 twips on whatever display the test runs, so 14640 twips are 976 pixels.
        SetScreenDpi(96);
    }
    // Finds a control by its object name; the result is null when the name or the type T does not
    // match.
    template <class T> T* Control(multiDB& w, const char* name) { return w.findChild<T*>(name); }
};

// A four-point pattern from 10 to 40. A null file leaves the file name unset, and withScale false
// leaves the "Scale Factor" item out altogether, which is a different case from an item that holds
// 0.
std::unique_ptr<Pattern> Sample(const char* file, bool withScale, float scale) {
    auto made = std::make_unique<Pattern>();
    Pattern& p = *made;
    if (file) p.fileName(file);
    p.StartAngle(10.0f);
    p.EndAngle(40.0f);
    p.profile(FloatArray({1, 2, 3, 4}));
    if (withScale) p.item("Scale Factor", Variant::R4(scale));
    return made;
}

TEST_F(MultiDbTest, TheProgressViewIsMadeInItsFrameAndShowsOnePatternAtATime) {
    Prefs().IRs = 1;
    RecordingLibrary library;
    multiDB window(library);
    // Before the view exists a pattern is dropped without a call to the library, and saving a
    // picture reports false.
    window.ShowProgressPattern(*Sample("/d/a.raw", false, 0), 1);
    EXPECT_TRUE(library.added.empty());
    EXPECT_FALSE(window.SaveProgressPatternPicture((Home() / "x.jpg").string()));
    // The window itself is never shown in this test, so isVisible would be false either way;
    // isVisibleTo tells whether the frame would appear along with its window.
    EXPECT_FALSE(Control<QFrame>(window, "frmNewGraph")->isVisibleTo(&window));

    window.CreateProgressPatternWindow();
    QFrame* graph = Control<QFrame>(window, "frmNewGraph");
    EXPECT_TRUE(graph->isVisibleTo(&window));
    ASSERT_EQ(library.params.size(), 1u);
    // The aspect is the frame's width over its height plus 0.3: a frame of 300 x 200 would give
    // 1.5 + 0.3 = 1.8.
    EXPECT_FLOAT_EQ(library.params[0][0], float(graph->width()) / float(graph->height()) + 0.3f);
    // The aspect is compared with itself here because the line above has checked it with a
    // tolerance; the other six values must match exactly.
    EXPECT_EQ(library.params[0], (std::vector<float>{library.params[0][0], 0.98f, 0, 0, 1, 0, 0}));
    ASSERT_EQ(library.parents, std::vector<QWidget*>{graph});
    EXPECT_EQ(library.created[0], (std::vector<float>{0, 0.025f, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(window.progressPatternWindow(), 7);

    struct Case { const char* file; bool withScale; float scale; float xEnd; const char* caption; };
    // A scale of 2 halves the range, so 40 becomes 20. A missing scale, 0 and 200 each leave it at
    // 40. Without a file name the caption falls back to the number given to ShowProgressPattern,
    // here 5.
    const Case cases[] = {{"/d/a.raw", false, 0, 40, "a.raw"},
                          {"/d/b.raw", true, 2, 20, "b.raw"},
                          {"/d/c.raw", true, 200, 40, "c.raw"},
                          {"/d/d.raw", true, 0, 40, "d.raw"},
                          {nullptr, false, 0, 40, "5"}};
    for (const Case& c : cases) {
        window.ShowProgressPattern(*Sample(c.file, c.withScale, c.scale), 5);
        const RecordingLibrary::Added& a = library.added.back();
        EXPECT_EQ(a.handle, 7);
        // The view's own number and group stay 1 although the window was given 5, so each pattern
        // is added under the same number.
        EXPECT_EQ(a.number, 1);
        EXPECT_EQ(a.group, 1);
        EXPECT_EQ(a.points, 4);
        EXPECT_EQ(a.peaks, 0);
        EXPECT_EQ(a.intensities, (std::vector<float>{1, 2, 3, 4}));
        // The start moves by the same factor as the end: for the scale of 2 it is 10 * 20 / 40 =
        // 5, and in the other cases it stays 10.
        EXPECT_FLOAT_EQ(a.xStart, 10.0f * c.xEnd / 40.0f) << c.scale;
        EXPECT_FLOAT_EQ(a.xEnd, c.xEnd) << c.scale;
        EXPECT_EQ(a.name, c.caption);
        EXPECT_EQ(a.legend, 0);
    }

    ASSERT_TRUE(window.SaveProgressPatternPicture((Home() / "x.jpg").string()));
    EXPECT_EQ(library.pictures.back().quality, 100);
    // A second opening closes the first view.
    window.CreateProgressPatternWindow();
    // The old handle has to be given back to the library, or the first view would stay open beside
    // the new one.
    EXPECT_EQ(library.destroyed, std::vector<std::int32_t>{7});
    EXPECT_EQ(window.progressPatternWindow(), 8);
}

TEST_F(MultiDbTest, WithoutAViewTheWindowShowsNothingAndTakesNoPicture) {
    RecordingLibrary library;
    // Makes the library refuse the view, so the window is left with handle 0.
    library.nextHandle = 0;
    multiDB window(library);
    window.CreateProgressPatternWindow();
    EXPECT_EQ(window.progressPatternWindow(), 0);
    window.ShowProgressPattern(*Sample("/d/a.raw", false, 0), 1);
    EXPECT_TRUE(library.added.empty());
    EXPECT_FALSE(window.SaveProgressPatternPicture((Home() / "x.jpg").string()));
    EXPECT_TRUE(library.pictures.empty());
}

TEST_F(MultiDbTest, ResizeFollowsTheLayoutOnlyAboveItsThresholds) {
    RecordingLibrary library;
    multiDB window(library);
    window.CreateProgressPatternWindow();
    const RunWindowLayout before = window.Layout();
    const QRect frame = Control<QWidget>(window, "Frame1")->geometry();
    const QRect graph = Control<QWidget>(window, "frmNewGraph")->geometry();
    const QRect log = Control<QWidget>(window, "RichTextBox1")->geometry();
    const QRect bar = Control<QWidget>(window, "pbProgress")->geometry();
    // Neither side is above its threshold at this size, so every control must keep the geometry
    // noted before the call.
    window.Form_Resize(12000, 9000);
    EXPECT_EQ(Control<QWidget>(window, "Frame1")->geometry(), frame);
    EXPECT_EQ(Control<QWidget>(window, "frmNewGraph")->geometry(), graph);
    EXPECT_EQ(Control<QWidget>(window, "RichTextBox1")->geometry(), log);
    EXPECT_EQ(Control<QWidget>(window, "pbProgress")->geometry(), bar);
    EXPECT_EQ(window.Layout().frameWidth, before.frameWidth);

    window.Form_Resize(15000, 12000);
    // The frame is 360 twips narrower than the window: 15000 - 360 = 14640. The graph then gets
    // 14640 - 4560 = 10080 of that width, and in height 12000 - 2020 - 820 = 9160.
    EXPECT_EQ(window.Layout().frameWidth, 14640);
    EXPECT_EQ(window.Layout().graphWidth, 14640 - (4200 + 360));
    EXPECT_EQ(window.Layout().frameHeight, 12000 - (1560 + 460));
    EXPECT_EQ(window.Layout().graphHeight, 12000 - (1560 + 460) - 820);
    EXPECT_EQ(Control<QWidget>(window, "Frame1")->width(), 976);  // 14640 twips at 96 dots per inch
    EXPECT_GT(Control<QWidget>(window, "frmNewGraph")->width(), graph.width());
    // The view follows its host.
    EXPECT_GT(library.resizes[7], 0);

    // A real resize of the widget goes the same way.
    window.resize(800, 600);  // 12000 x 9000 twips
    // The expected width is still that of the 15000 twip call: a size of 12000 x 9000 leaves the
    // layout as it stands and does not shrink it back.
    EXPECT_EQ(window.Layout().frameWidth, 14640);
}

TEST_F(MultiDbTest, TextsProgressAndFileListReachTheControls) {
    RecordingLibrary library;
    multiDB window(library);
    window.SetStatus("Loading data files (Set 1 of 2) from:\r\n/data");
    // The carriage return is dropped on the way to the label, so the text breaks once between the
    // two lines.
    EXPECT_EQ(Control<QLabel>(window, "lblStatus")->text(), "Loading data files (Set 1 of 2) from:\n/data");
    window.SetFileCaption("(3) c.raw");
    EXPECT_EQ(Control<QLabel>(window, "lblFilename")->text(), "(3) c.raw");
    window.AppendLog("Loading data for Powder XRD...\r\n");
    window.AppendLog("a.raw loaded.\r\n");
    // Each appended piece brings its own line end. The window must add none, or blank lines would
    // show up between the entries.
    EXPECT_EQ(Control<QTextEdit>(window, "RichTextBox1")->toPlainText(),
              "Loading data for Powder XRD...\na.raw loaded.\n");
    window.SetProgressRange(0, 4);
    window.SetProgressValue(3);
    EXPECT_EQ(Control<QProgressBar>(window, "pbProgress")->maximum(), 4);
    EXPECT_EQ(Control<QProgressBar>(window, "pbProgress")->value(), 3);
    window.SetProgressValue(9);  // past the maximum: stays full
    // QProgressBar ignores a value outside its range, so the window has to limit 9 to the maximum
    // of 4 itself; passed on as it is, it would leave the bar at 3.
    EXPECT_EQ(Control<QProgressBar>(window, "pbProgress")->value(), 4);

    window.setupFileListColumns();
    window.addFileToList(FolderFile{"b.raw", "/d/b.raw", 0});
    window.addFileToList(FolderFile{"a.raw", "/d/a.raw", 0});
    // Yield comes before the rows are counted, because the list is drawn only once events go
    // through.
    window.Yield();
    QTreeWidget* list = Control<QTreeWidget>(window, "ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), "Directory And File");
    // Rows keep the order in which they were added, b.raw then a.raw, and are not sorted by name.
    // The column shows the bare file name, not the path.
    EXPECT_EQ(list->topLevelItem(1)->text(1), "a.raw");
}

using MultiDbPassTest = LoadDatasetFixture;

TEST_F(MultiDbPassTest, ALoadingPassShowsItsPatternsAndTakesThumbnails) {
    for (const char* name : {"a.xy", "b.xy", "c.xy"}) XyFile(name, 200);
    run_.sampleCount[0] = 3;
    Prefs().ZTcreateThumbnails = 1;
    RecordingLibrary library;
    multiDB window(library);
    window.CreateProgressPatternWindow();
    RunContext context{window, main_.Link(), clock_, run_, values_};
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    ASSERT_EQ(library.added.size(), 3u);
    // The third pattern added is the third file, so the pass hands the patterns over in the order
    // of the names.
    EXPECT_EQ(library.added[2].name, "c.xy");
    ASSERT_EQ(library.pictures.size(), 3u);
    // The extension is put after the whole file name, a.xy becoming a.xy.jpg, so files that differ
    // only in their own extension get separate thumbnails.
    EXPECT_EQ(library.pictures[0].path, (set_ / "thumbs" / "a.xy.jpg").string());
    // The caption and the bar keep the state of the last file once the pass is over: number 3, and
    // a progress value of 3.
    EXPECT_EQ(window.findChild<QLabel*>("lblFilename")->text(), "(3) c.xy");
    EXPECT_EQ(window.findChild<QProgressBar*>("pbProgress")->value(), 3);
    // The list is drawn once events go through.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChild<QTreeWidget*>("ListView1")->topLevelItemCount(), 3);
    EXPECT_TRUE(window.findChild<QTextEdit*>("RichTextBox1")->toPlainText().contains("c.xy loaded."));
}

}  // namespace
}  // namespace trov::app::test
