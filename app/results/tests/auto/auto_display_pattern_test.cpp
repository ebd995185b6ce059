// The automatic-run results windows' commands on the shown pattern offscreen: the edit written
// back by position, the manual matches and their private database, the RAW viewer, the frame
// viewer and the sample picture, the detached copy of the open view and the window list; on
// AutoDisplay and on the single-set BasicDisplay.
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include "app/core/helpers.h"
#include "app/core/outside_program.h"
#include "app/core/settings_store.h"
#include "app/database/db_info.h"
#include "app/database/pattern_editor.h"
#include "app/matching/qt/frm_match.h"
#include "app/results/basic_display.h"
#include "app/results/core/sample_commands.h"
#include "app/results/m_display_pane.h"
#include "app/runs/shared_pattern_view.h"
#include "app/shell/program_values.h"
#include "app/results/tests/auto/auto_display_fixture.h"
#include "app/results/tests/layout_pixels.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Exercises the commands that act on the pattern shown in AutoDisplay and in BasicDisplay, which
// several tests drive through the same AutoDisplay pointer. A test writes a small run below
// Root(), hands its archives to a new window, picks a record with UpdatePatternInformation and
// then triggers menu entries or click handlers. Results are read from the prompter's messages, the
// database reopened from disk, the loaded forms, and the program and document calls caught by two
// replaceable hooks. Those hooks and the settings outlive a test, so the fixture's tear-down
// clears them.
constexpr const char* kRawRefusal = "Sorry, only RAW format data files can be directly opened into RawViewer.";

// Hand builds a run with its own samples and, if asked, known phases; HandDataFiles builds one
// whose samples name files in a folder the test chooses. Both end in HandArchives, which creates
// the window and loads it.
class PatternCommandsTest : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        if (IsSkipped()) return;
        // Starts as false so that a test can see a command switch it on, as the known-phase match
        // does.
        Prefs().UseFilenameForDisplay = false;
    }
    void TearDown() override {
        // The installed hooks capture the fixture or a test's local variables, so they must be
        // gone before either is destroyed.
        SetProgramStarter({});
        SetDocumentOpener({});
        // Takes back the viewer path that the RAW viewer test writes to the settings store.
        WriteIniValue("Database", "RawViewerProgram", "");
        CloseDetachedViews();
        // The order matters: match and database windows are closed before the results windows they
        // were opened from.
        for (const char* kind : {"frmMatch", "DBInfo", "AutoDisplay", "BasicDisplay", "otherWindow"})
            for (QWidget* w : LoadedForms(kind)) UnloadForm(w);
        // The base of this fixture does not reset the shared pattern view, yet the tests here also
        // open single-set windows.
        patternViewHandle() = SharedPatternView{};
        AutoWindowTestBase::TearDown();
    }
    // A one-set run handed to a new window of type W; the sample database writable when asked.
    template <class W> W* Hand(const fs::path& folder, bool writable = false, bool withPhases = true, int samples = 5) {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        // Kept so that a test can reopen the file behind the window. It names the database of the
        // latest Hand call, which matters where a loop makes two windows.
        sampleFile_ = f.description.sampleDatabase[0];
        auto db = std::make_shared<DataArchive>();
        db->OpenFile(sampleFile_, writable);
        // Without phases the window gets an archive that was never opened, not a null pointer.
        auto phases = std::make_shared<DataArchive>();
        if (withPhases) phases->OpenFile(f.description.referenceDatabase[0], false);
        // This folder need not exist. It is the prefix the window puts before a sample's file name
        // when it builds a path.
        return HandArchives<W>(folder, db, phases, "/data/pxrd/");
    }
    template <class W>
    W* HandArchives(const fs::path& folder, std::shared_ptr<DataArchive> db, std::shared_ptr<DataArchive> phases,
                    std::string data) {
        auto* w = new W;
        // Set before the window is shown and loaded, so that views made during loading already go
        // to the recorder.
        w->viewCalls = &views_;
        MDIMain::Instance().ShowChild(w);
        std::string out = folder.string(), type = "AUTO_FILES";
        float cut = 0.5f;
        bool offsets = false;
        std::int16_t amorphous = 0;
        w->setDataSources(db, phases, out, data, cut, type, offsets, amorphous);
        return w;
    }
    // A sample database whose data files are s1.raw, s2.raw ... in dataFolder.
    static std::string DataFileDatabase(const fs::path& file, const std::string& dataFolder, int count) {
        fs::create_directories(file.parent_path());
        DataArchive db;
        // A fatal test assertion can only stand in a function returning void; this one returns a
        // value and ends a failed test by throwing.
        if (db.NewFile(file.string()) != 0) throw std::runtime_error("no database");
        for (int i = 1; i <= count; ++i) {
            const std::string name = "s" + std::to_string(i) + ".raw";
            // The record's name and its data file share the base name: i = 2 with folder
            // "/data/pxrd/" gives the record s2.raw and the file /data/pxrd/s2.raw. The folder
            // must therefore end in a slash.
            auto p = fixture::MixturePattern(i, dataFolder + name);
            if (db.AddPattern(*p, name) != 0) throw std::runtime_error("not added");
        }
        // The caller opens the file by its path, so the records must be written out before the
        // path is returned.
        db.Flush();
        return file.string();
    }
    // A run in Root() / name whose samples' data files s1.raw, s2.raw ... lie in data; no known phases.
    template <class W> W* HandDataFiles(const std::string& name, const fs::path& data, int count = 3) {
        const fs::path folder = Root() / name;
        // Wanted for the run's result files alone. The samples come from s.par, made with the same
        // count so that the results and the database agree.
        fixture::OneSetRun(folder, count);
        auto db = std::make_shared<DataArchive>();
        if (db->OpenFile(DataFileDatabase(folder / "s.par", data.string() + "/", count), false) != 0)
            throw std::runtime_error("the data files' database does not open");
        return HandArchives<W>(folder, db, std::make_shared<DataArchive>(), data.string() + "/");
    }
    // Queues the answer, so it has to be called before the command that opens the editor.
    void AnswerEditor(bool keep) { AnswerPatternEditor(*prompter_, keep); }
    // Counts are taken from this list where the editor runs, so that the editor's own questions do
    // not mix with the results window's messages.
    std::vector<std::string> WindowMessages() const { return MessagesBesideTheEditor(*prompter_); }
    void RecordStarts() {
        // Returning true reports a successful start, so the window goes on as if the program ran
        // while the call is merely noted.
        SetProgramStarter([this](const ProgramCall& c) {
            started_.push_back(c);
            return true;
        });
    }
    static std::vector<frmMatch*> MatchWindows() {
        std::vector<frmMatch*> out;
        for (QWidget* w : LoadedForms("frmMatch")) out.push_back(static_cast<frmMatch*>(w));
        return out;
    }
    static std::vector<fs::path> MatchDatabases(const fs::path& folder) {
        std::vector<fs::path> out;
        // rfind at position 0 tests for a prefix: match1.par is taken, rematch.par is not.
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind("match", 0) == 0 && e.path().extension() == ".par") out.push_back(e.path());
        return out;
    }
    // Width and height are the caller's because one test checks that the shown picture keeps their
    // proportion.
    static void Picture(const fs::path& file, int width, int height) {
        fs::create_directories(file.parent_path());
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "JPEG"));
    }
    static void Executable(const fs::path& file) {
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the script is complete
        // before its mode is changed.
        std::ofstream(file) << "#!/bin/sh\nexit 0\n";
        ::chmod(file.c_str(), 0755);
    }
    // A member, so that it outlives the windows that hold its address until TearDown unloads them.
    RecordingViews views_;
    std::string sampleFile_;
    std::vector<ProgramCall> started_;
};

// ---------------------------------------------------------------- the pattern edit

TEST_F(PatternCommandsTest, AnEditOnAReadOnlyDatabaseIsRefusedWithItsMessage) {
    for (bool single : {false, true}) {
        AutoDisplay* w = single ? Hand<BasicDisplay>(Root() / "readonly_basic") : Hand<AutoDisplay>(Root() / "readonly");
        // The prompter keeps messages from the first pass, so the second window's refusal is found
        // by the growth of the list.
        const std::size_t asked = WindowMessages().size();
        w->UpdatePatternInformation(2, 0);
        // Setting an item marks the pattern as changed, which gives the command something to write
        // back.
        w->mCurrentPattern->item("editMark", Variant::Str(BStr("edited")));
        AnswerEditor(true);
        w->Menu("mnuEditPat")->trigger();
        ASSERT_EQ(WindowMessages().size(), asked + 1) << single;
        EXPECT_EQ(WindowMessages().back(), kReadOnlyEditMessage);
        EXPECT_EQ(prompter_->asked().back().message.icon(), MsgStyle::Information);
        // A refused write leaves the edit in memory, so the pattern still counts as changed.
        EXPECT_TRUE(w->mCurrentPattern->Dirty());
        // A fresh archive reads what is on disk; the window's own archive could show its state in
        // memory.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(sampleFile_, false), 0);
        // The mark would come back as a string had it been stored; a record without it gives
        // another kind of value.
        EXPECT_NE(db.GetPattern(2)->item("editMark").deref().kind(), VT_BSTR);
        UnloadForm(w);
    }
}

TEST_F(PatternCommandsTest, AKeptEditRewritesItsRecordByPositionAndAFailedWriteSaysSorry) {
    AutoDisplay* w = Hand<AutoDisplay>(Root() / "writable", true);
    // Before any pick the panel's button edits the first sample.
    ASSERT_TRUE(w->mCurrentPattern);
    // Records count from 1, and loading already picks the first.
    EXPECT_EQ(w->mCurrentRecord, 1);
    w->UpdatePatternInformation(3, 0);
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("edited")));
    AnswerEditor(true);
    w->cmdEditPat->click();
    EXPECT_TRUE(WindowMessages().empty()) << ::testing::PrintToString(prompter_->messages());
    // A successful write clears the changed mark, in contrast to the refused one above.
    EXPECT_FALSE(w->mCurrentPattern->Dirty());
    {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(sampleFile_, false), 0);
        EXPECT_EQ(db.GetPattern(3)->item("editMark").deref().bstr().str(), "edited");
        // The write goes by position, so the other four of the five records are checked for a mark
        // put in the wrong place.
        for (int other : {1, 2, 4, 5}) EXPECT_NE(db.GetPattern(other)->item("editMark").deref().kind(), VT_BSTR) << other;
    }
    // The record it was read from is gone: the "Sorry" message, the edit kept in memory only.
    w->mCurrentPattern->item("editMark", Variant::Str(BStr("again")));
    // The run has five records, so position 99 makes the write fail after the editor has accepted
    // the edit.
    w->mCurrentRecord = 99;
    AnswerEditor(true);
    w->cmdEditPat_Click();
    EXPECT_EQ(WindowMessages(), std::vector<std::string>{kEditFailedMessage});
    EXPECT_TRUE(w->mCurrentPattern->Dirty());
    DataArchive db;
    ASSERT_EQ(db.OpenFile(sampleFile_, false), 0);
    // The file keeps the first edit; "again" exists only in the window's pattern.
    EXPECT_EQ(db.GetPattern(3)->item("editMark").deref().bstr().str(), "edited");
}

// ---------------------------------------------------------------- the manual matches

TEST_F(PatternCommandsTest, TheKnownPhaseMatchUsesAPrivateDatabaseThatGoesWithItsWindow) {
    const fs::path folder = Root() / "match";
    AutoDisplay* w = Hand<AutoDisplay>(folder);
    w->UpdatePatternInformation(3, 0);
    w->Menu("mnuMatchAgainstKnownPhases")->trigger();
    const auto windows = MatchWindows();
    ASSERT_EQ(windows.size(), 1u) << ::testing::PrintToString(prompter_->messages());
    // The fixture set this to false, so the match command itself switched it on.
    EXPECT_TRUE(Prefs().UseFilenameForDisplay);
    const DataArchive& db = *windows[0]->database();
    // The shown sample comes first and the two known phases follow it: 1 + 2 = 3 records.
    ASSERT_EQ(db.count(), 3);
    EXPECT_EQ(db.itemName(1), "sample_3.raw");
    // The window keeps the sample's position in the run, 3, although the sample is item 1 of the
    // private database.
    EXPECT_EQ(windows[0]->mSampleIndex, 3);
    const auto files = MatchDatabases(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string(), db.fileName());
    // The reference db belongs to this window and must not be used from here on; the path needed
    // below was copied into files.
    UnloadForm(windows[0]);
    // Closing may leave the window's destruction pending, and the private file goes with the
    // window, so pending deletions are run before the folder is checked.
    FlushDeletes();
    EXPECT_FALSE(fs::exists(files[0]));
    EXPECT_TRUE(MatchDatabases(folder).empty());
}

TEST_F(PatternCommandsTest, WithoutKnownPhasesTheKnownPhaseMatchDoesNothing) {
    const fs::path folder = Root() / "nophases";
    AutoDisplay* w = Hand<AutoDisplay>(folder, false, false);
    EXPECT_FALSE(w->Menu("mnuMatchAgainstKnownPhases")->isEnabled());
    // Triggering a disabled action does nothing, so the handlers are called directly to show that
    // they hold back by themselves too.
    w->mnuMatchAgainstKnownPhases_Click();
    w->mnuEditReference_Click();
    EXPECT_TRUE(MatchWindows().empty());
    EXPECT_TRUE(LoadedForms("DBInfo").empty());
    EXPECT_TRUE(MatchDatabases(folder).empty());
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(PatternCommandsTest, TheSampleMatchOpensOnTheShownRecord) {
    BasicDisplay* w = Hand<BasicDisplay>(Root() / "samplematch");
    w->UpdatePatternInformation(4, 0);
    w->Menu("mnuMatchAgainstSamplePhases")->trigger();
    auto windows = MatchWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->mSampleIndex, 4);
    // All five samples are there: this match works on the run's whole sample database, not on a
    // private one as the known-phase match does.
    EXPECT_EQ(windows[0]->database()->count(), 5);
    // A record past the database: the message and no further window.
    w->mCurrentRecord = 9;
    w->mnuMatchAgainstSamplePhases_Click();
    // Still the one window from before, so the refused call opened none.
    EXPECT_EQ(MatchWindows().size(), 1u);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kEditFailedMessage});
}

TEST_F(PatternCommandsTest, TheDatabaseWindowsReadTheirDatabases) {
    for (bool single : {false, true}) {
        AutoDisplay* w = single ? Hand<BasicDisplay>(Root() / "databases_basic") : Hand<AutoDisplay>(Root() / "databases");
        // With known phases the load step's disabling of the reference item is undone; the
        // single-set window's mixture override stays disabled.
        EXPECT_TRUE(w->Menu("mnuEditReference")->isEnabled());
        if (single) EXPECT_FALSE(w->Menu("mnuOverrideMixture")->isEnabled());
        w->Menu("mnuSampleDatabase")->trigger();
        w->Menu("mnuEditReference")->trigger();
        // The forms come in the order they were opened, so index 0 is the sample database and
        // index 1 the reference database.
        const auto windows = LoadedForms("DBInfo");
        ASSERT_EQ(windows.size(), 2u) << single;
        EXPECT_EQ(static_cast<DBInfo*>(windows[0])->database()->fileName(), sampleFile_);
        EXPECT_EQ(static_cast<DBInfo*>(windows[1])->database()->count(), 2);
        for (QWidget* window : windows) UnloadForm(window);
        // Lets the database windows be destroyed before the results window they came from is
        // closed.
        FlushDeletes();
        UnloadForm(w);
    }
}

// ---------------------------------------------------------------- outside programs

TEST_F(PatternCommandsTest, TheRawViewerTakesRawAndRAWAndRefusesRaw) {
    RecordStarts();
    const fs::path viewer = Root() / "bin" / "rawviewer";
    Executable(viewer);
    // The command finds its program through this setting, so it must be written before the first
    // trigger.
    WriteIniValue("Database", "RawViewerProgram", viewer.string());
    struct Case {
        const char* file;
        bool opened;
    };
    // Takes the common base class, so that the same five names run against both kinds of window.
    auto check = [&](ResultsWindowBase* w, const char* kind) {
        // Just the spellings all in lower case or all in upper case pass. Mixed case is refused
        // like a foreign extension, so a comparison that ignores case would break this test.
        for (const Case c : {Case{"x.raw", true}, Case{"x.RAW", true}, Case{"x.Raw", false}, Case{"x.rAW", false},
                             Case{"x.xy", false}}) {
            const std::size_t asked = prompter_->messages().size();
            // Both counters are taken for each name: an opened file must add a call and no
            // message, a refused one a message and no call.
            const std::size_t before = started_.size();
            // The command reads the file name from this label and puts the data folder before it,
            // so x.raw becomes /data/pxrd/x.raw without any such sample existing.
            w->lblFullPath->setText(c.file);
            w->Menu("mnuOpenPatInRawViewer")->trigger();
            if (c.opened) {
                ASSERT_EQ(started_.size(), before + 1) << kind << " " << c.file;
                EXPECT_EQ(started_.back().program, viewer.string());
                EXPECT_EQ(started_.back().arguments, std::vector<std::string>{std::string("/data/pxrd/") + c.file});
                EXPECT_EQ(prompter_->messages().size(), asked);
            } else {
                EXPECT_EQ(started_.size(), before) << kind << " " << c.file;
                ASSERT_EQ(prompter_->messages().size(), asked + 1) << kind << " " << c.file;
                EXPECT_EQ(prompter_->messages().back(), kRawRefusal);
            }
        }
    };
    AutoDisplay* automatic = Hand<AutoDisplay>(Root() / "raw");
    check(automatic, "AutoDisplay");
    UnloadForm(automatic);
    check(Hand<BasicDisplay>(Root() / "rawbasic"), "BasicDisplay");
}

TEST_F(PatternCommandsTest, TheSingleSetFrameCommandStartsTheViewerOnTheShownSamplesFrame) {
    BasicDisplay* w = HandDataFiles<BasicDisplay>("frame", "/data/pxrd");
    RecordStarts();
    const fs::path viewer = Root() / "fv";
    Executable(viewer / "frameviewer");
    // Given without a closing slash; the command adds it and stores the longer form back, as
    // checked below.
    Prefs().ZTlocationFrameViewerSoftware = viewer.string();
    Prefs().ZTframeViewerFilenameSuffix = "_001";
    w->UpdatePatternInformation(1, 0);
    ASSERT_EQ(w->lblFullPath->text().toStdString(), "s1.raw");
    // The panel has the edit button alone; the frame viewer is the Pattern menu's.
    EXPECT_TRUE(w->cmdEditPat->isVisibleTo(w));
    // Visibility is asked relative to the window, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_FALSE(w->cmdFrame->isVisibleTo(w));
    EXPECT_FALSE(w->cmdViewImage->isVisibleTo(w));
    EXPECT_FALSE(w->Menu("mnuViewSampleImage")->isVisible());
    ASSERT_TRUE(w->Menu("mnuViewFrameImage")->isVisible());
    w->Menu("mnuViewFrameImage")->trigger();
    ASSERT_EQ(started_.size(), 1u) << ::testing::PrintToString(prompter_->messages());
    EXPECT_EQ(Prefs().ZTlocationFrameViewerSoftware, viewer.string() + "/");
    EXPECT_EQ(started_[0].program, viewer.string() + "/frameviewer");
    // The size is asserted before the three arguments are read by index.
    ASSERT_EQ(started_[0].arguments.size(), 3u);
    EXPECT_EQ(started_[0].arguments[0], "/nodif");
    EXPECT_EQ(started_[0].arguments[1], "/com=@displayframe");
    const std::string frame = started_[0].arguments[2];
    // The extension is dropped and the suffix and frame extension are added: /data/pxrd/ and
    // s1.raw with suffix _001 give /data/pxrd/s1_001.gfrm.
    EXPECT_EQ(frame, "/data/pxrd/s1_001.gfrm");
    // The frame file need not exist; a viewer that cannot start gives the frame message.
    SetProgramStarter({});
    Prefs().ZTlocationFrameViewerSoftware = (Root() / "nothing").string();
    w->Menu("mnuViewFrameImage")->trigger();
    // The whole list is compared, which also shows that the successful start above gave no
    // message.
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kFrameFailedMessage});
}

TEST_F(PatternCommandsTest, TheSingleSetImageClickWithoutAPictureGivesTheMessage) {
    const fs::path data = Root() / "imagedata";
    BasicDisplay* w = HandDataFiles<BasicDisplay>("image", data);
    std::vector<std::string> opened;
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    // Only sample 2 gets a picture, so samples 1 and 2 cover the failing and the working click.
    Picture(data / "s2.jpg", 40, 20);
    // The window never looks for a sample picture itself, even with the automatic display on.
    w->mnuShowSampleImages->setChecked(true);
    w->FillGraph(2, 0, 0);
    EXPECT_FALSE(w->imageview->isVisibleTo(w));
    w->UpdatePatternInformation(1, 0);
    w->imageview_Click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kNoImageMessage});
    EXPECT_TRUE(opened.empty());
    w->UpdatePatternInformation(2, 0);
    // The click on the picture box itself.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the event may live on the stack and the result can be checked
    // on the next line.
    QApplication::sendEvent(w->imageview, &release);
    EXPECT_EQ(opened, std::vector<std::string>{(data / "s2.jpg").string()});
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

// ---------------------------------------------------------------- the image items

TEST_F(PatternCommandsTest, TheImageItemsRunTheFrameAndPictureCommandsAndClearTheAutomaticFlag) {
    const fs::path data = Root() / "itemsdata";
    AutoDisplay* w = HandDataFiles<AutoDisplay>("items", data);
    EXPECT_EQ(w->Menu("mnuViewFrameImage")->text().toStdString(), "View Frame Image with FrameViewer...");
    EXPECT_EQ(w->Menu("mnuViewSampleImage")->text().toStdString(), "View Sample Image...");
    RecordStarts();
    std::vector<std::string> opened;
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    Picture(data / "s2.jpg", 400, 200);
    // With the automatic display off, picking a sample loads no picture, so what appears later
    // comes from the commands.
    w->mnuShowSampleImages->setChecked(false);
    w->UpdatePatternInformation(2, 0);

    // The frame item and the panel's button: the frame of the shown sample.
    Executable(Root() / "fv" / "frameviewer");
    Prefs().ZTlocationFrameViewerSoftware = (Root() / "fv").string();
    w->Menu("mnuViewFrameImage")->trigger();
    w->cmdFrame->click();
    // One call from the menu item and one from the button; both must name the same frame.
    ASSERT_EQ(started_.size(), 2u);
    for (const ProgramCall& c : started_) EXPECT_EQ(c.arguments.back(), data.string() + "/s2_001.gfrm");

    // The picture item: shown in the panel while the automatic flag is set (as at the start),
    // the flag cleared after the command ran.
    ASSERT_TRUE(w->mShowImageInline);
    w->Menu("mnuViewSampleImage")->trigger();
    EXPECT_FALSE(w->mShowImageInline);
    EXPECT_TRUE(w->imageview->isVisibleTo(w));
    // The picture is 400 by 200, so the shown height is half the width, give or take a pixel of
    // rounding.
    EXPECT_NEAR(w->imageview->height(), w->imageview->width() / 2, 1);
    // The right edge stays 120 layout units, converted to pixels, inside the panel's right edge.
    EXPECT_EQ(w->imageview->x() + w->imageview->width(), w->frmPatInfo->width() - LayoutPixels(*w, 120));
    EXPECT_TRUE(opened.empty());
    // Then the picture goes to the desktop's viewer; with the automatic display on the command
    // sets the flag again and the item clears it after.
    w->mnuShowSampleImages->setChecked(true);
    w->Menu("mnuViewSampleImage")->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{(data / "s2.jpg").string()});
    EXPECT_FALSE(w->mShowImageInline);
    // The button runs the command without the menu item's clearing step, so the flag the command
    // sets stays true.
    w->cmdViewImage->click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(w->mShowImageInline);
    EXPECT_TRUE(prompter_->messages().empty()) << ::testing::PrintToString(prompter_->messages());

    // A sample without a picture: the message outside, the failure inline.
    w->UpdatePatternInformation(3, 0);
    w->mShowImageInline = false;
    w->cmdViewImage_Click();
    // The remembered path is emptied so that the inline route has nothing to load and reports a
    // failure, not a missing picture.
    w->mSampleImagePath.clear();
    w->mShowImageInline = true;
    w->cmdViewImage_Click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kNoImageMessage, kImageFailedMessage}));
    // The placeholder name of an empty panel does nothing.
    w->lblFullPath->setText("testfile.raw");
    w->mShowImageInline = false;
    w->cmdViewImage_Click();
    EXPECT_EQ(prompter_->messages().size(), 2u);
}

TEST_F(PatternCommandsTest, APictureThatIsNoPictureIsNotHandedToTheDesktop) {
    const fs::path data = Root() / "scriptdata";
    AutoDisplay* w = HandDataFiles<AutoDisplay>("script", data, 2);
    std::vector<std::string> opened;
    SetDocumentOpener([&](const std::string& d) { opened.push_back(d); });
    fs::create_directories(data);
    // The file lies where the picture of s1.raw is looked for and has the right name, so only its
    // content can rule it out.
    std::ofstream(data / "s1.jpg") << "#!/bin/sh\nrm -rf /tmp/x\n";
    w->UpdatePatternInformation(1, 0);
    w->mShowImageInline = false;
    w->cmdViewImage_Click();
    w->imageview_Click();
    EXPECT_TRUE(opened.empty());
    // Two routes, two messages: the view command and the click on the picture box each check the
    // content.
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kImageFailedMessage, kImageFailedMessage}));
}

// ---------------------------------------------------------------- the overlay offsets

// The pattern view's calls with the vertical step of each new view and each curve's x start.
class OffsetViews : public RecordingViews {
public:
    std::int32_t CreatePatternWindow(QWidget* frame, float step, bool a, bool b, bool c) override {
        steps.push_back(step);
        // Starts are kept for the newest view alone, while steps grow with each view; after an
        // overlay starts holds its two curves and steps.back() is its step.
        starts.clear();
        return RecordingViews::CreatePatternWindow(frame, step, a, b, c);
    }
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t colour, const std::vector<float>& y,
                    float xStart, float xEnd, const std::string& label, bool showKey) override {
        starts.push_back(xStart);
        // Passed on after noting the start, so that the usual recording goes on unchanged.
        RecordingViews::AddPattern(view, number, colour, y, xStart, xEnd, label, showKey);
    }
    std::vector<float> steps, starts;
};

TEST_F(PatternCommandsTest, TheOffsetItemsToggleAndTheOverlayFollowsThem) {
    for (bool single : {false, true}) {
        AutoDisplay* w = single ? Hand<BasicDisplay>(Root() / "offsets_basic") : Hand<AutoDisplay>(Root() / "offsets");
        OffsetViews views;
        w->viewCalls = &views;
        QAction* x = w->Menu("mnuOffsetX");
        QAction* y = w->Menu("mnuOffsetY");
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->text().toStdString(), "on x-axis");
        EXPECT_EQ(y->text().toStdString(), "on y-axis");
        EXPECT_FALSE(x->isChecked());
        EXPECT_FALSE(y->isChecked());
        // FillGraph makes a new view with sample 1 and AddSelectedPattern lays sample 2 over it,
        // so each call gives a fresh pair of starts.
        auto overlay = [&] {
            w->FillGraph(1, 0, 1);
            w->AddSelectedPattern(2);
        };
        overlay();
        ASSERT_EQ(views.starts.size(), 2u);
        EXPECT_FLOAT_EQ(views.steps.back(), 0.0f);
        // The distance without offsets is the baseline, since the two samples need not start at
        // the same angle.
        const float plain = views.starts[1] - views.starts[0];
        x->trigger();
        y->trigger();
        EXPECT_TRUE(x->isChecked());
        EXPECT_TRUE(y->isChecked());
        overlay();
        ASSERT_EQ(views.starts.size(), 2u);
        EXPECT_FLOAT_EQ(views.steps.back(), 0.5f);
        // The x offset moves the second curve by 1.5 beyond the baseline; the y offset shows in
        // the view's step of 0.5 instead.
        EXPECT_NEAR(views.starts[1] - views.starts[0], plain + 1.5f, 1e-4);
        x->trigger();
        EXPECT_FALSE(x->isChecked());
        overlay();
        // With x off and y still on the distance returns to the baseline, so the two offsets work
        // independently.
        EXPECT_NEAR(views.starts[1] - views.starts[0], plain, 1e-4);
        // The local recorder dies at the end of this pass, so the window gets the fixture's
        // recorder back before it is closed.
        w->viewCalls = &views_;
        UnloadForm(w);
    }
}

// ---------------------------------------------------------------- the detached view

TEST_F(PatternCommandsTest, TheNewWindowCopiesTheLaterOfTheOpenViews) {
    const fs::path folder = Root() / "newwindow";
    AutoDisplay* w = Hand<AutoDisplay>(folder);
    // Puts cluster results into the run's output folder, which is the folder the detached pane is
    // given further down.
    fixture::InstallClusterResults(views::testing::EngineFixtureFolder(), folder, 24);
    // The first six fields are view handles, where 0 means not open; chooser is the index in the
    // advanced list and kind the expected result.
    struct Case {
        std::int32_t pie, tree, mmds, sixD, pca, advanced;
        int chooser;
        std::int16_t kind;
    };
    // The last open view in the order pie, tree, MMDS, 6D, PCA, advanced wins: tree 8 with MMDS 9
    // gives 3, and 6D with PCA gives 4. For the advanced view the chooser decides, so indexes 0 to
    // 5 give 6, 7, 8, 9, 12 and 13.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},  {7, 0, 0, 0, 0, 0, 0, 1},  {7, 8, 0, 0, 0, 0, 0, 2},
        {0, 8, 9, 0, 0, 0, 0, 3},  {0, 0, 9, 4, 0, 0, 0, 5},  {0, 0, 0, 4, 5, 0, 0, 4},
        {7, 8, 9, 0, 0, 6, 0, 6},  {0, 0, 0, 0, 0, 6, 1, 7},  {0, 0, 0, 0, 0, 6, 2, 8},
        {0, 0, 0, 0, 0, 6, 3, 9},  {0, 0, 0, 0, 0, 6, 4, 12}, {0, 8, 0, 0, 0, 6, 5, 13},
    };
    for (const Case& c : cases) {
        // The handles are made up and written straight into the window; DetachedViewKindShown
        // needs no real view behind them.
        w->mPieWindow = c.pie;
        w->mTreeWindow = c.tree;
        w->m3DPlotWindow = c.mmds;
        w->m6DPlotWindow = c.sixD;
        w->m2DPlotWindow = c.pca;
        w->mAdvancedWindow = c.advanced;
        w->cmbAdvanced->setCurrentIndex(c.chooser);
        EXPECT_EQ(w->DetachedViewKindShown(), c.kind) << c.kind;
    }
    // The dendrogram and the MMDS view open: the detached window shows the MMDS view.
    w->mPieWindow = w->m6DPlotWindow = w->m2DPlotWindow = w->mAdvancedWindow = 0;
    w->mTreeWindow = 8;
    w->m3DPlotWindow = 9;
    ASSERT_TRUE(w->mnuNewWindow->isVisible());
    w->mnuNewWindow->trigger();
    auto panes = LoadedForms("mDisplayPane");
    ASSERT_EQ(panes.size(), 1u);
    auto* pane = qobject_cast<mDisplayPane*>(panes[0]);
    EXPECT_EQ(pane->viewKind(), 3);
    EXPECT_EQ(pane->outputFolder(), w->fileloc_trov);
    // Built once shown, captioned with the run's output folder.
    QPointer<mDisplayPane> built(pane);
    // The pane creates its view while events are processed, so up to five rounds are allowed. The
    // guarded pointer turns null if the pane is destroyed meanwhile, which ends the loop.
    for (int i = 0; i < 5 && built && built->hwnd_ogl == 0; ++i) QApplication::processEvents();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->windowTitle().toStdString(), "3D (MMDS) Display for Data in " + w->fileloc_trov);
    CloseDetachedViews();
    // The closed pane must be gone before the last check, which expects no pane at all.
    FlushDeletes();
    // No view open: nothing opens.
    w->mTreeWindow = w->m3DPlotWindow = 0;
    w->mnuNewWindow_Click();
    EXPECT_TRUE(LoadedForms("mDisplayPane").empty());
}

// ---------------------------------------------------------------- the window list

TEST_F(PatternCommandsTest, TheWindowListActivatesTheChosenWindow) {
    AutoDisplay* w = Hand<AutoDisplay>(Root() / "windows");
    EXPECT_EQ(w->Menu("mnuWindowItems")->text().toStdString(), "Window List");
    auto* other = new QWidget;
    other->setObjectName("otherWindow");
    other->setWindowTitle("Another window");
    MDIMain::Instance().ShowChild(other);
    QMdiArea* area = MDIMain::Instance().mdiArea;
    // The window shown last is the active one, so choosing the results window first below is a
    // real change.
    ASSERT_EQ(area->activeSubWindow()->widget(), other);
    QMenu* windows = w->Menu("mnuWindow")->menu();
    ASSERT_NE(windows, nullptr);
    // Sending the signal by hand builds the list without opening the menu on screen.
    emit windows->aboutToShow();
    std::vector<QAction*> entries;
    for (QAction* a : windows->actions())
        if (a->objectName() == "childWindow") entries.push_back(a);
    ASSERT_EQ(entries.size(), 2u);
    QAction* automatic = nullptr;
    QAction* another = nullptr;
    for (QAction* a : entries)
        (a->text().contains("Another window") ? another : automatic) = a;
    // Were both entries sorted to the same side, one pointer would stay null and the test would
    // stop here.
    ASSERT_TRUE(automatic && another);
    EXPECT_TRUE(automatic->text().contains("Automatic Analysis Results"));
    automatic->trigger();
    EXPECT_EQ(area->activeSubWindow()->widget(), w);
    another->trigger();
    EXPECT_EQ(area->activeSubWindow()->widget(), other);
    // The list is made anew each time the menu opens.
    emit windows->aboutToShow();
    int count = 0;
    // Each match adds 1. A list that kept its old entries would give 4 here instead of 2.
    for (QAction* a : windows->actions()) count += a->objectName() == "childWindow";
    EXPECT_EQ(count, 2);
    // "Window List" heads the list right below it and offers no command of its own.
    QAction* heading = w->Menu("mnuWindowItems");
    EXPECT_FALSE(heading->isEnabled());
    const QList<QAction*> items = windows->actions();
    const qsizetype at = items.indexOf(heading);
    ASSERT_GE(at, 0);
    // Guards the two reads below, which look at the entries right after the heading.
    ASSERT_LT(at + 2, items.size());
    EXPECT_EQ(items[at + 1]->objectName(), "childWindow");
    EXPECT_EQ(items[at + 2]->objectName(), "childWindow");
    // The tear-down also closes windows of this name, for the case that a failed assertion leaves
    // the test before this line.
    UnloadForm(other);
}

// ---------------------------------------------------------------- pictures

// The Pattern and Window menus open and the window with its panel, kept when
// TROV_RESULTS_SHOTS names a folder.
TEST_F(PatternCommandsTest, Pictures) {
    const char* shots = std::getenv("TROV_RESULTS_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_RESULTS_SHOTS to a folder to keep pictures";
    const fs::path folder(shots);
    fs::create_directories(folder);
    AutoDisplay* w = Hand<AutoDisplay>(Root() / "pictures");
    MDIMain::Instance().resize(1280, 960);
    MDIMain::Instance().show();
    // The form's parent is its frame in the main window's area, so the frame is what has to be
    // maximized.
    if (auto* sub = qobject_cast<QWidget*>(w->parentWidget())) sub->showMaximized();
    w->UpdatePatternInformation(2, 0);
    QApplication::processEvents();
    auto keep = [&](QWidget* widget, const char* name) {
        widget->grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
    };
    for (const char* name : {"mnuPattern", "mnuWindow"}) {
        QMenu* menu = w->Menu(name)->menu();
        ASSERT_NE(menu, nullptr) << name;
        // popup returns at once, unlike exec, so events are processed next to let the menu be
        // drawn before it is grabbed.
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        keep(menu, name);
        menu->hide();
    }
    QMenu* match = w->Menu("mnuManualMatch")->menu();
    match->popup(QPoint(10, 10));
    QApplication::processEvents();
    keep(match, "mnuManualMatch");
    match->hide();
    keep(&MDIMain::Instance(), "auto_display_pattern");
    // Closed before the single-set window is made, so that the second set of pictures shows that
    // window alone.
    UnloadForm(w);
    BasicDisplay* basic = Hand<BasicDisplay>(Root() / "pictures_basic");
    if (auto* sub = qobject_cast<QWidget*>(basic->parentWidget())) sub->showMaximized();
    basic->UpdatePatternInformation(2, 0);
    QApplication::processEvents();
    // Grabbed without being opened: grab renders a widget that is not on screen as well.
    keep(basic->Menu("mnuPattern")->menu(), "basic_mnuPattern");
    keep(&MDIMain::Instance(), "basic_display_pattern");
}

}  // namespace
