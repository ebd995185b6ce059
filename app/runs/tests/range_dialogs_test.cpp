/*
 * Drives the mask, sub-range and transform dialogs, and the set-up dialog that opens them, by
 * setting controls and clicking in code. A dialog used directly reports its outcome in canceled,
 * and its messages collect in the test prompter. When the set-up dialog opens one, the function
 * given to SetModalShower plays the user, and the answer ends up in SetupTables. That function
 * therefore has to be installed before the click that opens the dialog.
 */
#include "app/runs/range_dialogs.h"

#include <gtest/gtest.h>

#include "app/core/user_paths.h"
#include "app/runs/setup_multiple_data.h"
#include "app/runs/setup_tables.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class RangeDialogsTest : public RunsTest {
protected:
    // The modal shower is installed through a free function and not held by the fixture, so it is
    // reset here to keep one test's answers from reaching the next test.
    void TearDown() override {
        SetModalShower({});
        RunsTest::TearDown();
    }
};

TEST_F(RangeDialogsTest, MaskedRowsEnableInTurnAndKeepTheirTicks) {
    frmAutoRunAdvanced masks;
    EXPECT_EQ(masks.Caption(), "Advanced Options");
    EXPECT_FALSE(masks.chkRange2.Enabled());
    EXPECT_FALSE(masks("txtMinRange1").Enabled());
    // Ticking a row enables its own two boxes and the tick box of the next row, so rows can only
    // be opened in order.
    masks.chkRange1.Click();
    EXPECT_TRUE(masks("txtMaxRange1").Enabled());
    EXPECT_TRUE(masks.chkRange2.Enabled());
    EXPECT_FALSE(masks.chkRange3.Enabled());
    masks.chkRange2.Click();
    EXPECT_TRUE(masks("txtMinRange2").Enabled());
    EXPECT_TRUE(masks.chkRange3.Enabled());
    // Clearing row 1 disables both rows after it, not just the next one. Row 2 keeps its tick but
    // is not counted while row 1 is off, so the rows in use are 0, not 1.
    masks.chkRange1.Click();
    EXPECT_FALSE(masks.chkRange2.Enabled());
    EXPECT_FALSE(masks.chkRange3.Enabled());
    EXPECT_EQ(masks.chkRange2.Check(), 1);
    EXPECT_EQ(masks.RowsInUse(), 0);
}

TEST_F(RangeDialogsTest, RangeDialogsRefuseATickedRowThatIsNoNumber) {
    frmAutoRunAdvanced masks;
    masks.chkRange1.Click();
    masks("txtMaxRange1").SetText("abc");
    // A refused OK sets canceled and shows one message naming the row and the end at fault. The
    // same dialog can then be corrected, and the next OK clears canceled again.
    masks("cmdOK").Click();
    EXPECT_TRUE(masks.canceled);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Please enter a number as the end of range 1.");
    masks("txtMaxRange1").SetText("12.5");
    masks("cmdOK").Click();
    EXPECT_FALSE(masks.canceled);

    frmApplyRange sub;
    sub.txtMinRange.SetText("x");
    sub.cmdOK_Click();
    EXPECT_TRUE(sub.canceled);
    // The mask dialog's message is still in the list, so the newest one is looked at.
    EXPECT_EQ(prompter_->messages().back(), "Please enter a number as the start of the range.");
    sub.txtMinRange.SetText("5");
    sub.cmdOK_Click();
    EXPECT_FALSE(sub.canceled);
}

TEST_F(RangeDialogsTest, TransformOrdersOneAndTwoOnly) {
    struct Case {
        const char* text;
        bool fourier;
        bool accepted;
        const char* after;
        bool message;
    };
    // The text is rounded to a whole number before the check, with halves going to the even
    // neighbour: 2.5 and 1.5 both become 2 and pass, while 2.6 becomes 3 and is refused with the 3
    // left in the box. 70000 is refused and stays as typed. Text that is no number is refused
    // without a message. The order is checked for Fourier too, as the 5 shows.
    const Case cases[] = {
        {"2.4", false, true, "2", false},  {"0", false, false, "0", true},    {"3", false, false, "3", true},
        {"2.6", false, false, "3", true},   {"70000", false, false, "70000", true}, {"5", true, false, "5", true},
        {"2.5", false, true, "2", false},  {"1.5", false, true, "2", false},  {"abc", false, false, "abc", false},
    };
    for (const Case& c : cases) {
        frmTransform dialog;
        EXPECT_EQ(dialog.Caption(), "Transform Dataset");
        EXPECT_TRUE(dialog.opt1(0).Option());
        // Option 0 is the Fourier choice and is on in a new dialog; option 1 is the derivative.
        dialog.opt1(c.fourier ? 0 : 1).SetOption(true);
        dialog.txtOrder.SetText(c.text);
        // Messages add up over all the cases, so only growth during this click shows that this
        // case gave one.
        const std::size_t before = prompter_->messages().size();
        dialog("cmdOK").Click();
        EXPECT_EQ(!dialog.canceled, c.accepted) << c.text;
        EXPECT_EQ(dialog.txtOrder.Text(), c.after) << c.text;
        EXPECT_EQ(prompter_->messages().size() > before, c.message) << c.text;
        if (c.message) {
            EXPECT_EQ(prompter_->messages().back(), "Please choose from 1st or 2nd order only.");
        }
    }
}

TEST_F(RangeDialogsTest, MaskingADataSetFillsItsRanges) {
    SetModalShower([](ModalForm& f) {
        // The reference cast throws if any other dialog is opened, so a wrong dialog cannot go
        // unnoticed. The caption counts from one: index 1 is Dataset 2.
        auto& masks = dynamic_cast<frmAutoRunAdvanced&>(f);
        EXPECT_EQ(masks.Caption(), "Set Masked Regions for Dataset 2");
        masks.chkRange1.Click();
        masks("txtMinRange1").SetText("10");
        masks("txtMaxRange1").SetText("20");
        masks.chkRange2.Click();
        masks("txtMinRange2").SetText("30");
        masks("txtMaxRange2").SetText("40");
        masks("cmdOK").Click();
    });
    Prefs().MTlastRunNumberDatasets = 2;
    Prefs().MT2lastDataType = 1;
    setupMultipleData dialog;
    dialog.Load();
    // The third row starts switched on so that the OK below can be seen to switch it off. Its flag
    // becomes -1 because the dialog leaves that row unticked, but its old start 7 stays in the
    // table.
    SetupTables().DatasetMaskRanges[1][2] = {1.0f, 7.0f, 8.0f};
    dialog.chkMaskRegionsDatasets(1).Click();
    // This is a reference into the table, so the checks after the cancelled dialog see the new
    // values.
    const auto& r = SetupTables().DatasetMaskRanges[1];
    EXPECT_EQ(r[0].flag, 1.0f);
    EXPECT_EQ(r[0].start, 10.0f);
    EXPECT_EQ(r[0].end, 20.0f);
    EXPECT_EQ(r[1].flag, 1.0f);
    EXPECT_EQ(r[1].start, 30.0f);
    EXPECT_EQ(r[1].end, 40.0f);
    EXPECT_EQ(r[2].flag, -1.0f);
    EXPECT_EQ(r[2].start, 7.0f);
    EXPECT_EQ(dialog.chkMaskRegionsDatasets(1).Check(), 1);

    // Cancel switches every range off and clears the box.
    dialog.chkMaskRegionsDatasets(1).SetCheck(0);
    SetModalShower([](ModalForm& f) { dynamic_cast<SmallDialog&>(f).cmdCancel_Click(); });
    // The second range is on from the OK above and is set again here, so the cancel has a range to
    // switch off.
    SetupTables().DatasetMaskRanges[1][1].flag = 1.0f;
    dialog.chkMaskRegionsDatasets(1).Click();
    for (const RangeSetting& range : r) EXPECT_EQ(range.flag, -1.0f);
    EXPECT_EQ(dialog.chkMaskRegionsDatasets(1).Check(), 0);
}

TEST_F(RangeDialogsTest, SubRangeAndTransformFillTheirTables) {
    SetModalShower([](ModalForm& f) {
        // One shower serves both dialogs; the pointer cast gives null for the other type and so
        // picks the branch.
        if (auto* sub = dynamic_cast<frmApplyRange*>(&f)) {
            EXPECT_EQ(sub->Caption(), "Select region to match with for Dataset 1");
            EXPECT_EQ(sub->lblStart.Caption(), "Start:");
            sub->txtMinRange.SetText("5.5");
            sub->txtMaxRange.SetText("60");
            sub->cmdOK_Click();
        } else if (auto* t = dynamic_cast<frmTransform*>(&f)) {
            t->opt1(1).SetOption(true);
            t->txtOrder.SetText("2");
            t->cmdOK_Click();
        }
    });
    setupMultipleData dialog;
    dialog.Load();
    dialog.chkSubRegionMasking(0).Click();
    EXPECT_EQ(SetupTables().DatasetMatchRange[0].flag, 1.0f);
    EXPECT_EQ(SetupTables().DatasetMatchRange[0].start, 5.5f);
    EXPECT_EQ(SetupTables().DatasetMatchRange[0].end, 60.0f);
    dialog.chkTransform(0).Click();
    EXPECT_EQ(SetupTables().DatasetTransform[0].derivative, 1.0f);
    EXPECT_EQ(SetupTables().DatasetTransform[0].fourier, 0.0f);
    EXPECT_EQ(SetupTables().DatasetTransform[0].order, 2.0f);
    // A second click clears the tick and resets the entry. Off is written differently in the two
    // tables: the transform goes back to 0, while the match range flag becomes -1.
    dialog.chkTransform(0).Click();
    EXPECT_EQ(SetupTables().DatasetTransform[0].derivative, 0.0f);
    EXPECT_EQ(SetupTables().DatasetTransform[0].order, 0.0f);
    dialog.chkSubRegionMasking(0).Click();
    EXPECT_EQ(SetupTables().DatasetMatchRange[0].flag, -1.0f);

    // Closing by the frame answers Cancel: the boxes are cleared.
    SetModalShower([](ModalForm&) {});
    // The shower returns without pressing a button, so the dialog has no accepted answer.
    dialog.chkTransform(0).Click();
    EXPECT_EQ(dialog.chkTransform(0).Check(), 0);
    dialog.chkSubRegionMasking(0).Click();
    EXPECT_EQ(dialog.chkSubRegionMasking(0).Check(), 0);
    EXPECT_EQ(SetupTables().DatasetMatchRange[0].flag, -1.0f);
}

TEST_F(RangeDialogsTest, FolderAndFileCommandsStartFromDataSetA) {
    const std::string home = HomeFolder().string() + "/";
    setupMultipleData dialog;
    dialog.Load();
    Prefs().MTlastRunNumberDatasets = 2;
    dialog.Option2(1).SetOption(true);
    dialog.Combo1(1).SetListIndex(1);
    dialog.Combo1(2).SetListIndex(4);
    dialog.lblDataLocation(0).SetCaption("/d/powder/a/");
    // The queued answer is not used up by the disabled button below, so it is still there for data
    // set B's click.
    prompter_->QueueFolder(std::string("/d/raman"));
    dialog.cmdBrowseData(2).Click();  // disabled for numeric data: nothing asked
    EXPECT_EQ(prompter_->asked().size(), 0u);
    dialog.cmdBrowseData(1).Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    // The dialog opens at the parent of data set A's folder: /d/powder/a/ gives /d/powder/. The
    // chosen folder is stored with a slash added.
    EXPECT_EQ(prompter_->asked()[0].folder.initialFolder, "/d/powder/");
    EXPECT_EQ(dialog.lblDataLocation(1).Caption(), "/d/raman/");
    const std::string known = dialog.lblKnownLocation(1).Caption();
    // An empty answer stands for a cancelled folder dialog, and the known location has to stay as
    // it was.
    prompter_->QueueFolder(std::nullopt);
    dialog.cmdBrowseKnown_Click(1);
    EXPECT_EQ(dialog.lblKnownLocation(1).Caption(), known);

    FileDialogResult file;
    file.accepted = true;
    file.files = {"/d/num.dat"};
    prompter_->QueueFile(file);
    dialog.cmdGetDatabase(2).Click();
    EXPECT_EQ(prompter_->asked().back().file.filterIndex, 3);
    EXPECT_EQ(dialog.lblDataLocation(2).Caption(), "/d/num.dat");
    // A file that is not a .par database is turned down and the old location stays. The ending is
    // compared without regard to case, so refs.PAR is taken.
    file.files = {"/d/refs.txt"};
    prompter_->QueueFile(file);
    dialog.cmdNone_Click(1);
    EXPECT_EQ(dialog.lblKnownLocation(1).Caption(), known);
    file.files = {"/d/refs.PAR"};
    prompter_->QueueFile(file);
    dialog.cmdNone_Click(1);
    EXPECT_EQ(dialog.lblKnownLocation(1).Caption(), "/d/refs.PAR");

    // Data set C's commands start from data set A's parent too, not from its own location.
    dialog.Combo1(2).SetListIndex(2);
    dialog.lblDataLocation(2).SetCaption("/e/dsc/c/");
    prompter_->QueueFolder(std::string("/e/dsc/d"));
    dialog.cmdBrowseData(2).Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, "/d/powder/");
    EXPECT_EQ(dialog.lblDataLocation(2).Caption(), "/e/dsc/d/");
    prompter_->QueueFolder(std::nullopt);
    dialog.chkUseKnown(2).Click();
    dialog.cmdBrowseKnown(2).Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, "/d/powder/");

    // When data set A's location is the home folder itself, that folder is the start and not its
    // parent.
    dialog.lblDataLocation(0).SetCaption(home);
    EXPECT_EQ(dialog.StartFolder(), home);
}

}  // namespace
}  // namespace trov::app::test
