/*
 * Shows the dialogs, each launcher first checking that a QApplication exists, since widgets cannot
 * be made without one. The two modal dialogs live on the stack for one run and give 0 when
 * accepted, 1 when dismissed and -1 when they could not start. The fragment view is instead made
 * once, kept through FrontApp() and refilled on later calls.
 */
#include "fragment/qt/qt_launchers.h"

#include <QApplication>

#include "fragment/qt/cif_in_dialog.h"
#include "fragment/qt/front_app.h"
#include "fragment/qt/select_dialog.h"
#include "fragment/qt/view_dialog.h"

namespace trov::fragment {

int QtDialogLaunchers::ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                                       const std::vector<std::string>& structureLabels,
                                       std::vector<std::int32_t>& mapping, int fileKind) {
    if (!qApp) return -1;
    CifInDialog dialog;
    if (!dialog.SetUp(titleName, fragmentFile, structureLabels, &mapping, fileKind)) return -1;
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

int QtDialogLaunchers::ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                                        const std::vector<std::array<std::int32_t, 2>>& pairs,
                                        std::vector<std::int32_t>& chosen) {
    if (!qApp) return -1;
    SelectDialog dialog;
    // The routines hand the file name with a NUL at its end.
    const std::string file = fragmentFile.substr(0, fragmentFile.find('\0'));
    if (!dialog.SetUp(file, pairCount, pairs, &chosen)) return -1;
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

int QtDialogLaunchers::ShowViewDialog(const ViewFragment& fragment) {
    if (!qApp) return 1;
    // The kept pointer is null before the first call and again after the view was deleted; in both
    // cases a new view is made and registered, with its own clean-up at quit.
    auto* view = dynamic_cast<ViewDialog*>(FrontApp().ViewDialog());
    if (!view) {
        view = new ViewDialog;
        FrontApp().KeepViewDialog(view);
        // The view lives on the host's loop; it goes before the application does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, [] { delete FrontApp().ViewDialog(); });
    }
    if (view->isVisible()) view->hide();
    view->SetUp(fragment);
    view->show();
    view->raise();
    return view->isVisible() ? 0 : 1;
}

}  // namespace trov::fragment
