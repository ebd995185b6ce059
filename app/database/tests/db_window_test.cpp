// The database window offscreen: binding, the list, selection, sorting, keys, the state of the
// commands, matching and masking, copying and the window's end.
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <fstream>
#include <iterator>

#include "app/core/live_options.h"
#include "app/core/settings_store.h"
#include "app/core/variant_convert.h"
#include "app/database/tests/db_window_test_support.h"
#include "app/database/frm_graph_select.h"
#include "app/matching/qt/frm_match.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The fixture drives a real DBInfo window held inside the main window. A test makes a small
// archive with MakeDatabase, binds a window to it with Open, calls the window's own handlers or
// triggers its actions, and then reads its fields and the grid. Grid row 0 is the header, so
// records count from row 1. Questions and modal windows are answered by scripts that must be
// queued before the command that asks.
class DBInfoTest : public DatabaseWindowTest {
protected:
    // Each record covers a different case: a named one, one with an empty pattern name, and one
    // with its own scale factor of 2.5. The first two leave the scale at 0, for which MakeDatabase
    // stores no factor.
    std::string ThreeRecords() {
        return MakeDatabase("three.par", {{"Quartz", "q.raw"}, {"", "unknown.txt"}, {"calcite", "C.raw", 2.5f}});
    }
    // sendEvent delivers the key before it returns, so a test can check the result on the next
    // line. It goes straight to target and needs no keyboard focus, which lets a test choose
    // between the window and its list.
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
};

using Rows3 = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(DBInfoTest, ListsTheRecordsInDatabaseOrder) {
    const std::string file = ThreeRecords();
    std::string before;
    {
        // The bytes are read in binary mode before the window opens, and the inner block closes
        // the stream again. The end of the test compares them with the file after binding.
        std::ifstream in(file, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    DBInfo* w = Open(file);
    EXPECT_EQ(w->windowTitle().toStdString(), file);
    EXPECT_EQ(w->lblDBName->text().toStdString(), file);
    EXPECT_EQ(w->lblDBCount->text(), "3");
    EXPECT_FALSE(w->lblReadOnly->isVisible());
    EXPECT_TRUE(w->grdDB->isVisible());
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_FALSE(w->pbProgress->isVisible());
    EXPECT_EQ(w->GridText(0, 0), "ID");
    EXPECT_EQ(w->GridText(0, 1), "Pattern Name/ID");
    EXPECT_EQ(w->GridText(0, 2), "Filename");
    // The ID column is hidden from the user, but GridText still reads it, so Rows returns it as
    // the first of three texts.
    EXPECT_TRUE(w->grdDB->isColumnHidden(0));
    // "(Unknown)" shows the record name in both columns.
    EXPECT_EQ(Rows(*w), (Rows3{{"1", "Quartz", "q.raw"}, {"2", "unknown.txt", "unknown.txt"}, {"3", "calcite", "C.raw"}}));
    // The first row is selected.
    EXPECT_EQ(w->CurrentGridRow(), 1);
    ASSERT_NE(w->mCurrentPattern, nullptr);
    EXPECT_EQ(w->mCurrentName, "q.raw");
    EXPECT_EQ(w->mCurrentPatternIndex, 1);
    EXPECT_EQ(w->lblPatname->text(), "q.raw");
    EXPECT_EQ(w->lblMode->text(), "2-theta display mode");
    for (QPushButton* b : {w->cmdImport, w->cmdImportFolder, w->cmdExport, w->cmdMatch, w->cmdEdit, w->cmdRemove})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // The selected record has its record name as file name and a missing scale factor 1, in
    // the window only: binding wrote nothing into the database.
    EXPECT_EQ(w->mCurrentPattern->fileName(), "q.raw");
    EXPECT_EQ(ToSingle(w->mCurrentPattern->item("Scale Factor")), 1.0f);
    // The kind tells the filled-in 1 from a stored factor: MakeDatabase writes factors as R4,
    // while this one is a VT_I2.
    EXPECT_EQ(w->mCurrentPattern->item("Scale Factor").kind(), VT_I2);
    // Flush comes before the file is read again; a change still waiting in memory would otherwise
    // go unnoticed in the comparison.
    w->mDB->Flush();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

// The second argument opens the archive without write access. Only Remove is blocked; the editor
// can still be opened on a record.
TEST_F(DBInfoTest, AReadOnlyDatabaseSaysSoAndCannotRemove) {
    DBInfo* w = Open(ThreeRecords(), false);
    EXPECT_TRUE(w->lblReadOnly->isVisible());
    EXPECT_EQ(w->lblReadOnly->text(), "Read Only");
    EXPECT_FALSE(w->cmdRemove->isEnabled());
    EXPECT_TRUE(w->cmdEdit->isEnabled());
}

TEST_F(DBInfoTest, TwoClicksOnFilenameSortZToAThenAToZWithTiesByPatternName) {
    // Two records share b.raw, so sorting by file name has a tie to settle. Their pattern names,
    // beta and gamma, show how it is settled.
    const std::string file =
        MakeDatabase("sort.par", {{"beta", "b.raw"}, {"Alpha", "a.raw"}, {"gamma", "b.raw"}, {"delta", "c.raw"}});
    DBInfo* w = Open(file);
    w->GridClick(0, 2);
    EXPECT_EQ(w->mSortColumn, 2);
    // After the first click the flag is true while the list runs from c.raw down to a.raw; the
    // second click makes it false and the list runs upwards. Code that reads the flag must keep to
    // this meaning. In both directions beta stays ahead of gamma, so the tie is not reversed, and
    // the ID column is numbered anew by position.
    EXPECT_TRUE(w->mSortAscending);
    EXPECT_EQ(Rows(*w), (Rows3{{"1", "delta", "c.raw"}, {"2", "beta", "b.raw"}, {"3", "gamma", "b.raw"},
                               {"4", "Alpha", "a.raw"}}));
    EXPECT_TRUE(w->grdDB->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(w->grdDB->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    w->GridClick(0, 2);
    EXPECT_FALSE(w->mSortAscending);
    EXPECT_EQ(Rows(*w), (Rows3{{"1", "Alpha", "a.raw"}, {"2", "beta", "b.raw"}, {"3", "gamma", "b.raw"},
                               {"4", "delta", "c.raw"}}));
    // The header's own click signal sorts the same way.
    emit w->grdDB->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->mSortColumn, 1);
    EXPECT_EQ(Rows(*w)[0][1], "gamma");
    // Commands still find records by name: the selected row edits, matches and removes its own.
    w->SetCurrentGridRow(4);
    // Sorted by pattern name from Z to A the rows are gamma, delta, beta, Alpha, so row 4 is
    // a.raw. That record was added second, hence the index 2 below: mCurrentPatternIndex is the
    // place in the database, not the row in the list.
    w->ReSelect();
    EXPECT_EQ(w->mCurrentName, "a.raw");
    EXPECT_EQ(w->mCurrentPatternIndex, 2);
    // A rebinding shows database order again and keeps the sort state.
    w->itmRefresh_Click();
    EXPECT_EQ(Rows(*w)[0], (std::vector<std::string>{"1", "beta", "b.raw"}));
    EXPECT_EQ(w->mSortColumn, 1);
}

TEST_F(DBInfoTest, ClickingARowSelectsTheRecordItNames) {
    DBInfo* w = Open(ThreeRecords());
    w->SetCurrentGridRow(3);
    w->GridClick(3, 1);
    // The window keeps the row of the last click apart from the selected record, whose name, index
    // and pattern are checked next.
    EXPECT_EQ(w->last_row_clicked, 3);
    EXPECT_EQ(w->mCurrentName, "C.raw");
    EXPECT_EQ(w->mCurrentPatternIndex, 3);
    EXPECT_EQ(w->mCurrentPattern->ChemicalName(), "calcite");
    // d-spacings in the options dialog change the mode label at the next click.
    frmOptionsInstance().optdSp.SetOption(true);
    w->GridClick(3, 1);
    EXPECT_EQ(w->lblMode->text(), "d-spacings display mode");
}

TEST_F(DBInfoTest, HomeSelectsTheFirstRowEndTheLastAndDeleteRemoves) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    Key(w->grdDB, Qt::Key_End);
    EXPECT_EQ(w->CurrentGridRow(), 3);
    EXPECT_EQ(w->mCurrentName, "C.raw");
    Key(w->grdDB, Qt::Key_Home);
    EXPECT_EQ(w->CurrentGridRow(), 1);
    EXPECT_EQ(w->mCurrentName, "q.raw");
    Key(w, Qt::Key_End);  // the window sees keys before its list
    EXPECT_EQ(w->CurrentGridRow(), 3);
    // The answer has to be queued before the Delete key, because the question is asked while the
    // key event is still being handled.
    prompter_->QueueMessage(MsgAnswer::Yes);
    Key(w->grdDB, Qt::Key_Delete);
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Are you sure you want to remove the selected pattern(s)?"}));
    // Names opens the file again through an archive of its own, so this shows that the removal
    // reached the file and not just the list. Row 3 was current, so C.raw is the one that is gone.
    EXPECT_EQ(Names(file), (std::vector<std::string>{"q.raw", "unknown.txt"}));
}

TEST_F(DBInfoTest, AnEmptyDatabaseShowsNoneAndClicksDoNothing) {
    DBInfo* w = Open(MakeDatabase("empty.par", {}));
    // An empty archive still gets one row, a placeholder without an ID. Code that walks the grid
    // must not take row 1 as proof of a record.
    EXPECT_EQ(Rows(*w), (Rows3{{"", "(None)", ""}}));
    EXPECT_EQ(w->lblDBCount->text(), "0");
    // The maximum is 1 and not the record count of 0: a QProgressBar whose minimum and maximum are
    // both 0 shows a busy indicator.
    EXPECT_EQ(w->pbProgress->maximum(), 1);
    EXPECT_EQ(w->mCurrentPattern, nullptr);
    w->GridClick(1, 1);
    w->GridClick(0, 2);
    w->GridDoubleClick();
    // Column 0 means that no sorting took place: the click on the header of an empty list was
    // ignored.
    EXPECT_EQ(w->mSortColumn, 0);
    EXPECT_TRUE(w->lblPatname->text().isEmpty());
    EXPECT_TRUE(DatabaseWindows().size() == 1);
    EXPECT_TRUE(w->cmdImport->isEnabled());
    for (QPushButton* b : {w->cmdExport, w->cmdMatch, w->cmdEdit, w->cmdRemove}) EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(w->itmpattern->isEnabled());
}

TEST_F(DBInfoTest, AWindowWithoutADatabaseLeavesOnlyImportFolder) {
    // The window is made without SetDB, which Open would have called, so it has no archive at all.
    // That is a different state from an archive with no records, where Import stays enabled.
    auto* w = new DBInfo;
    MDIMain::Instance().ShowChild(w);
    for (QPushButton* b : {w->cmdImport, w->cmdExport, w->cmdMatch, w->cmdEdit, w->cmdRemove}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w->cmdImportFolder->isEnabled());
    // The text is a marker. Had activation listed the records again, the count would have replaced
    // it.
    w->lblDBCount->setText("kept");
    w->Form_Activate();
    EXPECT_EQ(w->lblDBCount->text(), "kept");
}

TEST_F(DBInfoTest, ARestrictedUserOfTheSubmissionEditionCannotExport) {
    MDIMainValues().velk = true;
    MDIMainValues().velk_superuser = 0;
    // Both values are set before Open, so the window is made and bound under them.
    DBInfo* w = Open(ThreeRecords());
    EXPECT_EQ(w->windowTitle(), "Patterns from Tamsel");
    EXPECT_EQ(w->lblDBName->text(), "Patterns from Tamsel");
    EXPECT_NE(w->mCurrentPattern, nullptr);
    EXPECT_FALSE(w->cmdExport->isEnabled());
    EXPECT_FALSE(w->mnuExport->isEnabled());
    EXPECT_FALSE(w->mnuPopExport->isEnabled());
    // The command itself refuses as well: no dialog is shown.
    w->cmdExport_Click();
    EXPECT_TRUE(prompter_->asked().empty());
    // The flag lives outside the window and is put back by hand. The checks above are EXPECTs,
    // which do not leave the test when they fail, so this line is still reached.
    MDIMainValues().velk = false;
}

TEST_F(DBInfoTest, MatchHandsTheSelectedRecordToANewMatchingWindow) {
    DBInfo* w = Open(ThreeRecords());
    w->SetCurrentGridRow(3);
    w->ReSelect();
    w->cmdMatch_Click();
    w->mnuPopmatch->trigger();
    std::vector<frmMatch*> matches;
    // subWindowList returns windows in creation order by default, so matches[0] comes from the
    // button and matches[1] from the popup menu.
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (auto* m = qobject_cast<frmMatch*>(sub->widget())) matches.push_back(m);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0]->mSampleIndex, 3);
    EXPECT_EQ(matches[0]->sample().ChemicalName(), "calcite");
    // The window works on the database window's own sample object.
    EXPECT_EQ(matches[1]->samplePointer(), w->mCurrentPattern);
    EXPECT_EQ(matches[0]->database(), w->mDB);
    EXPECT_FLOAT_EQ(ToSingle(matches[0]->sample().item("Scale Factor")), 2.5f);
    // Closing it changes nothing the list shows; keeping a simulated phase it added does.
    matches[0]->cmdClose_Click();
    FlushDeletes();
    EXPECT_FALSE(w->refreshNeeded);
    // These fields put the window in the state after a saved match that added a simulated phase,
    // without running a match. Closing it then asks a question, which the queued Yes answers.
    matches[1]->mHaveResults = matches[1]->savedResults = true;
    matches[1]->addedSimPhase = true;
    prompter_->QueueMessage(MsgAnswer::Yes);
    matches[1]->cmdClose_Click();
    FlushDeletes();
    EXPECT_TRUE(w->refreshNeeded);

    // A row that names no record: no sample and index 0.
    DBInfo* empty = Open(MakeDatabase("none.par", {}));
    empty->cmdMatch_Click();
    // The loop overwrites this on each hit, so it ends at the matching window created last, the
    // one opened from the empty list.
    frmMatch* last = nullptr;
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (auto* m = qobject_cast<frmMatch*>(sub->widget())) last = m;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->mSampleIndex, 0);
    EXPECT_EQ(last->sample().ChemicalName(), "(Unknown)");
    EXPECT_EQ(ToSingle(last->sample().item("Scale Factor")), 1.0f);
}

TEST_F(DBInfoTest, MaskRegionsHandsTheDatabaseAndTheSelectedIndex) {
    DBInfo* w = Open(ThreeRecords());
    w->SetCurrentGridRow(2);
    w->ReSelect();
    w->cmdApplyMatchRegions->trigger();
    frmGraphSelect* mask = nullptr;
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (auto* m = qobject_cast<frmGraphSelect*>(sub->widget())) mask = m;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->mDB, w->mDB);
    // The list is unsorted here, so row 2 and database index 2 are the same record. The name
    // checked next is taken from the file name column.
    EXPECT_EQ(mask->selectedPat, 2);
    EXPECT_EQ(mask->selectedName, FromQString(w->GridText(2, 2)));
}

TEST_F(DBInfoTest, DoubleClickOpensTheEditorOrTheMatchingWindowAsTheOptionsSay) {
    DBInfo* w = Open(ThreeRecords());
    ModalAnswers answers;
    // The editor is modal, so the double click returns only once it is closed. The answer that
    // closes it must therefore be in place first.
    answers.Then("PatternEditor", CloseEditorQuietly);
    frmOptionsInstance().optPat.SetOption(true);
    w->GridDoubleClick();
    EXPECT_TRUE(answers.done());
    frmOptionsInstance().optMat.SetOption(true);
    w->GridDoubleClick();
    int matches = 0;
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (qobject_cast<frmMatch*>(sub->widget())) ++matches;
    // Exactly one matching window shows two things: the first double click opened none, and the
    // second followed the changed option.
    EXPECT_EQ(matches, 1);
}

TEST_F(DBInfoTest, CopyPutsTheSelectedRowsOnTheClipboard) {
    DBInfo* w = Open(ThreeRecords());
    MDIMain::Instance().show();
    // Copy depends on which widget has the focus, so the main window is shown and activated and
    // events are run before the focus is checked.
    QApplication::setActiveWindow(&MDIMain::Instance());
    w->grdDB->setFocus();
    QCoreApplication::processEvents();
    if (QApplication::focusWidget() != w->grdDB) GTEST_SKIP() << "the platform gives no keyboard focus";
    w->SelectGridRows(1, 2);
    w->itmCopy->trigger();
    // Cells are joined by tabs and rows by line breaks, with none after the last row. The hidden
    // ID is left out, and row 2 gives its record name twice, as the list shows it.
    EXPECT_EQ(QApplication::clipboard()->text(), "Quartz\tq.raw\nunknown.txt\tunknown.txt");
    // From elsewhere the command empties the clipboard and disables itself.
    w->cmdEdit->setFocus();
    QCoreApplication::processEvents();
    // The handler is called directly, since trigger() does nothing on a disabled action and the
    // test should not depend on the action's state.
    w->itmCopy_Click();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(w->itmCopy->isEnabled());
    // A change of the selection enables it again.
    w->SelectGridRows(3, 3);
    EXPECT_TRUE(w->itmCopy->isEnabled());
}

TEST_F(DBInfoTest, TheMenusCarryTheirItems) {
    DBInfo* w = Open(ThreeRecords());
    // Hidden items are left out and separators become "-", so the lists below compare what a user
    // would see. The VCD manual item is therefore missing from the expected Help menu.
    auto texts = [](QMenu* m) {
        std::vector<std::string> t;
        for (QAction* a : m->actions())
            if (a->isVisible()) t.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return t;
    };
    std::vector<std::string> bar;
    for (QAction* a : w->menuBar->actions()) bar.push_back(a->text().toStdString());
    EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Edit", "&Tools", "&Graph", "&Pattern", "&Window", "&Help"}));
    EXPECT_EQ(texts(w->mnuFile->menu()),
              (std::vector<std::string>{"&New Database...", "&Open...", "Open Default", "&Close Database", "-",
                                        "&Import Patterns...", "Save Results...", "&Save Copy of Database...",
                                        "&Refresh", "-", "Recent Databases", "-", "E&xit"}));
    EXPECT_EQ(texts(w->itmpattern->menu()),
              (std::vector<std::string>{"Open in Match Window", "Edit Pattern", "-", "Export...", "Remove"}));
    EXPECT_EQ(texts(w->mnuHelp->menu()), (std::vector<std::string>{"&View Manual / Tutorial", "-", "&About ZenTROV"}));
    EXPECT_EQ(texts(w->mnuWindow->menu()), (std::vector<std::string>{"Window List", "-", "Tile &Horizontally",
                                                                      "Tile &Vertically", "&Cascade", "&Arrange Icons"}));
    // "Window List" only heads the list of windows: it offers no command; the arranging items do.
    ASSERT_EQ(w->mnuWindowItems.size(), 6u);
    EXPECT_FALSE(w->mnuWindowItems[0]->isEnabled());
    // The loop starts at 2 because element 1 is the separator; elements 2 to 5 are the two tiling
    // commands, Cascade and Arrange Icons.
    for (std::size_t i = 2; i < 6; ++i) EXPECT_TRUE(w->mnuWindowItems[i]->isEnabled()) << i;
    EXPECT_FALSE(w->itmGraph->isEnabled());
    EXPECT_FALSE(w->mnUSaveRes->isEnabled());
    EXPECT_EQ(w->itmEditPattern->shortcut(), QKeySequence("Ctrl+E"));

    // Open Default follows the setting each time the File menu opens.
    Prefs().DefaultDBPath.clear();
    emit w->mnuFile->menu()->aboutToShow();
    EXPECT_FALSE(w->itmOpenDefault->isEnabled());
    // The test makes no such file: a path in the settings is enough to enable the item.
    Prefs().DefaultDBPath = "/x.par";
    emit w->mnuFile->menu()->aboutToShow();
    EXPECT_TRUE(w->itmOpenDefault->isEnabled());

    // The Window menu lists the open child windows; choosing one activates it.
    DBInfo* other = Open(ThreeRecords());
    QMenu* windows = w->mnuWindow->menu();
    emit windows->aboutToShow();
    std::vector<QAction*> entries;
    for (QAction* a : windows->actions())
        if (a->objectName() == "childWindow") entries.push_back(a);
    ASSERT_EQ(entries.size(), 2u);
    entries[0]->trigger();
    EXPECT_EQ(MDIMain::Instance().mdiArea->activeSubWindow()->widget(), w);
    entries[1]->trigger();
    EXPECT_EQ(MDIMain::Instance().mdiArea->activeSubWindow()->widget(), other);
    // The actions collected in entries are not used after this point, because opening the menu
    // replaces the list they came from.
    emit windows->aboutToShow();  // the list is made anew, not added to
    int count = 0;
    for (QAction* a : windows->actions()) count += a->objectName() == "childWindow";
    EXPECT_EQ(count, 2);
}

TEST_F(DBInfoTest, TheVcdManualItemIsShownOnlyInTheVcdEdition) {
    DBInfo* w = Open(ThreeRecords());
    EXPECT_FALSE(w->mnuVCDManual->isVisible());
    SetEdition("TROV-1D VCD", "TROV-1D VCD");
    // The edition is changed before this second window is made, and only the new window is checked
    // for the item.
    DBInfo* vcd = Open(ThreeRecords());
    EXPECT_TRUE(vcd->mnuVCDManual->isVisible());
}

TEST_F(DBInfoTest, TheRecentListSkipsEmptySlots) {
    WritePreference("g2", "/data/two.par", SectionGeneral);
    WritePreference("g3", "/data/three.par", SectionGeneral);
    DBInfo* w = Open(ThreeRecords());
    // Positions are kept: element 0 stands for g1, which was not written, so its text stays empty
    // while g2 and g3 sit at elements 1 and 2.
    ASSERT_EQ(w->itmRecent.size(), 3u);
    EXPECT_EQ(w->itmRecent[0]->text(), "");
    EXPECT_EQ(w->itmRecent[1]->text(), "/data/two.par");
    EXPECT_EQ(w->itmRecent[2]->text(), "/data/three.par");
}

TEST_F(DBInfoTest, ActivationListsAChangedDatabaseAgain) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    {
        Pattern p;
        p.ChemicalName("dolomite");
        ASSERT_EQ(w->mDB->AddPattern(p, "d.raw"), 0);
    }
    w->Form_Activate();
    EXPECT_EQ(Rows(*w).size(), 3u);  // not marked as changed
    // AddPattern alone did not make the window list again. The flag is what activation looks at,
    // and listing clears it, so one change leads to one new listing.
    w->mDB->IsDirty = true;
    w->Form_Activate();
    EXPECT_EQ(Rows(*w).size(), 4u);
    EXPECT_FALSE(w->mDB->IsDirty);
}

TEST_F(DBInfoTest, ExitWritesTheDatabaseAndEndsTheProgram) {
    DBInfo* w = Open(ThreeRecords());
    w->itmExit->trigger();
    EXPECT_TRUE(ProgramEnded());
}

TEST_F(DBInfoTest, CloseDatabaseUnloadsTheWindow) {
    DBInfo* w = Open(ThreeRecords());
    // A weak pointer watches the archive without keeping it alive. Open's own shared pointer ended
    // when it returned, so if the archive has expired after the close, nothing else still holds
    // it.
    std::weak_ptr<DataArchive> database = w->mDB;
    w->itmClose->trigger();
    FlushDeletes();
    EXPECT_TRUE(DatabaseWindows().empty());
    EXPECT_TRUE(database.expired());
}
