#pragma once
// The scene of the pattern window: the curves the host adds one at a time, drawn as line strips
// with their peaks as small boxes, stacked by the window's shift, over common data bounds with
// axes, grid and a legend of at most 15 names. Profiles carry one more pick-name level than
// peaks, so a pick tells them apart whatever the curve's point count.

#include <array>

#include "views/core/ogl_2d_scene.h"
#include "views/core/pattern_curves.h"

namespace trov::views {

class COglPatternScene : public COgl2DScene {
public:
    COglPatternScene(COglViewSettings* viewSettings, COglColourSettings* windowState);

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    int ClearSelection() override { return 0; }
    // values[0] and flags[0]: the bits of the last picked x and intensity.
    int GetSelections(std::int32_t* values, std::int32_t* flags, std::size_t length) override;
    void SetGroups(const std::vector<ItemListRecord>& records) override;
    std::vector<ItemListRecord> GetItemList() override;
    int InitGL(SceneHost* host) override;
    int FindItem(std::string&, const char*, int, bool, bool, int) override { return 1; }
    int LoadData() override;
    int ToggleMode() override;
    int GetItemCount() override { return curves.CurveCount(); }
    int ReadData(TextScanner&) override { return 0; }
    int Pick(std::uint32_t patternNumber, std::uint32_t name, bool shift, bool ctrl, int x, int y) override;
    int GetHoverText(std::uint32_t patternNumber, std::uint32_t name) override;

    // The host's add, replace or remove: 0 done, 1 refused.
    int AddCurve(int number, const PatternEntry& entry);
    void BuildPatternLegend();

    PatternCurves curves;
    // Model-view matrix of the curves as last drawn (before each curve's shift), for picks.
    std::array<double, 16> curveModelView{};
    bool drawn = false;

private:
    // The pick name of a profile: the number of its curve's peaks plus its drawing position,
    // under one more level than a peak.
    static constexpr std::uint32_t kProfileLevel = 3;
};

}  // namespace trov::views
