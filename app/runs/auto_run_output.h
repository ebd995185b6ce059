#pragma once
// The output folder check of an automatic run's OK: the folder may not be the data location,
// must exist, and loses the output files of an earlier run (after a warning) before the new
// run writes there.

#include <string>

namespace trov::app {

enum class AutoRunOutputCheck {
    Ready,        // the folder is usable; the location ends in a separator
    SameAsData,   // refused with its message
    Declined,     // the user kept the earlier output
    NotWritable,  // refused with its message; files deleted before the failure stay deleted
};

// Data and output name one location: equal ignoring case, or resolving to one folder.
bool SameRunLocation(const std::string& dataLocation, const std::string& outputLocation);

// Checks and prepares the output folder; every message goes through the prompter.
// `outputLocation` gains a trailing separator when the folder can be opened.
AutoRunOutputCheck PrepareAutoRunOutput(const std::string& dataLocation, std::string& outputLocation);

}  // namespace trov::app
