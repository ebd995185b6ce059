#include "views/gl_renderer.h"

#include <GL/gl.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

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
    }
    return GL_LIGHTING;
}

}  // namespace

GlyphLists::~GlyphLists() = default;  // the lists go with their context

void GlyphLists::Release() {
    if (base_) glDeleteLists(base_, 128);
    base_ = 0;
}

TextMetrics GlyphLists::Build(const QFont& font) {
    Release();
    base_ = glGenLists(128);
    const QFontMetrics fm(font);
    TextMetrics m;
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.averageCharWidth = fm.averageCharWidth();
    m.overhang = 0;
    if (!base_) return m;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 32; c < 128; ++c) {
        const QChar ch(static_cast<char16_t>(c));
        const int advance = fm.horizontalAdvance(ch);
        const int w = std::max(1, advance + 2), h = std::max(1, m.height);
        QImage image(w, h, QImage::Format_Grayscale8);
        image.fill(0);
        {
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(0, m.ascent, QString(ch));
        }
        // Rows from the bottom up, one bit per pixel, as glBitmap takes them.
        const int rowBytes = (w + 7) / 8;
        std::vector<GLubyte> bits(static_cast<std::size_t>(rowBytes * h), 0);
        for (int y = 0; y < h; ++y) {
            const uchar* line = image.constScanLine(h - 1 - y);
            for (int x = 0; x < w; ++x)
                if (line[x] > 100) bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
        glNewList(base_ + static_cast<unsigned>(c), GL_COMPILE);
        glBitmap(w, h, 0.0f, static_cast<float>(m.descent), static_cast<float>(advance), 0.0f, bits.data());
        glEndList();
    }
    return m;
}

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
    TrackingRenderer::Viewport(x, y, width, height);
    glViewport(x, y, width, height);
}

void GlRenderer::Begin(Primitive p) { glBegin(ToGl(p)); }
void GlRenderer::Vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void GlRenderer::End() { glEnd(); }
void GlRenderer::Normal(double x, double y, double z) { glNormal3d(x, y, z); }

void GlRenderer::Enable(Cap cap) {
    glEnable(ToGl(cap));
    if (cap == Cap::Texture1D) glEnable(GL_TEXTURE_GEN_S);
}
void GlRenderer::Disable(Cap cap) {
    glDisable(ToGl(cap));
    if (cap == Cap::Texture1D) glDisable(GL_TEXTURE_GEN_S);
}
void GlRenderer::PushAttrib(unsigned mask) {
    GLbitfield bits = 0;
    if (mask & AttribBits::Enable) bits |= GL_ENABLE_BIT;
    if (mask & AttribBits::Line) bits |= GL_LINE_BIT;
    if (mask & AttribBits::Polygon) bits |= GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT;
    if (mask & AttribBits::Current) bits |= GL_CURRENT_BIT;
    if (mask & AttribBits::Lighting) bits |= GL_LIGHTING_BIT;
    glPushAttrib(bits ? bits : GL_ENABLE_BIT);
}
void GlRenderer::PopAttrib() { glPopAttrib(); }
void GlRenderer::Colour(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void GlRenderer::Material(const float rgba[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba); }
void GlRenderer::Emission(const float rgba[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, rgba); }
void GlRenderer::LineWidth(float w) { glLineWidth(w); }
void GlRenderer::LineStipple(int factor, std::uint16_t pattern) { glLineStipple(factor, pattern); }
void GlRenderer::PolygonStipple(const std::uint8_t* mask) { glPolygonStipple(mask); }
void GlRenderer::Scissor(int x, int y, int w, int h) { glScissor(x, y, w, h); }
void GlRenderer::LogicOpInvert() { glLogicOp(GL_INVERT); }
void GlRenderer::LogicOpXor() { glLogicOp(GL_XOR); }
void GlRenderer::BlendAlpha() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); }
void GlRenderer::LightPosition(const float position[4]) { glLightfv(GL_LIGHT0, GL_POSITION, position); }
void GlRenderer::StripeScale(double n) {
    GLdouble plane[4] = {1.5 / n, -1.75 / n, 0.0, 0.0};
    glTexGendv(GL_S, GL_EYE_PLANE, plane);
}

void GlRenderer::RasterPos(double x, double y, double z) { glRasterPos3d(x, y, z); }

void GlRenderer::Text(std::string_view text) {
    if (!glyphs_.Base() || text.empty()) return;
    // Only inside the viewport: text that would run over a cell's edge is cut there.
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const GLboolean scissorOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    if (!scissorOn) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp[0], vp[1], vp[2], vp[3]);
    }
    std::vector<GLubyte> codes;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128) codes.push_back(static_cast<GLubyte>(c));
    glListBase(glyphs_.Base());
    glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
    if (!scissorOn) {
        glScissor(box[0], box[1], box[2], box[3]);
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace trov::views
