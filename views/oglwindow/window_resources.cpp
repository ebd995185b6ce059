/*
 * Holds the menus, toolbar buttons and keys of the result windows as constant data, tied together
 * by command number: a menu row, a button and a key with the same number ask for the same command.
 * Each table is a function-local static, built at the first call and then handed out by reference,
 * so callers share one copy. Windows turn the menu entries into Qt menus and reach some of them by
 * position, so the order of submenus matters as much as their content.
 */
#include "views/oglwindow/window_resources.h"

namespace trov::views {

namespace {
MenuEntry Sep() { return MenuEntry{}; }
// The -1 sets a submenu apart from a separator's 0 and from the commands, whose numbers are
// positive.
MenuEntry Sub(const char* text, std::vector<MenuEntry> children) { return MenuEntry{-1, text, false, false, std::move(children)}; }
}  // namespace

// The whole popup is one submenu, so a window builds it from element 0. A row reads number, text,
// greyed, checked: Show Axis with true, true starts greyed and ticked, Show All Labels with false,
// true starts usable and ticked. Text after a tab is only displayed by Qt; the keys themselves are
// listed in Accelerators.
const MenuResource& PopupMenu2D() {
    static const MenuResource r = {Sub("&Popup_menu", {
        {40003, "&Reset View"}, {40033, "Zoom &In"}, {40034, "Zoom &Out"}, Sep(),
        {40006, "&Centre Selection"}, {40036, "&Deselect All"}, {40085, "&Find Item...\tCtrl-F"},
        {40077, "&Objects Colour..."}, {40111, "&Grand Tour...\tCtrl-G"}, Sep(),
        {40035, "&Toggle Mode", true}, {40038, "Show &Grid", true}, {40050, "Show &Axis", true, true},
        {40092, "Show All &Labels", false, true}, {40037, "Show &Selected Labels"}, {40087, "Show &Line"},
        {40088, "Show &Item Color"}, {40086, "&Show Toolbar"}, {40072, "&Transparent", true}, {40073, "&Mask Group"},
        {40078, "&Accelerate Wheel\tAlt-A", false, true}, Sep(),
        {40048, "&Print..."}, {40049, "&Copy\tCtrl-C"}, {40051, "Copy &Selection..."}, Sep(),
        {40054, "Save Modified &Trees...", true}, {40057, "Undo Move\tCtrl-Z", true}})};
    return r;
}

// Unlike the flat popup this one nests submenus. Each of the two atom submenus offers
// alternatives, and exactly one row starts ticked: Fragment for the colours, Name for the labels.
// Tree saving and undo are left out, and Show Axis starts usable here.
const MenuResource& PopupMenu3D() {
    static const MenuResource r = {Sub("&Popup_menu", {
        {40003, "&Reset View"}, {40033, "Zoom &In"}, {40034, "Zoom &Out"}, Sep(),
        {40006, "&Centre Selection"}, {40036, "&Deselect All"}, {40085, "&Find Item...\tCtrl-F"},
        {40077, "&Objects Colour..."}, {40111, "&Grand Tour...\tCtrl-G"}, Sep(),
        {40035, "&Toggle Mode", true}, {40038, "Show &Grid", true}, {40050, "Show &Axis", false, true},
        {40092, "Show All &Labels", false, true}, {40037, "Show &Selected Labels"}, {140, "Show All Atoms"},
        {40064, "Show &MRM Marks"}, {40082, "Show Top &View", false, true}, {40086, "&Show Toolbar"},
        {40078, "&Accelerate Wheel\tAlt-A"}, Sep(),
        {40089, "&Envelope", true, true}, {40090, "&Show References", true, true},
        Sub("Colour Atoms By", {{138, "Fragment", false, true}, {139, "Type"}, {120, "Cluster"}}),
        Sub("Label Atoms By", {{40094, "Name", false, true}, {313, "Number"}}), Sep(),
        {40068, "Render As &Dots"}, {40072, "&Transparent"}, {40079, "&Opaque Zone", true}, {40075, "&Clip Plane"},
        {40073, "&Mask Group"}, {40081, "&Popup Group"}, {40083, "&Transparent Group"}, {40070, "D&rag Label", true}, Sep(),
        {40048, "&Print..."}, {40049, "&Copy\tCtrl-C"}, {40051, "Copy &Selection..."}})};
    return r;
}

// Leaves out centring, deselecting, finding, object colours, the Grand Tour and the mode toggle.
// The tiled key table likewise has no Ctrl-F or Ctrl-G, so a command added here may need its key
// added there.
const MenuResource& PopupMenuTiled() {
    static const MenuResource r = {Sub("&Popup_menu", {
        {40003, "&Reset View"}, {40033, "Zoom &In"}, {40034, "Zoom &Out"}, Sep(),
        {40038, "Show &Grid", true}, {40050, "Show &Axis", true, true}, {40092, "Show All &Labels", false, true},
        {40086, "&Show Toolbar"}, {40078, "&Accelerate Wheel\tAlt-A", false, true}, Sep(),
        {40048, "&Print..."}, {40049, "&Copy\tCtrl-C"}, {40051, "Copy &Selection..."}})};
    return r;
}

namespace {
// These helpers return a new entry at each call, so both drop-down sets own their copies, while an
// edit here changes the flat and the three-dimensional toolbar alike.
MenuEntry ResetMenu() { return Sub("Reset", {{40003, "&Reset View"}, {40036, "&Deselect All"}}); }
MenuEntry ColourMenu() {
    return Sub("Colour", {{40025, "&Background"}, {40024, "&Foreground"}, {40026, "&Axes"}, {40077, "&Objects"}});
}
MenuEntry CopyMenu() { return Sub("Copy Screen", {{40049, "&Copy"}, {40051, "Copy &Selection..."}, {40048, "To &Printer..."}}); }
MenuEntry SpinMenu() { return Sub("Spin Pie", {{40008, "&Count Clockwise"}, {40007, "&Clockwise"}}); }
// The numbers run in step with the widths, width = number - 120, so 123 is width 3. The run cannot
// be extended downwards: 120 is already Cluster in the atom colour submenu.
MenuEntry LineMenu() { return Sub("Line Width", {{121, "1"}, {122, "2"}, {123, "3"}, {124, "4"}, {125, "5"}}); }
}  // namespace

// Position is part of the contract: index 2 must stay Toggle, because the pattern and PCG windows
// remove rows from the drop-down with that index. A submenu inserted before it would make them
// edit the wrong menu. These six leave the last of a window's seven slots without a menu.
const MenuResource& DropDowns2D() {
    static const MenuResource r = {
        ResetMenu(), ColourMenu(),
        Sub("Toggle", {{40035, "&Mode", true}, {40038, "&Grid", true}, {40050, "&Axis", true, true},
                       {40092, "All &Labels", false, true}, {40037, "&Selected Labels"}, {40088, "&Item Color"},
                       {40087, "&Line"}, {40072, "&Transparent", true}, {40073, "&Mask Group"}, {40078, "&Accelerate Wheel"}}),
        CopyMenu(), SpinMenu(), LineMenu()};
    return r;
}

// Keeps the flat set's order for the first six and adds Validate as the seventh, which fills the
// window's array of seven; an eighth would need a larger array there.
const MenuResource& DropDowns3D() {
    static const MenuResource r = {
        ResetMenu(), ColourMenu(),
        Sub("Toggle", {{40035, "&Mode"}, {40038, "&Grid", true}, {40050, "&Axis", false, true},
                       {40092, "All &Labels", false, true}, {40037, "&Selected Labels"}, {140, "All Atoms"},
                       {40064, "&MRM Marks"}, {40082, "Top &View", false, true}, {40078, "&Accelerate Wheel"}, Sep(),
                       {40089, "&Envelope", true, true}, {40090, "&Show References", true, true},
                       Sub("Colour Atoms By", {{138, "Fragment", false, true}, {139, "Type"}, {120, "Cluster"}}),
                       Sub("Label Atoms By", {{40094, "Name", false, true}, {313, "Number"}}), Sep(),
                       {40068, "&Dots"}, {40072, "&Transparent"}, {40079, "&Opaque Zone", true}, {40075, "&Clip Plane"},
                       {40073, "&Mask Group"}, {40081, "&Popup Group"}, {40070, "D&rag Label", true}}),
        CopyMenu(), SpinMenu(), LineMenu(),
        Sub("Validate", {{40101, "&Next"}, {40103, "&Previous"}, {40102, "&Default"}})};
    return r;
}

// The first number is the picture for ToolbarIcon, or -1 for a separator, whose command is 0. The
// drop-down buttons do not stand in the order of the drop-down tables: Spin pie comes first here
// but its menu is fifth there, so a button's place must not be used as a menu index.
const std::vector<ToolbarButton>& ToolbarButtons() {
    static const std::vector<ToolbarButton> t = {
        {0, 40033, false, false, "Zoom in"},       {1, 40034, false, false, "Zoom out"},
        {2, 40016, false, false, "Pan left"},      {3, 40017, false, false, "Pan right"},
        {4, 40018, false, false, "Pan up"},        {5, 40019, false, false, "Pan down"},
        {6, 40006, false, false, "Centre selection"}, {-1, 0, false, false, ""},
        {7, 40040, true, true, "Spin pie"},        {8, 40003, false, true, "Reset view"},
        {9, 40041, false, true, "Toggle"},         {10, 40042, false, true, "Copy graph"},
        {-1, 0, false, false, ""},                 {11, 40039, false, true, "Change color"},
        {12, 40100, false, true, "Change line width"}, {13, 40027, false, false, "Change font"},
        {-1, 0, false, false, ""},                 {14, 40101, true, true, "Next Combination"},
        {-1, 0, false, false, ""}};
    return t;
}

// Both tables are built at the first call, whichever is asked for. The tiled one shares six keys
// with the other and adds F10 for the cell titles; arrows, Space, paging, Find, the Grand Tour and
// undo have no key there. The arrow commands are not numbered in key order: Down 40058, Up 40059,
// Left 40060, Right 40061.
const std::vector<Accelerator>& Accelerators(bool tiled) {
    static const std::vector<Accelerator> normal = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), 40049}, {QKeySequence(Qt::CTRL | Qt::Key_F), 40085},
        {QKeySequence(Qt::CTRL | Qt::Key_G), 40111}, {QKeySequence(Qt::Key_Left), 40060},
        {QKeySequence(Qt::Key_Down), 40058},         {QKeySequence(Qt::Key_Right), 40061},
        {QKeySequence(Qt::Key_Up), 40059},           {QKeySequence(Qt::Key_F11), 104},
        {QKeySequence(Qt::Key_F12), 40065},          {QKeySequence(Qt::Key_F5), 40003},
        {QKeySequence(Qt::Key_PageDown), 40101},     {QKeySequence(Qt::Key_PageUp), 40103},
        {QKeySequence(Qt::ALT | Qt::Key_M), 40115},  {QKeySequence(Qt::Key_Space), 40074},
        {QKeySequence(Qt::ALT | Qt::Key_A), 40078},  {QKeySequence(Qt::CTRL | Qt::Key_Z), 40057}};
    static const std::vector<Accelerator> grid = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), 40049}, {QKeySequence(Qt::Key_F10), 40119},
        {QKeySequence(Qt::Key_F11), 104},            {QKeySequence(Qt::Key_F12), 40065},
        {QKeySequence(Qt::Key_F5), 40003},           {QKeySequence(Qt::ALT | Qt::Key_M), 40115},
        {QKeySequence(Qt::ALT | Qt::Key_A), 40078}};
    return tiled ? grid : normal;
}

// Help has no toolbar button, so it is answered before the search. Otherwise the first button with
// the command gives the tip: 40033 yields "Zoom in", while 40049 has no button and yields the
// empty text. The result is a string literal, never null, and needs no freeing.
const char* ToolTipOf(int command) {
    if (command == 105) return "Help";
    for (const auto& b : ToolbarButtons())
        if (b.command == command && b.image >= 0) return b.tip;
    return "";
}

}  // namespace trov::views
