#include "cluster/engine/qtrov.h"

#include <filesystem>

#include "cluster/engine/files.h"

namespace fs = std::filesystem;

namespace trovclus {

void OPEN_QTROV_FILES(EngineState& e, int& n, int& status) {
    n = 0;
    ReportUnavailable(e, "OPEN_QTROV_FILES");
    status = 1;
}

void RUN_QTROV(EngineState& e, int, float, int&, int& status) {
    ReportUnavailable(e, "RUN_QTROV");
    status = 1;
}

void CLOSE_QTROV_FILES(EngineState& e) {
    e.Units.Close(kCorrelationUnit, true);
    for (int unit : {kMmdsUnit, kScreeUnit, kPcaUnit, kBriefReportUnit, kLongReportUnit})
        e.Units.Close(unit, e.KeepFlags[unit] == 1);
    // The index file is consumed, so that the next call is an ordinary run.
    std::error_code ec;
    if (int unit = e.Units.UnitOf("qtrov.dat")) e.Units.Close(unit, false);
    fs::remove("qtrov.dat", ec);
    fs::remove("amorphous.dat", ec);
    TIDY_FORT_FILES(e);
}

}  // namespace trovclus
