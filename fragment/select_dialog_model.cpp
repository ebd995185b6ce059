/*
 * Holds the atom choice behind the selection dialog as one chosen flag per atom of the layout.
 * SetUp reads the atoms and sets the first flags, AtomPicked and SetAll change them, and Accept
 * copies them out and decides whether the dialog may close.
 */
#include "fragment/select_dialog_model.h"

#include <algorithm>

#include "fragment/frame.h"

namespace trov::fragment {

bool SelectDialogModel::SetUp(const std::string& layoutFile, int pairCount,
                              const std::vector<std::array<std::int32_t, 2>>& pairs) {
    atoms_.clear();
    rect_ = {};
    const int n = ReadLayout(layoutFile, atoms_, rect_);
    const int count = std::min(pairCount, static_cast<int>(pairs.size()));
    for (int i = 0; i < count; ++i) {
        const auto [a, b] = pairs[static_cast<std::size_t>(i)];
        // A pair with a number outside 1 to n is skipped. Only atom a is marked; b is marked when
        // a pair of its own names it first.
        if (a < 1 || a > n || b < 1 || b > n) continue;
        atoms_[static_cast<std::size_t>(a - 1)].symmetryPartner = b;
        atoms_[static_cast<std::size_t>(a - 1)].chosen = 1;
    }
    if (n <= kMaxSelectedAtoms)
        for (AtomLayout& atom : atoms_) atom.chosen = 1;
    return n > 0;
}

// If atoms 1 and 2 name each other, picking index 0 toggles 0 and then 1, and stops because the
// next partner is the start again. Each atom flips its own flag, so partners that differed still
// differ.
bool SelectDialogModel::AtomPicked(int index, std::vector<int>* toggled) {
    const int n = static_cast<int>(atoms_.size());
    if (index < 0 || index >= n) return false;
    // A chain that never returns to its start still ends after one pass over the atoms.
    int atom = index;
    for (int step = 0; step < n; ++step) {
        AtomLayout& a = atoms_[static_cast<std::size_t>(atom)];
        a.chosen = a.chosen ? 0 : 1;
        if (toggled) toggled->push_back(atom);
        const int partner = a.symmetryPartner - 1;
        if (partner < 0 || partner >= n || partner == index) break;
        atom = partner;
    }
    return true;
}

void SelectDialogModel::SetAll(int chosen) {
    for (AtomLayout& atom : atoms_) atom.chosen = chosen;
}

bool SelectDialogModel::Accept(std::vector<std::int32_t>& output) const {
    if (output.size() < atoms_.size()) output.resize(atoms_.size(), 0);
    int count = 0;
    bool partnerLeftOut = false;
    for (std::size_t i = 0; i < atoms_.size(); ++i) {
        // The flags are copied out even when the choice is then refused. Entries beyond the atom
        // count stay as they were.
        output[i] = atoms_[i].chosen;
        if (atoms_[i].chosen) ++count;
        else if (atoms_[i].symmetryPartner != 0) partnerLeftOut = true;
    }
    if (count > kMaxSelectedAtoms || count < kMinSelectedAtoms) {
        ShowMessageBox("Please select 3 to 20 atoms.\n", 1, 0);
        return false;
    }
    if (partnerLeftOut)
        return ShowMessageBox("The defined search fragment contains topological symmetry\n"
                              "but not all symmetry equivalent atoms are selected.\n"
                              "Trasformation may not be able to perform\n\nDo you wish to continue?",
                              1, 1) == kBoxOK;
    return true;
}

}  // namespace trov::fragment
