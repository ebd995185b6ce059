#pragma once
// The 2-D layout of a search fragment, read from the atom ("AT ... :XY x y") and bond ("BO a b t")
// lines of a fragment geometry text, as the library's dialogs draw it.

#include <string>
#include <vector>

#include "fragment/pane_geometry.h"

namespace trov::fragment {

// The layout positions' extent while they are read: left and top start at 1000, right and
// bottom at 0, and each position only widens them.
struct LayoutRect {
    int left = 1000, top = 1000, right = 0, bottom = 0;
    LayoutBounds Bounds() const { return {left, top, right - left, bottom - top}; }
};

// Appends the atoms of the layout file (at most 100; a 101st atom line shows a warning box and
// ends the reading) and widens the rectangle; a rectangle of no width or height then grows by 1
// to each side. Gives the number of atoms read, 0 when the file does not open.
int ReadLayout(const std::string& file, std::vector<AtomLayout>& atoms, LayoutRect& bounds);

// Adds the bond to both atoms' partner lists.
void AddBond(std::vector<AtomLayout>& atoms, int first, int second, int type);

// A layout rectangle of no width or height grows by 1 to each side.
void WidenFlatRect(LayoutRect& bounds);

}  // namespace trov::fragment
