#pragma once
// The self-organising-map window: the units of a trained map on a tilted grid, as cones sized
// by their hits or as one height surface; the host asks for the samples of a unit.

#include "views/tree3d_window.h"

namespace trov::views {

class COglSomScene;

class COglSomWindow : public COgl3DTreeWindow {
    Q_OBJECT
public:
    explicit COglSomWindow(const WindowCreationParams& params);

    void LoadMenus() override;
    void UpdateMenus() override;
    bool Command(int id) override;
    // The 1-based sample numbers of the unit at 1-based position `unit` of the units last
    // drawn, written below `length`; 0.
    int SomChannel(float* out, std::size_t length, int unit);

    COglSomScene* SomScene() const;

protected:
    std::unique_ptr<COgl3DTreeScene> MakeScene(const std::string& fileName) override;
};

}  // namespace trov::views
