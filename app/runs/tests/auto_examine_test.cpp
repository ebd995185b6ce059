/*
 * Checks how the records of a run are judged crystalline or not, matched with known phases, and
 * damped inside masked angle ranges. Most examination tests store patterns in the run's database,
 * pass ExamineImportedData a function that returns prepared measurements, and then read the
 * outcome from the record items, the run log, report part 4 and amorphous.dat. Records must be
 * stored first, and phase matching also needs a filled phase database and haveKnownPhases set.
 * Preferences, edition and mask ranges are shared settings that the tests change before the call.
 * The tests on real patterns skip themselves when the data folder is absent.
 */
#include "app/runs/auto_examine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/runs/setup_tables.h"
#include "auto_import_support.h"
#include "pattern/tests/reader_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

class ExaminationVerdict : public RunsTest {};

TEST_F(ExaminationVerdict, FourRulesAndNeverWithoutAnIndicator) {
    struct Case {
        std::int32_t count;
        float highest;
        std::int32_t stored;
        float a;
        double fa;
        bool fourier;
        bool amorphous;
        std::int32_t countAfter;
    };
    // The cut-offs at work are 2 peaks (MinPks), an indicator of 95 and a Fourier value V of 120.
    // So 4 stored peaks with FA 100 pass the wide rule (4 <= 4, 100 < 120), while FA 200 needs the
    // narrow one (2 <= 2, 200 < 240). An indicator of exactly 95 is not enough, and an A of 0
    // blocks even a Fourier match.
    const Case cases[] = {
        {1, 0.0f, 0, 50.0f, 0, false, true, 1},       // no peak list: MinPks - 1
        {1, 0.0f, 0, 0.0f, 0, false, false, 1},       // A exactly 0
        {2, 0.10f, 9, 96.0f, 0, false, true, 2},      // few peaks, high indicator
        {2, 0.20f, 9, 96.0f, 0, false, false, 3},     // a high peak lifts the count
        {2, 0.10f, 9, 95.0f, 0, false, false, 2},     // at the cut-off
        {3, 0.10f, 9, 99.0f, 0, false, false, 3},
        {5, 0.1f, 4, 10.0f, 100, true, true, 5},      // Fourier: P0 <= 2 MinPks and FA < V
        {5, 0.1f, 5, 10.0f, 100, true, false, 5},
        {5, 0.1f, 2, 10.0f, 200, true, true, 5},      // P0 <= MinPks and FA < 2 V
        {5, 0.1f, 3, 10.0f, 200, true, false, 5},
        {5, 0.1f, 2, 10.0f, 200, false, false, 5},
        {5, 0.1f, 2, 0.0f, 100, true, false, 5},
    };
    for (const Case& c : cases) {
        Prefs().ZTuseFourierMethod = c.fourier ? 1 : 0;
        // A copy, because the function raises the count through its reference: 2 becomes 3 when
        // the highest peak is 0.20, but stays 2 at 0.10.
        std::int32_t count = c.count;
        EXPECT_EQ(ExaminedNonCrystalline(count, c.highest, c.stored, c.a, c.fa), c.amorphous)
            << c.count << " " << c.a << " " << c.fa;
        EXPECT_EQ(count, c.countAfter);
    }
}

// Supplies stored records and prepared measurements, so that a verdict depends on numbers a test
// chooses and not on the background model.
class AutoExamineTest : public AutoImportTest {
protected:
    // A stored record of that name with a sharp pattern and its peaks searched.
    void Store(const std::string& name) {
        WriteSharpPattern(Home() / name, 7);
        Pattern p;
        ASSERT_EQ(p.LoadFromFile((Home() / name).string(), ""), 0);
        // Loading used the full path; the bare name set here is what Seam's lookup and the
        // expected report lines go by.
        p.fileName(name);
        p.item("fileName", Variant::Str(BStr(name)));
        p.item("longfilename", Variant::Str(BStr(autoRun_.fileloc_frames + name)));
        float jump = 0;
        // Has to come before AddPattern so that the stored record carries its peaks, which the
        // Fourier rule counts.
        PreprocessPattern(true, p, 0.05f, false, false, true, 0, 1.0f, jump);
        ASSERT_EQ(autoRun_.db->AddPattern(p, name), 0);
    }
    std::string Item(int i, const char* name) {
        auto p = autoRun_.db->GetPattern(i);
        // Records are numbered from 1. The marker keeps an item that was never written apart from
        // one that is empty.
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }
    // The measurement each record's file name is given.
    AmorphousMeasure Seam(std::map<std::string, AmorphousMeasurement> byName) {
        // The map is captured by value because the returned function outlives this call. at()
        // throws for a name not listed, so a record measured unexpectedly cannot go unnoticed.
        return [byName](Pattern& work) { return byName.at(GetFileNamePart(work.fileName())); };
    }
    // The default highest peak of 0.1 is low enough not to lift the count, so a test gets the
    // count it passes.
    static AmorphousMeasurement M(float a, std::int32_t count, float highest = 0.1f, double fa = 0) {
        AmorphousMeasurement m;
        m.percentage = a;
        m.peaks.count = count;
        m.peaks.highest = highest;
        m.fourierAmount = fa;
        return m;
    }
};

TEST_F(AutoExamineTest, VerdictsLinesItemsAndTheFlagsFile) {
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) Store(name);
    for (bool keepFlags : {true, false}) {
        autoRun_.currentAmorph = keepFlags;
        // Both files go before each pass; otherwise the text of the first pass could satisfy the
        // checks of the second.
        fs::remove(out_ / "TROVlog.txt");
        fs::remove(out_ / "report_temp4.tmp");
        // The model's 130 is taken as 100; two counted peaks with a highest of 0.2 are three.
        const auto seam = Seam({{"one.txt", M(130.0f, 1)}, {"two.txt", M(96.0f, 2, 0.2f)}, {"three.txt", M(0.0f, 1)}});
        EXPECT_EQ(ExamineImportedData(autoRun_, seam), 0);
        EXPECT_EQ(Item(1, "crystalline"), "0");
        EXPECT_EQ(Item(1, "amorphIndicator"), "100");
        EXPECT_EQ(Item(2, "crystalline"), "1");
        // The indicator is stored for the non-crystalline record but not for this crystalline one,
        // although the report prints its 96.0.
        EXPECT_EQ(Item(2, "amorphIndicator"), "<missing>");
        EXPECT_EQ(Item(3, "crystalline"), "1");
        EXPECT_EQ(autoRun_.amorphousCount, 1);
        const std::string part4 = ReportPart(4);
        EXPECT_NE(part4.find("Cut-off levels are less than 2 marked peaks, and an amorphous indicator above 95\r\n"),
                  std::string::npos)
            << part4;
        EXPECT_NE(part4.find("Sample one.txt has only 1 marked peaks, and an amorphous indicator of 100.0 - Probably "
                             "amorphous\r\n"),
                  std::string::npos)
            << part4;
        EXPECT_NE(part4.find("Sample two.txt has  3 marked peaks, and an amorphous indicator of 96.0\r\n"),
                  std::string::npos);
        EXPECT_NE(part4.find("Sample three.txt has  1 marked peaks, and an amorphous indicator of 00.0\r\n"),
                  std::string::npos);
        EXPECT_NE(RunLog().find("Examining imported data..."), std::string::npos);
        // The file holds the number of flagged records and then their positions, here one record
        // at position 1. With currentAmorph off it holds just 0, while amorphousCount and the
        // items still report the verdict.
        EXPECT_EQ(ReadFile(out_ / "amorphous.dat"), keepFlags ? "1\r\n1\r\n" : "0\r\n");
        // Without known phases no phase items.
        EXPECT_EQ(Item(1, "nearestKnownPhase"), "<missing>");
        EXPECT_EQ(Item(1, "possMixture"), "<missing>");
    }
}

TEST_F(AutoExamineTest, TheFlagsFileListsEveryNonCrystallineRecordAndNoneSaysSo) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Store(name);
    autoRun_.currentAmorph = true;
    // a.txt has fewer than 2 peaks, and c.txt has 2 with an indicator above 95, so records 1 and 3
    // are listed behind the count of 2.
    EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"a.txt", M(99, 1)}, {"b.txt", M(10, 5)}, {"c.txt", M(99, 2)}})), 0);
    EXPECT_EQ(ReadFile(out_ / "amorphous.dat"), "2\r\n1\r\n3\r\n");
    EXPECT_EQ(RunLog().find("No non-crystalline samples detected."), std::string::npos);

    autoRun_.currentAmorph = false;
    EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"a.txt", M(99, 1)}, {"b.txt", M(10, 5)}, {"c.txt", M(99, 2)}})), 0);
    EXPECT_EQ(ReadFile(out_ / "amorphous.dat"), "0\r\n");
    EXPECT_EQ(Item(1, "crystalline"), "0");
    EXPECT_EQ(Item(3, "crystalline"), "0");

    // The same records are examined again with low indicators and 5 peaks each, so no verdict is
    // left to report.
    EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"a.txt", M(9, 5)}, {"b.txt", M(10, 5)}, {"c.txt", M(9, 5)}})), 0);
    EXPECT_NE(ReportPart(4).find("No non-crystalline samples detected.\r\n"), std::string::npos);
}

TEST_F(AutoExamineTest, TheFourierIndicatorEndsTheLines) {
    Store("a.txt");
    Prefs().ZTuseFourierMethod = 1;
    // The peak count of 5 and the indicator of 10 would pass as crystalline; it is the Fourier
    // value of 100, below 120, that counts here.
    EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"a.txt", M(10, 5, 0.1f, 100)}})), 0);
    const std::string part4 = ReportPart(4);
    EXPECT_NE(part4.find(", or Fourier Power Spectrum Indicator below 120\r\n"), std::string::npos) << part4;
    // The stored pattern's own peaks are few enough for the Fourier rule.
    EXPECT_NE(part4.find(" and a FPSI of 100\r\n"), std::string::npos) << part4;
}

TEST_F(AutoExamineTest, RecordsOfOneFileNameKeepTheirOwnItems) {
    Store("same.txt");
    Store("same.txt");
    EXPECT_EQ(autoRun_.db->count(), 2);
    int n = 0;
    // Names cannot tell these two records apart, so the measurement goes by call order, which
    // relies on one call per record in database order. Items written back by file name would land
    // on the wrong record.
    const AmorphousMeasure seam = [&n](Pattern&) { return ++n == 1 ? M(99, 1) : M(10, 5); };
    EXPECT_EQ(ExamineImportedData(autoRun_, seam), 0);
    EXPECT_EQ(Item(1, "crystalline"), "0");
    EXPECT_EQ(Item(2, "crystalline"), "1");
    EXPECT_EQ(autoRun_.db->itemName(1), "same.txt");
    EXPECT_EQ(autoRun_.db->itemName(2), "same.txt");
}

TEST_F(AutoExamineTest, AFailingMeasurementGivesAFailureAndKeepsEarlierItems) {
    Store("a.txt");
    Store("b.txt");
    int n = 0;
    // The exception must come back as a nonzero result and not leave the function. The first
    // record has its verdict by then and keeps it; the second gets none.
    const AmorphousMeasure seam = [&n](Pattern&) -> AmorphousMeasurement {
        if (++n == 2) throw std::runtime_error("lost");
        return M(10, 5);
    };
    EXPECT_NE(ExamineImportedData(autoRun_, seam), 0);
    EXPECT_EQ(Item(1, "crystalline"), "1");
    EXPECT_EQ(Item(2, "crystalline"), "<missing>");
}

// Known phases: three references, the sample equal to the third.
TEST_F(AutoExamineTest, QuantifyingAllKeepsTheNearestPhaseAndMarksAMixture) {
    ASSERT_EQ(autoRun_.phaseDB->NewFile(autoRun_.fileloc_trov + "knownPhaseDB.par"), 0);
    const std::vector<std::vector<std::array<double, 3>>> shapes = {
        {{15, 900, 0.1}}, {{25, 900, 0.1}, {50, 300, 0.1}}, {{20, 900, 0.08}, {31, 500, 0.08}, {44, 700, 0.1}}};
    Store("sample.txt");
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const fs::path file = Home() / ("ref" + std::to_string(k + 1) + ".txt");
        // The third is the sample's own measurement.
        if (k == 2) fs::copy_file(Home() / "sample.txt", file);
        else WritePatternText(file, 2500, 10, 0.02, shapes[k]);
        Pattern p;
        ASSERT_EQ(p.LoadFromFile(file.string(), ""), 0);
        p.item("longfilename", Variant::Str(BStr(file.string())));
        ASSERT_EQ(autoRun_.phaseDB->AddPattern(p, file.filename().string()), 0);
    }
    autoRun_.haveKnownPhases = true;
    // Record 1 keeps phase 3 in both passes. Quantifying all additionally marks it as a possible
    // mixture and turns nearestPhaseText from "3" into "0".
    for (std::int16_t all : {0, 1}) {
        Prefs().ZTdoQuantitativeOnAll = all;
        EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"sample.txt", M(10, 5)}})), 0);
        EXPECT_EQ(Item(1, "nearestKnownPhase"), "3");
        EXPECT_EQ(Item(1, "possMixture"), all == 1 ? "1" : "0");
        EXPECT_EQ(autoRun_.nearestPhaseText, all == 1 ? "0" : "3");
    }
    EXPECT_NE(RunLog().find("Sample sample.txt matches known phase 3 (ref3.txt) with Rank value = "), std::string::npos);
    EXPECT_NE(RunLog().find("Rank value similarity cut-off level is: 0.78"), std::string::npos);
    // The quality-control edition compares nothing.
    SetEdition("qTROV", "qTROV");
    // The first record already carries phase items from the loop above, so only a new record can
    // show that nothing was compared.
    Store("other.txt");
    EXPECT_EQ(ExamineImportedData(autoRun_, Seam({{"sample.txt", M(10, 5)}, {"other.txt", M(10, 5)}})), 0);
    EXPECT_EQ(Item(2, "nearestKnownPhase"), "<missing>");
}

// Samples made from real patterns: the verdicts are those of scipy's correlations.
TEST_F(AutoExamineTest, VerdictsOnRealPatternsAgreeWithScipy) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    constexpr int kPoints = 1500;
    // Brings a real profile of any length onto 1500 points by linear interpolation and scales its
    // maximum to 1000, so that the references can be mixed point by point in fixed shares.
    auto resampled = [&](const char* file) {
        Pattern p;
        EXPECT_EQ(p.LoadFromFile((readertest::RealDataDir() / file).string(), ""), 0);
        const std::vector<float> y = ToFloats(p.profile());
        std::vector<float> out(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double t = static_cast<double>(i) * static_cast<double>(y.size() - 1) / (kPoints - 1);
            // The cap keeps y[k + 1] inside the profile. With 3000 points the last step gives t =
            // 2999, k is held at 2998 and the fraction of 1 yields y[2999]. The profile needs at
            // least two points, since size() - 2 is unsigned.
            const auto k = std::min(static_cast<std::size_t>(t), y.size() - 2);
            out[static_cast<std::size_t>(i)] = static_cast<float>(y[k] + (t - static_cast<double>(k)) * (y[k + 1] - y[k]));
        }
        const float top = *std::max_element(out.begin(), out.end());
        for (float& v : out) v *= 1000.0f / top;
        return out;
    };
    const std::vector<std::vector<float>> refs = {resampled("Cu3Au-2.raw"), resampled("xy_text.txt"),
                                                  resampled("BT86.raw")};
    // All patterns get the same angles and number of points, so they share one grid. Dividing the
    // processed profile by its maximum leaves correlations unchanged, which is why scipy can be
    // given the unscaled values.
    auto patternOf = [&](const std::vector<float>& y, const std::string& name) {
        auto p = std::make_unique<Pattern>();
        const float top = *std::max_element(y.begin(), y.end());
        std::vector<float> scaled(y);
        for (float& v : scaled) v /= top;
        p->profile(Singles(y));
        p->ProcessedProfile(Singles(scaled));
        p->StartAngle(10.0f);
        p->EndAngle(70.0f);
        p->fileName(name);
        p->item("longfilename", Variant::Str(BStr("/refs/" + name)));
        return p;
    };
    ASSERT_EQ(autoRun_.phaseDB->NewFile(autoRun_.fileloc_trov + "knownPhaseDB.par"), 0);
    for (std::size_t j = 0; j < refs.size(); ++j) {
        const std::string name = "R" + std::to_string(j + 1) + ".raw";
        ASSERT_EQ(autoRun_.phaseDB->AddPattern(*patternOf(refs[j], name), name), 0);
    }
    const double shares[][3] = {{1, 0, 0}, {0, 1, 0}, {0.75, 0.25, 0}, {0.5, 0.5, 0}, {0.1, 0.1, 0.8}, {0, 0, 0}};
    // The fixed seed makes the draws repeatable from run to run with the same library.
    std::mt19937 random(51);
    std::vector<std::vector<float>> samples;
    for (const auto& s : shares) {
        std::vector<float> y(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            double mean = s[0] * refs[0][i] + s[1] * refs[1][i] + s[2] * refs[2][i];
            // The row of zero shares stands for a sample like none of the references: a flat level
            // of 100 with Poisson noise of about 10.
            if (s[0] + s[1] + s[2] == 0) mean = 100;
            y[i] = static_cast<float>(std::poisson_distribution<int>(std::max(mean, 0.0))(random));
        }
        const std::string name = "S" + std::to_string(samples.size() + 1) + ".raw";
        samples.push_back(y);
        ASSERT_EQ(autoRun_.db->AddPattern(*patternOf(y, name), name), 0);
    }
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    for (std::size_t s = 0; s < samples.size(); ++s)
        for (std::size_t j = 0; j < refs.size(); ++j)
            pairs.emplace_back(std::to_string(s) + "-" + std::to_string(j), samples[s], refs[j]);
    const auto scipy = ScipyCorrelations(pairs, Home());
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";

    autoRun_.haveKnownPhases = true;
    for (std::int16_t parametric : {1, 0}) {
        // With 0 the r term drops out and the weight of rs stays 0.5, so no score can exceed 0.5.
        // That is below 0.65 * 0.78 = 0.507, so each sample is then expected to give "-99".
        Prefs().ZTma2 = parametric;
        ASSERT_EQ(ExamineImportedData(autoRun_, [](Pattern&) { return M(10, 5); }), 0);
        std::set<std::string> kinds;
        for (std::size_t s = 0; s < samples.size(); ++s) {
            double best = -100;
            std::size_t index = 0;
            for (std::size_t j = 0; j < refs.size(); ++j) {
                const auto& [rs, r] = scipy.at(std::to_string(s) + "-" + std::to_string(j));
                const double score = 0.5 * rs + 0.5 * r * parametric;
                // The strict comparison keeps the first of equal scores; the index is counted from
                // 1 like the phase numbers.
                if (score > best) {
                    best = score;
                    index = j + 1;
                }
            }
            // A score this close to a cut-off could fall on either side by rounding alone, so the
            // samples must stay clear of both.
            ASSERT_GT(std::fabs(best - 0.78), 1e-4);
            ASSERT_GT(std::fabs(best - 0.65 * 0.78), 1e-4);
            // From 0.78 up the phase number is expected, from 0.507 up "0", and below that "-99";
            // a best score of 0.6 therefore gives "0".
            const std::string expected = best >= 0.78 ? std::to_string(index) : best >= 0.65 * 0.78 ? "0" : "-99";
            EXPECT_EQ(Item(static_cast<int>(s) + 1, "nearestKnownPhase"), expected)
                << "sample " << s + 1 << " best " << best << " parametric " << parametric;
            kinds.insert(expected.size() == 1 && expected != "0" ? "index" : expected);
        }
        if (parametric == 1) {
            // Makes sure the samples reach all three outcomes, so agreement with scipy is not
            // shown on one kind alone. The phase numbers were merged into "index" for this.
            EXPECT_EQ(kinds, (std::set<std::string>{"index", "0", "-99"}));
        }
    }
}

// The measurement itself: of the real RAW patterns and a noisy broad hump only the hump is
// non-crystalline. Cu3Au-1.raw is left out: a low-count scan whose peaks are as wide as the
// background model's 0.25 degree windows, so the model takes in nearly all of it (A 99.3) and
// a single peak stands above it; by the rules that is a non-crystalline verdict.
TEST_F(AutoExamineTest, OnlyABroadHumpAmongTheRealPatternsIsNonCrystalline) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    for (const fs::path& file : readertest::RealFiles())
        if (file.extension() == ".raw" && file.filename() != "Cu3Au-1.raw")
            fs::create_symlink(file, data_ / file.filename());
    WritePatternText(data_ / "hump.txt", 2500, 10, 0.02, {{{35, 300, 10.0}}}, 50.0, 9);
    ASSERT_EQ(ImportNewDataFiles(autoRun_, FastClock()), 0);
    // At least one real pattern must have been imported beside the hump, or the crystalline
    // verdict would go untested.
    ASSERT_GE(autoRun_.db->count(), 2);
    autoRun_.currentAmorph = true;
    // No measuring function is passed, so the measurement is made on the patterns themselves.
    ASSERT_EQ(ExamineImportedData(autoRun_), 0);
    for (int i = 1; i <= autoRun_.db->count(); ++i) {
        const std::string name = autoRun_.db->itemName(i);
        EXPECT_EQ(Item(i, "crystalline"), name == "hump.txt" ? "0" : "1") << name << "\n" << ReportPart(4);
    }
    EXPECT_EQ(autoRun_.amorphousCount, 1);
}

// ---- Masking

class AutoMaskTest : public AutoImportTest {
protected:
    // A pattern of 101 points of 1 from start to end, processed profile alike.
    void StoreRange(const std::string& name, float start, float end, float scale = 0) {
        Pattern p;
        p.profile(Singles(std::vector<float>(101, 1.0f)));
        p.ProcessedProfile(Singles(std::vector<float>(101, 1.0f)));
        p.StartAngle(start);
        p.EndAngle(end);
        p.fileName(name);
        // The item is left out unless a scale is given, so the first two records also cover a
        // pattern without a scale factor.
        if (scale > 0) p.item("Scale Factor", Variant::R4(scale));
        ASSERT_EQ(autoRun_.db->AddPattern(p, name), 0);
    }
    std::vector<float> Processed(int i) { return ToFloats(autoRun_.db->GetPattern(i)->ProcessedProfile()); }
    static float XOf(int k, float start, float end) { return start + (end - start) * static_cast<float>(k) / 100.0f; }
};

TEST_F(AutoMaskTest, ARangeIsDampedWhereItMeetsEachPatternInItsOwnUnits) {
    StoreRange("low.txt", 5, 15);
    StoreRange("high.txt", 25, 40);
    StoreRange("scaled.txt", 10, 40, 2);
    auto& ranges = AutoRunMaskRanges();
    ranges[0] = {1.0f, 10.0f, 20.0f};
    // A leading -1 marks an entry as not in use. Its range of 0 to 100 covers all the patterns, so
    // high.txt staying at 1 shows that such entries are skipped.
    ranges[1] = {-1.0f, 0.0f, 100.0f};
    ranges[2] = {-1.0f, 0.0f, 100.0f};
    maskAutoRunRanges(autoRun_);
    const std::vector<float> low = Processed(1), high = Processed(2), scaled = Processed(3);
    ASSERT_EQ(low.size(), 101u);
    for (int k = 0; k < 100; ++k) {
        // 5 to 15: from 10 on.
        const float x = XOf(k, 5, 15);
        // The points lie 0.1 apart here and 0.3 apart in scaled.txt. The gaps between the paired
        // limits leave out the points at the edge, where rounding decides.
        if (x < 9.99f) {
            EXPECT_EQ(low[k], 1.0f) << x;
        }
        if (x > 10.11f) {
            EXPECT_EQ(low[k], 0.0f) << x;
        }
        EXPECT_EQ(high[k], 1.0f);
        // Scale factor 2: the range is compared with x / 2, so 20 to 40 of its own x.
        const float xs = XOf(k, 10, 40);
        if (xs < 19.9f) {
            EXPECT_EQ(scaled[k], 1.0f) << xs;
        }
        if (xs > 20.4f) {
            EXPECT_EQ(scaled[k], 0.0f) << xs;
        }
    }
    const std::string log = RunLog();
    EXPECT_NE(log.find("Masking pattern regions between:\r\n10 and 20\r\n"), std::string::npos) << log;
    EXPECT_FALSE(autoWindow_.busy);
    // The ranges are shared beyond this test, so they are switched off again for those that
    // follow.
    for (auto& r : ranges) r = {-1.0f, 0.0f, 0.0f};
}

}  // namespace
}  // namespace trov::app::test
