// trov_classify: the program's main job without windows. It runs one data set of pattern files
// through the main program's run driver, unattended, from a control file as the main program's
// command line does: every pattern read into the run's sample database and processed, every
// pattern matched with every other one into "correlations.txt", and the pattern cluster program
// run in the output folder. It prints the output folder, the run log and the groups found, as the
// results window lists them.
//
// Usage: trov_classify [--output FOLDER] [--trovclus PROGRAM] [DATA FOLDER]
//        trov_classify --control FILE [--output FOLDER] [--trovclus PROGRAM]
//        trov_classify --fragments FILE [--output FOLDER]   (classify_fragments.h)

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/core/cluster_program.h"
#include "app/core/edition.h"
#include "app/core/temp_folder.h"
#include "app/tools/classify_fragments.h"
#include "app/tools/control_file_job.h"

namespace fs = std::filesystem;

namespace {

void Usage() {
    std::fprintf(stderr,
                 "Usage: trov_classify [--output FOLDER] [--trovclus PROGRAM] [DATA FOLDER]\n"
                 "Runs every pattern file of DATA FOLDER through the run driver as one powder data set:\n"
                 "processed, matched every one with every other one and clustered with trovclus.\n"
                 "       trov_classify --control FILE [--output FOLDER] [--trovclus PROGRAM]\n"
                 "Runs the run control file FILE through the run driver as it stands, into FOLDER when given.\n"
                 "       trov_classify --fragments FILE [--output FOLDER]\n");
}

std::optional<trov::app::ControlFileJob> ParseArguments(int argc, char** argv) {
    trov::app::ControlFileJob job;
    job.data = TROV_DEFAULT_DATA_DIR;
    job.defaultData = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--output" || a == "--trovclus") && i + 1 < argc) {
            (a == "--output" ? job.output : job.trovclus) = argv[++i];
        } else if (a == "--control" && i + 1 < argc) {
            job.control = argv[++i];
        } else if (a == "-h" || a == "--help" || a.starts_with("-")) {
            return std::nullopt;
        } else {
            job.data = a;
            job.defaultData = false;
        }
    }
    return job;
}

// The pattern cluster program: the one asked for, else the one beside this program, where the
// build and the installed tree both put it.
fs::path FindTrovclus(const fs::path& asked) {
    if (!asked.empty()) return fs::absolute(asked);
    return trov::app::ClusterProgramFolder() / trov::app::kPatternClusterProgram;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything changes the current folder.
    trov::app::AnchorTempBaseFolder();
    trov::app::SetFollowsRegionalFormat(false);
    if (const std::optional<int> status = trov::app::RunFragmentsOption(argc, argv)) return *status;
    auto job = ParseArguments(argc, argv);
    if (!job) {
        Usage();
        return 2;
    }
    job->trovclus = FindTrovclus(job->trovclus);
    return trov::app::RunControlFileJob(*job);
}
