// The main job on a folder of one measured pattern in a text file and its copies as people's tools
// leave them: a count written under the data, a last line "0" or "0,0", a word under the data, a
// UTF-8 byte-order mark before the first line, a header line of numbers, a date, an x alone on the
// last line; as an x-y file and as a comma-separated one. Each
// copy is read as the file itself (the same range and profile in the run's sample database, a
// correlation of about 1 with it), and the run log names each line left out and why.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace text_lines {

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

// The x and y words of each line of the real x-y file that holds a point.
std::vector<std::pair<std::string, std::string>> RealPoints(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> points;
    for (const std::string& line : Lines(text)) {
        std::istringstream words(line);
        std::string x, y;
        if (words >> x >> y) points.emplace_back(x, y);
    }
    return points;
}

class TextPatternLines : public E2eTest {
protected:
    // A copy of the file "a" + extension: its name, its text, and the line of it that the run log
    // names as left out, with its number and why (none when the text is empty).
    struct Copy {
        std::string name, text;
        long number = 0;
        std::string line, reason;
    };

    // Runs the main job on "a" + extension, its copies and a pattern of its own beside them ("b",
    // the counts in reverse order, for the cluster program to part), written as lines of x,
    // separator and y.
    void ExpectCopiesReadAsTheFile(const std::string& extension, const std::string& original,
                                   const std::vector<Copy>& copies, const std::string& separator) {
        const fs::path data = Work() / "data", output = Work() / "out";
        WriteFile(data / ("a" + extension), original);
        for (const Copy& copy : copies) WriteFile(data / copy.name, copy.text);
        const auto points = RealPoints(ReadFile(fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt"));
        std::string other;
        for (std::size_t k = 0; k < points.size(); ++k)
            other += points[k].first + separator + points[points.size() - 1 - k].second + "\r\n";
        WriteFile(data / ("b" + extension), other);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();

        // The sample database holds the files in name order, as the matrix does.
        std::vector<std::string> want{"a" + extension};
        for (const Copy& copy : copies) want.push_back(copy.name);
        std::sort(want.begin(), want.end());
        want.push_back("b" + extension);
        fs::path database;
        for (const auto& entry : fs::directory_iterator(output))
            if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
        trov::app::DataArchive samples;
        ASSERT_EQ(samples.OpenFile(database.string(), false), 0) << database;
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= samples.count(); ++i) names.push_back(samples.itemName(i));
        ASSERT_EQ(names, want);
        const auto plain = samples.GetPattern(1);
        const std::vector<std::vector<double>> matrix = Matrix(output / "correlations.txt");
        ASSERT_EQ(matrix.size(), names.size());
        ASSERT_EQ(matrix[0].size(), names.size());
        for (std::size_t i = 1; i + 1 < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const auto copy = samples.GetPattern(static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(copy->StartAngle(), plain->StartAngle());
            EXPECT_EQ(copy->EndAngle(), plain->EndAngle());
            EXPECT_EQ(trov::readertest::Floats(copy->profile()), trov::readertest::Floats(plain->profile()));
            EXPECT_GT(matrix[0][i], 0.999);
        }
        samples.CloseArchive();

        const std::string log = ReadFile(output / "TROVlog.txt");
        for (const Copy& copy : copies) {
            if (copy.line.empty()) {
                EXPECT_FALSE(Holds(log, "In " + copy.name + " ")) << log;
                continue;
            }
            const std::size_t loaded = log.find(": " + copy.name + " loaded successfully.");
            ASSERT_NE(loaded, std::string::npos) << log;
            EXPECT_NE(log.find("In " + copy.name + " 1 line was left out: line " + std::to_string(copy.number) + " \"" +
                                   copy.line + "\" (" + copy.reason + ").",
                               loaded),
                      std::string::npos)
                << log;
        }
        EXPECT_FALSE(Holds(log, "In a" + extension + " ")) << log;
        EXPECT_FALSE(Holds(log, "In b" + extension + " ")) << log;
    }
};

const std::string kNotInSequence = "does not continue the x sequence";

TEST_P(TextPatternLines, ACopyWithALineThatIsNoPointReadsAsTheFileAndTheLogNamesTheLine) {
    const fs::path real = fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt";
    if (!fs::exists(real)) GTEST_SKIP() << "no real instrument files";
    const std::string original = ReadFile(real);
    const long footer = std::count(original.begin(), original.end(), '\n') + 1;
    ExpectCopiesReadAsTheFile(".xy", original,
                              {{"a_footer.xy", original + "2751 points\n", footer, "2751 points", kNotInSequence},
                               {"a_zero.xy", original + "0\n", footer, "0", kNotInSequence},
                               {"a_bom.xy", "\xEF\xBB\xBF" + original, 0, "", ""},
                               {"a_count_pair.xy", "4001 2\r\n" + original, 1, "4001 2", kNotInSequence},
                               {"a_range.xy", "20.00 100.00 0.02\r\n" + original, 1, "20.00 100.00 0.02",
                                kNotInSequence},
                               {"a_x_alone.xy", original + "100.02", footer, "100.02", "no x,y pair after the data"}},
                              " ");
}

// The same pattern as a spreadsheet saves it, "x,y" under a header line.
TEST_P(TextPatternLines, ACommaSeparatedCopyWithALineThatIsNoPointReadsAsTheFileAndTheLogNamesTheLine) {
    const fs::path real = fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt";
    if (!fs::exists(real)) GTEST_SKIP() << "no real instrument files";
    std::string original = "2Theta,Intensity\r\n";
    const auto points = RealPoints(ReadFile(real));
    for (const auto& [x, y] : points) original += x + "," + y + "\r\n";
    const long footer = static_cast<long>(points.size()) + 2;
    ExpectCopiesReadAsTheFile(".csv", original,
                              {{"a_footer.csv", original + "2751 points\r\n", footer, "2751 points", kNotInSequence},
                               {"a_zero.csv", original + "0,0\r\n", footer, "0,0", kNotInSequence},
                               {"a_end.csv", original + "End\r\n", footer, "End", "no x,y pair after the data"}},
                              ",");
}

// A pattern as a new user would write one: 5 to 60 degrees at 0.02, peaks at 20 and 45 on a
// background, x with two decimals and whole counts, lines ending in a line feed.
std::string Planted(double first, double last, double step, const char* format, std::vector<double> peaks) {
    std::string text;
    char line[64];
    const auto count = static_cast<long>(std::lround((last - first) / step));
    for (long i = 0; i <= count; ++i) {
        const double x = first + step * static_cast<double>(i);
        double y = 100;
        for (double centre : peaks) y += 5000 * std::exp(-0.5 * std::pow((x - centre) / 0.15, 2));
        std::snprintf(line, sizeof line, format, x, y);
        text += line;
    }
    return text;
}

const std::string kNotANumber = "value not a number";

// The data are judged on the whole file: a header line of numbers, a count or a date before them
// is no point, a value that is not wholly a number gives none, and an x alone after them is no
// end of the range; each such line is named.
TEST_P(TextPatternLines, ACopyWithAHeaderOfNumbersOrAnXAloneAtTheEndReadsAsTheFileAndTheLogNamesTheLine) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const std::string full = Planted(5, 60, 0.02, "%.2f %.0f\n", {20, 45});
    ASSERT_EQ(std::count(full.begin(), full.end(), '\n'), 2751);
    ExpectCopiesReadAsTheFile(".xy", full,
                              {{"a_count_pair.txt", "2751 2\n" + full, 1, "2751 2", kNotInSequence},
                               {"a_date.txt", "2024-05-01 10:32:11\n" + full, 1, "2024-05-01 10:32:11", kNotANumber},
                               {"a_range.txt", "5.00 60.00 0.02\n" + full, 1, "5.00 60.00 0.02", kNotInSequence},
                               {"a_slashes.txt", "01/05/2024 10:32\n" + full, 1, "01/05/2024 10:32", kNotANumber},
                               {"a_x_alone.xy", full + "60.02", 2752, "60.02", "no x,y pair after the data"}},
                              " ");
}

// The same pattern as "x,y" pairs: a header line of numbers, a count or a date before the data
// is no point, and a value that is not wholly a number gives none; each such line is named.
TEST_P(TextPatternLines, ACommaSeparatedCopyWithAHeaderOfNumbersOrADateReadsAsTheFileAndTheLogNamesTheLine) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const std::string full = Planted(5, 60, 0.02, "%.2f,%.0f\n", {20, 45});
    ExpectCopiesReadAsTheFile(".csv", full,
                              {{"a_count_pair.csv", "2751,2\n" + full, 1, "2751,2", kNotInSequence},
                               {"a_date.csv", "2024-05-01,10:32:11\n" + full, 1, "2024-05-01,10:32:11", kNotANumber},
                               {"a_range.csv", "5.00,60.00\n" + full, 1, "5.00,60.00", kNotInSequence},
                               {"a_slashes.csv", "01/05/2024,10:32\n" + full, 1, "01/05/2024,10:32", kNotANumber}},
                              ",");
}

// A pattern measured in two ranges is read whole, the jump between them a gap; a pattern file whose
// extension is written in mixed case is named with why it is not read.
TEST_P(TextPatternLines, TwoRangesAreOnePatternAndAMixedCaseExtensionIsNamed) {
    const fs::path data = Work() / "data", output = Work() / "out";
    const std::string full = Planted(5, 60, 0.02, "%.2f %.0f\n", {20, 45});
    WriteFile(data / "full.xy", full);
    WriteFile(data / "other.xy", Planted(5, 60, 0.02, "%.2f %.0f\n", {30, 50}));
    WriteFile(data / "ranges.xy",
              Planted(2, 4, 0.005, "%.3f %.0f\n", {3}) + Planted(10, 80, 0.005, "%.3f %.0f\n", {20, 45}));
    WriteFile(data / "ranges.csv",
              Planted(2, 4, 0.005, "%.3f,%.0f\n", {3}) + Planted(10, 80, 0.005, "%.3f,%.0f\n", {20, 45}));
    WriteFile(data / "e.Xy", full);
    WriteFile(data / "c.Raw", full);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const char* ranges : {"ranges.xy", "ranges.csv"}) {
        EXPECT_TRUE(Holds(log, std::string(": ") + ranges + " loaded successfully.")) << log;
        EXPECT_FALSE(Holds(log, std::string("In ") + ranges + " ")) << log;
    }
    for (const auto& [name, lower, upper] : {std::tuple{"e.Xy", ".xy", ".XY"}, std::tuple{"c.Raw", ".raw", ".RAW"}}) {
        const std::string extension = std::string(name).substr(1);
        EXPECT_TRUE(Holds(log, std::string("File ") + name + " appears to have no profile data. Its extension \"" +
                                   extension + "\" is not one the program reads: extensions are read in lower or "
                                   "upper case, as \"" + lower + "\" or \"" + upper + "\"."))
            << log;
    }
    EXPECT_TRUE(Holds(log, "Data Set 1 completed; 4 files loaded out of a possible 6.")) << log;

    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    trov::app::DataArchive samples;
    ASSERT_EQ(samples.OpenFile(database.string(), false), 0) << database;
    // The same two ranges as "x,y" pairs read as they do as an x-y file: each point at its own x.
    std::vector<std::vector<float>> profiles;
    for (std::int32_t i = 1; i <= samples.count(); ++i) {
        if (samples.itemName(i) != "ranges.xy" && samples.itemName(i) != "ranges.csv") continue;
        SCOPED_TRACE(samples.itemName(i));
        const auto ranges = samples.GetPattern(i);
        EXPECT_EQ(ranges->StartAngle(), 2);
        EXPECT_NEAR(ranges->EndAngle(), 80, 1e-4);
        profiles.push_back(trov::readertest::Floats(ranges->profile()));
    }
    samples.CloseArchive();
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0], profiles[1]);
}

INSTANTIATE_TEST_SUITE_P(Trees, TextPatternLines, ::testing::ValuesIn(E2eTrees()),
                         [](const auto& info) { return info.param; });

}  // namespace text_lines
