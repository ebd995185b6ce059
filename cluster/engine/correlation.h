#pragma once
// How well a picture of the patterns reproduces their similarities: Pearson's and
// Spearman's coefficients between two square matrices over the pairs of distinct patterns,
// each with its two-sided significance. Both coefficients come with the sign reversed
// (a picture's distances fall as similarities rise); callers use the magnitude.

#include "cluster/engine/arrays.h"

namespace trovclus {

// Pairs above the diagonal. n < 3: r 1, prob 0. ierr is written only by the significance.
void CORRELATION(float& r, float& prob, MatView<const float> first, MatView<const float> second,
                 int n, int& ierr);
// Pairs below the diagonal. n < 3: rs 1, prob 0. ierr 1 when the ranking failed.
void SPEARMAN(MatView<const float> first, MatView<const float> second, int n, float& rs,
              float& prob, int& ierr);

}  // namespace trovclus
