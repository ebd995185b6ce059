"""numpy's squared correlation corrcoef(a, b)[0, 1]**2 of pairs of series.

Input: one pair a line, "label<TAB>a1 a2 ...<TAB>b1 b2 ...". Output: one line a pair,
"label<TAB>r2" (repr of the double)."""
import sys

import numpy as np

with open(sys.argv[1]) as f:
    for line in f:
        line = line.rstrip("\n")
        if not line:
            continue
        label, a, b = line.split("\t")
        x = np.array(a.split(), dtype=np.float32).astype(np.float64)
        y = np.array(b.split(), dtype=np.float32).astype(np.float64)
        print(f"{label}\t{np.corrcoef(x, y)[0, 1] ** 2!r}")
