#include "app/core/settings_store.h"

#include "platform/text_lines.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "app/core/edition.h"
#include "app/core/user_paths.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line.
std::optional<std::string_view> KeyOf(std::string_view line) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line) {
    std::string_view v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The lines a write starts from: none for a missing file, nothing when it cannot be read.
std::optional<std::vector<std::string>> LinesToRewrite(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::vector<std::string>();
    return ReadTextLines(file);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Sets one value in the file's lines: the one rule of every write.
void SetProfileLine(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::size_t i = 0;
    while (i < lines.size()) {
        auto name = SectionOf(lines[i]);
        if (name && SameName(*name, section)) break;
        ++i;
    }
    if (i == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
        return;
    }
    std::size_t lastEntry = i;  // the header line until a line of the section follows
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (SectionOf(lines[j])) break;
        if (Trim(lines[j]).empty()) continue;
        auto k = KeyOf(lines[j]);
        if (k && SameName(*k, key)) {
            lines[j] = entry;
            return;
        }
        lastEntry = j;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
}

std::string_view IniStoredText(std::string_view value) {
    return value == "True" ? std::string_view("T") : value == "False" ? std::string_view("F") : value;
}

// Written beside the file and renamed over it when complete: a write that fails part-way
// (a full disk, a file-size limit) leaves the old file whole.
bool WriteAll(const fs::path& file, const std::vector<std::string>& lines) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // A file the user may not write stays as it is, as an in-place write would have left it.
    if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) return false;
    ReplacementFile out(file, 0600);
    if (out.Open() != 0) return false;
    const std::string text = JoinLines(lines);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return false;
    return out.Commit() == 0;
}

}  // namespace

std::string GetProfileString(const fs::path& file, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
    std::string result(defaultValue);
    if (auto lines = ReadTextLines(file)) {
        bool inSection = false;
        for (const std::string& line : *lines) {
            if (auto name = SectionOf(line)) {
                // Only the first section of a name counts, as with the platform's reader.
                if (inSection) break;
                inSection = SameName(*name, section);
                continue;
            }
            if (!inSection) continue;
            auto k = KeyOf(line);
            if (k && SameName(*k, key)) {
                result = std::string(ValueOf(line));
                break;
            }
        }
    }
    if (result.size() > kIniValueMax) result.resize(kIniValueMax);
    return result;
}

bool WriteProfileString(const fs::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
    auto lines = LinesToRewrite(file);
    if (!lines) return false;
    SetProfileLine(*lines, section, key, value);
    return WriteAll(file, *lines);
}

bool WriteProfileStrings(const fs::path& file, const std::vector<ProfileEntry>& entries) {
    auto lines = LinesToRewrite(file);
    if (!lines) return false;
    for (const ProfileEntry& e : entries) {
        SetProfileLine(*lines, e.section, e.key, e.value);
        // A value holding a line end reads back as several lines; the next key must see them
        // as a write of its own would.
        if (e.value.find('\n') != std::string::npos) *lines = SplitTextLines(JoinLines(*lines));
    }
    return WriteAll(file, *lines);
}

fs::path SettingsFile() { return UserFolder() / "trov.ini"; }

std::string ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue) {
    std::string v = GetProfileString(SettingsFile(), section, key, defaultValue);
    if (v == "T") return "True";
    if (v == "F") return "False";
    return v;
}

void WriteIniValue(std::string_view section, std::string_view key, std::string_view value) {
    WriteProfileString(SettingsFile(), section, key, IniStoredText(value));
}

const char* SectionName(int section) {
    switch (section) {
    case SectionGeneral: return "General";
    case SectionAdvanced: return "Advanced";
    case SectionDatabase: return "Database";
    case SectionMulti: return "Multi";
    default: return "";
    }
}

bool SectionIsWritten(int section) {
    const std::string& title = AppTitle();
    switch (section) {
    case SectionGeneral: return true;
    case SectionAdvanced: return title != "TROV-1D";
    case SectionDatabase: return title == "macroTROV" || title == "dTROV";
    case SectionMulti: return true;
    default: return false;
    }
}

std::string ReadPreference(std::string_view key, std::string_view defaultValue, int section) {
    if (section < SectionGeneral || section > SectionMulti) return {};
    return ReadIniValue(SectionName(section), key, defaultValue);
}

void WritePreference(std::string_view key, std::string_view value, int section) {
    if (!SectionIsWritten(section)) return;
    WriteIniValue(SectionName(section), key, value);
}

void WritePreferences(const std::vector<PreferenceValue>& values) {
    std::vector<ProfileEntry> entries;
    entries.reserve(values.size());
    for (const PreferenceValue& v : values)
        if (SectionIsWritten(v.section))
            entries.push_back({SectionName(v.section), v.key, std::string(IniStoredText(v.value))});
    // Like the single writes: when no section may be written, not even an empty file appears.
    if (!entries.empty()) WriteProfileStrings(SettingsFile(), entries);
}

}  // namespace trov::app
