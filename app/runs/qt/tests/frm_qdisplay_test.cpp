// The quality-control results window offscreen over a run folder of real mixtures, its views
// recorded: the hand-over's files, picks, overlays and withdrawals, the panel, the matrix
// source, saving on closing, the log's saving and the sample picture's messages.

#include "app/runs/qt/frm_qdisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextCursor>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/runs/auto_cluster.h"
#include "app/runs/qt/q_display_views.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"
#include "app/shell/program_values.h"
#include "platform/qt/rtf/rtf.h"
#include "views/zentrovogl.h"

namespace trov::app::test {
namespace {

// Tests the quality-control results window from its opening over a run folder to the saving on
// closing. MakeRun writes the database and text files, Open hands them to a window whose drawing
// calls land in RecordedViews, and Pick delivers the notice that a three-dimensional view would
// send. On a pick the window asks Selections for the whole selection, so a test fills selected
// before it calls Pick. Curves are kept by view handle and are not erased on removal, which makes
// them a log of what was drawn rather than a picture of what is showing.
class RecordedViews : public QcViewCalls {
public:
    void SetInitialParam1(float aspect, float) override { aspects.push_back(aspect); }
    std::int32_t CreateThreeDTreeWindow(QWidget*, const QcThreeDView& v) override {
        threeD.push_back(v);
        // Both kinds of window draw from the one counter, so a handle is not given out twice and
        // the first is 40.
        return next++;
    }
    std::int32_t CreatePatternWindow(QWidget*, float, bool) override { return next++; }
    void AddPattern(std::int32_t view, const QcCurve& c) override { curves[view].push_back(c); }
    void RemovePattern(std::int32_t view, std::int32_t item) override { removed.push_back({view, item}); }
    std::vector<std::int32_t> Selections(std::int32_t, std::int32_t n) override {
        // One flag for each of the n patterns, numbered from 1: with n = 5 and selected {2, 5} the
        // answer is 0, 1, 0, 0, 1. Numbers outside 1 to n are dropped, which keeps the write
        // inside the vector.
        std::vector<std::int32_t> out(static_cast<std::size_t>(n));
        for (std::int32_t i : selected)
            if (i >= 1 && i <= n) out[static_cast<std::size_t>(i - 1)] = 1;
        return out;
    }
    void Resize(std::int32_t) override {}
    void Destroy(std::int32_t view) override { destroyed.push_back(view); }

    std::int32_t next = 40;
    std::vector<float> aspects;
    std::vector<QcThreeDView> threeD;
    std::map<std::int32_t, std::vector<QcCurve>> curves;
    std::vector<std::pair<std::int32_t, std::int32_t>> removed;
    std::vector<std::int32_t> destroyed;
    std::vector<std::int32_t> selected;
};

class QcWindow : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        ResetProgramValues();
    }
    void TearDown() override {
        ResetProgramValues();
        // MakeRun sets this program-wide folder, so it is emptied here lest a later test find a
        // run that is gone.
        currentRunFolder().clear();
        RunsTest::TearDown();
    }
    // A run folder: a database of n mixtures, mmds.dat and coords.dat of an earlier run, the log.
    bool MakeRun(int n) {
        std::vector<std::vector<double>> refs;
        for (const char* f : {"Cu3Au-1.raw", "BT86.raw"}) {
            std::vector<double> y = Resampled(f);
            if (!y.empty()) refs.push_back(std::move(y));
        }
        // Both measured patterns are needed for a mixture; false makes the tests skip instead of
        // fail where the data folder is absent.
        if (refs.size() < 2) return false;
        run_ = Folder("run");
        data_ = Folder("data");
        DataArchive db;
        EXPECT_EQ(db.NewFile((run_ / "samples.par").string()), 0);
        // The fixed seed gives the same noise on each run of the tests.
        std::mt19937 random(3);
        // Counting from 1 makes the name agree with the record number: sample3.raw is record 3.
        // With n = 5 the first sample is 0.2 of one pattern and 0.8 of the other, and the fifth is
        // the first pattern alone plus noise.
        for (int k = 1; k <= n; ++k) {
            const std::string name = "sample" + std::to_string(k) + ".raw";
            auto p = MeasuredPattern(NoisyMixture(refs, {k / double(n), 1 - k / double(n)}, random), name);
            // Only the path is stored; no raw file is written to data_. The picture test puts its
            // own file beside this path.
            p->item("longfilename", Variant::Str(BStr((data_ / name).string())));
            db.AddPattern(*p, name);
        }
        // The database has to be on disk and closed before Open reads the same file again.
        db.Flush();
        db.CloseArchive();
        // The two files differ in content, so reading coords.dat later tells whether mmds.dat has
        // taken its place. Each temporary stream closes at the end of its statement, so the text
        // is written by then.
        std::ofstream(run_ / "mmds.dat") << "mmds\n";
        std::ofstream(run_ / "coords.dat") << "old\n";
        std::ofstream(run_ / "TROVlog.txt") << "Quality control run\r\nreference centroid 1\r\n";
        currentRunFolder() = run_.string();
        return true;
    }
    // filesReady chooses the hand-over: with false mmds.dat is moved to coords.dat, with true it
    // is copied and stays where it was.
    std::unique_ptr<frmQdisplay> Open(bool filesReady) {
        auto w = std::make_unique<frmQdisplay>(views_);
        // The unique_ptr owns the window. Left to delete itself on closing, it would be freed
        // twice, and the tests that look at it after close() would read freed memory.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        DataArchive db;
        EXPECT_EQ(db.OpenFile((run_ / "samples.par").string(), false), 0);
        w->setDataSources(db, run_.string(), data_.string() + "/", filesReady);
        w->show();
        return w;
    }
    std::string Read(const fs::path& p) {
        // Binary mode keeps the bytes as written, so the comparisons see line endings and file
        // signatures unchanged.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Pick(frmQdisplay& w, std::int32_t item, bool withdrawn = false) {
        // The item sits in the low 16 bits and a withdrawal fills the high 16 with ones:
        // withdrawing item 2 sends 0xFFFF0002. Item numbers must therefore fit in 16 bits.
        views::ResultWindowNotification notice(
            w.ThreeDView(), withdrawn ? views::ResultWindowNotice::Unpicked : views::ResultWindowNotice::Picked,
            withdrawn ? (0xFFFFu << 16) | static_cast<std::uint32_t>(item) : static_cast<std::uint32_t>(item));
        // sendEvent delivers before it returns, so the notice may live on the stack and the checks
        // can follow at once.
        QApplication::sendEvent(&w, &notice);
    }

    RecordedViews views_;
    fs::path run_, data_;
};

TEST_F(QcWindow, TheDriversHandOverMovesMmdsAndTheAutomaticRunsCopiesIt) {
    if (!MakeRun(5)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    EXPECT_FALSE(fs::exists(run_ / "mmds.dat"));
    EXPECT_EQ(Read(run_ / "coords.dat"), "mmds\n");
    ASSERT_EQ(views_.threeD.size(), 1u);
    EXPECT_EQ(views_.threeD[0].file, run_.string() + "/coords.dat");
    EXPECT_FALSE(views_.threeD[0].hideLabels);
    EXPECT_FALSE(w->Layout().panelVisible);
    EXPECT_EQ(w->fileloc_trov, run_.string() + "/");
    // Record 1 drawn and described.
    ASSERT_EQ(views_.curves[w->PatternView()].size(), 1u);
    EXPECT_EQ(views_.curves[w->PatternView()][0].label, "sample1.raw");
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample: (1)");

    // The first window has moved mmds.dat away, so the second needs a new one; the changed text
    // shows that coords.dat was written again.
    std::ofstream(run_ / "mmds.dat") << "again\n";
    auto automatic = Open(true);
    EXPECT_TRUE(fs::exists(run_ / "mmds.dat"));
    EXPECT_EQ(Read(run_ / "coords.dat"), "again\n");
}

TEST_F(QcWindow, LabelsAreHiddenAboveTheLimit) {
    if (!MakeRun(4)) GTEST_SKIP() << "the real data folder is absent";
    // Set before Open, since the choice to hide labels goes out with the call that creates the
    // view. Four samples against a limit of 3 hide them.
    Prefs().ZTmaxFilesForLabels = 3;
    auto w = Open(false);
    ASSERT_FALSE(views_.threeD.empty());
    EXPECT_TRUE(views_.threeD.back().hideLabels);
}

TEST_F(QcWindow, PicksFillThePanelOverlayAndWithdraw) {
    if (!MakeRun(5)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    views_.selected = {3};
    Pick(*w, 3);
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Sample: (3)");
    EXPECT_EQ(w->lblFullPath->text(), "sample3.raw");
    EXPECT_EQ(w->PatternsShown(), 1);
    EXPECT_EQ(views_.curves[w->PatternView()].back().label, "sample3.raw");

    // The notice names only item 5, yet both selected patterns are expected, because the window
    // draws what Selections reports and not just the item picked.
    views_.selected = {2, 5};
    Pick(*w, 5);
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Samples:");
    // The recorder never shortens a list, so exactly two curves here mean that this pick drew into
    // a new pattern view. The handle must be read after the pick for the same reason.
    const std::vector<QcCurve>& shown = views_.curves[w->PatternView()];
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].index, 2);
    EXPECT_EQ(shown[1].index, 5);
    EXPECT_EQ(shown[1].colour, 5);
    EXPECT_EQ(w->lblFullPath->text(), "sample3.raw");  // the panel keeps the pattern shown before
    EXPECT_EQ(w->Layout().frmNewGraph.left, 120);

    // Withdrawing one of two patterns takes out that curve alone, by view handle and item number,
    // and the count falls from 2 to 1.
    Pick(*w, 2, true);
    ASSERT_EQ(views_.removed.size(), 1u);
    EXPECT_EQ(views_.removed[0], std::make_pair(w->PatternView(), 2));
    EXPECT_EQ(w->PatternsShown(), 1);
    // With one pattern shown a withdrawal changes nothing.
    Pick(*w, 5, true);
    EXPECT_EQ(views_.removed.size(), 1u);

    // TROV_QDISPLAY_SHOT keeps a picture of the window with its panel shown and one pick.
    if (const char* shot = std::getenv("TROV_QDISPLAY_SHOT")) {
        w->mnuShowPatInfo->trigger();
        views_.selected = {3};
        Pick(*w, 3);
        w->grab().save(shot);
    }
}

TEST_F(QcWindow, AMatrixSourceKeepsTheDesignTexts) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    // Has to be set before Open, as the window settles its source while loading. With a matrix
    // there is no pattern to describe or draw, so PatternView() stays 0, a handle that the
    // recorder does not give out.
    MDIMainValues().ZT_DataSource = "MATRIX";
    auto w = Open(false);
    EXPECT_EQ(w->lblFullPath->text(), "C:/testbatch/data/testfile.raw");
    EXPECT_EQ(w->lblInfoSampCountMax->text(), "1000");
    EXPECT_EQ(w->frmPatInfo->title(), "Selected Pattern");
    EXPECT_EQ(w->PatternView(), 0);
}

TEST_F(QcWindow, SavingOnClosingRemovesOnlyTheProgramsFolderAndOnlyAfterAWholeArchive) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    const std::string archive = (Home() / "kept.ptrovarchive").string();
    // Queues the two answers in the order they are asked: Yes to the question about saving, then
    // the file dialog. Without a name the dialog counts as cancelled.
    auto answer = [&](const std::optional<std::string>& name) {
        prompter_->QueueMessage(MsgAnswer::Yes);
        FileDialogResult r;
        r.accepted = name.has_value();
        if (name) r.files = {*name};
        prompter_->QueueFile(r);
    };
    // A folder the user chose stays, archive or not.
    {
        // SetRunFolderMadeByProgram is not called, so the folder counts as the user's own and a
        // complete archive does not lead to its removal.
        auto w = Open(false);
        answer(archive);
        w->close();
        EXPECT_TRUE(fs::exists(archive));
        EXPECT_TRUE(fs::is_directory(run_));
    }
    // Yes then Cancel, or a name without the archive's ending: the folder stays.
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>{(Home() / "x.zip").string()}}) {
        // The windows of this test share one run folder. The first has already moved mmds.dat, so
        // later ones open with only the coords.dat it left, which the listing at the end still
        // expects.
        auto w = Open(false);
        w->SetRunFolderMadeByProgram(true);
        answer(name);
        w->close();
        EXPECT_TRUE(fs::is_directory(run_));
        EXPECT_FALSE(fs::exists(Home() / "x.zip"));
    }
    // No: the folder stays and the database stays open.
    {
        auto w = Open(false);
        w->SetRunFolderMadeByProgram(true);
        // Only a message is queued, as No leads to no file dialog.
        prompter_->QueueMessage(MsgAnswer::No);
        w->close();
        EXPECT_TRUE(fs::is_directory(run_));
        EXPECT_GT(w->Database().count(), 0);
    }
    // Yes and a name: the archive lists the whole folder, then the program's folder goes.
    auto w = Open(false);
    // Removal needs both this flag and a finished archive; the cases above each lack one of them.
    w->SetRunFolderMadeByProgram(true);
    const std::string whole = (Home() / "whole.ptrovarchive").string();
    answer(whole);
    w->close();
    EXPECT_FALSE(fs::exists(run_));
    // The unzip tool must be installed where the tests run. Its exit status of 0 also shows that
    // the archive can be read as a zip file, and the listing goes to a file because std::system
    // returns no output.
    const std::string listing = "unzip -l '" + whole + "' > '" + (Home() / "list.txt").string() + "'";
    ASSERT_EQ(std::system(listing.c_str()), 0);
    const std::string list = Read(Home() / "list.txt");
    for (const char* f : {"samples.par", "coords.dat", "TROVlog.txt"}) EXPECT_NE(list.find(f), std::string::npos) << f;
    const auto asked = prompter_->asked();
    // The question only has to open one of the messages asked; a result of 0 from find means that
    // the text begins with it, and wording after it is ignored.
    bool question = false;
    for (const auto& a : asked)
        question = question || a.text.find("Do you wish to save the results from the current run?") == 0;
    EXPECT_TRUE(question);
}

// An automatic run shown earlier left its own folder program-wide: closing with Yes archives and
// removes this window's run, never that one.
TEST_F(QcWindow, SavingOnClosingTakesTheWindowsOwnRunNotAnEarlierAutomaticRuns) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    // correlations.txt exists only in the earlier folder and samples.par only in this window's
    // run, so the two names tell which folder was archived.
    const fs::path earlier = Folder("ptrov_AbC123");
    std::ofstream(earlier / "correlations.txt") << "1\n";
    std::ofstream(earlier / "TROVlog.txt") << "automatic run\r\n";
    // Must follow MakeRun, which points the program-wide folder at run_. From here that folder and
    // the window's own differ, which is the case under test.
    currentRunFolder() = earlier.string();
    auto w = Open(false);
    w->SetRunFolderMadeByProgram(true);
    const std::string archive = (Home() / "qc.ptrovarchive").string();
    prompter_->QueueMessage(MsgAnswer::Yes);
    prompter_->QueueFile(FileDialogResult{true, {archive}, false, 1});
    w->close();
    ASSERT_TRUE(fs::exists(archive));
    const std::string listing = "unzip -l '" + archive + "' > '" + (Home() / "list.txt").string() + "'";
    ASSERT_EQ(std::system(listing.c_str()), 0);
    const std::string list = Read(Home() / "list.txt");
    EXPECT_NE(list.find("samples.par"), std::string::npos) << list;
    EXPECT_EQ(list.find("correlations.txt"), std::string::npos) << list;
    EXPECT_FALSE(fs::exists(run_));
    EXPECT_EQ(Read(earlier / "correlations.txt"), "1\n");
    EXPECT_TRUE(fs::exists(earlier / "TROVlog.txt"));
}

TEST_F(QcWindow, TheLogIsSavedAsRtfThatReadsBack) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    // Tab 1 brings up the log; the patterns are on tab 0.
    w->TabStrip1->setCurrentIndex(1);
    EXPECT_TRUE(w->AutoLogFile->isVisibleTo(w.get()));
    EXPECT_TRUE(w->AutoLogFile->toPlainText().contains("reference centroid 1"));
    const std::string saved = (Home() / "log.txt").string();
    FileDialogResult r;
    r.accepted = true;
    r.files = {saved};
    prompter_->QueueFile(r);
    w->mnuSaveLogfile_Click();
    EXPECT_EQ(prompter_->asked().back().file.initialName, "qTROV Logfile.txt");
    const std::string text = Read(saved);
    // rfind with position 0 looks at the start of the text only. The file is RTF although the name
    // chosen for it ends in .txt.
    EXPECT_EQ(text.rfind("{\\rtf", 0), 0u);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRichTextFile(QString::fromStdString(saved), back));
    EXPECT_TRUE(back.toPlainText().contains("reference centroid 1"));
}

TEST_F(QcWindow, SamplePicturesMissingOrNotPictures) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    std::vector<std::string> opened;
    // The opener is program-wide and refers to the local list, so it is taken out again before the
    // list goes out of scope.
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    auto w = Open(false);
    w->cmdViewImage_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, this pattern does not have a corresponding image file.");
    // A script named as a picture is not handed to the desktop.
    auto w2 = Open(false);
    // The file is written after the window has opened, and the changed message shows that the
    // picture is looked for at the click. Its name ends in .jpg but its content is a script, so
    // the opener must not be called.
    std::ofstream(data_ / "sample1.jpg") << "#!/bin/sh\necho hi\n";
    w2->cmdViewImage_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occured when trying to open the image file.");
    EXPECT_TRUE(opened.empty());
    SetDocumentOpener({});
}

TEST_F(QcWindow, TheLogPrintsOnlyWithTheFocus) {
    if (!MakeRun(3)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    w->TabStrip1->setCurrentIndex(1);
    const fs::path pdf = Home() / "log.pdf";
    PrintChoice choice;
    choice.outputFile = pdf.string();
    // With the focus in another box the command does nothing: no PDF appears and the queued print
    // answer stays pending. That same answer then serves the second attempt, once the log has the
    // focus.
    w->textPatComments->setFocus();
    prompter_->QueuePrint(choice);
    w->mnuPrintLogfile_Click();
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(prompter_->pending(), 1u);
    w->AutoLogFile->setFocus();
    w->mnuPrintLogfile_Click();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(Read(pdf).rfind("%PDF", 0), 0u);
}

TEST_F(QcWindow, EditPatternShowsTheCurrentPatternReadOnly) {
    if (!MakeRun(4)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    // No editPattern callback is set yet, so the command can only report that the pattern cannot
    // be shown.
    w->cmdEditPat_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable to display the selected pattern.");
    std::vector<std::string> shown;
    w->editPattern = [&](Pattern& p, const std::string& source) {
        shown.push_back(p.fileName() + " " + source);
        // The callback changes the pattern it is given; the last check finds the old name in the
        // database, so the change did not reach the stored record.
        p.fileName("changed");
    };
    views_.selected = {4};
    Pick(*w, 4);
    w->cmdEditPat_Click();
    EXPECT_EQ(shown, std::vector<std::string>{"sample4.raw Selected Sample"});
    EXPECT_EQ(w->Database().GetPattern(4)->fileName(), "sample4.raw");
}

TEST_F(QcWindow, CopyTakesTheFocusedBoxsSelectionAndTheDisplayMenuActsOnTheNextPatterns) {
    if (!MakeRun(4)) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open(false);
    w->TabStrip1->setCurrentIndex(1);
    QMenu* edit = nullptr;
    // The menu is found by its text, ampersand included, so renaming it breaks the test here and
    // not at the copy.
    for (QAction* a : w->menuBar->actions())
        if (a->text() == "&Edit") edit = a->menu();
    ASSERT_NE(edit, nullptr);
    w->AutoLogFile->setFocus();
    QTextCursor cursor = w->AutoLogFile->textCursor();
    cursor.movePosition(QTextCursor::Start);
    // Moving by a word with the anchor kept selects the first word and the blank after it, hence
    // the trimmed() in the comparison.
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    w->AutoLogFile->setTextCursor(cursor);
    // The menu is not really opened, so the signal that refreshes the Copy entry is sent by hand.
    // It has to be sent again after each change of focus.
    emit edit->aboutToShow();
    ASSERT_TRUE(w->mnuCopy->isEnabled());
    w->mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "Quality");
    w->cmdViewImage->setFocus();
    // A button has no text selection, so Copy is disabled although the log still holds its own
    // selection.
    emit edit->aboutToShow();
    EXPECT_FALSE(w->mnuCopy->isEnabled());

    // Offsets on the x-axis and the key reach the patterns overlaid next.
    w->TabStrip1->setCurrentIndex(0);
    w->mnuOffsetX->trigger();
    w->mnuShowPatternKey->trigger();
    views_.selected = {1, 2};
    Pick(*w, 2);
    const std::vector<QcCurve>& shown = views_.curves[w->PatternView()];
    ASSERT_EQ(shown.size(), 2u);
    // Each overlaid pattern is shifted 1.5 further than the one before, and the first is shifted
    // as well: 1.5 for pattern 1 and 3.0 for pattern 2.
    EXPECT_FLOAT_EQ(shown[0].xStart, kMixtureStart + 1.5f);
    EXPECT_FLOAT_EQ(shown[1].xStart, kMixtureStart + 3.0f);
    EXPECT_TRUE(shown[1].key);
}

}  // namespace
}  // namespace trov::app::test
