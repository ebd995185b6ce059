#pragma once
// Quality-control runs: all patterns are placed in three dimensions by principal components
// and by metric scaling; in the picture that reproduces the dissimilarities better, every
// new pattern is measured against the centroid of the reference patterns listed in
// "qtrov.dat", and those farther away than a threshold are named.

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Opens the quality-control file set and counts the patterns; status 1 without a
// correlation matrix.
void OPEN_QTROV_FILES(EngineState& e, int& n, int& status);
// The reference patterns of "qtrov.dat" (open on unit 31): flagged in AmorphousFlags, their
// number in NonCrystallineCount. Numbers that are no pattern of the run flag nothing.
void READ_REFERENCE_PATTERNS(EngineState& e, int n);
// The whole quality-control run with the distance threshold t; preferredPlot (out) 1 metric
// scaling, 2 principal components, 0 neither or not decided; status 1 on failure.
void RUN_QTROV(EngineState& e, int n, float t, int& preferredPlot, int& status);
// The fit report of both pictures; code (out) as preferredPlot.
void OUTPUT_CORRELATION_COEFFS(EngineState& e, int& code);
// Mean of coordinates 1 to 3 over the reference patterns; status 1 when there is none.
void CENTROID(const EngineState& e, const RealMatrix& coords, int n, float centroid[3], int& status);
// Euclidean distance of the pattern's coordinates 1 to 3 from the centroid.
float QDIST(int pattern, const RealMatrix& coords, const float centroid[3]);
// The distance listing of the new patterns and the closing message box.
void WARN_USER(EngineState& e, const RealMatrix& coords, const float centroid[3], int n, float t);
// Closes the set; "qtrov.dat" is consumed once it was opened; any "amorphous.dat" goes.
void CLOSE_QTROV_FILES(EngineState& e);

}  // namespace trovclus
