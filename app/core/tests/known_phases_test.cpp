// The sample information and known-phase verdicts over the program's own pattern and database
// objects: a known-phase database made from the real instrument files, samples taken from the
// same files, from noisy shifted copies of them and from a pattern unlike any of them.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/tests/pattern_fixtures.h"
#include "core_test_support.h"
#include "pattern/tests/reader_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Diffraction patterns of the real data folder that the program reads.
const std::vector<std::string> kKnownPhases = {"BT86.raw", "Cu3Au-1.raw", "empyrean.xrdml", "1517474.cif",
                                                "xy_text.txt"};

// A pattern as a run stores it: read from its file, named, normalised and resampled.
bool LoadAsARunDoes(Pattern& p, const fs::path& file) {
    // A result other than 0 is a failed read. The function then stops before the names are set,
    // and each caller asserts on the false it gets.
    if (p.LoadFromFile(file.string(), "") != 0) return false;
    p.item("fileName", Variant::Str(BStr(file.filename().string())));
    p.fileName(file.filename().string());
    p.item("longfilename", Variant::Str(BStr(file.string())));
    float jump = 0.0f;
    PreprocessPattern(false, p, Prefs().ZTpeakThresh, false, false, false, 0, Prefs().ZTsmoothingFactor, jump);
    return true;
}

// Builds the known-phase database anew in the home folder for each test, from the same preparation
// the samples get, so that a sample and its own record can agree fully. The verdict is checked
// twice: by the text ReportKnownPhases returns and by the last line it adds to the run log.
class KnownPhasesOnRealData : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // GTEST_SKIP returns from SetUp, so no database is made, and the test body is not run
        // either.
        if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        LoadPreferences();
        // Must be the path LogLines reads.
        SetRunLogFile((Home() / "TROVlog.txt").string());
        ASSERT_EQ(known_.NewFile((Home() / "known.par").string()), 0);
        for (const std::string& name : kKnownPhases) {
            Pattern p;
            ASSERT_TRUE(LoadAsARunDoes(p, readertest::RealDataDir() / name)) << name;
            // Records are added in the order of kKnownPhases, and the verdicts count on it: the
            // first name, BT86.raw, is known phase 1.
            ASSERT_EQ(known_.AddPattern(p, name), 0) << name;
        }
    }
    // Splits the log at each CR LF. Text after the last CR LF is dropped, so a line counts only
    // once it is ended. Callers take back(), which needs at least one such line.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string text = ReadFile(Home() / "TROVlog.txt");
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // The phase number as the verdict gives it, counted from 1: empyrean.xrdml, third in the list,
    // gives 3. A name not in the list gives 0.
    static std::int32_t IndexOf(const std::string& name) {
        for (std::size_t i = 0; i < kKnownPhases.size(); ++i)
            if (kKnownPhases[i] == name) return static_cast<std::int32_t>(i + 1);
        return 0;
    }

    DataArchive known_;
};

TEST_F(KnownPhasesOnRealData, EachKnownPhaseMatchesItselfByItsLongFileName) {
    for (const std::string& name : {std::string("Cu3Au-1.raw"), std::string("empyrean.xrdml")}) {
        Pattern sample;
        ASSERT_TRUE(LoadAsARunDoes(sample, readertest::RealDataDir() / name));
        float threshold = 0.8f;
        EXPECT_EQ(ReportKnownPhases(sample, known_, threshold), std::to_string(IndexOf(name))) << name;
        // The sample is read and prepared just as its record was, hence a rank of 1.000 to the
        // digits printed.
        EXPECT_EQ(LogLines().back(), "Sample " + name + " matches known phase " + std::to_string(IndexOf(name)) +
                                         " (" + name + ") with Rank value = 1.000.");
    }
    // The verdict goes to the log and the return value; the user is asked nothing.
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(KnownPhasesOnRealData, ANoisyShiftedCopyStillMatchesItsPhase) {
    Pattern sample;
    ASSERT_TRUE(LoadAsARunDoes(sample, readertest::RealDataDir() / "BT86.raw"));
    // Moved by one point and given noise of 0.5 % of its largest value, as a second measurement
    // of the same phase.
    std::vector<float> y = Floats(sample.ProcessedProfile());
    ASSERT_GT(y.size(), 100u);
    // A fixed seed, so that each run with the same standard library compares the same noise.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.005f);
    std::vector<float> moved(y.size());
    // Each point takes the value of its left neighbour. The first has none and keeps its own, so
    // y[0] stands at both 0 and 1, y[1] at 2, and the last value drops out.
    for (std::size_t i = 0; i < y.size(); ++i) moved[i] = y[i >= 1 ? i - 1 : 0] + noise(random);
    // Set after LoadAsARunDoes and not preprocessed again, so the comparison gets the shift and
    // the noise as made here.
    sample.ProcessedProfile(FloatArray(moved));
    sample.fileName("/data/run/BT86-again.raw");
    float threshold = 0.8f;
    EXPECT_EQ(ReportKnownPhases(sample, known_, threshold), std::to_string(IndexOf("BT86.raw")));
    const std::string line = LogLines().back();
    // rfind with position 0 matches only at the start of the line. Ending the text at "0." demands
    // a rank printed below 1.000, which shows that the altered profile was compared.
    EXPECT_EQ(line.rfind("Sample BT86-again.raw matches known phase 1 (BT86.raw) with Rank value = 0.", 0), 0u)
        << line;
}

TEST_F(KnownPhasesOnRealData, APatternUnlikeAnyKnownPhaseIsNoMatch) {
    Pattern sample;
    FillPattern(sample, 5, 90, 4251, {{12.0, 50, 0.05}, {61.0, 80, 0.05}});
    std::vector<float> y = Floats(sample.profile());
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(0.0f, 400.0f);
    for (float& v : y) v += noise(random);
    // Here the noise goes into the profile before PreprocessPattern, so it is normalised and
    // resampled along with the peaks.
    sample.profile(FloatArray(y));
    float jump = 0.0f;
    PreprocessPattern(false, sample, Prefs().ZTpeakThresh, false, false, false, 0, Prefs().ZTsmoothingFactor, jump);
    sample.fileName("/data/run/noise.raw");
    float threshold = 0.8f;
    const std::string verdict = ReportKnownPhases(sample, known_, threshold);
    const std::string line = LogLines().back();
    ASSERT_EQ(line.rfind("Sample noise.raw does not match any known phase (Rank value = ", 0), 0u) << line;
    // The first "= " in the line stands before the rank; stof stops at the first character after
    // the number.
    const float best = std::stof(line.substr(line.find("= ") + 2));
    EXPECT_LT(best, 0.8f);
    // A sample below the threshold has two verdicts. From 0.52 up it is "0", with "Possible
    // Mixture?" in the log; below that it is "-99" without the remark. The expectation follows the
    // logged rank, so either outcome is checked consistently.
    EXPECT_EQ(verdict, best >= 0.52f ? "0" : "-99");
    EXPECT_EQ(line.find("Possible Mixture?") != std::string::npos, best >= 0.52f);
}

TEST_F(KnownPhasesOnRealData, AnUnreadableRecordEndsTheComparisonWithItsBestSoFar) {
    Pattern sample;
    ASSERT_TRUE(LoadAsARunDoes(sample, readertest::RealDataDir() / "BT86.raw"));
    sample.fileName("/data/run/BT86.raw");
    // The third record's directory entry points over the file's magic: it cannot be read.
    const std::string path = known_.fileName();
    // The records must be on disk and the file closed before its bytes are read and changed below.
    known_.Flush();
    known_.CloseArchive();
    std::string image = ReadFile(path);
    // Reads four bytes, the highest first: 00 00 01 2C gives 300. The cast to unsigned char keeps
    // bytes from 80 up from being sign-extended into the higher bits.
    auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(image[at + i]);
        return v;
    };
    // The file's last four bytes hold an offset; the entries begin 8 bytes past it and take 80
    // bytes each. With an offset of 1000 the third entry is at 1168.
    const std::size_t entry3 = be32(image.size() - 4) + 8 + 2 * 80;
    // The length 4 is needed because the text begins with a zero byte, where a plain C string
    // would end. Four bytes replace four, so nothing else in the file moves.
    image.replace(entry3 + 68, 4, std::string("\0\0\0\x08", 4));
    WriteFile(path, image);
    DataArchive damaged;
    ASSERT_EQ(damaged.OpenFile(path, false), 0);
    // Opening still succeeds and counts all the records; the damage shows only when the third is
    // read.
    ASSERT_EQ(damaged.count(), static_cast<std::int32_t>(kKnownPhases.size()));
    float threshold = 0.8f;
    // Record 1 is this very phase and reaches 1.000, above the threshold, yet a comparison cut
    // short at record 3 gives "0" and logs that rank as no match.
    EXPECT_EQ(ReportKnownPhases(sample, damaged, threshold), "0");
    EXPECT_EQ(LogLines().back(), "Sample /data/run/BT86.raw does not match any known phase (Rank value = 1.000).");

    // A database without records: no known phase, whatever the sample.
    DataArchive empty;
    ASSERT_EQ(empty.NewFile((Home() / "empty.par").string()), 0);
    EXPECT_EQ(ReportKnownPhases(sample, empty, threshold), "0");
    EXPECT_EQ(LogLines().back(), "Sample /data/run/BT86.raw does not match any known phase (Rank value = 0.000).");
}

// Sets up three fields, temp, solvent and batch, which are columns 0, 1 and 2 of the sample
// information table in the tests.
class SampleInfoOfPatterns : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        Prefs().ZTsampleInfoSetupFile = (Home() / "format.txt").string();
        WriteFile(Prefs().ZTsampleInfoSetupFile, "from the comment\r\ntemp;Temperature;NUMBER\r\n"
                                                 "solvent;Solvent;TEXT\r\nbatch;Batch;TEXT\r\n");
        // Takes no path, so the preference must be set and the file written before this call.
        ReadSampleInfoFormat();
    }
};

TEST_F(SampleInfoOfPatterns, TheValueLineIsTheChemicalNameAndTheCifComment) {
    Pattern named;
    named.ChemicalName("quartz");
    named.item("CIF Items:Comment", Variant::Str(BStr("25;ethanol;")));
    EXPECT_EQ(ReadSampleInfo(named, 1, Home().string(), Home().string()), 1);
    // Name and comment are joined with nothing between them: "quartz" and "25;ethanol;" make
    // "quartz25;ethanol;", which is then split at the semicolons. The third field has no value and
    // stays empty.
    EXPECT_EQ(SampleInfoTable().at(1, 0), "quartz25");
    EXPECT_EQ(SampleInfoTable().at(1, 1), "ethanol");
    EXPECT_EQ(SampleInfoTable().at(1, 2), "");

    // Without a chemical name the comment stands alone.
    Pattern unnamed;
    unnamed.item("CIF Items:Comment", Variant::Str(BStr("1.2^3;water;B7;")));
    EXPECT_EQ(ReadSampleInfo(unnamed, 2, Home().string(), Home().string()), -1);  // one value per field
    // The caret is rewritten as an exponent, so the number field reads 1.2E3 and its high value
    // becomes 1200.
    EXPECT_EQ(SampleInfoTable().at(2, 0), "1.2E3");
    EXPECT_EQ(SampleInfoFields()[0].high, 1200.0);
    EXPECT_EQ(SampleInfoTable().at(2, 2), "B7");

    // The customer edition takes the comment alone; a pattern without one gives no values.
    SetEdition("Zorbel", "Zorbel");
    // The same pattern as in row 1, now without "quartz" before the 25.
    EXPECT_EQ(ReadSampleInfo(named, 3, Home().string(), Home().string()), 1);
    EXPECT_EQ(SampleInfoTable().at(3, 0), "25");
    Pattern bare;
    bare.ChemicalName("calcite");
    // The chemical name is set but not used in this edition, so the row stays empty.
    EXPECT_EQ(ReadSampleInfo(bare, 4, Home().string(), Home().string()), -1);
    EXPECT_EQ(SampleInfoTable().at(4, 0), "");
}

}  // namespace
}  // namespace trov::app::test
