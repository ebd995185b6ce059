/*
 * Checks how a format file defines the sample fields, how one sample's values fill the table, and
 * how known-phase verdicts are worded. Format writes and reads the definition first;
 * ReadSampleInfo then stores a row and updates each field's range or categories, which the tests
 * read back through the shared field list and table. The source setting decides whether values
 * come from the comment or from a file. The known-phase tests feed fixed correlations to
 * ReportKnownPhases and compare both its answer and the run log.
 */
#include "app/core/sample_info.h"

#include <gtest/gtest.h>

#include <map>

#include "core_test_support.h"

namespace trov::app::test {
namespace {

class SampleInfoTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        // Set after LoadPreferences, which would otherwise put the default path back.
        Prefs().ZTsampleInfoSetupFile = (Home() / "sample_info_format.txt").string();
        // The source is shared state and some tests leave a file path in it, so each test starts
        // again from the comment.
        SampleInfoSource() = "HEADER";
    }
    void Format(const std::string& text) {
        WriteFile(Prefs().ZTsampleInfoSetupFile, text);
        ReadSampleInfoFormat();
    }
    // The chemical name is left empty, so the first value is stored without a prefix.
    static SampleText Comment(const std::string& text) { return SampleText{"", text, true}; }
};

TEST_F(SampleInfoTest, FormatFileWithCommentHeaderFieldsAndEnd) {
    // The "#" line is skipped, the next line is the header, and END stops the reading, so "late"
    // never becomes a field.
    Format("# sample fields\r\nvalues from the comment\r\ntemp;Temperature;NUMBER\r\nsolvent;Solvent;TEXT\r\nEND\r\n"
           "late;Late;NUMBER\r\n");
    EXPECT_EQ(SampleInfoSource(), "HEADER");
    // The count is the index of the last field: two fields give 1, one gives 0 and none gives -1.
    EXPECT_EQ(SampleInfoFieldCount(), 1);
    EXPECT_EQ(SampleInfoFields()[0].name, "temp");
    EXPECT_EQ(SampleInfoFields()[0].label, "Temperature");
    EXPECT_TRUE(SampleInfoFields()[0].isNumber);
    EXPECT_EQ(SampleInfoFields()[1].name, "solvent");
    EXPECT_FALSE(SampleInfoFields()[1].isNumber);
    // Sample numbers index the rows directly, so 4000 is the highest row and 4001 is refused.
    EXPECT_EQ(SampleInfoTable().samples(), 4001);
    EXPECT_EQ(SampleInfoTable().fields(), 2);
    // A field without numbers has its high below its low, which marks the range as empty.
    EXPECT_EQ(SampleInfoFields()[5].high, -1000.0);
    EXPECT_EQ(SampleInfoFields()[5].low, 1000.0);
}

TEST_F(SampleInfoTest, FilenameHeaderShortLinesAndBadFieldLines) {
    // A field line needs exactly three parts. "x", "not;three" and the line with "extra" are
    // dropped, leaving only "a;b;number" at index 0.
    Format("FILENAME /data/samples.txt\nx\nnot;three\na;b;number\nc;d;NUMBER;extra\n");
    EXPECT_EQ(SampleInfoSource(), "/data/samples.txt");
    EXPECT_EQ(SampleInfoFieldCount(), 0);
    EXPECT_FALSE(SampleInfoFields()[0].isNumber);  // kinds compare case-sensitively
}

TEST_F(SampleInfoTest, MissingFormatFileChangesNothingAndExtraFieldsAreIgnored) {
    Format("header\nf;F;NUMBER\n");
    // With no file to read, the field defined by the earlier Format call must still be there.
    Prefs().ZTsampleInfoSetupFile = (Home() / "missing.txt").string();
    ReadSampleInfoFormat();
    EXPECT_EQ(SampleInfoFieldCount(), 0);

    Prefs().ZTsampleInfoSetupFile = (Home() / "many.txt").string();
    std::string many = "header\n";
    for (int i = 0; i < 25; ++i) many += "f" + std::to_string(i) + ";L;NUMBER\n";
    Format(many);
    // Twenty-five lines are offered and the last index stops at 20.
    EXPECT_EQ(SampleInfoFieldCount(), 20);
    Format("header only\n");
    EXPECT_EQ(SampleInfoFieldCount(), -1);
    // Without fields there is nowhere to store a value, so a well-formed comment is refused as
    // well.
    EXPECT_EQ(ReadSampleInfo(Comment("1;"), 1, "", ""), -1);
}

TEST_F(SampleInfoTest, ValuesFromTheComment) {
    Format("header\ntemp;T;NUMBER\nsolvent;S;TEXT\nbatch;B;TEXT\n");
    // Two values for three fields: the answer is 1 and the third column stays empty.
    EXPECT_EQ(ReadSampleInfo(Comment("25;ethanol;"), 1, "", ""), 1);
    EXPECT_EQ(SampleInfoTable().at(1, 0), "25");
    EXPECT_EQ(SampleInfoTable().at(1, 1), "ethanol");
    EXPECT_EQ(SampleInfoTable().at(1, 2), "");
    EXPECT_EQ(SampleInfoFields()[0].high, 25.0);
    EXPECT_EQ(SampleInfoFields()[0].low, 25.0);
    // A text field uses its high as well, though its values are collected in the category list.
    EXPECT_GE(SampleInfoFields()[1].high, 1.0);
    EXPECT_EQ(SampleInfoFields()[1].categories, "ethanol;");

    EXPECT_EQ(ReadSampleInfo(Comment("30;Ethanol;"), 2, "", ""), 1);
    EXPECT_EQ(SampleInfoFields()[1].categories, "ethanol;");  // one category whatever the case
    // "^" is read as an exponent, so "1.2^3" is stored as "1.2E3" and raises the high to 1200. The
    // low stays at 25 from the first sample.
    EXPECT_EQ(ReadSampleInfo(Comment("1.2^3;eth;"), 3, "", ""), 1);
    EXPECT_EQ(SampleInfoTable().at(3, 0), "1.2E3");
    EXPECT_EQ(SampleInfoFields()[0].high, 1200.0);
    EXPECT_EQ(SampleInfoFields()[0].low, 25.0);
    EXPECT_EQ(SampleInfoFields()[1].categories, "ethanol;eth;");  // whole values, not substrings

    EXPECT_EQ(ReadSampleInfo(Comment("40;water"), 4, "", ""), 1);  // no final ";": only 40
    EXPECT_EQ(SampleInfoTable().at(4, 0), "40");
    EXPECT_EQ(SampleInfoTable().at(4, 1), "");
    // A value counts only when a ";" ends it, so this comment holds none.
    EXPECT_EQ(ReadSampleInfo(Comment("no values"), 5, "", ""), -1);
    EXPECT_EQ(ReadSampleInfo(Comment(""), 5, "", ""), -1);
    EXPECT_EQ(ReadSampleInfo(Comment("1;"), 4001, "", ""), -1);
}

TEST_F(SampleInfoTest, OneValuePerFieldStoresAllAndAnswersMinusOne) {
    Format("header\ntemp;T;NUMBER\nsolvent;S;TEXT\n");
    // As many values as fields answers -1 although the row is stored, so a caller cannot take -1
    // to mean that nothing was kept.
    EXPECT_EQ(ReadSampleInfo(Comment("25;ethanol;"), 1, "", ""), -1);
    EXPECT_EQ(SampleInfoTable().at(1, 0), "25");
    EXPECT_EQ(SampleInfoTable().at(1, 1), "ethanol");
    // The third value has no field to go to and is dropped; the first two are still stored.
    EXPECT_EQ(ReadSampleInfo(Comment("26;water;extra;"), 2, "", ""), -1);
    EXPECT_EQ(SampleInfoTable().at(2, 1), "water");
}

TEST_F(SampleInfoTest, RangesStartFromTheFirstValue) {
    Format("header\nhigh;H;NUMBER\nlow;L;NUMBER\nnone;N;NUMBER\nextra;E;TEXT\n");
    // Both numbers lie outside the sentinels: 1500 is above the starting low of 1000 and -2000 is
    // below the starting high of -1000. Plain minimum and maximum would keep those sentinels, so
    // the first number has to set both ends. The second sample then only widens the ranges, to
    // 1200..1500 and -2000..-1500.
    ReadSampleInfo(Comment("1500;-2000;;;"), 1, "", "");
    ReadSampleInfo(Comment("1200;-1500;;;"), 2, "", "");
    EXPECT_EQ(SampleInfoFields()[0].low, 1200.0);
    EXPECT_EQ(SampleInfoFields()[0].high, 1500.0);
    EXPECT_EQ(SampleInfoFields()[1].high, -1500.0);
    EXPECT_EQ(SampleInfoFields()[1].low, -2000.0);
    EXPECT_FALSE(SampleInfoFields()[2].hasNumbers);
    EXPECT_EQ(SampleInfoFields()[2].low, 1000.0);  // no numbers: the sentinels stay
}

TEST_F(SampleInfoTest, ChemicalNameComesFirstExceptInZorbel) {
    Format("header\na;A;TEXT\nb;B;TEXT\nc;C;TEXT\n");
    const SampleText text{"Aspirin", "x;y;", true};
    ReadSampleInfo(text, 1, "", "");
    // The name is joined to the comment with no ";" between them, so it becomes part of the first
    // value, not a value of its own.
    EXPECT_EQ(SampleInfoTable().at(1, 0), "Aspirinx");
    SetEdition("Zorbel", "Zorbel");
    ReadSampleInfo(text, 2, "", "");
    EXPECT_EQ(SampleInfoTable().at(2, 0), "x");
    // With no comment text there are no values to store, even though a chemical name is present.
    EXPECT_EQ(ReadSampleInfo(SampleText{"Aspirin", "", false}, 3, "", ""), -1);
}

TEST_F(SampleInfoTest, SampleDatFromTheDataFolder) {
    Format("header\nt;T;NUMBER\ns;S;TEXT\nz;Z;TEXT\n");
    Prefs().ZTgetSamplePrepInfoExternally = 1;
    const auto data = Home() / "data";
    const auto out = Home() / "out";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(out);
    WriteFile(data / "sample.dat", "10;a;\r\n20;b;\r\n");
    // The sample number picks the line of sample.dat, so sample 2 gets "20" and its comment is
    // ignored. The file is also copied to the output folder, and the source then names that copy.
    EXPECT_EQ(ReadSampleInfo(Comment("99;comment;"), 2, out.string(), data.string() + "/"), 1);
    EXPECT_EQ(SampleInfoTable().at(2, 0), "20");
    EXPECT_EQ(SampleInfoSource(), (out / "sample.dat").string());
    EXPECT_EQ(ReadFile(out / "sample.dat"), "10;a;\r\n20;b;\r\n");
    // Without sample.dat in the data folder the copy named by the source still serves.
    std::filesystem::remove(data / "sample.dat");
    EXPECT_EQ(ReadSampleInfo(Comment("99;comment;"), 1, out.string(), data.string()), 1);
    EXPECT_EQ(SampleInfoTable().at(1, 0), "10");
    SampleInfoSource() = "HEADER";
    // The copy still lies in the output folder, but the source no longer names it, so the comment
    // is used.
    EXPECT_EQ(ReadSampleInfo(Comment("99;comment;"), 1, out.string(), data.string()), 1);
    EXPECT_EQ(SampleInfoTable().at(1, 0), "99");
}

TEST_F(SampleInfoTest, ReadNthLine) {
    const auto file = Home() / "lines.txt";
    WriteFile(file, "one\r\ntwo\r\nthree");
    EXPECT_EQ(ReadNthLine(file.string(), 1), "one");
    EXPECT_EQ(ReadNthLine(file.string(), 3), "three");
    // A number past the end gives the last line, here one without a line end; 0 and a missing file
    // give an empty text.
    EXPECT_EQ(ReadNthLine(file.string(), 9), "three");
    EXPECT_EQ(ReadNthLine(file.string(), 0), "");
    EXPECT_EQ(ReadNthLine((Home() / "none").string(), 1), "");
}

// Supplies known correlations in place of real reference patterns. References are numbered from 1,
// so the default throwAt of 0 never throws.
class FixedReferences : public KnownPhaseReferences {
public:
    explicit FixedReferences(std::vector<Correlation> c, int throwAt = 0) : c_(std::move(c)), throwAt_(throwAt) {}
    std::int32_t Count() override { return static_cast<std::int32_t>(c_.size()); }
    Correlation Compare(std::int32_t i) override {
        if (i == throwAt_) throw std::runtime_error("broken reference");
        return c_.at(static_cast<std::size_t>(i - 1));
    }
    std::string ReferenceFileName(std::int32_t i) override { return "/known/ref" + std::to_string(i) + ".pat"; }

private:
    std::vector<Correlation> c_;
    int throwAt_;
};

class KnownPhaseTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();  // ZTw1 = ZTw2 = 0.5, ZTma1 = ZTma2 = 1
        SetRunLogFile(RunLogFileIn(Home().string()));
    }
    std::string Log() const { return ReadFile(Home() / "TROVlog.txt"); }
};

TEST_F(KnownPhaseTest, VerdictsAgainstTheThreshold) {
    // rank = 0.5 p + 0.5 s
    FixedReferences refs({{0.5, 0.5}, {0.85, 0.85}, {0.85, 0.85}});
    // References 2 and 3 tie at 0.5 * 0.85 + 0.5 * 0.85 = 0.85, above the threshold of 0.8. The
    // earlier one is reported.
    EXPECT_EQ(ReportKnownPhases("/d/sample1.raw", true, refs, 0.8f), "2");
    FixedReferences mixture({{0.6, 0.6}});
    // Below the threshold, 0.6 is still high enough to suggest a mixture and answers "0", while
    // 0.5 in the next case answers "-99".
    EXPECT_EQ(ReportKnownPhases("/d/sample2.raw", true, mixture, 0.8f), "0");
    FixedReferences none({{0.5, 0.5}});
    EXPECT_EQ(ReportKnownPhases("/d/sample3.raw", true, none, 0.8f), "-99");
    EXPECT_EQ(Log(),
              "Sample sample1.raw matches known phase 2 (ref2.pat) with Rank value = 0.850.\r\n"
              "Sample sample2.raw does not match any known phase (Rank value = 0.600). Possible Mixture?\r\n"
              "Sample sample3.raw does not match any known phase (Rank value = 0.500).\r\n");
}

TEST_F(KnownPhaseTest, NoReferencesNoProfileAndFailures) {
    FixedReferences empty({});
    // With nothing to compare, the log shows rank 0.000 and the whole path, where a completed
    // comparison shows only the file name.
    EXPECT_EQ(ReportKnownPhases("/d/s.raw", true, empty, 0.8f), "0");
    FixedReferences one({{0.9, 0.9}});
    EXPECT_EQ(ReportKnownPhases("/d/s.raw", false, one, 0.8f), "0");
    FixedReferences broken({{0.7, 0.7}, {0.9, 0.9}}, 2);
    // The exception at reference 2 does not reach the caller. The 0.7 from reference 1 is logged
    // as the best rank so far, but the answer is "0".
    EXPECT_EQ(ReportKnownPhases("/d/s.raw", true, broken, 0.8f), "0");
    EXPECT_EQ(Log(),
              "Sample /d/s.raw does not match any known phase (Rank value = 0.000).\r\n"
              "Sample /d/s.raw does not match any known phase (Rank value = 0.000).\r\n"
              "Sample /d/s.raw does not match any known phase (Rank value = 0.700).\r\n");
}

TEST_F(KnownPhaseTest, WeightsAndFlagsOfTheTwoTests) {
    Prefs().ZTma2 = 0;  // Pearson off: rank = 0.5 s
    SetSystemDecimalSeparator(",");
    FixedReferences refs({{0.9, 1.0}});
    // The first correlation alone counts: 0.5 * 0.9 = 0.45. With both tests on it would be 0.95
    // and a match; the remaining weight is not scaled up to 1.
    EXPECT_EQ(ReportKnownPhases("s.raw", true, refs, 0.8f), "-99");
    // The rank is written with the system's decimal separator, hence "0,450".
    EXPECT_EQ(Log(), "Sample s.raw does not match any known phase (Rank value = 0,450).\r\n");
}

}  // namespace
}  // namespace trov::app::test
