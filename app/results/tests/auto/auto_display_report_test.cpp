// The automatic-run results window's report page offscreen: the page on the report tab, the
// generated report in the pane and its dated copy, the closing question, the error log and the
// Edit menu with the grid active.

#include <QClipboard>
#include <QComboBox>
#include <QTableView>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

#include "app/core_gui/frm_log_file.h"
#include "app/options/current_options.h"
#include "app/results/report_pane.h"
#include "app/results/tests/auto/auto_display_fixture.h"
#include "views/testing/engine_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Reads an RTF file back as plain text by running unrtf through the shell and collecting its
// output in blocks of up to 4096 bytes. The quotes keep a path with spaces in one piece. If the
// tool can't be run the result is empty, so a caller that looks for a heading in it fails instead
// of skipping.
std::string Unrtf(const fs::path& file) {
    const std::string command = "unrtf --text '" + file.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

class AutoReportTest : public AutoWindowTestBase {
protected:
    void TearDown() override {
        UnloadAll("AutoDisplay", true);
        // Error log windows are top-level widgets of their own, apart from the AutoDisplay windows
        // unloaded above, and would otherwise stay visible and be counted by a later test. The
        // list is a copy, so closing a window doesn't disturb the loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmLogFile*>(top)) top->close();
        AutoWindowTestBase::TearDown();
    }
    // Makes the run's files in the folder and then opens the window on them. It sets up the run
    // again even when the folder already holds one, so files a test wants in place of the
    // fixture's own belong after this call.
    AutoDisplay* Hand(const fs::path& folder, int samples) {
        const fixture::RunFixture f = fixture::OneSetRun(folder, samples);
        return HandOverSamples(folder, SampleDatabaseOf(f.description.sampleDatabase[0]), views_);
    }
    // Searches the messages of the whole test for the exact text, so a check that a question was
    // not asked has to come before the step that does ask it.
    bool Asked(const std::string& text) const {
        const auto m = prompter_->messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    // A member, not a local of Hand, because the window goes on being used after Hand returns. It
    // is still there when TearDown unloads the windows.
    RecordingViews views_;
};

TEST_F(AutoReportTest, TheReportTabHostsTheSharedPage) {
    AutoDisplay* w = Hand(Root() / "run", 5);
    ASSERT_NE(w->reportPage, nullptr);
    // Tabs are numbered from 1 and Picture1 from 0, so tab 9 is Picture1[8].
    EXPECT_EQ(w->reportPage->parentWidget(), w->Picture1[8]);
    // One pane, one toolbar: the page's.
    const auto panes = w->findChildren<QTextEdit*>("ReportPane");
    ASSERT_EQ(panes.size(), 1);
    EXPECT_EQ(panes.front(), w->reportPage->ReportPane);
    // The window's own members must point at the page's controls. With a second pane or toolbar,
    // the window's code and the page's would work on different reports.
    EXPECT_EQ(w->ReportPane, w->reportPage->ReportPane);
    EXPECT_EQ(w->findChildren<QWidget*>("toolbarReport").size(), 1);
    EXPECT_EQ(w->toolbarReport, w->reportPage->toolbarReport);
    EXPECT_EQ(w->mnuReportClick, w->reportPage->mnuReportClick);
    EXPECT_GT(w->cmbFont->count(), 0);
    EXPECT_EQ(w->cmbFont->currentText(), "Courier New");
    EXPECT_FALSE(w->ReportPane->document()->isModified());
    // The page fills its tab.
    w->resize(1000, 760);
    w->SelectViewTab(9);
    EXPECT_EQ(w->reportPage->geometry(), w->Picture1[8]->rect());
}

TEST_F(AutoReportTest, GenerateReportFillsThePaneAndTheDatedCopyAndNamesItsEnd) {
    frmOptions& options = frmOptionsInstance();
    const fs::path copies = Root() / "copies";  // no final separator
    fs::create_directories(copies);
    // With the box checked, generating a report also leaves copies in this folder: one whose name
    // starts with Report_backup_ and one under the fixed name ZT_Autorun_Report.rtf.
    options.chkUseReportTemplate.SetCheck(1);
    options.lblReportTemplatePath.SetCaption(copies.string());
    options.lblReportTemplatePath.SetToolTip(copies.string());
    AutoDisplay* w = Hand(Root() / "run", 5);
    // The run's own summary, which the count follows.
    fixture::WriteText(Root() / "run" / "report_temp1.tmp", "Run summary of the automatic run");
    w->SelectViewTab(9);
    GenerateReport(*w, true);
    const QString report = w->ReportPane->toPlainText();
    EXPECT_TRUE(report.contains("TROV Autorun Report")) << report.toStdString();
    EXPECT_TRUE(report.contains("Run summary of the automatic run"));
    EXPECT_TRUE(report.contains("Number of samples analysed: 5")) << report.toStdString();
    ASSERT_FALSE(prompter_->messages().empty());
    // The expected text is built from the window's own list of failures, so this holds whether or
    // not the small fixture lets every section be added.
    EXPECT_EQ(prompter_->messages().back(), ReportCompletionMessage(w->reportFailures));
    EXPECT_EQ(w->SelectedViewTab(), 9);
    // The rest of the dated name isn't known beforehand, so the file is found by its prefix; rfind
    // with position 0 matches only at the start of the name. The path stays empty when there is no
    // such file, and the ASSERT then stops the test before anything is read.
    fs::path dated;
    for (const auto& e : fs::directory_iterator(copies))
        if (e.path().filename().string().rfind("Report_backup_", 0) == 0) dated = e.path();
    ASSERT_FALSE(dated.empty());
    for (const fs::path& file : {dated, copies / "ZT_Autorun_Report.rtf"}) {
        const std::string text = Unrtf(file);
        EXPECT_NE(text.find("TROV Autorun Report"), std::string::npos) << file;
        EXPECT_NE(text.find("Number of samples analysed: 5"), std::string::npos) << file;
    }
    // The options are shared with the tests that follow, which should not write copies into this
    // test's folder.
    options.chkUseReportTemplate.SetCheck(0);
}

// On the cluster program's results every section is added, so the report is complete; the
// brief report leaves out the data files.
TEST_F(AutoReportTest, OnTheClusterProgramsResultsTheReportIsCompleteInBothKinds) {
    const fs::path engine = views::testing::EngineFixtureFolder();
    if (engine.empty() || !fs::exists(engine / "dendrogram.dat")) GTEST_SKIP() << "no engine fixture";
    // The run must have as many samples as the cluster results cover, which is the sum of the
    // family sizes.
    int count = 0;
    for (int size : views::testing::kFamilySizes) count += size;
    for (const bool detailed : {true, false}) {
        const fs::path folder = Root() / (detailed ? "detailed" : "brief");
        fixture::OneSetRun(folder, count);
        fixture::InstallClusterResults(engine, folder, count);
        fixture::WriteText(folder / "report_temp1.tmp", "Run summary\r\n");
        AutoDisplay* w = Hand(folder, count);
        // Hand has just set up the run again in this folder, so the cluster results are put back
        // before the report reads them.
        fixture::InstallClusterResults(engine, folder, count);
        GenerateReport(*w, detailed);
        const QString report = w->ReportPane->toPlainText();
        // The streamed part is evaluated only when the expectation fails, and then the list has a
        // front element.
        EXPECT_TRUE(w->reportFailures.empty()) << detailed << " " << w->reportFailures.front();
        ASSERT_FALSE(prompter_->messages().empty());
        EXPECT_EQ(prompter_->messages().back(), "Report generation is now complete.") << detailed;
        EXPECT_TRUE(report.contains("TROV Autorun Report"));
        EXPECT_TRUE(report.contains("Number of samples analysed: " + QString::number(count))) << detailed;
        // Compares two flags, so the section must be present in the detailed report and absent
        // from the brief one.
        EXPECT_EQ(report.contains("Data files information"), detailed) << report.toStdString();
        EXPECT_TRUE(report.contains("Results summary"));
        prompter_->QueueMessage(MsgAnswer::No);
        UnloadForm(w);
    }
}

TEST_F(AutoReportTest, ClosingAfterASaveAsksAndAnEmptyPaneDoesNot) {
    {
        // The empty pane comes first: once the second window has asked, the question stays among
        // the messages.
        AutoDisplay* w = Hand(Root() / "empty", 4);
        UnloadForm(w);
        EXPECT_FALSE(Asked(kAskSave));
    }
    AutoDisplay* w = Hand(Root() / "run", 4);
    w->ReportPane->setPlainText("A few words of the report");
    const fs::path saved = Root() / "saved.rtf";
    prompter_->QueueFile({true, {saved.string()}, false, 1});
    ASSERT_TRUE(w->reportPage->mnuSaveReport_Click());
    ASSERT_TRUE(fs::exists(saved));
    // The report is already on disk here, yet the close still asks, so an answer must be waiting.
    prompter_->QueueMessage(MsgAnswer::No);
    UnloadForm(w);
    EXPECT_TRUE(Asked(kAskSave));
}

TEST_F(AutoReportTest, TheErrorLogIsShownOrItsMessageGiven) {
    AutoDisplay* w = Hand(Root() / "run", 4);
    // Collects the text of the visible log windows only, so a hidden one doesn't count as shown.
    auto shown = [] {
        std::vector<std::string> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* log = qobject_cast<frmLogFile*>(top); log && log->isVisible())
                out.push_back(log->txtLogFile->toPlainText().toStdString());
        return out;
    };
    const std::size_t before = shown().size();
    ASSERT_NE(w->mnuViewErrorLog, nullptr);
    // No errorlog.txt has been written yet: the menu gives its message and the number of visible
    // logs stays the same.
    w->mnuViewErrorLog->trigger();
    EXPECT_EQ(shown().size(), before);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable complete request.");
    fixture::WriteText(Root() / "run" / "errorlog.txt", "an error of this run");
    w->mnuViewErrorLog->trigger();
    const auto logs = shown();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "an error of this run"), logs.end());
}

TEST_F(AutoReportTest, TheEditMenuFollowsTheFocusedControlAndTheGridCopiesItsCells) {
    AutoDisplay* w = Hand(Root() / "run", 4);
    QAction* copy = w->Menu("mnuCopy");
    // Serves twice: it gives Paste something to offer in the report pane, and it marks the
    // clipboard so that the grid's copy at the end can be told from it.
    QApplication::clipboard()->setText("kept text");
    // The grid active: none of the three.
    w->SelectViewTab(7);
    w->grdResults->setFocus();
    w->mnuEdit_Click();
    EXPECT_FALSE(w->mnuCut->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(w->mnuPaste->isEnabled());
    // The report pane active with text on the clipboard: all three.
    w->SelectViewTab(9);
    w->ReportPane->setFocus();
    w->mnuEdit_Click();
    EXPECT_TRUE(w->mnuCut->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(w->mnuPaste->isEnabled());
    w->mnuPaste->trigger();
    EXPECT_TRUE(w->ReportPane->toPlainText().contains("kept text"));
    // The grid's own Copy puts its cells on the clipboard.
    w->SelectViewTab(7);
    w->grdResults->setFocus();
    // A current cell is set first so that the grid has something to copy.
    w->grdResults->setCurrentIndex(w->gridModel->index(0, 0));
    w->Menu("mnuCopyLogfile")->trigger();
    EXPECT_NE(QApplication::clipboard()->text(), "kept text");
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(AutoReportTest, TheLogPaneIsSavedAsPlainTextAndACancelWritesNothing) {
    AutoDisplay* w = Hand(Root() / "run", 4);
    // Written before tab 8 is selected, so that the log pane has it to show.
    fixture::WriteText(Root() / "run" / "TROVlog.txt", "first line\r\nsecond line");
    w->SelectViewTab(8);
    const fs::path file = Root() / "log.txt";
    // The first answer is a cancelled dialog, the second names the file. The same menu item is
    // used for both, so only the answer decides whether a file appears.
    prompter_->QueueFile({false, {}, false, 1});
    w->Menu("mnuSaveLogfile")->trigger();
    EXPECT_FALSE(fs::exists(file));
    prompter_->QueueFile({true, {file.string()}, false, 1});
    w->Menu("mnuSaveLogfile")->trigger();
    // Offered in the run's output folder.
    EXPECT_TRUE(fs::exists(fs::path(w->fileloc_trov) / "TROVlog.txt")) << w->fileloc_trov;
    // The last request put to the prompter is the second save dialog; its starting folder must be
    // the run's output folder.
    EXPECT_EQ(fs::path(prompter_->asked().back().file.initialFolder), fs::path(w->fileloc_trov));
    // Read in binary so that the carriage returns are compared as they were written.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), "first line\r\nsecond line");
}

// Under Xvfb with AUTO_REPORT_SHOT set: the report tab after a report, saved as a picture.
TEST_F(AutoReportTest, ReportTabPicture) {
    // The variable's value is also the path the picture is saved to.
    const char* shot = std::getenv("AUTO_REPORT_SHOT");
    if (!shot) GTEST_SKIP() << "no picture asked for";
    AutoDisplay* w = Hand(Root() / "run", 5);
    MDIMain::Instance().resize(1100, 820);
    if (w->parentWidget()) w->parentWidget()->showMaximized();
    w->SelectViewTab(9);
    fixture::WriteText(Root() / "run" / "report_temp1.tmp", "Run summary of the automatic run");
    GenerateReport(*w, true);
    // Lets pending layout and paint events run, so the picture shows the finished page.
    QApplication::processEvents();
    w->grab().save(shot);
}

}  // namespace
