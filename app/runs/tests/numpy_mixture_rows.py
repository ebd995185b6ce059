"""The mixtures review's cleaning of "QuantitativeResults.dat", written again with numpy.

Arguments: the file, the number of samples m, of phases n, the smallest accepted percentage and
the largest accepted error percentage. Output: one line per sample with an accepted phase,
"s<TAB>j:fraction:error ..." with the accepted phases' fractions and errors (repr)."""
import sys

import numpy as np

path, m, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
least, largest = float(sys.argv[4]), float(sys.argv[5])

R = np.zeros((n + 1, m + 1))
E = np.zeros((n + 1, m + 1))
flag = np.full(m + 1, np.nan)
count = np.zeros(m + 1, dtype=int)
words = open(path).read().split()
pos = 0
while pos < len(words):
    s = int(words[pos]); pos += 1
    count[s] = 0
    flag[s] = 1
    for j in range(1, n + 1):
        k, p, e = int(words[pos]), float(words[pos + 1]), float(words[pos + 2]); pos += 3
        if k == j:
            R[k, s], E[k, s] = p, e
        if p > 0:
            count[s] += 1
    if count[s] == 0:
        flag[s] = 0

for s in range(1, m + 1):
    if not flag[s] > 0:
        continue
    raw = R[1:, s].copy()
    S, T = R[1:, s].sum(), E[1:, s].sum()
    S = S if S != 0 else 1.0
    T = T if T != 0 else 1.0
    f = raw / S
    err = E[1:, s].copy()
    has = (err != 0) & (raw != 0)
    err[has] = f[has] * np.sqrt((err[has] / raw[has]) ** 2 + (T * T / S) ** 2)
    err[(E[1:, s] != 0) & (raw == 0)] = 0  # no amount, no error
    bad = (f > 0) & ((f < least / 100) | (err > largest / 100) | (err > 2 * f))
    count[s] -= int(np.sum(bad & (raw > 0)))
    f[bad] = 0
    err[bad] = 0
    S, T = f.sum(), err.sum()
    if S == 0 or count[s] == 0:
        continue
    f = f / S
    if not T > 0:
        err[:] = 0
    out = [f"{j + 1}:{f[j]!r}:{err[j]!r}" for j in range(n) if f[j] > 0]
    print(f"{s}\t" + " ".join(out))
