/*
 * Cuts a dendrogram into numbered groups and writes them as pie data. DendrogramGroupsAtCut parses
 * the text strictly in file order, sorts the joins by level, builds a Tree from them and numbers
 * the clusters while walking the leaves. PieDataText turns the result into text, and
 * WritePseudoPieFile stores that beside the dendrogram. WritePseudoPieFiles repeats this for
 * several inputs, giving each its own output name by position.
 */
#include "app/core/pseudo_pie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/prompter.h"
#include "views/core/text_scanner.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxItems = 20000;
constexpr std::size_t kLabelLength = 31;
constexpr float kLevelTolerance = 0.002f;

// "%d" and "%f" over a piece of text, as the result windows' readers scan them.
std::optional<long long> ScanInt(std::string_view& text) { return trov::views::ScanLeadingInt(text); }

std::optional<float> ScanFloat(std::string_view& text) {
    const auto v = trov::views::ScanLeadingReal(text);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

// Nodes refer to each other by index, not pointer, because the vector holding them grows while
// joins are added. A parent of -1 marks the top of a cluster.
struct Node {
    int parent = -1;
    std::vector<int> children;
    float level = 0.0f;
    std::int32_t number = 0;  // 1-based item number of a leaf, 0 for a join
};

struct Join {
    int a;
    int b;
    float level;
};

// The calls have a fixed order: every JoinClusters first, then HangUnderRoot once, then the two
// queries. Once the root has adopted the clusters, Top answers 0 for every leaf, so later joins
// would find nothing to connect.
class Tree {
public:
    explicit Tree(std::size_t leaves) : nodes_(leaves + 1) {
        for (std::size_t i = 1; i <= leaves; ++i) nodes_[i].number = static_cast<std::int32_t>(i);
        // The cut is clamped to at most 1 and compared strictly, so a climb from a leaf never
        // enters the root.
        nodes_[0].level = 1.0f;  // node 0 is the root; leaf k is node k
    }
    int Top(int node) const {
        while (nodes_[static_cast<std::size_t>(node)].parent >= 0) node = nodes_[static_cast<std::size_t>(node)].parent;
        return node;
    }
    // Joins at (nearly) the level of an existing join build one node with several children.
    void JoinClusters(int leafA, int leafB, float level) {
        const int a = Top(leafA);
        const int b = Top(leafB);
        // The leaves already share a cluster; adopting again would make a node its own ancestor.
        if (a == b) return;
        // The level compared is the one the node was created with. After 1-2 at 0.300, a join 2-3
        // at 0.301 adds leaf 3 to the same node, but 3-4 at 0.303 is 0.003 away and opens a new
        // node above it.
        if (IsJoin(a) && std::fabs(At(a).level - level) < kLevelTolerance) {
            Adopt(a, b);
        } else if (IsJoin(b) && std::fabs(At(b).level - level) < kLevelTolerance) {
            Adopt(b, a);
        } else {
            Node join;
            join.level = level;
            nodes_.push_back(join);
            const int n = static_cast<int>(nodes_.size()) - 1;
            Adopt(n, a);
            Adopt(n, b);
        }
    }
    // The root takes the top clusters in the order of their first-listed leaf, then the
    // leaves that no join touched.
    void HangUnderRoot(std::size_t leaves, const std::vector<bool>& joined) {
        std::vector<bool> placed(nodes_.size(), false);
        std::vector<int> tops;
        for (std::size_t k = 1; k <= leaves; ++k) {
            if (!joined[k]) continue;
            const int top = Top(static_cast<int>(k));
            if (!placed[static_cast<std::size_t>(top)]) {
                placed[static_cast<std::size_t>(top)] = true;
                tops.push_back(top);
            }
        }
        for (std::size_t k = 1; k <= leaves; ++k)
            if (!joined[k]) tops.push_back(static_cast<int>(k));
        for (int top : tops) Adopt(0, top);
    }
    // Leaves depth first, children in order: the order in which the tree is drawn.
    std::vector<int> LeavesInOrder() const {
        std::vector<int> leaves;
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            const Node& node = At(n);
            if (n != 0 && node.children.empty()) leaves.push_back(n);
            // Children are pushed in reverse so that the first child is popped, and therefore
            // visited, first.
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
        }
        return leaves;
    }
    // Walks up while the parent joins below the cut.
    int AncestorBelowLevel(int node, float cut) const {
        while (At(node).parent >= 0 && At(At(node).parent).level < cut) node = At(node).parent;
        return node;
    }
    const Node& At(int n) const { return nodes_[static_cast<std::size_t>(n)]; }

private:
    bool IsJoin(int n) const { return At(n).number == 0; }
    void Adopt(int parent, int child) {
        nodes_[static_cast<std::size_t>(parent)].children.push_back(child);
        nodes_[static_cast<std::size_t>(child)].parent = parent;
    }
    std::vector<Node> nodes_;
};

std::string GroupName(std::int32_t k) {
    const char letter = static_cast<char>('A' + k % 26);
    // The number counts completed alphabets: k = 25 gives "Z", 26 gives "A1" and 29 gives "D1".
    return k < 26 ? std::string(1, letter) : std::string(1, letter) + std::to_string(k / 26);
}

}  // namespace

std::optional<DendrogramGroups> DendrogramGroupsAtCut(const fs::path& dendrogramFile, float cutLevel) {
    auto scanner = trov::views::TextScanner::FromFile(dendrogramFile);
    if (!scanner) return std::nullopt;
    trov::views::TextScanner& in = *scanner;

    // A cut level of the caller's own keeps the file's levels out.
    const bool callerLevel = cutLevel >= 0.0f;
    // A negative argument still supplies the fallback through its magnitude: without a level line
    // in the file, -1 cuts at 1.0 and -0.4 at 0.4.
    float level = std::fabs(cutLevel);

    // Header lines of group names and title.
    while (!in.AtEnd()) {
        const std::size_t mark = in.Position();
        const std::string line = in.ReadLine();
        if (line.rfind("KEYTABLE ", 0) == 0 || line.rfind("TITLE ", 0) == 0) continue;
        // The first line that is no header belongs to the next section, so the scanner goes back
        // to its start.
        in.Seek(mark);
        break;
    }
    // The optional line of cut level and reference levels.
    {
        const std::size_t mark = in.Position();
        const std::string line = in.ReadLine();
        // An item count has no point, which tells the two apart. The line is consumed even when
        // the caller's level wins, since the count must come next.
        if (line.find('.') != std::string::npos) {
            if (!callerLevel) {
                std::string_view rest = line;
                const auto cut = ScanFloat(rest);
                const auto ref1 = cut ? ScanFloat(rest) : std::nullopt;
                const auto ref2 = ref1 ? ScanFloat(rest) : std::nullopt;
                // All three numbers are required, although only the first is used.
                if (!ref2) return std::nullopt;
                level = *cut;
            }
        } else {
            in.Seek(mark);
        }
    }
    level = std::clamp(level, 0.0f, 1.0f);

    const auto countToken = in.Token();
    std::string_view countText = countToken ? std::string_view(*countToken) : std::string_view();
    const auto count = ScanInt(countText);
    if (!count) return std::nullopt;
    if (static_cast<std::size_t>(std::max(*count, 0LL)) > kMaxItems)
        MsgBox("Too many patterns, extras are ignored", MsgStyle::OKOnly | MsgStyle::Exclamation);
    const std::size_t m = static_cast<std::size_t>(std::clamp<long long>(*count, 0, kMaxItems));
    if (m == 0) return std::nullopt;

    DendrogramGroups result;
    result.cutLevel = level;
    // Runs over the full count, not the capped m, so that surplus labels are consumed and the
    // scanner reaches the join lines.
    for (long long k = 0; k < *count; ++k) {
        const auto label = in.Token();
        if (!label) return std::nullopt;
        if (static_cast<std::size_t>(k) < m) result.labels.push_back(label->substr(0, kLabelLength));
    }

    std::vector<Join> joins;
    while (!in.AtEnd()) {
        const std::string line = in.ReadLine();
        std::string_view rest = line;
        const auto i = ScanInt(rest);
        const auto j = i ? ScanInt(rest) : std::nullopt;
        const auto joinLevel = j ? ScanFloat(rest) : std::nullopt;
        // Lines that don't hold two integers and a level are passed over, as are self-joins and
        // item numbers outside 1 to m, which would index outside the tree.
        if (!joinLevel) continue;
        const long long limit = static_cast<long long>(m);
        if (*i == *j || *i < 1 || *i > limit || *j < 1 || *j > limit) continue;
        // Written as a negated range so that a NaN level is rejected too. Level 1 is excluded
        // because it belongs to the root.
        if (!(*joinLevel >= 0.0f && *joinLevel < 1.0f)) continue;
        joins.push_back({static_cast<int>(*i), static_cast<int>(*j), *joinLevel});
    }
    // Joins nearer than the tolerance merge into one node whatever their order.
    std::stable_sort(joins.begin(), joins.end(), [](const Join& x, const Join& y) { return x.level < y.level; });

    Tree tree(m);
    std::vector<bool> joined(m + 1, false);
    for (const Join& join : joins) {
        tree.JoinClusters(join.a, join.b, join.level);
        joined[static_cast<std::size_t>(join.a)] = joined[static_cast<std::size_t>(join.b)] = true;
    }
    tree.HangUnderRoot(m, joined);

    result.groups.assign(m, 0);
    int previous = -1;
    std::int32_t group = 0;
    // Leaves of one cluster are adjacent in this order, so a change of cluster is enough to start
    // a new group. With four items, one join 1-3 at 0.2 and cut 0.5, the leaves come as 1, 3, 2, 4
    // and the groups by item are 1, 2, 1, 3.
    for (int leaf : tree.LeavesInOrder()) {
        const int cluster = tree.AncestorBelowLevel(leaf, level);
        if (cluster != previous) ++group;
        previous = cluster;
        result.groups[static_cast<std::size_t>(tree.At(leaf).number - 1)] = group;
    }
    result.groupCount = group;
    return result;
}

std::string PieDataText(const DendrogramGroups& groups) {
    std::string text = "KEYTABLE ";
    // Only the first 30 groups get a name, with the 27th starting a second KEYTABLE line; items of
    // later groups are still written with their number.
    for (std::int32_t k = 0; k < groups.groupCount && k < 30; ++k) {
        if (k >= 26 && k % 26 == 0) text += "\nKEYTABLE ";
        text += GroupName(k) + " ";
    }
    text += "\n";
    for (std::size_t i = 0; i < groups.labels.size(); ++i)
        text += groups.labels[i] + " 1 " + std::to_string(groups.groups[i]) + " 1.0\n";
    return text;
}

std::int32_t WritePseudoPieFile(const fs::path& dendrogramFile, const std::string& pieFileName, float cutLevel) {
    const auto groups = DendrogramGroupsAtCut(dendrogramFile, cutLevel);
    if (!groups) return 0;
    const fs::path target = dendrogramFile.parent_path() / pieFileName;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    out << PieDataText(*groups);
    out.close();
    // Checked after close, because buffered data may fail to reach the disk only then.
    if (!out) return 0;
    // Never 0 here, since a dendrogram without items yields no groups; callers can take 0 as
    // failure.
    return static_cast<std::int32_t>(groups->labels.size());
}

std::string PseudoPieFileName(int position) {
    return position == 0 ? std::string("pseudo_pie.dat") : "pseudo_pie" + std::to_string(position) + ".dat";
}

bool WritePseudoPieFiles(const std::vector<fs::path>& dendrogramFiles, float cutLevel) {
    const std::size_t count = std::min<std::size_t>(dendrogramFiles.size(), 5);
    for (std::size_t i = 0; i < count; ++i)
        if (WritePseudoPieFile(dendrogramFiles[i], PseudoPieFileName(static_cast<int>(i)), cutLevel) == 0) return false;
    return true;
}

}  // namespace trov::app
