#pragma once
// Registration of the program's file types with the desktop: a MIME type per extension and
// the program's desktop entry, both in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share).

#include <filesystem>
#include <optional>
#include <string>

namespace trov::app {

// On the first run only: applies the options dialog's settings, marks the first run done
// and registers ".par", ".pat" and ".ptrovarchive".
void RegisterFileTypes();

// Registers one extension (".par") with its description ("TROV Pattern Database") as a MIME
// type opened by the program. Failures are ignored.
void RegisterFileAssociation(const std::string& extension, const std::string& description,
                             const std::string& programPath);

// The user's data folder, and the MIME type name that an extension is registered under.
std::filesystem::path UserDataFolder();
std::string MimeTypeFor(const std::string& extension);

// The running program's path as the desktop entry starts it.
std::string ProgramPath();

// A setting text read as a Boolean: "True"/"False" in any case, or a number (0 is False).
// Nothing for other text.
std::optional<bool> TextToBoolean(const std::string& text);

}  // namespace trov::app
