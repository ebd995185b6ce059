/*
 * Records shapes as batches of vertices with normals and plays them back through a renderer. A
 * caller opens a batch with Begin, sends normals and vertices, and End files it; the round shapes
 * are built from these same calls. Their points first pass through a ListTransform, so one list
 * can hold several shapes, each turned and moved on its own. The current normal is state of the
 * list and holds until the next Normal call, also across batches. DrawCylinder skips the list and
 * sends its strip straight to a renderer.
 */
#include "views/core/display_list.h"

#include <atomic>
#include <cmath>

namespace trov::views {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One counter serves every list, so two lists never share a version. The first value given is 1,
// which leaves 0 to mean a list that was neither cleared nor begun.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// m x r, both column-major.
void MultiplyColumnMajor(double m[16], const double r[16]) {
    // The product is gathered apart because m is both a factor and the result; writing into it
    // directly would spoil values that later sums still read.
    double out[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * r[c * 4 + k];
            out[c * 4 + row] = s;
        }
    for (int i = 0; i < 16; ++i) m[i] = out[i];
}

// Sends points in shape coordinates to the list after applying the transform. It holds references
// only, so list and transform must outlive it.
struct Emitter {
    DisplayList& list;
    const ListTransform& t;
    // Leaves out the translation in m[12] to m[14], since a direction must not move with the
    // shape. Rotations and translations keep its length, so a unit normal stays a unit normal.
    void Normal(double x, double y, double z) const {
        const double* m = t.m;
        list.Normal(m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z, m[2] * x + m[6] * y + m[10] * z);
    }
    void Vertex(double x, double y, double z) const {
        const double* m = t.m;
        list.Vertex(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]);
    }
};

}  // namespace

// The current normal and the `points` switch survive a Clear; contents, radius and any open batch
// do not.
void DisplayList::Clear() {
    batches_.clear();
    current_ = Batch{};
    open_ = false;
    radius_ = 0.0;
    version_ = NextVersion();
}

void DisplayList::Begin(Primitive primitive) {
    // Covers a list filled without a Clear before it. Batches added later keep the version, so a
    // changed version needs a Clear.
    if (version_ == 0) version_ = NextVersion();
    // A batch still open from an earlier Begin is dropped here, because only End files it.
    current_ = Batch{};
    current_.primitive = points ? Primitive::Points : primitive;
    open_ = true;
}

void DisplayList::Normal(double x, double y, double z) {
    normal_[0] = static_cast<float>(x);
    normal_[1] = static_cast<float>(y);
    normal_[2] = static_cast<float>(z);
}

void DisplayList::Vertex(double x, double y, double z) {
    // Vertices outside Begin and End are ignored, and they don't count for the radius either.
    if (!open_) return;
    current_.vertices.insert(current_.vertices.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    // Each vertex stores the current normal, so both arrays grow in step and one index serves both
    // in Replay.
    current_.normals.insert(current_.normals.end(), {normal_[0], normal_[1], normal_[2]});
    radius_ = std::max(radius_, std::sqrt(x * x + y * y + z * z));
}

void DisplayList::End() {
    if (!open_) return;
    open_ = false;
    // A Begin and End pair without vertices leaves no batch, so Empty() stays true for it.
    if (!current_.vertices.empty()) batches_.push_back(std::move(current_));
    current_ = Batch{};
}

std::size_t DisplayList::VertexCount() const {
    std::size_t n = 0;
    for (const Batch& b : batches_) n += b.vertices.size() / 3;
    return n;
}

void DisplayList::Replay(Renderer& r) const {
    for (const Batch& b : batches_) {
        r.Begin(b.primitive);
        const bool normals = b.normals.size() == b.vertices.size();
        for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            if (normals) r.Normal(b.normals[i], b.normals[i + 1], b.normals[i + 2]);
            r.Vertex(b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]);
        }
        r.End();
    }
}

void Renderer::CallList(const DisplayList& list) { list.Replay(*this); }

// Builds the axis and angle rotation and multiplies it on the right, so the transform called last
// acts first on a point: Translate and then Rotate turns the shape about its own origin before
// moving it. Example: 90 degrees about z gives c = 0, s = 1, so r[1] = 1 and r[4] = -1, and (1, 0,
// 0) becomes (0, 1, 0).
void ListTransform::Rotate(double degrees, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero names no direction; the matrix stays as it was and the division below
    // is avoided.
    if (len == 0.0) return;
    x /= len;
    y /= len;
    z /= len;
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    const double r[16] = {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
                          x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
                          x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
                          0,                 0,                 0,                 1};
    MultiplyColumnMajor(m, r);
}

void ListTransform::Translate(double x, double y, double z) {
    const double r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    MultiplyColumnMajor(m, r);
}

std::array<double, 3> ListTransform::Apply(double x, double y, double z) const {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14]};
}

void DrawCylinder(Renderer& r, double base, double top, double height, int slices) {
    slices = std::max(slices, 3);
    const double slope = height != 0.0 ? (base - top) / height : 0.0;
    // Unit normal of the slanted side, split into its z part and its radial part. With base 1, top
    // 0 and height 1 the slope is 1 and both parts are about 0.707; with equal radii nz is 0 and
    // nr is 1.
    const double nz = slope / std::sqrt(1.0 + slope * slope), nr = 1.0 / std::sqrt(1.0 + slope * slope);
    r.Begin(Primitive::QuadStrip);
    for (int j = 0; j <= slices; ++j) {
        // The modulo brings the last column back to angle 0 exactly, so the strip closes without a
        // gap from rounding.
        const double a = 2.0 * kPi * (j % slices) / slices;
        const double c = std::cos(a), s = std::sin(a);
        r.Normal(c * nr, s * nr, nz);
        r.Vertex(top * c, top * s, height);
        r.Vertex(base * c, base * s, 0.0);
    }
    r.End();
}

void AddSphere(DisplayList& list, const ListTransform& t, double radius, int slices, int stacks) {
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    const Emitter e{list, t};
    // Point on the unit sphere, which is also its own outward normal; only the vertex is scaled by
    // the radius.
    auto point = [&](int stack, int slice) {
        const double phi = kPi * stack / stacks;  // 0 at +z
        const double theta = 2.0 * kPi * (slice % slices) / slices;
        const double x = std::sin(phi) * std::cos(theta), y = std::sin(phi) * std::sin(theta), z = std::cos(phi);
        e.Normal(x, y, z);
        e.Vertex(radius * x, radius * y, radius * z);
    };
    // Caps as fans, the rest as quad strips; faces wind counter-clockwise seen from outside.
    list.Begin(Primitive::TriangleFan);
    point(0, 0);
    for (int j = 0; j <= slices; ++j) point(1, j);
    list.End();
    // Runs over the bands between the two caps. With 2 stacks there are none, and the two fans
    // alone make the sphere.
    for (int i = 1; i + 1 < stacks; ++i) {
        list.Begin(Primitive::QuadStrip);
        for (int j = 0; j <= slices; ++j) {
            point(i, j);
            point(i + 1, j);
        }
        list.End();
    }
    list.Begin(Primitive::TriangleFan);
    point(stacks, 0);
    // Goes round backwards because this cap is seen from -z, where rising angles would wind
    // clockwise.
    for (int j = slices; j >= 0; --j) point(stacks - 1, j);
    list.End();
}

void AddCylinder(DisplayList& list, const ListTransform& t, double base, double top, double height, int slices, int stacks,
                 bool flat) {
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 1);
    const Emitter e{list, t};
    // The side's outward normal leans by the slope of the radius.
    const double slope = height != 0.0 ? (base - top) / height : 0.0;
    const double nz = slope / std::sqrt(1.0 + slope * slope), nr = 1.0 / std::sqrt(1.0 + slope * slope);
    auto angle = [&](double j) { return 2.0 * kPi * j / slices; };
    if (flat) {
        for (int i = 0; i < stacks; ++i) {
            const double z0 = height * i / stacks, z1 = height * (i + 1) / stacks;
            // Radii change linearly with height: base 1, top 0, height 4 and 2 stacks give a first
            // ring from z 0 to 2 with radii 1 and 0.5.
            const double r0 = base + (top - base) * i / stacks, r1 = base + (top - base) * (i + 1) / stacks;
            list.Begin(Primitive::Quads);
            for (int j = 0; j < slices; ++j) {
                const double a0 = angle(j), a1 = angle(j + 1);
                const double p[4][3] = {{r0 * std::cos(a0), r0 * std::sin(a0), z0}, {r0 * std::cos(a1), r0 * std::sin(a1), z0},
                                        {r1 * std::cos(a1), r1 * std::sin(a1), z1}, {r1 * std::cos(a0), r1 * std::sin(a0), z1}};
                // The face's own normal from its first three distinct corners (a corner collapses
                // into the apex of a cone).
                int k[3] = {0, 1, 3};
                // At a zero lower radius corners 0 and 1 coincide, at a zero upper radius corners
                // 2 and 3. Two equal corners would give an edge of length zero and so no normal.
                if (r0 == 0.0) {
                    k[1] = 2;
                    k[2] = 3;
                } else if (r1 == 0.0) {
                    k[2] = 2;
                }
                const double u[3] = {p[k[1]][0] - p[k[0]][0], p[k[1]][1] - p[k[0]][1], p[k[1]][2] - p[k[0]][2]};
                const double v[3] = {p[k[2]][0] - p[k[0]][0], p[k[2]][1] - p[k[0]][1], p[k[2]][2] - p[k[0]][2]};
                double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A face without area has no direction, so the normal set before stays in force.
                if (len > 0.0) {
                    for (double& c : n) c /= len;
                    e.Normal(n[0], n[1], n[2]);
                }
                for (const auto& q : p) e.Vertex(q[0], q[1], q[2]);
            }
            list.End();
        }
        return;
    }
    for (int i = 0; i < stacks; ++i) {
        const double z0 = height * i / stacks, z1 = height * (i + 1) / stacks;
        const double r0 = base + (top - base) * i / stacks, r1 = base + (top - base) * (i + 1) / stacks;
        list.Begin(Primitive::QuadStrip);
        for (int j = 0; j <= slices; ++j) {
            const double a = angle(j % slices);
            e.Normal(std::cos(a) * nr, std::sin(a) * nr, nz);
            e.Vertex(r1 * std::cos(a), r1 * std::sin(a), z1);
            e.Vertex(r0 * std::cos(a), r0 * std::sin(a), z0);
        }
        list.End();
    }
}

void AddDisk(DisplayList& list, const ListTransform& t, double inner, double outer, int slices, bool inward) {
    slices = std::max(slices, 3);
    const Emitter e{list, t};
    // The sign turns both the normal and the sense of the angle, so the winding agrees with the
    // side the disk faces.
    const double s = inward ? -1.0 : 1.0;
    // Set once before Begin, as the list keeps it for every vertex of the flat disk.
    e.Normal(0.0, 0.0, s);
    auto at = [&](double radius, int j) {
        const double a = 2.0 * kPi * (j % slices) / slices * s;
        e.Vertex(radius * std::cos(a), radius * std::sin(a), 0.0);
    };
    if (inner <= 0.0) {
        list.Begin(Primitive::TriangleFan);
        e.Vertex(0.0, 0.0, 0.0);
        for (int j = 0; j <= slices; ++j) at(outer, j);
        list.End();
        return;
    }
    list.Begin(Primitive::QuadStrip);
    for (int j = 0; j <= slices; ++j) {
        at(inner, j);
        at(outer, j);
    }
    list.End();
}

}  // namespace trov::views
