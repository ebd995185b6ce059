/*
 * Reads atoms and bonds from a layout text into a list for drawing and keeps the rectangle around
 * them. ReadLayout appends to the caller's list, so the bond numbers, which count from 1 within
 * the file, are shifted by the atoms already there. Both the list and the rectangle carry over
 * from one call to the next.
 */
#include "fragment/layout_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "fragment/frame.h"
#include "fragment/query_file.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kMaxLayoutLine = 511;

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

// The indices count from 0 over the whole list. Entry n of bondTypes belongs to entry n of
// partners, so the two must grow together.
void AddBond(std::vector<AtomLayout>& atoms, int first, int second, int type) {
    AtomLayout& a = atoms[static_cast<std::size_t>(first)];
    AtomLayout& b = atoms[static_cast<std::size_t>(second)];
    a.partners.push_back(second);
    a.bondTypes.push_back(type);
    b.partners.push_back(first);
    b.bondTypes.push_back(type);
}

void WidenFlatRect(LayoutRect& bounds) {
    // A rectangle with left and right both 50 becomes 49 to 51, which gives it a width of 2.
    if (bounds.right - bounds.left == 0) {
        --bounds.left;
        ++bounds.right;
    }
    if (bounds.bottom - bounds.top == 0) {
        --bounds.top;
        ++bounds.bottom;
    }
}

int ReadLayout(const std::string& file, std::vector<AtomLayout>& atoms, LayoutRect& bounds) {
    std::ifstream in(file);
    if (!in) return 0;
    const std::size_t first = atoms.size();
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLayoutLine) line.resize(kMaxLayoutLine);
        if (EndsSearchDescription(line)) break;
        if (StartsWith(line, "AT")) {
            // The limit counts the atoms of this file, not those already in the list.
            if (atoms.size() - first >= static_cast<std::size_t>(kMaxPaneAtoms)) {
                ShowMessageBox("Max atom number has reached\nSome atoms are not shown\n", 1, 0);
                break;
            }
            const std::size_t xy = line.find(":XY");
            int x = 0, y = 0, number = 0;
            char element[512] = {};
            // A line that cannot be parsed ends the reading before its atom is appended; the atoms
            // before it are kept.
            if (xy == std::string::npos || std::sscanf(line.c_str() + xy + 3, "%d %d", &x, &y) != 2) break;
            if (std::sscanf(line.c_str() + 2, "%d %511s", &number, element) != 2) break;
            AtomLayout atom;
            // Element "C" and number 12 give "C12"; longer labels are cut to 7 characters.
            atom.label = (std::string(element) + std::to_string(number)).substr(0, 7);
            atom.layoutX = x;
            atom.layoutY = y;
            atoms.push_back(std::move(atom));
            bounds.left = std::min(bounds.left, x);
            bounds.right = std::max(bounds.right, x);
            bounds.top = std::min(bounds.top, y);
            bounds.bottom = std::max(bounds.bottom, y);
        } else if (StartsWith(line, "BO ")) {
            int a = 0, b = 0, type = 0;
            if (std::sscanf(line.c_str() + 3, "%d %d %d", &a, &b, &type) != 3 || a > kMaxPaneAtoms ||
                b > kMaxPaneAtoms)
                break;
            // A bond to an atom that is not there draws nothing.
            const int read = static_cast<int>(atoms.size() - first);
            if (a < 1 || b < 1 || a > read || b > read) continue;
            // With 10 atoms already in the list, the file's bond 1-2 joins indices 10 and 11.
            AddBond(atoms, static_cast<int>(first) + a - 1, static_cast<int>(first) + b - 1, type);
        }
    }
    WidenFlatRect(bounds);
    return static_cast<int>(atoms.size() - first);
}

}  // namespace trov::fragment
