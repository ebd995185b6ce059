#include "cluster/engine/mtrov.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace trovclus {

namespace {

std::string TrimRight(const std::string& s) {
    auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

void PREPARE_FOR_MTROV(EngineState& e, int&, int& status) {
    status = 0;
    std::error_code ec;
    e.BaseFolder = fs::current_path(ec).string();
    if (fs::exists("data_sources.dat", ec)) ReportUnavailable(e, "PREPARE_FOR_MTROV");
    e.MultiDataSetRun = false;
    e.ProgressLabel = "ZenTROV2";
    e.FolderCount = 1;
    e.FolderName.assign(1, std::string());
    e.FolderStatus.Resize(1);
    e.ClusterCount.Resize(1);
    e.AnalysisMode = 0;
    e.DataSetCount = 0;
}

void GOTO_DIRECTORY(EngineState& e, const std::string& folder, int& status) {
    status = 0;
    const std::string name = TrimRight(folder);
    std::error_code ec;
    fs::current_path(name, ec);
    if (ec) {
        e.ErrorLog("Error: Cannot enter folder:" + name);
        status = 1;
    }
}

void GO_BACK(EngineState& e) {
    std::error_code ec;
    fs::current_path(TrimRight(e.BaseFolder), ec);
}

void WRITE_TITLE(EngineState&, int) {}

void WRITE_REPORT_HEADERS(EngineState&, int) {}

void CLEAN_UP(EngineState& e) { ReportUnavailable(e, "CLEAN_UP"); }

}  // namespace trovclus
