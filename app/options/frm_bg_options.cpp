/*
 * Lets the user edit eight background settings and stores them back on OK. One table pairs each
 * text box with its settings member, and filling, checking and storing all walk that table. Each
 * showing refills the boxes from the settings, and OK writes only after every box has passed the
 * check. The dialog object is made once and reused, so state left from one showing is still there
 * at the next unless OnShowing resets it.
 */
#include "app/options/frm_bg_options.h"

#include <memory>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The boxes have no text here because OnShowing fills them.
constexpr ControlSpec kDesign[] = {
    {K::TextBox, "txtWindowSize", -1, "", "", "", "Window Size"},
    {K::TextBox, "txtJumpTolerance", -1, "", "", "", "Jump Tolerance"},
    {K::TextBox, "txtRetryWindowSize", -1, "", "", "", "Retry Window Size"},
    {K::TextBox, "txtMaxRetries", -1, "", "", "", "Maximum Retries"},
    {K::TextBox, "txtRetryFactor", -1, "", "", "", "Retry Factor"},
    {K::TextBox, "txtInterpolationFactor", -1, "", "", "", "Interpolation Factor"},
    {K::TextBox, "txtDegreesPerSegment", -1, "", "", "", "Degrees per segment"},
    {K::TextBox, "txtSegmentOverlap", -1, "", "", "", "Segment Overlap"},
    {K::CheckBox, "chkDefaults", -1, "Save values as defaults", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The member pointer lets the same loop read and write a setting without naming it.
struct BackgroundBox {
    ConvertingBox box;
    float Settings::*setting;
};
// Each name must also stand in kDesign, or the lookup throws NoSuchControl. A new setting needs a
// row in both tables.
constexpr std::array<BackgroundBox, 8> kBoxes = {{
    {{"txtWindowSize", -1, NumberKind::Single, "Window Size"}, &Settings::BGwindowSize},
    {{"txtJumpTolerance", -1, NumberKind::Single, "Jump Tolerance"}, &Settings::BGJumpTolerance},
    {{"txtRetryWindowSize", -1, NumberKind::Single, "Retry Window Size"}, &Settings::BGRetryWindowSize},
    {{"txtMaxRetries", -1, NumberKind::Single, "Maximum Retries"}, &Settings::BGMaxRetries},
    {{"txtRetryFactor", -1, NumberKind::Single, "Retry Factor"}, &Settings::BGRetryFactor},
    {{"txtInterpolationFactor", -1, NumberKind::Single, "Interpolation Factor"}, &Settings::BGInterpFactor},
    {{"txtDegreesPerSegment", -1, NumberKind::Single, "Degrees per segment"}, &Settings::BGDegreesPerSeg},
    {{"txtSegmentOverlap", -1, NumberKind::Single, "Segment Overlap"}, &Settings::BGOverlapDegrees},
}};

std::unique_ptr<frmBGOptions> gInstance;

}  // namespace

frmBGOptions::frmBGOptions() : ModalForm("frmBGOptions", kDesign, "Background Subtraction Options") {
    Form& f = *this;
    f("cmdOK").OnChange([this] { cmdOK_Click(); });
    f("cmdCancel").OnChange([this] {
        doneCancel = true;
        Hide();
    });
}

// The tick of chkDefaults is not touched here; only the boxes and doneCancel are set anew. Without
// that reset, an OK after a cancelled showing would still read as cancelled.
void frmBGOptions::OnShowing() {
    // Every showing starts from the settings, so a cancelled edit is never stored later.
    doneCancel = false;
    for (const BackgroundBox& b : kBoxes) ShowGeneral((*this)(b.box.name), Prefs().*b.setting);
}

void frmBGOptions::cmdOK_Click() {
    std::array<ConvertingBox, kBoxes.size()> boxes{};
    for (std::size_t i = 0; i < kBoxes.size(); ++i) boxes[i] = kBoxes[i].box;
    // All boxes are checked before the first is stored, so one bad entry leaves every setting as
    // it was. The dialog stays open for a correction.
    if (auto failed = CheckBoxesConvert(*this, boxes)) {
        MsgBox(failed->message, MsgStyle::OKOnly, AppTitle());
        return;
    }
    for (const BackgroundBox& b : kBoxes) Store(Prefs().*b.setting, SingleOf((*this)(b.box.name)));
    // The new values are in Prefs() either way; the tick decides only whether SavePreferences is
    // called as well.
    if ((*this)("chkDefaults").Check() != 0) SavePreferences();
    Hide();
}

frmBGOptions& frmBGOptionsInstance() {
    // Made at the first call and never replaced, so callers may keep the reference.
    if (!gInstance) gInstance = std::make_unique<frmBGOptions>();
    return *gInstance;
}

}  // namespace trov::app
