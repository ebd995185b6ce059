#include "app/tools/classify_fragments.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/table_or_pattern.h"
#include "app/core/temp_folder.h"
#include "app/runs/fragment_pipeline.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/recording_run_window.h"
#include "app/shell/program_values.h"
#include "app/tools/job_report.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

struct FragmentOptions {
    fs::path data;
    fs::path output;
    fs::path program;
};

void FragmentUsage() {
    std::fprintf(stderr,
                 "Usage: trov_classify --fragments FILE [--output FOLDER] [--dtrov PROGRAM]\n"
                 "Prepares a ConQuest result (.cor or .fgd) or a numeric table (labelled rows, as the\n"
                 "command line's mode 5 reads it) and clusters it with the fragment cluster program.\n");
}

// The fragment cluster program: the one asked for, else the one beside this program, where the
// build and the installed tree both put it.
fs::path FindFragmentClusterProgram(const fs::path& asked) {
    if (!asked.empty()) return asked;
    return ClusterProgramFolder() / kFragmentClusterProgram;
}

// The cut level and the groups as the results window lists them, members by label; false when
// the cluster program wrote no membership.
bool PrintClusters(const fs::path& folder, float cut) {
    if (!ReadTextLines(folder / "membership.dat")) {
        std::printf("No membership.dat was written.\n");
        return false;
    }
    const std::vector<std::string> labels = ReadLabels(folder / "labels.dat");
    const RunGroups groups = GroupsAsShown(folder, cut);
    std::printf("Cut level:     %s\nClusters:      %zu\n", groups.cut.c_str(), groups.groups.size());
    PrintGroups(groups, [&labels](std::int32_t object) {
        const bool known = object >= 1 && static_cast<std::size_t>(object) <= labels.size();
        return known ? labels[static_cast<std::size_t>(object - 1)] : std::to_string(object);
    });
    return true;
}

// Why the folder could not be made: the nearest part of its path that exists is no folder, or
// cannot be written; else what the system said.
std::string WhyNoFolder(const fs::path& folder, const std::error_code& made) {
    std::error_code ec;
    fs::path part = fs::absolute(folder, ec).parent_path();
    while (!part.empty() && part != part.root_path() && !fs::exists(part, ec)) part = part.parent_path();
    if (fs::exists(part, ec) && !fs::is_directory(part, ec)) return part.string() + " is a file, not a folder";
    if (made) return part.string() + " cannot be written (" + made.message() + ")";
    return "it is not a folder";
}

}  // namespace

std::optional<int> RunFragmentsOption(int argc, char** argv) {
    bool asked = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--fragments") asked = true;
    if (!asked) return std::nullopt;

    FragmentOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--fragments" || a == "--output" || a == "--dtrov") && i + 1 < argc) {
            (a == "--fragments" ? o.data : a == "--output" ? o.output : o.program) = argv[++i];
        } else {
            FragmentUsage();
            return 2;
        }
    }
    std::error_code ec;
    if (o.data.empty() || !fs::is_regular_file(o.data, ec)) {
        std::fprintf(stderr, "trov_classify: no data file %s\n", o.data.c_str());
        return 1;
    }
    o.data = fs::absolute(o.data, ec);
    // A pattern is no table: said before an output folder is made.
    if (const std::string refusal = PatternGivenAsTableText(o.data.string()); !refusal.empty()) {
        std::fprintf(stderr, "trov_classify: %s\n", refusal.c_str());
        return 1;
    }
    fs::path output = o.output;
    std::error_code made;
    if (output.empty()) {
        output = MakePrivateFolder("trov_fragments_");
    } else {
        // An "update.dat" of an earlier run would make the cluster program re-run its groups.
        if (fs::exists(output, ec) && !fs::is_empty(output, ec)) {
            std::fprintf(stderr, "trov_classify: the output folder %s is not empty\n", output.c_str());
            return 1;
        }
        fs::create_directories(output, made);
        output = fs::absolute(output, ec);
    }
    if (output.empty()) {
        std::fprintf(stderr, "trov_classify: cannot make an output folder in the temporary folder\n");
        return 1;
    }
    if (!fs::is_directory(output, ec)) {
        std::fprintf(stderr, "trov_classify: cannot make the output folder %s: %s.\n", output.c_str(),
                     WhyNoFolder(output, made).c_str());
        return 1;
    }

    // As the command line's mode "5": labelled rows, no weights, a names row when the table's
    // first line holds one (as on every road); nobody at the screen.
    LoadPreferences();
    Settings& s = Prefs();
    s.DBThaveLabels = 1;
    ProgramValues& program = Program();
    program.WeightsSettingSetAside = s.DBTusingWeights != 0;
    s.DBTusingWeights = 0;
    s.DBThaveVariableNames = 0;
    program.NumericDataMode = true;
    program.UnattendedRun = true;
    program.QuietRun = true;
    SetRunLogFile(RunLogFileIn(output.string()));
    SetErrorLogFile(ErrorLogFileIn(output.string()));
    SetReportFolder(output.string());
    const fs::path clusterProgram = FindFragmentClusterProgram(o.program);
    SetClusterProgramFolder(clusterProgram.parent_path());
    // Nothing else waits on this process: look for the end of the cluster program often.
    SetClusterWaitTimes(0.1f, 0.5f);

    std::printf("Data file:     %s\nOutput folder: %s\n", o.data.c_str(), output.c_str());
    std::fflush(stdout);
    RecordingRunWindow window;
    MainWindowValuesOfRun main;
    main.mode = "Auto_DB_Quiet";
    RunContext context{window, main.Link()};
    const FragmentRoadResult road = RunFragmentPipeline(context, o.data.string(), output.string());
    // Which line named the columns and how many rows were read, as the run log says.
    if (!TableReading().empty()) std::printf("Table:         %s\n", TableReading().c_str());
    if (!road.ok()) {
        PrintErrorLog(output);
        // The last word says where the run stopped.
        if (road.prepared != 0) {
            // A file refused for one of its lines was never mapped: the line is what failed.
            const std::string why =
                !PreparationRefusedLine().empty() ? PreparationRefusedLine() + " cannot be read, as said above."
                : road.symmetryMappingFailed      ? "the symmetry mapping of the fragments failed."
                                                  : "the input was refused before the cluster program started.";
            std::fprintf(stderr, "trov_classify: nothing was clustered: %s\n", why.c_str());
        }
        else
            std::fprintf(stderr, "trov_classify: the fragment cluster program failed (status %d).\n", road.clustered);
        return 1;
    }
    const bool members = PrintClusters(output, road.cluster.cut_level);
    // The cluster stage reads what the program left and takes a missing result as none: the
    // road failed all the same when the program marked its failure or wrote no membership.
    if (ClusterProgramFailed(road.cluster.clusterCount, members)) {
        PrintErrorLog(output);
        return 1;
    }
    return 0;
}

}  // namespace trov::app
