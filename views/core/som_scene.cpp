/*
 * Shows a map file as a tilted grid of sized units or as a height surface, and tells which samples
 * belong to a unit. Reading makes one item per unit, and id - 1 serves as the index into
 * map.units. Drawing the units rebuilds the display order, and drawnUnits copies it; Channel and
 * GetGroups take positions in that table, whereas the hover text takes the unit number. FindItem
 * leaves a position in currentItem for the next drawing to project.
 */
#include "views/core/som_scene.h"

#include <algorithm>
#include <new>

#include "views/core/helpers.h"
#include "views/core/peeler.h"
#include "views/core/pick_renderer.h"
#include "views/core/scene_node.h"
#include "views/core/som_surface.h"
#include "views/core/text_scanner.h"

namespace trov::views {

COglSomScene::COglSomScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COgl3DTreeScene(viewSettings, state, std::move(file)) {
    uniformSize = 0;
}

// Returns 1 for a refused map or when memory runs out while the items are made. The display order
// and drawnUnits start with the map's units, so positions can be asked for before the first
// drawing.
int COglSomScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    try {
        if (ReadSomFile(in, map) != 0) return 1;
        drawnUnits.clear();
        for (const SomUnit& u : map.units) {
            CSceneNode* item = NewNode();
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            item->SetLabel(u.label);
            item->group = 1;
            item->shape = 6;
            item->displayCoords[0] = item->dataCoords[0] = u.x;
            item->displayCoords[1] = item->dataCoords[1] = u.y;
            item->level = u.level;
            item->size = u.size;
            drawnUnits.push_back(item->id - 1);
            items.push_back(item);
            order.push_back(item);
        }
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = static_cast<int>(items.size());
    dimensionCount = 3;
    if (map.sampleCount > 0) BuildSurfaceList();
    else extraList.Clear();
    // The fullest unit has size 100, and 100 times this scale is one grid step: 0.25 for 4 columns
    // by 2 rows.
    view->itemScale = map.step / 100.0f;
    return 0;
}

// Records the surface in extraList with each unit's level as its height. All rows have the full
// column count, so the pieces are strips without fans; a map of one row yields no piece and leaves
// the list empty.
void COglSomScene::BuildSurfaceList() {
    const int columns = map.columns, rows = map.rows;
    std::vector<float> points;
    points.reserve(map.units.size() * 3);
    for (const SomUnit& u : map.units) points.insert(points.end(), {u.x, u.y, u.level});
    const std::vector<int> lengths(static_cast<std::size_t>(rows), columns);
    const std::vector<float> normals = SurfaceNormals(points, lengths, columns, rows);
    extraList.Clear();
    for (const SurfacePiece& piece : SurfacePieces(lengths, columns, rows)) {
        extraList.Begin(piece.strip ? Primitive::TriangleStrip : Primitive::TriangleFan);
        for (std::int32_t i : piece.indices) {
            const std::size_t k = static_cast<std::size_t>(i) * 3;
            extraList.Normal(normals[k], normals[k + 1], normals[k + 2]);
            extraList.Vertex(points[k], points[k + 1], points[k + 2]);
        }
        extraList.End();
    }
}

void COglSomScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    COglColourSettings& w = *windowState;
    std::vector<std::uint16_t> popup;
    if (view->popupGroupMode) popup.reserve(items.size());
    const double viewWidth = std::max(1, w.clientWidth) * static_cast<double>(scaleX);
    const double viewHeight = std::max(1, w.clientHeight) * static_cast<double>(scaleY);
    const double cw = w.projectionScale * w.halfWidth * (w.textMetrics.averageCharWidth + w.textMetrics.overhang) / viewWidth;
    const double ch = w.projectionScale * w.halfHeight * w.textMetrics.height / viewHeight;

    r.PushAttrib(AttribBits::Enable | AttribBits::Lighting | AttribBits::Current | AttribBits::Polygon);
    r.PushMatrix();
    const double k = view->zoom * w.pixelScale;
    r.Scale(scaleY / scaleX * k, k, k);
    if (view->transparentGroupMode && !peeler) r.Enable(Cap::Blend);

    r.PushName(30);
    r.PushMatrix();
    r.MultMatrix(w.rotation.data());
    r.Rotate(-30.0, 1.0, 0.0, 0.0);
    r.PushName(0);
    // In surface mode both tables stay empty after this, so Channel returns nothing and FindItem
    // finds nothing until the units are drawn again.
    order.clear();
    drawnUnits.clear();
    if (mode) {
        // Without culling the surface shows from both sides; the closing PopAttrib restores the
        // earlier state.
        r.Disable(Cap::CullFace);
        ApplyGroupColour(r, (items.empty() ? 1 : items[0]->group) + 2, true, view->transparencyLevel, peeler);
        r.CallList(extraList);
    } else {
        const int popupCount = DrawItems(r, view->popupGroupMode ? &popup : nullptr, peeler, 0, 0);
        for (const CSceneNode* item : order) drawnUnits.push_back(item->id - 1);
        // The position left by FindItem is looked up in the order just rebuilt. It is cleared even
        // when the renderer is not a tracking one, so it serves a single drawing.
        if (currentItem > 0 && static_cast<std::size_t>(currentItem) <= order.size()) {
            if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r))
                ProjectToWindow(*tracking, order[static_cast<std::size_t>(currentItem - 1)]->displayCoords.data());
            currentItem = 0;
        }
        if (popupCount > 0) DrawPopups(r, popup, peeler);
    }
    r.PopName();
    EnableStripes(r, false);
    if (peeler) {
        peeler->SetPattern(false);
        peeler->EndPattern();
    }
    r.Disable(Cap::Blend);
    r.Disable(Cap::Lighting);
    r.Colour(w.axisColour.r / 255.0f, w.axisColour.g / 255.0f, w.axisColour.b / 255.0f);
    DrawAxes(r, w.showGrid != 0, w.showAxis != 0, 1);
    r.PopMatrix();
    r.PopName();
    r.PopMatrix();

    if (mainView) {
        // The matrices are popped by now, so the view's rotation does not turn the legend and
        // title, and without the depth test the scene cannot cover them.
        r.Disable(Cap::DepthTest);
        r.Disable(Cap::Lighting);
        r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f, 1.0f);
        if (view->groupHideMode || view->popupGroupMode) DrawLegend(r, false);
        if (!title.empty() && r.Rendering()) {
            // Centres the title by its estimated width: 10 characters start 5 average widths left
            // of the middle.
            r.RasterPos(-static_cast<double>(title.size()) / 2.0 * cw, 0.5 * w.pixelScale + ch);
            r.Text(title);
        }
    }
    r.PopAttrib();
}

// The float carries a packed number: 196608 is 3 x 65536 and asks for position 3. A null level
// means position 0, which writes nothing; entries past the member count are left as they were.
void COglSomScene::GetGroups(std::int32_t* groups, std::size_t length, float* level) {
    const std::uint32_t packed = level ? static_cast<std::uint32_t>(*level) : 0u;
    if (!groups) return;
    const std::vector<std::int32_t> members = Channel(static_cast<int>(packed >> 16));
    for (std::size_t i = 0; i < members.size() && i < length; ++i) groups[i] = members[i];
}

// Looks for the label first and falls back to the sample number seq when no label is given or
// matched. Matches add up over the units in display order: with 2, 0 and 1 matches, a skip of 2
// leads to the third unit. Returns 1 before setting outLabel or currentItem when nothing is found
// or the pick fails.
int COglSomScene::FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) {
    int position = 0;
    if (label) {
        int count = 0;
        for (std::size_t p = 0; p < order.size(); ++p) {
            const std::size_t u = static_cast<std::size_t>(order[p]->id - 1);
            if (u >= map.units.size()) continue;
            count += CountTokens(map.units[u].names, label, caseSensitive);
            if (count > skip) {
                position = static_cast<int>(p + 1);
                break;
            }
        }
    }
    if (position == 0) {
        for (std::size_t p = 0; p < order.size() && position == 0; ++p) {
            const std::size_t u = static_cast<std::size_t>(order[p]->id - 1);
            if (u >= map.units.size()) continue;
            const auto& m = map.units[u].members;
            if (std::find(m.begin(), m.end(), seq - 1) != m.end()) position = static_cast<int>(p + 1);
        }
    }
    if (position == 0) return 1;
    CSceneNode* unit = order[static_cast<std::size_t>(position - 1)];
    if (select && Pick(30, static_cast<std::uint32_t>(unit->number), false, false, 0, 0) != 0) return 1;
    currentItem = position;
    outLabel = unit->label;
    return 0;
}

std::vector<std::int32_t> COglSomScene::Channel(int position) const {
    if (position < 1 || position > static_cast<int>(drawnUnits.size())) return {};
    const std::size_t u = static_cast<std::size_t>(drawnUnits[static_cast<std::size_t>(position - 1)]);
    return u < map.units.size() ? SomChannel(map.units[u]) : std::vector<std::int32_t>{};
}

int COglSomScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0) {
        // Names come in two runs of groupCount that lead to the same groups: with 3 groups, 2 and
        // 5 both read groupNames[1].
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0) return 1;
        hoverText = " Pattern " + (name - 1 < groupNames.size() ? groupNames[name - 1] : std::string()) + " ";
        return 0;
    }
    // This is the unit number from 1, not a display position, so it indexes map.units directly.
    if (name == 0 || name > kMaxItems || name > map.units.size()) return 1;
    hoverText = SomMemberText(map.units[name - 1]);
    return 0;
}

}  // namespace trov::views
