/*
 * Gathers small services for splitting paths, naming anodes, telling run output and pattern files
 * by name, and tidying text. It also holds hooks that a caller can set to run events and open
 * documents; without an opener, OpenDocument starts xdg-open. The hooks and the screen resolution
 * share one mutex, and a hook is copied under the lock and called after its release. The tests of
 * file names against the lists work in lower case, through Lower.
 */
#include "app/core/helpers.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <thread>

extern char** environ;

namespace trov::app {

namespace {

struct Anode {
    const char* name;
    float wavelength;
};

// The "Custom..." entry must stay last, at index 6: AnodeIndex searches the first six and gives 6
// for anything else.
constexpr std::array<Anode, kAnodeCount> kAnodes = {{
    {"Cu Ka1", 1.54056f},
    {"Cu Ka(ave) ", 1.54184f},
    {"Cr Ka1", 2.2897f},
    {"Fe Ka1", 1.93604f},
    {"Co Ka1", 1.78897f},
    {"Mo Ka1", 0.7093f},
    {"Custom...", -1.0f},
}};

// Names must be in lower case, since they are compared with a lowered name. The array size must
// follow the list: too small does not compile, and too large leaves empty entries that an empty
// name would match.
constexpr std::array<std::string_view, 80> kRunOutputFiles = {
    "targets.txt", "amorphous.dat", "cut_points.dat", "dendrogram.dat", "knownphasedb.par", "membership.dat",
    "mst.dat", "pseudo_pie.dat", "pca.dat", "scree.dat", "silhouettes.dat", "mmds.dat", "correlations_offsets.txt",
    "errorlog.txt", "trovlog.txt", "report_temp1.tmp", "report_temp2.tmp", "brief_report.tmp", "long_report.tmp",
    "report_temp4.tmp", "mmds_coloured.dat", "pca_coloured.dat", "distances.txt", "silhouettes_coloured.dat",
    "6dplot.dat", "fuzzy.dat", " report.rtf", "update.dat", "pie.dat", "pie_index.dat", "pie_wells.dat",
    "dendrogram_original.dat", "dendrogram_modified.dat", "dendrogram_index.dat", "indexes.dat",
    "dendrogram_clean.dat", "dendrogram_wells.dat", "dendrogram_na.dat", "mmds_na.dat", "pca_na.dat",
    "tree_mod.dat", "colours.tmp", "generate_matrix.dat", "labels.dat", "labels_old.dat",
    "quantitativeresults.dat", "dendrogram_index_old.dat", "extra_info.dat", "fuzzy_input.dat", "qtrov.dat",
    "data_sources.dat", "selectedsamples.dat", "new_data.dat", "davuvodudizuz.dat", "dummyfile.dat",
    "search_tmp.fgd", "search.fgd", "search_tmp.cor", "search.cor", "search_new.cor", "search.cqs",
    "clusters.dat", "selected.dat", "search_original.cor", "debug.dat", "search_all.cor", "search_new.fgd",
    "search_selected.cor", "path.dat", "cluster_output.dat", "biplot.dat", "biplot_coloured.dat",
    "data_sets.dat", "processed.dat", "results.ptrov", "clustering.dat", "processed_in.dat",
    "processed_out.dat",
    // The rows' and the columns' names as the table gives them, kept beside the data matrix.
    "labels_as_given.dat", "column_names_as_given.dat",
};

// The texts a run writes beside the files above that a pattern reader would take.
constexpr std::array<std::string_view, 3> kRunTextFiles = {"correlations.txt", "covariance.txt",
                                                           "pre_processing_log.txt"};

// These are matched against the lowered name, so they are in lower case too. A mask such as "*.1*"
// takes any name with ".1" in it, "scan.1.bak" included.
constexpr std::array<std::string_view, 26> kPatternMasks = {
    "*.txt", "*.pat", "*.mdi", "*.raw", "*.cif", "*.spc", "*.dpt", "*.csv", "*.prn",
    "*.uxd", "*.0",   "*.1",   "*.jpg", "*.xy",  "*.xrdml", "*.xye", "*.0*", "*.1*",
    "*.2*", "*.3*",   "*.4*",  "*.5*",  "*.6*",  "*.7*",  "*.8*",   "*.9*",
};

std::mutex gHookMutex;
std::function<void()> gEventPump;
std::function<void(const std::string&)> gDocumentOpener;
int gScreenDpi = 96;

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

void StartXdgOpen(const std::string& document) {
    char program[] = "xdg-open";
    std::string arg = document;
    // The document goes in as one argument without a shell, so blanks and quotes in its path need
    // no escaping.
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return;
    // Reap the opener so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

std::string GetFileNamePart(std::string_view path) {
    std::size_t p = LastSeparator(path);
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

// Keeps the separator, so this part and GetFileNamePart joined give the path again.
std::string GetFolderPart(std::string_view path) {
    std::size_t p = LastSeparator(path);
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

// Makes underscores blanks, raises the first ASCII letter and trims: "_2theta" becomes " 2theta",
// then " 2Theta", then "2Theta".
std::string ItemNameToLabel(std::string_view name) {
    std::string label(name);
    std::replace(label.begin(), label.end(), '_', ' ');
    for (char& c : label) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            break;
        }
        if (c >= 'A' && c <= 'Z') break;
    }
    std::size_t first = label.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::size_t last = label.find_last_not_of(' ');
    return label.substr(first, last - first + 1);
}

const char* AnodeName(int index) {
    return (index >= 0 && index < kAnodeCount) ? kAnodes[static_cast<std::size_t>(index)].name : "";
}

float AnodeWavelength(int index) {
    return (index >= 0 && index < kAnodeCount) ? kAnodes[static_cast<std::size_t>(index)].wavelength : 0.0f;
}

int AnodeIndex(float wavelength) {
    // The match is exact: 1.54056f from the table gives 0, while 1.5406f gives 6.
    for (int i = 0; i < 6; ++i)
        if (kAnodes[static_cast<std::size_t>(i)].wavelength == wavelength) return i;
    return 6;
}

// With a NaN in either place the comparison is false and b comes back.
double MaxValue(double a, double b) { return a > b ? a : b; }
double MinValue(double a, double b) { return a < b ? a : b; }

void SetEventPump(std::function<void()> pump) {
    std::lock_guard lock(gHookMutex);
    gEventPump = std::move(pump);
}

void YieldToEvents() {
    std::function<void()> pump;
    {
        std::lock_guard lock(gHookMutex);
        // Calling a copy outside the lock lets the pump use the setters here; under the lock that
        // would deadlock, as std::mutex is not recursive.
        pump = gEventPump;
    }
    if (pump) pump();
}

void WaitSeconds(float seconds) {
    using Clock = std::chrono::steady_clock;
    // Written this way round, the test also turns away NaN.
    if (!(seconds > 0.0f)) return;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // The pause between yields keeps a wait from spinning a core.
    constexpr auto pause = std::chrono::milliseconds(5);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        YieldToEvents();
        // The last pause is cut to what is left, so a wait of 7 ms sleeps about 5 and then 2.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, end - now));
    }
}

void SetDocumentOpener(std::function<void(const std::string&)> opener) {
    std::lock_guard lock(gHookMutex);
    gDocumentOpener = std::move(opener);
}

void OpenDocument(const std::string& document) {
    std::function<void(const std::string&)> opener;
    {
        std::lock_guard lock(gHookMutex);
        opener = gDocumentOpener;
    }
    try {
        if (opener) opener(document);
        else StartXdgOpen(document);
    } catch (...) {
        // The shell's answer was never looked at; a failing open passes unnoticed.
    }
}

std::string NoViewerMessage(const std::string& document) {
    return "Sorry, no program was found to show " + GetFileNamePart(document) + ".\r\nThe file is at: " + document;
}

// Changes the labels in place and returns a copy of them: "Run A1" and "Run A2" first differ at
// position 5 and become "1" and "2". With an empty label in the list nothing is changed and the
// result is empty.
std::vector<std::string> StripCommonPrefix(std::vector<std::string>& labels) {
    if (labels.empty()) return {};
    std::size_t m = 1000;
    for (const std::string& l : labels) m = std::min(m, l.size());
    if (m == 0) return {};
    std::size_t k = 0;  // 0-based position of the first difference; m when they all agree
    while (k < m) {
        const char c = labels.front()[k];
        bool same = std::all_of(labels.begin(), labels.end(), [&](const std::string& l) { return l[k] == c; });
        if (!same) break;
        ++k;
    }
    for (std::string& l : labels) {
        // When the shortest label opens all the others, nothing is cut, since that would leave it
        // empty: "AB" and "ABC" stay.
        if (k < m) l.erase(0, k);
        l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
    }
    return labels;
}

int GetScreenDpi() {
    std::lock_guard lock(gHookMutex);
    return gScreenDpi;
}

void SetScreenDpi(int dpi) {
    std::lock_guard lock(gHookMutex);
    gScreenDpi = dpi;
}

bool IsRunOutputFile(std::string_view name) {
    const std::string file = Lower(GetFileNamePart(name));
    // The run's matrix and the cluster programs' own texts are a run's files too, never patterns of
    // a later run of the folder they lie in; they stay out of the list above, whose files an
    // earlier run's clearing removes.
    return IsRunOutputFileName(file) ||
           std::find(kRunTextFiles.begin(), kRunTextFiles.end(), file) != kRunTextFiles.end();
}

// Takes a bare name: one with a folder before it matches no entry.
bool IsRunOutputFileName(std::string_view fileName) {
    const std::string n = Lower(fileName);
    return std::find(kRunOutputFiles.begin(), kRunOutputFiles.end(), n) != kRunOutputFiles.end();
}

bool LikeMatch(std::string_view text, std::string_view mask) {
    // Iterative wildcard match with backtracking to the last "*".
    std::size_t t = 0, m = 0, starM = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == text[t])) {
            ++t;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            // The star first stands for nothing; its place is kept so that it can take more later.
            starM = m++;
            starT = t;
        } else if (starM != std::string_view::npos) {
            // After a mismatch the star takes one more character: "a.cif" against "*.cif" fails at
            // "a", then matches from "." on.
            m = starM + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool PatternFileMasks(std::string_view name) {
    const std::string n = Lower(name);
    return std::any_of(kPatternMasks.begin(), kPatternMasks.end(), [&](std::string_view m) { return LikeMatch(n, m); });
}

std::string MonthDayYearText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // Ten characters and the null fit for a four-digit year.
    char text[16];
    std::strftime(text, sizeof text, "%m-%d-%Y", &local);
    return text;
}

// Only ASCII letters change, so the bytes of other UTF-8 characters pass through and the locale
// plays no part.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A text without a null gives an empty string, not the whole text.
std::string TrimAtNull(std::string_view text) {
    std::size_t p = text.find('\0');
    return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

}  // namespace trov::app
