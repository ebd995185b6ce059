"""scipy's side of bench_full_profile_match: the Spearman matrix of stacked profiles.

Arguments: runs file (float32, n rows of c values), n, c, and the match matrix file that
matchAllFullProf wrote for the same runs. Prints the time of scipy.stats.spearmanr and the
largest difference between its matrix and the file's (written with four decimals).
"""
import sys
import time

import numpy as np
from scipy import stats

try:
    from threadpoolctl import threadpool_info
except ImportError:
    threadpool_info = None

runs_file, n, c, matrix_file = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
runs = np.fromfile(runs_file, dtype=np.float32).reshape(n, c)
stacked = runs.T.astype(np.float64)  # observations in rows, one column per pattern

start = time.perf_counter()
rho = stats.spearmanr(stacked)[0]
elapsed = time.perf_counter() - start

ours = np.fromstring(open(matrix_file).read(), sep=" ").reshape(n, n)
blas = "unknown"
if threadpool_info is not None:
    info = threadpool_info()
    blas = ", ".join(f"{i.get('internal_api')} {i.get('version')} {i.get('architecture')} x{i.get('num_threads')}"
                     for i in info) or "reference BLAS (no thread pool)"
print(f"scipy_seconds {elapsed:.3f}")
print(f"max_difference {np.max(np.abs(rho - ours)):.6f}")
print(f"blas {blas}")
