#pragma once
// Fuzzy clusters: memberships of every pattern in every cluster, fitted by gradient descent
// so that a similarity built from them reproduces the correlations (method 1: summed minima
// of two patterns' memberships, method 2: scaled products), flagged against two cut-offs and
// written to "fuzzy.dat" and the reports. Memberships are n x K matrices (pattern, cluster).

#include "cluster/engine/engine_state.h"

namespace trovclus {

// c: the correlations of the n patterns (5 to 200, otherwise nothing is done); clusterCount
// the number of clusters; scan 1 tries every number of clusters from 2 to n - 1 from random
// starts. The crisp start comes from the silhouette listing (unit 36). errorFlag 1 when that
// listing is shorter than n lines.
void FUZZY(EngineState& e, RealMatrix& c, int clusterCount, int n, int scan, float lowCutoff,
           float highCutoff, int& errorFlag);

// Start memberships: 0.75 in the pattern's own cluster, the rest shared equally (normal
// mode), or random (scan mode). errorFlag 1 when the listing ends before n lines.
void INTIALIZE_U(EngineState& e, RealMatrix& u, int n, int k, int scan, int& errorFlag);
// Each row divided by its sum (a row summing to 0 is left alone).
void NORMALIZE_U(RealMatrix& u, int n, int k);
// Mean of the off-diagonal entries of the leading n x n block (0 when n < 2).
float MEAN(const RealMatrix& m, int n);
// Least-squares scale of w onto c; numerator and denominator are handed back for the log.
float ALPHA(const RealMatrix& c, const RealMatrix& w, int n, float meanC, float* numerator = nullptr,
            float* denominator = nullptr);
void GENERATE_F(RealMatrix& f, const RealMatrix& u, int n, int k);
float JMIN(const RealMatrix& c, const RealMatrix& f, int n);
void GENERATE_U_BIG(RealMatrix& w, const RealMatrix& u, int n, int k);
float JMIN2(const RealMatrix& c, const RealMatrix& w, int n, float alpha);
float DESCENT_VECTOR(const RealMatrix& c, const RealMatrix& f, const RealMatrix& u, int n, int i, int k,
                     float* sum1 = nullptr, float* sum2 = nullptr);
float DESCENT_VECTOR_2(const RealMatrix& c, const RealMatrix& w, const RealMatrix& u, int n, float alpha, int i,
                       int k);
int SIGN_MINUS(const RealMatrix& u, int i, int k, int j);
int SIGN_PLUS(const RealMatrix& u, int i, int k, int j);
float NORM(const RealMatrix& u, const RealMatrix& v, int n, int k);
void COPY_U(const RealMatrix& from, RealMatrix& to, int n, int k);
float FITNESS(const RealMatrix& c, const RealMatrix& v, float alpha, int n, int k, float meanC);
void RANGE_U(const RealMatrix& b, int n, int k, float& range);
// Number of clusters whose total membership is below 0.05.
void ZERO_ROWS(const RealMatrix& b, int n, int k, int& count);
// Flags b (2.0 added to a flagged membership, 0 elsewhere) and writes the flagged pairs to
// "fuzzy.dat". errorFlag 1 when the listing ends before n lines.
void OUT_FUZZY_FILE(EngineState& e, RealMatrix& b, int n, int k, float lowCutoff, float highCutoff,
                    int& errorFlag);
// The membership table of the clean memberships, marked from the flagged ones, to the run
// log and the long report.
void OUTPUT_U(EngineState& e, const RealMatrix& flagged, const RealMatrix& clean, int n, int k);
bool TEST_CONVERGENCE(float a, float b);

}  // namespace trovclus
