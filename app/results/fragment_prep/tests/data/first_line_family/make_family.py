"""The first-line family: tables as pandas, numpy and a spreadsheet's tab text write them (and the
frames R writes, by make_family.R), over every kind of column names, corner cell, row labels and
first row. Each table is read back by its writer's own reader, whose reading is kept beside it.

  make_family.py frames WORK     the frames, one folder each (frame.tsv and its parts)
  make_family.py write WORK      pandas, numpy and spreadsheet writings, each read back
  make_family.py bundle WORK OUT the writings and readings in one file
"""
import io
import json
import os
import sys

import numpy as np
import pandas as pd

AXES = {
    "words": ["height", "width", "depth", "mass", "volume", "density"],
    "even": [400, 410, 420, 430, 440, 450, 460, 470],
    "uneven": [0.25, 0.5, 0.75, 1, 1.25, 2, 3, 4, 5, 6, 8],
    "doses": [0, 0.1, 0.3, 1, 3, 10, 30, 100],
    "decades": [1, 10, 100, 1000, 10000],
    "sieve": [0.5, 1, 2, 5, 10, 20, 50, 100],
    "years": [1990, 1995, 2000, 2005, 2010, 2015, 2019],
    "falling": [3500, 3000, 2900, 1700, 1600, 1450, 1000],
    "hours": [0, 2, 6, 12, 24, 48],
    "wavenumbers": [round(400 + sum(20.3 - 0.18 * j for j in range(k)), 1) for k in range(11)],
    "microns": [1.4012, 1.4519, 1.5031, 1.5538, 1.6046, 1.6551, 1.7057, 1.7561, 1.8066, 1.8572, 1.9077],
    "none": None,
}
LABELS = {
    "persons": ["Anna", "Ben", "Carla", "David", "Emma", "Felix"],
    "compounds": ["aspirin", "caffeine", "ibuprofen", "naproxen", "paracetamol", "diclofenac"],
    "codes": ["S01", "S02", "S03", "S04", "S05", "S06"],
    "lots": ["L-2301", "L-2302", "L-2303", "L-2304", "L-2305", "L-2306"],
    "numbers": [301, 303, 305, 307, 309, 311],
    "subjects": [1, 2, 3, 4, 5, 6],
}
# The kinds of row labels, each with two sets of its kind.
LABEL_KINDS = {"words": ["persons", "compounds"], "codes": ["codes", "lots"], "numbers": ["numbers", "subjects"]}
INDEX_NAMES = ["Subject", "compound", "sample", "lot"]
FIRST_ROWS = ["ordinary", "rising", "outlier", "mark"]
MARKS = ["#DIV/0!", "#VALUE!", "-", "n.d.", "."]


def frames(work):
    """Every frame of the family: its values as cells (strings) and what its writers are told."""
    rng = np.random.default_rng(135)
    count = 0
    for a, (axis, names) in enumerate(AXES.items()):
        columns = len(names) if names else 5
        for l, (kind, sets) in enumerate(LABEL_KINDS.items()):
            for r, first in enumerate(FIRST_ROWS):
                for s in [(a + r) % 2]:
                    label_set = sets[s]
                    count += 1
                    whole = (a + l + r + s) % 2 == 1
                    rows = []
                    for k in range(6):
                        if whole:
                            rows.append([int(v) for v in rng.integers(1, 6, columns)])
                        else:
                            centre = 2.0 if k < 3 else 6.0
                            rows.append([round(float(v), 2) for v in centre + rng.normal(0, 0.4, columns)])
                    if first in ("rising", "outlier"):
                        if whole:
                            values = sorted(rng.choice(np.arange(1, columns + 3), columns, replace=False))
                            rows[0] = [int(v) for v in values]
                        else:
                            rows[0] = sorted(rows[0])
                            for j in range(1, columns):
                                if rows[0][j] <= rows[0][j - 1]:
                                    rows[0][j] = round(rows[0][j - 1] + 0.01, 2)
                        if first == "outlier":
                            rows[0] = [v * 10 + 50 for v in rows[0]]
                    cells = [[str(v) for v in row] for row in rows]
                    if first == "mark":
                        cells[0][count % columns] = MARKS[count % len(MARKS)]
                    frame = {
                        "axis": axis, "names": names if names else None, "labels": LABELS[label_set],
                        "label_kind": kind, "first": first, "whole": whole, "rows": rows, "cells": cells,
                        "index": INDEX_NAMES[count % len(INDEX_NAMES)],
                    }
                    name = "%s.%s.%s" % (axis, kind, first)
                    os.makedirs(os.path.join(work, "frames"), exist_ok=True)
                    with open(os.path.join(work, "frames", name + ".json"), "w") as f:
                        json.dump(frame, f)
                    # For R: the names (none for none), the index name, whether whole, then the rows.
                    with open(os.path.join(work, "frames", name + ".rows"), "w") as f:
                        f.write("\t".join(str(n) for n in names) if names else "")
                        f.write("\n%s\n%d\n" % (frame["index"], 1 if whole else 0))
                        for label, row in zip(frame["labels"], cells):
                            f.write("\t".join([str(label)] + row) + "\n")


def load_frames(work):
    folder = os.path.join(work, "frames")
    for f in sorted(os.listdir(folder)):
        if f.endswith(".json"):
            with open(os.path.join(folder, f)) as j:
                yield f[: -len(".json")], json.load(j)


def pandas_frame(frame):
    """The frame as pandas holds it: numbers where the column holds numbers only, the cell's text
    in a column that holds a mark."""
    columns = frame["names"] if frame["names"] else list(range(len(frame["cells"][0])))
    data = {}
    for j, name in enumerate(columns):
        cells = [row[j] for row in frame["cells"]]
        try:
            data[j] = [int(c) if frame["whole"] else float(c) for c in cells]
        except ValueError:
            data[j] = [c if not c.replace(".", "", 1).lstrip("-").isdigit() else (int(c) if frame["whole"] else float(c))
                       for c in cells]
    df = pd.DataFrame(data)
    df.columns = pd.Index(columns)
    df.index = pd.Index(frame["labels"])
    return df


def spreadsheet_text(frame, corner):
    """Tab text as a spreadsheet saves it: each cell as it shows it (general format)."""
    def shown(v):
        return ("%.10g" % v) if isinstance(v, float) else str(v)
    lines = []
    if frame["names"] and corner != "headerless":
        head = [shown(n) for n in frame["names"]]
        if corner == "index":
            head = [frame["index"]] + head
        elif corner == "empty":
            head = [""] + head
        lines.append("\t".join(head))
    for label, row, cells in zip(frame["labels"], frame["rows"], frame["cells"]):
        lines.append("\t".join([str(label)] + [c if c != str(v) else shown(v) for c, v in zip(cells, row)]))
    return "\n".join(lines) + "\n"


def numpy_text(frame, corner):
    """numpy's savetxt of the labels and cells as text, the header line (if any) given without "# "."""
    table = np.array([[str(l)] + c for l, c in zip(frame["labels"], frame["cells"])], dtype=object)
    out = io.StringIO()
    header = ""
    if frame["names"] and corner != "headerless":
        head = " ".join(str(n) for n in frame["names"])
        header = frame["index"] + " " + head if corner == "index" else head
    np.savetxt(out, table, fmt="%s", header=header, comments="")
    return out.getvalue()


def corners(frame, writer):
    # Every frame is written without its names too.
    if not frame["names"]:
        return ["headerless"]
    return {"pandas": ["index", "empty"], "numpy": ["index", "none"],
            "sheet": ["index", "empty", "none"]}[writer] + ["headerless"]


def read_back(text, writer, header):
    """The writer's own reader: pandas read_csv with the labels as the index."""
    sep = r"\s+" if writer == "numpy" else "\t"
    return pd.read_csv(io.StringIO(text), sep=sep, index_col=0, header=0 if header else None, engine="python")


def reading(frame, df, header):
    """What the reader read: the names row or none, the rows, the first label, and the first line
    holding a cell that is no number (0 for none)."""
    bad = 0
    for k in range(len(df)):
        if any(pd.isna(pd.to_numeric(pd.Series([df.iloc[k, j]]), errors="coerce")[0]) for j in range(df.shape[1])):
            bad = k + 1 + (1 if header else 0)
            break
    return {"names": bool(header), "rows": len(df), "first": str(df.index[0]), "refused": bad,
            "values": int(df.shape[1])}


def write(work):
    for name, frame in load_frames(work):
        for writer in ("pandas", "numpy", "sheet"):
            for corner in corners(frame, writer):
                if writer == "pandas":
                    df = pandas_frame(frame)
                    df.index.name = frame["index"] if corner == "index" else None
                    out = io.StringIO()
                    df.to_csv(out, sep="\t", header=corner != "headerless")
                    text = out.getvalue()
                elif writer == "numpy":
                    text = numpy_text(frame, corner)
                else:
                    text = spreadsheet_text(frame, corner)
                header = corner != "headerless"
                df = read_back(text, writer, header)
                assert len(df) == 6, (name, writer, corner)
                base = "%s.%s.%s" % (writer, corner, name)
                os.makedirs(os.path.join(work, "tables"), exist_ok=True)
                with open(os.path.join(work, "tables", base + ".txt"), "w") as f:
                    f.write(text)
                with open(os.path.join(work, "tables", base + ".json"), "w") as f:
                    json.dump(reading(frame, df, header), f)


def bundle(work, out):
    """One file: for each table a line "### NAME names|row ROWS VALUES REFUSED_LINE FIRST_LABEL",
    then its text."""
    folder = os.path.join(work, "tables")
    with open(out, "w") as b:
        for f in sorted(os.listdir(folder)):
            if not f.endswith(".txt"):
                continue
            base = f[: -len(".txt")]
            if os.path.exists(os.path.join(folder, base + ".json")):
                with open(os.path.join(folder, base + ".json")) as j:
                    r = json.load(j)
            else:
                # R's reading: names (TRUE or FALSE), rows, values, the refused line, the first label.
                with open(os.path.join(folder, base + ".reading")) as j:
                    names, rows, values, refused, first = j.read().rstrip("\n").split("\t")
                r = {"names": names == "TRUE", "rows": int(rows), "values": int(values), "refused": int(refused),
                     "first": first}
            with open(os.path.join(folder, f)) as t:
                text = t.read()
            b.write("### %s\t%s\t%d\t%d\t%d\t%s\n" % (base, "names" if r["names"] else "row", r["rows"], r["values"],
                                                      r["refused"], r["first"]))
            b.write(text)


if __name__ == "__main__":
    {"frames": lambda: frames(sys.argv[2]), "write": lambda: write(sys.argv[2]),
     "bundle": lambda: bundle(sys.argv[2], sys.argv[3])}[sys.argv[1]]()
