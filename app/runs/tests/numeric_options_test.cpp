/*
 * Checks the numeric options dialog by clicking its controls from code: which of them a choice of
 * raw data or matrix enables, and what becomes of a chosen labels file. The answer to a file
 * question is queued in the prompter before the click that asks it. The program title decides
 * whether the file is named or copied, and as it is shared state, the test that changes it puts it
 * back.
 */
#include "app/runs/numeric_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/edition.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class NumericOptionsTest : public RunsTest {
protected:
    FileDialogResult Chosen(const fs::path& file) {
        FileDialogResult answer;
        answer.accepted = true;
        answer.files = {file.string()};
        return answer;
    }
};

TEST_F(NumericOptionsTest, TheMatrixChoiceSwapsTheRawDataControlsForTheLabelsFile) {
    frmNumericOptions dialog(run_);
    EXPECT_EQ(dialog.Caption(), "Numeric Data Options");
    dialog.setDataSources(2, 2);
    EXPECT_EQ(dialog.Caption(), "Select Numeric options for dataset 2");
    EXPECT_TRUE(dialog.Option1.Option());
    EXPECT_FALSE(dialog.chkLabelFile.Enabled());
    dialog.Option2.Click();
    for (Control* c : {&dialog.chkHaveLabels, &dialog.chkHaveWeights, &dialog.chkHaveVariableNames, &dialog.txtLambda})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_TRUE(dialog.chkLabelFile.Enabled());
    dialog.Option1.Click();
    EXPECT_TRUE(dialog.txtLambda.Enabled());
    EXPECT_FALSE(dialog.chkLabelFile.Enabled());
}

TEST_F(NumericOptionsTest, ALabelsFileIsNamedOrCopiedIntoTheSetsFolder) {
    const fs::path labels = Folder("in") / "names.txt";
    std::ofstream(labels) << "a\r\nb\r\n";
    run_.outputFolder = Folder("out").string() + "/";
    run_.combinationFolder[1] = Folder("out/Set2").string() + "/";

    frmNumericOptions dialog(run_);
    dialog.setDataSources(2, 2);
    dialog.Option2.Click();
    // An answer without a file leaves the box ticked, but no name is kept and nothing is copied.
    prompter_->QueueFile(FileDialogResult{});
    dialog.chkLabelFile.Click();
    EXPECT_EQ(dialog.chkLabelFile.Check(), 1);
    EXPECT_TRUE(dialog.labelsFileName.empty());
    EXPECT_FALSE(fs::exists(Home() / "out/Set2/labels.dat"));
    EXPECT_EQ(prompter_->asked().back().file.filter, "Label Files (*.txt, *.dat)|*.txt;*.dat");

    // The box is still ticked, so this click clears it; the next one ticks it again and takes the
    // queued file.
    dialog.chkLabelFile.Click();
    prompter_->QueueFile(Chosen(labels));
    dialog.chkLabelFile.Click();
    EXPECT_EQ(dialog.labelsFileName, labels.string());  // the test edition is "dTROV"

    const std::string edition = EditionName(), title = AppTitle();
    // Under this title the labels are copied as labels.dat into the folder of data set 2, which is
    // combinationFolder[1], and not into the output folder above it.
    SetEdition(edition, "ZenTROV");
    dialog.chkLabelFile.Click();
    prompter_->QueueFile(Chosen(labels));
    dialog.chkLabelFile.Click();
    SetEdition(edition, title);
    EXPECT_TRUE(fs::exists(Home() / "out/Set2/labels.dat"));
    EXPECT_FALSE(fs::exists(Home() / "out/labels.dat"));
    // Closing by the frame is OK: the showing ends without a question.
    dialog.ShowModal();
    EXPECT_FALSE(dialog.Showing());
}

}  // namespace
}  // namespace trov::app::test
