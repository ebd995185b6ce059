#pragma once
// The settings file "trov.ini" and its raw reads and writes. The file is kept the way the
// private-profile functions keep an INI file: every call reads the file afresh and a write
// rewrites it, sections and keys keep their order, a new key goes to the end of its
// section, a new section to the end of the file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// Longest value a read returns; longer stored values are cut.
constexpr std::size_t kIniValueMax = 254;

// One value of an INI file: section and key compare without regard to case, blanks around
// key and value are dropped, as are quotes around the whole value. Missing file, section
// or key give the default.
std::string GetProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                             std::string_view defaultValue);
// Sets one value; creates the file (readable by its owner only) and the section when
// missing. False when the file cannot be written; callers of the store ignore that.
bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value);

// Sets several values with one read and one rewrite of the file; the file ends exactly as
// after WriteProfileString for each entry in order. False when the file cannot be written.
struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};
bool WriteProfileStrings(const std::filesystem::path& file, const std::vector<ProfileEntry>& entries);

// "trov.ini" in the per-user folder.
std::filesystem::path SettingsFile();

// Raw read and write of "trov.ini", with "T"/"F" standing for "True"/"False".
std::string ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue);
void WriteIniValue(std::string_view section, std::string_view key, std::string_view value);

// Section numbers: 0 General, 1 Advanced, 2 Database, 3 Multi; others name no section.
enum SettingsSection : int { SectionGeneral = 0, SectionAdvanced = 1, SectionDatabase = 2, SectionMulti = 3 };
// The section's name; empty for a number outside 0 to 3.
const char* SectionName(int section);
// Whether the running application title lets the section be written.
bool SectionIsWritten(int section);

// Reads by section number (no condition); empty text for an unknown number.
std::string ReadPreference(std::string_view key, std::string_view defaultValue, int section = SectionGeneral);
// Writes by section number under the section's edition rule; nothing for an unknown number.
void WritePreference(std::string_view key, std::string_view value, int section = SectionGeneral);

// Writes several preferences with one rewrite of "trov.ini"; the file ends exactly as after
// WritePreference for each in order (same edition rules, same order of sections and keys).
struct PreferenceValue {
    std::string key;
    std::string value;
    int section = SectionGeneral;
};
void WritePreferences(const std::vector<PreferenceValue>& values);

}  // namespace trov::app
