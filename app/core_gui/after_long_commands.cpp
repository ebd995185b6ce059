/*
 * Holds the work until no window is busy, then queues it with a zero timer that has the context as
 * receiver, so a context destroyed at either stage drops it.
 */
#include "app/core_gui/after_long_commands.h"

#include <QPointer>
#include <QTimer>

#include <utility>

#include "app/core/busy_scope.h"

namespace trov::app {

void AfterLongCommands(QObject* context, std::function<void()> work) {
    if (!context || !work) return;
    QPointer<QObject> guard(context);
    BusyWindow::WhenNoneBusy([guard, work = std::move(work)] {
        if (guard) QTimer::singleShot(0, guard.data(), work);
    });
}

}  // namespace trov::app
