// The numeric data set's question in its window, answered by the controls' names.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/runs/numeric_dataset.h"
#include "app/runs/qt/setup_dialog_windows.h"
#include "app/runs/tests/runs_test_support.h"
#include "app/shell/program_values.h"

namespace trov::app::test {
namespace {

// Fixture for setupNumericDataset with one data set of type "Numeric" at index 0. The call blocks
// while its window is up, so a test queues its answers with OnModal first, makes the call, and
// then reads run_, Prefs() and the output folder for what the answers did.
class NumericDatasetWindowTest : public RunsTest {
protected:
    // The base set-up comes first because Folder needs the test's own directories. The modal
    // shower in force before is kept in previous_, so that TearDown can put it back and later
    // tests are not affected.
    void SetUp() override {
        RunsTest::SetUp();
        previous_ = SetModalShower({});
        InstallRunSetupWindows();
        input_ = Folder("in");
        output_ = Folder("out");
        LogInto(output_);
        run_.numDataSets = 1;
        run_.outputFolder = output_.string() + "/";
        run_.dataSetUsed[0] = 1;
        run_.dataTypeName[0] = "Numeric";
        // A numeric set's table goes straight into the matrix, as in a numeric-data run.
        Program().NumericDataMode = true;
    }
    void TearDown() override {
        SetModalShower(previous_);
        ResetProgramValues();
        RunsTest::TearDown();
    }
    // The zero timer fires once an event loop runs, which is inside the modal window's own loop,
    // so this must be called before the code that opens the window. Without a modal window the
    // assertion leaves the lambda alone: the step is skipped and the test goes on as failed.
    static void OnModal(std::function<void(QWidget*)> step) {
        QTimer::singleShot(0, [step] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            step(window);
        });
    }
    // QLineEdit::setText emits textChanged but not textEdited, so the signal is emitted by hand to
    // reach handlers that listen for a user's typing.
    static void Type(QWidget* w, const char* name, const QString& text) {
        auto* edit = w->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    ModalShower previous_;
    fs::path input_, output_;
};

// The weights line is no sample: nine entries are nine samples with weights as without.
TEST_F(NumericDatasetWindowTest, RawDataWithWeightsAndNamesGiveNineEntries) {
    std::string table = "2\r\nname\tv1\r\n";  // one weight, for the one column
    // Gives the rows "e1 1" to "e9 9". With the weights line and the heading line the file has
    // eleven lines, of which nine must count as samples.
    for (int k = 1; k <= 9; ++k) table += "e" + std::to_string(k) + "\t" + std::to_string(k) + "\r\n";
    WriteFile(input_ / "table.dat", table);
    run_.dataLocation[0] = (input_ / "table.dat").string();
    OnModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Select Numeric options for dataset 1");
        EXPECT_EQ(w->findChild<QLineEdit*>("txtLambda")->text(), "2");
        w->findChild<QCheckBox*>("chkHaveWeights")->click();
        Type(w, "txtLambda", "3");
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    setupNumericDataset(run_, 0, false);
    EXPECT_EQ(run_.sourceKind[0], "NUMERIC");
    EXPECT_EQ(run_.sampleCount[0], 9);
    EXPECT_EQ(Prefs().DBTusingWeights, 1);
    EXPECT_EQ(Prefs().DBTlambdaValue, 3.0f);
}

TEST_F(NumericDatasetWindowTest, AMatrixOfAOneSetRunGoesToTheOutputFolder) {
    WriteFile(input_ / "m.txt", " 1\t0.2\t0.1\t\r\n 0.2\t1\t0.3\t\r\n 0.1\t0.3\t1\t\r\n");
    run_.dataLocation[0] = (input_ / "m.txt").string();
    OnModal([](QWidget* w) {
        w->findChild<QAbstractButton*>("Option2")->click();
        // Option2 takes the matrix as it is, so the lambda field is out of use once it is chosen.
        EXPECT_FALSE(w->findChild<QLineEdit*>("txtLambda")->isEnabled());
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    setupNumericDataset(run_, 0, false);
    EXPECT_EQ(run_.sourceKind[0], "MATRIX");
    EXPECT_EQ(run_.sampleCount[0], 3);
    // The copy must equal the input text, including the tab before each line end.
    EXPECT_EQ(ReadFile(output_ / "correlations.txt"), ReadFile(input_ / "m.txt"));
}

// Escape is no answer: the set is not prepared and the settings keep their values.
TEST_F(NumericDatasetWindowTest, EscapePreparesNothingAndSaysTheRunIsNotToStart) {
    WriteFile(input_ / "table.dat", "name\tv1\r\ne1\t1\r\ne2\t2\r\n");
    run_.dataLocation[0] = (input_ / "table.dat").string();
    // Starts from 0 so that the tick made in the window would show as 1 if Escape let it through
    // to the settings.
    Prefs().DBTusingWeights = 0;
    OnModal([](QWidget* w) {
        w->findChild<QCheckBox*>("chkHaveWeights")->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_FALSE(setupNumericDataset(run_, 0, false));
    EXPECT_EQ(run_.sourceKind[0], "");
    EXPECT_EQ(Prefs().DBTusingWeights, 0);
    EXPECT_FALSE(fs::exists(output_ / "generate_matrix.dat"));
}

TEST_F(NumericDatasetWindowTest, AControlFileRunShowsNoWindow) {
    WriteFile(input_ / "m.txt", " 1\t\r\n");
    run_.dataLocation[0] = (input_ / "m.txt").string();
    bool shown = false;
    // Should a window appear after all, it is rejected here, so that the test fails on the flag
    // instead of hanging in the modal loop.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = true;
            static_cast<QDialog*>(w)->reject();
        }
    });
    setupNumericDataset(run_, 0, true);
    // With no modal loop the timer may still be waiting. It has to fire now, while the local flag
    // it refers to exists.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(run_.sourceKind[0], "MATRIX");
}

}  // namespace
}  // namespace trov::app::test
