// libFuzzer harness: the scatter plot of the fragment cluster program on any "variables.dat"
// and "labels.dat" (the input's two parts), columns from the input's first two bytes. A matrix
// it reads must come back the same after the variables-space preparation wrote it again.
#include <algorithm>
#include <cmath>

#include "cluster/fragment/files.h"
#include "cluster/fragment/variables.h"
#include "fuzz/dtrov_folder.h"

namespace {

// Values that F10.4 holds with a blank before them.
bool Writable(float v) { return std::isfinite(v) && v < 99999.99995f && v > -9999.99995f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzcheck::Folder folder;
    if (size < 2) return 0;
    const int x = 1 + data[0] % 8, y = 1 + data[1] % 8;
    folder.LayOut(data + 2, size - 2, {"variables.dat", "labels.dat"});
    dtrov::RunState first;
    dtrov::SCATTER_PLOT(first, x, y);
    if (first.Status != 0) return 0;
    TROV_FUZZ_CHECK(first.NRows >= 1 && first.NCols >= 1, "a plot has points");
    // The preparation logs every pair of columns, and the run log is held whole until it is
    // closed: thousands of columns make gigabytes of log, which is not what is checked here.
    if (first.NCols > 100) return 0;
    for (int i = 1; i <= first.NRows; ++i)
        for (int j = 1; j <= first.NCols; ++j)
            if (!Writable(first.DataRows(i, j))) return 0;

    // Written again as the variables pass writes it, then read as the scatter plot reads it.
    fuzzcheck::fs::create_directory("again");
    fuzzcheck::fs::current_path("again");
    dtrov::RunState second;
    second.NRows = first.NRows;
    second.NCols = first.NCols;
    second.DataRows = first.DataRows;
    second.ColumnLabels = first.ColumnLabels;
    second.RowLabels = first.RowLabels;
    dtrov::OPEN_FILES_V2(second);
    dtrov::PrepareVariablesSpace(second);
    dtrov::CLOSE_FILES(second, false);
    second.E.Units.CloseAll(true);
    dtrov::RunState third;
    dtrov::SCATTER_PLOT(third, x, y);
    TROV_FUZZ_CHECK(third.Status == 0, "the written matrix reads back");
    TROV_FUZZ_CHECK(third.NRows == first.NRows && third.NCols == first.NCols, "the counts read back");
    for (int i = 1; i <= first.NRows; ++i)
        for (int j = 1; j <= first.NCols; ++j) {
            const float a = first.DataRows(i, j), b = third.DataRows(i, j);
            TROV_FUZZ_CHECK(std::fabs(a - b) <= 5.01e-5f * std::max(1.0f, std::fabs(a)), "a value reads back");
        }
    // A missing name is written blank, and its record's first word is then its number.
    const auto same = [](const std::string& a, const std::string& b) { return a.find_first_not_of(' ') == std::string::npos || a == b; };
    for (std::size_t k = 0; k < first.ColumnLabels.size(); ++k)
        TROV_FUZZ_CHECK(same(first.ColumnLabels[k], third.ColumnLabels[k]), "a column name reads back");
    for (std::size_t k = 0; k < first.RowLabels.size(); ++k)
        TROV_FUZZ_CHECK(same(first.RowLabels[k], third.RowLabels[k]), "a row label reads back");
    return 0;
}
