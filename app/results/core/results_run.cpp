#include "app/results/core/results_run.h"

#include <system_error>

#include "app/core/temp_folder.h"

namespace trov::app {

namespace fs = std::filesystem;

ResultsRun::ResultsRun(RunDescription description, bool madeByProgram)
    : description_(std::move(description)), outputFolder_(description_.outputFolder), madeByProgram_(madeByProgram) {
    deletedFolder_ = outputFolder_;
    // A rerun takes over the program-made folder of the run it came from, when it lies there.
    bool rerun = false;
    std::string& root = MultiRun().rerunRoot;
    if (madeByProgram_ && !root.empty()) {
        const fs::path parent = fs::path(root).lexically_normal();
        const fs::path inner = outputFolder_.lexically_normal();
        const auto rel = inner.lexically_relative(parent);
        rerun = !rel.empty() && *rel.begin() != "..";
        if (rerun) deletedFolder_ = parent;
        root.clear();
    }
    // An archive's unpack folder goes whole, wherever in it the run lies. A rerun made in it is
    // no part of the archive: only its window holds it.
    if (madeByProgram_ && !rerun) {
        if (fs::path unpacked = EnclosingTempFolder(outputFolder_); !unpacked.empty()) {
            deletedFolder_ = unpacked;
            showsAnArchive_ = true;
        }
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
