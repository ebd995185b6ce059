/*
 * Holds the program's settings in one shared object and moves them to and from the settings file
 * as text. A table built from settings_keys.def ties each key to a member of Settings, and
 * StoredText and AssignFromText convert through that member pointer, so loading and saving are
 * plain loops over the table. LoadPreferences has to run before SavePreferences, which would
 * otherwise write the zero and empty starting values. The recent databases work the other way
 * round: the file leads, and the variables g1 to g4 are brought into line at each read and write.
 */
#include "app/core/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "app/core/user_paths.h"
#include "app/core/variant_convert.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// The overloads of MakeKey are chosen by the type of the default written in the table: text goes
// into text, while numbers and Booleans go into number, with True as 1.0. The field not used stays
// "" or 0.0.
template <class T>
SettingKey MakeKey(int section, SettingType type, const char* name, DefaultBase base, const char* text,
                   T Settings::*member) {
    return SettingKey{section, name, type, base, 0.0, text, member};
}

template <class T>
SettingKey MakeKey(int section, SettingType type, const char* name, DefaultBase base, double number,
                   T Settings::*member) {
    return SettingKey{section, name, type, base, number, "", member};
}

template <class T>
SettingKey MakeKey(int section, SettingType type, const char* name, DefaultBase base, int number,
                   T Settings::*member) {
    return SettingKey{section, name, type, base, static_cast<double>(number), "", member};
}

template <class T>
SettingKey MakeKey(int section, SettingType type, const char* name, DefaultBase base, bool value,
                   T Settings::*member) {
    return SettingKey{section, name, type, base, value ? 1.0 : 0.0, "", member};
}

// Nothing when the text is no number, which AssignFromText passes on as a failed conversion.
template <class T> std::optional<T> ToInteger(const std::string& text) {
    auto v = ParseRegionalNumber(text);
    if (!v) return std::nullopt;
    return RoundedInteger<T>(*v);
}

// Takes the two words in any case, else a number, where anything but zero is true. The "T" and "F"
// of the file are already words here, because ReadIniValue expands them.
std::optional<bool> ToBoolean(const std::string& text) {
    std::string lower;
    for (char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "true") return true;
    if (lower == "false") return false;
    auto v = ParseRegionalNumber(text);
    if (!v) return std::nullopt;
    return *v != 0.0;
}

// DefaultText puts the key's text straight after this, so a separator has to come from FolderText
// or from that text. Plain adds nothing.
std::string BaseFolderText(DefaultBase base) {
    switch (base) {
    case DefaultBase::Home: return FolderText(HomeFolder());
    case DefaultBase::User: return FolderText(UserFolder());
    case DefaultBase::Resource: return FolderText(ResourceFolder());
    case DefaultBase::Plain: break;
    }
    return {};
}

}  // namespace

Settings& Prefs() {
    static Settings settings;
    return settings;
}

// Lives outside Settings and has no key, so a save does not write it and a load sets it back.
std::string& CorrelationMatrixFile() {
    static std::string name;
    return name;
}

const std::vector<SettingKey>& SettingKeys() {
    // The order of the .def file is the order of loading and saving. TROV_TWIN gives a further key
    // to a variable that a TROV_KEY line declares; LoadPreferences expects the twin to come after
    // that line.
    static const std::vector<SettingKey> keys = {
#define TROV_KEY(section, type, name, base, value) \
    MakeKey(Section##section, SettingType::type, #name, DefaultBase::base, value, &Settings::name),
#define TROV_TWIN(section, type, name, base, value, variable) \
    MakeKey(Section##section, SettingType::type, #name, DefaultBase::base, value, &Settings::variable),
#include "app/core/settings_keys.def"
#undef TROV_TWIN
#undef TROV_KEY
    };
    return keys;
}

// Compares names with their case, unlike the lookup in the file. The pointer stays valid, as the
// table is built once and not changed.
const SettingKey* FindSettingKey(std::string_view name) {
    for (const SettingKey& key : SettingKeys())
        if (name == key.name) return &key;
    return nullptr;
}

std::string DefaultText(const SettingKey& key) {
    switch (key.type) {
    case SettingType::Text:
    case SettingType::Untyped: return BaseFolderText(key.base) + key.text;
    case SettingType::TextNumber: return RegionalNumberText(key.number);
    case SettingType::Bool: return key.number != 0.0 ? "True" : "False";
    case SettingType::I16:
    // Converted to an integer first, because std::to_string of the double 5 would give "5.000000".
    case SettingType::I32: return std::to_string(static_cast<long long>(key.number));
    // Narrowed first, so that the default is formatted from a float, as StoredText formats the
    // variable.
    case SettingType::F32: return RegionalNumberText(static_cast<float>(key.number));
    }
    return {};
}

std::string StoredText(const Settings& settings, const SettingKey& key) {
    return std::visit(
        [&](auto member) -> std::string {
            // The member's C++ type picks the branch, not key.type: TextNumber and Untyped keys
            // are strings and pass through unchanged. Without the bool branch a Boolean would come
            // out as "1" or "0".
            const auto& value = settings.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) return value;
            else if constexpr (std::is_same_v<T, bool>) return value ? "True" : "False";
            else if constexpr (std::is_same_v<T, float>) return RegionalNumberText(value);
            else return std::to_string(value);
        },
        key.member);
}

bool AssignFromText(Settings& settings, const SettingKey& key, const std::string& text) {
    return std::visit(
        [&](auto member) -> bool {
            auto& value = settings.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Text cannot fail, so a TextNumber key takes text that is no number as well.
                value = text;
                return true;
            } else if constexpr (std::is_same_v<T, bool>) {
                auto b = ToBoolean(text);
                if (b) value = *b;
                return b.has_value();
            } else if constexpr (std::is_same_v<T, float>) {
                auto f = ParseRegionalSingle(text);
                if (f) value = *f;
                return f.has_value();
            } else {
                auto i = ToInteger<T>(text);
                if (i) value = *i;
                return i.has_value();
            }
        },
        key.member);
}

void LoadPreferences() {
    CorrelationMatrixFile() = "correlations.txt";
    Settings& settings = Prefs();
    const std::vector<SettingKey>& keys = SettingKeys();
    // Walks by iterator because the twin test looks only at the keys before this one. If the first
    // key read 7 and the twin is missing from the file, the twin's fallback is "7" and the
    // variable stays 7; its table default would overwrite it. A twin that is in the file wins,
    // being read later.
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        // The second key of a shared variable falls back on what the first one read.
        const bool twin = std::any_of(keys.begin(), key, [&](const SettingKey& k) { return k.member == key->member; });
        const std::string fallback = twin ? StoredText(settings, *key) : DefaultText(*key);
        const std::string text = ReadPreference(key->name, fallback, key->section);
        // An unreadable value gives its key the default; the other keys still load.
        if (!AssignFromText(settings, *key, text)) AssignFromText(settings, *key, fallback);
    }
}

void SavePreferences() {
    const Settings& settings = Prefs();
    std::vector<PreferenceValue> values;
    values.reserve(SettingKeys().size());
    for (const SettingKey& key : SettingKeys()) {
        // Only the text written is replaced; the variable keeps its value for the rest of this
        // run.
        const bool firstRun = std::string_view(key.name) == "FirstRun";
        values.push_back({key.name, firstRun ? std::string("False") : StoredText(settings, key), key.section});
    }
    // One read and one rewrite of the file for all keys, not one per key.
    WritePreferences(values);
}

bool ResetPreferences(bool skipQuestion) {
    if (!skipQuestion) {
        // Nobody at the screen never throws the settings away: No is the default button.
        const std::string question =
            "Are you sure you wish to return all settings to their default values?\r\nThis option cannot be undone!";
        if (MsgBox(question, MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2, AppTitle()) !=
            MsgAnswer::Yes)
            return false;
    }
    std::error_code ec;
    // The file has to be gone before the load, which would otherwise read the old values back.
    // remove also gives false when there was no file, and the variables are then left alone too.
    if (!std::filesystem::remove(SettingsFile(), ec)) return false;
    LoadPreferences();
    return true;
}

namespace {

// The list's one copy in memory: the settings variables g1 to g4, which every save writes.
std::string* RecentSlot(int i) {
    // i must be 0 to 3; it is not checked. The array is local, but its pointers lead into Prefs()
    // and outlive the call.
    Settings& s = Prefs();
    std::string* slots[] = {&s.g1, &s.g2, &s.g3, &s.g4};
    return slots[i];
}

void SetRecentSlot(int i, const std::string& name) {
    *RecentSlot(i) = name;
    // Keys count from 1, slots from 0: slot 0 is "g1". Each call rewrites the file.
    WritePreference("g" + std::to_string(i + 1), name, SectionGeneral);
}

}  // namespace

std::vector<std::string> RecentDatabases() {
    // Read from the file, where the list lives, and kept in the variables, so that a later
    // SavePreferences writes back what was read, never an older list.
    std::vector<std::string> names;
    // Gives four names whatever the file holds, empty ones for missing keys; AddRecentDatabase
    // indexes the result on that footing.
    for (int i = 0; i < 4; ++i) {
        names.push_back(ReadPreference("g" + std::to_string(i + 1), "", SectionGeneral));
        *RecentSlot(i) = names.back();
    }
    return names;
}

void AddRecentDatabase(const std::string& name) {
    std::vector<std::string> names = RecentDatabases();
    // A name already listed keeps its place; opening it again does not make it the newest.
    for (const std::string& n : names)
        if (n == name) return;
    for (int i = 0; i < 4; ++i) {
        if (names[i].empty()) {
            SetRecentSlot(i, name);
            return;
        }
    }
    // The list is full: the oldest name drops out and the rest move down, so A, B, C, D with E
    // added becomes B, C, D, E. The names come from the local copy, so overwriting a slot loses
    // nothing still to be moved.
    for (int i = 0; i < 3; ++i) SetRecentSlot(i, names[i + 1]);
    SetRecentSlot(3, name);
}

}  // namespace trov::app
