#pragma once
// The shared file dialogs of the main program: naming a new pattern database and choosing
// pattern files or CIF files. They ask through the prompter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

constexpr const char* kArchiveFilter = "Archive Files (*.par)|*.par";
constexpr const char* kCifFilter = "Crystallographic Information Files (*.cif)|*.cif;";
// "All Pattern Files", the one the dialog opens on, offers every kind the readers take.
constexpr const char* kPatternFilter =
    "All Files (*.*)|*.*|All Pattern Files (*.txt;*.pat;*.cif;*.csv;*.raw;*.mdi;*.dpt,*.xye;*.xy;*.xrdml)|"
    "*.txt;*.pat;*.cif;*.csv;*.raw;*.mdi;*.dpt;*.xye;*.xy;*.xrdml|Text Files (*.txt,*.prn)|*.txt;*.prn|"
    "Pattern Files (*.pat)|*.pat|CIF Files (*.cif)|*.cif|CSV Files (*.csv, *.dpt)|*.csv;*.dpt|"
    "Diffractometer RAW Files (*.raw)|*.raw|MDI Ascii Files (*.mdi)|*.mdi|xye Ascii Files (*.xye)|*.xye";

// The save dialog for a new database: the chosen path, nothing after Cancel or a failure.
std::optional<std::string> ChooseNewArchiveFile();

// The multi-select open dialogs. The chosen files as full paths (a cancelled dialog gives
// the initial name as its one element); nothing after a failure.
std::optional<std::vector<std::string>> ChoosePatternFiles(const std::string& initialName);
std::optional<std::vector<std::string>> ChooseCifFiles(const std::string& initialName);

// A multiple selection as dialogs hand it over (the folder, then each name, separated by
// NUL characters) as full paths; a text without NUL is one full path.
std::vector<std::string> SplitFileSelection(std::string_view selection);

}  // namespace trov::app
