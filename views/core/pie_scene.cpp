/*
 * Reads a table of pies, each a label with pairs of group and fraction, and draws them in a grid
 * as tilted wedge charts or stacked columns. ReadData fills the pies, InitGL sets the detail and
 * empties the list slots, and drawing records a chart's list when first needed, shares it between
 * equal charts and replays it. Lists hold colours and detail as compiled, so a change of either
 * must drop them. Charts replay under two names, chart number and group, the pair that Pick and
 * GetHoverText take. Searching and stepping leave a chart number in found for a later draw to
 * project.
 */
#include "views/core/pie_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "views/core/helpers.h"
#include "views/core/pick_renderer.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// A fraction as a share of the whole: a damaged file's value (negative, huge, not a number) is
// kept within [0, 1] before it is scaled into a count, which would otherwise leave int's range.
double Share(float fraction) {
    // The finiteness test has to come first, since clamping a NaN gives NaN back. An infinite
    // value becomes 0 and not 1, while 2.5 becomes 1 and -0.5 becomes 0.
    return std::isfinite(fraction) ? std::clamp(static_cast<double>(fraction), 0.0, 1.0) : 0.0;
}

// A point of the rim: angles in degrees from +y, growing clockwise.
double RimX(double r, double degrees) { return r * std::sin(degrees * kDegree); }
double RimY(double r, double degrees) { return r * std::cos(degrees * kDegree); }

// The outline of a sector of a disc: the arc, and the two radii unless it is the whole disc.
void SectorOutline(Renderer& l, double r, int slices, double start, double sweep) {
    // Callers truncate pieSlices times the fraction, which is 0 for a thin sector, so one slice is
    // the least that still gives an arc and a usable divisor below.
    slices = std::max(slices, 1);
    const bool whole = sweep >= 360.0;
    l.Begin(whole ? Primitive::LineLoop : Primitive::LineStrip);
    if (!whole) l.Vertex(0.0, 0.0);
    for (int k = 0; k <= slices; ++k) {
        // The last point of a whole disc falls on the first, and the line loop closes the ring by
        // itself.
        if (whole && k == slices) break;
        const double a = start + sweep * k / slices;
        l.Vertex(RimX(r, a), RimY(r, a));
    }
    if (!whole) l.Vertex(0.0, 0.0);
    l.End();
}

// The top face of a sector, facing +z.
void SectorFace(Renderer& l, double r, int slices, double start, double sweep) {
    // The arc runs from the last angle back to the first because angles grow clockwise: taken
    // backwards, the fan winds counter-clockwise seen from +z and so is front-facing there.
    slices = std::max(slices, 1);
    l.Normal(0.0, 0.0, 1.0);
    l.Begin(Primitive::TriangleFan);
    l.Vertex(0.0, 0.0);
    for (int k = slices; k >= 0; --k) {
        const double a = start + sweep * k / slices;
        l.Vertex(RimX(r, a), RimY(r, a));
    }
    l.End();
}

// A solid wedge of a cylinder below the top face (z from 0 down to -h): the two radial faces
// and the curved wall.
void DrawPieWedge(Renderer& l, double r, double h, int slices, double start, double span) {
    // The underside is left open, and the top comes from SectorFace. Each radial face's normal
    // points away from the sector: with start 0 the first is (-r, 0, 0), while the wedge opens
    // towards +x. These two normals have length r, those of the wall length 1.
    slices = std::max(slices, 1);
    const double step = span / slices;
    l.Normal(-r * std::cos(start * kDegree), r * std::sin(start * kDegree), 0.0);
    l.Begin(Primitive::Quads);
    l.Vertex(0.0, 0.0, 0.0);
    l.Vertex(0.0, 0.0, -h);
    l.Vertex(RimX(r, start), RimY(r, start), -h);
    l.Vertex(RimX(r, start), RimY(r, start), 0.0);
    l.End();
    l.Begin(Primitive::QuadStrip);
    // In each pair the lower rim point precedes the upper one while the angle grows clockwise.
    // That order makes the quads of the strip front-facing from outside, so swapping the two
    // vertices would turn the wall inside out.
    for (int k = 0; k <= slices; ++k) {
        const double a = start + k * step;
        l.Normal(std::sin(a * kDegree), std::cos(a * kDegree), 0.0);
        l.Vertex(RimX(r, a), RimY(r, a), -h);
        l.Vertex(RimX(r, a), RimY(r, a), 0.0);
    }
    l.End();
    const double end = start + span;
    l.Normal(r * std::cos(end * kDegree), -r * std::sin(end * kDegree), 0.0);
    l.Begin(Primitive::Quads);
    l.Vertex(0.0, 0.0, 0.0);
    l.Vertex(RimX(r, end), RimY(r, end), 0.0);
    l.Vertex(RimX(r, end), RimY(r, end), -h);
    l.Vertex(0.0, 0.0, -h);
    l.End();
}

// A disc of radius r in the z = 0 plane; facing down when `down`.
void Disc(Renderer& l, double r, int slices, bool down) {
    // Fewer than three slices would enclose no area. The direction round the rim follows the side
    // the disc faces: growing angles wind counter-clockwise seen from below, falling ones seen
    // from above.
    slices = std::max(slices, 3);
    l.Normal(0.0, 0.0, down ? -1.0 : 1.0);
    l.Begin(Primitive::TriangleFan);
    l.Vertex(0.0, 0.0);
    for (int k = 0; k <= slices; ++k) {
        const double a = 360.0 * (down ? k : slices - k) / slices;
        l.Vertex(RimX(r, a), RimY(r, a));
    }
    l.End();
}

void Circle(Renderer& l, double r, int slices) {
    slices = std::max(slices, 3);
    l.Begin(Primitive::LineLoop);
    // Stops one short of a full turn, as the loop draws the closing edge itself.
    for (int k = 0; k < slices; ++k) l.Vertex(RimX(r, 360.0 * k / slices), RimY(r, 360.0 * k / slices));
    l.End();
}

// The wall of a cylinder from z 0 to `length`, normals outwards.
void Cylinder(Renderer& l, double r, double length, int slices) {
    slices = std::max(slices, 3);
    l.Begin(Primitive::QuadStrip);
    for (int k = 0; k <= slices; ++k) {
        const double a = 360.0 * k / slices;
        l.Normal(std::sin(a * kDegree), std::cos(a * kDegree), 0.0);
        l.Vertex(RimX(r, a), RimY(r, a), 0.0);
        l.Vertex(RimX(r, a), RimY(r, a), length);
    }
    l.End();
}

// Two rims joined by four lines at the quarter turns. The matrix is restored before the lines,
// which give both their ends in the untranslated frame.
void CylinderOutline(Renderer& l, double r, double length, int slices) {
    Circle(l, r, slices);
    l.PushMatrix();
    l.Translate(0.0, 0.0, length);
    Circle(l, r, slices);
    l.PopMatrix();
    l.Begin(Primitive::Lines);
    for (double a : {0.0, 90.0, 180.0, 270.0}) {
        l.Vertex(RimX(r, a), RimY(r, a), 0.0);
        l.Vertex(RimX(r, a), RimY(r, a), length);
    }
    l.End();
}

void Colour(Renderer& r, const Rgb& c) { r.Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// Unequal lengths are settled first, so the loop can index both texts with one counter. The
// comparison goes byte by byte, and the bytes are made unsigned because std::tolower is undefined
// for negative values other than EOF.
bool SameText(const std::string& a, const char* b, bool caseSensitive) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (caseSensitive ? x != y : std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

}  // namespace

// The strict comparison keeps the first of equal fractions: 0.25, 0.375, 0.375 gives the second
// component's group. With no components the result is whatever groups[0] holds, so FindItem and
// StepPie turn empty pies away before asking.
std::int32_t PieRecord::LargestGroup() const {
    int best = 0;
    for (int k = 1; k < componentCount && k < kMaxComponents; ++k)
        if (fractions[static_cast<std::size_t>(k)] > fractions[static_cast<std::size_t>(best)]) best = k;
    return groups[static_cast<std::size_t>(best)];
}

// Picks the column count, rounds the rows up, then sizes the cells, which are 1.6 times as high as
// wide. Ten pies at a reference aspect of 1 give sqrt(16) = 4 columns and (10 + 3) / 4 = 3 rows.
PieLayout ComputePieLayout(int pieCount, int pieColumns, float referenceAspect, float halfWidth, float halfHeight,
                           float projectionScale) {
    PieLayout layout;
    if (pieCount <= 0) return layout;  // no pies: an empty grid
    const double extent = 0.8 * projectionScale;
    layout.columns = pieColumns >= 1 ? pieColumns : static_cast<int>(std::sqrt(pieCount * 1.6 * referenceAspect));
    // At least one column whenever there are pies (a narrow window computes none).
    layout.columns = std::max(layout.columns, 1);
    layout.rows = (pieCount + layout.columns - 1) / layout.columns;
    // The grid's own aspect is columns / (1.6 * rows). When that is below the window's, height
    // runs out first and sets the cell size, otherwise width does. Four columns by three rows with
    // equal half sizes gives 1.33 < 1.6, so the height decides.
    if (static_cast<double>(layout.columns) / layout.rows < 1.6 * halfWidth / halfHeight) {
        layout.cellHeight = static_cast<float>(extent * halfHeight / layout.rows);
        layout.cellWidth = layout.cellHeight / 1.6f;
    } else {
        layout.cellWidth = static_cast<float>(extent * halfWidth / layout.columns);
        layout.cellHeight = 1.6f * layout.cellWidth;
    }
    return layout;
}

// ---- reading -----------------------------------------------------------------------------

int COglPieScene::ReadData(TextScanner& in) {
    // The old pies and their lists go together, since list slots are matched to pies by index.
    // Malformed input returns 1 with the pies read so far still held and itemCount not updated,
    // whereas running out of memory empties the scene.
    pies.clear();
    ForgetLists();
    try {
        ReadLabels(in);
        std::size_t read = 0;
        while (!in.AtEndAfterSpace()) {
            // Tested only once more text is known to follow, so a file with exactly kMaxItems pies
            // gives no message. Reaching the limit is not a failure: the pies already read are
            // kept and the load goes on.
            if (read >= kMaxItems) {
                ShowMessage("Too many patterns, extras are ignored", 1102);
                break;
            }
            std::string label;
            std::int32_t count = 0;
            // A label longer than the format allows is read whole and cut like any other.
            if (in.Scan("%s %d", &label, &count) != 2 || count < 0 || count > kMaxComponents) return 1;
            auto pie = std::make_unique<PieRecord>();
            for (int k = 0; k < count; ++k) {
                std::int32_t group = 0;
                float fraction = 0;
                // kUnassignedGroup is reserved, so the input may not use it or a higher number.
                // Anything below 1 is mapped to it on the next line, which leaves a stored group
                // either a real one or the reserved value.
                if (in.Scan(" %d %f", &group, &fraction) != 2 || group >= kUnassignedGroup) return 1;
                pie->groups[static_cast<std::size_t>(k)] = group < 1 ? kUnassignedGroup : group;
                pie->fractions[static_cast<std::size_t>(k)] = fraction;
            }
            pie->label = label.substr(0, kLabelChars);
            pie->componentCount = count;
            pies.push_back(std::move(pie));
            ++read;
        }
        EnsureGroupNames(static_cast<int>(read));
        // A positive pieCount in the view wins over the number read, up to kMaxItems. With 5 asked
        // for and 3 read, two pies labelled "?" are added, so indexes below pieCount have a
        // record. With 3 asked for and 5 read, all five stay in memory but three are drawn.
        if (view->pieCount > static_cast<std::int32_t>(kMaxItems)) view->pieCount = static_cast<std::int32_t>(kMaxItems);
        if (view->pieCount <= 0) view->pieCount = static_cast<std::int32_t>(read);
        while (pies.size() < static_cast<std::size_t>(view->pieCount)) {
            auto empty = std::make_unique<PieRecord>();
            empty->label = "?";
            pies.push_back(std::move(empty));
        }
    } catch (const std::bad_alloc&) {
        pies.clear();
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = PieCount();
    return 0;
}

// A focus outside the grid goes back to the middle cell, counted from 1: five columns give 5 / 2 +
// 1 = 3. The slice counts are set here because the list builders read them when a chart is first
// drawn.
int COglPieScene::InitGL(SceneHost* h) {
    COglScene::InitGL(h);
    if (view->focus1 < 1 || view->focus1 > view->pieColumns) view->focus1 = view->pieColumns / 2 + 1;
    if (view->focus2 < 1 || view->focus2 > view->pieRows) view->focus2 = view->pieRows / 2 + 1;
    pieSlices = 24 * RenderDetail(view->renderQuality);
    columnSlices = 5 * RenderDetail(view->renderQuality);
    BuildPieLists();
    BuildLegendList(true, nullptr);
    return 0;
}

// ---- display lists -------------------------------------------------------------------------

void COglPieScene::ForgetLists() {
    // The cache and the slots share ownership of the recorded lists, so all three containers must
    // be emptied for a stale list to go. Clearing the slots alone would let ListOf take the old
    // one out of the cache again.
    cache_.clear();
    pieLists_.clear();
    columnLists_.clear();
}

// Records nothing yet: it only leaves one empty slot for each pie in both shapes, and ListOf fills
// a slot when its chart is drawn.
void COglPieScene::BuildPieLists() {
    ForgetLists();
    pieLists_.resize(pies.size());
    columnLists_.resize(pies.size());
}

// Slice counts are not part of ListKey, so lists of the old detail would still match their keys.
// Dropping the whole cache is what makes the new detail show.
void COglPieScene::SetDetail(int n) {
    pieSlices = 24 * RenderDetail(n);
    columnSlices = 5 * RenderDetail(n);
    BuildPieLists();
}

std::string COglPieScene::ListKey(const PieRecord& pie, bool column) const {
    // Charts of equal content share one list: a pseudo-pie file of 20000 samples has as many
    // different charts as it has groups.
    std::string key(column ? "c" : "p");
    // The key is the raw bytes of the count, groups and fractions, after a letter that keeps pies
    // and columns apart. Fractions must therefore agree bit for bit to share a list. Colour,
    // transparency and detail are left out, so a change in them has to empty the cache.
    key.append(reinterpret_cast<const char*>(&pie.componentCount), sizeof pie.componentCount);
    for (int k = 0; k < pie.componentCount && k < kMaxComponents; ++k) {
        key.append(reinterpret_cast<const char*>(&pie.groups[static_cast<std::size_t>(k)]), sizeof(std::int32_t));
        key.append(reinterpret_cast<const char*>(&pie.fractions[static_cast<std::size_t>(k)]), sizeof(float));
    }
    return key;
}

const RecordedList& COglPieScene::ListOf(std::size_t i, bool column) {
    // A slot is filled from the cache when an equal chart has been recorded before, and by
    // recording a new list otherwise. listsRefreshed_ counts both cases, so it tells of slots
    // filled, not of lists built. The reference returned lasts as long as the slot or the cache
    // holds the list.
    auto& lists = column ? columnLists_ : pieLists_;
    if (lists.size() != pies.size()) lists.resize(pies.size());
    auto& slot = lists[i];
    if (!slot) {
        const PieRecord& pie = *pies[i];
        const std::string key = ListKey(pie, column);
        auto it = cache_.find(key);
        if (it == cache_.end())
            it = cache_.emplace(key, column ? BuildColumnList(pie, 0.2, 1.0) : BuildPieList(pie, 0.33, 0.11)).first;
        slot = it->second;
        ++listsRefreshed_;
    }
    return *slot;
}

std::shared_ptr<const RecordedList> COglPieScene::BuildPieList(const PieRecord& pie, double r, double h) const {
    // Records the outlines unlit first, then the lit faces under their group names. Attributes,
    // matrix and name stack are all restored at the end, because the list is replayed for many
    // charts in a row and must not pass its colour, scissor or position on to the next.
    auto list = std::make_shared<RecordedList>();
    RecordedList& l = *list;
    const COglColourSettings& w = *windowState;
    const int count = std::clamp(pie.componentCount, 0, kMaxComponents);
    // A sector is cut where the circle is full, so fractions that add up to more than 1 never
    // overlap: 0.75 and 0.5 give 270 degrees and then 90 in place of 180. Once start reaches 360
    // the loops below stop.
    auto sweepOf = [&](int k, double start) {
        const double sweep = Share(pie.fractions[static_cast<std::size_t>(k)]) * 360.0;
        return std::min(sweep, 360.0 - start);
    };
    l.PushAttrib(AttribBits::All);
    l.PushMatrix();
    l.Translate(0.0, 0.0, h / 2);
    // Outlines.
    l.Disable(Cap::Lighting);
    Colour(l, w.background);
    double start = 0.0;
    for (int k = 0; k < count && start < 360.0; ++k) {
        const double sweep = sweepOf(k, start);
        const double fraction = Share(pie.fractions[static_cast<std::size_t>(k)]);
        if (pie.groups[static_cast<std::size_t>(k)] == kUnassignedGroup) {
            // An unassigned sector gets no filled face, so its outline inverts the pixels beneath
            // it to show on whatever is there. It is drawn at the top and again at -h, then the
            // logic operation is switched off so that the mark and later outlines keep their own
            // colours.
            l.Enable(Cap::LogicOp);
            l.LogicOpInvert();
            SectorOutline(l, r, static_cast<int>(pieSlices * fraction), start, sweep);
            l.PushMatrix();
            l.Translate(0.0, 0.0, -h);
            SectorOutline(l, r, static_cast<int>(pieSlices * fraction), start, sweep);
            l.PopMatrix();
            l.Disable(Cap::LogicOp);
            l.Colour(1.0f, 0.0f, 0.0f);
            l.PushMatrix();
            // Turning about -z goes clockwise, as the rim angles do, so a point on +y lands on the
            // sector's middle line: start 90 with sweep 90 turns by 135. A lone component has its
            // mark at the centre.
            l.Rotate(start + sweep / 2, 0.0, 0.0, -1.0);
            l.RasterPos(0.0, count == 1 ? 0.0 : r / 2, 0.0);
            l.Text("X");
            l.PopMatrix();
            Colour(l, w.background);
        } else {
            SectorOutline(l, r, static_cast<int>(pieSlices * fraction), start, sweep);
        }
        start += sweep;
    }
    if (count >= 2) {
        l.Begin(Primitive::Lines);
        double a = 0.0;
        for (int k = 0; k <= count && a < 2 * kPi; ++k) {
            l.Vertex(r * std::sin(a), r * std::cos(a), 0.0);
            l.Vertex(r * std::sin(a), r * std::cos(a), -h);
            if (k < count) a += pie.fractions[static_cast<std::size_t>(k)] * 2 * kPi;
        }
        l.End();
    }
    // Faces under the group names.
    l.Enable(Cap::Lighting);
    // LoadName replaces the top name, so one has to be pushed first. The chart's own number lies
    // beneath it on the stack, and a hit inside a sector thus carries both chart and group.
    l.PushName(0);
    start = 0.0;
    for (int k = 0; k < count && start < 360.0; ++k) {
        const double sweep = sweepOf(k, start);
        const std::int32_t group = pie.groups[static_cast<std::size_t>(k)];
        // The added 1 keeps at least one slice in a thin sector: 24 slices at a fraction of 0.02
        // give 0.48 + 1, cut to 1, and at 0.25 they give 7.
        const int slices = static_cast<int>(pieSlices * Share(pie.fractions[static_cast<std::size_t>(k)]) + 1);
        l.LoadName(static_cast<std::uint32_t>(group));
        if (group == kUnassignedGroup) {
            // Leaves no pixels (an empty scissor box) but can be picked.
            l.Scissor(0, 0, 0, 0);
            l.Enable(Cap::Scissor);
        } else {
            ApplyGroupColour(l, group, true, view->transparencyLevel, nullptr);
        }
        SectorFace(l, r, slices, start, sweep);
        DrawPieWedge(l, r, h, slices, start, sweep);
        // The scissor test has to end with this sector, or the empty box would swallow the sectors
        // after it as well.
        if (group == kUnassignedGroup) l.Disable(Cap::Scissor);
        EnableStripes(l, false);
        start += sweep;
    }
    // Whatever the fractions leave open is filled as group 0, which Pick ignores. A gap of a
    // degree or less counts as rounding: a sum of 0.998 leaves 0.72 degrees and stays open, while
    // 0.9 leaves 36 and is filled. A pie without components becomes a full disc this way.
    if (360.0 - start > 1.0) {
        const double rest = 360.0 - start;
        const int slices = static_cast<int>(pieSlices * rest / 360.0 + 1);
        l.LoadName(0);
        ApplyGroupColour(l, 0, true, view->transparencyLevel, nullptr);
        SectorFace(l, r, slices, start, rest);
        DrawPieWedge(l, r, h, slices, start, rest);
        EnableStripes(l, false);
    }
    l.PopName();
    l.PopMatrix();
    l.PopAttrib();
    return list;
}

std::shared_ptr<const RecordedList> COglPieScene::BuildColumnList(const PieRecord& pie, double r, double h) const {
    auto list = std::make_shared<RecordedList>();
    RecordedList& l = *list;
    const COglColourSettings& w = *windowState;
    const int count = std::clamp(pie.componentCount, 0, kMaxComponents);
    // Segment lengths, cut where the column is full.
    std::vector<double> lengths;
    // Segments are stacked from the bottom and the running total never passes h: with h 1,
    // fractions 0.75 and 0.5 give 0.75 and 0.25, and later ones get 0. Unlike a pie, a column
    // whose fractions add up to less simply ends early.
    double used = 0.0;
    for (int k = 0; k < count; ++k) {
        const double want = Share(pie.fractions[static_cast<std::size_t>(k)]) * h;
        const double take = std::min(want, h - used);
        lengths.push_back(take);
        used += take;
    }
    l.PushAttrib(AttribBits::All);
    l.PushMatrix();
    // Centres the column on z = 0. ColumnOffset measures from the middle and relies on this, and
    // on the height of 1 that ListOf passes.
    l.Translate(0.0, 0.0, -h / 2);
    l.Disable(Cap::Lighting);
    Colour(l, w.background);
    for (int k = 0; k < count; ++k) {
        const double length = lengths[static_cast<std::size_t>(k)];
        if (pie.groups[static_cast<std::size_t>(k)] == kUnassignedGroup) {
            l.Enable(Cap::LogicOp);
            l.LogicOpInvert();
            CylinderOutline(l, r, length, columnSlices);
            l.Disable(Cap::LogicOp);
            l.Colour(1.0f, 0.0f, 0.0f);
            l.RasterPos(0.0, 0.0, length / 2);
            l.Text("X");
            Colour(l, w.background);
            // Both branches move up by the segment's length, so the next one starts on top of it.
            // The matrix is popped after the loop, and the solid pass climbs again from the
            // bottom.
            l.Translate(0.0, 0.0, length);
        } else {
            l.Translate(0.0, 0.0, length);
            Circle(l, r, columnSlices);
        }
    }
    l.PopMatrix();
    l.PushMatrix();
    l.Translate(0.0, 0.0, -h / 2);
    l.Enable(Cap::Lighting);
    l.PushName(0);
    // Without components there would be nothing to see, so a plain closed cylinder stands in,
    // under name 0, for which Pick does nothing.
    if (count == 0) {
        ApplyGroupColour(l, 0, true, view->transparencyLevel, nullptr);
        Disc(l, r, columnSlices, true);
        Cylinder(l, r, h, columnSlices);
        l.Translate(0.0, 0.0, h);
        Disc(l, r, columnSlices, false);
        EnableStripes(l, false);
    }
    for (int k = 0; k < count; ++k) {
        const double length = lengths[static_cast<std::size_t>(k)];
        const std::int32_t group = pie.groups[static_cast<std::size_t>(k)];
        l.LoadName(static_cast<std::uint32_t>(group));
        if (group == kUnassignedGroup) {
            l.Scissor(0, 0, 0, 0);
            l.Enable(Cap::Scissor);
            Cylinder(l, r, length, columnSlices);
            l.Disable(Cap::Scissor);
            l.Translate(0.0, 0.0, length);
            continue;
        }
        ApplyGroupColour(l, group, true, view->transparencyLevel, nullptr);
        Disc(l, r, columnSlices, true);
        Cylinder(l, r, length, columnSlices);
        l.Translate(0.0, 0.0, length);
        Disc(l, r, columnSlices, false);
        EnableStripes(l, false);
    }
    l.PopName();
    l.PopMatrix();
    l.PopAttrib();
    return list;
}

// ---- drawing -----------------------------------------------------------------------------

float COglPieScene::ColumnOffset(const PieRecord& pie) const {
    // Gives the middle of the picked segment relative to the column's middle, in column heights:
    // with 0.25, 0.5, 0.25 and the third picked, 0.75 + 0.125 - 0.5 = 0.375. It is 0 when no group
    // is picked or the pie lacks it.
    float before = 0.0f;
    for (int k = 0; k < pie.componentCount && k < kMaxComponents; ++k) {
        if (pie.groups[static_cast<std::size_t>(k)] == pie.pickedGroup && pie.pickedGroup != 0)
            return before + pie.fractions[static_cast<std::size_t>(k)] / 2.0f - 0.5f;
        before += pie.fractions[static_cast<std::size_t>(k)];
    }
    return 0.0f;
}

void COglPieScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    // Colours are compiled into the charts: a new transparency or background builds them again.
    if (view->transparencyLevel != builtTransparency_ || !(windowState->background == builtOutline_)) {
        builtTransparency_ = view->transparencyLevel;
        builtOutline_ = windowState->background;
        BuildPieLists();
    }
    // Reset after the rebuild check and before the charts, so the count covers the slots filled by
    // this one draw.
    listsRefreshed_ = 0;
    DrawPies(r, mainView != 0);
}

void COglPieScene::DrawPies(Renderer& r, bool full) {
    const COglColourSettings& w = *windowState;
    const double zoom = full ? view->zoom : 1.0;
    const double charWidth = w.projectionScale * w.halfWidth * w.textMetrics.averageCharWidth / (std::max(1, w.clientWidth) * scaleX);
    // The character sizes in pixels are turned into units of the projection. The zoom is not in
    // them yet, so code working inside the scaled frame divides by it to keep labels the same size
    // on the screen.
    const double lineHeight = w.projectionScale * w.halfHeight * w.textMetrics.height / (std::max(1, w.clientHeight) * scaleY);
    // Units of the zoomed frame to a pixel.
    const double unitsPerPixel = charWidth / std::max(1, w.textMetrics.averageCharWidth) / zoom;
    const int columns = std::max(1, view->pieColumns);
    const bool columnMode = w.sceneMode == 1;
    const double cell = view->cellWidth;
    // Circular charts whatever the viewport's shape against the projection's.
    const double viewportAspect = static_cast<double>(std::max(1, w.viewport[2])) / std::max(1, w.viewport[3]);
    const double projectionAspect = w.halfWidth / std::max(1e-6f, w.halfHeight);
    // Null for a renderer that does not track its matrices. Labels are then fitted without the
    // viewport's edges, their places are not noted, and a pending found waits.
    auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
    auto centre = [&](int i) {
        // Focus is the cell, counted from 1, that lies at the origin. With 4 columns and focus (2,
        // 1), chart index 5 is in column 2 and row 2, which puts it at x 0 and one cell height
        // down.
        std::array<double, 2> at{(i % columns + 1 - view->focus1) * cell,
                                 (view->focus2 - i / columns - 1) * static_cast<double>(view->cellHeight)};
        if (full) {
            at[0] += view->panX;
            at[1] += view->panY;
        }
        return at;
    };
    // Where a label starts: under its pie, centred; beside its column, from the left.
    auto labelAt = [&](int i) {
        const auto at = centre(i);
        return columnMode ? std::array<double, 3>{at[0] + cell / 4.5 * 1.1, at[1], 0.0}
                          : std::array<double, 3>{at[0], at[1] - cell / 2.5 - lineHeight / zoom, 0.2};
    };

    r.PushMatrix();
    r.PushAttrib(AttribBits::All);
    r.Disable(Cap::CullFace);
    r.Enable(Cap::DepthTest);
    if (full) r.Scale(zoom, zoom, zoom);
    r.PushName(0);
    const int count = std::min(view->pieCount, PieCount());
    // Each label within the view, beside a column up to the next column, under a pie as wide as
    // its neighbours' labels leave it half a character apart from them; shortened where it is wider,
    // so that the labels that differ still differ as drawn.
    const bool labelled = r.Rendering() && (w.showAllLabels || w.showSelectedLabels);
    const std::vector<std::string>* shown = nullptr;
    if (labelled) {
        std::vector<std::string> names = ItemNames();
        names.resize(static_cast<std::size_t>(count));
        const int limit = LimitKeepingLabelsApart(names, w.labelLength);
        const double cellPixels = cell / unitsPerPixel;
        std::vector<double> rooms, centres, widths;
        std::vector<int> rows;
        double low = -1e300, high = 1e300;
        for (int i = 0; i < count; ++i) {
            std::string& name = names[static_cast<std::size_t>(i)];
            name = std::string(LabelPart(name, limit));
            const auto a = labelAt(i);
            double x = a[0] / unitsPerPixel;
            if (tracking) {
                x = tracking->Project(a[0], a[1], a[2])[0];
                const auto& vp = tracking->CurrentViewport();
                low = vp[0];
                high = vp[0] + vp[2];
            }
            centres.push_back(x);
            widths.push_back(TextPixels(w.textMetrics, name));
            rows.push_back(i / columns);
            if (columnMode) {
                // The text starts 1.1 / 4.5 of a cell right of its column, and the next column's
                // wall begins 0.2 of a cell before its own centre, which leaves about 0.556 of a
                // cell less two characters. A cell of 180 pixels with characters 8 wide leaves
                // about 84.
                double room = cellPixels * (1.0 - 0.2 - 1.1 / 4.5) - 2.0 * w.textMetrics.averageCharWidth;
                if (tracking) room = std::min(room, high - x - 2.0);
                rooms.push_back(std::floor(room));
            }
        }
        if (!columnMode) {
            // Half a character between neighbours' labels: under pies of their own they read apart.
            rooms = CentredLabelRooms(centres, widths, rows, std::max(2.0, w.textMetrics.averageCharWidth / 2.0), low, high);
            for (double& room : rooms) room = std::floor(room);
        }
        shown = &fitted_.Of(names, rooms, w.textMetrics);
        // Starting from blank entries removes the places of labels no longer shown. The text is
        // stored for all drawn charts, but a place is noted further down only where a label is
        // really drawn.
        drawnLabels_.assign(static_cast<std::size_t>(PieCount()), {});
        for (int i = 0; i < count; ++i) drawnLabels_[static_cast<std::size_t>(i)].text = (*shown)[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < count; ++i) {
        const PieRecord& pie = *pies[static_cast<std::size_t>(i)];
        const auto [x, y] = centre(i);
        if (labelled && (w.showAllLabels || pie.selected)) {
            const std::string& text = (*shown)[static_cast<std::size_t>(i)];
            const int pixels = TextPixels(w.textMetrics, text);
            auto a = labelAt(i);
            // The raster position is the left end of the text, so it moves back by half the text's
            // width, turned from pixels into units of the zoomed frame.
            if (!columnMode) a[0] -= pixels / 2.0 * unitsPerPixel;
            r.PushAttrib(AttribBits::Enable);
            r.Disable(Cap::DepthTest);
            r.Disable(Cap::Lighting);
            Colour(r, w.labelTextColour);
            r.RasterPos(a[0], a[1], a[2]);
            r.Text(text);
            r.PopAttrib();
            DrawnLabel& drawn = drawnLabels_[static_cast<std::size_t>(i)];
            if (tracking && !text.empty()) {
                const auto p = tracking->Project(a[0], a[1], a[2]);
                drawn.drawn = true;
                drawn.x = static_cast<int>(std::lround(p[0]));
                // Project counts y from the bottom, while the stored place counts from the top and
                // means the upper edge of the text. With a client height of 600, a baseline at 100
                // and an ascent of 12, that is 500 - 12 = 488.
                drawn.y = static_cast<int>(std::lround(w.clientHeight - p[1])) - w.textMetrics.ascent;
                drawn.width = pixels;
                drawn.height = w.textMetrics.height;
            }
        }
        r.PushMatrix();
        r.Translate(x, y, 0.0);
        r.Scale(cell, cell, cell);
        // The frame is drawn before any rotation so that it stays flat in the cell. A selected pie
        // then faces the viewer squarely, while unselected charts are tilted back.
        if (pie.selected) {
            r.PushAttrib(AttribBits::Enable);
            r.Disable(Cap::Lighting);
            r.Colour(w.highlight.r / 255.0f, w.highlight.g / 255.0f, w.highlight.b / 255.0f);
            DrawFrame(r);
            r.PopAttrib();
            if (columnMode) {
                // Upright, the picked segment brought to the cell's centre.
                r.Rotate(-90.0, 1.0, 0.0, 0.0);
                r.Translate(0.0, 0.0, -ColumnOffset(pie));
            }
        } else {
            r.Rotate(columnMode ? -60.0 : -30.0, 1.0, 0.0, 0.0);
        }
        // Numbers start at 1, which leaves 0 free to mean no chart: Pick and GetHoverText take 0
        // as the legend.
        r.LoadName(static_cast<std::uint32_t>(i + 1));
        // Squeezes the axis that the viewport stretches: a viewport of aspect 2 over a projection
        // of aspect 1 doubles widths, so x is scaled by 0.5. The spin is issued afterwards and so
        // acts on the chart first, which keeps it round at any spin angle.
        if (viewportAspect < projectionAspect) r.Scale(1.0, viewportAspect / projectionAspect, 1.0);
        else if (viewportAspect > projectionAspect) r.Scale(projectionAspect / viewportAspect, 1.0, 1.0);
        if (view->spinAngle != 0.0f) r.Rotate(view->spinAngle, 0.0, 0.0, 1.0);
        ListOf(static_cast<std::size_t>(i), columnMode).Replay(r);
        r.PopMatrix();
    }
    // Must run before the matrices are popped, since the centre is given in the zoomed frame. The
    // request is cleared only once it has been served, so a renderer without tracking leaves it
    // for a later draw.
    if (found > 0 && found <= count && tracking) {
        const auto at = centre(found - 1);
        const float point[3] = {static_cast<float>(at[0]), static_cast<float>(at[1]), 0.0f};
        ProjectToWindow(*tracking, point);
        found = 0;
    }
    r.LoadName(0);
    r.PopName();
    r.PopAttrib();
    r.PopMatrix();
    // The legend comes after the grid's matrix and attributes are restored, so zoom does not touch
    // it, and without the depth test, so the charts cannot hide it.
    r.PushAttrib(AttribBits::Enable);
    r.Disable(Cap::DepthTest);
    DrawLegend(r, true);
    r.PopAttrib();
}

// ---- picks and host requests ----------------------------------------------------------------

int COglPieScene::Pick(std::uint32_t kind, std::uint32_t name, bool shift, bool ctrl, int, int) {
    const std::uint32_t pieNumber = kind, group = name;
    auto post = [&](NotificationKind k, std::uint32_t low, std::uint32_t high) {
        if (host) host->Notify(k, PackHalves(low, high));
    };
    // Returns 1 when nothing was hit that can be picked, with the selection unchanged, and 0 when
    // the pick was handled. Name 0 marks filler such as the open part of a pie.
    if (group == 0) return 1;
    if (pieNumber != 0) {
        if (pieNumber > pies.size()) return 1;
        const std::size_t p = pieNumber - 1;
        PieRecord& picked = *pies[p];
        if (shift) {
            // A shift pick spans from the first selected chart in order to the one hit, and drops
            // the rest: with 3 to 7 selected, hitting 1 leaves 1 to 3. With no earlier selection,
            // or when the first is itself hit, the chart is just added. Only the chart hit gets
            // the picked group.
            std::size_t first = pies.size();
            for (std::size_t i = 0; i < pies.size(); ++i)
                if (pies[i]->selected) {
                    first = i;
                    break;
                }
            if (first == pies.size() || first == p) {
                picked.selected = 1;
            } else {
                const std::size_t lo = std::min(first, p), hi = std::max(first, p);
                for (std::size_t i = 0; i < pies.size(); ++i) pies[i]->selected = i >= lo && i <= hi ? 1 : 0;
            }
        } else if (ctrl) {
            if (picked.selected) {
                picked.selected = 0;
                post(NotificationKind::Unpicked, pieNumber, 0xFFFF);
            } else {
                picked.selected = 1;
            }
        } else {
            for (auto& pie : pies) {
                pie->selected = 0;
                pie->pickedGroup = 0;
            }
            picked.selected = 1;
        }
        if (picked.selected) {
            picked.pickedGroup = static_cast<std::int32_t>(group);
            // The host is told 0 for the unassigned part, while the record keeps the internal
            // number so that ColumnOffset and StepComponent can find the component.
            post(NotificationKind::Pie, pieNumber, group == static_cast<std::uint32_t>(kUnassignedGroup) ? 0 : group);
        } else {
            picked.pickedGroup = 0;
        }
        return 0;
    }
    // Without a chart, names up to groupCount are groups of the legend. Ctrl flips the charts
    // containing the group and leaves the others alone, shift adds them to the selection, and a
    // plain pick replaces it.
    if (group <= static_cast<std::uint32_t>(groupCount)) {
        const std::int32_t g = static_cast<std::int32_t>(group);
        for (auto& pie : pies) {
            bool has = false;
            for (int k = 0; k < pie->componentCount && k < kMaxComponents; ++k) has = has || pie->groups[static_cast<std::size_t>(k)] == g;
            if (ctrl) {
                if (has) {
                    pie->selected = pie->selected ? 0 : 1;
                    pie->pickedGroup = g;
                }
            } else {
                if (!shift) pie->selected = 0;
                if (has) {
                    pie->selected = 1;
                    pie->pickedGroup = g;
                }
            }
        }
        post(NotificationKind::LegendGroup, 0, group);
        return 0;
    }
    // Higher names run on after the groups and only notify the host, with the offset removed: with
    // 5 groups, name 7 is reported as 2. GetHoverText removes the same offset.
    post(NotificationKind::LegendGroup, 0, group - static_cast<std::uint32_t>(groupCount));
    return 0;
}

std::string COglPieScene::GroupName(std::int32_t group) const {
    if (group == kUnassignedGroup) return "X";
    if (group >= 1 && static_cast<std::size_t>(group) <= groupNames.size()) return groupNames[static_cast<std::size_t>(group - 1)];
    return {};
}

int COglPieScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    // Cleared first, so a return of 1 leaves no text from an earlier call.
    hoverText.clear();
    std::uint32_t group = name;
    if (kind == 0 && group > static_cast<std::uint32_t>(groupCount)) group -= static_cast<std::uint32_t>(groupCount);
    if (group == 0) return 1;
    const std::string groupName = GroupName(static_cast<std::int32_t>(group));
    char buffer[256];
    if (kind == 0) {
        std::snprintf(buffer, sizeof buffer, " Group %s ", groupName.c_str());
        hoverText = buffer;
        return 0;
    }
    if (kind > pies.size()) return 1;
    const PieRecord& pie = *pies[kind - 1];
    // The pie's name as given; where its label is drawn as its number, the number with it, as
    // the key to it.
    const std::vector<std::string> names = ItemNames();
    std::string pieName = kind - 1 < names.size() ? names[kind - 1] : pie.label;
    if (kind - 1 < drawnLabels_.size() && DrawnAsNumber(pieName, drawnLabels_[kind - 1].text, kind - 1))
        pieName = drawnLabels_[kind - 1].text + ": " + pieName;
    // The share comes from the first component with this group, rounded to the nearest whole:
    // 0.126 gives 13. It stays 0 when the pie lacks the group, and values that round to 0 or 100
    // are left out of the text.
    int percent = 0;
    for (int k = 0; k < pie.componentCount && k < kMaxComponents; ++k)
        if (pie.groups[static_cast<std::size_t>(k)] == static_cast<std::int32_t>(group)) {
            percent = static_cast<int>(Share(pie.fractions[static_cast<std::size_t>(k)]) * 100.0 + 0.5);
            break;
        }
    if (percent >= 1 && percent <= 99)
        std::snprintf(buffer, sizeof buffer, " %s, group %s, %d%% ", pieName.c_str(), groupName.c_str(), percent);
    else
        std::snprintf(buffer, sizeof buffer, " %s, group %s ", pieName.c_str(), groupName.c_str());
    hoverText = buffer;
    return 0;
}

int COglPieScene::ClearSelection() {
    for (auto& pie : pies) {
        pie->selected = 0;
        pie->pickedGroup = 0;
    }
    return PieCount();
}

int COglPieScene::GetSelections(std::int32_t* values, std::int32_t* groups, std::size_t length) {
    // Either array may be null and is then skipped. At most length entries are written, yet the
    // full number of pies is returned, so a caller can tell that its arrays were too short.
    for (std::size_t i = 0; i < pies.size() && i < length; ++i) {
        if (values) values[i] = pies[i]->selected;
        if (groups) groups[i] = pies[i]->pickedGroup == kUnassignedGroup ? 0 : pies[i]->pickedGroup;
    }
    return PieCount();
}

int COglPieScene::SetSelections(const std::int32_t* values, const std::int32_t* groups, std::size_t length) {
    for (std::size_t i = 0; i < pies.size(); ++i) {
        PieRecord& pie = *pies[i];
        // Pies past length, or all of them when values is null, are deselected. The next line
        // reads groups only for a selected pie, which keeps the index below length. A group of 0
        // means the largest one, so an unassigned pick that GetSelections reported as 0 comes back
        // as the largest group.
        pie.selected = values && i < length && values[i] >= 1 ? 1 : 0;
        pie.pickedGroup = !pie.selected ? 0 : groups && groups[i] != 0 ? groups[i] : pie.LargestGroup();
    }
    return PieCount();
}

// A label finds the first pie of that name, and a null label takes seq as the number, counted from
// 1. Pies that are not drawn or have no components give 1. With select the pie is chosen through
// Pick, so other selections are dropped and the host is notified as for a click.
int COglPieScene::FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int) {
    int number = 0;
    if (label) {
        for (std::size_t i = 0; i < pies.size(); ++i)
            if (SameText(pies[i]->label, label, caseSensitive)) {
                number = static_cast<int>(i + 1);
                break;
            }
    } else {
        number = seq;
    }
    if (number <= 0 || number > view->pieCount || number > PieCount()) return 1;
    const PieRecord& pie = *pies[static_cast<std::size_t>(number - 1)];
    if (pie.componentCount == 0) return 1;
    if (select) {
        const std::int32_t g = pie.LargestGroup();
        if (Pick(static_cast<std::uint32_t>(number), static_cast<std::uint32_t>(g), false, false, 0, 0) != 0) return 1;
    }
    found = number;
    outLabel = pie.label.substr(0, 128);
    return 0;
}

std::vector<std::string> COglPieScene::ItemLabels() const {
    std::vector<std::string> labels;
    labels.reserve(pies.size());
    for (const auto& pie : pies) labels.push_back(pie->label);
    return labels;
}

int COglPieScene::ToggleMode() {
    mode = mode ? 0 : 1;
    return mode;
}

int COglPieScene::CentreSelection() {
    const int columns = std::max(1, view->pieColumns);
    double sx = 0.0, sy = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < pies.size(); ++i) {
        if (!pies[i]->selected) continue;
        sx += static_cast<double>(i % columns + 1);
        sy += static_cast<double>(i / columns + 1);
        ++n;
    }
    // The mean column and row are rounded to a cell: with 4 columns, charts 1 and 6 average 1.5 in
    // both directions, which makes focus (2, 2). Panning is cleared because it would shift that
    // cell off the middle. With nothing selected the view is left as it is.
    if (n > 0) {
        view->focus1 = static_cast<std::int32_t>(sx / n + 0.5);
        view->focus2 = static_cast<std::int32_t>(sy / n + 0.5);
        view->panX = view->panY = 0.0f;
    }
    return 1;
}

int COglPieScene::StepComponent(bool forward) {
    int selected = -1;
    for (std::size_t i = 0; i < pies.size(); ++i) {
        if (!pies[i]->selected) continue;
        // Stepping needs one chart to start from, so a second selected chart ends it with 0, as
        // does having none.
        if (selected >= 0) return 0;
        selected = static_cast<int>(i);
    }
    if (selected < 0) return 0;
    const PieRecord& pie = *pies[static_cast<std::size_t>(selected)];
    if (pie.componentCount < 2) return 0;
    int at = -1;
    for (int k = 0; k < pie.componentCount && k < kMaxComponents; ++k)
        if (pie.groups[static_cast<std::size_t>(k)] == pie.pickedGroup) {
            at = k;
            break;
        }
    if (at < 0) return 0;
    const int next = at + (forward ? 1 : -1);
    if (next < 0 || next >= pie.componentCount) return 0;
    // Going through Pick keeps the selection, the picked group and the host's notification the
    // same as for a click on that component.
    Pick(static_cast<std::uint32_t>(selected + 1), static_cast<std::uint32_t>(pie.groups[static_cast<std::size_t>(next)]), false, false, 0, 0);
    return 1;
}

int COglPieScene::StepPie(bool forward) {
    int selected = -1;
    for (std::size_t i = 0; i < pies.size(); ++i) {
        if (!pies[i]->selected) continue;
        if (selected >= 0) return 0;
        selected = static_cast<int>(i);
    }
    if (selected < 0) return 0;
    const int count = std::min(view->pieCount, PieCount());
    int i = selected;
    // Charts without components are passed over, as they have no group to pick. The ends do not
    // wrap: running off either one returns 0 with the selection unchanged.
    do {
        i += forward ? 1 : -1;
        if (i < 0 || i >= count) return 0;
    } while (pies[static_cast<std::size_t>(i)]->componentCount == 0);
    Pick(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(pies[static_cast<std::size_t>(i)]->LargestGroup()), false, false, 0, 0);
    found = i + 1;
    return 1;
}

int COglPieScene::CopyGroupsFromTree(const std::vector<ItemGroup>& items) {
    // The items must match the grid's size or nothing is copied. Number 0 ends the list early,
    // numbers outside the pies are skipped, and just the first component's group is replaced.
    if (static_cast<std::int32_t>(items.size()) != view->pieCount) return 0;
    std::size_t taken = 0;
    for (const ItemGroup& item : items) {
        if (item.number == 0 || ++taken > kMaxItems) break;
        if (item.number < 1 || item.number > PieCount()) continue;
        const std::size_t p = static_cast<std::size_t>(item.number - 1);
        PieRecord& pie = *pies[p];
        if (pie.groups[0] == item.group) continue;
        pie.groups[0] = item.group;
        // Only this chart is built again.
        if (p < pieLists_.size()) pieLists_[p].reset();
        if (p < columnLists_.size()) columnLists_[p].reset();
    }
    return 1;
}

// Converts a distance, not a position, so no origin is involved. In a viewport 800 wide with half
// width 1, projection scale 2 and zoom 2, 400 pixels make 0.5 units.
double COglPieScene::PixelToWorldX(double px) {
    return px / std::max(1, windowState->viewport[2]) * windowState->halfWidth * windowState->projectionScale / view->zoom;
}

double COglPieScene::PixelToWorldY(double py) {
    return py / std::max(1, windowState->viewport[3]) * windowState->halfHeight * windowState->projectionScale / view->zoom;
}

}  // namespace trov::views
