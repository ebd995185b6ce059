#!/usr/bin/python3
# Writes the scans of the thousands-separator case as a spreadsheet exports cells formatted
# "#,##0" (tab-separated text, with and without quotes, and CSV, which quotes a cell holding a
# comma), and pandas' reading of each, read_csv(..., thousands=","), into pandas/ as "x y" lines:
# the oracle the case compares the stored patterns with. Run once; the files are kept.
import csv
import os

import numpy as np
import pandas as pd

here = os.path.dirname(os.path.abspath(__file__))
os.makedirs(os.path.join(here, "pandas"), exist_ok=True)
x = np.round(10.0 + 0.02 * np.arange(601), 2)


def scan(peaks, seed, grid=x, background=150.0, width=0.06):
    rng = np.random.default_rng(seed)
    y = background + 0.0 * grid
    for centre, height in peaks:
        y = y + height * np.exp(-0.5 * ((grid - centre) / width) ** 2)
    return rng.poisson(y).astype(int)


A = [(12.3, 2600), (14.9, 1200), (17.4, 3300), (19.8, 900), (21.1, 1700)]
B = [(11.2, 2100), (13.6, 3100), (16.1, 1000), (18.7, 2500), (20.6, 1500)]


def grouped(v):
    return f"{v:,}"


def write(name, text):
    with open(os.path.join(here, name), "w", newline="") as f:
        f.write(text)


write("a1.xy", "".join(f"{a:.2f} {b}\n" for a, b in zip(x, scan(A, 1))))
write("b1.xy", "".join(f"{a:.2f} {b}\n" for a, b in zip(x, scan(B, 2))))
write("b2.xy", "".join(f"{a:.2f} {b}\n" for a, b in zip(x, scan(B, 3))))
write("a2_tab.txt", "2Theta\tCounts\n" + "".join(f"{a:.2f}\t{grouped(b)}\n" for a, b in zip(x, scan(A, 4))))
write("a3_quoted.txt",
      "2Theta\tCounts\n" + "".join(f'{a:.2f}\t"{grouped(b)}"\n' if b > 999 else f"{a:.2f}\t{b}\n"
                                   for a, b in zip(x, scan(A, 5))))
rows = [["2Theta", "Counts"]] + [[f"{a:.2f}", grouped(b)] for a, b in zip(x, scan(A, 6))]
with open(os.path.join(here, "a4.csv"), "w", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows(rows)
# A Raman spectrum whose counts are nearly all in the thousands; the CSV file's shifts are whole
# numbers, so that no number in it shows a decimal point.
shift = np.arange(200, 1201)
counts = scan([(520, 30000), (960, 12000), (300, 8000)], 7, shift, 4000.0, 6.0)
with open(os.path.join(here, "raman.csv"), "w", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows([["Raman shift", "Counts"]] +
                                                   [[str(a), grouped(b)] for a, b in zip(shift, counts)])
write("raman.txt", "Raman shift\tCounts\n" + "".join(f"{a:.1f}\t{grouped(b)}\n" for a, b in zip(shift, counts)))
# An infrared spectrum from 4,000.0 down to 400.0 cm-1, the wavenumbers grouped.
wn = np.round(4000.0 - 4.0 * np.arange(901), 1)
t = np.round(95 - 40 * np.exp(-0.5 * ((wn - 1715) / 15) ** 2) - 25 * np.exp(-0.5 * ((wn - 2950) / 30) ** 2), 2)
write("ir.txt", "Wavenumber\t%T\n" + "".join(f"{a:,.1f}\t{b:.2f}\n" for a, b in zip(wn, t)))
with open(os.path.join(here, "ir.csv"), "w", newline="") as f:
    csv.writer(f, lineterminator="\r\n").writerows([["Wavenumber", "%T"]] +
                                                   [[f"{a:,.1f}", f"{b:.2f}"] for a, b in zip(wn, t)])
# Channels and counts, whole numbers alone: "1,033" may be 1033 or 1.033, here as in raman.csv.
write("channels.txt", "Channel\tCounts\n" + "".join(f"{a}\t{grouped(b)}\n"
                                                    for a, b in zip(range(601), scan(A, 8))))

for name, sep in [("a1.xy", " "), ("b1.xy", " "), ("b2.xy", " "), ("a2_tab.txt", "\t"), ("a3_quoted.txt", "\t"),
                  ("a4.csv", ","), ("raman.txt", "\t"), ("ir.txt", "\t"), ("ir.csv", ",")]:
    header = None if name.endswith(".xy") else 0
    frame = pd.read_csv(os.path.join(here, name), sep=sep, thousands=",", header=header)
    with open(os.path.join(here, "pandas", name + ".xy"), "w") as f:
        for a, b in zip(frame.iloc[:, 0], frame.iloc[:, 1]):
            f.write(f"{float(a)!r} {float(b)!r}\n")
