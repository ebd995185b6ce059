#pragma once
// A window's records and a recording host for scenes tested without a window.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "views/core/ogl_scene.h"
#include "views/core/pick_renderer.h"
#include "views/core/point_plots.h"
#include "views/core/text_scanner.h"

namespace trov::views::testing {

struct RecordingHost : SceneHost {
    std::vector<std::pair<NotificationKind, std::uint32_t>> posted;
    std::vector<std::uint32_t> infos;
    void Notify(NotificationKind kind, std::uint32_t value) override { posted.push_back({kind, value}); }
    void ItemInfo(std::uint32_t value) override { infos.push_back(value); }
    std::vector<std::uint32_t> Values() const {
        std::vector<std::uint32_t> v;
        for (const auto& p : posted) v.push_back(p.second);
        return v;
    }
};

// A window's two records laid out as a 2-D window of the given size sets them.
struct WindowRecords {
    COglViewSettings view;
    COglColourSettings colours;
    explicit WindowRecords(int width = 400, int height = 300) {
        colours.clientWidth = width;
        colours.clientHeight = height;
        colours.viewport = {0, 0, width, height};
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        colours.halfWidth = aspect >= 1 ? aspect : 1.0f;
        colours.halfHeight = aspect >= 1 ? 1.0f : 1.0f / aspect;
        colours.referenceAspect = aspect;
        colours.projectionScale = 2.0f;
        colours.pixelScale = 1.4f;
    }
};

// A scene read from text.
template <class Scene>
std::unique_ptr<Scene> SceneFromText(WindowRecords& w, const std::string& text, int* result = nullptr) {
    auto scene = std::make_unique<Scene>(&w.view, &w.colours, "memory");
    TextScanner in(text);
    const int r = scene->ReadData(in);
    if (result) *result = r;
    return scene;
}

// Picks at a window point (y from the top) as the window does: a pick square around the point,
// the 2-D projection, the scene drawn as a selection pass.
inline int PickAt(COglScene& scene, WindowRecords& w, int x, int y, bool shift = false, bool ctrl = false,
                  int pickSize = 2) {
    PickRenderer r;
    r.Viewport(0, 0, w.colours.clientWidth, w.colours.clientHeight);
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    const int vp[4] = {0, 0, w.colours.clientWidth, w.colours.clientHeight};
    r.PickMatrix(x, w.colours.clientHeight - y, pickSize, pickSize, vp);
    r.Ortho(-w.colours.halfWidth, w.colours.halfWidth, -w.colours.halfHeight, w.colours.halfHeight, -1, 1);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    r.InitNames();
    scene.Draw(r, 0, 1, 1.0f, 1.0f, nullptr, 1);
    const int hits = r.Finish();
    if (hits < 1) return 1;
    return scene.ProcessHits(hits, r.Buffer(), shift, ctrl, x, y);
}

// Window position (y from the top) of a scene item drawn in the main view at zoom 1, no pan.
inline std::pair<int, int> ItemPixel(const CSceneNode& item, const WindowRecords& w) {
    const double s = w.view.zoom * w.colours.pixelScale;
    const double aspect = w.colours.referenceAspect > 0 ? w.colours.referenceAspect : 1.0;
    const double x = (item.displayCoords[0] * aspect + w.view.panX) * s;
    const double y = (item.displayCoords[1] + w.view.panY) * s;
    const int px = static_cast<int>((x / w.colours.halfWidth * 0.5 + 0.5) * w.colours.clientWidth);
    const int py = static_cast<int>((0.5 - y / w.colours.halfHeight * 0.5) * w.colours.clientHeight);
    return {px, py};
}

}  // namespace trov::views::testing
