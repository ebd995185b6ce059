#pragma once
// Exports of the quantitative analyses: absorption coefficient, mixture scales by truncated
// singular value decomposition and by stepwise regression, and the mixture analysis of a
// sample database against a reference database.

#include <cstdint>

#include "pattern/talvex.h"

// 1 on success, -1 on failure. Outputs set before a failure keep their values; formulaMass is
// added to. tablePath names the element table (see trov::ResourceFile for the installed one).
TALVEX_API float calcAbsCoeff(float radiation, float z, float* density, float a, float b, float c, float alpha,
                              float beta, float gamma, const char* formula, float* cellVolume, float* formulaMass,
                              float* absCoeff, const char* tablePath);
