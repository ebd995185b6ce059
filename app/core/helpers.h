#pragma once
// Small program-wide helpers: path splitting, item labels, the X-ray anode table, a wait
// that keeps the windows alive, opening a document, label shortening, the screen's dpi and
// the tests on file names of runs and pattern files.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// The part after the last "/" or "\"; the whole text when there is none.
std::string GetFileNamePart(std::string_view path);
// The part up to and including the last "/" or "\"; empty when there is none.
std::string GetFolderPart(std::string_view path);

// "_" become blanks, the first letter is put in upper case, blanks around are trimmed.
std::string ItemNameToLabel(std::string_view name);

// The anode list of the pattern editor and the options dialogs, indices 0 to 6.
constexpr int kAnodeCount = 7;
const char* AnodeName(int index);
// The list entry's wavelength in angstrom; -1 for "Custom...", 0 outside 0 to 6.
float AnodeWavelength(int index);
// 0 to 5 for an exact table wavelength (no tolerance), else 6 ("Custom...").
int AnodeIndex(float wavelength);

double MaxValue(double a, double b);
double MinValue(double a, double b);

// What a long loop calls to keep the windows alive; the GUI installs its event processing
// (without one a yield costs nothing, so loops that yield per item stay fast).
void SetEventPump(std::function<void()> pump);
void YieldToEvents();

// Waits the given seconds by the monotonic clock, yielding to the windows meanwhile.
void WaitSeconds(float seconds);

// Opens a document (file path or address) in the desktop's program for it; failures pass
// unnoticed. The GUI installs its own opener, which tells the user when no program could show
// the document (NoViewerMessage); the default starts "xdg-open" (no shell).
void SetDocumentOpener(std::function<void(const std::string&)> opener);
void OpenDocument(const std::string& document);
// What the user is told when no program was found to show a document: that, and where it is.
std::string NoViewerMessage(const std::string& document);

// Cuts the leading characters that all labels share, then removes every blank inside each.
// Nothing changes (and the result is empty) when one label is empty.
std::vector<std::string> StripCommonPrefix(std::vector<std::string>& labels);

// Horizontal logical pixels per inch of the screen; the GUI sets it (96 until then).
int GetScreenDpi();
void SetScreenDpi(int dpi);

// Whether the file name (folder dropped, any case) is one of the output and intermediate
// files of a run, its matrix "correlations.txt" among them: what a folder's readers leave out.
bool IsRunOutputFile(std::string_view name);
// The same for the name of a file found in a folder, taken whole: a backslash in it is part of
// the name ("old\labels.dat", as unzipping an archive made on Windows leaves it), not a folder.
bool IsRunOutputFileName(std::string_view fileName);
// Whether the lower-cased name matches a pattern file mask ("*.txt", "*.raw", "*.0*" ...).
bool PatternFileMasks(std::string_view name);
// Matching as the masks do: "*" any run, "?" any one character; exact otherwise.
bool LikeMatch(std::string_view text, std::string_view mask);

// The local date as two-digit month, two-digit day and four-digit year joined by "-"
// ("12-31-2009"), whatever the regional date settings: the date in the names of run files.
std::string MonthDayYearText(std::time_t when);

// The text with its letters A to Z made lower case; other bytes as they are.
std::string Lower(std::string_view text);

// The text before the first NUL; empty when there is none.
std::string TrimAtNull(std::string_view text);

}  // namespace trov::app
