// The results window's sample panel offscreen over a recording stand-in of the view library:
// selections from a view and from the thumbnail strip, the overlay's curves, the panel's
// texts, the group listing and export, the grid's bands, the strip's captions and colours
// and the thumbnail viewer command.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/core/cluster_colours.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/multi_display2.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/results/thumb_viewer.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// What the window asked of the views, and what the views answer.
class RecordingViews : public ResultViewCalls {
public:
    // One AddPattern call as the window made it. The points are copied in, so a test can still
    // read them after the window has let its own buffer go.
    struct Curve {
        std::int32_t number, colour;
        std::vector<float> points;
        float xStart, xEnd;
        std::string label;
        bool key;
    };
    void SetInitialParam1(float aspect) override { aspects.push_back(aspect); }
    // Emptying the curve list here makes curves describe the newest view alone. Handles count up
    // from 501, so a test that finds lastView unchanged knows that no new overlay was made.
    std::int32_t CreatePatternWindow(QWidget*, float step, bool, bool, bool) override {
        curves.clear();
        offsetSteps.push_back(step);
        return ++lastView;
    }
    // A curve sent to any handle but the newest is dropped, so a window that draws into an old
    // view shows up as a missing curve in Numbers().
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t colour, const std::vector<float>& points,
                    float xStart, float xEnd, const std::string& label, bool showKey) override {
        if (view == lastView) curves.push_back({number, colour, points, xStart, xEnd, label, showKey});
    }
    void Destroy(std::int32_t view) override { destroyed.push_back(view); }
    void Resize(std::int32_t) override { ++resized; }
    // Turns the sparse map into a list of n flags as the window expects it: items count from 1 and
    // the list from 0. With n = 8, {3: 1, 7: 1} gives 0 0 1 0 0 0 1 0. Items outside 1 to n are
    // left out, and unlisted ones stay 0. The call is counted so that a test can prove the window
    // did not ask.
    std::vector<std::int32_t> Selections(std::int32_t, std::size_t n) override {
        std::vector<std::int32_t> out(n, 0);
        for (const auto& [item, flag] : selection)
            if (item >= 1 && static_cast<std::size_t>(item) <= n) out[static_cast<std::size_t>(item) - 1] = flag;
        ++selectionAsks;
        return out;
    }
    // Answers the same groups for whatever view and count are asked for, and hands the cut level
    // back through the reference.
    GroupLists Groups(std::int32_t, std::size_t, float& level) override {
        level = groupLevel;
        return groups;
    }
    // The record numbers in drawing order. The order is kept and repeats are not merged, so a
    // comparison also catches a curve drawn twice.
    std::vector<std::int32_t> Numbers() const {
        std::vector<std::int32_t> out;
        for (const Curve& c : curves) out.push_back(c.number);
        return out;
    }

    std::int32_t lastView = 500;
    std::vector<Curve> curves;  // of the view made last
    std::vector<float> aspects, offsetSteps;
    std::vector<std::int32_t> destroyed;
    int resized = 0, selectionAsks = 0;
    // Keyed by item number from 1. The value is the view's flag and not just a yes or no, because
    // the window treats 2 differently from 1.
    std::map<std::int32_t, std::int32_t> selection;
    GroupLists groups;
    float groupLevel = 0.25f;
};

// Opens a results window on a small run whose overlay calls go to views_. The test framework
// builds a new fixture object for each test, so recorded curves and queued selections do not carry
// over from one test to the next.
class PanelTest : public ResultsWindowTestBase {
protected:
    // Builds a run of one data set, writes its correlation matrix, lets the test alter the folder
    // and then opens the window on it. The folder is the same "panel" below Root() for each test,
    // which is why tests can name files there without asking the window.
    multiDisplay2* Open(int samples = 8, const std::function<void(const fs::path&)>& prepare = {}) {
        const fs::path folder = Root() / "panel";
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        std::string matrix;
        for (int r = 1; r <= samples; ++r)
            for (int c = 1; c <= samples; ++c) {
                char cell[32];
                // The diagonal is 1 and cell (r, c) is 0.1r + 0.01c, so the value tells its place:
                // (3, 7) is 0.3700 while (7, 3) is 0.7300. The matrix is unsymmetric on purpose of
                // that, and a swap of row and column changes the text a test sees.
                std::snprintf(cell, sizeof cell, "%.4f%s", r == c ? 1.0 : 0.1 * r + 0.01 * c, c < samples ? " " : "\r\n");
                matrix += cell;
            }
        fixture::WriteText(folder / "correlations.txt", matrix);
        // Runs after the standard files are written and before the window exists, so what it adds
        // or overwrites is what the window reads when it loads the data set.
        if (prepare) prepare(folder);
        auto* w = new multiDisplay2(MakeResultsRun(f.description, true));
        // The recorder has to be in place before setDataSources, since loading a data set may
        // already draw, and those calls must reach views_ as well.
        w->viewCalls = &views_;
        bool switchOnly = false, reserved = false;
        w->setDataSources(0, 1, switchOnly, reserved);
        MDIMain::Instance().ShowChild(w);
        return w;
    }
    // The name is the label's object name, looked up below frmPatInfo. findChild gives null when
    // no label of that name is there.
    QLabel* Label(multiDisplay2* w, const char* name) { return w->frmPatInfo->findChild<QLabel*>(name); }
    RecordingViews views_;
};

TEST_F(PanelTest, TwoPatternsOfAViewOverlaidWithThePairCaption) {
    multiDisplay2* w = Open();
    // Any handle other than 0 makes the tree view count as open. The recorder ignores the value,
    // so 77 has no meaning beyond that.
    w->mTreeWindow = 77;
    views_.selection = {{3, 1}, {7, 1}};
    // The first argument is the item that was picked and the second tells which view it came from.
    // Item 5 is not in the selection, and the overlay must follow the view's list of 3 and 7
    // instead.
    w->Deal_Selections(5, 2);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{3, 7}));
    EXPECT_EQ(views_.curves[0].colour, 1);
    EXPECT_EQ(views_.curves[1].colour, 5);
    // The rank is the grid's own text for the pair, taken with the lower number as the row: 0.1 *
    // 3 + 0.01 * 7 = 0.37, shown with three decimals as 0.370. Asking for (7, 3) would give 0.730.
    EXPECT_EQ(w->frmPatInfo->title().toStdString(), "Selected Samples (3, 7 - PXRD Rank: " + w->gridModel->CellText(3, 7) + "):");
    EXPECT_EQ(w->gridModel->CellText(3, 7), "0.370");
    EXPECT_GE(views_.resized, 1);
    EXPECT_EQ(w->frmNewGraph->x(), LayoutPixels(*w, 120));
    // Nine entries for eight samples: entry 0 is unused, so a record number is its own index.
    EXPECT_EQ(w->mPatternSelected, (std::vector<std::int16_t>{0, 0, 0, 1, 0, 0, 0, 1, 0}));

    // Three: all drawn, the caption without a pair.
    views_.selection = {{1, 1}, {3, 1}, {7, 1}};
    w->Deal_Selections(1, 2);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{1, 3, 7}));
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Samples:");

    // An entry of 2 counts as selected but is not drawn.
    views_.selection = {{2, 1}, {6, 2}};
    w->Deal_Selections(2, 2);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{2}));
    // The flag array says whether a sample is selected, not how: the view's 2 is stored as 1.
    // Whoever reads mPatternSelected can no longer tell a drawn sample from one that was left out
    // of the overlay.
    EXPECT_EQ(w->mPatternSelected[6], 1);

    // One: the panel and a fresh view show it, whatever was picked.
    views_.selection = {{4, 1}};
    w->Deal_Selections(6, 2);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample: (4)");
    // With a single selected sample the current record follows the view's list (4) and not the
    // picked item (6).
    EXPECT_EQ(w->mCurrentRecord, 4);
}

TEST_F(PanelTest, AClosedViewOrAMatrixSetChangesNoDisplay) {
    multiDisplay2* w = Open();
    views_.selection = {{3, 1}, {7, 1}};
    // Copies of the state before the calls. The recorder already holds a selection of 3 and 7, so
    // if the window asked after all, the flags would change and the comparison would fail.
    const auto flags = w->mPatternSelected;
    const std::int32_t view = views_.lastView;
    // A handle of 0 stands for a closed view. The window has to give up before it asks for
    // selections, hence a count of 0 and untouched flags.
    w->mTreeWindow = 0;
    w->Deal_Selections(3, 2);
    EXPECT_EQ(views_.selectionAsks, 0);
    EXPECT_EQ(w->mPatternSelected, flags);
    w->Deal_Selections(3, 9);  // no such view
    EXPECT_EQ(views_.selectionAsks, 0);
    w->mTreeWindow = 77;
    // A matrix set still takes over the selection into its flags but makes no overlay, so the
    // flags are expected to change while lastView stays the same.
    w->DataSource = w->mZTMode = "MATRIX";
    w->Deal_Selections(3, 2);
    EXPECT_EQ(views_.lastView, view);  // no new overlay
    EXPECT_EQ(w->mPatternSelected[3], 1);
    EXPECT_EQ(w->mPatternSelected[7], 1);
    // Nothing selected: every flag 0, the display as it was.
    w->DataSource = w->mZTMode = "AUTO";
    // Flags 3 and 7 are still 1 from the step before. An empty selection must write them back to
    // 0, so the count of ones below proves a real clearing and not just an early return.
    views_.selection.clear();
    w->Deal_Selections(3, 2);
    EXPECT_EQ(views_.lastView, view);
    EXPECT_EQ(std::count(w->mPatternSelected.begin(), w->mPatternSelected.end(), 1), 0);
}

TEST_F(PanelTest, ThePanelsTextsAndTheCurvesOwnScale) {
    multiDisplay2* w = Open(8, [](const fs::path& folder) {
        DataArchive db;
        // A failed ASSERT inside the lambda leaves the lambda alone; Open then carries on and the
        // window loads the record as the run fixture wrote it.
        ASSERT_EQ(db.OpenFile((folder / "PXRD_samples.par").string(), true), 0);
        auto p = db.GetPattern(2);
        // The angles set here as 5 and 40 are expected back doubled: the label reads 10.00 to
        // 80.00 degrees, and the curve of this pattern starts at 10 and ends at 80.
        p->StartAngle(5);
        p->EndAngle(40);
        p->item("Scale Factor", Variant::R4(0.5f));
        p->item("maxIntensity", Variant::R8(812.25));
        p->item("avgIntensity", Variant::R8(40.0));
        p->item("crystalline", Variant::I2(0));
        p->item("nearestKnownPhase", Variant::I2(-1));
        p->item("Comment", Variant::Str(BStr("measured twice")));
        // The edits above are made on the pattern object. UpdatePattern puts them back into the
        // archive under the record's own name, which has to be unchanged for record 2 to be
        // replaced.
        ASSERT_EQ(db.UpdatePattern(*p, db.itemName(2)), 0);
        db.Flush();
    });
    // Both switches change what is drawn. With them off a curve is the stored profile times its
    // pattern's maxIntensity, which is what the point comparisons further down count on.
    w->Menu("mnuShowNormalised")->setChecked(false);
    w->Menu("mnuShowProcessed")->setChecked(false);
    w->UpdatePatternInformation(2, 0);
    EXPECT_EQ(Label(w, "lblAngleRange")->text(), QString::fromUtf8("10.00\xC2\xB0 - 80.00\xC2\xB0"));
    // 812.25 lies exactly between two one-decimal values and can be held exactly in binary, so the
    // tie goes to the even digit: 812.2 and not 812.3.
    EXPECT_EQ(Label(w, "lblMax")->text(), "812.2");
    EXPECT_EQ(Label(w, "lblMean")->text(), "40.0");
    EXPECT_FALSE(Label(w, "lblNonCryst")->isHidden());
    EXPECT_EQ(Label(w, "lblMostSimilar")->text(), "None");
    EXPECT_EQ(w->textPatComments->toPlainText(), "measured twice");
    // The label starts with the number of points, followed by a space and more text. Just the part
    // before the first space is compared with the length of the current pattern's profile.
    const std::string raw = Label(w, "lblRawPoints")->text().toStdString();
    EXPECT_EQ(raw.substr(0, raw.find(' ')), std::to_string(w->mCurrentPattern->profile().deref().array()->count()));
    // Pattern 1 has no counts: the labels hide, and its curve is drawn unscaled.
    w->UpdatePatternInformation(1, 0);
    EXPECT_TRUE(Label(w, "lblMax")->isHidden());
    EXPECT_TRUE(Label(w, "lblNonCryst")->isHidden());
    EXPECT_EQ(Label(w, "lblMostSimilar")->text(), "None");
    EXPECT_FALSE(w->Menu("mnuEditNearPhase")->isEnabled());
    // FillGraph starts a new view with pattern 1, and AddSelectedPattern draws pattern 2 into that
    // same view. The panel still shows pattern 1, so a scale taken from the panel would leave
    // curve 2 unscaled.
    w->FillGraph(1, 0, -1);
    w->AddSelectedPattern(2);
    ASSERT_EQ(views_.curves.size(), 2u);
    const auto p1 = w->mSampleDB->GetPattern(1);
    const auto p2 = w->mSampleDB->GetPattern(2);
    const Variant profile1 = p1->profile(), profile2 = p2->profile();  // kept while their points are read
    const float* y1 = profile1.deref().array()->data<float>();
    const float* y2 = profile2.deref().array()->data<float>();
    // Each curve by its own pattern's counts, not by the panel's (which shows pattern 1).
    EXPECT_FLOAT_EQ(views_.curves[0].points[10], y1[10]);
    EXPECT_FLOAT_EQ(views_.curves[1].points[10], y2[10] * 812.25f);
    EXPECT_FLOAT_EQ(views_.curves[1].xStart, 10.0f);
    EXPECT_FLOAT_EQ(views_.curves[1].xEnd, 80.0f);
    // Offsets on the x axis: 1.5 and 3.0.
    w->Menu("mnuOffsetX")->setChecked(true);
    // Both offsets are switched on before FillGraph because the view receives its step when it is
    // created; offsetSteps then ends with 0.5.
    w->Menu("mnuOffsetY")->setChecked(true);
    w->FillGraph(1, 0, -1);
    w->AddSelectedPattern(3);
    EXPECT_FLOAT_EQ(views_.offsetSteps.back(), 0.5f);
    EXPECT_FLOAT_EQ(views_.curves[0].xStart, p1->StartAngle() + 1.5f);
    // The shift goes by the place in the overlay and not by the record number: pattern 3 is the
    // second curve and moves by 2 * 1.5 = 3.0.
    EXPECT_FLOAT_EQ(views_.curves[1].xStart, w->mSampleDB->GetPattern(3)->StartAngle() + 3.0f);
}

// "Show Pattern Key on Graph" reaches every curve added after the click; the curves already
// drawn keep theirs.
TEST_F(PanelTest, ThePatternKeySwitchReachesTheCurvesAddedAfterIt) {
    multiDisplay2* w = Open(8);
    QAction* key = w->Menu("mnuShowPatternKey");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text(), "Show Pattern Key on Graph");
    EXPECT_FALSE(key->isChecked());
    w->FillGraph(1, 0, -1);
    ASSERT_EQ(views_.curves.size(), 1u);
    EXPECT_FALSE(views_.curves[0].key);
    // trigger() on a checkable action flips it and emits its signals as a click does, so this also
    // runs whatever the window attached to the command.
    key->trigger();
    EXPECT_TRUE(key->isChecked());
    ASSERT_EQ(views_.curves.size(), 1u);  // nothing is drawn again
    w->AddSelectedPattern(2);
    ASSERT_EQ(views_.curves.size(), 2u);
    EXPECT_FALSE(views_.curves[0].key);
    EXPECT_TRUE(views_.curves[1].key);
    // A new overlay view takes the switch as it stands.
    w->FillGraph(3, 0, -1);
    // Creating the view emptied the recorder, so curve 0 is now pattern 3 and no longer the
    // pattern 1 that was drawn without a key.
    ASSERT_EQ(views_.curves.size(), 1u);
    EXPECT_TRUE(views_.curves[0].key);
    key->trigger();
    w->AddSelectedPattern(4);
    ASSERT_EQ(views_.curves.size(), 2u);
    EXPECT_FALSE(views_.curves[1].key);
}

TEST_F(PanelTest, ASamplePictureBesideTheDataIsFound) {
    multiDisplay2* w = Open(8);
    // The trailing slash is needed: the picture's path is made by putting the file name straight
    // behind this folder text.
    w->fileloc_data = (Root() / "pictures").string() + "/";
    fs::create_directories(Root() / "pictures");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The picture is looked up under the sample's name with the extension replaced, so
    // sample_3.raw is matched by sample_3.jpg.
    ASSERT_TRUE(picture.save(QString::fromStdString((Root() / "pictures" / "sample_3.jpg").string())));
    w->mnuShowSampleImages->setChecked(true);
    // The graph's width when no picture is shown: the panel's width less 4500 layout units in
    // pixels. The check after sample 4 expects exactly this width again, so the space given to the
    // picture must be returned in full.
    const int before = w->frmPatInfo->width() - LayoutPixels(*w, 4500);
    w->FillGraph(3, 0, 0);
    EXPECT_EQ(w->mSampleImagePath, w->fileloc_data + "sample_3.jpg");
    EXPECT_FALSE(w->imageview->isHidden());
    EXPECT_LT(w->frmNewGraph->width(), before);
    // Sample 4 has no picture file. The view must be hidden again instead of keeping the picture
    // of sample 3.
    w->FillGraph(4, 0, 0);
    EXPECT_TRUE(w->imageview->isHidden());
    EXPECT_EQ(w->frmNewGraph->width(), before);
}

TEST_F(PanelTest, GroupsListedLoggedAndExported) {
    multiDisplay2* w = Open(8);
    // As on the Dendrograms tab: its view is open and both commands are enabled.
    w->mTreeWindow = 77;
    // Thirty groups of one sample each, with g % 8 + 1 keeping the numbers within 1 to 8: group 1
    // holds sample 2, group 7 sample 8, group 8 sample 1. Samples may repeat here; what matters is
    // a listing of 1024 characters or more.
    for (int g = 1; g <= 30; ++g) views_.groups.push_back({static_cast<std::int32_t>(g % 8 + 1)});
    // Answers are queued before the command runs, because the message is asked for while trigger()
    // is still executing.
    prompter_->QueueMessage(MsgAnswer::OK);
    // QAction::trigger does nothing while the action is disabled, so without these two lines the
    // commands would not run at all.
    w->Menu("mnuListClusters")->setEnabled(true);
    w->Menu("mnuExportClusters")->setEnabled(true);
    w->Menu("mnuListClusters")->trigger();
    EXPECT_EQ(w->mNumberOfClusters, 30);
    EXPECT_NE(w->mGroupListing.find("Group D1:\r\n"), std::string::npos);
    EXPECT_NE(w->mGroupListing.find("Sample #    2:\tsample_2.raw. \r\n"), std::string::npos);
    ASSERT_GE(w->mGroupListing.size(), 1024u);
    EXPECT_EQ(prompter_->messages().back(), "List of sample groups has been added to the logfile.");
    std::ifstream log(Root() / "panel" / "TROVlog.txt", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The complete listing has to be in the log, converted to the log's line ends first. The size
    // check above makes sure that a listing cut at 1024 characters would be noticed.
    EXPECT_NE(logged.find(WithLogLineEnds(w->mGroupListing)), std::string::npos);

    // Group numbers in the export are places in this list counted from 1: samples 1 and 2 get 1
    // and sample 8 gets 2. Samples in no group are left out of the file.
    views_.groups = {{1, 2}, {8}};
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(Root() / "grid.dat").string()};
    prompter_->QueueFile(chosen);
    w->Menu("mnuExportClusters")->trigger();
    std::ifstream grid(Root() / "grid.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(grid)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "sample_1.raw\t1\r\nsample_2.raw\t1\r\nsample_8.raw\t2\r\n");
    EXPECT_EQ(w->mNumberOfClusters, 30);  // the export leaves the count
    // Without a dendrogram view the export is refused.
    w->mTreeWindow = 0;
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuExportClusters")->trigger();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, this option is only available when the dendrogram tab is selected.");
}

TEST_F(PanelTest, TheGridsTitlesAndBands) {
    multiDisplay2* w = Open(8);
    // The hidden last column does not add a row: eight samples give eight rows and, as another
    // test checks, nine columns.
    ASSERT_EQ(w->gridModel->rowCount(), 8);
    EXPECT_EQ(w->gridModel->headerData(0, Qt::Horizontal).toString(), "sample_1.raw");
    EXPECT_EQ(w->gridModel->headerData(7, Qt::Vertical).toString(), "sample_8.raw");
    // Cell (8, 0) is 0.8 + 0.01 = 0.81: band 5; cell (5, 0) 0.51: band 3.
    auto colour = [&](int r, int c) { return w->gridModel->index(r, c).data(Qt::BackgroundRole).value<QColor>(); };
    // The preference packs a colour with red in the lowest byte, then green, then blue. 0x00FF8000
    // is taken apart into red 0x00, green 0x80 and blue 0xFF; QColor's own packed form has red and
    // blue the other way round.
    const std::uint32_t five = static_cast<std::uint32_t>(Prefs().MTcolouHighlightColour5);
    EXPECT_EQ(colour(7, 0), QColor(five & 0xFF, (five >> 8) & 0xFF, (five >> 16) & 0xFF));
    const std::uint32_t three = static_cast<std::uint32_t>(Prefs().MTcolouHighlightColour3);
    EXPECT_EQ(colour(4, 0), QColor(three & 0xFF, (three >> 8) & 0xFF, (three >> 16) & 0xFF));
    // At the highlight limit the grid is not coloured.
    Prefs().MatrixHighlightMax = 8;
    // Eight patterns against a limit of 8: colouring already stops when the count equals the
    // limit.
    w->FillResultsGrid();
    EXPECT_FALSE(w->gridModel->index(7, 0).data(Qt::BackgroundRole).isValid());
    // The preferences are shared by the whole process, so the changed limit has to be put back or
    // the grids of later tests would go uncoloured.
    Prefs().MatrixHighlightMax = 500;
}

TEST_F(PanelTest, TheStripsPicturesSelectAndColourByRecord) {
    multiDisplay2* w = Open(8, [](const fs::path& folder) {
        fs::create_directories(folder / "thumbs");
        QImage picture(24, 24, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Written out of order on purpose: the strip is expected sorted by name. A01 matches no
        // sample name, so it tests a picture that belongs to no record.
        for (const char* name : {"sample_2.raw.jpg", "sample_5.raw.jpg", "sample_1.raw.jpg", "A01.jpg"})
            picture.save(QString::fromStdString((folder / "thumbs" / name).string()), "JPG");
        // A bitmap for a sample that has no JPG. The expected captions have no sample_3, so files
        // of this type must be passed over.
        picture.save(QString::fromStdString((folder / "thumbs" / "sample_3.raw.bmp").string()), "BMP");
        // The dendrogram's groups by record: 1 -> 1, 2 -> 2, 5 -> 3.
        fixture::WriteText(folder / "colour_index.dat", "1\r\n2\r\n1\r\n1\r\n3\r\n1\r\n1\r\n1\r\n");
    });
    std::vector<std::string> captions;
    for (int k = 0; k < w->thumbnailModel->rowCount(); ++k)
        captions.push_back(w->thumbnailModel->item(k)->text().toStdString());
    // A caption is the file name without its last extension, so sample_1.raw.jpg becomes
    // sample_1.raw, which is also the sample's name and links the picture to its record.
    EXPECT_EQ(captions, (std::vector<std::string>{"A01", "sample_1.raw", "sample_2.raw", "sample_5.raw"}));
    // The pseudo pie made from the dendrogram rewrites the colour list; read what it holds now.
    const fs::path colours = Root() / "panel" / "colour_index.dat";
    // Starts at 1 because item 0 is A01. The strip's places and the record numbers differ: items
    // 1, 2 and 3 are records 1, 2 and 5, and the colour has to be looked up by record.
    for (int k = 1; k < w->thumbnailModel->rowCount(); ++k) {
        const std::int32_t record = k == 1 ? 1 : k == 2 ? 2 : 5;
        const std::int32_t c = ReadNumberFile(static_cast<std::int16_t>(record), colours);
        const QBrush brush = w->thumbnailModel->item(k)->background();
        // -1 means that the file gave no colour for the record, so there is nothing to compare.
        // Otherwise the value is unpacked with red in the lowest byte, as for the grid.
        if (c == -1) continue;
        EXPECT_EQ(brush.color(), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << k;
    }

    // Pictures 2 and 5 (items 2 and 3 of the strip) draw two curves.
    w->SelectViewTab(5);
    QItemSelectionModel* selection = w->ImageThumbnailCP1->selectionModel();
    // The Select flag adds to what is already chosen, so the two calls build up a selection of two
    // pictures, and the window is notified after each one.
    selection->select(w->thumbnailModel->index(2, 0), QItemSelectionModel::Select);
    selection->select(w->thumbnailModel->index(3, 0), QItemSelectionModel::Select);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(w->mPatternSelected[2], 1);
    EXPECT_EQ(w->mPatternSelected[5], 1);
    EXPECT_EQ(std::count(w->mPatternSelected.begin(), w->mPatternSelected.end(), 1), 2);
    // One picture: the panel shows its record.
    selection->clearSelection();
    // Adding to the old selection would have drawn three curves, which is why it is cleared first.
    // The result is a single curve and the panel on record 1.
    selection->select(w->thumbnailModel->index(1, 0), QItemSelectionModel::Select);
    EXPECT_EQ(views_.Numbers(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(w->mCurrentRecord, 1);
    // Not a check: when the variable names a file, the window is saved there as a picture to look
    // at. Events are processed first so that the new size is laid out before the grab.
    if (const char* shot = std::getenv("TROV_PANEL_SHOT")) {
        w->resize(1200, 860);
        QApplication::processEvents();
        w->grab().save(shot);
    }
}

TEST_F(PanelTest, MenuCommandsForThumbnailsAndSampleImages) {
    multiDisplay2* w = Open(6);
    // The counter runs on through the whole process, so the test compares the difference and not
    // the value. Two clicks must give two viewers; an open one is not reused.
    const int opened = ThumbViewersOpened();
    w->Menu("mnuShowThumbs")->trigger();
    w->Menu("mnuShowThumbs")->trigger();
    EXPECT_EQ(ThumbViewersOpened(), opened + 2);
    // The starting state is read instead of assumed, and two clicks must lead back to it.
    // isVisible is also false while a parent is hidden, so the comparison relies on Open having
    // shown the window.
    const bool checked = w->mnuShowSampleImages->isChecked();
    const bool visible = w->cmdViewImage->isVisible();
    w->mnuShowSampleImages->trigger();
    EXPECT_NE(w->mnuShowSampleImages->isChecked(), checked);
    EXPECT_NE(w->cmdViewImage->isVisible(), visible);
    w->mnuShowSampleImages->trigger();
    EXPECT_EQ(w->mnuShowSampleImages->isChecked(), checked);
    EXPECT_EQ(w->cmdViewImage->isVisible(), visible);
    // The viewers are top-level windows, so they are found by object name and closed here to keep
    // them from staying open during the tests that follow.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "thumbViewer") top->close();
}

TEST_F(PanelTest, TheSixDSettingListsEndWithTheDendrogramColours) {
    multiDisplay2* w = Open(6);
    // The value is the index of the last field and not a count: 0 stands for one field and -1 for
    // none. Without sample fields the lists hold just their fixed entries, none in list 0 and two
    // in list 1.
    SampleInfoFieldCount() = -1;
    w->Fill6DSettingLists();
    EXPECT_EQ(w->cmbSetting[0]->count(), 0);
    ASSERT_EQ(w->cmbSetting[1]->count(), 2);
    EXPECT_EQ(w->cmbSetting[1]->itemText(1), "Dendrogram Colours");
}

TEST_F(PanelTest, TheGridsHiddenLastColumnAndItsWidths) {
    multiDisplay2* w = Open(8);
    // Filled again after the window's first sizing, which shares the grid's width out.
    w->FillResultsGrid();
    const int n = 8;
    // n pattern columns and one last column of width 0 that holds nothing and keeps its colour.
    ASSERT_EQ(w->gridModel->columnCount(), n + 1);
    EXPECT_TRUE(w->grdResults->isColumnHidden(n));
    EXPECT_EQ(w->grdResults->columnWidth(n), 0);
    EXPECT_FALSE(w->gridModel->index(0, n).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(w->gridModel->index(0, n).data(Qt::BackgroundRole).isValid());
    // CellText counts from 1 while the model's index() counts from 0, so column n + 1 here is the
    // same hidden column as index n above.
    EXPECT_EQ(w->gridModel->CellText(1, n + 1), "");
    // Every row is in: the name column and the pattern columns take 1300 twips of the layout.
    const int column = LayoutPixels(*w, 1300);
    EXPECT_EQ(w->grdResults->verticalHeader()->width(), column);
    // setDataSources and the first showing may have sized the columns differently, which is why
    // the widths are read after the second fill and each one is compared.
    for (int c = 0; c < n; ++c) EXPECT_EQ(w->grdResults->columnWidth(c), column) << c;
    if (const char* shot = std::getenv("TROV_GRID_SHOT")) {
        w->resize(1200, 860);
        w->SelectViewTab(8);
        QApplication::processEvents();
        w->grab().save(shot);
    }
}

TEST_F(PanelTest, AMatrixTooLargeToHoldKeepsTheTitlesAndWarns) {
    multiDisplay2* w = Open(8);
    // Eight patterns need 64 cells.
    w->mGridCellLimit = 63;
    // The limit of 63 is one short of what is needed, so the fill is expected to ask for one
    // message; its answer has to be waiting.
    prompter_->QueueMessage(MsgAnswer::OK);
    w->FillResultsGrid();
    EXPECT_EQ(prompter_->messages().back(),
              "Warning: Due to memory limitations, unable to display the entire numerical results matrix.");
    EXPECT_FALSE(w->grdResults->isHidden());
    // The grid stays visible with its titles but without rows: the nine columns are the eight
    // patterns and the hidden last one.
    EXPECT_EQ(w->gridModel->rowCount(), 0);
    ASSERT_EQ(w->gridModel->columnCount(), 9);
    EXPECT_EQ(w->gridModel->headerData(0, Qt::Horizontal).toString(), "sample_1.raw");
    EXPECT_TRUE(w->grdResults->isColumnHidden(8));
    // No row came in: every column keeps the grid's width shared out by the eight patterns.
    const int shared = LayoutPixels(*w, static_cast<int>(std::nearbyint(w->layout.grdResults.width / 8.0)));
    // The share is rounded in layout units first and turned into pixels afterwards. Doing it in
    // the other order can differ by a pixel and fail these comparisons.
    EXPECT_EQ(w->grdResults->verticalHeader()->width(), shared);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(w->grdResults->columnWidth(c), shared) << c;

    // With room again the grid is whole.
    w->mGridCellLimit = 64;
    // 8 * 8 = 64 cells against a limit of 64: reaching the limit is allowed, exceeding it is not.
    w->FillResultsGrid();
    EXPECT_EQ(w->gridModel->rowCount(), 8);
}

TEST_F(PanelTest, AMissingMatrixFileIsError53) {
    multiDisplay2* w = Open(8);
    // A matrix data set reads its count from the matrix file.
    w->mZTMode = "MATRIX";
    const fs::path matrix = Root() / "panel" / "correlations.txt";
    fs::rename(matrix, Root() / "panel" / "kept.txt");
    // The count before the call is kept so that the check can demand exactly one new message; a
    // second one from a later step would fail.
    const std::size_t messages = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->FillResultsGrid();
    ASSERT_EQ(prompter_->messages().size(), messages + 1);
    EXPECT_EQ(prompter_->messages().back(), "Error 53\nFile not found: " + matrix.string());
    EXPECT_FALSE(w->grdResults->isHidden());
    // Back again: the file's eight rows, named by the labels file.
    fs::rename(Root() / "panel" / "kept.txt", matrix);
    w->FillResultsGrid();
    EXPECT_EQ(w->mNumPatterns, 8);
    EXPECT_EQ(w->gridModel->rowCount(), 8);
    EXPECT_EQ(w->gridModel->columnCount(), 9);
    ASSERT_EQ(w->mPatternLabels.size(), 8u);
    // A row without a label falls back on its number, so row 8 (index 7) reads "8" when the labels
    // file left it empty.
    EXPECT_EQ(w->gridModel->headerData(7, Qt::Vertical).toString().toStdString(),
              w->mPatternLabels[7].empty() ? "8" : w->mPatternLabels[7]);
}

TEST_F(PanelTest, AShortOrMissingMatrixIsAnErrorOnBothPaths) {
    multiDisplay2* w = Open(8);
    const fs::path matrix = Root() / "panel" / "correlations.txt";
    // Read in binary to keep the \r\n ends as they are, and closed before the same file is written
    // again.
    std::ifstream in(matrix, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The last value gone: 63 values for 64 cells on both paths (the trailing line of blanks
    // counts for no pattern, so the matrix path still finds eight).
    std::string shortText = whole;
    // Line ends and blanks are stripped first, so that the next erase finds the separator before
    // the last number and not one behind it. The text then ends "0.8700 1.0000", and cutting from
    // the last separator leaves 0.8700 at the end.
    while (!shortText.empty() && (shortText.back() == '\n' || shortText.back() == '\r' || shortText.back() == ' '))
        shortText.pop_back();
    shortText.erase(shortText.find_last_of(" \t,"));
    shortText += "\r\n   \r\n";
    fixture::WriteText(matrix, shortText);
    // AUTO takes the number of patterns from the database and MATRIX from the lines of the file.
    // Both arrive at eight and run out of values at the 64th cell, so they must report the same
    // error.
    for (const char* mode : {"AUTO", "MATRIX"}) {
        w->mZTMode = mode;
        const std::size_t messages = prompter_->messages().size();
        prompter_->QueueMessage(MsgAnswer::OK);
        w->FillResultsGrid();
        ASSERT_EQ(prompter_->messages().size(), messages + 1) << mode;
        EXPECT_EQ(prompter_->messages().back(), "Error 62\nInput past end of file") << mode;
        EXPECT_FALSE(w->grdResults->isHidden());
        // A matrix that breaks off gives no rows at all, not the seven complete ones, while the
        // titles and the nine columns stay.
        EXPECT_EQ(w->gridModel->rowCount(), 0) << mode;
        EXPECT_EQ(w->gridModel->columnCount(), 9) << mode;
    }
    // The database path needs the matrix file as well.
    w->mZTMode = "AUTO";
    // With the file gone the database still knows the names, so the titles are expected even
    // though no row can be read.
    fs::remove(matrix);
    const std::size_t messages = prompter_->messages().size();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->FillResultsGrid();
    ASSERT_EQ(prompter_->messages().size(), messages + 1);
    EXPECT_EQ(prompter_->messages().back(), "Error 53\nFile not found: " + matrix.string());
    EXPECT_EQ(w->gridModel->rowCount(), 0);
    EXPECT_EQ(w->gridModel->headerData(0, Qt::Horizontal).toString(), "sample_1.raw");
    // Whole again, with a line of blanks that is no pattern.
    fixture::WriteText(matrix, whole + "  \t \r\n");
    w->mZTMode = "MATRIX";
    w->FillResultsGrid();
    EXPECT_EQ(w->mNumPatterns, 8);
    EXPECT_EQ(w->gridModel->rowCount(), 8);
    w->mZTMode = "AUTO";
    w->FillResultsGrid();
    EXPECT_EQ(w->gridModel->rowCount(), 8);
}

TEST_F(PanelTest, TheStripsLookAndItsOneValueNotification) {
    multiDisplay2* w = Open(8, [](const fs::path& folder) {
        fs::create_directories(folder / "thumbs");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Numbers 101 to 114 all have three digits, so sorting by name gives the same order as
        // sorting by number and the last item is the last picture.
        for (int k = 1; k <= 14; ++k)
            picture.save(QString::fromStdString((folder / "thumbs" / ("p" + std::to_string(100 + k) + ".jpg")).string()), "JPG");
    });
    ASSERT_EQ(w->thumbnailModel->rowCount(), 14);
    EXPECT_EQ(w->ImageThumbnailCP1->iconSize(), QSize(200, 150));
    EXPECT_EQ(w->ImageThumbnailCP1->spacing(), 12);
    EXPECT_EQ(w->ImageThumbnailCP1->contentsMargins(), QMargins(12, 12, 12, 12));
    // The width of a picture plus one spacing: 200 + 12.
    EXPECT_EQ(w->ImageThumbnailCP1->gridSize().width(), 212);
    // The grey must come from the palette. A style sheet on the widget would take precedence over
    // palette colours, and the role checks below would no longer describe what is painted.
    EXPECT_TRUE(w->ImageThumbnailCP1->styleSheet().isEmpty());
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase, QPalette::Button})
        EXPECT_EQ(w->ImageThumbnailCP1->palette().color(role), QColor(128, 128, 128)) << role;

    w->SelectViewTab(5);
    // Lets the page switch and the layout take effect; before that the item rectangles are not yet
    // settled.
    QApplication::processEvents();
    QListView* strip = w->ImageThumbnailCP1;
    const QModelIndex last = w->thumbnailModel->index(13, 0);
    // A precondition and not a result: if the last picture were already fully in view, the
    // scrolling below would prove nothing.
    ASSERT_FALSE(strip->viewport()->rect().contains(strip->visualRect(last)));
    w->ImageThumbnailCP1_Notify(3);
    QApplication::processEvents();
    EXPECT_TRUE(strip->viewport()->rect().intersects(strip->visualRect(last)));
    // focusWidget tells which child has the window's focus even while the window itself is not
    // active, which suits a run without a screen.
    EXPECT_EQ(w->focusWidget(), strip);
    // Moving is not choosing.
    EXPECT_TRUE(strip->selectionModel()->selectedIndexes().isEmpty());
    if (const char* shot = std::getenv("TROV_STRIP_SHOT")) {
        w->resize(1200, 860);
        QApplication::processEvents();
        w->grab().save(shot);
    }
}

}  // namespace
