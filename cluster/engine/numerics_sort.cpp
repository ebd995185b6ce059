// Shell sorts (straight insertion over halving gaps) of a key with up to two companions, and
// the mean and variance of a list. Cost about n^1.5; the gap sequence is fixed because the
// order of equal keys depends on it.
#include <cstdint>

#include "cluster/engine/numerics.h"

namespace trovclus {

namespace {

// Gaps for a sort whose last index is c: start from m, the smallest of 4, 8, 16, ... not
// below c, take the smaller of 3m/4 - 1 and c, then halve down to 1.
int FirstGap(int c) {
    int m = 4;
    while (m < c) m *= 2;
    const int g = 3 * m / 4 - 1;
    return g < c ? g : c;
}

// Insertion passes over positions first..last with the gaps above; after(x, v) says whether
// entry x belongs after the lifted entry v (strict, so equal keys never pass each other
// within one pass).
template <class Entry, class Get, class Set, class After>
void ShellSort(int first, int last, Get get, Set set, After after) {
    if (last < 2) return;
    int g = FirstGap(last);
    do {
        g /= 2;
        for (int i = first + g; i <= last; ++i) {
            const Entry v = get(i);
            int j = i;
            while (j - g >= first && after(get(j - g), v)) {
                set(j, get(j - g));
                j -= g;
            }
            set(j, v);
        }
    } while (g > 1);
}

struct KeyEntry {
    std::int32_t key, c1;
    float c2;
};

struct RealEntry {
    std::int32_t c1, c2;
    float key;
};

}  // namespace

void SORT1(float* a, int n) {
    ShellSort<float>(
        1, n, [a](int i) { return a[i - 1]; }, [a](int i, float v) { a[i - 1] = v; },
        [](float x, float v) { return x < v; });
}

void SORT3D(std::int32_t* k, std::int32_t* c1, float* c2, int lo, int hi) {
    ShellSort<KeyEntry>(
        lo, hi, [=](int i) { return KeyEntry{k[i - 1], c1[i - 1], c2[i - 1]}; },
        [=](int i, const KeyEntry& e) {
            k[i - 1] = e.key;
            c1[i - 1] = e.c1;
            c2[i - 1] = e.c2;
        },
        [](const KeyEntry& x, const KeyEntry& v) { return x.key < v.key; });
}

void SORT3A(std::int32_t* k, std::int32_t* c1, float* c2, int lo, int hi) {
    ShellSort<KeyEntry>(
        lo, hi, [=](int i) { return KeyEntry{k[i - 1], c1[i - 1], c2[i - 1]}; },
        [=](int i, const KeyEntry& e) {
            k[i - 1] = e.key;
            c1[i - 1] = e.c1;
            c2[i - 1] = e.c2;
        },
        [](const KeyEntry& x, const KeyEntry& v) { return x.key > v.key; });
}

void SORT3R(std::int32_t* c1, std::int32_t* c2, float* k, int n) {
    ShellSort<RealEntry>(
        1, n, [=](int i) { return RealEntry{c1[i - 1], c2[i - 1], k[i - 1]}; },
        [=](int i, const RealEntry& e) {
            c1[i - 1] = e.c1;
            c2[i - 1] = e.c2;
            k[i - 1] = e.key;
        },
        [](const RealEntry& x, const RealEntry& v) { return x.key < v.key; });
}

void AVEVAR(const float* data, int n, float& ave, float& var) {
    ave = var = 0.0f;
    if (n < 1) return;
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) sum += data[j];
    ave = sum / static_cast<float>(n);
    if (n < 2) return;
    float ss = 0.0f;
    for (int j = 0; j < n; ++j) {
        const float s = data[j] - ave;
        ss += s * s;
    }
    var = ss / static_cast<float>(n - 1);
}

}  // namespace trovclus
