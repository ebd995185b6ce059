/*
 * Draws a scene with transparent parts in four passes, each after the first keeping only fragments
 * behind those of the pass before, and blends the four pictures from back to front. Init must
 * succeed first: it loads the entry points, tests the driver and builds the programs. Resize then
 * gives the textures their storage, after which Render can run for each frame. The depth texture
 * links the passes, being written after one and read in the next. The GL work needs a current
 * context, and the entry points are shared by the whole process.
 */
#include "views/depth_peeler.h"

#include <GL/gl.h>

#include <QOpenGLContext>

#include <cstdio>
#include <vector>

#include "views/core/ogl_scene.h"
#include "views/gl_renderer.h"

namespace trov::views {

namespace {

// Enumerants of the extensions (not all in the headers of every GL version).
constexpr GLenum kTextureRectangle = 0x84F5;
constexpr GLenum kFragmentProgram = 0x8804;
constexpr GLenum kProgramFormatAscii = 0x8875;
constexpr GLenum kProgramErrorPosition = 0x864B;
constexpr GLenum kDepthComponent16 = 0x81A5;
constexpr GLenum kDepthComponent24 = 0x81A6;
constexpr GLenum kTextureCompareMode = 0x884C;
constexpr GLenum kTextureCompareFunc = 0x884D;
constexpr GLenum kCompareRToTexture = 0x884E;
constexpr GLenum kClampToEdge = 0x812F;

using GenProgramsFn = void (*)(GLsizei, GLuint*);
using DeleteProgramsFn = void (*)(GLsizei, const GLuint*);
using BindProgramFn = void (*)(GLenum, GLuint);
using ProgramStringFn = void (*)(GLenum, GLenum, GLsizei, const void*);
using ProgramEnvParameterFn = void (*)(GLenum, GLuint, GLfloat, GLfloat, GLfloat, GLfloat);

struct ProgramFunctions {
    GenProgramsFn gen = nullptr;
    DeleteProgramsFn remove = nullptr;
    BindProgramFn bind = nullptr;
    ProgramStringFn string = nullptr;
    ProgramEnvParameterFn envParameter = nullptr;
    bool Complete() const { return gen && remove && bind && string && envParameter; }
};

// One set for the whole process, filled by LoadFunctions from the context current at that time and
// used by the fragment programs and SetPattern.
ProgramFunctions& Functions() {
    static ProgramFunctions f;
    return f;
}

// Fails without a current context or when one pointer is missing. A pointer alone does not prove
// support, since some platforms return one for unsupported names, so Init tests the extensions as
// well.
bool LoadFunctions() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return false;
    ProgramFunctions& f = Functions();
    f.gen = reinterpret_cast<GenProgramsFn>(context->getProcAddress("glGenProgramsARB"));
    f.remove = reinterpret_cast<DeleteProgramsFn>(context->getProcAddress("glDeleteProgramsARB"));
    f.bind = reinterpret_cast<BindProgramFn>(context->getProcAddress("glBindProgramARB"));
    f.string = reinterpret_cast<ProgramStringFn>(context->getProcAddress("glProgramStringARB"));
    f.envParameter = reinterpret_cast<ProgramEnvParameterFn>(context->getProcAddress("glProgramEnvParameter4fARB"));
    return f.Complete();
}

std::function<void(GlDriverFacts&)>& Hook() {
    static std::function<void(GlDriverFacts&)> hook;
    return hook;
}

// Program lines end in tabs before the line feed, which the parser skips.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) {
        text += l;
        text += "\t\t\n";
    }
    return text;
}

// Shared end of the programs: scales the colour by min(1, |cos(p)| + 0.5), where p is the dot
// product of window position and env[0]; R.w = 1 keeps the alpha. With env[0] at zero the cosine
// is 1 and the colour passes unchanged. With pi/12 for x, 6 pixels from a crest give cos(pi/2) = 0
// and half brightness, so the stripes repeat every 12 pixels across.
const char* const kPattern[] = {"DP3 R, fragment.position, program.env[0];", "COS R, R.x;", "ABS R, R;", "ADD_SAT R, R, 0.5;",
                                "MOV R.w, 1;", "MUL result.color, R, fragment.color;", "END"};

std::string PatternTail() {
    std::string text;
    for (const char* l : kPattern) {
        text += l;
        text += "\t\t\n";
    }
    return text;
}

}  // namespace

// ---- textures and programs ------------------------------------------------------------------

COglTexture::~COglTexture() {
    if (valid && QOpenGLContext::currentContext()) glDeleteTextures(1, &name);
}

// The GL name is made at the first bind, so a context must be current by then; later binds reuse
// it.
void COglTexture::Bind() {
    if (!valid) {
        glGenTextures(1, &name);
        valid = true;
    }
    glBindTexture(target, name);
}

// Acts on whatever texture is bound to the target, so Bind must come first.
void COglTexture::SetParameter(unsigned parameter, int value) { glTexParameteri(target, parameter, value); }
void COglTexture::Enable() { glEnable(target); }
void COglTexture::Disable() { glDisable(target); }

COglRectangleTexture::COglRectangleTexture() : COglTexture(kTextureRectangle) {}

COglFragmentProgram::~COglFragmentProgram() {
    if (valid && Functions().remove && QOpenGLContext::currentContext()) Functions().remove(1, &name);
}

// LoadFunctions must have succeeded before this, as the pointers are called unchecked.
void COglFragmentProgram::Bind() {
    if (!valid) {
        Functions().gen(1, &name);
        valid = true;
    }
    Functions().bind(kFragmentProgram, name);
}

// Returns nothing: a rejected text raises a GL error, which Init picks up in its last check.
void COglFragmentProgram::Load(const std::string& text) {
    Bind();
    Functions().string(kFragmentProgram, kProgramFormatAscii, static_cast<GLsizei>(text.size()), text.data());
    GLint position = -1;
    glGetIntegerv(kProgramErrorPosition, &position);
    // -1 means the text was accepted. Otherwise up to 30 characters are printed, starting 10
    // before the error: position 50 prints from 40. The min keeps substr from throwing when the
    // position lies past the end.
    if (position != -1) {
        const std::size_t from = position >= 10 ? static_cast<std::size_t>(position - 10) : 0;
        std::fprintf(stderr, "program error:\n%s\n", text.substr(std::min(from, text.size()), 30).c_str());
    }
}

// ---- the peeler -----------------------------------------------------------------------------

const std::string& CDepthPeeler::NoPeelProgram() {
    static const std::string text = Lines({"!!ARBfp1.0", "TEMP R;"}) + PatternTail();
    return text;
}

const std::string& CDepthPeeler::PeelProgram() {
    // The lookup compares depths and gives 1 where the fragment lies behind the stored depth, else
    // 0. Less 1 that is 0 or -1, and KIL drops a fragment with a negative component, so the layer
    // already drawn disappears.
    static const std::string text =
        Lines({"!!ARBfp1.0", "TEMP R;", "TEX R, fragment.position, texture[0], RECT;", "SUB R, R, 1;", "KIL R;"}) + PatternTail();
    return text;
}

const std::string& CDepthPeeler::PeelProgramAti() {
    // Does the comparison in the program: the fragment's depth less the sampled value and a margin
    // of 0.00002. With 0.5 sampled, a fragment at 0.50001 gives -0.00001 and is dropped, so a
    // surface does not survive its own peeling through rounding.
    static const std::string text = Lines({"!!ARBfp1.0", "TEMP R;", "TEX R, fragment.position, texture[0], RECT;",
                                           "ADD R.z, R, 0.00002;", "SUB R.z, fragment.position, R;", "KIL R;"}) +
                                    PatternTail();
    return text;
}

void CDepthPeeler::SetDriverFactsHook(std::function<void(GlDriverFacts&)> hook) { Hook() = std::move(hook); }

CDepthPeeler::CDepthPeeler() = default;
CDepthPeeler::~CDepthPeeler() = default;

bool CDepthPeeler::Init() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return false;
    GlDriverFacts facts;
    if (const GLubyte* v = glGetString(GL_VENDOR)) facts.vendor = reinterpret_cast<const char*>(v);
    for (const QByteArray& e : context->extensions()) facts.extensions.insert(e.toStdString());
    glGetIntegerv(GL_ALPHA_BITS, &facts.alphaBits);
    glGetIntegerv(GL_DEPTH_BITS, &facts.depthBits);
    // Clears errors left by earlier calls, so that the check at the end reports only this setup.
    while (glGetError() != GL_NO_ERROR) {
    }
    facts.entryPoints = LoadFunctions();
    // Runs after the facts are gathered and before they are tested, so a change made by the hook
    // decides the depth format, the refusals and the choice of peel program.
    if (Hook()) Hook()(facts);

    depthFormat_ = facts.depthBits == 16 ? kDepthComponent16 : kDepthComponent24;
    // Render blends the layers by the alpha copied from the frame buffer, so that buffer must
    // store enough of it.
    if (facts.alphaBits < 8) return false;
    for (const char* required : {"GL_ARB_vertex_program", "GL_ARB_depth_texture", "GL_ARB_shadow", "GL_ARB_fragment_program"})
        if (!facts.extensions.count(required)) return false;
    if (!facts.entryPoints) return false;
    if (!facts.extensions.count("GL_EXT_texture_rectangle") && !facts.extensions.count("GL_NV_texture_rectangle")) return false;
    // The match is case-sensitive: the "ati" inside "Corporation" does not count.
    isAti_ = facts.vendor.find("ATI") != std::string::npos;

    depthTexture_.Bind();
    depthTexture_.SetParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    depthTexture_.SetParameter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    depthTexture_.SetParameter(GL_TEXTURE_WRAP_S, kClampToEdge);
    depthTexture_.SetParameter(GL_TEXTURE_WRAP_T, kClampToEdge);
    depthTexture_.SetParameter(kTextureCompareMode, kCompareRToTexture);
    depthTexture_.SetParameter(kTextureCompareFunc, GL_GREATER);
    glBindTexture(kTextureRectangle, 0);

    peelText_ = isAti_ ? PeelProgramAti() : PeelProgram();
    peelProgram_.Load(peelText_);
    firstProgram_.Load(NoPeelProgram());
    Functions().bind(kFragmentProgram, 0);
    return glGetError() == GL_NO_ERROR;
}

// Call after Init, which chooses depthFormat_, and before Render, whose copies need storage that
// already exists.
void CDepthPeeler::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // Four bytes per pixel fit both uploads: one unsigned int of depth, or four colour bytes.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    depthTexture_.Bind();
    glTexImage2D(kTextureRectangle, 0, static_cast<GLint>(depthFormat_), width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 buffer.data());
    for (COglRectangleTexture& t : layerTextures_) {
        t.Bind();
        glTexImage2D(kTextureRectangle, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data());
        t.SetParameter(GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        t.SetParameter(GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(kTextureRectangle, 0);
}

void CDepthPeeler::RenderLayer(GlRenderer& r, bool peel, bool updateDepth, int layer, COglScene& scene, float split) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    depthTexture_.Bind();
    glEnable(kFragmentProgram);
    (peel ? peelProgram_ : firstProgram_).Bind();
    // Only the unpeeled first pass asks for overlays, so they land in the front layer alone.
    scene.Draw(r, 1, 1, 1.0f, 1.0f - split, this, peel ? 0 : 1);
    glDisable(kFragmentProgram);
    // Held-back text is drawn with the program off, yet before the copies below, so that it
    // becomes part of this layer.
    r.FlushText();
    // The copy takes depth, not colour, because the bound texture has a depth format. The next
    // pass peels against it.
    if (updateDepth) {
        depthTexture_.Bind();
        glCopyTexSubImage2D(kTextureRectangle, 0, 0, 0, 0, 0, width_, height_);
    }
    layerTextures_[layer].Bind();
    glCopyTexSubImage2D(kTextureRectangle, 0, 0, 0, 0, 0, width_, height_);
}

void CDepthPeeler::Render(GlRenderer& r, COglScene& scene, float split) {
    // The split takes its share off the height: 600 pixels with a split of 0.25 leave 450.
    const int h = static_cast<int>(static_cast<float>(height_) * (1.0f - split));
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Layer 0 has nothing to peel against, and layer 3 need not store its depth because no pass
    // follows.
    for (int layer = 0; layer < 4; ++layer) RenderLayer(r, layer >= 1, layer < 3, layer, scene, split);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width_, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    // Layer 3 is the farthest, so going down to 0 puts each nearer layer over those behind it.
    // Rectangle textures take coordinates in pixels, hence width_ and h instead of 1.
    for (int layer = 3; layer >= 0; --layer) {
        layerTextures_[layer].Bind();
        layerTextures_[layer].Enable();
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(static_cast<float>(width_), 0.0f);
        glVertex2f(static_cast<float>(width_), 0.0f);
        glTexCoord2f(static_cast<float>(width_), static_cast<float>(h));
        glVertex2f(static_cast<float>(width_), static_cast<float>(h));
        glTexCoord2f(0.0f, static_cast<float>(h));
        glVertex2f(0.0f, static_cast<float>(h));
        glEnd();
    }
    glDisable(kTextureRectangle);
    glBindTexture(kTextureRectangle, 0);
    // glPopAttrib does not restore matrices, so each stack is popped by hand; modelview stays the
    // current mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Env parameters are shared by all fragment programs, so one call serves both the first and the
// peel program. Zeros switch the stripes off without changing programs.
void CDepthPeeler::SetPattern(bool on) {
    constexpr float kPi = 3.1415925f;
    if (Functions().envParameter)
        Functions().envParameter(kFragmentProgram, 0, on ? kPi / 12.0f : 0.0f, on ? -kPi / 10.0f : 0.0f, 0.0f, 0.0f);
}

// Does nothing unless isAti_ is set; otherwise the program stays enabled until ProgramOff or the
// end of the pass's drawing.
void CDepthPeeler::EndPattern() {
    if (isAti_) glDisable(kFragmentProgram);
}

void CDepthPeeler::ProgramOff() { glDisable(kFragmentProgram); }

}  // namespace trov::views
