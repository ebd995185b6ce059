#pragma once
// The scenes' drawing interface over a compatibility-profile OpenGL context: immediate mode,
// fixed-function state, and label text from bitmap display lists of the window font.

#include <QFont>

#include "views/core/pick_renderer.h"
#include "views/core/view_settings.h"

namespace trov::views {

// The window font's characters 32..127 as 128 display lists of bitmaps (made once per font).
class GlyphLists {
public:
    ~GlyphLists();
    // Rebuilds the lists for the font (needs the current context); the metrics for label layout.
    TextMetrics Build(const QFont& font);
    void Release();
    unsigned Base() const { return base_; }

private:
    unsigned base_ = 0;
};

class GlRenderer : public TrackingRenderer {
public:
    explicit GlRenderer(const GlyphLists& glyphs) : glyphs_(glyphs) {}
    bool Rendering() const override { return true; }

    void MatrixMode(MatrixKind kind) override;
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

    void InitNames() override {}
    void PushName(std::uint32_t) override {}
    void PopName() override {}
    void LoadName(std::uint32_t) override {}

    void Begin(Primitive primitive) override;
    void Vertex(double x, double y, double z = 0.0) override;
    void End() override;
    void Normal(double x, double y, double z) override;
    void Enable(Cap cap) override;
    void Disable(Cap cap) override;
    void PushAttrib(unsigned mask) override;
    void PopAttrib() override;
    void Colour(float r, float g, float b, float a = 1.0f) override;
    void Material(const float rgba[4]) override;
    void Emission(const float rgba[4]) override;
    void LineWidth(float w) override;
    void LineStipple(int factor, std::uint16_t pattern) override;
    void PolygonStipple(const std::uint8_t* mask) override;
    void Scissor(int x, int y, int w, int h) override;
    void LogicOpInvert() override;
    void LogicOpXor() override;
    void BlendAlpha() override;
    void LightPosition(const float position[4]) override;
    void StripeScale(double n) override;
    void RasterPos(double x, double y, double z = 0.0) override;
    void Text(std::string_view text) override;

private:
    // The GL's own matrix for the current mode, loaded from the tracked one.
    void Load();
    const GlyphLists& glyphs_;
};

}  // namespace trov::views
