#pragma once
// The pattern window: measured patterns that the host adds, replaces and removes one at a time,
// overlaid as line plots with their peaks marked, over common data bounds. A pick on a profile
// or a peak reports the pattern and the peak and keeps the picked position in data units.

#include "views/oglwindow/oglwindow.h"

namespace trov::views {

class COglPatternScene;

class COglPatternWindow : public COgl2DWindow {
    Q_OBJECT
public:
    explicit COglPatternWindow(const WindowCreationParams& params);

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void OnViewResized(float aspect, int width, int height) override;
    void LoadMenus() override;
    bool Command(int id) override;
    void UpdateMenus() override;
    void SetCurrentScene(int index) override;
    // Adds, replaces or removes the curve `number`: 0 done, 1 refused.
    int PatternMessage(std::int32_t number, const PatternEntry* entry) override;

    COglPatternScene* PatternScene() const { return scene_; }

private:
    COglPatternScene* scene_ = nullptr;
};

}  // namespace trov::views
