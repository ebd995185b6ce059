#pragma once
// Test support for the topology, the symmetry correction and the symmetry mapping: the fragments
// and hits of hit_geometry.h, and the hits handed to Python.

#include <sstream>
#include <string>
#include <vector>

#include "fragment/tests/fragment_test_support.h"
#include "fragment/tests/hit_geometry.h"
#include "pattern/tests/python_tool.h"

namespace trov::fragment::testing {

using pattern::testing::PythonHas;
using pattern::testing::RunPython;

// Python lines that define cells and frac (lists) and orthogonal coordinates by gemmi.
inline std::string PyHits(const std::vector<Hit>& hits) {
    std::ostringstream out;
    out.precision(9);
    out << "cells = [";
    for (const Hit& h : hits) {
        out << "(";
        for (float v : h.cell) out << v << ",";
        out << "),";
    }
    out << "]\nfrac = [";
    for (const Hit& h : hits) {
        out << "[";
        for (const CorAtom& a : h.atoms) out << "(" << a.xyz[0] << "," << a.xyz[1] << "," << a.xyz[2] << "),";
        out << "],";
    }
    out << "]\n";
    return out.str();
}

}  // namespace trov::fragment::testing
