/*
 * Supplies what the plots share: reading item records, keeping selection and group state on the
 * nodes, answering picks, and drawing the legend, colour key and axes. A selection buffer enters
 * through ProcessHits, which keeps the nearest named hit and passes its kind and name to Pick or,
 * in a hover pass, to GetHoverText; Pick changes the nodes and notifies the host. Two lists point
 * at the nodes: items is looked up by id, order by position. Settings are read through pointers,
 * and SwapView can turn the view pointer to a private copy. InitGL must supply the host before
 * notifications go anywhere.
 */
#include "views/core/ogl_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/prompter.h"
#include "views/core/helpers.h"
#include "views/core/peeler.h"
#include "views/core/pick_renderer.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

bool SameLabel(std::string_view a, std::string_view b, bool caseSensitive) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values, so each char passes through unsigned char
        // first.
        if (caseSensitive ? a[i] != b[i]
                          : std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

void DebugPrint(std::string_view text) {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    if (std::getenv("TROV_VIEWS_DEBUG")) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Sets only the colour and hands back whether the group is striped, leaving the caller to switch
// the pattern. Each transparency level takes a tenth off the opacity, so level 3 gives alpha 0.7.
bool SetGroupColour(Renderer& r, std::int32_t group, bool asMaterial, int transparencyLevel) {
    float rgb[3];
    const bool striped = GroupColour(group, rgb);
    const float colour[4] = {rgb[0], rgb[1], rgb[2], 1.0f - 0.1f * static_cast<float>(transparencyLevel)};
    if (asMaterial) r.Material(colour);
    else r.Colour(colour[0], colour[1], colour[2], colour[3]);
    return striped;
}

void EnableStripes(Renderer& r, bool on) {
    if (on) r.Enable(Cap::Texture1D);
    else r.Disable(Cap::Texture1D);
}

bool ApplyGroupColour(Renderer& r, std::int32_t group, bool asMaterial, int transparencyLevel, DepthPeeler* peeler) {
    const bool striped = SetGroupColour(r, group, asMaterial, transparencyLevel);
    // With a peeler the pattern is handed to it and the fixed one-dimensional texture state is
    // left alone.
    if (peeler) peeler->SetPattern(striped);
    else EnableStripes(r, striped);
    return striped;
}

void DrawLabelText(Renderer& r, std::string_view text, int limit) { r.Text(LabelPart(text, limit)); }

COglScene::COglScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : view(viewSettings), windowState(state), fileName(std::move(file)) {
    // Default names A to O, 15 in all, matching the group count ReadLabels falls back to.
    for (char c = 'A'; c <= 'O'; ++c) groupNames.emplace_back(1, c);
}

COglScene::~COglScene() = default;

// nodes_ owns the node, and the pointer stays valid while the vector grows because each node has
// its own allocation. Entering it in items or order is left to the caller.
CSceneNode* COglScene::NewNode() {
    nodes_.push_back(std::make_unique<CSceneNode>());
    return nodes_.back().get();
}

CSceneNode* COglScene::ItemById(std::uint32_t id) const {
    // Ids count from 1 and equal the index in items plus 1; the slot itself may hold null.
    if (id < 1 || id > items.size()) return nullptr;
    return items[id - 1];
}

void COglScene::Post(NotificationKind kind, std::uint32_t value) {
    if (host) host->Notify(kind, value);
}

void COglScene::Draw(Renderer& r, int, int, float sx, float sy, DepthPeeler*, int) {
    // Kept for later calls: the legend, the colour key and the marker pick all work with the scale
    // of the last draw.
    scaleX = sx;
    scaleY = sy;
    const std::uint32_t light = view->lightPosition;
    // The high half is the horizontal setting and the low half the vertical one, with 5 as the
    // middle: 7 and 3 give x = 8 and y = 8. The last component of 0 makes it a direction, not a
    // point, in OpenGL terms.
    const float h = static_cast<float>(light >> 16), v = static_cast<float>(light & 0xFFFFu);
    const float position[4] = {(h - 5.0f) * 4.0f, (5.0f - v) * 4.0f, 30.0f, 0.0f};
    r.LightPosition(position);
}

// The base scene has no cut to report: it leaves the group array untouched and gives level -1.
void COglScene::GetGroups(std::int32_t*, std::size_t, float* level) {
    if (level) *level = -1.0f;
}

int COglScene::ClearSelection() {
    for (CSceneNode* n : order) n->selected = 0;
    return static_cast<int>(order.size());
}

// The two arrays are indexed differently: values by the item's own number, flags by its position
// in order. Entries beyond length are skipped, yet the result is the full item count, not the
// number written.
int COglScene::GetSelections(std::int32_t* values, std::int32_t* flags, std::size_t length) {
    std::size_t i = 0;
    for (CSceneNode* n : order) {
        // A number of 0 wraps to a huge slot here; the test of number below keeps it from being
        // used.
        const std::size_t slot = static_cast<std::size_t>(n->number - 1);
        if (values && n->number >= 1 && slot < length) values[slot] = n->selected;
        if (flags && i < length) flags[i] = 0;
        ++i;
    }
    return static_cast<int>(order.size());
}

// Each item is written, so one whose slot is out of reach is deselected, and a null array clears
// the whole selection. Values of 1 and above count as selected.
int COglScene::SetSelections(const std::int32_t* values, const std::int32_t*, std::size_t length) {
    for (CSceneNode* n : order) {
        const std::size_t slot = static_cast<std::size_t>(n->number - 1);
        n->selected = values && n->number >= 1 && slot < length && values[slot] >= 1 ? 1 : 0;
    }
    return static_cast<int>(order.size());
}

// Positions count from 1, as GetItemList gives them, so its output can be passed back after
// editing. Records with a position out of range are skipped without stopping the rest, and a
// custom legend list is dropped at the end.
void COglScene::SetGroups(const std::vector<ItemListRecord>& records) {
    for (const ItemListRecord& rec : records) {
        if (rec.position < 1 || rec.position > static_cast<std::int32_t>(kMaxItems)) continue;
        const std::size_t p = static_cast<std::size_t>(rec.position - 1);
        if (p >= order.size() || !order[p]) continue;
        order[p]->group = rec.group;
    }
    BuildLegendList(false, nullptr);
}

std::vector<ItemListRecord> COglScene::GetItemList() {
    std::vector<ItemListRecord> list;
    for (std::size_t i = 0; i < order.size(); ++i)
        list.push_back({static_cast<std::int32_t>(i + 1), order[i]->group, order[i]->label.substr(0, kLabelChars)});
    return list;
}

int COglScene::InitGL(SceneHost* h) {
    host = h;
    return 0;
}

// Without a label, seq is taken as the position, counted from 1. With one, skip is the number of
// earlier matches to pass over, so skip 1 finds the second item of that name. A result of 1 means
// nothing was found.
int COglScene::FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) {
    int position = 0;
    if (label) {
        int matches = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (!SameLabel(order[i]->label, label, caseSensitive)) continue;
            if (matches++ == skip) {
                position = static_cast<int>(i + 1);
                break;
            }
        }
    } else {
        position = seq;
    }
    if (position <= 0 || position > static_cast<int>(kMaxItems) || static_cast<std::size_t>(position) > order.size())
        return 1;
    CSceneNode* item = order[static_cast<std::size_t>(position - 1)];
    if (select) {
        // Pick refuses this kind while labels are being dragged; the method then returns before
        // currentItem or outLabel change.
        if (const int r = Pick(30, static_cast<std::uint32_t>(item->id), false, false, 0, 0); r != 0) return r;
    }
    currentItem = position;
    outLabel = item->label.substr(0, 127);
    return 0;
}

// The data file is opened before the old name tables are cleared, so a failed open leaves them as
// they were. The names file beside it is optional; each line holds a label, a tab and the name to
// show, and a repeated label keeps its last name.
int COglScene::LoadData() {
    auto in = TextScanner::FromFile(fileName);
    if (!in) return 1;
    givenNames_.clear();
    drawnLabels_.clear();
    if (auto names = TextScanner::FromFile(fileName.parent_path() / kItemNamesFile)) {
        while (!names->AtEnd()) {
            const std::string line = names->ReadLine();
            const std::size_t tab = line.find('\t');
            // A line without a tab, or with nothing before it, is ignored.
            if (tab != std::string::npos && tab > 0) givenNames_[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return ReadData(*in);
}

std::vector<std::string> COglScene::ItemNames() const {
    std::vector<std::string> names = ItemLabels();
    for (std::string& name : names)
        if (const auto at = givenNames_.find(name); at != givenNames_.end()) name = at->second;
    return names;
}

int COglScene::ToggleMode() {
    mode = 0;
    return 0;
}

// Pans the view by the negated mean of the selected display positions: x values 0.2 and 0.4 give
// -0.3 times the reference aspect. With nothing selected the pan stays, and the result is 1 either
// way.
int COglScene::CentreSelection() {
    double sx = 0.0, sy = 0.0;
    int n = 0;
    for (CSceneNode* item : order) {
        if (!item->selected) continue;
        sx += item->displayCoords[0];
        sy += item->displayCoords[1];
        ++n;
    }
    if (n == 0) return 1;
    view->panX = static_cast<float>(-(sx / n) * windowState->referenceAspect);
    view->panY = static_cast<float>(-(sy / n));
    return 1;
}

// Display positions are computed afresh from dataCoords, so steps may come in any order without
// adding up. The step number is stored even when the rotation then fails.
int COglScene::SetTourStep(int step) {
    tourStep = step;
    if (!rotation.Step(static_cast<std::uint32_t>(step), fixedAxes)) return 0;
    for (CSceneNode* item : items) {
        // The first null entry ends the walk, so items has to be filled from the front without
        // gaps.
        if (!item) break;
        if (!rotation.Apply(item->displayCoords.data(), item->dataCoords.data(), dimensionCount, nullptr)) return 0;
    }
    return 1;
}

int COglScene::GetDefaultFocus() { return view->pieColumns / 2 + 1; }

// Tests run in a fixed order: empty background, legend, label dragging, handles, then items.
// Legend clicks therefore work while labels are dragged, and item selection does not. A result of
// 1 means the pick was not taken.
int COglScene::Pick(std::uint32_t kind, std::uint32_t name, bool shift, bool ctrl, int, int y) {
    if (name == 0 && kind != 1) return 1;
    if (name == 0) {
        // Turns the click height into a distance from the plot's middle: with a client height of
        // 600 and scaleY 1, p is 300, so a click at y = 200 lies 100 pixels above it. Pan, offset
        // and level are then taken out.
        const int p = static_cast<int>((2.0f - scaleY) * 0.5f * static_cast<float>(windowState->clientHeight));
        windowState->markerPick =
            static_cast<float>(PixelToWorldY(p - y)) - view->panY + verticalOffset - view->level;
        return 0;
    }
    if (kind == 0) {
        // Names above groupCount are the legend's text rows: with 5 groups, name 7 is the text of
        // group 2. A click on the text only notifies the host, while a click on the box also
        // selects the group's items.
        if (name > static_cast<std::uint32_t>(groupCount)) {
            name -= static_cast<std::uint32_t>(groupCount);
        } else {
            for (CSceneNode* item : order) item->selected = item->group == static_cast<std::int32_t>(name) ? 1 : 0;
        }
        Post(NotificationKind::LegendGroup, PackHalves(0, name));
        return 0;
    }
    if (view->dragLabelMode) {
        if (kind != 35) return 1;
        activeHandle = static_cast<std::int32_t>(name);
        return 0;
    }
    // Names above kMaxItems belong to handles, so item ids must stay at or below it.
    if (name > kMaxItems) {
        activeHandle = static_cast<std::int32_t>(name - kMaxItems);
        return 0;
    }
    int p = -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->id == static_cast<std::int32_t>(name)) {
            p = static_cast<int>(i);
            break;
        }
    if (p < 0) return 0;
    CSceneNode* item = order[static_cast<std::size_t>(p)];
    if (shift) {
        // The anchor is the first selected item in order, not the last one clicked. With position
        // 3 selected, a shift click on 7 selects 3 to 7, and a further one on 5 narrows that to 3
        // to 5.
        int a = -1;
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i]->selected) {
                a = static_cast<int>(i);
                break;
            }
        // Without an anchor, or when the click falls on it, the item is added and the rest of the
        // selection stays.
        if (a < 0 || a == p) {
            item->selected = 1;
        } else {
            const int lo = std::min(a, p), hi = std::max(a, p);
            for (int i = 0; i < static_cast<int>(order.size()); ++i) order[static_cast<std::size_t>(i)]->selected = (i >= lo && i <= hi) ? 1 : 0;
        }
    } else if (ctrl) {
        // Toggles this item alone; the others keep their state.
        item->selected = item->selected ? 0 : 1;
        if (!item->selected) Post(NotificationKind::Unpicked, PackHalves(static_cast<std::uint32_t>(item->number), 0xFFFF));
    } else {
        for (CSceneNode* n : order) n->selected = n->id == static_cast<std::int32_t>(name) ? 1 : 0;
    }
    // Each mode that is on takes over the group of the clicked item, whichever way its selection
    // went.
    if (view->groupHideMode) view->maskedGroup = item->group;
    if (view->popupGroupMode) view->popupGroup = item->group;
    if (view->transparentGroupMode) view->transparentGroup = item->group;
    Post(NotificationKind::Picked, PackHalves(static_cast<std::uint32_t>(item->number), 0));
    const CSceneNode* byId = ItemById(name);
    // ItemInfo receives the id counted from 0, whereas the notification above carries the item's
    // number.
    if (item->selected && byId && byId->marked && host) host->ItemInfo(PackHalves(0, name - 1));
    return 0;
}

// A result of 1 means there is nothing to show, and hoverText is then empty. The text rows of the
// legend are mapped back to their groups by the same subtraction as in Pick.
int COglScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0 && name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
    if (kind == 0 && name != 0) {
        const std::string group = name - 1 < groupNames.size() ? groupNames[name - 1] : std::string();
        hoverText = " Pattern " + group + " ";
        return 0;
    }
    if (kind != 0 && name >= 1 && name <= kMaxItems) {
        const CSceneNode* item = ItemById(name);
        if (!item) return 1;
        hoverText = " " + item->label + " ";
        return 0;
    }
    return 1;
}

// Converts a distance in pixels, not a position, so callers subtract their reference point first.
// Dividing by zoom makes the same distance cover less of the plot when zoomed in.
double COglScene::PixelToWorldX(double px) {
    // A viewport of width 0 would otherwise divide by zero.
    const double w = std::max(1, windowState->viewport[2]);
    return px / w * windowState->halfWidth * windowState->projectionScale / view->zoom / windowState->pixelScale;
}

double COglScene::PixelToWorldY(double py) {
    const double h = std::max(1, windowState->viewport[3]);
    return py / h * windowState->halfHeight * windowState->projectionScale / view->zoom / windowState->pixelScale;
}

// Detaching gives the scene its own copy of the settings, and attaching writes that copy back. A
// nonzero keepMode leaves the mode alone and is returned unchanged. After attaching only the
// pointer is kept, so viewSettings must outlive its use here.
int COglScene::SwapView(COglViewSettings* viewSettings, int keepMode, bool attach) {
    int result = keepMode;
    if (!attach) {
        privateView = *viewSettings;
        // view is redirected before ToggleMode, so whatever that changes lands in the private copy
        // and not in the caller's settings.
        view = &privateView;
        if (keepMode == 0) result = ToggleMode();
        privateView.StorePreset(1);
        privateView.LoadPreset(0);
    } else {
        privateView.LoadPreset(1);
        // Runs before the copy back, so that its changes to the settings reach the caller too.
        if (keepMode == 0) result = ToggleMode();
        *viewSettings = privateView;
        view = viewSettings;
    }
    return result;
}

// Each record is a name count, a nearest and a farthest depth, then the names, outermost first, as
// OpenGL selection writes them. A record with two names takes 5 entries, so the next one starts 5
// further on. The first name is the kind, the second the item or group.
int COglScene::ProcessHits(int hitCount, const std::vector<std::uint32_t>& hits, bool shift, bool ctrl, int x, int y) {
    std::uint32_t kind = 0, name = 0;
    bool found = false;
    std::uint32_t best = 0;
    std::size_t at = 0;
    hitNameCount = 0;
    for (int h = 0; h < hitCount && at + 3 <= hits.size(); ++h) {
        const std::uint32_t count = hits[at];
        const std::uint32_t minDepth = hits[at + 1];
        // A record cut off by the end of the buffer ends the walk; its names must not be read.
        if (at + 3 + count > hits.size()) break;
        // Records with fewer than two names carry no kind and name pair and are passed over. Of
        // equal depths the first stays.
        if (count >= 2 && (!found || minDepth < best)) {
            found = true;
            best = minDepth;
            kind = hits[at + 3];
            name = hits[at + 4];
            hitNameCount = count;
        }
        at += 3 + count;
    }
    // Without a usable hit both kind and name are still 0, which either method answers with 1.
    if (view->hoverPass) return GetHoverText(kind, name);
    return Pick(kind, name, shift, ctrl, x, y);
}

// Works only when exactly one item is selected; none, several, or a step past either end gives 0
// and changes nothing.
int COglScene::StepSelection(bool forward) {
    int p = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!order[i]->selected) continue;
        if (p >= 0) return 0;
        p = static_cast<int>(i);
    }
    if (p < 0) return 0;
    p += forward ? 1 : -1;
    if (p < 0 || p >= static_cast<int>(order.size()) || p >= static_cast<int>(kMaxItems)) return 0;
    Pick(10, static_cast<std::uint32_t>(order[static_cast<std::size_t>(p)]->id), false, false, 0, 0);
    currentItem = p + 1;
    return 1;
}

// Finds the nearest group number in use beyond from: with groups 1, 3 and 7 and from 3, upward
// gives 7 and downward gives 1. The result is -1 when there is none on that side.
int COglScene::NextGroup(bool upward, std::uint32_t from) {
    bool found = false;
    std::uint32_t best = 0;
    for (CSceneNode* item : items) {
        if (!item) break;
        const std::uint32_t g = static_cast<std::uint32_t>(item->group);
        if (upward ? g > from && (!found || g < best) : g < from && (!found || g > best)) {
            best = g;
            found = true;
        }
    }
    return found ? static_cast<int>(best) : -1;
}

int COglScene::GetSelectedGroup() {
    for (CSceneNode* item : order)
        if (item->selected) return item->group;
    return 0;
}

int COglScene::ReadCoordinateRecords(TextScanner& in, float& fit, const std::function<void(const CoordinateRecord&)>& take) {
    if (!in.AtEnd()) {
        const std::size_t mark = in.Position();
        const std::string line = in.ReadLine(511);
        float value = 0.0f;
        std::int32_t unused = 0;
        // Exactly one converted number marks a line holding the fit value. Otherwise the line is
        // taken as data and the reader goes back to its start.
        if (ScanText(line, "%f %d", &value, &unused) == 1) fit = value;
        else in.Seek(mark);
    }
    {
        const std::size_t mark = in.Position();
        // Only looks ahead to count the fields: four belong to the record itself and the rest are
        // coordinates, so 7 fields mean 3 dimensions. The reader then returns so that the loop
        // delivers this record as well.
        const CoordinateRecord first = ScanCoordinateRecord(in.ReadLine(511));
        in.Seek(mark);
        if (first.fields < 5) return 1;
        dimensionCount = first.fields - 4;
    }
    std::size_t read = 0;
    while (!in.AtEnd()) {
        if (read >= kMaxItems) {
            ShowMessage("Too many patterns, extras are ignored", 1102);
            break;
        }
        const CoordinateRecord r = ScanCoordinateRecord(in.ReadLine(511));
        // The line that ends the records has been consumed by now, so the caller goes on reading
        // after it.
        if (r.fields != dimensionCount + 4 || r.label.rfind("LINK_TABLE", 0) == 0) break;
        take(r);
        ++read;
    }
    return 0;
}

// Takes KEYTABLE and TITLE lines in any order and puts back the first other line for the next
// reader. Several KEYTABLE lines add up, since names are appended at groupCount. A title is
// consumed even when the window is not tiled and so does not keep it.
void COglScene::ReadLabels(TextScanner& in) {
    while (!in.AtEnd()) {
        const std::size_t mark = in.Position();
        const std::string line = in.ReadLine(511);
        if (line.rfind("KEYTABLE ", 0) == 0) {
            AddGroupNames(std::string_view(line).substr(9));
        } else if (line.rfind("TITLE ", 0) == 0) {
            if (windowState->tiled) title = line.substr(6, kTitleChars);
        } else {
            in.Seek(mark);
            break;
        }
    }
    // A file without a key table gets 15 groups under the default letters; longer tables are
    // counted up to 30.
    if (groupCount == 0) groupCount = 15;
    if (groupCount > 30) groupCount = 30;
}

// Splits at white space and replaces default letters before the list grows: "red blue" on a fresh
// scene sets the first two names, leaves C to O in place and makes groupCount 2.
void COglScene::AddGroupNames(std::string_view text) {
    while (static_cast<std::size_t>(groupCount) < kMaxItems && !text.empty()) {
        std::size_t s = 0;
        while (s < text.size() && std::isspace(static_cast<unsigned char>(text[s]))) ++s;
        std::size_t e = s;
        while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
        if (e == s) break;
        const std::string name(text.substr(s, std::min<std::size_t>(e - s, kLabelChars)));
        if (static_cast<std::size_t>(groupCount) < groupNames.size()) groupNames[static_cast<std::size_t>(groupCount)] = name;
        else groupNames.push_back(name);
        ++groupCount;
        text.remove_prefix(e);
    }
}

// Fills in names from groupCount up to n without raising groupCount, so names read from the file
// are kept. After Z a number follows the letter: index 27 becomes B1.
void COglScene::EnsureGroupNames(int n) {
    if (n > static_cast<int>(kMaxItems)) n = static_cast<int>(kMaxItems);
    for (int g = groupCount; g < n; ++g) {
        std::string name(1, static_cast<char>('A' + g % 26));
        if (g >= 26) name += std::to_string(g / 26);
        if (static_cast<std::size_t>(g) < groupNames.size()) groupNames[static_cast<std::size_t>(g)] = name;
        else {
            while (groupNames.size() < static_cast<std::size_t>(g)) groupNames.emplace_back();
            groupNames.push_back(name);
        }
    }
}

// Copies the list, so the caller's vector may go away. Without one the rows show groups 1, 2, ...
// and an earlier list is ignored.
void COglScene::BuildLegendList(bool asMaterial, const std::vector<std::int32_t>* groupList) {
    legendAsMaterial_ = asMaterial;
    legendCustom_ = groupList != nullptr;
    if (groupList) legendGroups_ = *groupList;
}

void COglScene::DrawFrame(Renderer& r) {
    r.Begin(Primitive::LineLoop);
    r.Vertex(-0.5, -0.5);
    r.Vertex(0.5, -0.5);
    r.Vertex(0.5, 0.5);
    r.Vertex(-0.5, 0.5);
    r.End();
}

void COglScene::DrawLegend(Renderer& r, bool onRight) {
    const COglColourSettings& w = *windowState;
    const int n = std::max(groupCount, 1);
    const int c = w.labelLength == 0 ? 32 : std::abs(w.labelLength);
    // A row is never taller than one fifteenth, so short legends keep the row size of a full one.
    const double s = 1.0 / (groupCount < 15 ? 15 : n);
    // One character's width in hundredths of the client width: 8 pixels of 800 give 1, so a
    // right-hand legend of 32 characters starts at 49 - 32 = 17.
    const double tx = (w.textMetrics.averageCharWidth + w.textMetrics.overhang) / (std::max(1, w.clientWidth) * 0.01);
    const double hh = std::max(1, w.clientHeight) * 0.5 * scaleY;
    const double ch = w.textMetrics.height / hh;
    const double co = w.textMetrics.descent / hh;
    r.PushMatrix();
    r.Scale(w.projectionScale * 0.01 * w.halfWidth, w.projectionScale * 0.5 * w.halfHeight, 1.0);
    r.Translate(onRight ? 49.0 - c * tx : -49.0, -0.5, 0.0);
    // Centres a short legend: 5 groups move up by 10 rows / 2, a third of the full height.
    if (groupCount < 15) r.Translate(0.0, (15 - groupCount) * s / 2.0, 0.0);

    // The coloured boxes: rows from the top, group g under pick name g.
    r.PushAttrib(AttribBits::Enable);
    r.Normal(0.0, 0.0, 1.0);
    // Two name levels are needed: the outer 0 is the legend's kind, and the inner one is replaced
    // by LoadName for each row. ProcessHits disregards hits with fewer.
    r.PushName(0);
    r.PushName(0);
    const double rowHeight = 1.0 / std::max(groupCount, 15);
    for (int i = 0; i < groupCount; ++i) {
        // Rows beyond the end of a custom list fall back to their own number.
        const std::int32_t g = legendCustom_ && static_cast<std::size_t>(i) < legendGroups_.size() ? legendGroups_[static_cast<std::size_t>(i)] : i + 1;
        ApplyGroupColour(r, g, legendAsMaterial_, view->transparencyLevel, nullptr);
        r.LoadName(static_cast<std::uint32_t>(g));
        const int k = groupCount - i;
        r.Rect(-0.5, (k - 1) * rowHeight, 0.5, k * rowHeight);
    }
    EnableStripes(r, false);
    r.PopAttrib();

    r.PushAttrib(AttribBits::Enable);
    r.Disable(Cap::Lighting);
    if (r.Rendering()) {
        // Lines in the background colour separate the boxes.
        r.Colour(w.background.r / 255.0f, w.background.g / 255.0f, w.background.b / 255.0f);
        r.Begin(Primitive::Lines);
        for (int i = 0; i < groupCount; ++i) {
            r.Vertex(-0.5, i * s);
            r.Vertex(0.5, i * s);
        }
        r.End();
    }
    // Centres the text in its row; the descent is added because text is placed by its baseline.
    r.Translate(0.5, (s - ch) * 0.5 + co, 0.0);
    if (r.Rendering()) {
        r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f, w.foreground.a / 255.0f);
        for (int i = 0; i < groupCount; ++i) {
            const double y = (groupCount - 1 - i) * s;
            r.RasterPos(tx * 0.5, y);
            DrawLabelText(r, i < static_cast<int>(groupNames.size()) ? groupNames[static_cast<std::size_t>(i)] : "", w.labelLength);
        }
    } else {
        // The names count only in a selection pass (they leave no pixels).
        for (int i = 0; i < groupCount; ++i) {
            const double y = (groupCount - 1 - i) * s;
            const std::string name = i < static_cast<int>(groupNames.size()) ? groupNames[static_cast<std::size_t>(i)] : "";
            const double length = static_cast<double>(LabelPart(name, w.labelLength).size());
            // Numbers the texts after the groups, which is what Pick and GetHoverText undo by
            // subtracting groupCount.
            r.LoadName(static_cast<std::uint32_t>(groupCount + 1 + i));
            r.Rect(tx * 0.5, y, (length + 0.5) * tx, y + ch);
        }
    }
    r.PopAttrib();
    r.PopName();
    r.PopName();
    r.PopMatrix();
}

// Shows up to two squares in the top left corner: a large one for the masked group and a small one
// over it for the popup group. It draws nothing in a selection pass, so the key cannot be picked.
void COglScene::DrawColourKey(Renderer& r, DepthPeeler* peeler) {
    const COglColourSettings& w = *windowState;
    if (!r.Rendering()) return;
    r.PushMatrix();
    r.Scale(w.projectionScale * w.halfWidth / (std::max(1, w.clientWidth) * scaleX),
            w.projectionScale * w.halfHeight / (std::max(1, w.clientHeight) * scaleY), 1.0);
    // Pixel units from the centre: the square's centre 11 pixels from the left, 15 from the top.
    const double cx = -0.5 * w.clientWidth * scaleX + 11.0;
    const double cy = 0.5 * w.clientHeight * scaleY - 15.0;
    auto square = [&](double half) { r.Rect(cx - half, cy - half, cx + half, cy + half); };
    auto outline = [&](double half) {
        r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f);
        r.Begin(Primitive::LineLoop);
        r.Vertex(cx - half, cy - half);
        r.Vertex(cx + half, cy - half);
        r.Vertex(cx + half, cy + half);
        r.Vertex(cx - half, cy + half);
        r.End();
    };
    r.PushAttrib(AttribBits::Enable | AttribBits::Line);
    r.Disable(Cap::Lighting);
    if (view->groupHideMode != 0 && view->maskedGroup != 0) {
        // Equals the right edge of the large square, 11 + 10 pixels from the left. It is written
        // only when that square is drawn.
        view->statusOffset = 21;
        const bool striped = SetGroupColour(r, view->maskedGroup, false, view->transparencyLevel);
        // Stripes are left out when colourBy is 1, and with a peeler they go through its pattern
        // and not the texture.
        EnableStripes(r, striped && view->colourBy != 1 && !peeler);
        if (peeler) peeler->SetPattern(striped && view->colourBy != 1);
        square(10.0);
        EnableStripes(r, false);
        if (view->groupHideMode > 0) {
            // Inverting the pixels beneath keeps the cross visible on whatever colour the group
            // has. A negative groupHideMode shows the square without it.
            r.Enable(Cap::LogicOp);
            r.LogicOpInvert();
            r.LineWidth(w.lineWidth + 2.0f);
            r.Begin(Primitive::Lines);
            r.Vertex(cx - 10, cy - 10);
            r.Vertex(cx + 10, cy + 10);
            r.Vertex(cx - 10, cy + 10);
            r.Vertex(cx + 10, cy - 10);
            r.End();
            r.Disable(Cap::LogicOp);
            r.LineWidth(w.lineWidth);
        }
        outline(10.0);
    }
    if (view->popupGroupMode && view->popupGroup != 0) {
        const bool striped = SetGroupColour(r, view->popupGroup, false, view->transparencyLevel);
        EnableStripes(r, striped && view->colourBy != 1 && !peeler);
        if (peeler) peeler->SetPattern(striped && view->colourBy != 1);
        square(5.0);
        EnableStripes(r, false);
        outline(5.0);
    }
    // PopAttrib does not cover the peeler's pattern, so it is reset by hand.
    if (peeler) peeler->SetPattern(false);
    r.PopAttrib();
    r.PopMatrix();
}

// Draws lines along z only; DrawAxes turns the matrix to get the other two directions. Line
// stippling is off on return, whatever it was before.
void COglScene::DrawAxisLines(Renderer& r, int n, bool grid, bool axis, bool solid) {
    r.Enable(Cap::LineStipple);
    if (axis) {
        r.LineStipple(1, solid ? 0xFFFF : 0x1111);
        r.Begin(Primitive::Lines);
        r.Vertex(0, 0, -0.5);
        r.Vertex(0, 0, 0.5);
        r.End();
    }
    if (grid && n > 0) {
        r.LineStipple(1, 0x1111);
        r.Begin(Primitive::Lines);
        // Covers one quadrant and mirrors it: n = 3 gives 0 and 1/3, so the lines stand at -1/3, 0
        // and 1/3 both ways.
        for (int i = 0; 2 * i < n; ++i)
            for (int j = 0; 2 * j < n; ++j) {
                const double x = static_cast<double>(i) / n, y = static_cast<double>(j) / n;
                for (auto [sx, sy] : {std::pair{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
                    r.Vertex(sx * x, sy * y, -0.5);
                    r.Vertex(sx * x, sy * y, 0.5);
                }
            }
        r.End();
    }
    r.Disable(Cap::LineStipple);
}

void COglScene::DrawAxes(Renderer& r, bool grid, bool axes, int style) {
    const bool textual = r.Rendering();
    auto name = [&](int i) { return style < 2 ? std::string(i == 0 ? " X " : i == 1 ? " Y " : " Z ") : axisNames[static_cast<std::size_t>(i)].substr(0, 3); };
    // Style 0 leaves out the z direction and its label and draws the remaining axes dotted. Styles
    // from 2 up take the first three characters of axisNames in place of X, Y and Z.
    if (style != 0) {
        DrawAxisLines(r, 3, grid, axes, style != 0);
        if (axes && textual) {
            r.RasterPos(0, 0, 0.5);
            r.Text(name(2));
        }
    }
    r.PushMatrix();
    // A quarter turn about x lays the z lines along y; the one about y below lays them along x.
    r.Rotate(90.0, 1, 0, 0);
    DrawAxisLines(r, 3, grid, axes, style != 0);
    r.PopMatrix();
    r.PushMatrix();
    r.Rotate(90.0, 0, 1, 0);
    DrawAxisLines(r, 3, grid, axes, style != 0);
    r.PopMatrix();
    if (axes && textual) {
        r.RasterPos(0, 0, 0);
        r.Text(" O");
        r.RasterPos(0.5, 0, 0);
        r.Text(name(0));
        r.RasterPos(0, 0.5, 0);
        r.Text(name(1));
    }
}

// Sets the tip anchor to where a scene point appears, held inside the viewport. tipClamped is 0
// when the point was inside and otherwise counts the directions in which it had to be moved.
void COglScene::ProjectToWindow(const TrackingRenderer& r, const float point[3]) {
    const auto win = r.Project(point[0], point[1], point[2]);
    const auto& vp = r.CurrentViewport();
    double x = win[0] - vp[0], y = win[1] - vp[1];
    int clamps = 0;
    if (x < 0) { x = 0; ++clamps; }
    if (x > vp[2]) { x = vp[2]; ++clamps; }
    if (y < 0) { y = 0; ++clamps; }
    if (y > vp[3]) { y = vp[3]; ++clamps; }
    // Projected y counts upwards from the bottom and the anchor downwards from the top, hence the
    // subtraction.
    windowState->tipAnchor = {static_cast<std::int32_t>(x + vp[0]),
                              static_cast<std::int32_t>(windowState->clientHeight + windowState->sceneTop - (y + vp[1]))};
    windowState->tipClamped = clamps;
}

int COglScene::GetTourState(std::uint32_t& axesWord, int& speed, int& step, int& length) {
    // The low 16 bits hold the mask of fixed dimensions and the high 16 the dimension count: 4
    // dimensions with bits 0 and 2 fixed give 0x00040005.
    axesWord = (fixedAxes & 0xFFFFu) | (static_cast<std::uint32_t>(dimensionCount) << 16);
    speed = tourSpeed;
    step = tourStep;
    length = tourLength;
    return 1;
}

// Only stores the settings; display positions follow the new mask at the next SetTourStep.
int COglScene::SetTourAxes(std::uint32_t fixed, int speed) {
    fixedAxes = fixed;
    tourSpeed = speed;
    return 1;
}

// Kind 1101 is shown as an error, 1102 as a warning and the rest as information. The text also
// goes to the debug output, and the result is 1 whatever the user does.
int COglScene::ShowMessage(const std::string& text, int kind) {
    DebugPrint(text);
    int style = MsgStyle::OKOnly;
    std::string caption;
    if (kind == 1101) {
        caption = "Error";
        style |= MsgStyle::Critical;
    } else if (kind == 1102) {
        caption = "Warning";
        style |= MsgStyle::Exclamation;
    } else {
        caption = "Infomation";
        style |= MsgStyle::Information;
    }
    MsgBox(text, style, caption);
    return 1;
}

}  // namespace trov::views
