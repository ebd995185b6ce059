/*
 * Shows a library's progress and messages either in a Qt progress dialog or as log lines. Whether
 * a bar is open is tracked apart from the dialog, so status and position are recorded even when
 * nothing is on the screen. Calls on the widget are made only on the GUI thread; status and
 * position calls count only between CreateBar and DestroyBar.
 */
#include "platform/qt/qt_dialogs_sink.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>
#include <iostream>

#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov {

namespace {

// Paints the bar without letting the user act on other windows meanwhile: the library that
// drives it is not re-entrant.
void Repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

QtDialogsSink::QtDialogsSink(bool showBar, std::function<void(const std::string&)> log)
    : showBar_(showBar), log_(std::move(log)) {}

QtDialogsSink::~QtDialogsSink() {
    // The QPointer turns null by itself if the parent window has already deleted the dialog, so it
    // is not deleted twice.
    if (bar_ && OnGuiThread()) delete bar_.data();
}

bool QtDialogsSink::OnGuiThread() const {
    // Also false when there is no application object, which sends status texts to the log.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void QtDialogsSink::Log(const std::string& line) {
    if (log_) log_(line);
    else std::cerr << line << '\n';
}

QProgressDialog* QtDialogsSink::bar() const { return bar_.data(); }

bool QtDialogsSink::BarOnScreen() const { return barOpen_ && bar_ && bar_->isVisible(); }

bool QtDialogsSink::CreateBar() {
    ++barsCreated_;
    barOpen_ = true;
    lastPosition_ = 0;
    // A bar that is not shown still counts as created and open, so the caller goes on as usual.
    if (!showBar_ || !OnGuiThread()) return true;
    if (!bar_) {
        bar_ = new QProgressDialog(QApplication::activeWindow());
        bar_->setObjectName("pbarDialogs");
        bar_->setCancelButton(nullptr);
        bar_->setRange(0, 100);
        // Without this Qt holds the dialog back for short jobs; with auto-reset left on it would
        // reset itself on reaching 100, before DestroyBar.
        bar_->setMinimumDuration(0);
        bar_->setAutoClose(false);
        bar_->setAutoReset(false);
        bar_->setMinimumWidth(360);
    }
    bar_->setWindowTitle(QApplication::applicationDisplayName());
    bar_->setLabelText(QString());
    bar_->setValue(0);
    bar_->show();
    Repaint();
    return true;
}

void QtDialogsSink::SetStatus(std::string_view text) {
    if (!barOpen_) return;
    lastStatus_ = std::string(text);
    if (bar_ && OnGuiThread()) {
        bar_->setLabelText(ToQString(lastStatus_));
        Repaint();
    } else {
        Log(lastStatus_);
    }
}

void QtDialogsSink::SetPosition(std::int32_t position) {
    if (!barOpen_) return;
    lastPosition_ = position;
    if (bar_ && OnGuiThread()) {
        // Only the dialog is limited to its range: a position of 130 shows as 100, while
        // lastPosition_ keeps 130.
        bar_->setValue(std::clamp(position, 0, 100));
        Repaint();
    }
}

void QtDialogsSink::DestroyBar() {
    barOpen_ = false;
    if (bar_ && OnGuiThread()) {
        bar_->hide();
        // Deletion waits for the event loop, since this call may come from inside an event the
        // dialog is handling. Clearing bar_ makes the next CreateBar build a new dialog.
        bar_->deleteLater();
        bar_ = nullptr;
    }
}

void QtDialogsSink::Message(std::string_view text, std::string_view title) {
    // A box can only be opened on the GUI thread; elsewhere the message is logged.
    if (showBar_ && !OnGuiThread()) {
        Log(std::string(title) + ": " + std::string(text));
        return;
    }
    MsgBox(text, MsgStyle::OKOnly, title);
}

}  // namespace trov
