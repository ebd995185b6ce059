#pragma once
// The pie window: one chart per sample in a grid, as tilted pies or stacked columns, picked by
// pie or by segment; the linked pie window takes the groups of the dendrogram window at every
// change of its cut.

#include <vector>

#include "views/core/linked_groups.h"
#include "views/core/pie_scene.h"
#include "views/oglwindow/oglwindow.h"

namespace trov::views {

class COglPieWindow : public COglWindow, public LinkedGroupsReceiver {
    Q_OBJECT
public:
    explicit COglPieWindow(const WindowCreationParams& params);
    ~COglPieWindow() override;

    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void OnViewResized(float aspect, int width, int height) override;
    int DrawForPick(Renderer& r, int x, int y) override;
    void LoadMenus() override;
    bool Command(int id) override;
    double PixelsToWorldX(double dx) override;
    double PixelsToWorldY(double dy) override;
    void UpdateMenus() override;
    void UpdateUi() override;
    void SetCurrentScene(int index) override;
    void UpdateLayout() override;
    void SetLinkedWindow(OglHandle hwnd) override;
    void MouseMove(QMouseEvent* e) override;
    void MouseRelease(QMouseEvent* e) override;
    void MousePress(QMouseEvent* e) override;
    void Wheel(QWheelEvent* e) override;

    int TakeTreeGroups(const std::vector<ItemGroup>& groups) override;
    COglPieScene* CurrentPieScene() const { return currentPieScene_; }

private:
    std::vector<COglPieScene*> pieScenes_;
    COglPieScene* currentPieScene_ = nullptr;
    QPoint press_;
};

}  // namespace trov::views
