/*
 * Holds the models of three small dialogs: masked ranges, one range to match within, and a signal
 * transform. Each constructor builds its controls from a table and connects the buttons to its
 * handlers. OK checks the entries and, on a bad one, returns with the dialog still up; when all is
 * well it clears canceled and hides. Hiding keeps the controls, so the caller reads them
 * afterwards. Range fields are converted by RangeFieldValue both in the checks and in the taking,
 * so the two agree on what a number is.
 */
#include "app/runs/range_dialogs.h"

#include <cmath>
#include <utility>

#include "app/core/regional_format.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The runs of spaces in the captions leave room for the text fields that sit within the sentence.
// The -1 marks a control that stands alone, not one of an array.
constexpr ControlSpec kAdvancedControls[] = {
    {K::CheckBox, "chkRange1", -1, "Mask pattern regions within the range              and", ""},
    {K::TextBox, "txtMinRange1", -1, "0", ""},
    {K::TextBox, "txtMaxRange1", -1, "180", ""},
    {K::CheckBox, "chkRange2", -1, "and between               and               ", ""},
    {K::TextBox, "txtMinRange2", -1, "0", ""},
    {K::TextBox, "txtMaxRange2", -1, "180", ""},
    {K::CheckBox, "chkRange3", -1, "and between               and               ", ""},
    {K::TextBox, "txtMinRange3", -1, "0", ""},
    {K::TextBox, "txtMaxRange3", -1, "180", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The empty captions are filled in by the caller through the dialog's public references.
constexpr ControlSpec kApplyRangeControls[] = {
    {K::Label, "LabelCaption", -1, "", ""},
    {K::Label, "lblStart", -1, "", ""},
    {K::TextBox, "txtMinRange", -1, "0", ""},
    {K::Label, "lblEnd", -1, "", ""},
    {K::TextBox, "txtMaxRange", -1, "100", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The two opt1 entries have the indexes 0 and 1 and are reached together through Array("opt1").
constexpr ControlSpec kTransformControls[] = {
    {K::Label, "Label1", -1, "Apply a signal transform to this dataset:", ""},
    {K::OptionButton, "opt1", 0, "Fourier Transform", "", "Transform"},
    {K::OptionButton, "opt1", 1, "Derivative - order", "", "Transform"},
    {K::TextBox, "txtOrder", -1, "1", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The empty first entry lets a row number from 1 to 3 be used as the index.
const char* const kRowNames[] = {"", "1", "2", "3"};

}  // namespace

std::optional<float> RangeFieldValue(const Control& field) { return ParseRegionalSingle(field.Text()); }

// The flag is set before hiding, so it is already right when the caller goes on. The close box
// comes here too.
void SmallDialog::cmdCancel_Click() {
    canceled = true;
    Hide();
}

frmAutoRunAdvanced::frmAutoRunAdvanced()
    : SmallDialog("frmAutoRunAdvanced", kAdvancedControls, "Advanced Options"),
      chkRange1((*this)("chkRange1")),
      chkRange2((*this)("chkRange2")),
      chkRange3((*this)("chkRange3")) {
    chkRange1.OnChange([this] { Row1Changed(); });
    chkRange2.OnChange([this] { Row2Changed(); });
    chkRange3.OnChange([this] { Row3Changed(); });
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
    // The handlers run once by hand because no change has happened yet: with no box ticked, this
    // leaves only the first check box enabled and all six fields disabled.
    Row1Changed();
    Row2Changed();
    Row3Changed();
}

void frmAutoRunAdvanced::Row1Changed() {
    const bool on = chkRange1.Check() == 1;
    (*this)("txtMinRange1").SetEnabled(on);
    (*this)("txtMaxRange1").SetEnabled(on);
    chkRange2.SetEnabled(on);
    // Row 3 depends on row 1 through row 2, so it is shut off here as well. The ticks themselves
    // stay, which is why RowsInUse goes by the chain and not by single boxes.
    if (!on) chkRange3.SetEnabled(false);
}

void frmAutoRunAdvanced::Row2Changed() {
    const bool on = chkRange2.Check() == 1;
    (*this)("txtMinRange2").SetEnabled(on);
    (*this)("txtMaxRange2").SetEnabled(on);
    chkRange3.SetEnabled(on);
}

void frmAutoRunAdvanced::Row3Changed() {
    const bool on = chkRange3.Check() == 1;
    (*this)("txtMinRange3").SetEnabled(on);
    (*this)("txtMaxRange3").SetEnabled(on);
}

// Counts from the top and stops at the first row without a tick: with rows 1 and 3 ticked and row
// 2 not, the answer is 1.
int frmAutoRunAdvanced::RowsInUse() const {
    if (chkRange1.Check() != 1) return 0;
    if (chkRange2.Check() != 1) return 1;
    if (chkRange3.Check() != 1) return 2;
    return 3;
}

// With only row 1 in use and the fields 10 and 20, the first range becomes {1, 10, 20} and the
// other two get the flag -1.
void frmAutoRunAdvanced::TakeRanges(std::array<RangeSetting, 3>& ranges) const {
    const int rows = RowsInUse();
    for (int k = 0; k < 3; ++k) {
        RangeSetting& r = ranges[static_cast<std::size_t>(k)];
        if (k >= rows) {
            // Only the flag changes; the start and end of an unused range keep their earlier
            // values.
            r.flag = -1.0f;
            continue;
        }
        const std::string n = std::to_string(k + 1);
        const auto start = RangeFieldValue((*this)("txtMinRange" + n));
        const auto end = RangeFieldValue((*this)("txtMaxRange" + n));
        // Leaves this range and those after it as they were. After a successful OK this does not
        // happen, since cmdOK_Click has checked the same rows.
        if (!start || !end) return;
        r = {1.0f, *start, *end};
    }
}

void frmAutoRunAdvanced::cmdOK_Click() {
    // A ticked row whose ends are no number would leave the caller half a range.
    for (int row = 1; row <= RowsInUse(); ++row) {
        const std::string n = kRowNames[row];
        if (!RangeFieldValue((*this)("txtMinRange" + n))) {
            MsgBox("Please enter a number as the start of range " + n + ".");
            // Returning without hiding keeps the dialog up for a correction, with canceled still
            // True from the showing. One message is given at a time, for the first bad field from
            // the top.
            return;
        }
        if (!RangeFieldValue((*this)("txtMaxRange" + n))) {
            MsgBox("Please enter a number as the end of range " + n + ".");
            return;
        }
    }
    canceled = false;
    Hide();
}

frmApplyRange::frmApplyRange()
    : SmallDialog("frmApplyRange", kApplyRangeControls, ""),
      LabelCaption((*this)("LabelCaption")),
      lblStart((*this)("lblStart")),
      lblEnd((*this)("lblEnd")),
      txtMinRange((*this)("txtMinRange")),
      txtMaxRange((*this)("txtMaxRange")) {
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
}

// Start is checked before end, and either failure leaves the dialog up with canceled unchanged.
void frmApplyRange::cmdOK_Click() {
    if (!RangeFieldValue(txtMinRange)) {
        MsgBox("Please enter a number as the start of the range.");
        return;
    }
    if (!RangeFieldValue(txtMaxRange)) {
        MsgBox("Please enter a number as the end of the range.");
        return;
    }
    canceled = false;
    Hide();
}

frmTransform::frmTransform()
    : SmallDialog("frmTransform", kTransformControls, "Transform Dataset"), opt1(Array("opt1")), txtOrder((*this)("txtOrder")) {
    // Fourier is the choice at the start. It is set here and not at each showing, so a later
    // choice stays.
    opt1(0).SetOption(true);
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
}

void frmTransform::cmdOK_Click() {
    const std::optional<double> value = ParseRegionalNumber(txtOrder.Text());
    // A NaN would fail both comparisons of the range check below and be accepted as an order, so
    // values that are not finite are stopped here.
    if (!value || !std::isfinite(*value)) return;
    // Rounding to even, as the conversion to a whole number does.
    const double order = std::nearbyint(*value);
    // The rounded number is written back before the range check, so the user sees the value that
    // is judged: 3.2 becomes 3 and is then refused.
    txtOrder.SetText(RegionalGeneralText(order));
    // The check is on the rounded value: 1.5 and 2.5 both become 2 and pass, while 0.5 becomes 0
    // and is refused.
    if (order < 1.0 || order > 2.0) {
        MsgBox("Please choose from 1st or 2nd order only.");
        return;
    }
    canceled = false;
    Hide();
}

// Made at the first call and shared by all callers after that. Entries last from one use to the
// next, while canceled is set anew at each showing.
frmApplyRange& ApplyRangeDialog() {
    static frmApplyRange dialog;
    return dialog;
}

// One shared instance, as above, so the last transform and order are what the next caller finds
// unless it sets them.
frmTransform& TransformDialog() {
    static frmTransform dialog;
    return dialog;
}

}  // namespace trov::app
