#pragma once
// The dendrogram: a tree file read into nodes, the leaves laid out left to right against a
// "Similarity" axis, groups at the window's cut level, compact mode, finding leaves, moving a
// subtree onto another join and undoing that, and the files written from it: the saved tree
// ("tree_mod.dat", a tree file again) and the groups at the cut as pie data. It is also the one
// reader of tree files for the program: the cluster colouring converts through it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "views/core/helpers.h"
#include "views/core/linked_groups.h"
#include "views/core/ogl_2d_scene.h"
#include "views/core/pick_renderer.h"

namespace trov::views {

// The window's render mode while it collects the dragged subtree's outline.
inline constexpr std::int32_t kFeedbackRenderMode = 2;
// Where the leaves stand: half the unit square below the middle, unless the tree is raised to
// give its turned labels room.
inline constexpr float kLeafLevelOffset = 0.5f;

class COglTreeScene : public COgl2DScene {
public:
    COglTreeScene(COglViewSettings* viewSettings, COglColourSettings* windowState, std::filesystem::path fileName);
    ~COglTreeScene() override;

    void Draw(Renderer& r, int render, int mainView, float scaleX, float scaleY, DepthPeeler* peeler, int overlays) override;
    // On entry *level holds the row stride; row k gets the numbers of group k + 1 in display
    // order (members past the stride or the array are left out). On return *level is the cut.
    void GetGroups(std::int32_t* groups, std::size_t length, float* level) override;
    int InitGL(SceneHost* host) override;
    int FindItem(std::string& outLabel, const char* label, int seq, bool select, bool caseSensitive, int skip) override;
    int ToggleMode() override;
    int CentreSelection() override;
    int GetDefaultFocus() override;
    void SyncView() override;
    int ReadData(TextScanner& in) override;
    int GetHoverText(std::uint32_t kind, std::uint32_t name) override;
    // The leaves by number, whether drawn in full or compact.
    int SetSelections(const std::int32_t* values, const std::int32_t* flags, std::size_t length) override;
    // The leaves' labels by number.
    std::vector<std::string> ItemLabels() const override { return LabelsByNumber(); }
    // Each leaf shown, at the middle of its bar.
    void PlaceItemPoints(bool on) override {
        placingPoints_ = on;
        if (on) placedPoints_.clear();
    }
    std::vector<ItemPoint> PlacedItemPoints() const override { return placedPoints_; }

    // 0 when the tree changed, 1 when refused.
    int MoveSubtree(int fromSequence, int toSequence, float level);
    // 0 after undoing (a second call redoes), 1 when there is nothing to undo.
    int UndoMove();
    bool CanUndo() const { return undo_ != nullptr; }
    // 1 after writing or when nothing was to be written, 0 when the file cannot be made.
    int SaveTree(const std::filesystem::path& path);
    // Leaves written into the scene file's folder; 0 when nothing was written.
    int WritePieData(const std::string& fileName);
    // Nodes below the node drawn with that sequence number.
    int CountDescendants(int sequence) const;
    // (number, group) of every leaf in item order, for the linked windows.
    std::vector<ItemGroup> GetItemTable();
    std::size_t GetFeedbackSize() const;

    // Leaves in display order (depth first, children in order): items and order refilled.
    int NumberLeaves();
    // The group at the cut of every leaf by number - 1, numbered from 1 from left to right
    // (a new number where neighbouring leaves lie in different clusters); groupsOut = count.
    std::vector<std::int32_t> GroupsAtCut(std::int32_t& groupsOut) const;
    // Each node's group and the display order at the current cut, as a drawing pass sets them;
    // the tree's edits and the cut change them, so they are worked out again before being read.
    void AssignGroups();
    // Labels by number - 1.
    std::vector<std::string> LabelsByNumber() const;
    // The node drawn with that sequence number in the last pass (0 is the root), null when none.
    CSceneNode* NodeBySequence(int sequence) const;
    const CSceneNode* Root() const { return root; }
    int LeafCount() const { return static_cast<int>(leaves_.size()); }
    bool Compact() const { return compactRoot != nullptr; }

    CSceneNode* root = nullptr;
    CSceneNode* compactRoot = nullptr;
    int nodeCount = 0;
    std::vector<CSceneNode*> nodeBySequence;
    std::uint32_t dragFirst = 0, dragLast = 0;
    std::uint32_t drawCounter = 0, groupCounter = 0;
    bool groupStartPending = false;
    std::uint32_t placedLeaves = 0;
    std::uint32_t compactLeafCount = 0;
    float leafSpacing = 1.0f;
    float savedSpacing = 0.0f;
    std::int32_t savedCentre = 0, savedPresetCentre = 0;
    float runningX = 0.0f;
    float offsetX = 0.0f;
    float labelWidth = 0.0f, labelHeight = 0.0f, pixelsPerUnit = 1.0f;
    // Cut lines drawn in the last visible pass (for the look of the reference levels).
    int dashedLinesDrawn = 0;

private:
    struct TreeState;
    struct LeafClusters;
    struct Join {
        int a, b;
        float level;
    };
    void Clear();
    CSceneNode* NewTreeNode();
    float TreeWidth() const;
    float Cut() const { return view->level; }
    void AdvanceGroup(CSceneNode* node);
    void DrawTree(Renderer& r, CSceneNode* top, double zoom);
    void DrawLeaf(Renderer& r, CSceneNode* leaf, double zoom, bool show);
    void DrawJoin(Renderer& r, CSceneNode* node, float first, float last, bool show);
    void DrawStem(Renderer& r, CSceneNode* node, float x, float from);
    void DrawCutLines(Renderer& r);
    // Switches of the stripes and the fills' stipple, made only where the state changes.
    void SetStripes(Renderer& r, bool on);
    void SetStipple(Renderer& r, bool on);
    // Colour and primitives of the tree's lines and fills, collected while a frame is batched.
    void Pen(Renderer& r, float red, float green, float blue, float alpha = 1.0f);
    void PenGroup(Renderer& r, std::int32_t group);
    void EmitLine(Renderer& r, double x1, double y1, double x2, double y2);
    void EmitFill(Renderer& r, double x1, double y1, double x2, double y2);
    void FlushBatches(Renderer& r);
    // The tree's x range inside the viewport of the pass (everything without a projection).
    void FindVisibleRange(Renderer& r);
    bool InView(double from, double to) const;
    bool Visible(const CSceneNode* node, bool isLeaf) const;
    void JoinClusters(LeafClusters& clusters, int leafA, int leafB, float level);
    void RemoveFromParent(CSceneNode* node);
    bool IsBelow(const CSceneNode* node, const CSceneNode* ancestor) const;
    void CountLiveNodes();
    void BuildCompactTree();
    void DropCompactTree();

    std::vector<std::unique_ptr<CSceneNode>> pool_;         // every node the tree ever had
    std::vector<std::unique_ptr<CSceneNode>> compactPool_;  // the compact copy
    std::vector<CSceneNode*> leaves_;                       // by number - 1
    bool placingPoints_ = false;
    std::vector<ItemPoint> placedPoints_;
    std::unique_ptr<TreeState> undo_;                       // the tree before (or after) the last move
    int pendingFind_ = 0;                                   // display position to mark at the next draw
    double lastLabelPixel_ = 0.0;
    // How this frame writes the leaf labels: level under the leaves where every label fits
    // between its neighbours, else turned a quarter, read downwards; never one character
    // under the other, which nobody reads as a number or a name.
    bool levelLabels_ = false;
    double labelPixels_ = 1.0;  // a label's room across in the chosen way, in pixels
    FittedLabels fitted_;
    // The leaves' names as this frame writes them (drawnLabels_), and which way.
    void FitLeafLabels(Renderer& r, double zoom);
    bool feedback_ = false;
    bool stripesOn_ = false, stippleOn_ = false;
    double cullFrom_ = 0.0, cullTo_ = 0.0;
    struct BatchVertex {
        float x, y;
        std::array<float, 4> colour;
    };
    bool batching_ = false;
    std::array<float, 4> pen_{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<BatchVertex> fillBatch_, lineBatch_;
};

// Collects, as OpenGL feedback would, the line segments drawn between the pass-through marker
// of the dragged subtree's first node and the one after its last: window pixels, y from the
// top of an area `height` pixels tall, four integers per segment.
class DragOutlineRenderer : public TrackingRenderer {
public:
    DragOutlineRenderer(std::uint32_t first, std::uint32_t last, int height) : first_(first), last_(last), height_(height) {}
    bool Rendering() const override { return false; }
    void InitNames() override {}
    void PushName(std::uint32_t) override {}
    void PopName() override {}
    void LoadName(std::uint32_t) override {}
    void Begin(Primitive primitive) override;
    void Vertex(double x, double y, double z = 0.0) override;
    void End() override;
    void RasterPos(double, double, double = 0.0) override {}
    void PassThrough(float value) override;
    const std::vector<int>& Segments() const { return segments_; }

private:
    void Segment(const std::array<double, 3>& a, const std::array<double, 3>& b);
    std::uint32_t first_, last_;
    int height_;
    bool collecting_ = false, done_ = false;
    Primitive primitive_ = Primitive::Points;
    std::vector<std::array<double, 3>> vertices_;
    std::vector<int> segments_;
};

// Writes the groups of a tree file at a cut level as a pie data file `pieFileName` in the tree
// file's folder (a negative cut asks for the file's own levels); the number of leaves written,
// 0 when the tree cannot be read or the file not written.
int WritePseudoPieFile(const std::filesystem::path& treeFile, const std::string& pieFileName, float cutLevel);
// The groups of a tree file at a cut level (a negative cut asks for the file's own) as a view
// hands them out: group after group from left to right, each its leaf numbers from left to
// right; cutOut, when given, takes the cut used. Empty when the tree cannot be read.
std::vector<std::vector<std::int32_t>> TreeFileGroups(const std::filesystem::path& treeFile, float cutLevel,
                                                      float* cutOut = nullptr);
// "pseudo_pie.dat" for position 0, "pseudo_pie<position>.dat" for the others.
std::string PseudoPieFileName(int position);
// Converts the tree files in turn (at most five) into the pie data files of their positions;
// false at the first that fails (files written before it stay).
bool WritePseudoPieFiles(const std::vector<std::filesystem::path>& treeFiles, float cutLevel);

}  // namespace trov::views
