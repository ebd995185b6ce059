/*
 * Builds the dialogs that search, recolour, re-render and tour a result window, and turns their
 * controls into calls on that window. The constructors create the widgets and set their starting
 * values before connecting the controls' handlers, so opening a dialog sends nothing to the
 * window. Finding and recolouring call the window directly, because the dialog needs the answer or
 * closes straight after. Rendering and touring queue their calls on the window's event loop, with
 * the values copied in. The find options outlive their dialog in a variable of this unit; the
 * other dialogs take their starting state from the caller.
 */
#include "views/dialogs/window_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "views/core/helpers.h"
#include "views/oglwindow/oglwindow.h"

namespace trov::views {

namespace {

// Shared by all Find Item dialogs of the process. It is written after a successful find and when
// the Cancel button is clicked; a find without a match leaves it as it was.
std::uint32_t gFindFlags = 0;

// Hands back the same pointer with its concrete type, so a control can be created, numbered and
// stored in one expression.
template <class W>
W* Named(W* w, int id) {
    w->setObjectName("id" + QString::number(id));
    return w;
}

}  // namespace

// ---- Find Item ----------------------------------------------------------------------------

std::uint32_t FindItemDialog::KeptFlags() { return gFindFlags; }

FindItemDialog::FindItemDialog(COglWindow& target, QWidget* parent) : QDialog(parent), target_(target) {
    setWindowTitle("Find Item");
    setObjectName("id116");
    status_ = Named(new QLabel("Find Item:"), 1012);
    text_ = Named(new QLineEdit, 1006);
    text_->setMaxLength(41);
    byLabel_ = Named(new QRadioButton("By Label"), 1007);
    byIndex_ = Named(new QRadioButton("By Index"), 1008);
    caseSensitive_ = Named(new QCheckBox("Case Sensitive"), 1011);
    select_ = Named(new QCheckBox("Select found item"), 1009);
    centre_ = Named(new QCheckBox("Center display on item"), 1010);
    auto* find = Named(new QPushButton("Find"), 1);
    auto* cancel = Named(new QPushButton("Cancel"), 2);
    // Lets Enter in the text field start the search.
    find->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(status_, 0, 0, 1, 2);
    grid->addWidget(text_, 1, 0, 1, 2);
    grid->addWidget(byLabel_, 2, 0);
    grid->addWidget(byIndex_, 2, 1);
    grid->addWidget(caseSensitive_, 3, 0);
    grid->addWidget(select_, 4, 0);
    grid->addWidget(centre_, 4, 1);
    grid->addWidget(find, 5, 0);
    grid->addWidget(cancel, 5, 1);
    // Puts the prompt back after a failed search. Being single shot and restarted by each failure,
    // it counts its two seconds from the latest one.
    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    connect(statusTimer_, &QTimer::timeout, this, [this] { status_->setText("Find Item:"); });

    select_->setChecked(true);
    (gFindFlags & 0x1000u ? byIndex_ : byLabel_)->setChecked(true);
    caseSensitive_->setChecked(gFindFlags & 0x8000u);
    centre_->setChecked(gFindFlags & 0x4000u);
    centre_->setEnabled(gFindFlags & 0x2000u);
    // Case matters for labels alone, so the box follows the choice between label and index.
    caseSensitive_->setEnabled(byLabel_->isChecked());
    text_->setFocus();

    connect(byLabel_, &QRadioButton::clicked, this, [this] { caseSensitive_->setEnabled(true); });
    // The box is cleared as well as disabled, since Flags() reads its check mark whether or not it
    // is enabled; otherwise 0x8000 would go out with an index search.
    connect(byIndex_, &QRadioButton::clicked, this, [this] {
        caseSensitive_->setChecked(false);
        caseSensitive_->setEnabled(false);
    });
    // Centring depends on selecting: unticking Select also clears Centre, so 0x4000 is not sent on
    // without 0x2000 after the user has turned selection off.
    connect(select_, &QCheckBox::clicked, this, [this](bool on) {
        if (!on) centre_->setChecked(false);
        centre_->setEnabled(on);
    });
    connect(find, &QPushButton::clicked, this, [this] { Find(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        gFindFlags = Flags();
        reject();
    });
}

// Reads the options afresh from the controls. By index with select and centre gives 0x1000 +
// 0x2000 + 0x4000 = 0x7000.
std::uint32_t FindItemDialog::Flags() const {
    return (byIndex_->isChecked() ? 0x1000u : 0u) | (centre_->isChecked() ? 0x4000u : 0u) |
           (caseSensitive_->isChecked() ? 0x8000u : 0u) | (select_->isChecked() ? 0x2000u : 0u);
}

// Packs the request into one word, with the options in the high 16 bits. For an index search the
// low 16 bits hold the number: index 5 with select and centre is 0x70000005. The window answers 0
// for a match, which keeps the options and closes the dialog; any other answer leaves it open for
// another try.
void FindItemDialog::Find() {
    const std::uint32_t flags = Flags();
    // Starts as "not found", so a label field that is empty or all blanks reports no match without
    // asking the window.
    int answer = 1;
    if (byIndex_->isChecked()) {
        const unsigned n = text_->text().trimmed().toUInt();
        answer = target_.FindItemMessage(nullptr, (n & 0xFFFFu) | (flags << 16));
    } else {
        // A label search uses the first word alone: leading blanks are skipped and the rest is
        // dropped, so "  ab cd" looks for "ab".
        const QString word = text_->text().left(41).section(' ', 0, 0, QString::SectionSkipEmpty);
        if (!word.isEmpty()) {
            // The string has to live in a local until the call returns, because the window is
            // given a pointer into it.
            const std::string label = word.toStdString();
            answer = target_.FindItemMessage(label.c_str(), flags << 16);
        }
    }
    if (answer == 0) {
        gFindFlags = flags;
        accept();
        return;
    }
    status_->setText("Find Item......Sorry, No Match!");
    statusTimer_->start(2000);
}

// ---- Object Colour --------------------------------------------------------------------------

ObjectColourDialog::ObjectColourDialog(COglWindow& target, std::vector<ItemListRecord> records, QWidget* parent)
    : QDialog(parent), target_(target), records_(std::move(records)) {
    setWindowTitle("Object Colour");
    setObjectName("id117");
    oldSwatch_ = Named(new QLabel, 1020);
    newSwatch_ = Named(new QLabel, 1019);
    // The swatches are plain labels whose painting is taken over by eventFilter().
    for (QLabel* s : {oldSwatch_, newSwatch_}) {
        s->setMinimumSize(40, 24);
        s->installEventFilter(this);
    }
    oldNumber_ = Named(new QLineEdit, 1022);
    oldNumber_->setReadOnly(true);
    newNumber_ = Named(new QLineEdit, 1023);
    newNumber_->setValidator(new QIntValidator(0, 20000, newNumber_));
    list_ = Named(new QComboBox, 1017);
    for (const auto& r : records_) list_->addItem(QString::fromStdString(r.label));
    auto* selectButton = Named(new QPushButton("Select"), 1041);
    auto* ok = Named(new QPushButton("OK"), 1);
    auto* cancel = Named(new QPushButton("Cancel"), 2);

    auto* oldBox = new QGroupBox("Colour Index:");
    auto* oldLayout = new QGridLayout(oldBox);
    oldLayout->addWidget(oldSwatch_, 0, 0);
    oldLayout->addWidget(oldNumber_, 0, 1);
    oldLayout->addWidget(new QLabel("For Object:"), 1, 0);
    oldLayout->addWidget(list_, 1, 1);
    auto* newBox = new QGroupBox("New Colour Index:");
    auto* newLayout = new QGridLayout(newBox);
    newLayout->addWidget(newSwatch_, 0, 0);
    newLayout->addWidget(newNumber_, 0, 1);
    newLayout->addWidget(selectButton, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(oldBox);
    main->addWidget(newBox);
    main->addLayout(buttons);

    // The list was filled before its signal was connected, so the first record's colour has to be
    // shown by hand. With no records both fields start at 0.
    const QString first = records_.empty() ? "0" : QString::number(records_.front().group);
    oldNumber_->setText(first);
    newNumber_->setText(first);
    connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < records_.size()) oldNumber_->setText(QString::number(records_[static_cast<std::size_t>(i)].group));
    });
    // The swatch colours are worked out from the number fields at paint time, so a changed number
    // needs no more than a repaint.
    connect(oldNumber_, &QLineEdit::textChanged, oldSwatch_, [this] { oldSwatch_->update(); });
    connect(newNumber_, &QLineEdit::textChanged, newSwatch_, [this] { newSwatch_->update(); });
    // Changes the dialog's own copy of the record; the window learns of it when OK is clicked.
    // Several objects can be recoloured in turn this way before closing, and Cancel drops all of
    // it.
    connect(selectButton, &QPushButton::clicked, this, [this] {
        const int i = list_->currentIndex();
        if (i < 0 || static_cast<std::size_t>(i) >= records_.size()) return;
        records_[static_cast<std::size_t>(i)].group = newNumber_->text().toInt();
        // Makes the upper box show the record's new colour; the textChanged signal then repaints
        // its swatch.
        oldNumber_->setText(newNumber_->text());
    });
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Paints a swatch from the number beside it. Returning true keeps QLabel from painting over the
// result; all other events take the normal route. An empty field reads as colour 0.
bool ObjectColourDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && (watched == oldSwatch_ || watched == newSwatch_)) {
        auto* label = static_cast<QLabel*>(watched);
        const int group = (watched == oldSwatch_ ? oldNumber_ : newNumber_)->text().toInt();
        float rgb[3];
        const bool striped = GroupColour(group, rgb);
        QPainter p(label);
        // Negative components are raised to 0, because QColor::fromRgbF expects values from 0 to
        // 1.
        p.fillRect(label->rect(), QColor::fromRgbF(std::max(0.0f, rgb[0]), std::max(0.0f, rgb[1]), std::max(0.0f, rgb[2])));
        if (striped) p.fillRect(label->rect(), QBrush(Qt::black, Qt::DiagCrossPattern));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Hands over the whole list, including records that were not changed.
void ObjectColourDialog::Accept() {
    target_.SetObjectColours(records_);
    accept();
}

// ---- Rendering ------------------------------------------------------------------------------

RenderingDialog::RenderingDialog(COglWindow& target, int quality, int transparency, std::uint32_t light, QWidget* parent)
    : QDialog(parent), target_(target) {
    setWindowTitle("Rendering");
    setObjectName("id112");
    // The range is set before the value, so a starting value outside it is pulled to the nearer
    // end.
    auto slider = [](int id, int low, int high, int value, Qt::Orientation o) {
        auto* s = Named(new QSlider(o), id);
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    quality_ = slider(1002, 1, 10, quality, Qt::Horizontal);
    transparency_ = slider(321, 1, 10, transparency, Qt::Horizontal);
    // The light word holds the horizontal position in the high 16 bits and the vertical one in the
    // low 16: 0x30003 is 3 across and 3 down, the default.
    lightX_ = slider(1015, 0, 10, static_cast<int>(light >> 16), Qt::Horizontal);
    lightY_ = slider(1016, 0, 10, static_cast<int>(light & 0xFFFFu), Qt::Vertical);
    restore_ = Named(new QPushButton("Restore All Defaults"), 1025);
    // There is nothing to restore while all settings are already at their default of 3.
    restore_->setEnabled(!(quality == 3 && transparency == 3 && light == 0x30003u));
    auto* ok = Named(new QPushButton("OK"), 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Rendering Quality:"), 0, 0);
    grid->addWidget(new QLabel("1"), 0, 1);
    grid->addWidget(quality_, 0, 2);
    grid->addWidget(new QLabel("10"), 0, 3);
    grid->addWidget(new QLabel("Transparency: "), 1, 0);
    grid->addWidget(new QLabel("1"), 1, 1);
    grid->addWidget(transparency_, 1, 2);
    grid->addWidget(new QLabel("10"), 1, 3);
    grid->addWidget(new QLabel("Light Direction: "), 2, 0);
    grid->addWidget(new QLabel("L"), 2, 1);
    grid->addWidget(lightX_, 2, 2);
    grid->addWidget(new QLabel("R"), 2, 3);
    auto* vertical = new QVBoxLayout;
    vertical->addWidget(new QLabel("T"));
    vertical->addWidget(lightY_);
    vertical->addWidget(new QLabel("B"));
    grid->addLayout(vertical, 0, 4, 3, 1);
    grid->addWidget(ok, 3, 0);
    grid->addWidget(restore_, 3, 2);
    // Changes take effect while the slider moves; OK just closes the dialog.
    for (QSlider* s : {quality_, transparency_, lightX_, lightY_})
        connect(s, &QSlider::valueChanged, this, [this] {
            Post();
            restore_->setEnabled(true);
        });
    connect(restore_, &QPushButton::clicked, this, [this] {
        for (QSlider* s : {quality_, transparency_, lightX_, lightY_}) {
            // With signals blocked, four changed sliders lead to one Post() instead of up to four,
            // and the valueChanged handler does not enable the button again.
            s->blockSignals(true);
            s->setValue(3);
            s->blockSignals(false);
        }
        Post();
        restore_->setEnabled(false);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Sends all three settings whichever slider moved. The lambdas copy the values, so they do not
// depend on the dialog still existing when they run, and Qt drops the calls if the window is
// destroyed first.
void RenderingDialog::Post() {
    const int q = quality_->value(), t = transparency_->value();
    const std::uint32_t light = (static_cast<std::uint32_t>(lightX_->value()) << 16) | static_cast<std::uint32_t>(lightY_->value());
    COglWindow* w = &target_;
    QMetaObject::invokeMethod(w, [w, q] { w->SetQuality(q); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(w, [w, t] { w->SetTransparency(t); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(w, [w, light] { w->SetLight(light); }, Qt::QueuedConnection);
}

// ---- Grand Tour -------------------------------------------------------------------------------

GrandTourDialog::GrandTourDialog(COglWindow& target, std::uint32_t axesWord, int speed, int step, int lastStep, QWidget* parent)
    : QDialog(parent), target_(target), locked_(axesWord & 0xFFFFu), speed_(speed), step_(step), last_(lastStep) {
    setWindowTitle("Grand Tour");
    setObjectName("id126");
    position_ = Named(new QSlider(Qt::Horizontal), 1003);
    // A negative last step would make an inverted range, so the slider then stays at 0.
    position_->setRange(0, std::max(0, lastStep));
    position_->setValue(step);
    play_ = Named(new QPushButton(">"), 1030);
    pause_ = Named(new QPushButton("||"), 1026);
    pause_->setEnabled(false);
    auto* first = Named(new QPushButton("|<<"), 1027);
    auto* lastButton = Named(new QPushButton(">>|"), 1035);
    speedSlider_ = Named(new QSlider(Qt::Horizontal), 1004);
    speedSlider_->setRange(0, 10);
    speedSlider_->setValue(speed);
    auto* ok = Named(new QPushButton("OK"), 1);
    timer_ = new QTimer(this);
    timer_->setInterval(200);

    auto* main = new QVBoxLayout(this);
    main->addWidget(position_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {play_, pause_, first, lastButton}) buttons->addWidget(b);
    main->addLayout(buttons);
    auto* speedBox = new QGroupBox("Walking Speed");
    auto* speedLayout = new QHBoxLayout(speedBox);
    speedLayout->addWidget(new QLabel("Low"));
    speedLayout->addWidget(speedSlider_);
    speedLayout->addWidget(new QLabel("High"));
    main->addWidget(speedBox);
    auto* lockBox = new QGroupBox("Lock Axis");
    auto* lockLayout = new QHBoxLayout(lockBox);
    const int ids[6] = {1032, 1036, 1037, 1038, 1039, 1040};
    // Example: 0x00040003 means four axes with X1 and X2 locked, so boxes X5 and X6 are disabled.
    const int axes = static_cast<int>(axesWord >> 16);
    for (int i = 0; i < 6; ++i) {
        auto* box = Named(new QCheckBox("X" + QString::number(i + 1)), ids[i]);
        box->setEnabled(axes > i);
        box->setChecked(locked_ & (1u << i));
        // Bit i of locked_ stands for axis i + 1; ticking X3 sets 0x4.
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) {
            if (on) locked_ |= 1u << i;
            else locked_ &= ~(1u << i);
            PostAxes();
        });
        lockLayout->addWidget(box);
    }
    main->addWidget(lockBox);
    main->addWidget(ok);

    // Starts and halts the tour with one button. Halting keeps step_, so the next click goes on
    // from the same place.
    connect(play_, &QPushButton::clicked, this, [this] {
        if (!timer_->isActive()) {
            play_->setText(">>");
            pause_->setEnabled(true);
            timer_->start();
        } else {
            timer_->stop();
            play_->setText(">");
        }
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        Stop();
        SetStep(0);
    });
    connect(first, &QPushButton::clicked, this, [this] { SetStep(0); });
    connect(lastButton, &QPushButton::clicked, this, [this] { SetStep(last_); });
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    // sliderMoved comes from dragging and not from setValue(), so SetStep() can move the slider
    // without calling itself again.
    connect(position_, &QSlider::sliderMoved, this, [this](int v) { SetStep(v); });
    // The next tick uses the new speed at once; the window is told of it with the next PostAxes().
    connect(speedSlider_, &QSlider::valueChanged, this, [this](int v) { speed_ = v; });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The timer stops first, so no further tick moves the tour while the dialog closes.
        Stop();
        PostAxes();
        accept();
    });
}

// Keeps the stored step, the slider and the window together; changes of position after
// construction go through here.
void GrandTourDialog::SetStep(int step) {
    step_ = step;
    position_->setValue(step);
    COglWindow* w = &target_;
    QMetaObject::invokeMethod(w, [w, step] { w->TourStep(step); }, Qt::QueuedConnection);
}

// Each tick advances by 2 to the power of the speed: 1 step at speed 0, 8 at 3, 1024 at 10.
// Reaching or passing the end shows the last step, stops and returns to the start: with last_ 100,
// step 96 and speed 3 the next would be 104, so 100 is sent and then 0.
void GrandTourDialog::Tick() {
    int next = step_ + (1 << std::clamp(speed_, 0, 10));
    if (next >= last_) {
        SetStep(last_);
        Stop();
        SetStep(0);
        return;
    }
    SetStep(next);
}

void GrandTourDialog::Stop() {
    timer_->stop();
    play_->setText(">");
    pause_->setEnabled(false);
}

// Sends the lock bits together with the current speed, both copied for the queued call.
void GrandTourDialog::PostAxes() {
    COglWindow* w = &target_;
    const std::uint32_t locked = locked_;
    const int speed = speed_;
    QMetaObject::invokeMethod(w, [w, locked, speed] { w->TourAxes(locked, speed); }, Qt::QueuedConnection);
}

}  // namespace trov::views
