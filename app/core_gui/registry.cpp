/*
 * Looks up one value by reading the INI file from the top on each call, so an edit to the file
 * shows at the next lookup. Section headings switch inKey on and off; within the wanted key the
 * first line with the wanted name decides the result. Names and key paths go through the same
 * normalising on both sides before they are compared.
 */
#include "app/core_gui/registry.h"

#include <cctype>
#include <fstream>

#include "app/core/user_paths.h"

namespace trov::app {

namespace {

// The cast matters: toupper is undefined for negative values, which bytes above 127 can be in a
// plain char.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// CR is trimmed too, because the file is read in binary mode and a CR LF line would otherwise keep
// it.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

const char* RootName(std::uint32_t root) {
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
    }
}

// Key paths compare without regard to case and to a trailing backslash; "/" counts as "\".
std::string KeyText(std::string key) {
    for (char& c : key)
        if (c == '/') c = '\\';
    while (!key.empty() && key.back() == '\\') key.pop_back();
    // "Software/Foo\" becomes "SOFTWARE\FOO".
    return Upper(key);
}

// A quoted text with \\ and \" escapes; the rest of the line after the closing quote is ignored.
bool ReadQuoted(const std::string& s, std::size_t& pos, std::string& out) {
    // Without an opening quote pos and out stay untouched, so the caller can try the line as an
    // unquoted name.
    if (pos >= s.size() || s[pos] != '"') return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        // A backslash takes the next character as it stands, so \n yields the letter n and not a
        // line feed.
        if (s[pos] == '\\' && pos + 1 < s.size()) out += s[++pos];
        else if (s[pos] == '"') {
            ++pos;
            return true;
        } else out += s[pos];
    }
    return false;
}

}  // namespace

std::filesystem::path RegistryFile() { return UserFolder() / "registry.ini"; }

Variant GetRegValue(std::uint32_t rootKey, const std::string& keyPath, const std::string& valueName) {
    // A failed lookup yields a text, not an empty Variant, so callers can't tell it from a stored
    // empty text.
    const Variant empty = Variant::Str(BStr(""));
    const char* root = RootName(rootKey);
    if (!root) return empty;
    const std::string wanted = KeyText(std::string(root) + "\\" + keyPath);
    const std::string wantedValue = Upper(valueName);
    std::ifstream in(RegistryFile(), std::ios::binary);
    if (!in) return empty;
    bool inKey = false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // The last bracket closes the heading, so a key name may contain "]". A heading
            // without one ends the current key.
            std::size_t close = line.rfind(']');
            inKey = close != std::string::npos && KeyText(line.substr(1, close - 1)) == wanted;
            continue;
        }
        if (!inKey) continue;
        std::size_t pos = 0;
        std::string name;
        // name stays empty for @, so an empty valueName asks for the default value.
        if (line[0] == '@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, name)) {
            std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            name = Trim(line.substr(0, eq));
            pos = eq;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (Upper(name) != wantedValue) continue;
        // data is taken before ReadQuoted moves pos, as the number and plain text cases below need
        // the value from its start.
        std::string data = line.substr(pos);
        std::string text;
        // The text ends at an embedded NUL if it has one.
        if (ReadQuoted(line, pos, text)) return Variant::Str(BStr(text.substr(0, text.find('\0'))));
        if (Upper(data).rfind("DWORD:", 0) == 0) {
            try {
                std::size_t used = 0;
                unsigned long v = std::stoul(data.substr(6), &used, 16);
                // All characters after the prefix must be hex digits that stoul used up: 0000002a
                // gives 42, 2ax fails. The 32 bits are then read as signed, so ffffffff gives -1.
                if (used == data.size() - 6 && v <= 0xFFFFFFFFul)
                    return Variant::I4(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            } catch (...) {
            }
            // A malformed number ends the lookup; later lines of the same name are not tried.
            return empty;
        }
        return Variant::Str(BStr(data));  // an unquoted value is text as it stands
    }
    return empty;
}

}  // namespace trov::app
