// The automatic-run window's report with graphics through the real views under Xvfb: the views
// close first, each picture is drawn in the hidden graphics frame, none is left open, and the
// user's clipboard keeps its text.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QRadioButton>
#include <QTextEdit>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/results/auto_display.h"
#include "app/results/frm_zt_report_opts.h"
#include "app/results/report_pane.h"
#include "app/results/tests/auto_gl/kept_run_fixture.h"
#include "platform/qt/rtf/rtf.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Counts the pictures in a saved RTF file by searching its raw bytes for the control word that
// opens each one. It is a plain substring match, not a parse, and a file that cannot be opened
// counts as 0.
int Pictures(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int n = 0;
    // Resuming at `at + 1` steps past the match just counted; searching from `at` again would find
    // it forever.
    for (std::size_t at = text.find("\\pict"); at != std::string::npos; at = text.find("\\pict", at + 1)) ++n;
    return n;
}

class AutoDisplayReportGlTest : public KeptAutoRunTest {
protected:
    AutoDisplayReportGlTest() : KeptAutoRunTest("AutoDisplay") {}
};

}  // namespace

TEST_F(AutoDisplayReportGlTest, TheReportDrawsItsPicturesAndLeavesNoViewNorTheClipboardChanged) {
    AutoDisplay& w = OpenWith(&ShowAutoDisplayRun, true);
    w.SelectViewTab(1);
    Settle();
    // Set once, before both passes, so the second check also covers what the first report did to
    // the clipboard.
    QApplication::clipboard()->setText("the user's text");
    // Whether the detailed option is chosen, and the number of pictures its saved report must
    // hold.
    const std::pair<bool, int> kinds[] = {{true, 5}, {false, 2}};
    for (const auto& [detailed, pictures] : kinds) {
        // Empties the pane so the summary's count of 2 cannot include the detailed report's 5.
        w.ReportPane->clear();
        qt::testing::ModalAnswers answers;
        // Registered before the menu action is triggered, since the dialog is answered while that
        // call runs. The init-capture copies `detailed` because C++17 does not let a lambda
        // capture a structured binding by name.
        answers.Then("frmZTreportOpts", [detailed = detailed](QDialog& d) {
            auto& options = static_cast<frmZTreportOpts&>(d);
            (detailed ? options.opt1_1 : options.opt1_0)->setChecked(true);
            options.chk1->setChecked(true);
            // accept() is called directly, without clicking a button of the form, so the flag is
            // set here.
            options.doneCancel = false;
            d.accept();
        });
        w.Menu("mnuGenerateReport")->trigger();
        const fs::path saved = Root() / (detailed ? "detailed.rtf" : "summary.rtf");
        ASSERT_TRUE(rtf::SaveRichTextFile(QString::fromStdString(saved.string()), *w.ReportPane->document()));
        EXPECT_EQ(Pictures(saved), pictures) << detailed;
        // findChildren searches recursively, so a widget nested deeper in the frame would fail
        // this too.
        EXPECT_EQ(w.frmGraphics->findChildren<QWidget*>().size(), 0) << detailed;
        EXPECT_FALSE(w.frmGraphics->isVisible());
        EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");
    }
    // A picture of the report tab, kept when TROV_RESULTS_SHOTS names a folder.
    if (const char* folder = std::getenv("TROV_RESULTS_SHOTS")) {
        if (auto* sub = w.parentWidget()) sub->showMaximized();
        w.SelectViewTab(9);
        // Scrolls to the end of the summary, the last report generated, before the window is
        // grabbed.
        w.ReportPane->moveCursor(QTextCursor::End);
        Settle();
        w.grab().save(QString::fromStdString((fs::path(folder) / "auto_report.png").string()));
    }
}
