/*
 * Tests the dialogs, log window, grid copy, registry lookup and window placement against real Qt
 * widgets and temporary files. The CoreGuiTest fixture gives a test its own home folder and a
 * scripted prompter: answers are queued first, the code under test then takes them, and the
 * recorded questions are checked afterwards. Where exec() would block, a zero-delay timer acts
 * from inside its event loop. Tests that need neither home folder nor prompter use plain TEST.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>
#include <fnmatch.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cctype>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/core_gui/file_dialogs.h"
#include "app/core_gui/folder_selector.h"
#include "app/core_gui/frm_log_file.h"
#include "app/core_gui/grid_copy.h"
#include "app/core_gui/registry.h"
#include "app/core_gui/window_placement.h"
#include "platform/scripted_prompter.h"

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// content check.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode writes "\r\n" exactly as given, and missing parent folders are made first.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Swaps process-wide state, namely TROV_HOME and the prompter, for the length of one test and puts
// it back in TearDown. The edition is set for each test and stays set.
class CoreGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const char* old = getenv("TROV_HOME");
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        oldHome_ = old ? old : "";
        hadHome_ = old != nullptr;
        setenv("TROV_HOME", dir_.path().toUtf8().constData(), 1);
        prompter_ = std::make_shared<ScriptedPrompter>();
        oldPrompter_ = SetPrompter(prompter_);
        // The log test expects this name in the suggested file name.
        SetEdition("dTROV", "dTROV");
    }
    void TearDown() override {
        SetPrompter(oldPrompter_);
        // An unset variable and an empty one are different states, so hadHome_ decides between
        // restoring and removing.
        if (hadHome_) setenv("TROV_HOME", oldHome_.c_str(), 1);
        else unsetenv("TROV_HOME");
    }
    fs::path Dir() const { return fs::path(dir_.path().toStdString()); }

    QTemporaryDir dir_;
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> oldPrompter_;
    std::string oldHome_;
    bool hadHome_ = false;
};

// An accepted answer. A default-made FileDialogResult, queued as {}, stands for Cancel in these
// tests.
FileDialogResult Chosen(std::vector<std::string> files) {
    FileDialogResult r;
    r.accepted = true;
    r.files = std::move(files);
    return r;
}

}  // namespace

// Covers a single path without NUL, a folder that needs a separator, and two roots that already
// end in one.
TEST(SplitFileSelection, FolderAndNamesBecomeFullPaths) {
    EXPECT_EQ(SplitFileSelection("/data/a.raw"), std::vector<std::string>{"/data/a.raw"});
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs; a plain literal would end at the first one when
    // converted to a string_view. The escape \0 also takes up following octal digits, so the names
    // here must not begin with one.
    EXPECT_EQ(SplitFileSelection("/data\0a.raw\0b.raw"s), (std::vector<std::string>{"/data/a.raw", "/data/b.raw"}));
    EXPECT_EQ(SplitFileSelection("/\0a.raw\0b.raw"s), (std::vector<std::string>{"/a.raw", "/b.raw"}));
    EXPECT_EQ(SplitFileSelection("C:\\\0a.raw"s), (std::vector<std::string>{"C:\\a.raw"}));
}

// asked() keeps the questions in order, cancelled ones included: 0 and 1 are the archive dialogs,
// 2 and 3 the pattern dialogs and 4 the CIF dialog. A dialog added in between shifts the later
// indexes.
TEST_F(CoreGuiTest, FileDialogsAskWithTheirSettingsAndAnswerAsCallersExpect) {
    prompter_->QueueFile(Chosen({"/data/new.par"}));
    EXPECT_EQ(ChooseNewArchiveFile(), std::optional<std::string>("/data/new.par"));
    const FileDialogRequest& save = prompter_->asked()[0].file;
    EXPECT_EQ(save.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(save.filter, "Archive Files (*.par)|*.par");
    EXPECT_EQ(save.filterIndex, 1);
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_EQ(fs::path(save.initialName).filename(), "processed.par");
    prompter_->QueueFile({});
    EXPECT_EQ(ChooseNewArchiveFile(), std::nullopt);  // Cancel

    prompter_->QueueFile(Chosen({"/d/a.raw", "/d/b.raw"}));
    EXPECT_EQ(ChoosePatternFiles(""), (std::vector<std::string>{"/d/a.raw", "/d/b.raw"}));
    const FileDialogRequest& open = prompter_->asked()[2].file;
    EXPECT_TRUE(open.multiSelect);
    EXPECT_EQ(open.filterIndex, 2);
    // The first 36 characters are the whole first entry, 20 with its bars, and 16 characters of
    // the second label.
    EXPECT_EQ(open.filter.substr(0, 36), "All Files (*.*)|*.*|All Pattern File");
    // A cancelled dialog gives its initial name as the one element.
    prompter_->QueueFile({});
    EXPECT_EQ(ChoosePatternFiles(""), std::vector<std::string>{""});

    prompter_->QueueFile(Chosen({"/d/x.cif"}));
    EXPECT_EQ(ChooseCifFiles("start.cif"), std::vector<std::string>{"/d/x.cif"});
    EXPECT_EQ(prompter_->asked()[4].file.title, "Please select CIFs...");
    EXPECT_EQ(prompter_->asked()[4].file.filter, "Crystallographic Information Files (*.cif)|*.cif;");
}

// The entry the import dialog opens on, "All Pattern Files", lists every real instrument file
// that the readers take, the XRDML files and ".xy" files among them.
TEST(FileDialogs, AllPatternFilesOffersEveryReadableKind) {
    // Splitting at the bars gives labels and masks by turns, so the second entry has its label in
    // parts[2] and its masks in parts[3].
    std::vector<std::string> parts;
    std::string filter = kPatternFilter;
    for (std::size_t start = 0;;) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // A fatal check, since parts[2] and parts[3] are read next.
    ASSERT_GE(parts.size(), 4u);
    EXPECT_EQ(parts[2].rfind("All Pattern Files", 0), 0u);
    std::vector<std::string> masks;
    for (std::size_t start = 0;;) {
        const std::size_t end = parts[3].find_first_of(";,", start);
        masks.push_back(parts[3].substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // fnmatch without flags heeds case, so the name is lowered first; that is how "scan.XRDML"
    // meets "*.xrdml".
    auto offered = [&](std::string name) {
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& mask : masks)
            if (fnmatch(mask.c_str(), name.c_str(), 0) == 0) return true;
        return false;
    };
    for (const char* name : {"scan.xy", "scan.XRDML", "scan.xye", "scan.raw", "scan.cif", "scan.csv", "scan.txt"})
        EXPECT_TRUE(offered(name)) << name;
    EXPECT_FALSE(offered("notes.md"));
    // The sample folder is optional: where it doesn't exist, the test ends here with the fixed
    // names checked. Its .md files are left out as they aren't measurements.
    const fs::path real = TROV_REAL_DATA_DIR;
    if (!fs::is_directory(real)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(real))
        if (e.path().extension() != ".md") EXPECT_TRUE(offered(e.path().filename().string())) << e.path();
}

TEST(GridText, TabsBetweenCellsSingleLineFeedsBetweenRowsAndMergedCellsEmpty) {
    GridCells cells;
    // Column 1 reads "same" in rows 0 and 1, which gives the merge rule one equal pair; the other
    // cells name their own position.
    cells.text = [](int r, int c) { return c == 1 && r < 2 ? QString("same") : QString("r%1c%2").arg(r).arg(c); };
    // The corners are passed in reverse, from (2,1) to (0,0), and the text still runs from the top
    // left.
    EXPECT_EQ(GridText(cells, 2, 1, 0, 0), "r0c0\tsame\nr1c0\tsame\nr2c0\tr2c1");
    cells.mergeColumn = [](int c) { return c == 1; };
    cells.rowHidden = [](int r) { return r == 1; };
    // Row 1, which holds the second "same", is hidden and leaves no blank line. In row 2 the text
    // differs from the one above, so it is copied.
    EXPECT_EQ(GridText(cells, 0, 0, 2, 1), "r0c0\tsame\nr2c0\tr2c1");
    cells.rowHidden = {};
    // With row 1 visible again its merged cell copies as empty, but the tab before it stays so
    // that the columns line up.
    EXPECT_EQ(GridText(cells, 0, 0, 1, 1), "r0c0\tsame\nr1c0\t");
}

TEST(CopyGridToClipboard, CopiesTheSelectedBlockOrTheWholeGrid) {
    // Each cell holds its row and column digits, so the copied text shows directly which cells
    // were taken.
    QStandardItemModel model(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(QString("%1%2").arg(r).arg(c)));
    QTableView view;
    view.setModel(&model);
    // The hidden column must be missing from the whole-grid copy, with no tab left behind for it.
    view.setColumnHidden(2, true);
    CopyGridToClipboard(view, true);
    EXPECT_EQ(QApplication::clipboard()->text(), "00\t01\n10\t11\n20\t21");
    // The current cell is the bottom right of the selection, so the far corner lies up and to the
    // left at (1,0) and the bounds arrive in reverse order.
    view.setCurrentIndex(model.index(2, 1));
    view.selectionModel()->select(QItemSelection(model.index(1, 0), model.index(2, 1)), QItemSelectionModel::Select);
    CopyGridToClipboard(view, false);
    EXPECT_EQ(QApplication::clipboard()->text(), "10\t11\n20\t21");
}

TEST_F(CoreGuiTest, LogViewerShowsTheLogAndSavesACopyAsRichText) {
    WriteFile(Dir() / "errorlog.txt", "12/01/2026 10:00:00 Error: step failed\r\n");
    frmLogFile viewer;
    EXPECT_EQ(viewer.windowTitle(), "Log File");
    ASSERT_TRUE(viewer.LoadFile(QString::fromStdString((Dir() / "errorlog.txt").string())));
    // The CR LF of the file comes out as a single line feed in the pane's text.
    EXPECT_EQ(viewer.txtLogFile->toPlainText(), "12/01/2026 10:00:00 Error: step failed\n");

    Prefs().lastExportPath = Dir().string();
    prompter_->QueueFile(Chosen({(Dir() / "copy.txt").string()}));
    // Triggering the action also proves that the menu item is connected; the Cancel case below
    // calls the method directly.
    viewer.mnuSave->trigger();
    const FileDialogRequest& asked = prompter_->asked().back().file;
    EXPECT_EQ(asked.initialName, "dTROV Logfile.txt");
    EXPECT_EQ(asked.initialFolder, Dir().string());
    EXPECT_EQ(asked.filter, "Text Files (*.txt)|*.txt");
    EXPECT_TRUE(asked.overwritePrompt);
    const std::string saved = ReadFile(Dir() / "copy.txt");
    // The copy starts with the RTF signature although its name ends in .txt.
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(saved.find("Error: step failed"), std::string::npos);

    // Cancel writes nothing and shows nothing.
    prompter_->QueueFile({});
    viewer.mnuSave_Click();
    EXPECT_TRUE(prompter_->messages().empty());

    // The pane keeps 70 twips across and 400 twips down from the window's size.
    viewer.resize(600, 400);
    viewer.show();
    // The pane gets its geometry from a resize event, so pending events are handled before
    // anything is measured.
    QCoreApplication::processEvents();
    const QSize outer = viewer.frameGeometry().size();
    // 5 and 27 pixels are 70 and 400 twips rounded at 96 dpi; a screen with another dpi would give
    // other numbers.
    EXPECT_EQ(viewer.txtLogFile->width(), outer.width() - 5);
    EXPECT_EQ(viewer.txtLogFile->height(), outer.height() - 27);
}

// The log window closes from its own File menu, not only from the title bar.
TEST_F(CoreGuiTest, TheLogViewerClosesFromItsFileMenu) {
    // The window lives on the heap because WA_DeleteOnClose makes Qt delete it, which must not
    // happen to a local object. The QPointer turns null once it is gone.
    auto* viewer = new frmLogFile;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmLogFile> alive(viewer);
    viewer->show();
    QMenu* file = viewer->findChild<QMenu*>("mnuFile");
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* a : file->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Save A Copy...", "Close"}));
    viewer->mnuClose->trigger();
    // Closing just posts the deletion, and without a running event loop it has to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Windows that open on their own: a dialog and the main window centred on the screen, a window
// of its own over the main window's document area (each further one a step on), and a window
// its code placed where it was put.
TEST_F(CoreGuiTest, WindowsThatOpenOnTheirOwnArePlacedByOneRule) {
    // Installed before any window is shown, since the rule under test acts on windows as they
    // open.
    InstallWindowPlacement();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto centredOnScreen = [&](const QWidget& w) {
        const QRect r = w.frameGeometry();
        // One pixel of tolerance covers the rounding when the sizes of window and screen differ by
        // an odd number.
        return std::abs(r.center().x() - screen.center().x()) <= 1 && std::abs(r.center().y() - screen.center().y()) <= 1;
    };
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(500, 400);
    main.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(centredOnScreen(main)) << main.x() << "," << main.y();
    // Once the user has moved it, dialogs still stand centred on the screen, not on it.
    main.move(0, 0);
    QCoreApplication::processEvents();
    QDialog dialog(&main);
    dialog.resize(200, 100);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(centredOnScreen(dialog)) << dialog.x() << "," << dialog.y();
    // The document area is the viewport of the QMdiArea, taken in global coordinates because the
    // windows compared with it have no parent.
    const QPoint origin = area->viewport()->mapToGlobal(QPoint(0, 0));
    QWidget first, second, placed;
    for (QWidget* w : {&first, &second, &placed}) w->resize(150, 100);
    // Moved before it is shown, which is what marks it as placed by its own code.
    placed.move(7, 9);
    // The windows are shown one by one with events handled in between, because a window's step
    // depends on those opened before it: the first lands on the origin, the second 24 pixels right
    // and down.
    for (QWidget* w : {&first, &second, &placed}) {
        w->show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(first.pos(), origin);
    EXPECT_EQ(second.pos(), origin + QPoint(24, 24));
    EXPECT_EQ(placed.pos(), QPoint(7, 9));
}

// Message boxes size themselves to their text as they show: short or long, with an owner
// standing anywhere, each stands centred on the screen as the dialogs do.
TEST_F(CoreGuiTest, MessageBoxesStandCentredWhateverTheirText) {
    InstallWindowPlacement();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QMainWindow owner;
    owner.resize(300, 200);
    owner.show();
    // The owner goes to the screen's corner, so a box centred on its owner instead of the screen
    // would fail the check.
    owner.move(0, 0);
    QCoreApplication::processEvents();
    // One short text, and one of six repeated sentences and a second line, make boxes of clearly
    // different sizes.
    const std::vector<QString> texts{"Done.", QString("A longer message naming a file and what to do. ").repeated(6) +
                                                   "\r\nIt has a second line as well."};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QPoint centre;
        // exec() blocks, so the measuring is queued beforehand and runs inside its loop. The box
        // is made after this lambda and is therefore found among the top-level widgets.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    // A few rounds of events let the box take its final size and place before its
                    // centre is read.
                    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
                    centre = box->frameGeometry().center();
                    // Ends exec(), so the checks below run with centre filled in.
                    box->accept();
                }
        });
        QMessageBox box(QMessageBox::Information, "dTROV", text, QMessageBox::Ok, &owner);
        box.exec();
        EXPECT_LE(std::abs(centre.x() - screen.center().x()), 1) << centre.x();
        EXPECT_LE(std::abs(centre.y() - screen.center().y()), 1) << centre.y();
    }
}

TEST_F(CoreGuiTest, FolderSelectorReportsTheButtonAndTheFolder) {
    fs::create_directories(Dir() / "data" / "sub");
    struct Case { const char* button; bool cancel, none; };
    // Each button gets a new dialog, so no flag carries over from the case before. OK is the case
    // that leaves both flags false.
    for (const Case& c : {Case{"cmdOK", false, false}, Case{"cmdCancel", true, false}, Case{"cmdNone", false, true}}) {
        FolderSelector selector;
        EXPECT_EQ(selector.windowTitle(), "Select a folder location:");
        selector.SetStartFolder(QString::fromStdString((Dir() / "data").string()));
        // The click is queued because exec() doesn't return until a button ends the dialog.
        QTimer::singleShot(0, &selector, [&] { selector.findChild<QPushButton*>(c.button)->click(); });
        selector.exec();
        EXPECT_EQ(selector.doneCancel, c.cancel) << c.button;
        EXPECT_EQ(selector.doneNone, c.none) << c.button;
        EXPECT_FALSE(selector.isVisible());
        // The path is the same after each button, Cancel included, so a caller must look at the
        // flags before using it.
        EXPECT_EQ(selector.dir->path().toStdString(), (Dir() / "data").string());
    }
}

TEST_F(CoreGuiTest, NewFolderCreatesTheNamedFolderAndMovesIntoIt) {
    FolderSelector selector;
    selector.SetStartFolder(QString::fromStdString(Dir().string()));
    // The answer must be queued before the click, as the click handler asks for the name and
    // finishes within the call.
    prompter_->QueueInput(std::string("results"));
    selector.cmdNewFolder->click();
    EXPECT_TRUE(fs::is_directory(Dir() / "results"));
    EXPECT_EQ(selector.dir->path().toStdString(), (Dir() / "results").string());
    EXPECT_EQ(prompter_->asked().back().text, "Enter a name for the folder:");
    // An empty answer, and a name that cannot be made, change nothing and say nothing.
    prompter_->QueueInput(std::string(""));
    selector.cmdNewFolder->click();
    // The slash is what gets this name refused; no folder is made outside the current one and the
    // list stays in "results".
    prompter_->QueueInput(std::string("../escape/deeper"));
    selector.cmdNewFolder->click();
    EXPECT_EQ(selector.dir->path().toStdString(), (Dir() / "results").string());
    EXPECT_FALSE(fs::exists(Dir() / "escape"));
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(CoreGuiTest, RegistryValuesComeFromTheStandInFile) {
    // The sample holds each form of line the reader knows: comment, heading, quoted text, number,
    // default value, escaped quotes and an unquoted pair.
    WriteFile(RegistryFile(),
              "; install folders\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CCDC\\Mercury\\2.2]\n"
              "\"InstallDir\"=\"/opt/mercury\"\n"
              "\"Build\"=dword:0000002a\n"
              "@=\"default text\"\n"
              "\"Quoted\"=\"a \\\"b\\\" c\"\n"
              "[HKEY_CURRENT_USER\\Software\\Viewer]\n"
              "Path=/usr/bin/viewer\n");
    // A value that isn't text turns into a marker, so a number can't pass for the empty text
    // expected further down.
    auto text = [](const Variant& v) { return v.kind() == VT_BSTR ? v.bstr().str() : std::string("<not text>"); };
    EXPECT_EQ(text(GetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CCDC\\Mercury\\2.2", "InstallDir")), "/opt/mercury");
    // Key and value names in lower case and a trailing backslash still find the same value.
    EXPECT_EQ(text(GetRegValue(HKEY_LOCAL_MACHINE, "software\\ccdc\\mercury\\2.2\\", "installdir")), "/opt/mercury");
    Variant build = GetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CCDC\\Mercury\\2.2", "Build");
    // Fatal, because i4() is read next. Hex 2a is 2 * 16 + 10 = 42.
    ASSERT_EQ(build.kind(), VT_I4);
    EXPECT_EQ(build.i4(), 42);
    // An empty value name asks for the line that begins with @.
    EXPECT_EQ(text(GetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CCDC\\Mercury\\2.2", "")), "default text");
    EXPECT_EQ(text(GetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CCDC\\Mercury\\2.2", "Quoted")), "a \"b\" c");
    EXPECT_EQ(text(GetRegValue(HKEY_CURRENT_USER, "Software\\Viewer", "Path")), "/usr/bin/viewer");
    // Missing keys, values and roots give the empty text.
    EXPECT_EQ(text(GetRegValue(HKEY_CURRENT_USER, "SOFTWARE\\CCDC\\Mercury\\2.2", "InstallDir")), "");
    EXPECT_EQ(text(GetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CCDC\\Mercury\\2.2", "Missing")), "");
    // This number matches none of the four roots, so the lookup ends before the file is opened.
    EXPECT_EQ(text(GetRegValue(0x12345678, "Software\\Viewer", "Path")), "");
}
