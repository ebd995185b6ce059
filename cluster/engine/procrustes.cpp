/*
 * Moves one three-dimensional display onto another by a rotation, and optionally a scale, found
 * from a singular value decomposition. GET_REFERENCE_COORDS reads a display into a matrix of the
 * shape that PROCRUSTES takes as its fixed target y. PROCRUSTES reads the display to move from its
 * own unit, fits it, scores its distances against input and writes it back to the same unit. Both
 * return at once with status 0 when e.Procrustes is off. No coordinates are centred here, so the
 * fit turns about the origin.
 */
#include "cluster/engine/procrustes.h"

#include <cmath>
#include <string>
#include <vector>

#include "cluster/engine/correlation.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/numerics.h"
#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr int kLabelWidth = 18;
constexpr int kFieldWidth = 10;

// Coordinates 1 to 3 of a CoordinatesFile line (columns 19-48); a field without a number
// reads as 0.
void ReadCoordinates(const std::string& line, float* xyz) {
    for (int c = 0; c < 3; ++c) {
        // For c = 2 the start is 18 + 20 = 38, which is columns 39 to 48. The length test is
        // needed because substr throws when the start lies beyond the end of a short line.
        const std::size_t start = static_cast<std::size_t>(kLabelWidth + c * kFieldWidth);
        const std::string field = start < line.size() ? line.substr(start, kFieldWidth) : std::string();
        xyz[c] = static_cast<float>(trov::ReadFixedReal(field, 5).value_or(0.0));
    }
}

std::string Triple(float x, float y, float z) {
    return trov::FixedLine().F(x, 10, 5).F(y, 10, 5).F(z, 10, 5).str();
}

}  // namespace

void GET_REFERENCE_COORDS(EngineState& e, int unit, RealMatrix& target, int n, int& status) {
    status = 0;
    if (!e.Procrustes) return;
    if (e.Verbose) {
        e.Log(" Reference coordinates for procrustes analysis:");
        e.LogBlank();
        e.Log("    x          y          z");
    }
    e.Units.Rewind(unit);
    std::string line;
    // The first line is a heading without coordinates, so it is read and dropped.
    e.Units.ReadLine(unit, line);
    for (int i = 1; i <= n; ++i) {
        // When the file has too few lines, the missing patterns land at the origin and status
        // stays 0.
        if (!e.Units.ReadLine(unit, line)) line.clear();
        float xyz[3];
        ReadCoordinates(line, xyz);
        for (int c = 0; c < 3; ++c) target(i, c + 1) = xyz[c];
        if (e.Verbose) e.Log(Triple(xyz[0], xyz[1], xyz[2]));
    }
    e.Units.Rewind(unit);
}

// No root is taken, despite the name: a single point (3, 4, 0) gives 25.
float MATRIX_NORM(const RealMatrix& a, int n) {
    float sum = 0.0f;
    for (int c = 1; c <= 3; ++c)
        for (int i = 1; i <= n; ++i) sum += a(i, c) * a(i, c);
    return sum;
}

// p1 and p2 are slots of e.FitStatistics: slot p receives a probability and slot p + 8 the
// absolute coefficient, Pearson for p1 and Spearman for p2. With p1 = 0 nothing is scored and the
// file gets the quality 1.000. When the decomposition fails, x already holds the display as read,
// but the file still has its old contents.
void PROCRUSTES(EngineState& e, const RealMatrix& y, RealMatrix& x, const RealMatrix& input, RealMatrix& distances,
                int n, int unit, int p1, int p2, int& status) {
    status = 0;
    if (!e.Procrustes) return;
    e.KeepFlags[static_cast<std::size_t>(e.LogUnit)] = 1;
    if (e.Verbose) {
        e.LogBlank();
        e.Log(" Procrustes analysis to optimise coordinates match");
        e.Log(" -------------------------------------------------");
        e.LogBlank();
        e.Log(e.ProcrustesScaling ? " Optimised coordinates (with scaling):" : " Optimised coordinates (without scaling):");
        e.LogBlank();
        e.Log("    No     x          y         z");
        e.LogBlank();
    }

    // The display to move: its labels and plotted coordinates.
    std::vector<std::string> labels(static_cast<std::size_t>(n > 0 ? n : 0));
    e.Units.Rewind(unit);
    std::string line;
    e.Units.ReadLine(unit, line);
    for (int i = 1; i <= n; ++i) {
        if (!e.Units.ReadLine(unit, line)) line.clear();
        std::string label = line.substr(0, std::min<std::size_t>(line.size(), kLabelWidth));
        // Padding to 18 characters puts the coordinates written behind the label back into columns
        // 19 to 48.
        label.resize(kLabelWidth, ' ');
        labels[static_cast<std::size_t>(i - 1)] = label;
        float xyz[3];
        ReadCoordinates(line, xyz);
        for (int c = 0; c < 3; ++c) x(i, c + 1) = xyz[c];
    }
    e.Units.Rewind(unit);

    // C = Y^T X = U W V^T; the rotation R = V U^T turns X onto Y (a reflection is allowed).
    float cross[9] = {};
    // The product is stored column by column for SVDCMP: element (2, 3) goes to index 1 + 2 * 3 =
    // 7.
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) {
            float sum = 0.0f;
            for (int i = 1; i <= n; ++i) sum += y(i, a) * x(i, b);
            cross[(a - 1) + (b - 1) * 3] = sum;
        }
    float w[3] = {}, v[9] = {};
    int svd = 0;
    // The decomposition replaces cross by U, which the rotation below relies on; w receives the
    // singular values and v the matrix V.
    SVDCMP(cross, 3, 3, 3, 3, w, v, svd);
    if (svd != 0) {
        e.ErrorLog(" ERROR: Procrustes scaling failure - analysis bypassed");
        e.ErrorLog("");
        status = 1;
        return;
    }
    // The sum of the singular values is the largest trace of Y^T X R that an orthogonal R can
    // reach, and R = V U^T reaches it.
    const float trace = w[0] + w[1] + w[2];
    float rotation[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += v[a + k * 3] * cross[b + k * 3];
            rotation[a][b] = sum;
        }
    // The least-squares scale is trace / squares. If X is Y doubled and Y has the sum of squares
    // 10, then squares is 40, trace is 20 and the scale 0.5.
    const float squares = MATRIX_NORM(x, n);
    // A display without spread (all points at the centre) has nothing to scale.
    const float scale = e.ProcrustesScaling && squares > 0.0f ? trace / squares : 1.0f;
    // The result needs a buffer of its own, because each new coordinate is formed from all three
    // old ones of its row in x.
    std::vector<float> z(static_cast<std::size_t>(n > 0 ? n : 0) * 3);
    for (int i = 1; i <= n; ++i)
        for (int c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += x(i, k + 1) * rotation[k][c];
            z[static_cast<std::size_t>(i - 1) * 3 + static_cast<std::size_t>(c)] = sum * scale;
        }
    auto Z = [&z](int i, int c) { return z[static_cast<std::size_t>(i - 1) * 3 + static_cast<std::size_t>(c - 1)]; };
    if (e.Verbose)
        for (int i = 1; i <= n; ++i) e.Log(trov::FixedI(i, 5) + Triple(Z(i, 1), Z(i, 2), Z(i, 3)));
    if (e.Debug) {
        e.LogBlank();
        e.LogBlank();
        for (int a = 0; a < 3; ++a)
            e.Log(" Final rotation matrix :" + Triple(rotation[a][0], rotation[a][1], rotation[a][2]));
    }

    // Apart from rounding, fitted and residual add up to total. In the example with scale 0.5,
    // fitted is 2 * 20 * 0.5 = 20 and total is 0.25 * 40 + 10 = 20, which leaves a residual of 0.
    const float fitted = 2.0f * trace * scale;
    float residual = 0.0f;
    for (int c = 1; c <= 3; ++c)
        for (int i = 1; i <= n; ++i) {
            x(i, c) = Z(i, c);
            const float d = Z(i, c) - y(i, c);
            residual += d * d;
        }
    const float total = scale * scale * squares + MATRIX_NORM(y, n);
    if (e.Verbose) {
        e.LogBlank();
        e.Log(" Source of variation    Sum of squares");
        e.Log(" Fitted                 " + trov::FixedF(fitted, 10, 5));
        e.Log(" Residual               " + trov::FixedF(residual, 10, 5));
        e.Log(" Total                  " + trov::FixedF(total, 10, 5));
        e.LogBlank();
        e.Log(" Scale factor =         " + trov::FixedF(scale, 10, 5));
        e.LogBlank();
    }

    GEN_DISTANCE_MATRIX(e, x, distances, n);
    auto& fit = e.FitStatistics;
    float quality = 1.0f;
    if (p1 > 0) {
        float r = 0.0f, probability = 0.0f;
        int ownStatus = 0;
        CORRELATION(r, probability, input.view(), distances.view(), n, ownStatus);
        fit[static_cast<std::size_t>(p1)] = probability;
        fit[static_cast<std::size_t>(p1 + 8)] = std::fabs(r);
        SPEARMAN(input.view(), distances.view(), n, r, probability, ownStatus);
        fit[static_cast<std::size_t>(p2)] = probability;
        fit[static_cast<std::size_t>(p2 + 8)] = std::fabs(r);
        // The quality is the mean of the two absolute coefficients: 0.9 and 0.8 give 0.850 in the
        // heading line.
        quality = 0.5f * (fit[static_cast<std::size_t>(p1 + 8)] + fit[static_cast<std::size_t>(p2 + 8)]);
    }

    e.Units.Rewind(unit);
    e.Units.Write(unit, trov::FixedF(quality, 6, 3));
    for (int i = 1; i <= n; ++i) e.Units.Write(unit, labels[static_cast<std::size_t>(i - 1)] + Triple(Z(i, 1), Z(i, 2), Z(i, 3)));
    e.Units.EndFile(unit);
    e.Units.Rewind(unit);
}

}  // namespace trovclus
