/*
 * Implements the tree surgery, walks and orderings of scene nodes. Links run both ways, through
 * parent and children, and the methods that restructure the tree must keep the two in step. Nodes
 * do not own each other, yet Detach deletes parents it makes redundant, so inner nodes must come
 * from new.
 */
#include "views/core/scene_node.h"

#include <algorithm>
#include <cmath>

namespace trov::views {

// The integers start at 0; the text stays empty and only has its room reserved.
CSceneNode::CSceneNode(std::size_t n, std::size_t length) : intBuffer(n, 0) { textBuffer.reserve(length); }

CSceneNode::CSceneNode(const CSceneNode& source) { AssignStructure(source); }

// The children still name the source as their parent, and the copied parent does not list this
// node until AttachToParent is called. Label, group and data coordinates are not copied.
void CSceneNode::AssignStructure(const CSceneNode& source) {
    level = source.level;
    for (int i = 0; i < 3; ++i) displayCoords[static_cast<std::size_t>(i)] = source.displayCoords[static_cast<std::size_t>(i)];
    parent = source.parent;
    children = source.children;
}

void CSceneNode::AttachToParent() {
    if (parent) parent->children.push_back(this);
}

// Example: root R holds P and X, and P holds A and B. Detaching A leaves P with B alone, so B
// takes P's place in R, P is deleted and the answer is 1. A root is kept even with one child or
// none, because it has no parent to pass them to.
int CSceneNode::Detach() {
    if (!parent) return 0;
    auto& siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return 0;
    siblings.erase(it);
    CSceneNode* p = parent;
    if (siblings.size() == 1 && p->parent) {
        p->ReplaceChild(siblings.front());
        delete p;
        return 1;
    }
    if (siblings.empty() && p->parent) {
        // This call can in turn collapse the grandparent, so the clean-up may climb several
        // levels.
        p->Detach();
        delete p;
    }
    return 0;
}

void CSceneNode::ReplaceChild(CSceneNode* replacement) {
    if (!parent) return;
    for (auto& c : parent->children)
        if (c == this) c = replacement;
    replacement->parent = parent;
}

CSceneNode* CSceneNode::FirstLeaf() {
    CSceneNode* n = this;
    while (!n->children.empty()) n = n->children.front();
    return n;
}

// Answers start plus the number of descendants: a node with two leaves gives 2 from start 0, and 3
// from start 1, which counts the node itself.
int CSceneNode::CountDescendants(int start) const {
    int count = start;
    for (const CSceneNode* c : children) count = c->CountDescendants(count + 1);
    return count;
}

CSceneNode* CSceneNode::Root() {
    CSceneNode* n = this;
    while (n->parent) n = n->parent;
    return n;
}

// With levels 0, 2, 5 and 9 going up and a value of 6, the node at 5 is returned. The node's own
// level is not tested.
CSceneNode* CSceneNode::AncestorBelowLevel(float value) {
    CSceneNode* n = this;
    while (n->parent && n->parent->level < value) n = n->parent;
    return n;
}

void CSceneNode::CapLevels(float value) {
    for (CSceneNode* c : children) c->CapLevels(value);
    if (level > value) level = value;
}

// The list {2, 0} puts data axis 2 on x and axis 0 on y. An axis outside 0 to 5 leaves its slot
// unchanged.
void CSceneNode::ProjectAxes(int n, const int* axisList) {
    for (int i = 0; i < n && i < 6; ++i) {
        const int a = axisList[i];
        if (a >= 0 && a < 6) displayCoords[static_cast<std::size_t>(i)] = dataCoords[static_cast<std::size_t>(a)];
    }
}

// Only the test for < 0 makes CompareNodesByX usable here, as it answers 1 both ways for equal
// positions; such children keep their order.
void CSceneNode::SortChildrenByX() {
    std::stable_sort(children.begin(), children.end(),
                     [](const CSceneNode* a, const CSceneNode* b) { return CompareNodesByX(a, b) < 0; });
}

void CSceneNode::SetLabel(std::string_view text) { label = std::string(text.substr(0, kLabelChars)); }

int CompareLinkLength(const LinkRecord& a, const LinkRecord& b) {
    if (std::fabs(a.length - b.length) < 0.002f) return 0;
    return a.length > b.length ? 1 : -1;
}

int CompareNodesByGroup(const CSceneNode* a, const CSceneNode* b) { return a->group - b->group; }

int CompareNodesByX(const CSceneNode* a, const CSceneNode* b) {
    return a->displayCoords[0] < b->displayCoords[0] ? -1 : 1;
}

}  // namespace trov::views
