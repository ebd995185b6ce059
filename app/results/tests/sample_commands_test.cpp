// The results window's commands offscreen: editing the selected pattern, the frame viewer,
// the sample picture, the thumbnail pick, the data-set list, the comparison and Copy.
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <sys/stat.h>

#include <fstream>

#include "app/core/helpers.h"
#include "app/core/outside_program.h"
#include "app/core_gui/grid_copy.h"
#include "app/database/pattern_editor.h"
#include "app/results/core/sample_commands.h"
#include "app/results/multi_display2.h"
#include "app/results/multi_display_pane.h"
#include "views/testing/engine_fixture.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Runs a multiDisplay2 on a generated run and drives its commands through buttons, menu actions or
// direct handler calls. Open builds the run folder and keeps its description in run_, where later
// checks find the databases and combination folders. Prompts go to the fixture's prompter, so an
// answer for the pattern editor has to be set before the command that opens it. Program starts and
// opened documents are caught by replaceable hooks, which TearDown clears because the tests'
// lambdas capture local variables by reference.
class SampleCommandsTest : public ResultsWindowTestBase {
protected:
    void TearDown() override {
        SetProgramStarter({});
        SetDocumentOpener({});
        ResultsWindowTestBase::TearDown();
    }
    // The cluster results are installed for the same count of records as the run is made with, so
    // that count is the sum of the four family sizes; a plain run has six records.
    multiDisplay2* Open(const char* name = "run2", bool clusterResults = false) {
        const int count = clusterResults ? static_cast<int>(views::testing::kFamilySizes[0] + views::testing::kFamilySizes[1] +
                                                            views::testing::kFamilySizes[2] + views::testing::kFamilySizes[3])
                                         : 6;
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / name, count, 6);
        if (clusterResults)
            fixture::InstallClusterResults(views::testing::EngineFixtureFolder(), Root() / name / "PXRD", count);
        run_ = f.description;
        auto* w = new multiDisplay2(MakeResultsRun(f.description, true));
        bool switchOnly = false, reserved = false;
        w->setDataSources(0, 1, switchOnly, reserved);
        MDIMain::Instance().ShowChild(w);
        return w;
    }
    // Mode 0755 makes the file count as a program. The script itself is not run in the frame
    // viewer test, whose starter only notes the call.
    void Executable(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\nexit 0\n";
        ::chmod(file.c_str(), 0755);
    }
    void AnswerEditor(bool keep) { AnswerPatternEditor(*prompter_, keep); }
    std::vector<std::string> WindowMessages() const { return MessagesBesideTheEditor(*prompter_); }
    RunDescription run_;
};

}  // namespace

TEST_F(SampleCommandsTest, KeptEditsRewriteTheirRecord) {
    multiDisplay2* w = Open();
    w->UpdatePatternInformation(3, 0);
    ASSERT_TRUE(w->mCurrentPattern);
    ASSERT_EQ(w->mCurrentRecord, 3);
    // Setting an item is enough to make the pattern dirty, so the editor's answer alone decides
    // whether the change is kept.
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("edited")));
    ASSERT_TRUE(w->mCurrentPattern->Dirty());
    AnswerEditor(true);
    w->cmdEditPat->click();
    EXPECT_TRUE(WindowMessages().empty()) << ::testing::PrintToString(prompter_->messages());
    // A successful rewrite also clears the dirty flag; the failing cases below leave it set.
    EXPECT_FALSE(w->mCurrentPattern->Dirty());
    {
        // A second archive reads the file itself, so the check does not rest on the pattern the
        // window holds in memory. The block ends its life before the next command runs.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
        EXPECT_EQ(db.GetPattern(3)->item("editMark").deref().bstr().str(), "edited");
        // The neighbouring record must stay without the mark: a stored mark would come back as a
        // string, VT_BSTR.
        EXPECT_NE(db.GetPattern(2)->item("editMark").deref().kind(), VT_BSTR);
    }
    // Dropped edits write nothing.
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("dropped")));
    // The mark now reads "dropped" in memory only; the file must still say "edited" afterwards.
    AnswerEditor(false);
    w->cmdEditPat_Click();
    {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
        EXPECT_EQ(db.GetPattern(3)->item("editMark").deref().bstr().str(), "edited");
    }
    // The pattern is made dirty once more, then the record number moves to 99, past the run's six
    // records, so the rewrite finds no record to replace.
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("again")));
    // A record that cannot be rewritten gives the error message, the pattern stays modified.
    w->mCurrentRecord = 99;
    AnswerEditor(true);
    w->cmdEditPat_Click();
    EXPECT_EQ(WindowMessages(), std::vector<std::string>{kEditFailedMessage});
    EXPECT_TRUE(w->mCurrentPattern->Dirty());
    // No current pattern: nothing happens.
    const std::size_t asked = prompter_->messages().size();
    w->mCurrentPattern.reset();
    w->cmdEditPat_Click();
    // The count of messages covers the editor's own prompt too, so an editor opened without a
    // pattern would show up here.
    EXPECT_EQ(prompter_->messages().size(), asked);
}

TEST_F(SampleCommandsTest, AReadOnlyDatabaseKeepsTheEditsOutOfIt) {
    multiDisplay2* w = Open();
    // The window gets an archive opened by the test before the pattern is loaded. Opened with
    // false, it is one the command treats as read-only, as the message below shows.
    w->mSampleDB = std::make_unique<DataArchive>();
    ASSERT_EQ(w->mSampleDB->OpenFile(run_.sampleDatabase[0], false), 0);
    w->UpdatePatternInformation(2, 0);
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("edited")));
    AnswerEditor(true);
    w->cmdEditPat_Click();
    ASSERT_EQ(WindowMessages(), std::vector<std::string>{kReadOnlyEditMessage});
    // The refusal comes as information, not as an error, and is the last thing asked, after the
    // editor has closed.
    EXPECT_EQ(prompter_->asked().back().message.icon(), MsgStyle::Information);
    EXPECT_TRUE(w->mCurrentPattern->Dirty());
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    EXPECT_NE(db.GetPattern(2)->item("editMark").deref().kind(), VT_BSTR);
}

TEST_F(SampleCommandsTest, TheFrameViewerGetsTheSamplesFrameFile) {
    multiDisplay2* w = Open();
    std::vector<ProgramCall> started;
    // Returning true reports a successful start, so no message is due. The calls are kept to check
    // the program path and the arguments.
    SetProgramStarter([&](const ProgramCall& c) {
        started.push_back(c);
        return true;
    });
    const fs::path viewer = Root() / "fv";
    Executable(viewer / "frameviewer");
    Prefs().ZTlocationFrameViewerSoftware = viewer.string();
    w->lblFullPath->setText("well12.raw");
    w->fileloc_data = "/data/pxrd/";
    w->cmdFrame->click();
    // The folder was set without a closing slash; the command adds it and writes it back to the
    // preferences before joining the program name.
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, viewer.string() + "/");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, viewer.string() + "/frameviewer");
    // The frame file is the data folder plus the sample name with ".raw" replaced by "_001.gfrm":
    // "/data/pxrd/" and "well12.raw" give "/data/pxrd/well12_001.gfrm".
    EXPECT_EQ(started[0].arguments,
              (std::vector<std::string>{"/nodif", "/com=@displayframe", "/data/pxrd/well12_001.gfrm"}));
    EXPECT_TRUE(prompter_->messages().empty());
    // "ab" is shorter than the ending ".raw" and fails with a working viewer folder. Next the good
    // name returns with a folder that holds no viewer, so each failure has a single cause.
    w->lblFullPath->setText("ab");
    w->cmdFrame_Click();
    Prefs().ZTlocationFrameViewerSoftware = (Root() / "nothing").string();
    w->lblFullPath->setText("well12.raw");
    w->cmdFrame_Click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kFrameFailedMessage, kFrameFailedMessage}));
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(SampleCommandsTest, TheSamplePictureInlineOrThroughTheDesktop) {
    multiDisplay2* w = Open();
    std::vector<std::string> opened;
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    const fs::path thumbs = Root() / "run2" / "PXRD" / "thumbs";
    fs::create_directories(thumbs);
    // The picture is twice as wide as high, so the control's height must come out as half its
    // width, give or take one pixel of rounding.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString((thumbs / "sample_1.raw.jpg").string()), "JPEG"));
    // Inline: the picture keeps its proportions at the control's width, right-aligned in the panel.
    ASSERT_TRUE(w->mShowImageInline);
    w->mSampleImagePath = (thumbs / "sample_1.raw.jpg").string();
    w->cmdViewImage_Click();
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_NEAR(w->imageview->height(), w->imageview->width() / 2, 1);
    EXPECT_EQ(w->imageview->x() + w->imageview->width(), w->frmPatInfo->width() - LayoutPixels(*w, 120));
    // Inline with no picture: the image message.
    w->mSampleImagePath.clear();
    w->cmdViewImage_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kImageFailedMessage});
    // Outside: no path, then files that are no pictures, then the picture.
    w->mShowImageInline = false;
    // The menu item is unchecked first because, while it is checked, the command switches back to
    // the inline display, as the end of this test shows.
    w->mnuShowSampleImages->setChecked(false);
    w->cmdViewImage_Click();
    // Neither file holds picture data, and the script even has a .jpg name, so the ending alone
    // must not be enough to reach the opener.
    const fs::path script = thumbs / "run.jpg";
    std::ofstream(script) << "#!/bin/sh\nrm -rf /tmp/x\n";
    std::ofstream(thumbs / "viewer.desktop") << "[Desktop Entry]\nType=Application\nExec=/bin/false\n";
    w->mSampleImagePath = script.string();
    w->cmdViewImage_Click();
    w->mSampleImagePath = (thumbs / "viewer.desktop").string();
    // A click on the picture takes the same route as the command and must refuse the file too.
    w->imageview_Click();
    EXPECT_TRUE(opened.empty());
    w->mSampleImagePath = (thumbs / "sample_1.raw.jpg").string();
    w->cmdViewImage_Click();
    EXPECT_EQ(opened, std::vector<std::string>{(thumbs / "sample_1.raw.jpg").string()});
    // In order: inline without a path, outside without a path, the script, the desktop entry. The
    // real picture adds no message.
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kImageFailedMessage, kNoImageMessage,
                                                               kImageFailedMessage, kImageFailedMessage}));
    // Automatic sample pictures bring the inline display back after an outside one.
    w->mnuShowSampleImages->setChecked(true);
    w->cmdViewImage_Click();
    EXPECT_TRUE(w->mShowImageInline);
    w->Menu("mnuViewSampleImage")->trigger();
    EXPECT_FALSE(w->mShowImageInline);
}

TEST_F(SampleCommandsTest, AThumbnailSelectsItsRecord) {
    multiDisplay2* w = Open();
    w->thumbnailModel->appendRow(new QStandardItem("sample_4.raw.jpg"));
    w->thumbnailModel->appendRow(new QStandardItem("sample_2.raw.jpg"));
    // Earlier calls are forgotten, so the FillGraph found below can only come from the selection.
    w->StandInCalls.clear();
    // The second picture stands for record 2, whatever its place in the strip.
    w->ImageThumbnailCP1->selectionModel()->select(w->thumbnailModel->index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_GT(w->mPatternSelected.size(), 4u);
    EXPECT_EQ(w->mPatternSelected[2], 1);
    // Exactly one record is marked: choosing a thumbnail replaces the selection and does not add
    // to it.
    EXPECT_EQ(std::count(w->mPatternSelected.begin(), w->mPatternSelected.end(), 1), 1);
    EXPECT_EQ(w->mCurrentRecord, 2);
    EXPECT_NE(std::find(w->StandInCalls.begin(), w->StandInCalls.end(), "FillGraph(2, 0, 0)"), w->StandInCalls.end());
}

TEST_F(SampleCommandsTest, TheDataSetListSwitchesTheShownSet) {
    multiDisplay2* w = Open();
    ASSERT_EQ(w->lstDatasets->topLevelItemCount(), 3);
    // An entry whose stored number, 5, belongs to no data set of this run; clicking it must leave
    // the current folder alone.
    auto* none = new QTreeWidgetItem(w->lstDatasets, {"None"});
    none->setData(0, Qt::UserRole, 5);
    const std::string before = w->fileloc_trov;
    w->lstDatasets_ItemClick(none);
    EXPECT_EQ(w->fileloc_trov, before);
    w->lstDatasets_ItemClick(w->lstDatasets->topLevelItem(1));
    EXPECT_EQ(w->fileloc_trov, run_.combinationFolder[1]);
    EXPECT_EQ(w->mDataSet, 1);
    // The handler is called directly, without a real click, so it has to move the list's current
    // item itself.
    EXPECT_EQ(w->lstDatasets->currentItem(), w->lstDatasets->topLevelItem(1));
}

TEST_F(SampleCommandsTest, CompareTwoToFourTickedDataSets) {
    multiDisplay2* w = Open();
    auto tick = [&](int i, bool on) {
        w->lstDatasets->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    };
    tick(0, true);
    tick(2, true);
    w->Menu("mnuCompareResults")->trigger();
    ASSERT_EQ(LoadedForms("multiDisplayPane").size(), 1u);
    auto* pane = static_cast<multiDisplayPane*>(LoadedForms("multiDisplayPane")[0]);
    EXPECT_EQ(pane->windowTitle().toStdString(), "Comparing results for: PXRD, PXRD+Other");
    EXPECT_EQ(pane->mComparisonSetCount, 2);
    EXPECT_EQ(pane->mComparisonFolders[0], run_.combinationFolder[0]);
    // Ticked sets are packed without gaps: rows 0 and 2 fill places 0 and 1 of the pane.
    EXPECT_EQ(pane->mComparisonFolders[1], run_.combinationFolder[2]);
    tick(2, false);
    w->mnuCompare_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kTooFewToCompareMessage});
    // Five entries ticked: the message when the fifth is counted, and no window.
    for (int slot : {3, 4}) {
        auto* item = new QTreeWidgetItem(w->lstDatasets, {"Extra"});
        item->setData(0, Qt::UserRole, slot);
    }
    // Three entries of the run and two extra ones make five, one above the limit of four.
    for (int i = 0; i < 5; ++i) tick(i, true);
    w->mnuCompare_Click();
    EXPECT_EQ(prompter_->messages().back(), kTooManyToCompareMessage);
    EXPECT_EQ(LoadedForms("multiDisplayPane").size(), 1u);
    // The refused comparison must not touch the pane that is already open.
    EXPECT_EQ(pane->mComparisonSetCount, 2);
    // The next test expects exactly one loaded pane after its first comparison, so this one is
    // unloaded here.
    for (QWidget* pane : LoadedForms("multiDisplayPane")) UnloadForm(pane);
}

// A second comparison opens a window of its own and leaves the first one as it was.
TEST_F(SampleCommandsTest, EachComparisonOpensItsOwnWindow) {
    multiDisplay2* w = Open();
    // Every row is unticked first; otherwise row 2 would stay from the first comparison and the
    // second would take three sets.
    auto tickOnly = [&](std::initializer_list<int> rows) {
        for (int i = 0; i < w->lstDatasets->topLevelItemCount(); ++i)
            w->lstDatasets->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        for (int i : rows) w->lstDatasets->topLevelItem(i)->setCheckState(0, Qt::Checked);
    };
    tickOnly({0, 2});
    w->Menu("mnuCompareResults")->trigger();
    ASSERT_EQ(LoadedForms("multiDisplayPane").size(), 1u);
    auto* first = static_cast<multiDisplayPane*>(LoadedForms("multiDisplayPane")[0]);
    tickOnly({0, 1});
    w->Menu("mnuCompareResults")->trigger();
    const std::vector<QWidget*> panes = LoadedForms("multiDisplayPane");
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(first->windowTitle().toStdString(), "Comparing results for: PXRD, PXRD+Other");
    EXPECT_EQ(first->mComparisonFolders[1], run_.combinationFolder[2]);
    // The order in which loaded forms are listed is not relied on: the second pane is whichever is
    // not the first.
    auto* second = static_cast<multiDisplayPane*>(panes[0] == first ? panes[1] : panes[0]);
    EXPECT_NE(second->windowTitle(), first->windowTitle());
    EXPECT_EQ(second->mComparisonFolders[1], run_.combinationFolder[1]);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    for (QWidget* pane : LoadedForms("multiDisplayPane")) UnloadForm(pane);
}

TEST_F(SampleCommandsTest, CopyTakesTheGridSelectionOrTheFocusedText) {
    multiDisplay2* w = Open("run2", true);
    w->SelectViewTab(8);
    ASSERT_GE(w->gridModel->rowCount(), 3);
    ASSERT_GE(w->gridModel->columnCount(), 3);
    w->grdResults->setFocus();
    w->grdResults->setCurrentIndex(w->gridModel->index(0, 0));
    w->grdResults->selectionModel()->select(
        QItemSelection(w->gridModel->index(0, 0), w->gridModel->index(1, 2)), QItemSelectionModel::ClearAndSelect);
    // The marker "old" tells a copy that wrote nothing from one that wrote the empty text.
    QApplication::clipboard()->setText("old");
    w->mnuCopy_Click();
    const QString grid = QApplication::clipboard()->text();
    EXPECT_FALSE(grid.isEmpty());
    // Two rows of three cells give one line break between the rows, none at the end, and two tabs
    // in each row, four in all.
    EXPECT_EQ(grid.count('\n'), 1);
    EXPECT_EQ(grid.count('\t'), 4);
    // The log pane with nothing selected: the empty text.
    w->SelectViewTab(9);
    w->AutoLogFile->setPlainText("line one\nline two");
    w->AutoLogFile->setFocus();
    QApplication::clipboard()->setText("old");
    w->Menu("mnuCopyLogfile")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    QTextCursor cursor = w->AutoLogFile->textCursor();
    cursor.setPosition(0);
    // Positions 0 to 8 span the eight characters of "line one"; the focus is still in the log
    // pane, so Copy takes them.
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    w->AutoLogFile->setTextCursor(cursor);
    w->mnuCopy_Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "line one");
}
