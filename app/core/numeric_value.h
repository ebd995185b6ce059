#pragma once
// Whether an automation value reads as a number, the way the pattern object's tests of stored
// items ask it: numbers and Booleans as they are, empty as 0, a text when the whole of it is a
// number (with "." or the system's decimal separator). Null, arrays and other texts are not.

#include <optional>

#include "platform/automation/variant.h"

namespace trov::app {

std::optional<double> NumericValue(const Variant& value);

}  // namespace trov::app
