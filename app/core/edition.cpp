/*
 * Keeps the program-wide values in file-scope variables behind plain getters and setters without a
 * lock, so they are to be set before other threads read them.
 */
#include "app/core/edition.h"

namespace trov::app {

namespace {
std::string gEditionName = "dTROV";
std::string gAppTitle = "dTROV";
std::int16_t gPatternLimit = 4000;
std::string gDecimalSeparator = ".";
// Empty until SetAppVersion is called; the other values start with a usable default.
std::string gAppVersion;
bool gFollowsRegionalFormat = true;
}  // namespace

// The text getters give a reference to the variable itself, so a later set shows through it.
const std::string& EditionName() { return gEditionName; }
const std::string& AppTitle() { return gAppTitle; }
std::int16_t EditionPatternLimit() { return gPatternLimit; }

void SetEdition(const std::string& editionName, const std::string& appTitle) {
    gEditionName = editionName;
    gAppTitle = appTitle;
}

void SetEditionPatternLimit(std::int16_t limit) { gPatternLimit = limit; }

const std::string& AppVersion() { return gAppVersion; }
void SetAppVersion(const std::string& version) { gAppVersion = version; }

const std::string& SystemDecimalSeparator() { return gDecimalSeparator; }
void SetSystemDecimalSeparator(const std::string& separator) { gDecimalSeparator = separator; }
bool FollowsRegionalFormat() { return gFollowsRegionalFormat; }
void SetFollowsRegionalFormat(bool follows) { gFollowsRegionalFormat = follows; }

}  // namespace trov::app
