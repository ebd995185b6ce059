/*
 * Reads and draws three kinds of two-dimensional point plot: a regression line with its points,
 * component scores, and a scree curve of eigenvalues. ReadData of each kind turns its text into
 * nodes whose displayCoords are fitted to a frame of -0.5 to 0.5, so that one shared Draw can
 * serve them all. Draw sets up the matrix and clipping, then calls DrawPlotExtras for lines under
 * the points, DrawItems for the markers and DrawAxesAndTitles last, outside the clipping. Picking
 * hands back the numbers loaded in DrawItems, and GetHoverText uses them as item ids.
 */
#include "views/core/point_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "views/core/helpers.h"
#include "views/core/pick_renderer.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

constexpr const char* kTooMany = "Too many patterns, extras are ignored";

// Widens the bounds by 1 % each way; a zero range (or none) scales over a unit range.
void WidenBounds(float& low, float& high) {
    // Crossed bounds mean that no point was read, and a range around zero keeps the later
    // divisions by high - low defined.
    if (low > high) {
        low = -0.5f;
        high = 0.5f;
        return;
    }
    // The second step uses the low already moved, so 0 to 100 becomes -1 to 101.01.
    low = low - (high - low) * 0.01f;
    high = high + (high - low) * 0.01f;
    // When all values are equal, the widening adds nothing. A single value of 7 then gets the
    // range 6.5 to 7.5 and lands in the middle of the frame.
    if (!(high - low > 0.0f)) {
        low -= 0.5f;
        high = low + 1.0f;
    }
}

// The position passes through the current matrix but the glyphs keep their pixel size, so callers
// must work out offsets from character sizes converted to the units of that matrix.
void TextAt(Renderer& r, double x, double y, std::string_view text) {
    r.RasterPos(x, y);
    r.Text(text);
}

void Colour(Renderer& r, const Rgb& c) { r.Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

}  // namespace

// Makes the node for the zero-based index read, with id and number one higher, and enters it in
// both items and order. The null return is for a full plot; the readers here test the same limit
// before they scan a line, so they use the result unchecked.
CSceneNode* CPointPlotScene::AddItem(std::size_t read) {
    if (read >= kMaxItems) {
        ShowMessage(kTooMany, 1102);
        return nullptr;
    }
    CSceneNode* item = NewNode();
    item->id = item->number = static_cast<std::int32_t>(read + 1);
    items.push_back(item);
    order.push_back(item);
    return item;
}

void CPointPlotScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    const COglColourSettings& w = *windowState;
    const double zoom = mainView ? view->zoom : w.tiledZoom;
    // Width and height of a text cell in world units, before any matrix of this plot. The axis
    // code divides out whichever scales are in force when it draws.
    const double cw = w.projectionScale * w.halfWidth * w.textMetrics.averageCharWidth / (std::max(1, w.clientWidth) * scaleX);
    const double ch = w.projectionScale * w.halfHeight * w.textMetrics.height / (std::max(1, w.clientHeight) * scaleY);
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;

    r.PushMatrix();
    r.PushAttrib(AttribBits::Enable);
    const bool scissor = ScissorToFrame() && mainView && r.Rendering();
    if (scissor) {
        // The plot frame: the centred part of the viewport that the unit frame covers at zoom 1.
        const auto& vp = w.viewport;
        // Zoom and pan are left out on purpose: the clip area stays put while the points move
        // beneath it. With a viewport 800 wide, pixelScale 1, aspect 1 and halfWidth 1, fw is 400
        // and the area starts 200 from the left edge.
        const double fw = vp[2] * w.pixelScale * aspect / (2.0 * w.halfWidth);
        const double fh = vp[3] * w.pixelScale / (2.0 * w.halfHeight);
        r.Scissor(static_cast<int>(vp[0] + (vp[2] - fw) / 2), static_cast<int>(vp[1] + (vp[3] - fh) / 2),
                  static_cast<int>(fw), static_cast<int>(fh));
        r.Enable(Cap::Scissor);
    }
    r.Scale(zoom * w.pixelScale, zoom * w.pixelScale, 1.0);
    // Pan comes after zoom but before the aspect scale, so it is measured in zoomed units that are
    // not stretched by the aspect.
    if (mainView) r.Translate(view->panX, view->panY, 0.0);
    r.Scale(aspect, 1.0, 1.0);
    DrawPlotExtras(r, mainView, cw, ch);
    DrawItems(r, mainView, UnselectedMarker(), ColourByGroup());
    // Ends the clipping before the axes are drawn, since titles and scale labels lie outside the
    // frame.
    r.PopAttrib();
    r.PushAttrib(AttribBits::Enable);
    r.Disable(Cap::Lighting);
    DrawAxesAndTitles(r, mainView, cw, ch, zoom);
    r.PopAttrib();
    r.PopMatrix();
}

void CPointPlotScene::DrawItems(Renderer& r, int, Marker unselected, bool colourByGroup) {
    const COglColourSettings& w = *windowState;
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    // Undoes the aspect stretch of the outer matrix and evens out the two view scales, so that
    // discs stay round and squares square.
    const double shape = (scaleY / scaleX) / aspect;
    const double scale = view->itemScale;
    auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
    static const float kGlow[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    static const float kNoGlow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    r.Normal(0.0, 0.0, 1.0);
    // Two names are on the stack for each marker: 30 for the kind, then the place in order counted
    // from 1. Hover text looks that number up as an id, so place and id must agree, as AddItem
    // sets them. Hidden items are skipped without renumbering the rest.
    r.PushName(30);
    r.PushName(0);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const CSceneNode* item = order[p];
        if (item->hidden) continue;
        r.LoadName(static_cast<std::uint32_t>(p + 1));
        if (r.Rendering()) ApplyGroupColour(r, colourByGroup ? item->group : 1, true, view->transparencyLevel, nullptr);
        r.PushMatrix();
        r.Translate(item->displayCoords[0], item->displayCoords[1], 0.0);
        r.Scale(shape, 1.0, 1.0);
        const double size = item->size;
        // A selected item takes the opposite shape to the unselected ones: a disc among squares, a
        // square among discs. Selection therefore shows by form as well as by glow.
        const bool disc = item->selected ? unselected == Marker::Square : unselected == Marker::Disc;
        if (item->selected && r.Rendering()) r.Emission(kGlow);
        if (disc) {
            r.Disk(0.0, size * scale, slices);
        } else {
            // Half the side of the square. At 0.7 of the radius its corners fall almost on the
            // disc's circle: for a scaled size of 2, h is 1.4 and a corner is 1.98 from the
            // centre.
            const double h = 0.7 * size * scale;
            r.Rect(-h, -h, h, h);
        }
        // Emission is state that outlasts the item, so it must go back to black or the following
        // markers would glow too.
        if (item->selected && r.Rendering()) r.Emission(kNoGlow);
        if (r.Rendering() && tracking && currentItem == static_cast<int>(p + 1)) {
            // The item last found: the window places its tip here.
            const float origin[3] = {0.0f, 0.0f, 0.0f};
            // Must run before PopMatrix, while the origin is still this item's centre.
            ProjectToWindow(*tracking, origin);
        }
        r.PopMatrix();
    }
    r.PopName();
    r.PopName();
    // Keeps the stripes of a group colour from carrying over to the labels and whatever is drawn
    // next.
    EnableStripes(r, false);
    if (!r.Rendering() || !(w.showAllLabels || w.showSelectedLabels)) return;
    r.PushAttrib(AttribBits::Enable);
    r.Disable(Cap::Lighting);
    r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f, w.foreground.a / 255.0f);
    for (const CSceneNode* item : order) {
        if (item->hidden || !(w.showAllLabels || (w.showSelectedLabels && item->selected))) continue;
        // Starts the label a tenth of the marker size beyond its edge. The offset is divided by
        // aspect because the matrix stretches x by it.
        r.RasterPos(item->displayCoords[0] + 1.1 * item->size * scale / aspect, item->displayCoords[1]);
        DrawLabelText(r, item->label, w.labelLength);
    }
    r.PopAttrib();
}

// ---- regression line ------------------------------------------------------------------

int COglRegressionScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    std::int32_t count = 0;
    if (in.Scan("%s %s\n%f %f\n%f %f %f\n%d\n", &xName, &yName, &intercept, &slope, &errorA, &errorB, &correlation,
                &count) < 8)
        return 1;
    xName = xName.substr(0, kLabelChars);
    yName = yName.substr(0, kLabelChars);
    // The sign in the slope's format joins the two terms, giving for example "Y=1.50-0.25*X". Text
    // too long for the buffer is cut off.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s=%.2f%+.2f*%s; se: a=%.2f, b=%.3f; correlation=%.3f", yName.c_str(),
                  intercept, slope, xName.c_str(), errorA, errorB, correlation);
    equationText = buffer;
    std::size_t read = 0;
    while (!in.AtEndAfterSpace()) {
        if (read >= kMaxItems) {
            ShowMessage(kTooMany, 1102);
            break;
        }
        float x = 0, y = 0;
        std::int32_t group = 0;
        std::string label;
        if (in.Scan("%f %f %d %s", &x, &y, &group, &label) < 4) return 1;
        CSceneNode* item = AddItem(read++);
        item->size = 2.0f;
        item->group = group;
        item->displayCoords = {x, y, 0, 0, 0, 0};
        item->SetLabel(label);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    WidenBounds(minX, maxX);
    WidenBounds(minY, maxY);
    // Both bounds are final and differ by now. Between 0 and 10, an x of 2.5 becomes -0.25.
    for (CSceneNode* item : order) {
        item->displayCoords[0] = (item->displayCoords[0] - minX) / (maxX - minX) - 0.5f;
        item->displayCoords[1] = (item->displayCoords[1] - minY) / (maxY - minY) - 0.5f;
    }
    unitX = NiceUnit(minX, maxX, formatX);
    unitY = NiceUnit(minY, maxY, formatY);
    // The fitted line is evaluated in data units at both side edges, then scaled like the points.
    // With intercept 1, slope 0.5 and both ranges 0 to 10, it runs from (-0.5, -0.4) to (0.5,
    // 0.1). A steep line may end above or below the frame.
    lineStart[0] = -0.5f;
    lineStart[1] = (intercept + slope * minX - minY) / (maxY - minY) - 0.5f;
    lineEnd[0] = 0.5f;
    lineEnd[1] = (intercept + slope * maxX - minY) / (maxY - minY) - 0.5f;
    itemCount = static_cast<int>(order.size());
    return 0;
}

int COglRegressionScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    if (kind == 0) return COglScene::GetHoverText(kind, name);
    const CSceneNode* item = name >= 1 && name <= kMaxItems ? ItemById(name) : nullptr;
    if (!item) {
        hoverText.clear();
        return 1;
    }
    // Reverses the scaling done in ReadData, so the tip shows data values: -0.25 in a range of 0
    // to 10 reads as 2.5 again.
    const double x = (item->displayCoords[0] + 0.5) * (maxX - minX) + minX;
    const double y = (item->displayCoords[1] + 0.5) * (maxY - minY) + minY;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, " %s (%s:%.3f %s:%.3f) ", item->label.c_str(), xName.c_str(), x, yName.c_str(), y);
    hoverText = buffer;
    return 0;
}

void COglRegressionScene::DrawPlotExtras(Renderer& r, int, double, double) {
    if (!view->optionFlag1 || !r.Rendering()) return;
    r.PushAttrib(AttribBits::Enable);
    ApplyGroupColour(r, 2, true, view->transparencyLevel, nullptr);
    EnableStripes(r, false);
    r.Disable(Cap::Lighting);
    float rgb[3];
    // With lighting off the line needs a plain colour, so group 2's colour is fetched and set
    // directly.
    GroupColour(2, rgb);
    r.Colour(rgb[0], rgb[1], rgb[2]);
    r.Enable(Cap::LogicOp);
    // The line's colour is combined with what is already in the frame buffer instead of replacing
    // it. PopAttrib ends this mode before the points are drawn.
    r.LogicOpXor();
    r.Begin(Primitive::Lines);
    r.Vertex(lineStart[0], lineStart[1]);
    r.Vertex(lineEnd[0], lineEnd[1]);
    r.End();
    r.PopAttrib();
}

void COglRegressionScene::DrawAxesAndTitles(Renderer& r, int mainView, double cw, double ch, double zoom) {
    if (!r.Rendering()) return;
    const COglColourSettings& w = *windowState;
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    // Back to the frame scaled by pixelScale alone.
    r.PopMatrix();
    // The pop above removed the matrix pushed by Draw, and this push replaces it, so Draw's
    // closing PopMatrix still balances. Zoom, pan and aspect are gone from here on.
    r.PushMatrix();
    r.Scale(w.pixelScale, w.pixelScale, 1.0);
    Colour(r, w.axisColour);
    const double cx = cw / w.pixelScale, cy = ch / w.pixelScale;
    TextAt(r, -static_cast<double>(title.size() / 2) * cx, 0.5 + 1.5 * cy, title);
    TextAt(r, -static_cast<double>(equationText.size() / 2) * cx, 0.5 + 0.5 * cy, equationText);
    const double xr[2] = {minX, maxX}, yr[2] = {minY, maxY};
    // As the matrix no longer holds pan and zoom, they are passed in: the frame stands still and
    // the scale values follow the view.
    DrawXScale(r, true, w.showGrid != 0, false, xr, cx, cy, aspect, mainView ? view->panX : 0.0, zoom);
    DrawYScale(r, true, w.showGrid != 0, false, yr, cx, cy, aspect, mainView ? view->panY : 0.0, zoom);
    TextAt(r, -static_cast<double>(xName.size() / 2) * cx, -0.5 - 2.5 * cy, xName);
    // The frame's left edge is at -0.5 * aspect here, since the aspect scale is applied only for
    // DrawFrame below.
    DrawVerticalText(r, yName, -0.5 * aspect - 9 * cx, static_cast<double>(yName.size() / 2) * cy, cy, true);
    r.PushMatrix();
    r.Scale(aspect, 1.0, 1.0);
    DrawFrame(r);
    r.PopMatrix();
}

// ---- score plot --------------------------------------------------------------------------

int COglScoreScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    std::size_t read = 0;
    while (!in.AtEndAfterSpace()) {
        if (read >= kMaxItems) {
            ShowMessage(kTooMany, 1102);
            break;
        }
        std::string label;
        std::int32_t size = 0, group = 0;
        float a = 0, b = 0;
        if (in.Scan("%s %d %d %f %f", &label, &size, &group, &a, &b) < 5) return 1;
        CSceneNode* item = AddItem(read++);
        item->size = static_cast<float>(size);
        item->group = group;
        item->displayCoords = {a, b, 0, 0, 0, 0};
        item->SetLabel(label);
    }
    // Starting at 0.5 means scores are only ever shrunk, never enlarged. Both axes share one
    // divisor, which keeps their proportions: with a largest value of 2, the point (2, -1) becomes
    // (0.5, -0.25).
    float m = 0.5f;
    for (const CSceneNode* item : order) m = std::max({m, std::fabs(item->displayCoords[0]), std::fabs(item->displayCoords[1])});
    if (m > 0.5f)
        for (CSceneNode* item : order) {
            item->displayCoords[0] /= m / 0.5f;
            item->displayCoords[1] /= m / 0.5f;
        }
    itemCount = static_cast<int>(order.size());
    return 0;
}

void COglScoreScene::DrawAxesAndTitles(Renderer& r, int, double cw, double ch, double zoom) {
    if (!r.Rendering()) return;
    const COglColourSettings& w = *windowState;
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    // The axes are drawn inside Draw's zoomed and stretched matrix, so these scales are divided
    // out to keep text spacing constant on screen.
    const double cx = cw / (w.pixelScale * aspect * zoom), cy = ch / (w.pixelScale * zoom);
    Colour(r, w.axisColour);
    DrawFrame(r);
    TextAt(r, -(static_cast<double>(title.size()) / 2) * cx, 0.5 + 1.5 * cy, title);
    const std::vector<std::string> labels = {"-0.5", "0.0", "0.5"};
    DrawXAxis(r, "First Component", labels, 4, false, cx, cy);
    DrawYAxis(r, "Second Component", labels, 4, false, cx, 0.85 * cy);
}

// ---- scree plot --------------------------------------------------------------------------

int COglScreeScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    std::size_t read = 0;
    std::vector<double> values;
    while (!in.AtEndAfterSpace()) {
        if (read >= kMaxItems) {
            ShowMessage(kTooMany, 1102);
            break;
        }
        std::string label, text;
        std::int32_t size = 0, group = 0;
        if (in.Scan("%s %d %d %s", &label, &size, &group, &text) < 4) return 1;
        CSceneNode* item = AddItem(read++);
        item->size = static_cast<float>(size);
        item->group = group;
        item->SetLabel(label);
        // The value is scanned as text so that the tip can show the file's own digits, up to seven
        // characters. The number for plotting comes from the full text, and is 0 where none can be
        // read.
        item->shortText = text.substr(0, 7);
        std::string_view v = text;
        values.push_back(ScanLeadingReal(v).value_or(0.0));
    }
    double m = 0.0;
    for (double v : values) m = std::max(m, std::fabs(v));
    if (!(m > 0.0)) m = 1.0;  // all zero: a unit range
    const double n = static_cast<double>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Component i + 1 stands at its share of the width, which leaves the left edge for
        // component 0. Of four components the first is at -0.25 and the last at 0.5. The largest
        // magnitude scales the heights, so a negative value falls below the frame.
        order[i]->displayCoords[0] = static_cast<float>((static_cast<double>(i) + 1.0) / n - 0.5);
        order[i]->displayCoords[1] = static_cast<float>(values[i] / m - 0.5);
    }
    itemCount = static_cast<int>(order.size());
    return 0;
}

int COglScreeScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    if (kind == 0) return COglScene::GetHoverText(kind, name);
    const CSceneNode* item = name >= 1 && name <= kMaxItems ? ItemById(name) : nullptr;
    if (!item) {
        hoverText.clear();
        return 1;
    }
    hoverText = " " + item->label + ", Eigenvalue=" + item->shortText + " ";
    return 0;
}

// Picks the components that get a number, six at most. The step is n / 5 rounded up: 12 gives 0,
// 3, 6, 9, 12, while 13 has the same step and labels, leaving its last component without one.
std::vector<int> COglScreeScene::LabelledComponents(int n) {
    if (n < 1) return {0};
    if (n < 6) return {0, n};
    const int step = (n + 4) / 5;
    std::vector<int> components;
    for (int c = 0; c <= n; c += step) components.push_back(c);
    return components;
}

std::vector<std::string> COglScreeScene::ComponentLabels(int n) {
    std::vector<std::string> labels;
    for (int c : LabelledComponents(n)) labels.push_back(std::to_string(c));
    return labels;
}

std::vector<int> COglScreeScene::TickedComponents(int n) {
    const std::vector<int> labelled = LabelledComponents(n);
    // The ticks divide the labels' step evenly, in at most five parts: every component where
    // that is few enough, else the step's smallest divisor that is (the label step alone when
    // no divisor is), so that no tick stands a short step from a label.
    const int between = labelled.size() > 1 ? labelled[1] - labelled[0] : 1;
    int step = between;
    // The search always succeeds, as the whole step is one part. For n = 12 the labels are 3 apart
    // and every component gets a tick; for n = 30 they are 6 apart, 1 would make six parts, and so
    // the ticks are 2 apart.
    for (int d = 1; d <= between; ++d)
        if (between % d == 0 && between / d <= 5) {
            step = d;
            break;
        }
    std::vector<int> ticks;
    for (int c = 0; c <= n; c += step) ticks.push_back(c);
    return ticks;
}

void COglScreeScene::DrawPlotExtras(Renderer& r, int, double, double) {
    if (!r.Rendering() || order.size() < 2) return;
    r.PushAttrib(AttribBits::Enable);
    r.Disable(Cap::Lighting);
    // Each segment has its own Begin and End because stripes cannot be switched inside a
    // primitive. The first point's group decides the stripes, while each end takes its own group's
    // colour.
    for (std::size_t i = 0; i + 1 < order.size() && i < kMaxItems - 1; ++i) {
        const CSceneNode* a = order[i];
        const CSceneNode* b = order[i + 1];
        float rgb[3];
        const bool striped = GroupColour(a->group, rgb);
        EnableStripes(r, striped);
        r.Begin(Primitive::Lines);
        SetGroupColour(r, a->group, false, view->transparencyLevel);
        r.Vertex(a->displayCoords[0], a->displayCoords[1]);
        SetGroupColour(r, b->group, false, view->transparencyLevel);
        r.Vertex(b->displayCoords[0], b->displayCoords[1]);
        r.End();
    }
    EnableStripes(r, false);
    r.PopAttrib();
}

void COglScreeScene::DrawAxesAndTitles(Renderer& r, int, double cw, double ch, double zoom) {
    if (!r.Rendering()) return;
    const COglColourSettings& w = *windowState;
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    const double cx = cw / (w.pixelScale * aspect * zoom), cy = ch / (w.pixelScale * zoom);
    Colour(r, w.axisColour);
    // Component c stands at c / n - 0.5, where its point is drawn: ticks and labels go there.
    const int n = static_cast<int>(order.size());
    // Must match the x formula in ReadData, or ticks would drift from their points. An empty plot
    // puts component 0 at the left edge instead of dividing by zero.
    auto at = [n](int c) { return n > 0 ? static_cast<double>(c) / n - 0.5 : -0.5; };
    std::vector<double> ticks;
    for (int c : TickedComponents(n)) ticks.push_back(at(c));
    std::vector<std::pair<double, std::string>> labels;
    for (int c : LabelledComponents(n)) labels.emplace_back(at(c), std::to_string(c));
    DrawXAxisAt(r, "Component Number", ticks, labels, cx, cy);
    DrawYAxis(r, "Normalised Eigenvalue", {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, 10, false, cx, 0.85 * cy);
    DrawFrame(r);
    TextAt(r, -(static_cast<double>(title.size()) / 2) * cx, 0.5 + 1.5 * cy, title);
}

}  // namespace trov::views
