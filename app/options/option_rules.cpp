/*
 * Moves single values between controls and settings, and provides the checks that options dialogs
 * run on typed text. The Show functions fill a control, and some throw ControlRefused for a value
 * it cannot hold. The Of functions parse a box and return an empty optional on failure. The Check
 * functions return a failure with a message and reset texts but leave the boxes alone until
 * ReportFailedCheck applies them.
 */
#include "app/options/option_rules.h"

#include <cmath>
#include <limits>

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

template <class T> std::optional<T> WholeNumber(std::optional<double> value, bool roundDown) {
    if (!value) return std::nullopt;
    const double whole = roundDown ? std::floor(*value) : std::nearbyint(*value);
    if (whole < static_cast<double>(std::numeric_limits<T>::min()) ||
        whole > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(whole);
}

}  // namespace

void ShowCheck(Control& box, long value) {
    if (value < 0 || value > 2) throw ControlRefused("invalid check value");
    box.SetCheck(static_cast<int>(value));
}

void ShowCheckFromBoolean(Control& box, bool value) { box.SetCheck(value ? 1 : 0); }

void ShowOption(Control& first, Control& second, bool value) {
    ResumeNext([&] { first.SetOption(value); });
    // Takes the opposite of what the first button really holds, not of the value asked for, so the
    // pair stays consistent even if the first refused it.
    ResumeNext([&] { second.SetOption(!first.Option()); });
}

void ShowGeneral(Control& control, float value) { control.SetText(RegionalGeneralText(value)); }

void ShowGeneral(Control& control, long value) { control.SetText(std::to_string(value)); }

void ShowFormat(Control& control, double value, std::string_view pattern) {
    control.SetText(RegionalFormat(value, pattern));
}

void ShowList(Control& list, long position) {
    if (position < -1 || position > std::numeric_limits<int>::max()) throw ControlRefused("invalid list position");
    list.SetListIndex(static_cast<int>(position));
}

// Lengths are in bytes. A 60-byte ASCII path becomes "..." and its last 50 bytes; a path of 50
// bytes or fewer that reaches shortenFrom keeps its full text after the dots.
std::string FolderCaption(std::string_view path, std::size_t shortenFrom) {
    if (path.size() < shortenFrom) return std::string(path);
    std::size_t start = path.size() > 50 ? path.size() - 50 : 0;
    // Never start inside a UTF-8 sequence.
    while (start < path.size() && (static_cast<unsigned char>(path[start]) & 0xC0) == 0x80) ++start;
    return "..." + std::string(path.substr(start));
}

void ShowFolderLabel(Control& label, const std::string& path, std::size_t shortenFrom) {
    label.SetToolTip(path);
    label.SetCaption(FolderCaption(path, shortenFrom));
}

void ShowReportTemplate(Control& label, const std::string& folder) {
    label.SetToolTip(folder);
    label.SetCaption(folder.empty() ? "None." : folder);
}

// Reverses ShowReportTemplate, turning "None." back into an empty folder. The 0 passed to
// FolderCaption forces shortening, so the comparison shows whether the caption stems from the
// tooltip.
std::string ReportTemplateOf(const Control& label) {
    const std::string& caption = label.Caption();
    if (caption == "None.") return {};
    // A long folder chosen in the dialog shows shortened; the setting keeps it whole.
    if (caption.starts_with("...") && !label.ToolTip().empty() && FolderCaption(label.ToolTip(), 0) == caption)
        return label.ToolTip();
    return caption;
}

int HundredthsPosition(double value) {
    // Rounding is needed because 0.29 * 100 is slightly below 29 and a plain cast would give 28.
    const double position = std::nearbyint(value * 100.0);
    if (!std::isfinite(position) || position < std::numeric_limits<std::int32_t>::min() ||
        position > std::numeric_limits<std::int32_t>::max())
        throw ControlRefused("overflow");
    return static_cast<int>(position);
}

std::optional<double> NumberOf(const Control& box) { return ParseRegionalNumber(box.Text()); }

std::optional<float> SingleOf(const Control& box) { return ParseRegionalSingle(box.Text()); }

std::optional<std::int16_t> IntegerOf(const Control& box) { return WholeNumber<std::int16_t>(NumberOf(box), false); }

std::optional<std::int32_t> LongOf(const Control& box) { return WholeNumber<std::int32_t>(NumberOf(box), false); }

// Rounds towards minus infinity: 2.9 gives 2, where IntegerOf gives 3.
std::optional<std::int16_t> IntegerDownOf(const Control& box) {
    return WholeNumber<std::int16_t>(NumberOf(box), true);
}

// optLabel1 to optLabel3 stand for 0 to 2. With none chosen the setting keeps its value.
void StoreLabelFormat(const Form& form, std::int16_t& setting) {
    for (std::int16_t format = 0; format < 3; ++format) {
        if (form("optLabel" + std::to_string(format + 1)).Option()) {
            setting = format;
            return;
        }
    }
}

// Reset texts are written with a point; where the separator is a comma, "0.5" becomes "0,5", which
// the box can parse again.
std::string RegionalResetText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '.') c = RegionalDecimalSeparator();
    return out;
}

CheckOutcome CheckNumeric(Control& box, const CheckText& text) {
    if (NumberOf(box)) return std::nullopt;
    CheckFailure failure{text.message, {}};
    // The reset text may be null, meaning the box keeps what was typed. The failure holds a
    // pointer to the box, so the box must outlive it.
    if (text.reset) failure.resets.emplace_back(&box, RegionalResetText(text.reset));
    return failure;
}

CheckOutcome CheckRange(Control& box, double low, double high, const CheckText& text) {
    const std::optional<double> value = NumberOf(box);
    // Both limits are allowed, and text that is no number fails like one out of range.
    if (value && *value >= low && *value <= high) return std::nullopt;
    CheckFailure failure{text.message, {}};
    if (text.reset) failure.resets.emplace_back(&box, RegionalResetText(text.reset));
    return failure;
}

CheckOutcome CheckBoxesConvert(const Form& form, std::span<const ConvertingBox> boxes) {
    for (const ConvertingBox& box : boxes) {
        const Control& control = form(box.name, box.index);
        switch (box.kind) {
        case NumberKind::Single:
            if (!SingleOf(control)) return CheckFailure{std::string(box.shownAs) + " must be a number.", {}};
            break;
        case NumberKind::Integer:
            if (!IntegerOf(control))
                return CheckFailure{std::string(box.shownAs) + " must be a whole number from -32768 to 32767.", {}};
            break;
        case NumberKind::Long:
            if (!LongOf(control))
                return CheckFailure{
                    std::string(box.shownAs) + " must be a whole number from -2147483648 to 2147483647.", {}};
            break;
        }
    }
    return std::nullopt;
}

void ReportFailedCheck(const CheckFailure& failure, CheckReport report, const std::string& outputFolder) {
    if (report == CheckReport::MessageBox) {
        MsgBox(failure.message, MsgStyle::OKOnly, AppTitle());
    } else {
        // The run that follows writes its own error log there; until it starts, the
        // output folder's log stands in for it.
        const std::string programLog = ErrorLogFile();
        // Set only if no log is in use, and put back to empty after the line is written, so the
        // later run starts as if nothing had been set.
        if (programLog.empty()) SetErrorLogFile(ErrorLogFileIn(outputFolder));
        WriteReportLine(false, true, failure.message, false, 0);
        if (programLog.empty()) SetErrorLogFile(programLog);
    }
    // Done after reporting, so the rejected text is still in the box while the message is shown.
    for (const auto& [box, text] : failure.resets) box->SetText(text);
}

}  // namespace trov::app
