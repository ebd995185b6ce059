#pragma once
// What the atom-selection dialog does without its window: the sketch read from the layout file,
// equivalent atoms chosen with their partners, and the check of the choice on OK.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fragment/layout_file.h"

namespace trov::fragment {

inline constexpr int kMinSelectedAtoms = 3;
inline constexpr int kMaxSelectedAtoms = 20;

class SelectDialogModel {
public:
    // Reads the layout; pairs (atom, its equivalent partner; 1-based, both within the atoms read)
    // mark the atom chosen with its partner; 20 atoms or fewer are all chosen. False when no atom
    // was read.
    bool SetUp(const std::string& layoutFile, int pairCount, const std::vector<std::array<std::int32_t, 2>>& pairs);

    std::vector<AtomLayout>& atoms() { return atoms_; }
    const std::vector<AtomLayout>& atoms() const { return atoms_; }
    LayoutBounds bounds() const { return rect_.Bounds(); }

    // Toggles the atom and the chain of its symmetry partners; false (the caller beeps) for -1.
    // Gives the atoms toggled in toggled.
    bool AtomPicked(int index, std::vector<int>* toggled = nullptr);
    void SetAll(int chosen);

    // Copies the flags into the output (grown to the atom count when shorter) and checks the
    // choice: 3 to 20 atoms, and consent when an equivalent atom was left out. True when the
    // dialog may close with OK.
    bool Accept(std::vector<std::int32_t>& output) const;

private:
    std::vector<AtomLayout> atoms_;
    LayoutRect rect_;
};

}  // namespace trov::fragment
