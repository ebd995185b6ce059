#pragma once
// The scenes' drawing interface over a compatibility-profile OpenGL context: immediate mode,
// fixed-function state, and label text from bitmap display lists of the window font.

#include <QFont>

#include <cstdint>
#include <map>
#include <vector>

#include "views/core/pick_renderer.h"
#include "views/core/view_settings.h"

namespace trov::views {

// The window font's metrics as the views lay labels out with them, the advance of each character
// they draw among them.
TextMetrics FontMetricsOf(const QFont& font);

// The glyph cache of the window font: characters 32..126 and the ellipsis (in the cell of 127)
// in one alpha texture, made once per font, so that labels are drawn as textured quads in few
// calls.
class GlyphLists {
public:
    ~GlyphLists();
    // Rebuilds the cache for the font (needs the current context); the metrics for label layout.
    TextMetrics Build(const QFont& font);
    void Release();
    unsigned Texture() const { return texture_; }
    // Texture coordinates and size of a character's cell; its advance in pixels.
    struct Glyph {
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        int advance = 0;
    };
    const Glyph& Of(unsigned char c) const { return glyphs_[c < 32 || c > 127 ? 0 : c - 32]; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int Descent() const { return descent_; }

private:
    unsigned texture_ = 0;
    Glyph glyphs_[96];
    int cellWidth_ = 0, cellHeight_ = 0, descent_ = 0;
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
    void PointSize(float size) override;
    void FlatShading(bool flat) override;
    void DepthAlways(bool always) override;
    void DepthRange(double nearZ, double farZ) override;
    void StencilRim(int stage) override;
    // Compiled once into an OpenGL display list per content of the list.
    void CallList(const DisplayList& list) override;
    // Deletes the compiled lists (needs the current context).
    void ReleaseLists();
    // The context runs ARB fragment programs (depth peeling); text is drawn without them.
    void SetFragmentPrograms(bool on) { fragmentPrograms_ = on; }
    void RasterPos(double x, double y, double z = 0.0) override;
    void Text(std::string_view text) override;
    void TextDown(std::string_view text) override;
    // Draws the labels queued since the last flush (before a state change and after a frame).
    void FlushText();
    // The size of the window's drawing surface in pixels.
    void SetSurface(int width, int height) {
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }

private:
    struct Quad {
        float x, y;  // lower left in window pixels; turned: the glyph's upper left corner
        unsigned char c;
        float rgba[4];
        bool turned = false;  // a quarter to the right, its top towards +x
    };
    // The GL's own matrix for the current mode, loaded from the tracked one.
    void Load();
    const GlyphLists& glyphs_;
    float colour_[4] = {1, 1, 1, 1};
    bool rasterValid_ = false;
    float rasterX_ = 0, rasterY_ = 0;
    float rasterColour_[4] = {1, 1, 1, 1};
    std::vector<Quad> pending_;
    int surfaceWidth_ = 1, surfaceHeight_ = 1;
    struct Compiled {
        std::uint64_t version = 0;
        unsigned name = 0;
    };
    std::map<const DisplayList*, Compiled> lists_;
    bool fragmentPrograms_ = false;
};

}  // namespace trov::views
