#pragma once
// Stand-in for the multi-dataset run driver until the run set-up is built: it records what
// it was asked for and tells the user that the run is not available.

#include <string>
#include <vector>

namespace trov::app {

namespace multiDB {
void ZTrunMultipleData(std::string& kind);
}

struct RequestedRun {
    std::string kind;
    std::string mode;  // MDIMain.mode at the call
};
std::vector<RequestedRun>& RequestedMultipleDataRuns();

}  // namespace trov::app
