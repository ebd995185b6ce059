/*
 * Keeps Qt widgets and the controls of a Form in step. User actions go from widget signals into
 * the control, whose handlers may change other controls; the form's observer then calls Refresh,
 * which copies the model's state back with the widget's signals blocked. Widgets are made on first
 * request and remembered by control address, together with the widget a layout really places. The
 * form must outlive the binder, and its controls must stay at their addresses.
 */
#include "app/options/qt/form_binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

Qt::CheckState CheckState(int value) {
    // Values other than 1 and 2 show as clear.
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QColor ColourOf(std::uint32_t colour) {
    // Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Passes a click on a label to its control: clickable labels and wrapped captions.
class ClickForwarder : public QObject {
public:
    ClickForwarder(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // A disabled label swallows no event but passes no click on, as a disabled button
            // would.
            if (widget && widget->isEnabled()) click_();
        }
        // The event goes on to the watched widget, so its own handling still takes place.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};

}  // namespace

int TwipsToPixels(const QWidget* widget, double twips) {
    const int dpi = widget ? widget->logicalDpiX() : 96;
    // At 96 dpi 1440 twips make 96 pixels and 15 twips make 1; without a widget 96 dpi is assumed.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

FormBinder::FormBinder(Form& form, QObject* parent) : QObject(parent), form_(form) {
    // The observer captures this binder, so the destructor has to remove it before the form
    // reports another change.
    form_.SetObserver([this](const Control& control) { Refresh(&control); });
}

FormBinder::~FormBinder() { form_.SetObserver(nullptr); }

QWidget* FormBinder::Widget(Control& control, int wrapFrom) {
    auto it = widgets_.find(&control);
    // An entry whose widget was deleted by its window holds null, and the widget is made anew. For
    // a living widget wrapFrom has no effect, as the caption layout is settled when it is made.
    if (it != widgets_.end() && it->second) return it->second;
    QWidget* widget = Make(control, wrapFrom);
    Refresh(&control);
    return widget;
}

QWidget* FormBinder::Widget(const char* name, int index, int wrapFrom) {
    return Widget(form_(name, index), wrapFrom);
}

QWidget* FormBinder::Placed(Control& control, int wrapFrom) {
    // Makes sure the control has an entry in placed_, without which at would throw.
    Widget(control, wrapFrom);
    return placed_.at(&control);
}

QWidget* FormBinder::Placed(const char* name, int index, int wrapFrom) {
    return Placed(form_(name, index), wrapFrom);
}

void FormBinder::SetPlaced(Control& control, QWidget* placed) {
    // The widget has to exist first: Make writes its own placed_ entry and would overwrite the one
    // set here.
    Widget(control);
    placed_[&control] = placed;
    Refresh(&control);
}

// Handlers are looked up at the click, so this may be called before or after the button is made.
// The key is the name without an index, so buttons of one control array share a handler.
void FormBinder::Intercept(const char* name, std::function<void()> handler) { intercepted_[name] = std::move(handler); }

QWidget* FormBinder::Make(Control& control, int wrapFrom) {
    const QString caption = ToQString(control.Caption());
    const bool wraps = static_cast<int>(control.Caption().size()) > wrapFrom;
    QWidget* widget = nullptr;
    switch (control.Kind()) {
    case ControlKind::Page: widget = new QWidget; break;
    case ControlKind::Frame: widget = new QGroupBox(caption); break;
    case ControlKind::Label: {
        auto* label = new QLabel(caption);
        // The label owns its forwarder, so both go together.
        label->installEventFilter(new ClickForwarder(label, [&control] { control.Click(); }));
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        // textEdited reports only the user's typing, not setText, so a refresh does not come back
        // as an edit.
        auto* edit = new QLineEdit;
        connect(edit, &QLineEdit::textEdited, this,
                [&control](const QString& text) { control.SetText(FromQString(text)); });
        widget = edit;
        break;
    }
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(wraps ? QString() : caption);
        // The model decides the next value; the widget only passes the click on.
        connect(box, &QCheckBox::clicked, this, [this, &control] {
            control.Click();
            // Qt has already toggled the box when clicked arrives; this puts the model's value
            // back even if the click left the model unchanged.
            Refresh(&control);
        });
        widget = box;
        break;
    }
    case ControlKind::OptionButton: {
        auto* button = new QRadioButton(wraps ? QString() : caption);
        // Otherwise Qt would clear sibling buttons by itself; which buttons are selected is for
        // the model to say.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, &control] {
            control.Click();
            Refresh(&control);
        });
        widget = button;
        break;
    }
    case ControlKind::ComboBox: {
        auto* list = new QComboBox;
        connect(list, &QComboBox::activated, this,
                [&control](int index) { ResumeNext([&] { control.SetListIndex(index); }); });
        widget = list;
        break;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal);
        // A slider without a range of its own moves over hundredths from 0 to 1.
        const bool narrow = static_cast<long long>(control.SliderMax()) - control.SliderMin() <= 1000;
        slider->setRange(narrow ? control.SliderMin() : 0, narrow ? control.SliderMax() : 100);
        // valueChanged also fires when code moves the slider, which is why Refresh blocks signals.
        connect(slider, &QSlider::valueChanged, this,
                [&control](int position) { ResumeNext([&] { control.SetPosition(position); }); });
        widget = slider;
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(caption);
        const std::string name = control.Name();
        connect(button, &QPushButton::clicked, this, [this, &control, name] {
            auto it = intercepted_.find(name);
            if (it != intercepted_.end()) it->second();
            else control.Click();
        });
        widget = button;
        break;
    }
    }
    widget->setObjectName(ToQString(control.FullName()));
    // Both maps are filled before the control is refreshed, since Refresh looks up placed_ for
    // each entry of widgets_.
    widgets_[&control] = widget;
    placed_[&control] = widget;
    if (wraps && (control.Kind() == ControlKind::CheckBox || control.Kind() == ControlKind::OptionButton)) {
        // A long caption wraps on a label beside the box; a click on it is a click on the box.
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* text = new QLabel(caption);
        text->setObjectName(widget->objectName() + "_caption");
        text->setWordWrap(true);
        auto* button = static_cast<QAbstractButton*>(widget);
        // Goes through the button's clicked signal, so the control receives the click by the same
        // path as one on the box itself.
        text->installEventFilter(new ClickForwarder(text, [button] { button->click(); }));
        row->addWidget(widget, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        // Layouts get the row, while widgets_ still holds the bare button that Refresh fills.
        placed_[&control] = box;
    }
    return widget;
}

void FormBinder::Refresh(const Control* only) {
    for (const auto& [control, guarded] : widgets_) {
        if (only && control != only) continue;
        QWidget* widget = guarded;
        QWidget* placed = placed_.at(control);
        // Either pointer is null once the window has deleted that widget; the entry stays and is
        // passed over.
        if (!widget || !placed) continue;
        // Without this, setting a slider's value would write back into the control while it is
        // being shown.
        const QSignalBlocker blocker(widget);
        // Applied to the placed widget, so a wrapped caption is greyed and hidden along with its
        // box.
        placed->setEnabled(control->Enabled());
        // A widget not yet in a window would show as a window of its own; pages are shown by
        // the window's page stack.
        if (control->Kind() != ControlKind::Page && (placed->parentWidget() || !control->Visible()))
            placed->setVisible(control->Visible());
        widget->setToolTip(ToQString(control->ToolTip()));
        const QString text = ToQString(control->Text());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
            if (control->BackColor() != Control::kOwnColour) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::Window, ColourOf(control->BackColor()));
                label->setPalette(palette);
                label->setAutoFillBackground(true);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Setting equal text would still move the cursor to the end, disturbing a user who
            // types in the middle.
            if (edit->text() != text) edit->setText(text);
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setCheckState(CheckState(control->Check()));
        } else if (auto* button = qobject_cast<QRadioButton*>(widget)) {
            button->setChecked(control->Option());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            if (list->count() != static_cast<int>(control->List().size())) {
                list->clear();
                for (const std::string& item : control->List()) list->addItem(ToQString(item));
            }
            // Set after the refill, because clearing the list loses the current index.
            list->setCurrentIndex(control->ListIndex());
        } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
            slider->setValue(control->Position());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            group->setTitle(text);
        } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
            push->setText(text);
        }
    }
}

}  // namespace trov::app
