// trov_classify on text patterns as instruments and spreadsheets write them, made at test time
// from the real xy_text.txt: the pattern as written, beside variants with decimal commas, with
// commas or semicolons between x and y, of one or two points, or with every intensity 0. Each
// variant is left out, never "loaded successfully", and the run log says why.
#include <algorithm>
#include <functional>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace text_patterns {

// The real pattern's lines ("20.0 49"), each passed through the edit.
std::string Edited(const std::vector<std::string>& lines, const std::function<std::string(std::string)>& edit,
                   std::size_t count = std::string::npos) {
    std::string text;
    for (std::size_t k = 0; k < lines.size() && k < count; ++k) text += edit(lines[k]) + "\r\n";
    return text;
}

std::string Replaced(std::string line, char from, char to) {
    std::replace(line.begin(), line.end(), from, to);
    return line;
}

class TextPatterns : public E2eTest {};

TEST_P(TextPatterns, VariantsOfAPatternThatWouldReadAsOtherNumbersAreLeftOutWithWhy) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    std::vector<std::string> lines;
    for (const std::string& line : Lines(ReadFile(fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt")))
        if (!line.empty()) lines.push_back(line);
    ASSERT_GT(lines.size(), 1000u);
    const fs::path data = Work() / "patterns";
    auto asWritten = [](std::string line) { return line; };
    // Two more measurements of the same sample, so that the run has something to cluster.
    auto measuredAgain = [](int scale, int step) {
        return [scale, step, k = 0](std::string line) mutable {
            const auto blank = line.find(' ');
            const int y = scale * std::stoi(line.substr(blank + 1)) + (k++ * step) % 11;
            return line.substr(0, blank) + " " + std::to_string(y);
        };
    };
    WriteFile(data / "a.xy", Edited(lines, asWritten));
    WriteFile(data / "b.xy", Edited(lines, measuredAgain(2, 3)));
    WriteFile(data / "c.txt", "# 2theta, counts\r\n" + Edited(lines, measuredAgain(1, 7)));
    const std::map<std::string, std::string> variants = {
        {"a_comma.txt", Edited(lines, [](std::string line) { return Replaced(line, '.', ','); })},
        {"a_comma.csv", Edited(lines, [](std::string line) { return Replaced(Replaced(line, '.', ','), ' ', ';'); })},
        {"a_joined.csv", "2theta;counts\r\n" + Edited(lines, [](std::string line) {
             return Replaced(Replaced(line, '.', ','), ' ', ',');
         })},
        {"a_pairs.txt", Edited(lines, [](std::string line) { return Replaced(line, ' ', ','); })},
        {"a_semicolons.txt", Edited(lines, [](std::string line) { return Replaced(line, ' ', ';'); })},
        {"a_one.txt", Edited(lines, asWritten, 1)},
        {"a_two.xy", Edited(lines, asWritten, 2)},
        {"a_zero.txt", Edited(lines, [](std::string line) { return line.substr(0, line.find(' ')) + " 0"; })},
    };
    for (const auto& [name, text] : variants) WriteFile(data / name, text);
    const std::map<std::string, std::string> why = {
        {"a_comma.txt", "was not read. Its numbers are written with decimal commas, which trov_classify never takes "
                        "for decimal points: write \".\" as the decimal point to have it read."},
        {"a_comma.csv", "was not read. Its numbers are written with decimal commas, which trov_classify never takes "
                        "for decimal points: write \".\" as the decimal point, and a comma between x and y, to have it "
                        "read."},
        {"a_joined.csv", "was not read. Its line 2 (\"20,0,49\") reads both as numbers with decimal commas and as "
                         "values parted by commas."},
        {"a_pairs.txt", "appears to have no profile data. Its lines hold x,y pairs parted by commas, the layout read "
                        "from files named .csv."},
        {"a_semicolons.txt", "appears to have no profile data. Its lines hold x;y pairs parted by semicolons, a layout "
                             "that no reader reads."},
        {"a_one.txt", "appears to have no profile data. It holds only 1 data point."},
        {"a_two.xy", "appears to have no profile data. It holds only 2 data points."},
        {"a_zero.txt", "appears to have no profile data. Every intensity in it is 0."},
    };
    ASSERT_EQ(lines[0], "20.0 49") << "the real file's first line, which a_joined.csv's reason names";

    const fs::path output = Work() / "out";
    auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
    EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const char* name : {"a.xy", "b.xy", "c.txt"})
        EXPECT_TRUE(Holds(log, std::string(": ") + name + " loaded successfully.")) << name << "\n" << log;
    for (const auto& [name, reason] : why) {
        EXPECT_FALSE(Holds(log, ": " + name + " loaded successfully.")) << name << "\n" << log;
        EXPECT_TRUE(Holds(log, "File " + name + " " + reason)) << name << "\n" << log;
    }
    EXPECT_TRUE(Holds(log, "Data Set 1 completed; 3 files loaded out of a possible 11.")) << log;
}

INSTANTIATE_TEST_SUITE_P(Build, TextPatterns, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace text_patterns
