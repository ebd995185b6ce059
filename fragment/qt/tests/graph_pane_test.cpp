// The drawing pane rendered offscreen: bond lines, labels and clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "fragment/qt/graph_pane.h"

using namespace trov::fragment;

namespace {

// Stands in for a dialog: it stores each reported index in order, -1 included, and answers the
// pane's highlight question with a value a test can set.
class RecordingOwner : public PaneOwner {
public:
    std::vector<int> picked;
    int show = 1;
    void AtomPicked(int index) override { picked.push_back(index); }
    int ShowHighlights() override { return show; }
};

// The threshold of 200 out of 255 also accepts grey, partly covered pixels as line; the point must
// lie inside the image.
bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 200; }

// Two atoms whose screen positions are (100, 100) and (201, 201) in a 500 x 500 pane: one diagonal.
struct TwoAtoms {
    // The pane is handed pointers to the owner and the atoms, so it is declared after them and
    // destroyed before them.
    RecordingOwner owner;
    std::vector<AtomLayout> atoms = std::vector<AtomLayout>(2);
    GraphPane pane;
    explicit TwoAtoms(int bondType) {
        atoms[0].label = "C1";
        atoms[1].label = "C2";
        atoms[0].layoutX = 1;
        atoms[0].layoutY = 300;
        atoms[1].layoutX = 101;
        atoms[1].layoutY = 199;
        // The bond is entered at both ends, each atom listing the other's index and the same type.
        atoms[0].partners = {1};
        atoms[0].bondTypes = {bondType};
        atoms[1].partners = {0};
        atoms[1].bondTypes = {bondType};
        pane.resize(500, 500);
        // SetData also writes screenX and screenY back into the atoms. Layout y grows upwards and
        // screen y downwards: 300 lands at 100, and 199 lower down at 201.
        pane.SetData(&owner, 2, &atoms, {0, 0, 300, 300});
    }
    QImage Render() {
        QImage image(pane.size(), QImage::Format_RGB32);
        pane.render(&image);
        return image;
    }
};

TEST(GraphPane, MultipleBondsDarkenEachLine) {
    TwoAtoms two(2);
    ASSERT_EQ(two.atoms[0].screenX, 100);
    ASSERT_EQ(two.atoms[0].screenY, 100);
    ASSERT_EQ(two.atoms[1].screenX, 201);
    ASSERT_EQ(two.atoms[1].screenY, 201);
    const int g = BondLineStep(two.pane.HalfFontHeight());
    const QImage image = two.Render();
    // The bond runs along x = y, so (150, 150) lies on its main line. A type 2 bond adds one
    // parallel line, on the (-g, g) side only; the opposite side must stay light.
    EXPECT_TRUE(Dark(image, 150, 150));
    EXPECT_TRUE(Dark(image, 150 - g, 150 + g)) << "shifted by (-g, g)";
    EXPECT_FALSE(Dark(image, 150 + g, 150 - g));
    EXPECT_FALSE(Dark(image, 150 + 10, 150 - 10));
}

TEST(GraphPane, DottedBondsAreBrokenLines) {
    for (int type : {99, 7}) {
        SCOPED_TRACE(type);
        TwoAtoms two(type);
        const int g = BondLineStep(two.pane.HalfFontHeight());
        const QImage image = two.Render();
        int dark = 0, light = 0;
        // Forty points along the main line must include both dark and light ones, which neither a
        // solid nor an absent line would give.
        for (int t = 130; t < 170; ++t) (Dark(image, t, t) ? dark : light)++;
        EXPECT_GT(dark, 0);
        EXPECT_GT(light, 0) << "dotted";
        int shifted = 0;
        for (int t = 130; t < 170; ++t) shifted += Dark(image, t - g, t + g);
        // Only type 7 has a second line beside the dotted one; type 99 must leave that strip
        // empty.
        EXPECT_EQ(shifted > 0, type == 7);
    }
}

TEST(GraphPane, ClicksReportTheLaterAtomOrMinusOne) {
    TwoAtoms two(1);
    two.atoms[1].layoutX = 5;  // a few pixels right of atom 0: the labels overlap
    two.atoms[1].layoutY = 300;
    two.pane.SetData(&two.owner, 2, &two.atoms, {0, 0, 300, 300});
    auto click = [&two](QPoint p) {
        // A release alone is enough for a pick, and sendEvent delivers it before returning, so the
        // result can be read straight after.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&two.pane, &release);
    };
    click({(two.atoms[0].screenX + two.atoms[1].screenX) / 2, 100});
    click({400, 400});
    // Midway between the overlapping labels the higher index wins, and a click on empty ground is
    // still reported, as -1.
    EXPECT_EQ(two.owner.picked, (std::vector<int>{1, -1}));
}

TEST(GraphPane, AngleArcRadius) {
    RecordingOwner owner;
    std::vector<AtomLayout> atoms(3);
    GraphPane pane;
    pane.resize(500, 500);
    for (int shorter : {60, 200}) {
        SCOPED_TRACE(shorter);
        atoms[0].layoutX = 150 + shorter;
        atoms[0].layoutY = 150;
        atoms[1].layoutX = 150;
        atoms[1].layoutY = 150;
        atoms[2].layoutX = 150;
        atoms[2].layoutY = 150 + shorter + 30;
        pane.SetData(&owner, 3, &atoms, {0, 0, 300, 300});
        pane.SetHighlight(3, 0, 1, 2);
        EXPECT_TRUE(pane.HighlightSlot(0).hasArc);
        // The arms from atom 1 measure 60 and 90 layout units in the first pass, 200 and 230 in
        // the second. The arc side is 60 both times, so it does not grow with longer arms.
        EXPECT_EQ(pane.HighlightSlot(0).arcSide, 60);
        EXPECT_EQ(pane.HighlightSlot(1).type, 0);
    }
}

}  // namespace
