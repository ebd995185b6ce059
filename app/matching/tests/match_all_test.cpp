// Match-all: the combined score of every pair, the results file against a golden file, the
// private matrix file, threads, the questions for large databases, cross-validation by scipy.

#include <cstdio>
#include <sstream>

#include "app/matching/cross_validation.h"
#include "app/matching/match_all.h"
#include "app/matching/peak_matching.h"
#include "app/matching/tests/matching_test_support.h"
#include "pattern/similarity_exports.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

// Six patterns with fixed peak lists, so that only the comparisons decide the scores.
struct Six {
    std::vector<std::unique_ptr<Pattern>> patterns;
    // Each name belongs to the pattern at the same index. Database reads names[k] for every
    // pattern, so this list must not become shorter than patterns.
    std::vector<std::string> names{"p1.raw", "p2.raw", "p3.raw", "p4.raw", "p5.raw", "p6.raw"};
    Six() {
        // The first number of each triple is the peak position. Patterns 1 and 2 have their peaks
        // within 0.1 of each other, and so do the first two peaks of 3 and 4, while 5 shares only
        // the peak at 15.0 with 1. The pairs thus range from close matches to poor ones.
        const std::vector<std::vector<std::array<float, 3>>> peaks{
            {{15.0f, 1.0f, 0.1f}, {22.0f, 0.6f, 0.1f}, {30.0f, 0.8f, 0.15f}},
            {{15.05f, 0.9f, 0.12f}, {22.05f, 0.7f, 0.1f}, {30.1f, 0.7f, 0.15f}},
            {{18.0f, 1.0f, 0.2f}, {26.0f, 0.5f, 0.1f}},
            {{18.1f, 0.8f, 0.2f}, {26.1f, 0.6f, 0.12f}, {33.0f, 0.3f, 0.1f}},
            {{12.0f, 0.4f, 0.1f}, {15.0f, 1.0f, 0.1f}, {35.0f, 0.9f, 0.2f}},
            {{20.0f, 1.0f, 0.3f}},
        };
        const char* chemical[6] = {"Fe2O3, hematite", "hematite", "quartz", "quartz (fine)", "(Unknown)", "corundum"};
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            auto p = PeakPatternOf(10.0f, 1501, peaks[k], static_cast<unsigned>(k + 11));
            std::vector<float> xs;
            for (const auto& q : peaks[k]) xs.push_back(q[0]);
            // The peak list is set from the same positions the profile was built with, so no peak
            // search can influence the scores.
            SetPeaksAt(*p, xs);
            // The fifth pattern keeps the chemical name it was created with, so the set also holds
            // one record without a name of its own.
            if (std::string(chemical[k]) != "(Unknown)") p->ChemicalName(chemical[k]);
            patterns.push_back(std::move(p));
        }
    }
    // Builds the file from the patterns as they are at the time of the call. A test that changes a
    // pattern does so first and then calls this, with a new file name if it already has a
    // database.
    std::unique_ptr<DataArchive> Database(const fs::path& file) const {
        std::vector<std::pair<std::string, const Pattern*>> records;
        for (std::size_t k = 0; k < patterns.size(); ++k) records.emplace_back(names[k], patterns[k].get());
        return MakeDatabase(file, records);
    }
};

// Expected scores are not typed in as numbers. The tests work them out again from the parts, using
// MatchPeaks for the two peak tests and LibraryMatrix for the two profile tests, and compare them
// with the table RunMatchAll returns.
class MatchAll : public MatchingTest {
protected:
    void SetUp() override {
        MatchingTest::SetUp();
        // The matrix file goes to the temporary folder; a folder of its own shows what is left.
        tmp_ = std::make_unique<trov::test::PrivateTmpdir>();
    }
    void TearDown() override {
        // Released before the base class is torn down, the reverse of the order in SetUp.
        tmp_.reset();
        MatchingTest::TearDown();
    }
    // True when a run has removed its matrix file again. Files the tests write themselves must go
    // to Home(), or this check would count them as leftovers.
    bool TemporaryFolderEmpty() const { return fs::is_empty(tmp_->path()); }

    std::unique_ptr<trov::test::PrivateTmpdir> tmp_;
};

// The library's full-profile matrix of a database, as match-all asks for it.
std::vector<float> LibraryMatrix(DataArchive& db, std::int32_t t0, std::int32_t t1, float w0, float w1,
                                 const fs::path& file) {
    // t0 and w0 are the flag and weight of the Spearman test, t1 and w1 those of the parametric
    // one. A failed call is recorded but does not end the test, so a caller that indexes the
    // result should check its size first.
    float work = 0.0f;
    EXPECT_EQ(matchAllFullProf(db.GetHandle(), db.count(), file.c_str(), &work, 0.0f, 100000.0f, 0.0f, t0, t1, 0, w0,
                               w1, 0.0f, 0),
              0);
    // Reads the numbers row by row into one flat list. With six patterns, the score of row i and
    // column j, both counted from 1, is at (i - 1) * 6 + j - 1, so row 2, column 3 is at index 8.
    std::ifstream in(file);
    std::vector<float> v;
    float x;
    while (in >> x) v.push_back(x);
    return v;
}

// Both lists run in the order Spearman, Parametric, Kol-Smir, ParaPeaks. The four weights differ,
// so mixing up two of them changes the scores, and each is exact in binary, so reading them from
// text adds no rounding error.
MatchAllInput AllFour() {
    MatchAllInput in;
    in.tests = {1, 1, 1, 1};
    in.weightTexts = {"0.5", "0.25", "0.75", "0.125"};
    return in;
}

TEST_F(MatchAll, EachScoreIsThePeakTestsWeightedPlusTheLibrarysValue) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    const MatchAllOutcome out = RunMatchAll(AllFour(), *db);
    ASSERT_EQ(out.output, MatchAllOutcome::Output::Grid);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.status, "Results:");
    const std::vector<float> library = LibraryMatrix(*db, 1, 1, 0.5f, 0.25f, Home() / "library.txt");
    // Six by six values. Stopping here keeps the indexing below inside the list if the library
    // call failed.
    ASSERT_EQ(library.size(), 36u);
    for (std::int32_t i = 1; i <= 6; ++i) {
        for (std::int32_t j = 1; j <= 6; ++j) {
            float ks, pp;
            std::int16_t n;
            // The row's pattern goes first and the column's second, and the diagonal is covered
            // too, where a pattern meets itself.
            MatchPeaks(*six.patterns[i - 1], static_cast<std::int16_t>(i), *six.patterns[j - 1],
                       static_cast<std::int16_t>(j), ks, pp, n);
            float peakPart = 0.125f * pp;
            float ksPart = 0.75f * ks;
            // The comparison is for exact equality, so the order of the additions matters: the two
            // peak parts first, then the library's value. Another grouping can differ in the last
            // bit of a float.
            const float want = (peakPart + ksPart) + library[static_cast<std::size_t>((i - 1) * 6 + j - 1)];
            EXPECT_EQ(out.table.Score(i, j), want) << i << "," << j;
            EXPECT_TRUE(out.table.HasScore(i, j));
        }
    }
    // The weights appear as they were typed, and each test's entry ends with a tab, the last one
    // included.
    EXPECT_EQ(out.table.header, "Match all performed using: \tSpearman test, with weight 0.5\tParametric test, with "
                                "weight 0.25\tKol-Smir test, with weight 0.75\tParaPeaks test, with weight 0.125\t");
    // The records hold the last pattern's peak results against every pattern.
    ASSERT_EQ(out.records.size(), 6u);
    float ks, pp;
    std::int16_t n;
    MatchPeaks(*six.patterns[5], 6, *six.patterns[2], 3, ks, pp, n);
    EXPECT_EQ(out.records[2].kolSmir, ks);
    EXPECT_EQ(out.records[2].recordName, "p3.raw");
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(MatchAll, OneAndFourThreadsGiveTheSameTable) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    MatchAllInput in = AllFour();
    in.threads = 1;
    const MatchAllOutcome one = RunMatchAll(in, *db);
    in.threads = 4;
    const MatchAllOutcome four = RunMatchAll(in, *db);
    // Exact equality, not closeness: the way rows are shared out among threads must not change a
    // single bit of a score.
    for (std::int32_t i = 1; i <= 6; ++i)
        for (std::int32_t j = 1; j <= 6; ++j) EXPECT_EQ(one.table.Score(i, j), four.table.Score(i, j));
}

TEST_F(MatchAll, OnlyPeakTestsCallNoLibraryAndOnlySpearmanIsTheLibrarysValue) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    MatchAllInput peaks;
    peaks.tests = {0, 0, 1, 1};
    peaks.weightTexts = {"0.5", "0.5", "1", "1"};
    const MatchAllOutcome p = RunMatchAll(peaks, *db);
    // Tests that are switched off are left out of the header, even though they have a weight text
    // of 0.5 here.
    EXPECT_EQ(p.table.header, "Match all performed using: \tKol-Smir test, with weight 1\tParaPeaks test, with weight 1\t");
    float ks, pp;
    std::int16_t n;
    MatchPeaks(*six.patterns[0], 1, *six.patterns[1], 2, ks, pp, n);
    // Both weights are 1, so the score is the bare sum of the two peak results, with no profile
    // part added.
    EXPECT_EQ(p.table.Score(1, 2), pp + ks);
    EXPECT_TRUE(TemporaryFolderEmpty());

    MatchAllInput spearman;
    // With one test at weight 1, the score must equal the library's number exactly. The two peak
    // tests keep a weight of 0.5 but are off, so any trace of them in a score would show.
    spearman.tests = {1, 0, 0, 0};
    spearman.weightTexts = {"1", "0", "0.5", "0.5"};
    const MatchAllOutcome s = RunMatchAll(spearman, *db);
    const std::vector<float> library = LibraryMatrix(*db, 1, 0, 1.0f, 0.0f, Home() / "library.txt");
    for (std::int32_t i = 1; i <= 6; ++i)
        for (std::int32_t j = 1; j <= 6; ++j)
            EXPECT_EQ(s.table.Score(i, j), library[static_cast<std::size_t>((i - 1) * 6 + j - 1)]);
    // The last pattern's peak results are still there for the records.
    MatchPeaks(*six.patterns[5], 6, *six.patterns[0], 1, ks, pp, n);
    ASSERT_EQ(s.records.size(), 6u);
    EXPECT_EQ(s.records[0].kolSmir, ks);
    EXPECT_EQ(s.records[0].paraPeaks, pp);
}

TEST_F(MatchAll, AnIgnoredPatternHasNoProfilePartInItsRowAndColumn) {
    Six six;
    // Set before the database is built, so that the stored record carries the mark.
    six.patterns[2]->item("Ignore", Variant::I2(1));
    auto db = six.Database(Home() / "six.par");
    MatchAllInput in;
    // The peak tests are off, so the profile part is the whole score and a skipped pattern shows
    // as exactly 0 in its row and its column.
    in.tests = {1, 1, 0, 0};
    const MatchAllOutcome out = RunMatchAll(in, *db);
    for (std::int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(out.table.Score(3, k), 0.0f);
        EXPECT_EQ(out.table.Score(k, 3), 0.0f);
    }
    // Makes sure that the zeros above come from the mark and not from a table that is zero
    // throughout.
    EXPECT_NE(out.table.Score(1, 2), 0.0f);
}

TEST_F(MatchAll, TheResultsFileEqualsItsGoldenFileUnderACommaSeparator) {
    SetSystemDecimalSeparator(",");
    Six six;
    auto db = six.Database(Home() / "six.par");
    MatchAllInput in = AllFour();
    // Weights are typed with the user's separator, so they have to change along with it.
    in.weightTexts = {"0,5", "0,25", "0,75", "0,125"};
    MatchAllOutcome out = RunMatchAll(in, *db);
    ASSERT_EQ(out.output, MatchAllOutcome::Output::Grid);
    out.table.databaseFile = "/data/minerals.par";  // the golden file does not know the test's folder
    const fs::path file = Home() / "match all.txt";
    ASSERT_EQ(WriteMatchAllReport(file, out.table), 0);
    const std::string written = ReadFile(file);
    const std::string golden = ReadFile(fs::path(TROV_TEST_DATA_DIR) / "match_all_results.txt");
    // The whole text is compared, so spaces, tabs and line ends count as well. A deliberate change
    // to the report format needs a new golden file.
    EXPECT_EQ(written, golden);
    // A comma in a name stays; the settings line keeps the user's separator, the scores have ".".
    EXPECT_NE(written.find("Fe2O3, hematite\t p1.raw\t"), std::string::npos);
    EXPECT_NE(written.find("with weight 0,5\t"), std::string::npos);
    // Replaces the second character, which is the decimal point only while the score has one digit
    // before it and no minus sign.
    EXPECT_EQ(out.table.ScoreText(1, 2, ','), out.table.ScoreText(1, 2, '.').replace(1, 1, ","));
}

TEST_F(MatchAll, AFailedWriteGivesNonZeroAndKeepsTheOldFile) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    const MatchAllOutcome out = RunMatchAll(AllFour(), *db);
    WriteFile(Home() / "plain", "x");
    // "plain" is a file, so nothing can be created beneath it. The next line tries a folder that
    // does not exist, which is reported as a failure and not created on the way.
    EXPECT_NE(WriteMatchAllReport(Home() / "plain" / "results.txt", out.table), 0);
    EXPECT_NE(WriteMatchAllReport(Home() / "missing" / "results.txt", out.table), 0);
    EXPECT_NE(CrossValidate(out.table, 6, Home() / "plain" / "cv.txt"), 0);
    EXPECT_EQ(ReadFile(Home() / "plain"), "x");
}

TEST_F(MatchAll, LimitsQuestionsAndEmptyDatabases) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    MatchAllInput in = AllFour();
    // One below the six patterns of the database, so the run is refused with a message that names
    // the limit, and the table stays empty.
    in.matchAllLimit = 5;
    MatchAllOutcome out = RunMatchAll(in, *db);
    EXPECT_EQ(out.output, MatchAllOutcome::Output::None);
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, the database is too large to do this. Please use a maximim of 5 patterns.");
    EXPECT_EQ(out.table.n(), 0);

    auto empty = MakeDatabase(Home() / "empty.par", {});
    out = RunMatchAll(AllFour(), *empty);
    EXPECT_EQ(out.output, MatchAllOutcome::Output::None);
    // A database without patterns gives no output, yet it does not count as an error.
    EXPECT_FALSE(out.failed);

    in = AllFour();
    // One weight that is no number fails the whole run, and the user sees a general message that
    // does not name the weight.
    in.weightTexts[2] = "much";
    out = RunMatchAll(in, *db);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.status, "Error in Match All");
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, an error occurred during the Match All process. Please reload the database and try again.");

    // A pattern whose range runs backwards stops the peak stage at its row.
    six.patterns[3]->StartAngle(50.0f);
    auto bad = six.Database(Home() / "bad.par");
    out = RunMatchAll(AllFour(), *bad);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(prompter_->messages().back(), "Problem with test pattern.");
    // Rows 1 to 3 were finished before the fourth pattern stopped the run, and their scores are
    // kept. HasScore tells a pair that was not reached from one whose score is 0.
    EXPECT_TRUE(out.table.HasScore(3, 1));
    EXPECT_FALSE(out.table.HasScore(4, 1));
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(MatchAll, MoreThan250PatternsGoToAFileTheUserChooses) {
    std::vector<std::unique_ptr<Pattern>> many;
    std::vector<std::pair<std::string, const Pattern*>> records;
    // 251 is the smallest count above the limit for the grid. Each pattern is short and has a
    // single peak, moved by 0.001 from one to the next, so the first lies at 10.4 and the last at
    // 10.65.
    for (int k = 0; k < 251; ++k) {
        many.push_back(PeakPatternOf(10.0f, 60, {{{10.4f + 0.001f * k, 1.0f, 0.05f}}}, static_cast<unsigned>(k)));
        records.emplace_back("m" + std::to_string(k), many.back().get());
    }
    auto db = MakeDatabase(Home() / "many.par", records);
    MatchAllInput in;
    in.tests = {1, 0, 0, 0};
    in.weightTexts = {"1", "0", "0", "0"};
    // Answers are queued before the run that asks for them. Cancelling the question ends this
    // first run without output.
    prompter_->QueueMessage(MsgAnswer::Cancel);
    MatchAllOutcome out = RunMatchAll(in, *db);
    EXPECT_EQ(out.output, MatchAllOutcome::Output::None);
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked().back().message.text,
              "There are too many patterns to display the Match All results in TROV.\n"
              "Please select a location to save a file containing the results");
    EXPECT_EQ(prompter_->asked().back().message.style, MsgStyle::OKCancel);

    prompter_->QueueMessage(MsgAnswer::OK);
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(Home() / "all.txt").string()};
    // The second run asks twice, first the message and then the file dialog, so both answers must
    // be waiting before it starts.
    prompter_->QueueFile(chosen);
    out = RunMatchAll(in, *db);
    EXPECT_EQ(out.output, MatchAllOutcome::Output::File);
    EXPECT_EQ(prompter_->asked().back().file.initialName, "TROV Match All results");
    const std::string text = ReadFile(Home() / "all.txt");
    // 255 line ends in all: one for each of the 251 patterns and four more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 251 + 4);
    EXPECT_EQ(text.substr(text.size() - 3), " \r\n");
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(MatchAll, FittedOffsetsFillThePairsTips) {
    Six six;
    six.patterns.resize(3);
    // Shortened together with the patterns, so that names and patterns still pair up.
    six.names.resize(3);
    auto db = six.Database(Home() / "three.par");
    MatchAllInput in;
    in.tests = {1, 1, 0, 0};
    in.refineOffsets = true;
    const MatchAllOutcome out = RunMatchAll(in, *db);
    ASSERT_EQ(out.output, MatchAllOutcome::Output::Grid);
    EXPECT_TRUE(out.table.offsetsFitted());
    // A pattern needs no shift against itself, so both fitted values are 0.
    EXPECT_EQ(out.table.OffsetTip(1, 1), "0, 0");
    EXPECT_NE(out.table.OffsetTip(1, 2).find(", "), std::string::npos);
    MatchAllInput plain;
    // Without fitted offsets both halves of the tip are empty and only the separator between them
    // is left.
    EXPECT_EQ(RunMatchAll(plain, *db).table.OffsetTip(1, 2), ", ");
    EXPECT_TRUE(TemporaryFolderEmpty());
}

TEST_F(MatchAll, CrossValidationEqualsScipyOnTheColumns) {
    Six six;
    auto db = six.Database(Home() / "six.par");
    const MatchAllOutcome out = RunMatchAll(AllFour(), *db);
    const fs::path file = Home() / "cv.txt";
    ASSERT_EQ(CrossValidate(out.table, 6, file), 0);
    std::vector<std::vector<float>> columns(6);
    for (std::int32_t k = 1; k <= 6; ++k)
        for (std::int32_t i = 1; i <= 6; ++i)
            columns[k - 1].push_back(std::stof(out.table.ScoreText(i, k, '.')));
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (int k = 0; k < 6; ++k)
        for (int m = 0; m < 6; ++m)
            if (m != k) pairs.emplace_back(std::to_string(k) + "-" + std::to_string(m), columns[k], columns[m]);
    const auto scipy = ScipyCorrelations(pairs, Home());
    std::istringstream lines(ReadFile(file));
    std::string line;
    // Starts one before the first column, because each "Comparing" line moves it on before it is
    // used: the first one gives 0 and must read "Comparing p1.raw with: 1".
    int k = -1, compared = 0;
    while (std::getline(lines, line)) {
        // getline stops at the line feed and leaves the carriage return, which would spoil the
        // comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Comparing ", 0) == 0) {
            ++k;
            EXPECT_EQ(line, "Comparing " + six.names[k] + " with: " + std::to_string(k + 1));
            continue;
        }
        if (line.empty() || line == "Pattern\tSpearman\tParametric") continue;
        std::istringstream f(line);
        std::string name, s, p;
        std::getline(f, name, '\t');
        std::getline(f, s, '\t');
        std::getline(f, p, '\t');
        // The digit after the p gives the column, so "p3.raw" becomes 2. This works only while the
        // names hold a single digit in that place.
        const int m = std::stoi(name.substr(1, 1)) - 1;
        // Without scipy the loop still runs to the end, so the "Comparing" lines are checked
        // before the test reports itself as skipped.
        if (scipy.empty()) continue;
        // at() throws for a key that was not requested, so a row comparing a column with itself
        // would make the test fail.
        const auto& want = scipy.at(std::to_string(k) + "-" + std::to_string(m));
        EXPECT_NEAR(std::stod(s), want.first, 1e-5) << line;
        EXPECT_NEAR(std::stod(p), want.second, 1e-5) << line;
        ++compared;
    }
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    // Without this count, a file with rows left out would pass, since the loop checks only the
    // rows it finds.
    EXPECT_EQ(compared, 30);
}

}  // namespace
}  // namespace trov::app::test
