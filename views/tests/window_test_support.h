#pragma once
// A host widget that records what the result windows tell it, and helpers to find where an
// item is drawn and to click it.

#include <QApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QPointF>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted_prompter.h"

#include "views/core/tests/nearest_hit.h"
#include "views/gl_renderer.h"
#include "views/oglwindow/oglwindow.h"
#include "views/zentrovogl.h"

namespace trov::views::testing {

class RecordingHost : public QWidget {
public:
    RecordingHost();
    bool event(QEvent* e) override;
    std::vector<std::uint32_t> values;
    std::vector<ResultWindowNotice> notices;
    std::vector<int> keys;
    void Clear() {
        values.clear();
        notices.clear();
        keys.clear();
    }
};

// Names as the callers pass them: each followed by two zero bytes.
std::string FileList(const std::vector<std::string>& names);
// The window of a handle, null when none (the tests reach the window's fields through it).
COglWindow* WindowOf(OglHandle handle);
// Where an item of the current scene is drawn in the main view (scene-area coordinates).
QPoint ItemPoint(COglWindow& w, const CSceneNode& item);
void Click(COglWindow& w, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Flush();
// Handles events until the condition holds (what the window system sends comes when it comes);
// whether it did. The time limit only guards against a hang.
bool WaitUntil(const std::function<bool()>& done, int hangGuardMs = 120000);
// True when an OpenGL context can be made (a display is there).
bool HaveGl();

// The windows' tests: a private $TROV_HOME, the initial parameters, a scripted prompter and a
// shown host; the windows kept are destroyed at the end.
class HostedWindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Keeps a window to destroy at the end and lets it draw.
    OglHandle Keep(OglHandle h);

    std::filesystem::path home;
    RecordingHost host;
    std::vector<OglHandle> handles;
    std::shared_ptr<ScriptedPrompter> prompter;
    std::shared_ptr<Prompter> old;
};

// What a frame of a flat window writes and draws where a user sees it, in scene-area pixels
// (y from the top): each text with its raster position and whether it was turned to read
// downwards, and each line segment.
class FrameRecorder : public TrackingRenderer {
public:
    struct Written {
        std::string text;
        QPointF at;
        bool turned = false;
    };
    explicit FrameRecorder(int height) : height_(height) {}
    bool Rendering() const override { return true; }
    void InitNames() override {}
    void PushName(std::uint32_t) override {}
    void PopName() override {}
    void LoadName(std::uint32_t) override {}
    void Begin(Primitive primitive) override {
        primitive_ = primitive;
        vertices_.clear();
    }
    void Vertex(double x, double y, double z) override { vertices_.push_back(Pixel(x, y, z)); }
    void End() override {
        if (primitive_ != Primitive::Lines) return;
        for (std::size_t i = 0; i + 1 < vertices_.size(); i += 2) lines.emplace_back(vertices_[i], vertices_[i + 1]);
    }
    void RasterPos(double x, double y, double z) override { raster_ = Pixel(x, y, z); }
    void Text(std::string_view text) override { texts.push_back({std::string(text), raster_, false}); }
    void TextDown(std::string_view text) override { texts.push_back({std::string(text), raster_, true}); }

    std::vector<Written> texts;
    std::vector<QLineF> lines;

private:
    QPointF Pixel(double x, double y, double z) const {
        const auto p = Project(x, y, z);
        return {p[0], height_ - p[1]};
    }
    int height_;
    Primitive primitive_ = Primitive::Lines;
    std::vector<QPointF> vertices_;
    QPointF raster_;
};
// One frame of the window's scenes as it draws them, recorded.
FrameRecorder RecordFrame(COgl2DWindow& window);

// OpenGL's own selection mode, for comparison with the CPU picking (the context must be current
// and in selection mode).
class GlSelectRenderer : public GlRenderer {
public:
    using GlRenderer::GlRenderer;
    bool Rendering() const override { return false; }
    void InitNames() override;
    void PushName(std::uint32_t n) override;
    void PopName() override;
    void LoadName(std::uint32_t n) override;
    // The shapes as primitives (no lists are compiled in selection mode).
    void CallList(const DisplayList& list) override;
};

}  // namespace trov::views::testing
