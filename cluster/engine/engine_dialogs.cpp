/*
 * Forwards the engine's messages and progress-bar requests to the dialogs library. Texts are first
 * copied into local buffers that live until the call returns, and numbers are passed by address or
 * as text length.
 */
#include "cluster/engine/engine_dialogs.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/dialogs/dialogs.h"

namespace trovclus {

namespace {

std::string WithNul(std::string_view text) {
    std::string s(text);
    s.push_back('\0');
    return s;
}

}  // namespace

void ShowMessage(std::string_view text, std::string_view title) {
    const std::string t = WithNul(text), c = WithNul(title);
    trov::MYMESSAGEBOX(t.data(), static_cast<std::int32_t>(t.size()), c.data(),
                       static_cast<std::int32_t>(c.size()));
}

bool CreateBar() { return (trov::CREATEPBAR() & 1) != 0; }

void PauseForBar(double seconds) {
    // Zero or negative seconds return at once, without asking the library whether the bar is on
    // screen.
    if (seconds > 0.0 && trov::PbarOnScreen()) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void SendStatus(std::string_view text) {
    const std::string t = WithNul(text);
    trov::SETPBARSTATUS(t.data(), static_cast<std::int32_t>(t.size()));
}

void SendPosition(std::int32_t position) { trov::POSITIONPBAR(&position); }

void DestroyBar() { trov::DESTROYPBAR(); }

}  // namespace trovclus
