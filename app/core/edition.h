#pragma once
// Program-wide values that the edition set-up fixes once at start-up and that the
// core's operations compare against.

#include <cstdint>
#include <string>

namespace trov::app {

// The running edition's name ("dTROV" in the delivered build); exact, case-sensitive compares.
const std::string& EditionName();
// The application title, set together with the edition name.
const std::string& AppTitle();
// The largest number of patterns one table or run handles (4000 in the delivered build).
std::int16_t EditionPatternLimit();

// Sets the edition name and the application title; called by the edition set-up (and tests).
void SetEdition(const std::string& editionName, const std::string& appTitle);
void SetEditionPatternLimit(std::int16_t limit);

// The program's version text ("1.0.0" in the delivered build), set by the edition set-up.
const std::string& AppVersion();
void SetAppVersion(const std::string& version);
// The largest number of patterns that a run or a match-all may hold: the edition's limit.
inline std::int16_t MaxPatterns() { return EditionPatternLimit(); }

// The decimal separator of the system's number format ("." or ","), stored once at
// start-up; the pattern loader and the number tests of saved profiles follow it.
const std::string& SystemDecimalSeparator();
void SetSystemDecimalSeparator(const std::string& separator);
// Whether the program takes its decimal separator from the user's regional format, as the
// windows do (the default); trov_classify reads "." alone.
bool FollowsRegionalFormat();
void SetFollowsRegionalFormat(bool follows);

}  // namespace trov::app
