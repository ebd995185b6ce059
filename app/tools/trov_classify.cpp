// trov_classify: the program's main job without windows, until the run driver exists. It reads
// every pattern file of a folder into a new pattern database, processes each pattern for
// matching, compares every pattern with every other one into "correlations.txt", and has the
// pattern cluster program classify them in the same output folder.
//
// Usage: trov_classify [--output FOLDER] [--trovclus PROGRAM] [DATA FOLDER]
//        trov_classify --fragments FILE [--output FOLDER]   (classify_fragments.h)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/temp_folder.h"
#include "app/tools/classify_fragments.h"
#include "pattern/archive_exports.h"
#include "pattern/processing_exports.h"
#include "pattern/profile_exports.h"
#include "pattern/similarity_exports.h"
#include "platform/classic_format.h"
#include "platform/text_lines.h"
#include "platform/text_number.h"

extern char** environ;

namespace fs = std::filesystem;
using trov::Variant;
using trov::app::Pattern;

namespace {

// The engine counts clusters only for more than two patterns.
constexpr std::size_t kFewestForClustering = 3;
// Runs pass this threshold to the peak search.
constexpr float kPeakThreshold = 0.2f;

struct Options {
    fs::path data;
    fs::path output;
    fs::path trovclus;
};

struct ReadPattern {
    std::string name;
    std::int32_t points = 0;
    std::int32_t processedPoints = 0;
    std::int32_t peaks = 0;
    float start = 0.0f;
    float end = 0.0f;
};

void Usage() {
    std::fprintf(stderr,
                 "Usage: trov_classify [--output FOLDER] [--trovclus PROGRAM] [DATA FOLDER]\n"
                 "Reads every pattern file of DATA FOLDER into a new pattern database, processes and\n"
                 "compares every pattern with every other one and clusters them with trovclus.\n");
}

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options o;
    o.data = TROV_DEFAULT_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--output" || a == "--trovclus") && i + 1 < argc) {
            (a == "--output" ? o.output : o.trovclus) = argv[++i];
        } else if (a == "-h" || a == "--help" || a.starts_with("-")) {
            return std::nullopt;
        } else {
            o.data = a;
        }
    }
    return o;
}

// The pattern cluster program: the one asked for, else the one beside this program (as it is
// installed), else the one of this build.
fs::path FindTrovclus(const fs::path& asked) {
    if (!asked.empty()) return asked;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(self.parent_path() / "trovclus", ec)) return self.parent_path() / "trovclus";
    return TROV_TROVCLUS_PROGRAM;
}

std::int32_t ArrayCount(const Variant& v) {
    const Variant& d = v.deref();
    return d.isArray() && d.array() ? d.array()->count() : 0;
}

// Scales the array held in the item to a largest value of 1 and stores it back.
void NormaliseItem(Pattern& p, const char* item) {
    Variant v = p.item(item);
    if (ArrayCount(v) == 0) return;
    Array_Normalise(&v, 1.0f);
    p.item(item, v);
}

// The steps a run takes before matching: a normalised profile resampled to 50 points per x
// unit, the background removed, wavelet smoothing and a peak search, each step recorded. The
// pattern comes fresh from its file, so there is no earlier processing to clear.
void Process(Pattern& p) {
    const trov::app::Settings& s = trov::app::Prefs();
    NormaliseItem(p, "Profile");
    if (p.exists("maxIntensity")) p.item("ScaledFactor", p.item("maxIntensity"));
    Interpolate_Pattern(p.mHandle());

    // Bit 0: keep the background-subtracted profile; bit 1: work on the processed profile.
    const float jump = s.BGJumpTolerance > 0.0f ? s.BGJumpTolerance : 0.01f;
    Background_Model(p.mHandle(), 3, s.BGwindowSize, jump, s.BGRetryWindowSize, s.BGMaxRetries, s.BGRetryFactor,
                     s.BGInterpFactor, s.BGDegreesPerSeg, s.BGOverlapDegrees);
    const bool subtracted = ArrayCount(p.item("Background Profile")) > 0;
    if (subtracted) {
        p.ProcessedProfile(p.item("Background Profile"));
        p.RemoveItem("Background Profile");
        NormaliseItem(p, "Processed Profile");
    }
    p.item("Background Subtracted", Variant::Str(subtracted ? "True" : "False"));

    SureSmooth_Pattern(p.mHandle(), s.ZTsmoothingFactor);
    p.item("Smoothed", Variant::Str("True"));
    PeakSearch_Pattern(p.mHandle(), kPeakThreshold, 1);
    p.item("Peak Searched", Variant::Str("True"));
    NormaliseItem(p, "Processed Profile");
}

// Every regular file of the folder in name order.
std::vector<fs::path> FilesOf(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads, processes and stores every file that a reader takes; the others are listed as skipped.
std::vector<ReadPattern> BuildDatabase(const fs::path& data, const fs::path& database) {
    std::vector<ReadPattern> read;
    ArchiveHandle archive = Archive_New();
    if (Archive_NewFile(archive, database.c_str()) != 0) {
        std::fprintf(stderr, "trov_classify: cannot create the pattern database %s\n", database.c_str());
        Archive_Destroy(&archive);
        return read;
    }
    for (const fs::path& file : FilesOf(data)) {
        Pattern p;
        const std::int32_t status = p.LoadFromFile(file.string(), "");
        const std::int32_t points = ArrayCount(p.profile());
        if (status != 0 || points < 5 || !(p.EndAngle() > p.StartAngle())) {
            std::printf("  skipped %-24s (%s)\n", file.filename().c_str(),
                        status != 0 ? ("reader status " + std::to_string(status)).c_str() : "no usable profile");
            continue;
        }
        ReadPattern r;
        r.name = file.filename().string();
        r.points = points;
        r.start = p.StartAngle();
        r.end = p.EndAngle();
        Process(p);
        r.processedPoints = ArrayCount(p.ProcessedProfile());
        r.peaks = ArrayCount(p.peaks());
        if (Archive_AddPattern(archive, p.mHandle(), r.name.c_str()) != 0) {
            std::printf("  skipped %-24s (cannot add it to the database)\n", r.name.c_str());
            continue;
        }
        read.push_back(r);
    }
    Archive_Flush(archive);
    Archive_Close(archive);
    Archive_Destroy(&archive);
    return read;
}

// The 14-line control file of the pattern cluster program, with the values a first run of an
// automatic run writes.
bool WriteControlFile(const fs::path& output) {
    const trov::app::Settings& s = trov::app::Prefs();
    const int method = s.ClusterType < -1 || s.ClusterType > 7 ? 6 : s.ClusterType;
    std::ostringstream text;
    auto line = [&text](const auto& value) { text << value << "\r\n"; };
    line(output.string());
    line(method);
    line(s.ClusterVerbose ? 1 : 0);
    line(s.ClusterDebug ? 1 : 0);
    line("0.0");  // cut level: an output
    line(0);      // not a re-run
    line(0);      // number of clusters: an output
    line(1);      // the later stages too
    line(1);
    line(0);      // view indicator: an output
    line(trov::ClassicFormat("%g", static_cast<double>(s.ZTsilCutoffLow)));
    line(trov::ClassicFormat("%g", static_cast<double>(s.ZTsilCutoffHigh)));
    line(s.ZTuseProcrustes == 0 ? 1 : 0);
    line(s.ZTuseProcrustesScaling == 0 ? 1 : 0);
    const fs::path control = output / "clustering.dat";
    std::error_code ec;
    fs::remove(control, ec);
    std::FILE* f = std::fopen(control.c_str(), "wb");
    if (!f) return false;
    const std::string t = text.str();
    const bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
    return std::fclose(f) == 0 && ok;
}

// Starts the program in the output folder (argument vector, no shell) and waits for it. The
// run has finished when the program has removed the control file.
bool RunTrovclus(const fs::path& program, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, output.c_str());
    std::string name = program.string(), folder = output.string();
    char* argv[] = {name.data(), folder.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        std::fprintf(stderr, "trov_classify: cannot start %s: %s\n", name.c_str(), std::strerror(started));
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    if (fs::exists(output / "clustering.dat", ec)) {
        std::fprintf(stderr, "trov_classify: %s ended without finishing the run (status %d)\n", name.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    return true;
}

std::vector<std::vector<float>> ReadMatrix(const fs::path& file) {
    std::vector<std::vector<float>> rows;
    const auto lines = trov::ReadTextLines(file);
    if (!lines) return rows;
    for (const std::string& l : *lines) {
        std::istringstream in(l);
        std::vector<float> row;
        for (std::string cell; in >> cell;) row.push_back(static_cast<float>(trov::ParseLeadingNumber(cell)));
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

void PrintPatterns(const std::vector<ReadPattern>& read) {
    std::printf("\nPatterns read (%zu):\n", read.size());
    std::printf("  %3s  %-24s %8s %10s %10s %10s %6s\n", "#", "name", "points", "x from", "x to", "processed", "peaks");
    for (std::size_t i = 0; i < read.size(); ++i) {
        const ReadPattern& r = read[i];
        std::printf("  %3zu  %-24s %8d %10.3f %10.3f %10d %6d\n", i + 1, r.name.c_str(), r.points, r.start, r.end,
                    r.processedPoints, r.peaks);
    }
}

void PrintMatrix(const std::vector<std::vector<float>>& m) {
    std::printf("\nCorrelation matrix (correlations.txt):\n     ");
    for (std::size_t j = 0; j < m.size(); ++j) std::printf(" %7zu", j + 1);
    std::printf("\n");
    for (std::size_t i = 0; i < m.size(); ++i) {
        std::printf("  %3zu", i + 1);
        for (float v : m[i]) std::printf(" %7.4f", v);
        std::printf("\n");
    }
}

// Cut level, number of clusters and view from "cluster_output.dat"; false when it is missing.
bool PrintClusters(const fs::path& output, const std::vector<ReadPattern>& read) {
    const auto lines = trov::ReadTextLines(output / "cluster_output.dat");
    if (!lines || lines->size() < 2) {
        std::printf("\nNo cluster_output.dat was written.\n");
        return false;
    }
    const double cut = trov::ParseLeadingNumber((*lines)[0]);
    const long clusters = std::lround(trov::ParseLeadingNumber((*lines)[1]));
    std::printf("\nClusters (cluster_output.dat): %ld at cut level %.5f", clusters, cut);
    if (lines->size() > 2) std::printf(", recommended view %ld", std::lround(trov::ParseLeadingNumber((*lines)[2])));
    std::printf("\n");
    if (clusters == -999) std::printf("  The cluster program could not read its input.\n");
    if (clusters < 1) {
        // Say why from the engine's own error log rather than leave a bare 0.
        const auto errors = trov::ReadTextLines(output / "errorlog.txt");
        std::printf("  No clusters were found; the engine's error log (errorlog.txt) says:\n");
        for (const std::string& l : errors.value_or(std::vector<std::string>{}))
            if (l.find("ERROR") != std::string::npos || l.find("Error in") != std::string::npos)
                std::printf("   %s\n", l.c_str());
    }
    const auto members = trov::ReadTextLines(output / "membership.dat");
    if (members) {
        std::printf("Membership (membership.dat):\n");
        for (const std::string& l : *members) {
            std::istringstream in(l);
            long index = 0, cluster = 0;
            if (!(in >> index >> cluster)) continue;
            const bool known = index >= 1 && static_cast<std::size_t>(index) <= read.size();
            std::printf("  %3ld  %-24s cluster %ld\n", index, known ? read[index - 1].name.c_str() : "?", cluster);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = trov::app::RunFragmentsOption(argc, argv)) return *status;
    const auto options = ParseArguments(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(options->data, ec)) {
        std::fprintf(stderr, "trov_classify: no data folder %s\n", options->data.c_str());
        return 1;
    }
    fs::path output = options->output;
    if (output.empty()) {
        output = trov::app::MakePrivateFolder("trov_classify_");
    } else {
        // Results of an earlier run (such as an edited "update.dat") would steer the engine.
        if (fs::exists(output, ec) && !fs::is_empty(output, ec)) {
            std::fprintf(stderr, "trov_classify: the output folder %s is not empty\n", output.c_str());
            return 1;
        }
        fs::create_directories(output, ec);
        output = fs::absolute(output, ec);
    }
    if (output.empty() || !fs::is_directory(output, ec)) {
        std::fprintf(stderr, "trov_classify: cannot make the output folder\n");
        return 1;
    }
    trov::app::LoadPreferences();

    std::printf("Data folder:   %s\nOutput folder: %s\n\nReading pattern files:\n", options->data.c_str(),
                output.c_str());
    const fs::path database = output / "patterns.par";
    const std::vector<ReadPattern> read = BuildDatabase(options->data, database);
    PrintPatterns(read);
    std::printf("Pattern database: %s\n", database.c_str());
    if (read.size() < 2) {
        std::fprintf(stderr, "trov_classify: fewer than two patterns were read; nothing to compare\n");
        return 1;
    }

    const fs::path correlations = output / "correlations.txt";
    ArchiveHandle archive = Archive_New();
    std::int32_t matched = Archive_Open(archive, database.c_str(), 0);
    if (matched == 0) {
        float pearson = 0.0f;
        // Spearman's rank correlation alone, over each pair's common x range, no shift search.
        matched = matchAllFullProf(archive, 0, correlations.c_str(), &pearson, 0.0f, 0.0f, 0.0f, 1, 0, 0, 1.0f,
                                   0.0f, 0.0f, 0);
    }
    Archive_Destroy(&archive);
    if (matched != 0) {
        std::fprintf(stderr, "trov_classify: matching failed (status %d)\n", matched);
        return 1;
    }
    PrintMatrix(ReadMatrix(correlations));

    if (read.size() < kFewestForClustering) {
        std::printf("\nClustering needs at least %zu patterns; %zu were read.\n", kFewestForClustering, read.size());
        return 0;
    }
    const fs::path program = FindTrovclus(options->trovclus);
    std::printf("\nClustering with %s ...\n", program.c_str());
    std::fflush(stdout);
    if (!WriteControlFile(output)) {
        std::fprintf(stderr, "trov_classify: cannot write clustering.dat\n");
        return 1;
    }
    if (!RunTrovclus(program, output)) return 1;
    return PrintClusters(output, read) ? 0 : 1;
}
