#pragma once
// The height surface of the map window, free of drawing: one normal per used point of a grid of
// rows, and the triangle strips (and closing fans) that join neighbouring rows.

#include <cstdint>
#include <vector>

namespace trov::views {

// (a - p) x (b - p), of unit length (zero when the triangle is degenerate).
void TriangleNormal(const float p[3], const float a[3], const float b[3], float out[3]);

// points: rows x stride points of (x, y, z); row r uses its first rowLengths[r] points. Three
// floats per point, zero for points a row does not use.
std::vector<float> SurfaceNormals(const std::vector<float>& points, const std::vector<int>& rowLengths, int stride, int rows);

struct SurfacePiece {
    bool strip = true;                  // false: a fan with clockwise front faces
    std::vector<std::int32_t> indices;  // point indices
};
std::vector<SurfacePiece> SurfacePieces(const std::vector<int>& rowLengths, int stride, int rows);

}  // namespace trov::views
