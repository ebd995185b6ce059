#include "cluster/engine/datacheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cluster/engine/prepared_eigen.h"
#include "cluster/engine/tests/engine_test_support.h"

namespace trovclus {
namespace {

class DataCheck : public testing::EngineFolder {
protected:
    // Opens the logs and "correlations.txt" as a pass does; returns N.
    int Open(const std::string& matrix) {
        WriteFile("correlations.txt", matrix);
        engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
        engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
        engine->Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
        int n = 0;
        GET_LEN(*engine, n, kCorrelationUnit);
        return n;
    }
    int Input(int n) {
        int status = -1;
        INPUT_CC_MX(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, n, "ZenTROV2", status);
        return status;
    }
    // A new engine for the next case in the same folder.
    void Fresh() {
        engine = std::make_unique<EngineState>();
        engine->StartWaitSeconds = 0.0;
        sink->calls.clear();
        std::filesystem::remove("TROVlog.txt");
        std::filesystem::remove("errorlog.txt");
    }
    int PreScan(int n) {
        int status = -1;
        PRE_SCAN(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, engine->WorkMatrix,
                 engine->SingularValues, n, status);
        return status;
    }
};

TEST_F(DataCheck, CountsLinesThatHoldValues) { EXPECT_EQ(Open("1 0.5\n\n0.5 1\n   \n"), 2); }

TEST_F(DataCheck, TooManyPatterns) {
    std::string text;
    for (int i = 0; i < 2001; ++i) text += "1\n";
    const int n = Open(text);
    ASSERT_EQ(n, 2001);
    EXPECT_EQ(Input(n), 1);
    const std::string line = " ERROR: Too many patterns (>2000) ";
    EXPECT_EQ(Lines(engine->Units.Content(kLogUnit)), (std::vector<std::string>{line, ""}));
    EXPECT_EQ(Lines(engine->Units.Content(kErrorUnit)), (std::vector<std::string>{line, ""}));
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|Too many patterns"}));
    EXPECT_EQ(engine->CorrelationMatrix.rows(), 0);  // nothing sized for a refused run
}

TEST_F(DataCheck, NoPatterns) {
    EXPECT_EQ(Input(Open("")), 1);
    EXPECT_EQ(Lines(engine->Units.Content(kErrorUnit))[0], " ERROR: No patterns on input file ");
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|No patterns found"}));
}

TEST_F(DataCheck, ShortMatrixFailsWithAReason) {
    EXPECT_EQ(Input(Open("1 0.5\n0.5\n")), 1);
    EXPECT_NE(engine->Units.Content(kErrorUnit).find("could not be read"), std::string::npos);
}

TEST_F(DataCheck, OnePatternPassesTheInputAndFailsThePreScan) {
    const int n = Open("1.0\n");
    ASSERT_EQ(Input(n), 0);
    EXPECT_EQ(PreScan(n), 1);
    EXPECT_EQ(sink->Messages(), (std::vector<std::string>{"ZenTROV Error|Data problems: see TROVlog.txt file"}));
    const auto log = Lines(engine->Units.Content(kLogUnit));
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log[1], " There are potential problems with this data:");
    EXPECT_EQ(log[7], "   1.00000");
    EXPECT_EQ(log[9], " ZenTROV terminating at this point");
    EXPECT_EQ(Lines(engine->Units.Content(kErrorUnit))[1], " ERROR: There are potential problems with this data:");
}

TEST_F(DataCheck, IdenticalPatternsFailAndTheMatrixIsRestored) {
    const int n = Open("1 1\n1 1\n");
    ASSERT_EQ(Input(n), 0);
    EXPECT_EQ(PreScan(n), 1);
    EXPECT_EQ(engine->CorrelationMatrix(1, 2), 1.0f);
}

TEST_F(DataCheck, AUsableMatrixWithItsHeadingAndSixValuesALine) {
    engine->Verbose = true;
    const int n = Open(" 1.000  0.800  0.100 \n 0.800  1.000  0.200 \n 0.100  0.200  1.000 \n");
    ASSERT_EQ(Input(n), 0);
    EXPECT_EQ(PreScan(n), 0);
    EXPECT_FLOAT_EQ(engine->CorrelationMatrix(1, 2), 0.8f);
    EXPECT_FLOAT_EQ(engine->InputMatrixCopy(3, 2), 0.2f);
    const auto log = Lines(engine->Units.Content(kLogUnit));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], std::string(16, ' ') + "Classification analysis for 3 patterns");
    EXPECT_EQ(log[2], std::string(16, ' ') + std::string(38, '-'));
    RealVector w(7);
    for (int i = 1; i <= 7; ++i) w(i) = 0.5f * i;
    OUTW(*engine, w, 7);
    const auto after = Lines(engine->Units.Content(kLogUnit));
    EXPECT_EQ(after[10], "   0.50000   1.00000   1.50000   2.00000   2.50000   3.00000");
    EXPECT_EQ(after[11], "   3.50000");
}

TEST_F(DataCheck, ADistanceFileIsReadAsSimilarities) {
    const int n = Open("0 0.25 1\n0.25 0 0.5\n1 0.5 0\n");
    ASSERT_EQ(Input(n), 0);
    EXPECT_FLOAT_EQ(engine->CorrelationMatrix(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(engine->CorrelationMatrix(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(engine->InputMatrixCopy(1, 3), -1.0f);
}

// A symmetric matrix is judged on its eigen solution, which the principal components then take
// over. So is one of repeated rows, whose single-precision iterations did not converge here
// (before, it was then judged again by the general decomposition, which took minutes at 2000
// rows): the check passes with the solution filed for the components.
TEST_F(DataCheck, AMatrixOfRepeatedRowsIsJudgedOnItsEigenSolution) {
    for (const int distinct : {3, 8, 14}) {
        SCOPED_TRACE(distinct);
        Fresh();
        WriteMatrix("matrix.txt", testing::RepeatedRowSimilarities(120, distinct));
        const int n = Open(ReadFile("matrix.txt"));
        ASSERT_EQ(Input(n), 0);
        EXPECT_EQ(PreScan(n), 0);
        EXPECT_TRUE(engine->Prepared.Take(PreparedEigen::Kind::Plain, engine->InputMatrixCopy, n).solver);
        EXPECT_TRUE(sink->Messages().empty());
    }
}

// A matrix that is not symmetric goes through the general decomposition, which at this size
// takes long enough to be named on the progress bar.
TEST_F(DataCheck, AnAsymmetricMatrixIsDecomposedSayingSo) {
    const int n = 600;
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) rows[i][j] = i == j ? 1.0 : 0.001 * ((7 * i + 3 * j) % 401);
    WriteMatrix("matrix.txt", rows);
    const int m = Open(ReadFile("matrix.txt"));
    ASSERT_EQ(Input(m), 0);
    EXPECT_EQ(PreScan(m), 0);
    const auto& calls = sink->calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "status ZenTROV2 Checking (singular values)"), calls.end());
    EXPECT_FALSE(engine->Prepared.Take(PreparedEigen::Kind::Plain, engine->InputMatrixCopy, m).solver);
}

// A matrix that fails the check lists its singular values largest first, a symmetric one from
// its eigen solution, any other from the general decomposition (numpy's singular values of the
// matrices below, to the places written).
TEST_F(DataCheck, AFailedMatrixListsItsSingularValuesLargestFirst) {
    struct Case {
        std::string matrix, values;
    };
    std::string ones;
    for (int i = 0; i < 7; ++i) ones += "1 1 1 1 1 1 1\n";
    const std::vector<Case> cases{
        {ones, "   7.00000   0.00000   0.00000   0.00000   0.00000   0.00000"},
        {"1 0.5 0.2\n1 0.5 0.2\n1 0.5 0.2\n", "   1.96723   0.00000   0.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        Fresh();
        const int n = Open(c.matrix);
        ASSERT_EQ(Input(n), 0);
        EXPECT_EQ(PreScan(n), 1);
        const auto log = Lines(engine->Units.Content(kLogUnit));
        ASSERT_GE(log.size(), 8u);
        EXPECT_EQ(log[5], " The W matrix from svd has diagonal elements as follows:");
        EXPECT_EQ(log[7], c.values);
    }
}

}  // namespace
}  // namespace trovclus
