/*
 * Builds the scene of the fragment window from a fragment file and then answers hover, visibility
 * and colouring requests on it. Items lie fragment after fragment, so atom i of fragment f is item
 * f * copyStride + i, and most methods rely on this order. Links are stored for one fragment only,
 * with positions inside it. Two bits of `hidden` work apart from each other: 1 for a fragment
 * switched off, 2 for atoms outside the core.
 */
#include "views/core/fragment_scene.h"

#include <algorithm>
#include <cstdio>

#include "views/core/fragment_file.h"
#include "views/core/scene_node.h"
#include "views/core/text_scanner.h"

namespace trov::views {

COglFragmentScene::COglFragmentScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COgl3DTreeScene(viewSettings, state, std::move(file)) {}

int COglFragmentScene::ToggleMode() {
    mode = 0;
    return 0;
}

int COglFragmentScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    FragmentFileData data;
    std::string error;
    try {
        if (ReadFragmentFile(in, fit, data, error) != 0) {
            ShowMessage(error, 1101);
            return 1;
        }
        coreFlags.fill(0);
        for (std::size_t i = 0; i < data.coreFlags.size() && i < coreFlags.size(); ++i) coreFlags[i] = data.coreFlags[i];
        colourGroups.clear();
        colourGroups.reserve(data.atoms.size());
        // Used as an index into the three colour groups of an atom, so a setting out of range must
        // be limited first.
        const int colourBy = std::clamp(view->colourBy, 0, 2);
        for (const FragmentAtom& a : data.atoms) {
            CSceneNode* item = NewNode();
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            item->SetLabel(a.label);
            for (std::size_t k = 0; k < 3; ++k) item->displayCoords[k] = item->dataCoords[k] = a.position[k];
            item->size = a.radius;
            item->shape = a.shape;
            item->group = a.colourGroups[static_cast<std::size_t>(colourBy)];
            // Kept in the same order as the items, so that SetAtomColouring can change the colours
            // without reading the file again.
            colourGroups.push_back(a.colourGroups);
            items.push_back(item);
            order.push_back(item);
        }
        links.clear();
        for (const BondRecord& b : data.bonds) {
            LinkRecord l;
            l.from = b.first;
            l.to = b.second;
            l.spare = b.order;  // the bond type
            links.push_back(l);
        }
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    linkCount = static_cast<std::uint32_t>(links.size());
    fragmentNames = data.fragmentNames;
    // Counts complete fragments only, while itemCount below also includes the atoms of an
    // incomplete last one.
    copies = data.fragmentCount;
    copyStride = data.atomsPerFragment;
    referenceCount = 0;
    dimensionCount = 3;
    itemCount = static_cast<int>(items.size());
    view->linksShown = copies > 0 ? static_cast<std::int32_t>(linkCount) : 0;
    // Comes last because it walks the items by copies, copyStride and coreFlags, which must be set
    // by then.
    ShowAllAtoms(view->showAllAtoms);
    return 0;
}

int COglFragmentScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0) {
        // Names above groupCount stand for the same groups a second time: with 3 groups, name 5
        // becomes 2 and gives groupNames[1].
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0) return 1;
        hoverText = " Pattern " + (name - 1 < groupNames.size() ? groupNames[name - 1] : std::string()) + " ";
        return 0;
    }
    if (name == 0) return 1;
    if (name <= kMaxItems) {
        const CSceneNode* item = ItemById(name);
        if (!item || copyStride < 1) return 1;
        // Names start at 1: with 10 atoms per fragment, name 10 is still in fragment 0 and name 11
        // is in fragment 1.
        const std::size_t f = (name - 1) / static_cast<std::uint32_t>(copyStride);
        hoverText = " " + item->label + " of " + (f < fragmentNames.size() ? fragmentNames[f] : std::string()) + " ";
        return 0;
    }
    // Bond names follow after kMaxItems, so kMaxItems + 1 is links[0] and is shown as bond 1.
    const std::size_t b = name - kMaxItems - 1;
    if (b >= links.size()) return 1;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " Bond %u, Type=%d ", static_cast<unsigned>(name - kMaxItems), links[b].spare);
    hoverText = buffer;
    return 0;
}

// Needs a list entry for each fragment handled; a larger count is cut to the fragments present, a
// negative one to 0. Bit 2 is left alone, so showing a fragment again doesn't bring back atoms
// hidden by ShowAllAtoms.
int COglFragmentScene::SetVisibleFragments(int count, const std::int32_t* list) {
    const int handled = std::clamp(count, 0, copies);
    for (int f = 0; f < handled; ++f)
        for (int i = 0; i < copyStride; ++i) {
            CSceneNode* item = ItemAt(static_cast<std::size_t>(f * copyStride + i));
            if (!item) continue;
            if (list[f] != 0) item->hidden &= ~1;
            else item->hidden |= 1;
        }
    return handled;
}

int COglFragmentScene::ShowAllAtoms(int flag) {
    for (int f = 0; f < copies; ++f)
        for (int i = 0; i < copyStride && i < static_cast<int>(coreFlags.size()); ++i) {
            // Core atoms are passed over, so their bit 2 never changes here.
            if (coreFlags[static_cast<std::size_t>(i)]) continue;
            CSceneNode* item = ItemAt(static_cast<std::size_t>(f * copyStride + i));
            if (!item) continue;
            if (flag) item->hidden &= ~2;
            else item->hidden |= 2;
        }
    return 1;
}

// Mode 0 colours by fragment number, 1 by element, 2 by cluster. Any other mode changes nothing
// and returns 0.
int COglFragmentScene::SetAtomColouring(int mode) {
    if (mode < 0 || mode >= 3) return 0;
    for (std::size_t i = 0; i < items.size() && i < colourGroups.size(); ++i)
        if (items[i]) items[i]->group = colourGroups[i][static_cast<std::size_t>(mode)];
    return 1;
}

int COglFragmentScene::CopyGroupsFromTree(int, const std::vector<TreeGroupEntry>&) { return 0; }

}  // namespace trov::views
