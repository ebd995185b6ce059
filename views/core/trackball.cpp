/*
 * Turns a pointer drag into a rotation. TrackballRotation lifts both points onto the ball with
 * SphereHeight, takes the axis from their cross product and the angle from their distance, and
 * AxisAngleToQuaternion packs the two for QuaternionToMatrix.
 */
#include "views/core/trackball.h"

#include <algorithm>
#include <cmath>

namespace trov::views {

void VZero(Vector3& v) { v = {0.0f, 0.0f, 0.0f}; }
void VSet(Vector3& v, float x, float y, float z) { v = {x, y, z}; }
void VSub(const Vector3& a, const Vector3& b, Vector3& out) { out = {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
void VCopy(const Vector3& from, Vector3& to) { to = from; }

void VCross(const Vector3& a, const Vector3& b, Vector3& out) {
    const Vector3 t{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out = t;
}

float VLength(const Vector3& v) {
    const double s = static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] + static_cast<double>(v[2]) * v[2];
    return static_cast<float>(std::sqrt(s));
}

void VScale(Vector3& v, float factor) {
    for (float& c : v) c *= factor;
}

// The length must not be zero; TrackballRotation tests its axis for this before passing it on.
void VNormal(Vector3& v) { VScale(v, 1.0f / VLength(v)); }

float VDot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void VAdd(const Vector3& a, const Vector3& b, Vector3& out) { out = {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

float SphereHeight(float r, float x, float y) {
    const float d = std::sqrt(x * x + y * y);
    // Both surfaces give r / sqrt(2) at the border d = r / sqrt(2), so the height has no step
    // there: 0.566 for r = 0.8.
    if (d < r * 0.70710677f) return std::sqrt(r * r - d * d);
    const float t = r / 1.4142135f;
    return t * t / d;
}

void TrackballRotation(Quaternion& q, float x1, float y1, float x2, float y2) {
    q = {0.0f, 0.0f, 0.0f, 1.0f};
    if (x1 == x2 && y1 == y2) return;
    const Vector3 p1{x1, y1, SphereHeight(kTrackballRadius, x1, y1)};
    const Vector3 p2{x2, y2, SphereHeight(kTrackballRadius, x2, y2)};
    Vector3 axis;
    // The order p2, p1 gives the reverse axis, which is needed because the layout in
    // QuaternionToMatrix turns row vectors the opposite way.
    VCross(p2, p1, axis);
    // Two distinct points along one ray give no axis; a turn about none would fill the view's
    // matrix with NaN for good.
    if (VLength(axis) == 0.0f) return;
    Vector3 d;
    VSub(p1, p2, d);
    // Far points can lie more than a diameter apart: (-1, 0) and (1, 0) give 2 / 1.6 = 1.25, which
    // asin cannot take until it is clamped to 1, a half turn.
    const float t = std::clamp(VLength(d) / (2.0f * kTrackballRadius), -1.0f, 1.0f);
    AxisAngleToQuaternion(axis, 2.0f * std::asin(t), q);
}

void AxisAngleToQuaternion(const Vector3& axis, float angle, Quaternion& q) {
    Vector3 a = axis;
    VNormal(a);
    VScale(a, std::sin(angle / 2.0f));
    q = {a[0], a[1], a[2], std::cos(angle / 2.0f)};
}

void QuaternionToMatrix(Matrix4& m, const Quaternion& q) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    m = {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (z * x + y * w), 0.0,
         2.0 * (x * y + z * w), 1.0 - 2.0 * (z * z + x * x), 2.0 * (y * z - x * w), 0.0,
         2.0 * (z * x - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (y * y + x * x), 0.0,
         0.0, 0.0, 0.0, 1.0};
}

}  // namespace trov::views
