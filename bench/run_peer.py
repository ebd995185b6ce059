#!/usr/bin/env python3
"""The comparable work of a main-job run, done with numpy, scipy and fastcluster: every x-y file
of a folder read, Spearman and Pearson matrices of all pairs (ranks, then one matrix product),
their mean as the similarity, trees of seven linkage methods on 1 - similarity, classical
scaling to three dimensions and the principal components. Prints the seconds it took, then the
BLAS it ran on.

Usage: OPENBLAS_NUM_THREADS=1 python3 bench/run_peer.py FOLDER"""

import os
import sys
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import fastcluster  # noqa: E402
import numpy as np  # noqa: E402
from scipy.spatial.distance import squareform  # noqa: E402
from scipy.stats import rankdata  # noqa: E402


def correlation(rows):
    centred = rows - rows.mean(axis=1, keepdims=True)
    centred /= np.linalg.norm(centred, axis=1, keepdims=True)
    return centred @ centred.T


def main(folder):
    start = time.perf_counter()
    names = sorted(f for f in os.listdir(folder) if f.lower().endswith((".xy", ".txt")))
    profiles = np.array([np.loadtxt(os.path.join(folder, f), usecols=1) for f in names])
    loaded = time.perf_counter()
    similarity = 0.5 * correlation(rankdata(profiles, axis=1)) + 0.5 * correlation(profiles)
    matched = time.perf_counter()
    distance = np.clip(1.0 - similarity, 0.0, None)
    np.fill_diagonal(distance, 0.0)
    condensed = squareform(distance, checks=False)
    for method in ("single", "complete", "average", "weighted", "centroid", "median", "ward"):
        fastcluster.linkage(condensed, method=method)
    n = len(names)
    centring = np.eye(n) - np.ones((n, n)) / n
    values, vectors = np.linalg.eigh(-0.5 * centring @ (distance**2) @ centring)
    vectors[:, -3:] * np.sqrt(np.maximum(values[-3:], 0.0))
    centred = profiles - profiles.mean(axis=0)
    np.linalg.svd(centred, full_matrices=False)
    clustered = time.perf_counter()
    print(f"peer {n} {loaded - start:.3f} {matched - loaded:.3f} {clustered - matched:.3f} {clustered - start:.3f}")
    print(f"blas {blas_in_use()}")


def blas_in_use():
    try:
        from threadpoolctl import threadpool_info
    except ImportError:
        return "unknown (no threadpoolctl)"
    return ", ".join(f"{i.get('internal_api')} {i.get('version')} {i.get('architecture')} x{i.get('num_threads')}"
                     for i in threadpool_info()) or "reference BLAS (no thread pool)"


if __name__ == "__main__":
    main(sys.argv[1])
