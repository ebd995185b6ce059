/*
 * Runs the edition's set-up as a fixed sequence of small steps, each wrapped so that an exception
 * in one does not stop those after it. Names, version, limit and setting override are put in place
 * first, and only then is the main window created. The menu steps come after that and work on the
 * same single window and splash objects, fetched again through their Instance functions. The order
 * therefore matters: a value moved below the main window's creation would not be there while that
 * window loads.
 */
#include "app/shell/edition_setup.h"

#include <QLabel>

#include <functional>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/shell/frm_db_splash.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/startup.h"
#include "platform/qt/qt_text.h"
#include "views/zentrovogl.h"

namespace trov::app {

// The position in this table is the menu index. With kQuickStartCount at 8, a ninth entry would
// not compile, while a missing one would leave a null pointer to be passed to SetCaption, so table
// and count change together.
const char* const kQuickStartCaptions[kQuickStartCount] = {
    "Nomenclature in dTROV",        "Preparing and Importing Your Data",  "Including your own CIFs",
    "Reading a Dendrogram",         "Using the 3D Fragment Viewer",       "Interpreting and Validating Results",
    "Preparing Graphics for Publication", "-"};

namespace {

// Each step of the set-up is skipped when it fails; the rest still runs. Once the program has
// ended inside the main window's loading (asked to end, or closed, while the command line's file
// or run was under way), no step runs: the next would load the main window anew and carry out
// the command line once more.
void Step(const std::function<void()>& step) {
    if (ProgramEnded()) return;
    try {
        step();
    } catch (...) {
    }
}

void AdaptMenus(MDIMain& w) {
    auto show = [](QAction* a) { a->setVisible(true); };
    auto hide = [](QAction* a) { a->setVisible(false); };
    auto disable = [](QAction* a) { a->setEnabled(false); };
    show(w.itmZTseparator);
    show(w.itmZenTROV);
    MDIMain::SetCaption(w.itmZenTROV, "dTROV");
    show(w.mnu_dTROV);
    MDIMain::SetCaption(w.mnu_dTROV, "Run On...");
    show(w.mnuFile_dtrov);
    hide(w.mnuMultipleRunOn);
    hide(w.itmZTrunFiles);
    hide(w.itmAuto);
    // These entries are disabled rather than hidden; a disabled QAction does not answer its
    // keyboard shortcut either.
    disable(w.itmNewDatabase);
    disable(w.itmOpen);
    disable(w.itmOpenDefault);
    disable(w.itmRecentDB);
    hide(w.mnuFile);
    hide(w.itmGraph);
    MDIMain::SetCaption(w.itmpattern, "Display");
}

}  // namespace

void SetupEdition() {
    // SetEdition takes name and title together, so this call passes the current title back
    // unchanged and the next one does the same with the name. Each half is thus set even when the
    // other step fails.
    Step([] { SetEdition("dTROV", AppTitle()); });
    Step([] { SetEdition(EditionName(), "dTROV"); });
    Step([] { SetAppVersion("1.0.0"); });
    Step([] { SetEditionPatternLimit(4000); });
    Step([] { Prefs().DBTuseMercuryKeysForGraphics = 1; });
    Step([] { MDIMain::Instance(); });
    Step([] { ::SetInitialParam1(7.51f, 0.98f, 0, 0, 0, 0, 0); });
    Step([] {
        // Instance creates the splash if there is none, which also starts its closing timer.
        frmDBsplash& splash = frmDBsplash::Instance();
        splash.lblVersionNumber->setText("Version " + ToQString(AppVersion()));
        splash.lblBeta->hide();
        splash.lblVersionNumber->show();
        splash.imgDTROV->show();
        splash.imgZenTROV->hide();
    });
    Step([] {
        ProgramValues& p = Program();
        p.AboutDescription =
            "dTROV classifies molecular fragment geometries from crystal-structure searches\r\n"
            "by symmetry mapping, Procrustes fitting and cluster analysis.";
        p.AboutDisclaimer =
            "For support, please contact your dTROV supplier.\r\n"
            "This program is provided as is, without warranty of any kind.";
        p.AboutSubtitle = "Fragment geometry analysis";
    });
    Step([] { AdaptMenus(MDIMain::Instance()); });
    Step([] { Program().ShowWelcome = true; });
    Step([] {
        MDIMain& w = MDIMain::Instance();
        // The elements are loaded before the second loop indexes them to set their captions.
        for (std::size_t i = 0; i < kQuickStartCount; ++i) w.LoadMenuElement(w.mnuQuickStart, i)->setVisible(true);
        for (std::size_t i = 0; i < kQuickStartCount; ++i)
            MDIMain::SetCaption(w.mnuQuickStart[i], kQuickStartCaptions[i]);
    });
}

}  // namespace trov::app
