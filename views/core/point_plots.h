#pragma once
// The three flat point plots: the regression line of two variables, the score plot of two
// principal components, and the scree plot of eigenvalues. Each reads one text file into items
// whose plot coordinates are normalised to -0.5 .. 0.5.

#include <string>

#include "views/core/ogl_2d_scene.h"

namespace trov::views {

// Reading and drawing shared by the three plots.
class CPointPlotScene : public COgl2DScene {
public:
    using COgl2DScene::COgl2DScene;
    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;

protected:
    enum class Marker { Disc, Square };
    // A new item at the next position; null (after the warning) when the table is full.
    CSceneNode* AddItem(std::size_t read);
    // The markers under pick names 30 and position + 1, and their labels.
    void DrawItems(Renderer& r, int mainView, Marker unselected, bool colourByGroup);
    // Between items and frame, in the zoomed frame: what each kind adds.
    virtual void DrawPlotExtras(Renderer&, int, double, double) {}
    // After the items, in the kind's own frame.
    virtual void DrawAxesAndTitles(Renderer& r, int mainView, double cw, double ch, double zoom) = 0;
    virtual bool ScissorToFrame() const { return false; }
    virtual Marker UnselectedMarker() const { return Marker::Square; }
    virtual bool ColourByGroup() const { return true; }
};

class COglRegressionScene : public CPointPlotScene {
public:
    using CPointPlotScene::CPointPlotScene;
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;

    std::string xName, yName;
    float intercept = 0.0f, slope = 0.0f, errorA = 0.0f, errorB = 0.0f, correlation = 0.0f;
    std::string equationText;
    float lineStart[2] = {0.0f, 0.0f}, lineEnd[2] = {0.0f, 0.0f};

protected:
    void DrawPlotExtras(Renderer& r, int mainView, double cw, double ch) override;
    void DrawAxesAndTitles(Renderer& r, int mainView, double cw, double ch, double zoom) override;
    bool ScissorToFrame() const override { return true; }
    Marker UnselectedMarker() const override { return Marker::Disc; }
    bool ColourByGroup() const override { return view->optionFlag2 != 0; }
};

class COglScoreScene : public CPointPlotScene {
public:
    using CPointPlotScene::CPointPlotScene;
    int ReadData(TextScanner& in) override;

protected:
    void DrawAxesAndTitles(Renderer& r, int mainView, double cw, double ch, double zoom) override;
};

class COglScreeScene : public CPointPlotScene {
public:
    using CPointPlotScene::CPointPlotScene;
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;
    // The component numbers that the axis labels for n points: 0 and n below 6 points, else
    // every s-th whole number from 0, s being n / 5 rounded up, so that each label stands at
    // its component.
    static std::vector<int> LabelledComponents(int n);
    // Their labels.
    static std::vector<std::string> ComponentLabels(int n);
    // The component numbers with a tick: from 0, every whole number at an even part of the
    // labels' step (every component where the step is five or less), so the labelled ones too.
    static std::vector<int> TickedComponents(int n);

protected:
    void DrawPlotExtras(Renderer& r, int mainView, double cw, double ch) override;
    void DrawAxesAndTitles(Renderer& r, int mainView, double cw, double ch, double zoom) override;
};

}  // namespace trov::views
