// trov_classify on one pattern (5 to 60 degrees at 0.02, narrow peaks at 20 and 45) written as
// people's tools write comma-separated files: a data frame with its row numbers (",2theta,intensity"),
// R's table with quoted row names, "x, y" with a blank after the comma; and with a few values
// written "-", "n.d." or "NA" among the data, as x-y lines and as pairs. Each is read as the plain
// file: the same range and profile, grouped with it; a line whose value is a word is no point, and
// the run log names it.
#include <cmath>
#include <functional>
#include <tuple>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace csv_layouts {

class CsvLayouts : public E2eTest {};

// The pattern's lines, each as the layout writes point i at x with intensity y.
std::string Written(const std::function<std::string(int, const std::string&, const std::string&)>& line,
                    double a = 20, double b = 45) {
    const std::string plain = PlantedPoints(5, 0.02, 2751, 2, [=](int, double x) {
        return 100 + 2000 * std::exp(-0.5 * std::pow((x - a) / 0.07, 2)) +
               1500 * std::exp(-0.5 * std::pow((x - b) / 0.07, 2));
    });
    std::string text;
    int i = 0;
    for (const std::string& xy : Lines(plain)) {
        const std::size_t blank = xy.find(' ');
        text += line(i++, xy.substr(0, blank), xy.substr(blank + 1)) + "\n";
    }
    return text;
}

TEST_P(CsvLayouts, DataFrameAndCommaBlankFilesReadAsThePlainFileAndWordsForValuesAreNamed) {
    const fs::path data = Work() / "data", output = Work() / "out";
    auto pairs = [](const std::string& separator) {
        return [separator](int, const std::string& x, const std::string& y) { return x + separator + y; };
    };
    // Lines 701, 702 and 1501 (points 700, 701 and 1500) hold a word for their value.
    auto holes = [](const std::string& separator, const std::string& word) {
        return [=](int i, const std::string& x, const std::string& y) {
            return x + separator + (i == 700 || i == 701 || i == 1500 ? word : y);
        };
    };
    const std::map<std::string, std::string> files = {
        {"full.xy", Written(pairs(" "))},
        {"full.csv", Written(pairs(","))},
        {"pandas.csv", ",2theta,intensity\n" + Written([](int i, const std::string& x, const std::string& y) {
                           return std::to_string(i) + "," + x + "," + y;
                       })},
        {"r_table.csv", "\"\",\"2theta\",\"intensity\"\n" +
                            Written([](int i, const std::string& x, const std::string& y) {
                                return "\"" + std::to_string(i + 1) + "\"," + x + "," + y;
                            })},
        {"commablank.csv", Written(pairs(", "))},
        {"dash.xy", Written(holes(" ", "-"))},
        {"nd.csv", Written(holes(",", "n.d."))},
        {"na.csv", Written(holes(",", "NA"))},
        {"other.xy", Written(pairs(" "), 27, 52)},
        {"other_again.csv", Written(pairs(","), 27, 52)},
    };
    for (const auto& [name, text] : files) WriteFile(data / name, text);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 180);
    ASSERT_EQ(process->Status(), 0) << process->Out() << process->Err();
    const std::string log = ReadFile(output / "TROVlog.txt");
    const SampleRun run = ReadSampleRun(output, process->Out());
    ASSERT_EQ(run.stored.size(), files.size()) << log;

    const StoredPattern& plain = run.stored.at("full.csv");
    for (const char* name : {"pandas.csv", "r_table.csv", "commablank.csv"}) {
        SCOPED_TRACE(name);
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_EQ(stored.start, plain.start);
        EXPECT_EQ(stored.end, plain.end);
        EXPECT_EQ(stored.y, plain.y);
        EXPECT_FALSE(Holds(log, std::string("In ") + name + " ")) << log;
    }
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const bool same = !name.starts_with("other");
        EXPECT_EQ(run.Together("full.xy", name), same);
        if (same) EXPECT_GT(run.Similarity("full.xy", name), 0.99);
        EXPECT_NEAR(run.stored.at(name).start, 5, 1e-4);
        EXPECT_NEAR(run.stored.at(name).end, 60, 1e-4);
    }
    // A word where a value should be is no value: the line is left out and named, never the
    // intensity before it taken in its place.
    for (const auto& [name, separator, word] : {std::tuple{"dash.xy", " ", "-"}, std::tuple{"nd.csv", ",", "n.d."},
                                                std::tuple{"na.csv", ",", "NA"}}) {
        SCOPED_TRACE(name);
        const std::string valueAt = std::string(separator) + word + "\" (value not a number)";
        EXPECT_TRUE(Holds(log, std::string("In ") + name + " 3 lines were left out: line 701 \"19.00" + valueAt +
                                   "; line 702 \"19.02" + valueAt + "; line 1501 \"35.00" + valueAt + "."))
            << log;
        const StoredPattern& stored = run.stored.at(name);
        EXPECT_NEAR(stored.PeakBetween(15, 25), 20, 0.03);
        EXPECT_NEAR(stored.PeakBetween(40, 50), 45, 0.03);
    }
}

INSTANTIATE_TEST_SUITE_P(Build, CsvLayouts, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace csv_layouts
