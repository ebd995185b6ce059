/*
 * Keeps one pre-screening window for the whole program and connects its requests to the main
 * window. ShowUnlimited creates the window with the shared host and reuses it until it is
 * unloaded; LoadedUnlimited only looks it up.
 */
#include "app/shell/pre_screening_host.h"

#include <QPointer>

#include "app/runs/qt/pattern_view_library.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"

namespace trov::app {

namespace {

class MainWindowPreScreeningHost final : public PreScreeningHost {
public:
    int OpenPatternDB(const std::string& path) override {
        bool readOnly = false;
        return MDIMain::Instance().OpenPatternDB(path, readOnly);
    }
    void StartAutomaticRun(bool useDriver) override {
        // Set first, so that the run launched below already finds them.
        MainWindowValues& values = MDIMainValues();
        values.mode = "Auto";
        values.ZT_SelectedZenTROV = "TRUE";
        if (useDriver) {
            std::string kind;
            MDIMain::Instance().RunMultipleData(kind);
        } else {
            MDIMain::Instance().ShowNewAutoDB();
        }
    }
};

MainWindowPreScreeningHost& Host() {
    static MainWindowPreScreeningHost host;
    return host;
}

QPointer<frmUnlimited> gUnlimited;

}  // namespace

frmUnlimited& ShowUnlimited() {
    // QPointer reads null once the window is deleted; the other checks catch one unloaded but not
    // yet deleted.
    if (!gUnlimited || IsUnloaded(gUnlimited) || gUnlimited->Unloaded()) {
        gUnlimited = new frmUnlimited(Host(), ResultWindowLibrary());
        MDIMain::Instance().ShowChild(gUnlimited);
    }
    gUnlimited->show();
    return *gUnlimited;
}

frmUnlimited* LoadedUnlimited() {
    return gUnlimited && !IsUnloaded(gUnlimited) && !gUnlimited->Unloaded() ? gUnlimited.data() : nullptr;
}

}  // namespace trov::app
