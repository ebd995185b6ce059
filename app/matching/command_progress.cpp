/*
 * Empty default bodies let a derived class override just the reports it shows.
 */
#include "app/matching/command_progress.h"

namespace trov::app {

CommandProgress::~CommandProgress() = default;
void CommandProgress::Status(const std::string&) {}
void CommandProgress::Begin(std::int32_t) {}
void CommandProgress::Step(std::int32_t) {}
void CommandProgress::End() {}
void CommandProgress::Yield() {}

CommandProgress& SilentProgress() {
    // Built on the first call and shared by later ones, so the returned reference outlives the
    // call.
    static CommandProgress silent;
    return silent;
}

}  // namespace trov::app
