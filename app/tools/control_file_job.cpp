#include "app/tools/control_file_job.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/core/table_or_pattern.h"
#include "app/core/pattern_loader.h"
#include "app/core/temp_folder.h"
#include "app/results/core/view_choices.h"
#include "app/runs/cluster_launch.h"
#include "app/runs/recording_run_driver_host.h"
#include "app/runs/run_driver.h"
#include "app/tools/job_report.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"
#include "platform/text_number.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string TrimmedField(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    return plain;
}

bool WriteJobControlFile(const fs::path& file, const ControlFileJob& job) {
    std::ofstream out(file, std::ios::binary);
    out << JobControlText(job);
    return static_cast<bool>(out.flush());
}

// "Copy of results archived to <path>" in the run log.
std::string ArchiveOf(const std::string& log) {
    const std::string marker = "Copy of results archived to ";
    const auto at = log.find(marker);
    if (at == std::string::npos) return {};
    const auto end = log.find('\n', at);
    return log.substr(at + marker.size(), end == std::string::npos ? std::string::npos : end - at - marker.size());
}

// The sets a run of several data sets analysed, as "data_sets.dat" lists them: each one's folder
// and its name.
std::vector<std::pair<fs::path, std::string>> AnalysedSets(const RunDescription& run) {
    std::vector<std::pair<fs::path, std::string>> sets;
    const std::vector<std::string> lines =
        ReadTextLines((fs::path(run.outputFolder) / "data_sets.dat").string()).value_or(std::vector<std::string>{});
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        const std::string folder = TrimmedField(lines[k]);
        if (!folder.empty()) sets.emplace_back(fs::path(run.outputFolder) / folder, TrimmedField(lines[k + 1]));
    }
    return sets;
}

// The set of the run whose own folder the folder is; 4 for a combination of sets.
std::size_t SetOfFolder(const fs::path& folder, const RunDescription& run) {
    std::error_code ec;
    for (std::size_t k = 0; k < 4; ++k)
        if (run.dataSetUsed[k] == 1 && !run.sampleDatabase[k].empty() &&
            fs::equivalent(fs::path(run.sampleDatabase[k]).parent_path(), folder, ec))
            return k;
    return 4;
}

// The cut level and the groups of the run folder as the results window lists them, members by
// name: a set's by its own names (a folder's or database's records, a table's rows as given), a
// combination's, and a set's without names, by those of the first set that names the samples;
// false when the cluster program wrote no membership there.
bool PrintFolderClusters(const fs::path& folder, const RunDescription& run) {
    const ClusterRunValues& cluster = CurrentClusterRunValues();
    if (!ReadTextLines((folder / "membership.dat").string())) {
        std::printf("Cut level: %s\nClusters: %d\nNo membership.dat was written.\n",
                    ListedCutLevel(cluster.cut_level).c_str(), cluster.clusterCount);
        return false;
    }
    const RunGroups groups = GroupsAsShown(folder, cluster.cut_level);
    std::printf("Cut level: %s\nClusters: %zu\n", groups.cut.c_str(), groups.groups.size());
    const auto records = [&](std::size_t k) {
        return run.sourceKind[k] == "FILES" || run.sourceKind[k] == "DATABASE";
    };
    const std::size_t set = SetOfFolder(folder, run);
    DataArchive samples;
    bool open = false;
    std::vector<std::string> labels;
    if (set < 4) {
        open = records(set) && samples.OpenFile(run.sampleDatabase[set], false) == 0;
        if (!open) labels = ReadLabels(folder / "labels.dat");
    }
    if (!open && labels.empty()) {
        open = run.sourceKind[0] != "NUMERIC" && samples.OpenFile(run.sampleDatabase[0], false) == 0;
        if (!open) labels = ReadLabels(folder / "labels.dat");
        // A combination of a set of patterns after a table set without names: the records name its
        // samples.
        for (std::size_t k = 1; k < 4 && !open && labels.empty(); ++k)
            if (records(k)) open = samples.OpenFile(run.sampleDatabase[k], false) == 0;
    }
    PrintGroups(groups, [&](std::int32_t index) {
        std::string name;
        if (open) name = samples.itemName(index);
        else if (index >= 1 && static_cast<std::size_t>(index) <= labels.size())
            name = labels[static_cast<std::size_t>(index - 1)];
        return name.empty() ? "#" + std::to_string(index) : name;
    }, "  ");
    if (open) samples.CloseArchive();
    return true;
}

// The groups of the run: of a run of several data sets, those of every set and combination it
// analysed, each under its name; false when the cluster program wrote no membership for one.
bool PrintClusters(const RunDescription& run) {
    const std::vector<std::pair<fs::path, std::string>> sets =
        run.numDataSets > 1 ? AnalysedSets(run) : std::vector<std::pair<fs::path, std::string>>{};
    if (sets.empty()) {
        std::printf("\n");
        return PrintFolderClusters(run.numDataSets > 1 ? fs::path(run.combinationFolder[0]) : fs::path(run.outputFolder),
                                   run);
    }
    bool members = true;
    for (const auto& [folder, name] : sets) {
        std::printf("\nSet: %s (%s)\n", name.c_str(), folder.filename().c_str());
        members = PrintFolderClusters(folder, run) && members;
    }
    return members;
}

// The error logs of a run whose cluster program failed: the output folder's and, where a set
// was clustered in its own folder, that folder's.
void PrintErrorLogs(const RunDescription& run) {
    const fs::path output = run.outputFolder;
    PrintErrorLog(output);
    std::error_code ec;
    if (run.numDataSets > 1 && !fs::equivalent(run.combinationFolder[0], output, ec))
        PrintErrorLog(run.combinationFolder[0]);
}

// The job's patterns are measured powder patterns of several instruments and ranges: their
// background goes and they are smoothed before matching, and none is set aside as amorphous
// for having few peaks in its range, whatever the last interactive run chose. The job shows no
// pattern view, so it has no picture to keep as a thumbnail.
void JobProcessing() {
    Settings& s = Prefs();
    s.MTdefaultProcessing_bgsub_PXRD = 1;
    s.MTdefaultProcessing_denoise_PXRD = 1;
    s.MTdefaultProcessing_amorphcheck_PXRD = 0;
    s.ZTcreateThumbnails = 0;
}

// Points the per-user folder at folder, with a copy of the settings file read so far. Defaults
// that name the user's folder (the archive folder, the sample-information format) were read
// before and keep naming it.
bool UseOwnSettingsFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::path settings = SettingsFile();
    fs::create_directories(folder, ec);
    if (ec) return false;
    // A user without a settings file yet starts from the defaults.
    if (!fs::is_regular_file(settings, ec)) return ::setenv("TROV_HOME", folder.c_str(), 1) == 0;
    fs::copy_file(settings, folder / settings.filename(), ec);
    if (ec) return false;
    return ::setenv("TROV_HOME", folder.c_str(), 1) == 0;
}

}  // namespace

std::string JobControlText(const ControlFileJob& job) {
    std::string data = job.data.string();
    if (data.empty() || data.back() != '/') data += '/';
    std::string output = job.output.string();
    // The driver takes an output line shorter than four characters for a fresh folder and
    // drops the separators that end a folder's name.
    if (!output.empty())
        while (output.size() < 4) output += '/';
    return "1\r\n0\r\n0\r\n\"" + data + "\"\r\n\"" + output + "\"\r\nEND\r\n";
}

std::string MissingDataFolderText(const ControlFileJob& job) {
    std::error_code ec;
    if (!job.defaultData && fs::is_regular_file(job.data, ec)) {
        // A file was given where a folder is read: which road takes that file.
        const std::string file = job.data.string();
        std::string lower = file;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        std::string folder = fs::absolute(job.data, ec).parent_path().string();
        // What it holds decides, as trov 5 judges a file: a table or a matrix under an ending
        // patterns have too is no pattern.
        const NumericFileContent content = NumericContentOf(file);
        const bool tableEnding = lower.ends_with(".dat") || lower.ends_with(".tab") || lower.ends_with(".tsv") ||
                                 lower.ends_with(".csv") || lower.ends_with(".txt");
        std::string road;
        if (lower.ends_with(".cor") || lower.ends_with(".fgd"))
            road = "A ConQuest search result is clustered by trov_classify --fragments " + file + ".";
        else if (content == NumericFileContent::Matrix)
            road = file + " reads as a correlation matrix: a matrix is clustered from a run control file that names it "
                          "as a data set (trov_classify --control CONTROL_FILE) or with File > Run On... and "
                          "\"Correlation Matrix\".";
        else if (content == NumericFileContent::Table)
            road = "A table of raw values is clustered by trov_classify --fragments " + file + " (or trov 5 " + file +
                   "): " + file + " reads as one.";
        else if (ChoosePatternReader(lower, "") != PatternFileKind::None)
            road = "A pattern file is clustered with the other pattern files of its folder: trov_classify " +
                   folder + " (or put the patterns in a folder of their own and give that folder).";
        else if (tableEnding)
            road = "A table of raw values is clustered by trov_classify --fragments " + file + ".";
        else
            road = "A table of raw values is clustered by trov_classify --fragments " + file +
                   ", a run control file run by trov_classify --control " + file + ".";
        return "trov_classify: " + file + " is a file, not a folder: the main job clusters the pattern files of a "
               "data folder (trov_classify DATA_FOLDER).\n" + road;
    }
    if (!job.defaultData) return "trov_classify: the data folder " + job.data.string() + " does not exist.";
    return "trov_classify: no data folder was given, and the default one, " + job.data.string() +
           " (the real data folder beside the clone the program was built from), does not exist.\n"
           "Give the folder of pattern files to classify: trov_classify [--output FOLDER] DATA FOLDER";
}

int RunControlFileJob(const ControlFileJob& job) {
    std::error_code ec;
    const bool ownControl = !job.control.empty();
    if (ownControl && !fs::is_regular_file(job.control, ec)) {
        std::fprintf(stderr, "trov_classify: no control file %s\n", job.control.c_str());
        return 1;
    }
    if (!ownControl && !fs::is_directory(job.data, ec)) {
        std::fprintf(stderr, "%s\n", MissingDataFolderText(job).c_str());
        return 1;
    }
    ControlFileJob run = job;
    run.data = fs::absolute(job.data, ec);
    if (!job.output.empty()) {
        // Results of an earlier run (such as an edited "update.dat") would steer the engine.
        if (fs::exists(job.output, ec) && !fs::is_empty(job.output, ec)) {
            std::fprintf(stderr, "trov_classify: the output folder %s is not empty\n", job.output.c_str());
            return 1;
        }
        run.output = fs::absolute(job.output, ec);
    }

    SetEdition("dTROV", "dTROV");
    SetAppVersion("1.0.0");
    SetEditionPatternLimit(4000);
    SetPrompter(std::make_shared<UnattendedPrompter>(LogUnattendedQuestion));
    SetClusterProgramFolder(job.trovclus.parent_path());

    TempFolder scratch("ptrov_classify_");
    const fs::path control = ownControl ? fs::absolute(job.control, ec) : scratch.path() / "job.ctl";
    if (scratch.path().empty() || (!ownControl && !WriteJobControlFile(control, run))) {
        std::fprintf(stderr, "trov_classify: cannot write the control file\n");
        return 1;
    }

    // As the main program's command line starts a control-file run.
    MainWindowValuesOfRun main;
    main.mode = "Auto";
    LoadPreferences();
    // A run saves every setting, the job's own processing too: it saves them into a copy of
    // the user's settings file, which stays as the user left it.
    if (!UseOwnSettingsFolder(scratch.path() / "home")) {
        std::fprintf(stderr, "trov_classify: cannot make a settings folder of its own\n");
        return 1;
    }
    JobProcessing();
    ReadSampleInfoFormat();
    RecordingRunDriverHost host;
    RunDriverValues values;
    values.controlFilePath = control.string();
    // The folder given goes before the one the user's control file names.
    if (ownControl && !job.output.empty()) values.outputFolderGiven = run.output.string();
    RunDriver driver(host, main.Link(), values);
    std::string kind = "Control";
    if (ownControl)
        std::printf("Control file:  %s\n", control.c_str());
    else
        std::printf("Data folder:   %s\n", run.data.c_str());
    std::fflush(stdout);
    const RunEnd end = driver.ZTrunMultipleData(kind);
    // A run that went on without a set the user gave is no success: the last line names the set.
    const auto refused = [&driver](int status) {
        if (driver.refusedSets().empty()) return status;
        std::fflush(stdout);
        std::fprintf(stderr, "trov_classify: %s.\n", driver.refusedSets().c_str());
        return 1;
    };

    const RunDescription& description = CurrentRunDescription();
    const fs::path output = description.outputFolder;
    if (!output.empty()) std::printf("Output folder: %s\n", output.c_str());
    if (end != RunEnd::ProgramEnd && end != RunEnd::Results) {
        std::printf("\nThe run did not finish.\n");
        // A run refused before it had its own logs (an output folder it cannot write) wrote first.
        const std::string errors = output.empty() || !driver.earlyErrors().empty() ? driver.earlyErrors()
                                                                                   : WholeFile(output / "errorlog.txt");
        std::fprintf(stderr, "Error log:\n%s\n", errors.c_str());
        return refused(1);
    }
    const std::string log = WholeFile(output / "TROVlog.txt");
    std::printf("\nRun log (TROVlog.txt):\n%s\n", log.c_str());
    const std::string archive = ArchiveOf(log);
    if (!archive.empty()) std::printf("Archive: %s\n", archive.c_str());
    const bool members = PrintClusters(description);
    // The driver shows the results of a run whose cluster program failed; the job ends as failed.
    const std::int32_t clusters = CurrentClusterRunValues().clusterCount;
    if (ClusterProgramFailed(clusters, members)) {
        PrintErrorLogs(description);
        return refused(1);
    }
    return refused(0);
}

}  // namespace trov::app
