/*
 * Works out in whole pixels what the pane shows, keeping no state of its own.
 * ComputeScreenPositions has to run first, and again after a change of layout or pane size,
 * because the bond lines, the highlight and the hit test read only the screen positions it stores
 * in the atoms.
 */
#include "fragment/pane_geometry.h"

#include <algorithm>
#include <cmath>

namespace trov::fragment {

void ComputeScreenPositions(std::vector<AtomLayout>& atoms, const LayoutBounds& bounds, int cx, int cy) {
    const float margin = 0.19999999f;  // (1 - 0.6) / 2 in single precision
    // An extent of 0, as when all atoms share one x, counts as 1 and so avoids a division by zero.
    const float fx = 0.6f * static_cast<float>(cx) / static_cast<float>(std::max(bounds.width, 1));
    const float fy = 0.6f * static_cast<float>(cy) / static_cast<float>(std::max(bounds.height, 1));
    for (AtomLayout& a : atoms) {
        a.screenX = static_cast<int>(static_cast<float>(a.layoutX - bounds.left) * fx + margin * static_cast<float>(cx));
        a.screenY = static_cast<int>(static_cast<float>(cy) -
                                     (static_cast<float>(a.layoutY - bounds.top) * fy + margin * static_cast<float>(cy)));
    }
}

int BondLineStep(int halfFontHeight) {
    const int g = halfFontHeight / 3;
    return g >= 3 ? g : 2;
}

std::vector<PaneLine> BondLines(const std::vector<AtomLayout>& atoms, int g) {
    std::vector<PaneLine> lines;
    const int n = static_cast<int>(atoms.size());
    for (int a = 0; a < n; ++a) {
        const AtomLayout& A = atoms[static_cast<std::size_t>(a)];
        for (std::size_t k = 0; k < A.partners.size(); ++k) {
            const int b = A.partners[k];
            // A bond listed at both of its atoms is taken from the lower index only; a partner
            // index past the table is passed over.
            if (b <= a || b >= n) continue;
            const AtomLayout& B = atoms[static_cast<std::size_t>(b)];
            int t = k < A.bondTypes.size() ? A.bondTypes[k] : 1;
            const bool dotted = t > 4;
            if (dotted) t = t == 99 ? 1 : 2;
            const PanePoint from{A.screenX, A.screenY}, to{B.screenX, B.screenY};
            if (t <= 1) {
                lines.push_back({from, to, dotted});
                continue;
            }
            const int sx = B.screenX < A.screenX ? g : -g;
            const int sy = A.screenY < B.screenY ? g : -g;
            for (int line = 0; line < t; ++line) {
                // Whole steps keep one line on the axis: t = 2 gives shifts 1 and 0, t = 3 gives
                // 1, 0 and -1.
                const int shift = t / 2 - line;
                lines.push_back({{from.x + shift * sx, from.y + shift * sy}, {to.x + shift * sx, to.y + shift * sy}, dotted});
            }
        }
    }
    return lines;
}

Highlight MakeHighlight(const std::vector<AtomLayout>& atoms, int type, int p1, int p2, int p3) {
    Highlight h;
    h.type = type;
    if (type == 2) {
        h.atoms = {p1, p2, -1};
        return h;
    }
    if (type != 3) return h;
    h.atoms = {p1, p2, p3};
    // Only an angle reads positions, so only here does an index outside the table throw, through
    // at().
    const AtomLayout &a = atoms.at(static_cast<std::size_t>(p1)), &v = atoms.at(static_cast<std::size_t>(p2)),
                     &c = atoms.at(static_cast<std::size_t>(p3));
    const long long ux = a.screenX - v.screenX, uy = a.screenY - v.screenY;
    const long long vx = c.screenX - v.screenX, vy = c.screenY - v.screenY;
    const long long shorter = std::min(ux * ux + uy * uy, vx * vx + vy * vy);
    // Half the shorter arm, cut to whole pixels: an arm of 5 gives 2 and no arc, 7 gives 3, 100
    // gives 50 and is then held to 30.
    int r = static_cast<int>(std::sqrt(static_cast<double>(shorter))) / 2;
    if (r < 3) return h;  // too short for an arc: the two arms alone
    r = std::min(r, 30);
    h.hasArc = true;
    h.arcLeft = v.screenX - r;
    h.arcTop = v.screenY - r;
    h.arcSide = 2 * r;
    // Screen y grows downwards, so a positive cross product means a clockwise turn: arms (10, 0)
    // and (0, 10) give 100 and are swapped.
    if (ux * vy - uy * vx > 0) h.atoms = {p3, p2, p1};
    return h;
}

int HitAtom(const std::vector<AtomLayout>& atoms, PanePoint point, int avgCharWidth, int halfFontHeight) {
    const int left = point.x - avgCharWidth, right = point.x + avgCharWidth;
    const int top = point.y - halfFontHeight, bottom = point.y + halfFontHeight;
    for (int i = static_cast<int>(atoms.size()) - 1; i >= 0; --i) {
        const AtomLayout& a = atoms[static_cast<std::size_t>(i)];
        // The right and bottom edges are excluded: x = 100 with a width of 6 accepts 94 to 105.
        if (a.screenX >= left && a.screenX < right && a.screenY >= top && a.screenY < bottom) return i;
    }
    return -1;
}

}  // namespace trov::fragment
