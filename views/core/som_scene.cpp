#include "views/core/som_scene.h"

#include <new>

#include "views/core/scene_node.h"
#include "views/core/text_scanner.h"

namespace trov::views {

COglSomScene::COglSomScene(COglViewSettings* viewSettings, COglColourSettings* state, std::filesystem::path file)
    : COgl3DTreeScene(viewSettings, state, std::move(file)) {
    uniformSize = 0;
}

int COglSomScene::ReadData(TextScanner& in) {
    ReadLabels(in);
    try {
        if (ReadSomFile(in, map) != 0) return 1;
        drawnUnits.clear();
        for (const SomUnit& u : map.units) {
            CSceneNode* item = NewNode();
            item->id = item->number = static_cast<std::int32_t>(items.size() + 1);
            item->SetLabel(u.label);
            item->group = 1;
            item->shape = 6;
            item->displayCoords[0] = item->dataCoords[0] = u.x;
            item->displayCoords[1] = item->dataCoords[1] = u.y;
            item->level = u.level;
            item->size = u.size;
            drawnUnits.push_back(item->id - 1);
            items.push_back(item);
            order.push_back(item);
        }
    } catch (const std::bad_alloc&) {
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
    itemCount = static_cast<int>(items.size());
    dimensionCount = 3;
    view->itemScale = map.step / 100.0f;
    return 0;
}

std::vector<std::int32_t> COglSomScene::Channel(int position) const {
    if (position < 1 || position > static_cast<int>(drawnUnits.size())) return {};
    const std::size_t u = static_cast<std::size_t>(drawnUnits[static_cast<std::size_t>(position - 1)]);
    return u < map.units.size() ? SomChannel(map.units[u]) : std::vector<std::int32_t>{};
}

int COglSomScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0) {
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0) return 1;
        hoverText = " Pattern " + (name - 1 < groupNames.size() ? groupNames[name - 1] : std::string()) + " ";
        return 0;
    }
    if (name == 0 || name > kMaxItems || name > map.units.size()) return 1;
    hoverText = SomMemberText(map.units[name - 1]);
    return 0;
}

}  // namespace trov::views
