// Importing a submission of the outside submission system in the customer edition.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cmath>

#include "app/core/data_archive.h"
#include "app/core/variant_convert.h"
#include "app/shell/submission_import.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/database/db_info.h"
#include "app/database/pattern_editor.h"
#include "app/options/current_options.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Checks how a submission list is parsed and how an import ends: in a database window, in a
// read-only pattern editor or in an error message. The fixture writes small peak patterns under
// the test's root folder. Submit puts mode and path into the shared main window values and calls
// the import; the tests then look at the open DBInfo windows and at what the scripted prompter
// recorded. Mode 1 goes with a list, mode 0 with a single pattern. The main window has to exist
// before those values are set, because its loading clears them.
const char* const kFailure = "Sorry, an error occurred. Please check that the file locations provided are correct.";

// Gives 301 lines "x intensity", x running from 5 to 35 in steps of 0.1: a background of 10 plus a
// Gaussian 1000 high at peak. At x = peak the exponent is 0 and the intensity 1010; one step away
// it is about 915.
std::string PatternText(double peak) {
    std::string text;
    for (int i = 0; i <= 300; ++i) {
        const double x = 5 + i * 0.1;
        text += std::to_string(x) + " " + std::to_string(10 + 1000 * std::exp(-(x - peak) * (x - peak) / 0.1)) + "\n";
    }
    return text;
}

// Subwindows holding another kind of widget fail the cast and are left out, so an empty result
// means no database window, not an empty main window.
std::vector<DBInfo*> DatabaseWindows() {
    std::vector<DBInfo*> windows;
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        if (auto* w = qobject_cast<DBInfo*>(sub->widget())) windows.push_back(w);
    return windows;
}

// Looks at the direct children of tmp; a true is_directory() adds 1. The iterator throws when tmp
// itself does not exist.
std::size_t TemporaryFolders(const fs::path& tmp) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(tmp)) n += e.is_directory();
    return n;
}

class SubmissionTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteFile(Root() / "in" / "a.txt", PatternText(12));
        WriteFile(Root() / "in" / "b.txt", PatternText(20));
        // Same file name as in/a.txt but in another folder and with another peak, for the test of
        // names already taken.
        WriteFile(Root() / "other" / "a.txt", PatternText(30));
        MDIMain::Instance();  // loaded first: its loading clears the submission values
        // Prompts recorded up to here, for instance while the main window loaded, are not the
        // test's own; NewMessages leaves them out.
        prompter_asked_ = prompter_->asked().size();
    }

    void Submit(int mode, const fs::path& path) {
        MainWindowValues& v = MDIMainValues();
        v.velk = true;
        v.velk_mode = mode;
        v.velk_path = path.string();
        MDIMain::Instance().ImportSubmission();
    }

    std::string In(const char* name) const { return (Root() / "in" / name).string(); }
    // asked() records prompts of several kinds and messages() the messages alone, so a position in
    // one is not a position in the other. This counts the messages among the first prompter_asked_
    // prompts and drops that many: with 3 earlier prompts of which 2 were messages, the result
    // starts at the third message. The starting point is fixed in SetUp, so messages add up over
    // several Submit calls in one test.
    std::vector<std::string> NewMessages() const {
        std::vector<std::string> all = prompter_->messages();
        std::vector<std::string> fresh;
        std::size_t messagesBefore = 0;
        for (std::size_t i = 0; i < prompter_asked_; ++i)
            messagesBefore += prompter_->asked()[i].kind == trov::ScriptedPrompter::Kind::Message;
        fresh.assign(all.begin() + static_cast<std::ptrdiff_t>(messagesBefore), all.end());
        return fresh;
    }

    std::size_t prompter_asked_ = 0;
};

}  // namespace

TEST(SubmissionList, ReadsTheCountThenThatManyPaths) {
    test::TempFolder dir;
    struct Case {
        const char* text;
        std::optional<std::vector<std::string>> paths;
    };
    // The count is rounded, a half going to the even number here: 2.6 asks for three paths, 2.5
    // for two. In the third case the quotes protect a comma, the line break ends that field, and
    // the comma opening the next line then ends an empty one, so the count of 3 is used up before
    // c.txt. A count of 0 is a valid empty list, whereas too few paths, a count that is no number
    // or an empty text give nullopt.
    const Case cases[] = {
        {"2.6,a.txt,b.txt,missing.txt", std::vector<std::string>{"a.txt", "b.txt", "missing.txt"}},
        {"2.5,a.txt,b.txt,c.txt", std::vector<std::string>{"a.txt", "b.txt"}},
        {"3\r\n\"x, y.txt\"\r\n,  b.txt  \r\n\"c.txt\" junk\r\n", std::vector<std::string>{"x, y.txt", "", "b.txt"}},
        {"2,\na.txt,\nb.txt\n", std::vector<std::string>{"a.txt", "b.txt"}},
        {"0", std::vector<std::string>{}},
        {"3,a.txt,b.txt", std::nullopt},
        {"two,a.txt,b.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        WriteFile(dir.path() / "list.txt", c.text);
        EXPECT_EQ(ReadSubmissionList(dir.path() / "list.txt"), c.paths) << c.text;
    }
    // A file that does not exist gives the same nullopt as a malformed one.
    EXPECT_EQ(ReadSubmissionList(dir.path() / "none.txt"), std::nullopt);
}

TEST_F(SubmissionTest, AListGivesItsReadablePatternsInADatabaseWindow) {
    // The count rounds to three, which matches the three paths. The missing file therefore does
    // not make the list invalid; it drops out later and leaves two rows, without a message.
    WriteFile(Root() / "list.txt", "2.6," + In("a.txt") + "," + In("b.txt") + "," + In("missing.txt") + "\n");
    frmOptionsInstance().cbxBgSub.SetCheck(0);
    Submit(1, Root() / "list.txt");
    EXPECT_TRUE(NewMessages().empty());
    const auto windows = DatabaseWindows();
    ASSERT_EQ(windows.size(), 1u);
    // Row 0 of the grid is the heading, so records begin at row 1 and the record count is one less
    // than the row count.
    ASSERT_EQ(windows[0]->GridRows() - 1, 2);
    EXPECT_EQ(windows[0]->GridText(0 + 1, 2), "a.txt");
    EXPECT_EQ(windows[0]->GridText(1 + 1, 2), "b.txt");
    // Processed with the options' choices.
    std::unique_ptr<Pattern> a = windows[0]->database()->GetPattern(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ToText(a->item("Background Subtracted")), "False");
    EXPECT_EQ(ToText(a->item("Peak Searched")), "True");
    // The working database lies in a private temporary folder that the window's closing deletes.
    const fs::path working = MDIMainValues().velk_workingDatabase;
    EXPECT_EQ(working.filename(), "tmp.fpd");
    // The file lies exactly one folder below tmp, so going up twice must arrive at tmp itself.
    EXPECT_EQ(working.parent_path().parent_path(), Root() / "tmp");
    EXPECT_EQ(windows[0]->database()->fileName(), working.string());
    EXPECT_TRUE(fs::exists(working));

    // A second import makes a new working database.
    Submit(1, Root() / "list.txt");
    // Compared with the path saved above, since the second import overwrites the shared value.
    EXPECT_NE(MDIMainValues().velk_workingDatabase, working.string());
}

TEST_F(SubmissionTest, AShortListShowsTheErrorAndNoWindow) {
    // Three paths are announced and two follow. Although both files can be read, neither is shown:
    // the list is refused as a whole.
    WriteFile(Root() / "list.txt", "3," + In("a.txt") + "," + In("b.txt") + "\n");
    Submit(1, Root() / "list.txt");
    EXPECT_EQ(NewMessages(), std::vector<std::string>{kFailure});
    EXPECT_TRUE(DatabaseWindows().empty());
    EXPECT_EQ(TemporaryFolders(Root() / "tmp"), 0u);
    // So does a missing list and a peak threshold that is no number.
    Submit(1, Root() / "no list.txt");
    WriteFile(Root() / "list.txt", "1," + In("a.txt") + "\n");
    // The list written just before is valid, so the third message can come only from this caption.
    frmOptionsInstance().lblPeakThreshold.SetCaption("high");
    Submit(1, Root() / "list.txt");
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{kFailure, kFailure, kFailure}));
    EXPECT_TRUE(DatabaseWindows().empty());
}

TEST_F(SubmissionTest, NamesTakenAlreadyAreNumberedSoEachRowReachesItsRecord) {
    WriteFile(Root() / "list.txt", "2," + In("a.txt") + "," + (Root() / "other" / "a.txt").string() + "\n");
    frmOptionsInstance().txtSmoothFactor.SetText("smooth");  // not a number: smoothing factor 0
    Submit(1, Root() / "list.txt");
    const auto windows = DatabaseWindows();
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(windows[0]->GridRows() - 1, 2);
    // The number goes before the extension. Without it both rows would carry the name a.txt and
    // could not be told apart by name.
    EXPECT_EQ(windows[0]->GridText(1 + 1, 2), "a (2).txt");
}

TEST_F(SubmissionTest, OnePatternOpensReadOnlyInTheEditor) {
    std::string shown;
    bool readOnly = false;
    // Queued before Submit, because the modal editor keeps Submit from returning until it is
    // closed; the timer fires inside the editor's event loop and reject() ends that loop. If no
    // editor is open by then, shown stays empty and the check on the title fails.
    QTimer::singleShot(0, [&] {
        if (auto* editor = qobject_cast<PatternEditor*>(QApplication::activeModalWidget())) {
            shown = editor->windowTitle().toStdString();
            readOnly = editor->mReadOnly;
            editor->mSavePattern = true;  // asking to save changes nothing
            editor->reject();
        }
    });
    const std::string before = ReadFile(In("a.txt"));
    Submit(0, In("a.txt"));
    EXPECT_NE(shown.find(" Pattern from Tamselsubmit"), std::string::npos) << shown;
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(ReadFile(In("a.txt")), before);
    EXPECT_TRUE(NewMessages().empty());
    // A file that does not load shows nothing.
    Submit(0, Root() / "in" / "missing.txt");
    EXPECT_TRUE(NewMessages().empty());
}

TEST_F(SubmissionTest, TheCommandLineImportsOnlyInTheCustomerEdition) {
    WriteFile(Root() / "list.txt", "1," + In("b.txt") + "\n");
    // The same arguments are dispatched twice with just the edition changed in between, so the
    // edition alone decides whether the list, the last argument, is imported.
    const std::vector<std::string> args{"", "3", "0", "1", (Root() / "list.txt").string()};
    DispatchCommandLine(args, MDIMain::Instance());
    EXPECT_TRUE(DatabaseWindows().empty());
    SetEdition("Velk", "Velk");
    DispatchCommandLine(args, MDIMain::Instance());
    EXPECT_EQ(MDIMainValues().mode, "Velk");
    ASSERT_EQ(DatabaseWindows().size(), 1u);
    EXPECT_EQ(DatabaseWindows()[0]->GridRows() - 1, 1);
    // Without the submission flag nothing is imported.
    MDIMainValues().velk = false;
    MDIMain::Instance().ImportSubmission();
    EXPECT_EQ(DatabaseWindows().size(), 1u);
}
