/*
 * Keeps the atoms, the parameter list and the picked atoms of a fragment view in step. SetUp loads
 * a fragment and clears any earlier selection; after that, RowClicked goes from a list row to its
 * atoms and AtomPicked goes from clicked atoms to a matching row. Both change the picks through
 * Pick and UnpickAll, so that picked_ and the chosen marks of the atoms agree.
 */
#include "fragment/view_dialog_model.h"

#include <algorithm>

namespace trov::fragment {

namespace {

std::string TrimmedRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

void ViewDialogModel::SetUp(const ViewFragment& fragment) {
    atoms_.clear();
    rect_ = {};
    parameters_.clear();
    picked_.clear();
    selectedRow_ = -1;

    const std::size_t p = std::min(fragment.parameterTexts.size(), fragment.parameterAtoms.size());
    for (std::size_t i = 0; i < p; ++i) {
        const auto& numbers = fragment.parameterAtoms[i];
        // Atom numbers go from 1-based to 0-based, so a middle number of 0 becomes -1, which
        // IsDistance takes as a distance.
        parameters_.push_back({TrimmedRight(fragment.parameterTexts[i]), {numbers[0] - 1, numbers[1] - 1, numbers[2] - 1}});
    }

    const int n = fragment.atomCount();
    // The parameters stay listed without a sketch; with no atoms, Valid fails for every index and
    // nothing can be picked.
    if (n < 1 || n > kMaxPaneAtoms) return;
    for (int k = 0; k < n; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        AtomLayout atom;
        atom.label = (TrimmedRight(fragment.elements[i]) + std::to_string(k + 1)).substr(0, 7);
        if (i < fragment.positions.size()) {
            atom.layoutX = fragment.positions[i][0];
            atom.layoutY = fragment.positions[i][1];
        }
        atom.marked = i < fragment.atomFlags.size() && fragment.atomFlags[i] == 0 ? 1 : 0;
        rect_.left = std::min(rect_.left, atom.layoutX);
        rect_.right = std::max(rect_.right, atom.layoutX);
        rect_.top = std::min(rect_.top, atom.layoutY);
        rect_.bottom = std::max(rect_.bottom, atom.layoutY);
        atoms_.push_back(std::move(atom));
    }
    WidenFlatRect(rect_);
    for (const auto& [a, b, type] : fragment.bonds) {
        // With 5 atoms, a bond 6-1 ends the whole list, while a bond 0-2 is only passed over.
        if (a > n || b > n) break;
        if (a < 1 || b < 1) continue;  // a bond to no atom draws nothing
        AddBond(atoms_, a - 1, b - 1, type);
    }
}

std::string ViewDialogModel::Members(int parameter) const {
    const Parameter& p = parameters_.at(static_cast<std::size_t>(parameter));
    auto label = [this](int atom) { return Valid(atom) ? atoms_[static_cast<std::size_t>(atom)].label : std::string(); };
    if (p.IsDistance()) return label(p.atoms[0]) + " - " + label(p.atoms[2]);
    return label(p.atoms[0]) + " - " + label(p.atoms[1]) + " - " + label(p.atoms[2]);
}

void ViewDialogModel::UnpickAll() {
    // The marks go first, as picked_ is the record of which atoms carry them.
    for (int atom : picked_) atoms_[static_cast<std::size_t>(atom)].chosen = 0;
    picked_.clear();
}

void ViewDialogModel::Pick(int atom) {
    picked_.push_back(atom);
    atoms_[static_cast<std::size_t>(atom)].chosen = 1;
}

void ViewDialogModel::RowClicked(int row) {
    UnpickAll();
    selectedRow_ = -1;
    if (row < 0 || row >= static_cast<int>(parameters_.size())) return;
    selectedRow_ = row;
    const Parameter& p = parameters_[static_cast<std::size_t>(row)];
    // A parameter naming atoms that are not shown highlights nothing.
    if (!Valid(p.atoms[0]) || !Valid(p.atoms[2]) || (!p.IsDistance() && !Valid(p.atoms[1]))) return;
    Pick(p.atoms[0]);
    if (!p.IsDistance()) Pick(p.atoms[1]);
    Pick(p.atoms[2]);
}

bool ViewDialogModel::AtomPicked(int index) {
    if (!Valid(index)) {
        selectedRow_ = -1;
        UnpickAll();
        return true;
    }
    // Refused clicks leave the picks and the selected row as they were.
    if (picked_.size() >= 3 || std::find(picked_.begin(), picked_.end(), index) != picked_.end()) return false;
    auto ends = [index, this](const Parameter& p) {
        return (p.atoms[0] == picked_[0] && p.atoms[2] == index) || (p.atoms[0] == index && p.atoms[2] == picked_[0]);
    };
    // Runs from the last row back, so of several rows with the same atoms the last is selected.
    // One pick looks for a distance, two for an angle: with 0 and 1 picked, a click on 2 matches
    // 0-1-2 as well as 2-1-0.
    for (int i = static_cast<int>(parameters_.size()) - 1; i >= 0 && !picked_.empty(); --i) {
        const Parameter& p = parameters_[static_cast<std::size_t>(i)];
        const bool match = picked_.size() == 1 ? p.IsDistance() && ends(p)
                                               : !p.IsDistance() && p.atoms[1] == picked_[1] && ends(p);
        if (match) {
            Pick(index);
            selectedRow_ = i;
            return true;
        }
    }
    // A first or second atom is accepted without a matching row, since it may begin an angle; a
    // third atom must complete one.
    if (picked_.size() < 2) {
        Pick(index);
        return true;
    }
    return false;
}

std::array<int, 3> ViewDialogModel::highlightAtoms() const {
    std::array<int, 3> atoms{-1, -1, -1};
    for (std::size_t i = 0; i < picked_.size() && i < 3; ++i) atoms[i] = picked_[i];
    return atoms;
}

}  // namespace trov::fragment
