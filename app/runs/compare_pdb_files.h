#pragma once
// The structure input of a matrix run: every ".pdb" / ".PDB" file in the folder of the chosen
// file is compared with every other by the structure comparison (RcsbCompPdbs); the run's
// "labels.dat" gets one line per file, and the run takes its matrix from "correlations.tmp"
// in the output folder. Failures end with a message.

#include <cstdint>
#include <functional>
#include <string>

namespace trov::app {

class AutoRun;

// The comparison call: mode, count, joined list, matrix file; 0 on success.
using StructureComparison = std::function<std::int32_t(char, std::int32_t, const char*, const char*)>;
// Installs another comparison (null: RcsbCompPdbs); gives the previous one.
StructureComparison SetStructureComparison(StructureComparison comparison);

// At most this many structure files take part.
constexpr std::int32_t kMaxStructureFiles = 4001;

// False when it failed (its message shown).
bool comparePdbFiles(AutoRun& run, const std::string& path);

}  // namespace trov::app
