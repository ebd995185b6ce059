#pragma once
// What the three options dialogs share: how a setting is shown in a control, how a
// control's content becomes a setting again, the checks with their messages, and how a
// failed check is reported.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options/form_model.h"

namespace trov::app {

// ---- Showing a setting. Each may refuse (ControlRefused); the loads wrap them in ResumeNext.

// check: 0 clears the box, 1 ticks it, 2 greys it; other values are refused.
void ShowCheck(Control& box, long value);
// check from Boolean: 1 for True, 0 for False.
void ShowCheckFromBoolean(Control& box, bool value);
// option: the first button takes the value, the second the opposite of what the first holds.
void ShowOption(Control& first, Control& second, bool value);
// general text of a single, or of a whole number.
void ShowGeneral(Control& control, float value);
void ShowGeneral(Control& control, long value);
// format pattern ("#.#", "#", "#.###", "#0.00").
void ShowFormat(Control& control, double value, std::string_view pattern);
// list: the position in the list.
void ShowList(Control& list, long position);

// A folder label's caption: the path when it is shorter than `shortenFrom` characters,
// else "..." and its last 50 characters.
std::string FolderCaption(std::string_view path, std::size_t shortenFrom = 60);
// folder label: the full path in the tool tip, FolderCaption in the caption.
void ShowFolderLabel(Control& label, const std::string& path, std::size_t shortenFrom = 60);

// report template label: "None." for no folder, else the folder, whole in caption and tool tip.
void ShowReportTemplate(Control& label, const std::string& folder);
// The folder the report template label names: empty for "None.", else the caption, or the
// full path of the tool tip when the caption is its shortened form.
std::string ReportTemplateOf(const Control& label);

// A value shown on a slider in hundredths: value times 100, to the nearest whole number
// (halves to the even one); refused when that does not fit 32 bits.
int HundredthsPosition(double value);

// ---- Reading a control back, by the conversions of the stores. Nothing when the text does
// not convert (not a number, or a whole number outside 16 or 32 bits).

std::optional<double> NumberOf(const Control& box);
std::optional<float> SingleOf(const Control& box);
// Whole numbers: to the nearest, halves to the even neighbour.
std::optional<std::int16_t> IntegerOf(const Control& box);
std::optional<std::int32_t> LongOf(const Control& box);
// Rounded down (the components and loops boxes).
std::optional<std::int16_t> IntegerDownOf(const Control& box);
// A check box counts as ticked unless it is clear (a greyed box is ticked).
inline bool TickedOf(const Control& box) { return box.Check() != 0; }

// A store: the setting takes the value when there is one, else keeps its own.
template <class T, class U> void Store(T& setting, const std::optional<U>& value) {
    if (value) setting = static_cast<T>(*value);
}

// The label format of sample files: 0, 1, 2 for optLabel1, optLabel2, optLabel3 selected
// (the first selected wins); the setting keeps its value when none is.
void StoreLabelFormat(const Form& form, std::int16_t& setting);

// ---- Checks

// A range without an upper bound.
inline constexpr double kNoUpperBound = std::numeric_limits<double>::infinity();

// A text written back by a failed check: the numbers of the reset texts use the user's
// decimal separator, so that the next apply reads them.
std::string RegionalResetText(std::string_view text);

struct CheckText {
    const char* message;
    const char* reset;  // written into the box on failure; null for none
};

struct CheckFailure {
    std::string message;
    // Written in this order after the message.
    std::vector<std::pair<Control*, std::string>> resets;
};
using CheckOutcome = std::optional<CheckFailure>;

// numeric: the text converts to a number (an empty text does not).
CheckOutcome CheckNumeric(Control& box, const CheckText& text);
// range, after the numeric check of the same box: low <= value <= high.
CheckOutcome CheckRange(Control& box, double low, double high, const CheckText& text);

// The number a box outside the catalogue must hold for its store.
enum class NumberKind { Single, Integer, Long };
struct ConvertingBox {
    const char* name;
    int index;           // -1 for a control that is no array element
    NumberKind kind;
    const char* shownAs;  // how the message names the box
};
// The first of the boxes whose text does not convert, with a message that names it.
CheckOutcome CheckBoxesConvert(const Form& form, std::span<const ConvertingBox> boxes);

// Where a failed check is told: a message box for a dialog the user works in; the error
// log for the start-up and unattended callers, where nobody would press OK.
enum class CheckReport { MessageBox, ErrorLog };

// Shows the message (application title as caption, OK only) or writes it to the error log
// (the program's, else "errorlog.txt" of outputFolder), then writes the reset texts.
void ReportFailedCheck(const CheckFailure& failure, CheckReport report, const std::string& outputFolder);

// The checks of the dialogs with their messages and reset texts.
namespace option_checks {
inline constexpr CheckText kWavelength{"Wavelength has to be a positive number", nullptr};
inline constexpr CheckText kToleranceNumeric{"Tolerance has to be a positive number", nullptr};
inline constexpr CheckText kToleranceNotNegative{"Tolerance has to be a positive number. Default is 1.5 degrees.",
                                                  "1.5"};
inline constexpr CheckText kComponents{"Number of components has to be a number between 1 and 15. Default is 6.",
                                       "6"};
inline constexpr CheckText kSmoothFactor{"Smooth Factor must be a number.", "100000"};
inline constexpr CheckText kTimeOut{"Time-out value must be a number of minutes.", "10"};
inline constexpr CheckText kDscXColumn{"DSC Column value must be a number of minutes.", "2"};
inline constexpr CheckText kDscYColumn{"DSC Column value must be a number of minutes.", "3"};
inline constexpr const char* kDscColumns = "DSC Column values cannot be the same or more than 15.";
inline constexpr CheckText kWaitingTime{"Values must be a number of seconds to wait between looking for data.", "4"};
inline constexpr CheckText kZeroedNumeric{
    "Proportion zeroed has to be a number between 0 and 1. Default is 0.1.", nullptr};
inline constexpr CheckText kZeroedRange{"Proportion zeroed has to be a number between 0 and 1. Default is 0.1.",
                                        "0.1"};
inline constexpr CheckText kLoopsNumeric{"No. of loops has to be a number between 1 and 3. Default is 3.", nullptr};
inline constexpr CheckText kLoopsRange{"No. of loops has to be a number between 1 and 3. Default is 3.", "3"};
inline constexpr const char* kWeights = "Please ensure the weights for selected tests sum to 1.0 for all data types.";
}  // namespace option_checks

}  // namespace trov::app
