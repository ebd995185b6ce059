/*
 * Keeps patterns flagged as amorphous out of matrix work. READ_AMORPHOUS comes first: it fills the
 * flags and the count in the engine state, which the other functions consult. REDUCE_MATRIX closes
 * up the matrix over the unflagged patterns, and SET_NUMBER maps the reduced positions back to the
 * original pattern numbers. PERTURB_MATRIX keeps the full size and makes flagged patterns
 * dissimilar to all others. A count of 0 switches all of this off, whatever the flags hold.
 */
#include "cluster/engine/amorphous.h"

#include <string>

#include "platform/fixed_field.h"

namespace trovclus {

namespace {

// A number outside the flag list counts as not flagged, so callers need no range check of their
// own.
bool Flagged(const EngineState& e, int p) {
    return p >= 1 && p <= e.AmorphousFlags.size() && e.AmorphousFlags(p) != 0;
}

void PrintMatrix(EngineState& e, const RealMatrix& m, int rows) {
    constexpr int kPerLine = 20;
    for (int i = 1; i <= rows; ++i) {
        trov::FixedLine line;
        for (int j = 1; j <= rows; ++j) {
            line.F(m(i, j), 7, 4);
            if (j % kPerLine == 0 || j == rows) {
                e.Log(line.str());
                line = trov::FixedLine();
            }
        }
    }
}

}  // namespace

void READ_AMORPHOUS(EngineState& e, int n, int& status) {
    status = 0;
    e.AmorphousFlags.Resize(n > 0 ? n : 0, 0);
    e.NonCrystallineCount = 0;
    if (e.NoFlagsFile) return;
    // Flags already set may remain, but the count of 0 makes the other functions disregard them.
    auto ignoreList = [&] {
        e.NonCrystallineCount = 0;
        e.Units.Rewind(kFlagsUnit);
    };
    e.Units.Rewind(kFlagsUnit);
    std::int32_t count = 0;
    if (e.Units.ReadInts(kFlagsUnit, &count, 1) != ReadResult::Ok) return ignoreList();
    if (count <= 0) return;
    if (count > kCapacity) {
        status = 1;
        return;
    }
    int flagged = 0;
    for (int j = 1; j <= count; ++j) {
        std::int32_t p = 0;
        if (e.Units.ReadInts(kFlagsUnit, &p, 1) != ReadResult::Ok) return ignoreList();
        if (p < 1 || p > n) {
            // Never used as an index: the list does not fit the matrix.
            e.ErrorLog(" ERROR: Pattern number " + std::to_string(p) +
                       " in amorphous.dat is not a pattern of this run");
            e.AmorphousFlags.Fill(0);
            status = 1;
            return ignoreList();
        }
        // A number listed twice flags its pattern once.
        if (!e.AmorphousFlags(p)) {
            e.AmorphousFlags(p) = 1;
            ++flagged;
        }
    }
    e.Units.Rewind(kFlagsUnit);
    e.NonCrystallineCount = flagged;
    // With every pattern flagged, a reduction would leave an empty matrix, so the count is cleared
    // and the run goes on with all of them.
    if (flagged == n) {
        e.NonCrystallineCount = 0;
        e.LogBlank();
        e.Log(" NOTE: All patterns have been flagged as amorphous. They have all been flagged as "
              "non-amorphous.");
        e.Message("Data warning: All patterns amorphous ", "ZenTROV Warning");
    }
}

void REDUCE_MATRIX(EngineState& e, RealMatrix& matrix, RealMatrix& scratch, int n, int& /*status*/) {
    if (e.NonCrystallineCount == 0) return;
    const bool print = e.Debug && !e.DebugMatrixPrinted;
    if (print) {
        e.LogBlank();
        e.Log(" Matrix before reduction:");
        e.LogBlank();
        PrintMatrix(e, matrix, n);
    }
    // Rows are gathered into scratch first, then columns are copied back, so no element is
    // overwritten before it is read. With pattern 2 of 4 flagged, rows and columns 1, 3, 4 move to
    // 1, 2, 3. Only the leading m x m block is then valid.
    int m = 0;
    for (int i = 1; i <= n; ++i) {
        if (Flagged(e, i)) continue;
        ++m;
        for (int j = 1; j <= n; ++j) scratch(m, j) = matrix(i, j);
    }
    int c = 0;
    for (int j = 1; j <= n; ++j) {
        if (Flagged(e, j)) continue;
        ++c;
        for (int r = 1; r <= m; ++r) matrix(r, c) = scratch(r, j);
    }
    if (print) {
        e.LogBlank();
        e.Log(" Reduced matrix:");
        e.LogBlank();
        PrintMatrix(e, matrix, m);
        // The listing appears once, for the first matrix reduced with Debug on.
        e.DebugMatrixPrinted = true;
    }
}

void PERTURB_MATRIX(EngineState& e, RealMatrix& matrix, int n) {
    if (e.NonCrystallineCount == 0 || e.QualityControl) return;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (Flagged(e, i) || Flagged(e, j)) matrix(i, j) = 0.0f;
    // Must follow the zeroing, which also cleared the diagonal of the flagged patterns.
    for (int i = 1; i <= n; ++i) matrix(i, i) = 1.0f;
}

void SET_NUMBER(EngineState& e, IntVector& list, int count, int reduced) {
    if (list.size() < count) list.Resize(count);
    if (e.NonCrystallineCount > 0 && reduced != 0) {
        int r = 0;
        // Here count is the number of unflagged patterns. With count 3 and pattern 2 flagged, p
        // runs to 4 and the list becomes 1, 3, 4.
        for (int p = 1; p <= count + e.NonCrystallineCount && r < count; ++p)
            if (!Flagged(e, p)) list(++r) = p;
    } else {
        for (int r = 1; r <= count; ++r) list(r) = r;
    }
}

bool IS_THIS_AMORPHOUS(const EngineState& e, int i, int j) {
    // Tested before the flags, which can still be set after the count was cleared.
    if (e.NonCrystallineCount == 0) return false;
    return Flagged(e, i) || Flagged(e, j);
}

}  // namespace trovclus
