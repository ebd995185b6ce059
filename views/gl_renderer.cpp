/*
 * Draws through fixed-function OpenGL while a tracking base class keeps its own copy of the
 * matrices and viewport. Matrix calls update the tracked copy first and then bring OpenGL into
 * line, so positions can be projected without asking OpenGL. Text takes a separate path:
 * GlyphLists paints a font into one texture, RasterPos fixes a pixel and a colour, Text and
 * TextDown queue quads, and FlushText draws the queue. Changes to the viewport or scissor state
 * flush first, because queued text must be clipped by the box in force when it was written. The
 * OpenGL calls need the context to be current.
 */
#include "views/gl_renderer.h"

#include "views/core/display_list.h"
#include "views/core/helpers.h"

#include <GL/gl.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace trov::views {

namespace {

GLenum ToGl(Primitive p) {
    switch (p) {
        case Primitive::Points: return GL_POINTS;
        case Primitive::Lines: return GL_LINES;
        case Primitive::LineStrip: return GL_LINE_STRIP;
        case Primitive::LineLoop: return GL_LINE_LOOP;
        case Primitive::Triangles: return GL_TRIANGLES;
        case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
        case Primitive::Quads: return GL_QUADS;
        case Primitive::QuadStrip: return GL_QUAD_STRIP;
        case Primitive::Polygon: return GL_POLYGON;
    }
    // Reached only by a value outside the enumerators.
    return GL_POINTS;
}

GLenum ToGl(Cap c) {
    switch (c) {
        case Cap::Lighting: return GL_LIGHTING;
        case Cap::DepthTest: return GL_DEPTH_TEST;
        case Cap::CullFace: return GL_CULL_FACE;
        case Cap::LineStipple: return GL_LINE_STIPPLE;
        case Cap::PolygonStipple: return GL_POLYGON_STIPPLE;
        case Cap::Blend: return GL_BLEND;
        case Cap::Scissor: return GL_SCISSOR_TEST;
        case Cap::LogicOp: return GL_COLOR_LOGIC_OP;
        case Cap::Texture1D: return GL_TEXTURE_1D;
        case Cap::Light0: return GL_LIGHT0;
        case Cap::Normalize: return GL_NORMALIZE;
    }
    return GL_LIGHTING;
}

}  // namespace

GlyphLists::~GlyphLists() = default;  // the texture goes with its context

// Zeroing the name makes a second call harmless and turns Text and TextDown into no-ops until the
// next Build.
void GlyphLists::Release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
}

namespace {

// The character of a glyph cell: 32 to 126 their own, 127 the ellipsis (DEL draws nothing).
QChar CellCharacter(int c) { return c == 127 ? QChar(char16_t{0x2026}) : QChar(static_cast<char16_t>(c)); }

// The glyph cell of the character at text[i], and how many bytes it takes; cell 0 for a byte
// the views do not draw.
std::pair<unsigned char, std::size_t> CellAt(std::string_view text, std::size_t i) {
    // The ellipsis is tested first, since it is matched as a whole sequence and takes one cell;
    // any other byte is looked up by itself.
    if (text.substr(i, kEllipsis.size()) == kEllipsis) return {127, kEllipsis.size()};
    const auto c = static_cast<unsigned char>(text[i]);
    return {c >= 32 && c <= 126 ? c : 0, 1};
}

}  // namespace

TextMetrics FontMetricsOf(const QFont& font) {
    const QFontMetrics fm(font);
    TextMetrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.averageCharWidth = fm.averageCharWidth();
    m.overhang = 0;
    // The advances are indexed from the space character, so 'A' (65) is entry 33.
    for (int c = 32; c < 128; ++c) m.advances[static_cast<std::size_t>(c - 32)] = static_cast<std::int16_t>(fm.horizontalAdvance(CellCharacter(c)));
    return m;
}

TextMetrics GlyphLists::Build(const QFont& font) {
    Release();
    const QFontMetrics fm(font);
    const TextMetrics m = FontMetricsOf(font);
    descent_ = m.descent;
    // The two spare columns keep neighbouring glyphs apart in the texture, and the minimum of 1
    // avoids an empty image.
    cellWidth_ = std::max(1, fm.maxWidth() + 2);
    cellHeight_ = std::max(1, m.height);
    // 16 x 6 cells; rows of the image from the top, texture rows from the bottom.
    const int width = 16 * cellWidth_, height = 6 * cellHeight_;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0);
    {
        // The inner scope ends the painter before the image's pixels are read below.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        for (int c = 32; c < 128; ++c) {
            // 'A' (65) gives k = 33, so column 1 of row 2.
            const int k = c - 32, col = k % 16, row = k / 16;
            p.drawText(col * cellWidth_, row * cellHeight_ + m.ascent, QString(CellCharacter(c)));
        }
    }
    std::vector<GLubyte> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        // Flips the image: texture row 0 takes the bottom image line, because t grows upwards.
        const uchar* line = image.constScanLine(height - 1 - y);
        std::copy(line, line + width, alpha.begin() + static_cast<long>(y) * width);
    }
    for (int c = 32; c < 128; ++c) {
        const int k = c - 32, col = k % 16, row = k / 16;
        Glyph& g = glyphs_[k];
        g.advance = m.advances[static_cast<std::size_t>(k)];
        g.s0 = static_cast<float>(col * cellWidth_) / width;
        // One column beyond the advance is kept for overhanging ink, up to the cell's edge.
        // FlushText computes its quad width the same way, so one texel falls on one pixel; change
        // both together.
        g.s1 = static_cast<float>(col * cellWidth_ + std::min(cellWidth_, g.advance + 1)) / width;
        // With cells 20 high the texture is 120 high, and row 0 spans t from 100/120 to 1.
        g.t1 = static_cast<float>(height - row * cellHeight_) / height;
        g.t0 = static_cast<float>(height - (row + 1) * cellHeight_) / height;
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The rows are tightly packed bytes; the default alignment of 4 would skew the image whenever
    // the width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    // The default minifying filter expects mipmaps, and with only level 0 supplied the texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return m;
}

// Replaces OpenGL's current matrix with the top of the tracked stack for the same mode. The
// transforms below compute in the base class and call this, so the product is worked out once and
// both sides hold the same matrix.
void GlRenderer::Load() {
    const Mat& m = mode_ == MatrixKind::ModelView ? modelView_.back() : projection_.back();
    glLoadMatrixd(m.data());
}

void GlRenderer::MatrixMode(MatrixKind kind) {
    TrackingRenderer::MatrixMode(kind);
    glMatrixMode(kind == MatrixKind::ModelView ? GL_MODELVIEW : GL_PROJECTION);
}
void GlRenderer::LoadIdentity() {
    TrackingRenderer::LoadIdentity();
    glLoadIdentity();
}
void GlRenderer::PushMatrix() {
    // Both stacks must move together: Load writes only the top entry, so a pop on one side alone
    // would leave the two out of step.
    TrackingRenderer::PushMatrix();
    glPushMatrix();
}
void GlRenderer::PopMatrix() {
    TrackingRenderer::PopMatrix();
    glPopMatrix();
}
void GlRenderer::Translate(double x, double y, double z) {
    TrackingRenderer::Translate(x, y, z);
    Load();
}
void GlRenderer::Scale(double x, double y, double z) {
    TrackingRenderer::Scale(x, y, z);
    Load();
}
void GlRenderer::Rotate(double degrees, double x, double y, double z) {
    TrackingRenderer::Rotate(degrees, x, y, z);
    Load();
}
void GlRenderer::MultMatrix(const double m[16]) {
    TrackingRenderer::MultMatrix(m);
    Load();
}
void GlRenderer::Ortho(double l, double r, double b, double t, double n, double f) {
    TrackingRenderer::Ortho(l, r, b, t, n, f);
    Load();
}
void GlRenderer::Frustum(double l, double r, double b, double t, double n, double f) {
    TrackingRenderer::Frustum(l, r, b, t, n, f);
    Load();
}
void GlRenderer::PickMatrix(double x, double y, double width, double height, const int viewport[4]) {
    TrackingRenderer::PickMatrix(x, y, width, height, viewport);
    Load();
}
void GlRenderer::Viewport(int x, int y, int width, int height) {
    // Queued text belongs to the old viewport and must be drawn before the scissor box moves.
    FlushText();
    TrackingRenderer::Viewport(x, y, width, height);
    glViewport(x, y, width, height);
    // Nothing a scene draws leaves its viewport, text included.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
}

void GlRenderer::Begin(Primitive p) { glBegin(ToGl(p)); }
void GlRenderer::Vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void GlRenderer::End() { glEnd(); }
void GlRenderer::Normal(double x, double y, double z) { glNormal3d(x, y, z); }

void GlRenderer::Enable(Cap cap) {
    if (cap == Cap::Scissor) FlushText();
    glEnable(ToGl(cap));
    // The 1D texture coordinate is generated from the vertex position, so generation is switched
    // on and off with the texture.
    if (cap == Cap::Texture1D) glEnable(GL_TEXTURE_GEN_S);
}
void GlRenderer::Disable(Cap cap) {
    if (cap == Cap::Scissor) FlushText();
    glDisable(ToGl(cap));
    if (cap == Cap::Texture1D) glDisable(GL_TEXTURE_GEN_S);
}
void GlRenderer::PushAttrib(unsigned mask) {
    GLbitfield bits = 0;
    // The enable bit saves only whether the scissor test is on; the scissor bit saves its box as
    // well.
    if (mask & AttribBits::Enable) bits |= GL_ENABLE_BIT | GL_SCISSOR_BIT;
    if (mask & AttribBits::Line) bits |= GL_LINE_BIT;
    if (mask & AttribBits::Polygon) bits |= GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT;
    if (mask & AttribBits::Current) bits |= GL_CURRENT_BIT;
    if (mask & AttribBits::Lighting) bits |= GL_LIGHTING_BIT;
    // An empty mask still pushes something, so that the matching PopAttrib has an entry to take
    // off.
    glPushAttrib(bits ? bits : GL_ENABLE_BIT);
}
void GlRenderer::PopAttrib() {
    // The pop may bring back another scissor box, so queued text is drawn under the present one.
    FlushText();
    glPopAttrib();
}
void GlRenderer::Colour(float r, float g, float b, float a) {
    // This copy lets RasterPos take the current colour without querying OpenGL.
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    colour_[3] = a;
    glColor4f(r, g, b, a);
}
void GlRenderer::Material(const float rgba[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba); }
void GlRenderer::Emission(const float rgba[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba); }
void GlRenderer::LineWidth(float w) { glLineWidth(w); }
void GlRenderer::LineStipple(int factor, std::uint16_t pattern) { glLineStipple(factor, pattern); }
void GlRenderer::PolygonStipple(const std::uint8_t* mask) { glPolygonStipple(mask); }
void GlRenderer::Scissor(int x, int y, int w, int h) {
    FlushText();
    glScissor(x, y, w, h);
}
void GlRenderer::LogicOpInvert() { glLogicOp(GL_INVERT); }
void GlRenderer::LogicOpXor() { glLogicOp(GL_XOR); }
void GlRenderer::BlendAlpha() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }
void GlRenderer::LightPosition(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }
// Sets s = (1.5x - 1.75y) / n, so a larger n gives wider stripes; n = 10 gives factors 0.15 and
// -0.175. n must not be zero. OpenGL transforms an eye plane by the inverse of the modelview
// matrix current at this call, so the matrix must be set beforehand.
void GlRenderer::StripeScale(double n) {
    GLdouble plane[4] = {1.5 / n, -1.75 / n, 0.0, 0.0};
    glTexGendv(GL_S, GL_EYE_PLANE, plane);
}

void GlRenderer::PointSize(float size) { glPointSize(size); }
void GlRenderer::FlatShading(bool flat) { glShadeModel(flat ? GL_FLAT : GL_SMOOTH); }
void GlRenderer::DepthAlways(bool always) { glDepthFunc(always ? GL_ALWAYS : GL_LESS); }
void GlRenderer::DepthRange(double nearZ, double farZ) {
    TrackingRenderer::DepthRange(nearZ, farZ);
    glDepthRange(nearZ, farZ);
}
// Stage 0 turns the test off, stage 1 marks the pixels that get drawn, and any other stage draws
// only where no mark was left. Marks persist between stages, and nothing here clears them.
void GlRenderer::StencilRim(int stage) {
    if (stage == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    if (stage == 1) {
        glStencilFunc(GL_ALWAYS, 1, 1);
        // Only fragments that also pass the depth test leave a mark.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        glStencilFunc(GL_NOTEQUAL, 1, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

void GlRenderer::CallList(const DisplayList& list) {
    // Compiled lists are cached by the address of the DisplayList; a changed version number causes
    // a recompile. A first lookup creates an entry whose name is expected to be 0.
    Compiled& c = lists_[&list];
    if (c.version != list.Version() || c.name == 0) {
        if (c.name) glDeleteLists(c.name, 1);
        c.name = glGenLists(1);
        c.version = list.Version();
        if (c.name == 0) {
            // With no list name available the shapes are drawn directly, and the next call tries
            // again because the name is still 0.
            list.Replay(*this);
            return;
        }
        glNewList(c.name, GL_COMPILE);
        for (const DisplayList::Batch& b : list.Batches()) {
            glBegin(ToGl(b.primitive));
            // Normals are used only when there is one for each vertex; otherwise the current
            // normal applies.
            const bool normals = b.normals.size() == b.vertices.size();
            // Coordinates lie flat, three floats to a vertex, and an incomplete triple at the end
            // is ignored.
            for (std::size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
                if (normals) glNormal3fv(&b.normals[i]);
                glVertex3fv(&b.vertices[i]);
            }
            glEnd();
        }
        glEndList();
    }
    glCallList(c.name);
}

void GlRenderer::ReleaseLists() {
    for (auto& [list, c] : lists_)
        if (c.name) glDeleteLists(c.name, 1);
    // Forgetting the names makes the next CallList compile afresh, as it must in a new context.
    lists_.clear();
}

void GlRenderer::RasterPos(double x, double y, double z) {
    // A raster position is valid only inside the view volume, as OpenGL's is.
    const Vec4 c = ToClip(x, y, z);
    // A clip position of (2, 0, 0, 1) fails because 2 exceeds w = 1. Text after a failed position
    // is dropped until a valid one is set.
    rasterValid_ = c[3] > 0 && std::abs(c[0]) <= c[3] && std::abs(c[1]) <= c[3] && std::abs(c[2]) <= c[3];
    if (!rasterValid_) return;
    const auto win = Project(x, y, z);
    // Rounds to a whole pixel, 10.6 to 11, so that glyph texels line up with screen pixels.
    rasterX_ = static_cast<float>(std::floor(win[0] + 0.5));
    rasterY_ = static_cast<float>(std::floor(win[1] + 0.5));
    // The colour is fixed here, as in OpenGL: a later Colour call does not affect text until the
    // next RasterPos.
    std::copy(colour_, colour_ + 4, rasterColour_);
}

void GlRenderer::Text(std::string_view text) {
    if (!glyphs_.Texture() || !rasterValid_) return;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, bytes] = CellAt(text, i);
        i += bytes;
        if (c == 0) continue;
        // The raster position is on the baseline while a quad starts at its bottom edge: y = 100
        // with a descent of 4 starts at 96.
        Quad q{rasterX_, rasterY_ - static_cast<float>(glyphs_.Descent()), c, {}};
        std::copy(rasterColour_, rasterColour_ + 4, q.rgba);
        pending_.push_back(q);
        // The position moves on, so a following Text call continues the line.
        rasterX_ += static_cast<float>(glyphs_.Of(c).advance);
    }
}

void GlRenderer::TextDown(std::string_view text) {
    if (!glyphs_.Texture() || !rasterValid_) return;
    // Turned, a glyph's line runs down the screen and its height lies across: the line is
    // centred across on the raster position.
    const float across = static_cast<float>(glyphs_.CellHeight());
    // A cell 15 high moves the quad 7 pixels left; the floor keeps it on whole pixels.
    const float left = rasterX_ - std::floor(across / 2.0f);
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, bytes] = CellAt(text, i);
        i += bytes;
        if (c == 0) continue;
        Quad q{left, rasterY_, c, {}, true};
        std::copy(rasterColour_, rasterColour_ + 4, q.rgba);
        pending_.push_back(q);
        // Window y grows upwards, so reading down the screen means subtracting.
        rasterY_ -= static_cast<float>(glyphs_.Of(c).advance);
    }
}

// Draws the queued glyphs in one batch and puts the OpenGL state back. It must not run between
// Begin and End. Quads hold cell numbers, so they are drawn with whatever glyph texture is present
// now.
void GlRenderer::FlushText() {
    if (pending_.empty()) return;
    // Window-pixel quads over the whole surface; the scissor box keeps them inside the viewport.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glViewport(0, 0, surfaceWidth_, surfaceHeight_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, surfaceWidth_, 0, surfaceHeight_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_STENCIL_TEST);
    // Without the extension this name is unknown to OpenGL and would raise an error.
    if (fragmentPrograms_) glDisable(0x8804);  // GL_FRAGMENT_PROGRAM_ARB
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glyphs_.Texture());
    // The texture carries alpha only, so modulating keeps the quad's colour and takes the shape
    // from the glyph.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Glyph pixels are on or off, as a bitmap font's are.
    glDisable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    // Antialiased edges become hard: a coverage of 0.5 is drawn in full, 0.25 not at all.
    glAlphaFunc(GL_GREATER, 0.4f);
    const float h = static_cast<float>(glyphs_.CellHeight());
    glBegin(GL_QUADS);
    for (const Quad& q : pending_) {
        const GlyphLists::Glyph& g = glyphs_.Of(q.c);
        const float w = static_cast<float>(std::min(glyphs_.CellWidth(), g.advance + 1));
        // Alpha is forced to 1 because it is multiplied by the coverage; a translucent colour
        // would otherwise fail the alpha test.
        glColor4f(q.rgba[0], q.rgba[1], q.rgba[2], 1.0f);
        if (q.turned) {
            // The glyph's bottom edge along the left, its top along the right, read downwards.
            glTexCoord2f(g.s0, g.t0);
            glVertex2f(q.x, q.y);
            glTexCoord2f(g.s1, g.t0);
            glVertex2f(q.x, q.y - w);
            glTexCoord2f(g.s1, g.t1);
            glVertex2f(q.x + h, q.y - w);
            glTexCoord2f(g.s0, g.t1);
            glVertex2f(q.x + h, q.y);
            continue;
        }
        glTexCoord2f(g.s0, g.t0);
        glVertex2f(q.x, q.y);
        glTexCoord2f(g.s1, g.t0);
        glVertex2f(q.x + w, q.y);
        glTexCoord2f(g.s1, g.t1);
        glVertex2f(q.x + w, q.y + h);
        glTexCoord2f(g.s0, g.t1);
        glVertex2f(q.x, q.y + h);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The matrix mode is not among the attributes pushed above, so it is restored from the tracked
    // mode; later matrix calls depend on it.
    glMatrixMode(mode_ == MatrixKind::ModelView ? GL_MODELVIEW : GL_PROJECTION);
    glPopAttrib();
    pending_.clear();
}

}  // namespace trov::views
