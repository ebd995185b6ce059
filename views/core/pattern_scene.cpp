/*
 * Holds a set of numbered curves, keeps the window's bounds, units and legend in step with them,
 * draws them stacked, and turns picks back into data values. AddCurve changes the set, then copies
 * its bounds to the scene and rebuilds the legend, which ToggleMode and SetGroups also do. Draw
 * labels peaks and profiles with pick names of different depth, and keeps the model-view matrix
 * when the renderer tracks one. Pick and GetHoverText read those names back, so the numbering in
 * Draw and the decoding in both must change together. A profile pick needs such a tracked drawing
 * first.
 */
#include "views/core/pattern_scene.h"

#include <algorithm>
#include <cstring>

#include "views/core/pick_renderer.h"

namespace trov::views {

namespace {

void Colour(Renderer& r, const Rgb& c) { r.Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// Carries a float unchanged through an integer slot by copying its bytes; 1.0f becomes 0x3F800000,
// not 1. The receiver has to copy the bits back the same way.
std::int32_t FloatBits(float f) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

COglPatternScene::COglPatternScene(COglViewSettings* viewSettings, COglColourSettings* state)
    : COgl2DScene(viewSettings, state, {}) {}

// The bounds, units and formats are copied back on a refusal too, which changes nothing because a
// refused call leaves the curves' bounds as they were. A removal also answers 0, so the legend is
// rebuilt for it as well.
int COglPatternScene::AddCurve(int number, const PatternEntry& entry) {
    curves.patternShift = view->patternShift;
    const int answer = curves.AddCurve(number, entry);
    if (answer == 0) BuildPatternLegend();
    minX = curves.xMin;
    maxX = curves.xMax;
    minY = curves.yMin;
    maxY = curves.yMax;
    unitX = curves.unitX;
    unitY = curves.unitY;
    formatX = curves.formatX;
    formatY = curves.formatY;
    itemCount = curves.CurveCount();
    return answer;
}

// The mode is handed to the curves before their legend is read. Names, colours and groupCount come
// from that one list, so index i means the same entry in each, and GetHoverText can look a legend
// name up by position.
void COglPatternScene::BuildPatternLegend() {
    curves.flat = mode != 0;
    const auto legend = curves.Legend();
    groupNames.clear();
    std::vector<std::int32_t> colours;
    for (const auto& [name, colour] : legend) {
        groupNames.push_back(name);
        colours.push_back(colour);
    }
    groupCount = static_cast<int>(legend.size());
    BuildLegendList(false, &colours);
}

int COglPatternScene::LoadData() {
    // No file: the legend has room for 15 names until the first curve comes.
    groupCount = kMaxPatternLegend;
    return 0;
}

int COglPatternScene::InitGL(SceneHost* h) {
    COgl2DScene::InitGL(h);
    return 0;
}

int COglPatternScene::ToggleMode() {
    mode = mode ? 0 : 1;
    BuildPatternLegend();
    return mode;
}

// Fills one slot of each array at most, and either pointer may be null. The answer is 0 even when
// there was no room, so it tells the caller nothing about whether a pick exists.
int COglPatternScene::GetSelections(std::int32_t* values, std::int32_t* flags, std::size_t length) {
    if (length < 1) return 0;
    if (values) values[0] = FloatBits(view->lastPickX);
    if (flags) flags[0] = FloatBits(view->lastPickY);
    return 0;
}

// The position field carries the curve's own number here, not its place in the drawing order. The
// order of the records is kept because the last one sets the flat colour.
void COglPatternScene::SetGroups(const std::vector<ItemListRecord>& records) {
    std::vector<PatternCurves::ItemRecord> list;
    list.reserve(records.size());
    for (const ItemListRecord& r : records) list.push_back({r.position, r.group, r.label});
    curves.SetGroups(list);
    BuildPatternLegend();
}

std::vector<ItemListRecord> COglPatternScene::GetItemList() {
    std::vector<ItemListRecord> out;
    for (const auto& r : curves.ItemList()) out.push_back({r.number, r.group, r.name});
    return out;
}

void COglPatternScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    // Besides saving work, this keeps the division of the shift by the curve count further down
    // away from zero.
    if (curves.CurveCount() < 1) return;
    curves.patternShift = view->patternShift;
    const COglColourSettings& w = *windowState;
    const double zoom = mainView ? view->zoom : 1.0;
    const double stretch = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    // Dividing by the zoom cancels the zoom scale applied later, so in the main view the boxes
    // keep their size: itemScale 0.02 at zoom 4 gives 0.005, drawn as 0.02 again. Dividing x by
    // the stretch likewise keeps them square.
    const double halfY = view->itemScale / std::max(1e-6, static_cast<double>(view->zoom));
    const double halfX = halfY / stretch;
    const double cw = w.projectionScale * w.halfWidth * w.textMetrics.averageCharWidth / (std::max(1, w.clientWidth) * scaleX);
    const double ch = w.projectionScale * w.halfHeight * w.textMetrics.height / (std::max(1, w.clientHeight) * scaleY);

    r.PushMatrix();
    r.PushAttrib(AttribBits::Enable | AttribBits::Line | AttribBits::Current);
    r.Disable(Cap::Lighting);
    r.Scale(w.pixelScale, w.pixelScale, 1.0);
    // Axes and grid get pan and zoom as arguments because they are drawn before the curves' own
    // matrix is set up. They are left out of picking passes, so they cannot be hit.
    if ((w.showAxis || w.showGrid) && r.Rendering()) {
        Colour(r, w.axisColour);
        const double cx = cw / w.pixelScale, cy = ch / w.pixelScale;
        const double xr[2] = {curves.xMin, curves.xMax}, yr[2] = {curves.yMin, curves.yMax};
        DrawXScale(r, w.showAxis != 0, w.showGrid != 0, view->flipX != 0, xr, cx, cy, stretch, mainView ? view->panX : 0.0, zoom);
        DrawYScale(r, w.showAxis != 0, w.showGrid != 0, view->flipY != 0, yr, cx, cy, stretch, mainView ? view->panY : 0.0, zoom);
    }

    r.PushMatrix();
    // Each call multiplies on the right, so a vertex meets them in reverse: flipped, stretched,
    // panned, then zoomed. The pan is therefore in stretched units and grows with the zoom.
    r.Scale(zoom, zoom, 1.0);
    if (mainView) r.Translate(view->panX, view->panY, 0.0);
    r.Scale(stretch, 1.0, 1.0);
    r.Scale(view->flipX ? -1.0 : 1.0, view->flipY ? -1.0 : 1.0, 1.0);
    // Taken before the loop below starts shifting, so the kept matrix fits the first curve exactly
    // and the later ones apart from their shift.
    if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) {
        curveModelView = tracking->ModelView();
        drawn = true;
    }

    const bool scissor = mainView && r.Rendering();
    if (scissor) {
        // The plot frame, extended towards where the shifted curves and the markers reach.
        const auto& vp = w.viewport;
        const double fw = w.pixelScale * stretch / (w.projectionScale * w.halfWidth);
        const double fh = w.pixelScale / (w.projectionScale * w.halfHeight);
        const double width = vp[2] * fw, height = vp[3] * fh;
        // One normalised unit is fh * vp[3] pixels high, so the room for shift and markers is
        // their sum times that. With 640 pixels per unit, a shift of 0.5 and boxes of 0.02 add
        // about 333. When y is flipped the stack grows downwards, so the bottom edge moves
        // instead.
        const double extra = (view->patternShift + view->itemScale) * fh * vp[3];
        const double bottom = vp[1] + (vp[3] - height) / 2 - (view->flipY ? extra : 0.0);
        r.Scissor(static_cast<int>(vp[0] + (vp[2] - width) / 2), static_cast<int>(bottom), static_cast<int>(width),
                  static_cast<int>(height + extra));
        r.Enable(Cap::Scissor);
    }

    const int last = curves.LastAdded();
    int position = 0;
    for (int number : curves.Numbers()) {
        const PatternCurve& c = *curves.Curve(number);
        ++position;
        r.PushName(static_cast<std::uint32_t>(number));
        // In flat mode the last added curve keeps its own colour, and without the depth test the
        // curves drawn before it cannot hide it.
        if (mode && number == last) r.Disable(Cap::DepthTest);
        if (r.Rendering()) ApplyGroupColour(r, mode && number != last ? curves.flatColourGroup : c.colourGroup, false, view->transparencyLevel, nullptr);
        const std::uint32_t pointCount = static_cast<std::uint32_t>(c.points.size());
        r.PushName(0);
        for (std::size_t j = 0; j < c.peaks.size(); ++j) {
            const auto& p = c.points[static_cast<std::size_t>(c.peaks[j])];
            // Peak names start above the point count: with 100 points the third peak is 103, and
            // Pick subtracts 100 to get the 1-based peak 3.
            r.LoadName(pointCount + static_cast<std::uint32_t>(j) + 1);
            r.Rect(p[0] - halfX, p[1] - halfY, p[0] + halfX, p[1] + halfY);
        }
        r.LoadName(static_cast<std::uint32_t>(position));
        // This extra name puts the profile three names deep (number, position, 0) while a peak is
        // two deep. Pick and GetHoverText tell them apart by that depth alone.
        r.PushName(0);
        r.Begin(Primitive::LineStrip);
        for (const auto& p : c.points) r.Vertex(p[0], p[1]);
        r.End();
        r.PopName();
        r.PopName();
        r.PopName();
        EnableStripes(r, false);
        if (mode && number == last) r.Enable(Cap::DepthTest);
        // The shifts add up from curve to curve: a patternShift of 0.6 over three curves draws
        // them at 0, 0.2 and 0.4.
        r.Translate(0.0, view->patternShift / curves.CurveCount(), 0.0);
    }
    r.PopMatrix();
    r.PopAttrib();
    r.PopMatrix();

    if (curves.showLegend) {
        r.PushAttrib(AttribBits::Enable);
        r.Disable(Cap::DepthTest);
        r.Disable(Cap::Lighting);
        DrawLegend(r, true);
        r.PopAttrib();
    }
}

// Answers 0 for a pick and 1 otherwise; on 1 the last picked values stay as they were and the host
// is not notified.
int COglPatternScene::Pick(std::uint32_t patternNumber, std::uint32_t name, bool, bool, int x, int y) {
    if (patternNumber == 0) return 1;
    const int number = static_cast<int>(patternNumber);
    const PatternCurve* c = curves.Curve(number);
    if (!c || name == 0) return 1;
    float px = 0.0f, py = 0.0f;
    std::uint32_t peak = 0;
    if (hitNameCount >= kProfileLevel) {
        // Window point to the curves' normalised units through the last drawing's matrices.
        const COglColourSettings& w = *windowState;
        // A PickRenderer serves here just for its matrix arithmetic; nothing is drawn into it. The
        // projection has to equal the one the curves were drawn with, or the point lands
        // elsewhere.
        PickRenderer t;
        t.MatrixMode(MatrixKind::Projection);
        t.LoadIdentity();
        t.Ortho(-w.halfWidth, w.halfWidth, -w.halfHeight, w.halfHeight, -1.0, 1.0);
        t.MatrixMode(MatrixKind::ModelView);
        t.LoadIdentity();
        t.MultMatrix(curveModelView.data());
        t.Viewport(w.viewport[0], w.viewport[1], w.viewport[2], w.viewport[3]);
        std::array<double, 3> at{};
        // Until a tracked drawing has happened the kept matrix is all zeros and cannot be
        // inverted. Window y runs downwards while Unproject expects it upwards, hence clientHeight
        // - y.
        if (!drawn || !t.Unproject(x - w.viewport[0], w.clientHeight - y - w.viewport[1], 0.5, at)) return 1;
        if (!curves.PickProfile(number, static_cast<float>(at[0]), static_cast<float>(at[1]), px, py)) return 1;
    } else {
        // The subtraction may wrap, but a name not above the point count is turned down before the
        // wrapped value reaches PickPeak.
        peak = name - static_cast<std::uint32_t>(c->points.size());
        if (name <= c->points.size() || !curves.PickPeak(number, static_cast<int>(peak), px, py)) return 1;
    }
    view->lastPickX = px;
    view->lastPickY = py;
    // For a profile peak is still 0, which tells the host that no peak was hit, since peaks count
    // from 1.
    if (host) host->Notify(NotificationKind::Picked, PackHalves(patternNumber, peak));
    return 0;
}

int COglPatternScene::GetHoverText(std::uint32_t patternNumber, std::uint32_t name) {
    hoverText.clear();
    if (patternNumber == 0) {
        // Pattern number 0 means the legend, whose entries can arrive under two runs of names.
        // With five entries, 7 and 2 both lead to the second one.
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0 || name > groupNames.size()) return 1;
        hoverText = " Pattern " + groupNames[name - 1] + " ";
        return 0;
    }
    if (name == 0 || name > kMaxItems) return 1;
    const int number = static_cast<int>(patternNumber);
    const PatternCurve* c = curves.Curve(number);
    if (!c) return 1;
    if (hitNameCount >= kProfileLevel) hoverText = curves.ProfileHoverText(number);
    else if (name > c->points.size()) hoverText = curves.PeakHoverText(number, static_cast<int>(name - c->points.size()));
    // A two-level name that is not above the point count leaves the text empty, so it ends as a
    // failure like an absent curve or peak.
    return hoverText.empty() ? 1 : 0;
}

}  // namespace trov::views
