#pragma once
// OpenGL selection on the CPU: the scenes draw into it as into the window, and it records a hit
// record (name stack, minimum and maximum window depth) for every name-stack state under which
// a primitive reached the view volume, as glRenderMode(GL_SELECT) would. Back faces are culled
// while CullFace is on, as the window's frames do.

#include <array>
#include <vector>

#include "views/core/renderer.h"

namespace trov::views {

// Keeps the projection and model-view stacks and the viewport as OpenGL does, so that a
// renderer can project points and pick without asking the GL.
class TrackingRenderer : public Renderer {
public:
    TrackingRenderer();
    void MatrixMode(MatrixKind kind) override { mode_ = kind; }
    void LoadIdentity() override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(double x, double y, double z) override;
    void Scale(double x, double y, double z) override;
    void Rotate(double degrees, double x, double y, double z) override;
    void MultMatrix(const double m[16]) override;
    void Ortho(double l, double r, double b, double t, double n, double f) override;
    void Frustum(double l, double r, double b, double t, double n, double f) override;
    void PickMatrix(double x, double y, double width, double height, const int viewport[4]) override;
    void Viewport(int x, int y, int width, int height) override;
    void DepthRange(double nearZ, double farZ) override;

    using Mat = std::array<double, 16>;  // column-major
    using Vec4 = std::array<double, 4>;
    // Clip coordinates of a model point under the current matrices.
    Vec4 ToClip(double x, double y, double z) const;
    // Window coordinates (x, y from the viewport's lower left, depth 0..1) of a model point.
    std::array<double, 3> Project(double x, double y, double z) const;
    // The model point under window coordinates (x, y from the viewport's lower left, depth 0..1);
    // false when the matrices cannot be inverted.
    bool Unproject(double wx, double wy, double wz, std::array<double, 3>& out) const;
    const std::array<int, 4>& CurrentViewport() const { return viewport_; }
    const Mat& ModelView() const { return modelView_.back(); }
    const Mat& Projection() const { return projection_.back(); }

protected:
    Mat& Current() { return mode_ == MatrixKind::ModelView ? modelView_.back() : projection_.back(); }
    void Multiply(const Mat& m);

    MatrixKind mode_ = MatrixKind::ModelView;
    std::vector<Mat> modelView_, projection_;
    std::array<int, 4> viewport_{0, 0, 1, 1};
    double depthNear_ = 0.0, depthFar_ = 1.0;
};

class PickRenderer : public TrackingRenderer {
public:
    explicit PickRenderer(std::size_t bufferSize = 4096);

    bool Rendering() const override { return false; }
    void InitNames() override;
    void PushName(std::uint32_t name) override;
    void PopName() override;
    void LoadName(std::uint32_t name) override;

    void Begin(Primitive primitive) override;
    void Vertex(double x, double y, double z = 0.0) override;
    void End() override;
    void Enable(Cap cap) override;
    void Disable(Cap cap) override;
    void PushAttrib(unsigned) override;
    void PopAttrib() override;
    void RasterPos(double x, double y, double z = 0.0) override;
    bool MayReach(double x, double y, double z, double radius) const override;

    // Ends the pass: the number of hit records (-1 when the buffer overflowed) and the buffer
    // of records (count, minimum depth, maximum depth, names...).
    int Finish();
    const std::vector<std::uint32_t>& Buffer() const { return buffer_; }

private:
    void Polygon(std::vector<Vec4> poly, bool cullable);
    void Segment(const Vec4& a, const Vec4& b);
    void Point(const Vec4& p);
    void Hit(double windowZ);
    void WriteRecord();

    std::vector<std::uint32_t> names_;
    std::vector<std::uint32_t> buffer_;
    std::size_t bufferSize_;
    int hits_ = 0;
    bool overflow_ = false;
    bool hitFlag_ = false;
    double minZ_ = 1.0, maxZ_ = 0.0;
    Primitive primitive_ = Primitive::Points;
    std::vector<Vec4> vertices_;
    bool cull_ = true;
    std::vector<bool> cullStack_;
};

}  // namespace trov::views
