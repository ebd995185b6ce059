#pragma once
// The scene of the fragment window: every fragment of a fragment file superposed on its core
// atoms, atoms as items sized by element, the template's bonds repeated for every fragment.
// Atoms are coloured by fragment, element or cluster, whole fragments shown or hidden by the
// host, non-core atoms hidden while Show All Atoms is off.

#include <array>
#include <cstdint>
#include <vector>

#include "views/core/tree3d_scene.h"

namespace trov::views {

class COglFragmentScene : public COgl3DTreeScene {
public:
    COglFragmentScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);

    // Whether the fragments are superposed while reading (the window's useProcrustes).
    bool fit = true;

    // Simplified mode is never on: 0.
    int ToggleMode() override;
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;
    int SetVisibleFragments(int count, const std::int32_t* list) override;
    int ShowAllAtoms(int flag) override;
    int SetAtomColouring(int mode) override;
    int CopyGroupsFromTree(int count, const std::vector<TreeGroupEntry>& entries) override;
    int MarkRepresentatives() override { return 0; }
    int GroupByLinks() override { return 0; }

    std::array<std::uint8_t, 40> coreFlags{};
    // Per atom: fragment number, element colour index, cluster number.
    std::vector<std::array<std::int32_t, 3>> colourGroups;
};

}  // namespace trov::views
