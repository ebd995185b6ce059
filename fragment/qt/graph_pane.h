#pragma once
// The pane that draws a search fragment's 2-D sketch inside the library's dialogs: bonds as
// lines, atoms as labels whose background shows their state, and the highlighted parameter. A
// left click tells the owning dialog which atom it hit. The atoms belong to the dialog.

#include <QWidget>
#include <array>
#include <vector>

#include "fragment/pane_geometry.h"

namespace trov::fragment {

// What a dialog offers its pane.
class PaneOwner {
public:
    virtual ~PaneOwner() = default;
    // After every left click: the 0-based index of the atom hit, or -1.
    virtual void AtomPicked(int index) = 0;
    // Non-zero when the highlights are to be drawn.
    virtual int ShowHighlights() = 0;
};

class GraphPane : public QWidget {
public:
    explicit GraphPane(QWidget* parent = nullptr);

    // The owner's atoms (count cut to 0..100) and their layout bounds; clears the highlights.
    void SetData(PaneOwner* owner, int count, std::vector<AtomLayout>* atoms, const LayoutBounds& bounds);
    // Fills the first highlight slot: a distance (type 2, p1 and p2) or an angle (type 3).
    void SetHighlight(int type, int p1, int p2, int p3);
    const Highlight& HighlightSlot(int slot) const { return slots_.at(static_cast<std::size_t>(slot)); }

    int HalfFontHeight() const;
    int AverageCharWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<AtomLayout> Atoms() const;
    void Reposition();

    PaneOwner* owner_ = nullptr;
    std::vector<AtomLayout>* atoms_ = nullptr;
    int count_ = 0;
    LayoutBounds bounds_;
    std::array<Highlight, 3> slots_{};
};

}  // namespace trov::fragment
