#pragma once
// Transparency by depth peeling: the scene is drawn four times, each time keeping only the
// surfaces behind those of the pass before (ARB fragment programs against the previous depth,
// kept in a rectangle texture); the four colour layers are then laid over each other from the
// back. Needs a context with ARB vertex and fragment programs, depth textures, shadow compare,
// rectangle textures and 8 alpha bits; without them the window draws without it.

#include <functional>
#include <set>
#include <string>

#include "views/core/peeler.h"

namespace trov::views {

class COglScene;
class GlRenderer;

// An OpenGL texture object; the name is made on first bind and deleted with the object.
class COglTexture {
public:
    explicit COglTexture(unsigned target) : target(target) {}
    virtual ~COglTexture();
    COglTexture(const COglTexture&) = delete;
    COglTexture& operator=(const COglTexture&) = delete;
    void Bind();
    void SetParameter(unsigned parameter, int value);
    void Enable();
    void Disable();

    unsigned target;
    bool valid = false;
    unsigned name = 0;
};

class COglRectangleTexture : public COglTexture {
public:
    COglRectangleTexture();
};

// An ARB fragment program; load errors are written to the standard error stream.
class COglFragmentProgram {
public:
    COglFragmentProgram() = default;
    virtual ~COglFragmentProgram();
    COglFragmentProgram(const COglFragmentProgram&) = delete;
    COglFragmentProgram& operator=(const COglFragmentProgram&) = delete;
    void Bind();
    void Load(const std::string& text);

    unsigned name = 0;
    bool valid = false;
};

// What the peeler's checks read of the current context; a test may change it before the checks.
struct GlDriverFacts {
    std::string vendor;
    std::set<std::string> extensions;
    int alphaBits = 0;
    int depthBits = 0;
    bool entryPoints = false;  // every ARB program function was found
};

class CDepthPeeler : public DepthPeeler {
public:
    CDepthPeeler();
    ~CDepthPeeler() override;

    // Checks the driver and loads the programs (the context must be current); false when depth
    // peeling cannot be used.
    bool Init();
    void Resize(int width, int height);
    // Draws the scene in four layers and lays them over each other; split is the share of the
    // view's height that the scene does not use.
    void Render(GlRenderer& r, COglScene& scene, float split);
    void RenderLayer(GlRenderer& r, bool peel, bool updateDepth, int layer, COglScene& scene, float split);

    void SetPattern(bool on) override;
    void EndPattern() override;
    void ProgramOff() override;

    bool IsAti() const { return isAti_; }
    // The text loaded into the program of layers 1 to 3.
    const std::string& PeelProgramText() const { return peelText_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The three programs, as loaded.
    static const std::string& NoPeelProgram();
    static const std::string& PeelProgram();
    static const std::string& PeelProgramAti();

    // Lets tests hide extensions or name another vendor before the checks run.
    static void SetDriverFactsHook(std::function<void(GlDriverFacts&)> hook);

private:
    COglRectangleTexture depthTexture_;
    COglRectangleTexture layerTextures_[4];
    COglFragmentProgram peelProgram_;
    COglFragmentProgram firstProgram_;
    unsigned depthFormat_ = 0;
    int width_ = 0, height_ = 0;
    bool isAti_ = false;
    std::string peelText_;
};

}  // namespace trov::views
