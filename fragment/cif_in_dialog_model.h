#pragma once
// What the atom-mapping dialog does without its window: which structure atom plays the part of
// each search-fragment atom, one structure atom for at most one search atom, and the check that
// every search atom got one.

#include <cstdint>
#include <string>
#include <vector>

#include "fragment/layout_file.h"

namespace trov::fragment {

class CifInDialogModel {
public:
    // The search atoms are the map's entries, drawn from the fragment file's layout. Fewer
    // structure atoms than search atoms show "No enough CIF atoms to map." and give false. Map
    // entries naming no structure atom start unmapped.
    bool SetUp(const std::string& titleName, const std::string& fragmentFile,
               const std::vector<std::string>& structureLabels, std::vector<std::int32_t>* mapping, int fileKind);

    // "CIF" or "RES".
    std::string Kind() const { return fileKind_ == 1 ? "RES" : "CIF"; }
    std::string WindowTitle() const;
    std::vector<AtomLayout>& atoms() { return atoms_; }
    LayoutBounds bounds() const { return rect_.Bounds(); }
    int searchCount() const { return static_cast<int>(mapping_ ? mapping_->size() : 0); }
    const std::vector<std::string>& labels() const { return labels_; }
    // The name of a search atom and the label of its structure atom (empty when unmapped).
    std::string SearchName(int atom) const;
    std::string MappedLabel(int atom) const;
    int Mapped(int atom) const { return (*mapping_)[static_cast<std::size_t>(atom)]; }

    // The structure atom clicked (1-based; 0 ends the selection).
    void SelectStructureAtom(int number) { selected_ = number; }
    int selected() const { return selected_; }
    // Gives the selected structure atom to the search atom, taking it from any search atom that
    // held it; gives the search atom that lost it (-1 for none) in lost. False (the caller beeps)
    // when no structure atom is selected or the search atom is not there.
    bool Assign(int searchAtom, int* lost = nullptr);
    void ClearAll();
    // True when every search atom is mapped; otherwise "Please map all search atoms.".
    bool Accept() const;

private:
    void Unmap(int searchAtom);

    std::string titleName_;
    int fileKind_ = 0;
    std::vector<AtomLayout> atoms_;
    LayoutRect rect_;
    std::vector<std::string> labels_;
    std::vector<std::int32_t>* mapping_ = nullptr;
    int selected_ = 0;
};

}  // namespace trov::fragment
