/*
 * Builds the windows for the dialogs of run set-up and connects them to the program's way of
 * showing modal forms. Each window class takes its controls by name from a FormBinder, arranges
 * them in layouts and ends with Finish. MakeRunSetupWindow picks the class by the model's type.
 * InstallRunSetupWindows puts a shower in front of the existing one, which still receives the
 * models not handled here.
 */
#include "app/runs/qt/setup_dialog_windows.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/options/qt/form_binder.h"
#include "app/runs/qt/auto_run_options_window.h"
#include "app/runs/qt/q_run_options_window.h"
#include "app/runs/qt/setup_multiple_data_window.h"
#include "app/runs/numeric_options.h"
#include "app/runs/range_dialogs.h"

namespace trov::app {

namespace {

// The cast is unchecked, so the name must be that of a line edit. The default width of 900 twips
// is 60 pixels at 96 dots per inch.
QLineEdit* Edit(FormBinder& b, const char* name, int twips = 900) {
    auto* edit = static_cast<QLineEdit*>(b.Widget(name));
    edit->setFixedWidth(TwipsToPixels(edit, twips));
    return edit;
}

// The stretch pushes the buttons to the right, and the first name becomes the default button that
// Enter presses. The list must not be empty, since its first element is read.
QHBoxLayout* Buttons(FormBinder& b, std::initializer_list<const char*> names) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const char* name : names) row->addWidget(b.Placed(name));
    static_cast<QPushButton*>(b.Widget(*names.begin()))->setDefault(true);
    return row;
}

// The label starts without a parent; the window owns it once the layout holding it is installed.
QLabel* Words(const char* text) { return new QLabel(QString::fromUtf8(text)); }

// Three ranges, one per grid row, each with a check box, a lower field, the word "and" and an
// upper field.
class MaskedRangeWindow : public ModalFormWindow {
public:
    MaskedRangeWindow(frmAutoRunAdvanced& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* grid = new QGridLayout;
        const char* rows[] = {"1", "2", "3"};
        for (int r = 0; r < 3; ++r) {
            // The row's digit completes the control names, so the second row uses chkRange2,
            // txtMinRange2 and txtMaxRange2.
            const std::string n = rows[r];
            // The boxes' captions leave gaps for the fields; the words of the gaps stand beside them.
            grid->addWidget(b.Placed(("chkRange" + n).c_str()), r, 0);
            grid->addWidget(Edit(b, ("txtMinRange" + n).c_str()), r, 1);
            grid->addWidget(Words("and"), r, 2);
            grid->addWidget(Edit(b, ("txtMaxRange" + n).c_str()), r, 3);
        }
        // These texts replace the captions with gaps, so that the rows read on as one sentence:
        // "Mask pattern regions within the range", "and between", "and between".
        static_cast<QAbstractButton*>(b.Widget("chkRange1"))->setText("Mask pattern regions within the range");
        static_cast<QAbstractButton*>(b.Widget("chkRange2"))->setText("and between");
        static_cast<QAbstractButton*>(b.Widget("chkRange3"))->setText("and between");
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addLayout(Buttons(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

// A wrapped prompt above a single line with the start and end fields.
class SubRangeWindow : public ModalFormWindow {
public:
    SubRangeWindow(frmApplyRange& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* layout = new QVBoxLayout(this);
        auto* prompt = static_cast<QLabel*>(b.Widget("LabelCaption"));
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
        auto* fields = new QHBoxLayout;
        fields->addWidget(b.Placed("lblStart"));
        fields->addWidget(Edit(b, "txtMinRange"));
        fields->addSpacing(TwipsToPixels(this, 360));
        fields->addWidget(b.Placed("lblEnd"));
        fields->addWidget(Edit(b, "txtMaxRange"));
        fields->addStretch(1);
        layout->addLayout(fields);
        layout->addLayout(Buttons(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

// Two choices that share the name opt1 and are told apart by index 0 and 1. The order field stands
// on the line of the second.
class TransformWindow : public ModalFormWindow {
public:
    TransformWindow(frmTransform& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(b.Placed("Label1"));
        layout->addWidget(b.Placed("opt1", 0));
        auto* order = new QHBoxLayout;
        order->addWidget(b.Placed("opt1", 1));
        order->addWidget(Edit(b, "txtOrder", 600));
        order->addStretch(1);
        layout->addLayout(order);
        layout->addLayout(Buttons(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

// Has an OK button only, unlike the other windows built here, which also offer cmdCancel.
class NumericOptionsWindow : public ModalFormWindow {
public:
    NumericOptionsWindow(frmNumericOptions& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* kinds = new QVBoxLayout;
        kinds->addWidget(b.Placed("Option1", -1, 60));
        kinds->addWidget(b.Placed("Option2"));
        auto* frame = static_cast<QGroupBox*>(b.Widget("Frame1"));
        frame->setLayout(kinds);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
        for (const char* name : {"chkHaveLabels", "chkHaveWeights", "chkHaveVariableNames"})
            layout->addWidget(b.Placed(name));
        auto* lambda = new QHBoxLayout;
        lambda->addWidget(b.Placed("lblLambda"));
        lambda->addWidget(Edit(b, "txtLambda", 600));
        lambda->addStretch(1);
        layout->addLayout(lambda);
        layout->addWidget(b.Placed("chkLabelFile"));
        auto* note = static_cast<QLabel*>(b.Widget("Label1"));
        note->setWordWrap(true);
        layout->addWidget(note);
        layout->addLayout(Buttons(b, {"cmdOK"}));
        // The note wraps, so the window is given a width for it: 6600 twips are 440 pixels at 96
        // dots per inch.
        setMinimumWidth(TwipsToPixels(this, 6600));
        Finish();
    }
};

// An open modal dialog comes first, so a form opened from it lies above it instead of behind. With
// no active window either, the result is null and the new window has no parent.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

// The casts test the model's real type one by one, and null tells the caller that no window here
// fits. A new set-up form needs its own line here, or it falls through to the earlier shower.
std::unique_ptr<ModalFormWindow> MakeRunSetupWindow(ModalForm& model, QWidget* parent) {
    if (auto* m = dynamic_cast<frmAutoRunAdvanced*>(&model)) return std::make_unique<MaskedRangeWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmApplyRange*>(&model)) return std::make_unique<SubRangeWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmTransform*>(&model)) return std::make_unique<TransformWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmNumericOptions*>(&model)) return std::make_unique<NumericOptionsWindow>(*m, parent);
    if (auto* m = dynamic_cast<AutoRunOptions*>(&model)) return std::make_unique<AutoRunOptionsWindow>(*m, parent);
    if (auto* m = dynamic_cast<qRunOptions*>(&model)) return std::make_unique<QRunOptionsWindow>(*m, parent);
    return nullptr;
}

void InstallRunSetupWindows() {
    // The lambda must exist before SetModalShower can return the old shower, so both share this
    // holder. The lambda's copy keeps it alive after this function has returned.
    auto previous = std::make_shared<ModalShower>();
    *previous = SetModalShower([previous](ModalForm& model) {
        // This model is tested here because MakeRunSetupWindow does not know it and would return
        // null.
        if (auto* setup = dynamic_cast<setupMultipleData*>(&model)) {
            SetupMultipleDataWindow window(*setup, Owner());
            window.exec();
            return;
        }
        if (std::unique_ptr<ModalFormWindow> window = MakeRunSetupWindow(model, Owner())) {
            window->exec();
            return;
        }
        // Models of other parts of the program go to the shower that was set before; if there was
        // none, nothing is shown.
        if (*previous) (*previous)(model);
    });
    setupMultipleData::SetWelcomeCloser([] {
        // The welcome window is found by its object name, so its class need not be known here.
        // Hidden windows of that name are passed over.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "multiWelcome" || !window->isVisible()) continue;
            window->hide();
            window->close();
        }
    });
}

}  // namespace trov::app
