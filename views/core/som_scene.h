#pragma once
// The scene of the self-organising-map window: one unit per grid cell, sized by the samples
// mapped to it, with the members the host asks for by unit.

#include <cstdint>
#include <vector>

#include "views/core/som_file.h"
#include "views/core/tree3d_scene.h"

namespace trov::views {

class COglSomScene : public COgl3DTreeScene {
public:
    COglSomScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);

    // Units (or the surface in the scene's mode) on the tilted grid; the display-order table
    // becomes the units drawn.
    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    // The members of the unit at the position in the high word of `level`'s value, 1-based
    // sample numbers written below `length`.
    void GetGroups(std::int32_t* groups, std::size_t length, float* level) override;
    int FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) override;
    // 0, or 1 when the map is refused.
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;
    int CopyGroupsFromTree(int, const std::vector<TreeGroupEntry>&) override { return 0; }
    // The 1-based sample numbers of the unit at 1-based position `position` of the display-order
    // table; nothing for a position outside it.
    std::vector<std::int32_t> Channel(int position) const;

    // Units of the last drawing, in number order (0-based unit indices); the window's drawing
    // fills it, all units before any drawing.
    std::vector<std::int32_t> drawnUnits;
    SomMap map;

private:
    void BuildSurfaceList();
};

}  // namespace trov::views
