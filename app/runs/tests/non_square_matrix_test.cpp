// A correlation matrix that is not square is told apart before any run clusters it: the
// refusal names the file, its rows and its columns (or the first line that breaks the square).

#include <gtest/gtest.h>

#include "app/runs/numeric_dataset.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class NonSquareMatrix : public RunsTest {};

TEST_F(NonSquareMatrix, TheReasonNamesRowsAndColumnsOrTheLineThatBreaksTheSquare) {
    struct Case {
        const char* text;
        const char* reason;  // the first line of the refusal; empty: taken
    };
    const Case cases[] = {
        // Rows are the lines with values; blanks, tabs and commas part the values.
        {"1 0.5\r\n\r\n0.5,1\r\n", ""},
        {" 1\t0.5\t\r\n 0.5\t1\t\r\n   \r\n", ""},
        {"1 0 0 0\n0 1 0 0\n0 0 1 0\n", "it has 3 rows and 4 columns."},
        {"1 0 0\n0 1 0\n0 0 1\n0 0 0\n", "it has 4 rows and 3 columns."},
        {"1 0 0\n0 1 0\n\n0 1\n", "it has 3 rows, but line 4 holds 2 values."},
        {"1 0\n", "it has 1 row and 2 columns."},
        {"", ""},
    };
    const fs::path folder = Folder("in");
    for (const Case& c : cases) {
        WriteFile(folder / "m.txt", c.text);
        const std::string reason = NonSquareMatrixReason((folder / "m.txt").string());
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "") << c.text;
            continue;
        }
        EXPECT_EQ(reason.substr(0, reason.find("\r\n")),
                  std::string("Sorry, the correlation matrix m.txt is not square: ") + c.reason)
            << c.text;
        EXPECT_NE(reason.find("\r\nA correlation matrix needs as many columns as rows"), std::string::npos);
    }
    // A file that cannot be read is left to the run, which tells of it itself.
    EXPECT_EQ(NonSquareMatrixReason((folder / "missing.txt").string()), "");
}

}  // namespace
}  // namespace trov::app::test
