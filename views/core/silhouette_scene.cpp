/*
 * Reads silhouette values per cluster, sorts them into histogram bins and draws one bar chart per
 * cluster in an n by n grid. ReadData fills the clusters that all other methods work on. Draw
 * walks the grid from view->focus3, the index of the first cluster shown, and calls DrawPanel for
 * each cell, then DrawScrollArrows in the main view. Both put two names on the pick stack, which
 * Pick and GetHoverText receive as kind and name: cluster and bin, each counted from 1, or 0 and a
 * command number for an arrow.
 */
#include "views/core/silhouette_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <unordered_map>

#include "views/core/helpers.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

// Reading stops at this many lines; the rest of the input is left unread.
constexpr std::size_t kMaxLines = 20000;
constexpr std::size_t kMaxClusters = 20000;

void Colour(Renderer& r, const Rgb& c) { r.Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

}  // namespace

// Bins are 0.1 wide from -1: 0.25 gives 1.25 / 0.1 = 12.5 and so bin 12. The upper end 1.0 gives
// 20, which the clamp keeps in the last bin.
int COglSilhouetteScene::Bin(float value) {
    const int bin = static_cast<int>((static_cast<double>(value) + 1.0) / 0.1);
    return std::clamp(bin, 0, kSilhouetteBins - 1);
}

int COglSilhouetteScene::ReadData(TextScanner& in) {
    struct Line {
        std::string label;
        std::uint16_t cluster;
        float value;
    };
    clusters.clear();
    try {
        ReadLabels(in);
        std::vector<Line> lines;
        while (lines.size() < kMaxLines && !in.AtEndAfterSpace()) {
            Line line;
            std::int32_t cluster = 0;
            // The negated comparison rejects NaN as well as values beyond -1 to 1. One bad line
            // fails the whole read, and since clusters are built only after the loop, none are
            // left behind.
            if (in.Scan("%s %d %f", &line.label, &cluster, &line.value) != 3 || !(std::fabs(line.value) <= 1.0f)) return 1;
            // Only the low 16 bits tell clusters apart, so 65537 and 1 are the same cluster.
            line.cluster = static_cast<std::uint16_t>(cluster & 0xFFFF);
            lines.push_back(std::move(line));
        }
        // Clusters in the order they first appear, the lines of each in file order.
        std::unordered_map<std::uint16_t, std::size_t> rank;
        // emplace ignores a number it already holds, so each keeps the rank of its first
        // appearance: 7, 3, 7 gives 7 rank 0 and 3 rank 1.
        for (const Line& line : lines) rank.emplace(line.cluster, rank.size());
        std::vector<std::size_t> placed(lines.size());
        for (std::size_t i = 0; i < placed.size(); ++i) placed[i] = i;
        std::stable_sort(placed.begin(), placed.end(),
                         [&](std::size_t a, std::size_t b) { return rank[lines[a].cluster] < rank[lines[b].cluster]; });
        CSilhouetteCluster* current = nullptr;
        for (std::size_t index : placed) {
            const Line& line = lines[index];
            // The lines are sorted by cluster, so a change of number is enough to show that a new
            // cluster begins.
            if (!current || static_cast<std::uint16_t>(current->group) != line.cluster) {
                if (clusters.size() >= kMaxClusters) {
                    ShowMessage("Too many silhouette clusters, extras are ignored", 1102);
                    break;
                }
                clusters.push_back(std::make_unique<CSilhouetteCluster>());
                current = clusters.back().get();
                current->group = line.cluster;
            }
            const int bin = Bin(line.value);
            const std::size_t b = static_cast<std::size_t>(bin);
            // The position in the file counted from 0, not the position after sorting; GetChannel
            // adds 1 to it.
            current->members[b].push_back(static_cast<std::int32_t>(index));
            ++current->counts[b];
            // Once textCut is negative, no more labels join the hover text, while members and
            // counts go on growing.
            if (current->textCut[b] >= 0)
                current->textCut[b] = AppendListItem(current->textCut[b], current->memberText[b], line.label.substr(0, kLabelChars));
        }
    } catch (const std::bad_alloc&) {
        // Drops a half-built result, so that a failed read shows no clusters.
        clusters.clear();
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = ClusterCount();
    return 0;
}

// Cluster and channel count from 1. A null buffer or a number out of range answers 0, and members
// that do not fit in length are left out. The fourth line read is stored as 3 and written as 4.
int COglSilhouetteScene::GetChannel(std::int32_t* out, std::size_t length, int cluster, int channel) const {
    if (!out || cluster < 1 || cluster > ClusterCount() || channel < 1 || channel > kSilhouetteBins) return 0;
    const auto& members = clusters[static_cast<std::size_t>(cluster - 1)]->members[static_cast<std::size_t>(channel - 1)];
    std::size_t written = 0;
    for (std::int32_t m : members) {
        if (written >= length) break;
        out[written++] = m + 1;
    }
    return static_cast<int>(written);
}

// Replaces the number from the file by the group that DrawPanel colours with. Positions count from
// 1, and those out of range are skipped.
void COglSilhouetteScene::SetGroups(const std::vector<ItemListRecord>& records) {
    for (const ItemListRecord& rec : records)
        if (rec.position >= 1 && rec.position <= ClusterCount()) clusters[static_cast<std::size_t>(rec.position - 1)]->group = rec.group;
    BuildLegendList(false, nullptr);
}

std::vector<ItemListRecord> COglSilhouetteScene::GetItemList() {
    std::vector<ItemListRecord> list;
    // With a fixed group DrawPanel paints each panel in that one group, so there are no separate
    // clusters to list.
    if (windowState->silhouetteGroup >= 1) return list;
    for (std::size_t k = 0; k < clusters.size(); ++k)
        list.push_back({static_cast<std::int32_t>(k + 1), clusters[k]->group, "Sil " + std::to_string(k + 1)});
    return list;
}

// Answers the step if it may be taken, else 0. Going forward, the new page must leave less than
// one row empty: with 9 clusters and n = 2, a step of 2 from 4 passes (10 < 11) but from 6 does
// not (12 < 11). Going back, first may fall below 0 by less than a row, which is why Draw skips
// negative indices.
int COglSilhouetteScene::RowStep(int first, int step, int n) const {
    const int page = n * n;
    if (step >= 0) return first + step + page < ClusterCount() + n ? step : 0;
    return first + step + n >= 1 ? step : 0;
}

// Answers 0 when a bar or an arrow was hit and 1 otherwise. An arrow's name is itself the command
// to post.
int COglSilhouetteScene::Pick(std::uint32_t kind, std::uint32_t name, bool, bool, int, int) {
    if (kind != 0 && name != 0) {
        if (host) host->Notify(NotificationKind::SilhouetteBar, PackHalves(kind, name));
        return 0;
    }
    if (kind == 0 && name != 0) {
        if (host) host->PostCommand(static_cast<int>(name));
        return 0;
    }
    return 1;
}

int COglSilhouetteScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind != 0 && name != 0) {
        if (kind > clusters.size() || name > static_cast<std::uint32_t>(kSilhouetteBins)) return 1;
        const std::string& text = clusters[kind - 1]->memberText[name - 1];
        // A comma means that the text lists more than one label, which selects the plural.
        hoverText = " Member" + std::string(text.find(',') != std::string::npos ? "s" : "") + ": " + text + " ";
        return 0;
    }
    if (kind == 0 && name != 0) {
        hoverText = name == 40018 ? " Pan up " : " Pan down ";
        return 0;
    }
    return 1;
}

// Draws one histogram into the current viewport, in a frame from -0.5 to 0.5. The bars are drawn
// in both passes because they carry the pick names; outlines, axes and title belong to the visible
// frame only.
void COglSilhouetteScene::DrawPanel(Renderer& r, int index, int n) {
    if (index < 0 || index >= ClusterCount()) return;
    const CSilhouetteCluster& cluster = *clusters[static_cast<std::size_t>(index)];
    const COglColourSettings& w = *windowState;
    // Size of a character in scene units. The factor n is there because the panel's viewport is
    // 1/n of the view while the font keeps its pixel size.
    const double cw = n * w.projectionScale * w.halfWidth * w.textMetrics.averageCharWidth / (std::max(1, w.clientWidth) * scaleX);
    const double ch = n * w.projectionScale * w.halfHeight * w.textMetrics.height / (std::max(1, w.clientHeight) * scaleY);
    // Starts at 1 so that the height scale below never divides by zero.
    std::uint32_t largest = 1;
    for (std::uint32_t c : cluster.counts) largest = std::max(largest, c);
    const double aspect = w.referenceAspect > 0.0f ? w.referenceAspect : 1.0;
    const double zoom = view->zoom;
    const int fixedGroup = w.silhouetteGroup;

    r.PushMatrix();
    r.PushAttrib(AttribBits::All);
    r.Disable(Cap::Lighting);
    r.Disable(Cap::DepthTest);
    r.Scale(zoom * w.pixelScale, zoom * w.pixelScale, 1.0);
    r.Scale(aspect, 1.0, 1.0);

    r.PushMatrix();
    r.Translate(-0.5, -0.5, 0.0);
    // One unit of x is a bin and one of y a member. With a largest count of 8, a bar of 4 members
    // reaches half the frame's height.
    r.Scale(0.05, 1.0 / largest, 1.0);
    r.PushName(static_cast<std::uint32_t>(index + 1));
    // A placeholder that LoadName replaces for each bar; without it LoadName would overwrite the
    // cluster's name.
    r.PushName(0);
    if (fixedGroup < 1 && r.Rendering()) ApplyGroupColour(r, cluster.group, false, 0, nullptr);
    if (fixedGroup >= 1 && r.Rendering()) {
        static const auto kFaces = BuildStipplePattern(2);
        ApplyGroupColour(r, fixedGroup, false, 0, nullptr);
        r.PolygonStipple(kFaces.data());
        r.Enable(Cap::PolygonStipple);
    }
    for (int k = 0; k < kSilhouetteBins; ++k) {
        const std::uint32_t count = cluster.counts[static_cast<std::size_t>(k)];
        // An empty bin gets no rectangle, and so nothing flat on the base line that could be
        // picked.
        if (count == 0) continue;
        r.LoadName(static_cast<std::uint32_t>(k + 1));
        r.Rect(k, 0.0, k + 1, count);
    }
    r.PopName();
    r.PopName();
    // Fill patterns must be off before the frame and axes are drawn.
    EnableStripes(r, false);
    r.Disable(Cap::PolygonStipple);
    if (r.Rendering()) {
        // Outlines after the fills: neighbouring bars stay apart.
        if (fixedGroup < 1) Colour(r, w.background);
        for (int k = 0; k < kSilhouetteBins; ++k) {
            const std::uint32_t count = cluster.counts[static_cast<std::size_t>(k)];
            if (count == 0) continue;
            // An open strip: left side, top and right side, with no line along the base.
            r.Begin(Primitive::LineStrip);
            r.Vertex(k, 0.0);
            r.Vertex(k, count);
            r.Vertex(k + 1, count);
            r.Vertex(k + 1, 0.0);
            r.End();
        }
    }
    r.PopMatrix();

    if (r.Rendering()) {
        // Dividing by the scales applied above cancels them, since bitmap text does not grow with
        // the matrix.
        const double cx = ch > 0 ? cw / (zoom * w.pixelScale * aspect) : 0.0;
        const double cy = ch / (zoom * w.pixelScale);
        Colour(r, w.axisColour);
        DrawFrame(r);
        if (!title.empty()) {
            // Starts half the title's characters left of the centre, rounded down: 9 characters
            // start 4 widths to the left.
            r.RasterPos(-static_cast<double>(title.size() / 2) * cx, 0.5 + 0.5 * cy);
            r.Text(title);
        }
        DrawXAxis(r, "Value", {"-1.0", "-0.5", "0.0", "0.5", "1.0"}, 8, false, cx, cy);
        DrawYAxis(r, "Frequency", {"0.0", "0.5", "1.0"}, 8, false, cx, 0.85 * cy);
    }
    r.PopAttrib();
    r.PopMatrix();
}

void COglSilhouetteScene::DrawScrollArrows(Renderer& r, int n) {
    const COglColourSettings& w = *windowState;
    const int first = view->focus3;
    const bool up = first > 0;
    // True when clusters remain after this page: with 10 clusters, n = 2 and first = 4, 8 < 10
    // shows the arrow.
    const bool down = first + n * n < ClusterCount();
    if (!up && !down) return;
    r.PushMatrix();
    r.PushAttrib(AttribBits::All);
    r.Disable(Cap::Lighting);
    r.Disable(Cap::DepthTest);
    r.Disable(Cap::CullFace);
    // Makes coordinates of 0.5 reach halfWidth and halfHeight, so the arrows keep to the right
    // edge at any window shape.
    r.Scale(2.0 * w.halfWidth, 2.0 * w.halfHeight, 1.0);
    r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f);
    r.PushName(0);
    r.PushName(0);
    if (up) {
        // Names must change outside Begin and End, as OpenGL requires.
        r.LoadName(40018);
        r.Begin(Primitive::TriangleFan);
        r.Vertex(0.49, 0.49);
        r.Vertex(0.485, 0.47);
        r.Vertex(0.49, 0.475);
        r.Vertex(0.495, 0.47);
        r.End();
    }
    if (down) {
        r.LoadName(40019);
        r.Begin(Primitive::TriangleFan);
        r.Vertex(0.49, -0.49);
        r.Vertex(0.495, -0.47);
        r.Vertex(0.49, -0.475);
        r.Vertex(0.485, -0.47);
        r.End();
    }
    r.PopName();
    r.PopName();
    r.PopAttrib();
    r.PopMatrix();
}

void COglSilhouetteScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    // Set on each call, so a zoom chosen elsewhere does not last; the panels need the margin for
    // their axis texts.
    view->zoom = 0.85f;
    if (!render) return;
    const int n = mainView ? std::max(1, view->gridSize) : 4;
    const int first = view->focus3;
    const auto vp = windowState->viewport;
    int index = first;
    // Viewport rows count from the bottom, so running from n - 1 down puts the first cluster at
    // the top left. With n = 2, index 2 lands at the bottom left. The index advances even for
    // cells that are skipped.
    for (int row = n - 1; row >= 0; --row)
        for (int column = 0; column < n; ++column, ++index) {
            if (index < 0 || index >= ClusterCount()) continue;
            r.Viewport(vp[0] + static_cast<int>(static_cast<double>(column) / n * vp[2]),
                       vp[1] + static_cast<int>(static_cast<double>(row) / n * vp[3]), vp[2] / n, vp[3] / n);
            DrawPanel(r, index, n);
        }
    // The arrows span the whole view, so the full viewport must be back before they are drawn.
    r.Viewport(vp[0], vp[1], vp[2], vp[3]);
    if (mainView) DrawScrollArrows(r, n);
}

}  // namespace trov::views
