// Batch screening over a generated tree of noisy, shifted mixtures of the real patterns: the
// best N by the weighted rank and linear correlations (checked against scipy), the strict
// minimum, Stop, the end path, the run's own logs and the grid rows of repeated runs.

#include <algorithm>
#include <fstream>
#include <optional>
#include <random>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/runs/batch_screening.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// The pre-screening window's controls as plain values.
class RecordingScreeningWindow : public ScreeningWindow {
public:
    // The count and the minimum are kept as text because the run reads them as text, which lets a
    // test hand in values that don't parse.
    std::string reference, dataFolder, outputFolder, maxBest = "5", min = "0.02";
    bool recursive = true;
    std::string totalText, numMatchedText, matchedText;
    // -1 marks a bar that was never set, so a 0 found here later was written by a run.
    std::int32_t progressMax = -1, progressValue = -1;
    bool running = false, busy = false;
    std::vector<std::string> rows;
    std::vector<std::int32_t> finishedWith;
    // Called from inside runScreening at each pump, so a test can change the state, the window or
    // the files in the middle of a run.
    std::function<void()> onPump;
    int pumps = 0;

    std::string ReferenceFile() override { return reference; }
    std::string DataFolder() override { return dataFolder; }
    std::string OutputFolder() override { return outputFolder; }
    std::string MaxBestText() override { return maxBest; }
    // Writes the same field that MaxBestText reads, so a number repaired by one run becomes the
    // input of the next run in that test.
    void SetMaxBestText(const std::string& t) override { maxBest = t; }
    std::string MinText() override { return min; }
    bool Recursive() override { return recursive; }
    void SetTotalFileCountText(const std::string& t) override { totalText = t; }
    void SetNumMatchedText(const std::string& t) override { numMatchedText = t; }
    void SetMatchedText(const std::string& t) override { matchedText = t; }
    void SetProgressMaximum(std::int32_t m) override { progressMax = m; }
    void SetProgressValue(std::int32_t v) override { progressValue = v; }
    void SetBusy(bool b) override { busy = b; }
    void SetRunning(bool r) override { running = r; }
    void AddGridRow(const std::string& row) override { rows.push_back(row); }
    void FinishGrid(std::int32_t kept) override { finishedWith.push_back(kept); }
    void PumpEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
};

// A multiple of 4, so the four folders get 50 files each; the non-recursive test counts on that
// quarter.
constexpr int kTreeFiles = 200;

void WriteXy(const fs::path& file, const std::vector<float>& y) {
    std::ofstream out(file, std::ios::binary);
    out.precision(7);
    // n points span n - 1 steps, so a series of kMixturePoints values ends exactly on kMixtureEnd.
    // The cast comes before the division so that no fraction is lost.
    const double step = static_cast<double>(kMixtureEnd - kMixtureStart) / (kMixturePoints - 1);
    for (std::size_t i = 0; i < y.size(); ++i) out << kMixtureStart + step * static_cast<double>(i) << ' ' << y[i] << "\r\n";
}

// The points both series cover at 50 points per x unit: the points the rank correlation compares.
struct Window {
    std::int32_t first1 = 0, first2 = 0, count = 0;
};
// Works out the overlap in x and turns it into an offset into each series. For ranges 10 to 60 and
// 20 to 80 the overlap is 20 to 60: count = 40 * 50 - 1 = 1999, first1 = 10 * 50 = 500 and first2
// = 0. Ranges that only touch, or don't meet at all, give nullopt.
std::optional<Window> CommonPoints(float s1, float e1, std::int32_t n1, float s2, float e2, std::int32_t n2) {
    const float lo = std::max(s1, s2), hi = std::min(e1, e2);
    if (!(lo < hi)) return std::nullopt;
    Window w;
    w.count = static_cast<std::int32_t>((hi - lo) * 50.0f - 1.0f);
    w.first1 = static_cast<std::int32_t>((lo - s1) * 50.0f);
    w.first2 = static_cast<std::int32_t>((lo - s2) * 50.0f);
    // The end angles may promise more points than a series really has, so the count is cut to what
    // remains after each offset. The result can be negative, which the next check also catches.
    w.count = std::min({w.count, n1 - w.first1, n2 - w.first2});
    if (w.count < 2) return std::nullopt;
    return w;
}
// Prefers the processed profile, but only when it is an array of at least 5 values; otherwise the
// raw profile is used. The scipy comparison depends on choosing the same series as the screening
// does.
std::vector<float> Series(const Pattern& p) {
    const Variant proc = p.ProcessedProfile();
    if (proc.deref().isArray() && proc.deref().array()->count() >= 5) return ToFloats(proc);
    return ToFloats(p.profile());
}

// Holds one window and one state for the whole test, so a second runScreening in the same test
// starts from what the first one left in them. The tests call MakeTree first and skip themselves
// when it returns false.
class BatchScreening : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // The sort and the walk hand over to the window's events; here there are none.
        SetEventPump([] {});
    }
    void TearDown() override {
        // Takes the empty pump out again before the base class cleans up, so it doesn't carry over
        // into other tests.
        SetEventPump({});
        RunsTest::TearDown();
    }

    // A tree of kTreeFiles pattern files in nested folders, a few inverted ones (negative
    // correlations), a twin of the reference, files of other kinds, and the output folder inside.
    bool MakeTree() {
        std::vector<std::vector<double>> refs;
        for (const char* f : {"Cu3Au-1.raw", "BT86.raw", "xy_text.txt", "Cu3Au-2.raw"}) {
            std::vector<double> y = Resampled(f);
            if (!y.empty()) refs.push_back(std::move(y));
        }
        // A source file that gives no values is left out above; with fewer than three left there
        // is no tree, and the caller skips its test.
        if (refs.size() < 3) return false;
        root_ = Folder("screen");
        const fs::path folders[] = {root_, root_ / "a", root_ / "a" / "deep", root_ / "b"};
        for (const auto& f : folders) fs::create_directories(f);
        // The fixed seed makes the tree repeatable. Shares, shifts and noise all draw from this
        // one generator, so an added or reordered draw changes each file written after it.
        std::mt19937 random(55);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        std::uniform_int_distribution<int> shift(-4, 4);
        referenceValues_ = NoisyMixture(refs, {0.7, 0.3, 0.0, 0.0}, random);
        reference_ = (root_ / "reference.xyz.txt").string();
        WriteXy(reference_, referenceValues_);
        for (int k = 0; k < kTreeFiles; ++k) {
            std::vector<double> shares;
            for (std::size_t j = 0; j < refs.size(); ++j) shares.push_back(share(random));
            std::vector<float> y = NoisyMixture(refs, shares, random, shift(random));
            if (k % 40 == 7) {  // upside down: a negative correlation
                // Mirrors the values about their maximum: the highest point becomes 1 and the
                // lowest becomes the largest, so nothing turns negative. This happens for k = 7,
                // 47, 87, 127 and 167, five files that all land in folder b because k % 4 is 3.
                const float top = *std::max_element(y.begin(), y.end());
                for (float& v : y) v = top - v + 1.0f;
            }
            // Names run from p1000 to p1199, so the generated files all begin with "p1". The end
            // path test uses that prefix to tell them from the reference, the twin and the logs.
            WriteXy(folders[k % 4] / ("p" + std::to_string(1000 + k) + ".txt"), y);
        }
        // The same values as the reference under another name and folder, so two files tie for the
        // best result.
        WriteXy(root_ / "b" / "twin.txt", referenceValues_);
        std::ofstream(root_ / "notes.doc") << "not a pattern\n";
        std::ofstream(root_ / "a" / "table.dat") << "1 2\n3 4\n";
        // The output folder lies inside the searched tree, so a recursive walk also comes across
        // the run's own log.
        out_ = Folder("screen/out");
        window_.reference = reference_;
        window_.dataFolder = root_.string() + "/";
        window_.outputFolder = out_.string() + "/";
        return true;
    }

    // Lists the record names in stored order, which the tests compare with the order of the
    // results. Archive items are numbered from 1, so the loop includes count().
    std::vector<std::string> Records(const std::string& path) {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(path, false), 0) << path;
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
        db.CloseArchive();
        return names;
    }
    std::string PreLog() { return ReadTextFile(out_ / "pre-processlog.txt"); }
    static std::string ReadTextFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root_, out_;
    std::string reference_;
    std::vector<float> referenceValues_;
    RecordingScreeningWindow window_;
    ScreeningState state_;
};

TEST_F(BatchScreening, BestFiveByValueHighestFirstEqualScipysWeightedCorrelations) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    // The log is first pointed at another folder, so that the check further down can tell whether
    // the run put it back.
    LogInto(Folder("earlier"));
    const std::string earlierLog = RunLogFile();
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError) << PreLog();

    // Every pattern file of the tree, the reference, its twin and the run's own log are found.
    EXPECT_GE(out.fileCount, kTreeFiles + 2);
    EXPECT_EQ(window_.totalText, "Total files: " + std::to_string(out.fileCount));
    // 202 files: the 200 generated ones, the reference and the twin. The run's own log is found
    // too but doesn't load, which is why the file count above is only given a lower bound.
    EXPECT_EQ(out.matched, kTreeFiles + 2);
    EXPECT_EQ(out.returned, 5);
    ASSERT_EQ(out.results.size(), 5u);
    EXPECT_EQ(window_.matchedText, "Returned: 5 Matched:" + std::to_string(out.matched));
    for (std::size_t k = 1; k < out.results.size(); ++k) EXPECT_GE(out.results[k - 1].second, out.results[k].second);
    // The reference and its twin compare best with themselves.
    EXPECT_NEAR(out.results[0].second, 1.0f, 1e-6);

    // "New sample", then the five by file name, best first.
    const std::vector<std::string> names = Records(state_.bestResultsDatabase);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "New sample");
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(names[k + 1], GetFileNamePart(out.results[k].first));
    EXPECT_EQ(fs::path(state_.bestResultsDatabase).parent_path(), out_);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fs::path(state_.bestResultsDatabase).filename().string().rfind("ptrov_", 0), 0u);
    EXPECT_EQ(fs::path(state_.bestResultsDatabase).extension(), ".par");

    // Grid rows: path, path, three decimals and two blanks.
    ASSERT_EQ(window_.rows.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const auto& [path, value] = out.results[k];
        EXPECT_EQ(window_.rows[k], path + "\t" + path + "\t" + RegionalFormat(value, "###0.000") + "  ");
    }
    // Seven characters are the five of "1.000" and the two blanks.
    EXPECT_EQ(window_.rows[0].substr(window_.rows[0].size() - 7), "1.000  ");
    // Comparing the whole vector also proves that the grid was finished exactly once.
    EXPECT_EQ(window_.finishedWith, std::vector<std::int32_t>{out.kept});
    EXPECT_FALSE(window_.running);
    EXPECT_EQ(window_.progressValue, 0);

    // The logs were the run's own, and are the earlier ones again.
    EXPECT_EQ(RunLogFile(), earlierLog);
    const std::string log = PreLog();
    EXPECT_NE(log.find("Reference file loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("Returning max of 5 best results over 0.02"), std::string::npos);
    EXPECT_NE(log.find("Actually returning: 5"), std::string::npos);
    // The run's own log is collected with the tree and refused as a run output file.
    EXPECT_NE(log.find("*** Failed to load " + (out_ / "pre-processlog.txt").string()), std::string::npos);
    EXPECT_EQ(log.find("notes.doc"), std::string::npos);  // no mask takes these on the walk
    EXPECT_EQ(log.find("table.dat"), std::string::npos);
    EXPECT_NE(ReadTextFile(out_ / "pre-processlog-errors.txt").find("*** Failed to load "), std::string::npos);
    EXPECT_EQ(Prefs().MT1lastKnownLocation, window_.dataFolder);
    EXPECT_EQ(Prefs().MT1lastInputLocation, reference_);

    // Values: 0.5 Spearman + 0.5 Pearson by scipy over the points both cover.
    std::unique_ptr<Pattern> ref;
    // The patterns are read back with the screening's own loader, so scipy gets the values in the
    // form the screening saw them.
    ASSERT_TRUE(loadScreeningPattern(reference_, ref));
    const std::vector<float> a = Series(*ref);
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (const auto& [path, value] : out.results) {
        std::unique_ptr<Pattern> p;
        ASSERT_TRUE(loadScreeningPattern(path, p));
        const std::vector<float> b = Series(*p);
        // The result file goes in first and the reference second, so first1 is an offset into b
        // and first2 one into a. Swapping the arguments without swapping the offsets would pair
        // points at different angles.
        const auto w = CommonPoints(p->StartAngle(), p->EndAngle(), static_cast<std::int32_t>(b.size()),
                                    ref->StartAngle(), ref->EndAngle(), static_cast<std::int32_t>(a.size()));
        ASSERT_TRUE(w);
        pairs.emplace_back(path, std::vector<float>(b.begin() + w->first1, b.begin() + w->first1 + w->count),
                           std::vector<float>(a.begin() + w->first2, a.begin() + w->first2 + w->count));
    }
    const auto scipy = ScipyCorrelations(pairs, Home());
    // Only the comparison of values is given up here; the expectations above have already run and
    // still count.
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";
    for (const auto& [path, value] : out.results)
        EXPECT_NEAR(value, 0.5 * scipy.at(path).first + 0.5 * scipy.at(path).second, 1e-4) << path;
}

TEST_F(BatchScreening, AValueEqualToTheMinimumIsNotKept) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    // Spearman alone at weight 0.02: the twins give exactly 0.02, all others less.
    Prefs().ZTma2 = 0;
    Prefs().ZTw1 = 0.02f;
    // The best possible value is 1 * 0.02, equal to this minimum. Since a file must lie above the
    // minimum, even the twins drop out; lowering it to 0.0199 below lets just those two in.
    window_.min = "0.02";
    ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    EXPECT_EQ(out.kept, 0);
    EXPECT_EQ(Records(state_.bestResultsDatabase), std::vector<std::string>{"New sample"});
    window_.min = "0.0199";
    out = runScreening(window_, state_);
    EXPECT_EQ(out.kept, 2);  // the reference and its twin
    ASSERT_EQ(out.results.size(), 2u);
    // Exact equality is meant: a correlation of exactly 1 times the weight leaves no rounding to
    // allow for.
    EXPECT_EQ(out.results[0].second, 0.02f);
}

TEST_F(BatchScreening, ANegativeMinimumReturnsEveryKeptFileNegativeValuesIncluded) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    // With -1 as the minimum and room for 300 results against 202 matching files, neither limit
    // removes anything, so kept, matched and returned must all agree.
    window_.min = "-1";
    window_.maxBest = "300";
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    EXPECT_EQ(out.kept, out.matched);
    EXPECT_EQ(out.returned, out.kept);
    ASSERT_EQ(static_cast<std::int32_t>(out.results.size()), out.kept);
    EXPECT_LT(out.results.back().second, 0.0f);  // the upside-down patterns come last
    EXPECT_EQ(static_cast<std::int32_t>(Records(state_.bestResultsDatabase).size()), out.kept + 1);
    // The number was above the largest run; later runs get the limit.
    EXPECT_EQ(window_.maxBest, "300");
    // 5000 still fits an Integer, so the run goes on and the text is cut to the limit; 40000, used
    // in a later test, ends the run instead.
    window_.maxBest = "5000";
    runScreening(window_, state_);
    EXPECT_EQ(window_.maxBest, std::to_string(MaxPatterns()));
}

TEST_F(BatchScreening, NoResultsAskedGivesOnlyTheReference) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    window_.maxBest = "0";
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    // The kept count covers the files above the minimum and doesn't depend on how many results
    // were asked for; only the returned count falls to 0.
    EXPECT_GT(out.kept, 0);
    EXPECT_EQ(out.returned, 0);
    EXPECT_EQ(Records(state_.bestResultsDatabase), std::vector<std::string>{"New sample"});
    EXPECT_TRUE(window_.rows.empty());
    EXPECT_EQ(window_.maxBest, "50");  // repaired for the next run
}

TEST_F(BatchScreening, StopEndsTheFileLoopAndStillMakesTheDatabase) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    window_.min = "-1";
    int kept = 0;
    window_.onPump = [&] {
        // The counter moves only on pumps that find the "Files Matched: " text, because && doesn't
        // evaluate its right side otherwise. Pumps during the folder walk are therefore not
        // counted, and the third counted one asks for the stop.
        if (window_.matchedText.rfind("Files Matched: ", 0) == 0 && ++kept == 3) state_.stopScreening = true;
    };
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    EXPECT_EQ(out.kept, 3);
    EXPECT_EQ(out.matched, 3);
    // The three kept files and "New sample".
    EXPECT_EQ(Records(state_.bestResultsDatabase).size(), 4u);
    // The run clears the request itself; a flag left set would reach the next run with the same
    // state.
    EXPECT_FALSE(state_.stopScreening);
}

TEST_F(BatchScreening, EscEndsTheWalkAndTheFilesFoundSoFarAreScreened) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    int folders = 0;  // Esc while the second folder is entered
    // The first pump stores false and the second and later ones true, so the top folder is still
    // read. That is why the count must be above 0 and yet below the size of the tree.
    window_.onPump = [&] { state_.stopFolderSearch = ++folders >= 2; };
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    EXPECT_GT(out.fileCount, 0);
    EXPECT_LT(out.fileCount, kTreeFiles);
}

TEST_F(BatchScreening, AnEndPathLeavesTheDatabaseWholeAndTheEarlierLogs) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    LogInto(Folder("earlier"));
    const std::string earlierLog = RunLogFile(), earlierErrors = ErrorLogFile();
    // These two settings keep all the matched files among the results, so whichever file is
    // spoiled will certainly be reloaded for the database.
    window_.min = "-1";
    window_.maxBest = "300";
    // Once matched, one kept file is no pattern any more: reloading it for the database fails.
    std::string spoiled;
    window_.onPump = [&] {
        // Waits for the tenth match and acts once. By then the first ten list entries have been
        // screened, so the file chosen from them was read while it was still a good pattern, and
        // only the later reload meets the changed content.
        if (!spoiled.empty() || window_.matchedText != "Files Matched: 10") return;
        for (std::size_t k = 0; k < 10 && spoiled.empty(); ++k)
            if (GetFileNamePart(state_.fileList[k]).rfind("p1", 0) == 0) spoiled = state_.fileList[k];
        std::ofstream(spoiled, std::ios::trunc) << "no numbers here\n";
    };
    const ScreeningOutcome out = runScreening(window_, state_);
    // Shows that the hook really found a file to spoil; without that the error expected below
    // would have no cause.
    ASSERT_FALSE(spoiled.empty());
    EXPECT_TRUE(out.endedInError);
    EXPECT_FALSE(window_.running);
    const std::string log = PreLog();
    EXPECT_NE(log.find("***Error: Couldn't load pat: " + spoiled), std::string::npos);
    EXPECT_NE(log.find("*** Ended up in error! - 0  at "), std::string::npos);
    // Everything added before the failure reads back.
    const std::vector<std::string> names = Records(state_.bestResultsDatabase);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "New sample");
    // Each record apart from "New sample" has its grid row, so the two counts stay in step even
    // when the run breaks off partway.
    EXPECT_EQ(names.size(), window_.rows.size() + 1);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(state_.bestResultsDatabase, false), 0);
    // Names alone could be listed from a damaged database, so each record is also loaded as a
    // pattern.
    for (std::int32_t i = 1; i <= db.count(); ++i) EXPECT_NE(db.GetPattern(i), nullptr) << i;
    EXPECT_EQ(RunLogFile(), earlierLog);
    EXPECT_EQ(ErrorLogFile(), earlierErrors);
}

TEST_F(BatchScreening, UnreadableCountsAndReferencesEndTheRun) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    LogInto(Folder("earlier"));
    // A count that is no Integer ends before the run's logs are named: the end line goes to
    // the earlier log and the text is not repaired.
    for (const char* text : {"abc", "40000"}) {
        // "abc" is not a number and gives error 13; 40000 is a number but lies above 32767, the
        // largest 16-bit Integer, and gives error 6.
        window_.maxBest = text;
        const ScreeningOutcome out = runScreening(window_, state_);
        EXPECT_TRUE(out.endedInError) << text;
        EXPECT_EQ(window_.maxBest, text);
    }
    EXPECT_FALSE(fs::exists(out_ / "pre-processlog.txt"));
    const std::string earlier = ReadTextFile(RunLogFile());
    EXPECT_NE(earlier.find("*** Ended up in error! - 13 Type mismatch at "), std::string::npos);
    EXPECT_NE(earlier.find("*** Ended up in error! - 6 Overflow at "), std::string::npos);

    window_.maxBest = "5";
    // With a readable count the run gets as far as its own log, which now records the reference,
    // but notes.doc holds no pattern. The run ends before a database is named, so the path stays
    // empty.
    window_.reference = (root_ / "notes.doc").string();
    EXPECT_TRUE(runScreening(window_, state_).endedInError);
    EXPECT_NE(PreLog().find("Input1: " + window_.reference), std::string::npos);
    EXPECT_TRUE(state_.bestResultsDatabase.empty());

    window_.reference = reference_;
    // The reference is good again, so the run gets one step further and fails on the folder.
    window_.dataFolder = (root_ / "missing").string();
    EXPECT_TRUE(runScreening(window_, state_).endedInError);
    EXPECT_NE(PreLog().find("*** Error location could not be read from: " + window_.dataFolder), std::string::npos);
}

TEST_F(BatchScreening, NonRecursiveTakesEveryFileOfTheFolderAndLogsTheOthers) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    window_.recursive = false;
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    // The top folder: a quarter of the tree, the reference and notes.doc.
    EXPECT_EQ(out.fileCount, kTreeFiles / 4 + 2);
    EXPECT_EQ(out.matched, kTreeFiles / 4 + 1);
    EXPECT_NE(PreLog().find("*** Failed to load " + (root_ / "notes.doc").string()), std::string::npos);
}

TEST_F(BatchScreening, ASecondRunAppendsItsRowsAndMakesANewDatabase) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    ASSERT_FALSE(runScreening(window_, state_).endedInError);
    const std::string first = state_.bestResultsDatabase;
    window_.maxBest = "3";
    ASSERT_FALSE(runScreening(window_, state_).endedInError);
    EXPECT_NE(state_.bestResultsDatabase, first);
    EXPECT_TRUE(fs::exists(first));
    // Five rows from the first run and three from the second. Row 5 is the second run's best and
    // must repeat row 0, path included, so the tie between the reference and its twin has to fall
    // the same way both times.
    EXPECT_EQ(window_.rows.size(), 8u);
    EXPECT_EQ(window_.rows[5], window_.rows[0]);
}

TEST_F(BatchScreening, WithoutDataFilesTheResultIsOnlyTheReference) {
    if (!MakeTree()) GTEST_SKIP() << "the real data folder is absent";
    // This folder lies outside the generated tree and has no files. Finding none is not an error:
    // the database is still made, with the reference as its only record.
    window_.dataFolder = Folder("empty").string();
    const ScreeningOutcome out = runScreening(window_, state_);
    ASSERT_FALSE(out.endedInError);
    EXPECT_EQ(out.fileCount, 0);
    // The window starts this at -1, so 0 shows that the run did set the maximum for an empty list.
    EXPECT_EQ(window_.progressMax, 0);
    EXPECT_EQ(Records(state_.bestResultsDatabase), std::vector<std::string>{"New sample"});
}

}  // namespace
}  // namespace trov::app::test
