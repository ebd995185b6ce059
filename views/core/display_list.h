#pragma once
// A shape recorded once and drawn many times: the renderer of the visible frame keeps it as an
// OpenGL display list, a selection pass replays the same primitives, so both see one geometry.
// The round shapes are made here as GLU's quadrics make them (slices around z, stacks along it).

#include <array>
#include <cstdint>
#include <vector>

#include "views/core/renderer.h"

namespace trov::views {

class DisplayList {
public:
    struct Batch {
        Primitive primitive = Primitive::Points;
        std::vector<float> vertices;  // x, y, z per vertex
        std::vector<float> normals;   // one per vertex, or empty
    };

    // Starts the list afresh; every new content gets a version never used before.
    void Clear();
    void Begin(Primitive primitive);
    void Normal(double x, double y, double z);
    void Vertex(double x, double y, double z);
    void End();

    const std::vector<Batch>& Batches() const { return batches_; }
    std::uint64_t Version() const { return version_; }
    bool Empty() const { return batches_.empty(); }
    // Distance of the farthest vertex from the origin.
    double Radius() const { return radius_; }
    std::size_t VertexCount() const;
    void Replay(Renderer& r) const;

    // A quadric's primitives as points (the quadric's point draw style) instead of faces.
    bool points = false;

private:
    std::vector<Batch> batches_;
    Batch current_;
    bool open_ = false;
    float normal_[3] = {0.0f, 0.0f, 1.0f};
    double radius_ = 0.0;
    std::uint64_t version_ = 0;
};

// The quadrics, appended to a list under the current transform given as a 4 x 4 row-by-row
// matrix for row vectors (so a shape can be turned and moved inside its list).
struct ListTransform {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    void Rotate(double degrees, double x, double y, double z);
    void Translate(double x, double y, double z);
    std::array<double, 3> Apply(double x, double y, double z) const;
};
void AddSphere(DisplayList& list, const ListTransform& t, double radius, int slices, int stacks);
// Base at z = 0, top at z = height; normals outward; `flat` gives each face its own normal.
void AddCylinder(DisplayList& list, const ListTransform& t, double base, double top, double height, int slices, int stacks,
                 bool flat = false);
// A disk in the z = 0 plane facing +z (or -z when `inward`).
void AddDisk(DisplayList& list, const ListTransform& t, double inner, double outer, int slices, bool inward = false);
// A cone or cylinder drawn at once (links are drawn so, one for each half of a link).
void DrawCylinder(Renderer& r, double base, double top, double height, int slices);

}  // namespace trov::views
