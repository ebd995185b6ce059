// What the drawing pane draws: screen positions, bond lines, the angle highlight and the hit test.

#include <gtest/gtest.h>

#include "fragment/pane_geometry.h"

using namespace trov::fragment;

namespace {

// Draws on hand-made pixel tables: AtScreen builds one AtomLayout per given point, and Bond links
// two entries, so the tests of lines, highlights and hits do not depend on ComputeScreenPositions,
// which has a test of its own. An atom is known by its index in the table, so the order of the
// points decides what the expected indices mean. Screen y grows downwards, so a smaller y is
// higher in the pane.
std::vector<AtomLayout> AtScreen(const std::vector<PanePoint>& points) {
    std::vector<AtomLayout> atoms(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        atoms[i].screenX = points[i].x;
        atoms[i].screenY = points[i].y;
    }
    return atoms;
}

// A bond is stored at both ends, with partners and bondTypes kept in step entry by entry.
// BondLines must still draw it once, from atom 0 to atom 1.
void Bond(std::vector<AtomLayout>& atoms, int a, int b, int type) {
    atoms[static_cast<std::size_t>(a)].partners.push_back(b);
    atoms[static_cast<std::size_t>(a)].bondTypes.push_back(type);
    atoms[static_cast<std::size_t>(b)].partners.push_back(a);
    atoms[static_cast<std::size_t>(b)].bondTypes.push_back(type);
}

TEST(PaneGeometry, ScreenPositionsFillTheMiddleSixtyPercentWithYUpwards) {
    std::vector<AtomLayout> atoms(2);
    atoms[0].layoutX = 100;
    atoms[0].layoutY = 120;
    atoms[1].layoutX = 200;
    atoms[1].layoutY = 170;
    // The box is left, bottom, width and height of the layout. The top atom at y 170 lands at 0.2
    // x 400 = 80, the bottom one at 0.8 x 400 = 320.
    ComputeScreenPositions(atoms, {100, 120, 100, 50}, 500, 400);
    EXPECT_EQ(atoms[0].screenX, 99);  // 0.19999999 x 500 truncated
    EXPECT_EQ(atoms[0].screenY, 320);
    EXPECT_EQ(atoms[1].screenX, 400);  // 399.999995 rounds to 400 in single precision
    EXPECT_EQ(atoms[1].screenY, 80);
}

TEST(PaneGeometry, BondLines) {
    // The values fit a whole-number third with a floor of 2: 9 gives 3, 8 gives 2, and 3 gives 2
    // instead of 1.
    EXPECT_EQ(BondLineStep(9), 3);
    EXPECT_EQ(BondLineStep(8), 2);
    EXPECT_EQ(BondLineStep(3), 2);
    struct Case {
        int type;
        std::vector<PaneLine> lines;
    };
    // With step 3 the extra lines of this 45-degree bond shift by (-3, +3) and (+3, -3), across
    // the bond. The offset line is listed before the central one, and the order counts because
    // whole vectors are compared.
    const std::vector<Case> cases{
        {1, {{{100, 100}, {200, 200}, false}}},
        {2, {{{97, 103}, {197, 203}, false}, {{100, 100}, {200, 200}, false}}},
        {3, {{{97, 103}, {197, 203}, false}, {{100, 100}, {200, 200}, false}, {{103, 97}, {203, 197}, false}}},
        {99, {{{100, 100}, {200, 200}, true}}},
        {7, {{{97, 103}, {197, 203}, true}, {{100, 100}, {200, 200}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<AtomLayout> atoms = AtScreen({{100, 100}, {200, 200}});
        Bond(atoms, 0, 1, c.type);
        EXPECT_EQ(BondLines(atoms, 3), c.lines);
    }
    // b left of and above a: the step turns the other way.
    std::vector<AtomLayout> atoms = AtScreen({{200, 200}, {100, 100}});
    Bond(atoms, 0, 1, 2);
    EXPECT_EQ(BondLines(atoms, 3), (std::vector<PaneLine>{{{203, 197}, {103, 97}, false}, {{200, 200}, {100, 100}, false}}));
}

TEST(PaneGeometry, AngleHighlightArcRadiusAndOrder) {
    // Arms of 60 and 80 pixels: radius 30; of 200 and 250: radius 30 too.
    for (int shorter : {60, 200}) {
        SCOPED_TRACE(shorter);
        // The vertex is the middle atom at (300, 300). Half of 60 is 30, while half of 200 is held
        // at 30, so the box starts at 300 - 30 = 270 and is 60 wide.
        const std::vector<AtomLayout> atoms = AtScreen({{300 + shorter, 300}, {300, 300}, {300, 300 - shorter - 20}});
        const Highlight h = MakeHighlight(atoms, 3, 0, 1, 2);
        EXPECT_TRUE(h.hasArc);
        EXPECT_EQ(h.arcSide, 60);
        EXPECT_EQ(h.arcLeft, 270);
        EXPECT_EQ(h.arcTop, 270);
    }
    // A 20-pixel arm: radius 10.
    std::vector<AtomLayout> atoms = AtScreen({{320, 300}, {300, 300}, {300, 200}});
    Highlight h = MakeHighlight(atoms, 3, 0, 1, 2);
    EXPECT_EQ(h.arcSide, 20);
    // With u = (20, 0) and v = (0, -100), u x v is 20 x -100 = -2000. Swapping the end atoms gives
    // +2000.
    EXPECT_EQ(h.atoms, (std::array<int, 3>{0, 1, 2}));  // u x v negative on the screen: as given
    h = MakeHighlight(atoms, 3, 2, 1, 0);
    EXPECT_EQ(h.atoms, (std::array<int, 3>{0, 1, 2}));  // positive: reversed
    // A 5-pixel arm: no arc, the arms alone.
    atoms = AtScreen({{305, 300}, {300, 300}, {300, 200}});
    h = MakeHighlight(atoms, 3, 0, 1, 2);
    EXPECT_EQ(h.type, 3);
    EXPECT_FALSE(h.hasArc);
    EXPECT_EQ(h.atoms, (std::array<int, 3>{0, 1, 2}));
    // A distance has no third atom, so the -1 must come through unchanged.
    h = MakeHighlight(atoms, 2, 0, 2, -1);
    EXPECT_EQ(h.atoms, (std::array<int, 3>{0, 2, -1}));
}

TEST(PaneGeometry, HitTestPrefersTheLaterAtom) {
    const std::vector<AtomLayout> atoms = AtScreen({{100, 100}, {108, 100}, {300, 300}});
    // The point is 4 pixels from both atom 0 and atom 1, so only the order of the table decides.
    EXPECT_EQ(HitAtom(atoms, {104, 100}, 7, 8), 1);
    EXPECT_EQ(HitAtom(atoms, {95, 95}, 7, 8), 0);
    EXPECT_EQ(HitAtom(atoms, {200, 200}, 7, 8), -1);
    EXPECT_EQ(HitAtom(atoms, {300, 293}, 7, 8), 2);
    // Nine pixels below the atom is a miss, while seven above, in the check before, is a hit.
    EXPECT_EQ(HitAtom(atoms, {300, 309}, 7, 8), -1);
}

}  // namespace
