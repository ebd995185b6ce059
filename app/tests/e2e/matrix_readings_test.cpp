// Matrices as R and numpy write them, given to a control file's set ("trov_classify --control"),
// the road that takes a ".txt" file as a correlation matrix: a labelled matrix keeps its names as
// R wrote them (in quotes, with blanks), cells too small for single precision are clustered as 0
// and the run says so, and a file that holds no similarities (distances, covariances, a cell
// that breaks the symmetry, a typo for its first value, a workbook, NUL bytes) is refused before
// anything runs, saying what it holds.
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/r_matrices.h"
#include "app/tests/e2e/workbook_files.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace matrix_readings {

const fs::path kFuzzFolder = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";

bool HaveNumpy() { return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0; }

// Runs the script (R or numpy) with the folder as its argument; whether it ended well.
bool RunScript(const std::string& interpreter, const fs::path& script, const fs::path& folder) {
    const std::string command = interpreter + " '" + script.string() + "' '" + folder.string() + "' >'" +
                                (folder / (script.filename().string() + ".out")).string() + "' 2>&1";
    return std::system(command.c_str()) == 0;
}

// Eight objects measured at 40 points, two families of four shapes with noise; their
// correlations as numpy writes them and the matrices people make of them.
const char* const kNumpyScript = R"(
import os, sys
import numpy as np
d = sys.argv[1]
rng = np.random.default_rng(7)
t = np.linspace(0, 6, 40)
x = np.vstack([np.sin(t + s) for s in (0, 0, 0, 0, 2, 2, 2, 2)]) + rng.normal(0, 0.1, (8, 40))
c = np.corrcoef(x)
np.savetxt(os.path.join(d, 'cor_numpy.txt'), c)
np.savetxt(os.path.join(d, 'cor_numpy_tabs.txt'), c, fmt='%.6g', delimiter='\t')
# pandas' layout of DataFrame(x.T).corr().to_csv(f, sep='\t'): an empty corner over its index,
# each value as repr writes it; and of a frame whose columns have a name (a pivot's).
def pandas_layout(name, corner, names):
    with open(os.path.join(d, name), 'w') as f:
        f.write(corner + '\t' + '\t'.join(names) + '\n')
        for i, n in enumerate(names):
            f.write(n + '\t' + '\t'.join(repr(float(v)) for v in c[i]) + '\n')
pandas_layout('cor_pandas_index.txt', '', [str(k) for k in range(8)])
pandas_layout('cor_pandas_pivot.txt', 'temperature', [str(20 + 10 * k) for k in range(8)])
np.savetxt(os.path.join(d, 'dist_numpy.txt'), 1 - c)
np.savetxt(os.path.join(d, 'cov_numpy.txt'), np.cov(x))
a = c.copy()
a[2, 1] = 1.02
np.savetxt(os.path.join(d, 'asym_numpy.txt'), a, fmt='%.6f')
tabs = open(os.path.join(d, 'cor_numpy_tabs.txt')).read()
for name, first in (('typo_numpy.txt', '1.O'), ('word_numpy.txt', 'one')):
    open(os.path.join(d, name), 'w').write(first + tabs[1:])
lines = tabs.split('\n')
lines[2] = lines[2] + '\0\0\0\0'
open(os.path.join(d, 'nul_numpy.txt'), 'w').write('\n'.join(lines))
)";

// R's default quotes around the names (tabs or blanks apart), its comma file, and a labelled
// covariance matrix; beside each, the names and numbers R's own reader reads back from it.
const char* const kRScript = R"(
d <- commandArgs(TRUE)[1]
write.table(cor(mtcars), file.path(d, 'cor_mtcars_quoted.txt'), sep = '\t')
write.table(cor(state.x77), file.path(d, 'cor_states_quoted.txt'), sep = '\t')
write.table(cor(state.x77), file.path(d, 'cor_states_blanks.txt'))
write.csv(cor(state.x77), file.path(d, 'cor_states.csv'))
write.table(cov(mtcars), file.path(d, 'cov_mtcars.txt'), sep = '\t')
back <- function(name, m) {
  writeLines(rownames(m), file.path(d, paste0(name, '.names')))
  write.table(unname(m), file.path(d, paste0(name, '.numbers')), row.names = FALSE, col.names = FALSE)
}
back('cor_mtcars_quoted.txt', as.matrix(read.table(file.path(d, 'cor_mtcars_quoted.txt'), header = TRUE, sep = '\t', check.names = FALSE)))
back('cor_states_quoted.txt', as.matrix(read.table(file.path(d, 'cor_states_quoted.txt'), header = TRUE, sep = '\t', check.names = FALSE)))
back('cor_states_blanks.txt', as.matrix(read.table(file.path(d, 'cor_states_blanks.txt'), header = TRUE, check.names = FALSE)))
back('cor_states.csv', as.matrix(read.csv(file.path(d, 'cor_states.csv'), row.names = 1, check.names = FALSE)))
)";

// The numbers of a text, line by line.
std::vector<std::vector<double>> NumberLines(const std::string& text) {
    std::vector<std::vector<double>> lines;
    for (const std::string& line : Lines(text)) {
        std::istringstream in(line);
        std::vector<double> values;
        for (double v; in >> v;) values.push_back(v);
        if (!values.empty()) lines.push_back(values);
    }
    return lines;
}

void ExpectSameNumbers(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << i;
        for (std::size_t j = 0; j < want[i].size(); ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-12) << i << " " << j;
    }
}

// What a control file's run did with a matrix.
struct ControlEnd {
    int status = 0;
    std::string said;  // standard output and error
    fs::path output;
    std::set<std::set<std::string>> groups;  // the groups the job printed
};

class MatrixReadings : public E2eTest {
protected:
    fs::path Written() const { return Work() / "written"; }

    // Runs the file (as it lies) as the one set of a control file, into a folder of its own.
    ControlEnd RunControl(const fs::path& matrix, const std::string& name) {
        const fs::path folder = Work() / name;
        ControlEnd end;
        end.output = folder / "output";
        const fs::path control = folder / "run.ctl";
        WriteFile(control, "1\r\n4\r\n0\r\n\"" + matrix.string() + "\"\r\n\"" + end.output.string() + "\"\r\nEND\r\n");
        auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, name);
        end.status = run->Status();
        end.said = run->Out() + run->Err();
        for (const auto& group : JobGroups(run->Out())) end.groups.insert({group.begin(), group.end()});
        return end;
    }
};

// Refused before anything ran, the refusal said and in the error log: no cluster program ran.
void ExpectRefusedBeforeAnythingRuns(const ControlEnd& end, const std::string& refusal) {
    EXPECT_NE(end.status, 0) << end.said;
    EXPECT_TRUE(Holds(end.said, refusal)) << end.said;
    EXPECT_TRUE(Holds(ReadFile(end.output / "errorlog.txt"), refusal)) << ReadFile(end.output / "errorlog.txt");
    EXPECT_TRUE(Holds(end.said, "Nothing was clustered: the correlation matrix of data set 1 (Numeric) was refused"))
        << end.said;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(end.output, ec))
        for (const char* file : {"clustering.dat", "cluster_output.dat", "membership.dat", "labels.dat"})
            EXPECT_NE(entry.path().filename(), file) << entry.path();
}

}  // namespace matrix_readings

namespace {

using namespace matrix_readings;

// R's write.table(cor(x), f, sep = "\t") puts its names in quotes, and state.x77's hold blanks
// ("Life Exp"): each matrix R writes so (tabs or blanks apart, or as its comma file) is clustered
// with its objects named as R reads them back, in the listing and in the names kept beside the
// labels the cluster program takes (before, "_mpg\"", "_Life_Exp\"", and "Life_Exp" with no name
// as given kept), and with the numbers R reads back.
TEST_P(MatrixReadings, ALabelledMatrixAsRWritesItIsClusteredWithItsNamesAsGiven) {
    if (!HaveR()) GTEST_SKIP() << "no R";
    fs::create_directories(Written());
    WriteFile(Written() / "write.R", kRScript);
    ASSERT_TRUE(RunScript("/usr/bin/Rscript --vanilla", Written() / "write.R", Written()))
        << ReadFile(Written() / "write.R.out");
    int k = 0;
    for (const std::string file : {"cor_mtcars_quoted.txt", "cor_states_quoted.txt", "cor_states_blanks.txt",
                                   "cor_states.csv"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> names = Lines(ReadFile(Written() / (file + ".names")));
        ASSERT_GE(names.size(), 8u);
        const ControlEnd end = RunControl(Written() / file, "named" + std::to_string(++k));
        ASSERT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        // The listing names each object as given: its words are the names' words.
        std::multiset<std::string> listed, given;
        for (const auto& group : end.groups) listed.insert(group.begin(), group.end());
        for (const std::string& name : names) {
            std::istringstream words(name);
            for (std::string word; words >> word;) given.insert(word);
            if (Holds(name, " ")) EXPECT_TRUE(Holds(end.said, " " + name)) << name << "\n" << end.said;
        }
        EXPECT_EQ(listed, given) << end.said;
        // The cluster program takes each name as one word, and the names as given are kept by it.
        const std::vector<std::string> labels = Lines(ReadFile(end.output / "labels.dat"));
        ASSERT_EQ(labels.size(), names.size());
        std::set<std::string> kept;
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::string word = names[i];
            for (char& c : word)
                if (c == ' ') c = '_';
            EXPECT_EQ(labels[i], word);
            if (word != names[i]) kept.insert(word + "\t" + names[i]);
        }
        const std::vector<std::string> keptLines = Lines(ReadFile(end.output / "labels_as_given.dat"));
        EXPECT_EQ(std::set<std::string>(keptLines.begin(), keptLines.end()), kept);
        ExpectSameNumbers(NumberLines(ReadFile(end.output / "correlations.txt")),
                          NumberLines(ReadFile(Written() / (file + ".numbers"))));
    }
}

// A Gaussian kernel's similarities of well-separated objects fall below single precision's range
// (8.1e-60), where the cluster program keeps each value: the matrix is clustered with those cells
// as 0, the value single precision holds nearest them, as numpy's matrix with them set to 0 is,
// and the run log and the job's output say how many cells were read so and name the first
// (before, the cluster program failed: "needs 8 numbers on each of its 8 lines").
TEST_P(MatrixReadings, ASimilarityMatrixWithCellsBelowSinglePrecisionIsClusteredWithThemAsZeroAndSaysSo) {
    const fs::path script = kFuzzFolder / "matrix-below-single-precision.py";
    if (!fs::exists(script)) GTEST_SKIP() << script << " is not in the damaged files folder";
    if (!HaveNumpy()) GTEST_SKIP() << "no numpy";
    fs::create_directories(Written());
    ASSERT_TRUE(RunScript("/usr/bin/python3", script, Written())) << ReadFile(Written() / (script.filename().string() + ".out"));
    WriteFile(Written() / "zeroed.py",
              "import os, sys\nimport numpy as np\nd = sys.argv[1]\n"
              "for name in ('kernel', 'small'):\n"
              "    s = np.loadtxt(os.path.join(d, name + '.txt'))\n"
              "    tiny = (s != 0) & (np.abs(s) < np.finfo(np.float32).smallest_subnormal)\n"
              "    open(os.path.join(d, name + '.count'), 'w').write(str(int(tiny.sum())))\n"
              "    s[tiny] = 0\n"
              "    np.savetxt(os.path.join(d, name + '_zeroed.txt'), s, fmt='%.6g', delimiter='\\t')\n");
    ASSERT_TRUE(RunScript("/usr/bin/python3", Written() / "zeroed.py", Written())) << ReadFile(Written() / "zeroed.py.out");
    const std::set<std::set<std::string>> planted{{"#1", "#2", "#3", "#4"}, {"#5", "#6", "#7", "#8"}};
    for (const std::string name : {"kernel", "small"}) {
        SCOPED_TRACE(name);
        const ControlEnd end = RunControl(Written() / (name + ".txt"), name);
        const ControlEnd zeroed = RunControl(Written() / (name + "_zeroed.txt"), name + "_zeroed");
        ASSERT_EQ(zeroed.status, 0) << zeroed.said;
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_FALSE(Holds(end.said, "could not be read")) << end.said;
        if (name == "kernel") EXPECT_EQ(end.groups, planted) << end.said;
        EXPECT_EQ(end.groups, zeroed.groups) << end.said;
        EXPECT_EQ(ReadFile(end.output / "membership.dat"), ReadFile(zeroed.output / "membership.dat"));
        ExpectSameNumbers(NumberLines(ReadFile(end.output / "correlations.txt")),
                          NumberLines(ReadFile(Written() / (name + "_zeroed.txt"))));
        const std::string count = ReadFile(Written() / (name + ".count"));
        const std::string first = name == "kernel" ? "line 1, column 5 holds 2.8803e-55" : "line 1, column 2 holds 1e-50";
        const std::string note = "holds " + count + (count == "1" ? " value" : " values") +
                                 " too small in size for single precision, in which the cluster programs keep each "
                                 "value (" + first + "): they are clustered as 0.";
        EXPECT_TRUE(Holds(ReadFile(end.output / "TROVlog.txt"), note)) << ReadFile(end.output / "TROVlog.txt");
        EXPECT_TRUE(Holds(end.said, note)) << end.said;
        EXPECT_FALSE(Holds(zeroed.said, "too small in size")) << zeroed.said;
    }
}

// A file given as a correlation matrix that holds no similarities is refused before anything
// runs, saying what it holds: numpy's 1 - corrcoef(x) (0 on its diagonal give or take 1e-16) as
// distances, numpy's and R's covariances by their diagonal, correlations with a cell of 1.02
// by the first cells that break the symmetry, numbers alone whose first value is a typo or a word
// by that cell, a workbook saved under a matrix's name as a workbook, and a line holding NUL
// bytes by its line (before, the first three were clustered or failed in the cluster program, the
// typos were clustered as a labelled matrix of 7 objects named by numbers, the workbook was
// refused for its "labels" and the NUL line by a cell cut at its first NUL).
TEST_P(MatrixReadings, AMatrixThatHoldsNoSimilaritiesIsRefusedSayingWhatItHolds) {
    if (!HaveNumpy()) GTEST_SKIP() << "no numpy";
    fs::create_directories(Written());
    WriteFile(Written() / "write.py", kNumpyScript);
    ASSERT_TRUE(RunScript("/usr/bin/python3", Written() / "write.py", Written())) << ReadFile(Written() / "write.py.out");
    WriteFile(Written() / "book_numpy.txt", workbook_files::Xlsx());
    const std::string head = "Sorry, the correlation matrix ";
    const std::string typo = " cannot be clustered: line 1 holds \"";
    std::vector<std::pair<std::string, std::string>> cases{
        {"dist_numpy.txt", "dist_numpy.txt cannot be clustered: it is a distance matrix of 8 objects (0 on its diagonal, "
                           "symmetric): a run clusters similarities"},
        {"cov_numpy.txt", "cov_numpy.txt cannot be clustered: it is a symmetric matrix of 8 objects with " +
                              CellOf(Written() / "cov_numpy.txt", 1, 1) +
                              " on its diagonal (line 1, column 1), where a similarity matrix holds 1"},
        {"asym_numpy.txt", "asym_numpy.txt cannot be clustered: it is laid out as a similarity matrix of 8 objects but is "
                           "not symmetric: line 3, column 2 holds 1.020000 where line 2, column 3 holds " +
                               CellOf(Written() / "asym_numpy.txt", 2, 3) + "."},
        {"typo_numpy.txt", "typo_numpy.txt" + typo + "1.O\", which is not a number"},
        {"word_numpy.txt", "word_numpy.txt" + typo + "one\", which is not a number"},
        {"book_numpy.txt", "book_numpy.txt cannot be clustered: it is an Excel workbook (.xlsx), not text"},
        {"nul_numpy.txt", "nul_numpy.txt cannot be clustered: line 3 holds NUL characters (bytes of value 0)"},
    };
    if (HaveR()) {
        WriteFile(Written() / "write.R", kRScript);
        ASSERT_TRUE(RunScript("/usr/bin/Rscript --vanilla", Written() / "write.R", Written()))
            << ReadFile(Written() / "write.R.out");
        cases.push_back({"cov_mtcars.txt", "cov_mtcars.txt cannot be clustered: it is a symmetric matrix of 11 objects with " +
                                               CellOf(Written() / "cov_mtcars.txt", 2, 2) +
                                               " on its diagonal (line 2, column 2), where a similarity matrix holds 1"});
    }
    for (const auto& [file, said] : cases) {
        SCOPED_TRACE(file);
        const ControlEnd end = RunControl(Written() / file, fs::path(file).stem().string());
        ExpectRefusedBeforeAnythingRuns(end, head + said);
        EXPECT_FALSE(Holds(end.said, "reads as a similarity matrix")) << end.said;
    }
}

// Correlation matrices as numpy saves them (numbers alone, blanks or tabs apart) and in pandas'
// layout (its index's numbers over an empty corner, or a pivot's column name in the corner over
// numbers for names) are clustered into the families planted, named as written.
TEST_P(MatrixReadings, CorrelationMatricesAsNumpyAndPandasWriteThemAreClustered) {
    if (!HaveNumpy()) GTEST_SKIP() << "no numpy";
    fs::create_directories(Written());
    WriteFile(Written() / "write.py", kNumpyScript);
    ASSERT_TRUE(RunScript("/usr/bin/python3", Written() / "write.py", Written())) << ReadFile(Written() / "write.py.out");
    const std::vector<std::pair<std::string, std::set<std::set<std::string>>>> cases{
        {"cor_numpy.txt", {{"#1", "#2", "#3", "#4"}, {"#5", "#6", "#7", "#8"}}},
        {"cor_numpy_tabs.txt", {{"#1", "#2", "#3", "#4"}, {"#5", "#6", "#7", "#8"}}},
        {"cor_pandas_index.txt", {{"0", "1", "2", "3"}, {"4", "5", "6", "7"}}},
        {"cor_pandas_pivot.txt", {{"20", "30", "40", "50"}, {"60", "70", "80", "90"}}},
    };
    for (const auto& [file, planted] : cases) {
        SCOPED_TRACE(file);
        const ControlEnd end = RunControl(Written() / file, fs::path(file).stem().string());
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_EQ(end.groups, planted) << end.said;
        EXPECT_FALSE(Holds(end.said, "too small in size")) << end.said;
    }
}

INSTANTIATE_TEST_SUITE_P(Build, MatrixReadings, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
