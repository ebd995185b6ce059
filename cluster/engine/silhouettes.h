#pragma once
// Silhouettes of the clustering in the membership file: "silhouettes.dat", the silhouette
// section of the reports and the listing that the fuzzy clusters read.

#include <functional>
#include <string_view>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// What the fragment cluster program writes in its own way.
struct SilhouetteLayout {
    std::string_view item = "Pattern";  // heading of the object column (seven characters)
    bool reportTitle = true;            // "Silhouettes" heads the section of "long_report.tmp"
    std::string_view problemNote = " Possible problem patterns are flagged with an asterix (*)";
    bool fewObjectsFail = true;         // fewer than four objects: status 1, else left as it was
    int verboseBlankLines = 2;          // after the verbose table
    bool blankAfterReadError = false;   // an empty line after " Error in reading cluster information"
    bool scratchListing = true;         // the listing that the fuzzy clusters read
    // When set, reads the dissimilarities into the matrix once the headings are written
    // (false: status 1); the matrix is then taken as dissimilarities.
    std::function<bool(RealMatrix&)> load;
};

// clusterCount: the number of clusters in the membership file. status 1 for fewer than four
// patterns or a membership file that is short or names a pattern outside 1..n.
void SILHOUETTES(EngineState& e, RealMatrix& matrix, int n, int& clusterCount, int dissimilarityFlag,
                 int& status, const SilhouetteLayout& layout = {});
// a(i) of the member at list position index (from 1) over the first count members.
float AV_DISS(const EngineState& e, int index, const RealMatrix& d, int count);
// Relabels the cluster numbers of the first count members of ClusterMemberList 1, 2, 3, ...
// by runs of equal numbers.
void TIDY_CLUSTER(EngineState& e, int count);

}  // namespace trovclus
