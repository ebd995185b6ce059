#pragma once
// Pie charts of sample compositions: one chart per record of a pie data file (mixture
// fractions of groups, or the cluster of each sample at a dendrogram's cut), laid out in a grid
// like the wells of a sample plate and drawn as tilted pies or stacked columns. A linked
// dendrogram hands every sample its new cluster; only the charts whose group changed are built
// again.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "views/core/helpers.h"
#include "views/core/linked_groups.h"
#include "views/core/ogl_scene.h"
#include "views/core/recorded_list.h"

namespace trov::views {

// A component of no group: drawn as an outline with a red "X", picked as group 0.
inline constexpr std::int32_t kUnassignedGroup = 20001;
inline constexpr int kMaxComponents = 10;

class PieRecord {
public:
    virtual ~PieRecord() = default;
    // The group of the first component with the largest fraction (component 0 when none).
    std::int32_t LargestGroup() const;

    std::int32_t componentCount = 0;
    std::int32_t selected = 0;
    std::int32_t pickedGroup = 0;
    std::array<std::int32_t, kMaxComponents> groups{};
    std::array<float, kMaxComponents> fractions{};
    std::string label;  // at most 31 characters
};

// The grid of a pie window: columns computed from the count and the layout factor when not
// given, cells 1.6 times as tall as wide filling 80 % of the view where it is tighter.
struct PieLayout {
    int columns = 0;
    int rows = 0;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
};
PieLayout ComputePieLayout(int pieCount, int pieColumns, float referenceAspect, float halfWidth, float halfHeight,
                           float projectionScale);

class COglPieScene : public COglScene {
public:
    using COglScene::COglScene;

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    void SetDetail(int n) override;
    int ClearSelection() override;
    // values[i] = selected, groups[i] = the picked group of pie i (the unassigned one as 0).
    int GetSelections(std::int32_t* values, std::int32_t* groups, std::size_t length) override;
    // By pie; a pie selected again keeps the group given for it, else takes its largest.
    int SetSelections(const std::int32_t* values, const std::int32_t* groups, std::size_t length) override;
    int InitGL(SceneHost* host) override;
    int FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) override;
    std::vector<std::string> ItemLabels() const override;
    int ToggleMode() override;
    int CentreSelection() override;
    int ReadData(TextScanner& in) override;
    int Pick(std::uint32_t kind, std::uint32_t name, bool shift, bool ctrl, int x, int y) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;
    double PixelToWorldX(double px) override;
    double PixelToWorldY(double py) override;

    // Every chart built again at the next draw.
    void BuildPieLists();
    // The dendrogram's groups: 0 when the list does not fit the pie count.
    int CopyGroupsFromTree(const std::vector<ItemGroup>& items);
    int StepComponent(bool forward);
    int StepPie(bool forward);
    float ColumnOffset(const PieRecord& pie) const;
    void DrawPies(Renderer& r, bool full);
    int PieCount() const { return static_cast<int>(pies.size()); }
    // Charts whose list was (re)made at the last draw.
    int ListsRefreshed() const { return listsRefreshed_; }

    std::vector<std::unique_ptr<PieRecord>> pies;
    int pieSlices = 72;
    int columnSlices = 15;
    int found = 0;

private:
    std::shared_ptr<const RecordedList> BuildPieList(const PieRecord& pie, double radius, double thickness) const;
    std::shared_ptr<const RecordedList> BuildColumnList(const PieRecord& pie, double radius, double length) const;
    const RecordedList& ListOf(std::size_t i, bool column);
    std::string ListKey(const PieRecord& pie, bool column) const;
    void ForgetLists();
    std::string GroupName(std::int32_t group) const;

    std::unordered_map<std::string, std::shared_ptr<const RecordedList>> cache_;
    std::vector<std::shared_ptr<const RecordedList>> pieLists_, columnLists_;
    FittedLabels fitted_;
    int builtTransparency_ = -1;
    Rgb builtOutline_{};
    int listsRefreshed_ = 0;
};

}  // namespace trov::views
