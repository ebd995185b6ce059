#pragma once
// The silhouette window: the silhouette histograms of the clusters of a run in a grid of n x n
// panels, paged by row with the arrows, keys and wheel, the grid size changed by zooming; a
// picked bar is reported to the host, which asks for the bar's members.

#include <vector>

#include "views/core/silhouette_scene.h"
#include "views/oglwindow/oglwindow.h"

namespace trov::views {

class COglSilhouetteWindow : public COgl2DWindow {
    Q_OBJECT
public:
    explicit COglSilhouetteWindow(const WindowCreationParams& params);

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    int DrawForPick(Renderer& r, int x, int y) override;
    void DrawScenes(Renderer& r, int render) override;
    void LoadMenus() override;
    void UpdateMenus() override;
    void SetCurrentScene(int index) override;
    bool Command(int id) override;
    void Wheel(QWheelEvent* e) override;
    void PostCommand(int id) override;

    // The members of a bar of the current scene (GetSilhouetteChannel).
    int Channel(std::int32_t* out, std::size_t length, int cluster, int channel) const;
    COglSilhouetteScene* CurrentSilhouetteScene() const { return currentSilhouetteScene_; }

private:
    void SetGridSize(int n);
    std::vector<COglSilhouetteScene*> silhouetteScenes_;
    COglSilhouetteScene* currentSilhouetteScene_ = nullptr;
};

}  // namespace trov::views
