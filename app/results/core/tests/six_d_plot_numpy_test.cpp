// "6Dplot.dat" written under a German locale: every ball size and colour of many values equals
// numpy's rint of the same single-precision steps, and the file keeps "." throughout.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/edition.h"
#include "app/results/core/six_d_plot.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Runs a shell command and returns what it wrote to standard output. A pipe that can't be opened
// gives an empty string, which later shows up as a failed read of the expected numbers.
std::string Output(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

TEST(SixDPlotNumpy, SizesAndColoursUnderAGermanLocaleAreNumpysRint) {
    // The import is tried with the same interpreter that later runs the script, so a machine
    // without numpy skips the test instead of failing it.
    if (std::system((std::string(TROV_PYTHON) + " -c 'import numpy' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "numpy is not installed";
    std::string t = (fs::temp_directory_path() / "sixd_numpy_XXXXXX").string();
    const fs::path folder = mkdtemp(t.data());

    // Sizes over 0 .. 3 and colours over 0 .. 6, in steps of 0.0125 and 0.025: halves included.
    constexpr int n = 241;
    std::array<SampleInfoField, kSampleInfoMaxFields> fields{};
    fields[0] = {"Temp", "C", true, 3, 0, "", true};
    fields[1] = {"pH", "", true, 6, 0, "", true};
    SampleInfoTableData table;
    // Samples are numbered from 1, so the table needs one row more than there are patterns.
    table.Reset(n + 1, 2);
    std::ostringstream mmds, values;
    mmds << " 0.5\n";
    for (int i = 1; i <= n; ++i) {
        char size[32], colour[32];
        std::snprintf(size, sizeof size, "%.4f", 0.0125 * (i - 1));
        std::snprintf(colour, sizeof colour, "%.3f", 0.025 * (i - 1));
        values << size << " " << colour << "\n";
        // Each value is kept in two spellings: with a point for the script and with a comma for
        // the table. The find relies on the numbers having been formatted with a point, so this
        // loop has to run before the locale is switched.
        std::string a = size, b = colour;
        a[a.find('.')] = ',';
        b[b.find('.')] = ',';
        table.at(i, 0) = a;
        table.at(i, 1) = b;
        mmds << "P" << i << "   3   7   1   0.10000   0.20000   0.30000   0.0   0.0   0.0\n";
    }
    std::ofstream(folder / "mmds.dat", std::ios::binary) << mmds.str();
    std::ofstream(folder / "values.txt") << values.str();
    SixDPlotRequest request;
    request.folder = folder;
    request.patterns = n;
    request.size = request.colour = true;
    request.sizeField = 0;
    request.colourField = 1;
    request.decimalSeparator = ',';
    // The values are made in the C locale; the file is written in the German one.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    const std::string previous = old ? old : "C";
    // The locale's name is spelled differently between systems, so the second is tried when the
    // first fails. If neither exists the test goes on with only the separator set to a comma.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8");
    SetSystemDecimalSeparator(",");
    const SixDPlotOutcome out = WriteSixDPlotFile(request, fields, table);
    std::ifstream in(folder / kSixDPlotFile, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Locale and separator are restored before the first ASSERT, which returns from the test on
    // failure and would leave the German settings to the tests after it.
    std::setlocale(LC_ALL, previous.c_str());
    SetSystemDecimalSeparator(".");
    ASSERT_TRUE(out.written);
    EXPECT_EQ(written.str().find(','), std::string::npos);

    // Every intermediate result is put back into float32, since double precision could move a
    // value off or onto a half. For the colour value 0.2 the step is 0.2 * 15 / 6 = 0.5, which
    // rint takes to 0.
    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "f = np.float32\n"
        "for line in open(sys.argv[1]):\n"
        "    a, b = (f(float(x)) for x in line.split())\n"
        "    size = int(np.rint(f(a - f(0)) * (f(8) / f(f(3) - f(0))))) + 1\n"
        "    colour = int(np.rint(f(b - f(0)) * (f(15) / f(f(6) - f(0)))))\n"
        "    print(size, colour)\n";
    std::ofstream(folder / "rint.py") << script;
    std::istringstream expected(Output(std::string(TROV_PYTHON) + " '" + (folder / "rint.py").string() + "' '" +
                                    (folder / "values.txt").string() + "'"));
    std::istringstream lines(written.str());
    std::string line;
    std::getline(lines, line);
    // The first line is the source's own first line without its leading blank. The pattern lines
    // follow, in the same order as the script's output.
    EXPECT_EQ(line, "0.5");
    int checked = 0;
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << i;
        std::vector<std::string> cells;
        std::istringstream l(line);
        std::string c;
        while (std::getline(l, c, '\t')) cells.push_back(c);
        // Label, size, colour, shape and three coordinates make the seven cells.
        ASSERT_GE(cells.size(), 7u) << line;
        int size = 0, colour = 0;
        ASSERT_TRUE(expected >> size >> colour) << i;
        EXPECT_EQ(cells[1], std::to_string(size)) << line;
        EXPECT_EQ(cells[2], std::to_string(colour)) << line;
        EXPECT_GE(size, 1);
        EXPECT_LE(size, 9);
        EXPECT_GE(colour, 0);
        EXPECT_LE(colour, 15);
        ++checked;
    }
    EXPECT_EQ(checked, n);
    if (!german) std::printf("de_DE locale missing: the separator alone was German\n");
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
