#pragma once
// The silhouettes of a clustering: for every cluster the histogram of its members' silhouette
// values in twenty bins from -1 to 1, drawn as a grid of n x n panels that the user pages
// through; a bar's members are listed for the host and in the hover text.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/core/ogl_2d_scene.h"

namespace trov::views {

inline constexpr int kSilhouetteBins = 20;

class CSilhouetteCluster {
public:
    virtual ~CSilhouetteCluster() = default;
    std::int32_t group = 0;
    std::array<std::uint32_t, kSilhouetteBins> counts{};
    // Line index (from 0, among the member lines) of each member of a bin; only as long as
    // the bin has members.
    std::array<std::vector<std::int32_t>, kSilhouetteBins> members;
    // The bin members' labels joined by "," (at most 111 characters, "..." when cut short).
    std::array<std::string, kSilhouetteBins> memberText;
    std::array<int, kSilhouetteBins> textCut{};
};

class COglSilhouetteScene : public COgl2DScene {
public:
    using COgl2DScene::COgl2DScene;

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    int ClearSelection() override { return 0; }
    void SetGroups(const std::vector<ItemListRecord>& records) override;
    std::vector<ItemListRecord> GetItemList() override;
    int FindItem(std::string&, const char*, int, bool, bool, int) override { return 1; }
    int GetItemCount() override { return ClusterCount(); }
    int ReadData(TextScanner& in) override;
    int Pick(std::uint32_t kind, std::uint32_t name, bool shift, bool ctrl, int x, int y) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;

    // The members of one bin for the host: 1 + the line index of each, in reading order, into
    // `out` (at most `length`); nothing for a cluster position (from 1) or channel (1..20)
    // out of range. The number written.
    int GetChannel(std::int32_t* out, std::size_t length, int cluster, int channel) const;
    // The bin of a silhouette value.
    static int Bin(float value);
    // How far a page of n x n panels may move from `first` by `step`.
    int RowStep(int first, int step, int n) const;
    // One panel, as drawn in a cell of the grid (also in a selection pass).
    void DrawPanel(Renderer& r, int index, int n);
    // The arrows at the right edge that page up and down (pick names 0 and 40018 / 40019).
    void DrawScrollArrows(Renderer& r, int n);
    int ClusterCount() const { return static_cast<int>(clusters.size()); }

    std::vector<std::unique_ptr<CSilhouetteCluster>> clusters;
};

}  // namespace trov::views
