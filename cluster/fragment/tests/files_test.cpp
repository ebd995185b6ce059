// The file sets, the keep-or-delete rule and the check of the object count.
#include <gtest/gtest.h>

#include <algorithm>

#include "cluster/fragment/tests/modules_fixture.h"

namespace dtrov::testing {
namespace {

using Files = Modules;

// Fields are seven characters wide, as in the program's own similarity file: Matrix(2) starts with
// " 1.000  0.500 ".
std::string Matrix(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) text += i == j ? " 1.000 " : " 0.500 ";
        text += "\n";
    }
    return text;
}

TEST_F(Files, TheCountCheckTakesOneToFourThousandObjects) {
    WriteFile("correlations.txt", Matrix(2));
    OpenSet();
    // Both ends of the accepted range. N is set by hand, so the 2 by 2 matrix only serves to open
    // the file set and need not match the count.
    for (int n : {1, 4000}) {
        run->N = n;
        GET_READY(*run);
        EXPECT_EQ(run->Status, 0) << n;
    }
    run->N = 4001;
    GET_READY(*run);
    EXPECT_EQ(run->Status, 1);
    run->N = 0;
    GET_READY(*run);
    EXPECT_EQ(run->Status, 1);
    CloseSet();
    // The messages are compared with their trailing blanks, in the order in which the two counts
    // were refused.
    EXPECT_EQ(sink->Messages(),
              (std::vector<std::string>{"dTROV Error|Too many fragments      ", "dTROV Error|No fragments found      "}));
    const std::string log = ReadFile("TROVlog.txt");
    EXPECT_NE(log.find(" ERROR: Too many fragments (>4000) \n\n"), std::string::npos);
    EXPECT_NE(log.find(" ERROR: No fragments on input file \n\n"), std::string::npos);
    EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: Too many fragments (>4000) \n\n"), std::string::npos);
}

TEST_F(Files, AVerboseRunTitlesTheClassification) {
    WriteFile("correlations.txt", Matrix(7));
    OpenSet(true);
    EXPECT_EQ(run->N, 7);
    GET_READY(*run);
    CloseSet();
    const auto lines = Lines(ReadFile("TROVlog.txt"));
    const std::string title = std::string(16, ' ') + "Classification analysis for 7 hits";
    // Looks for the whole line, so the 16 blanks of indent count too. The rule below has 34
    // dashes, the length of the title with a one-digit count.
    const auto at = std::find(lines.begin(), lines.end(), title);
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), std::string(16, ' ') + std::string(34, '-'));
}

TEST_F(Files, UnwrittenResultsAreDeletedAndInputsKept) {
    WriteFile("correlations.txt", Matrix(3));
    // Leftovers of an earlier run are put in place first, so the test can tell a deleted file from
    // one that was kept with its old text.
    for (const char* f : {"dendrogram.dat", "mmds.dat", "silhouettes.dat", "cluster_output.dat", "cut_points.dat"})
        WriteFile(f, "earlier\n");
    WriteFile("labels.dat", "earlier\n");
    OpenSet();
    // With only a similarity matrix there are no variables to work on; the test with a data matrix
    // below expects false.
    EXPECT_TRUE(run->NoVariablesPass);
    // The mark alone decides: nothing is written to the slot, yet mmds.dat survives with its old
    // text, which also shows that opening the set does not empty it.
    run->MarkWritten(kMmdsSlot);
    CloseSet();
    // Three of these, membership.dat, scree.dat and brief_report.tmp, were not there before the
    // run and must not be left behind either.
    for (const char* f : {"dendrogram.dat", "silhouettes.dat", "cluster_output.dat", "membership.dat", "scree.dat",
                          "brief_report.tmp"})
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(ReadFile("mmds.dat"), "earlier\n");
    // Neither this file nor labels.dat was marked as written, but both fall outside the deletion
    // rule.
    EXPECT_EQ(ReadFile("cut_points.dat"), "earlier\n");
    EXPECT_EQ(ReadFile("labels.dat"), "earlier\n");
    EXPECT_EQ(ReadFile("correlations.txt"), Matrix(3));
    EXPECT_EQ(ReadFile("covariance.txt"), "");
    EXPECT_FALSE(Exists("fort.7"));
}

TEST_F(Files, ADataMatrixWithoutLabelsLeavesTheLabelsFileAlone) {
    WriteFile("generate_matrix.dat", DataMatrixText({{1, 2}, {2, 3}, {4, 1}}, 2.0, {}, false));
    WriteFile("labels.dat", "mine\n");
    OpenSet();
    EXPECT_EQ(run->N, 3);
    EXPECT_FALSE(run->NoVariablesPass);
    // The slot must stay closed, since the user's own labels file would otherwise be open to
    // changes by a run that has no labels to write.
    EXPECT_FALSE(run->E.Units.IsOpen(kLabelsSlot));
    CloseSet();
    EXPECT_EQ(ReadFile("labels.dat"), "mine\n");
    EXPECT_TRUE(Exists("generate_matrix.dat"));
}

TEST_F(Files, TheMatrixIsReadAsItStandsOverAsManyLinesAsARowNeeds) {
    // Row 1 takes 1.0 and 0.2 from the first line and 0.3 from the second, where "extra" is passed
    // over. Row 2 then starts on a fresh line, and its comma separates values just as a blank
    // does.
    WriteFile("correlations.txt", " 1.0 0.2\n 0.3  extra\n 0.2, 1.0 0.4 \n0.3 0.4 1.0\n");
    run = std::make_unique<RunState>();
    run->E.Units.Open(kCorrelationSlot, "correlations.txt", trovclus::OpenStatus::Old);
    RealMatrix m;
    // Starts at -1 so that the 0 below can only come from the reader.
    int status = -1;
    READ_CORRELATION_MATRIX(*run, m, 3, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(m(1, 3), 0.3f);
    EXPECT_FLOAT_EQ(m(2, 1), 0.2f);
    EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
    // A zero diagonal is no sign of distances here.
    WriteFile("correlations.txt", " 0.0 0.5\n 0.5 0.0\n");
    // Opening the slot again puts the reader at the top of the new text.
    run->E.Units.Open(kCorrelationSlot, "correlations.txt", trovclus::OpenStatus::Old);
    READ_CORRELATION_MATRIX(*run, m, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(m(1, 2), 0.5f);
    // Three rows of three need nine values and the file holds four, so the reader must report
    // failure.
    READ_CORRELATION_MATRIX(*run, m, 3, status);
    EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace dtrov::testing
