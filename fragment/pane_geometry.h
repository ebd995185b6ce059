#pragma once
// What the fragment drawing pane draws, without drawing it: the atoms' screen positions, the
// lines of every bond, the highlighted parameter with its arc, and which atom a click hits.
// The pane's painter only strokes what these give.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trov::fragment {

inline constexpr int kMaxPaneAtoms = 100;

// One atom of the sketch, as its dialog holds it.
struct AtomLayout {
    std::string label;        // element and number, at most 7 characters
    std::string secondLabel;  // drawn in italics below a chosen atom's label; may be empty
    int layoutX = 0, layoutY = 0;
    int screenX = 0, screenY = 0;
    std::vector<int> partners;   // 0-based indices of the bonded atoms
    std::vector<int> bondTypes;  // the type of each of these bonds
    int symmetryPartner = 0;     // 1-based number of an equivalent atom, 0 for none
    int chosen = 0;
    int marked = 0;
};

// The layout positions' bounding rectangle: left, top and its extent (y grows upwards).
struct LayoutBounds {
    int left = 0, top = 0, width = 1, height = 1;
};

struct PanePoint {
    int x = 0, y = 0;
    bool operator==(const PanePoint&) const = default;
};

struct PaneLine {
    PanePoint from, to;
    bool dotted = false;
    bool operator==(const PaneLine&) const = default;
};

// Places the layout in the middle 60 percent of a pane of cx x cy pixels, each direction
// stretched on its own, layout y upwards.
void ComputeScreenPositions(std::vector<AtomLayout>& atoms, const LayoutBounds& bounds, int cx, int cy);

// The step between the lines of a multiple bond: a third of half the font's height, at least 2
// (a third below 3 gives 2).
int BondLineStep(int halfFontHeight);

// Every bond once (a < b): types above 4 dotted (99 one line, others two); type t as t parallel
// lines, shifted by whole steps of g away from the bond's direction.
std::vector<PaneLine> BondLines(const std::vector<AtomLayout>& atoms, int g);

// A highlighted parameter: type 0 none, 2 a distance (two atoms), 3 an angle (arm, vertex,
// arm) with its arc on the square of side 2 radius around the vertex when the shorter arm
// allows a radius of 3 or more (limited to 30).
struct Highlight {
    int type = 0;
    std::array<int, 3> atoms{-1, -1, -1};
    bool hasArc = false;
    int arcLeft = 0, arcTop = 0, arcSide = 0;
};

// The highlight of the atoms (0-based) at their current screen positions; an angle runs p3, p2,
// p1 when its arms turn that way, so that the arc drawn counter-clockwise from the first arm to
// the last spans the angle.
Highlight MakeHighlight(const std::vector<AtomLayout>& atoms, int type, int p1, int p2, int p3);

// The atom whose screen position lies within avgCharWidth left and right and halfFontHeight
// above and below the point, the last such atom winning; -1 for none.
int HitAtom(const std::vector<AtomLayout>& atoms, PanePoint point, int avgCharWidth, int halfFontHeight);

}  // namespace trov::fragment
