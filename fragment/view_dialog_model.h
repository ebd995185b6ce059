#pragma once
// What the fragment view does without its window: the sketch and parameter list of a search
// fragment, picking a parameter from the list or its atoms from the sketch, and the highlight
// that follows.

#include <array>
#include <string>
#include <vector>

#include "fragment/frame.h"
#include "fragment/layout_file.h"

namespace trov::fragment {

class ViewDialogModel {
public:
    struct Parameter {
        std::string name;                 // without trailing blanks
        std::array<int, 3> atoms{};       // 0-based first, middle, last; middle -1 for a distance
        bool IsDistance() const { return atoms[1] < 0; }
    };

    // Atoms only for 1 to 100 of them; bonds until the first naming an atom beyond them.
    void SetUp(const ViewFragment& fragment);

    std::vector<AtomLayout>& atoms() { return atoms_; }
    const std::vector<AtomLayout>& atoms() const { return atoms_; }
    LayoutBounds bounds() const { return rect_.Bounds(); }
    const std::vector<Parameter>& parameters() const { return parameters_; }
    // The members column of a parameter: its atoms' labels joined by " - ".
    std::string Members(int parameter) const;

    // The list row clicked (-1 for none): the parameter's atoms become the picked ones.
    void RowClicked(int row);
    // The atom clicked in the sketch (-1 for none). False when the click beeps.
    bool AtomPicked(int index);

    int selectedRow() const { return selectedRow_; }
    const std::vector<int>& picked() const { return picked_; }
    // The highlight to draw: the number of picked atoms as its type (2 a line, 3 an angle).
    int highlightType() const { return static_cast<int>(picked_.size()); }
    std::array<int, 3> highlightAtoms() const;

private:
    void UnpickAll();
    void Pick(int atom);
    bool Valid(int atom) const { return atom >= 0 && atom < static_cast<int>(atoms_.size()); }

    std::vector<AtomLayout> atoms_;
    LayoutRect rect_;
    std::vector<Parameter> parameters_;
    std::vector<int> picked_;
    int selectedRow_ = -1;
};

}  // namespace trov::fragment
