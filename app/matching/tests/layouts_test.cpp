// Rank weights (their start, the texts the window shows, the dialog's check) and the result
// layouts (ranking, names, formats, sorting, hidden zero shares).

#include "app/matching/number_text.h"
#include "app/matching/rank_weights.h"
#include "app/matching/result_layouts.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace {

// Checks the path from rank weights and match records to the text a results grid shows. The tests
// build records by hand, pass them with a set of weights to ShowResults and read the returned
// table back cell by cell. ShowResults also writes ranks and a new order into the records it is
// given, so a second call on the same list starts from what the first one left. The weight tests
// come before this step and check how the weights are read from preferences or typed texts. The
// last test checks the number formatting by itself and needs no fixture.
class Layouts : public MatchingTest {};

// The parametric score comes before the Spearman score here, while Weights below takes Spearman
// first. Swapping them compiles without complaint and gives wrong ranks wherever the two values
// differ. Both names are set to the same text, so a test that depends on the display name has to
// overwrite chemicalName itself.
MatchResult Record(const std::string& name, float parametric, float spearman, float ks = 0, float pp = 0) {
    MatchResult r;
    r.recordName = name;
    r.chemicalName = name;
    r.parametric = parametric;
    r.spearman = spearman;
    r.kolSmir = ks;
    r.paraPeaks = pp;
    return r;
}

// Weights travel in a MatchResult too, each one in the field of the score it multiplies.
MatchResult Weights(float spearman, float parametric, float ks, float pp) {
    MatchResult w;
    w.spearman = spearman;
    w.parametric = parametric;
    w.kolSmir = ks;
    w.paraPeaks = pp;
    return w;
}

// Reads the cells as displayed text, top row first, so comparing a whole column checks row order
// and number format together.
std::vector<std::string> Column(const ResultTable& t, std::size_t c, char sep = '.') {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < t.rows.size(); ++r) out.push_back(t.Cell(r, c, sep));
    return out;
}

TEST_F(Layouts, StartupWeightsAreUseFlagTimesWeightInTwoDecimals) {
    MatchResult w = StartupRankWeights();
    EXPECT_EQ(w.spearman, 0.5f);
    EXPECT_EQ(w.parametric, 0.5f);
    EXPECT_EQ(w.kolSmir, 0.0f);
    EXPECT_EQ(w.paraPeaks, 0.0f);
    // 0.126 is rounded to 0.13. The third weight needs both its flag and its value: gM3 = 1 times
    // 0.333 gives 0.333, kept as 0.33.
    Prefs().gMatchW1 = 0.126f;
    Prefs().gM3 = 1;
    Prefs().gMatchW3 = 0.333f;
    w = StartupRankWeights();
    EXPECT_EQ(w.spearman, 0.13f);
    EXPECT_EQ(w.kolSmir, 0.33f);
}

TEST_F(Layouts, ResetMatchSettingsShowsFlaggedWeightsTheSampleRangeAndThresholds) {
    Pattern sample;
    sample.StartAngle(5.0f);
    sample.EndAngle(60.5f);
    // The range texts are the sample's angles divided by this factor: 5 / 2 = 2.5 and 60.5 / 2 =
    // 30.25.
    sample.item("Scale Factor", Variant::R4(2.0f));
    // A Kol-Smir weight set while its test is not in use is shown as 0.00.
    const MatchSettingsTexts t = ResetMatchSettings(Weights(0.5f, 0.25f, 1.0f, 0.0f), sample, MatchingOptions{});
    EXPECT_EQ(t.weightLabels, (std::array<std::string, 4>{"0.50", "0.25", "0.00", "0.00"}));
    EXPECT_EQ(t.minRange, "2.5");
    EXPECT_EQ(t.maxRange, "30.25");
    EXPECT_EQ(t.thresholds[0], "0.2");
    MatchingOptions flipped;
    // With the flip set, the upper limit goes through a one-decimal format, so 30.25 becomes 30,3
    // where the first call kept both decimals.
    flipped.flipVertical = true;
    SetSystemDecimalSeparator(",");
    const MatchSettingsTexts f = ResetMatchSettings(Weights(0.5f, 0.25f, 1.0f, 0.0f), sample, flipped);
    EXPECT_EQ(f.minRange, "2,5");
    EXPECT_EQ(f.maxRange, "30,3");  // "#0.0"
    EXPECT_EQ(f.weightLabels[0], "0,50");
    EXPECT_EQ(f.thresholds[3], "0,2");
}

TEST_F(Layouts, TheWeightDialogTakesOnlyNumbers) {
    // Zero and negative weights are accepted and the four need not add up to 1. A single text that
    // is no number, or an empty one, makes the whole result empty, so no partly filled weights
    // come back.
    auto w = RankWeightsFromTexts({"0", "-1", "1", "0.5"});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->spearman, 0.0f);
    EXPECT_EQ(w->parametric, -1.0f);
    EXPECT_EQ(w->kolSmir, 1.0f);
    EXPECT_EQ(w->paraPeaks, 0.5f);
    EXPECT_FALSE(RankWeightsFromTexts({"0.5", "half", "0", "0"}));
    EXPECT_FALSE(RankWeightsFromTexts({"0.5", "", "0", "0"}));
}

TEST_F(Layouts, RanksComeLargestFirstTiesByName) {
    // Ranks 0.6, 0.9 and 0.9, the two 0.9 named b and A.
    MatchResults records{Record("c", 0.6f, 0.6f), Record("b", 0.9f, 0.9f), Record("A", 0.9f, 0.9f)};
    const ResultTable t = ShowResults(ResultLayout::Match, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    EXPECT_EQ(t.headers, (std::vector<std::string>{"", "Name/ID", "Rank", "Parametric", "Spearman", "Kol-Smir",
                                                   "Para Peaks", "ID"}));
    // A and b share rank 0.9, so the name decides between them, although b was put into the list
    // first.
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(t, 2), (std::vector<std::string>{"0.9000", "0.9000", "0.6000"}));
    // The records themselves are ranked and heap-sorted.
    EXPECT_FLOAT_EQ(records.front().rank, 0.9f);
    EXPECT_FLOAT_EQ(records.back().rank, 0.6f);
}

TEST_F(Layouts, TheRankIsTheWeightedSumOfTheFourTests) {
    MatchResults records{Record("r", 0.9f, 0.7f, 0.2f, 3.0f)};
    ShowResults(ResultLayout::Match, records, Weights(0, 0, 1.0f, 0.5f), MatchingOptions{});
    // Zero weights drop the first two scores: 0.2 * 1 + 3.0 * 0.5 = 1.7. A rank can therefore
    // exceed 1.
    EXPECT_FLOAT_EQ(records[0].rank, 1.7f);
    ShowResults(ResultLayout::Match, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    // The second call computes the rank afresh and does not add to the 1.7 already stored: 0.9 *
    // 0.5 + 0.7 * 0.5 = 0.8.
    EXPECT_FLOAT_EQ(records[0].rank, 0.8f);
}

TEST_F(Layouts, DisplayNamesFallBackToTheRecordName) {
    MatchResults records{Record("q1.raw", 0.1f, 0.1f), Record("q2.raw", 0.2f, 0.2f)};
    records[0].chemicalName = "(Unknown)";
    records[1].chemicalName = "quartz";
    ResultTable t = ShowResults(ResultLayout::Match, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    // quartz leads because its rank is 0.2 against 0.1. The other record's chemical name is the
    // "(Unknown)" marker, so its record name is shown instead, while the ID column holds the
    // record name for both.
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"quartz", "q1.raw"}));
    EXPECT_EQ(Column(t, 7), (std::vector<std::string>{"q2.raw", "q1.raw"}));
    MatchingOptions byFile;
    byFile.useFilenameForDisplay = true;
    t = ShowResults(ResultLayout::Match, records, Weights(0.5f, 0.5f, 0, 0), byFile);
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"q2.raw", "q1.raw"}));
}

TEST_F(Layouts, CellsKeepTheirValueAndShowTheUsersSeparator) {
    SetSystemDecimalSeparator(",");
    MatchResults records{Record("Fe2O3, hematite", 0.98766f, 0.5f)};
    // OffsetText writes with the separator in force at the time of the call, so the comma has to
    // be set before this line.
    records[0].offsetUsed = OffsetText(0.12f, -0.05f);
    EXPECT_EQ(records[0].offsetUsed, "0,12, -0,05");
    const ResultTable t = ShowResults(ResultLayout::OffsetMatch, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    EXPECT_EQ(t.Cell(0, 3, ','), "0,9877");
    EXPECT_EQ(t.Cell(0, 3, '.'), "0.9877");
    EXPECT_EQ(t.Cell(0, 7, ','), "0,12, -0,05");
    // Only the decimal commas change; the comma between the two offsets stays. In the name column
    // below, a comma is plain text and is left alone whatever separator is asked for.
    EXPECT_EQ(t.Cell(0, 7, '.'), "0.12, -0.05");
    EXPECT_EQ(t.Cell(0, 1, '.'), "Fe2O3, hematite");
}

TEST_F(Layouts, QuantitativeLayoutsShowSharesAndHideZeroRowsWhenAsked) {
    MatchResults records{Record("a", 0.9f, 0.9f), Record("b", 0.5f, 0.5f), Record("c", 0.1f, 0.1f)};
    records[0].scaleText = "62.5";
    records[0].stdDevText = "3.25";
    records[1].scaleText = "37.5";
    records[1].stdDevText = "n/a";
    records[2].scaleText = "0";
    records[2].stdDevText = "0";
    ResultTable t = ShowResults(ResultLayout::Quantitative, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    EXPECT_EQ(t.headers.at(7), "Scale %");
    EXPECT_EQ(Column(t, 7), (std::vector<std::string>{"62.5", "37.5", "0.0"}));
    // 3.25 lies exactly halfway and rounds up to 3.3, while a text that is no number, such as n/a,
    // passes through unchanged.
    EXPECT_EQ(Column(t, 8), (std::vector<std::string>{"3.3", "n/a", "0.0"}));
    MatchingOptions hide;
    hide.hideZeroQuant = true;
    t = ShowResults(ResultLayout::Quantitative, records, Weights(0.5f, 0.5f, 0, 0), hide);
    EXPECT_EQ(t.rows.size(), 2u);
    for (MatchResult& r : records) r.scaleText = "0";
    t = ShowResults(ResultLayout::Quantitative, records, Weights(0.5f, 0.5f, 0, 0), hide);
    // When hiding would remove all rows, one placeholder row with empty value cells stands in, so
    // the table is not left without rows.
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.Cell(0, 1, '.'), "(None)");
    EXPECT_EQ(t.Cell(0, 2, '.'), "");
    // The weight layout: "Weight %" with one decimal, the deviation with two.
    records[0].weightPercent = 85.714;
    records[0].stdDevText = "8.571";
    // The share column must come from weightPercent in this layout: 85.714 shows as 85.7, and this
    // 0.75 must not appear there.
    records[0].scaleText = "0.75";
    t = ShowResults(ResultLayout::Weight, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    EXPECT_EQ(t.headers.at(7), "Weight %");
    EXPECT_EQ(t.Cell(0, 7, '.'), "85.7");
    EXPECT_EQ(t.Cell(0, 8, '.'), "8.57");
}

TEST_F(Layouts, SortingByAColumnToggledAndByName) {
    MatchResults records{Record("b", 0.1f, 0.3f), Record("a", 0.2f, 0.1f), Record("C", 0.3f, 0.2f)};
    ResultTable t = ShowResults(ResultLayout::Match, records, Weights(0.5f, 0.5f, 0, 0), MatchingOptions{});
    SortResultRows(t, 4, true);
    // Column 4 is Spearman and true means largest first: b 0.3, C 0.2, a 0.1.
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"b", "C", "a"}));
    SortResultRows(t, 4, false);
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"a", "C", "b"}));
    SortResultRows(t, 1, true);
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"C", "b", "a"}));
    SortResultRows(t, 1, false);
    // Letter case is ignored, since a plain character comparison would put C before a and b.
    EXPECT_EQ(Column(t, 1), (std::vector<std::string>{"a", "b", "C"}));
    // The first column counts positions, so it still reads 1, 2, 3 after the rows have moved.
    EXPECT_EQ(Column(t, 0), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(NumberText, SevenSignificantDigitsAndFixedDecimals) {
    EXPECT_EQ(SingleText(0.1f + 0.2f, '.'), "0.3");
    // Seven digits are enough for this whole number, but the eight digits of the next value are
    // not, so that one switches to exponent form.
    EXPECT_EQ(SingleText(1234567.8f, '.'), "1234568");
    EXPECT_EQ(SingleText(12345678.0f, '.'), "1.234568E+07");
    EXPECT_EQ(SingleText(0.00001f, ','), "1E-05");
    EXPECT_EQ(SingleText(-0.125f, ','), "-0,125");
    EXPECT_EQ(SingleText(0.0f, '.'), "0");
    EXPECT_EQ(FixedText(0.98766, 4, ','), "0,9877");
    // 30.25 is exact in binary, so this is a true tie; ties go away from zero, as the negative
    // case below shows.
    EXPECT_EQ(FixedText(30.25, 1, '.'), "30.3");
    EXPECT_EQ(FixedText(-30.25, 1, '.'), "-30.3");
    EXPECT_EQ(FixedText(2.675, 2, '.'), "2.67");  // the double lies below the tie
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(FixedText(-0.00001, 4, '.'), "0.0000");
}

}  // namespace
}  // namespace trov::app::test
