// The matching window offscreen, on a database of nine records made from the real instrument
// files, answered by the scripted prompter: opening, the coupled controls, the match and its
// sorting, overlays, match-all, saving, marks, printing, editing and further windows.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <deque>
#include <functional>
#include <regex>

#include "app/core/variant_convert.h"
#include "app/database/db_info.h"
#include "app/matching/match_reports.h"
#include "app/matching/mixture_analysis.h"
#include "app/matching/qt/frm_match.h"
#include "app/matching/qt/frm_match_all_opts.h"
#include "app/matching/qt/frm_rank_weighting.h"
#include "app/matching/cross_validation.h"
#include "app/matching/rank_weights.h"
#include "app/matching/tests/real_patterns.h"
#include "app/options/current_options.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/database/pattern_editor.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/testing/modal_answers.h"

namespace trov::app::test {
namespace {

using trov::qt::testing::ModalAnswers;

// Spearman and Kol-Smir with a weight of a half each, cut-off 0.8.
ModalAnswers::Action SpearmanAndKolSmir() {
    // Only builds the action; it runs later, when the options dialog opens. Each tick is set
    // outright, so the outcome does not depend on what the dialog loaded. OK closes the dialog and
    // with it ends the modal wait.
    return [](QDialog& d) {
        auto& o = static_cast<frmMatchAllOpts&>(d);
        const bool ticks[4] = {true, false, true, false};
        for (std::size_t k = 0; k < 4; ++k) o.Check1[k]->setChecked(ticks[k]);
        o.weight1->setText("0.5");
        o.weight3->setText("0.5");
        o.txtHighlight->setText("0.8");
        o.cmdOK->click();
    };
}

// An accepted file dialog with one file. The filter index keeps its default, as these tests choose
// no file type.
FileDialogResult Chosen(const std::filesystem::path& path) {
    FileDialogResult r;
    r.accepted = true;
    r.files = {path.string()};
    return r;
}

// Holds the record names of the nine-record database beside the helpers that open windows and read
// the grid.
class MatchWindowTest : public ShellTest {
protected:
    // The options are unloaded before and after each test, so a test starts from fresh option
    // controls. The main window gets a fixed size because some tests look at what is visible
    // inside it.
    void SetUp() override {
        ShellTest::SetUp();
        UnloadOptions();
        MDIMain::Instance().resize(1200, 1000);
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
    }
    void TearDown() override {
        UnloadOptions();
        ShellTest::TearDown();
    }

    // Seven real patterns, a copy of record 5 under another name (so that two references rank
    // the same) and record 3 moved by half an x unit. Record 2 carries a "fileName" item, as
    // imports write it.
    std::shared_ptr<DataArchive> NineRecords() {
        // Builds the database afresh for each test. It returns null when there are fewer than
        // seven real patterns, which NINE_RECORDS turns into a skip.
        const auto& real = RealPatterns();
        if (real.size() < 7) return nullptr;
        static const char* const names[9] = {"delta", "Quartz sample", "alpha", "Epsilon", "gamma",
                                             "beta", "zeta", "Gamma copy", "Eta"};
        // Record k + 1 is made from the real pattern source[k]. The 4 at the eighth place repeats
        // record 5, and the 2 at the ninth repeats record 3.
        static const std::size_t source[9] = {0, 1, 2, 3, 4, 5, 6, 4, 2};
        std::vector<std::unique_ptr<Pattern>> patterns;
        for (std::size_t k = 0; k < 9; ++k) {
            auto p = std::make_unique<Pattern>();
            // The changes below touch this copy only; the real patterns are shared between the
            // tests and stay as they were read.
            p->Copy(*real[source[k]].pattern);
            p->ChemicalName(names[k]);
            // The prefix keeps the names apart although two files are used twice. The names are
            // added in database order, so names_[k] belongs to record k + 1.
            names_.push_back("r" + std::to_string(k + 1) + "_" + real[source[k]].file);
            patterns.push_back(std::move(p));
        }
        patterns[1]->item("fileName", Variant::Str("quartz.raw"));
        patterns[8]->StartAngle(patterns[8]->StartAngle() + 0.5f);
        patterns[8]->EndAngle(patterns[8]->EndAngle() + 0.5f);
        // The list holds plain pointers into patterns, which therefore has to live until
        // MakeDatabase has returned.
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (std::size_t k = 0; k < 9; ++k) records.emplace_back(names_[k], patterns[k].get());
        return MakeDatabase(Root() / "nine_records.par", records);
    }

    // Opens a window on a record counted from 1. Record 0 passes a null sample, which is how a
    // window without a pattern to match is tested.
    frmMatch* Open(std::shared_ptr<DataArchive> db, short record) {
        std::shared_ptr<Pattern> sample;
        if (record > 0) sample = std::shared_ptr<Pattern>(db->GetPattern(record).release());
        auto* w = new frmMatch;
        w->setDataSources(sample, db, record);
        MDIMain::Instance().ShowChild(w);
        QCoreApplication::processEvents();
        return w;
    }

    // Lists the open matching windows in the order in which they were made, so a newly opened one
    // comes last. Other kinds of child window are left out by the cast.
    std::vector<frmMatch*> MatchWindows() {
        std::vector<frmMatch*> found;
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
            if (auto* w = qobject_cast<frmMatch*>(sub->widget())) found.push_back(w);
        return found;
    }

    // The shown texts of one column from top to bottom, without the header row.
    static std::vector<std::string> Column(const frmMatch& w, int column) {
        std::vector<std::string> out;
        for (int r = 1; r < w.GridRows(); ++r) out.push_back(FromQString(w.GridText(r, column)));
        return out;
    }
    // A text that does not start with a number makes stod throw, which fails the test.
    static std::vector<double> Numbers(const frmMatch& w, int column) {
        std::vector<double> out;
        for (const std::string& t : Column(w, column)) out.push_back(std::stod(t));
        return out;
    }
    // Asks the table's model, so this checks what the view draws. Grid row 0 is the header; grid
    // row 3 is the model's row 2.
    static bool Bold(const frmMatch& w, int row, int column) {
        const QAbstractItemModel* m = w.grdResults->model();
        const QVariant font = row == 0 ? m->headerData(column, Qt::Horizontal, Qt::FontRole)
                                       : m->index(row - 1, column).data(Qt::FontRole);
        return font.value<QFont>().bold();
    }
    // Stands in for a mouse click: the current cell moves first and then the click handler runs,
    // with no mouse event sent.
    static void ClickCell(frmMatch& w, int row, int column) {
        w.SetCurrentCell(row, column);
        w.GridClick(row, column);
    }
    // Fetches the record from the database again, so it sees what was stored and not what the
    // window shows.
    static std::int16_t IgnoreOf(const DataArchive& db, const std::string& name) {
        return db.GetPattern(db.ItemIndex(name))->item("Ignore").i2();
    }

    std::vector<std::string> names_;
};

// A macro and not a function because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the test itself running with a null database.
#define NINE_RECORDS(db)                                                   \
    std::shared_ptr<DataArchive> db = NineRecords();                       \
    if (!db) GTEST_SKIP() << "fewer than seven real patterns in " << RealDataDir()

// Follows one window from opening through its coupled controls, then opens a second one without a
// sample.
TEST_F(MatchWindowTest, OpensOnTheSampleWithItsCaptionsAndCoupledControls) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    EXPECT_EQ(w->windowTitle(), "Match Pattern: Quartz sample");
    EXPECT_EQ(w->mSampleIndex, 2);
    const std::string file = db->fileName();
    // The path must be long enough to be shortened. The label then shows three dots and the last
    // 25 characters, and the tool tip keeps the whole path.
    ASSERT_GE(file.size(), 35u);
    EXPECT_EQ(FromQString(w->lblDB->text()), "..." + file.substr(file.size() - 25));
    EXPECT_EQ(FromQString(w->lblDB->toolTip()), file);
    EXPECT_EQ(w->lblPatName->text(), "Quartz sample");
    EXPECT_EQ(w->lblStatus->text(), "Ready.");
    EXPECT_EQ(w->GridText(1, 1), "(None)");
    // The value is already 1 before the first match, so it does not say that there are results;
    // mHaveResults does.
    EXPECT_EQ(w->last_thing_done, 1);
    EXPECT_FALSE(w->mHaveResults);
    EXPECT_TRUE(w->cmdMatch1->isEnabled());
    EXPECT_TRUE(w->cmdMatchAll->isEnabled());
    EXPECT_FALSE(w->cmdCompare->isEnabled());
    EXPECT_FALSE(w->cmdResidual->isEnabled());
    EXPECT_FALSE(w->itmpat->isEnabled());
    EXPECT_EQ(w->lblWeightSpear->text(), "0.50");
    EXPECT_EQ(w->lblWeightKS->text(), "0.00");
    EXPECT_EQ(w->txtSpear_include->text(), "0.2");
    EXPECT_EQ(FromQString(w->txtMinRange->text()), SampleRangeTexts(w->sample()).first);
    EXPECT_EQ(w->Graph1->SeriesCount(), 1);
    // Red is the lowest byte of a graph colour, so the sample's curve is pure red.
    EXPECT_EQ(w->Graph1->SeriesColor(1), 0x0000FF);
    // One page at a time.
    EXPECT_TRUE(w->picSwitch[0]->isVisible());
    EXPECT_FALSE(w->picSwitch[1]->isVisible());
    w->tbsSwitch->setCurrentIndex(1);
    // The page that is not shown is disabled as well as hidden.
    EXPECT_FALSE(w->picSwitch[0]->isVisible());
    EXPECT_FALSE(w->picSwitch[0]->isEnabled());
    EXPECT_TRUE(w->picSwitch[1]->isEnabled());
    w->tbsSwitch->setCurrentIndex(0);

    // Every record takes part again, with a maximum intensity.
    for (std::int32_t i = 1; i <= db->count(); ++i) {
        std::unique_ptr<Pattern> p = db->GetPattern(i);
        // Opening the window writes to the records themselves: the ignore mark is set to 0 and a
        // missing maximum intensity would show here as null.
        EXPECT_EQ(p->item("Ignore").i2(), 0);
        EXPECT_FALSE(p->item("maxIntensity").deref().isNull());
    }

    // The range boxes of the two pages stand for one value.
    EXPECT_FALSE(w->txtMinRange->isEnabled());
    w->chkRange->setChecked(true);
    // One tick box and its fields follow the other in both directions, which is why the changes
    // below are made now on one page and now on the other.
    EXPECT_TRUE(w->chkRange2->isChecked());
    EXPECT_TRUE(w->txtMinRange2->isEnabled());
    w->txtMinRange2->setText("12.5");
    EXPECT_EQ(w->txtMinRange->text(), "12.5");
    w->txtMaxRange->setText("40");
    EXPECT_EQ(w->txtMaxRange2->text(), "40");
    w->chkRange2->setChecked(false);
    EXPECT_FALSE(w->chkRange->isChecked());
    // The offsets are not coupled as the ranges are: this tick enables txtMatch_offset and leaves
    // txtSet_Offset1 disabled.
    w->offset_check2->setChecked(true);
    EXPECT_TRUE(w->txtMatch_offset->isEnabled());
    EXPECT_FALSE(w->txtSet_Offset1->isEnabled());

    // Above the edition's limit match-all is not offered; at the limit it is.
    SetEditionPatternLimit(8);
    w->EnableMatchControls(true);
    EXPECT_FALSE(w->cmdMatchAll->isEnabled());
    SetEditionPatternLimit(9);
    w->EnableMatchControls(true);
    EXPECT_TRUE(w->cmdMatchAll->isEnabled());
    // Setting 0 does not forbid everything: it puts the limit back to 1000.
    SetEditionPatternLimit(0);
    w->EnableMatchControls(true);
    EXPECT_EQ(EditionPatternLimit(), 1000);

    // The results pane toggles between its two heights.
    w->cmdDrag->click();
    // The taller pane is exactly twice the lower one, 2 * 1815 = 3630, and the second click
    // returns to the lower.
    EXPECT_EQ(w->ResultsPaneHeightTwips(), 3630);
    w->cmdDrag->click();
    EXPECT_EQ(w->ResultsPaneHeightTwips(), 1815);

    // Without a sample there is nothing to match.
    frmMatch* none = Open(db, 0);
    EXPECT_EQ(none->windowTitle(), "Match Pattern");
    EXPECT_EQ(none->lblPatName->text(), "(Unknown)");
    EXPECT_FALSE(none->cmdMatch1->isEnabled());
    // Even without a sample the window hands out a usable pattern, with a scale factor of 1.
    EXPECT_EQ(ToSingle(none->sample().item("Scale Factor")), 1.0f);
}

TEST_F(MatchWindowTest, MatchListsByRankTwiceAndHeadersToggleTheirColumn) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    // The second run starts with results already in the grid. It has to replace them: ten rows
    // again, and not nineteen.
    for (int run = 0; run < 2; ++run) {
        w->cmdMatch1->click();
        ASSERT_EQ(w->GridRows(), 10) << run;
        EXPECT_EQ(w->lblStatus->text(), "Results (larger Ranks are better):");
        const std::vector<double> ranks = Numbers(*w, 2);
        const std::vector<std::string> shown = Column(*w, 1);
        // Ranks may only fall from row to row. Where two are equal, the names decide without
        // regard to case, and strictly, since no two names are the same.
        for (std::size_t k = 1; k < ranks.size(); ++k) {
            EXPECT_GE(ranks[k - 1], ranks[k]) << run << " row " << k;
            if (ranks[k - 1] == ranks[k]) {
                EXPECT_LT(QString::compare(ToQString(shown[k - 1]), ToQString(shown[k]), Qt::CaseInsensitive), 0);
            }
        }
        EXPECT_EQ(Column(*w, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        // The sample itself ranks first; its copy's twin ties by name.
        EXPECT_EQ(shown.front(), "Quartz sample");
        // Records 5 and 8 hold the same profile and so rank the same. A comparison that respected
        // case would put "Gamma copy" before "gamma".
        const auto gamma = std::find(shown.begin(), shown.end(), "gamma");
        ASSERT_NE(gamma, shown.end());
        EXPECT_EQ(*(gamma + 1), "Gamma copy");
        EXPECT_TRUE(Bold(*w, 0, 2));
    }
    EXPECT_TRUE(w->mHaveResults);
    EXPECT_TRUE(w->cmdCompare->isEnabled());
    EXPECT_TRUE(w->itmpat->isEnabled());
    EXPECT_EQ(w->Graph1->SeriesCount(), 1);

    w->GridClick(0, 4);  // "Spearman"
    std::vector<double> spearman = Numbers(*w, 4);
    // Read backwards the values must rise, so from top to bottom they fall. The first click on a
    // header sorts this way and the second turns it round.
    EXPECT_TRUE(std::is_sorted(spearman.rbegin(), spearman.rend()));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Bold(*w, 0, c), c == 4) << c;
    for (int c = 0; c < 7; ++c) EXPECT_EQ(Bold(*w, 3, c), c == 4) << c;
    w->GridClick(0, 4);
    spearman = Numbers(*w, 4);
    EXPECT_TRUE(std::is_sorted(spearman.begin(), spearman.end()));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Bold(*w, 0, c), c == 4) << c;
    // The first column counts places and does not travel with the records when the order changes.
    EXPECT_EQ(Column(*w, 0).front(), "1");

    // New rank weights rank and show the results again.
    ModalAnswers answers;
    // Registered before the click, because the weights dialog is modal and the click returns only
    // once it is closed.
    answers.Then("frmRankWeighting", [](QDialog& d) {
        auto& dialog = static_cast<frmRankWeighting&>(d);
        dialog.SetTexts({"1", "0", "0", "0"});
        dialog.cmdOK->click();
    });
    w->cmdApplyCoeffs->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(w->lblWeightSpear->text(), "1.00");
    EXPECT_EQ(w->lblWeightPara->text(), "0.00");
    // With weight 1 on Spearman and 0 on the others the rank is the Spearman value itself, so the
    // two columns must agree text for text.
    EXPECT_EQ(Column(*w, 2), Column(*w, 4));
    const std::vector<double> ranks = Numbers(*w, 2);
    EXPECT_TRUE(std::is_sorted(ranks.rbegin(), ranks.rend()));
}

// The right button on the header row opens the results menu, and its "Edit selected pattern"
// then sorts by the column under the mouse, as a click on the header does.
TEST_F(MatchWindowTest, TheRightButtonOnTheHeaderRowOpensTheResultsMenu) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    ASSERT_TRUE(Bold(*w, 0, 2));
    QHeaderView* header = w->grdResults->horizontalHeader();
    // The middle of section 4, in the header's own coordinates. The handler has to find the column
    // from this point, as no cell is current there.
    const int x = header->sectionViewportPosition(4) + header->sectionSize(4) / 2;
    const QPoint at(x, header->height() / 2);
    // The event is made by hand and sent to the header's viewport, which is where Qt delivers a
    // real right click on a header.
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &press);
    EXPECT_TRUE(w->mnuResults->isVisible());
    // The action is triggered with the menu already closed, so the column must have been
    // remembered when the menu opened.
    w->mnuResults->hide();
    w->itmEditPat->trigger();
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Bold(*w, 0, c), c == 4) << c;  // sorted by "Spearman"
    const std::vector<double> spearman = Numbers(*w, 4);
    EXPECT_TRUE(std::is_sorted(spearman.rbegin(), spearman.rend()));
}

// At the window's opening size every caption of the two pages is whole and no control lies
// over another ("Exclude patterns with:" once lay under the "Kol-Smir <" box).
TEST_F(MatchWindowTest, ThePagesShowEveryCaptionWhole) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    // A small main window, with the child at its own size hint, is the tightest case in which the
    // captions still have to fit.
    MDIMain::Instance().resize(1000, 700);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->resize(sub->sizeHint());
    for (int page = 0; page < 2; ++page) {
        w->tbsSwitch->setCurrentIndex(page);
        QApplication::processEvents();
        QWidget* shown = w->picSwitch[static_cast<std::size_t>(page)];
        ASSERT_TRUE(shown->isVisible());
        std::vector<QWidget*> controls;
        // Direct children only: a control inside another one lies within its parent and would
        // count as an overlap.
        for (QWidget* c : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible()) controls.push_back(c);
        for (QWidget* c : controls) {
            // The width is asked only of labels, tick boxes and buttons, whose size hint covers
            // their text. An edit box may well be narrower than its hint.
            if (qobject_cast<QLabel*>(c) || qobject_cast<QCheckBox*>(c) || qobject_cast<QPushButton*>(c))
                EXPECT_GE(c->width(), c->sizeHint().width()) << page << " " << c->objectName().toStdString();
            for (QWidget* other : controls)
                if (other != c)
                    EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                        << page << " " << c->objectName().toStdString() << " / " << other->objectName().toStdString();
        }
    }
    EXPECT_EQ(w->ckInclude->text(), "E&xclude patterns with:");
    // The picture is an extra that is taken only when a folder is given; the checks above run
    // either way.
    if (const char* folder = std::getenv("TROV_SCREENSHOT_DIR"))
        EXPECT_TRUE(w->parentWidget()->grab().save(QString(folder) + "/frmMatch_quantitative.png"));
}

TEST_F(MatchWindowTest, OverlaysTakeTheSlotColoursUpToSeven) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    // A click in the first column toggles the row's overlay, and a mark takes the place of the row
    // number.
    ClickCell(*w, 1, 0);
    EXPECT_EQ(w->Graph1->SeriesCount(), 2);
    EXPECT_EQ(w->GridText(1, 0), QString::fromUtf8("\xE2\x80\xA2"));
    EXPECT_EQ(w->Graph1->SeriesColor(2), 0x800000);
    // The graph and the grid must agree: 0x800000 with red in the lowest byte is the same dark
    // blue as QColor(0, 0, 128).
    EXPECT_EQ(w->grdResults->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 128));
    EXPECT_TRUE(w->itmClearOverGraphs->isEnabled());
    // The overlay is the row's reference.
    EXPECT_EQ(w->overlaySlots[1].Name, FromQString(w->GridText(1, 7)));
    for (int row = 2; row <= 7; ++row) ClickCell(*w, row, 0);
    // Seven overlays and the sample make eight series. The sample is series 1, so slot 1 is drawn
    // as series 2 and slot 7 as series 8.
    EXPECT_EQ(w->Graph1->SeriesCount(), 8);
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_EQ(static_cast<std::uint32_t>(w->Graph1->SeriesColor(static_cast<std::int16_t>(slot + 1))),
                  OverlaySlots::Colour(slot));
    // An eighth is refused and the range boxes go back to the sample's range.
    w->txtMinRange->setText("12");
    ClickCell(*w, 8, 0);
    EXPECT_EQ(w->Graph1->SeriesCount(), 8);
    EXPECT_EQ(w->GridText(8, 0), "8");
    EXPECT_EQ(FromQString(w->txtMinRange->text()), SampleRangeTexts(w->sample()).first);
    // A second click on a marked row takes its overlay away again.
    ClickCell(*w, 2, 0);
    EXPECT_EQ(w->Graph1->SeriesCount(), 7);
    EXPECT_EQ(w->GridText(2, 0), "2");
    // Row 2 was the second overlay and held slot 2. Its slot is free again while slots 3 to 7 keep
    // theirs, so the next overlay fills the gap.
    EXPECT_EQ(w->overlaySlots.FreeSlot(), 2);
    w->itmClearGraphs->trigger();
    EXPECT_EQ(w->Graph1->SeriesCount(), 1);
    EXPECT_EQ(Column(*w, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    // "Overlay on Graph" does the same for the current row.
    w->SetCurrentCell(4, 1);
    w->itmShowOverlaid->trigger();
    EXPECT_EQ(w->Graph1->SeriesCount(), 2);
    // Each of the two menu actions toggles, so the second takes away what the first has drawn.
    w->itmShowOverlaid2->trigger();
    EXPECT_EQ(w->Graph1->SeriesCount(), 1);

    // A drag on the graph puts its x range into the range boxes; Reset View puts the sample's back.
    w->Graph1_Drag(1, 0, 20.5f, 0.8f, 30.25f, 0.1f);
    EXPECT_EQ(w->txtMinRange->text(), "20.5");
    // Read from the second page's box, which shows that a drag reaches both pages. The y values of
    // the drag appear in neither box.
    EXPECT_EQ(w->txtMaxRange2->text(), "30.25");
    w->itmZoom->trigger();
    EXPECT_EQ(FromQString(w->txtMaxRange->text()), SampleRangeTexts(w->sample()).second);
}

TEST_F(MatchWindowTest, MatchAllShowsTheMatrixHighlightedAndDrawsItsPairs) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    ModalAnswers answers;
    // Match-all asks for its tests in a modal dialog, so the answer has to wait before the button
    // is clicked.
    answers.Then("frmMatchAllOpts", SpearmanAndKolSmir());
    w->cmdMatchAll->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(w->last_thing_done, 5);
    EXPECT_TRUE(w->mHaveResults);
    EXPECT_EQ(w->lblStatus->text(), "Results:");
    // A new dialog object still reports 0.8: the cut-off is kept program-wide and outlives the
    // dialog that set it.
    EXPECT_FLOAT_EQ(frmMatchAllOpts(nullptr).highlt, 0.8f);
    ASSERT_EQ(w->GridRows(), 10);
    ASSERT_EQ(w->grdResults->model()->columnCount(), 11);
    // Column c and row r of the matrix belong to records c and r, so names_[2] heads column 3.
    EXPECT_EQ(FromQString(w->GridText(0, 3)), names_[2]);
    EXPECT_EQ(FromQString(w->GridText(4, 0)), names_[3]);
    int bold = 0;
    for (int r = 1; r <= 9; ++r) {
        for (int c = 1; c <= 9; ++c) {
            const double v = std::stod(FromQString(w->GridText(r, c)));
            // The cut-off itself is not highlighted; a value has to lie above 0.8 to be shown
            // bold.
            EXPECT_EQ(Bold(*w, r, c), v > 0.8) << r << "," << c << " " << v;
            bold += v > 0.8 ? 1 : 0;
        }
    }
    EXPECT_GE(bold, 9);  // every pattern against itself
    // The results pane has grown to its larger height without a click on cmdDrag.
    EXPECT_EQ(w->ResultsPaneHeightTwips(), 3630);
    // A diagonal cell draws its pattern alone, another cell the row's with the column's.
    ClickCell(*w, 3, 3);
    EXPECT_EQ(w->Graph1->SeriesCount(), 1);
    ClickCell(*w, 2, 5);
    EXPECT_EQ(w->Graph1->SeriesCount(), 2);
    // Cell (2, 5) pairs record 2 with record 5. The row's pattern takes the place of the sample
    // and the column's goes into overlay slot 1.
    EXPECT_EQ(w->overlaySlots[1].Name, names_[4]);
    EXPECT_EQ(w->grdResults->toolTip(), ", ");
    // The matrix names no record: marks and the header do nothing.
    w->SetCurrentCell(2, 1);
    w->itmIgnore->trigger();
    w->GridClick(0, 2);
    // The second row still carries the second record's name, so neither the mark nor the click on
    // the header has changed the matrix.
    EXPECT_EQ(FromQString(w->GridText(2, 0)), names_[1]);
    // Save writes the match-all results file.
    prompter_->QueueFile(Chosen(Root() / "all.txt"));
    w->cmdSave_res->click();
    EXPECT_TRUE(w->savedResults);
    const std::string text = ReadFile(Root() / "all.txt");
    EXPECT_EQ(text.rfind("Matching all patterns against all patterns for database: " + db->fileName(), 0), 0u);
    EXPECT_NE(text.find("Spearman test, with weight 0.5\tKol-Smir test, with weight 0.5"), std::string::npos);
}

TEST_F(MatchWindowTest, CrossValidateComparesTheMatchAllColumnsIntoTheFixedFile) {
    NINE_RECORDS(db);
    // The output has a fixed name below the home folder. Pointing HOME into the test's folder
    // keeps the user's own folder untouched.
    Set("HOME", Root() / "user");
    const std::filesystem::path file = Root() / "user" / "output.xls";
    frmMatch* w = Open(db, 2);
    auto* button = w->findChild<QPushButton*>("cmdCrossVal");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Cross Validate");
    ASSERT_TRUE(button->isEnabled());
    // Without a match-all table nothing happens.
    button->click();
    // The button is enabled without a match-all table but writes no file. The same holds below
    // after an ordinary match, whose list is not a matrix.
    EXPECT_FALSE(std::filesystem::exists(file));
    w->cmdMatch1->click();
    ASSERT_EQ(w->last_thing_done, 1);
    button->click();
    EXPECT_FALSE(std::filesystem::exists(file));

    ModalAnswers answers;
    answers.Then("frmMatchAllOpts", SpearmanAndKolSmir());
    w->cmdMatchAll->click();
    ASSERT_EQ(w->last_thing_done, 5);
    button->click();
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty());
    // Nine blocks, one per column, each comparing the eight others.
    EXPECT_EQ(text.rfind("Comparing " + names_[0] + " with: 1\r\nPattern\tSpearman\tParametric\r\n" + names_[1] +
                             "\t",
                         0),
              0u);
    std::size_t blocks = 0, lines = 0;
    // Each search starts behind the last line end found, so no line is counted twice.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    for (std::size_t at = 0; (at = text.find("Comparing ", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, 9u);
    // A block has two heading lines, eight compared patterns and one more line, eleven in all, so
    // nine blocks make 99 lines.
    EXPECT_EQ(lines, 9u * (2 + 8 + 1));
    EXPECT_NE(text.find("Comparing " + names_[8] + " with: 9\r\n"), std::string::npos);
    // The table shown, by the cross-validation of the matching library.
    ASSERT_EQ(CrossValidate(w->results.matrix(), db->count(), Root() / "expected.xls"), 0);
    EXPECT_EQ(text, ReadFile(Root() / "expected.xls"));
    EXPECT_NE(FromQString(w->lblStatus->text()).find("output.xls"), std::string::npos);
}

TEST_F(MatchWindowTest, SaveWritesTheShownRowsAndCloseAsksUntilSaved) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdSave_res->click();
    EXPECT_EQ(prompter_->messages().back(), "There are no results to save yet.");
    w->cmdMatch1->click();
    // Sorted by another column than the rank, so that a report in rank order would not pass for
    // one in the order shown.
    w->GridClick(0, 3);  // the file holds the rows as shown
    EXPECT_FALSE(w->savedResults);

    // A run stopped by the limit keeps the list, and Save writes the match report of it.
    SetEditionPatternLimit(8);
    ModalAnswers answers;
    answers.Then("frmMatchAllOpts", SpearmanAndKolSmir());
    w->cmdMatchAll_Click();
    // The options dialog is answered before the limit is looked at, so the refusal comes only
    // after OK.
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, the database is too large to do this. Please use a maximim of 8 patterns.");
    EXPECT_EQ(w->last_thing_done, 1);
    EXPECT_EQ(w->results.kind(), ResultsGrid::Kind::List);
    EXPECT_EQ(w->GridRows(), 10);

    // A cancelled dialog saves nothing, and Close asks.
    prompter_->QueueFile(FileDialogResult{});
    w->cmdSave_res->click();
    EXPECT_FALSE(w->savedResults);
    prompter_->QueueMessage(MsgAnswer::Cancel);
    w->cmdClose->click();
    // A closed window may be deleted later. The pending deletions are carried out first, so a
    // window that had really closed would be missing from the list.
    FlushDeletes();
    EXPECT_EQ(prompter_->messages().back(), "Would you like to save your numerical results?");
    ASSERT_EQ(MatchWindows().size(), 1u);

    // Yes to saving, and the save cancelled: the window stays, and asks again next time.
    prompter_->QueueMessage(MsgAnswer::Yes);
    // The save dialog that follows Yes is cancelled, and that has to stop the closing too, or the
    // results would be lost.
    prompter_->QueueFile(FileDialogResult{});
    w->cmdClose->click();
    FlushDeletes();
    ASSERT_EQ(MatchWindows().size(), 1u);

    prompter_->QueueFile(Chosen(Root() / "match.txt"));
    w->itmSave->trigger();
    EXPECT_TRUE(w->savedResults);
    // The expected report is written by the same library call from the window's own texts and
    // rows, which checks that the window hands over the right ones.
    ReportHeader h;
    h.sampleChemicalName = "Quartz sample";
    h.sampleFileName = w->sample().fileName();
    h.databaseFile = db->fileName();
    h.minRangeText = FromQString(w->txtMinRange->text());
    h.maxRangeText = FromQString(w->txtMaxRange->text());
    ASSERT_EQ(WriteMatchReport(Root() / "want.txt", h, w->results.list()), 0);
    const std::string written = ReadFile(Root() / "match.txt");
    EXPECT_EQ(written, ReadFile(Root() / "want.txt"));
    // The rows in the order shown, each starting with its record name.
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Three lines of heading, the column titles and nine rows make 13. getline removes only the
    // line feed, so each line still ends in a carriage return.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], "ID\tName/ID\tRank\tParametric\tSpearman\tKol-Smir\tPara Peaks\r");
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(lines[static_cast<std::size_t>(3 + r)].rfind(FromQString(w->GridText(r, 7)) + "\t" +
                                                                    FromQString(w->GridText(r, 1)) + "\t",
                                                                0),
                  0u);

    // Saved results close without a question.
    const std::size_t asked = prompter_->messages().size();
    w->cmdClose->click();
    FlushDeletes();
    EXPECT_EQ(prompter_->messages().size(), asked);
    EXPECT_TRUE(MatchWindows().empty());
}

TEST_F(MatchWindowTest, MarksSetTheRecordsIgnoreAndPrintingGivesOneLandscapePage) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    w->SetCurrentCell(3, 2);
    // Taken before the mark is set, so the record can be looked up by its name whatever the grid
    // shows afterwards.
    const std::string name = FromQString(w->GridText(3, 7));
    w->itmIgnore->trigger();
    EXPECT_EQ(w->GridText(3, 0), "X");
    EXPECT_EQ(IgnoreOf(*db, name), 1);
    // Grid row 3 is the model's row 2. The mark has a colour of its own, almost black.
    EXPECT_EQ(w->grdResults->model()->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(4, 0, 0));
    w->itmMark->trigger();
    // Once the mark is gone, the first cell shows the row's number again.
    EXPECT_EQ(w->GridText(3, 0), "3");
    EXPECT_EQ(IgnoreOf(*db, name), 0);

    // All rows turn round, each on its own record.
    w->SetCurrentCell(2, 1);
    w->itmIgnore->trigger();
    // Turns every mark round: only row 2 was ignored before, so afterwards it alone takes part and
    // the other eight carry an "X".
    w->itmUseonly->trigger();
    for (int r = 1; r <= 9; ++r) {
        const std::string id = FromQString(w->GridText(r, 7));
        EXPECT_EQ(w->GridText(r, 0), r == 2 ? QString::number(r) : QString("X")) << r;
        EXPECT_EQ(IgnoreOf(*db, id), r == 2 ? 0 : 1) << r;
    }
    // The current row has moved from 2 to the last one while the marks were turned round.
    EXPECT_EQ(w->CurrentGridRow(), 9);
    // A new window on the database clears every mark.
    frmMatch* other = Open(db, 1);
    for (std::int32_t i = 1; i <= db->count(); ++i) EXPECT_EQ(db->GetPattern(i)->item("Ignore").i2(), 0);
    other->cmdClose->click();

    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    // The marks above are checked in any case; only the printing needs the outside tool.
    if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
    // A cancelled print dialog prints nothing.
    w->cmdPrint->click();
    // No answer is queued here, which counts as Cancel. The request is recorded all the same, so
    // the landscape default that it offers can be read.
    ASSERT_EQ(prompter_->asked().back().kind, ScriptedPrompter::Kind::Print);
    EXPECT_EQ(prompter_->asked().back().print.initial.orientation, 2);
    PrintChoice choice;
    choice.orientation = 2;
    choice.outputFile = (Root() / "graph.pdf").string();
    prompter_->QueuePrint(choice);
    w->itmprint->trigger();
    QProcess info;
    info.start(pdfinfo, {ToQString(choice.outputFile)});
    ASSERT_TRUE(info.waitForFinished(120000));
    const std::string out = info.readAllStandardOutput().toStdString();
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(Pages:\s+1\n)"))) << out;
    std::smatch size;
    ASSERT_TRUE(std::regex_search(out, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+))"))) << out;
    // The PDF's page is wider than it is high, so the landscape choice reached the printer.
    EXPECT_GT(std::stod(size[1]), std::stod(size[2])) << out;
}

TEST_F(MatchWindowTest, FurtherWindowsEditingAndCopying) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    // A double click on a row opens a window on its record of the same database.
    const QString picked = w->GridText(4, 1);
    w->GridDoubleClick(4, 1);
    std::vector<frmMatch*> windows = MatchWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[1]->database(), db);
    // The new window shares the database, but its sample is not tied to a record number: the index
    // is 0.
    EXPECT_EQ(windows[1]->mSampleIndex, 0);
    EXPECT_EQ(ToQString(windows[1]->sample().ChemicalName()), picked);
    w->SetCurrentCell(5, 1);
    w->itmMatchNew->trigger();
    // The count stands at 1 here although two windows were opened from this one.
    EXPECT_EQ(w->num_match_windows, 1);
    EXPECT_EQ(MatchWindows().size(), 3u);
    // The header row does not open one.
    w->GridDoubleClick(0, 2);
    EXPECT_EQ(MatchWindows().size(), 3u);

    // Editing the sample and closing the editor without keeping the changes (No to its save
    // question) puts it back.
    prompter_->QueueMessage(MsgAnswer::No);
    ModalAnswers answers;
    answers.Then("PatternEditor", [](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        editor.GetPattern()->ChemicalName("changed");
        EXPECT_EQ(editor.PatternSource(), "Sample Pattern - Changes not saved to disk");
        EXPECT_FALSE(editor.mReadOnly);
        editor.reject();
    });
    w->cmdEdit->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(w->sample().ChemicalName(), "Quartz sample");

    // Copy is greyed until the selection first changes.
    EXPECT_FALSE(w->itCopy->isEnabled());
    // A row selected by the program leaves Copy disabled; a change through the view's selection
    // model, as a user makes it, enables it.
    w->SelectGridRow(2);
    EXPECT_FALSE(w->itCopy->isEnabled());
    const QAbstractItemModel* m = w->grdResults->model();
    // The model's row 2 is grid row 3, so the copied text begins with "3", a tab and that row's
    // name.
    w->grdResults->selectionModel()->setCurrentIndex(
        m->index(2, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->itCopy->isEnabled());
    w->itCopy->trigger();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("3\t" + w->GridText(3, 1) + "\t")) << copied.toStdString();
}

// A real pattern's processed profile over 22 .. 100 (3901 points), scaled to a largest value of 1.
std::vector<float> Component(const std::string& file) {
    for (const auto& r : RealPatterns()) {
        if (r.file != file) continue;
        const Variant v = r.pattern->ProcessedProfile();
        const SafeArray& a = *v.deref().array();
        // At 50 points per x unit a pattern that starts at 10 has its x = 22 at index 600.
        // Rounding guards against a product just below the whole number.
        const auto first = static_cast<std::int32_t>(std::lround((22.0f - r.pattern->StartAngle()) * 50.0f));
        std::vector<float> out(a.data<float>() + first, a.data<float>() + first + 3901);
        const float top = *std::max_element(out.begin(), out.end());
        for (float& y : out) y /= top;
        return out;
    }
    return {};
}

// Makes a pattern whose raw and processed profiles are the same. Its range is fixed at 22 to 100,
// so y has to hold 3901 points to keep the step of 0.02. The peaks are searched once everything
// else is set.
std::unique_ptr<Pattern> Phase(const std::vector<float>& y, const std::string& file, const std::string& name) {
    auto p = std::make_unique<Pattern>();
    const Variant data = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
    p->profile(data);
    p->ProcessedProfile(data);
    p->StartAngle(22.0f);
    p->EndAngle(100.0f);
    p->fileName(file);
    p->ChemicalName(name);
    std::int16_t mode = 0;
    p->PeakSearch(0.05f, mode);
    return p;
}

TEST_F(MatchWindowTest, TheMixtureAnalysisFillsTheQuantitativeLayoutAndScalesOverlays) {
    const std::vector<float> a = Component("Cu3Au-1.raw"), b = Component("xy_text.txt"), c = Component("1517474.cif");
    if (a.empty() || b.empty() || c.empty()) GTEST_SKIP() << "real patterns missing in " << RealDataDir();
    std::vector<float> mix(a.size());
    // The shares add up to 1, so the analysis should find 75 % for A. C is in the database but not
    // in the mix.
    for (std::size_t k = 0; k < a.size(); ++k) mix[k] = 0.75f * a[k] + 0.25f * b[k];
    const auto pa = Phase(a, "A.raw", "phase A"), pb = Phase(b, "B.raw", "phase B"), pc = Phase(c, "C.raw", "phase C");
    const auto sample = Phase(mix, "mix.raw", "mixture");
    std::shared_ptr<DataArchive> db = MakeDatabase(
        Root() / "mix.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}, {"C.raw", pc.get()}, {"mix.raw", sample.get()}});
    frmMatch* w = Open(db, 4);
    w->tbsSwitch->setCurrentIndex(1);
    // Unticked so that the exclusion limits beside it do not decide which phases take part.
    w->ckInclude->setChecked(false);
    w->cmdOffset->click();
    ASSERT_EQ(w->last_thing_done, 3) << FromQString(w->lblStatus->text());
    EXPECT_EQ(w->lblStatus->text(), "Analysis Results:");
    EXPECT_EQ(w->GridText(0, 7), "Scale %");
    EXPECT_TRUE(Bold(*w, 0, 7));
    EXPECT_TRUE(w->chkScale->isEnabled());
    EXPECT_TRUE(w->cmdResidual->isEnabled());
    // The rows are sorted by share, so the larger phase comes first. In this layout the record
    // name stands in column 9.
    ASSERT_EQ(w->GridText(1, 9), "A.raw");
    EXPECT_NEAR(std::stod(FromQString(w->GridText(1, 7))), 75.0, 1.0);
    // The sample's record takes part again afterwards.
    for (std::int32_t i = 1; i <= db->count(); ++i) EXPECT_EQ(db->GetPattern(i)->item("Ignore").i2(), 0) << i;

    // With "Scale Graphs" an overlay of a phase is drawn at its share.
    w->chkScale->setChecked(true);
    ClickCell(*w, 1, 0);
    ASSERT_EQ(w->Graph1->SeriesCount(), 2);
    double share = 0;
    // The share is taken from the result's own text, a percentage, and not from the known 0.75:
    // the drawing must agree with what the row says.
    for (const MatchResult& r : w->mResults)
        if (r.recordName == "A.raw") share = std::stod(r.scaleText) / 100.0;
    const Variant drawn = w->Graph1->SeriesData(2);
    const SafeArray& values = *drawn.deref().array();
    // The drawn array counts from 1 and the vector from 0, hence i - 1.
    for (std::int32_t i : {1, 1000, 3000})
        EXPECT_NEAR(values.at<float>(i), a[static_cast<std::size_t>(i - 1)] * share, 1e-5) << i;
    // Saving writes the quantitative report.
    prompter_->QueueFile(Chosen(Root() / "quant.txt"));
    w->cmdSave_res->click();
    EXPECT_TRUE(w->savedResults);
    EXPECT_EQ(ReadFile(Root() / "quant.txt").rfind("Quantitative Analysis of Pattern: mixture (mix.raw)", 0), 0u);
}

}  // namespace
}  // namespace trov::app::test

namespace trov::app::test {
namespace {

// Pictures for a person to look at: the window after a match with two overlays, after a
// match-all, and the match-all options dialog.
TEST_F(MatchWindowTest, LooksAsItShould) {
    // Pictures are taken only when a folder is named; an ordinary run skips the test.
    const char* folder = std::getenv("TROV_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "TROV_SCREENSHOT_DIR not set";
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    ClickCell(*w, 2, 0);
    ClickCell(*w, 4, 0);
    QApplication::processEvents();
    EXPECT_TRUE(MDIMain::Instance().grab().save(QString(folder) + "/frmMatch_match.png"));
    w->parentWidget()->showMaximized();
    // Shown without exec, so the test goes on and can take the picture while the dialog is open.
    frmMatchAllOpts options;
    options.show();
    QApplication::processEvents();
    EXPECT_TRUE(options.grab().save(QString(folder) + "/frmMatchAllOpts.png"));
    options.hide();
    ModalAnswers answers;
    answers.Then("frmMatchAllOpts", SpearmanAndKolSmir());
    w->cmdMatchAll->click();
    // An off-diagonal cell, so the picture has the curves of two patterns in it.
    ClickCell(*w, 2, 5);
    w->tbsSwitch->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(MDIMain::Instance().grab().save(QString(folder) + "/frmMatch_all.png"));
}

TEST_F(MatchWindowTest, TheMixtureAnalysisOfAReadOnlyDatabaseSaysSoAndShowsNoShares) {
    const std::vector<float> a = Component("Cu3Au-1.raw"), b = Component("xy_text.txt"), c = Component("1517474.cif");
    if (a.empty() || b.empty() || c.empty()) GTEST_SKIP() << "real patterns missing in " << RealDataDir();
    // A pure phase A, in a database whose records still hold the shares of an earlier analysis
    // of another sample: A 0.75, B 0.25.
    const auto pa = Phase(a, "A.raw", "phase A"), pb = Phase(b, "B.raw", "phase B"), pc = Phase(c, "C.raw", "phase C");
    const auto sample = Phase(a, "pure.raw", "pure A");
    pa->item("SVDresult", Variant::R4(0.75f));
    pa->item("Deviation", Variant::R4(0.01f));
    pb->item("SVDresult", Variant::R4(0.25f));
    pb->item("Deviation", Variant::R4(0.01f));
    const fs::path file = Root() / "earlier.par";
    // The returned archive is dropped at once: the test opens the file again through the main
    // window, as a user would.
    MakeDatabase(file, {{"A.raw", pa.get()}, {"B.raw", pb.get()}, {"C.raw", pc.get()}, {"pure.raw", sample.get()}});
    // The whole file is kept, to show at the end that the failed analysis did not change a single
    // byte.
    const std::string before = ReadFile(file);

    // File > Open with the read-only box ticked, the sample's row, Match.
    FileDialogResult chosen = Chosen(file);
    chosen.readOnly = true;
    prompter_->QueueFile(chosen);
    MDIMain::Instance().itmOpen_Click();
    DBInfo* dbWindow = nullptr;
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (auto* d = qobject_cast<DBInfo*>(sub->widget())) dbWindow = d;
    ASSERT_NE(dbWindow, nullptr);
    ASSERT_TRUE(dbWindow->mDB->ReadOnly());
    // Row 4 is "pure.raw", the last of the four records. It is made current and clicked before
    // Match is pressed, so that it becomes the sample.
    dbWindow->SetCurrentGridRow(4);
    dbWindow->GridClick(4, 1);
    dbWindow->cmdMatch->click();
    const auto windows = MatchWindows();
    ASSERT_EQ(windows.size(), 1u);
    frmMatch* w = windows[0];
    ASSERT_EQ(w->sample().ChemicalName(), "pure A");

    w->tbsSwitch->setCurrentIndex(1);
    w->ckInclude->setChecked(false);
    w->cmdOffset->click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kAnalysisReadOnly}));
    EXPECT_EQ(FromQString(w->lblStatus->text()), kAnalysisFailedStatus);
    // The old shares in the records could pass for a result. No results are reported, and the grid
    // has neither the share column nor a row for A.
    EXPECT_FALSE(w->mHaveResults);
    EXPECT_NE(w->GridText(0, 7), "Scale %");
    for (int r = 1; r < w->GridRows(); ++r) EXPECT_NE(w->GridText(r, 9), "A.raw") << r;
    // The button is enabled again after the failure.
    EXPECT_TRUE(w->cmdOffset->isEnabled());
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(MatchWindowTest, RankWeightsTooLargeForARankAreRefusedByTheDialog) {
    NINE_RECORDS(db);
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    ASSERT_TRUE(w->mHaveResults);
    // Kept for the comparison below: a refused set of weights must not alter a single rank.
    const std::vector<std::string> ranks = Column(*w, 2);
    ModalAnswers answers;
    bool stayedOpen = false;
    answers.Then("frmRankWeighting", [&](QDialog& d) {
        auto& dialog = static_cast<frmRankWeighting&>(d);
        // Each weight fits a float on its own, but their sum, 6E+38, lies beyond the largest one,
        // about 3.4E+38.
        dialog.SetTexts({"3E+38", "3E+38", "0", "0"});
        dialog.cmdOK->click();
        // Asked between OK and Cancel, because after Cancel the dialog is closed in either case.
        stayedOpen = dialog.isVisible();
        dialog.cmdCancel->click();
    });
    w->cmdApplyCoeffs->click();
    ASSERT_TRUE(answers.done());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kRankWeightsNotNumeric}));
    EXPECT_EQ(w->lblWeightSpear->text(), "0.50");
    EXPECT_EQ(w->lblWeightPara->text(), "0.50");
    EXPECT_EQ(Column(*w, 2), ranks);

    // Large weights whose sum still fits are taken.
    answers.Then("frmRankWeighting", [](QDialog& d) {
        auto& dialog = static_cast<frmRankWeighting&>(d);
        // The sum, 2E+38, is still below the largest float, so the dialog accepts the weights.
        dialog.SetTexts({"1E+38", "1E+38", "0", "0"});
        dialog.cmdOK->click();
    });
    w->cmdApplyCoeffs->click();
    ASSERT_TRUE(answers.done());
    // Still only the message of the first attempt, and each rank is a finite number.
    EXPECT_EQ(prompter_->messages().size(), 1u);
    for (const std::string& rank : Column(*w, 2)) EXPECT_TRUE(std::isfinite(std::stod(rank))) << rank;
}

TEST_F(MatchWindowTest, WeightsOfTheSettingsTooLargeForARankGiveTheMessageAndNoResults) {
    NINE_RECORDS(db);
    // Default weights the settings file holds; the window takes them at its load.
    Prefs().gMatchW1 = 3e38f;
    Prefs().gMatchW2 = 3e38f;
    // The weights have to be in the settings before the window is made, because it reads them once
    // at its load.
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    // These weights never went through the dialog, so the match itself has to find out that their
    // sum does not fit.
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kRankWeightsNotNumeric}));
    EXPECT_FALSE(w->mHaveResults);
    EXPECT_TRUE(w->cmdMatch1->isEnabled());
    // With offsets the same, and the database keeps every record.
    w->offset_check2->setChecked(true);
    w->cmdMatch1->click();
    EXPECT_EQ(prompter_->messages().size(), 2u);
    EXPECT_FALSE(w->mHaveResults);
    // A second archive reads the file from disk, so the check does not rest on what the window's
    // own archive still holds in memory.
    DataArchive again;
    ASSERT_EQ(again.OpenFile(db->fileName(), false), 0);
    EXPECT_EQ(again.count(), 9);
    for (std::int32_t i = 1; i <= again.count(); ++i) EXPECT_NE(again.GetPattern(i), nullptr) << i;
}

}  // namespace
}  // namespace trov::app::test
