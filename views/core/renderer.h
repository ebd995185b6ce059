#pragma once
// The drawing interface of the scenes: the fixed-function OpenGL calls they make, so that one
// drawing routine serves both the visible frame (the GL renderer of the window) and picking
// (PickRenderer, which answers the same names as OpenGL selection, on the CPU).

#include <cstdint>
#include <string_view>

namespace trov::views {

enum class Primitive { Points, Lines, LineStrip, LineLoop, Triangles, TriangleStrip, TriangleFan, Quads, QuadStrip, Polygon };
enum class MatrixKind { ModelView, Projection };
// Switches of the fixed-function pipeline that the scenes turn on and off.
enum class Cap { Lighting, DepthTest, CullFace, LineStipple, PolygonStipple, Blend, Scissor, LogicOp, Texture1D, Light0, Normalize };
// Groups of state that PushAttrib keeps.
namespace AttribBits {
constexpr unsigned Enable = 1, Line = 2, Polygon = 4, Current = 8, Lighting = 16, All = 0xFFFF;
}

class DisplayList;

class Renderer {
public:
    virtual ~Renderer() = default;
    // True for a visible frame, false for a selection pass.
    virtual bool Rendering() const = 0;

    virtual void MatrixMode(MatrixKind kind) = 0;
    virtual void LoadIdentity() = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translate(double x, double y, double z) = 0;
    virtual void Scale(double x, double y, double z) = 0;
    virtual void Rotate(double degrees, double x, double y, double z) = 0;
    // Column-major, as OpenGL takes it.
    virtual void MultMatrix(const double m[16]) = 0;
    virtual void Ortho(double left, double right, double bottom, double top, double nearZ, double farZ) = 0;
    virtual void Frustum(double left, double right, double bottom, double top, double nearZ, double farZ) = 0;
    // A pick region of width x height pixels centred on (x, y) (y from the bottom).
    virtual void PickMatrix(double x, double y, double width, double height, const int viewport[4]) = 0;
    virtual void Viewport(int x, int y, int width, int height) = 0;

    virtual void InitNames() = 0;
    virtual void PushName(std::uint32_t name) = 0;
    virtual void PopName() = 0;
    virtual void LoadName(std::uint32_t name) = 0;

    virtual void Begin(Primitive primitive) = 0;
    virtual void Vertex(double x, double y, double z = 0.0) = 0;
    virtual void End() = 0;
    virtual void Normal(double, double, double) {}
    virtual void Rect(double x1, double y1, double x2, double y2);
    // A flat disc in the z = 0 plane (a fan from the centre, or a ring), facing +z.
    void Disk(double inner, double outer, int slices);

    virtual void Enable(Cap) {}
    virtual void Disable(Cap) {}
    virtual void PushAttrib(unsigned) {}
    virtual void PopAttrib() {}
    virtual void Colour(float, float, float, float = 1.0f) {}
    // Ambient-and-diffuse material of front and back faces.
    virtual void Material(const float[4]) {}
    virtual void Emission(const float[4]) {}
    virtual void LineWidth(float) {}
    virtual void LineStipple(int, std::uint16_t) {}
    virtual void PolygonStipple(const std::uint8_t*) {}
    virtual void Scissor(int, int, int, int) {}
    virtual void LogicOpInvert() {}
    virtual void LogicOpXor() {}
    virtual void BlendAlpha() {}
    virtual void LightPosition(const float[4]) {}
    virtual void StripeScale(double) {}
    virtual void PointSize(float) {}
    virtual void FlatShading(bool) {}
    // Depth test passing always (true) or for nearer fragments (false).
    virtual void DepthAlways(bool) {}
    // Window depth range; selection records depths inside it.
    virtual void DepthRange(double, double) {}
    // Selection rims: 1 writes 1 into the stencil buffer, 2 draws only where it is not 1, 0 off.
    virtual void StencilRim(int) {}

    // A recorded shape; drawn by replaying it unless the renderer keeps it (display lists).
    virtual void CallList(const DisplayList& list);
    // False only when nothing within `radius` of the model point can reach the view volume
    // (selection passes skip what cannot be hit).
    virtual bool MayReach(double, double, double, double) const { return true; }
    // A marker in the stream of primitives (OpenGL feedback's pass-through token).
    virtual void PassThrough(float) {}

    // Text with the window's bitmap font at the current raster position.
    virtual void RasterPos(double x, double y, double z = 0.0) = 0;
    virtual void Text(std::string_view) {}
    // Text turned a quarter to the right, read from the top down: its line hangs down from the
    // raster position and is centred on it across. A renderer that turns no text writes it level.
    virtual void TextDown(std::string_view text) { Text(text); }
};

}  // namespace trov::views
