"""Spearman's and Pearson's correlation of pairs of series, by scipy.

Input: one pair a line, "label<TAB>a1 a2 ...<TAB>b1 b2 ...". Output: one line a pair,
"label<TAB>rs<TAB>r" (repr of the doubles)."""
import sys

import numpy as np
from scipy import stats

with open(sys.argv[1]) as f:
    for line in f:
        line = line.rstrip("\n")
        if not line:
            continue
        label, a, b = line.split("\t")
        x = np.array(a.split(), dtype=np.float32).astype(np.float64)
        y = np.array(b.split(), dtype=np.float32).astype(np.float64)
        rs = stats.spearmanr(x, y).correlation
        r = stats.pearsonr(x, y)[0]
        print(f"{label}\t{rs!r}\t{r!r}")
