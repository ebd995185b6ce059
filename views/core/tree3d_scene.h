#pragma once
// The scene of the three-dimensional tree window: one point per pattern read from a coordinates
// file (metric scaling or principal components) or from a spanning-tree file, whose links group
// the points (the shortest `linksShown` joined, the rest cut) and give each group of three or
// more its most representative member. It is also the base of the fragment and map scenes: six
// operations of theirs come after those of the scene base, and the link set can be drawn once
// per fragment (`copies`, `copyStride`).

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "views/core/display_list.h"
#include "views/core/ogl_scene.h"

namespace trov::views {

class TrackingRenderer;

// One entry of the groups a dendrogram hands to its linked windows: item number and group.
using TreeGroupEntry = std::pair<std::int32_t, std::int32_t>;

class COgl3DTreeScene : public COglScene {
public:
    COgl3DTreeScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);
    ~COgl3DTreeScene() override;

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    // `level` in: the row stride; out: the number of links.
    void GetGroups(std::int32_t* groups, std::size_t length, float* level) override;
    void SetDetail(int n) override;
    void SetGroups(const std::vector<ItemListRecord>& records) override;
    // Nothing for a tree with links.
    std::vector<ItemListRecord> GetItemList() override;
    int InitGL(SceneHost* host) override;
    int FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) override;
    // The Simplified flag, inverted; its new value.
    int ToggleMode() override;
    int CentreSelection() override;
    int SetTourStep(int step) override;
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;

    // The operations the fragment and map scenes give a meaning of their own.
    virtual int SetVisibleFragments(int count, const std::int32_t* list);
    virtual int ShowAllAtoms(int flag);
    // 0: refused here.
    virtual int SetAtomColouring(int mode);
    // Takes the dendrogram's groups by item number; 0 (and nothing changed) when its item count
    // differs from this scene's.
    virtual int CopyGroupsFromTree(int count, const std::vector<TreeGroupEntry>& entries);
    virtual int MarkRepresentatives();
    virtual int GroupByLinks();

    int HasExtraDimensions() const { return dimensionCount > 3 ? 1 : 0; }
    // The next, previous or first combination of three plotted axes.
    void StepPlottedAxes(bool next, bool reset);
    // The numbers of the marked members in file order, at most `length` of them; their count.
    int GetMarkedNumbers(std::int32_t* list, std::size_t length) const;
    // The text of the representative's information box.
    std::string RepresentativeInfo(int index) const;
    void ShowRepresentativeInfo(int index) const;
    std::string GetItemLabel(int index);

    // The GL-free parts of the window's set-up: shape and mark lists.
    void BuildShapeLists();
    void BuildMarkList();
    const DisplayList& ShapeList(int shape) const { return shapeLists_[static_cast<std::size_t>(shape)]; }
    const DisplayList& MarkList() const { return markList_; }

    // Projections of the main view and of the top view inset.
    void SetMainProjection(Renderer& r);
    void SetTopViewProjection(Renderer& r);

    std::uint32_t linkCount = 0;
    std::int32_t referenceCount = 0;
    std::int32_t uniformSize = 1;
    std::int32_t stacks = 15;
    std::vector<LinkRecord> links;
    std::int32_t axisCombination = 0;
    std::int32_t copies = 0;
    std::int32_t copyStride = 0;
    std::vector<std::string> fragmentNames;
    std::string itemLabelText;
    // The list the map scene draws besides its units.
    DisplayList extraList;

protected:
    void DrawTree(Renderer& r, int inset, int mainView, DepthPeeler* peeler);
    // Items in file order; the number of popped-up items put into popupList.
    int DrawItems(Renderer& r, std::vector<std::uint16_t>* popupList, DepthPeeler* peeler, int inset, int envelope);
    virtual void DrawItem(Renderer& r, int index, int envelope);
    void DrawVector(Renderer& r, int index);
    void DrawLinks(Renderer& r, int inset, DepthPeeler* peeler);
    void DrawPopups(Renderer& r, const std::vector<std::uint16_t>& popup, DepthPeeler* peeler);
    void DrawLabels(Renderer& r, double charWidth, double charHeight);
    // Whether the item is drawn at all in the current modes.
    bool Shown(const CSceneNode& item, bool envelopePass) const;
    // The masks, mode and clip rules for one end of a link.
    bool LinkEndShown(const CSceneNode& item) const;
    // Depth of a point in the rotated model.
    float ModelDepth(const CSceneNode& item) const;
    bool InOpaqueZone(const CSceneNode& item) const;
    // Transparency level of an item of `group`, in the rules of links and items.
    int TransparencyFor(std::int32_t group, bool inZone) const;
    CSceneNode* ItemAt(std::size_t index) const { return index < items.size() ? items[index] : nullptr; }
    // Makes the axis names and caption of the plotted axes.
    void NamePlottedAxes();
    // Display coordinates again from the data through the plotted axes (and the tour).
    void ProjectItems();

    std::array<DisplayList, 7> shapeLists_;
    DisplayList markList_;

private:
    void MakeLabelPositions(TrackingRenderer& r);
    // The model point under a stored label position, by the matrices the table was made with.
    bool LabelPoint(const std::vector<double>& table, std::size_t entry, double out[3]) const;

    // Label positions of label dragging (window x, y, depth; entry i + 1 for item i), made from
    // one visible frame and reached by the window through its view.
    std::vector<double> labelTable_;
    std::array<double, 16> labelModelView_{}, labelProjection_{};
    std::array<int, 4> labelViewport_{0, 0, 1, 1};
};

}  // namespace trov::views
