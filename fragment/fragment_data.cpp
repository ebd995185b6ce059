/*
 * Keeps the storage side of a run: sizes the per-hit and parameter tables, gives everything back
 * at the end, makes reference codes distinct and tests for coincident points. The tables are flat
 * vectors, so the sizes set during allocation also steer the index arithmetic of the accessors.
 * Allocation therefore has to come before any access by fragment or atom number.
 */
#include "fragment/fragment_data.h"

#include <algorithm>
#include <cmath>

#include "fragment/fixed_text.h"
#include "platform/dialogs/dialogs.h"

namespace trov::fragment {

namespace {
constexpr std::size_t kRefcodeLength = 11;
}  // namespace

// Old contents are discarded, not kept. Two hits of five atoms give 10 labels and 30 coordinates.
void FragmentTables::AllocateHits(std::int32_t nfrag, std::int32_t natom) {
    NFRAG = nfrag;
    NATOM = natom;
    const std::size_t f = static_cast<std::size_t>(std::max(nfrag, 1));
    const std::size_t a = static_cast<std::size_t>(std::max(natom, 1));
    REFCODE.assign(f, std::string());
    CELL.assign(f, {});
    LABEL.assign(f * a, std::string());
    XYZ.assign(f * a * 3, 0.0f);
}

// The raised sizes are stored because Index multiplies by them.
void ParamTable::Allocate(std::int32_t s, std::int32_t f, std::int32_t p) {
    slots = std::max(s, 1);
    nfrag = std::max(f, 1);
    nparam = std::max(p, 1);
    values.assign(static_cast<std::size_t>(slots) * static_cast<std::size_t>(nfrag) * static_cast<std::size_t>(nparam), 0.0f);
}

void MSYMMAP::FREE_ALL() {
    // The flag is cleared with the bar, so the destructor's later call does not destroy it twice.
    if (progressBar) {
        DestroyPbar();
        progressBar = false;
    }
    runLog.Close();
    preprocessingLog.Close();
    // Assigning through the base part resets the tables only; NSYMPOSS and NPARAM lie outside it.
    static_cast<FragmentTables&>(*this) = FragmentTables{};
}

void SUFFIX_REFCODE(MSYMMAP& module) {
    std::vector<std::string>& code = module.REFCODE;
    const int n = std::min<int>(module.NFRAG, static_cast<int>(code.size()));
    auto same = [](const std::string& a, const std::string& b) {
        return TrimRight(CutTo(a, kRefcodeLength)) == TrimRight(CutTo(b, kRefcodeLength));
    };
    for (int i = 0; i + 1 < n; ++i) {
        int c = 1;
        // Code i stays unchanged during this scan, since every later code is compared with it; its
        // own "_01" follows afterwards. Three hits "ABCDEF" thus end as "ABCDEF_01", "ABCDEF_02"
        // and "ABCDEF_03".
        for (int j = i + 1; j < n; ++j) {
            if (!same(code[static_cast<std::size_t>(j)], code[static_cast<std::size_t>(i)])) continue;
            ++c;
            const std::string digits = c < 100 ? std::string(1, static_cast<char>('0' + c / 10)) +
                                                     static_cast<char>('0' + c % 10)
                                               : std::string("**");
            std::string& renamed = code[static_cast<std::size_t>(j)];
            renamed = CutTo(std::string(TrimRight(renamed)) + "_" + digits, kRefcodeLength);
        }
        if (c > 1) {
            std::string& first = code[static_cast<std::size_t>(i)];
            first = CutTo(std::string(TrimRight(first)) + "_01", kRefcodeLength);
        }
    }
}

std::int32_t FRAG_ATOM_COLLIDE(const float* points, std::int32_t n) {
    constexpr float kSame = 1e-10f;
    for (std::int32_t i = 0; i + 1 < n; ++i)
        for (std::int32_t j = i + 1; j < n; ++j) {
            const float* p = points + 3 * i;
            const float* q = points + 3 * j;
            if (std::fabs(p[0] - q[0]) <= kSame && std::fabs(p[1] - q[1]) <= kSame && std::fabs(p[2] - q[2]) <= kSame)
                return -1;
        }
    return 0;
}

}  // namespace trov::fragment
