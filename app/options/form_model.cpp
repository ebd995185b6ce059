/*
 * Keeps a dialog's controls as plain values and passes on each change to whoever listens. A Form
 * builds its controls from a table, owns them for its whole life and finds them by name, or by
 * name and index for array elements. An assignment writes the new value first, then tells the
 * form's single observer and last, for the kinds that react, runs the control's own handler. Both
 * therefore read the new state, and a handler may go on to set other controls, which run through
 * the same steps before it returns.
 */
#include "app/options/form_model.h"

namespace trov::app {

namespace {

const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Page: return "page";
    case ControlKind::Frame: return "frame";
    case ControlKind::Label: return "label";
    case ControlKind::TextBox: return "text box";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::OptionButton: return "option button";
    case ControlKind::ComboBox: return "combo box";
    case ControlKind::Slider: return "slider";
    case ControlKind::CommandButton: return "command button";
    }
    return "control";
}

// An index of 0 or more marks an array element: "Check1" with 2 gives "Check1(2)", with -1 plain
// "Check1". The error messages use the same form.
std::string FullNameOf(std::string_view name, int index) {
    std::string full(name);
    if (index >= 0) full += "(" + std::to_string(index) + ")";
    return full;
}

}  // namespace

// The design-time text goes straight into the member, so building a control calls neither observer
// nor handler.
Control::Control(Form& form, ControlKind kind, std::string name, int index, std::string caption,
                 std::string container, std::string group, std::string prompt)
    : form_(form),
      kind_(kind),
      name_(std::move(name)),
      index_(index),
      container_(std::move(container)),
      group_(std::move(group)),
      prompt_(std::move(prompt)),
      text_(std::move(caption)) {}

std::string Control::FullName() const { return FullNameOf(name_, index_); }

// The setters call this before they look at the value, so a wrong kind is reported even when the
// value would be refused too.
void Control::Require(bool kindHasProperty, const char* property) const {
    if (!kindHasProperty)
        throw NoSuchControl(form_.Name() + "." + FullName() + " is a " + KindName(kind_) + " without " + property);
}

void Control::Fire() {
    if (handler_) handler_();
}

// The observer belongs to the form, one for all its controls, so the change is reported there.
void Control::Changed() { form_.Notify(*this); }

void Control::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
    // Only a text box tells of a new text; a caption changes silently.
    if (kind_ == ControlKind::TextBox) Fire();
}

void Control::SetToolTip(std::string toolTip) {
    if (toolTip == toolTip_) return;
    toolTip_ = std::move(toolTip);
    Changed();
}

int Control::Check() const {
    Require(kind_ == ControlKind::CheckBox, "a check value");
    return check_;
}

void Control::SetCheck(int value) {
    Require(kind_ == ControlKind::CheckBox, "a check value");
    if (value < 0 || value > 2) throw ControlRefused("invalid check value " + std::to_string(value));
    // Stops a handler that sets its own box again: the second call finds the value in place and
    // returns without another round.
    if (value == check_) return;
    check_ = value;
    Changed();
    Fire();
}

bool Control::Option() const {
    Require(kind_ == ControlKind::OptionButton, "an option value");
    return option_;
}

void Control::SetOption(bool selected) {
    Require(kind_ == ControlKind::OptionButton, "an option value");
    if (selected == option_) return;
    option_ = selected;
    // The partners clear before this button's handler runs, so the handler finds no other button
    // of the group selected. Setting false clears this button alone and runs no handler, which can
    // leave a group with nothing selected.
    if (selected) form_.SelectInGroup(*this);
    Changed();
    if (selected) Fire();
}

void Control::SetList(std::vector<std::string> items) {
    Require(kind_ == ControlKind::ComboBox, "a list");
    list_ = std::move(items);
    // The position is kept as a number, not as an item. When five items become three, position 2
    // stays 2 and may now stand for another text, while position 4 drops to -1. The handler runs
    // in neither case.
    if (listIndex_ >= static_cast<int>(list_.size())) listIndex_ = -1;
    Changed();
}

int Control::ListIndex() const {
    Require(kind_ == ControlKind::ComboBox, "a list position");
    return listIndex_;
}

void Control::SetListIndex(int index) {
    Require(kind_ == ControlKind::ComboBox, "a list position");
    // The size is cast to int because -1 is a valid position here; compared as unsigned it would
    // become a huge number and be refused.
    if (index < -1 || index >= static_cast<int>(list_.size()))
        throw ControlRefused("invalid list position " + std::to_string(index));
    if (index == listIndex_) return;
    listIndex_ = index;
    Changed();
    Fire();
}

int Control::Position() const {
    Require(kind_ == ControlKind::Slider, "a position");
    return position_;
}

void Control::SetPosition(int position) {
    Require(kind_ == ControlKind::Slider, "a position");
    if (position < sliderMin_ || position > sliderMax_)
        throw ControlRefused("invalid slider position " + std::to_string(position));
    if (position == position_) return;
    position_ = position;
    Changed();
    Fire();
}

// Unlike an assignment of the position, this moves a slider that falls outside the new range
// without running its handler; only the observer is told.
void Control::SetRange(int minimum, int maximum) {
    Require(kind_ == ControlKind::Slider, "a range");
    sliderMin_ = minimum;
    // A reversed range shrinks to its minimum: 5 to 3 becomes 5 to 5, and the position is then
    // forced to 5.
    sliderMax_ = maximum < minimum ? minimum : maximum;
    if (position_ < sliderMin_) position_ = sliderMin_;
    if (position_ > sliderMax_) position_ = sliderMax_;
    Changed();
}

void Control::SetBackColor(std::uint32_t colour) {
    if (colour == backColor_) return;
    backColor_ = colour;
    Changed();
}

// Being disabled stops Click only. The setters still change the control and run its handler.
void Control::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

void Control::Click() {
    if (!enabled_) return;
    switch (kind_) {
    // Uses the setter, so a click reaches observer and handler just as an assignment in code does.
    case ControlKind::CheckBox: SetCheck(check_ == 0 ? 1 : 0); break;
    case ControlKind::OptionButton:
        // Clicking the selected button again still tells its handler.
        if (option_) Fire();
        else SetOption(true);
        break;
    default: Fire(); break;
    }
}

Control& ControlArray::operator()(int index) const {
    Control* element = Find(index);
    if (!element) throw NoSuchControl("control array element " + FullNameOf(name_, index) + " does not exist");
    return *element;
}

// The elements are kept in a map by index, so an array may have gaps, and an index in a gap gives
// null.
Control* ControlArray::Find(int index) const {
    auto it = elements_.find(index);
    return it == elements_.end() ? nullptr : it->second;
}

std::vector<int> ControlArray::Indices() const {
    std::vector<int> indices;
    for (const auto& [index, element] : elements_) indices.push_back(index);
    return indices;
}

Form::Form(std::string name, std::span<const ControlSpec> controls) : name_(std::move(name)) {
    for (const ControlSpec& spec : controls) {
        // Name and index together must be unique; "A" with 0 and "A" with 1 may both be declared.
        if (Find(spec.name, spec.index))
            throw NoSuchControl(name_ + " declares " + FullNameOf(spec.name, spec.index) + " twice");
        // Each control is allocated on its own, so its address holds while controls_ grows. The
        // lookup maps keep plain pointers to it.
        auto control = std::make_unique<Control>(*this, spec.kind, spec.name, spec.index, spec.caption, spec.container,
                                                 spec.group, spec.prompt);
        if (spec.index < 0) {
            single_.emplace(spec.name, control.get());
        } else {
            auto it = arrays_.find(spec.name);
            // An array comes into being with its first element, so Array never returns an empty
            // one.
            if (it == arrays_.end()) it = arrays_.emplace(spec.name, std::make_unique<ControlArray>(spec.name)).first;
            it->second->elements_[spec.index] = control.get();
        }
        controls_.push_back(std::move(control));
    }
}

Form::~Form() = default;

Control& Form::operator()(std::string_view name, int index) const {
    Control* control = Find(name, index);
    if (!control) throw NoSuchControl(name_ + " has no control " + FullNameOf(name, index));
    return *control;
}

Control* Form::Find(std::string_view name, int index) const {
    // Any negative index means a control outside the arrays, so a name that exists only as an
    // array is not found without an index.
    if (index < 0) {
        auto it = single_.find(name);
        return it == single_.end() ? nullptr : it->second;
    }
    auto it = arrays_.find(name);
    return it == arrays_.end() ? nullptr : it->second->Find(index);
}

ControlArray& Form::Array(std::string_view name) const {
    auto it = arrays_.find(name);
    if (it == arrays_.end()) throw NoSuchControl(name_ + " has no control array " + std::string(name));
    return *it->second;
}

// The pointers still belong to the form and must not outlive it.
std::vector<Control*> Form::Controls() const {
    std::vector<Control*> all;
    all.reserve(controls_.size());
    for (const auto& control : controls_) all.push_back(control.get());
    return all;
}

void Form::Notify(const Control& control) const {
    if (observer_) observer_(control);
}

void Form::SelectInGroup(const Control& selected) {
    // A button without a group excludes no other, even one in the same frame.
    if (selected.Group().empty()) return;
    // The partners clear silently: only the newly selected button tells its handler.
    for (const auto& control : controls_) {
        if (control.get() == &selected || control->Kind() != ControlKind::OptionButton) continue;
        // Groups are matched by name across the whole form, whatever page or frame holds the
        // buttons. Partners already clear are skipped, so the observer hears only of real changes.
        if (control->Group() != selected.Group() || !control->option_) continue;
        control->option_ = false;
        Notify(*control);
    }
}

}  // namespace trov::app
