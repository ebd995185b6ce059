// The multi-dataset results window's run report offscreen: each data set reports its own
// pieces, counts, phases and the groups of its own tree (the cluster program's partition), the
// options dialog's Cancel changes nothing, a report is generated into the page, and the log
// commands show the window's own run's logs.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QCheckBox>
#include <QTextEdit>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/core_gui/frm_log_file.h"
#include "app/options/current_options.h"
#include "app/results/frm_zt_report_opts.h"
#include "app/results/multi_display2.h"
#include "app/results/report_pane.h"
#include "platform/qt/testing/modal_answers.h"
#include "views/testing/engine_fixture.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

using Partition = std::set<std::set<std::int32_t>>;

// Opens the window on a run of two data sets that both carry the same cluster results, so the
// groups written into a report can be compared with the membership file those results came with.
class ReportWindowTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before the rest is prepared.
        if (IsSkipped()) return;
        engine_ = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine_.empty());
        // The number of samples is the sum of the family sizes, because the run must have as many
        // samples as the cluster results cover.
        for (int size : views::testing::kFamilySizes) count_ += size;
    }
    // Builds the run in a folder of its own name, which lets one test hold two runs. The summary
    // text differs by set, so a report that read the wrong folder can be recognised. The window is
    // not opened here, and a test may still change files first.
    std::shared_ptr<ResultsRun> TwoSets(const std::string& name) {
        const fixture::RunFixture f = fixture::TwoSetRun(Root() / name, count_, 4);
        for (const char* set : {"PXRD", "Other"}) {
            fixture::InstallClusterResults(engine_, Root() / name / set, count_);
            fixture::WriteText(Root() / name / set / "report_temp1.tmp", std::string("Run summary of ") + set);
        }
        return MakeResultsRun(f.description, true);
    }
    // Reads lines of "index group" and throws the group numbers away: 1 7, 2 7, 3 9 becomes {{1,
    // 2}, {3}}. The report may number its groups differently, so just who is together with whom is
    // compared. Lines that do not begin with two numbers are skipped.
    Partition Membership() const {
        std::map<long, std::set<std::int32_t>> byGroup;
        std::ifstream in(engine_ / "membership.dat");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            long index = 0, group = 0;
            if (fields >> index >> group) byGroup[group].insert(static_cast<std::int32_t>(index));
        }
        Partition out;
        for (auto& [g, members] : byGroup) out.insert(members);
        return out;
    }
    // The groups listed after "Results summary" in a part of the report.
    static Partition Listed(const std::string& part) {
        Partition out;
        std::set<std::int32_t> current;
        bool any = false;
        // The part must contain "Results summary": with no match the position is npos and substr
        // throws.
        std::istringstream in(part.substr(part.find("Results summary")));
        std::string line;
        while (std::getline(in, line)) {
            // A heading closes the group before it. The any flag keeps an empty group from being
            // stored at the first heading, and the last group, which no heading follows, is added
            // after the loop.
            if (line.rfind("Group ", 0) == 0) {
                if (any) out.insert(current);
                current.clear();
                any = true;
            } else if (line.rfind("Sample # ", 0) == 0) {
                // "Sample # " is 9 characters long. stoi skips the padding and stops at the colon,
                // so "Sample #    2:" gives 2.
                current.insert(std::stoi(line.substr(9)));
            }
        }
        if (any) out.insert(current);
        return out;
    }
    fs::path engine_;
    int count_ = 0;
};

}  // namespace

TEST_F(ReportWindowTest, EachDataSetReportsItsOwnPartAndTheEnginesGroups) {
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    const RunReportInputs inputs = w->ReportInputs();
    RecordingReportSink sink;
    // With all three options off the two data set parts remain, and the return value of 2 agrees
    // with them.
    EXPECT_EQ(WriteRunReport(sink, inputs, {false, false, false}), 2);
    const std::string text = sink.Text();
    const std::size_t first = text.find("Dataset 1  - Powder XRD\r\n");
    const std::size_t second = text.find("Dataset 2  - Other\r\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_LT(first, second);
    // The combination's folder has no tree: no third part.
    EXPECT_EQ(text.find("Dataset 3"), std::string::npos);
    // The text is cut at the second heading so that a line found in one half cannot have come from
    // the other set.
    const std::string one = text.substr(first, second - first);
    const std::string two = text.substr(second);
    const std::string count = "Number of samples analysed: " + std::to_string(count_) + "\r\n";
    EXPECT_NE(one.find("Run summary of PXRD\r\n" + count), std::string::npos) << one;
    EXPECT_NE(two.find("Run summary of Other\r\n" + count), std::string::npos) << two;
    // Only the powder set has known phases.
    EXPECT_NE(one.find("2 known phases were provided for comparison.\r\nThese consisted of:\r\n"), std::string::npos);
    EXPECT_EQ(two.find("known phases"), std::string::npos);
    // Both sets were given the same cluster results, so both halves must list the same partition.
    EXPECT_EQ(Listed(one), Membership()) << one;
    EXPECT_EQ(Listed(two), Membership()) << two;
    EXPECT_NE(sink.Golden().find("{Times 12 b}Dataset 1  - Powder XRD\r\n"), std::string::npos);
    // The writer leaves the window's folder alone.
    EXPECT_EQ(w->fileloc_trov, (Root() / "run" / "PXRD").string() + "/");
}

TEST_F(ReportWindowTest, CancelInTheOptionsChangesNothing) {
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    w->ReportPane->setPlainText("kept");
    // The answer has to be set up before the command is triggered: the dialog is modal, and
    // trigger() does not return until it has been closed.
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTreportOpts", [](QDialog& d) {
        auto& options = static_cast<frmZTreportOpts&>(d);
        EXPECT_TRUE(options.opt1_0->isChecked());
        EXPECT_TRUE(options.chk1->isChecked());
        EXPECT_TRUE(options.chk2->isChecked());
        if (const char* shot = std::getenv("TROV_REPORT_OPTIONS_SHOT")) d.grab().save(shot);
        d.reject();
    });
    const std::size_t before = prompter_->messages().size();
    w->Menu("mnuGenerateReport")->trigger();
    // Shows that the dialog really appeared and was answered. Without this the unchanged page
    // would also pass if the command had done nothing.
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(w->ReportPane->toPlainText(), "kept");
    EXPECT_EQ(prompter_->messages().size(), before);
    // A wait cursor set for the report and not taken off again on Cancel would still be found
    // here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportWindowTest, GenerateReportWritesIntoThePageAndKeepsTheViewsPage) {
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    w->SelectViewTab(10);
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTreportOpts", [](QDialog& d) {
        auto& options = static_cast<frmZTreportOpts&>(d);
        // Differs from the dialog's defaults, where opt1_0 and chk1 are checked.
        options.opt1_1->setChecked(true);
        options.chk1->setChecked(false);
        d.accept();
        // Setting this after accept() is in time, because accept() just ends the dialog's loop and
        // the window goes on once this function has returned. The value must be false, or the
        // window takes the dialog as cancelled.
        options.doneCancel = false;
    });
    w->Menu("mnuGenerateReport")->trigger();
    const QString report = w->ReportPane->toPlainText();
    EXPECT_TRUE(report.contains("ZenTROV Autorun Report"));
    EXPECT_TRUE(report.contains("Dataset 2  - Other"));
    EXPECT_TRUE(report.contains("Sample preparation summary"));
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "Report generation is now complete.");
    EXPECT_GT(w->reportPage->mReportLength, 0);
    // The generated text counts as an unsaved change of the page.
    EXPECT_TRUE(w->ReportPane->document()->isModified());
    EXPECT_EQ(w->SelectedViewTab(), 10);
}

TEST_F(ReportWindowTest, WindowsOfTwoRunsViewTheirOwnLogs) {
    multiDisplay2* a = OpenRunResultsWindow(TwoSets("first"));
    multiDisplay2* b = OpenRunResultsWindow(TwoSets("second"));
    // Written after both windows are open, so the command has to read the file when it is clicked.
    fixture::WriteText(Root() / "first" / "TROVlog.txt", "log of the first run");
    fixture::WriteText(Root() / "second" / "TROVlog.txt", "log of the second run");
    // Collects the text of each open log window. The order of topLevelWidgets is not fixed, so the
    // texts are searched for and not compared by place.
    auto shown = [] {
        std::vector<std::string> out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* log = qobject_cast<frmLogFile*>(top)) out.push_back(log->txtLogFile->toPlainText().toStdString());
        return out;
    };
    a->Menu("mnuViewLogfile")->trigger();
    b->Menu("mnuViewLogfile")->trigger();
    const auto logs = shown();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "log of the first run"), logs.end());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "log of the second run"), logs.end());
    // No error log: the message, no window.
    const std::size_t windows = logs.size();
    a->Menu("mnuViewErrorLog")->trigger();
    EXPECT_EQ(shown().size(), windows);
    ASSERT_FALSE(prompter_->messages().empty());
    EXPECT_EQ(prompter_->messages().back(), "Sorry, an error occurred. Unable complete request.");
    // Closed here so that these log windows do not turn up in a later test.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<frmLogFile*>(top)) top->close();
}

// Save As... of the log pane opens in the run's output folder and writes the text it offers.
TEST_F(ReportWindowTest, TheLogPaneIsSavedAsPlainTextFromTheRunsFolder) {
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    w->AutoLogFile->setPlainText("first line\nsecond line");
    const fs::path file = Root() / "log.txt";
    prompter_->QueueFile({true, {file.string()}, false, 1});
    w->Menu("mnuSaveLogfile")->trigger();
    // The pane's \n becomes \r\n in the file, and no line end is added after the last line.
    EXPECT_EQ(ReadFile(file), "first line\r\nsecond line");
    ASSERT_FALSE(w->fileloc_trov.empty());
    EXPECT_EQ(prompter_->asked().back().file.filter, "Text Files (*.txt)|*.txt");
    EXPECT_EQ(fs::path(prompter_->asked().back().file.initialFolder), fs::path(w->fileloc_trov));
}

TEST_F(ReportWindowTest, GenerateReportLeavesTheDatedAndTheAutomaticCopy) {
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    frmOptions& options = frmOptionsInstance();
    const fs::path copies = Root() / "copies";
    fs::create_directories(copies);
    // The options form is one object for the whole program. The box is cleared again at the end so
    // that later reports make no copies.
    options.chkUseReportTemplate.SetCheck(1);
    options.lblReportTemplatePath.SetCaption(copies.string() + "/");
    options.lblReportTemplatePath.SetToolTip(copies.string() + "/");
    // Sets up a new answer for each run, since one prepared answer serves one dialog.
    auto generate = [w] {
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTreportOpts", [](QDialog& d) {
            static_cast<frmZTreportOpts&>(d).chk1->setChecked(false);
            static_cast<frmZTreportOpts&>(d).doneCancel = false;
            d.accept();
        });
        w->Menu("mnuGenerateReport")->trigger();
    };
    generate();
    int dated = 0;
    for (const auto& e : fs::directory_iterator(copies))
        if (e.path().filename().string().rfind("Report_backup_", 0) == 0) ++dated;
    EXPECT_EQ(dated, 1);
    // The automatic copy has a fixed name, while the dated copy is recognised by its prefix
    // because the rest of its name varies.
    EXPECT_NE(ReadFile(copies / "ZT_Autorun_Report.rtf").find("Autorun Report"), std::string::npos);
    // The folder gone: the report is written, the warning follows the completion message.
    fs::remove_all(copies);
    // Two new messages are expected and their order matters: the missing folder must not keep the
    // report from being completed and announced first.
    const std::size_t before = prompter_->messages().size();
    generate();
    const auto messages = prompter_->messages();
    ASSERT_EQ(messages.size(), before + 2);
    EXPECT_EQ(messages[before], "Report generation is now complete.");
    EXPECT_EQ(messages[before + 1],
              "Warning: location selected for saving backup copy of report was not accessible - backup copy not saved!");
    options.chkUseReportTemplate.SetCheck(0);
}

TEST_F(ReportWindowTest, TheMixtureSectionListsTheSetsMarkedSamplesFromItsResultRows) {
    const auto run = TwoSets("run");
    const fs::path folder = Root() / "run" / "PXRD";
    {
        // The block ends, and the archive is closed, before the window opens the same file.
        DataArchive db;
        ASSERT_EQ(db.OpenFile((folder / "samples.par").string(), true), 0);
        auto p = db.GetPattern(2);
        ASSERT_TRUE(p);
        p->item("possMixture", Variant::I2(1));
        ASSERT_EQ(db.UpdatePattern(*p, db.itemName(2)), 0);
        db.Flush();
        db.CloseArchive();
    }
    // A row holds a component, its share and its error as fractions: "1 0.6 0.05" is reported as
    // sample_1.raw with 60.00% and an error of 5.00%.
    fixture::WriteText(folder / "QuantitativeResults.dat", "2\r\n1 0.6 0.05\r\n2 0.4 0.03\r\n");
    multiDisplay2* w = OpenRunResultsWindow(run);
    RecordingReportSink sink;
    // The first option switches the mixture section on; the other tests that call the writer
    // directly leave it off.
    WriteRunReport(sink, w->ReportInputs(), {true, false, false});
    const std::string text = sink.Text();
    EXPECT_NE(text.find("List of suspected mixtures and components:\r\n\r\nsample_2.raw\r\nsample_1.raw\t60.00%, with "
                        "error 5.00%.\r\nsample_2.raw\t40.00%, with error 3.00%."),
              std::string::npos)
        << text;
    // The set without known phases has no mixture section.
    EXPECT_EQ(text.find("suspected mixtures"), text.rfind("suspected mixtures"));
}

TEST_F(ReportWindowTest, TheReportKeepsItsRunsSampleInformationWhenALaterRunReplacesIt) {
    // Stores one field and one value in the program-wide tables. The table has count_ + 1 rows
    // because rows go by record number and row 0 is unused.
    auto setInfo = [this](SampleInfoField field, const std::string& first) {
        SampleInfoFieldCount() = 0;
        SampleInfoFields()[0] = std::move(field);
        SampleInfoTable().Reset(count_ + 1, 1);
        SampleInfoTable().at(1, 0) = first;
    };
    setInfo({"Solvent", "", false, 2, 1000, "A;B;", false}, "A");
    multiDisplay2* w = OpenRunResultsWindow(TwoSets("run"));
    // A later run reads its own sample description over the program-wide values.
    setInfo({"Temperature", "K", true, 300, 100, "", true}, "250");
    // Taken after the tables were replaced, so "Solvent" can come just from what the window kept
    // when it was opened.
    const RunReportInputs inputs = w->ReportInputs();
    // Clearing the tables before the checks shows that the inputs hold copies and not references,
    // and leaves no sample fields behind for later tests.
    SampleInfoFieldCount() = -1;
    SampleInfoFields()[0] = {};
    SampleInfoTable().Reset(0, 0);
    ASSERT_EQ(inputs.fields.size(), 1u);
    EXPECT_EQ(inputs.fields[0].name, "Solvent");
    EXPECT_EQ(inputs.fields[0].values, "A;B;");
    ASSERT_FALSE(inputs.sets.empty());
    ASSERT_FALSE(inputs.sets[0].sampleValues.empty());
    // Here the samples count from 0, so entry 0 is record 1, which had the value "A".
    EXPECT_EQ(inputs.sets[0].sampleValues[0], std::vector<std::string>{"A"});
}
