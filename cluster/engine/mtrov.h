#pragma once
// Multi-dataset runs: one result folder per data set and per combination of data sets,
// their report headers, and the summary at the end.

#include <string>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// Decides MultiDataSetRun and the result folders. Without "data_sources.dat" the run has one
// folder, the current one, titled "ZenTROV2". Status 1 when a data set cannot be read.
void PREPARE_FOR_MTROV(EngineState& e, int& n, int& status);
// Makes the folder current; status 1, with a line in the error log, when it cannot.
void GOTO_DIRECTORY(EngineState& e, const std::string& folder, int& status);
// Makes BaseFolder current again.
void GO_BACK(EngineState& e);
void WRITE_TITLE(EngineState& e, int k);
void WRITE_REPORT_HEADERS(EngineState& e, int k);
void CLEAN_UP(EngineState& e);

}  // namespace trovclus
