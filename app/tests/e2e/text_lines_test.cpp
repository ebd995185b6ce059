// The main job on a folder of one measured x-y text file and its copies as people's tools leave
// them: a count written under the data, a last line "0", a UTF-8 byte-order mark before the first
// line. Each copy is read as the file itself (the same range and profile in the run's sample
// database, a correlation of about 1 with it), and the run log names each line left out and why.
#include <algorithm>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace text_lines {

class TextPatternLines : public E2eTest {};

// The run's similarity matrix, row by row.
std::vector<std::vector<double>> Matrix(const fs::path& file) {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : Lines(ReadFile(file))) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST_P(TextPatternLines, ACopyWithALineThatIsNoPointReadsAsTheFileAndTheLogNamesTheLine) {
    const fs::path real = fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt";
    if (!fs::exists(real)) GTEST_SKIP() << "no real instrument files";
    const std::string original = ReadFile(real);
    const long lines = std::count(original.begin(), original.end(), '\n');
    const fs::path data = Work() / "data", output = Work() / "out";
    WriteFile(data / "a.xy", original);
    WriteFile(data / "a_footer.xy", original + "2751 points\n");  // (cat a.xy; echo '2751 points')
    WriteFile(data / "a_zero.xy", original + "0\n");
    WriteFile(data / "a_bom.xy", "\xEF\xBB\xBF" + original);
    // A pattern of its own beside them, for the cluster program to part: the counts in reverse order.
    std::vector<std::pair<std::string, std::string>> points;
    for (const std::string& line : Lines(original)) {
        std::istringstream words(line);
        std::string x, y;
        if (words >> x >> y) points.emplace_back(x, y);
    }
    std::string other;
    for (std::size_t k = 0; k < points.size(); ++k) other += points[k].first + " " + points[points.size() - 1 - k].second + "\r\n";
    WriteFile(data / "b.xy", other);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();

    // The sample database holds the files in name order, as the matrix does.
    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    trov::app::DataArchive samples;
    ASSERT_EQ(samples.OpenFile(database.string(), false), 0) << database;
    std::vector<std::string> names;
    for (std::int32_t i = 1; i <= samples.count(); ++i) names.push_back(samples.itemName(i));
    ASSERT_EQ(names, (std::vector<std::string>{"a.xy", "a_bom.xy", "a_footer.xy", "a_zero.xy", "b.xy"}));
    const auto plain = samples.GetPattern(1);
    const std::vector<std::vector<double>> matrix = Matrix(output / "correlations.txt");
    ASSERT_EQ(matrix.size(), 5u);
    for (std::int32_t i = 2; i <= 4; ++i) {
        SCOPED_TRACE(names[i - 1]);
        const auto copy = samples.GetPattern(i);
        EXPECT_EQ(copy->StartAngle(), plain->StartAngle());
        EXPECT_EQ(copy->EndAngle(), plain->EndAngle());
        EXPECT_EQ(trov::readertest::Floats(copy->profile()), trov::readertest::Floats(plain->profile()));
        ASSERT_EQ(matrix[0].size(), 5u);
        EXPECT_GT(matrix[0][i - 1], 0.999);
    }
    samples.CloseArchive();

    const std::string log = ReadFile(output / "TROVlog.txt");
    const std::string footer = std::to_string(lines + 1);
    for (const std::string& name : {"a_footer.xy", "a_zero.xy"}) {
        const std::size_t loaded = log.find(": " + name + " loaded successfully.");
        ASSERT_NE(loaded, std::string::npos) << log;
        const std::string line = name == "a_zero.xy" ? "0" : "2751 points";
        EXPECT_NE(log.find("In " + name + " 1 line was left out: line " + footer + " \"" + line +
                               "\" (does not continue the x sequence).",
                           loaded),
                  std::string::npos)
            << log;
    }
    EXPECT_FALSE(Holds(log, "In a.xy ")) << log;
    EXPECT_FALSE(Holds(log, "In a_bom.xy ")) << log;
    EXPECT_FALSE(Holds(log, "In b.xy ")) << log;
}

INSTANTIATE_TEST_SUITE_P(Trees, TextPatternLines, ::testing::ValuesIn(E2eTrees()),
                         [](const auto& info) { return info.param; });

}  // namespace text_lines
