#pragma once
// The cluster stage of a run and the files of a run that the cluster programs read besides the
// correlation matrices: "data_sources.dat" (the data sets to cluster), "clustering.dat" (the
// control file), "generate_matrix.dat" (the data matrix of a numeric data set), and, after the
// cluster program, "cluster_output.dat" and "data_sets.dat" (the data combinations it analysed).

#include <cstdint>
#include <string>

#include "app/core/run_description.h"
#include "app/runs/run_context.h"

namespace trov::app {

// Writes folder/"generate_matrix.dat" anew: the settings DBThaveLabels, DBTlambdaValue and
// DBTusingWeights, one per line as decimal text with "." whatever the locale, then every
// line of the source file unchanged; lines end in CR LF. The file is replaced only when
// complete. False when the source cannot be read or the file cannot be written.
bool writeDataMatrixFile(const std::string& sourceFile, const std::string& folder);

// What the cluster program reported of the last run: the run window's cut level, the number of
// clusters (-999 when the program failed) and the display hint of the pattern cluster program.
struct ClusterRunValues {
    float cut_level = 0.0f;
    std::int32_t clusterCount = 0;
    std::int16_t clusterViewHint = 0;
};
ClusterRunValues& CurrentClusterRunValues();

// "data_sources.dat": the analysis mode (2 when mode 1 gives every used set the weight 0; the
// mode is changed in place), the starting INDSCAL switch, then label, type name and weight
// ("0.0", with ".") of each used set whose label is not "None"; CR LF line ends. written
// counts the sets.
std::string DataSourcesText(const RunDescription& run, std::int16_t& analysisMode, std::int16_t startingINDSCAL,
                            int& written);

// The cluster stage: writes "data_sources.dat" and "clustering.dat" in the output folder, starts
// the cluster program there ("dTROVv2" for numeric data with fast clustering, "trovclus"
// otherwise), waits for it to remove the control file and reads "cluster_output.dat" into
// CurrentClusterRunValues(). A run of several data sets with one set left is clustered in that
// set's folder instead, and "data_sets.dat" names that set as the combination analysed.
// 0 done; 1 on any failure, written to both logs. A program that does not start and an
// unreadable result file fail; a missing result file leaves the values 0 (a run-log line says
// so); -999 clusters (logged) and 0 clusters fail a quality-control run only. The program's own
// current folder stays as it was.
std::int16_t runClusterAnalysis(RunContext& context);

// Reads "data_sets.dat" of the output folder after clustering: pairs of fields (folder name of
// the combination, its description) fill dataTypeLabel, combinationFolder and dataTypeName from
// entry 0 on. Without the file the combinations are named "1", "2", ... Nothing for a one-set
// run. Reading ends silently at an odd field, an entry beyond the last, or a folder that is not
// one plain name.
void readDataCombinations(RunDescription& run);

}  // namespace trov::app
