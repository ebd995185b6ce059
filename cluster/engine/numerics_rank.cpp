// Spearman's rank correlation with tie corrections, and the significance of a correlation
// from Student's t through the regularised incomplete beta function.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <utility>
#include <vector>

#include "cluster/engine/large_blocks.h"
#include "cluster/engine/numerics.h"

namespace trovclus {

namespace {

// rs and its significance from the sum d of squared rank differences and the tie sums.
void SpearmanOfSums(int n, double d, double sf, double sg, float& rs, float& prob, int& status) {
    const double en = n;
    const double en3n = en * en * en - en;
    const double fac = (1.0 - sf / en3n) * (1.0 - sg / en3n);
    if (!(fac > 0.0)) {
        // One series holds a single value throughout: nothing is correlated with it.
        rs = 0.0f;
        prob = 1.0f;
        return;
    }
    const double r = (1.0 - (6.0 / en3n) * (d + (sf + sg) / 12.0)) / std::sqrt(fac);
    rs = static_cast<float>(r);
    // The significance is that of the coefficient as returned.
    const double rf = rs;
    const double f = (1.0 + rf) * (1.0 - rf);
    if (f > 0.0 && n > 2) {
        const double df = en - 2.0;
        const double t = rf * std::sqrt(df / f);
        prob = BETAI(static_cast<float>(0.5 * df), 0.5f, static_cast<float>(df / (df + t * t)), status);
    } else {
        prob = 0.0f;
    }
}

// A key per value that orders as the values do; equal values (0 and -0 too) share it.
std::uint32_t OrderKey(float v) {
    if (v == 0.0f) v = 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Least significant digit first: three stable passes of eleven bits over the keys, the
// indices (when given) moved along.
void RadixSort(LargeVector<std::uint32_t>& key, LargeVector<std::uint32_t>* index) {
    constexpr int kBits = 11, kBuckets = 1 << kBits;
    const std::size_t count = key.size();
    LargeVector<std::uint32_t> key2(count), index2(index ? count : 0);
    for (int shift = 0; shift < 32; shift += kBits) {
        std::vector<std::uint32_t> start(kBuckets + 1, 0);
        for (std::size_t i = 0; i < count; ++i) ++start[((key[i] >> shift) & (kBuckets - 1)) + 1];
        for (int b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t at = start[(key[i] >> shift) & (kBuckets - 1)]++;
            key2[at] = key[i];
            if (index) index2[at] = (*index)[i];
        }
        key.swap(key2);
        if (index) index->swap(index2);
    }
}

// Twice the rank of every value (ties sharing the mean of their positions, as CRANK gives
// them) and CRANK's sum of t^3 - t, the groups taken in ascending order as there.
// The arrays are taken from the engine's pool of large blocks: fresh memory costs more than
// the sort.
void DoubledRanks(const float* x, int n, LargeVector<std::uint32_t>& twice, double& s) {
    const std::size_t count = static_cast<std::size_t>(n);
    LargeVector<std::uint32_t> key(count), index(count);
    for (std::size_t i = 0; i < count; ++i) {
        key[i] = OrderKey(x[i]);
        index[i] = static_cast<std::uint32_t>(i);
    }
    RadixSort(key, &index);
    twice.assign(count, 0);
    s = 0.0;
    for (std::size_t j0 = 0; j0 < count;) {
        std::size_t j1 = j0 + 1;
        while (j1 < count && key[j1] == key[j0]) ++j1;
        // Positions j0 + 1 .. j1 (from 1) share the rank (j0 + 1 + j1) / 2.
        const std::uint32_t doubled = static_cast<std::uint32_t>(j0 + 1 + j1);
        for (std::size_t j = j0; j < j1; ++j) twice[index[j]] = doubled;
        if (j1 - j0 > 1) {
            const double t = static_cast<double>(j1 - j0);
            s += t * t * t - t;
        }
        j0 = j1;
    }
}

}  // namespace

void SPEAR(const float* x, const float* y, int n, float* w1, float* w2, float& rs, float& prob,
           int& status) {
    status = 0;
    for (int j = 0; j < n; ++j) {
        w2[j] = y[j];
        w1[j] = x[j];
    }
    SORT_SPEAR(n, w1, w2, status);
    if (status == 1) {
        rs = prob = 0.0f;
        return;
    }
    double sf = 0.0, sg = 0.0;
    CRANK(n, w1, sf);
    SORT_SPEAR(n, w2, w1, status);
    if (status == 1) {
        rs = prob = 0.0f;
        return;
    }
    CRANK(n, w2, sg);
    // Ranks are exact in single precision; their squared differences are summed exactly in
    // double so that two million pairs lose nothing.
    double d = 0.0;
    for (int j = 0; j < n; ++j) {
        const double diff = static_cast<double>(w1[j]) - static_cast<double>(w2[j]);
        d += diff * diff;
    }
    SpearmanOfSums(n, d, sf, sg, rs, prob, status);
}

void SpearmanOfRanks(const float* x, const float* y, int n, float& rs, float& prob, int& status) {
    status = 0;
    for (int j = 0; j < n; ++j)
        if (std::isnan(x[j]) || std::isnan(y[j])) {
            std::vector<float> w1(static_cast<std::size_t>(n)), w2(static_cast<std::size_t>(n));
            SPEAR(x, y, n, w1.data(), w2.data(), rs, prob, status);
            return;
        }
    LargeVector<std::uint32_t> rx, ry;
    double sf = 0.0, sg = 0.0;
    auto ranksOfY = std::async(std::launch::async, [&] { DoubledRanks(y, n, ry, sg); });
    DoubledRanks(x, n, rx, sf);
    ranksOfY.wait();
    // Doubled ranks are integers: the sum of their squared differences is exact whatever the
    // order (it may pass 2^64 when the series run opposite).
    unsigned __int128 sum = 0;
    for (std::size_t j = 0; j < rx.size(); ++j) {
        const std::int64_t diff = static_cast<std::int64_t>(rx[j]) - static_cast<std::int64_t>(ry[j]);
        sum += static_cast<unsigned __int128>(static_cast<std::uint64_t>(diff * diff));
    }
    SpearmanOfSums(n, static_cast<double>(sum) / 4.0, sf, sg, rs, prob, status);
}

namespace {

void SortAscending(float* a, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::isnan(a[i])) {
            std::sort(a, a + count);
            return;
        }
    // Every bit pattern its own key, in the order of the values (-0 before 0, which are equal).
    LargeVector<std::uint32_t> key(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &a[i], sizeof bits);
        key[i] = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    }
    RadixSort(key, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t bits = (key[i] & 0x80000000u) ? (key[i] & 0x7FFFFFFFu) : ~key[i];
        std::memcpy(&a[i], &bits, sizeof bits);
    }
}

}  // namespace

void SortAscending(std::vector<float>& a) { SortAscending(a.data(), a.size()); }
void SortAscending(LargeVector<float>& a) { SortAscending(a.data(), a.size()); }

void CRANK(int n, float* w, double& s) {
    s = 0.0;
    int j = 1;
    while (j < n) {
        if (w[j] != w[j - 1]) {
            w[j - 1] = static_cast<float>(j);
            ++j;
        } else {
            int jt = j + 1;
            while (jt <= n && w[jt - 1] == w[j - 1]) ++jt;
            const float rank = 0.5f * static_cast<float>(j + jt - 1);
            for (int ji = j; ji <= jt - 1; ++ji) w[ji - 1] = rank;
            const double t = jt - j;
            s += t * t * t - t;
            j = jt;
        }
    }
    if (j == n) w[n - 1] = static_cast<float>(n);
}

namespace {

// Parts of at most this many elements (last - first < kInsert) are finished by insertion.
constexpr int kInsert = 7;

// The median-of-three partition of A(l..ir) (with B alongside): the pivot ends at j; the
// parts left to sort are l .. j - 1 and i .. ir.
void Partition(float* ra, float* rb, int l, int ir, int& i, int& j) {
    auto A = [&](int q) -> float& { return ra[q - 1]; };
    auto B = [&](int q) -> float& { return rb[q - 1]; };
    auto swap2 = [&](int p, int k) {
        std::swap(A(p), A(k));
        std::swap(B(p), B(k));
    };
    // Median of three: the middle element goes second, and first <= second <= last.
    const int k = (l + ir) / 2;
    swap2(k, l + 1);
    if (A(l) > A(ir)) swap2(l, ir);
    if (A(l + 1) > A(ir)) swap2(l + 1, ir);
    if (A(l) > A(l + 1)) swap2(l, l + 1);
    i = l + 1;
    j = ir;
    const float a = A(l + 1), b = B(l + 1);
    for (;;) {
        do ++i; while (i < ir && A(i) < a);
        do --j; while (j > l && A(j) > a);
        if (j < i) break;
        swap2(i, j);
    }
    A(l + 1) = A(j);
    A(j) = a;
    B(l + 1) = B(j);
    B(j) = b;
}

// Sorts A(first..last) with B alongside, the smaller part of each partition first.
void SortRange(float* ra, float* rb, int first, int last, int& status) {
    constexpr int kStack = 1000;
    status = 0;
    auto A = [&](int i) -> float& { return ra[i - 1]; };
    auto B = [&](int i) -> float& { return rb[i - 1]; };
    std::vector<int> stack(kStack + 1);
    int jstack = 0, l = first, ir = last;
    for (;;) {
        if (ir - l < kInsert) {
            for (int j = l + 1; j <= ir; ++j) {
                const float a = A(j), b = B(j);
                int i = j - 1;
                for (; i >= l; --i) {
                    if (A(i) <= a) break;
                    A(i + 1) = A(i);
                    B(i + 1) = B(i);
                }
                A(i + 1) = a;
                B(i + 1) = b;
            }
            if (jstack == 0) return;
            ir = stack[static_cast<std::size_t>(jstack)];
            l = stack[static_cast<std::size_t>(jstack - 1)];
            jstack -= 2;
        } else {
            int i = 0, j = 0;
            Partition(ra, rb, l, ir, i, j);
            jstack += 2;
            if (jstack > kStack) {
                status = 1;
                return;
            }
            // The larger part waits on the stack; the smaller is done next.
            if (ir - i + 1 >= j - l) {
                stack[static_cast<std::size_t>(jstack)] = ir;
                stack[static_cast<std::size_t>(jstack - 1)] = i;
                ir = j - 1;
            } else {
                stack[static_cast<std::size_t>(jstack)] = j - 1;
                stack[static_cast<std::size_t>(jstack - 1)] = l;
                l = i;
            }
        }
    }
}

// Parts above this size are split over threads, their halves sorted side by side: each part
// is sorted by the same steps as alone, so the order of equal values is the same.
void SortSplit(float* ra, float* rb, int first, int last, int depth, int& status) {
    constexpr int kSplit = 100000;
    if (depth == 0 || last - first < kSplit) {
        SortRange(ra, rb, first, last, status);
        return;
    }
    int i = 0, j = 0;
    Partition(ra, rb, first, last, i, j);
    int upper = 0;
    auto other = std::async(std::launch::async, [&] { SortSplit(ra, rb, i, last, depth - 1, upper); });
    int lower = 0;
    SortSplit(ra, rb, first, j - 1, depth - 1, lower);
    other.wait();
    status = lower != 0 || upper != 0 ? 1 : 0;
}

}  // namespace

void SORT_SPEAR(int n, float* ra, float* rb, int& status) {
    status = 0;
    SortSplit(ra, rb, 1, n, 3, status);
}

float GAMMLN(float xx) {
    // Lanczos series with six terms (gamma = 5).
    static const double cof[6] = {76.18009173, -86.50532033, 24.01409822,
                                  -1.231739516, 0.120858003e-2, -0.536382e-5};
    const double x = static_cast<double>(xx) - 1.0;
    double tmp = x + 5.5;
    tmp = (x + 0.5) * std::log(tmp) - tmp;
    double ser = 1.0;
    double xj = x;
    for (double c : cof) {
        xj += 1.0;
        ser += c / xj;
    }
    return static_cast<float>(tmp + std::log(2.50662827465 * ser));
}

float BETACF(float a, float b, float x, int& status) {
    constexpr int kTerms = 100;
    constexpr float kEps = 3.0e-7f;
    status = 0;
    float am = 1.0f, bm = 1.0f, az = 1.0f;
    const float qab = a + b, qap = a + 1.0f, qam = a - 1.0f;
    float bz = 1.0f - qab * x / qap;
    // Even and odd steps of the continued fraction at once, renormalised every time.
    for (int m = 1; m <= kTerms; ++m) {
        const float em = static_cast<float>(m);
        const float tem = em + em;
        float d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const float ap = az + d * am;
        const float bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
        const float app = ap + d * az;
        const float bpp = bp + d * bz;
        const float aold = az;
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0f;
        if (std::fabs(az - aold) < kEps * std::fabs(az)) return az;
    }
    status = 1;
    return 0.0f;
}

float BETAI(float a, float b, float x, int& status) {
    status = 0;
    if (x < 0.0f) {
        status = 1;
        return 0.0f;
    }
    if (x > 1.0f) {
        status = 1;
        return 1.0f;
    }
    float bt = 0.0f;
    if (x != 0.0f && x != 1.0f) {
        const float lg = GAMMLN(a + b) - GAMMLN(a) - GAMMLN(b);
        bt = std::exp(lg + a * std::log(x) + b * std::log(1.0f - x));
    }
    // The continued fraction converges fast below the mean of the distribution; above it the
    // symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used.
    if (x < (a + 1.0f) / (a + b + 2.0f)) return bt * BETACF(a, b, x, status) / a;
    return 1.0f - bt * BETACF(b, a, 1.0f - x, status) / b;
}

float ERFCC(float x) { return static_cast<float>(std::erfc(static_cast<double>(x))); }

}  // namespace trovclus
