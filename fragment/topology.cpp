/*
 * Gives every atom a row of whole-number invariants and marks atoms whose rows agree as
 * equivalent. MORGAN fills the first 25 columns from the atom, its neighbours' elements and its
 * bonds, then derives the remaining columns from those, while a separate table of 44 columns
 * counts the bonds split by their CYCLIC value. SIMILARITY_CHECK needs both tables finished: the
 * first decides equivalence, the second only affects STATUS.
 */
#include "fragment/topology.h"

#include <algorithm>

namespace trov::fragment {

namespace {

// Each type takes two columns of INV after the first five and four of RINGINV after the first
// four, so 5 + 2 * 10 = 25 and 4 + 4 * 10 = 44 must stay equal to the header's constants.
constexpr int kBondTypes = 10;
// The bond types counted one by one: 1 to 9 and 99 (any bond).
constexpr std::int32_t BondTypeOf(int t) { return t < 9 ? t + 1 : 99; }

constexpr std::int32_t kCommaCharge = 99;

Invariant U(std::int32_t value) { return static_cast<Invariant>(value); }

}  // namespace

// Cost: 7075 neighbour rounds over the N x N bond table, O(7100 N^2).
void MORGAN(std::vector<Invariant>& INV, int N, std::vector<AtomAttributes>& ATTRIBUTES,
            const std::vector<std::int32_t>& CYCLIC, const std::vector<std::int32_t>& BONDTYPE,
            const std::vector<std::int32_t>& ELEMENT_CODE, std::vector<Invariant>& RINGINV) {
    const std::size_t n = static_cast<std::size_t>(std::max(N, 0));
    INV.assign(n * kInvariantColumns, 0u);
    RINGINV.assign(n * kRingInvariantColumns, 0u);
    auto inv = [&](std::size_t i, int c) -> Invariant& { return INV[i * kInvariantColumns + static_cast<std::size_t>(c - 1)]; };
    auto ring = [&](std::size_t i, int c) -> Invariant& {
        return RINGINV[i * kRingInvariantColumns + static_cast<std::size_t>(c - 1)];
    };
    auto bond = [&](std::size_t i, std::size_t k) { return BONDTYPE[i * n + k]; };
    auto cyclic = [&](std::size_t i, std::size_t k) { return CYCLIC[i * n + k]; };

    for (std::size_t i = 0; i < n; ++i) {
        AtomAttributes& a = ATTRIBUTES[i];
        // Must come before the charge enters columns 3 and 4, or the placeholder would be counted
        // as a charge of 99. The caller's table is changed too.
        if (a.charge == kCommaCharge) a.charge = 0;
        inv(i, 1) = U(ELEMENT_CODE[i]);
        inv(i, 2) = U(a.connections);
        // A negative charge wraps and still adds up: 3 connections with charge -1 give 2.
        inv(i, 3) = U(a.connections) + U(a.charge);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Invariant neighbours = U(ATTRIBUTES[i].charge), bonds = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (bond(i, k) != 0) neighbours += U(ELEMENT_CODE[k]);
            bonds += U(bond(i, k));
        }
        inv(i, 4) = neighbours;
        inv(i, 5) = bonds;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) {
            if (cyclic(i, k) == 1) {
                ring(i, 1) += 1u;
                ring(i, 2) += U(bond(i, k));
            } else if (cyclic(i, k) == -1) {
                ring(i, 3) += 1u;
                ring(i, 4) += U(bond(i, k));
            }
        }
    for (int t = 0; t < kBondTypes; ++t) {
        const std::int32_t type = BondTypeOf(t);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = 0; k < n; ++k) {
                if (bond(i, k) != type) continue;
                const Invariant weighted = U(type) * U(ELEMENT_CODE[k]);
                // Type 99 is t = 9 and lands in columns 24 and 25 here, and in ring columns 41 to
                // 44 below.
                inv(i, 6 + 2 * t) += 1u;
                inv(i, 7 + 2 * t) += weighted;
                if (cyclic(i, k) == 1) {
                    ring(i, 5 + 4 * t) += 1u;
                    ring(i, 6 + 4 * t) += weighted;
                } else if (cyclic(i, k) == -1) {
                    ring(i, 7 + 4 * t) += 1u;
                    ring(i, 8 + 4 * t) += weighted;
                }
            }
    }
    // Column c sums column c - 25 over the bonded neighbours, so each round of 25 columns
    // reaches one bond further.
    std::vector<std::vector<std::size_t>> neighbours(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            if (bond(i, k) != 0) neighbours[i].push_back(k);
    // Columns must be the outer, ascending loop, because column c reads column c - 25 of other
    // atoms, which has to be complete. Column 26 sums the neighbours' column 1, column 51 sums
    // their column 26, and so on for 283 rounds.
    for (int c = kLocalInvariants + 1; c <= kInvariantColumns; ++c)
        for (std::size_t i = 0; i < n; ++i) {
            Invariant sum = 0;
            for (std::size_t k : neighbours[i]) sum += inv(k, c - kLocalInvariants);
            inv(i, c) = sum;
        }
}

void SIMILARITY_CHECK(MSYMMAP& m, const std::vector<Invariant>& INV, const std::vector<AtomAttributes>& ATTRIBUTES,
                      std::int32_t& STATUS, const std::vector<Invariant>& RINGINV) {
    const int n = m.NATOM;
    const std::size_t un = static_cast<std::size_t>(std::max(n, 0));
    if (m.SIMILARITY.size() < un * un) m.SIMILARITY.assign(std::max<std::size_t>(un * un, 1), 0);
    auto row = [&](int i) { return INV.begin() + static_cast<std::ptrdiff_t>(i - 1) * kInvariantColumns; };
    auto ringRow = [&](int i) { return RINGINV.begin() + static_cast<std::ptrdiff_t>(i - 1) * kRingInvariantColumns; };
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) {
            if (!std::equal(row(i), row(i) + kInvariantColumns, row(j))) continue;
            m.Similarity(i, j) = 1;
            m.Similarity(j, i) = 1;
            const AtomAttributes& a = ATTRIBUTES[static_cast<std::size_t>(i - 1)];
            const AtomAttributes& b = ATTRIBUTES[static_cast<std::size_t>(j - 1)];
            // An atom always matches itself, so i == j is skipped. The comparison also rests while
            // STATUS is 988, but runs again once a later pair has replaced that with 986 or 985.
            if (STATUS != kRingBondsDiffer && i != j &&
                !std::equal(ringRow(i), ringRow(i) + kRingInvariantColumns, ringRow(j)))
                STATUS = kRingBondsDiffer;
            if (a.hydrogens != b.hydrogens) STATUS = kHydrogenFieldDiffers;
            if (a.next != b.next) STATUS = kFieldFourDiffers;
        }
}

}  // namespace trov::fragment
