// Numeric and matrix data sets: the preparation of a plain numeric table, the set-up's answers
// through the numeric options dialog, the counts, the limit, the runs from a control file.

#include "app/runs/numeric_dataset.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/core/edition.h"
#include "app/options/modal_form.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/numeric_options.h"
#include "app/shell/program_values.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

// An 11-line table: a weights line (a weight for each of its two columns), a names line and nine
// entries.
std::string Table() {
    std::string text = "1\t2\r\nname\tv1\tv2\r\n";
    for (int k = 1; k <= 9; ++k) text += "e" + std::to_string(k) + "\t" + std::to_string(k) + "\t0.5\r\n";
    return text;
}

class NumericDataset : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        input_ = Folder("in");
        output_ = Folder("out");
        LogInto(output_);
        run_.numDataSets = 1;
        run_.outputFolder = output_.string() + "/";
        run_.dataSetUsed[0] = 1;
        run_.dataTypeName[0] = "Numeric";
        oldShower_ = SetModalShower([this](ModalForm& form) {
            ++shown_;
            if (answer_) answer_(dynamic_cast<frmNumericOptions&>(form));
            form.Hide();
        });
    }
    void TearDown() override {
        SetModalShower(oldShower_);
        ResetProgramValues();
        RunsTest::TearDown();
    }

    fs::path input_, output_;
    int shown_ = 0;
    std::function<void(frmNumericOptions&)> answer_;
    ModalShower oldShower_;
};

TEST_F(NumericDataset, PreparationWritesTheMatrixAnEmptyCorrelationFileAndACopy) {
    // A numeric-data run: the table goes straight into the matrix.
    Program().NumericDataMode = true;
    WriteFile(input_ / "table.dat", Table());
    Prefs().DBTusingWeights = 1;
    EXPECT_EQ(PrepareFragmentRun((input_ / "table.dat").string(), output_.string(), true), 11);
    const std::string table = Table();
    const std::size_t names = table.find("name");
    // The names row reaches the fragment cluster program with "Refcode" over the labels, the word
    // it leaves out of the columns' names.
    EXPECT_EQ(ReadFile(output_ / "generate_matrix.dat"), "1\r\n2\r\n1\r\n" + table.substr(0, names) +
                                                             "Parameter Values for Query: 1\r\nRefcode" +
                                                             table.substr(names + 4));
    EXPECT_TRUE(fs::exists(output_ / "correlations.txt"));
    EXPECT_EQ(fs::file_size(output_ / "correlations.txt"), 0u);
    EXPECT_EQ(ReadFile(output_ / "processed.dat"), Table());
    EXPECT_EQ(PrepareFragmentRun((input_ / "table.dat").string(), output_.string(), false), 0);

    WriteFile(input_ / "short.dat", "only one line\r\n");
    EXPECT_EQ(PrepareFragmentRun((input_ / "short.dat").string(), output_.string(), true), 1);
    EXPECT_EQ(PrepareFragmentRun((input_ / "missing.dat").string(), output_.string(), true), 1);
}

// Above the limit the refusal counts the table's rows and names the limit in rows; the caller
// shows it, so the preparation shows nothing of its own.
TEST_F(NumericDataset, AboveTheLimitTheMessageCountsTheEntries) {
    // A numeric-data run: the table goes straight into the matrix.
    Program().NumericDataMode = true;
    WriteFile(input_ / "table.dat", Table());
    Prefs().DBTusingWeights = 1;
    SetEditionPatternLimit(11);
    EXPECT_EQ(PrepareFragmentRun((input_ / "table.dat").string(), output_.string(), true), 11);
    EXPECT_TRUE(prompter_->messages().empty());
    SetEditionPatternLimit(10);
    EXPECT_EQ(PrepareFragmentRun((input_ / "table.dat").string(), output_.string(), true), 1);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(PreparationRefusal().substr(0, PreparationRefusal().find("\r\n")),
              "Sorry, " + (input_ / "table.dat").string() +
                  " cannot be clustered: it holds 9 rows (line 2 names the columns), but dTROV can only handle 8 rows "
                  "in a table with a names row (9 in a table without one).");
}

// The weights line is no row of the count the preparation gives, so nine entries are nine
// samples with weights as without.
TEST_F(NumericDataset, RawDataWithWeightsAndNamesCountNineEntries) {
    WriteFile(input_ / "table.dat", Table());
    run_.dataLocation[0] = (input_ / "table.dat").string();
    answer_ = [](frmNumericOptions& d) {
        EXPECT_EQ(d.Caption(), "Select Numeric options for dataset 1");
        EXPECT_EQ(d.txtLambda.Text(), "2");
        EXPECT_EQ(d.chkHaveLabels.Check(), 1);
        EXPECT_EQ(d.chkHaveWeights.Check(), 0);
        d.chkHaveWeights.SetCheck(1);
        d.txtLambda.SetText("1.5");
    };
    setupNumericDataset(run_, 0, false);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(run_.sourceKind[0], "NUMERIC");
    EXPECT_EQ(run_.sampleCount[0], 9);
    EXPECT_EQ(Prefs().DBTusingWeights, 1);
    EXPECT_EQ(Prefs().DBTlambdaValue, 1.5f);
    EXPECT_EQ(ReadFile(output_ / "generate_matrix.dat").substr(0, 11), "1\r\n1.5\r\n1\r\n");
}

TEST_F(NumericDataset, AMatrixIsCopiedToTheSetsFolderAndALambdaThatIsNoNumberIsKept) {
    run_.numDataSets = 2;
    run_.combinationFolder[1] = Folder("out/Num2").string() + "/";
    WriteFile(input_ / "matrix.txt", " 1\t0.5\t\r\n 0.5\t1\t\r\n");
    run_.dataLocation[1] = (input_ / "matrix.txt").string();
    answer_ = [](frmNumericOptions& d) {
        d.Option2.Click();
        d.txtLambda.SetText("x");
    };
    setupNumericDataset(run_, 1, false);
    EXPECT_EQ(run_.sourceKind[1], "MATRIX");
    EXPECT_EQ(run_.sampleCount[1], 2);
    EXPECT_EQ(ReadFile(output_ / "Num2/correlations.txt"), " 1\t0.5\t\r\n 0.5\t1\t\r\n");
    EXPECT_EQ(Prefs().DBTlambdaValue, 2.0f);
}

TEST_F(NumericDataset, ATableOverTheLimitDropsTheSet) {
    WriteFile(input_ / "table.dat", Table());
    run_.dataLocation[0] = (input_ / "table.dat").string();
    // Without the weights line ticked the first line is the names row: ten entries.
    SetEditionPatternLimit(9);
    setupNumericDataset(run_, 0, false);
    EXPECT_EQ(run_.dataSetUsed[0], 0);
    EXPECT_EQ(prompter_->messages().size(), 1u);
    const std::string line = "Problems occurred when try to prepare the numeric data for set 1 (Numeric).";
    EXPECT_NE(ReadFile(output_ / "TROVlog.txt").find(line), std::string::npos);
    EXPECT_NE(ReadFile(output_ / "errorlog.txt").find(line), std::string::npos);
}

TEST_F(NumericDataset, AControlFileRunAsksNothingAndTakesTheKindFromTheExtension) {
    // As in every run of several data sets, the program is not in its numeric-data mode.
    ASSERT_FALSE(Program().NumericDataMode);
    WriteFile(input_ / "table.dat", Table());
    WriteFile(input_ / "matrix.txt", " 1\t\r\n");
    Prefs().DBTusingWeights = 1;
    run_.dataLocation[0] = (input_ / "table.dat").string();
    setupNumericDataset(run_, 0, true);
    EXPECT_EQ(run_.sourceKind[0], "NUMERIC");
    EXPECT_EQ(run_.sampleCount[0], 9);
    // Prepared as a table, not as a fragment search.
    EXPECT_EQ(run_.dataSetUsed[0], 1);
    EXPECT_EQ(ReadFile(output_ / "processed.dat"), Table());
    EXPECT_FALSE(fs::exists(output_ / "search_selected.fgd"));
    EXPECT_EQ(ReadFile(output_ / "errorlog.txt"), "");
    run_.dataLocation[0] = (input_ / "matrix.txt").string();
    setupNumericDataset(run_, 0, true);
    EXPECT_EQ(run_.sourceKind[0], "MATRIX");
    EXPECT_EQ(run_.sampleCount[0], 1);
    EXPECT_EQ(shown_, 0);
}

// A correlation matrix that an editor saved with a UTF-8 byte-order mark is counted and copied
// as the same matrix without it, whether its lines begin with a blank (as a run writes them) or
// with the first value; the user's file keeps its mark.
TEST_F(NumericDataset, AMatrixWithAByteOrderMarkIsCountedAndCopiedWithoutIt) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string plain : {" 1.000  0.912  0.104 \r\n 0.912  1.000  0.131 \r\n 0.104  0.131  1.000 \r\n\r\n",
                                     "1.000\t0.912\t0.104\n0.912\t1.000\t0.131\n0.104\t0.131\t1.000\n"}) {
        SCOPED_TRACE(plain);
        WriteFile(input_ / "matrix.txt", bom + plain);
        run_.dataSetUsed[0] = 1;
        run_.dataLocation[0] = (input_ / "matrix.txt").string();
        EXPECT_EQ(NonSquareMatrixReason(run_.dataLocation[0]), "");
        setupNumericDataset(run_, 0, true);
        EXPECT_EQ(run_.sourceKind[0], "MATRIX");
        EXPECT_EQ(run_.dataSetUsed[0], 1);
        EXPECT_EQ(run_.sampleCount[0], 3);
        EXPECT_EQ(ReadFile(output_ / "correlations.txt"), plain);
        EXPECT_EQ(ReadFile(input_ / "matrix.txt"), bom + plain);
        EXPECT_TRUE(prompter_->messages().empty());
    }
    // The mark alone leaves an empty copy; a matrix that is the target already stays as it is.
    WriteFile(input_ / "mark.txt", bom);
    EXPECT_TRUE(CopyAsClusterProgramsRead((input_ / "mark.txt").string(), output_ / "copy.txt"));
    EXPECT_EQ(ReadFile(output_ / "copy.txt"), "");
    EXPECT_TRUE(CopyAsClusterProgramsRead((input_ / "mark.txt").string(), input_ / "mark.txt"));
    EXPECT_EQ(ReadFile(input_ / "mark.txt"), bom);
    EXPECT_FALSE(CopyAsClusterProgramsRead((input_ / "missing.txt").string(), output_ / "copy.txt"));
}

// A matrix of more rows than the run's cluster program takes drops the set, named in a message
// and both logs before anything is copied: the pattern cluster program's 2000, or the edition's
// limit where that is lower.
TEST_F(NumericDataset, AMatrixOverTheLimitDropsTheSet) {
    auto square = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) text += i == j ? "1 " : "0 ";
            text += "\r\n";
        }
        return text;
    };
    struct Case {
        int rows, edition;
        ControlForm reader;
        std::string said;  // empty: taken
    };
    const std::vector<Case> cases{
        {2000, 4000, ControlForm::Pattern, ""},
        {2001, 4000, ControlForm::Pattern, "it has 2001 rows, but the pattern cluster program, which clusters this "
                                           "run, can only handle 2000 rows."},
        {2001, 4000, ControlForm::Fragment, ""},
        {4, 3, ControlForm::Pattern, "it has 4 rows, but dTROV can only handle 3 rows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        SetEditionPatternLimit(static_cast<std::int16_t>(c.edition));
        WriteFile(input_ / "matrix.txt", square(c.rows));
        fs::remove(output_ / "correlations.txt");
        const std::size_t told = prompter_->messages().size();
        run_.dataSetUsed[0] = 1;
        run_.dataLocation[0] = (input_ / "matrix.txt").string();
        setupNumericDataset(run_, 0, true, c.reader);
        EXPECT_EQ(run_.dataSetUsed[0], c.said.empty() ? 1 : 0);
        EXPECT_EQ(fs::exists(output_ / "correlations.txt"), c.said.empty());
        if (c.said.empty()) {
            EXPECT_EQ(prompter_->messages().size(), told);
            EXPECT_EQ(run_.sampleCount[0], c.rows);
            continue;
        }
        const std::string refusal = "Sorry, the correlation matrix matrix.txt cannot be clustered: " + c.said +
                                    "\r\nA correlation matrix has one row and one column for each object: leave "
                                    "objects out (their rows and columns), and start the run again.";
        ASSERT_EQ(prompter_->messages().size(), told + 1);
        EXPECT_EQ(prompter_->messages().back(), refusal);
        EXPECT_NE(ReadFile(output_ / "errorlog.txt").find(refusal), std::string::npos);
    }
}

// A run clustered by the pattern cluster program gets the set's matrix as that program reads
// it: the header values, the weights row and the nine entries.
// Either cluster program reads one weight for each of the two columns: three weights would lose
// the last without a word, so the set is refused; with two it is prepared.
TEST_F(NumericDataset, ThePatternClusterProgramGetsThePlainMatrix) {
    WriteFile(input_ / "table.dat", "1\t1\t2\r\n" + Table().substr(Table().find("name")));
    Prefs().DBTusingWeights = 1;
    run_.dataLocation[0] = (input_ / "table.dat").string();
    for (const ControlForm form : {ControlForm::Pattern, ControlForm::Fragment}) {
        run_.dataSetUsed[0] = 1;
        setupNumericDataset(run_, 0, true, form);
        EXPECT_EQ(run_.dataSetUsed[0], 0);
        EXPECT_FALSE(fs::exists(output_ / "generate_matrix.dat"));
    }
    EXPECT_NE(ReadFile(output_ / "errorlog.txt")
                  .find("line 1, the weights line, holds 3 weights where line 3 holds 2 values."),
              std::string::npos)
        << ReadFile(output_ / "errorlog.txt");
    const std::string table = Table();
    WriteFile(input_ / "table.dat", table);
    run_.dataSetUsed[0] = 1;
    setupNumericDataset(run_, 0, true, ControlForm::Pattern);
    EXPECT_EQ(run_.sampleCount[0], 9);
    EXPECT_EQ(ReadFile(output_ / "generate_matrix.dat"), "1\r\n2\r\n1\r\n1\t2\r\n" + table.substr(table.find("e1")));
}

// A damaged table with weights: an empty line before the weights line, then four rows. The
// weights are the weights line's, and the set counts its four samples, as a set of four pattern
// files beside it does (one short, a run of several sets stopped as inconsistent).
TEST_F(NumericDataset, AWeightsLineAfterAnEmptyLineCountsEveryRow) {
    const fs::path damaged = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "numeric-weights-line-count.dat";
    if (!fs::exists(damaged)) GTEST_SKIP() << "no damaged files folder";
    Prefs().DBTusingWeights = 1;
    Prefs().DBThaveVariableNames = 0;
    Prefs().DBThaveLabels = 0;
    run_.dataLocation[0] = damaged.string();
    setupNumericDataset(run_, 0, true);
    EXPECT_EQ(run_.dataSetUsed[0], 1);
    EXPECT_EQ(run_.sampleCount[0], 4);
    const std::string matrix = ReadFile(output_ / "generate_matrix.dat");
    EXPECT_EQ(matrix.substr(0, matrix.find("Refcode")), "1\r\n2\r\n1\r\n1\t1\t1\r\nParameter Values for Query: 1\r\n");
    EXPECT_NE(matrix.find("\r\n4\t0.2\t0.9\t0.1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace trov::app::test
