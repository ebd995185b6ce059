// The single-set runs' results windows offscreen: the 6-D page's settings and plot file, the
// validation list's choice, the display-area toggle, the single-set window's own panel, grid
// and menus, and the log and report printed to PDF files.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <optional>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/sample_info.h"
#include "app/options/current_options.h"
#include "app/results/basic_display.h"
#include "app/results/core/auto_display_plan.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/six_d_plot.h"
#include "app/results/report_pane.h"
#include "app/results/tests/tool_output.h"
#include "app/shell/program_values.h"
#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Three paragraphs, each on a page of its own.
void ThreePages(QTextEdit& edit) {
    // Each line break starts a new text block, so the document has the blocks 0, 1 and 2.
    edit.setPlainText("Page one\nPage two\nPage three");
    // Block 0 is at the top of the first page anyway. A break before blocks 1 and 2 gives exactly
    // three pages, which the page counts of the print test rely on.
    for (int b = 1; b <= 2; ++b) {
        QTextCursor c(edit.document()->findBlockByNumber(b));
        QTextBlockFormat f = c.blockFormat();
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.setBlockFormat(f);
    }
}

// The sample information of the run's patterns, restored when the test ends.
class SampleInfoScope {
public:
    // The three functions return references to program-wide values; the members take copies of
    // them, so later changes do not reach what is kept here.
    SampleInfoScope() : count_(SampleInfoFieldCount()), fields_(SampleInfoFields()), table_(SampleInfoTable()) {}
    // The copies are written back through the same references, also when a test ends early on a
    // failed assertion.
    ~SampleInfoScope() {
        SampleInfoFieldCount() = count_;
        SampleInfoFields() = fields_;
        SampleInfoTable() = table_;
    }

private:
    int count_;
    std::array<SampleInfoField, kSampleInfoMaxFields> fields_;
    SampleInfoTableData table_;
};

// Both window kinds are opened through the one template and draw into the same recorder, so its
// curves are those of whichever window made a pattern view last, and its list of destroyed views
// is common to all of them.
class PlotAndPrintTest : public SingleSetWindowTestBase {
protected:
    void TearDown() override {
        // The windows go first, while the recorder and the test's sample information still exist.
        for (const char* name : {"AutoDisplay", "BasicDisplay"}) UnloadAll(name);
        MDIMainValues().ZT_DataSource.clear();
        // The saved sample information returns only after the windows that used the test's own
        // have been unloaded.
        keep_.reset();
        SingleSetWindowTestBase::TearDown();
    }
    // A one-set run of n samples handed to a new window of the kind asked for.
    template <class Window> Window* Open(const fs::path& folder, int samples = 6, std::string data = "/data/pxrd/") {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        auto db = std::make_shared<DataArchive>();
        db->OpenFile(f.description.sampleDatabase[0], true);
        auto phases = std::make_shared<DataArchive>();
        auto* w = new Window;
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        // A fixed size makes the heights compared by the layout test independent of the platform's
        // default window size.
        w->resize(1100, 800);
        std::string out = folder.string(), runType = "AUTO_FILES";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        w->setDataSources(db, phases, out, data, cut, runType, offsets, amorphous);
        // Pending layout and show events are handled here, so that callers find the widgets at
        // their final sizes.
        QApplication::processEvents();
        return w;
    }
    // "mmds.dat" and "pca.dat" of n patterns: sphere size, then label, size, colour, shape, x, y, z.
    static void WriteCoordinates(const fs::path& folder, int n) {
        // The two files differ in everything that matters: sphere size 0.5 or 0.25, label M or P,
        // and other sizes, colours and shapes. A line of the plot file therefore tells which file
        // it came from and which of its values were replaced.
        std::string mmds = " 0.5\n", pca = " 0.25\n";
        for (int i = 1; i <= n; ++i) {
            mmds += "M" + std::to_string(i) + " 3 7 2 0.1 0.2 0.3 0 0 0\n";
            pca += "P" + std::to_string(i) + " 4 6 5 1.5 2.5 3.5 0 0 0\n";
        }
        fixture::WriteText(folder / "mmds.dat", mmds);
        fixture::WriteText(folder / "pca.dat", pca);
    }
    // One numeric field (10, 20, ...) and one text field whose values cycle through `kinds`.
    static void Fields(int n, int kinds) {
        // The value is the index of the last field and not the number of fields: 1 here, for the
        // fields 0 and 1.
        SampleInfoFieldCount() = 1;
        std::string distinct;
        // The distinct values are joined with semicolons, so two kinds give "k0;k1;".
        for (int k = 0; k < kinds; ++k) distinct += "k" + std::to_string(k) + ";";
        // The numeric field carries its largest and smallest value: for six patterns 60 and 10.
        SampleInfoFields()[0] = {"Temperature", "C", true, static_cast<float>(n * 10), 10, "", true};
        SampleInfoFields()[1] = {"Form", "", false, static_cast<float>(kinds), 1000, distinct, false};
        // Rows are addressed by pattern number from 1, so one more than n is needed and row 0
        // stays unused.
        SampleInfoTable().Reset(n + 1, 2);
        for (int i = 1; i <= n; ++i) {
            SampleInfoTable().at(i, 0) = std::to_string(i * 10);
            // With six patterns and two kinds the values run k0, k1, k0, k1 and so on. With seven
            // or eight kinds the patterns only reach k5, although the field's list names all the
            // kinds.
            SampleInfoTable().at(i, 1) = "k" + std::to_string((i - 1) % kinds);
        }
    }
    // The automatic-run window on its 6-D page, over coordinates and fields of six patterns.
    AutoDisplay* OpenSixDPage(const char* name, int kinds) {
        // The current sample information is saved before Fields overwrites it below.
        keep_ = std::make_unique<SampleInfoScope>();
        const fs::path folder = Root() / name;
        AutoDisplay* w = Open<AutoDisplay>(folder);
        WriteCoordinates(folder, 6);
        Fields(6, kinds);
        // The page is selected last, so that its lists are filled from the fields just set and its
        // plot from the coordinates just written.
        w->SelectViewTab(5);
        return w;
    }
    std::unique_ptr<SampleInfoScope> keep_;
    // The messages shown since the count `from`.
    std::vector<std::string> MessagesSince(std::size_t from) const {
        const std::vector<std::string> all = prompter_->messages();
        // A mark at or past the end gives an empty list; without this check the range below would
        // start beyond the end of the messages.
        if (from >= all.size()) return {};
        return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
    }
    std::vector<std::string> Lines(const fs::path& file) {
        std::istringstream in(ReadFile(file));
        std::vector<std::string> out;
        // getline drops the line break and adds no empty line after a final one, so a plot file of
        // six patterns has 1 + 6 = 7 lines.
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    RecordingViews views_;
};

TEST_F(PlotAndPrintTest, TheSixDPageHasItsSettingsRowByName) {
    AutoDisplay* w = Open<AutoDisplay>(Root() / "named");
    // The widgets are looked up by object name, with the index after an underscore, so renaming
    // one breaks this test even if the page looks the same.
    auto* mmds = w->findChild<QRadioButton*>("Option1_0");
    auto* pca = w->findChild<QRadioButton*>("Option1_1");
    ASSERT_TRUE(mmds && pca);
    EXPECT_EQ(mmds->text(), "MMDS");
    EXPECT_EQ(pca->text(), "PCA   with");
    EXPECT_TRUE(mmds->isChecked());
    const char* const captions[] = {"Ball Size as", "Ball Colour as", "Ball Shape as"};
    for (int i = 0; i < 3; ++i) {
        auto* box = w->findChild<QCheckBox*>(QString("Check1_%1").arg(i));
        ASSERT_TRUE(box) << i;
        EXPECT_EQ(box->text(), captions[i]);
        EXPECT_TRUE(w->findChild<QComboBox*>(QString("cmbSetting_%1").arg(i))) << i;
        // A box switches its list.
        box->setChecked(false);
        w->Check1_Click(i);
        EXPECT_FALSE(w->cmbSetting[static_cast<std::size_t>(i)]->isEnabled());
        box->click();
        EXPECT_TRUE(w->cmbSetting[static_cast<std::size_t>(i)]->isEnabled());
    }
    auto* apply = w->findChild<QPushButton*>("cmd6DSettings");
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Plot:");
    // The opening choices are list positions for size, colour and shape. Size and colour start on
    // different entries, since one field for both is refused.
    EXPECT_EQ(w->m6DSettings, (std::array<std::int16_t, 3>{0, 1, 0}));
}

TEST_F(PlotAndPrintTest, ApplyRefusesOneFieldForSizeAndColourAndWritesNothing) {
    std::size_t mark = 0;
    const fs::path folder = Root() / "same";
    AutoDisplay* w = OpenSixDPage("same", 2);
    w->Check1[0]->setChecked(true);
    w->Check1[1]->setChecked(true);
    // Both ticked lists stand on entry 0, so size and colour ask for the same field.
    w->cmbSetting[0]->setCurrentIndex(0);
    w->cmbSetting[1]->setCurrentIndex(0);
    // The log is emptied so that only calls made by Apply are counted below.
    w->StandInCalls.clear();
    // The count of messages so far marks the starting point; only those shown after it are
    // compared.
    mark = prompter_->messages().size();
    w->cmd6DSettings->click();
    EXPECT_EQ(MessagesSince(mark), (std::vector<std::string>{kSixDSameProperty}));
    EXPECT_FALSE(fs::exists(folder / "6Dplot.dat"));
    // A refused choice leaves neither a file nor the flag that says a plot is ready.
    EXPECT_FALSE(w->m6DPlotReady);
    // The refusal ends Apply before it gets as far as this call.
    EXPECT_EQ(std::count(w->StandInCalls.begin(), w->StandInCalls.end(), "mnuCust3DPlot_Click"), 0);
}

TEST_F(PlotAndPrintTest, ApplyWritesThePlotFileKeepsTheChoicesAndShowsThePageAgain) {
    std::size_t mark = 0;
    const fs::path folder = Root() / "apply";
    // Seven distinct shapes draw without the warning in this window.
    AutoDisplay* w = OpenSixDPage("apply", 7);
    ASSERT_EQ(w->cmbSetting[0]->itemText(0), "Temperature");
    w->Check1[0]->setChecked(true);
    w->Check1[1]->setChecked(false);
    w->Check1[2]->setChecked(true);
    // Entry 0 of the size list is the numeric field. Entry 0 of the shape list is the text field,
    // as the shapes in the written file show.
    w->cmbSetting[0]->setCurrentIndex(0);
    w->cmbSetting[2]->setCurrentIndex(0);
    mark = prompter_->messages().size();
    const std::size_t destroyedBefore = views_.destroyed.size();
    w->cmd6DSettings->click();
    EXPECT_TRUE(MessagesSince(mark).empty()) << ::testing::PrintToString(MessagesSince(mark));
    EXPECT_TRUE(w->m6DPlotReady);
    EXPECT_TRUE(w->m6DFromMMDS);
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(folder / "6Dplot.dat.tmp"));
    const std::vector<std::string> lines = Lines(folder / "6Dplot.dat");
    ASSERT_EQ(lines.size(), 7u);
    // The first line is the sphere size, taken from mmds.dat.
    EXPECT_EQ(lines[0], "0.5");
    // 10 of 10..60 is size 1, 60 size 9; the colour stays the file's; "k0" is shape 1.
    EXPECT_EQ(lines[1], "M1\t1\t7\t1\t0.1\t0.2\t0.3");
    // For pattern 6 the text value is (6 - 1) % 7 = 5, so "k5", the sixth kind and therefore shape
    // 6. The 7 before the shapes is the colour of mmds.dat, kept because the colour box is off.
    EXPECT_EQ(lines[6], "M6\t9\t7\t6\t0.1\t0.2\t0.3");
    // The colour's position stays at 1 although its box is off: an unticked box does not reset the
    // stored choice.
    EXPECT_EQ(w->m6DSettings, (std::array<std::int16_t, 3>{0, 1, 0}));
    // The page is shown again: its views went first, and the choices come back with it.
    EXPECT_GT(views_.destroyed.size(), destroyedBefore);
    EXPECT_EQ(w->cmbSetting[0]->currentIndex(), 0);
    EXPECT_EQ(w->cmbSetting[2]->currentIndex(), 0);

    // Under a decimal comma every number is still written with ".".
    SetSystemDecimalSeparator(",");
    w->cmd6DSettings->click();
    SetSystemDecimalSeparator(".");
    EXPECT_EQ(Lines(folder / "6Dplot.dat").at(1), "M1\t1\t7\t1\t0.1\t0.2\t0.3");
    // The first pattern's line could be right while a later one is wrong, so the whole file is
    // searched for a comma.
    EXPECT_EQ(ReadFile(folder / "6Dplot.dat").find(','), std::string::npos);

    // PCA coordinates, eight shapes: the warning, and the file still written.
    Fields(6, 8);
    // Ticking one radio button of a group unticks the other, so this moves the source of the
    // coordinates from MMDS to PCA.
    w->Option1[1]->setChecked(true);
    mark = prompter_->messages().size();
    w->cmd6DSettings->click();
    EXPECT_EQ(MessagesSince(mark), (std::vector<std::string>{kSixDShapeWarning}));
    EXPECT_FALSE(w->m6DFromMMDS);
    EXPECT_EQ(Lines(folder / "6Dplot.dat").at(0), "0.25");
    // Size 1 comes from the lowest temperature and shape 1 from "k0", while the colour 6 and the
    // coordinates are those of pca.dat.
    EXPECT_EQ(Lines(folder / "6Dplot.dat").at(1), "P1\t1\t6\t1\t1.5\t2.5\t3.5");
}

TEST_F(PlotAndPrintTest, AFailedApplyKeepsThePreviousFileAndTheHandOverResetsTheChoices) {
    std::size_t mark = 0;
    const fs::path folder = Root() / "failed";
    AutoDisplay* w = OpenSixDPage("failed", 2);
    w->Check1[0]->setChecked(true);
    w->cmbSetting[0]->setCurrentIndex(0);
    w->cmd6DSettings->click();
    const std::string before = ReadFile(folder / "6Dplot.dat");
    // A successful Apply has to come first, because there must be a file whose survival can be
    // checked.
    ASSERT_FALSE(before.empty());
    // Dendrogram colours without "pseudo_pie.dat": the message, the file as it was.
    fs::remove(folder / "pseudo_pie.dat");
    w->Check1[0]->setChecked(false);
    w->Check1[1]->setChecked(true);
    // The dendrogram entry stands last in the colour list, after the fields; the next line makes
    // sure of that before the test depends on it.
    w->cmbSetting[1]->setCurrentIndex(w->cmbSetting[1]->count() - 1);
    ASSERT_EQ(w->cmbSetting[1]->currentText(), "Dendrogram Colours");
    mark = prompter_->messages().size();
    w->cmd6DSettings->click();
    EXPECT_EQ(MessagesSince(mark), (std::vector<std::string>{kSixDFailedMessage}));
    EXPECT_EQ(ReadFile(folder / "6Dplot.dat"), before);
    // The choice is stored even though Apply failed, so the page keeps what the user picked.
    EXPECT_EQ(w->m6DSettings[1], w->cmbSetting[1]->count() - 1);
    // All three off: the message.
    w->Check1[1]->setChecked(false);
    mark = prompter_->messages().size();
    // Called directly and not through Apply, so the command itself must refuse to plot without any
    // property.
    w->mnuCust3DPlot_Click();
    EXPECT_EQ(MessagesSince(mark), (std::vector<std::string>{kSixDFailedMessage}));

    // The validation list's choice is kept; a new hand-over starts from the first view and 0, 1, 0.
    w->SelectViewTab(6);
    // A choice other than the first, so that the return to 0 after the new hand-over can be seen.
    w->cmbAdvanced->setCurrentIndex(2);
    w->cmbAdvanced_Click();
    EXPECT_EQ(w->mAdvancedView, 2);
    auto db = std::make_shared<DataArchive>();
    db->OpenFile((folder / "PXRD_samples.par").string(), true);
    std::string out = folder.string(), data = "/data/pxrd/", runType = "AUTO_DISPLAY";
    float cut = 0.5f;
    bool offsets = false;
    std::int16_t amorphous = 0;
    // The same window receives a second hand-over, so setDataSources itself has to reset the
    // choices and cannot rely on the constructor.
    w->setDataSources(db, std::make_shared<DataArchive>(), out, data, cut, runType, offsets, amorphous);
    EXPECT_EQ(w->mAdvancedView, 0);
    EXPECT_EQ(w->m6DSettings, (std::array<std::int16_t, 3>{0, 1, 0}));
}

TEST_F(PlotAndPrintTest, TheDisplayAreaToggleMovesEveryHeightByThePanelAndGapAndTwiceRestoresThem) {
    for (const bool single : {false, true}) {
        // The two branches need one common type, so the single-set window is treated as the
        // automatic-run window it derives from.
        AutoDisplay* w = single ? static_cast<AutoDisplay*>(Open<BasicDisplay>(Root() / "toggle_b"))
                                : Open<AutoDisplay>(Root() / "toggle_a");
        SCOPED_TRACE(w->objectName().toStdString());
        w->SelectViewTab(1);
        QApplication::processEvents();
        std::vector<QWidget*> followers;
        // These widgets and the pages added below must all return to their exact heights after two
        // toggles.
        for (QWidget* f : std::initializer_list<QWidget*>{w->TabStrip1, w->frmPies, w->frmDendro, w->frm3Dplot,
                                                          w->frm2Dplot, w->frm6dplot, w->frmAdvanced, w->grdResults,
                                                          w->AutoLogFile})
            followers.push_back(f);
        for (QFrame* page : w->Picture1) followers.push_back(page);
        auto heights = [&] {
            std::vector<int> out;
            for (QWidget* f : followers) out.push_back(f->height());
            return out;
        };
        // The tab strip's page area follows the layout's twips.
        auto pageHeight = [&] { return w->Picture1[0]->height(); };
        const std::vector<int> start = heights();
        const int shownPage = pageHeight();
        ASSERT_TRUE(w->Menu("mnuHidePatInfo")->isChecked());
        // Both counters are taken before the toggle: the number of destroyed views, and the last
        // handle given out, which rises with each new pattern view.
        const std::size_t destroyed = views_.destroyed.size();
        const std::int32_t created = views_.lastView;
        // The first toggle goes through the button's handler and the second through the menu item,
        // so both ways are shown to lead to the same switch.
        w->cmdDisplaySwitch_Click();
        EXPECT_FALSE(w->Menu("mnuHidePatInfo")->isChecked());
        EXPECT_TRUE(w->frmPatInfo->isHidden());
        // 2800 twips of panel and 105 of gap, at the window's twips per pixel (rounding either way).
        const int grown = pageHeight() - shownPage;
        // The division is whole-numbered: at 15 twips per pixel 2905 / 15 gives 193. The tolerance
        // of 2 is there because the two heights subtracted above are each rounded on their own.
        EXPECT_NEAR(grown, 2905 / w->mWinToVB, 2);
        // The views went and the tab's were made again: the pattern view of sample 1 is new.
        EXPECT_GT(views_.destroyed.size(), destroyed);
        EXPECT_GT(views_.lastView, created);
        w->Menu("mnuHidePatInfo")->trigger();
        EXPECT_TRUE(w->Menu("mnuHidePatInfo")->isChecked());
        EXPECT_FALSE(w->frmPatInfo->isHidden());
        // Compared without a tolerance, so a rounding error of one pixel per toggle would fail
        // here.
        EXPECT_EQ(heights(), start);
    }
}

TEST_F(PlotAndPrintTest, TheHiddenPanelGivesItsHeightAndTheGapToTheTabs) {
    // The layout calculation runs on plain numbers without a window, so the differences can be
    // checked exactly in twips.
    AutoLayout shown;
    ASSERT_TRUE(LayoutAutoDisplay(shown, 15000, 12000));
    // The copy differs from the first layout in nothing but the hidden panel, so each difference
    // in the results comes from that.
    AutoLayout hidden = shown;
    hidden.panelVisible = false;
    ASSERT_TRUE(LayoutAutoDisplay(hidden, 15000, 12000));
    // The panel's own height plus the gap of 105 below it; with a height of 2800 that is 2905.
    const int d = shown.panelHeight + 105;
    // Pointers to members let one loop compare the same field in both layouts. Each of these
    // heights has to grow by the full amount.
    for (auto member : {&AutoLayout::tabStripHeight, &AutoLayout::pageHeight, &AutoLayout::viewHeight,
                        &AutoLayout::piesHeight, &AutoLayout::advancedHeight, &AutoLayout::reportHeight,
                        &AutoLayout::logHeight})
        EXPECT_EQ(hidden.*member - shown.*member, d);
    // Widths stay.
    EXPECT_EQ(hidden.pageWidth, shown.pageWidth);
    EXPECT_EQ(hidden.tabStripWidth, shown.tabStripWidth);
}

TEST_F(PlotAndPrintTest, TheSingleSetPanelLooksForNoPictureAndHasOneButton) {
    const fs::path data = Root() / "pictures";
    fs::create_directories(data);
    // The content does not matter, since the test follows only the path: the file has the name of
    // sample 1 with another extension.
    fixture::WriteText(data / "sample_1.jpg", "not really a picture");
    // The trailing slash is part of the value, because the expected path is simply this folder
    // followed by the file name.
    const std::string dataFolder = data.string() + "/";
    // The option is program-wide. It is on while the windows open and update their panels, and
    // goes off again before the checks.
    frmOptionsInstance().chkGraphicViewer.SetCheck(1);
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "panel_a", 6, dataFolder);
    BasicDisplay* single = Open<BasicDisplay>(Root() / "panel_b", 6, dataFolder);
    for (AutoDisplay* w : {automatic, static_cast<AutoDisplay*>(single)}) {
        w->mnuShowSampleImages->setChecked(true);
        // The path and both buttons are put into the opposite state, so that the checks afterwards
        // see only what the two calls below did.
        w->mSampleImagePath.clear();
        w->cmdFrame->setEnabled(false);
        w->cmdEditPat->setEnabled(false);
        w->FillGraph(1, 0, 0);
        w->UpdatePatternInformation(1, 0);
    }
    frmOptionsInstance().chkGraphicViewer.SetCheck(0);
    // The automatic-run window finds the picture next to the data; the single-set window, given
    // the same folder and option, leaves its path empty.
    EXPECT_EQ(automatic->mSampleImagePath, dataFolder + "sample_1.jpg");
    EXPECT_TRUE(single->mSampleImagePath.empty());
    EXPECT_TRUE(single->imageview->isHidden());
    // Each window enables its own button: cmdFrame in the automatic run, cmdEditPat in the single
    // set, where cmdFrame stays disabled and hidden.
    EXPECT_TRUE(automatic->cmdFrame->isEnabled());
    EXPECT_TRUE(single->cmdEditPat->isEnabled());
    EXPECT_FALSE(single->cmdFrame->isEnabled());
    EXPECT_TRUE(single->cmdFrame->isHidden());
    EXPECT_TRUE(single->cmdViewImage->isHidden());
}

TEST_F(PlotAndPrintTest, TheSingleSetMenusHoldOnlyItsOwnCommands) {
    BasicDisplay* single = Open<BasicDisplay>(Root() / "own_b");
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "own_a");
    // An action's visibility is its own property and does not depend on an open menu, so it can be
    // checked without showing one.
    for (const char* name : {"mnuSaveAs", "mnuRedoClustering", "mnuSampleDatabase", "mnuNewWindow", "mnuViewLogfile"}) {
        EXPECT_FALSE(single->Menu(name)->isVisible()) << name;
        EXPECT_TRUE(automatic->Menu(name)->isVisible()) << name;
    }
    for (const char* name : {"mnuOptions", "mnuHelpManual", "mnuAbout", "mnuExit"}) {
        EXPECT_TRUE(single->Menu(name)->isVisible()) << name;
        EXPECT_TRUE(automatic->Menu(name)->isVisible()) << name;
    }
    EXPECT_EQ(single->Menu("mnuAbout")->text(), "About TROV-1D");
    EXPECT_EQ(automatic->Menu("mnuAbout")->text(), "About ZenTROV");
    EXPECT_TRUE(single->Menu("mnuOptions")->isEnabled());
    // "Exit" is shown in both windows but can be used only in the automatic run's.
    EXPECT_FALSE(single->Menu("mnuExit")->isEnabled());
    EXPECT_TRUE(automatic->Menu("mnuExit")->isEnabled());
}

TEST_F(PlotAndPrintTest, TheAutomaticRunDisplaySwitches) {
    AutoDisplay* w = Open<AutoDisplay>(Root() / "switches");
    QAction* key = w->Menu("mnuShowGraphKey");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text(), "Show Pattern Key on Graph");
    EXPECT_FALSE(key->isChecked());
    // Triggered twice, so that both directions are seen and the key ends up off as it began.
    key->trigger();
    EXPECT_TRUE(w->mShowGraphKey);
    key->trigger();
    EXPECT_FALSE(w->mShowGraphKey);
    // The image button flips whatever the check mark says.
    QAction* images = w->Menu("mnuShowSampleImages");
    // The starting states are read and not assumed, because the button and the check mark are
    // compared with their own earlier values.
    const bool shown = w->cmdViewImage->isVisibleTo(w), checked = images->isChecked();
    images->trigger();
    EXPECT_EQ(w->cmdViewImage->isVisibleTo(w), !shown);
    EXPECT_EQ(images->isChecked(), !checked);
    // The handler called directly must do the same as the menu item above: flip the button and the
    // check mark once each, which brings both back to where they started.
    w->mnuShowSampleImages_Click();
    EXPECT_EQ(w->cmdViewImage->isVisibleTo(w), shown);
    EXPECT_EQ(images->isChecked(), checked);
    QAction* toolbars = w->Menu("mnuShowGraphicsToolbars");
    for (int i = 0; i < 2; ++i) {
        toolbars->trigger();
        // The flag is the opposite of the check mark: 0 when ticked, 1 when not. Two rounds cover
        // both values.
        EXPECT_EQ(w->mHideToolbars, toolbars->isChecked() ? 0 : 1);
    }
}

TEST_F(PlotAndPrintTest, TheSingleSetMenusGridNamesAndPairCaption) {
    BasicDisplay* single = Open<BasicDisplay>(Root() / "menus_b");
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "menus_a");
    EXPECT_EQ(single->Menu("mnuShowCalcXShift")->text(), "Show Calculated X-Shift");
    EXPECT_EQ(automatic->Menu("mnuShowCalcXShift")->text(), "Show X-Shift on Numerical Results pane");
    EXPECT_FALSE(single->Menu("mnuShowSurface")->isVisible());
    EXPECT_FALSE(single->Menu("mnuCust3DPlot")->isVisible());
    EXPECT_FALSE(single->Menu("mnuGenerateReport")->isVisible());
    EXPECT_TRUE(automatic->Menu("mnuCust3DPlot")->isVisible());
    EXPECT_FALSE(automatic->Menu("mnuShowSurface")->isVisible());
    // The grid's rows are the records' names.
    ASSERT_EQ(single->gridModel->rowCount(), 6);
    EXPECT_EQ(single->gridModel->headerData(0, Qt::Vertical).toString(), "sample_1.raw");
    EXPECT_EQ(single->gridModel->headerData(5, Qt::Vertical).toString(), "sample_6.raw");
    // Under a matrix data source the single-set window still names them from its records; the
    // automatic-run window takes the labels file.
    fixture::WriteText(Root() / "menus_b" / "labels.dat", "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\n");
    MDIMainValues().ZT_DataSource = "MATRIX";
    // The rows are named again while the data source is a matrix. Row index 1 must still read
    // "sample_2.raw" and not "L2".
    single->LoadNumericalResults();
    EXPECT_EQ(single->gridModel->headerData(1, Qt::Vertical).toString(), "sample_2.raw");
    MDIMainValues().ZT_DataSource.clear();
    // The pair's caption: rank without offsets, even when asked with them.
    single->mOffsets = MatchingOffsets{};
    single->ShowPairOffsets(1, 2, true);
    const std::string caption = single->frmPatInfo->title().toStdString();
    EXPECT_EQ(caption.rfind("Selected Samples (1 , 2 - Rank: ", 0), 0u) << caption;
    EXPECT_EQ(caption.find("shifted"), std::string::npos) << caption;
    // The caption ends right after the rank, so nothing can have been added behind it.
    EXPECT_EQ(caption.substr(caption.size() - 2), "):");
}

TEST_F(PlotAndPrintTest, BothWindowsOpenWithTheSameCheckMarks) {
    // Set before the windows are made, since they take the toolbar item's check mark from this
    // preference when they open.
    Prefs().ShowOGLToolBars = 0;
    BasicDisplay* single = Open<BasicDisplay>(Root() / "marks_b");
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "marks_a");
    const std::pair<const char*, bool> marks[] = {
        {"mnuShowAmorph", true},       {"mnuShowNormalised", true},   {"mnuShowProcessed", true},
        {"mnuShowCalcXShift", true},   {"mnuShowPseudoCells", true},  {"mnuShowGraphicsToolbars", false},
        {"mnuHidePatInfo", true}};
    // Without known phases the hand-over ticks the pseudo cells in both.
    for (AutoDisplay* w : {automatic, static_cast<AutoDisplay*>(single)})
        for (const auto& [name, checked] : marks) EXPECT_EQ(w->Menu(name)->isChecked(), checked) << name;
}

TEST_F(PlotAndPrintTest, TheSingleSetGridClickCaptionsThePanelPlainly) {
    BasicDisplay* single = Open<BasicDisplay>(Root() / "click_b");
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "click_a");
    // A known title is planted so that the header cell can be seen to leave it alone.
    single->frmPatInfo->setTitle("before");
    single->grdResults_Click(0, 0, 0, 0);
    EXPECT_EQ(single->frmPatInfo->title(), "before");
    single->grdResults_Click(3, 3, 3, 3);
    EXPECT_EQ(single->frmPatInfo->title(), "Selected Sample:");
    EXPECT_EQ(single->gridToolTip, "Patterns 3 and 3");
    // The other window drew into the same recorder earlier; the click makes a new pattern view,
    // which empties the curves, so only sample 3 is left.
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{3}));
    single->grdResults_Click(2, 5, 2, 5);
    EXPECT_EQ(single->frmPatInfo->title(), "Selected Samples:");
    EXPECT_EQ(single->gridToolTip, "Patterns 2 and 5");
    EXPECT_EQ(views_.curves, (std::vector<std::int32_t>{2, 5}));
    // The same click in the automatic-run window puts the sample number into the caption.
    automatic->grdResults_Click(3, 3, 3, 3);
    EXPECT_EQ(automatic->frmPatInfo->title(), "Selected Sample (3): ");
}

// The log of both windows and the automatic-run window's report, printed to PDF files.
TEST_F(PlotAndPrintTest, PrintingTheLogAndTheReportToPdf) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) missing";
    AutoDisplay* automatic = Open<AutoDisplay>(Root() / "print_a");
    BasicDisplay* single = Open<BasicDisplay>(Root() / "print_b");
    for (AutoDisplay* w : {automatic, static_cast<AutoDisplay*>(single)}) {
        const std::string name = w->objectName().toStdString();
        SCOPED_TRACE(name);
        ThreePages(*w->AutoLogFile);
        struct Row {
            int from, to, pages;
        };
        // Each row is a first page, a last page and the pages expected. A first page of 0 means no
        // range, so both 0-0 and 0-2 print all three pages; 2-3 gives two pages and 3-3 one.
        for (const Row& r : {Row{2, 3, 2}, Row{0, 0, 3}, Row{0, 2, 3}, Row{3, 3, 1}}) {
            PrintChoice range;
            range.fromPage = r.from;
            range.toPage = r.to;
            // The window's name and the range make each file name unique, for example
            // "AutoDisplay_log_23.pdf", so no count can come from an earlier print.
            const std::string pdf = name + "_log_" + std::to_string(r.from) + std::to_string(r.to) + ".pdf";
            range.outputFile = (Root() / pdf).string();
            // The answer to the print dialog is queued before the command, which takes it while it
            // runs.
            prompter_->QueuePrint(range);
            w->Menu("mnuPrintAllLogfile")->trigger();
            EXPECT_EQ(PdfPages(range.outputFile), r.pages) << r.from << "-" << r.to;
        }
        // The other "Print..." acts only while the log has the focus.
        w->grdResults->setFocus();
        const std::size_t asked = prompter_->asked().size();
        w->Menu("mnuPrintLogfile")->trigger();
        EXPECT_EQ(prompter_->asked().size(), asked);
        // A widget can take the focus only while it is visible in an active window, so the log's
        // tab is shown and the window activated first.
        w->SelectViewTab(8);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        w->AutoLogFile->setFocus();
        QApplication::processEvents();
        // Without a real screen the application may report no focus widget, so the window's own
        // record of it is accepted as well.
        if (QApplication::focusWidget() != w->AutoLogFile && w->focusWidget() != w->AutoLogFile) {
            ADD_FAILURE() << "the log pane took no focus";
            // The selection print would do nothing without the focus, so the rest is left out for
            // this window and the loop goes on to the next.
            continue;
        }
        QTextCursor c(w->AutoLogFile->document());
        c.setPosition(0);
        // The anchor stays at 0 and the cursor moves to 6, which selects "Page o", a piece of the
        // first page only.
        c.setPosition(6, QTextCursor::KeepAnchor);
        w->AutoLogFile->setTextCursor(c);
        PrintChoice focused;
        focused.outputFile = (Root() / (name + "_selection.pdf")).string();
        prompter_->QueuePrint(focused);
        w->Menu("mnuPrintLogfile")->trigger();
        // One page and not three: with a selection set, only that text is printed.
        EXPECT_EQ(PdfPages(focused.outputFile), 1);
        // The right-click menu of the log offers both prints and hides the difference plot.
        w->Menu("mnuPrintLogfile")->setEnabled(false);
        w->Menu("mnuShowDiffPlot")->setVisible(true);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5));
        // A scrolling text pane receives its mouse and menu events through its viewport, so the
        // event is sent there.
        QApplication::sendEvent(w->AutoLogFile->viewport(), &rightClick);
        EXPECT_TRUE(w->Menu("mnuPrintLogfile")->isEnabled());
        EXPECT_TRUE(w->Menu("mnuPrintAllLogfile")->isEnabled());
        EXPECT_FALSE(w->Menu("mnuShowDiffPlot")->isVisible());
        w->mnuLogFileClick->hide();
    }

    // The report: every page on the program's printer, a selection alone through the dialog.
    ThreePages(*automatic->ReportPane);
    // This printer is written to without a dialog, so the output file is set on it directly and no
    // answer is queued.
    automatic->reportPage->programPrinter.outputFile = (Root() / "report_all.pdf").string();
    automatic->reportPage->mnuReportPrintAll_Click();
    EXPECT_EQ(PdfPages(Root() / "report_all.pdf"), 3);
    QTextCursor c(automatic->ReportPane->document());
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    automatic->ReportPane->setTextCursor(c);
    PrintChoice selection;
    selection.outputFile = (Root() / "report_selection.pdf").string();
    prompter_->QueuePrint(selection);
    // This command does go through the dialog and takes the queued choice.
    automatic->reportPage->mnuPrintReport_Click();
    EXPECT_EQ(PdfPages(Root() / "report_selection.pdf"), 1);
    const QString selected = QString::fromStdString((Root() / "report_selection.pdf").string());
    // The text is compared only if the tool could be run; "-" sends it to the standard output.
    if (const auto words = RunTool("pdftotext", {selected, "-"})) {
        EXPECT_NE(words->find("Page o"), std::string::npos) << *words;
        // The word "two" stands only on the second page, so its absence shows that the rest of the
        // report was left out.
        EXPECT_EQ(words->find("two"), std::string::npos) << *words;
    }
    // A cancelled dialog prints nothing.
    prompter_->QueuePrint(std::nullopt);
    automatic->Menu("mnuPrintAllLogfile")->trigger();
}

}  // namespace
