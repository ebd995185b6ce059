#pragma once
// One item of a scene and, in the dendrogram, one node of the tree, with the tree operations
// and the sort orders the kinds share. A node never owns its children or its parent.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trov::views {

inline constexpr std::size_t kLabelChars = 31;  // labels keep at most this many characters

class CSceneNode {
public:
    CSceneNode() = default;
    // The self-organising map's units carry n integers and a text of `length` characters.
    CSceneNode(std::size_t n, std::size_t length);
    // Shares the source's children; copies its level, position and parent.
    CSceneNode(const CSceneNode& source);
    CSceneNode& operator=(const CSceneNode&) = delete;
    virtual ~CSceneNode() = default;

    void AssignStructure(const CSceneNode& source);
    void AttachToParent();
    // Removes the node from its parent; a parent left with one child is replaced by it (and
    // deleted, answer 1), one left with none is detached and deleted the same way (answer 0).
    int Detach();
    void ReplaceChild(CSceneNode* replacement);
    CSceneNode* FirstLeaf();
    int CountDescendants(int start) const;
    CSceneNode* Root();
    CSceneNode* AncestorBelowLevel(float value);
    void CapLevels(float value);
    void ProjectAxes(int n, const int* axisList);
    void SortChildrenByX();
    std::size_t ChildCount() const { return children.size(); }

    // Label cut to 31 characters.
    void SetLabel(std::string_view text);

    std::int32_t id = 0;
    std::int32_t number = 0;
    std::int32_t selected = 0;
    std::int32_t group = 0;
    std::int32_t shape = 0;
    std::int32_t marked = 0;
    std::int32_t thinned = 0;
    std::int32_t reference = 0;
    std::int32_t hidden = 0;
    float level = 0.0f;
    float meanDistance = 0.0f;
    float size = 0.0f;
    std::array<float, 6> displayCoords{};
    std::array<float, 6> dataCoords{};
    std::string label;
    std::string shortText;  // at most 7 characters
    std::vector<CSceneNode*> children;
    CSceneNode* parent = nullptr;
    std::vector<std::int32_t> intBuffer;
    std::string textBuffer;
};

// A link of a drawn tree; sorted by length.
struct LinkRecord {
    std::int32_t from = 0, to = 0, spare = 0;
    float length = 0.0f;
};

// 0 when the lengths differ by less than 0.002, 1 when the first is longer, else -1.
int CompareLinkLength(const LinkRecord& a, const LinkRecord& b);
int CompareNodesByGroup(const CSceneNode* a, const CSceneNode* b);
// -1 when the first lies further left, else 1 (never 0).
int CompareNodesByX(const CSceneNode* a, const CSceneNode* b);

}  // namespace trov::views
