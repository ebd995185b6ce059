#pragma once
// The match-all options dialog's public fields, which live as long as the program (the
// automatic runs read the cut-off without showing the dialog), and the check of its OK button.

#include <array>
#include <cstdint>
#include <string>

namespace trov::app {

struct MatchAllOptionsFields {
    bool success = false;  // the last OK went through with a test ticked; False after Cancel
    float highlt = 0.0f;   // the cut-off of the last OK that passed every check; 0 until then
};

// The program-wide fields of frmMatchAllOpts.
MatchAllOptionsFields& MatchAllOptions();

// What OK does with the dialog's values: a message when it is refused, else nothing; the
// fields change as the dialog's OK changes them (success is True from the first check on).
struct MatchAllOptionsCheck {
    bool accepted = false;
    std::string message;
};
MatchAllOptionsCheck ConfirmMatchAllOptions(const std::array<int, 4>& ticks, const std::array<std::string, 4>& weights,
                                            const std::string& cutoff, MatchAllOptionsFields& fields);

inline constexpr const char* kNoTestTicked = "Please select at least one test.";
inline constexpr const char* kOptionsNotNumeric = "Cut-off & weights must be numeric values. Please re-enter them.";

}  // namespace trov::app
