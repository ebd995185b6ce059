/*
 * Finds what a drawing would hit without drawing it, in the way of OpenGL's selection mode.
 * TrackingRenderer keeps the matrix stacks, viewport and depth range, and converts points to and
 * from the window. PickRenderer takes the same calls a scene makes for display, transforms each
 * vertex at once, clips every primitive against the view volume and remembers the depth range of
 * what survives. Each change of the name stack first writes the pending hits as a record under the
 * old names. Finish must come last, to write the final record and give the count.
 */
#include "views/core/pick_renderer.h"

#include <algorithm>
#include <cmath>

namespace trov::views {

namespace {

using Mat = std::array<double, 16>;

Mat Identity() {
    Mat m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// a x b, column-major.
Mat Mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            // Element (row, column) lies at column * 4 + row, the layout OpenGL uses, so the
            // arrays can be exchanged with it directly.
            for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(c * 4 + k)];
            r[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    return r;
}

// Signed distance of a clip-space point to plane p (inside when >= 0).
double PlaneDistance(const std::array<double, 4>& v, int p) {
    // The planes come in the order left, right, bottom, top, near, far. For w = 1 and x = 0.25 the
    // first two distances are 1.25 and 0.75. They are linear in the point, which lets the clipping
    // find a crossing as da / (da - db).
    switch (p) {
        case 0: return v[3] + v[0];
        case 1: return v[3] - v[0];
        case 2: return v[3] + v[1];
        case 3: return v[3] - v[1];
        case 4: return v[3] + v[2];
        default: return v[3] - v[2];
    }
}

// Mixes all four components before any division by w, so a cut point is also right under a
// perspective projection.
std::array<double, 4> Lerp(const std::array<double, 4>& a, const std::array<double, 4>& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

}  // namespace

// Each stack starts with one identity and PopMatrix keeps the last entry, so back() is valid
// throughout.
TrackingRenderer::TrackingRenderer() {
    modelView_.push_back(Identity());
    projection_.push_back(Identity());
}

// The size counts 32-bit entries, not records or bytes; a record takes three entries plus one per
// name.
PickRenderer::PickRenderer(std::size_t bufferSize) : bufferSize_(bufferSize) {}

void TrackingRenderer::LoadIdentity() { Current() = Identity(); }

void TrackingRenderer::PushMatrix() {
    auto& stack = mode_ == MatrixKind::ModelView ? modelView_ : projection_;
    stack.push_back(stack.back());
}

void TrackingRenderer::PopMatrix() {
    auto& stack = mode_ == MatrixKind::ModelView ? modelView_ : projection_;
    // A pop too many is ignored, where OpenGL would report an underflow and leave the stack alone
    // too.
    if (stack.size() > 1) stack.pop_back();
}

// Multiplies on the right, so the transform given last is the first one a vertex goes through.
void TrackingRenderer::Multiply(const Mat& m) { Current() = Mul(Current(), m); }

void TrackingRenderer::Translate(double x, double y, double z) {
    Mat m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    Multiply(m);
}

void TrackingRenderer::Scale(double x, double y, double z) {
    Mat m = Identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    Multiply(m);
}

void TrackingRenderer::Rotate(double degrees, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    // An axis without direction cannot be normalised, so the matrix stays as it is.
    if (len == 0.0) return;
    x /= len;
    y /= len;
    z /= len;
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    Mat m = Identity();
    // The axis-angle rotation matrix, stored by columns. Turning 90 degrees about z gives m[0] = 0
    // and m[1] = 1, which takes the x axis to the y axis: counter-clockwise seen from +z.
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    Multiply(m);
}

void TrackingRenderer::MultMatrix(const double m[16]) {
    Mat t;
    std::copy(m, m + 16, t.begin());
    Multiply(t);
}

// Maps the box to -1..1 in each direction: bounds of -2 and 2 give a factor of 0.5. The minus in
// m[10] is there because the eye looks along -z. Opposite bounds must differ, since nothing guards
// the divisions.
void TrackingRenderer::Ortho(double l, double r, double b, double t, double n, double f) {
    Mat m = Identity();
    m[0] = 2.0 / (r - l);
    m[5] = 2.0 / (t - b);
    m[10] = -2.0 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    Multiply(m);
}

void TrackingRenderer::Frustum(double l, double r, double b, double t, double n, double f) {
    // Starts from zeros, not the identity, because m[15] must be 0: w is to be -z alone, through
    // m[11]. With n = 1 and f = 3, z = -1 ends at depth -1 and z = -3 at 3 / 3 = 1.
    Mat m{};
    m[0] = 2.0 * n / (r - l);
    m[5] = 2.0 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0;
    m[14] = -2.0 * f * n / (f - n);
    Multiply(m);
}

// Enlarges a small window region until it fills the view volume, so that clipping itself decides
// what is near the cursor. In an 800 pixel wide viewport a region of width 4 at x = 600 gives a
// scale of 200 and a shift of -100, which takes 0.5 to 0. It must be applied before the projection
// is multiplied on. A region without size changes nothing.
void TrackingRenderer::PickMatrix(double x, double y, double width, double height, const int viewport[4]) {
    if (width <= 0 || height <= 0) return;
    Translate((viewport[2] - 2.0 * (x - viewport[0])) / width, (viewport[3] - 2.0 * (y - viewport[1])) / height, 0.0);
    Scale(viewport[2] / width, viewport[3] / height, 1.0);
}

void TrackingRenderer::Viewport(int x, int y, int width, int height) { viewport_ = {x, y, width, height}; }

void TrackingRenderer::DepthRange(double nearZ, double farZ) {
    depthNear_ = std::clamp(nearZ, 0.0, 1.0);
    depthFar_ = std::clamp(farZ, 0.0, 1.0);
}

bool TrackingRenderer::Unproject(double wx, double wy, double wz, std::array<double, 3>& out) const {
    // Both matrices are undone in one step, so the result is in the coordinates that were current
    // when the top model-view matrix was set.
    const Mat m = Mul(projection_.back(), modelView_.back());
    // Inverse by cofactors (column-major, as OpenGL's utility library does it).
    Mat inv{};
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The entries of inv are still cofactors here; the division by the determinant happens when
    // the point is multiplied. A determinant of zero means the matrices flatten space and no
    // single point can be given back.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0) return false;
    const double w = std::max(1, viewport_[2]), h = std::max(1, viewport_[3]);
    // Window x and y become -1..1 over the viewport: 600 of 800 gives 0.5. Window y must count
    // from the bottom, and wz runs from 0 at the near plane to 1 at the far plane, whatever
    // DepthRange has set.
    const double in[4] = {(wx - viewport_[0]) / w * 2.0 - 1.0, (wy - viewport_[1]) / h * 2.0 - 1.0, wz * 2.0 - 1.0, 1.0};
    double o[4];
    for (int r = 0; r < 4; ++r) o[r] = (inv[r] * in[0] + inv[4 + r] * in[1] + inv[8 + r] * in[2] + inv[12 + r] * in[3]) / det;
    // A w of zero is a point at infinity; out is left untouched, as with the determinant.
    if (o[3] == 0.0) return false;
    out = {o[0] / o[3], o[1] / o[3], o[2] / o[3]};
    return true;
}

std::array<double, 3> TrackingRenderer::Project(double x, double y, double z) const {
    const Vec4 c = ToClip(x, y, z);
    // Dividing by 1 when w is zero avoids infinities; such a point has no true window position.
    const double w = c[3] != 0.0 ? c[3] : 1.0;
    return {viewport_[0] + (c[0] / w * 0.5 + 0.5) * viewport_[2], viewport_[1] + (c[1] / w * 0.5 + 0.5) * viewport_[3],
            c[2] / w * 0.5 + 0.5};
}

// Writes one record if anything was hit since the last one: the number of names, the smallest and
// largest depth, then the names from the bottom of the stack up. Three names take six entries.
void PickRenderer::WriteRecord() {
    if (!hitFlag_) return;
    hitFlag_ = false;
    const std::size_t need = 3 + names_.size();
    // Once a record does not fit, later ones are dropped even if they are shorter, so the buffer
    // holds an unbroken run of whole records from the start.
    if (overflow_ || buffer_.size() + need > bufferSize_) {
        overflow_ = true;
        return;
    }
    auto depth = [](double z) {
        z = std::clamp(z, 0.0, 1.0);
        // Spreads 0..1 over the whole unsigned range, as OpenGL does: 0.5 becomes 2147483647. The
        // clamp keeps the conversion from overflowing.
        return static_cast<std::uint32_t>(z * 4294967295.0);
    };
    buffer_.push_back(static_cast<std::uint32_t>(names_.size()));
    buffer_.push_back(depth(minZ_));
    buffer_.push_back(depth(maxZ_));
    buffer_.insert(buffer_.end(), names_.begin(), names_.end());
    ++hits_;
    // The reversed range stands for no hits yet, so the next hit sets both ends.
    minZ_ = 1.0;
    maxZ_ = 0.0;
}

void PickRenderer::InitNames() {
    WriteRecord();
    names_.clear();
}
void PickRenderer::PushName(std::uint32_t name) {
    // Writing before the stack changes is what ties a hit to the names it was drawn under; the
    // other name calls do the same.
    WriteRecord();
    names_.push_back(name);
}
void PickRenderer::PopName() {
    WriteRecord();
    if (!names_.empty()) names_.pop_back();
}
void PickRenderer::LoadName(std::uint32_t name) {
    WriteRecord();
    // Replaces the top name and does nothing on an empty stack, so a caller has to push a name
    // before loading others.
    if (!names_.empty()) names_.back() = name;
}

TrackingRenderer::Vec4 TrackingRenderer::ToClip(double x, double y, double z) const {
    // Uses the matrices as they stand at each call, so a matrix change affects just the vertices
    // that follow. The result is not divided by w, as clipping needs it whole.
    const Mat m = Mul(projection_.back(), modelView_.back());
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
}

void PickRenderer::Hit(double windowZ) {
    // Brings the depth from 0..1 into the range set by DepthRange before it widens the pending
    // record.
    windowZ = depthNear_ + (depthFar_ - depthNear_) * windowZ;
    hitFlag_ = true;
    minZ_ = std::min(minZ_, windowZ);
    maxZ_ = std::max(maxZ_, windowZ);
}

void PickRenderer::Point(const Vec4& p) {
    for (int plane = 0; plane < 6; ++plane)
        if (PlaneDistance(p, plane) < 0.0) return;
    Hit(0.5 * p[2] / p[3] + 0.5);
}

// Narrows the visible part t0..t1 of the line plane by plane. An entering line with da = -1 and db
// = 3 starts at t = 0.25.
void PickRenderer::Segment(const Vec4& a, const Vec4& b) {
    double t0 = 0.0, t1 = 1.0;
    for (int plane = 0; plane < 6; ++plane) {
        const double da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
        if (da < 0 && db < 0) return;
        if (da < 0) t0 = std::max(t0, da / (da - db));
        else if (db < 0) t1 = std::min(t1, da / (da - db));
    }
    // Each end may be cut by a different plane without the line passing through the volume, as
    // when it runs past a corner; the parts then do not overlap.
    if (t0 > t1) return;
    const Vec4 p = Lerp(a, b, t0), q = Lerp(a, b, t1);
    // Depth runs evenly along the line in the window, so its two visible ends give the smallest
    // and largest values.
    Hit(0.5 * p[2] / p[3] + 0.5);
    Hit(0.5 * q[2] / q[3] + 0.5);
}

void PickRenderer::Polygon(std::vector<Vec4> poly, bool cullable) {
    if (poly.size() < 3) return;
    if (cullable && cull_) {
        // Facing from the projected winding; counter-clockwise faces the viewer.
        double area = 0.0;
        bool projectable = true;
        // The winding can be judged after the division just when every w is positive. Otherwise
        // the culling test is skipped and the polygon goes on to clipping, which copes with points
        // behind the eye.
        for (const auto& v : poly) projectable = projectable && v[3] > 0.0;
        if (projectable) {
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const auto& p = poly[i];
                const auto& q = poly[(i + 1) % poly.size()];
                area += (p[0] / p[3]) * (q[1] / q[3]) - (q[0] / q[3]) * (p[1] / p[3]);
            }
            // The sum is twice the signed area: (0,0), (1,0), (0,1) gives 1. Zero is dropped as
            // well, so a polygon seen edge-on counts as not facing the viewer.
            if (area <= 0.0) return;
        }
    }
    // Cuts the polygon by one plane after another, each working on the outcome of the last.
    // Corners inside are kept, and an edge that changes sides adds its crossing point, in order
    // round the outline.
    for (int plane = 0; plane < 6 && !poly.empty(); ++plane) {
        std::vector<Vec4> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec4& a = poly[i];
            const Vec4& b = poly[(i + 1) % poly.size()];
            const double da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
            if (da >= 0) out.push_back(a);
            if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
        }
        poly.swap(out);
    }
    // The depths of the remaining corners bound the whole visible part; a polygon clipped away
    // leaves none and so no hit.
    for (const auto& v : poly) Hit(0.5 * v[2] / v[3] + 0.5);
}

void PickRenderer::Begin(Primitive primitive) {
    primitive_ = primitive;
    vertices_.clear();
}

void PickRenderer::Vertex(double x, double y, double z) { vertices_.push_back(ToClip(x, y, z)); }

// Splits the collected vertices into points, segments and polygons. Left-over vertices that do not
// complete a primitive are ignored, as in OpenGL.
void PickRenderer::End() {
    const auto& v = vertices_;
    const std::size_t n = v.size();
    switch (primitive_) {
        case Primitive::Points:
            for (const auto& p : v) Point(p);
            break;
        case Primitive::Lines:
            for (std::size_t i = 0; i + 1 < n; i += 2) Segment(v[i], v[i + 1]);
            break;
        case Primitive::LineStrip:
            for (std::size_t i = 0; i + 1 < n; ++i) Segment(v[i], v[i + 1]);
            break;
        case Primitive::LineLoop:
            for (std::size_t i = 0; i + 1 < n; ++i) Segment(v[i], v[i + 1]);
            if (n > 1) Segment(v[n - 1], v[0]);
            break;
        case Primitive::Triangles:
            for (std::size_t i = 0; i + 2 < n; i += 3) Polygon({v[i], v[i + 1], v[i + 2]}, true);
            break;
        case Primitive::TriangleStrip:
            // Every second triangle of a strip winds the other way, so its first two vertices are
            // swapped; otherwise culling would drop half of a visible strip.
            for (std::size_t i = 0; i + 2 < n; ++i)
                Polygon(i % 2 ? std::vector<Vec4>{v[i + 1], v[i], v[i + 2]} : std::vector<Vec4>{v[i], v[i + 1], v[i + 2]}, true);
            break;
        case Primitive::TriangleFan:
            for (std::size_t i = 1; i + 1 < n; ++i) Polygon({v[0], v[i], v[i + 1]}, true);
            break;
        case Primitive::Quads:
            for (std::size_t i = 0; i + 3 < n; i += 4) Polygon({v[i], v[i + 1], v[i + 2], v[i + 3]}, true);
            break;
        case Primitive::QuadStrip:
            // A strip gives its vertices in pairs, so the last two are exchanged to go round the
            // quad instead of crossing it.
            for (std::size_t i = 0; i + 3 < n; i += 2) Polygon({v[i], v[i + 1], v[i + 3], v[i + 2]}, true);
            break;
        case Primitive::Polygon:
            Polygon(v, true);
            break;
    }
    vertices_.clear();
}

// Face culling is the one switch followed here, and the rest are ignored. Scenes can therefore
// make the same calls as for display.
void PickRenderer::Enable(Cap cap) {
    if (cap == Cap::CullFace) cull_ = true;
}
void PickRenderer::Disable(Cap cap) {
    if (cap == Cap::CullFace) cull_ = false;
}
// Saves the culling state whatever the mask says, so each PopAttrib finds its own entry.
void PickRenderer::PushAttrib(unsigned) { cullStack_.push_back(cull_); }
void PickRenderer::PopAttrib() {
    if (cullStack_.empty()) return;
    cull_ = cullStack_.back();
    cullStack_.pop_back();
}

// A raster position inside the view volume counts as a hit, as in OpenGL's selection mode, so text
// can be picked by its starting point.
void PickRenderer::RasterPos(double x, double y, double z) { Point(ToClip(x, y, z)); }

// A quick test with which a caller can leave out an object before sending its vertices. It answers
// true in doubtful cases, which costs time but loses no hit.
bool PickRenderer::MayReach(double x, double y, double z, double radius) const {
    const Mat& mv = modelView_.back();
    const Mat& p = projection_.back();
    // The sphere in eye space: its centre moved, its radius grown by the largest scale.
    const double e[4] = {mv[0] * x + mv[4] * y + mv[8] * z + mv[12], mv[1] * x + mv[5] * y + mv[9] * z + mv[13],
                         mv[2] * x + mv[6] * y + mv[10] * z + mv[14], mv[3] * x + mv[7] * y + mv[11] * z + mv[15]};
    if (e[3] <= 0.0) return true;
    double scale = 0.0;
    for (int c = 0; c < 3; ++c)
        scale = std::max(scale, std::sqrt(mv[c * 4] * mv[c * 4] + mv[c * 4 + 1] * mv[c * 4 + 1] + mv[c * 4 + 2] * mv[c * 4 + 2]));
    // The small enlargement keeps rounding from ruling out a sphere that just touches a plane.
    const double r = radius * scale / e[3] * 1.001 + 1e-9;
    const double ex = e[0] / e[3], ey = e[1] / e[3], ez = e[2] / e[3];
    // The six planes of the view volume in eye space (rows of the projection added to or taken
    // from its last row); the sphere is out when it lies wholly behind one of them.
    for (int plane = 0; plane < 6; ++plane) {
        // Planes 0 and 1 use row 0 with plus and minus, 2 and 3 row 1, 4 and 5 row 2, the same
        // order as in PlaneDistance.
        const int row = plane / 2;
        const double sign = plane % 2 == 0 ? 1.0 : -1.0;
        const double a = p[3] + sign * p[row], b = p[7] + sign * p[4 + row], c = p[11] + sign * p[8 + row];
        const double d = p[15] + sign * p[12 + row];
        const double length = std::sqrt(a * a + b * b + c * c);
        // A row combination without direction describes no plane and cannot be normalised, so it
        // rules nothing out.
        if (length == 0.0) continue;
        if ((a * ex + b * ey + c * ez + d) / length < -r) return false;
    }
    return true;
}

// Writes the hits still pending under the last names, which no name call has flushed. The answer
// is the number of records, or -1 if the buffer was too small, as glRenderMode reports it.
int PickRenderer::Finish() {
    WriteRecord();
    return overflow_ ? -1 : hits_;
}

}  // namespace trov::views
