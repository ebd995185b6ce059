#pragma once
// A results archive chosen in the dialog of View Results...: the automatic-run window leaves it
// to the archive's own road (as "trov FILE.ptrovarchive"), which its caller takes up once the
// window has gone.

#include <string>

namespace trov::app {

void SetArchiveChosenForViewing(const std::string& archive);
// The archive chosen, forgotten as it is given; empty when none was.
std::string TakeArchiveChosenForViewing();

}  // namespace trov::app
