/*
 * Reads a fragment file into FragmentFileData in one pass and then adjusts the coordinates. The
 * template comes first and fixes how many atoms each later block must have and which of them are
 * core atoms. Each block is converted with the cell in force, and FragmentFitter carries its atoms
 * to PartialProcrustes and back. Superposing takes two stages: the first fragment of each cluster
 * during reading, the rest once all clusters are known. Last, all coordinates are scaled down
 * together if they are too large.
 */
#include "views/core/fragment_file.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "views/core/text_scanner.h"

namespace trov::views {
namespace {

struct ElementEntry {
    const char* symbol;
    std::int32_t colourIndex;
    float radius;
};

// Symbol, colour index and radius in the order the fragment files have always been coloured by.
constexpr ElementEntry kElements[] = {
    {"H", 22, 0.32f}, {"He", 7, 1.50f}, {"Li", 2, 0.68f}, {"Cl", 4, 0.99f}, {"Be", 9, 0.35f},
    {"B", 24, 0.82f}, {"C", 2, 0.77f}, {"N", 22, 0.70f}, {"O", 1, 0.66f}, {"F", 4, 0.64f},
    {"Ne", 7, 1.50f}, {"Na", 2, 0.97f}, {"Mg", 9, 0.89f}, {"Al", 24, 1.25f}, {"Si", 2, 1.17f},
    {"P", 15, 1.10f}, {"S", 7, 1.03f}, {"Ar", 7, 1.50f}, {"K", 14, 1.33f}, {"Ca", 9, 0.99f},
    {"Sc", 5, 1.61f}, {"Ti", 8, 1.47f}, {"V", 22, 1.33f}, {"Cr", 7, 1.24f}, {"Mn", 1, 1.35f},
    {"Fe", 23, 1.24f}, {"Co", 5, 1.25f}, {"Ni", 22, 1.25f}, {"Cu", 22, 1.28f}, {"Zn", 5, 1.33f},
    {"Ga", 5, 1.26f}, {"Ge", 15, 1.22f}, {"As", 1, 1.21f}, {"Se", 22, 1.17f}, {"Br", 8, 1.14f},
    {"Kr", 14, 1.95f}, {"Rb", 15, 1.47f}, {"Sr", 9, 1.12f}, {"Y", 23, 1.78f}, {"Zr", 9, 1.59f},
    {"Nb", 22, 1.43f}, {"Mo", 8, 1.36f}, {"Tc", 5, 1.35f}, {"Ru", 22, 1.33f}, {"Rh", 22, 1.35f},
    {"Pd", 7, 1.38f}, {"Ag", 15, 1.44f}, {"Cd", 24, 1.49f}, {"In", 22, 1.44f}, {"Sn", 23, 1.40f},
    {"Sb", 23, 1.41f}, {"Te", 9, 1.37f}, {"I", 8, 1.33f}, {"Xe", 15, 1.50f}, {"Cs", 24, 1.67f},
    {"Ba", 9, 1.34f}, {"La", 22, 1.87f}, {"Ce", 22, 1.83f}, {"Pr", 7, 1.82f}, {"Nd", 2, 1.81f},
    {"Pm", 9, 1.81f}, {"Sm", 8, 1.80f}, {"Eu", 15, 1.79f}, {"Gd", 24, 1.79f}, {"Tb", 15, 1.76f},
    {"Dy", 22, 1.75f}, {"Ho", 1, 1.74f}, {"Er", 14, 1.73f}, {"Tm", 2, 1.72f}, {"Yb", 24, 1.94f},
    {"Lu", 5, 1.72f}, {"Hf", 23, 1.56f}, {"Ta", 22, 1.42f}, {"W", 9, 1.37f}, {"Re", 22, 1.37f},
    {"Os", 23, 1.34f}, {"Ir", 14, 1.36f}, {"Pt", 7, 1.37f}, {"Au", 8, 1.44f}, {"Hg", 14, 1.50f},
    {"Tl", 22, 1.64f}, {"Pb", 22, 1.60f}, {"Bi", 5, 1.60f}, {"Po", 14, 1.60f}, {"At", 2, 1.60f},
    {"Rn", 1, 1.80f}, {"Fr", 5, 2.80f}, {"Ra", 1, 1.90f}, {"Ac", 8, 1.90f}, {"Th", 23, 1.85f},
    {"Pa", 22, 1.80f}, {"U", 7, 1.80f}, {"Np", 2, 1.80f}, {"Pu", 9, 1.80f}, {"Am", 8, 1.11f},
    {"Cm", 15, 1.11f}, {"Bk", 24, 1.11f}, {"Cf", 15, 1.11f}, {"Es", 22, 0.00f}, {"Fm", 1, 0.00f},
    {"Md", 14, 0.23f}, {"No", 2, 0.23f}, {"Lr", 5, 0.23f}, {"Ku", 23, 0.00f}, {"Ha", 22, 0.00f},
};

// substr cuts at the end of the line, so a line shorter than the word simply doesn't match.
bool StartsWith(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

constexpr std::string_view kMarker = "**FRAG**";

}  // namespace

ElementStyle LookUpElement(std::string_view symbol) {
    // The comparison is exact, upper and lower case included; an unknown symbol falls through to
    // the default style.
    for (const ElementEntry& e : kElements)
        if (symbol == e.symbol) return {e.colourIndex, e.radius};
    return {};
}

// "Cl1" gives "Cl", while "C12" and "CA1" both give "C". There is no second try with one letter:
// "Cx" is looked up as it is and gets the default style.
ElementStyle ElementOfLabel(std::string_view label) {
    // The cast is needed because isupper is undefined for negative char values, which letters
    // outside ASCII can have.
    if (label.empty() || !std::isupper(static_cast<unsigned char>(label[0]))) return {};
    std::size_t length = 1;
    if (label.size() > 1 && std::islower(static_cast<unsigned char>(label[1]))) length = 2;
    return LookUpElement(label.substr(0, length));
}

// Finds the least-squares rotation from the singular value decomposition of the 3 x 3 covariance
// of the centred core atoms. Only the core atoms decide the motion; `others` are carried along by
// it. Atom i of `moving` must correspond to atom i of `reference`.
void PartialProcrustes(const float* reference, float* moving, int coreCount, float* others, int otherCount) {
    // Without core atoms there is no centre to take, so nothing moves.
    if (coreCount <= 0) return;
    using Matrix = Eigen::Matrix<double, 3, Eigen::Dynamic>;
    const auto load = [](const float* a, int n) {
        Matrix m(3, n);
        for (int d = 0; d < 3; ++d)
            for (int i = 0; i < n; ++i) m(d, i) = a[d * n + i];
        return m;
    };
    const Matrix ref = load(reference, coreCount);
    const Matrix mov = load(moving, coreCount);
    const Eigen::Vector3d refCentre = ref.rowwise().mean();
    const Eigen::Vector3d movCentre = mov.rowwise().mean();
    const Eigen::Matrix3d h = (mov.colwise() - movCentre) * (ref.colwise() - refCentre).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // A proper rotation only: a mirrored fragment keeps its handedness.
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    // A negative determinant means the best fit would be a reflection. Eigen sorts singular values
    // in falling order, so flipping the third axis costs the fit least.
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0.0) d(2, 2) = -1.0;
    const Eigen::Matrix3d rotation = svd.matrixV() * d * svd.matrixU().transpose();
    const auto apply = [&](float* a, int n) {
        for (int i = 0; i < n; ++i) {
            const Eigen::Vector3d p(a[i], a[n + i], a[2 * n + i]);
            const Eigen::Vector3d q = rotation * (p - movCentre) + refCentre;
            for (int k = 0; k < 3; ++k) a[k * n + i] = static_cast<float>(q[k]);
        }
    };
    apply(moving, coreCount);
    if (others && otherCount > 0) apply(others, otherCount);
}

namespace {

// Fragment f's atoms between the items and the coordinate-major core and other arrays.
class FragmentFitter {
public:
    // Sizes its buffers from the template counts, so it must be made after the template was read.
    // coreCount has to equal the number of set core flags, because Copy hands out the slots by
    // those flags.
    FragmentFitter(FragmentFileData& data) : data_(data), n_(data.atomsPerFragment), core_(data.coreCount) {
        coreXyz_.resize(static_cast<std::size_t>(3 * core_));
        otherXyz_.resize(static_cast<std::size_t>(3 * (n_ - core_)));
        reference_.resize(static_cast<std::size_t>(3 * core_));
    }

    // All atoms of fragment f must already be in data_.atoms.
    void Load(int f) { Copy(f, true); }
    // Also updates the largest coordinate, which the final scaling needs; therefore fragments are
    // stored even when nothing was fitted. The value only grows, so a later Store of the same
    // fragment doesn't take back an earlier one.
    void Store(int f) {
        Copy(f, false);
        for (int i = 0; i < n_; ++i)
            for (float v : Atom(f, i).position) data_.largestCoordinate = std::max(data_.largestCoordinate, std::fabs(v));
    }
    // Keeps the core atoms of the fragment loaded last as the target for the following Fit calls.
    void TakeReference() { reference_ = coreXyz_; }
    void Fit() {
        PartialProcrustes(reference_.data(), coreXyz_.data(), core_, otherXyz_.data(), n_ - core_);
    }

private:
    FragmentAtom& Atom(int f, int i) { return data_.atoms[static_cast<std::size_t>(f * n_ + i)]; }
    // Core and other atoms are numbered separately in template order. With flags 1, 0, 1 atoms 0
    // and 2 take core slots 0 and 1, and atom 1 takes slot 0 of the others. Both directions use
    // the same numbering, so every atom gets its own coordinates back.
    void Copy(int f, bool load) {
        int c = 0, o = 0;
        const int others = n_ - core_;
        for (int i = 0; i < n_; ++i) {
            FragmentAtom& a = Atom(f, i);
            float* base = data_.coreFlags[static_cast<std::size_t>(i)] ? coreXyz_.data() : otherXyz_.data();
            const int count = data_.coreFlags[static_cast<std::size_t>(i)] ? core_ : others;
            const int slot = data_.coreFlags[static_cast<std::size_t>(i)] ? c++ : o++;
            for (int k = 0; k < 3; ++k) {
                float& v = base[k * count + slot];
                if (load)
                    v = a.position[static_cast<std::size_t>(k)];
                else
                    a.position[static_cast<std::size_t>(k)] = v;
            }
        }
    }

    FragmentFileData& data_;
    int n_, core_;
    std::vector<float> coreXyz_, otherXyz_, reference_;
};

}  // namespace

int ReadFragmentFile(TextScanner& in, bool fit, FragmentFileData& out, std::string& error) {
    out = FragmentFileData{};
    int visible = 0;
    // The template block: read line by line here so that too many atoms and bad bonds fail.
    ReadAtomsAndBonds(in, out.bonds, visible, out.coreFlags);
    out.atomsPerFragment = static_cast<int>(out.coreFlags.size());
    out.coreCount = visible;
    const int n = out.atomsPerFragment;
    if (n == 0) {
        error = "No atom (AT line) read";
        return 1;
    }
    if (n > kMaxTemplateAtoms) {
        error = "More than 40 atoms (AT lines) in the template";
        return 1;
    }
    if (out.bonds.size() > static_cast<std::size_t>(kMaxFragmentAtoms)) {
        error = "More than 20000 bonds in the template";
        return 1;
    }
    for (const BondRecord& b : out.bonds)
        if (b.first < 0 || b.first >= n || b.second < 0 || b.second >= n) {
            error = "Bond (BO line) names an atom outside the fragment";
            return 1;
        }
    // n is at least 1 here. Templates of 40 atoms allow 500 fragments; with 3 atoms the quotient
    // 6666 is cut to 4000.
    out.maxFragments = std::min(kMaxFragmentAtoms / n, kMaxFragments);

    std::string line;
    bool marker = false;
    // Lines between the template and the first marker are skipped.
    while (!in.AtEnd()) {
        line = in.ReadLine(511);
        if (line.find(kMarker) != std::string::npos) {
            marker = true;
            break;
        }
    }

    // One entry more than the limit, as cluster numbers start at 1 and index directly. In
    // firstOfCluster -1 means not seen yet.
    std::vector<std::int32_t> clusterCount(kMaxFragmentClusters + 1, 0);
    std::vector<std::int32_t> firstOfCluster(kMaxFragmentClusters + 1, -1);
    // Cluster, shape and cell are kept outside the fragment loop: a value holds for all later
    // atoms and fragments until another line changes it.
    std::int32_t cluster = 1, shape = 0, largestCluster = 0;
    double cell[6]{};
    bool haveCell = false;
    Matrix4 toCartesian = IdentityMatrix4();
    FragmentFitter fitter(out);
    const bool fitting = fit && out.coreCount > 0;

    while (marker && out.fragmentCount < out.maxFragments) {
        marker = false;
        const int f = out.fragmentCount;
        // The name is the text before the marker, at most 127 characters. It is added before the
        // atoms are read, so an incomplete last fragment leaves its name here too.
        out.fragmentNames.push_back(line.substr(0, std::min<std::size_t>(line.find(kMarker), 127)));
        int atomsRead = 0;
        bool stop = false;
        while (atomsRead < n && !in.AtEnd()) {
            line = in.ReadLine(511);
            const std::string_view text(line);
            if (StartsWith(text, "CELL")) {
                if (ScanText(text.substr(4), "%lf %lf %lf %lf %lf %lf", &cell[0], &cell[1], &cell[2], &cell[3], &cell[4],
                             &cell[5]) != 6) {
                    stop = true;
                    break;
                }
                CellMatrices(cell, &toCartesian, nullptr);
                haveCell = true;
            } else if (StartsWith(text, "SYMM")) {
                continue;
            } else if (StartsWith(text, "CLUS")) {
                std::int32_t c = 0, s = 0;
                const int got = ScanText(text.substr(4), "%d %d", &c, &s);
                // The number indexes the cluster tables, so anything outside 1 to 4000 ends the
                // reading. A missing second number keeps the previous shape.
                if (got < 1 || c < 1 || c > kMaxFragmentClusters) {
                    stop = true;
                    break;
                }
                cluster = c;
                if (got == 2) shape = s;
            } else {
                std::string label;
                float frac[3];
                std::int32_t unused = 0;
                // Atoms before any cell have no position: such a file ends here.
                if (!haveCell || ScanText(text, "%s %f %f %f %d", &label, &frac[0], &frac[1], &frac[2], &unused) != 5) {
                    stop = true;
                    break;
                }
                FragmentAtom atom;
                atom.label = label.substr(0, 31);
                TransformPoint(frac, atom.position.data(), toCartesian);
                const ElementStyle style = ElementOfLabel(label);
                atom.colourGroups = {f + 1, style.colourIndex, cluster};
                atom.shape = shape;
                atom.radius = style.radius;
                out.atoms.push_back(std::move(atom));
                ++atomsRead;
            }
        }
        if (atomsRead < n) break;  // an incomplete fragment ends the file

        ++out.fragmentCount;
        // The fragment belongs to the cluster of its first atom, even if a CLUS line further down
        // changed the cluster for later atoms.
        const std::int32_t c = out.atoms[static_cast<std::size_t>(f * n)].colourGroups[2];
        out.fragmentClusters.push_back(c);
        largestCluster = std::max(largestCluster, c);
        // Stopping at 240 does no harm, since the count is only asked whether it is 1 or more than
        // 1.
        if (clusterCount[static_cast<std::size_t>(c)] < 240) ++clusterCount[static_cast<std::size_t>(c)];
        if (firstOfCluster[static_cast<std::size_t>(c)] < 0) firstOfCluster[static_cast<std::size_t>(c)] = f;
        fitter.Load(f);
        // Fragment 0 becomes the reference and stays where it is. Of the others only the first of
        // each cluster is fitted now; the rest keep their coordinates as read until the second
        // stage.
        if (fitting) {
            if (f == 0)
                fitter.TakeReference();
            else if (clusterCount[static_cast<std::size_t>(c)] == 1)
                fitter.Fit();
        }
        fitter.Store(f);
        if (stop || in.AtEnd()) break;
        // The line right after a complete fragment must hold the next marker; any other line ends
        // the loop.
        line = in.ReadLine(511);
        marker = line.find(kMarker) != std::string::npos;
    }

    if (fitting) {
        // The first fragments already have their final place here, so each can serve as the
        // reference for its cluster. Clusters with a single fragment need no more work.
        for (std::int32_t c = largestCluster; c >= 1; --c) {
            if (clusterCount[static_cast<std::size_t>(c)] <= 1) continue;
            const int first = firstOfCluster[static_cast<std::size_t>(c)];
            fitter.Load(first);
            fitter.TakeReference();
            for (int f = first + 1; f < out.fragmentCount; ++f) {
                if (out.fragmentClusters[static_cast<std::size_t>(f)] != c) continue;
                fitter.Load(f);
                fitter.Fit();
                fitter.Store(f);
            }
        }
    }

    // One divisor for all three axes keeps the shape. A largest coordinate of 12 gives the divisor
    // 24, so 12 becomes 0.5; smaller data are not enlarged.
    if (out.largestCoordinate > 0.5f) {
        const float divisor = out.largestCoordinate / 0.5f;
        for (FragmentAtom& a : out.atoms)
            for (float& v : a.position) v /= divisor;
    }
    return 0;
}

}  // namespace trov::views
