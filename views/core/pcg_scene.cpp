/*
 * Loads items with several coordinates and draws each as one broken line across stacked horizontal
 * axes. ReadData fills the items, scales their coordinates to fit -0.5..0.5 and copies them to the
 * display coordinates, which Draw and CentreSelection work from. Draw makes two passes, unselected
 * items first and selected ones inverted on top, and names each line by its 1-based place in
 * order. The axis heights and the x stretch come from shared helpers, so lines, axes, labels and
 * centring agree.
 */
#include "views/core/pcg_scene.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "views/core/pick_renderer.h"
#include "views/core/scene_node.h"
#include "views/core/text_scanner.h"

namespace trov::views {
COglPcgScene::COglPcgScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COgl2DScene(viewSettings, state, std::move(file)) {}

COglPcgScene::~COglPcgScene() = default;

int COglPcgScene::ReadData(TextScanner& in) {
    ReadLabels(in);

    // An optional fit line, then the item lines; without a first record nothing can be shown.
    float fit = 0.0f;
    float largest = 0.0f;
    try {
        const int failed = ReadCoordinateRecords(in, fit, [&](const CoordinateRecord& r) {
            CSceneNode* item = NewNode();
            // The number is taken before the item is appended, so the first item gets 1.
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            item->size = static_cast<float>(r.size);
            // The sign of a group is dropped. INT32_MIN has no positive counterpart and std::abs
            // on it would be undefined, so it becomes INT32_MAX.
            item->group = r.group == INT32_MIN ? INT32_MAX : std::abs(r.group);
            // File shapes 1..7 become 0..6; anything else falls back to 0.
            item->shape = r.shape >= 1 && r.shape <= 7 ? r.shape - 1 : 0;
            for (int c = 0; c < dimensionCount; ++c) {
                item->dataCoords[static_cast<std::size_t>(c)] = r.v[c];
                largest = std::max(largest, std::fabs(r.v[c]));
            }
            item->SetLabel(r.label);
            items.push_back(item);
            order.push_back(item);
        });
        if (failed) return 1;
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    const int n = dimensionCount;
    itemCount = static_cast<int>(items.size());
    EnsureGroupNames(itemCount);
    // One divisor for every axis keeps the proportions between coordinates. A largest magnitude of
    // 4 gives 8, so 4 becomes 0.5 and -2 becomes -0.25. Data already within 0.5 is not enlarged.
    if (largest > 0.5f) {
        const float divisor = largest / 0.5f;
        for (CSceneNode* item : items)
            for (int c = 0; c < n; ++c) item->dataCoords[static_cast<std::size_t>(c)] /= divisor;
    }

    if (view->multiDimensionalMode && n > 3) {
        for (std::size_t i = 0; i < 3; ++i) axisNames[i] = " X" + std::to_string(i + 1);
        caption = " Plotting" + axisNames[0] + "," + axisNames[1] + "," + axisNames[2];
    }
    tourLength = rotation.Init(n);
    // Has to follow the scaling, or the lines would run past the ends of the axes.
    for (CSceneNode* item : items)
        for (std::size_t c = 0; c < 6; ++c) item->displayCoords[c] = item->dataCoords[static_cast<std::size_t>(plotAxes[c])];
    view->statusParts[0] = caption;
    return 0;
}

void COglPcgScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COgl2DScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    const COglColourSettings& w = *windowState;
    const double s = mainView ? view->zoom : w.tiledZoom;
    const double stretch = XStretch();
    const int axes = std::max(1, dimensionCount);
    auto line = [&](const CSceneNode& item) {
        r.Begin(Primitive::LineStrip);
        for (int k = 0; k < axes; ++k) r.Vertex(item.displayCoords[static_cast<std::size_t>(k)], AxisHeight(k));
        // A single axis still gives a line the picking can hit.
        if (axes == 1) r.Vertex(item.displayCoords[0], AxisHeight(0));
        r.End();
    };

    r.PushMatrix();
    r.PushAttrib(AttribBits::Enable | AttribBits::Line | AttribBits::Current);
    r.Disable(Cap::Lighting);
    r.Scale(s * w.pixelScale, s * w.pixelScale, 1.0);
    // The pan comes before the stretch, so it is measured in stretched units; CentreSelection
    // multiplies by the same stretch to match.
    if (mainView) r.Translate(view->panX, view->panY, 0.0);
    r.Scale(stretch, 1.0, 1.0);

    r.PushName(30);
    // Makes a slot for LoadName to overwrite; without it the first item would replace the 30
    // below.
    r.PushName(0);
    if (view->transparent) {
        r.Disable(Cap::DepthTest);
        r.Enable(Cap::Blend);
    }
    bool anySelected = false;
    for (std::size_t p = 0; p < order.size(); ++p) {
        const CSceneNode& item = *order[p];
        // Selected items wait for the second pass, because inverting works on the pixels already
        // there and needs the other lines finished.
        if (item.selected) {
            anySelected = true;
            continue;
        }
        r.LoadName(static_cast<std::uint32_t>(p + 1));
        if (r.Rendering()) ApplyGroupColour(r, item.group, false, view->transparencyLevel, nullptr);
        line(item);
    }
    EnableStripes(r, false);
    if (anySelected) {
        r.Disable(Cap::Blend);
        r.Disable(Cap::DepthTest);
        // Each selected line inverts what lies beneath it, two units wider than usual, so it
        // stands out on any mixture of colours. Blending and the depth test are off so that
        // neither interferes.
        r.Enable(Cap::LogicOp);
        r.LogicOpInvert();
        r.LineWidth(w.lineWidth + 2.0f);
        for (std::size_t p = 0; p < order.size(); ++p) {
            const CSceneNode& item = *order[p];
            if (!item.selected) continue;
            // The same name as the first pass would have given, so selected lines can still be
            // picked.
            r.LoadName(static_cast<std::uint32_t>(p + 1));
            line(item);
        }
        r.LineWidth(w.lineWidth);
        r.Disable(Cap::LogicOp);
    }
    r.PopName();
    r.PopName();
    // A one-time request: the foot of that item's line on the lowest axis is projected while the
    // curves' matrix is still in force, so this must stay before PopMatrix. The request is cleared
    // even if the renderer tracks no matrices.
    if (currentItem > 0 && static_cast<std::size_t>(currentItem) <= order.size()) {
        if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) {
            const float point[3] = {order[static_cast<std::size_t>(currentItem - 1)]->displayCoords[0], -0.5f, 0.0f};
            ProjectToWindow(*tracking, point);
        }
        currentItem = 0;
    }

    if (r.Rendering()) {
        r.Colour(w.axisColour.r / 255.0f, w.axisColour.g / 255.0f, w.axisColour.b / 255.0f);
        r.Begin(Primitive::Lines);
        for (int k = 0; k < axes; ++k) {
            r.Vertex(-0.5, AxisHeight(k));
            r.Vertex(0.5, AxisHeight(k));
        }
        r.End();
        const double cw = w.projectionScale * w.halfWidth * (w.textMetrics.averageCharWidth + w.textMetrics.overhang) /
                          (std::max(1, w.clientWidth) * static_cast<double>(scaleX));
        // Divides out the scales applied above so the label gap keeps its size on screen: a cw of
        // 0.02 with zoom 2, pixelScale 0.8 and stretch 1.25 gives 0.01. The labels start three
        // such widths left of the axes.
        const double charWidth = cw / s / w.pixelScale / stretch;
        for (int k = 0; k < axes; ++k) {
            r.RasterPos(-0.5 - 3.0 * charWidth, AxisHeight(k));
            r.Text(AxisLabel(k));
        }
    }
    r.PopAttrib();
    r.PopMatrix();
}

// Averages over items and axes together: coordinates 0.1, 0.3, 0.2 and 0.2 have mean 0.2, and a
// stretch of 1.5 sets panX to -0.3. With nothing selected the pan stays as it is.
int COglPcgScene::CentreSelection() {
    double sum = 0.0;
    int count = 0;
    for (const CSceneNode* item : items) {
        if (!item || !item->selected) continue;
        for (int c = 0; c < dimensionCount; ++c) sum += item->displayCoords[static_cast<std::size_t>(c)];
        count += dimensionCount;
    }
    if (count > 0) view->panX = static_cast<float>(-(sum / count) * XStretch());
    return 1;
}

double COglPcgScene::AxisHeight(int k) const {
    // One coordinate gives one axis at the bottom, without a spacing to divide by.
    if (dimensionCount <= 1) return -0.5;
    // The axes share the height evenly, both ends included: with five, axis 1 lies at -0.25 and
    // axis 4 at 0.5.
    return -0.5 + k * (1.0 / (dimensionCount - 1));
}

std::string COglPcgScene::AxisLabel(int k) { return ("X" + std::to_string(k + 1)).substr(0, 2); }

// An aspect of zero or less counts as not set, which keeps the label width's division by the
// stretch defined.
float COglPcgScene::XStretch() const {
    return windowState && windowState->referenceAspect > 0.0f ? windowState->referenceAspect : 1.0f;
}

}  // namespace trov::views
