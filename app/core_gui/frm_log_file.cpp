/*
 * Shows a log in a text pane and saves a copy through the prompter's file dialog. Loading and
 * saving both work on the pane's document, so a copy holds what the pane holds at that moment. No
 * layout manages the pane; resizeEvent sizes it.
 */
#include "app/core_gui/frm_log_file.h"

#include <QMenuBar>
#include <QResizeEvent>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/rtf/rtf.h"

namespace trov::app {

namespace {

// A twip is 1/1440 inch. At 96 dpi, 70 twips are 4.67 and round to 5 pixels, and 400 twips are
// 26.67 and round to 27.
int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * GetScreenDpi() / 1440.0)); }

}  // namespace

frmLogFile::frmLogFile(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmLogFile");
    setWindowTitle("Log File");
    QMenu* file = menuBar()->addMenu("File");
    file->setObjectName("mnuFile");
    mnuSave = file->addAction("Save A Copy...");
    mnuSave->setObjectName("mnuSave");
    connect(mnuSave, &QAction::triggered, this, &frmLogFile::mnuSave_Click);
    // A window of its own closes from its own menu too, not only from its title bar.
    file->addSeparator();
    mnuClose = file->addAction("Close");
    mnuClose->setObjectName("mnuClose");
    mnuClose->setShortcut(QKeySequence::Close);
    connect(mnuClose, &QAction::triggered, this, &QWidget::close);
    auto* area = new QWidget(this);
    setCentralWidget(area);
    // resizeEvent uses the pane without a null test, so it has to exist before the window gets its
    // first resize event.
    txtLogFile = new QTextEdit(area);
    txtLogFile->setObjectName("txtLogFile");
    resize(640, 480);
}

bool frmLogFile::LoadFile(const QString& path) { return rtf::LoadRichTextFile(path, *txtLogFile->document()); }

void frmLogFile::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The pane keeps a margin of 70 twips across and 400 twips down from the window's size.
    const QSize outer = frameGeometry().size();
    // The margins are taken from the outer size, window frame included. A window smaller than a
    // margin gives the pane a size of 0 instead of a negative one.
    txtLogFile->setGeometry(0, 0, std::max(0, outer.width() - TwipsToPixels(70)),
                            std::max(0, outer.height() - TwipsToPixels(400)));
}

void frmLogFile::mnuSave_Click() {
    try {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.filter = "Text Files (*.txt)|*.txt";
        request.filterIndex = 1;
        request.initialFolder = Prefs().lastExportPath;
        request.initialName = AppTitle() + " Logfile.txt";
        request.overwritePrompt = true;
        request.pathMustExist = true;
        FileDialogResult result = CurrentPrompter().File(request);
        if (!result.accepted || result.files.empty()) return;
        // The content is written as RTF even though the dialog offers a .txt name; LoadFile
        // recognises such a copy as rich text when it is opened again.
        rtf::SaveRichTextFile(ToQString(result.files.front()), *txtLogFile->document());
    } catch (...) {
        // Cancel and every failure end the command quietly.
    }
}

}  // namespace trov::app
