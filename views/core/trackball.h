#pragma once
// The virtual trackball of the three-dimensional windows: a drag of the pointer turns the model
// as if it rolled a ball lying under the window. Points are in window-normalised units (-1..1,
// y upwards); the rotation between two points comes back as a unit quaternion (x, y, z, w) and
// is turned into a row-by-row matrix for row vectors.

#include <array>

#include "views/core/view_settings.h"

namespace trov::views {

using Vector3 = std::array<float, 3>;
using Quaternion = std::array<float, 4>;  // x, y, z, w (w the scalar part)

inline constexpr float kTrackballRadius = 0.8f;

// Vector helpers in single precision; the length is summed in double precision.
void VZero(Vector3& v);
void VSet(Vector3& v, float x, float y, float z);
void VSub(const Vector3& a, const Vector3& b, Vector3& out);
void VCopy(const Vector3& from, Vector3& to);
// The output may be one of the inputs.
void VCross(const Vector3& a, const Vector3& b, Vector3& out);
float VLength(const Vector3& v);
void VScale(Vector3& v, float factor);
void VNormal(Vector3& v);
float VDot(const Vector3& a, const Vector3& b);
void VAdd(const Vector3& a, const Vector3& b, Vector3& out);

// Height of the ball of radius r over (x, y): on the sphere near the centre, on a hyperbolic
// sheet further out so that points outside the ball still turn smoothly.
float SphereHeight(float r, float x, float y);
// The rotation that carries the ball point under (x1, y1) to the one under (x2, y2).
void TrackballRotation(Quaternion& q, float x1, float y1, float x2, float y2);
void AxisAngleToQuaternion(const Vector3& axis, float angle, Quaternion& q);
void QuaternionToMatrix(Matrix4& m, const Quaternion& q);

}  // namespace trov::views
