#pragma once
/* The cluster-analysis engine's exported entry points. A host program makes the run's output
   folder the current folder, calls loadDLL and then clusterF with the thirteen values of
   "clustering.dat", and writes cutLevel, clusters and preferredPlot to "cluster_output.dat".
   Every argument is passed by reference; the engine is not re-entrant. */

#include <stdint.h>

#if defined(__GNUC__)
#define TROVCLUS_EXPORT __attribute__((visibility("default")))
#else
#define TROVCLUS_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* method: 1..7 the linkage method, negative: choose; verbose, debug: log detail;
   cutLevel (out); redoDendrogram: redo the trees at clusters; clusters (in/out, -999 when an
   input check failed); fullAnalysis: 0 stops after the final tree, > 0 also writes the scree
   file; spare: not read; preferredPlot (in/out): 1 metric scaling, 2 principal components,
   0 neither; fuzzyOwnLimit, fuzzyOtherLimit: fuzzy membership cut-offs; procrustesOff: 1 no
   alignment of the displays; scalingOff: 1 alignment without scaling. */
TROVCLUS_EXPORT void clusterF(int32_t* method, int32_t* verbose, int32_t* debug, float* cutLevel,
                              int32_t* redoDendrogram, int32_t* clusters, int32_t* fullAnalysis,
                              int32_t* spare, int32_t* preferredPlot, float* fuzzyOwnLimit,
                              float* fuzzyOtherLimit, int32_t* procrustesOff, int32_t* scalingOff);

/* Reads and writes none of its arguments; lets a host load the library before the call. */
TROVCLUS_EXPORT void loadDLL(int32_t* method, int32_t* verbose, int32_t* debug, float* cutLevel,
                             int32_t* redoDendrogram, int32_t* clusters, int32_t* fullAnalysis,
                             int32_t* spare, int32_t* preferredPlot, float* fuzzyOwnLimit,
                             float* fuzzyOtherLimit, int32_t* procrustesOff, int32_t* scalingOff);

#ifdef __cplusplus
}
#endif
