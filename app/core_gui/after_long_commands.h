#pragma once
// What must not happen under a long command that is still on the stack (closing its window,
// ending the program) waits for it: posted to the message loop once no window is busy.

#include <QObject>

#include <functional>

namespace trov::app {

// Posts work to the message loop as soon as no window of the program runs a long command (at
// once when none does). Nothing runs when context is gone by then.
void AfterLongCommands(QObject* context, std::function<void()> work);

}  // namespace trov::app
