#pragma once
// The scene of the parallel-coordinates window: the items of a coordinates or spanning-tree file
// (up to its link table), one horizontal axis per coordinate stacked from bottom to top, and
// one broken line per item crossing each axis at its value there.

#include "views/core/ogl_2d_scene.h"

namespace trov::views {

class COglPcgScene : public COgl2DScene {
public:
    COglPcgScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);
    ~COglPcgScene() override;

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    // 0, or 1 when the file has no usable first record or an item cannot be made.
    int ReadData(TextScanner& in) override;
    // Pans x so that the selected items' mean over all axes is centred; always 1.
    int CentreSelection() override;

    int AxisCount() const { return dimensionCount; }
    // Height of axis k (0-based) in -0.5..0.5; a single axis lies at -0.5.
    double AxisHeight(int k) const;
    // "X1", "X2", ... as drawn (first two characters).
    static std::string AxisLabel(int k);
    // The window's x stretch: its reference aspect, 1 when not set.
    float XStretch() const;
};

}  // namespace trov::views
