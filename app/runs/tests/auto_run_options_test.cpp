/*
 * Drives the AutoRunOptions dialog without a real window: tests load it, set captions and boxes or
 * click its controls, then read back the dialog, the preferences, the main window's data source
 * and type, and the shared mask ranges. Files are chosen through answers queued on the scripted
 * prompter, and nested dialogs are answered by a function given to SetModalShower. Load comes
 * first in each test, since it fills the controls from the settings and the options dialog.
 */
#include "app/runs/auto_run_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/runs/range_dialogs.h"
#include "app/runs/setup_tables.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class AutoRunOptionsTest : public RunsTest {
protected:
    // The modal shower and the options dialog are shared by the whole program, so both are dropped
    // here, before the base fixture goes, or the next test would inherit them.
    void TearDown() override {
        SetModalShower({});
        UnloadOptions();
        RunsTest::TearDown();
    }
};

TEST_F(AutoRunOptionsTest, LoadTakesTheSettingsAndTheOptionsDialog) {
    Prefs().ZTnonLinearShiftType = 1;
    Prefs().ZTdoStrictBG = 1;
    // A type left over from an earlier run; Load has to clear it.
    main_.ZT_DataType = "NUMERIC";
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    EXPECT_EQ(main_.ZT_DataType, "");
    EXPECT_EQ(dialog.Caption(), "Run " + AppTitle() + " on...");
    EXPECT_EQ(dialog.chkAmorph.Check(), 1);
    EXPECT_EQ(dialog.chkBGsub.Check(), frmOptionsInstance().cbxZTbgsub.Check());
    EXPECT_EQ(dialog.chkSmooth.Check(), frmOptionsInstance().cbxZTsmooth.Check());
    EXPECT_EQ(dialog.chkShift.Caption(), "Allow x-shift refinement (cos theta)");
    EXPECT_EQ(dialog.chkBGsub.Caption(), "Subtract Background (Strict)");
    // Both controls depend on another box: the file count becomes editable once chkWait is
    // clicked, as the end of this test shows.
    EXPECT_FALSE(dialog.txtNumFilesToLoad.Enabled());
    EXPECT_FALSE(dialog.chkIncludeKnown.Enabled());
    EXPECT_EQ(dialog.lblDataLocation.Caption(), Prefs().MT1lastInputLocation);
    EXPECT_EQ(dialog.lblDataLocation.ToolTip(), Prefs().MT1lastInputLocation);
    EXPECT_TRUE(dialog.doneCancel);
    dialog.chkWait.Click();
    EXPECT_TRUE(dialog.txtNumFilesToLoad.Enabled());
}

TEST_F(AutoRunOptionsTest, TheFolderOnlyEditionHidesTheFileCommands) {
    // The first SetEdition argument decides whether databases are offered; the second is only the
    // title, which is why the caption reads "Run ZenTROV on..." in both passes.
    for (const char* edition : {"TROV-1D Pro", "dTROV"}) {
        SetEdition(edition, "ZenTROV");
        AutoRunOptions dialog(main_.Link());
        dialog.Load();
        const bool foldersOnly = std::string(edition) == "TROV-1D Pro";
        EXPECT_EQ(dialog("cmdGetDatabase").Visible(), !foldersOnly) << edition;
        EXPECT_EQ(dialog("cmdNone").Visible(), !foldersOnly) << edition;
        EXPECT_EQ(dialog("Frame1").Caption(), foldersOnly ? "Select folder containing Sample data files:"
                                                          : "Select folder or database containing Sample data files:");
        EXPECT_EQ(dialog.chkUseKnown.Caption(), foldersOnly
                                                    ? "Use folder containing Known/Reference data files:"
                                                    : "Use folder or database containing Known/Reference data files:");
        EXPECT_EQ(dialog.Caption(), "Run ZenTROV on...");
    }
}

TEST_F(AutoRunOptionsTest, ShownWithoutAWindowTheDialogIsCancelled) {
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    // Nothing answers the dialog, so ShowModal comes back with no button pressed and doneCancel
    // keeps the true that Load gave it.
    dialog.ShowModal();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_FALSE(dialog.Showing());
}

TEST_F(AutoRunOptionsTest, TheDataFileSetsTheMainWindowsSourceAndType) {
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    struct Case {
        const char* file;
        int filter;
        const char* source;
        const char* type;
    };
    // The source and type follow from the chosen filter and file: filter 4 gives a numeric matrix,
    // filter 3 a plain matrix, and filter 2 with a .PAR file a database.
    const Case cases[] = {
        {"/d/raw.dat", 4, "MATRIX", "NUMERIC"},
        {"/d/matrix.txt", 3, "MATRIX", ""},
        {"/d/run.PAR", 2, "DATABASE", ""},
    };
    for (const Case& c : cases) {
        // Cleared so that each source must come from this pick. The type is not cleared, so the
        // second case also shows that "NUMERIC" from the first is replaced by an empty type.
        main_.ZT_DataSource.clear();
        FileDialogResult answer;
        answer.accepted = true;
        answer.files = {c.file};
        answer.filterIndex = c.filter;
        prompter_->QueueFile(answer);
        dialog("cmdGetDatabase").Click();
        EXPECT_EQ(dialog.lblDataLocation.Caption(), c.file);
        EXPECT_EQ(main_.ZT_DataSource, c.source) << c.file;
        EXPECT_EQ(main_.ZT_DataType, c.type) << c.file;
    }
    EXPECT_EQ(prompter_->asked().back().file.filterIndex, 2);
    // A ".pdb" file only in the quiet database mode; other names are ignored.
    FileDialogResult pdb;
    // The same accepted answer is queued twice. The first time the caption stays at run.PAR; once
    // quietDatabaseRun is set the file is taken and the user is told that its whole folder will be
    // analysed.
    pdb.accepted = true;
    pdb.files = {"/d/x.pdb"};
    prompter_->QueueFile(pdb);
    dialog.cmdGetDatabase_Click();
    EXPECT_EQ(dialog.lblDataLocation.Caption(), "/d/run.PAR");
    dialog.quietDatabaseRun = true;
    prompter_->QueueFile(pdb);
    dialog.cmdGetDatabase_Click();
    EXPECT_EQ(dialog.lblDataLocation.Caption(), "/d/x.pdb");
    EXPECT_EQ(prompter_->messages().back(), "N.B. - All PDB files in the same folder of the selected file will be analysed.");
}

TEST_F(AutoRunOptionsTest, OkSettlesKnownPhasesAndMasks) {
    const fs::path data = Folder("data");
    const fs::path out = Folder("out");
    AutoRunOptions dialog(main_.Link());
    dialog.Load();
    // The data location ends in a slash and the output location does not, so the check after OK
    // shows the slash being added.
    dialog.lblDataLocation.SetCaption(data.string() + "/");
    dialog.lblOutputLocation.SetCaption(out.string());
    dialog.chkUseKnown.Click();
    dialog.chkIncludeKnown.Click();
    EXPECT_EQ(Prefs().ZTincludeKnownsInMainCalculation, 1);
    // With known phases switched off, OK has to drop what depends on them: the location becomes
    // "<None>", and both the include box and its saved setting go back to 0.
    dialog.chkUseKnown.SetCheck(0);
    // A range marked as in use while chkMask is off. OK must set its flag to -1, or the run would
    // still carry a mask the user did not ask for.
    AutoRunMaskRanges()[0] = {1.0f, 1.0f, 2.0f};
    dialog.cmdOK_Click();
    EXPECT_FALSE(dialog.doneCancel);
    EXPECT_EQ(dialog.lblOutputLocation.Caption(), out.string() + "/");
    EXPECT_EQ(dialog.lblKnownLocation.Caption(), "<None>");
    EXPECT_EQ(dialog.chkIncludeKnown.Check(), 0);
    EXPECT_EQ(Prefs().ZTincludeKnownsInMainCalculation, 0);
    EXPECT_EQ(AutoRunMaskRanges()[0].flag, -1.0f);

    // Masking through the masked-range dialog; its Cancel clears the box.
    SetModalShower([](ModalForm& f) {
        auto& masks = dynamic_cast<frmAutoRunAdvanced&>(f);
        masks.chkRange1.Click();
        masks("txtMinRange1").SetText("5");
        masks("txtMaxRange1").SetText("6");
        masks("cmdOK").Click();
    });
    dialog.chkMask.Click();
    EXPECT_EQ(AutoRunMaskRanges()[0].flag, 1.0f);
    EXPECT_EQ(AutoRunMaskRanges()[0].end, 6.0f);
    // Only the first range was ticked, so the second stays marked as unused.
    EXPECT_EQ(AutoRunMaskRanges()[1].flag, -1.0f);
    // This click unticks the box, so that the next one ticks it again and reopens the dialog. The
    // empty shower then returns with nothing pressed, which has to count as Cancel.
    dialog.chkMask.Click();
    SetModalShower([](ModalForm&) {});
    dialog.chkMask.Click();
    EXPECT_EQ(dialog.chkMask.Check(), 0);
    EXPECT_EQ(AutoRunMaskRanges()[0].flag, -1.0f);

    dialog("cmdCancel").Click();
    EXPECT_TRUE(dialog.doneCancel);
}

}  // namespace
}  // namespace trov::app::test
