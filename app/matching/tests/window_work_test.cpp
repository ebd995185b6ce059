// The matching window's work without a window: the results grid's content (sorting, marks,
// highlights, overlay offsets), the overlay slots and display factors, the match-all options'
// check, preparing records, the ignore mark, captions and the Save command.

#include "app/matching/graph_display.h"
#include "app/matching/match_all_options.h"
#include "app/matching/match_window.h"
#include "app/matching/number_text.h"
#include "app/matching/results_grid.h"
#include "app/matching/tests/matching_test_support.h"

namespace trov::app::test {
namespace {

// Checks the matching window's logic by calling its classes and functions directly on made-up
// records, patterns and databases. Record, HalfAndHalf and ListOf turn chosen correlations into a
// filled ResultsGrid, and Column reads one column back so that a test can compare the order of
// rows. Tests that change stored records use the WindowRecords fixture and read each record again
// from its database. Messages and file dialogs go through prompter_, whose answers must be queued
// before the call that asks for them.
class WindowWork : public MatchingTest {};

// The record name gets ".raw" and the chemical name does not, so a test can tell which of the two
// a cell shows.
MatchResult Record(const std::string& name, float parametric, float spearman) {
    MatchResult r;
    r.recordName = name + ".raw";
    r.chemicalName = name;
    r.parametric = parametric;
    r.spearman = spearman;
    return r;
}

// A MatchResult also carries the weights. With two halves, a record whose two correlations are
// equal ranks at that value: 0.6 and 0.6 give 0.6.
MatchResult HalfAndHalf() {
    MatchResult w;
    w.spearman = w.parametric = 0.5f;
    return w;
}

// Starts at row 1 because row 0 holds the headers.
std::vector<std::string> Column(const ResultsGrid& g, int column) {
    std::vector<std::string> out;
    for (int r = 1; r < g.RowCount(); ++r) out.push_back(g.Text(r, column, '.'));
    return out;
}

// Takes the records by value, so the caller's list stays as it was whatever the display does with
// its order.
ResultsGrid ListOf(MatchResults records, ResultLayout layout = ResultLayout::Match) {
    ResultsGrid g;
    g.ShowList(ShowResults(layout, records, HalfAndHalf(), MatchingOptions{}));
    return g;
}

TEST_F(WindowWork, AGridWithoutResultsShowsNone) {
    ResultsGrid g;
    // The header row and one placeholder row, which names no record and so has an empty id.
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.ColumnCount(), 8);
    EXPECT_EQ(g.Text(0, 1, '.'), "Name/ID");
    EXPECT_EQ(g.Text(0, 7, '.'), "ID");
    EXPECT_EQ(g.Text(1, 1, '.'), "(None)");
    EXPECT_EQ(g.RowId(1), "");
    EXPECT_EQ(g.boldColumn(), -1);
}

TEST_F(WindowWork, ShownListsStandLargestFirstTiesByNameAndTheSortColumnIsBold) {
    // Ranked 0.6, 0.9 and 0.9, the two 0.9 named b and A.
    ResultsGrid g = ListOf({Record("low", 0.6f, 0.6f), Record("b", 0.9f, 0.9f), Record("A", 0.9f, 0.9f)});
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"A", "b", "low"}));
    // Column 0 counts positions after the sort, not the order in which the records came.
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(g.sortColumn(), 2);
    EXPECT_TRUE(g.sortDescending());
    // Only the cells of the sort column are bold, in the data rows as well as in the header.
    for (int c = 0; c < g.ColumnCount(); ++c) EXPECT_EQ(g.Look(1, c).bold, c == 2) << c;
    EXPECT_TRUE(g.Look(0, 2).bold);
    // A second display sets the direction again instead of turning it round.
    g.ShowList(g.list());
    // Were the direction toggled as by a header click, the list would now stand smallest first.
    EXPECT_TRUE(g.sortDescending());
    EXPECT_EQ(Column(g, 1).front(), "A");
}

TEST_F(WindowWork, HeaderClicksToggleTheDirectionAndANewColumnStartsLargestFirst) {
    // The Spearman values 0.2, 0.7 and 0.4 give b, C, a from the largest down, an order that
    // differs from the one by name.
    ResultsGrid g = ListOf({Record("a", 0.9f, 0.2f), Record("b", 0.5f, 0.7f), Record("C", 0.1f, 0.4f)});
    g.SortByColumn(4);  // "Spearman"
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"b", "C", "a"}));
    EXPECT_TRUE(g.sortDescending());
    // A second click on the same column turns the order round.
    g.SortByColumn(4);
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"a", "C", "b"}));
    EXPECT_FALSE(g.sortDescending());
    for (int c = 0; c < g.ColumnCount(); ++c) EXPECT_EQ(g.Look(0, c).bold, c == 4) << c;
    // Names without regard to case, Z to A first.
    g.SortByColumn(1);
    // Comparing bytes would put the capital C last here, since capitals come before small letters.
    // The new column also starts downwards although the last sort ran upwards.
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"C", "b", "a"}));
}

TEST_F(WindowWork, MarksTakeTheirLookAndASortNumbersTheRowsAgain) {
    ResultsGrid g = ListOf({Record("a", 0.9f, 0.9f), Record("b", 0.5f, 0.5f), Record("c", 0.1f, 0.1f)});
    // A mark takes the place of the row number in column 0, so text and look of that cell change
    // together.
    g.MarkOverlaid(1, 0x800000);
    g.MarkIgnored(3);
    EXPECT_TRUE(g.HasOverlayMark(1));
    EXPECT_EQ(g.Text(1, 0, '.'), "\xE2\x80\xA2");
    const CellLook overlay = g.Look(1, 0);
    EXPECT_EQ(overlay.colour, 0x800000u);
    EXPECT_EQ(overlay.font, "Arial");
    EXPECT_EQ(overlay.pointSize, 18);
    EXPECT_TRUE(overlay.bold && overlay.centred);
    EXPECT_TRUE(g.HasIgnoreMark(3));
    EXPECT_EQ(g.Text(3, 0, '.'), "X");
    EXPECT_EQ(g.Look(3, 0).colour, 0x000004u);
    EXPECT_EQ(g.Look(3, 0).pointSize, 10);
    // Removing the mark brings back the row's number and its plain look.
    g.Unmark(3);
    EXPECT_EQ(g.Text(3, 0, '.'), "3");
    EXPECT_FALSE(g.Look(3, 0).bold);
    EXPECT_FALSE(g.Look(3, 0).colour);
    // Marked rows sort first by column 0; any sort numbers the rows again.
    g.MarkOverlaid(2, 0x008000);
    // Rows 1 and 2 are marked and row 3 still shows its number. Numbering the rows again
    // overwrites the marks, so none set before a sort survives it.
    g.SortByColumn(0);
    EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(g.HasOverlayMark(1));
    EXPECT_EQ(Column(g, 1).front(), "a");
}

TEST_F(WindowWork, AMatrixShowsNamesScoresAndHighlightsAboveTheCutOff) {
    MatchAllTable t(3);
    t.itemNames = {"a.raw", "b.raw", "c.raw"};
    t.chemicalNames = {"a", "b", "c"};
    t.highlightCutoff = 0.8f;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) t.Cell(i, j) = i == j ? 1.0f : 0.5f;
    // The two mirrored cells differ, so a grid that swapped rows and columns would fail below.
    // They also stand on either side of the cut-off: 0.8 equals it and 0.81 is above.
    t.Cell(1, 2) = 0.8f;
    t.Cell(2, 1) = 0.81f;
    t.MarkAll();
    ResultsGrid g;
    g.ShowMatrix(t);
    EXPECT_EQ(g.kind(), ResultsGrid::Kind::Matrix);
    // Three items give four rows with the header, and five columns: the names, the three items and
    // a last one with an empty header.
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColumnCount(), 5);
    EXPECT_EQ(g.Text(0, 0, '.'), "");
    EXPECT_EQ(g.Text(0, 2, '.'), "b.raw");
    EXPECT_EQ(g.Text(0, 4, '.'), "");
    EXPECT_EQ(g.Text(3, 0, '.'), "c.raw");
    // The separator passed in is used for the cell's text, whatever the system's own is.
    EXPECT_EQ(g.Text(2, 1, ','), "0,81");
    EXPECT_EQ(g.Text(1, 2, '.'), "0.8");
    EXPECT_FALSE(g.Look(1, 2).bold);  // 0.8 is not above 0.8
    EXPECT_TRUE(g.Look(2, 1).bold);
    EXPECT_EQ(g.Look(2, 1).colour, 0x000008u);
    EXPECT_TRUE(g.Look(1, 1).bold);
    EXPECT_FALSE(g.Look(0, 1).bold);
    // No row names a record, and header clicks do not sort.
    EXPECT_EQ(g.RowId(1), "");
    // The first row must still be the first item, as rows and columns of a matrix share one order.
    g.SortByColumn(2);
    EXPECT_EQ(g.Text(1, 0, '.'), "a.raw");
}

TEST_F(WindowWork, AnOverlayTakesTheA0OfTheOffsetColumnOnlyWithItsBoxTicked) {
    MatchResult r = Record("a", 0.9f, 0.9f);
    // The text holds two numbers, "0.12, -0.02"; the overlay's offset is the first of them.
    r.offsetUsed = OffsetText(0.12f, -0.02f);
    MatchResults records{r};
    const ResultsGrid offsets = ListOf(records, ResultLayout::OffsetMatch);
    EXPECT_EQ(offsets.Text(1, 7, '.'), "0.12, -0.02");
    // The first flag counts for the offset match layout and the second for the quantitative one.
    // With the flag of the other layout the offset is 0.
    EXPECT_FLOAT_EQ(offsets.OverlayOffset(1, true, false), 0.12f);
    EXPECT_EQ(offsets.OverlayOffset(1, false, false), 0.0f);
    EXPECT_EQ(offsets.OverlayOffset(1, false, true), 0.0f);  // column 6 is "Para Peaks" here
    records = {r};
    const ResultsGrid quant = ListOf(records, ResultLayout::Quantitative);
    EXPECT_FLOAT_EQ(quant.OverlayOffset(1, false, true), 0.12f);
    EXPECT_EQ(quant.OverlayOffset(1, true, false), 0.0f);
    const ResultsGrid plain = ListOf({Record("a", 0.9f, 0.9f)});
    // This layout has no offset column, so even both flags give 0.
    EXPECT_EQ(plain.OverlayOffset(1, true, true), 0.0f);
}

TEST_F(WindowWork, OverlaySlotsTakeTheLowestFreeSlotAndPackTheirSeries) {
    OverlaySlots slots;
    // Colours hold blue in the high byte and red in the low one, so 0x800000 is blue and not red.
    EXPECT_EQ(OverlaySlots::Colour(1), 0x800000u);  // dark blue
    EXPECT_EQ(OverlaySlots::Colour(2), 0x008000u);  // dark green
    EXPECT_EQ(OverlaySlots::Colour(3), 0x808000u);  // dark cyan
    EXPECT_EQ(OverlaySlots::Colour(7), 0xC0C0C0u);  // light grey
    for (int k = 1; k <= 3; ++k) {
        ASSERT_EQ(slots.FreeSlot(), k);
        // Slot k gets series k + 1, so the first three slots hold series 2, 3 and 4.
        slots.Take(k, "r" + std::to_string(k), static_cast<std::int16_t>(k + 1));
    }
    // Release returns the series that was freed, here 3. Each later series has to move down by one
    // to leave no gap, so r3 goes from 4 to 3 while its slot stays the same.
    EXPECT_EQ(slots.Release("r2"), std::optional<std::int16_t>(3));
    EXPECT_EQ(slots[3].SeriesIndex, 3);
    EXPECT_EQ(slots.Release("nobody"), std::nullopt);
    EXPECT_EQ(slots.FreeSlot(), 2);
    // After the packing series 2 and 3 are in use, so the next one is 4, though the free slot is
    // 2.
    slots.Take(2, "r4", 4);
    EXPECT_EQ(slots.ActiveCount(), 3);
    for (int k = 4; k <= 7; ++k) slots.Take(slots.FreeSlot(), "s", static_cast<std::int16_t>(k + 1));
    // Slots count from 1, which leaves 0 to say that all seven are taken.
    EXPECT_EQ(slots.FreeSlot(), 0);
    EXPECT_EQ(slots.FreeAll(), 7);
    EXPECT_EQ(slots.ActiveCount(), 0);
}

TEST_F(WindowWork, DisplayFactorsAndTheSamplesRangeInMeasuredUnits) {
    Pattern p;
    EXPECT_EQ(DisplayScaleFactor(p, true), 1.0f);
    // Each case lists the stored factor, the result when only positive factors count, and the
    // result when any factor but zero does. So -2 becomes 1 in the first and stays -2 in the
    // second.
    for (auto [factor, positive, nonZero] : {std::tuple{0.01f, 0.01f, 0.01f}, {0.0f, 1.0f, 1.0f}, {-2.0f, 1.0f, -2.0f}}) {
        p.item("Scale Factor", Variant::R4(factor));
        EXPECT_EQ(DisplayScaleFactor(p, true), positive) << factor;
        EXPECT_EQ(DisplayScaleFactor(p, false), nonZero) << factor;
    }
    // Text that is no number counts as no factor.
    p.item("Scale Factor", Variant::Str("many"));
    EXPECT_EQ(DisplayScaleFactor(p, false), 1.0f);
    p.item("Scale Factor", Variant::R4(0.01f));
    p.StartAngle(5.0f);
    p.EndAngle(40.0f);
    // Stored angles are divided by the factor: 5 / 0.01 = 500 and 40 / 0.01 = 4000.
    EXPECT_EQ(SampleRangeTexts(p), (std::pair<std::string, std::string>{"500", "4000"}));
}

TEST_F(WindowWork, AnOverlayOfAMixturesPhaseIsScaledByItsShare) {
    // Two records share one name but not their scale, which shows which of them is used.
    MatchResults records(2);
    records[0].recordName = "a.raw";
    records[0].scaleText = "10";
    records[1].recordName = "a.raw";
    records[1].scaleText = "25";
    EXPECT_FLOAT_EQ(OverlayYFactor(3, true, Variant::Str("12.5"), records, "a.raw"), 0.25f);  // the last wins
    EXPECT_EQ(OverlayYFactor(3, true, Variant::Str("0"), records, "b.raw"), 0.0f);
    EXPECT_EQ(OverlayYFactor(3, true, Variant::Str("40"), records, "a.raw"), 1.0f);
    // A number in the item works like the same number as text.
    EXPECT_FLOAT_EQ(OverlayYFactor(3, true, Variant::R4(12.5f), records, "a.raw"), 0.25f);
    // An empty item, another kind of result or the flag switched off leaves the overlay at its
    // full height.
    EXPECT_EQ(OverlayYFactor(3, true, Variant::Null(), records, "a.raw"), 1.0f);
    EXPECT_EQ(OverlayYFactor(1, true, Variant::Str("12.5"), records, "a.raw"), 1.0f);
    EXPECT_EQ(OverlayYFactor(3, false, Variant::Str("12.5"), records, "a.raw"), 1.0f);
    // The item's text is read with the system's decimal separator. After the change "12.5" is no
    // number and gives 1, while "12,5" is read as before.
    SetSystemDecimalSeparator(",");
    EXPECT_EQ(OverlayYFactor(3, true, Variant::Str("12.5"), records, "a.raw"), 1.0f);
    EXPECT_FLOAT_EQ(OverlayYFactor(3, true, Variant::Str("12,5"), records, "a.raw"), 0.25f);
}

TEST_F(WindowWork, MatchAllOptionsRefuseNoTestAndWordsAndKeepTheirFields) {
    MatchAllOptionsFields fields;
    EXPECT_EQ(fields.highlt, 0.0f);
    // The ticks are checked before the texts, and with none set the fields stay untouched.
    MatchAllOptionsCheck c = ConfirmMatchAllOptions({0, 0, 0, 0}, {"1", "1", "1", "1"}, "0.8", fields);
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(c.message, "Please select at least one test.");
    EXPECT_FALSE(fields.success);
    // A weight of an unticked test is checked as well.
    c = ConfirmMatchAllOptions({1, 0, 0, 0}, {"1", "1", "x", "1"}, "0.8", fields);
    EXPECT_FALSE(c.accepted);
    EXPECT_EQ(c.message, "Cut-off & weights must be numeric values. Please re-enter them.");
    // The success field is already true here although the input was refused, so accepted is what
    // tells the outcome. The cut-off keeps its old value.
    EXPECT_TRUE(fields.success);
    EXPECT_EQ(fields.highlt, 0.0f);
    // Only being a number matters: negative weights and a negative cut-off pass.
    c = ConfirmMatchAllOptions({0, 0, 0, 1}, {"-1", "0", "0", "7"}, "-3", fields);
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(fields.highlt, -3.0f);
}

// A database of two records, the first without "Ignore" and "maxIntensity" and the second with
// both, so the tests see missing and present items side by side.
class WindowRecords : public MatchingTest {
protected:
    void SetUp() override {
        // The base set-up comes first, before Home() and the database are used.
        MatchingTest::SetUp();
        a_ = PeakPatternOf(10.0f, 500, {{{15.0f, 1.0f, 0.2f}}}, 1);
        b_ = PeakPatternOf(10.0f, 500, {{{16.0f, 1.0f, 0.2f}}}, 2);
        // Both items must be set before MakeDatabase, which is given the finished patterns.
        b_->item("Ignore", Variant::I2(1));
        b_->item("maxIntensity", Variant::R4(250.0f));
        db_ = MakeDatabase(Home() / "w.par", {{"a.raw", a_.get()}, {"b.raw", b_.get()}});
    }
    // Fetches the record anew on each call, so a test sees what was stored and not a pattern it
    // still holds.
    Variant Item(const std::string& name, const char* item) {
        return db_->GetPattern(db_->ItemIndex(name))->item(item);
    }
    std::unique_ptr<Pattern> a_, b_;
    std::unique_ptr<DataArchive> db_;
};

TEST_F(WindowRecords, PreparingWritesOnlyRecordsThatChange) {
    RecordWalkResult r = PrepareRecordsForMatching(*db_);
    EXPECT_EQ(r.visited, 2);
    // The first record is written because its items are missing, the second because its ignore
    // mark goes back from 1 to 0.
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(Item("a.raw", "Ignore").kind(), VT_I2);
    EXPECT_EQ(Item("a.raw", "Ignore").i2(), 0);
    EXPECT_EQ(Item("b.raw", "Ignore").i2(), 0);
    // A missing intensity becomes 1, while the 250 already present is kept.
    EXPECT_EQ(Item("a.raw", "maxIntensity").i2(), 1);
    EXPECT_EQ(Item("b.raw", "maxIntensity").r4(), 250.0f);
    // The file holds what was written.
    DataArchive again;
    ASSERT_EQ(again.OpenFile(db_->fileName(), false), 0);
    EXPECT_EQ(again.GetPattern(1)->item("Ignore").i2(), 0);
    r = PrepareRecordsForMatching(*db_);
    EXPECT_EQ(r.visited, 2);
    // After one pass nothing is left to change, so a second writes no record.
    EXPECT_EQ(r.written, 0);
}

TEST_F(WindowRecords, TheIgnoreMarkTogglesAndAMissingItemBecomesZeroFirst) {
    EXPECT_EQ(ToggleIgnore(*db_, "b.raw"), std::optional<bool>(false));  // 1 becomes 0
    EXPECT_EQ(Item("b.raw", "Ignore").i2(), 0);
    EXPECT_EQ(ToggleIgnore(*db_, "b.raw"), std::optional<bool>(true));
    EXPECT_EQ(Item("b.raw", "Ignore").i2(), 1);
    EXPECT_TRUE(Item("a.raw", "Ignore").isNull());
    // The first toggle of a record without the item only stores 0, so it does not yet mark the
    // record; another toggle would.
    EXPECT_EQ(ToggleIgnore(*db_, "a.raw"), std::optional<bool>(false));
    EXPECT_EQ(Item("a.raw", "Ignore").i2(), 0);
    // An unknown name gives no value, which differs from false, the answer for a mark just
    // removed.
    EXPECT_EQ(ToggleIgnore(*db_, "nothing.raw"), std::nullopt);
    EXPECT_TRUE(SetIgnore(*db_, "a.raw", true));
    EXPECT_EQ(Item("a.raw", "Ignore").i2(), 1);
    EXPECT_FALSE(SetIgnore(*db_, "", true));
}

TEST_F(WindowWork, CaptionsAndShortenedLabels) {
    Pattern p;
    // Without a "fileName" item the caption stays general, even once a chemical name is set. With
    // it the chemical name is preferred, and the file name stands in when there is none.
    EXPECT_EQ(MatchWindowCaption(p), "Match Pattern");
    p.ChemicalName("quartz");
    EXPECT_EQ(MatchWindowCaption(p), "Match Pattern");
    p.item("fileName", Variant::Str("q.raw"));
    EXPECT_EQ(MatchWindowCaption(p), "Match Pattern: quartz");
    Pattern unnamed;
    unnamed.item("fileName", Variant::Str("u.raw"));
    EXPECT_EQ(MatchWindowCaption(unnamed), "Match Pattern: u.raw");
    // 34 characters still fit. From 35 on, three dots and the last 25 characters remain, so the
    // end of a path stays readable.
    const std::string f34(34, 'd'), f35 = std::string(10, 'a') + std::string(25, 'z');
    EXPECT_EQ(DatabaseLabel(f34), f34);
    EXPECT_EQ(DatabaseLabel(f35), "..." + std::string(25, 'z'));
    // The same rule with a longer limit: 74 characters fit, and 75 are cut to the last 70 after
    // the dots.
    const std::string n74(74, 'n'), n75 = "abcde" + std::string(70, 'm');
    EXPECT_EQ(PatternLabel(n74), n74);
    EXPECT_EQ(PatternLabel(n75), "..." + std::string(70, 'm'));
}

TEST_F(WindowWork, SaveWritesWhatTheGridShowsAndTellsWhetherItDid) {
    ShownResults shown;
    // With no results the call ends with a message before any file dialog, so no answer is queued.
    EXPECT_FALSE(SaveShownResults(shown));
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"There are no results to save yet."}));

    ResultsGrid grid = ListOf({Record("a", 0.9f, 0.8f), Record("b", 0.5f, 0.4f)});
    shown.haveResults = true;
    shown.kind = 1;
    // Only the address is kept, so the grid must live as long as shown is used.
    shown.grid = &grid;
    shown.header.sampleChemicalName = "s";
    // Cancelled: nothing written, nothing said.
    prompter_->QueueFile(FileDialogResult{});
    EXPECT_FALSE(SaveShownResults(shown));
    // Still one message, the one from the first call.
    EXPECT_EQ(prompter_->messages().size(), 1u);
    const ScriptedPrompter::Asked& asked = prompter_->asked().back();
    EXPECT_EQ(asked.file.initialName, "TROV results");
    EXPECT_EQ(asked.file.filter, "Text File (*.txt)|*.txt|Microsoft Excel file (*.xls)|*.xls|All Files (*.*)");
    EXPECT_TRUE(asked.file.overwritePrompt);

    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(Home() / "r.txt").string()};
    prompter_->QueueFile(chosen);
    EXPECT_TRUE(SaveShownResults(shown));
    // The expected file is written from the same header and the grid's own list, so the comparison
    // covers the order shown as well as the text.
    ASSERT_EQ(WriteMatchReport(Home() / "want.txt", shown.header, grid.list()), 0);
    EXPECT_EQ(ReadFile(Home() / "r.txt"), ReadFile(Home() / "want.txt"));

    // A file that cannot be written.
    chosen.files = {(Home() / "no" / "such" / "r.txt").string()};
    // The folders in this path do not exist, so the file cannot be created, and the failure is
    // told as well as returned.
    prompter_->QueueFile(chosen);
    EXPECT_FALSE(SaveShownResults(shown));
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the file could not be successfully exported.");
}

}  // namespace
}  // namespace trov::app::test
