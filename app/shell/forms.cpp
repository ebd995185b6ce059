#include "app/shell/forms.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include "app/shell/mdi_main.h"

namespace trov::app {

namespace {
constexpr const char* kUnloaded = "trovUnloaded";
}  // namespace

std::vector<QWidget*> LoadedForms(const char* name) {
    std::vector<QWidget*> forms;
    auto consider = [&](QWidget* w) {
        if (w && w->objectName() == name && !IsUnloaded(w) &&
            std::find(forms.begin(), forms.end(), w) == forms.end())
            forms.push_back(w);
    };
    if (MDIMain::IsLoaded())
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList(QMdiArea::CreationOrder))
            consider(sub->widget());
    for (QWidget* w : QApplication::topLevelWidgets()) consider(w);
    return forms;
}

void UnloadForm(QWidget* form) {
    if (!form || IsUnloaded(form)) return;
    MarkUnloaded(form);
    form->setAttribute(Qt::WA_DeleteOnClose);
    bool closed = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        // The frame closes its window first and then itself, each deleted later.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->hide();
        closed = sub->close();
    } else {
        form->hide();
        closed = form->close();
    }
    // A window that refused (an automatic run still going on in it) stays loaded, so that the
    // unloading once it may go is not taken for done.
    if (!closed) form->setProperty(kUnloaded, false);
}

bool IsUnloaded(const QWidget* form) { return form && form->property(kUnloaded).toBool(); }

void MarkUnloaded(QWidget* form) {
    if (form) form->setProperty(kUnloaded, true);
}

}  // namespace trov::app
