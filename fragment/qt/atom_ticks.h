#pragma once
// The state images of the dialogs' atom lists: a magenta tick, a blue tick and an empty box.

#include <QIcon>

namespace trov::fragment {

enum class TickImage { Magenta = 1, Blue = 2, Empty = 3 };

QIcon TickIcon(TickImage image);

}  // namespace trov::fragment
