#include "app/results/core/results_run.h"

#include <system_error>

#include "app/core/temp_folder.h"

namespace trov::app {

namespace fs = std::filesystem;

ResultsRun::ResultsRun(RunDescription description, bool madeByProgram)
    : description_(std::move(description)), outputFolder_(description_.outputFolder), madeByProgram_(madeByProgram) {
    deletedFolder_ = outputFolder_;
    // An archive's unpack folder goes whole, wherever in it the run lies.
    if (madeByProgram_) {
        if (fs::path unpacked = EnclosingTempFolder(outputFolder_); !unpacked.empty()) {
            deletedFolder_ = unpacked;
            showsAnArchive_ = true;
        }
    }
    // A rerun takes over the program-made folder of the run it came from, when it lies there.
    std::string& root = MultiRun().rerunRoot;
    if (madeByProgram_ && !root.empty()) {
        const fs::path parent = fs::path(root).lexically_normal();
        const fs::path inner = outputFolder_.lexically_normal();
        const auto rel = inner.lexically_relative(parent);
        if (!rel.empty() && *rel.begin() != "..") deletedFolder_ = parent;
        root.clear();
    }
}

bool ResultsRun::WindowClosed() {
    if (openWindows_ > 0) --openWindows_;
    return openWindows_ == 0;
}

bool ResultsRun::DeleteOutputFolder() const {
    if (!madeByProgram_ || deletedFolder_.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(deletedFolder_, ec)) return false;
    fs::remove_all(deletedFolder_, ec);
    return !fs::exists(deletedFolder_, ec);
}

std::shared_ptr<ResultsRun> MakeResultsRun(bool madeByProgram) {
    return MakeResultsRun(CurrentRunDescription(), madeByProgram);
}

std::shared_ptr<ResultsRun> MakeResultsRun(const RunDescription& description, bool madeByProgram) {
    return std::make_shared<ResultsRun>(description, madeByProgram);
}

MultiRunValues& MultiRun() {
    static MultiRunValues values;
    return values;
}

}  // namespace trov::app
