/*
 * Reads a map of labelled items with optional links, groups the items, picks representatives for
 * the larger groups and draws the result through a Renderer. ReadData fills dataCoords;
 * ProjectItems, SetTourStep and StepPlottedAxes derive displayCoords from them, on which the
 * representatives and the drawing rest. Draw runs DrawTree for the main view and again for the
 * inset seen from above. The main pass rebuilds order with the items it shows, which labels,
 * centring and GetGroups then walk. The shape lists must be built before drawing, and links must
 * stay sorted because linksShown counts from the shortest.
 */
#include "views/core/tree3d_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/prompter.h"
#include "views/core/helpers.h"
#include "views/core/link_groups.h"
#include "views/core/peeler.h"
#include "views/core/pick_renderer.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The format must hold exactly one floating-point conversion. Text beyond 63 characters is cut
// off.
std::string Printf(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void Foreground(Renderer& r, const COglColourSettings& w, float alpha) {
    r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f, alpha);
}

}  // namespace

COgl3DTreeScene::COgl3DTreeScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COglScene(viewSettings, state, std::move(file)) {
    links.reserve(64);
}

COgl3DTreeScene::~COgl3DTreeScene() {
    // MakeLabelPositions lends this scene's labelTable_ to the view settings, so the pointer has
    // to be cleared before the table is destroyed.
    if (view && view->labelPositions) view->labelPositions = nullptr;
}

// ---- reading ----------------------------------------------------------------------------------

int COgl3DTreeScene::ReadData(TextScanner& in) {
    referenceCount = 0;
    ReadLabels(in);

    // An optional fit line, then the item lines; a first line of fewer than five fields fails.
    float fit = -1.0f;
    float largest = 0.5f;
    int n = 0;
    try {
        const int failed = ReadCoordinateRecords(in, fit, [&](const CoordinateRecord& l) {
            n = dimensionCount;
            CSceneNode* item = NewNode();
            item->size = static_cast<float>(l.size);
            // A negative group marks a reference item of the group with the positive number: -3
            // becomes group 3 with reference set. The value is widened first because the negative
            // of INT32_MIN does not fit 32 bits; the minimum below then caps it at INT32_MAX.
            std::int64_t group = l.group;
            if (group < 0) {
                item->reference = 1;
                ++referenceCount;
                group = -group;
            }
            item->group = static_cast<std::int32_t>(std::min<std::int64_t>(group, INT32_MAX));
            // Shapes count from 1 in the file and from 0 here; 0 and negative values become shape
            // 0. A file value of 8 or more ends up as 7 or more, which DrawItems draws as a line
            // instead of a solid.
            item->shape = l.shape >= 1 ? l.shape - 1 : 0;
            // Both are the item's position in the file counted from 1, so they must be set before
            // the item is appended. The drawing code loads id as the pick name, and DrawLabels
            // gets the index back as id - 1.
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            for (int c = 0; c < n; ++c) {
                item->dataCoords[static_cast<std::size_t>(c)] = l.v[c];
                largest = std::max(largest, std::fabs(l.v[c]));
            }
            item->SetLabel(l.label);
            items.push_back(item);
            order.push_back(item);
        });
        if (failed) return 1;
        n = dimensionCount;
        // The starting value of -1 stands for a missing fit line, so a fit of -1 or below leaves
        // the caption alone.
        if (fit > -1.0f) caption = Printf(" Fit = %.2f ", fit);
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = static_cast<int>(items.size());
    EnsureGroupNames(itemCount);

    // Larger maps are shrunk until the greatest absolute coordinate is 0.5; smaller ones keep
    // their size. With a largest value of 2, a coordinate of -2 becomes -2 / 4 = -0.5. One divisor
    // serves all axes, so the proportions hold.
    if (largest > 0.5f)
        for (CSceneNode* item : items)
            for (int c = 0; c < n; ++c) item->dataCoords[static_cast<std::size_t>(c)] /= 2.0f * largest;

    // This replaces a fit caption set above, and the status text copied at the end of the method
    // shows whichever came last.
    if (view->multiDimensionalMode && n > 3) NamePlottedAxes();
    tourLength = rotation.Init(n);
    // Has to follow the scaling and precede MarkRepresentatives, which measures distances between
    // the display coordinates filled here.
    ProjectItems();

    // The link section: an optional cut count, then one link per line.
    std::int32_t cut = 0;
    if (!in.AtEnd()) {
        const std::size_t mark = in.Position();
        bool counted = false;
        // The first line that starts with a number decides. A lone number is the count of links to
        // cut; two or more fields mean that the links have already begun, so the position goes
        // back to the mark and the line is read again as a link. Lines that start with no number
        // are passed over.
        while (!in.AtEnd()) {
            const std::string line = in.ReadLine(127);
            std::int32_t a = 0, b = 0;
            float length = 0.0f;
            const int fields = ScanText(line, "%d %d %f", &a, &b, &length);
            if (fields < 1) continue;
            if (fields == 1) {
                cut = std::max(a, 0);
                counted = true;
            }
            break;
        }
        if (!counted) in.Seek(mark);
    }
    links.clear();
    // A tree over n items has n - 1 links, so reading stops there: five items take at most four
    // links, and one item or none takes no link.
    while (!in.AtEnd() && links.size() + 1 < items.size()) {
        std::int32_t a = 0, b = 0;
        float length = 0.0f;
        // The newline in the format skips white space after the record, so that AtEnd becomes true
        // behind the last one. A record with fewer than three values ends the section.
        if (in.Scan("%d %d %f\n", &a, &b, &length) != 3) break;
        // A link must join two different items of this file over a length above 0.
        if (a <= 0 || b <= 0 || a == b || !(length > 0.0f) || a > itemCount || b > itemCount) continue;
        // The file counts items from 1 and the record holds positions in items. The zero is the
        // spare field; DrawLinks keeps the value 99 for stippled lines, so links read here are
        // drawn as solid rods.
        links.push_back({a - 1, b - 1, 0, length});
    }
    linkCount = static_cast<std::uint32_t>(links.size());
    // The cut removes the longest links once they are sorted: nine links with a cut of 3 show the
    // six shortest. A cut above the link count shows none. The cut is never negative here, so the
    // unsigned comparison holds.
    view->linksShown = static_cast<std::uint32_t>(cut) > linkCount ? 0 : static_cast<std::int32_t>(linkCount) - cut;

    if (linkCount > 0) {
        // Ascending length is what lets GroupByLinks and DrawLinks take the first linksShown
        // records as the shortest. Links of equal length keep their file order.
        std::stable_sort(links.begin(), links.end(), [](const LinkRecord& x, const LinkRecord& y) { return x.length < y.length; });
        GroupByLinks();
    }
    // Runs after GroupByLinks because it works group by group; without links it uses the groups
    // read from the file.
    MarkRepresentatives();
    view->statusParts[0] = caption;
    return 0;
}

void COgl3DTreeScene::NamePlottedAxes() {
    // Axes are stored from 0 and named from 1: the axes 0, 2 and 4 give the caption " Plotting X1,
    // X3, X5".
    for (std::size_t i = 0; i < 3; ++i) axisNames[i] = " X" + std::to_string(plotAxes[i] + 1);
    caption = " Plotting" + axisNames[0] + "," + axisNames[1] + "," + axisNames[2];
}

void COgl3DTreeScene::ProjectItems() {
    for (CSceneNode* item : items) {
        if (!item) break;
        // While a tour step is set, the rotation computes the display coordinates. If it reports
        // failure, or no tour is running, they are picked straight from the data through plotAxes,
        // which therefore needs six valid indices even when three axes are plotted.
        if (tourStep != 0 && rotation.Apply(item->displayCoords.data(), item->dataCoords.data(), dimensionCount, plotAxes.data()))
            continue;
        for (std::size_t c = 0; c < 6; ++c) item->displayCoords[c] = item->dataCoords[static_cast<std::size_t>(plotAxes[c])];
    }
}

// ---- groups and representatives ---------------------------------------------------------------

int COgl3DTreeScene::GroupByLinks() {
    // Overwrites the items' groups with those LinkComponents returns for the first linksShown
    // links; a negative count is taken as none. Returns 1, or 0 after a message when memory runs
    // out, in which case the old groups stay.
    try {
        const std::size_t joined = static_cast<std::size_t>(std::max(0, view->linksShown));
        const std::vector<std::int32_t> groups = LinkComponents(items.size(), links, joined);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]) items[i]->group = groups[i];
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 0;
    }
    return 1;
}

// Marks one member in each group of three or more and sets the thinning flags. The choices are
// collected first and written to the items after the try block, so running out of memory in there
// leaves the earlier marks in place.
int COgl3DTreeScene::MarkRepresentatives() {
    const int n = std::clamp(dimensionCount, 1, 6);
    struct Choice {
        CSceneNode* item;
        float mean;
    };
    std::vector<CSceneNode*> sorted;
    std::vector<Choice> chosen;
    try {
        for (CSceneNode* item : items) {
            if (!item) break;
            sorted.push_back(item);
        }
        // Members of a group keep their file order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const CSceneNode* a, const CSceneNode* b) { return a->group < b->group; });
        std::vector<float> points;
        const unsigned threads = RepresentativeThreads();
        // Sorting has made each group one unbroken run, and s and e bound the current run. Without
        // the sort a group could be split and get several representatives.
        for (std::size_t s = 0; s < sorted.size();) {
            std::size_t e = s;
            while (e < sorted.size() && sorted[e]->group == sorted[s]->group) ++e;
            const std::size_t k = e - s;
            // In a pair both members are equally far from each other, so no choice could be made;
            // groups of one or two get no representative.
            if (k >= 3) {
                points.assign(k * static_cast<std::size_t>(n), 0.0f);
                for (std::size_t i = 0; i < k; ++i)
                    for (int c = 0; c < n; ++c) points[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)] = sorted[s + i]->displayCoords[static_cast<std::size_t>(c)];
                const std::vector<double> sums = SummedDistances(points.data(), k, n, threads);
                double total = 0.0;
                for (double v : sums) total += v;
                // The total holds each pair's distance twice, once from either end, so dividing by
                // k * (k - 1) gives the mean over the pairs. Three members with pair distances 1,
                // 2 and 3 have the sums 3, 4 and 5; the first is chosen, and its mean is 12 / 6 =
                // 2.
                chosen.push_back({sorted[s + SmallestPosition(sums)], static_cast<float>(total / (static_cast<double>(k) * static_cast<double>(k - 1)))});
            }
            s = e;
        }
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 0;
    }
    for (CSceneNode* item : sorted) item->marked = item->thinned = 0;
    for (std::size_t s = 0; s < sorted.size();) {
        std::size_t e = s;
        while (e < sorted.size() && sorted[e]->group == sorted[s]->group) ++e;
        const std::size_t k = e - s;
        // The first, middle and last member stay and the others are flagged: of seven members,
        // positions 0, 3 and 6 remain. Groups of up to three lose nothing. The flag takes effect
        // only while mode is on.
        for (std::size_t i = 0; i < k; ++i) sorted[s + i]->thinned = (i == 0 || i == k - 1 || i == k / 2) ? 0 : 1;
        s = e;
    }
    for (const Choice& c : chosen) {
        c.item->marked = 1;
        c.item->meanDistance = c.mean;
    }
    // Puts order back into file order until the next main drawing pass rebuilds it from the shown
    // items.
    order.assign(sorted.size(), nullptr);
    std::size_t p = 0;
    for (CSceneNode* item : items) {
        if (!item) break;
        order[p++] = item;
    }
    order.resize(p);
    return 1;
}

// Fills list with the numbers of the marked items in file order and returns how many there are, up
// to length. With a null list it just counts, under the same limit.
int COgl3DTreeScene::GetMarkedNumbers(std::int32_t* list, std::size_t length) const {
    std::size_t k = 0;
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(itemCount); ++i) {
        const CSceneNode* item = items[i];
        if (!item) break;
        if (!item->marked) continue;
        if (k >= length) break;
        if (list) list[k] = item->number;
        ++k;
    }
    return static_cast<int>(k);
}

// The parameter level works both ways: on entry it gives the number of slots per group in the
// table, on return the number of links. Members come from order, so after a main drawing pass only
// the items shown there are listed.
void COgl3DTreeScene::GetGroups(std::int32_t* groups, std::size_t length, float* level) {
    const float stride = level ? *level : 0.0f;
    // The range is tested before the conversion because casting NaN or an oversized float to an
    // integer is undefined. A stride of 0 leaves the table untouched.
    const long s = std::isfinite(stride) && stride >= 1.0f && stride < 2.0e9f ? static_cast<long>(stride) : 0;
    if (groups && s > 0) {
        std::vector<long> filled(static_cast<std::size_t>(itemCount) + 1, 0);
        for (const CSceneNode* item : order) {
            if (!item) break;
            const std::int32_t g = item->group;
            if (g < 1 || g > itemCount) continue;
            long& f = filled[static_cast<std::size_t>(g)];
            if (f >= s) continue;
            // Group g owns the s slots from s * (g - 1): with a stride of 10, the second member of
            // group 3 lands at 10 * 2 + 1 = 21. Members beyond the stride or the end of the table
            // are dropped.
            const std::size_t at = static_cast<std::size_t>(s) * static_cast<std::size_t>(g - 1) + static_cast<std::size_t>(f);
            if (at >= length) continue;
            groups[at] = item->number;
            ++f;
        }
    }
    if (level) *level = static_cast<float>(linkCount);
}

// Each entry pairs an item number, counted from 1, with a group. Nothing is copied when count
// differs from this scene's item count. Entries for unknown items are skipped, negative groups
// become 0, and the last entry wins when an item occurs twice.
int COgl3DTreeScene::CopyGroupsFromTree(int count, const std::vector<TreeGroupEntry>& entries) {
    if (count != itemCount) return 0;
    std::size_t taken = 0;
    for (const TreeGroupEntry& e : entries) {
        if (taken++ >= kMaxItems) break;
        if (e.first < 1 || e.first > itemCount) continue;
        if (CSceneNode* item = items[static_cast<std::size_t>(e.first - 1)]) item->group = std::max(0, e.second);
    }
    return 1;
}

int COgl3DTreeScene::SetVisibleFragments(int, const std::int32_t*) { return 0; }
int COgl3DTreeScene::ShowAllAtoms(int) { return 0; }
int COgl3DTreeScene::SetAtomColouring(int) { return 0; }

// ---- scene operations -------------------------------------------------------------------------

void COgl3DTreeScene::SetDetail(int n) {
    // The shape lists hold finished vertices, so a new detail has to rebuild them; the rods of the
    // links read slices at the next drawing.
    slices = 7 * RenderDetail(n);
    stacks = 5 * RenderDetail(n);
    BuildShapeLists();
}

void COgl3DTreeScene::SetGroups(const std::vector<ItemListRecord>& records) {
    COglScene::SetGroups(records);
    // The legend is built after the base class has taken the records, so that it reflects the new
    // groups.
    BuildLegendList(true, nullptr);
}

std::vector<ItemListRecord> COgl3DTreeScene::GetItemList() {
    if (linkCount > 0) return {};
    return COglScene::GetItemList();
}

int COgl3DTreeScene::InitGL(SceneHost* h) {
    COglScene::InitGL(h);
    slices = 7 * RenderDetail(view->renderQuality);
    stacks = 5 * RenderDetail(view->renderQuality);
    // DrawItem calls these lists, so they must exist before the first drawing. The mark list does
    // not depend on slices or stacks and is therefore left out of SetDetail.
    BuildShapeLists();
    BuildMarkList();
    BuildLegendList(true, nullptr);
    return 0;
}

int COgl3DTreeScene::FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) {
    // With mode on, a search without a label gives an item number, which is translated to a
    // position in order counted from 1. If order holds the numbers 2, 5 and 9, a search for 5
    // passes on 2. An item that is not in order ends the search with 1.
    if (!label && mode) {
        int position = 0;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] && order[i]->number == seq) {
                position = static_cast<int>(i + 1);
                break;
            }
        if (position == 0) return 1;
        seq = position;
    }
    return COglScene::FindItem(outLabel, label, seq, select, caseSensitive, skip);
}

int COgl3DTreeScene::ToggleMode() {
    mode = mode ? 0 : 1;
    return mode;
}

// Averages the selected items found in order and shifts the view so that their centroid comes to
// the origin. The centroid is taken through the current matrix first, so the shift is the reverse
// of where it lies now. The result is 1 whether or not anything is selected.
int COgl3DTreeScene::CentreSelection() {
    double c[3] = {0.0, 0.0, 0.0};
    int n = 0;
    for (const CSceneNode* item : order) {
        if (!item || !item->selected) continue;
        for (std::size_t i = 0; i < 3; ++i) c[i] += item->displayCoords[i];
        ++n;
    }
    if (n == 0) return 1;
    const float centroid[3] = {static_cast<float>(c[0] / n), static_cast<float>(c[1] / n), static_cast<float>(c[2] / n)};
    float moved[3];
    TransformPoint(centroid, moved, windowState->rotation);
    Matrix4 back;
    TranslationMatrix(-moved[0], -moved[1], -moved[2], back);
    MultiplyMatrices(windowState->rotation, back, windowState->rotation);
    return 1;
}

// The step is stored even if the rotation refuses it, and a value other than 0 makes ProjectItems
// and StepPlottedAxes go through the rotation. Returns 0 as soon as the rotation fails, which can
// leave the display coordinates partly updated.
int COgl3DTreeScene::SetTourStep(int step) {
    tourStep = step;
    if (!rotation.Step(static_cast<std::uint32_t>(step), fixedAxes)) return 0;
    for (CSceneNode* item : items) {
        if (!item) break;
        if (!rotation.Apply(item->displayCoords.data(), item->dataCoords.data(), dimensionCount, plotAxes.data())) return 0;
    }
    return 1;
}

void COgl3DTreeScene::StepPlottedAxes(bool next, bool reset) {
    const int n = dimensionCount;
    if (n <= 3) return;
    // The number of ways to choose three axes out of n, less one: five dimensions give 5 * 4 * 3 /
    // 6 = 10 triples, so the index runs from 0 to 9. Going forward from 9 returns to 0 and back
    // from 0 to 9.
    const int last = n * (n - 1) * (n - 2) / 6 - 1;
    int index = axisCombination;
    if (reset || (next && index >= last)) index = 0;
    else if (next) index = index + 1;
    else index = index > 0 ? index - 1 : last;
    int triple[3] = {0, 1, 2};
    // The index and the axes change only once the triple is known, so they stay in step if it
    // cannot be had.
    if (!NthTriple(triple, index, n)) return;
    axisCombination = index;
    for (std::size_t i = 0; i < 3; ++i) plotAxes[i] = triple[i];
    NamePlottedAxes();
    view->statusParts[0] = caption;
    // A running tour mixes the axes itself, so its current step is applied again with the new
    // plotAxes instead of copying coordinates.
    if (tourStep != 0) {
        SetTourStep(tourStep);
        return;
    }
    for (CSceneNode* item : items) {
        if (!item) break;
        for (std::size_t c = 0; c < 3; ++c) item->displayCoords[c] = item->dataCoords[static_cast<std::size_t>(plotAxes[c])];
    }
}

// Returns 0 with hoverText filled, or 1 when the name stands for nothing. For kind 0 the name is a
// group, and a second run of names above groupCount refers to the same groups: with four groups,
// name 6 means group 2.
int COgl3DTreeScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0) {
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0) return 1;
        const std::string group = name - 1 < groupNames.size() ? groupNames[name - 1] : std::string();
        hoverText = " Pattern " + group + " ";
        return 0;
    }
    if (name == 0) return 1;
    if (name <= kMaxItems) {
        const CSceneNode* item = ItemById(name);
        if (!item) return 1;
        if (item->marked) hoverText = " " + item->label + ", " + Printf("MPM Distance=%.4f", item->meanDistance) + " ";
        else hoverText = " " + item->label + " ";
        return 0;
    }
    // Link names begin right after the item names, as DrawLinks loads them: kMaxItems + 3 is
    // links[2], shown to the user as Link 3.
    const std::size_t l = name - kMaxItems - 1;
    if (l >= links.size()) return 1;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, " Link %u, Distance=%.4f ", static_cast<unsigned>(name - kMaxItems), links[l].length);
    hoverText = buffer;
    return 0;
}

std::string COgl3DTreeScene::GetItemLabel(int index) {
    // Copies repeat the same items every copyStride positions, so the number starts again in each
    // copy: with a stride of 20, index 43 gives "AT 4".
    if (view->labelBy != 0 && copyStride > 0) {
        itemLabelText = "AT " + std::to_string(index % copyStride + 1);
        return itemLabelText;
    }
    const CSceneNode* item = ItemAt(static_cast<std::size_t>(index));
    return item ? item->label : std::string();
}

std::string COgl3DTreeScene::RepresentativeInfo(int index) const {
    // A negative index is taken as the first item. When no item is found the text stays empty, and
    // ShowRepresentativeInfo then opens no box.
    const CSceneNode* item = ItemAt(static_cast<std::size_t>(std::max(index, 0)));
    if (!item) return {};
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s : MRM of the cluster\nMean Member-Member Distance = %.4f", item->label.c_str(),
                  item->meanDistance);
    return buffer;
}

void COgl3DTreeScene::ShowRepresentativeInfo(int index) const {
    const std::string text = RepresentativeInfo(index);
    if (!text.empty()) MsgBox(text, MsgStyle::OKOnly | MsgStyle::Information, "MRM");
}

// ---- shapes -----------------------------------------------------------------------------------

void COgl3DTreeScene::BuildShapeLists() {
    const bool dots = view->renderDots != 0;
    // The position in shapeLists_ is the shape number of an item, so the order of the blocks below
    // must not change. Clearing first keeps a rebuild from adding to the old vertices.
    for (DisplayList& l : shapeLists_) {
        l.Clear();
        l.points = dots;
    }
    const ListTransform none;
    AddSphere(shapeLists_[0], none, 1.0, slices, stacks);
    {
        // Cone with the point down, closed at the top.
        ListTransform t;
        // The turn stands the cylinder's axis upright, and the shift then centres its length of
        // 1.41 on the item's point, from -0.7 to 0.71.
        t.Rotate(-90.0, 1, 0, 0);
        t.Translate(0, 0, -0.7);
        AddCylinder(shapeLists_[1], t, 0.0, 0.7, 1.41, slices, 1);
        t.Translate(0, 0, 1.41);
        AddDisk(shapeLists_[1], t, 0.0, 0.7, slices);
    }
    {
        // Closed cylinder; its lower disk faces inward.
        ListTransform t;
        t.Rotate(-90.0, 1, 0, 0);
        t.Translate(0, 0, -0.7);
        AddCylinder(shapeLists_[2], t, 0.7, 0.7, 1.41, slices, 1);
        AddDisk(shapeLists_[2], t, 0.0, 0.7, slices);
        t.Translate(0, 0, 1.41);
        AddDisk(shapeLists_[2], t, 0.0, 0.7, slices);
    }
    {
        ListTransform t;
        t.Rotate(120.0, 1, 0, 0);
        t.Translate(0, 0, -0.7);
        // Three slices turn the same cone and lid into a three-sided pyramid.
        AddCylinder(shapeLists_[3], t, 0.0, 0.7, 1.41, 3, 1, true);
        t.Translate(0, 0, 1.41);
        AddDisk(shapeLists_[3], t, 0.0, 0.7, 3);
    }
    {
        // Two four-sided pyramids share a base at z = 0, the second turned over, which makes an
        // octahedron with its corners at distance 1.
        AddCylinder(shapeLists_[4], none, 1.0, 0.0, 1.0, 4, 1, true);
        ListTransform t;
        t.Rotate(180.0, 1, 0, 0);
        AddCylinder(shapeLists_[4], t, 1.0, 0.0, 1.0, 4, 1, true);
    }
    {
        DisplayList& cube = shapeLists_[5];
        static constexpr int kFaces[6][4][3] = {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
                                                {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
                                                {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
                                                {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
                                                {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                                                {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}};
        // One normal for each row of kFaces; the two tables must keep the same order or the
        // lighting falls on the wrong sides.
        static constexpr int kNormals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        cube.Begin(Primitive::Quads);
        for (int f = 0; f < 6; ++f) {
            cube.Normal(kNormals[f][0], kNormals[f][1], kNormals[f][2]);
            // At 0.57 the corners lie 0.57 * sqrt(3) = 0.99 from the centre, so the cube just fits
            // inside the sphere of shape 0.
            for (const auto& v : kFaces[f]) cube.Vertex(0.57 * v[0], 0.57 * v[1], 0.57 * v[2]);
        }
        cube.End();
    }
    {
        AddCylinder(shapeLists_[6], none, 0.5, 0.0, 1.0, slices, 1);
        ListTransform t;
        t.Rotate(-180.0, 1, 0, 0);
        AddDisk(shapeLists_[6], t, 0.0, 0.5, slices);
    }
}

void COgl3DTreeScene::BuildMarkList() {
    markList_.Clear();
    ListTransform t;
    // Turning the cross by 60 degrees about the diagonal moves its arms off the coordinate axes.
    // At 120 degrees the axes would only change places and the cross would look unturned.
    t.Rotate(60.0, 1, 1, 1);
    markList_.Begin(Primitive::Lines);
    for (const auto& axis : {std::array<double, 3>{0, 0, 1}, std::array<double, 3>{0, 1, 0}, std::array<double, 3>{1, 0, 0}}) {
        for (double sign : {-1.0, 1.0}) {
            const auto p = t.Apply(sign * axis[0], sign * axis[1], sign * axis[2]);
            markList_.Vertex(p[0], p[1], p[2]);
        }
    }
    markList_.End();
}

// ---- drawing ----------------------------------------------------------------------------------

void COgl3DTreeScene::SetMainProjection(Renderer& r) {
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    r.Frustum(-windowState->halfWidth, windowState->halfWidth, -windowState->halfHeight, windowState->halfHeight, 5.0, 60.0);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    r.Translate(0.0, 0.0, -30.0);
    // Full width of the view at the model, in units of halfWidth: the near plane at 5 spans twice
    // halfWidth, and at distance 30 this grows sixfold to 12. DrawTree derives the character size
    // from it.
    windowState->projectionScale = 12.0f;
}

void COgl3DTreeScene::SetTopViewProjection(Renderer& r) {
    r.MatrixMode(MatrixKind::Projection);
    r.LoadIdentity();
    r.Ortho(-windowState->halfWidth, windowState->halfWidth, -windowState->halfHeight, windowState->halfHeight, -1.0, 1.0);
    r.MatrixMode(MatrixKind::ModelView);
    r.LoadIdentity();
    // A parallel projection does not widen with distance, so the full width is just twice
    // halfWidth.
    windowState->projectionScale = 2.0f;
}

void COgl3DTreeScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    DrawTree(r, 0, mainView, peeler);
    if (!(windowState->showTopView && render && mainView && overlays)) return;
    auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
    // The viewport the renderer is really using is preferred over the one in the window state,
    // because it is restored after the inset.
    const std::array<int, 4> saved = tracking ? tracking->CurrentViewport() : windowState->viewport;
    const double width = windowState->clientWidth, height = windowState->clientHeight;
    // The inset takes the lower right corner, 30 percent of each side: a drawing 1000 pixels wide
    // has it from 700 to 1000.
    r.Viewport(static_cast<int>(0.7 * sx * width), 0, static_cast<int>(0.3 * sx * width), static_cast<int>(0.3 * sy * height));
    r.MatrixMode(MatrixKind::Projection);
    r.PushMatrix();
    r.MatrixMode(MatrixKind::ModelView);
    r.PushMatrix();
    SetTopViewProjection(r);
    // The inset is drawn without depth peeling, so the peeler's program is switched off and a null
    // peeler passed on.
    if (peeler) peeler->ProgramOff();
    DrawTree(r, 1, mainView, nullptr);
    r.MatrixMode(MatrixKind::Projection);
    r.PopMatrix();
    r.MatrixMode(MatrixKind::ModelView);
    r.PopMatrix();
    // The matrix stacks restore the projection but not this number, which SetTopViewProjection has
    // set to 2.
    windowState->projectionScale = 12.0f;
    r.Viewport(saved[0], saved[1], saved[2], saved[3]);
}

// The z coordinate after the current rotation, from the third column of a matrix for row vectors.
// Larger values are nearer to the eye, so the clip test in Shown cuts away the front of the model.
float COgl3DTreeScene::ModelDepth(const CSceneNode& item) const {
    const Matrix4& m = windowState->rotation;
    const auto& p = item.displayCoords;
    return static_cast<float>(p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
}

bool COgl3DTreeScene::InOpaqueZone(const CSceneNode& item) const {
    const float z = ModelDepth(item);
    return view->opaqueZoneCentre - view->opaqueZoneHalfWidth < z && z < view->opaqueZoneCentre + view->opaqueZoneHalfWidth;
}

// A transparent group takes precedence over the opaque zone: with group 3 chosen and level 5,
// group 3 gets 5 and the others 0, wherever they lie. Level 0 is opaque.
int COgl3DTreeScene::TransparencyFor(std::int32_t group, bool inZone) const {
    if (view->transparentGroupMode) return group == view->transparentGroup ? view->transparencyLevel : 0;
    return view->opaqueZone && inZone ? 0 : view->transparencyLevel;
}

// Applies the group mask and the thinning to one end of a link. Hidden items and the clip plane
// are left to DrawLinks, which judges the clip plane for both ends together.
bool COgl3DTreeScene::LinkEndShown(const CSceneNode& item) const {
    if (view->groupHideMode > 0 && item.group == view->maskedGroup) return false;
    if (view->groupHideMode < 0 && item.group != view->maskedGroup) return false;
    if (mode && item.thinned) return false;
    return true;
}

// A positive groupHideMode hides the masked group, a negative one shows nothing else. The envelope
// pass takes reference items alone and ignores thinning; in the normal pass a thinned item still
// appears if it is marked and the marks are on.
bool COgl3DTreeScene::Shown(const CSceneNode& item, bool envelopePass) const {
    if (item.hidden) return false;
    if (envelopePass && !item.reference) return false;
    if (view->groupHideMode > 0 && item.group == view->maskedGroup) return false;
    if (view->groupHideMode < 0 && item.group != view->maskedGroup) return false;
    if (!envelopePass && mode && item.thinned && !(windowState->showMrmMarks && item.marked)) return false;
    if (view->clipPlane && !(ModelDepth(item) < view->clipDepth)) return false;
    return true;
}

void COgl3DTreeScene::DrawTree(Renderer& r, int inset, int mainView, DepthPeeler* peeler) {
    COglColourSettings& w = *windowState;
    const double s = mainView ? view->zoom : w.tiledZoom;
    std::vector<std::uint16_t> popup;
    if (view->popupGroupMode) popup.reserve(items.size());

    // Character size in model units (at the model's distance, before the view's scale).
    const double viewWidth = std::max(1, w.clientWidth) * static_cast<double>(scaleX);
    const double viewHeight = std::max(1, w.clientHeight) * static_cast<double>(scaleY);
    // The view's width at the model divided by its pixels gives the units per pixel: 12 * 1 / 800
    // for a halfWidth of 1 and 800 pixels, so a character of 8 pixels is 0.12 wide.
    const double cw = w.projectionScale * w.halfWidth * (w.textMetrics.averageCharWidth + w.textMetrics.overhang) / viewWidth;
    const double ch = w.projectionScale * w.halfHeight * w.textMetrics.height / viewHeight;

    r.PushAttrib(AttribBits::Enable | AttribBits::Lighting | AttribBits::Current);
    r.PushMatrix();
    const double k = w.pixelScale * s;
    if (!inset) {
        r.Scale(scaleY / scaleX * k, k, k);
    } else {
        r.FlatShading(true);
        r.Disable(Cap::Normalize);
        r.Disable(Cap::Lighting);
        if (r.Rendering()) {
            // The rectangle has to cover what the main view left in this corner whatever its
            // depth. It lies at -0.9999, almost at the far limit of the projection, so that the
            // map drawn next comes out in front of it.
            r.DepthAlways(true);
            r.Colour(w.background.r / 255.0f, w.background.g / 255.0f, w.background.b / 255.0f);
            r.PushMatrix();
            r.Translate(0.0, 0.0, -0.9999);
            r.Scale(0.999 * w.projectionScale * w.halfWidth, 0.999 * w.projectionScale * w.halfHeight, 1.0);
            r.Rect(-0.5, -0.5, 0.5, 0.5);
            r.DepthAlways(false);
            r.Colour(w.axisColour.r / 255.0f, w.axisColour.g / 255.0f, w.axisColour.b / 255.0f);
            DrawFrame(r);
            r.PopMatrix();
        }
        r.Scale(scaleY / scaleX, 1.0, 1.0);
        // Seen from above, the model's depth runs down the inset, with the side nearest to the eye
        // at the bottom. The clip plane, a fixed depth, is therefore a level line.
        r.Rotate(90.0, 1.0, 0.0, 0.0);
        if (view->clipPlane) {
            r.Begin(Primitive::Lines);
            r.Vertex(-w.halfWidth, 0.0, view->clipDepth);
            r.Vertex(w.halfWidth, 0.0, view->clipDepth);
            r.End();
        }
    }

    if (view->transparent && !peeler) {
        // Shows the opaque zone in the inset as a stippled band between its two depth limits.
        if (inset && view->opaqueZone && r.Rendering()) {
            r.Enable(Cap::PolygonStipple);
            const double lo = view->opaqueZoneCentre - view->opaqueZoneHalfWidth, hi = view->opaqueZoneCentre + view->opaqueZoneHalfWidth;
            r.Begin(Primitive::QuadStrip);
            r.Vertex(-w.halfWidth, 0.0, hi);
            r.Vertex(-w.halfWidth, 0.0, lo);
            r.Vertex(w.halfWidth, 0.0, hi);
            r.Vertex(w.halfWidth, 0.0, lo);
            r.End();
            r.Disable(Cap::PolygonStipple);
        }
        r.Enable(Cap::Blend);
        // Without a peeler, a transparent item in front would keep those behind it out of the
        // picture, so the depth test is off and everything is blended.
        r.Disable(Cap::DepthTest);
    }
    if (view->transparentGroupMode && !peeler) r.Enable(Cap::Blend);

    r.PushName(30);
    r.PushMatrix();
    r.MultMatrix(w.rotation.data());
    // Pushes a place for the names of items and links to overwrite with LoadName, while 30 stays
    // below it. Each push needs its pop further down.
    r.PushName(0);
    // DrawItems refills order in this pass. The inset leaves it alone, since labels and searches
    // refer to the main view.
    if (!inset) order.clear();
    else r.PointSize(2.0f);

    const int popupCount = DrawItems(r, view->popupGroupMode ? &popup : nullptr, peeler, inset, 0);

    // currentItem is a position in order counted from 1, so it can be used only after DrawItems.
    // The projection is done here while the rotation is still on the matrix stack, and the request
    // is then cleared.
    if (!inset && currentItem > 0 && static_cast<std::size_t>(currentItem) <= order.size()) {
        if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) ProjectToWindow(*tracking, order[static_cast<std::size_t>(currentItem - 1)]->displayCoords.data());
        currentItem = 0;
    }

    DrawLinks(r, inset, peeler);

    // Popped-up items were held back by DrawItems and follow the links, so that these cannot paint
    // over them.
    if (popupCount > 0) DrawPopups(r, popup, peeler);

    r.PopName();
    EnableStripes(r, false);
    if (peeler) {
        peeler->SetPattern(false);
        peeler->EndPattern();
    }

    r.Disable(Cap::Blend);
    r.Disable(Cap::Lighting);
    r.Colour(w.axisColour.r / 255.0f, w.axisColour.g / 255.0f, w.axisColour.b / 255.0f);
    DrawAxes(r, inset ? false : w.showGrid != 0, w.showAxis != 0, view->multiDimensionalMode && dimensionCount > 3 ? 2 : 1);
    r.PopMatrix();

    if (!inset) {
        auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
        // Runs after the rotation has been popped, because MakeLabelPositions applies it to the
        // anchors itself. The table is made once and kept while labels are dragged; leaving the
        // mode drops it, so the next drag starts from fresh positions.
        if (view->dragLabelMode && !view->labelPositions && tracking && r.Rendering()) MakeLabelPositions(*tracking);
        if (!view->dragLabelMode && view->labelPositions) {
            view->labelPositions->clear();
            view->labelPositions = nullptr;
        }
        // The view's scale k is still in force, so the character size is divided by it to come out
        // the same on screen at any zoom.
        if (w.showAllLabels || w.showSelectedLabels) DrawLabels(r, cw / k, ch / k);
    }

    if (view->showEnvelope && referenceCount > 0) {
        r.PushMatrix();
        r.MultMatrix(w.rotation.data());
        r.Enable(Cap::PolygonStipple);
        r.LoadName(0);
        // Draws the reference items a second time, enlarged and stippled. Neither order nor the
        // popup list is touched by this pass.
        DrawItems(r, nullptr, nullptr, inset, 1);
        r.Disable(Cap::PolygonStipple);
        r.PopMatrix();
    }

    r.PopMatrix();
    if (!inset && mainView) {
        r.Disable(Cap::DepthTest);
        r.Disable(Cap::Lighting);
        Foreground(r, w, w.foreground.a / 255.0f);
        if ((view->groupHideMode && view->maskedGroup) || (view->popupGroupMode && view->popupGroup)) DrawColourKey(r, peeler);
        if (!title.empty() && r.Rendering()) {
            Foreground(r, w, 1.0f);
            // Moves left by half the title's width to centre it: ten characters start 5 * cw left
            // of the middle.
            r.RasterPos(-static_cast<double>(title.size()) / 2.0 * cw, w.pixelScale * 0.5 + ch);
            r.Text(title);
        }
    }
    if (inset) r.PointSize(1.0f);
    r.PopAttrib();
    r.PopName();
}

// Draws the items that pass Shown, at most kMaxItems of them, and returns how many were put aside
// for DrawPopups. In the inset the solids shrink to points.
int COgl3DTreeScene::DrawItems(Renderer& r, std::vector<std::uint16_t>* popupList, DepthPeeler* peeler, int inset, int envelope) {
    int popupCount = 0;
    for (std::size_t i = 0; i < items.size() && i < kMaxItems; ++i) {
        CSceneNode* item = items[i];
        if (!item) break;
        if (!Shown(*item, envelope != 0)) continue;
        const int level = TransparencyFor(item->group, view->opaqueZone && InOpaqueZone(*item));
        if (!inset) {
            // Entered before the popup test, so that popped-up items also have their place for
            // labels and searches.
            if (!envelope) order.push_back(item);
            if (item->shape < 7) {
                if (view->popupGroupMode && item->group == view->popupGroup) {
                    if (popupList) {
                        // The index is kept in 16 bits, so kMaxItems must not go beyond 65536.
                        popupList->push_back(static_cast<std::uint16_t>(i));
                        ++popupCount;
                    }
                    if (!envelope) continue;
                }
                ApplyGroupColour(r, item->group, true, level, peeler);
                DrawItem(r, static_cast<int>(i), envelope);
            } else {
                SetGroupColour(r, item->group, false, 0);
                DrawVector(r, static_cast<int>(i));
            }
        } else if (item->shape < 7) {
            SetGroupColour(r, item->group, false, level);
            r.LoadName(static_cast<std::uint32_t>(item->id));
            r.Begin(Primitive::Points);
            r.Vertex(item->displayCoords[0], item->displayCoords[1], item->displayCoords[2]);
            r.End();
        } else {
            DrawVector(r, static_cast<int>(i));
        }
    }
    return popupCount;
}

void COgl3DTreeScene::DrawItem(Renderer& r, int index, int envelope) {
    const CSceneNode* item = ItemAt(static_cast<std::size_t>(index));
    if (!item) return;
    const int shape = std::clamp(item->shape, 0, 6);
    const DisplayList& list = shapeLists_[static_cast<std::size_t>(shape)];
    r.PushMatrix();
    r.Translate(item->displayCoords[0], item->displayCoords[1], item->displayCoords[2]);
    const double k = item->size * view->itemScale;
    r.Scale(k, k, uniformSize ? k : item->level * 0.5);
    r.LoadName(static_cast<std::uint32_t>(item->id));
    if (envelope) {
        r.Scale(view->envelopeScale, view->envelopeScale, view->envelopeScale);
        if (r.MayReach(0.0, 0.0, 0.0, list.Radius())) r.CallList(list);
        r.PopMatrix();
        return;
    }
    if (!(referenceCount > 0 && !view->showReferences && item->reference)) {
        // The cross of the mark has arms of length 1 and is scaled by 1.5, so it can reach further
        // than the shape; a smaller radius could drop it at the window's edge.
        const bool reach = r.MayReach(0.0, 0.0, 0.0, std::max(list.Radius(), 1.5));
        if (item->selected && reach) {
            float rgb[3];
            GroupColour(item->group, rgb);
            // Each transparency level takes a tenth off the opacity: level 3 gives 0.7.
            const float glow[4] = {rgb[0], rgb[1], rgb[2], 1.0f - 0.1f * static_cast<float>(TransparencyFor(item->group, view->opaqueZone && InOpaqueZone(*item)))};
            const float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (windowState->stencilBits > 0) {
                // With a stencil buffer the shape is drawn twice, first at 0.8 of its size and
                // then in full with the emission on. The stencil mode has to go back to 0 and the
                // emission to black, or the following items would be affected too.
                r.StencilRim(1);
                r.PushMatrix();
                r.Scale(0.8, 0.8, 0.8);
                r.CallList(list);
                r.PopMatrix();
                r.StencilRim(2);
                r.Emission(glow);
                r.CallList(list);
                r.Emission(none);
                r.StencilRim(0);
            } else {
                r.Emission(glow);
                r.CallList(list);
                r.Emission(none);
            }
        } else if (reach) {
            r.CallList(list);
        }
        if (windowState->showMrmMarks && item->marked && reach) {
            r.PushAttrib(AttribBits::Enable | AttribBits::Line | AttribBits::Current);
            r.Disable(Cap::Lighting);
            Foreground(r, *windowState, 1.0f);
            r.LineWidth(windowState->lineWidth + 2.0f);
            r.Scale(1.5, 1.5, 1.5);
            r.CallList(markList_);
            r.LineWidth(windowState->lineWidth);
            r.PopAttrib();
        }
    }
    r.PopMatrix();
}

// Draws a line from the item's point through the origin to its mirror image, for shapes of 7 and
// above.
void COgl3DTreeScene::DrawVector(Renderer& r, int index) {
    const CSceneNode* item = ItemAt(static_cast<std::size_t>(index));
    if (!item) return;
    r.LoadName(static_cast<std::uint32_t>(item->id));
    r.PushAttrib(AttribBits::Enable | AttribBits::Line);
    r.Disable(Cap::Lighting);
    r.LineWidth(windowState->lineWidth + 2.0f);
    const auto& p = item->displayCoords;
    r.Begin(Primitive::Lines);
    r.Vertex(p[0], p[1], p[2]);
    r.Vertex(-p[0], -p[1], -p[2]);
    r.End();
    r.LineWidth(windowState->lineWidth);
    r.PopAttrib();
}

// The popped-up items in front of everything else.
void COgl3DTreeScene::DrawPopups(Renderer& r, const std::vector<std::uint16_t>& popup, DepthPeeler* peeler) {
    r.DepthAlways(true);
    // Squeezes the popups into the nearest tenth of the depth range. Both settings must be put
    // back afterwards, or later drawing would ignore depth as well.
    r.DepthRange(0.0, 0.1);
    for (std::uint16_t index : popup) {
        const CSceneNode* item = ItemAt(index);
        if (!item) continue;
        const int level = view->opaqueZone && InOpaqueZone(*item) ? 0 : view->transparencyLevel;
        ApplyGroupColour(r, item->group, true, level, peeler);
        DrawItem(r, index, 0);
    }
    r.DepthRange(0.0, 1.0);
    r.DepthAlways(false);
}

void COgl3DTreeScene::DrawLinks(Renderer& r, int inset, DepthPeeler* peeler) {
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, view->linksShown)), links.size());
    const int rounds = copies > 0 ? copies : 1;
    const double scale = view->itemScale;
    for (int copy = 0; copy < rounds; ++copy) {
        // Every copy repeats the links with both ends moved on by copyStride: the third copy at a
        // stride of 20 adds 40. Ends for which no item exists are skipped.
        const long shift = static_cast<long>(copy) * copyStride;
        for (std::size_t l = 0; l < shown; ++l) {
            const LinkRecord& link = links[l];
            const long ia = link.from + shift, ib = link.to + shift;
            if (ia < 0 || ib < 0) continue;
            const CSceneNode* a = ItemAt(static_cast<std::size_t>(ia));
            const CSceneNode* b = ItemAt(static_cast<std::size_t>(ib));
            if (!a || !b || a->hidden || b->hidden) continue;
            if (!LinkEndShown(*a) || !LinkEndShown(*b)) continue;
            // A link disappears only when both ends lie at or before the clip plane; one that
            // crosses it is drawn whole.
            if (view->clipPlane && !(ModelDepth(*a) < view->clipDepth || ModelDepth(*b) < view->clipDepth)) continue;
            r.LoadName(static_cast<std::uint32_t>(kMaxItems + 1 + l));
            const auto& pa = a->displayCoords;
            const auto& pb = b->displayCoords;
            const bool zoneA = view->opaqueZone && InOpaqueZone(*a), zoneB = view->opaqueZone && InOpaqueZone(*b);
            // A link counts as inside the opaque zone when either end is, so a rod never changes
            // opacity halfway because of the zone.
            auto levelOf = [&](std::int32_t group) {
                if (view->transparentGroupMode) return group == view->transparentGroup ? view->transparencyLevel : 0;
                return view->opaqueZone && (zoneA || zoneB) ? 0 : view->transparencyLevel;
            };
            if (!inset && link.spare != 99) {
                const double dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
                const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
                // Items at the same place give no direction to turn the rod to, and the division
                // by length below would fail.
                if (length * length <= 1e-12) continue;
                const double ra = 0.5 * a->size * scale, rb = 0.5 * b->size * scale;
                // Radius at the middle, the mean of the two ends: sizes 1 and 3 at scale 1 give
                // ends of 0.5 and 1.5 and a middle of 1. Both halves use it, so they meet without
                // a step.
                const double rm = 0.5 * (a->size + b->size) * 0.5 * scale;
                r.PushMatrix();
                r.Translate(pa[0], pa[1], pa[2]);
                if (r.MayReach(dx / 2, dy / 2, dz / 2, length / 2 + std::max({ra, rb, rm}))) {
                    const bool alongZ = std::fabs(dx) < 1e-12 && std::fabs(dy) < 1e-12;
                    const double angle = std::acos(std::clamp(dz / length, -1.0, 1.0)) * kRadiansToDegrees;
                    // The rod is built along z and turned about the cross product of z and the
                    // link's direction, (-dy, dx, 0). This vanishes for a link along z, where
                    // another axis across z serves for the turn by 0 or 180 degrees.
                    r.Rotate(angle, alongZ ? -1.0 : -dy, alongZ ? 1.0 : dx, 0.0);
                    ApplyGroupColour(r, a->group, true, levelOf(a->group), peeler);
                    DrawCylinder(r, ra, rm, length / 2, slices);
                    r.Translate(0.0, 0.0, length / 2);
                    ApplyGroupColour(r, b->group, true, levelOf(b->group), peeler);
                    DrawCylinder(r, rm, rb, length / 2, slices);
                }
                r.PopMatrix();
            } else {
                r.PushAttrib(AttribBits::Enable | AttribBits::Line);
                r.Disable(Cap::Lighting);
                if (link.spare == 99) {
                    r.Enable(Cap::LineStipple);
                    r.LineStipple(1, 0xFF00);
                } else {
                    // In the inset an ordinary link carries no name, so GetHoverText finds nothing
                    // for it.
                    r.LoadName(0);
                }
                const double mid[3] = {(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2};
                SetGroupColour(r, a->group, false, levelOf(a->group));
                r.Begin(Primitive::Lines);
                r.Vertex(pa[0], pa[1], pa[2]);
                r.Vertex(mid[0], mid[1], mid[2]);
                r.End();
                SetGroupColour(r, b->group, false, levelOf(b->group));
                r.Begin(Primitive::Lines);
                r.Vertex(mid[0], mid[1], mid[2]);
                r.Vertex(pb[0], pb[1], pb[2]);
                r.End();
                r.PopAttrib();
            }
        }
    }
}

void COgl3DTreeScene::MakeLabelPositions(TrackingRenderer& r) {
    labelModelView_ = r.ModelView();
    labelProjection_ = r.Projection();
    labelViewport_ = r.CurrentViewport();
    // Three window coordinates per entry. Item i has entry i + 1, matching its id, and entry 0
    // stays zero.
    labelTable_.assign((items.size() + 1) * 3, 0.0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CSceneNode* item = items[i];
        if (!item) break;
        float anchor[3];
        TransformPoint(item->displayCoords.data(), anchor, windowState->rotation);
        anchor[0] += item->size * view->itemScale;
        const auto win = r.Project(anchor[0], anchor[1], anchor[2]);
        for (std::size_t c = 0; c < 3; ++c) labelTable_[(i + 1) * 3 + c] = win[c];
    }
    view->labelPositions = &labelTable_;
}

// Turns a stored window position back into model coordinates with the matrices saved when the
// table was made. These must come from the same moment as the table, or the labels would jump.
// False for an entry beyond the table or a point that cannot be converted.
bool COgl3DTreeScene::LabelPoint(const std::vector<double>& table, std::size_t entry, double out[3]) const {
    const std::size_t e = entry * 3;
    if (e + 2 >= table.size()) return false;
    PickRenderer t;  // only its matrices
    t.MatrixMode(MatrixKind::Projection);
    t.MultMatrix(labelProjection_.data());
    t.MatrixMode(MatrixKind::ModelView);
    t.MultMatrix(labelModelView_.data());
    t.Viewport(labelViewport_[0], labelViewport_[1], labelViewport_[2], labelViewport_[3]);
    std::array<double, 3> model{};
    if (!t.Unproject(table[e], table[e + 1], table[e + 2], model)) return false;
    for (std::size_t c = 0; c < 3; ++c) out[c] = model[c];
    return true;
}

void COgl3DTreeScene::DrawLabels(Renderer& r, double charWidth, double charHeight) {
    COglColourSettings& w = *windowState;
    const bool dragging = view->dragLabelMode != 0;
    if (dragging && !view->labelPositions) return;
    r.LoadName(35);
    r.PushName(0);
    r.PushAttrib(AttribBits::Enable | AttribBits::Current);
    r.Disable(Cap::Lighting);
    for (const CSceneNode* item : order) {
        if (!item) break;
        if (!w.showAllLabels && !item->selected) continue;
        const int index = item->id - 1;
        const std::string text = GetItemLabel(index);
        double at[3];
        if (dragging) {
            if (!LabelPoint(*view->labelPositions, static_cast<std::size_t>(index + 1), at)) continue;
            // When not rendering, a rectangle of the text's size stands in for the label, so the
            // whole label can be picked; its name is the entry in the table.
            if (!r.Rendering()) {
                const double width = static_cast<double>(LabelPart(text, w.labelLength).size()) * charWidth;
                r.LoadName(static_cast<std::uint32_t>(index + 1));
                r.Begin(Primitive::Polygon);
                r.Vertex(at[0], at[1], at[2]);
                r.Vertex(at[0] + width, at[1], at[2]);
                r.Vertex(at[0] + width, at[1] + charHeight, at[2]);
                r.Vertex(at[0], at[1] + charHeight, at[2]);
                r.End();
            }
        } else {
            float anchor[3];
            TransformPoint(item->displayCoords.data(), anchor, w.rotation);
            at[0] = anchor[0] + item->size * view->itemScale;
            at[1] = anchor[1];
            at[2] = anchor[2];
        }
        float alpha = (1.0f - 0.1f * static_cast<float>(view->transparencyLevel));
        // Labels are as transparent as their items: at full strength outside the transparent
        // group, or inside the opaque zone when no group is chosen.
        if ((view->transparentGroupMode && item->group != view->transparentGroup) ||
            (!view->transparentGroupMode && view->opaqueZone && InOpaqueZone(*item)))
            alpha = 1.0f;
        Foreground(r, w, static_cast<float>(static_cast<int>(alpha * 255.0f)) / 255.0f);
        r.RasterPos(at[0], at[1], at[2]);
        DrawLabelText(r, text, w.labelLength);
    }
    r.PopAttrib();
    r.PopName();
}

}  // namespace trov::views
