/*
 * Finds by backtracking every renumbering that swaps only equivalent atoms and leaves the bond
 * types unchanged, then stores and logs the result. The search reads NATOM, Similarity and
 * BondType from the module, so these must be filled beforehand. Its flat rows become SYMPOSS,
 * which Symposs reads back to build the SYMMAT permutation matrices and the log table.
 */
#include "fragment/symmetry_possibilities.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

// Depth-first search over the equivalent atoms, lowest atom number first at every level, so
// the permutations come out in lexicographic order. Each placed atom is tested against the
// atoms placed before it: a bond that changes its type ends the branch.
class Enumeration {
public:
    explicit Enumeration(MSYMMAP& m)
        : m_(m), n_(m.NATOM), image_(static_cast<std::size_t>(n_) + 1, 0), used_(static_cast<std::size_t>(n_) + 1, false) {}

    // Kept rows, stopping at the first beyond the limit.
    std::vector<std::int32_t> Rows() {
        // The rows are moved out, so call this once per object; count() means something only
        // afterwards.
        Place(1);
        return std::move(rows_);
    }
    std::int32_t count() const { return count_; }

private:
    // False means the limit was passed and unwinds the whole search; true means only that this
    // branch is exhausted.
    bool Place(int k) {
        if (k > n_) {
            rows_.insert(rows_.end(), image_.begin() + 1, image_.end());
            // The row is stored before the test, so a search cut short leaves 4001 rows.
            return ++count_ <= kMaxSymmetryPossibilities;
        }
        for (int j = 1; j <= n_; ++j) {
            if (used_[static_cast<std::size_t>(j)] || m_.Similarity(k, j) != 1 || !KeepsBonds(k, j)) continue;
            image_[static_cast<std::size_t>(k)] = j;
            used_[static_cast<std::size_t>(j)] = true;
            const bool go_on = Place(k + 1);
            // Freed before the result is tested, so the next candidate sees only atoms placed at
            // lower levels as used.
            used_[static_cast<std::size_t>(j)] = false;
            if (!go_on) return false;
        }
        return true;
    }
    bool KeepsBonds(int k, int j) {
        // With 1->3 and 2->2 placed, trying 3->1 needs bond 1-3 to equal 3-1 and bond 2-3 to equal
        // 2-1.
        for (int i = 1; i < k; ++i)
            if (m_.BondType(i, k) != m_.BondType(image_[static_cast<std::size_t>(i)], j)) return false;
        return true;
    }

    MSYMMAP& m_;
    int n_;
    std::vector<std::int32_t> image_;
    std::vector<bool> used_;
    std::vector<std::int32_t> rows_;
    std::int32_t count_ = 0;
};

}  // namespace

void FILL_SYM_FRAG2(MSYMMAP& m, std::int32_t& STATUS) {
    m.NSYMPOSS = 0;
    Enumeration search(m);
    m.SYMPOSS = search.Rows();
    m.NSYMPOSS = search.count();
    LogUnit& log = m.preprocessingLog;
    if (m.NSYMPOSS > kMaxSymmetryPossibilities) {
        log.WriteLine(FreeLine().Text("There are too many symmetry possibilities.").str());
        STATUS = kTooManyPossibilities;
        return;
    }
    const std::size_t n = static_cast<std::size_t>(std::max(m.NATOM, 0));
    m.SYMMAT.assign(std::max<std::size_t>(static_cast<std::size_t>(m.NSYMPOSS) * n * n, 1), 0);
    // One n by n matrix per possibility, row i holding its 1 in the image's column: for n = 3, s =
    // 2, i = 1 and image 3 the index is (1*3+0)*3+2 = 11.
    for (int s = 1; s <= m.NSYMPOSS; ++s)
        for (int i = 1; i <= m.NATOM; ++i)
            m.SYMMAT[(static_cast<std::size_t>(s - 1) * n + static_cast<std::size_t>(i - 1)) * n +
                     static_cast<std::size_t>(m.Symposs(s, i) - 1)] = 1;

    log.WriteLine(FreeLine().str());
    log.WriteLine(FreeLine().Text("Total number of symmetry possibilities =").Int(m.NSYMPOSS).str());
    log.WriteLine(FreeLine().Text("These are: ").str());
    log.WriteLine(FreeLine().str());
    FixedLine header("Symm Poss |");
    for (int i = 1; i <= m.NATOM; ++i) header.I(i, 3);
    log.WriteLine(header.str());
    log.WriteLine(std::string(10, '_') + "|" + std::string(80, '_'));
    log.WriteLine(std::string(10, ' ') + "|");
    for (int s = 1; s <= m.NSYMPOSS; ++s) {
        FixedLine row;
        row.I(s, 10).A("|");
        for (int i = 1; i <= m.NATOM; ++i) row.I(m.Symposs(s, i), 3);
        log.WriteLine(row.str());
    }
    log.WriteLine(FreeLine().str());
}

}  // namespace trov::fragment
