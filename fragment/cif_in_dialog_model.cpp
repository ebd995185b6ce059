/*
 * Keeps a pairing between search atoms and structure atoms, writing each change straight into the
 * caller's vector and mirroring it in the sketch atoms' chosen flag and second label. Search atoms
 * are counted from 0, structure atoms from 1, with 0 meaning unmapped. SetUp must succeed first;
 * after that a selected structure atom is handed over by Assign, and Accept tests that no entry is
 * still 0.
 */
#include "fragment/cif_in_dialog_model.h"

#include <algorithm>

#include "fragment/frame.h"

namespace trov::fragment {

namespace {
constexpr std::size_t kLabelCopy = 7;
}

bool CifInDialogModel::SetUp(const std::string& titleName, const std::string& fragmentFile,
                             const std::vector<std::string>& structureLabels, std::vector<std::int32_t>* mapping,
                             int fileKind) {
    if (!mapping) return false;
    const std::size_t n = mapping->size();
    // Tested before any member changes, so a refused call leaves the earlier state intact.
    if (structureLabels.size() < n) {
        ShowMessageBox("No enough CIF atoms to map.", 0, 0);
        return false;
    }
    titleName_ = titleName;
    fileKind_ = fileKind;
    // Only the pointer is kept, so the vector must outlive its use here and keep its size.
    mapping_ = mapping;
    selected_ = 0;
    atoms_.clear();
    rect_ = {};
    ReadLayout(fragmentFile, atoms_, rect_);
    // The sketch draws only the search atoms.
    if (atoms_.size() > n) atoms_.resize(n);
    // Partners numbered n or higher point at atoms just cut off; with n = 3, partner 3 goes and 2
    // stays.
    for (AtomLayout& atom : atoms_)
        std::erase_if(atom.partners, [n](int partner) { return partner >= static_cast<int>(n); });
    labels_.clear();
    for (const std::string& label : structureLabels) {
        const std::size_t end = label.find_last_not_of(' ');
        // Trailing blanks go first, then the cut to 7 characters: "C12  " gives "C12",
        // "C123456789" gives "C123456". A blank label still takes a place, so numbering holds.
        labels_.push_back(end == std::string::npos ? std::string() : label.substr(0, std::min(end + 1, kLabelCopy)));
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t& entry = (*mapping_)[i];
        if (entry < 1 || entry > static_cast<std::int32_t>(labels_.size())) entry = 0;
        // The layout may hold fewer atoms than the mapping; the surplus entries are mapped without
        // a sketch atom.
        if (i < atoms_.size()) {
            atoms_[i].chosen = entry ? 1 : 0;
            atoms_[i].secondLabel = entry ? "(" + labels_[static_cast<std::size_t>(entry - 1)] + ")" : "";
        }
    }
    return true;
}

std::string CifInDialogModel::WindowTitle() const {
    return "Map " + Kind() + " atoms to search fragment atoms for " + titleName_;
}

std::string CifInDialogModel::SearchName(int atom) const {
    if (atom >= 0 && atom < static_cast<int>(atoms_.size())) return atoms_[static_cast<std::size_t>(atom)].label;
    return std::to_string(atom + 1);
}

std::string CifInDialogModel::MappedLabel(int atom) const {
    const int s = Mapped(atom);
    return s > 0 ? labels_[static_cast<std::size_t>(s - 1)] : std::string();
}

void CifInDialogModel::Unmap(int searchAtom) {
    (*mapping_)[static_cast<std::size_t>(searchAtom)] = 0;
    if (searchAtom < static_cast<int>(atoms_.size())) {
        atoms_[static_cast<std::size_t>(searchAtom)].chosen = 0;
        atoms_[static_cast<std::size_t>(searchAtom)].secondLabel.clear();
    }
}

bool CifInDialogModel::Assign(int searchAtom, int* lost) {
    if (lost) *lost = -1;
    if (selected_ < 1 || selected_ > static_cast<int>(labels_.size()) || searchAtom < 0 ||
        searchAtom >= searchCount())
        return false;
    // The previous holder is released before the new entry is written, which keeps each structure
    // atom on one search atom.
    for (int i = 0; i < searchCount(); ++i)
        if (Mapped(i) == selected_ && i != searchAtom) {
            Unmap(i);
            if (lost) *lost = i;
        }
    (*mapping_)[static_cast<std::size_t>(searchAtom)] = selected_;
    if (searchAtom < static_cast<int>(atoms_.size())) {
        atoms_[static_cast<std::size_t>(searchAtom)].chosen = 1;
        atoms_[static_cast<std::size_t>(searchAtom)].secondLabel = "(" + labels_[static_cast<std::size_t>(selected_ - 1)] + ")";
    }
    // The selection is used up, so another Assign fails until a structure atom is selected again.
    selected_ = 0;
    return true;
}

void CifInDialogModel::ClearAll() {
    for (int i = 0; i < searchCount(); ++i)
        if (Mapped(i) != 0) Unmap(i);
}

bool CifInDialogModel::Accept() const {
    for (int i = 0; i < searchCount(); ++i)
        if (Mapped(i) == 0) {
            ShowMessageBox("Please map all search atoms.", 1, 0);
            return false;
        }
    return true;
}

}  // namespace trov::fragment
