/*
 * Turns PDB text files into lists of Cα atoms, writes each list beside its file as a table, and
 * scores the structures pairwise into one symmetric matrix. RcsbCompPdbs unpacks the caller's list
 * of paths, and CompareStructureFiles reads the files in order before ScoreMatrix sorts each
 * structure once and shares the rows among threads. A pair is matched by one merge of the sorted
 * lists, fitted by FitRmsd and reduced to a score. Failures on the way, exceptions included, reach
 * the C caller as 1.
 */
#include "app/protein_compare/protein_compare.h"

#include <Eigen/LU>
#include <Eigen/SVD>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <tuple>

#include "app/matching/correlation_matrix_text.h"
#include "platform/replace_file.h"

namespace trov::protein {

namespace {

// Columns of a PDB record, blanks around dropped; empty past the line's end.
std::string Field(const std::string& line, std::size_t from, std::size_t count) {
    // substr throws when the start lies beyond the end, so short lines are caught here; a column
    // cut off by the line's end gives what is left of it.
    if (from >= line.size()) return {};
    std::string text = line.substr(from, count);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The whole text has to be used up: "1.5" is taken, while "1.5x" fails because parsing stops at
// the x.
bool Number(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool Whole(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

char Column(const std::string& line, std::size_t at) { return at < line.size() ? line[at] : ' '; }

using Key = std::tuple<char, int, char>;
// Tuples compare member by member, so residues order by chain, then number, then insertion: 12,
// 12A, 13. Duplicate detection, sorting and merging all rest on this one key.
Key KeyOf(const Residue& r) { return {r.chain, r.number, r.insertion}; }

}  // namespace

bool ReadCalphaAtoms(const std::string& path, std::vector<Residue>& residues) {
    residues.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::map<Key, bool> seen;
    std::string line;
    while (std::getline(in, line)) {
        // Field drops only blanks, so on a line ending early a carriage return could be read as
        // the element and the atom refused.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first model counts.
        if (line.rfind("ENDMDL", 0) == 0) break;
        if (line.rfind("ATOM  ", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
        if (Field(line, 12, 4) != "CA") continue;
        // A calcium ion is named CA too; its element or its HETATM residue tells it apart.
        const std::string element = Field(line, 76, 2);
        if (!element.empty() && element != "C") continue;
        // Without an element only the residue name can decide: a HETATM residue MSE keeps its CA
        // atom, a residue CA does not.
        if (element.empty() && line.rfind("HETATM", 0) == 0 && Field(line, 17, 3) == "CA") continue;
        Residue r;
        r.chain = Column(line, 21);
        r.insertion = Column(line, 26);
        double x = 0, y = 0, z = 0;
        if (!Whole(Field(line, 22, 4), r.number) || !Number(Field(line, 30, 8), x) || !Number(Field(line, 38, 8), y) ||
            !Number(Field(line, 46, 8), z))
            continue;
        // The first alternative location of a residue is the one kept.
        if (!seen.emplace(KeyOf(r), true).second) continue;
        r.ca = {x, y, z};
        residues.push_back(r);
    }
    // Reaching the end of the file also sets the fail bit, so only the bad bit means a read error.
    return !in.bad();
}

std::string CalphaTableText(const std::vector<Residue>& residues) {
    std::string text;
    char line[96];
    for (const Residue& r : residues) {
        std::snprintf(line, sizeof line, "%c %d %c %.3f %.3f %.3f\n", r.chain, r.number, r.insertion, r.ca.x(),
                      r.ca.y(), r.ca.z());
        text += line;
    }
    return text;
}

double FitRmsd(const std::vector<Eigen::Vector3d>& p, const std::vector<Eigen::Vector3d>& q) {
    const std::size_t n = p.size();
    if (n == 0 || q.size() != n) return 0;
    Eigen::Vector3d cp = Eigen::Vector3d::Zero(), cq = Eigen::Vector3d::Zero();
    for (std::size_t i = 0; i < n; ++i) {
        cp += p[i];
        cq += q[i];
    }
    cp /= static_cast<double>(n);
    cq /= static_cast<double>(n);
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    // With h = U·S·Vᵀ built as q times p transposed, V·Uᵀ turns q onto p; the factors swapped
    // would give the inverse turn.
    for (std::size_t i = 0; i < n; ++i) h += (q[i] - cq) * (p[i] - cp).transpose();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    // A reflection is no rotation: the smallest singular direction is turned round.
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    // Eigen sorts singular values in decreasing order, so index 2 is the direction whose flip
    // costs the fit least.
    if ((svd.matrixV() * svd.matrixU().transpose()).determinant() < 0) d(2, 2) = -1;
    const Eigen::Matrix3d rotation = svd.matrixV() * d * svd.matrixU().transpose();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += (rotation * (q[i] - cq) - (p[i] - cp)).squaredNorm();
    return std::sqrt(sum / static_cast<double>(n));
}

namespace {

std::vector<Residue> SortedByKey(std::vector<Residue> residues) {
    std::sort(residues.begin(), residues.end(),
              [](const Residue& x, const Residue& y) { return KeyOf(x) < KeyOf(y); });
    return residues;
}

// Both sorted by key: the pairs are found by one merge.
Superposition SuperposeSorted(const std::vector<Residue>& a, const std::vector<Residue>& b) {
    Superposition result;
    std::vector<Eigen::Vector3d> p, q;
    p.reserve(std::min(a.size(), b.size()));
    q.reserve(p.capacity());
    // Numbers 1, 2, 4 against 2, 3, 4 skip 1, pair 2, skip 3 and pair 4.
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const Key ka = KeyOf(a[i]), kb = KeyOf(b[j]);
        if (ka < kb) {
            ++i;
        } else if (kb < ka) {
            ++j;
        } else {
            p.push_back(a[i++].ca);
            q.push_back(b[j++].ca);
        }
    }
    result.paired = static_cast<std::int32_t>(p.size());
    // Two empty structures would otherwise divide 0 by 0 below.
    if (result.paired == 0) return result;
    result.rmsd = FitRmsd(p, q);
    const double larger = static_cast<double>(std::max(a.size(), b.size()));
    // 7 pairs with 10 residues in the larger structure score 0.7 at RMSD 0 and 0.35 at RMSD 1.
    result.score = (result.paired / larger) / (1.0 + result.rmsd);
    return result;
}

}  // namespace

Superposition Superpose(const std::vector<Residue>& a, const std::vector<Residue>& b) {
    return SuperposeSorted(SortedByKey(a), SortedByKey(b));
}

std::vector<float> ScoreMatrix(const std::vector<std::vector<Residue>>& structures, unsigned threads) {
    const std::size_t n = structures.size();
    std::vector<std::vector<Residue>> sorted;
    sorted.reserve(n);
    for (const auto& s : structures) sorted.push_back(SortedByKey(s));
    std::vector<float> matrix(n * n, 0.0f);
    // The diagonal is set, not computed, so even a structure without atoms scores 1 with itself.
    for (std::size_t i = 0; i < n; ++i) matrix[i * n + i] = 1.0f;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // Rows are handed out one at a time: later rows hold fewer pairs.
    std::atomic<std::size_t> next{0};
    // Row i owns the pairs (i, j) with j > i and writes both mirror cells. No cell belongs to two
    // rows, so the threads need no lock on the matrix, and the sorted lists are only read.
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const float score = static_cast<float>(SuperposeSorted(sorted[i], sorted[j]).score);
                matrix[i * n + j] = score;
                matrix[j * n + i] = score;
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too, hence the minus one: 8 threads for 3 structures start 2 more.
    // Taking 1 for an empty input keeps the unsigned subtraction from wrapping.
    const unsigned extra = static_cast<unsigned>(std::min<std::size_t>(threads, n > 0 ? n : 1)) - 1;
    for (unsigned t = 0; t < extra; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return matrix;
}

std::int32_t CompareStructureFiles(const std::vector<std::string>& files, const std::string& matrixFile,
                                   unsigned threads) {
    std::vector<std::vector<Residue>> structures(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        // A failure stops the run before the matrix is written, but tables of earlier files stay
        // on disk.
        if (!ReadCalphaAtoms(files[k], structures[k])) return 1;
        if (ReplaceFileContent(files[k] + ".D", CalphaTableText(structures[k])) != 0) return 1;
    }
    const std::vector<float> matrix = ScoreMatrix(structures, threads);
    const std::string text = app::CorrelationMatrixText(matrix, static_cast<std::int32_t>(files.size()));
    return ReplaceFileContent(matrixFile, text) == 0 ? 0 : 1;
}

}  // namespace trov::protein

extern "C" std::int32_t RcsbCompPdbs(char mode, std::int32_t count, const char* list, const char* matrixFile) {
    constexpr std::int32_t kSlots = 4001;
    if (mode != 'i' || count < 0 || count > kSlots || list == nullptr || matrixFile == nullptr) return 1;
    try {
        std::vector<std::string> files;
        files.reserve(static_cast<std::size_t>(count));
        const char* at = list;
        for (std::int32_t k = 0; k < count; ++k) {
            // Each entry runs to its zero byte, so blanks inside a path stay in it.
            const std::size_t length = std::strlen(at);
            if (length == 0) return 1;
            files.emplace_back(at, length);
            at += length + 1;
            // At most one blank is skipped, so a second one would belong to the next path. This
            // also looks at the byte after the last entry's zero, which the list must therefore
            // contain.
            if (*at == ' ') ++at;
        }
        return trov::protein::CompareStructureFiles(files, matrixFile);
    } catch (...) {
        return 1;
    }
}
