#pragma once
// trov_classify's road for fragment-geometry and numeric data: "--fragments FILE [--output DIR]"
// prepares a ConQuest result (".cor" or ".fgd") or a numeric table as the command line's mode
// "5" reads it, has the fragment cluster program "dTROVv2" cluster it, and prints the output
// folder, the cut level and the groups with their members by label, as the results window
// lists them.

#include <optional>

namespace trov::app {

// Nothing when the arguments hold no "--fragments"; otherwise the program's exit status: 0 done,
// 1 when the road failed (the error log is printed), 2 for arguments it cannot use.
std::optional<int> RunFragmentsOption(int argc, char** argv);

}  // namespace trov::app
