// The "Browse..." choosers of the options dialogs, answered by the scripted prompter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/options/folder_choosers.h"
#include "options_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

class FolderChoosers : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // Set before any dialog loads. In the delivered edition the known-phase button is
        // disabled, and a disabled control takes no click.
        SetEdition("ZenTROV", "ZenTROV");
        start_ = Home() / "start";
        // The folder has to exist, since a chooser whose folder has gone falls back without asking
        // and would leave the queued answer unused.
        fs::create_directories(start_);
        ResetProgramValues();
    }
    void TearDown() override {
        ResetProgramValues();
        OptionsTest::TearDown();
    }
    // Points a label at the start folder.
    void StartAt(Control& label) {
        label.SetToolTip(start_.string());
        label.SetCaption(start_.string());
    }
    // A folder path of exactly `length` characters once its final "/" is there.
    static std::string FolderOfLength(std::size_t length, bool withSlash = true) {
        // "/d/" and the final "/" take 4 characters and the letters fill the rest, for example 3 +
        // 55 + 1 for 59. The length must be at least 4, as the unsigned subtraction would wrap
        // below that. Without the slash the result is one character shorter than asked for.
        std::string folder = "/d/" + std::string(length - 4, 'x') + "/";
        return withSlash ? folder : folder.substr(0, folder.size() - 1);
    }
    fs::path start_;
};

TEST_F(FolderChoosers, TheDataFolderIsShortenedFromSixtyCharactersTheOthersFromFiftyFive) {
    frmOptions& options = frmOptionsInstance();
    struct Case {
        Control* label;
        const char* button;
        std::size_t length;
        bool shortened;
    };
    // Each label is tried at the longest length shown whole and at one character more, which is
    // the first to be shortened.
    const Case cases[] = {
        {&options.lblDataDir, "cmdDataBrowse", 59, false},  {&options.lblDataDir, "cmdDataBrowse", 60, true},
        {&options.lblOutputDir, "cmdOutputBrowse", 54, false}, {&options.lblOutputDir, "cmdOutputBrowse", 55, true},
        {&options.lblknownDir, "cmdKnownBrowse", 54, false}, {&options.lblknownDir, "cmdKnownBrowse", 55, true},
    };
    for (const Case& c : cases) {
        StartAt(*c.label);
        const std::string folder = FolderOfLength(c.length);
        // The answer is queued before the click, because Click runs the chooser to its end before
        // it returns. The label is pointed back at the start folder in each pass, so the folder
        // chosen in the pass before does not become the next starting point.
        prompter_->QueueFolder(folder);
        options(c.button).Click();
        EXPECT_EQ(prompter_->asked().back().folder.initialFolder, start_.string()) << c.button;
        EXPECT_EQ(c.label->ToolTip(), folder) << c.button << " " << c.length;
        // A shortened caption keeps the last 50 characters behind the dots, whichever limit
        // applied: 60 loses 10 characters and 55 loses 5.
        EXPECT_EQ(c.label->Caption(), c.shortened ? "..." + folder.substr(folder.size() - 50) : folder)
            << c.button << " " << c.length;
    }
}

TEST_F(FolderChoosers, TheFinalSlashIsAddedBeforeTheLengthIsMeasured) {
    frmOptions& options = frmOptionsInstance();
    StartAt(options.lblOutputDir);
    // With the slash added the folder reaches 55 characters and is shortened. Measured as chosen,
    // its 54 would have been shown whole.
    const std::string folder = FolderOfLength(55, false);  // 54 characters as chosen
    prompter_->QueueFolder(folder);
    options("cmdOutputBrowse").Click();
    EXPECT_EQ(options.lblOutputDir.ToolTip(), folder + "/");
    EXPECT_EQ(options.lblOutputDir.Caption().substr(0, 3), "...");
    // A root keeps its one "/".
    StartAt(options.lblOutputDir);
    prompter_->QueueFolder("/");
    options("cmdOutputBrowse").Click();
    EXPECT_EQ(options.lblOutputDir.Caption(), "/");
}

TEST_F(FolderChoosers, OnlyTheKnownPhaseChooserOffersNone) {
    frmOptions& options = frmOptionsInstance();
    StartAt(options.lblknownDir);
    // Choosing none is an answer and sets both texts of the label. A std::nullopt, queued further
    // down, is a cancelled dialog and leaves the label alone.
    prompter_->QueueFolder("");
    options("cmdKnownBrowse").Click();
    EXPECT_TRUE(prompter_->asked().back().folder.offerNone);
    EXPECT_EQ(options.lblknownDir.Caption(), "<None>");
    EXPECT_EQ(options.lblknownDir.ToolTip(), "<None>");
    // "<None>" starts the next choice at the home folder.
    prompter_->QueueFolder(std::nullopt);
    options("cmdKnownBrowse").Click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, FolderText(HomeFolder()));
    EXPECT_EQ(options.lblknownDir.Caption(), "<None>");

    StartAt(options.lblDataDir);
    prompter_->QueueFolder(std::nullopt);
    options("cmdDataBrowse").Click();
    EXPECT_FALSE(prompter_->asked().back().folder.offerNone);
    EXPECT_EQ(options.lblDataDir.ToolTip(), start_.string());
}

TEST_F(FolderChoosers, AFolderThatHasGoneFallsBackWithoutADialog) {
    frmOptions& options = frmOptionsInstance();
    // This path is never created. No answers are queued either, so the clicks below must get by
    // without a question: the data and output labels go to the home folder, the known-phase label
    // to "<None>".
    const std::string gone = (Home() / "gone").string();
    const std::string home = FolderText(HomeFolder());
    for (Control* label : {&options.lblDataDir, &options.lblOutputDir, &options.lblknownDir}) {
        label->SetToolTip(gone);
        label->SetCaption(gone);
    }
    options("cmdDataBrowse").Click();
    options("cmdOutputBrowse").Click();
    options("cmdKnownBrowse").Click();
    EXPECT_TRUE(prompter_->asked().empty());
    EXPECT_EQ(options.lblDataDir.Caption(), home);
    EXPECT_EQ(options.lblDataDir.ToolTip(), home);
    EXPECT_EQ(options.lblOutputDir.ToolTip(), home);
    EXPECT_EQ(options.lblknownDir.Caption(), "<None>");
    EXPECT_EQ(options.lblknownDir.ToolTip(), "<None>");
}

TEST_F(FolderChoosers, TheProPageButtonsChooseForTheMainLabelAndCopyIt) {
    SetEdition("TROV-1D Pro", "TROV-1D Pro");
    frmOptions& options = frmOptionsInstance();
    // Only the main label is given a start folder, because the button on the Pro page works on
    // that one and copies the result to its own label.
    StartAt(options.lblDataDir);
    // 70 characters are enough to be shortened, so the equal captions below show that the cut text
    // is copied along with the path.
    const std::string folder = FolderOfLength(70);
    prompter_->QueueFolder(folder);
    options("cmdDataBrowse_1D").Click();
    EXPECT_EQ(options.lblDataDir.ToolTip(), folder);
    EXPECT_EQ(options.lblDataDir_1D.ToolTip(), folder);
    EXPECT_EQ(options.lblDataDir_1D.Caption(), options.lblDataDir.Caption());
    StartAt(options.lblknownDir);
    prompter_->QueueFolder("");
    options("cmdKnownBrowse_1D").Click();
    EXPECT_EQ(options("lblknownDir_1D").Caption(), "<None>");
}

TEST_F(FolderChoosers, MultiOptionsHasTheDataAndKnownPhaseChoosers) {
    multiOptions multi;
    multi.Load();
    StartAt(multi("lblknownDir"));
    // 56 lies between the two limits: past fifty-five for known phases, but short of the sixty
    // that applies to data folders.
    const std::string folder = FolderOfLength(56);
    prompter_->QueueFolder(folder);
    multi("cmdKnownBrowse").Click();
    EXPECT_EQ(multi("lblknownDir").Caption(), "..." + folder.substr(folder.size() - 50));
}

TEST_F(FolderChoosers, TheDatabaseInputIsACoordinateOrFragmentFileShownWhole) {
    SetEdition("dTROV", "dTROV");
    dbOptions db;
    db.Load();
    Control& label = db("lblDataDir");
    const std::string before = label.Caption();
    // Set beforehand so that the test can see the accepted file replace it. The refused matrix.txt
    // changes neither the label nor the data source.
    MDIMainValues().ZT_DataType = "NUMERIC";
    prompter_->QueueFile({true, {"/runs/matrix.txt"}, false, 1});
    db("cmdDataBrowse").Click();
    EXPECT_EQ(label.Caption(), before);
    // Only what is taken is offered; a name of another kind typed in is refused in words.
    EXPECT_EQ(prompter_->asked()[prompter_->asked().size() - 2].file.filter,
              "COR or FGD files (*.cor, *.fgd)|*.cor;*.fgd|");
    // The refusal is recorded in asked() too, after the file question, so the question is the last
    // entry but one.
    EXPECT_EQ(prompter_->asked()[prompter_->asked().size() - 2].file.filterIndex, 1);
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, matrix.txt cannot be used as the input data file: dTROV takes ConQuest search results here, "
              "COR or FGD files (*.cor, *.fgd).");
    EXPECT_EQ(MDIMainValues().ZT_DataSource, "");

    // The capital extension is accepted like the small one offered in the filter. The path is far
    // longer than sixty characters, and both texts still hold it in full.
    const std::string hits = "/runs/" + std::string(80, 'h') + "/hits.FGD";
    prompter_->QueueFile({true, {hits}, false, 1});
    db("cmdDataBrowse").Click();
    EXPECT_EQ(label.Caption(), hits);
    EXPECT_EQ(label.ToolTip(), hits);
    EXPECT_EQ(MDIMainValues().ZT_DataSource, "MATRIX");
    EXPECT_EQ(MDIMainValues().ZT_DataType, "");

    // An answer left at its defaults counts as a cancel, and the label keeps the last accepted
    // file.
    prompter_->QueueFile({});
    db("cmdDataBrowse").Click();
    EXPECT_EQ(label.Caption(), hits);
}

}  // namespace
}  // namespace trov::app::test
