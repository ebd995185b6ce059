#pragma once
// The scene base: the items read from one result file as one window shows them, their groups
// and names, the selection, the grand tour's rotation, and the behaviour all kinds share:
// picking and its notifications, the legend and colour key, result-file headers, finding and
// stepping items, and lending the window's view settings.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/core/nd_rotation.h"
#include "views/core/renderer.h"
#include "views/core/scene_node.h"
#include "views/core/view_settings.h"

namespace trov::views {

class TextScanner;
class TrackingRenderer;
struct CoordinateRecord;

inline constexpr std::size_t kMaxItems = 20000;
inline constexpr std::size_t kTitleChars = 127;

// The file beside a scene's file that names its items as the user gave them, where a label of
// the file (one word) stands for a name that is not: a line per item, its label, a tab, its
// name (blanks and all).
inline constexpr std::string_view kItemNamesFile = "names_shown.dat";

// What a window is told by its scenes. The kinds of notification its parent receives; the
// packed value is the one the original posted in lParam (low and high 16 bits).
enum class NotificationKind : std::int32_t {
    Picked = 1,         // item number, 0
    Unpicked = 2,       // item number, 0xFFFF
    LegendGroup = 3,    // 0, group
    Cut = 4,            // 0xFFFF, trunc(level x 10000)
    TreeEdited = 5,
    SilhouetteBar = 6,  // cluster position, bar
    Pie = 7,            // pie, group
    LinkCount = 8,      // 0, link count
    Scene = 9,          // scene number counted from 1 (the whole value)
};

inline std::uint32_t PackHalves(std::uint32_t low, std::uint32_t high) { return (low & 0xFFFFu) | (high << 16); }

class SceneHost {
public:
    virtual ~SceneHost() = default;
    // Posted to the window's parent, never waited for.
    virtual void Notify(NotificationKind kind, std::uint32_t value) = 0;
    // A picked item carries the link mark: the window shows its information (value = (id-1) << 16).
    virtual void ItemInfo(std::uint32_t) {}
    // A command the scene's own window carries out after the pick (a scroll arrow was hit).
    virtual void PostCommand(int) {}
};

// The record the group dialogs exchange with a scene.
struct ItemListRecord {
    std::int32_t position = 0;  // display position counted from 1
    std::int32_t group = 0;
    std::string label;          // at most 31 characters
};

class DepthPeeler;  // drawn by the kinds that use transparency

class COglScene {
public:
    COglScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);
    virtual ~COglScene();
    COglScene(const COglScene&) = delete;
    COglScene& operator=(const COglScene&) = delete;

    // Stores the scales and places light 0; the kinds draw after it.
    virtual void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays);
    // Base: *level = -1 (no groups); groups untouched.
    virtual void GetGroups(std::int32_t* groups, std::size_t length, float* level);
    virtual void SetDetail(int) {}
    virtual int ClearSelection();
    // values[number-1] = selected, flags[position] = 0, written only below `length`.
    virtual int GetSelections(std::int32_t* values, std::int32_t* flags, std::size_t length);
    // The inverse: exactly the items whose value is 1 or more are selected (values as
    // GetSelections writes them; flags unused here, may be null). Nothing is reported.
    virtual int SetSelections(const std::int32_t* values, const std::int32_t* flags, std::size_t length);
    virtual void SetGroups(const std::vector<ItemListRecord>& records);
    virtual std::vector<ItemListRecord> GetItemList();
    virtual int InitGL(SceneHost* host);
    // 0 found, 1 not found.
    virtual int FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip);
    virtual int LoadData();
    virtual int ToggleMode();
    virtual int CentreSelection();
    virtual int SetTourStep(int step);
    virtual int GetDefaultFocus();
    virtual int GetItemCount() { return itemCount; }
    // The labels the scene shows for its items, in order; empty for a scene that names none.
    virtual std::vector<std::string> ItemLabels() const { return {}; }
    // The names drawn for those items: each label's name from the file kItemNamesFile beside the
    // scene's file, else the label.
    std::vector<std::string> ItemNames() const;
    // What the last frame drew of each item's name, in the order of ItemLabels (none before the
    // first frame), and where, in the scene area's pixels from its top left.
    struct DrawnLabel {
        std::string text;
        bool drawn = false;  // false: left out of the frame (out of view, or over its neighbour)
        int x = 0, y = 0, width = 0, height = 0;
    };
    const std::vector<DrawnLabel>& DrawnLabels() const { return drawnLabels_; }
    // Where a click picks each item shown, as the next layout pass places them: (number, x, y)
    // in the scene area's pixels. A scene that does not place its items answers none.
    struct ItemPoint {
        std::int32_t number = 0;
        int x = 0, y = 0;
    };
    virtual void PlaceItemPoints(bool) {}
    virtual std::vector<ItemPoint> PlacedItemPoints() const { return {}; }
    virtual void SyncView() {}
    virtual int ReadData(TextScanner& in) = 0;
    // 1 when nothing was picked, else 0.
    virtual int Pick(std::uint32_t kind, std::uint32_t name, bool shift, bool ctrl, int x, int y);
    // 0 when a text was made.
    virtual int GetHoverText(std::uint32_t kind, std::uint32_t name);
    virtual double PixelToWorldX(double px);
    virtual double PixelToWorldY(double py);

    int SwapView(COglViewSettings* viewSettings, int keepMode, bool attach);
    int ProcessHits(int hitCount, const std::vector<std::uint32_t>& hits, bool shift, bool ctrl, int x, int y);
    int StepSelection(bool forward);
    int NextGroup(bool upward, std::uint32_t from);
    int GetSelectedGroup();
    void ReadLabels(TextScanner& in);
    // The item lines of a coordinates or spanning-tree file after its header lines: an optional
    // line of one number (to `fit`, left as it was when absent), then one record per item with
    // the first record's field count, up to the link table or 20000 items. Sets the dimension
    // count; 1 when the first record gives no coordinate.
    int ReadCoordinateRecords(TextScanner& in, float& fit, const std::function<void(const CoordinateRecord&)>& take);
    void AddGroupNames(std::string_view text);
    void EnsureGroupNames(int n);
    void BuildLegendList(bool asMaterial, const std::vector<std::int32_t>* groupList);
    void DrawLegend(Renderer& r, bool onRight);
    void DrawColourKey(Renderer& r, DepthPeeler* peeler);
    void DrawAxes(Renderer& r, bool grid, bool axes, int style);
    void DrawAxisLines(Renderer& r, int n, bool grid, bool axis, bool solid);
    // The unit square outline the window marks scenes with.
    void DrawFrame(Renderer& r);
    void ProjectToWindow(const TrackingRenderer& r, const float point[3]);
    int GetTourState(std::uint32_t& axesWord, int& speed, int& step, int& length);
    int SetTourAxes(std::uint32_t fixed, int speed);
    static int ShowMessage(const std::string& text, int kind);

    // Items: a new node owned by the scene.
    CSceneNode* NewNode();
    // The item with that id (1-based), null when none.
    CSceneNode* ItemById(std::uint32_t id) const;

    COglViewSettings* View() const { return view; }
    COglColourSettings* WindowState() const { return windowState; }

    // Fields, as the kinds use them.
    std::int32_t activeHandle = 0;
    float verticalOffset = 0.0f;
    COglViewSettings* view;
    COglViewSettings privateView;
    COglColourSettings* windowState;
    SceneHost* host = nullptr;
    std::vector<CSceneNode*> items;  // by id - 1; ends at the first null entry
    std::vector<CSceneNode*> order;  // display order
    CNDRotation rotation;
    int slices = 21;
    int mode = 0;
    int groupCount = 0;
    std::array<int, 6> plotAxes{0, 1, 2, 3, 4, 5};
    int itemCount = 0;
    int dimensionCount = 0;
    int currentItem = 0;
    int tourStep = 0;
    int tourLength = 0;
    std::uint32_t fixedAxes = 0;
    int tourSpeed = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    std::string title;
    std::vector<std::string> groupNames;
    std::filesystem::path fileName;
    std::array<std::string, 3> axisNames{"X", "Y", "Z"};
    std::string caption;
    std::string hoverText;
    // Depth of the name stack of the hit last taken by ProcessHits.
    std::uint32_t hitNameCount = 0;

protected:
    // The names drawn for the labels of items whose name is not their label.
    std::map<std::string, std::string> givenNames_;
    std::vector<DrawnLabel> drawnLabels_;
    // Legend as last built.
    bool legendAsMaterial_ = false;
    std::vector<std::int32_t> legendGroups_;
    bool legendCustom_ = false;

private:
    void Post(NotificationKind kind, std::uint32_t value);
    std::vector<std::unique_ptr<CSceneNode>> nodes_;
};

// Colour of group g as the current colour or material, alpha from the transparency level;
// true when the colour is a striped one.
bool SetGroupColour(Renderer& r, std::int32_t group, bool asMaterial, int transparencyLevel);
// The same, then the stripes on for a striped colour.
bool ApplyGroupColour(Renderer& r, std::int32_t group, bool asMaterial, int transparencyLevel, DepthPeeler* peeler);
void EnableStripes(Renderer& r, bool on);
// A label under the window's length limit at the current raster position.
void DrawLabelText(Renderer& r, std::string_view text, int limit);
// Writes the text and a line end to the debug output.
void DebugPrint(std::string_view text);

}  // namespace trov::views
