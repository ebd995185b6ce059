#include "app/core/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "app/core/edition.h"
#include "app/core/user_paths.h"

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

// The file's lines without their line ends; nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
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

bool WriteAll(const fs::path& file, const std::vector<std::string>& lines) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

std::string GetProfileString(const fs::path& file, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
    std::string result(defaultValue);
    if (auto lines = ReadLines(file)) {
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
    std::vector<std::string> lines;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        auto read = ReadLines(file);
        if (!read) return false;
        lines = std::move(*read);
    }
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
        return WriteAll(file, lines);
    }
    std::size_t lastEntry = i;  // the header line until a line of the section follows
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        if (SectionOf(lines[j])) break;
        if (Trim(lines[j]).empty()) continue;
        auto k = KeyOf(lines[j]);
        if (k && SameName(*k, key)) {
            lines[j] = entry;
            return WriteAll(file, lines);
        }
        lastEntry = j;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
    return WriteAll(file, lines);
}

fs::path SettingsFile() { return UserFolder() / "trov.ini"; }

std::string ReadIniValue(std::string_view section, std::string_view key, std::string_view defaultValue) {
    std::string v = GetProfileString(SettingsFile(), section, key, defaultValue);
    if (v == "T") return "True";
    if (v == "F") return "False";
    return v;
}

void WriteIniValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string_view stored = value == "True" ? std::string_view("T") : value == "False" ? std::string_view("F") : value;
    WriteProfileString(SettingsFile(), section, key, stored);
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

}  // namespace trov::app
