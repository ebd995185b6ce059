// The automatic run's report written into the report page from the run driver's one-set run,
// saved as rich text and read back by unrtf; the save question of the page before an open.
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/results/tests/tool_output.h"
#include "app/options/current_options.h"
#include "app/results/report_inputs.h"
#include "app/results/report_pane.h"
#include "app/runs/tests/fixture/run_driver_fixture.h"
#include "app/shell/tests/shell_test_support.h"
#include "platform/scripted_prompter.h"

using namespace trov;
using namespace trov::app;
using trov::app::test::ShellTest;
namespace fs = std::filesystem;

using trov::app::test::RunTool;

namespace {

// Gives the first ".par" file whose name starts with the stem, in whatever order the folder is
// listed, so a stem should fit one file only. With no match the path is empty.
fs::path Database(const fs::path& folder, const std::string& stem) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem) && name.ends_with(".par")) return entry.path();
    }
    return {};
}

// Binary mode keeps CR LF as it stands, which the line-end comparisons rely on. A file that cannot
// be opened reads as an empty string.
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AutorunReportPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The page is made after the shell's set-up and destroyed before its tear-down, so it
        // lives wholly inside the shell's environment.
        page_ = std::make_unique<ReportPage>();
        page_->resize(700, 500);
    }
    void TearDown() override {
        page_.reset();
        ShellTest::TearDown();
    }
    // The one-set run's report as the automatic-run window gathers it.
    RunReportInputs RunInputs(const fs::path& folder) {
        // Times, user and version are fixed texts, so that the report's wording can be checked
        // exactly. The data set itself is read from the run's folder and its two databases.
        RunReportInputs in;
        in.automaticRun = true;
        in.startTime = "15/12/2026 01:00:00";
        in.endTime = "15/12/2026 01:02:00";
        in.userMachine = "tester on bench";
        in.appTitle = "ZenTROV";
        in.programVersion = "3.0";
        in.fields = ReportFields();
        ReportDataSet set;
        set.folder = folder;
        ReadReportDataSet(set, Database(folder, "SampleDatabase_").string(), Database(folder, "ReferenceDatabase_").string());
        in.sets = {set};
        return in;
    }
    // The pane saved as rich text and read back by an independent reader.
    std::string SavedText() {
        // The name is given without an extension; type 1 makes it rich text and adds ".rtf", which
        // the returned path must show.
        const std::string rtf = ReportPage::SaveReport(*page_->ReportPane->document(), (Root() / "report").string(), 1);
        EXPECT_EQ(rtf, (Root() / "report.rtf").string());
        // When unrtf gives no text, the pane's own text is used instead. The headings are then
        // still checked, but the rich text is not read back.
        const auto text = RunTool("unrtf", {"--text", QString::fromStdString(rtf)});
        return text ? *text : page_->ReportPane->toPlainText().toStdString();
    }
    std::unique_ptr<ReportPage> page_;
};

TEST_F(AutorunReportPageTest, DetailedAndSummaryReportsOfTheOneSetRun) {
    const fs::path folder = fixture::OneSetRunFolder();
    if (!fixture::HaveRunDriverRuns()) GTEST_SKIP() << "the run driver fixture made no runs";
    const RunReportInputs in = RunInputs(folder);
    // An empty sample list or a closed reference database would make the checks below pass or fail
    // for the wrong reason.
    ASSERT_GT(in.sets[0].recordFileNames.size(), 0u);
    ASSERT_TRUE(in.sets[0].knownPhasesOpen);
    auto sink = page_->Sink();
    std::vector<std::string> failed;
    EXPECT_EQ(WriteRunReport(*sink, in, {false, false, true}, &failed), 1);
    EXPECT_TRUE(failed.empty());
    const std::string text = SavedText();
    std::size_t at = 0;
    for (const std::string& heading : std::vector<std::string>{
             "TROV Autorun Report", "Basic Information", "Run implemented by: tester on bench",
          "Number of samples analysed: " + std::to_string(in.sets[0].recordFileNames.size()), "Data files information",
          "List of samples imported for analysis:", "Sample preparation summary",
          std::to_string(in.sets[0].knownPhaseNames.size()) + " known phases were provided for comparison.",
          "These consisted of:", "Cluster analysis summary", "Results summary", "Group A:",
          "Detailed sample preparation information:", "Report prepared using ZenTROV Version 3.0."}) {
        // Each search starts where the last heading was found, so the headings must come in this
        // order. "Results summary", for example, counts only if it stands after "Cluster analysis
        // summary".
        const std::size_t next = text.find(heading, at);
        ASSERT_NE(next, std::string::npos) << heading << "\n" << text;
        at = next;
    }
    // The names are looked for in the whole text, as their order is not part of the check.
    for (const std::string& phase : in.sets[0].knownPhaseNames) EXPECT_NE(text.find(phase), std::string::npos) << phase;
    // The cluster program's detailed text, its first line as written.
    const std::string longText = ReadWhole(folder / "long_report.tmp");
    // Cutting at the first CR or LF works for either line ending. If there is neither, the whole
    // text is taken.
    const std::string firstLine = longText.substr(0, longText.find_first_of("\r\n"));
    EXPECT_NE(text.find(firstLine), std::string::npos) << firstLine;
    EXPECT_EQ(text.find("References"), std::string::npos);

    // A summary in a fresh pane: the brief text, no data-file section or phase names.
    page_ = std::make_unique<ReportPage>();
    // A new sink is needed because the first one wrote into the page that has just been replaced.
    auto brief = page_->Sink();
    WriteRunReport(*brief, in, {true, false, false});
    const std::string summary = SavedText();
    EXPECT_EQ(summary.find("Data files information"), std::string::npos);
    EXPECT_EQ(summary.find("These consisted of:"), std::string::npos);
    // The summary still gives the number of known phases and leaves out only the list of them.
    EXPECT_NE(summary.find("known phases were provided for comparison."), std::string::npos);
    const std::string briefText = ReadWhole(folder / "brief_report.tmp");
    EXPECT_NE(summary.find(briefText.substr(0, briefText.find_first_of("\r\n"))), std::string::npos);
}

TEST_F(AutorunReportPageTest, OpenAsksWhenTheLengthChangedWithoutAnEdit) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);
    // The text is 3 characters long when it is marked as unchanged. The append makes it 7, "abc",
    // a line break and "def", so the length is the only sign of a change once the modified flag is
    // cleared.
    page_->ReportPane->setPlainText("abc");
    page_->MarkUnchanged();
    // The text grows while the document counts as unmodified (a report appended and marked).
    page_->ReportPane->append("def");
    page_->ReportPane->document()->setModified(false);
    // No declines the save, and the empty file answer then cancels the open dialog, which is why
    // the call returns false.
    prompter->QueueMessage(MsgAnswer::No);
    prompter->QueueFile({});
    EXPECT_FALSE(page_->mnuOpenReport_Click());
    EXPECT_EQ(prompter->messages().size(), 1u);
    // Asked or not, the length is taken: a second open asks nothing.
    prompter->QueueFile({});
    // Only a file answer is queued this time, and the message count must stay at 1.
    page_->mnuOpenReport_Click();
    EXPECT_EQ(prompter->messages().size(), 1u);
}

TEST_F(AutorunReportPageTest, SaveNamesCancelAndTheAutomaticCopyWithoutAFinalSlash) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);
    page_->Sink()->Insert("Results summary\r\nGroup A:\r\n", ReportStyle{});
    frmOptions& options = frmOptionsInstance();
    const fs::path copies = Root() / "copies";
    fs::create_directories(copies);
    options.chkUseReportTemplate.SetCheck(1);
    // The path is given without its final slash on purpose, so that the copy's name has to be
    // joined to it properly.
    options.lblReportTemplatePath.SetCaption(copies.string());  // no final "/"
    options.lblReportTemplatePath.SetToolTip(copies.string());
    struct Case {
        std::string name;
        int type;
        std::string written;
    };
    // An extension is recognised in all lower or all upper case and is then kept as typed. A mixed
    // one such as ".Rtf" is not, so "summary.Rtf" becomes "summary.Rtf.rtf". A name without an
    // extension gets the one of its type: 1 rich text, 2 HTML, 3 plain text.
    const std::vector<Case> cases = {{"summary", 1, "summary.rtf"},     {"summary.RTF", 1, "summary.RTF"},
                                     {"summary.Rtf", 1, "summary.Rtf.rtf"}, {"x.htm", 2, "x.htm"},
                                     {"x.HTML", 2, "x.HTML"},             {"x", 2, "x.html"},
                                     {"t", 3, "t.txt"}};
    for (const Case& c : cases) {
        // The file answer holds the acceptance, the chosen path and, last, the file type picked in
        // the dialog.
        prompter->QueueFile({true, {(Root() / c.name).string()}, false, c.type});
        EXPECT_TRUE(page_->mnuSaveReport_Click()) << c.name;
        EXPECT_TRUE(fs::exists(Root() / c.written)) << c.written;
    }
    // Looks for the doubled extensions that would appear if upper case were not recognised.
    EXPECT_FALSE(fs::exists(Root() / "summary.RTF.rtf"));
    EXPECT_FALSE(fs::exists(Root() / "x.HTML.html"));
    EXPECT_NE(ReadWhole(Root() / "x.html").find("Group A:"), std::string::npos);
    EXPECT_TRUE(fs::exists(copies / "ZT_Autorun_Report.rtf"));
    // This is where the copy would land if folder and name were put together without a slash.
    EXPECT_FALSE(fs::exists(Root() / "copiesZT_Autorun_Report.rtf"));
    EXPECT_TRUE(prompter->messages().empty());
    // A cancelled dialog writes nothing, not even the copy.
    fs::remove(copies / "ZT_Autorun_Report.rtf");
    // The count covers only the entries directly in Root(), so the copy in the folder below is
    // checked separately at the end.
    const auto before = std::distance(fs::directory_iterator(Root()), fs::directory_iterator());
    prompter->QueueFile({});
    EXPECT_FALSE(page_->mnuSaveReport_Click());
    EXPECT_EQ(std::distance(fs::directory_iterator(Root()), fs::directory_iterator()), before);
    EXPECT_FALSE(fs::exists(copies / "ZT_Autorun_Report.rtf"));
    // The options object is shared with other tests, so the automatic copy is switched off again.
    options.chkUseReportTemplate.SetCheck(0);
}

TEST_F(AutorunReportPageTest, ClosingAsksAfterASaveAndNotOverAnUntouchedEmptyPane) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);
    page_->InitialiseReportPane();
    // True means that closing may go on. With an untouched, empty pane this must happen without a
    // question.
    EXPECT_TRUE(page_->AskToSaveReport(1));
    EXPECT_TRUE(prompter->messages().empty());
    page_->Sink()->Insert("a report", ReportStyle{});
    prompter->QueueFile({true, {(Root() / "kept").string()}, false, 1});
    EXPECT_TRUE(page_->mnuSaveReport_Click());
    // Saving the report does not stop the question from being asked at closing. No lets the window
    // close without a second save.
    prompter->QueueMessage(MsgAnswer::No);
    EXPECT_TRUE(page_->AskToSaveReport(1));
    ASSERT_EQ(prompter->messages().size(), 1u);
    EXPECT_EQ(prompter->messages()[0], "Do you wish to save your changes to the report?");
}

TEST_F(AutorunReportPageTest, TheSavedLogEqualsTheRunLog) {
    const fs::path folder = fixture::OneSetRunFolder();
    if (!fixture::HaveRunDriverRuns()) GTEST_SKIP() << "the run driver fixture made no runs";
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);
    const std::string log = ReadWhole(folder / "TROVlog.txt");
    QTextEdit pane;
    QString shown = QString::fromLocal8Bit(log.c_str());
    // The pane is filled with plain line feeds, so the CR LF expected in the saved file must come
    // from the saving and not from the text put in.
    shown.replace("\r\n", "\n");
    pane.setPlainText(shown);
    prompter->QueueFile({true, {(Root() / "saved log.txt").string()}, false, 1});
    SaveLogPaneAs(pane, Root().string());
    // Two empty texts would be equal too, so the comparison below means something only if the log
    // has content.
    ASSERT_FALSE(log.empty());
    // The run log's lines, each ended by CR LF (the cluster program's part ends its lines by LF).
    QString lines = QString::fromLocal8Bit(log.c_str());
    // Everything is first brought to LF and only then to CR LF. The second step alone would turn
    // an existing CR LF into CR CR LF.
    lines.replace("\r\n", "\n");
    lines.replace("\n", "\r\n");
    EXPECT_EQ(ReadWhole(Root() / "saved log.txt"), lines.toLocal8Bit().toStdString());
    // A cancel writes nothing.
    prompter->QueueFile({});
    SaveLogPaneAs(pane, Root().string());
    // Checks that a cancelled dialog does not fall back to writing a log under this name in the
    // folder passed in.
    EXPECT_FALSE(fs::exists(Root() / "ZenTROV Logfile.txt"));
}

}  // namespace
