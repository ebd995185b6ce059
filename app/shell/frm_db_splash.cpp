/*
 * Shows a splash window of which at most one is loaded at a time, held in a guarded pointer that
 * Instance fills on demand. The timer, a key press and a mouse click all end in Unload, which
 * clears the pointer, hides the window, emits its signal and leaves the deletion to the event
 * loop. ShowModal builds on that signal: it shows the window and runs a local event loop until the
 * unloading is announced.
 */
#include "app/shell/frm_db_splash.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace trov::app {

namespace {

// A QPointer becomes null by itself if the window is deleted some other way, so IsLoaded stays
// right and Instance creates a new one.
QPointer<frmDBsplash> gSplash;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int pointSize = 0, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (pointSize > 0 || bold) {
        QFont font = label->font();
        if (pointSize > 0) font.setPointSize(pointSize);
        font.setBold(bold);
        label->setFont(font);
    }
    return label;
}

}  // namespace

// A call after Unload builds a new splash with the constructor's default labels; texts and
// visibility set on the earlier one are not carried over.
frmDBsplash& frmDBsplash::Instance() {
    if (!gSplash) gSplash = new frmDBsplash;
    return *gSplash;
}

bool frmDBsplash::IsLoaded() { return !gSplash.isNull(); }

void frmDBsplash::Unload() {
    if (!gSplash) return;
    frmDBsplash* splash = gSplash;
    // Cleared before anything else happens, so that a nested Unload returns at once and receivers
    // of the signal already see the splash as not loaded.
    gSplash = nullptr;
    splash->Timer1->stop();
    splash->hide();
    emit splash->unloaded();
    // Deletion has to wait, because Unload is called from the window's own event handlers and from
    // its timer, which are still running at this point.
    splash->deleteLater();
}

void frmDBsplash::ShowModal() {
    frmDBsplash& splash = Instance();
    splash.setWindowModality(Qt::ApplicationModal);
    splash.show();
    // Showing may already dispatch the event that closes it.
    if (!IsLoaded()) return;
    // The wait ends with the unloaded signal. Had that been emitted during the showing, before the
    // connection below, nothing here would end the loop, hence the check above.
    QEventLoop wait;
    connect(&splash, &frmDBsplash::unloaded, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::DialogExec);
}

frmDBsplash::frmDBsplash() : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmDBsplash");
    // The selector matches the object name set just before, which keeps the white background to
    // the dialog itself; both names must change together.
    setStyleSheet("QDialog#frmDBsplash { background: white; }");
    imgDTROV = MakeLabel(this, "imgDTROV", "dTROV", 36, true);
    imgZenTROV = MakeLabel(this, "imgZenTROV", "ZenTROV", 36, true);
    Image5 = MakeLabel(this, "Image5", "");
    Image6 = MakeLabel(this, "Image6", "");
    lblTitle1 = MakeLabel(this, "lblTitle1", "Zen", 20, true);
    lblTitle2 = MakeLabel(this, "lblTitle2", "TROV", 20, true);
    lblTitle3 = MakeLabel(this, "lblTitle3", "Zen", 20, true);
    lblTitle4 = MakeLabel(this, "lblTitle4", "TROV M", 20, true);
    lblProtein1 = MakeLabel(this, "lblProtein1", "macro", 20, true);
    lblProtein2 = MakeLabel(this, "lblProtein2", "TROV", 20, true);
    lblVersionNumber = MakeLabel(this, "lblVersionNumber", "Version");
    lblBeta = MakeLabel(this, "lblBeta", "Beta");
    // The edition set-up decides which of these are shown.
    for (QLabel* l : {imgZenTROV, lblTitle1, lblTitle2, lblTitle3, lblTitle4, lblProtein1, lblProtein2, lblBeta})
        l->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(imgDTROV, 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(imgZenTROV, 1, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(lblTitle1, 2, 0);
    grid->addWidget(lblTitle2, 2, 1);
    grid->addWidget(lblTitle3, 3, 0);
    grid->addWidget(lblTitle4, 3, 1);
    grid->addWidget(lblProtein1, 4, 0);
    grid->addWidget(lblProtein2, 4, 1);
    grid->addWidget(Image5, 5, 0);
    grid->addWidget(Image6, 5, 1);
    grid->addWidget(lblVersionNumber, 6, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(lblBeta, 7, 0, 1, 2, Qt::AlignCenter);
    resize(420, 260);

    // The macro, version and beta labels are left out, so a press on one of those does not close
    // the splash.
    for (QLabel* closer : {imgDTROV, imgZenTROV, Image5, Image6, lblTitle1, lblTitle2, lblTitle3, lblTitle4})
        closer->installEventFilter(this);

    // Runs from loading, not from showing.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    // Time spent before the showing counts too: a splash shown 4 seconds after its creation closes
    // about 2 seconds later.
    Timer1->setInterval(6000);
    connect(Timer1, &QTimer::timeout, this, [] { Unload(); });
    Timer1->start();
}

// Every key press delivered here closes the splash, a lone Shift included; the base class's key
// handling is not called.
void frmDBsplash::keyPressEvent(QKeyEvent*) { Unload(); }

void frmDBsplash::mousePressEvent(QMouseEvent* event) {
    // The background itself; labels that do not close the splash pass their clicks here too,
    // so only a click outside every label closes it.
    if (!childAt(event->position().toPoint())) Unload();
}

bool frmDBsplash::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        Unload();
        // Returning true stops the press here, so it reaches neither the label nor, through it,
        // the window that has just been unloaded.
        return true;
    }
    return false;
}

}  // namespace trov::app
