/*
 * Turns a form model's controls into a Qt dialog and keeps the two in step. The constructor lays
 * out tabs, then frames, then the remaining controls, and records which widget stands for which
 * control. User input goes from widget to control, and the model's observer brings changes back
 * through Show, which blocks signals so that they do not loop. The window classes at the end
 * supply a model, a tab list and the apply and reload callbacks.
 */
#include "app/stubs/options_stub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Value 1 is checked and 2 half-checked; 0 and anything else count as unchecked.
Qt::CheckState CheckState(int value) {
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

bool IsDialogButton(const Control& control) {
    const std::string& name = control.Name();
    return name == "cmdOK" || name == "cmdApply" || name == "cmdCancel" || name == "cmdMakeDefaults";
}

// Has to match the text a control gives as its Container(), since the layouts are looked up by it:
// page 2 is "picOptions(2)".
std::string PageName(int page) { return "picOptions(" + std::to_string(page) + ")"; }

}  // namespace

// The model is held by reference and used again in the destructor, so it has to outlive the
// window.
OptionsWindow::OptionsWindow(Form& model, const QString& title, const std::vector<Tab>& tabs,
                             std::function<bool()> apply, std::function<void()> reload, QWidget* parent)
    : QDialog(parent), model_(model), apply_(std::move(apply)), reload_(std::move(reload)) {
    setObjectName(ToQString(model.Name()));
    setWindowTitle(title);
    auto* tabStrip = new QTabWidget(this);
    tabStrip->setObjectName("tbsOptions");

    // Containers first: pages hold frames and loose controls, frames hold their controls.
    std::map<std::string, QFormLayout*> layouts;
    // Frames are stacked in a page's column, while controls become rows of a form. Hence pages
    // holds page names alone, and layouts holds page and frame names together.
    std::map<std::string, QVBoxLayout*> pages;
    for (const Tab& tab : tabs) {
        auto* page = new QWidget;
        page->setObjectName(ToQString(PageName(tab.page)));
        auto* column = new QVBoxLayout(page);
        auto* loose = new QFormLayout;
        column->addLayout(loose);
        pages[PageName(tab.page)] = column;
        layouts[PageName(tab.page)] = loose;
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        tabStrip->addTab(scroll, tab.caption);
    }
    for (Control* control : model.Controls()) {
        // A frame whose container is not a tabbed page gets no layout, so the controls inside it
        // end up among the unplaced ones below.
        if (control->Kind() != ControlKind::Frame || !pages.count(control->Container())) continue;
        auto* box = new QGroupBox(ToQString(control->Caption()));
        box->setObjectName(ToQString(control->Name()));
        pages[control->Container()]->addWidget(box);
        layouts[control->Name()] = new QFormLayout(box);
        widgets_[control] = box;
    }
    for (auto& [name, column] : pages) column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    std::set<std::string> promptedGroups;
    for (Control* control : model.Controls()) {
        if (control->Kind() == ControlKind::Page || control->Kind() == ControlKind::Frame) continue;
        QWidget* widget = MakeWidget(*control);
        widgets_[control] = widget;
        if (control->Container().empty()) {
            // Dialog buttons follow the stretch and sit on the right in model order. Other loose
            // controls are inserted at the far left, so two of them, A then B, appear as B, A.
            if (IsDialogButton(*control)) buttons->addWidget(widget);
            else buttons->insertWidget(0, widget);
            continue;
        }
        auto layout = layouts.find(control->Container());
        if (layout == layouts.end()) {
            widget->setParent(this);  // on a page no tab shows: kept, never seen
            unplaced_.insert(widget);
            continue;
        }
        // Partners of an option button with a prompt line up under it.
        const bool option = control->Kind() == ControlKind::OptionButton;
        // A prompt of size 40 still shares a row with its widget; from 41 it gets its own.
        if (control->Prompt().size() > 40) {
            // A long prompt takes a row of its own rather than widening the whole column.
            auto* prompt = new QLabel(ToQString(control->Prompt()));
            prompt->setWordWrap(true);
            layout->second->addRow(prompt);
            layout->second->addRow(widget);
        } else if (!control->Prompt().empty()) {
            layout->second->addRow(ToQString(control->Prompt()), widget);
            // Remembered per group, so that later options of the group without a prompt get an
            // empty label and align in the field column.
            if (option) promptedGroups.insert(control->Group());
        } else if (option && promptedGroups.count(control->Group())) {
            layout->second->addRow(QString(), widget);
        } else {
            layout->second->addRow(widget);
        }
    }
    // MakeWidget leaves the current value, enabling and visibility unset; this first pass copies
    // them from the model.
    for (const auto& [control, widget] : widgets_) Show(*control);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabStrip);
    layout->addLayout(buttons);
    resize(720, 640);
    model_.SetObserver([this](const Control& control) { Show(control); });
}

// The observer captures this window, so it must be removed before the window is gone, or the model
// would call into a dead object.
OptionsWindow::~OptionsWindow() { model_.SetObserver(nullptr); }

QWidget* OptionsWindow::MakeWidget(Control& control) {
    const QString caption = ToQString(control.Caption());
    QWidget* widget = nullptr;
    switch (control.Kind()) {
    case ControlKind::Label: {
        auto* label = new QLabel(caption);
        label->installEventFilter(this);
        clickableLabels_[label] = &control;
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        auto* edit = new QLineEdit;
        // textEdited reports typing but not setText, so a refresh from the model is not sent back
        // to it.
        connect(edit, &QLineEdit::textEdited, this,
                [&control](const QString& text) { control.SetText(FromQString(text)); });
        widget = edit;
        break;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(caption);
        box->setTristate(true);
        // The model decides the next value; the widget only passes the click on.
        connect(box, &QCheckBox::clicked, this, [this, &control] {
            // Qt has already changed the box when clicked arrives. The Show after it restores the
            // model's state, even if the model kept its old value.
            control.Click();
            Show(control);
        });
        widget = box;
        break;
    }
    case ControlKind::OptionButton: {
        auto* button = new QRadioButton(caption);
        // Qt would otherwise make radio buttons with the same parent exclude each other and refuse
        // to clear the checked one. Here the model decides which option is on.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, &control] {
            control.Click();
            Show(control);
        });
        widget = button;
        break;
    }
    case ControlKind::ComboBox: {
        auto* list = new QComboBox;
        for (const std::string& item : control.List()) list->addItem(ToQString(item));
        connect(list, &QComboBox::activated, this,
                [&control](int index) { ResumeNext([&] { control.SetListIndex(index); }); });
        widget = list;
        break;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        // A slider without a range of its own moves over hundredths from 0 to 1.
        const bool narrow = static_cast<long long>(control.SliderMax()) - control.SliderMin() <= 1000;
        // Set before valueChanged is connected, so that clamping the initial position does not
        // write to the model. A span of 0 to 1000 is used as it is, while 0 to 1001 becomes 0 to
        // 100. The subtraction is done in long long because extreme limits could overflow an int.
        slider->setRange(narrow ? control.SliderMin() : 0, narrow ? control.SliderMax() : 100);
        connect(slider, &QSlider::valueChanged, this, [&control](int position) {
            ResumeNext([&] { control.SetPosition(position); });
        });
        widget = slider;
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(caption);
        const std::string name = control.Name();
        connect(button, &QPushButton::clicked, this, [this, &control, name] {
            if (name == "cmdOK") {
                // A false result keeps the window open, so the user can correct the settings.
                if (apply_()) accept();
            } else if (name == "cmdApply") {
                apply_();
            } else if (name == "cmdCancel") {
                reject();
            } else if (name == "cmdMakeDefaults") {
                ResetAll();
            } else {
                control.Click();
            }
        });
        widget = button;
        break;
    }
    // The constructor skips pages and frames before calling, so widget is not null at the lines
    // below.
    case ControlKind::Page:
    case ControlKind::Frame: break;
    }
    widget->setObjectName(ToQString(control.FullName()));
    return widget;
}

// Copies one control's state to its widget. Controls without a widget, such as pages, are ignored.
void OptionsWindow::Show(const Control& control) {
    auto it = widgets_.find(&control);
    if (it == widgets_.end()) return;
    QWidget* widget = it->second;
    // Without this, setting a slider would emit valueChanged and write the position back into the
    // model.
    const QSignalBlocker blocker(widget);
    widget->setEnabled(control.Enabled());
    widget->setToolTip(ToQString(control.ToolTip()));
    // An unplaced widget is a child of the dialog outside its layouts, so it would appear over the
    // other contents if the model's visibility alone counted.
    widget->setVisible(control.Visible() && !unplaced_.count(widget));
    const QString text = ToQString(control.Text());
    // Push buttons match no branch and keep the caption they were made with.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Setting text moves the cursor to the end, which would disturb typing in the middle when
        // the model echoes the same text.
        if (edit->text() != text) edit->setText(text);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setCheckState(CheckState(control.Check()));
    else if (auto* button = qobject_cast<QRadioButton*>(widget)) button->setChecked(control.Option());
    else if (auto* list = qobject_cast<QComboBox*>(widget)) list->setCurrentIndex(control.ListIndex());
    else if (auto* slider = qobject_cast<QSlider*>(widget)) slider->setValue(control.Position());
    else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text);
}

// Passes a mouse release on a label to its control as a click, whichever button it was. The event
// then continues to the base class.
bool OptionsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto it = clickableLabels_.find(watched);
        if (it != clickableLabels_.end()) it->second->Click();
    }
    return QDialog::eventFilter(watched, event);
}

// reload_ comes last because it makes the model load its settings anew. apply_ plays no part, so
// the reset does not wait for OK or Apply.
void OptionsWindow::ResetAll() {
    ResetPreferences(false);
    LoadPreferences();
    SavePreferences();
    reload_();
}

namespace {

std::vector<OptionsWindow::Tab> FrmOptionsTabs(const frmOptions& options) {
    // Tested before the edition, so a first page of 2 decides the tabs alone. Pages left out of a
    // list keep their controls, but hidden: with tabs 0, 1, 4 and 3, those on page 2 are unplaced.
    if (options.firstPageIndex == 2) return {{2, "dTROV: General"}, {3, "Advanced"}};
    if (EditionName() == "TROV-1D Pro")
        return {{0, "Manual: General"}, {1, "Advanced"}, {4, "Automatic: General"}, {3, "Advanced"}};
    return {{0, "Manual: General"}, {1, "Advanced"}, {2, "Automatic: General"}, {3, "Advanced"}};
}

}  // namespace

frmOptionsWindow::frmOptionsWindow(QWidget* parent)
    : OptionsWindow(
          frmOptionsInstance(), "Options", FrmOptionsTabs(frmOptionsInstance()),
          [] {
              // ApplySettings reports failure through its argument, while apply_ returns true for
              // success, hence the negation.
              bool failed = false;
              frmOptionsInstance().ApplySettings(failed);
              return !failed;
          },
          [] { frmOptionsInstance().LoadSettings(); }, parent) {}

dbOptionsWindow::dbOptionsWindow(QWidget* parent)
    : OptionsWindow(
          model, "Options",
          model.firstPageIndex == 2
              ? std::vector<Tab>{{2, ToQString(AppTitle() + ": General")}}
              : std::vector<Tab>{{0, "TROV-1D: General"}, {1, "Advanced"}, {2, "ZenTROV: General"}, {3, "Advanced"}},
          [this] {
              bool failed = false;
              model.ApplySettings(failed);
              return !failed;
          },
          [this] { model.LoadSettings(); }, parent) {}

// Success is read from the model's settingsError here, not from the argument. Qt takes a single
// ampersand in a tab caption as a shortcut mark, so a doubled one displays as one.
multiOptionsWindow::multiOptionsWindow(QWidget* parent)
    : OptionsWindow(
          model, "ZenTROV 2 Options",
          {{0, "Data Input && Processing"},
           {1, "Matching && References"},
           {2, "Cluster && Quantitative Analysis"},
           {3, "Display && Advanced"}},
          [this] {
              bool unused = false;
              model.ApplySettings(unused);
              return !model.settingsError;
          },
          [this] { model.LoadSettings(); }, parent) {}

}  // namespace trov::app
