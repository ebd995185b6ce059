#include "app/results/core/results_run.h"

#include <system_error>

namespace trov::app {

namespace fs = std::filesystem;

ResultsRun::ResultsRun(RunDescription description, bool madeByProgram)
    : description_(std::move(description)), outputFolder_(description_.outputFolder), madeByProgram_(madeByProgram) {}

bool ResultsRun::WindowClosed() {
    if (openWindows_ > 0) --openWindows_;
    return openWindows_ == 0;
}

bool ResultsRun::DeleteOutputFolder() const {
    if (!madeByProgram_ || outputFolder_.empty()) return false;
    std::error_code ec;
    if (!fs::is_directory(outputFolder_, ec)) return false;
    fs::remove_all(outputFolder_, ec);
    return !fs::exists(outputFolder_, ec);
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
