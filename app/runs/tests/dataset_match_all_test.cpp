// The match-all stage of a data set: the bytes of "correlations.txt", its values against scipy,
// the peak tests against the matching library's MatchPeaks, the full-profile similarity, the
// offsets file, the range, the limits and the settings families.

#include "app/runs/dataset_match_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <limits>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/matching/correlation_matrix_text.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_matching.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/runs/setup_tables.h"
#include "pattern/similarity_exports.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

// Numbers of a text, every run of blanks, tabs, commas and line ends a separator.
std::vector<float> Numbers(const std::string& text) {
    // Works on a copy in which commas become blanks, because the stream itself skips only white
    // space. Reading ends at the first word that is not a number, so callers check the count
    // before they use the values.
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    std::vector<float> v;
    float x;
    while (in >> x) v.push_back(x);
    return v;
}

// Sets up a run of one data set whose folder takes the database, the matrix files and both logs. A
// test first stores its patterns, then chooses the comparison tests and weights in Prefs(), and
// then calls Match and reads the files. Without the measured data Mixtures returns nothing and the
// test is skipped.
class DatasetMatchAll : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        folder_ = Folder("out/PXRD1");
        LogInto(folder_);
        run_.numDataSets = 1;
        run_.dataSetUsed[0] = 1;
        run_.dataTypeName[0] = "Powder XRD";
        // The closing slash is deliberate: the stage gets the folder in this form, while the tests
        // use folder_ without it.
        run_.combinationFolder[0] = folder_.string() + "/";
        run_.sampleDatabase[0] = (folder_ / "samples.par").string();
        // The tables are shared by the whole process; a match range set by one test would
        // otherwise narrow the comparison in the next.
        SetupTables() = DatasetSetupTables{};
    }
    void TearDown() override {
        SetupTables() = DatasetSetupTables{};
        RunsTest::TearDown();
    }

    // Noisy, shifted mixtures of two measured profiles on one grid.
    std::vector<std::unique_ptr<Pattern>> Mixtures(int count) {
        std::vector<std::unique_ptr<Pattern>> out;
        Pattern a, b;
        if (!HaveRealData() || a.LoadFromFile((RealDataDir() / "Cu3Au-1.raw").string(), "") != 0 ||
            b.LoadFromFile((RealDataDir() / "BT86.raw").string(), "") != 0)
            return out;
        const std::vector<float> ya = ToFloats(a.profile()), yb = ToFloats(b.profile());
        // At most 600 points, and 8 are kept free at the end of the shorter profile, so that
        // reading the first profile up to 2 points further on stays inside it.
        const std::size_t points = std::min<std::size_t>(600, std::min(ya.size(), yb.size()) - 8);
        // The fixed seed makes every call produce the same noise, so files from separate matches
        // can be compared byte for byte.
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        // The share of the first profile, chosen by k % 4, while k % 3 gives its shift. Pattern k
        // = 5 thus has 0.8 of the first profile, shifted by 2 points, and 0.2 of the second.
        const float mixA[4] = {1.0f, 0.8f, 0.2f, 0.5f};
        for (int k = 0; k < count; ++k) {
            std::vector<float> y(points);
            // Starting at 1 keeps the divisor below from ever being 0.
            float top = 1.0f;
            for (std::size_t p = 0; p < points; ++p) {
                y[p] = mixA[k % 4] * ya[p + static_cast<std::size_t>(k % 3)] + (1.0f - mixA[k % 4]) * yb[p] +
                       5.0f * noise(random) + 100.0f;
                top = std::max(top, y[p]);
            }
            // Normalised, as a run prepares patterns for matching.
            for (float& v : y) v /= top;
            auto pattern = std::make_unique<Pattern>();
            pattern->profile(Singles(y));
            pattern->StartAngle(10.0f);
            // The points are 0.02 apart, so 600 points run from 10 to 21.98.
            pattern->EndAngle(10.0f + static_cast<float>(points - 1) * 0.02f);
            out.push_back(std::move(pattern));
        }
        return out;
    }

    // The records only borrow the patterns, which the caller keeps. They are named r1.raw, r2.raw
    // and so on, in the order of the matrix rows.
    void Store(const std::vector<std::unique_ptr<Pattern>>& patterns) {
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (std::size_t k = 0; k < patterns.size(); ++k)
            records.emplace_back("r" + std::to_string(k + 1) + ".raw", patterns[k].get());
        MakeDatabase(run_.sampleDatabase[0], records);
    }

    // Synthetic processed patterns with fixed peak lists, for the peak tests.
    std::vector<std::unique_ptr<Pattern>> PeakPatterns() {
        // The first two lists nearly agree, and so do the last two, where the fourth has one peak
        // more. This gives the peak tests close pairs, distant pairs and lists of unequal length.
        const std::vector<std::vector<std::array<float, 3>>> peaks{
            {{15.0f, 1.0f, 0.1f}, {22.0f, 0.6f, 0.1f}, {30.0f, 0.8f, 0.15f}},
            {{15.05f, 0.9f, 0.12f}, {22.05f, 0.7f, 0.1f}, {30.1f, 0.7f, 0.15f}},
            {{18.0f, 1.0f, 0.2f}, {26.0f, 0.5f, 0.1f}},
            {{18.1f, 0.8f, 0.2f}, {26.1f, 0.6f, 0.12f}, {33.0f, 0.3f, 0.1f}},
        };
        std::vector<std::unique_ptr<Pattern>> out;
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            auto p = PeakPatternOf(10.0f, 1501, peaks[k], static_cast<unsigned>(k + 3));
            std::vector<float> xs;
            // Only the first number of each triple, the position, goes into the peak list.
            for (const auto& q : peaks[k]) xs.push_back(q[0]);
            SetPeaksAt(*p, xs);
            out.push_back(std::move(p));
        }
        return out;
    }

    // Runs the stage for the first data set in a context of its own and returns its code, 0 or 1.
    // Calling it again writes the files anew, which the thread comparisons rely on.
    std::int16_t Match(std::int32_t threads = 0) {
        RunContext context = Context();
        return matchAllPatterns(context, 0, threads);
    }
    std::string Correlations() const { return ReadFile(folder_ / "correlations.txt"); }
    std::string RunLogText() const { return ReadFile(folder_ / "TROVlog.txt"); }
    std::string ErrorLogText() const { return ReadFile(folder_ / "errorlog.txt"); }

    fs::path folder_;
};

TEST(CorrelationMatrixText, LeadingBlankTabsAndALastBlankLine) {
    // The values fill the matrix row by row. Each value is followed by a tab, the last of a row
    // included, and the closing line holds a single blank.
    EXPECT_EQ(CorrelationMatrixText({1.0f, 0.25f, -0.5f, 1.0f}, 2), " 1\t0.25\t\r\n -0.5\t1\t\r\n \r\n");
    EXPECT_EQ(CorrelationMatrixText({0.1234567f}, 1), " 0.1234567\t\r\n \r\n");
}

TEST(CorrelationMatrixText, EveryValueIsWrittenAsSingleTextWritesIt) {
    char buffer[40];
    std::size_t checked = 0;
    auto check = [&](float v) {
        // The function returns the number of characters it wrote, and the string is built from
        // that length, not from a terminating zero.
        const std::string written(buffer, WriteSingleText(buffer, v));
        // A failure is added only on a mismatch, which keeps a loop of a million values quick. The
        // hexadecimal form shows the exact single, which a rounded decimal could hide.
        if (written != SingleText(v, '.')) ADD_FAILURE() << std::hexfloat << v << ": " << written;
        ++checked;
    };
    // Every single that a four-decimal text below 10 reads as (the library's matrix values),
    // and its neighbours.
    for (int k = -99999; k <= 99999; ++k) {
        char text[24];
        // The text is read back with from_chars, which pays no attention to the locale. The value
        // converted directly from the double is checked as a fourth one below.
        const int length = std::snprintf(text, sizeof text, "%.4f", k / 10000.0);
        float v = 0.0f;
        std::from_chars(text, text + length, v);
        for (float w : {v, std::nextafter(v, 100.0f), std::nextafter(v, -100.0f), static_cast<float>(k / 10000.0)})
            check(w);
    }
    // Singles of every size and sign, from their bits.
    std::mt19937 random(11);
    // Random bits also yield infinities, NaNs and denormal numbers, which a random range of values
    // would hardly reach.
    for (int i = 0; i < 200000; ++i) check(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    // Zeros of both signs, values around 10, very large and very small ones, and those that are
    // not finite.
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 1e-5f, 9.99995f, 9.99996f, 10.0f, 99999.5f, 1e7f, -3.4e38f,
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::denorm_min()})
        check(v);
    // Guards against a loop that silently checks too little: 199,999 steps of 4 values, 200,000
    // random ones and 14 single ones make 1,000,010.
    EXPECT_GT(checked, 1000000u);
}

TEST(CorrelationMatrixText, TheSameTextOnAnyNumberOfThreadsAndInTheFile) {
    // Four-decimal values mixed with arbitrary ones, as the peak tests add them.
    const std::int32_t n = 157;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> k(-10000, 10000);
    std::uniform_real_distribution<float> any(-2.0f, 2.0f);
    std::vector<float> matrix(static_cast<std::size_t>(n * n));
    for (std::size_t c = 0; c < matrix.size(); ++c) {
        char text[24];
        const int length = std::snprintf(text, sizeof text, "%.4f", k(random) / 10000.0);
        std::from_chars(text, text + length, matrix[c]);
        // Every seventh cell gets an arbitrary amount added, and every eleventh is then set to 0;
        // a cell in both series, such as 77, ends up as 0.
        if (c % 7 == 0) matrix[c] += any(random);
        if (c % 11 == 0) matrix[c] = 0.0f;
    }
    // The expected text is put together value by value with SingleText, independently of the code
    // that shares the rows among threads.
    std::string expected;
    for (std::int32_t r = 0; r < n; ++r) {
        expected += ' ';
        for (std::int32_t c = 0; c < n; ++c) expected += SingleText(matrix[static_cast<std::size_t>(r * n + c)], '.') + '\t';
        expected += "\r\n";
    }
    expected += " \r\n";
    // 157 rows divide evenly by neither 3 nor 8, so the threads get unequal shares and the joins
    // between them are tested too.
    for (std::int32_t threads : {1, 3, 8}) EXPECT_EQ(CorrelationMatrixText(matrix, n, threads), expected) << threads;
    const fs::path file = fs::path(::testing::TempDir()) / "correlations_text_test.txt";
    ASSERT_EQ(WriteCorrelationMatrixFile(file, matrix, n, 8), 0);
    // Opened as binary so that the carriage returns are compared as well.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), expected);
    fs::remove(file);
}

TEST_F(DatasetMatchAll, ParallelFilesAreByteForByteThoseOfOneThread) {
    // Noisy, shifted mixtures of measured patterns; enough of them for the library's panel
    // products and for every thread to take rows.
    const auto patterns = Mixtures(150);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    struct Case {
        const char* name;
        bool fullProfile;
    };
    for (const Case& c : {Case{"defaults", false}, Case{"with the full-profile distance", true}}) {
        Prefs().ZTma5 = c.fullProfile ? 1 : 0;
        // The weights of the tests switched on add up to 1 in both cases, 0.5 + 0.5 and 0.4 + 0.4
        // + 0.2; otherwise the stage would refuse the matrix.
        Prefs().ZTw1 = Prefs().ZTw2 = c.fullProfile ? 0.4f : 0.5f;
        Prefs().ZTw5 = c.fullProfile ? 0.2f : 0.0f;
        std::string one[2];
        // One thread has to come first, since its two files are the reference for the run on
        // eight.
        for (std::int32_t threads : {1, 8}) {
            ASSERT_EQ(Match(threads), 0) << c.name << ErrorLogText();
            const std::string files[2] = {Correlations(), ReadFile(folder_ / "correlations_offsets.txt")};
            if (threads == 1) {
                one[0] = files[0];
                one[1] = files[1];
                continue;
            }
            // The comparison is made inside EXPECT_TRUE so that a difference does not print two
            // files of 22,500 values each.
            EXPECT_TRUE(files[0] == one[0]) << c.name << ": correlations.txt differs";
            EXPECT_TRUE(files[1] == one[1]) << c.name << ": correlations_offsets.txt differs";
        }
        // With the full-profile distance the stage adds that test's weight to every cell, so its
        // file no longer repeats the library's values.
        if (c.fullProfile) continue;
        // The stage writes each value of the library's file, read as a single, as SingleText
        // writes it.
        const std::vector<float> library = Numbers(one[1]);
        ASSERT_EQ(library.size(), 150u * 150u);
        std::string expected;
        for (std::size_t r = 0; r < 150; ++r) {
            expected += ' ';
            for (std::size_t col = 0; col < 150; ++col) expected += SingleText(library[r * 150 + col], '.') + '\t';
            expected += "\r\n";
        }
        EXPECT_TRUE(one[0] == expected + " \r\n");
    }
}

TEST_F(DatasetMatchAll, TheTestsFamilyFollowsTheStartOfTheTypeName) {
    // A copy is changed, so the defaults checked at the end through Prefs() stay as they were.
    Settings s = Prefs();
    s.ZTma3 = 1;
    s.ZTw1_Raman = 0.1f;
    s.ZTw2_DSC = 0.2f;
    s.ZTw5_Other = 0.3f;
    // Test n stands at index n - 1, so ZTma3 is use[2]. The names without an ending belong to
    // powder data.
    EXPECT_EQ(ComparisonTestsFor("Powder XRD", s).use[2], 1);
    EXPECT_EQ(ComparisonTestsFor("Raman", s).weight[0], 0.1f);
    EXPECT_EQ(ComparisonTestsFor("DSC", s).weight[1], 0.2f);
    // "XRD Powder" belongs here because only the start of the name counts, and the powder switch
    // set above must not show up in this family.
    for (const char* other : {"IR", "Other", "Numeric", "XRD Powder"}) {
        EXPECT_EQ(ComparisonTestsFor(other, s).weight[4], 0.3f) << other;
        EXPECT_EQ(ComparisonTestsFor(other, s).use[2], 0) << other;
    }
    const ComparisonTests defaults = ComparisonTestsFor("Powder XRD", Prefs());
    EXPECT_EQ(defaults.use, (std::array<std::int16_t, 5>{1, 1, 0, 0, 0}));
    EXPECT_EQ(defaults.weight, (std::array<float, 5>{0.5f, 0.5f, 0.5f, 0.5f, 0.0f}));
}

// The tests switched on must weigh 1 together, summed as the options' Matching... sums them; the
// refusal names each weight by its key in the type's family, and the full-profile distance
// cannot be on where the offsets are fitted.
TEST(ComparisonTestsFault, WeightsOfTheTestsOnMustSumToOne) {
    // Both arrays run in the order Spearman, Parametric, Kol-Smir, ParaPeaks, full-profile
    // distance. The field said holds just a part of the expected message.
    struct Case {
        const char* type;
        std::array<std::int16_t, 5> use;
        std::array<float, 5> weight;
        bool offsets;
        const char* said;  // empty: the tests run
    };
    // Weights of tests that are off do not count: the first case lists 0.5 four times, yet only
    // two are summed and give 1. A test that is on with weight 0 is accepted, 0.999 is refused,
    // and a weight that is not a number gets its own wording. The last case has a correct sum and
    // fails only because offsets are fitted.
    const Case cases[] = {
        {"Powder XRD", {1, 1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, false, ""},
        {"Powder XRD", {1, 1, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, true, ""},
        {"Powder XRD", {1, 1, 1, 1, 0}, {0.3f, 0.3f, 0.2f, 0.2f, 0.0f}, false, ""},
        {"Powder XRD", {0, 0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, false, ""},
        {"Powder XRD", {1, 1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, false, ""},
        {"Powder XRD", {1, 1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, false,
         "sum to 2, and they must sum to 1, so that a pattern scores 1 against itself: Spearman 0.5 (ZTw1), "
         "Parametric 0.5 (ZTw2), Kol-Smir 0.5 (ZTw3), ParaPeaks 0.5 (ZTw4).\r\nSet the weights in the [Advanced] "
         "section of \"trov.ini\" (ZTma1 to ZTma5 switch the tests on with 1, ZTw1 to ZTw5 are their weights), or in "
         "the options' Matching..., and run again."},
        {"Raman", {1, 0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.25f}, false,
         "sum to 0.75, and they must sum to 1, so that a pattern scores 1 against itself: Spearman 0.5 (ZTw1_Raman), "
         "Full profile distance 0.25 (ZTw5_Raman).\r\nSet the weights in the [Multi] section"},
        {"IR", {0, 1, 0, 0, 0}, {0.5f, 0.999f, 0.5f, 0.5f, 0.0f}, false, "Parametric 0.999 (ZTw2_Other)"},
        {"DSC", {0, 1, 0, 0, 0}, {0.5f, NAN, 0.5f, 0.5f, 0.0f}, false, "give no sum, and they must sum to 1, so that a pattern scores 1 against itself: Parametric no number (ZTw2_DSC)"},
        {"Powder XRD", {0, 0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, false, "no comparison test is switched on."},
        {"Powder XRD", {0, 0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, true,
         "the full-profile distance (ZTma5=1) is not computed where the x-axis offsets are fitted"},
    };
    for (const Case& c : cases) {
        const std::string fault = ComparisonTestsFault({c.use, c.weight}, c.type, c.offsets);
        if (*c.said == '\0') EXPECT_EQ(fault, "") << c.type;
        else EXPECT_NE(fault.find(c.said), std::string::npos) << fault;
    }
}

TEST_F(DatasetMatchAll, ThreeRecordsGiveTheFileByteForByteWithScipysValues) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    // A comma-separated locale changes nothing in the file.
    SetSystemDecimalSeparator(",");
    ASSERT_EQ(Match(), 0);

    // The library's matrix stays as the offsets file; the file holds its values as singles.
    const std::vector<float> library = Numbers(ReadFile(folder_ / "correlations_offsets.txt"));
    // Three records give nine cells; the count also shows that nothing but the matrix stands in
    // the file when no offsets are fitted.
    ASSERT_EQ(library.size(), 9u);
    const std::string text = Correlations();
    EXPECT_EQ(text, CorrelationMatrixText(library, 3));
    // rfind with position 0 can match only at the start, so this checks what the text begins with.
    EXPECT_EQ(text.rfind(" 1\t", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 3), " \r\n");
    EXPECT_EQ(text.find(','), std::string::npos);
    // The working file of the stage must be gone after a successful run.
    EXPECT_FALSE(fs::exists(folder_ / "TROVtemp001.tmp"));

    // The library compares the points of the common range at 50 a unit, its last point left out.
    const auto common = static_cast<std::size_t>((patterns[0]->EndAngle() - patterns[0]->StartAngle()) * 50.0f - 1.0f);
    auto head = [common](const Pattern& p) {
        std::vector<float> y = ToFloats(p.profile());
        y.resize(common);
        return y;
    };
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    // All nine ordered pairs are sent, each record against itself included, under the key
    // "row-column" that the lookup below uses again.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pairs.emplace_back(std::to_string(r) + "-" + std::to_string(c), head(*patterns[r]), head(*patterns[c]));
    const auto scipy = ScipyCorrelations(pairs, Home());
    // Skipping comes only here, so the checks of the file's form above still run on a machine
    // without scipy.
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    const std::vector<float> written = Numbers(text);
    ASSERT_EQ(written.size(), 9u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const auto& [rs, pearson] = scipy.at(std::to_string(r) + "-" + std::to_string(c));
            // The first value of a pair is the Spearman coefficient and the second the Pearson
            // one, each weighted 0.5 as in the default settings.
            EXPECT_NEAR(written[static_cast<std::size_t>(r * 3 + c)], 0.5 * rs + 0.5 * pearson, 1e-4) << r << c;
        }

    const std::string log = RunLogText();
    EXPECT_NE(log.find("Commencing Match All at 31/12/2009 17:05:09"), std::string::npos);
    EXPECT_NE(log.find("Match all performed using: \r\nSpearman test, with weight 0.5\r\nParametric test, with "
                       "weight 0.5\r\n\r\n"),
              std::string::npos);
    // Neither offsets nor a sub-region were asked for, so the log must mention neither.
    EXPECT_EQ(log.find("x-axis offset"), std::string::npos);
    EXPECT_EQ(log.find("Profile matching performed only"), std::string::npos);
    // After a success the window stays busy, whereas a refused match clears the flag.
    EXPECT_TRUE(window_.busy);
    EXPECT_EQ(window_.progressMaximum, 3);
    EXPECT_FALSE(window_.progressVisible);
}

TEST_F(DatasetMatchAll, OneRecordWritesAOneByOneMatrixWithoutProgress) {
    auto patterns = Mixtures(1);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    ASSERT_EQ(Match(), 0);
    EXPECT_EQ(Correlations(), " 1\t\r\n \r\n");
    // With a single record no progress is reported, and the maximum keeps its value of 100 instead
    // of becoming the number of records.
    EXPECT_TRUE(window_.progressValues.empty());
    EXPECT_EQ(window_.progressMaximum, 100);
}

TEST_F(DatasetMatchAll, PeakTestsAloneAreMatchPeaksWeightedAndLeaveNoOffsetsFile) {
    const auto patterns = PeakPatterns();
    Store(patterns);
    // With both correlation tests off, the peak tests provide the whole matrix, and no offsets
    // file may appear.
    Prefs().ZTma1 = 0;
    Prefs().ZTma2 = 0;
    Prefs().ZTma3 = 1;
    Prefs().ZTma4 = 1;
    Prefs().ZTw3 = 0.5f;
    Prefs().ZTw4 = 0.5f;
    ASSERT_EQ(Match(1), 0) << ErrorLogText();
    const std::string one = Correlations();
    EXPECT_FALSE(fs::exists(folder_ / "correlations_offsets.txt"));
    const std::vector<float> written = Numbers(one);
    ASSERT_EQ(written.size(), 16u);
    for (std::int16_t k = 1; k <= 4; ++k)
        for (std::int16_t j = 1; j <= 4; ++j) {
            float ks = 0, pp = 0;
            std::int16_t matched = 0;
            // Records are numbered from 1 in this call but stored from 0, hence the k - 1 and j -
            // 1.
            MatchPeaks(*patterns[k - 1], k, *patterns[j - 1], j, ks, pp, matched);
            const float want = 0.5f * ks * 1.0f + 0.5f * pp * 1.0f;
            // The expected value goes through text and back, as the written one did, so the two
            // can be compared exactly.
            EXPECT_EQ(written[static_cast<std::size_t>((k - 1) * 4 + j - 1)], std::stof(SingleText(want, '.')))
                << k << "," << j;
        }
    EXPECT_NE(RunLogText().find("Match all performed using: \r\nKol-Smir test, with weight 0.5\r\nParaPeaks test, "
                                "with weight 0.5\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(window_.statuses.front(), "Performing peak-based pattern matching (Data set 1). Please wait...");
    EXPECT_EQ(window_.progressValues.back(), 4);

    // Four threads must give the same bytes as the single thread above.
    ASSERT_EQ(Match(4), 0);
    EXPECT_EQ(Correlations(), one);
}

// The full-profile distance d scores 1 - 2d with its weight beside the other tests: the library,
// called once, adds it with -2 times its weight, and the weight is added to every cell.
TEST_F(DatasetMatchAll, TheFullProfileTestTakesOneLibraryCallAndScoresOneMinusTwiceTheDistance) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    Prefs().ZTma5 = 1;
    // 0.25 + 0.25 + 0.5 gives 1, which a record compared with itself has to score.
    Prefs().ZTw1 = Prefs().ZTw2 = 0.25f;
    Prefs().ZTw5 = 0.5f;
    ASSERT_EQ(Match(), 0) << ErrorLogText();
    EXPECT_FALSE(fs::exists(folder_ / "TROVtemp001.tmp"));
    EXPECT_EQ(ErrorLogText().find("First entry"), std::string::npos);

    // The library's own matrix of the same call, kept as the offsets file, and of each test alone.
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    float scratch = 0.0f;
    // Calls the library directly with the chosen switches and weights, in the order Spearman,
    // Pearson, full-profile distance, and returns the path of the matrix it wrote. The files go to
    // Home(), so its "correlations.txt" does not touch the one the stage wrote.
    const auto library = [&](const char* name, std::int32_t s, std::int32_t p, std::int32_t f, float ws, float wp,
                             float wf) {
        const fs::path file = Home() / name;
        EXPECT_EQ(matchAllFullProf(db.GetHandle(), 3, file.c_str(), &scratch, 0.0f, 9999999.0f, 0.0f, s, p, f, ws, wp,
                                   wf, 0),
                  0);
        return file;
    };
    // The weight -1 is -2 times the 0.5 of the full-profile test.
    const fs::path call = library("call.txt", 1, 1, 1, 0.25f, 0.25f, -1.0f);
    EXPECT_EQ(ReadFile(call), ReadFile(folder_ / "correlations_offsets.txt"));
    const std::vector<float> sum = Numbers(ReadFile(call));
    const std::vector<float> correlations = Numbers(ReadFile(library("correlations.txt", 1, 1, 0, 0.5f, 0.5f, 0.0f)));
    const std::vector<float> distance = Numbers(ReadFile(library("distance.txt", 0, 0, 1, 0.0f, 0.0f, 1.0f)));
    const std::vector<float> written = Numbers(Correlations());
    ASSERT_EQ(written.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
        // A record against itself has distance 0, so the library's sum is 0.25 + 0.25 = 0.5, and
        // adding 0.5 gives 1.
        EXPECT_FLOAT_EQ(written[k], sum[k] + 0.5f) << k;
        // The correlations file was made with weights of 0.5, twice those of the run, so it is
        // halved here. The tolerance is wider because two separately rounded files are combined.
        EXPECT_NEAR(written[k], 0.5 * correlations[k] + 0.5 * (1 - 2 * distance[k]), 2e-4) << k;
    }
    // Cells 0, 4 and 8 are the diagonal of the three by three matrix and must be exactly 1.
    for (std::size_t k : {0u, 4u, 8u}) EXPECT_EQ(written[k], 1.0f);
    EXPECT_LT(written[1], 1.0f);
    EXPECT_NE(RunLogText().find("Full profile distance calculation test, with weight 0.5\r\n"), std::string::npos);
}

// Patterns whose ranges do not meet (or meet over too few points) are not compared: the library
// leaves them at distance 0, as it leaves identical profiles, and they score 0 in the full-profile
// test as in every other, not 1; alone and beside Spearman.
TEST_F(DatasetMatchAll, PairsThatCouldNotBeComparedScoreZeroInTheFullProfileTest) {
    auto patterns = Mixtures(4);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    // The third moved far past the others, the fourth to meet the first over 5 points.
    const float span = patterns[0]->EndAngle() - patterns[0]->StartAngle();
    patterns[2]->StartAngle(100.0f);
    patterns[2]->EndAngle(100.0f + span);
    // If the first pattern ends at 21.98, this one starts at 21.90, and at steps of 0.02 they
    // share the points 21.90, 21.92, 21.94, 21.96 and 21.98.
    patterns[3]->StartAngle(patterns[0]->EndAngle() - 0.08f);
    patterns[3]->EndAngle(patterns[0]->EndAngle() - 0.08f + span);
    Store(patterns);
    struct Case { float wS, wF; };
    // The first round uses the full-profile test alone; the second shares the weight equally with
    // Spearman.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.5f, 0.5f}}) {
        Settings& s = Prefs();
        s.ZTma1 = c.wS > 0 ? 1 : 0, s.ZTma2 = 0, s.ZTma5 = 1;
        s.ZTw1 = c.wS, s.ZTw5 = c.wF;
        ASSERT_EQ(Match(), 0) << ErrorLogText();
        const std::vector<float> m = Numbers(Correlations());
        ASSERT_EQ(m.size(), 16u);
        // A record is always comparable with itself, so its distance of 0 must still score 1 here,
        // unlike the 0 of a pair that was not compared.
        for (std::size_t k : {0u, 5u, 10u, 15u}) EXPECT_EQ(m[k], 1.0f) << k;
        // r1-r2 compared; r3 with everyone, r4 with r1 not.
        EXPECT_NE(m[1], 0.0f);
        // A cell is row times 4 plus column: 2 and 8 are r1 with r3, 3 and 12 are r1 with r4. Both
        // halves of the matrix are checked.
        for (std::size_t k : {2u, 8u, 6u, 9u, 11u, 14u, 3u, 12u}) EXPECT_EQ(m[k], 0.0f) << c.wF << " " << k;
    }
}

TEST_F(DatasetMatchAll, TheFirstEntryMustBeExactlyOne) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    struct Case {
        const char* name;
        std::array<std::int16_t, 5> use;
        std::array<float, 5> weight;
        bool passes;
    };
    // The score of a record against itself equals the sum of the weights switched on: 0.5 + 0.5 +
    // 0.3 = 1.3 is refused, 0.35 + 0.35 + 0.3 = 1 passes.
    const Case cases[] = {
        // Identical profiles are at distance 0, which scores 1.
        {"full profile alone", {0, 0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, true},
        {"correlations and full profile", {1, 1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f, 0.3f}, false},
        {"correlations and full profile summing to 1", {1, 1, 0, 0, 1}, {0.35f, 0.35f, 0.5f, 0.5f, 0.3f}, true},
    };
    for (const Case& c : cases) {
        // A refused match must leave no matrix, and one from the case before would look like its
        // result, so it is removed first; the error log is cleared for the same reason.
        fs::remove(folder_ / "correlations.txt");
        fs::remove(folder_ / "errorlog.txt");
        Settings& s = Prefs();
        s.ZTma1 = c.use[0], s.ZTma2 = c.use[1], s.ZTma3 = c.use[2], s.ZTma4 = c.use[3], s.ZTma5 = c.use[4];
        s.ZTw1 = c.weight[0], s.ZTw2 = c.weight[1], s.ZTw3 = c.weight[2], s.ZTw4 = c.weight[3], s.ZTw5 = c.weight[4];
        EXPECT_EQ(Match(), c.passes ? 0 : 1) << c.name;
        EXPECT_EQ(fs::exists(folder_ / "correlations.txt"), c.passes) << c.name;
        EXPECT_EQ(ErrorLogText().find("First entry in correlation matrix is not 1.0!") != std::string::npos, !c.passes)
            << c.name;
    }

    // No slack: peak scores of a record against itself that add up to 0.99999 are not 1.
    Store(PeakPatterns());
    Settings& s = Prefs();
    s.ZTma1 = 0, s.ZTma2 = 0, s.ZTma3 = 1, s.ZTma4 = 1, s.ZTma5 = 0;
    s.ZTw3 = 0.5f, s.ZTw4 = 0.5f;
    // The same patterns pass with weights of 0.5 each, so the refusal that follows comes from the
    // changed weight alone.
    ASSERT_EQ(Match(), 0) << ErrorLogText();
    s.ZTw4 = 0.49999f;
    fs::remove(folder_ / "correlations.txt");
    EXPECT_EQ(Match(), 1);
    EXPECT_FALSE(fs::exists(folder_ / "correlations.txt"));
}

TEST_F(DatasetMatchAll, ShiftCorrectionLeavesTheOffsetsAndASubRegionIsLogged) {
    const auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    run_.processingOptions[0].shiftCorrection = 1;
    // The last two numbers are the limits of the range, which the log repeats as 12.5 to 20.
    SetupTables().DatasetMatchRange[0] = {1.0f, 12.5f, 20.0f};
    ASSERT_EQ(Match(), 0) << ErrorLogText();
    const std::string offsets = ReadFile(folder_ / "correlations_offsets.txt");
    // Two empty lines in a row and the commas are taken as signs of the fitted offsets.
    EXPECT_NE(offsets.find("\n\n\n"), std::string::npos);
    EXPECT_NE(offsets.find(','), std::string::npos);
    const std::string log = RunLogText();
    EXPECT_NE(log.find("Profile matching performed only within the range 12.5 to 20\r\n"), std::string::npos);
    EXPECT_NE(log.find("x-axis offset allowed up to a a0: 0.4, a1: 0.4"), std::string::npos);
    // The working file has to be removed on this path too.
    EXPECT_FALSE(fs::exists(folder_ / "TROVtemp001.tmp"));
}

TEST_F(DatasetMatchAll, RefusalsAndFailuresGoToBothLogs) {
    auto patterns = Mixtures(3);
    if (patterns.empty()) GTEST_SKIP() << "the real data folder is absent";
    Store(patterns);
    // A limit of 2 refuses the three stored records before any matrix is written. The limit is not
    // part of the fixture, so it is raised again below; otherwise the next failure would have the
    // same cause.
    SetEditionPatternLimit(2);
    EXPECT_EQ(Match(), 1);
    const char* limit = "Either too many or too few patterns to do this. Please use between 1 - 2. Exiting Auto Mode.";
    EXPECT_NE(RunLogText().find(limit), std::string::npos);
    EXPECT_NE(ErrorLogText().find(limit), std::string::npos);
    // A refusal must release the window, since no later step of the run will do so.
    EXPECT_FALSE(window_.busy);
    EXPECT_FALSE(fs::exists(folder_ / "correlations.txt"));
    SetEditionPatternLimit(4000);

    // Weights whose diagonal is not 1.
    Prefs().ZTw2 = 0.25f;
    EXPECT_EQ(Match(), 1);
    EXPECT_NE(ErrorLogText().find("First entry in correlation matrix is not 1.0!"), std::string::npos);
    EXPECT_NE(ErrorLogText().find("Major error in Match All for data set 1. Please try reloading database and try "
                                  "again."),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "correlations.txt"));
    // The working file must not be left behind after a failure either.
    EXPECT_FALSE(fs::exists(folder_ / "TROVtemp001.tmp"));

    run_.sampleDatabase[0] = (folder_ / "missing.par").string();
    // The message looked for below was already logged by the previous failure, so the log has to
    // start empty.
    fs::remove(folder_ / "errorlog.txt");
    EXPECT_EQ(Match(), 1);
    EXPECT_NE(ErrorLogText().find("Major error in Match All for data set 1."), std::string::npos);
}

}  // namespace
}  // namespace trov::app::test
