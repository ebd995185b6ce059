/*
 * Shows a list of fragments beside a drawing of them superposed. Handing over a folder builds the
 * search file, fills the list, runs the superposition and opens the library's fragment window
 * inside Frame1 on the resulting file. From then on the list's selection is sent to that window as
 * one flag per row. The handle mFragmentWindow ties the parts together: zero means there is no
 * window to resize, update or destroy. Closing destroys the window first and then removes the
 * files made for it.
 */
#include "app/results/frm_fragment_viewer.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/results/core/fragment_viewer_files.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/view_loaders.h"
#include "app/results/handler_step.h"
#include "app/shell/forms.h"
#include "app/shell/program_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The window's client area and fixed places as designed, in twips.
constexpr int kClientWidthTwips = 9000;
constexpr int kClientHeightTwips = 6600;
constexpr int kListWidthTwips = 2900;
constexpr int kFrameLeftTwips = 120;
constexpr int kFrameTopTwips = 240;
constexpr int kButtonHeightTwips = 375;

constexpr const char* kMissingFiles =
    "Sorry, unable to view the selected fragments as the necessary files could not be found.";

// The error_code form returns false instead of throwing, so a path that cannot be queried counts
// as missing.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

frmFragmentViewer* OpenFragmentViewerWindow() {
    const std::vector<QWidget*> open = LoadedForms("frmFragmentViewer");
    return open.empty() ? nullptr : qobject_cast<frmFragmentViewer*>(open.front());
}

frmFragmentViewer::frmFragmentViewer() {
    setObjectName("frmFragmentViewer");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Multiple Fragment Viewer");
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::Box);
    List1 = new QListWidget(this);
    List1->setObjectName("List1");
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    List1->installEventFilter(this);
    // Mouse events arrive at the list's viewport and key events at the list itself, so eventFilter
    // has to watch both.
    List1->viewport()->installEventFilter(this);
    Label2 = new QLabel("Select Fragments To Be Shown:", this);
    Label2->setObjectName("Label2");
    update = new QPushButton("Refresh Graph", this);
    update->setObjectName("update");
    connect(update, &QPushButton::clicked, this, [this] { ShowChosenFragments(); });
    resize(Px(kClientWidthTwips), Px(kClientHeightTwips));
    // A hidden widget gets its resize event only when it is about to be shown, so the children are
    // placed here to give Frame1 its size before a fragment window is created in it.
    Form_Resize();
}

frmFragmentViewer::~frmFragmentViewer() {
    // The fragment window must not outlive its frame.
    if (!unloaded_) Form_Unload();
}

// Whole-number division drops the remainder: at 15 twips per pixel, 375 gives 25 and 5500 gives
// 366.
int frmFragmentViewer::Px(int twips) const { return twips / TwipsPerPixel(GetScreenDpi()); }

// ---------------------------------------------------------------- preparation

void frmFragmentViewer::setDataSources(const std::string& folder, std::int16_t objectCount, bool, bool) {
    mObjectCount = objectCount;
    DoProcessFiles(folder);
}

std::string frmFragmentViewer::RunLog() const {
    // Results opened without a run of their own have no current run log: their folder's serves.
    const std::string current = RunLogFile();
    return current.empty() ? RunLogFileIn(mFolder) : current;
}

// Each failed check closes the viewer and returns at once. The order matters: the old window goes
// before the list is refilled, and the superposed file must exist before a window is opened on it.
void frmFragmentViewer::DoProcessFiles(const std::string& folder) {
    // File names are appended to mFolder below without a separator, so it has to end in one.
    mFolder = GetFolderPart(folder);
    cleanUpOGL();
    List1->clear();
    const fs::path definition = fs::path(folder) / "search_selected.fgd";
    fs::path coordinates = fs::path(folder) / "search_selected.cor";
    if (!Exists(coordinates)) {
        std::string chosen;
        if (Program().NumericDataMode) {
            FileDialogRequest request;
            request.title = "Select COR file...";
            request.filter = "COR Files (*.cor)|*.cor";
            request.filterIndex = 1;
            request.fileMustExist = true;
            const FileDialogResult answer = CurrentPrompter().File(request);
            if (answer.accepted && !answer.files.empty()) chosen = answer.files.front();
        }
        // Outside numeric data mode, or when the dialog is cancelled, this leaves an empty path,
        // which the next test treats as missing files.
        coordinates = chosen;
    }
    // Without the fragment definition nothing can be superposed: told as a missing coordinates file is.
    if (coordinates.empty() || !Exists(definition)) {
        hide();
        MsgBox(kMissingFiles);
        mSuccess = false;
        CloseQuietly();
        return;
    }
    std::vector<std::string> unshown;
    const std::vector<std::string> names = BuildSearchFile(fs::path(mFolder), coordinates, &unshown);
    // Rows keep the order of the returned names; ShowChosenFragments uses the row number as the
    // fragment's index.
    for (const std::string& name : names) List1->addItem(QString::fromStdString(name));
    // A pick the coordinates file has no fragment for is named, not left out without a word.
    if (!unshown.empty()) MsgBox(UnshownPicksMessage(unshown, coordinates));
    mWindowFileCount = 1;

    const std::int16_t result = static_cast<std::int16_t>(
        FrontEndCalls().doSelectProc(mFolder + "search_selected.fgd", mFolder + "search.dat",
                                     mFolder + "search_selected_procrustes.fgd", mFolder + "search_proc.dat", "Dummy1",
                                     RunLog(), 0, 0, 0));
    if (result != 0) {
        hide();
        CloseQuietly();
        return;
    }
    const std::string shown = mFolder + "search_proc.dat";
    if (!Exists(shown)) {
        MsgBox("Input file 'search_proc.dat' not found; exiting");
        hide();
        CloseQuietly();
        return;
    }
    mWindowFiles[0] = shown;

    // Throws when the library is unavailable, before calls_ or the window handle is changed.
    calls_ = LoadFragmentWindowLibrary();
    calls_.setInitialParam1(0.0f, 1.0f, 0, 0, 0, Prefs().DBTuseMercuryKeysForGraphics, 0);
    const std::string files = CreationFileList(shown);
    mFragmentWindow = calls_.createFragmentWindow(Frame1, mWindowFileCount, files.c_str(), 0.01f, -1, -1, 0, 0);
    mSuccess = true;
}

// ---------------------------------------------------------------- the fragment window

void frmFragmentViewer::cleanUpOGL() {
    // Clearing the handle afterwards makes a second call do nothing, so reloading and unloading
    // can both come through here.
    if (mFragmentWindow <= 0) return;
    if (calls_.destroyOGLWindow) calls_.destroyOGLWindow(mFragmentWindow);
    mFragmentWindow = 0;
}

void frmFragmentViewer::ResizeFragmentWindow() {
    // Both tests are needed because the constructor lays out the form before the library is
    // loaded.
    if (mFragmentWindow > 0 && calls_.resizeOGLWindow) calls_.resizeOGLWindow(mFragmentWindow);
}

// Sends the state of every row, not just the changed one: -1 shows a fragment and 0 hides it. With
// three rows and the first and third selected, the flags are -1, 0, -1; with nothing selected, all
// are 0.
void frmFragmentViewer::ShowChosenFragments() {
    const int n = List1->count();
    if (mFragmentWindow == 0 || !calls_.setVisibleFragments) return;
    std::vector<std::int32_t> flags(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        if (List1->item(i)->isSelected()) flags[static_cast<std::size_t>(i)] = -1;
    calls_.setVisibleFragments(mFragmentWindow, n, flags.data());
}

// Only observes: the event goes on to the base class, so the list still handles it. Selections
// changed with keys other than the arrows reach the window through the button.
bool frmFragmentViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        Step([this] { ShowChosenFragments(); });
    } else if (watched == List1 && event->type() == QEvent::KeyRelease) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: Step([this] { ShowChosenFragments(); }); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- layout and closing

void frmFragmentViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Works in twips and converts back for each child. A client area of 9000 by 6600 gives a frame
// 5500 wide and 5700 high, with the list starting at 5800; the button's lower edge falls at 6545,
// just inside the form. The limits of zero keep a very small window from producing negative sizes.
void frmFragmentViewer::Form_Resize() {
    const int twips = TwipsPerPixel(GetScreenDpi());
    const int height = this->height() * twips, width = this->width() * twips;
    Step([&] {
        const int frameHeight = std::max(0, height - 900);
        const int frameWidth = std::max(0, width - kListWidthTwips - 600);
        Frame1->setGeometry(Px(kFrameLeftTwips), Px(kFrameTopTwips), Px(frameWidth), Px(frameHeight));
        const int listLeft = frameWidth + 300, listTop = kFrameTopTwips + 170;
        List1->setGeometry(Px(listLeft), Px(listTop), Px(kListWidthTwips), Px(frameHeight));
        // Takes the wider of the list and the text, so the caption is not cut off.
        Label2->setGeometry(Px(listLeft), Px(kFrameTopTwips - 50), std::max(Px(kListWidthTwips), Label2->sizeHint().width()),
                            Label2->sizeHint().height());
        update->setGeometry(Px(listLeft), Px(listTop + frameHeight + 60), Px(kListWidthTwips), Px(kButtonHeightTwips));
    });
    // Must follow the layout step, since the fragment window sits in Frame1 and needs the frame's
    // new size.
    Step([this] { ResizeFragmentWindow(); });
}

// Callers return right after this without touching a member, because the form is deleted on close.
void frmFragmentViewer::CloseQuietly() {
    hide();
    UnloadForm(this);
}

void frmFragmentViewer::closeEvent(QCloseEvent* event) {
    // The flag is shared with the destructor, so the cleanup runs once whichever comes first.
    if (!unloaded_) Form_Unload();
    MarkUnloaded(this);
    event->accept();
}

void frmFragmentViewer::Form_Unload() {
    unloaded_ = true;
    // Without a fragment window the unload ends here and both files below stay on disk.
    if (mFragmentWindow == 0) return;
    Step([this] { cleanUpOGL(); });
    // Needed as well as the step above, since cleanUpOGL leaves a negative handle unchanged.
    mFragmentWindow = 0;
    std::error_code ec;
    // Removed only after the window that was opened on it is gone. The error code keeps a failed
    // removal from throwing, which matters because the destructor can also lead here.
    if (!mWindowFiles[0].empty()) fs::remove(mWindowFiles[0], ec);
    // The clusters list of the viewer's own folder, which the results window wrote for it.
    if (!mFolder.empty()) fs::remove(fs::path(mFolder) / "clusters.dat", ec);
}

}  // namespace trov::app
