#pragma once
// The engine's use of the Dialogs library: one progress bar and modal message boxes. Every
// text goes out with a NUL byte that its passed length counts.

#include <cstdint>
#include <string_view>

namespace trovclus {

void ShowMessage(std::string_view text, std::string_view title);
// True when bit 0 of the library's answer says that a bar now exists.
bool CreateBar();
// Pauses so that a bar just put on screen can be seen; a bar that is only a log waits for nothing.
void PauseForBar(double seconds);
void SendStatus(std::string_view text);
void SendPosition(std::int32_t position);
void DestroyBar();

}  // namespace trovclus
