#pragma once
// The result windows' menus, toolbar buttons and accelerators as tables: the popup menus of the
// flat, three-dimensional and tiled layouts, the toolbar's drop-down menus, and the key tables.

#include <vector>

#include <QKeySequence>

namespace trov::views {

// Command identifiers the base and its tests name.
namespace Cmd {
constexpr int GlInfo = 104, Help = 105, LineWidth1 = 121, Redraw = 200;
constexpr int ResetView = 40003, CentreSelection = 40006, Clockwise = 40007, CountClockwise = 40008, Close = 40010;
constexpr int PanLeft = 40016, PanRight = 40017, PanUp = 40018, PanDown = 40019;
constexpr int Foreground = 40024, Background = 40025, Axes = 40026, Font = 40027;
constexpr int ZoomIn = 40033, ZoomOut = 40034, ToggleMode = 40035, DeselectAll = 40036, SelectedLabels = 40037;
constexpr int ShowGrid = 40038, ChangeColour = 40039, SpinPie = 40040, Toggle = 40041, CopyGraph = 40042;
constexpr int Print = 40048, Copy = 40049, ShowAxis = 40050, CopySelection = 40051;
constexpr int ArrowLeft = 40060, ArrowRight = 40061, ArrowUp = 40059, ArrowDown = 40058;
constexpr int ObjectsColour = 40077, AccelerateWheel = 40078, FindItem = 40085, ShowToolbar = 40086;
constexpr int ShowLine = 40087, ShowItemColour = 40088, AllLabels = 40092, ChangeLineWidth = 40100;
constexpr int NextCombination = 40101, Rendering = 40065, GrandTour = 40111, SwapMouse = 40115, CellTitles = 40119;
constexpr int Transparent = 40072, MaskGroup = 40073;
}  // namespace Cmd

struct MenuEntry {
    MenuEntry(int i = 0, const char* t = "", bool g = false, bool c = false, std::vector<MenuEntry> sub = {})
        : id(i), text(t), grey(g), check(c), children(std::move(sub)) {}
    int id = 0;             // 0: separator; -1: a submenu of `children`
    const char* text = "";
    bool grey = false;
    bool check = false;
    std::vector<MenuEntry> children;
};

// A menu resource: its submenus in order.
using MenuResource = std::vector<MenuEntry>;
const MenuResource& PopupMenu2D();     // 111
const MenuResource& PopupMenu3D();     // 1114
const MenuResource& PopupMenuTiled();  // 141
const MenuResource& DropDowns2D();     // 110
const MenuResource& DropDowns3D();     // 115

struct ToolbarButton {
    int image = -1;   // -1: separator
    int command = 0;
    bool hidden = false;
    bool dropDown = false;
    const char* tip = "";
};
const std::vector<ToolbarButton>& ToolbarButtons();

struct Accelerator {
    QKeySequence key;
    int command;
};
const std::vector<Accelerator>& Accelerators(bool tiled);  // 106 tiled, else 107

// The toolbar tip of a command ("Help" for 105), empty when none.
const char* ToolTipOf(int command);

}  // namespace trov::views
