/*
 * Runs the external cluster program for an automatic run and takes its figures back.
 * runClusterAnalysis writes the list of data sets made by DataSourcesText, chooses the working
 * folder, writes the control file, starts the program and waits for it, then stores cut level,
 * cluster count and display hint in the one object that CurrentClusterRunValues hands out. Data
 * passes to and from the program in files, so its input must be written before it starts.
 * writeDataMatrixFile builds a matrix input file from a source file and the settings, and
 * readDataCombinations fills the run's labels, folders and names from the combinations file.
 */
#include "app/runs/cluster_launch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "app/core/cluster_program.h"
#include "app/core/given_labels.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "platform/list_directed.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataSourcesFile = "data_sources.dat";
constexpr const char* kDataCombinationsFile = "data_sets.dat";
constexpr const char* kClusterFailure = "Serious error occurred during cluster analysis. Aborting.";

bool WriteWholeFile(const fs::path& target, const std::string& text) { return ReplaceFileContent(target, text) == 0; }

// One folder name inside the output folder: no separator, not "." or "..".
bool PlainName(const std::string& name) {
    // The names come from a file and are appended to the output folder; this test keeps the
    // resulting path directly inside it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The fields of a text as a list-directed read takes them: a field ends at a comma or a line
// end; blanks around it and enclosing double quotes are dropped (a quoted field may hold
// commas). Empty lines hold no field.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    for (const std::string& line : SplitTextLines(text)) {
        std::size_t pos = 0;
        const std::size_t n = line.size();
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (pos < n) {
            while (pos < n && blank(line[pos])) ++pos;
            if (pos >= n) break;
            std::string field;
            if (line[pos] == '"') {
                const std::size_t close = line.find('"', pos + 1);
                // A quote that is never closed takes the rest of the line.
                field = line.substr(pos + 1, (close == std::string::npos ? n : close) - pos - 1);
                // Text between the closing quote and the next comma is dropped: the line "Iron,
                // red" x, b gives the two fields Iron, red and b.
                pos = close == std::string::npos ? n : close + 1;
                while (pos < n && line[pos] != ',') ++pos;
            } else {
                const std::size_t comma = line.find(',', pos);
                const std::size_t end = comma == std::string::npos ? n : comma;
                field = line.substr(pos, end - pos);
                while (!field.empty() && blank(field.back())) field.pop_back();
                pos = end;
            }
            // Two commas in a row give an empty field, which keeps later fields in their places; a
            // comma at the end of a line adds none.
            fields.push_back(field);
            if (pos < n && line[pos] == ',') ++pos;
        }
    }
    return fields;
}

// "cluster_output.dat" as free-format fields: the cut level, the number of clusters and, when
// asked for, the display hint. Nothing when the file is missing or a field is no number.
std::optional<ClusteringResult> ReadClusterOutput(const fs::path& file, bool withHint) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // All separators become blanks, so the values may stand on one line or on several. A comma
    // therefore always separates, and the decimal sign is the point whatever the user's regional
    // format.
    for (char& c : text)
        if (c == ',' || c == '\r' || c == '\n' || c == '\t') c = ' ';
    std::vector<double> values;
    std::size_t pos = 0;
    // Reading stops at the second or third value and ignores what follows. For example "0.45, 4"
    // and then "2" on the next line give cut level 0.45, 4 clusters and hint 2.
    while (values.size() < (withHint ? 3u : 2u)) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return std::nullopt;
        // find gives npos for the last value, and min turns that into the end of the text.
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const auto v = NumberFromText(std::string_view(text).substr(pos, end - pos), '.');
        if (!v) return std::nullopt;
        values.push_back(*v);
        pos = end;
    }
    ClusteringResult result;
    result.cutLevel = static_cast<float>(values[0]);
    result.clusters = static_cast<std::int32_t>(std::nearbyint(values[1]));
    if (withHint) result.viewIndicator = static_cast<std::int32_t>(std::nearbyint(values[2]));
    return result;
}

// The last used set whose label is not "None": the one DataSourcesText wrote when it wrote one.
std::size_t LastSetWritten(const RunDescription& run) {
    // The result is also 0 when no set qualifies, so it means something only after DataSourcesText
    // has counted at least one set.
    std::size_t last = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (run.dataSetUsed[i] == 1 && run.dataTypeLabel[i] != "None") last = i;
    return last;
}

}  // namespace

// Writes three lines from the settings (labels switch, lambda, weights switch) and then the source
// lines, each ended by CR LF whatever the source used. False means that the source is missing or
// unreadable or that the target could not be written.
bool writeDataMatrixFile(const std::string& sourceFile, const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sourceFile, ec)) return false;
    const std::optional<std::vector<std::string>> lines = ReadTextLines(sourceFile);
    if (!lines) return false;
    const Settings& s = Prefs();
    std::string text = std::to_string(s.DBThaveLabels) + "\r\n" + ListNumber(s.DBTlambdaValue) + "\r\n" +
                       std::to_string(s.DBTusingWeights) + "\r\n";
    for (const std::string& line : *lines) text += line + "\r\n";
    return WriteWholeFile(fs::path(folder) / "generate_matrix.dat", text);
}

ClusterRunValues& CurrentClusterRunValues() {
    // One object for the whole program: every caller gets the same values, and runClusterAnalysis
    // overwrites them.
    static ClusterRunValues values;
    return values;
}

// mode is both input and output: it changes from 1 to 2 when the weights of the used sets add up
// to 0, as weights mean nothing then. written returns the number of sets listed, which can be
// lower than the number used because sets labelled "None" are left out.
std::string DataSourcesText(const RunDescription& run, std::int16_t& mode, std::int16_t startingINDSCAL,
                            int& written) {
    if (mode == 1) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < 4; ++i)
            if (run.dataSetUsed[i] == 1) sum += run.dataSetWeight[0][i];
        if (sum == 0.0f) mode = 2;
    }
    std::string text = std::to_string(mode) + "\r\n" + std::to_string(startingINDSCAL) + "\r\n";
    written = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (run.dataSetUsed[i] != 1 || run.dataTypeLabel[i] == "None") continue;
        // Each set takes three lines: label, name and weight with one decimal and a point, so 0.25
        // cannot be passed on exactly.
        text += run.dataTypeLabel[i] + "\r\n" + run.dataTypeName[i] + "\r\n" +
                FixedText(run.dataSetWeight[0][i], 1, '.') + "\r\n";
        ++written;
    }
    return text;
}

// Returns 0 on success and 1 on failure. The steps depend on each other through their files, and
// each failure return goes through the failure lambda, which restores the pointer and reports the
// abort.
std::int16_t runClusterAnalysis(RunContext& ctx) {
    RunDescription& run = ctx.run;
    RunWindow& window = ctx.window;
    Settings& s = Prefs();
    const fs::path output = run.outputFolder;
    std::string runtimeError;
    // runtimeError is captured by reference, so a text set just before the call appears as a
    // second line; without one only the general message is written.
    auto failure = [&] {
        window.SetBusyPointer(false);
        WriteReportLine(true, true, kClusterFailure, false, 0);
        if (!runtimeError.empty()) WriteReportLine(true, true, runtimeError, false, 0);
        return std::int16_t{1};
    };

    window.SetStatus("Performing cluster analysis and other methods. Please wait...");
    int written = 0;
    // Weights of 0 for every set make this run unweighted; the next run weighs as the user chose.
    std::int16_t mode = s.MTmultiDataAnalysisMode;
    const std::string sources = DataSourcesText(run, mode, s.MTstartingINSCAL, written);
    if (!WriteWholeFile(output / kDataSourcesFile, sources)) {
        runtimeError = "Error 75 - Path/file access error";
        return failure();
    }
    if (written == 0) {
        WriteReportLine(true, true, "No valid datasets available to perform clustering. Aborting run.", false, 0);
        return failure();
    }

    // A run of several data sets that has one left clusters that set alone in its own folder,
    // where its matrix is, and records it as the one combination analysed.
    fs::path folder = output;
    if (run.numDataSets > 1 && written == 1) {
        const std::size_t i = LastSetWritten(run);
        // Closing separators are removed, but a lone "/" is kept so that the root does not become
        // an empty path.
        std::string own = run.combinationFolder[i];
        while (own.size() > 1 && (own.back() == '/' || own.back() == '\\')) own.pop_back();
        folder = own;
        WriteReportLine(true, false,
                        "Only data set " + std::to_string(i + 1) + " (" + run.dataTypeName[i] +
                            ") is left; it is clustered on its own.",
                        false, 0);
        // readDataCombinations later finds a single label and name here and puts them in the first
        // slot, whichever set was left.
        if (!WriteWholeFile(output / kDataCombinationsFile,
                            run.dataTypeLabel[i] + "\r\n" + run.dataTypeName[i] + "\r\n")) {
            runtimeError = "Error 75 - Path/file access error";
            return failure();
        }
    }

    const std::int32_t method = ClusterMethodFromSetting(s.ClusterType);
    const int verbose = s.ClusterVerbose ? 1 : 0, debug = s.ClusterDebug ? 1 : 0;
    WriteReportLine(true, false,
                    "\r\nStarting cluster analysis with options - Cluster Method: " + std::to_string(method) +
                        " Verbose Mode: " + std::to_string(verbose) + " Debug Mode:" + std::to_string(debug),
                    false, 0);

    const bool knownsInMain = KnownsInMainCalculation(ctx.main);
    const ControlForm form = ControlFormFor(ctx.main.ZT_DataType, false);
    const bool fragment = form == ControlForm::Fragment;
    ClusteringControl control = fragment ? FirstRunControl(folder.string(), 0, 0)
                                         : FirstRunControl(folder.string(), knownsInMain ? -1 : 2, 1);
    // With the knowns in the main calculation, the lower silhouette limit comes from the user's
    // strictness setting instead of the value FirstRunControl gave it.
    if (knownsInMain) control.silhouetteLow = s.QTstrictnessLevel;
    // The control file goes into the working folder, which is the single set's own folder when
    // only one is left, and must be there before the program starts.
    if (!WriteClusteringControlFile(folder, control, form)) {
        runtimeError = "Error 75 - Path/file access error";
        return failure();
    }

    window.SetBusyPointer(true);
    // Lets the window catch up before the wait for the cluster program begins.
    window.Yield();
    if (!StartClusterProgram(fragment ? kFragmentClusterProgram : kPatternClusterProgram, folder)) return failure();
    // The wait is tied to the control file in the same folder the program was started in, so both
    // must use folder and not output.
    if (WaitForClusteringProgram(folder / kClusteringControlFile, fragment ? 1 : 0) != 0) return failure();

    window.SetBusyPointer(false);
    // A combination's rows are labelled as one of its sets labels them: they show by that set's
    // names as given.
    if (run.numDataSets > 1) {
        std::vector<fs::path> sets;
        // The first four places are the folders of the single sets; combinations follow from place
        // 4 on.
        for (std::size_t k = 0; k < 4 && k < run.combinationFolder.size(); ++k)
            sets.emplace_back(run.combinationFolder[k]);
        for (std::size_t k = 4; k < run.combinationFolder.size(); ++k) {
            std::error_code ec;
            const fs::path combination = run.combinationFolder[k];
            // Empty places and folders that do not exist are skipped. Labels that cannot be
            // written are reported, but the run goes on.
            if (!combination.empty() && fs::is_directory(combination, ec) && !KeepGivenLabelsOfSet(combination, sets))
                WriteReportLine(true, true, "Unable to write " + (combination / kGivenLabelsFile).string() + ".", false, 0);
        }
    }
    ClusterRunValues& values = CurrentClusterRunValues();
    // Clears the figures of an earlier run, which would otherwise remain when this one leaves no
    // result file.
    values = ClusterRunValues{};
    const bool qualityControl = ctx.main.mode == "Auto_qTROV";
    // The fragment cluster program writes no display hint.
    const fs::path resultFile = folder / kClusteringResultFile;
    std::error_code ec;
    if (!fs::exists(resultFile, ec)) {
        // No result file is no failure: the three values stay 0.
        WriteReportLine(true, false, "The cluster program left no " + std::string(kClusteringResultFile) + ".", false, 0);
    } else {
        // The number of fields asked for must suit the program that ran: requiring a hint from the
        // fragment program would make its two-value file count as unreadable.
        const std::optional<ClusteringResult> result = ReadClusterOutput(resultFile, !fragment);
        if (!result) {
            runtimeError = "Error 13 - Type mismatch";
            return failure();
        }
        values.cut_level = result->cutLevel;
        values.clusterCount = result->clusters;
        values.clusterViewHint = static_cast<std::int16_t>(result->viewIndicator);
    }
    if (values.clusterCount == -999) {
        // The cluster program's own failure mark; only a quality-control run ends on it.
        WriteReportLine(true, true, "The cluster program reported that the cluster analysis failed (-999 clusters).",
                        false, 0);
        // Other runs carry on with -999 stored as the cluster count, so code that reads it must
        // expect a negative number.
        if (qualityControl) return failure();
    }
    // This also catches a missing result file, because the count is still 0 then: a
    // quality-control run fails where other runs succeed.
    if (qualityControl && values.clusterCount == 0) return failure();
    return 0;
}

// The number of combinations is that of all non-empty choices of sets, 2 to the power n less 1, so
// 3 sets give 7. With any other number of sets the run is left as it is.
void readDataCombinations(RunDescription& run) {
    int combinations = 0;
    switch (run.numDataSets) {
    case 2: combinations = 3; break;
    case 3: combinations = 7; break;
    case 4: combinations = 15; break;
    default: return;
    }
    const fs::path file = fs::path(run.outputFolder) / kDataCombinationsFile;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        // Without the file the combinations are simply named "1", "2" and so on; labels and
        // folders keep their values.
        for (int k = 1; k <= combinations && k <= static_cast<int>(run.dataTypeName.size()); ++k)
            run.dataTypeName[static_cast<std::size_t>(k - 1)] = std::to_string(k);
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const std::vector<std::string> fields =
        Fields(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::size_t k = 0;
    // The fields come in pairs of label and name, so fields 0 and 1 fill place 0, and fields 2 and
    // 3 fill place 1. Places beyond the last pair keep what they held.
    for (std::size_t f = 0; f < fields.size(); f += 2, ++k) {
        // The first label that is no plain folder name ends the reading; the pairs before it stay
        // in force.
        if (k >= run.dataTypeLabel.size() || !PlainName(fields[f])) return;
        run.dataTypeLabel[k] = fields[f];
        run.combinationFolder[k] = (fs::path(run.outputFolder) / fields[f]).string();
        // A last label without a name still sets label and folder, while the name keeps its
        // earlier value.
        if (f + 1 >= fields.size()) return;
        run.dataTypeName[k] = fields[f + 1];
    }
}

}  // namespace trov::app
