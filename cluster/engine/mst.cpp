/*
 * Grows a minimum spanning tree over the patterns and writes it to the log and to the tree file.
 * MINIMUM_SPANNING_TREE settles which coordinate file to copy, COPY_COORDS starts the tree file
 * with its pattern lines and "LINK_TABLE", and MSTREE finds the links and appends them under that
 * heading. The copy has to come first, because COPY_COORDS rewinds the tree file while TreeLog
 * writes on from where the copy stopped. Pattern numbers count from 1, but the link vectors are
 * indexed from 0.
 */
#include "cluster/engine/mst.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/fixed_field.h"

namespace trovclus {

namespace {

constexpr std::size_t kLineWidth = 80;

// The display-quality value of a coordinate file's first line (columns 1-6, three decimals
// implied); a missing or unreadable line counts as 0.
float FitValue(EngineState& e, int unit) {
    e.Units.Rewind(unit);
    std::string line;
    float value = 0.0f;
    if (e.Units.ReadLine(unit, line)) {
        // Padding to six columns lets a shorter line be read as a full field; with three implied
        // decimals the digits 987 give 0.987.
        line.resize(6, ' ');
        if (const auto v = trov::ReadFixedReal(std::string_view(line).substr(0, 6), 3)) value = static_cast<float>(*v);
    }
    e.Units.Rewind(unit);
    return value;
}

// Serves both tree forms: older changes only the width of the cluster number and the text of the
// arrow. The log shows distances to three decimals and the file to five, while total is summed
// from the unrounded values.
void TreeLog(EngineState& e, int count, const std::vector<int>& from, const std::vector<int>& to,
             const std::vector<float>& distance, int clusterNumber, float& total, bool older) {
    e.LogBlank();
    e.LogBlank();
    e.Log(std::string(15, ' ') + "       Minimum spanning tree");
    e.Log(std::string(15, ' ') + "       ---------------------");
    e.LogBlank();
    e.Units.Write(kMstUnit, trov::FixedI(clusterNumber, older ? 5 : 6));
    total = 0.0f;
    for (int t = 1; t <= count; ++t) {
        const auto ut = static_cast<std::size_t>(t - 1);
        e.Log(trov::FixedLine(" Step number: ")
                  .I(t, 4)
                  .A(" Pattern number ")
                  .I(from[ut], 4)
                  .A(older ? " --->   " : " --->")
                  .I(to[ut], 4)
                  .A(" distance = ")
                  .F(distance[ut], 6, 3)
                  .str());
        e.Units.Write(kMstUnit, trov::FixedLine().I(from[ut], 6).I(to[ut], 6).F(distance[ut], 10, 5).str());
        total += distance[ut];
    }
    e.LogBlank();
    e.Log(trov::FixedLine(" Total path length for the tree is").F(total, 10, 4).str());
    e.LogBlank();
    e.Log(" End of minimum spanning tree.");
    e.LogBlank();
    e.Units.EndFile(kMstUnit);
    e.Units.Rewind(kMstUnit);
}

}  // namespace

void PCA_VS_MMDS(EngineState& e, int& choice) {
    const float pca = FitValue(e, kPcaUnit);
    const float mmds = FitValue(e, kMmdsUnit);
    // The comparison is strict, so a tie, which includes two files without a readable value,
    // chooses the principal components.
    choice = mmds > pca ? 1 : 2;
}

void COPY_COORDS(EngineState& e, int source, int target, int n) {
    e.Units.Rewind(source);
    e.Units.Rewind(target);
    std::string line;
    // The first line holds the display quality and is read only to get past it.
    e.Units.ReadLine(source, line);
    for (int r = 1; r <= n + 1; ++r) {
        if (!e.Units.ReadLine(source, line)) break;
        // Resizing both pads short lines and cuts long ones.
        line.resize(kLineWidth, ' ');
        e.Units.Write(target, line);
    }
    e.Units.Rewind(source);
    e.Units.Write(target, "LINK_TABLE");
    e.KeepFlags[static_cast<std::size_t>(target)] = 1;
}

int MIN_SPAN_TREE(const RealMatrix& d, int n, std::vector<int>& from, std::vector<int>& to) {
    constexpr float kLargest = FLT_MAX;
    constexpr float kNone = std::numeric_limits<float>::infinity();
    from.assign(static_cast<std::size_t>(n > 1 ? n - 1 : 0), 0);
    to.assign(from.size(), 0);
    std::vector<char> inTree(static_cast<std::size_t>(n + 1), 0);
    std::vector<float> best(static_cast<std::size_t>(n + 1), kNone);
    std::vector<int> partner(static_cast<std::size_t>(n + 1), 0);

    // best[v]: the smallest distance from the tree to v; partner[v]: the lowest-numbered
    // tree pattern at that distance. Refreshing them from each new pattern gives the same
    // values as scanning every tree pattern in every step.
    auto add = [&](int w) {
        inTree[static_cast<std::size_t>(w)] = 1;
        for (int v = 1; v <= n; ++v) {
            const auto uv = static_cast<std::size_t>(v);
            if (inTree[uv]) continue;
            const float dv = d(w, v);
            // Written as a negation so that a NaN distance is turned away together with FLT_MAX
            // and infinity.
            if (!(dv < kLargest)) continue;
            if (dv < best[uv] || (dv == best[uv] && w < partner[uv])) {
                best[uv] = dv;
                partner[uv] = w;
            }
        }
    };

    // The tree starts at the lowest-numbered pattern with a usable distance in its row; a zero on
    // the diagonal is enough for that.
    int start = 0;
    for (int p = 1; p <= n && start == 0; ++p)
        for (int b = 1; b <= n; ++b)
            if (d(p, b) < kLargest) {
                start = p;
                break;
            }
    if (start == 0) return 0;
    add(start);
    int links = 0;
    // With distances 1-2 0.5, 1-3 0.2 and 2-3 0.1, the first step links 1 to 3. Adding 3 then
    // lowers the best distance of 2 from 0.5 to 0.1 and makes 3 its partner, so the second step
    // links 3 to 2 and the length is 0.3.
    for (int step = 1; step <= n - 1; ++step) {
        int next = 0;
        float shortest = kNone;
        for (int v = 1; v <= n; ++v) {
            const auto uv = static_cast<std::size_t>(v);
            if (!inTree[uv] && best[uv] < shortest) {
                shortest = best[uv];
                next = v;
            }
        }
        // Only infinite distances leave a pattern unreachable; that step adds no link.
        if (next == 0) continue;
        from[static_cast<std::size_t>(links)] = partner[static_cast<std::size_t>(next)];
        to[static_cast<std::size_t>(links)] = next;
        ++links;
        add(next);
    }
    from.resize(static_cast<std::size_t>(links));
    to.resize(static_cast<std::size_t>(links));
    return links;
}

void OUT_TREE(EngineState& e, int count, const std::vector<int>& from, const std::vector<int>& to,
              const std::vector<float>& distance, int clusterNumber, float& total) {
    TreeLog(e, count, from, to, distance, clusterNumber, total, false);
    e.KeepFlags[kMstUnit] = 1;
}

void OUTPUT_TREE(EngineState& e, const std::vector<int>& links, const RealMatrix& d, int count, float& total,
                 int clusterNumber) {
    std::vector<int> from, to;
    std::vector<float> distance;
    // The second test stops at the last complete pair: 7 values hold two triples and a lone start,
    // so a count of 3 still gives two links.
    for (int t = 0; t < count && static_cast<std::size_t>(3 * t + 1) < links.size(); ++t) {
        from.push_back(links[static_cast<std::size_t>(3 * t)]);
        to.push_back(links[static_cast<std::size_t>(3 * t + 1)]);
        distance.push_back(d(from.back(), to.back()));
    }
    TreeLog(e, static_cast<int>(from.size()), from, to, distance, clusterNumber, total, true);
}

void MSTREE(EngineState& e, const RealMatrix& d, int n, int clusterNumber, float& total) {
    std::vector<int> from, to;
    const int count = MIN_SPAN_TREE(d, n, from, to);
    std::vector<float> distance;
    for (int t = 0; t < count; ++t)
        distance.push_back(d(from[static_cast<std::size_t>(t)], to[static_cast<std::size_t>(t)]));
    OUT_TREE(e, count, from, to, distance, clusterNumber, total);
}

void MINIMUM_SPANNING_TREE(EngineState& e, RealMatrix& matrix, IntMatrix& /*membership*/, int n, int clusterNumber,
                           int distanceSwitch) {
    int source = kMmdsUnit;
    if (distanceSwitch == 0) {
        // The sign is dropped, so correlations of 0.9 and -0.9 both become a distance of 0.1. The
        // matrix is overwritten: a second call on it must pass a nonzero distanceSwitch, or 0.1
        // would turn into 0.9.
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - std::fabs(matrix(i, j));
        int choice = 2;
        PCA_VS_MMDS(e, choice);
        // With non-crystalline patterns present, the winning method's second coordinate file is
        // preferred, but only if its keep flag is set; otherwise the full file is copied.
        const bool reduced = e.NonCrystallineCount > 0;
        if (choice == 1) source = reduced && e.KeepFlags[kMmdsNaUnit] == 1 ? kMmdsNaUnit : kMmdsUnit;
        else source = reduced && e.KeepFlags[kPcaNaUnit] == 1 ? kPcaNaUnit : kPcaUnit;
    }
    COPY_COORDS(e, source, kMstUnit, n);
    float total = 0.0f;
    MSTREE(e, matrix, n, clusterNumber, total);
}

}  // namespace trovclus
