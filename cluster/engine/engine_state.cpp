#include "cluster/engine/engine_state.h"

#include <string>

#include "cluster/engine/engine_dialogs.h"

namespace trovclus {

void EngineState::SizeFor(int n) {
    if (n < 1) n = 1;
    PatternCount = n;
    for (RealMatrix* m : {&CorrelationMatrix, &InputMatrixCopy, &ReducedMatrixCopy, &WorkMatrix,
                          &SecondWorkMatrix, &CoordinateDistances})
        if (m->rows() != n || m->cols() != n) m->Resize(n, n);
    if (PlotCoordinates.rows() != n) PlotCoordinates.Resize(n, 6);
    for (RealMatrix* m : {&ReferenceCoordinates, &ReducedReferenceCoordinates, &AlignedCoordinates})
        if (m->rows() != n) m->Resize(n, 3);
    if (PlotPoints.rows() != n) PlotPoints.Resize(n, 4);
    for (RealVector* v : {&SingularValues, &Eigenvalues, &WorkVectorE, &WorkVectorS})
        if (v->size() != n) v->Resize(n);
    if (PatternNumbers.size() != n) PatternNumbers.Resize(n);
    // The label table of the agglomerations is large and only the dendrogram modules need
    // it: they size it themselves.
}

void EngineState::Message(std::string_view text, std::string_view title) { ShowMessage(text, title); }

void EngineState::CheckWrites() {
    Units.Flush(LogUnit);
    Units.Flush(kErrorUnit);
    const auto failed = Units.TakeWriteFailures();
    if (failed.empty()) return;
    WriteFailed = true;
    if (!Units.IsOpen(kErrorUnit)) return;
    for (const auto& path : failed) ErrorLog(" ERROR: Could not write the file " + path.string());
    // The error log may be the file that fails; what it cannot take is lost with it.
    Units.Flush(kErrorUnit);
    Units.TakeWriteFailures();
}

void ReportUnavailable(EngineState& e, std::string_view routine) {
    e.ErrorLog(" ERROR: " + std::string(routine) + " is not available in this version of the engine.");
}

EngineState& Engine() {
    static EngineState state;
    return state;
}

}  // namespace trovclus
