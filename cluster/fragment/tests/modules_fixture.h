#pragma once
// The standard file set of a folder opened as a run opens it, for tests of one module at a
// time, and R and Python where the tests compare with them.

#include <string>

#include "cluster/fragment/files.h"
#include "cluster/fragment/tests/dtrov_test_support.h"

namespace dtrov::testing {

class Modules : public RunFolder {
protected:
    // A fresh run state with its error log and the standard set open (N set).
    void OpenSet(bool verbose = false) {
        run = std::make_unique<RunState>();
        run->E.Verbose = verbose;
        run->E.Units.Open(kErrorSlot, "errorlog.txt", trovclus::OpenStatus::Unknown, true);
        OPEN_FILES(*run);
    }
    // Closes the set, its run log and its error log as the end of a run does.
    void CloseSet();
    static bool RunR(const std::string& script, std::string& output) {
        return trovclus::testing::RunScript("/usr/bin/Rscript", " --vanilla", ".R", script, output);
    }
    static bool RunPython(const std::string& script, std::string& output) {
        return trovclus::testing::RunPython(script, output);
    }
};

}  // namespace dtrov::testing
