// Numeric tables prepared for the fragment cluster program: the first byte sets the table
// options (labels, weights, names row, the numeric-data mode, the rerun route, the edition),
// the rest is the table. Whatever is prepared must have the table's shape: one matrix row per
// row of the table that holds anything, the weights row where the weights are, and the row
// count the result gives.
#include <algorithm>

#include "fuzz/prep_support.h"
#include "platform/text_lines.h"

using namespace trov;

namespace {

// A line holding nothing but blanks and control characters.
bool Blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    return ReadTextLines(file).value_or(std::vector<std::string>{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const bool structure = (flags & 0x20) == 0;
    const std::filesystem::path out = fuzz::FreshRun(structure ? "dTROV" : "TROV");
    app::Settings& s = app::Prefs();
    s.DBThaveLabels = flags & 1 ? 1 : 0;
    s.DBTusingWeights = flags & 2 ? 1 : 0;
    s.DBThaveVariableNames = flags & 4 ? 1 : 0;
    app::Program().NumericDataMode = (flags & 8) != 0;
    const bool rerun = (flags & 0x10) != 0;
    app::Program().RerunAnalysis = rerun;

    const auto table = fuzz::Scratch() / "table.dat";
    fuzz::WriteBytes(table, fuzz::AsText(data + 1, size - 1));
    const std::vector<std::string> tableLines = Lines(table);
    const std::int16_t result = app::PrepareFragmentRun(table.string(), out.string() + "/", true, true);
    if (result <= 1) return 0;  // refused (1), or nothing counted

    std::vector<std::string> rows;  // the table's lines that hold anything
    for (const std::string& line : tableLines)
        if (!Blank(line)) rows.push_back(line);
    const std::vector<std::string> matrix = Lines(out / "generate_matrix.dat");
    TROV_FUZZ_CHECK(matrix.size() >= 3, "no matrix header");
    std::size_t at = 3;
    if (s.DBTusingWeights == 1) {
        TROV_FUZZ_CHECK(!rows.empty() && matrix.size() > at && matrix[at] == rows.front(),
                        "the weights row is not the table's first line");
        rows.erase(rows.begin());
        ++at;
    }
    std::size_t written = 0;
    for (std::size_t k = at; k < matrix.size(); ++k) {
        TROV_FUZZ_CHECK(!Blank(matrix[k]), "a matrix row without values");
        ++written;
    }
    // The rows written are the table's rows, with a query line and a names row made where the
    // table has none, and the names row dropped where the edition takes no names.
    TROV_FUZZ_CHECK(!rows.empty(), "a matrix from a table without rows");
    const bool paramLine = rows.front().starts_with("Param");
    // The names row as the preparation took it for this table; the setting stays as it was.
    TROV_FUZZ_CHECK(s.DBThaveVariableNames == (flags & 4 ? 1 : 0) && s.DBThaveLabels == (flags & 1 ? 1 : 0),
                    "the preparation changed the settings");
    const bool namesRow = app::TableBeganWithNamesRow();
    const bool generatedHeader = structure && !namesRow && !rerun;
    std::size_t expected = rows.size();
    if (structure) {
        if (!paramLine) ++expected;
        if (generatedHeader) ++expected;
    } else if (namesRow) {
        --expected;
    }
    TROV_FUZZ_CHECK(written == expected, "the matrix has " + std::to_string(written) + " rows for " +
                                             std::to_string(expected) + " of the table");
    const std::size_t count = structure ? written - (generatedHeader ? 1 : 0) : written + 1;
    TROV_FUZZ_CHECK(static_cast<std::size_t>(result) == count, "the row count is not the matrix's");
    return 0;
}
