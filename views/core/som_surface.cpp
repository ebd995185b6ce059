/*
 * Computes the normals and the triangle pieces of a surface over rows of points, without drawing
 * it. Both number a point as row x stride + column, so they address the same array even where a
 * row uses fewer points than the stride. A normal comes from one triangle at its point, not from
 * an average of the faces around it.
 */
#include "views/core/som_surface.h"

#include <algorithm>
#include <cmath>

namespace trov::views {

void TriangleNormal(const float p[3], const float a[3], const float b[3], float out[3]) {
    const float u[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
    const float v[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    // A flat or degenerate triangle has no direction: leave a zero normal, never NaN.
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k) out[k] /= length;
}

std::vector<float> SurfaceNormals(const std::vector<float>& points, const std::vector<int>& rowLengths, int stride, int rows) {
    std::vector<float> normals(points.size(), 0.0f);
    if (rows < 1 || stride < 1) return normals;
    const auto at = [&](int row, int i) { return &points[static_cast<std::size_t>((row * stride + i) * 3)]; };
    for (int r = 0; r < rows; ++r) {
        const int length = rowLengths[static_cast<std::size_t>(r)];
        const bool last = r == rows - 1;
        const int other = rows == 1 ? r : (last ? r - 1 : r + 1);
        const int otherLength = rowLengths[static_cast<std::size_t>(other)];
        for (int i = 0; i < length; ++i) {
            // The last point of a row has no right neighbour and takes the left one, which
            // reverses its normal; the multiplication after the loop turns it back.
            const int s = i == stride - 1 || i + 1 >= length ? std::max(i - 1, 0) : i + 1;
            const int q = std::clamp(std::min(i, otherLength - 1), 0, stride - 1);
            float* n = &normals[static_cast<std::size_t>((r * stride + i) * 3)];
            // The last row looks back to the row before it, so the two edges swap places to keep
            // the direction: a flat 2 x 2 grid with x rising along the row and y from row to row
            // gives (0, 0, -1) at all four points.
            if (!last) TriangleNormal(at(r, i), at(other, q), at(r, s), n);
            else TriangleNormal(at(r, i), at(r, s), at(other, q), n);
        }
        if (length > 0)
            for (int k = 0; k < 3; ++k) normals[static_cast<std::size_t>((r * stride + length - 1) * 3 + k)] *= -1.0f;
    }
    return normals;
}

std::vector<SurfacePiece> SurfacePieces(const std::vector<int>& rowLengths, int stride, int rows) {
    std::vector<SurfacePiece> pieces;
    for (int r = 0; r + 1 < rows; ++r) {
        const int a = rowLengths[static_cast<std::size_t>(r)], b = rowLengths[static_cast<std::size_t>(r + 1)];
        const int n = std::min(a, b);
        SurfacePiece strip;
        for (int k = 0; k < n; ++k) {
            strip.indices.push_back(r * stride + k);
            strip.indices.push_back((r + 1) * stride + k);
        }
        pieces.push_back(std::move(strip));
        // Rows of 3 and 5 points share a strip of 3 columns; the fan then turns about the short
        // row's third point over the long row's third to fifth.
        if (a != b && n > 0) {
            const int shortRow = a < b ? r : r + 1, longRow = a < b ? r + 1 : r;
            SurfacePiece fan;
            fan.strip = false;
            fan.indices.push_back(shortRow * stride + n - 1);
            for (int k = n - 1; k < std::max(a, b); ++k) fan.indices.push_back(longRow * stride + k);
            pieces.push_back(std::move(fan));
        }
    }
    return pieces;
}

}  // namespace trov::views
