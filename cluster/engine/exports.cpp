// The library's exported entry points: they take the host's variables by reference, run the
// engine on its one state, and let nothing escape across the boundary.
#include <mutex>

#include "cluster/engine/cluster.h"
#include "cluster/engine/trovclus.h"

extern "C" {

void clusterF(int32_t* method, int32_t* verbose, int32_t* debug, float* cutLevel, int32_t* redoDendrogram,
              int32_t* clusters, int32_t* fullAnalysis, int32_t* spare, int32_t* preferredPlot,
              float* fuzzyOwnLimit, float* fuzzyOtherLimit, int32_t* procrustesOff, int32_t* scalingOff) {
    static std::mutex oneCallAtATime;
    std::lock_guard lock(oneCallAtATime);
    trovclus::ClusterArguments a;
    a.method = *method;
    a.verbose = *verbose;
    a.debug = *debug;
    a.cutLevel = *cutLevel;
    a.redoDendrogram = *redoDendrogram;
    a.clusters = *clusters;
    a.fullAnalysis = *fullAnalysis;
    a.spare = *spare;
    a.preferredPlot = *preferredPlot;
    a.fuzzyOwnLimit = *fuzzyOwnLimit;
    a.fuzzyOtherLimit = *fuzzyOtherLimit;
    a.procrustesOff = *procrustesOff;
    a.scalingOff = *scalingOff;
    trovclus::EngineState& e = trovclus::Engine();
    try {
        trovclus::RunClusterF(e, a);
    } catch (...) {
        // Out of memory or a broken file system: the run has failed; keep what was written.
        try {
            e.ErrorLog(" ERROR: The cluster analysis stopped on an internal failure.");
            e.Units.CloseAll(true);
        } catch (...) {
        }
        a.clusters = -999;
    }
    *cutLevel = a.cutLevel;
    *clusters = a.clusters;
    *preferredPlot = a.preferredPlot;
}

void loadDLL(int32_t*, int32_t*, int32_t*, float*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, float*,
             float*, int32_t*, int32_t*) {}

}  // extern "C"
