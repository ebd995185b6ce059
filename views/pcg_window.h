#pragma once
// The parallel-coordinates window: the items of a coordinates or spanning-tree file as broken
// lines over one horizontal axis per coordinate, with transparency and the Grand Tour.

#include "views/oglwindow/oglwindow.h"

namespace trov::views {

class COglPcgScene;

class COglPcgWindow : public COgl2DWindow {
    Q_OBJECT
public:
    explicit COglPcgWindow(const WindowCreationParams& params);

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void LoadMenus() override;
    void UpdateMenus() override;
    bool Command(int id) override;

    COglPcgScene* PcgScene() const;
};

}  // namespace trov::views
