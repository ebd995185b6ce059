#pragma once
// The controls of a dialog as plain values, so that the options dialogs can be filled,
// checked, applied and read by other windows without a screen. A window (Qt) is a view over
// a Form: it shows each control and writes the user's edits back through the setters.
//
// The setters behave like the controls of the form framework the options were written for:
// a value the control cannot take is refused (ControlRefused, the control unchanged), and
// the control's change or click handler runs when an assignment changes the value (an
// option button's when it becomes selected). Code that fills many controls in one pass
// wraps each assignment in ResumeNext, so that one refused value does not stop the others.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trov::app {

enum class ControlKind { Page, Frame, Label, TextBox, CheckBox, OptionButton, ComboBox, Slider, CommandButton };

// A value the control cannot take: a check value other than 0, 1, 2, a list position
// outside the list, a slider position outside its range, a number too large to convert.
class ControlRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A control the form does not have, or a property the control's kind does not have: a fault
// of the calling code, never skipped by ResumeNext. (Looking up an array element that may be
// missing goes through Form::Find.)
class NoSuchControl : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Runs one assignment; a refused value is skipped without a word.
template <class F> void ResumeNext(F&& assignment) {
    try {
        std::forward<F>(assignment)();
    } catch (const ControlRefused&) {
    }
}

class Form;

class Control {
public:
    Control(Form& form, ControlKind kind, std::string name, int index, std::string caption, std::string container,
            std::string group, std::string prompt);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    // Element index within a control array; -1 for a control that is no array element.
    int Index() const { return index_; }
    // "Name" or "Name(index)".
    std::string FullName() const;
    // The page ("picOptions(2)") or frame ("Frame8") that holds the control; empty for the form.
    const std::string& Container() const { return container_; }
    // Option buttons of one group are exclusive: selecting one clears the others.
    const std::string& Group() const { return group_; }
    // The words the form shows beside a box or list that has no caption of its own.
    const std::string& Prompt() const { return prompt_; }

    // A text box's text; the caption of every other control. Text and Caption are one property.
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    const std::string& Caption() const { return text_; }
    void SetCaption(std::string caption) { SetText(std::move(caption)); }

    const std::string& ToolTip() const { return toolTip_; }
    void SetToolTip(std::string toolTip);

    // Check box: 0 clear, 1 ticked, 2 greyed; anything else is refused.
    int Check() const;
    void SetCheck(int value);

    // Option button: selected or not.
    bool Option() const;
    void SetOption(bool selected);

    // Combo box: the list and the position in it (-1 for none).
    const std::vector<std::string>& List() const { return list_; }
    void SetList(std::vector<std::string> items);
    int ListIndex() const;
    void SetListIndex(int index);

    // Slider: the position, within [SliderMin, SliderMax].
    int Position() const;
    void SetPosition(int position);
    void SetRange(int minimum, int maximum);
    int SliderMin() const { return sliderMin_; }
    int SliderMax() const { return sliderMax_; }

    // The background colour as the program stores colours (0x00BBGGRR); 0xFFFFFFFF for the
    // control's own, which it has until one is set.
    static constexpr std::uint32_t kOwnColour = 0xFFFFFFFFu;
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t colour);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // The user's click: a check box turns ticked (from clear) or clear (from ticked or
    // greyed), an option button becomes selected, other controls run their click handler.
    // A disabled control takes no click.
    void Click();

    // The change handler of a text box, list or slider, the click handler of the others.
    void OnChange(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    friend class Form;
    void Require(bool kindHasProperty, const char* property) const;
    void Fire();
    void Changed();

    Form& form_;
    ControlKind kind_;
    std::string name_;
    int index_;
    std::string container_;
    std::string group_;
    std::string prompt_;
    std::string text_;
    std::string toolTip_;
    int check_ = 0;
    bool option_ = false;
    std::vector<std::string> list_;
    int listIndex_ = -1;
    int position_ = 0;
    int sliderMin_ = 0;
    int sliderMax_ = 10;
    std::uint32_t backColor_ = kOwnColour;
    bool enabled_ = true;
    bool visible_ = true;
    std::function<void()> handler_;
};

// The elements of one control array, addressed as the dialogs address them: Check1(2).
class ControlArray {
public:
    explicit ControlArray(std::string name) : name_(std::move(name)) {}
    // The element; NoSuchControl when the array has none of that index.
    Control& operator()(int index) const;
    // The element, or null when the array has none of that index.
    Control* Find(int index) const;
    // The indices in ascending order.
    std::vector<int> Indices() const;

private:
    friend class Form;
    std::string name_;
    std::map<int, Control*> elements_;
};

// One control as a dialog's table declares it.
struct ControlSpec {
    ControlKind kind;
    const char* name;
    int index;              // -1 for a control that is no array element
    const char* caption;    // design-time caption or text
    const char* container;  // page or frame; "" for the form itself
    const char* group = "";   // exclusive group of an option button
    const char* prompt = "";  // words beside a box or list
};

class Form {
public:
    Form(std::string name, std::span<const ControlSpec> controls);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }

    // The control; NoSuchControl when the form has none of that name (and index).
    Control& operator()(std::string_view name, int index = -1) const;
    // The control, or null.
    Control* Find(std::string_view name, int index = -1) const;
    // A control array; NoSuchControl when the form has none of that name.
    ControlArray& Array(std::string_view name) const;
    // Every control in the order of the dialog's table.
    std::vector<Control*> Controls() const;

    // Told after every change of a property of any control (the view's refresh).
    void SetObserver(std::function<void(const Control&)> observer) { observer_ = std::move(observer); }

private:
    friend class Control;
    void Notify(const Control& control) const;
    void SelectInGroup(const Control& selected);

    std::string name_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::map<std::string, Control*, std::less<>> single_;
    std::map<std::string, std::unique_ptr<ControlArray>, std::less<>> arrays_;
    std::function<void(const Control&)> observer_;
};

}  // namespace trov::app
