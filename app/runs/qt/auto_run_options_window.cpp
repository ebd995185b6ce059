#include "app/runs/qt/auto_run_options_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/options/qt/form_binder.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

QLabel* Location(FormBinder& b, const char* name) {
    auto* label = static_cast<QLabel*>(b.Widget(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(TwipsToPixels(label, 3000));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

QLineEdit* Edit(FormBinder& b, const char* name, int twips) {
    auto* edit = static_cast<QLineEdit*>(b.Widget(name));
    edit->setFixedWidth(TwipsToPixels(edit, twips));
    return edit;
}

// A check box whose caption leaves runs of blanks for its fields: the box takes the words
// before the first run, each field sits in its run, the words between follow as labels.
QWidget* GapCheck(FormBinder& b, const char* name, const std::vector<QWidget*>& fields) {
    auto* box = static_cast<QCheckBox*>(b.Widget(name));
    static const QRegularExpression gaps(" {4,}");
    const QStringList pieces = box->text().split(gaps);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    box->setText(pieces.value(0).trimmed());
    row->addWidget(box);
    for (int k = 0; k < static_cast<int>(fields.size()); ++k) {
        row->addWidget(fields[static_cast<std::size_t>(k)]);
        const QString words = pieces.value(k + 1).trimmed();
        if (!words.isEmpty()) row->addWidget(new QLabel(words));
    }
    row->addStretch(1);
    b.SetPlaced(b.form()(name), line);
    return line;
}

QHBoxLayout* LocationRow(FormBinder& b, const char* label, std::initializer_list<const char*> buttons) {
    auto* row = new QHBoxLayout;
    row->addWidget(Location(b, label), 1);
    for (const char* name : buttons) row->addWidget(b.Placed(name));
    return row;
}

}  // namespace

AutoRunOptionsWindow::AutoRunOptionsWindow(AutoRunOptions& model, QWidget* parent) : ModalFormWindow(model, parent) {
    FormBinder& b = binder();

    auto* data = static_cast<QGroupBox*>(b.Widget("Frame1"));
    data->setLayout(LocationRow(b, "lblDataLocation", {"cmdBrowseData", "cmdGetDatabase"}));

    // The known-phase box stands as the title of the untitled frame, outside it, so that the
    // frame's disabling leaves the box to be ticked.
    auto* known = static_cast<QGroupBox*>(b.Widget("Frame2"));
    auto* knownRows = new QVBoxLayout(known);
    knownRows->addLayout(LocationRow(b, "lblKnownLocation", {"cmdBrowseKnown", "cmdNone"}));
    knownRows->addWidget(b.Placed("chkIncludeKnown"));

    auto* output = static_cast<QGroupBox*>(b.Widget("Frame3"));
    output->setLayout(LocationRow(b, "lblOutputLocation", {"cmdBrowseOutput"}));

    auto* advanced = static_cast<QGroupBox*>(b.Widget("Frame4"));
    auto* grid = new QGridLayout(advanced);
    grid->addWidget(b.Placed("chkBGsub"), 0, 0);
    grid->addWidget(b.Placed("chkSmooth"), 0, 1);
    grid->addWidget(b.Placed("chkShift"), 1, 0);
    grid->addWidget(b.Placed("chkAmorph"), 1, 1);
    QLineEdit* files = Edit(b, "txtNumFilesToLoad", 700);
    QLineEdit* minimum = Edit(b, "txtMinRange", 700);
    QLineEdit* maximum = Edit(b, "txtMaxRange", 700);
    grid->addWidget(GapCheck(b, "chkWait", {files}), 2, 0, 1, 2);
    grid->addWidget(b.Placed("chkMask"), 3, 0, 1, 2);
    grid->addWidget(GapCheck(b, "chkMatchRange", {minimum, maximum}), 4, 0, 1, 2);
    for (QLineEdit* edit : {files, minimum, maximum}) edit->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b.Placed("cmdOK"));
    buttons->addWidget(b.Placed("cmdCancel"));
    static_cast<QPushButton*>(b.Widget("cmdOK"))->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(data);
    layout->addWidget(b.Placed("chkUseKnown"));
    layout->addWidget(known);
    layout->addWidget(output);
    layout->addWidget(advanced);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The output frame with its spacing takes 1195 twips, the height the dialog loses when an
    // edition hides it.
    output->setFixedHeight(
        std::max(output->sizeHint().height(), TwipsToPixels(output, 1195) - std::max(0, layout->spacing())));
    setMinimumWidth(TwipsToPixels(this, 7800));
    Finish();
}

bool AutoRunOptionsWindow::eventFilter(QObject* watched, QEvent* event) {
    // A field that gets the focus has its whole text selected, ready to be typed over.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->text().isEmpty())
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return ModalFormWindow::eventFilter(watched, event);
}

}  // namespace trov::app
