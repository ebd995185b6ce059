/*
 * Lays out the set-up form for a quality-control run: three folder rows, the current settings and
 * the buttons. The controls come by name from the base window's FormBinder, and this code only
 * arranges them. The names must therefore match the form's, and the casts rely on each name being
 * of the expected widget type.
 */
#include "app/runs/qt/q_run_options_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/options/qt/form_binder.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Builds one framed row in which the path label takes all spare width and the browse button keeps
// its own. The minimum of 4200 twips is about 2.9 inches. Setting the layout on the box also makes
// the box the parent of both controls.
QGroupBox* LocationFrame(FormBinder& b, const char* frame, const char* label, const char* button) {
    auto* path = static_cast<QLabel*>(b.Widget(label));
    path->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    path->setMinimumWidth(TwipsToPixels(path, 4200));
    path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addWidget(path, 1);
    row->addWidget(b.Placed(button));
    auto* box = static_cast<QGroupBox*>(b.Widget(frame));
    box->setLayout(row);
    return box;
}

}  // namespace

QRunOptionsWindow::QRunOptionsWindow(qRunOptions& model, QWidget* parent) : ModalFormWindow(model, parent) {
    FormBinder& b = binder();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LocationFrame(b, "Frame1", "lblDataLocation", "cmdBrowseData"));
    layout->addWidget(LocationFrame(b, "Frame2", "lblKnownLocation", "cmdBrowseKnown"));
    layout->addWidget(LocationFrame(b, "Frame3", "lblOutputLocation", "cmdBrowseOutput"));

    auto* note = static_cast<QLabel*>(b.Widget("Label1"));
    note->setWordWrap(true);
    auto* strict = static_cast<QLabel*>(b.Widget("lblStrict"));
    strict->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    strict->setMinimumWidth(TwipsToPixels(strict, 700));
    auto* settings = new QHBoxLayout;
    // The stretch of 1 against 0 gives the spare width to the wrapped note, not to the value
    // beside it.
    settings->addWidget(note, 1);
    settings->addWidget(strict, 0, Qt::AlignVCenter);
    auto* current = static_cast<QGroupBox*>(b.Widget("Frame4"));
    current->setLayout(settings);
    layout->addWidget(current);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b.Placed("cmdOK"));
    buttons->addWidget(b.Placed("cmdCancel"));
    static_cast<QPushButton*>(b.Widget("cmdOK"))->setDefault(true);
    layout->addLayout(buttons);
    setMinimumWidth(TwipsToPixels(this, 7000));
    // Finish comes last, after all controls have been placed and the minimum width is set.
    Finish();
}

}  // namespace trov::app
