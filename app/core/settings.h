#pragma once
// The program-wide settings: one variable per key of "trov.ini" (settings_keys.def), loaded
// with its default by LoadPreferences and written by SavePreferences through the store.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "app/core/settings_store.h"

namespace trov::app {

using SettingText = std::string;
using SettingBool = bool;
using SettingI16 = std::int16_t;
using SettingI32 = std::int32_t;
using SettingF32 = float;
using SettingTextNumber = std::string;
using SettingUntyped = std::string;

struct Settings {
#define TROV_KEY(section, type, name, base, value) Setting##type name{};
#define TROV_TWIN(section, type, name, base, value, variable)
#include "app/core/settings_keys.def"
#undef TROV_TWIN
#undef TROV_KEY
};

// The settings variables; zero, False or empty until the first LoadPreferences.
Settings& Prefs();

// The correlation matrix file name that every LoadPreferences sets to "correlations.txt".
std::string& CorrelationMatrixFile();

enum class SettingType { Text, Bool, I16, I32, F32, TextNumber, Untyped };
enum class DefaultBase { Plain, Home, User, Resource };

struct SettingKey {
    int section;
    const char* name;
    SettingType type;
    DefaultBase base;
    double number;     // default of number and Boolean keys
    const char* text;  // default of text keys (after the base folder)
    std::variant<std::string Settings::*, bool Settings::*, std::int16_t Settings::*, std::int32_t Settings::*,
                 float Settings::*>
        member;
};

// Every key in save order.
const std::vector<SettingKey>& SettingKeys();
// The key of that name; null when there is none.
const SettingKey* FindSettingKey(std::string_view name);

// A key's default as the text handed to the read (numbers in the regional format,
// Booleans "True"/"False", folder defaults built from the folders of this moment).
std::string DefaultText(const SettingKey& key);
// A variable as the text that a save writes for it (before "True"/"False" become "T"/"F").
std::string StoredText(const Settings& settings, const SettingKey& key);
// Converts a text read for the key into the variable; false (variable untouched) when the
// text does not convert to the key's type.
bool AssignFromText(Settings& settings, const SettingKey& key, const std::string& text);

// Loads every key into Prefs(): a missing key, and a value that cannot be converted to its
// key's type, give the key's default; every other key still loads.
void LoadPreferences();
// Writes every key of Prefs() in table order under the sections' edition rules; FirstRun
// is always written "F".
void SavePreferences();
// Asks (unless skipQuestion) whether to return to the defaults, deletes "trov.ini" and
// loads again. False when the answer was not Yes or the file could not be deleted; the
// variables then keep their values. Does not save.
bool ResetPreferences(bool skipQuestion);

// The list of the four most recently opened pattern databases (keys g1 to g4 of General,
// oldest first), read and written directly in the file; the main window's addRecent. The
// settings variables g1 to g4 follow every read and write, so SavePreferences never writes
// an older list over the one stored.
std::vector<std::string> RecentDatabases();
void AddRecentDatabase(const std::string& name);

}  // namespace trov::app
