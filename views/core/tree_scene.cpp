/*
 * Turns a text file of named leaves and pairwise joins into a tree, cuts it at a level into
 * groups, and draws, picks, edits and saves it. Pools own the nodes and bare pointers link them:
 * leaves_ keeps file order, items and order keep drawing order. Most work is one post-order walk
 * in which AdvanceGroup counts the groups, so DrawTree, AssignGroups and BuildCompactTree have to
 * visit nodes alike for their group numbers to agree. Reading comes first, then NumberLeaves
 * (through InitGL for a window), then drawing. A drawing pass refills order and nodeBySequence,
 * and FindItem and MoveSubtree work from what it left there.
 */
#include "views/core/tree_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <unordered_set>

#include "views/core/helpers.h"
#include "views/core/pick_renderer.h"
#include "views/core/text_scanner.h"

namespace trov::views {

namespace {

// Joins closer than this share one node: with a node at 0.300, a join at 0.301 goes into it and
// one at 0.303 gets a node of its own. MoveSubtree uses the same distance to choose between an
// existing join and a new one.
constexpr float kLevelTolerance = 0.002f;
// Pick name that encloses the whole tree; Draw swaps it for another while the axis is drawn and
// puts it back.
constexpr std::uint32_t kTreeName = 10;
// Added to a node's sequence number to name its lines, which tells them from a leaf's bar, named
// by the leaf's id: the lines of the fifth node drawn are named 20005.
constexpr std::uint32_t kLineNames = 20000;

void Line(Renderer& r, double x1, double y1, double x2, double y2) {
    r.Begin(Primitive::Lines);
    r.Vertex(x1, y1);
    r.Vertex(x2, y2);
    r.End();
}

void Colour(Renderer& r, const Rgb& c) { r.Colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f); }

// Being a leaf is read from the missing children, not from a flag. A join that lost all its
// children would therefore pass for a leaf, which is why RemoveFromParent takes emptied joins out
// of the tree.
bool IsLeaf(const CSceneNode* n) { return n->children.empty(); }

// Calls visit(node) for every node below `top` in drawing order: children first, in order.
template <class Visit>
void PostOrder(CSceneNode* top, Visit visit) {
    // An explicit stack instead of recursion, since a chain of joins can be nearly as deep as
    // there are leaves. `next` is the child to descend into when the frame is on top again; once
    // it has passed the last child, the node itself is due.
    struct Frame {
        CSceneNode* node;
        std::size_t next;
    };
    std::vector<Frame> stack;
    for (CSceneNode* child : top->children) {
        stack.push_back({child, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next < f.node->children.size()) {
                CSceneNode* c = f.node->children[f.next++];
                // The push may move the stack's storage and leave f dangling, so `next` was
                // advanced before it and the loop starts over to fetch the reference again.
                stack.push_back({c, 0});
                continue;
            }
            // Copied out first, because pop_back ends the life of the frame f refers to.
            CSceneNode* node = f.node;
            stack.pop_back();
            visit(node);
        }
    }
}

// A level as "%f" writes it, with more decimals only where six would read back as another
// level: rounded, a join just outside another's tolerance could fall inside it.
std::string LevelText(float level) {
    // A level from 0 to 1 takes at most 61 characters here: a digit, the point and 59 decimals.
    char buffer[96] = "";
    // 0.25 is done at six decimals. 0.1234567 is not: "0.123457" reads back as another float, so
    // the loop goes on to seven decimals, which read back the same.
    for (int decimals = 6; decimals < 60; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(level));
        float back = 0;
        if (ScanText(buffer, "%f", &back) == 1 && back == level) break;
    }
    return buffer;
}

// Key of group k, counted from 0: a letter, then a number once the alphabet is used up, and a
// blank to separate it from the next. 0 gives "A ", 25 "Z ", 26 "A1 " and 53 "B2 ".
std::string GroupKey(int k) {
    char buffer[16];
    if (k < 26) std::snprintf(buffer, sizeof buffer, "%c ", 'A' + k);
    else std::snprintf(buffer, sizeof buffer, "%c%d ", 'A' + k % 26, k / 26);
    return buffer;
}

}  // namespace

// The tree's structure at one moment: the undo record of a subtree move. Restoring it and
// keeping the structure it replaced makes a second undo redo the move.
struct COglTreeScene::TreeState {
    // Parallel lists by pool index. An index keeps naming the same node because the pool only
    // grows between a capture and its restore: nodes taken out by a move stay in it, and Clear
    // drops the record before the pool.
    std::vector<CSceneNode*> nodes, parents;
    std::vector<std::vector<CSceneNode*>> children;
    std::vector<float> levels;

    // Links and levels are taken, selections and labels are not, so an undo leaves the selection
    // as it is at that time.
    static std::unique_ptr<TreeState> Capture(const std::vector<std::unique_ptr<CSceneNode>>& pool) {
        auto s = std::make_unique<TreeState>();
        s->nodes.reserve(pool.size());
        s->parents.reserve(pool.size());
        s->children.reserve(pool.size());
        s->levels.reserve(pool.size());
        for (const auto& n : pool) {
            s->nodes.push_back(n.get());
            s->parents.push_back(n->parent);
            s->children.push_back(n->children);
            s->levels.push_back(n->level);
        }
        return s;
    }
    // The pool can be longer than the record. If a move made a join as the tenth node, its record
    // has nine entries and restoring it unlinks the tenth; the state UndoMove captured just before
    // has ten and links it in again.
    void Restore(const std::vector<std::unique_ptr<CSceneNode>>& pool) const {
        for (std::size_t i = 0; i < pool.size(); ++i) {
            CSceneNode* n = pool[i].get();
            if (i < nodes.size()) {
                n->parent = parents[i];
                n->children = children[i];
                n->level = levels[i];
            } else {
                // Made after this state was taken: not part of that tree.
                n->parent = nullptr;
                n->children.clear();
            }
        }
    }
};

COglTreeScene::COglTreeScene(COglViewSettings* v, COglColourSettings* w, std::filesystem::path f)
    : COgl2DScene(v, w, std::move(f)) {}

// Defined here and not in the class, because destroying undo_ needs the complete TreeState, which
// this file defines.
COglTreeScene::~COglTreeScene() = default;

// The lists, the root and the undo record hold bare pointers into the pools, so they are emptied
// together with them; one left out would keep dangling pointers. ReadData also comes here to drop
// a tree it could not finish.
void COglTreeScene::Clear() {
    DropCompactTree();
    undo_.reset();
    pool_.clear();
    leaves_.clear();
    items.clear();
    order.clear();
    nodeBySequence.clear();
    root = nullptr;
    nodeCount = 0;
    itemCount = 0;
    pendingFind_ = 0;
}

// The pool holds pointers to the nodes, so the returned address stays valid while the pool grows.
// A node cut out of the tree is not freed before Clear, and the undo record counts on that.
CSceneNode* COglTreeScene::NewTreeNode() {
    pool_.push_back(std::make_unique<CSceneNode>());
    return pool_.back().get();
}

// Width in units of the tree's height, which is 1 from the leaf level to the root. An aspect that
// is not positive counts as 1, so Draw never divides by a zero width.
float COglTreeScene::TreeWidth() const {
    return windowState->referenceAspect > 0.0f ? windowState->referenceAspect : 1.0f;
}

// ---- reading -----------------------------------------------------------------------------

// The top cluster of every leaf through a union-find over the leaves, so that a long chain of
// joins costs no walk up the tree.
struct COglTreeScene::LeafClusters {
    // owner leads from a leaf's index towards the representative of its set, which owns itself.
    // top holds the cluster's highest node at the representative's index; at other indices it may
    // be out of date and must not be read without Find.
    std::vector<int> owner;
    std::vector<CSceneNode*> top;
    explicit LeafClusters(const std::vector<CSceneNode*>& leaves) : owner(leaves.size()), top(leaves) {
        for (std::size_t k = 0; k < owner.size(); ++k) owner[k] = static_cast<int>(k);
    }
    // The first walk finds the representative, the second hangs the entries of the path directly
    // under it, so later searches from them are short. With owner[3] = 2, owner[2] = 1 and
    // owner[1] = 1, Find(3) returns 1 and sets owner[3] to 1.
    int Find(int k) {
        int r = k;
        while (owner[static_cast<std::size_t>(r)] != r) r = owner[static_cast<std::size_t>(r)];
        while (owner[static_cast<std::size_t>(k)] != r) {
            const int next = owner[static_cast<std::size_t>(k)];
            owner[static_cast<std::size_t>(k)] = r;
            k = next;
        }
        return r;
    }
    CSceneNode* TopOf(int k) { return top[static_cast<std::size_t>(Find(k))]; }
};

// Unites the clusters of two leaves at `level`, in the node of either cluster or in a new one.
// ReadData calls it with rising levels. If leaves 1 and 2 joined at 0.300, a join of 2 and 3 at
// 0.301 makes leaf 3 a third child of that node, whose level stays 0.300.
void COglTreeScene::JoinClusters(LeafClusters& clusters, int leafA, int leafB, float level) {
    const int ra = clusters.Find(leafA), rb = clusters.Find(leafB);
    // Both leaves are in one cluster already, so the line adds nothing; going on would hang the
    // cluster under itself and make a cycle.
    if (ra == rb) return;
    CSceneNode* a = clusters.top[static_cast<std::size_t>(ra)];
    CSceneNode* b = clusters.top[static_cast<std::size_t>(rb)];
    CSceneNode* joined = nullptr;
    // A leaf cannot take the other cluster in: given children, it would stop being a leaf and its
    // item would be lost.
    const bool aTakes = !IsLeaf(a) && std::fabs(a->level - level) < kLevelTolerance;
    const bool bTakes = !IsLeaf(b) && std::fabs(b->level - level) < kLevelTolerance;
    // Where both joins lie within the tolerance, the higher takes the lower in: hung under a lower
    // join it would be drawn above its parent, and its saved lines would read back as another tree.
    if (aTakes && (!bTakes || b->level <= a->level)) {
        b->parent = a;
        b->AttachToParent();
        joined = a;
    } else if (bTakes) {
        a->parent = b;
        a->AttachToParent();
        joined = b;
    } else {
        joined = NewTreeNode();
        joined->level = level;
        a->parent = b->parent = joined;
        a->AttachToParent();
        b->AttachToParent();
        // ReadData has counted the leaves and the root beforehand, so only the joins are added
        // here.
        ++nodeCount;
    }
    // ra stays the representative, so the new top has to go into its slot. The slot of rb keeps an
    // old node that nobody reads, since look-ups go through Find.
    clusters.owner[static_cast<std::size_t>(rb)] = ra;
    clusters.top[static_cast<std::size_t>(ra)] = joined;
}

// Reads, in this order, the part ReadLabels takes, an optional line of three levels, the leaf
// count, that many names, and join lines up to the end. Returns 0, or 1 on failure, and a failure
// leaves the scene without nodes.
int COglTreeScene::ReadData(TextScanner& in) {
    try {
        Clear();
        // The sign of the level chooses its source. With 0.5 treeModified is set and the view's
        // level stands, the file's level line being skipped; with -0.5 it is cleared and the line,
        // if there is one, replaces the level.
        view->treeModified = view->level >= 0.0f ? 1 : 0;
        view->level = std::fabs(view->level);
        ReadLabels(in);

        const std::size_t mark = in.Position();
        const std::string header = in.ReadLine(127);
        // A point tells the line of levels from the leaf count, which is a whole number. Without
        // one the position is put back, so that the same line is read as the count.
        if (header.find('.') != std::string::npos) {
            if (view->treeModified == 0) {
                float cut = 0, ref1 = 0, ref2 = 0;
                if (ScanText(header, "%f %f %f", &cut, &ref1, &ref2) != 3) return 1;
                view->level = cut;
                view->referenceLevel1 = ref1;
                view->referenceLevel2 = ref2;
            }
        } else {
            in.Seek(mark);
        }
        // Applies to a level from either source, before any group is formed from it.
        view->level = std::clamp(view->level, view->levelMin, view->levelMax);

        std::int32_t n = 0;
        if (in.Scan("%d", &n) != 1) return 1;
        // n leaves are announced, m are kept. A negative count gives m = 0, and the loop over n
        // then reads nothing.
        const std::int32_t m = std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(kMaxItems));
        if (n > static_cast<std::int32_t>(kMaxItems)) ShowMessage("Too many patterns, extras are ignored", 1102);
        nodeCount = m + 1;
        root = NewTreeNode();
        // Runs to n and not to m: the names of ignored leaves have to be consumed as well, or they
        // would be taken for join lines.
        for (std::int32_t k = 0; k < n; ++k) {
            const auto token = in.Token();
            if (!token) {
                Clear();
                return 1;
            }
            if (k < m) {
                CSceneNode* leaf = NewTreeNode();
                leaf->SetLabel(*token);
                // The place in the file, from 1. Join lines, selections and group tables use this
                // number, and the leaf stays at leaves_[number - 1].
                leaf->number = k + 1;
                leaves_.push_back(leaf);
            }
        }

        // Every valid join line is kept, whatever their number.
        std::vector<Join> joins;
        while (!in.AtEnd()) {
            const std::string line = in.ReadLine(127);
            std::int32_t a = 0, b = 0;
            float level = 0;
            // Lines that hold no join, blank ones for instance, are passed over and do not fail
            // the file.
            if (ScanText(line, "%d %d %f", &a, &b, &level) != 3) continue;
            // The upper bound also drops joins to leaves beyond the kept ones; a line joining a
            // leaf to itself says nothing.
            if (a == b || a < 1 || b < 1 || a > m || b > m) continue;
            // Written as a negated range so that NaN, which fails both comparisons, is turned away
            // too. 1 itself is excluded because the root stands there.
            if (!(level >= 0.0f && level < 1.0f)) continue;
            joins.push_back({a - 1, b - 1, level});
        }
        // Exact levels in file order: the tolerance only merges joins into one node.
        std::stable_sort(joins.begin(), joins.end(), [](const Join& x, const Join& y) { return x.level < y.level; });
        LeafClusters clusters(leaves_);
        // Marks the leaves that a join line names, so that the clusters can be attached to the
        // root first and the single leaves after them.
        std::vector<bool> joined(static_cast<std::size_t>(m), false);
        for (const Join& j : joins) {
            JoinClusters(clusters, j.a, j.b, j.level);
            joined[static_cast<std::size_t>(j.a)] = joined[static_cast<std::size_t>(j.b)] = true;
        }

        root->level = 1.0f;
        // The leaves of a cluster share one top node; the set lets it be attached once, at the
        // first of its leaves in file order.
        std::unordered_set<CSceneNode*> placed;
        for (int k = 0; k < m; ++k) {
            if (!joined[static_cast<std::size_t>(k)]) continue;
            CSceneNode* t = clusters.TopOf(k);
            if (placed.insert(t).second) {
                t->parent = root;
                t->AttachToParent();
            }
        }
        for (int k = 0; k < m; ++k) {
            if (joined[static_cast<std::size_t>(k)]) continue;
            leaves_[static_cast<std::size_t>(k)]->parent = root;
            leaves_[static_cast<std::size_t>(k)]->AttachToParent();
        }
        // Sequence number 0 is the root's; a drawing pass adds the other nodes from 1 on.
        nodeBySequence.assign(1, root);
        return 0;
    } catch (const std::bad_alloc&) {
        Clear();
        ShowMessage("Memory allocation failed", 1101);
        return 1;
    }
}

// Gives the leaves their ids, from 1 in drawing order, so that the leaf with id i is items[i - 1].
// The id differs from the file number: if the third leaf of the file is drawn first, its number is
// 3 and its id 1. It also fills order, so groups can be listed without a drawing pass.
int COglTreeScene::NumberLeaves() {
    items.clear();
    order.clear();
    if (!root) {
        itemCount = 0;
        return 0;
    }
    PostOrder(root, [&](CSceneNode* n) {
        if (!IsLeaf(n) || items.size() >= kMaxItems) return;
        n->id = static_cast<std::int32_t>(items.size() + 1);
        items.push_back(n);
        order.push_back(n);
    });
    itemCount = static_cast<int>(items.size());
    return itemCount;
}

int COglTreeScene::InitGL(SceneHost* h) {
    COgl2DScene::InitGL(h);
    const float width = TreeWidth();
    // Half the width, taken off by Draw to bring the middle of the tree to x = 0.
    offsetX = width / 2.0f;
    verticalOffset = kLeafLevelOffset;
    leafSpacing = width;
    nodeBySequence.assign(1, root);
    const int leaves = NumberLeaves();
    if (leaves == 0) return 1;
    // The outer leaves stand on the tree's edges, so n leaves have n - 1 gaps: five leaves over a
    // width of 2 are 0.5 apart. A single leaf keeps the full width, which avoids a division by
    // zero.
    if (leaves > 1) leafSpacing = width / static_cast<float>(leaves - 1);
    // The focus is a position from 1 to the leaf count. One outside falls back to the middle by
    // the formula Draw uses for `mid`: 3 of five leaves, 2 of four.
    if (view->focus1 < 1 || view->focus1 > leaves) view->focus1 = static_cast<std::int32_t>(leaves / 2.0 + 0.5);
    AssignGroups();
    BuildLegendList(false, nullptr);
    return 0;
}

// ---- groups ------------------------------------------------------------------------------

void COglTreeScene::AdvanceGroup(CSceneNode* node) {
    // Called in post-order for leaves and for joins below the cut. A node whose parent lies at or
    // above the cut closes its group, and the next call opens a new one. With the cut at 0.5,
    // leaves 1 and 2 joined at 0.3 and leaf 3 joined to them at 0.8, leaf 1 raises the counter to
    // 1, leaf 2 keeps it, the join at 0.3 sets the flag and leaf 3 raises it to 2.
    if (groupStartPending) {
        groupStartPending = false;
        ++groupCounter;
    }
    groupStartPending = node->parent && node->parent->level >= Cut();
}

// Entry i is the group, from 1, of the leaf numbered i + 1, and groupsOut the number of groups. It
// changes no node and ignores the compact tree, so it serves scenes that have no window too.
std::vector<std::int32_t> COglTreeScene::GroupsAtCut(std::int32_t& groupsOut) const {
    std::vector<std::int32_t> groups(leaves_.size(), 0);
    groupsOut = 0;
    if (!root) return groups;
    // Each leaf's cluster is its highest ancestor reached while the parent joins below the cut,
    // found top-down once for all leaves.
    const float cut = view->level;
    std::vector<std::pair<const CSceneNode*, const CSceneNode*>> stack;  // node, its cluster
    // Pushed from last to first, so that the nodes come off the stack from left to right and the
    // groups are numbered that way.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) stack.push_back({*it, *it});
    const CSceneNode* previous = nullptr;
    while (!stack.empty()) {
        const auto [node, cluster] = stack.back();
        stack.pop_back();
        if (IsLeaf(node)) {
            // The leaves of a cluster follow one another in this order, so comparing with the
            // previous leaf's cluster is enough to notice a new group.
            if (cluster != previous) ++groupsOut;
            previous = cluster;
            if (node->number >= 1 && static_cast<std::size_t>(node->number) <= groups.size())
                groups[static_cast<std::size_t>(node->number - 1)] = groupsOut;
            continue;
        }
        // Below the cut the children stay in the cluster of their ancestor; from the cut up each
        // child begins its own. With the cut at 0.5, a join at 0.8 makes clusters of its children,
        // and a child join at 0.3 passes its own on to its leaves.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back({*it, node->level < cut ? cluster : *it});
    }
    return groups;
}

int COglTreeScene::SetSelections(const std::int32_t* values, const std::int32_t* flags, std::size_t length) {
    // The table is indexed by file number less one. A null table, or one too short for the leaf,
    // clears its mark; the number is tested before the slot is used, since 0 would wrap round to a
    // huge index.
    for (CSceneNode* leaf : leaves_) {
        const std::size_t slot = static_cast<std::size_t>(leaf->number - 1);
        leaf->selected = values && leaf->number >= 1 && slot < length && values[slot] >= 1 ? 1 : 0;
    }
    return COgl2DScene::SetSelections(values, flags, length);
}

std::vector<std::string> COglTreeScene::LabelsByNumber() const {
    std::vector<std::string> labels;
    labels.reserve(leaves_.size());
    for (const CSceneNode* leaf : leaves_) labels.push_back(leaf->label);
    return labels;
}

void COglTreeScene::AssignGroups() {
    // The groups a drawing pass gives, over the tree it draws: the host may ask before a frame.
    CSceneNode* top = compactRoot ? compactRoot : root;
    order.clear();
    if (!top) return;
    // The starting state AdvanceGroup needs: no group yet, and the first leaf opens group 1.
    groupCounter = 0;
    groupStartPending = true;
    PostOrder(top, [&](CSceneNode* node) {
        if (IsLeaf(node)) {
            AdvanceGroup(node);
            node->group = static_cast<std::int32_t>(groupCounter);
            order.push_back(node);
        } else {
            // A join below the cut belongs to the group of the leaves under it. One at or above
            // the cut spans several groups and gets 0.
            const bool below = node->level < Cut();
            if (below) AdvanceGroup(node);
            node->group = below ? static_cast<std::int32_t>(groupCounter) : 0;
        }
    });
}

// Fills a table with one row per group, holding the numbers of its leaves; `level` brings the row
// stride and takes back the cut level. With a stride of 4, the groups {3, 1} and {2} write 3 and 1
// at entries 0 and 1 and 2 at entry 4. Other entries are not touched, so the caller has to clear
// them.
void COglTreeScene::GetGroups(std::int32_t* groups, std::size_t length, float* level) {
    AssignGroups();
    const double strideValue = level ? *level : 0.0;
    // A null `level` or a stride below 1 gives 0, and then nothing is written.
    const std::size_t stride = strideValue >= 1.0 ? static_cast<std::size_t>(strideValue) : 0;
    std::size_t row = 0, column = 0;
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < order.size() && i < static_cast<std::size_t>(itemCount); ++i) {
        const CSceneNode* leaf = order[i];
        if (!leaf) break;
        // Leaves of a group are neighbours in order, so a change of number starts the next row.
        if (i > 0 && leaf->group != previous) {
            ++row;
            column = 0;
        }
        previous = leaf->group;
        // A group longer than a row would run into the next row's numbers.
        if (groups && column < stride && row * stride + column < length) groups[row * stride + column] = leaf->number;
        ++column;
    }
    if (level) *level = view->level;
}

std::vector<ItemGroup> COglTreeScene::GetItemTable() {
    AssignGroups();
    std::vector<ItemGroup> table;
    table.reserve(items.size());
    for (const CSceneNode* item : items) {
        if (!item) break;
        table.push_back({item->number, item->group});
    }
    return table;
}

// ---- drawing -----------------------------------------------------------------------------

bool COglTreeScene::Visible(const CSceneNode* node, bool isLeaf) const {
    // 0 shows everything, a negative mode shows the masked group alone, a positive one hides it. A
    // join at or above the cut belongs to no group, so it vanishes in the negative mode and stays
    // in the positive one.
    const int mode = view->groupHideMode;
    if (mode == 0) return true;
    const bool ofMasked = node->group == view->maskedGroup && (isLeaf || node->level < Cut());
    return mode < 0 ? ofMasked : !ofMasked;
}

// Tests for overlap, not containment: a join wider than the window has both ends outside and must
// still be drawn.
bool COglTreeScene::InView(double from, double to) const { return to >= cullFrom_ && from <= cullTo_; }

void COglTreeScene::FindVisibleRange(Renderer& r) {
    // Only what lies in the viewport is sent to the renderer (a frame, a pick or an outline);
    // the walk itself still visits every node for the groups and the sequence numbers.
    cullFrom_ = -std::numeric_limits<double>::infinity();
    cullTo_ = std::numeric_limits<double>::infinity();
    auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
    // Without projection there is nothing to compare with: the limits stay infinite and the whole
    // tree is sent.
    if (!tracking) return;
    // Two points give the linear map from model x to window x, offset a and b pixels per unit, and
    // its inverse turns the viewport's edges into model x. With a = 400, b = 200 and a viewport
    // from 0 to 800, the range is -404 / 200 = -2.02 to 404 / 200 = 2.02.
    const double a = tracking->Project(0.0, 0.0, 0.0)[0];
    const double b = tracking->Project(1.0, 0.0, 0.0)[0] - a;
    // A scale of almost zero cannot be inverted; everything is then drawn.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(b) < 1e-12) return;
    const auto& vp = tracking->CurrentViewport();
    const double margin = 4.0;
    double from = (vp[0] - margin - a) / b, to = (vp[0] + vp[2] + margin - a) / b;
    // A mirrored x axis makes b negative and would leave the range upside down.
    if (from > to) std::swap(from, to);
    cullFrom_ = from;
    cullTo_ = to;
}

// stripesOn_ and, below, stippleOn_ mirror the renderer's state to leave out needless switches.
// Between Draw's reset and its end, switching either one directly would make the next call here
// skip a change that is needed.
void COglTreeScene::SetStripes(Renderer& r, bool on) {
    if (stripesOn_ == on) return;
    EnableStripes(r, on);
    stripesOn_ = on;
}

void COglTreeScene::SetStipple(Renderer& r, bool on) {
    if (stippleOn_ == on) return;
    if (on) r.Enable(Cap::PolygonStipple);
    else r.Disable(Cap::PolygonStipple);
    stippleOn_ = on;
}

// While batching the colour is only remembered and goes with each vertex. Sent now, it would no
// longer be in force when the collected lines are drawn.
void COglTreeScene::Pen(Renderer& r, float red, float green, float blue, float alpha) {
    if (batching_) pen_ = {red, green, blue, alpha};
    else r.Colour(red, green, blue, alpha);
}

// Each transparency level takes a tenth off the opacity: level 3 gives an alpha of 0.7.
void COglTreeScene::PenGroup(Renderer& r, std::int32_t group) {
    float rgb[3];
    GroupColour(group, rgb);
    Pen(r, rgb[0], rgb[1], rgb[2], 1.0f - 0.1f * static_cast<float>(view->transparencyLevel));
}

// Outside a batch the line goes out at once, while the names pushed around it still hold.
void COglTreeScene::EmitLine(Renderer& r, double x1, double y1, double x2, double y2) {
    if (!batching_) {
        Line(r, x1, y1, x2, y2);
        return;
    }
    lineBatch_.push_back({static_cast<float>(x1), static_cast<float>(y1), pen_});
    lineBatch_.push_back({static_cast<float>(x2), static_cast<float>(y2), pen_});
}

void COglTreeScene::EmitFill(Renderer& r, double x1, double y1, double x2, double y2) {
    if (!batching_) {
        // The pattern stays on after this fill; the next bar drawn as a rectangle, or the end of
        // Draw's walk, turns it off.
        SetStripes(r, false);
        SetStipple(r, true);
        r.Rect(x1, y1, x2, y2);
        return;
    }
    const float a = static_cast<float>(x1), b = static_cast<float>(y1), c = static_cast<float>(x2), d = static_cast<float>(y2);
    // The corners run round the rectangle, as quads need them; another order would give a crossed
    // shape.
    fillBatch_.push_back({a, b, pen_});
    fillBatch_.push_back({c, b, pen_});
    fillBatch_.push_back({c, d, pen_});
    fillBatch_.push_back({a, d, pen_});
}

void COglTreeScene::FlushBatches(Renderer& r) {
    // The clusters' fills under all lines, each kind in one run of primitives.
    if (!fillBatch_.empty()) {
        SetStripes(r, false);
        SetStipple(r, true);
        r.Begin(Primitive::Quads);
        for (const BatchVertex& v : fillBatch_) {
            r.Colour(v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
            r.Vertex(v.x, v.y);
        }
        r.End();
        SetStipple(r, false);
    }
    if (!lineBatch_.empty()) {
        r.Begin(Primitive::Lines);
        for (const BatchVertex& v : lineBatch_) {
            r.Colour(v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
            r.Vertex(v.x, v.y);
        }
        r.End();
    }
    // Emptied for the next frame, which would otherwise draw these primitives again.
    fillBatch_.clear();
    lineBatch_.clear();
}

// Runs from the node up to its parent's level, where the parent's horizontal line meets it. When
// one group alone is shown, the joins above the cut are not drawn, so the stem of the group's top
// goes on to 1.
void COglTreeScene::DrawStem(Renderer& r, CSceneNode* node, float x, float from) {
    float to = node->parent ? node->parent->level : 1.0f;
    if (view->groupHideMode < 0 && view->maskedGroup != 0 && node->parent && node->parent->level >= Cut()) to = 1.0f;
    EmitLine(r, x, from, x, to);
}

void COglTreeScene::DrawLeaf(Renderer& r, CSceneNode* leaf, double zoom, bool show) {
    const COglColourSettings& w = *windowState;
    const float x = runningX;
    // A hidden or culled leaf takes its place as well, because the joins above are centred on
    // these coordinates.
    runningX += leafSpacing;
    leaf->displayCoords[0] = x;
    leaf->displayCoords[1] = 0.0f;
    // Divided by the zoom that the matrix applies, so the bar keeps its height on the screen. A
    // selected leaf's bar is half as long again.
    const double h = 0.05 / zoom * (leaf->selected ? 1.5 : 1.0);
    // At most half the spacing, so neighbouring bars do not overlap. Where more than 1.5 pixels
    // are available it is halved to open a gap: 4 pixels become 2.
    double half = std::min(h, static_cast<double>(leafSpacing) * 0.5);
    if (half * pixelsPerUnit > 1.5) half *= 0.5;
    const double pixels = half * pixelsPerUnit;
    // A spacing is allowed on both sides, since the bar reaches beyond the leaf's x. Culling stops
    // the drawing only; names and counters go on.
    show = show && InView(x - leafSpacing, x + leafSpacing);
    r.PushName(static_cast<std::uint32_t>(leaf->id));
    if (show && placingPoints_) {
        if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) {
            // Records the middle of the bar in window pixels, if it lies in the viewport. Window y
            // grows upwards here and is stored from the top, hence the subtraction from the client
            // height.
            const auto at = tracking->Project(x, -h / 2.0, 0.0);
            const auto& vp = tracking->CurrentViewport();
            if (at[0] >= vp[0] && at[0] <= vp[0] + vp[2] && at[1] >= vp[1] && at[1] <= vp[1] + vp[3])
                placedPoints_.push_back({leaf->number, static_cast<int>(std::lround(at[0])),
                                         static_cast<int>(std::lround(windowState->clientHeight - at[1]))});
        }
    }
    if (show) {
        if (!feedback_) {
            if (pixels <= 0.5) {
                // Stripes cannot show on a bar narrower than a pixel.
                PenGroup(r, leaf->group);
                EmitLine(r, x, -h, x, 0.0);
            } else {
                SetStripes(r, SetGroupColour(r, leaf->group, false, view->transparencyLevel));
                SetStipple(r, false);
                r.Rect(x - half, -h, x + half, 0.0);
            }
            SetStripes(r, false);
        }
        // The frame in the background colour sets neighbouring bars apart. On a narrow bar it
        // would cover the colour, so with a line width of 1 it needs a half width above 1.5
        // pixels. The outline pass draws nothing but this frame, in any width.
        if (feedback_ || pixels > w.lineWidth + 0.5) {
            if (!feedback_) Colour(r, w.background);
            r.Begin(Primitive::LineLoop);
            r.Vertex(x - half, -h);
            r.Vertex(x + half, -h);
            r.Vertex(x + half, 0.0);
            r.Vertex(x - half, 0.0);
            r.End();
        }
        if (r.Rendering() && !feedback_ && (w.showAllLabels || (w.showSelectedLabels && leaf->selected))) {
            // Labels only where they can be seen, and none over its left neighbour: 20000 leaves
            // in a window of a thousand pixels would otherwise write each column twenty times.
            bool draw = true;
            if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) {
                const double px = tracking->Project(x, 0.0, 0.0)[0];
                const auto& vp = tracking->CurrentViewport();
                const double margin = labelPixels_;
                // Measured from the last label drawn, not from the last leaf. With labels 12
                // pixels high and leaves 5 pixels apart, those at 0, 15 and 30 are drawn.
                if (px < vp[0] - margin || px > vp[0] + vp[2] + margin || std::fabs(px - lastLabelPixel_) < labelPixels_) draw = false;
                else lastLabelPixel_ = px;
            }
            // The fitted labels are in file order, unlike the walk.
            const std::size_t k = static_cast<std::size_t>(leaf->number - 1);
            if (draw && k < drawnLabels_.size()) {
                r.Colour(w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f);
                DrawnLabel& label = drawnLabels_[k];
                const int pixels = TextPixels(w.textMetrics, label.text);
                // A turned label starts a small gap below the bar. A level one starts half its
                // length left of the leaf: 40 pixels at 200 pixels per unit are 0.1 units.
                std::array<double, 2> at{x, -h - 0.3 * labelHeight / zoom};
                if (levelLabels_) at = {x - pixels / 2.0 / pixelsPerUnit, -h - labelHeight / zoom};
                r.RasterPos(at[0], at[1]);
                if (levelLabels_) r.Text(label.text);
                else r.TextDown(label.text);
                if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r); tracking && !label.text.empty()) {
                    const auto p = tracking->Project(at[0], at[1], 0.0);
                    const int top = static_cast<int>(std::lround(w.clientHeight - p[1]));
                    // The rectangle is kept in window pixels from the top. For a turned label the
                    // text height becomes the width and the text length the height.
                    label.drawn = true;
                    if (levelLabels_) {
                        label.x = static_cast<int>(std::lround(p[0]));
                        label.y = top - w.textMetrics.ascent;
                        label.width = pixels;
                        label.height = w.textMetrics.height;
                    } else {
                        label.x = static_cast<int>(std::lround(p[0])) - w.textMetrics.height / 2;
                        label.y = top;
                        label.width = w.textMetrics.height;
                        label.height = pixels;
                    }
                }
            }
        }
    }
    r.PopName();
    // From here the name carries the sequence number, which NodeBySequence turns back into the
    // node.
    r.PushName(kLineNames + drawCounter);
    if (show) {
        if (!feedback_) {
            float rgb[3];
            GroupColour(leaf->group, rgb);
            // At a cut of 0 each leaf is a group of its own, and the stems take the plain
            // foreground colour.
            if (Cut() > 0.0f) Pen(r, rgb[0], rgb[1], rgb[2]);
            else Pen(r, w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f);
        }
        DrawStem(r, leaf, x, 0.0f);
    }
    r.PopName();
}

void COglTreeScene::DrawJoin(Renderer& r, CSceneNode* node, float first, float last, bool show) {
    const COglColourSettings& w = *windowState;
    const float x = (first + last) / 2.0f;
    // The parent's DrawJoin reads this x, which post-order has set in time.
    node->displayCoords[0] = x;
    node->displayCoords[1] = node->level;
    const bool below = node->level < Cut();
    show = show && InView(first, last);
    if (show && below && !feedback_) {
        PenGroup(r, static_cast<std::int32_t>(groupCounter));
        // The fill reaches down to the leaves, so within a cluster the fill of an outer join lies
        // over those of the joins inside it.
        EmitFill(r, first, 0.0, last, node->level);
    }
    r.PushName(kLineNames + drawCounter);
    if (show) {
        if (!feedback_) {
            if (below) {
                float rgb[3];
                GroupColour(static_cast<std::int32_t>(groupCounter), rgb);
                Pen(r, rgb[0], rgb[1], rgb[2]);
            } else {
                Pen(r, w.foreground.r / 255.0f, w.foreground.g / 255.0f, w.foreground.b / 255.0f);
            }
        }
        EmitLine(r, first, node->level, last, node->level);
        DrawStem(r, node, x, node->level);
    }
    r.PopName();
}

void COglTreeScene::DrawTree(Renderer& r, CSceneNode* top, double zoom) {
    PostOrder(top, [&](CSceneNode* node) {
        // nodeBySequence starts with the root at 0, so after the push this node sits at index
        // drawCounter. The two must advance together.
        ++drawCounter;
        nodeBySequence.push_back(node);
        // Post-order puts a subtree into one unbroken run of numbers that ends with its top, so
        // two bounds describe a dragged subtree: a node 7 with three descendants is 4 to 7. The
        // markers passed here tell DragOutlineRenderer where to start and stop.
        if (drawCounter == dragFirst && dragFirst != 0) {
            r.Enable(Cap::Blend);
            r.PassThrough(static_cast<float>(dragFirst));
        }
        if (drawCounter == dragLast + 1 && dragLast != 0) {
            r.Disable(Cap::Blend);
            r.PassThrough(static_cast<float>(dragLast + 1));
        }
        if (IsLeaf(node)) {
            AdvanceGroup(node);
            node->group = static_cast<std::int32_t>(groupCounter);
            order.push_back(node);
            ++placedLeaves;
            DrawLeaf(r, node, zoom, Visible(node, true));
        } else {
            const bool below = node->level < Cut();
            if (below) AdvanceGroup(node);
            node->group = below ? static_cast<std::int32_t>(groupCounter) : 0;
            // The children have been visited already, so their x belongs to this pass.
            const float first = node->children.front()->displayCoords[0];
            const float last = node->children.back()->displayCoords[0];
            DrawJoin(r, node, first, last, Visible(node, false));
        }
    });
}

void COglTreeScene::DrawCutLines(Renderer& r) {
    // Draw has scaled x to the tree's width, so -0.5 to 0.5 spans it. The cut is drawn before the
    // stipple is switched on and stays solid; PopAttrib ends the dashes.
    Line(r, -0.5, Cut(), 0.5, Cut());
    r.PushAttrib(AttribBits::Line | AttribBits::Enable);
    r.LineStipple(1, 0x2222);
    r.Enable(Cap::LineStipple);
    int dashed = 0;
    for (float ref : {view->referenceLevel1, view->referenceLevel2}) {
        // A reference level of 0 or 1, or outside them, draws no line.
        if (ref > 0.0f && ref < 1.0f) {
            Line(r, -0.5, ref, 0.5, ref);
            ++dashed;
        }
    }
    r.PopAttrib();
    // Picks and outline passes leave the count of the last frame as it is.
    if (r.Rendering()) dashedLinesDrawn = dashed;
}

void COglTreeScene::FitLeafLabels(Renderer& r, double zoom) {
    const COglColourSettings& w = *windowState;
    std::vector<std::string> names = ItemNames();
    const int limit = LimitKeepingLabelsApart(names, w.labelLength);
    int widest = 0;
    for (std::string& name : names) {
        name = std::string(LabelPart(name, limit));
        widest = std::max(widest, TextPixels(w.textMetrics, name));
    }
    // Level under the leaves where every label fits between its neighbours; else turned, each
    // down to the view's lower edge at most (under a picked leaf's longer bar). The tree is
    // raised into the room above it (short of its top's scale label) as far as the longest label
    // needs; labels longer than the room left are shortened to fit it, so that the labels that
    // differ still differ as drawn.
    const double spacingPixels = static_cast<double>(leafSpacing) * pixelsPerUnit;
    // A widest label of 30 pixels lies level with leaves 40 pixels apart; at 31 pixels it would
    // need 32, and the labels are turned.
    levelLabels_ = widest + 2.0 <= spacingPixels;
    double room = levelLabels_ ? spacingPixels : 1e9;
    auto* tracking = dynamic_cast<TrackingRenderer*>(&r);
    // Window pixels per unit of height. It stays 0 without a tracking renderer, and then the tree
    // is not raised and turned labels are not shortened to the window.
    const double unit = tracking ? tracking->Project(0.0, 1.0, 0.0)[1] - tracking->Project(0.0, 0.0, 0.0)[1] : 0.0;
    if (unit > 0.0) {
        const auto& vp = tracking->CurrentViewport();
        // Where a turned label starts below the longest bar: 0.075 is DrawLeaf's 0.05 times 1.5
        // for a selected leaf, followed by the same gap as there.
        const double start = tracking->Project(0.0, -0.075 / zoom - 0.3 * labelHeight / zoom, 0.0)[1];
        const double top = tracking->Project(0.0, 1.0, 0.0)[1];
        // Pixels the tree stands raised by now; the room under it and the room above it unraised.
        const double raised = (kLeafLevelOffset - verticalOffset) * unit;
        const double below = start - vp[1] - 2.0 - raised;
        const double spare = vp[1] + vp[3] - top - 1.5 * w.textMetrics.height + raised;
        // Raises the tree by what the longest label lacks, as far as there is room above. With a
        // label of 120 pixels, 80 below and 30 spare, it rises by 30 and labels are cut to 110;
        // with 60 spare it rises by 40 and all 120 fit.
        const double lift = levelLabels_ ? 0.0 : std::clamp(widest - below, 0.0, std::max(spare, 0.0));
        // The matrix holds the raise of an earlier frame through verticalOffset, so only the
        // difference is added. The new offset is stored for the axis and cut lines later in this
        // frame, which would otherwise part from the tree, and for the next one.
        r.Translate(0.0, (lift - raised) / unit, 0.0);
        verticalOffset = static_cast<float>(kLeafLevelOffset - lift / unit);
        if (!levelLabels_) room = std::floor(below + lift);
    }
    const std::vector<std::string>& fitted = fitted_.Of(names, std::vector<double>(names.size(), room), w.textMetrics);
    widest = 0;
    drawnLabels_.assign(fitted.size(), {});
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        drawnLabels_[k].text = fitted[k];
        widest = std::max(widest, TextPixels(w.textMetrics, fitted[k]));
    }
    // Room a label takes along x, for DrawLeaf's overlap test: its length when level, its height
    // when turned.
    labelPixels_ = levelLabels_ ? widest : std::max(1, w.textMetrics.height);
}

void COglTreeScene::Draw(Renderer& r, int render, int mainView, float sx, float sy, DepthPeeler* peeler, int overlays) {
    COglScene::Draw(r, render, mainView, sx, sy, peeler, overlays);
    const COglColourSettings& w = *windowState;
    const double zoom = mainView ? view->zoom : w.tiledZoom;
    if (!root) return;
    feedback_ = w.renderMode == kFeedbackRenderMode;
    const double scaleToUnits = w.projectionScale / w.pixelScale;
    labelWidth = static_cast<float>(scaleToUnits * w.halfWidth * w.textMetrics.averageCharWidth / (std::max(1, w.clientWidth) * scaleX));
    labelHeight = static_cast<float>(0.85 * scaleToUnits * w.halfHeight * w.textMetrics.height / (std::max(1, w.clientHeight) * scaleY));
    // Contains the zoom, while the label sizes above do not and are divided by it where a zoomed
    // matrix applies.
    pixelsPerUnit = static_cast<float>(w.clientWidth * scaleX * zoom * w.pixelScale / (w.projectionScale * w.halfWidth));
    const float width = TreeWidth();

    r.PushName(kTreeName);
    r.PushMatrix();
    r.Scale(w.pixelScale, w.pixelScale, w.pixelScale);
    r.PushAttrib(AttribBits::All);
    r.Disable(Cap::Lighting);
    r.Disable(Cap::DepthTest);  // flat: later lines draw over earlier fills
    // Frames, picks and outline passes share these counters, so each pass starts them afresh; left
    // over, they would shift groups, names and positions.
    runningX = 0.0f;
    groupStartPending = true;
    drawCounter = 0;
    placedLeaves = 0;
    groupCounter = 0;
    // Far left of any window, so that the first label is not taken to overlap another.
    lastLabelPixel_ = -1e9;
    // State changes end the GL's batch of primitives: 20000 leaves would otherwise make some
    // hundred thousand batches. The fills' pattern is set once; switches only where they change.
    static const auto kFaces = BuildStipplePattern(2);
    r.PolygonStipple(kFaces.data());
    r.Disable(Cap::PolygonStipple);
    // Switched directly, not through SetStripes, to put the renderer into a known state before the
    // mirrored flags are reset.
    EnableStripes(r, false);
    stippleOn_ = stripesOn_ = false;
    order.clear();
    nodeBySequence.assign(1, root);

    CSceneNode* top = compactRoot ? compactRoot : root;
    const int leaves = compactRoot ? static_cast<int>(compactLeafCount) : itemCount;
    const int mid = static_cast<int>(leaves / 2.0 + 0.5);
    r.PushMatrix();
    r.Scale(zoom, zoom, 1.0);
    if (mainView) r.Translate(view->panX, view->panY, 0.0);
    // Moves the focused leaf to the centre. Five leaves over a width of 2 are 0.5 apart, with mid
    // = 3: focus 3 shifts by -1, which brings leaf 3 from 1 to 0, and focus 5 shifts by -2, which
    // brings leaf 5 from 2 to 0.
    r.Translate((mid - view->focus1) * static_cast<double>(leafSpacing) - offsetX, -verticalOffset, 0.0);
    // Has to follow the last sideways movement, since it projects through the matrices in force.
    // FitLeafLabels may still move the tree, but only up or down, which leaves this range valid.
    FindVisibleRange(r);
    if (r.Rendering() && !feedback_ && (w.showAllLabels || w.showSelectedLabels)) FitLeafLabels(r, zoom);
    // A frame collects the tree's lines and fills and sends each kind at once; picks and the
    // drag outline need them one by one (names, markers), as does a frame during a drag.
    batching_ = r.Rendering() && !feedback_ && dragFirst == 0;
    DrawTree(r, top, zoom);
    FlushBatches(r);
    batching_ = false;
    // FindItem leaves a position in order. Only after the walk does that leaf have coordinates,
    // and they must be projected before the matrix is popped. With a renderer that cannot project,
    // the request waits for a later pass.
    if (pendingFind_ > 0 && static_cast<std::size_t>(pendingFind_) <= order.size()) {
        if (auto* tracking = dynamic_cast<TrackingRenderer*>(&r)) {
            const float point[3] = {order[static_cast<std::size_t>(pendingFind_ - 1)]->displayCoords[0], 0.0f, 0.0f};
            ProjectToWindow(*tracking, point);
            pendingFind_ = 0;
        }
    }
    SetStipple(r, false);
    r.PopMatrix();

    r.Disable(Cap::Blend);
    if (!feedback_) {
        r.PushMatrix();
        // The scale and cut lines follow the zoom and the vertical pan but not the horizontal one,
        // so they stay in place while the tree moves sideways.
        r.Scale(width, zoom, 1.0);
        if (mainView) r.Translate(0.0, view->panY, 0.0);
        r.Translate(0.0, -verticalOffset, 0.0);
        Colour(r, w.axisColour);
        DrawCutLines(r);
        if (w.showAxis) {
            // Gives the axis a name of its own for picks; the tree's name comes back once it is
            // drawn.
            r.LoadName(1);
            r.PushName(0);
            r.PushMatrix();
            r.Translate(0.0, 0.5, 0.0);
            r.Scale(1.005, 1.0, 1.0);
            DrawYAxis(r, "Similarity", {"1.0", "0.8", "0.6", "0.4", "0.2", "0.0"}, 10, true, labelWidth / width,
                      labelHeight / zoom);
            r.PopMatrix();
            r.PopName();
            r.LoadName(kTreeName);
        }
        if (r.Rendering() && !title.empty()) {
            r.Disable(Cap::DepthTest);
            Colour(r, w.axisColour);
            // Centred by the average character width: a title of nine characters starts four
            // widths left of the middle.
            r.RasterPos(-static_cast<double>(title.size() / 2) * labelWidth / width, 1.0 + 0.5 * labelHeight / zoom);
            r.Text(title);
        }
        r.PopMatrix();
        DrawColourKey(r, peeler);
    }
    r.PopAttrib();
    r.PopMatrix();
    r.PopName();
    feedback_ = false;
}

// ---- host requests -------------------------------------------------------------------------

int COglTreeScene::FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) {
    // Position in order, from 1, so a walk must have filled that list; in compact mode it holds
    // the compact leaves. A leaf whose number is `seq` overrides a match by label. Returns 1 when
    // neither is found.
    int position = 0;
    auto same = [&](const std::string& a) {
        if (a.size() != std::char_traits<char>::length(label)) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Unsigned, because std::tolower does not accept negative characters.
            const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(label[i]);
            if (caseSensitive ? x != y : std::tolower(x) != std::tolower(y)) return false;
        }
        return true;
    };
    if (label) {
        int matches = 0;
        for (std::size_t i = 0; i < order.size() && i < kMaxItems && order[i]; ++i) {
            if (!same(order[i]->label)) continue;
            // `skip` matches are passed over: with 1, the first match raises the count to 1, which
            // is not above it, and the second is taken.
            if (++matches > skip) {
                position = static_cast<int>(i + 1);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < order.size() && i < kMaxItems && order[i]; ++i)
        if (order[i]->number == seq) {
            position = static_cast<int>(i + 1);
            break;
        }
    if (position == 0) return 1;
    CSceneNode* hit = order[static_cast<std::size_t>(position - 1)];
    if (select && Pick(30, static_cast<std::uint32_t>(hit->id), false, false, 0, 0) != 0) return 1;
    // The leaf's window position is worked out by a later Draw, from this.
    pendingFind_ = position;
    currentItem = position;
    outLabel = hit->label.substr(0, 127);
    return 0;
}

int COglTreeScene::CentreSelection() {
    double sum = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->selected) {
            sum += static_cast<double>(i + 1);
            ++n;
        }
    if (n == 0) return 1;
    // The mean position, rounded: 2 and 3 give 3, while 2, 3 and 7 give 4. Without a selection the
    // view is left as it is.
    view->focus1 = static_cast<std::int32_t>(sum / n + 0.5);
    view->panX = 0.0f;
    // Cancels the downward shift Draw applies, which brings the leaf level to y = 0.
    view->panY = verticalOffset;
    return 1;
}

int COglTreeScene::GetDefaultFocus() { return itemCount / 2; }

void COglTreeScene::SyncView() {
    // Only the tiled layout draws every scene with the window's record: each tile shows the
    // levels and centre kept with its own scene.
    if (!windowState->tiled || view == &privateView) return;
    view->level = privateView.level;
    view->referenceLevel1 = privateView.referenceLevel1;
    view->referenceLevel2 = privateView.referenceLevel2;
    view->focus1 = privateView.focus1;
}

int COglTreeScene::GetHoverText(std::uint32_t kind, std::uint32_t name) {
    hoverText.clear();
    if (kind == 0) {
        // Names above the group count are folded back onto the groups: with five groups, 7 means
        // group 2. A group without a stored name gets an empty one in the text.
        if (name > static_cast<std::uint32_t>(groupCount)) name -= static_cast<std::uint32_t>(groupCount);
        if (name == 0) return 1;
        const std::string group = name - 1 < groupNames.size() ? groupNames[name - 1] : std::string();
        hoverText = " Group " + group + " ";
        return 0;
    }
    if (name >= 1 && name <= kMaxItems) {
        const CSceneNode* item = ItemById(name);
        if (!item) return 1;
        hoverText = " " + item->label + " ";
        // A leaf whose label is drawn as its number: the number and the name as given, the key
        // to it.
        const std::size_t k = static_cast<std::size_t>(item->number - 1);
        if (item->number >= 1 && k < drawnLabels_.size()) {
            const std::vector<std::string> names = ItemNames();
            if (k < names.size() && DrawnAsNumber(names[k], drawnLabels_[k].text, k))
                hoverText = " " + drawnLabels_[k].text + ": " + names[k] + " ";
        }
        return 0;
    }
    return 1;
}

// ---- compact mode -------------------------------------------------------------------------

void COglTreeScene::DropCompactTree() {
    // After a compact drawing pass order points into this pool, so it has to be emptied or filled
    // anew after this call: Clear does the first, ToggleMode the second through NumberLeaves.
    compactPool_.clear();
    compactRoot = nullptr;
    compactLeafCount = 0;
}

void COglTreeScene::BuildCompactTree() {
    // The groups at the cut as a drawing pass finds them.
    groupCounter = 0;
    // The same starting state and calls as in AssignGroups, but over the full tree, whose leaves
    // are then gathered by group.
    groupStartPending = true;
    order.clear();
    std::vector<std::vector<CSceneNode*>> members;
    PostOrder(root, [&](CSceneNode* node) {
        node->thinned = 0;
        if (IsLeaf(node)) {
            AdvanceGroup(node);
            node->group = static_cast<std::int32_t>(groupCounter);
            order.push_back(node);
            if (members.size() < groupCounter) members.resize(groupCounter);
            members[groupCounter - 1].push_back(node);
        } else if (node->level < Cut()) {
            AdvanceGroup(node);
        }
    });
    for (auto& group : members) {
        const std::size_t n = group.size();
        // The first, middle and last leaf of a group remain: of seven, those at 0, 3 and 6. Groups
        // of up to three keep all their leaves.
        for (std::size_t i = 0; i < n; ++i)
            if (i != 0 && i != n - 1 && i != n / 2) group[i]->thinned = 1;
    }
    // The copy: a cluster collapses into its root, thinned leaves are left out.
    std::vector<std::unique_ptr<CSceneNode>> pool;
    // The compact tree has nodes of its own because parents and children differ from the full one.
    // The copied id leads back to the full leaf when ToggleMode returns the selections.
    auto copyOf = [&](const CSceneNode* source, CSceneNode* parent) {
        pool.push_back(std::make_unique<CSceneNode>());
        CSceneNode* c = pool.back().get();
        c->level = source->level;
        c->id = source->id;
        c->number = source->number;
        c->selected = source->selected;
        c->label = source->label;
        c->parent = parent;
        if (parent) parent->children.push_back(c);
        return c;
    };
    CSceneNode* top = copyOf(root, nullptr);
    std::uint32_t leaves = 0;
    std::vector<std::pair<CSceneNode*, CSceneNode*>> stack;  // node, copied ancestor
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) stack.push_back({*it, top});
    while (!stack.empty()) {
        auto [node, above] = stack.back();
        stack.pop_back();
        CSceneNode* target = above;
        if (IsLeaf(node)) {
            if (!node->thinned) {
                copyOf(node, above);
                ++leaves;
            }
            continue;
        }
        // A join below the cut whose parent is below it too is left out, and its children go to
        // the nearest copied ancestor. With the cut at 0.5 and joins at 0.2, 0.4 and 0.8 inside
        // one another, 0.2 goes and 0.4 holds the cluster's remaining leaves.
        const bool collapsed = node->level < Cut() && node->parent && node->parent->level < Cut();
        if (!collapsed) target = copyOf(node, above);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, target});
    }
    // Handed over after the last step that can run out of memory, so a failed build leaves no
    // half-made copy in the scene.
    compactPool_ = std::move(pool);
    compactRoot = top;
    compactLeafCount = leaves;
}

// Switches between the full tree and the compact one and returns the new mode, 1 for compact. An
// empty scene, or one short of memory, stays at 0.
int COglTreeScene::ToggleMode() {
    if (!compactRoot) {
        if (!root) return 0;
        try {
            const float spacing = leafSpacing;
            const std::int32_t centre = view->focus1;
            const std::int32_t preset = static_cast<std::int32_t>(view->presets[COglViewSettings::kFocus1][0]);
            BuildCompactTree();
            // The full tree's spacing, centre and preset are kept for the way back.
            savedSpacing = spacing;
            savedCentre = centre;
            savedPresetCentre = preset;
            const double full = std::max(itemCount - 1, 1);
            const double compact = std::max(static_cast<int>(compactLeafCount) - 1, 1);
            // Spreads the fewer leaves over the same width: 101 leaves at 0.02 cut down to 21 are
            // set 0.02 * 100 / 20 = 0.1 apart. The lower bound of 1 on both gap counts covers
            // trees of one leaf or none.
            leafSpacing = static_cast<float>(leafSpacing * (full / compact));
            const std::int32_t mid = static_cast<std::int32_t>(compactLeafCount / 2.0 + 0.5);
            view->presets[COglViewSettings::kFocus1][0] = mid;
            // A focus counts positions in the tree shown, so the full tree's would not fit here;
            // the preset changes with it.
            view->focus1 = mid;
            mode = 1;
            return 1;
        } catch (const std::bad_alloc&) {
            DropCompactTree();
            ShowMessage("Memory allocation failed", 1101);
            mode = 0;
            return 0;
        }
    }
    leafSpacing = savedSpacing;
    view->focus1 = savedCentre;
    view->presets[COglViewSettings::kFocus1][0] = savedPresetCentre;
    // Must run before the copies are dropped: it brings selections made in compact mode back to
    // the full leaves, while thinned leaves keep their own. The root's copy is skipped because
    // without children it would pass for a leaf.
    for (const auto& c : compactPool_)
        if (IsLeaf(c.get()) && c.get() != compactRoot)
            if (CSceneNode* full = ItemById(static_cast<std::uint32_t>(c->id))) full->selected = c->selected;
    DropCompactTree();
    for (CSceneNode* leaf : leaves_) leaf->thinned = 0;
    NumberLeaves();
    mode = 0;
    return 0;
}

// ---- moving subtrees -----------------------------------------------------------------------

CSceneNode* COglTreeScene::NodeBySequence(int sequence) const {
    // The numbers are those of the last drawing pass, with 0 for the root; one out of range gives
    // null.
    if (sequence < 0 || static_cast<std::size_t>(sequence) >= nodeBySequence.size()) return nullptr;
    return nodeBySequence[static_cast<std::size_t>(sequence)];
}

int COglTreeScene::CountDescendants(int sequence) const {
    CSceneNode* node = NodeBySequence(sequence);
    if (!node) return 0;
    // Does not count the node itself. For a node s other than the root with c descendants, the
    // subtree covers the sequence numbers s - c to s.
    int count = 0;
    PostOrder(node, [&](CSceneNode*) { ++count; });
    return count;
}

std::size_t COglTreeScene::GetFeedbackSize() const {
    return 12 * static_cast<std::size_t>(LeafCount()) + 8 * static_cast<std::size_t>(std::max(nodeCount, 0));
}

bool COglTreeScene::IsBelow(const CSceneNode* node, const CSceneNode* ancestor) const {
    // Starts at the parent, so a node is not below itself; MoveSubtree tests that case separately.
    for (const CSceneNode* n = node->parent; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

void COglTreeScene::RemoveFromParent(CSceneNode* node) {
    // A join left with one child gives its place to that child; one left with none goes too.
    while (CSceneNode* p = node->parent) {
        // The node's own parent link is left alone and is the caller's to set.
        auto& siblings = p->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
        // The root stays whatever number of children it has left.
        if (!p->parent) return;
        if (siblings.size() == 1) {
            CSceneNode* only = siblings.front();
            p->ReplaceChild(only);
            // The join remains in the pool, so it is cut off on both sides. With leaves 1 and 2 in
            // a join, taking out 2 puts leaf 1 in the join's place.
            p->children.clear();
            p->parent = nullptr;
            return;
        }
        if (!siblings.empty()) return;
        // The join is empty now and is taken out of its own parent in the next round.
        node = p;
    }
}

void COglTreeScene::CountLiveNodes() {
    // Starts at 1 for the root, which the walk leaves out. The pool's size would not do, as it
    // also holds nodes that moves have unlinked.
    int count = 1;
    if (root) PostOrder(root, [&](CSceneNode*) { ++count; });
    nodeCount = count;
}

// Hangs one subtree into another node at `level`; returns 0 when moved and 1 when refused. Both
// sequence numbers come from the last drawing pass.
int COglTreeScene::MoveSubtree(int fromSequence, int toSequence, float level) {
    CSceneNode* a = NodeBySequence(fromSequence);
    CSceneNode* b = NodeBySequence(toSequence);
    if (!a || !b || a == root || !a->parent) return 1;
    // A drop onto the subtree itself would hang it below its own nodes.
    if (b == a || b == a->parent || IsBelow(b, a)) return 1;
    // A drop onto a leaf, or clearly above a join, makes a new join; otherwise the subtree becomes
    // one more child. For a target join at 0.30, a drop at 0.35 makes a new one, while 0.301 or
    // 0.20 goes into it.
    const bool newJoin = IsLeaf(b) || level - b->level > kLevelTolerance;
    // The root has no parent in which a new join could take its place.
    if (newJoin && !b->parent) return 1;
    try {
        // Taken before the first change, and made the undo record only once the move is complete.
        auto before = TreeState::Capture(pool_);
        if (newJoin) {
            CSceneNode* join = NewTreeNode();
            join->level = level;
            // Until the next drawing pass the new join has no place of its own, so it borrows that
            // of the node it replaces.
            join->displayCoords = b->displayCoords;
            b->ReplaceChild(join);
            join->children.push_back(b);
            b->parent = join;
            b = join;
        }
        RemoveFromParent(a);
        a->parent = b;
        b->children.push_back(a);
        // Orders the children by their drawn x, so the subtree lands on the side where it was seen
        // and not simply last.
        b->SortChildrenByX();
        // Levels in the moved subtree above the new parent's come down to it.
        const float cap = b->level;
        // PostOrder leaves out the node it is given, so the top is brought down separately. A
        // subtree with a join at 0.6 put under one at 0.4 has that join at 0.4 afterwards.
        a->level = std::min(a->level, cap);
        PostOrder(a, [&](CSceneNode* n) { n->level = std::min(n->level, cap); });
        undo_ = std::move(before);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    CountLiveNodes();
    return 0;
}

int COglTreeScene::UndoMove() {
    if (!undo_) return 1;
    try {
        // Captured first, because Restore overwrites the structure that a second call is to bring
        // back.
        auto current = TreeState::Capture(pool_);
        undo_->Restore(pool_);
        undo_ = std::move(current);
    } catch (const std::bad_alloc&) {
        undo_.reset();
        return 1;
    }
    CountLiveNodes();
    return 0;
}

// ---- files ---------------------------------------------------------------------------------

int COglTreeScene::SaveTree(const std::filesystem::path& path) {
    // An unmodified tree needs no writing and counts as success; 0 means that the file could not
    // be opened or closed properly.
    if (!view->treeModified) return 1;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 0;
    std::fprintf(f, "TITLE Saved tree from ZenTROVOgl\n");
    // The points in this line are what ReadData knows it by.
    std::fprintf(f, "%.6f %.6f %.6f\n", view->level, view->referenceLevel1, view->referenceLevel2);
    std::fprintf(f, "%d\n", static_cast<int>(leaves_.size()));
    // Label bytes as read: a label is any word the reader took, NUL bytes included.
    for (const CSceneNode* leaf : leaves_) {
        std::fwrite(leaf->label.data(), 1, leaf->label.size(), f);
        std::fputc('\n', f);
    }
    if (root) {
        PostOrder(root, [&](CSceneNode* node) {
            if (IsLeaf(node)) return;
            // A join with c children becomes c - 1 lines, each pairing the first leaf of its first
            // child with that of another. Children that begin with leaves 4, 1 and 6 at 0.3 give
            // "4 1 0.300000" and "4 6 0.300000", and the equal levels merge into one node when
            // read. The root is not visited; reading makes it anew.
            const int first = node->children.front()->FirstLeaf()->number;
            for (std::size_t i = 1; i < node->children.size(); ++i)
                std::fprintf(f, "%d %d %s\n", first, node->children[i]->FirstLeaf()->number, LevelText(node->level).c_str());
        });
    }
    const bool ok = std::fclose(f) == 0;
    undo_.reset();
    view->treeModified = 0;
    return ok ? 1 : 0;
}

int COglTreeScene::WritePieData(const std::string& pieFileName) {
    // Reads the tree, cuts it and writes one record per leaf beside the tree file. Returns the
    // number of leaves, or 0 if reading or writing fails or there are no leaves.
    if (LoadData() != 0) return 0;
    if (NumberLeaves() == 0) return 0;
    std::int32_t groupTotal = 0;
    const std::vector<std::int32_t> groups = GroupsAtCut(groupTotal);
    const std::filesystem::path target = fileName.parent_path() / pieFileName;
    std::FILE* f = std::fopen(target.c_str(), "w+");
    if (!f) return 0;
    std::string text = "KEYTABLE ";
    // At most 30 keys, with a second line from the 27th on: A to Z, then A1 to D1.
    for (int k = 0; k < groupTotal && k < 30; ++k) {
        if (k >= 26 && k % 26 == 0) text += "\nKEYTABLE ";
        text += GroupKey(k);
    }
    text += "\n";
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
        // A first record that begins like a header line would be read as one: a blank before it
        // ends the header, and the record's reading skips it.
        const std::string& label = leaves_[i]->label;
        if (i == 0 && (label == "KEYTABLE" || label == "TITLE")) text += ' ';
        text += label + " 1 " + std::to_string(groups[i]) + " 1.0\n";
    }
    // A full disk may show only when the buffered text is flushed, so the close is checked as well
    // as the write.
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) return 0;
    return static_cast<int>(leaves_.size());
}

// ---- drag outline --------------------------------------------------------------------------

void DragOutlineRenderer::PassThrough(float value) {
    // Follows the markers DrawTree sends: the first starts the collecting, a later one at or past
    // last_ ends it, and done_ keeps it from starting again.
    if (done_) return;
    if (!collecting_ && value <= static_cast<float>(first_)) collecting_ = true;
    else if (collecting_ && value >= static_cast<float>(last_)) {
        collecting_ = false;
        done_ = true;
    }
}

void DragOutlineRenderer::Begin(Primitive primitive) {
    primitive_ = primitive;
    vertices_.clear();
}

void DragOutlineRenderer::Vertex(double x, double y, double z) {
    // Projected at once, with the matrices that hold at this vertex.
    if (collecting_) vertices_.push_back(Project(x, y, z));
}

// Four numbers per segment, x and y of both ends, with y counted from the top; the fractions are
// cut off.
void DragOutlineRenderer::Segment(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    segments_.push_back(static_cast<int>(a[0]));
    segments_.push_back(static_cast<int>(height_ - a[1]));
    segments_.push_back(static_cast<int>(b[0]));
    segments_.push_back(static_cast<int>(height_ - b[1]));
}

void DragOutlineRenderer::End() {
    // Lines takes the vertices in pairs and drops a single one left over. A strip joins
    // neighbours, and a loop of more than two also joins the last to the first, so a leaf's bar of
    // four vertices gives four segments. Other primitives give none.
    const std::size_t n = vertices_.size();
    if (primitive_ == Primitive::Lines) {
        for (std::size_t i = 0; i + 1 < n; i += 2) Segment(vertices_[i], vertices_[i + 1]);
    } else if (primitive_ == Primitive::LineStrip || primitive_ == Primitive::LineLoop) {
        for (std::size_t i = 0; i + 1 < n; ++i) Segment(vertices_[i], vertices_[i + 1]);
        if (primitive_ == Primitive::LineLoop && n > 2) Segment(vertices_[n - 1], vertices_[0]);
    }
    vertices_.clear();
}

int WritePseudoPieFile(const std::filesystem::path& treeFile, const std::string& pieFileName, float cutLevel) {
    // A tree read without a window: the view records it would lend.
    COglViewSettings view;
    COglColourSettings colours;
    // By ReadData's rule a cut of 0 or more overrides the level in the file, and a negative one
    // gives way to it.
    view.level = cutLevel;
    COglTreeScene scene(&view, &colours, treeFile);
    return scene.WritePieData(pieFileName);
}

// Entry g - 1 lists the numbers of the leaves in group g, from left to right; the result is empty
// when the file cannot be read or has no leaves. NumberLeaves is needed for more than the count,
// as it fills the order walked below.
std::vector<std::vector<std::int32_t>> TreeFileGroups(const std::filesystem::path& treeFile, float cutLevel,
                                                      float* cutOut) {
    COglViewSettings view;
    COglColourSettings colours;
    view.level = cutLevel;
    COglTreeScene scene(&view, &colours, treeFile);
    if (scene.LoadData() != 0 || scene.NumberLeaves() == 0) return {};
    // Read back after loading, since the file's own level or the view's limits may have changed
    // it.
    if (cutOut) *cutOut = view.level;
    std::int32_t count = 0;
    const std::vector<std::int32_t> byNumber = scene.GroupsAtCut(count);
    std::vector<std::vector<std::int32_t>> groups(static_cast<std::size_t>(std::max(count, 0)));
    // Groups are numbered from left to right, so display order keeps each group's members in place.
    for (const CSceneNode* leaf : scene.order) {
        if (!leaf || leaf->number < 1 || static_cast<std::size_t>(leaf->number) > byNumber.size()) continue;
        const std::int32_t g = byNumber[static_cast<std::size_t>(leaf->number - 1)];
        if (g >= 1 && g <= count) groups[static_cast<std::size_t>(g - 1)].push_back(leaf->number);
    }
    return groups;
}

std::string PseudoPieFileName(int position) {
    return position == 0 ? std::string("pseudo_pie.dat") : "pseudo_pie" + std::to_string(position) + ".dat";
}

// Takes the first five trees at most and stops at the first failure, leaving the files written so
// far. An empty list succeeds.
bool WritePseudoPieFiles(const std::vector<std::filesystem::path>& treeFiles, float cutLevel) {
    const std::size_t count = std::min<std::size_t>(treeFiles.size(), 5);
    for (std::size_t i = 0; i < count; ++i)
        if (WritePseudoPieFile(treeFiles[i], PseudoPieFileName(static_cast<int>(i)), cutLevel) == 0) return false;
    return true;
}

}  // namespace trov::views
