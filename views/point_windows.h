#pragma once
// The windows of the regression-line, score and scree plots: flat windows over one scene per
// result file, differing in their menus.

#include "views/oglwindow/oglwindow.h"

namespace trov::views {

class CPointPlotWindow : public COgl2DWindow {
    Q_OBJECT
public:
    CPointPlotWindow(const WindowCreationParams& params, ResultWindowKind kind);
    unsigned CreateScenes(const std::vector<std::string>& fileNames) override;
    void LoadMenus() override;
    void UpdateMenus() override;
    bool Command(int id) override;

private:
    ResultWindowKind kind_;
};

using COglRegressionWindow = CPointPlotWindow;
using COglScoreWindow = CPointPlotWindow;
using COglScreeWindow = CPointPlotWindow;

}  // namespace trov::views
