/*
 * Makes the desktop open the program's files by writing a MIME description per extension and one
 * desktop entry common to them all, then running the desktop's own database tools.
 * RegisterFileTypes is the first-run entry point and calls RegisterFileAssociation once per
 * extension. Each of those calls rewrites the same desktop entry after reading back the types
 * already listed there, so the calls build on one another and must not run at the same time.
 * Errors end the registration quietly and do not reach the caller.
 */
#include "app/shell/file_types.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/options/current_options.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Works character by character, so the ampersand of an inserted entity is not escaped again: "a<b"
// becomes "a&lt;b". Apostrophes stay as they are, which is valid because the attributes written
// here use double quotes.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The program path as one argument of a desktop entry's Exec line.
std::string ExecArgument(const std::string& path) {
    // A path with none of these characters needs no quoting and is written unchanged.
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return path;
    std::string quoted = "\"";
    // Quoting escapes these with a backslash, and the value's own escaping doubles it.
    for (char c : path) {
        // In the written entry one backslash becomes four, and a quote, backtick or dollar sign
        // gets two backslashes before it. A blank only needs the surrounding quotes: /opt/my app
        // becomes "/opt/my app".
        if (c == '\\') quoted += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$') quoted += std::string("\\\\") + c;
        else quoted += c;
    }
    return quoted + "\"";
}

// Writes a neighbouring ".new" file and renames it over the target, so a reader finds either the
// old text or the complete new one. An error in creating the folder is not checked here, because
// opening the file then fails and returns false.
bool WriteText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushing brings out write errors such as a full disk before the old file is replaced;
        // the end of the block then closes the stream ahead of the rename.
        if (!out.flush()) return false;
    }
    fs::rename(temp, file, ec);
    return !ec;
}

// Runs a desktop database tool when it is installed; its result does not matter.
void RunTool(const char* tool, const fs::path& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.start(program, {QString::fromStdString(folder.string())});
    // The caller is blocked for at most 5 seconds until the start and 10 more until the end. A
    // tool still running after that is killed when the QProcess is destroyed.
    if (process.waitForStarted(5000)) process.waitForFinished(10000);
}

// A desktop file that does not exist yet gives an empty list, since the first read already fails.
std::vector<std::string> DesktopMimeTypes(const fs::path& desktopFile) {
    std::vector<std::string> types;
    std::ifstream in(desktopFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MimeType=", 0) != 0) continue;
        // "MimeType=" is 9 characters long; the rest is split at semicolons, so "MimeType=a;b;"
        // gives a and b, and empty pieces are dropped.
        std::stringstream list(line.substr(9));
        std::string type;
        while (std::getline(list, type, ';'))
            if (!type.empty()) types.push_back(type);
    }
    return types;
}

}  // namespace

// The two words are tried first, and only other text goes to the number parser, so "0" gives false
// and "1" true.
std::optional<bool> TextToBoolean(const std::string& text) {
    std::string t = Lower(text);
    if (t == "true") return true;
    if (t == "false") return false;
    if (auto number = ParseRegionalNumber(text)) return *number != 0;
    return std::nullopt;
}

fs::path UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset, as the XDG base directory rules ask.
    if (xdg && *xdg) return fs::path(xdg);
    return HomeFolder() / ".local" / "share";
}

// Accepts the extension with or without its dot and in any case: ".PAR" and "par" both give
// "application/x-trov-par".
std::string MimeTypeFor(const std::string& extension) {
    std::string name = Lower(extension);
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    return "application/x-trov-" + name;
}

// Only the folder comes from the running application, so the application object must exist before
// the call; the file name is fixed.
std::string ProgramPath() {
    return FromQString(QCoreApplication::applicationDirPath()) + "/trov";
}

void RegisterFileAssociation(const std::string& extension, const std::string& description,
                             const std::string& programPath) {
    try {
        const fs::path data = UserDataFolder();
        const std::string type = MimeTypeFor(extension);
        // The extension must carry its dot here: ".par" gives "*.par", while "par" would give
        // "*par" and match names that merely end in those letters.
        const std::string glob = "*" + Lower(extension);
        // Globs of shared-mime-info match without regard to case, as extensions are compared.
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"" + XmlEscape(type) + "\">\n"
            "    <comment>" + XmlEscape(description) + "</comment>\n"
            "    <glob pattern=\"" + XmlEscape(glob) + "\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n";
        // The file name takes what follows the last hyphen of the type, so
        // "application/x-trov-par" is described in trov-par.xml. Registering the same extension
        // again replaces that file.
        const fs::path mimeFile = data / "mime" / "packages" / ("trov-" + type.substr(type.rfind('-') + 1) + ".xml");
        if (WriteText(mimeFile, xml)) RunTool("update-mime-database", data / "mime");

        const fs::path desktopFile = data / "applications" / "trov.desktop";
        // The entry is rebuilt from scratch below, so the types it already lists must be read
        // before it is overwritten. After ".par" and then ".pat" the list holds both, and a
        // repeated registration adds nothing.
        std::vector<std::string> types = DesktopMimeTypes(desktopFile);
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
        std::string entry =
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=" + AppTitle() + "\n"
            "Comment=Classification of measured patterns\n"
            "Exec=" + ExecArgument(programPath) + " %f\n"
            "Terminal=false\n"
            "Categories=Science;Education;\n"
            "MimeType=";
        for (const std::string& t : types) entry += t + ";";
        entry += "\n";
        if (WriteText(desktopFile, entry)) RunTool("update-desktop-database", data / "applications");
    } catch (...) {
        // Registration is a convenience; a refused write leaves the desktop as it was.
    }
}

void RegisterFileTypes() {
    try {
        auto first = TextToBoolean(Prefs().FirstRun);
        // Text that is neither a Boolean nor a number is treated like false, so nothing is applied
        // or registered.
        if (!first || !*first) return;
        bool failed = false;
        frmOptionsInstance().ApplySettings(failed, CheckReport::ErrorLog);
        // Set only after the options were applied: an exception there leaves the flag as it was,
        // so a later call tries again. Failed registrations, in contrast, are not repeated,
        // because the flag is already cleared by then.
        Prefs().FirstRun = "False";
        const std::string program = ProgramPath();
        RegisterFileAssociation(".par", "TROV Pattern Database", program);
        RegisterFileAssociation(".pat", "TROV Pattern File", program);
        RegisterFileAssociation(".ptrovarchive", "ZenTROV Results File", program);
    } catch (...) {
    }
}

}  // namespace trov::app
