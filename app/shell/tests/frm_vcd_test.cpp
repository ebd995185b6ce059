// The VCD dialog by its controls, with scripted file and folder answers.
#include <QCheckBox>
#include <cstdlib>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/user_paths.h"
#include "app/results/frm_vcd.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Each test builds the dialog on the stack and drives it through its child widgets, so the
// controls' object names are part of what is tested. Answers must be queued in prompter_ before
// the click that asks for them.
class FrmVcdTest : public ShellTest {
protected:
    // Finds a child by both type and object name. A miss is recorded with the name but doesn't
    // stop the test, and callers use the pointer at once, so name and T must match the form.
    template <class T> T* Control(frmVCD& d, const char* name) {
        T* c = d.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static FileDialogResult Chosen(const std::string& file) {
        FileDialogResult r;
        r.accepted = true;
        r.files = {file};
        return r;
    }
};

TEST_F(FrmVcdTest, EachOpeningShowsTheDefaultsAndTheStoredLocations) {
    // Stored before the dialog is built, because the labels are checked straight after
    // construction.
    Prefs().VCDexpLoc = "/data/exp.prn";
    Prefs().VCDcalcLoc = "/data/calc.prn";
    Prefs().VCDOutputLoc = "/data/out/";
    for (int opening = 0; opening < 2; ++opening) {
        frmVCD d;
        EXPECT_EQ(d.windowTitle(), "VCD Analysis");
        EXPECT_EQ(Control<QLineEdit>(d, "txtExpIntensityColumn")->text(), "2");
        EXPECT_EQ(Control<QLineEdit>(d, "txtCalcVCDColumn")->text(), "5");
        EXPECT_EQ(Control<QLineEdit>(d, "txtNumConfomers")->text(), "6");
        EXPECT_TRUE(Control<QCheckBox>(d, "chkScale")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(d, "chkMirror")->isChecked());
        EXPECT_EQ(Control<QLabel>(d, "lblVCDexpLocation")->text(), "/data/exp.prn");
        EXPECT_EQ(Control<QLabel>(d, "lblVCDcalcLocation")->text(), "/data/calc.prn");
        EXPECT_EQ(Control<QLabel>(d, "lblOutput")->text(), "/data/out/");
        // The result already reads as cancelled before any button is pressed; OK has to clear it.
        EXPECT_TRUE(d.doneCancel);
        // The picture is taken in the first opening only, before the switches and numbers are
        // changed.
        if (const char* shot = std::getenv("TROV_VCD_SHOT"); shot && opening == 0) {
            d.show();
            d.grab().save(shot);
        }
        // Changed in one opening, the switches and numbers are back in the next.
        Control<QCheckBox>(d, "chkMirror")->setChecked(true);
        Control<QLineEdit>(d, "txtNumConfomers")->setText("3");
    }
}

TEST_F(FrmVcdTest, FileButtonsTakeOnlyPrnEndings) {
    Prefs().VCDexpLoc = "/before.prn";
    Prefs().VCDcalcLoc = "/before2.prn";
    frmVCD d;
    struct Case {
        const char* button;
        const char* label;
        std::optional<std::string> answer;
        const char* want;
    };
    // The rows share one dialog and run in order, so each expected label depends on the rows
    // before it: "/d/x.PRN" replaces "/before.prn", and the last row's cancel keeps "/d/c.prn"
    // from the row above. All-lower and all-upper endings are taken, while the mixed "/d/x.Prn" is
    // refused.
    const Case cases[] = {
        {"cmdGet_ExpVCD_File", "lblVCDexpLocation", "/d/x.Prn", "/before.prn"},
        {"cmdGet_ExpVCD_File", "lblVCDexpLocation", "/d/x.txt", "/before.prn"},
        {"cmdGet_ExpVCD_File", "lblVCDexpLocation", std::nullopt, "/before.prn"},
        {"cmdGet_ExpVCD_File", "lblVCDexpLocation", "/d/x.PRN", "/d/x.PRN"},
        {"cmdGet_calcVCD_File", "lblVCDcalcLocation", "/d/c.prn", "/d/c.prn"},
        {"cmdGet_calcVCD_File", "lblVCDcalcLocation", std::nullopt, "/d/c.prn"},
    };
    for (const Case& c : cases) {
        // A default-made result stands for a cancelled dialog.
        prompter_->QueueFile(c.answer ? Chosen(*c.answer) : FileDialogResult{});
        Control<QPushButton>(d, c.button)->click();
        EXPECT_EQ(Control<QLabel>(d, c.label)->text().toStdString(), c.want) << c.button << " " << c.answer.value_or("-");
    }
    // Fatal on purpose: back() on an empty list would be undefined.
    ASSERT_FALSE(prompter_->asked().empty());
    // The last row clicks the calculated-file button, so this wording is pinned for that request.
    EXPECT_EQ(prompter_->asked().back().file.filter, "Experimental VCD Files (*.prn)|*.prn|");
    EXPECT_TRUE(prompter_->asked().back().file.fileMustExist);
    EXPECT_EQ(prompter_->unanswered(), 0);
}

TEST_F(FrmVcdTest, OutputFolderOpensWhereItCanAndEndsInASeparator) {
    const fs::path out = Root() / "out";
    fs::create_directories(out);
    // Stored without a final separator, and expected back unchanged after the cancel: only a newly
    // chosen folder gets one added.
    Prefs().VCDOutputLoc = out.string();
    frmVCD d;
    QLabel* label = Control<QLabel>(d, "lblOutput");
    // Cancelled: nothing changes; the request opened at the stored folder.
    prompter_->QueueFolder(std::nullopt);
    Control<QPushButton>(d, "cmdOutput")->click();
    EXPECT_EQ(label->text().toStdString(), out.string());
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, out.string());
    // A folder without a final "/" gets one; one with it keeps it.
    prompter_->QueueFolder("/tmp/vcd");
    Control<QPushButton>(d, "cmdOutput")->click();
    EXPECT_EQ(label->text(), "/tmp/vcd/");
    prompter_->QueueFolder("/tmp/vcd2/");
    Control<QPushButton>(d, "cmdOutput")->click();
    EXPECT_EQ(label->text(), "/tmp/vcd2/");
    // A stored folder that is gone opens at the home folder.
    label->setText(QString::fromStdString((Root() / "gone" / "").string()));
    prompter_->QueueFolder(std::nullopt);
    Control<QPushButton>(d, "cmdOutput")->click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, HomeFolder().string());
    // Falling back to the home folder affects only where the request opens; cancelling leaves the
    // missing folder in the label.
    EXPECT_EQ(label->text().toStdString(), (Root() / "gone" / "").string());
}

TEST_F(FrmVcdTest, OkAndCancelSetDoneCancel) {
    frmVCD ok;
    ok.show();
    Control<QPushButton>(ok, "cmdOK")->click();
    EXPECT_FALSE(ok.doneCancel);
    // OK hides the dialog, and doneCancel can still be read afterwards.
    EXPECT_FALSE(ok.isVisible());
    frmVCD cancel;
    cancel.show();
    // Cleared by hand because it starts out true; otherwise the check below would pass even if
    // Cancel did nothing.
    cancel.doneCancel = false;
    Control<QPushButton>(cancel, "cmdCancel")->click();
    EXPECT_TRUE(cancel.doneCancel);
}

}  // namespace
