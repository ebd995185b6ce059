// Importing pattern files into a database, without a window.
#include <filesystem>

#include "app/core/grid_anchor.h"
#include "app/core/variant_convert.h"
#include "app/database/core/pattern_import.h"
#include "app/database/core/tests/database_core_support.h"
#include "pattern/processing_grid.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Runs ImportPatternFiles on small generated files and checks the records it stores, the names it
// gives them and the questions it asks. The fixture holds an empty archive, the window options and
// the progress callbacks; a test changes these or queues answers first, then imports and reads the
// records back from the archive. Processing is off unless a test passes other choices, so storing
// and processing are checked apart. The plain helpers for prompts, progress ranges and folder
// listings are tested alongside.
class PatternImportTest : public DatabaseCoreTest {
protected:
    // The base part runs first so that its preparations are in place before the archive is
    // created. A failed ASSERT here makes the test framework skip the test body.
    void SetUp() override {
        DatabaseCoreTest::SetUp();
        options_.wavelengthText = "1.54056";
        options_.smoothFactorText = "1";
        options_.peakThreshold = 0.05f;
        ASSERT_EQ(db_.NewFile(PathOf("import.par")), 0);
    }
    // Off can serve as the default argument only because it is static; a default argument cannot
    // call a non-static member.
    ImportOutcome Import(const std::vector<std::string>& paths, ProcessingChoices choices = Off()) {
        return ImportPatternFiles(&db_, paths, 1, choices, options_, progress_);
    }
    static ProcessingChoices Off() {
        ProcessingChoices c;
        c.process = false;
        return c;
    }
    // Fetches the record from the archive on each call, so it shows what was stored and not a
    // pattern left in memory.
    std::string Text(std::int32_t record, const char* item) { return ToText(db_.GetPattern(record)->item(item)); }

    DataArchive db_;
    DatabaseWindowOptions options_;
    ImportProgress progress_;
};

}  // namespace

TEST_F(PatternImportTest, EachFileBecomesARecordTaggedWithItsNames) {
    const std::string a = TextFile("a.txt", 10, 40, 301);
    const std::string b = PatFile("b.pat", "quartz", 5, 60);
    std::vector<int> started;
    int done = 0;
    progress_.fileStarted = [&](int i) { started.push_back(i); };
    progress_.fileDone = [&] { ++done; };
    const ImportOutcome out = ImportPatternFiles(&db_, {a, b}, 1, Off(), options_, progress_);
    EXPECT_EQ(started, (std::vector<int>{1, 2}));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(out.added, (std::vector<std::string>{"a.txt", "b.pat"}));
    EXPECT_EQ(out.lastCount, 2);
    EXPECT_FALSE(out.failed);
    EXPECT_TRUE(prompter_->messages().empty());
    ASSERT_EQ(db_.count(), 2);
    EXPECT_EQ(Text(1, "Format"), "2th");
    EXPECT_EQ(Text(1, "fileName"), "a.txt");
    // Two names are kept: fileName is the last part of the path, longfilename the whole path as it
    // was passed in.
    EXPECT_EQ(Text(1, "longfilename"), a);
    EXPECT_EQ(ToSingle(db_.GetPattern(1)->item("Scale Factor")), 1.0f);
    EXPECT_EQ(db_.GetPattern(2)->ChemicalName(), "quartz");
    // Processing off: stored as loaded, without a processed profile or peaks.
    EXPECT_TRUE(db_.GetPattern(1)->ProcessedProfile().isNull());
    EXPECT_TRUE(db_.GetPattern(1)->peaks().isNull());
}

TEST_F(PatternImportTest, TheSameFileTwiceGivesTwoNames) {
    const std::string a = TextFile("a.txt", 10, 40, 101);
    EXPECT_EQ(Import({a, a}).added, (std::vector<std::string>{"a.txt", "a (2).txt"}));
    // The number is chosen against the names already in the database, not just those of the
    // current batch, so a later import goes on with 3.
    EXPECT_EQ(Import({a}).added, (std::vector<std::string>{"a (3).txt"}));
    EXPECT_EQ(db_.ItemIndex("a (3).txt"), 3);
}

TEST_F(PatternImportTest, ProcessingRunsThePipelineWithTheChosenSteps) {
    const std::string a = TextFile("a.txt", 10, 40, 601);
    ProcessingChoices c;
    c.background = false;
    c.smooth = false;
    Import({a}, c);
    std::unique_ptr<Pattern> p = db_.GetPattern(1);
    EXPECT_FALSE(p->ProcessedProfile().isNull());
    EXPECT_FALSE(p->peaks().isNull());
    // The steps done are recorded as the texts "True" and "False". Peak search is not set above,
    // so it runs by default.
    EXPECT_EQ(ToText(p->item("Peak Searched")), "True");
    EXPECT_EQ(ToText(p->item("Smoothed")), "False");
    EXPECT_EQ(ToText(p->item("Background Subtracted")), "False");
}

TEST_F(PatternImportTest, FilesThatGiveNoPatternAreReportedAndSkipped) {
    const std::string good = TextFile("good.txt", 10, 40, 101);
    const std::string unknown = PathOf("notes.md");
    WriteFile(unknown, "# not a pattern\n");
    const std::string empty = PathOf("empty.txt");
    WriteFile(empty, "");
    const std::string missing = PathOf("missing.raw");
    // The good file stands between failing ones to show that a failure does not end the run. An
    // unknown format, an empty file and a missing one all give the same message, in input order.
    const ImportOutcome out = Import({unknown, good, empty, missing});
    EXPECT_EQ(out.added, (std::vector<std::string>{"good.txt"}));
    std::vector<std::string> expected;
    for (const std::string& path : {unknown, empty, missing})
        expected.push_back("Sorry, that file (" + path +
                           ") could not be opened.\rPlease check it is in one of the formats that TROV understands.");
    EXPECT_EQ(prompter_->messages(), expected);
}

TEST_F(PatternImportTest, AReversedRangeIsImportedOnlyWhenTheUserSaysYes) {
    const std::string reversed = PatFile("rev.pat", "rev", 50, 10);
    const std::string flat = PatFile("flat.pat", "flat", 20, 20);
    // Answers are used in the order of the questions: No goes to the first rev.pat and Yes to the
    // second, while flat.pat, from 20 to 20, uses none. That is why flat.pat comes first in the
    // result.
    prompter_->QueueMessage(MsgAnswer::No);
    prompter_->QueueMessage(MsgAnswer::Yes);
    const ImportOutcome out = Import({reversed, flat, reversed});
    // Equal angles pass without a question.
    EXPECT_EQ(out.added, (std::vector<std::string>{"flat.pat", "rev.pat"}));
    const std::string question =
        "Warning: Pattern rev.pat has a start angle larger than its end angle. Do you wish to proceed using it?";
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(prompter_->asked()[0].message.style, MsgStyle::YesNo);
}

TEST_F(PatternImportTest, ASmoothingFactorThatIsNoNumberEndsTheImportWithTheGeneralFailure) {
    const std::string a = TextFile("a.txt", 10, 40, 101);
    options_.smoothFactorText = "abc";
    // Processing is off, yet the factor is still parsed. Two files give a single message, because
    // the failure ends the whole import instead of skipping one file.
    const ImportOutcome out = Import({a, a});
    EXPECT_TRUE(out.failed);
    EXPECT_TRUE(out.added.empty());
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kImportFailed}));
    EXPECT_EQ(db_.count(), 0);
}

TEST_F(PatternImportTest, ARefusedRecordLetsTheUserGoOnOrStop) {
    const std::string a = TextFile("a.txt", 10, 40, 101);
    // The fixture has import.par open, so it lets go of the file before the same file is opened
    // without write access, which makes each add fail.
    db_.CloseArchive();
    DataArchive readOnly;
    ASSERT_EQ(readOnly.OpenFile(PathOf("import.par"), false), 0);
    prompter_->QueueMessage(MsgAnswer::OK);
    prompter_->QueueMessage(MsgAnswer::Cancel);
    // OK after the first refusal moves on to the second file, and Cancel there ends the run. The
    // third path is never tried, hence two questions for three files.
    const ImportOutcome out = ImportPatternFiles(&readOnly, {a, a, a}, 1, Off(), options_, progress_);
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(out.added.empty());
    const std::string refused =
        "Sorry, file " + a + " could not be added to the database. Do you want to continue with the rest?";
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(prompter_->asked()[0].title, "Pattern Import");
    EXPECT_EQ(prompter_->asked()[0].message.style, MsgStyle::OKCancel);
}

TEST_F(PatternImportTest, DSpacingsConvertThePatternAndMarkItsFormat) {
    const std::string a = TextFile("a.txt", 10, 40, 301);
    options_.useDspacings = true;
    Import({a});
    std::unique_ptr<Pattern> p = db_.GetPattern(1);
    EXPECT_EQ(ToText(p->item("Format")), "dsp");
    // By Bragg's law d = wavelength / (2 sin(angle / 2)), so the largest angle gives the smallest
    // spacing. The old end of 40 becomes the start, about 2.252, and the old start of 10 becomes
    // the far end, about 8.84.
    EXPECT_NEAR(p->StartAngle(), 1.54056 / (2 * std::sin(40.0 / 2 * M_PI / 180)), 1e-3);
}

TEST(ImportHelpers, PromptAndProgressRange) {
    EXPECT_EQ(PatternCountPrompt(1), "You are about to process 1 pattern.\rPlease select any processing options required:");
    EXPECT_EQ(PatternCountPrompt(12), "You are about to process 12 patterns.\rPlease select any processing options required:");
    struct Case {
        bool folder;
        int lower, upper;
        std::optional<std::pair<int, int>> range;
    };
    // For files the range starts at lower and its maximum is at least 2, which keeps 1 .. 1 from
    // being an empty span. For a folder it starts one below lower, so 1 .. 14 becomes 0 .. 14.
    const Case cases[] = {
        {false, 1, 1, std::pair{1, 2}},  // a single file keeps the maximum 2
        {false, 1, 5, std::pair{1, 5}},
        {true, 1, 1, std::pair{0, 1}},
        {true, 1, 14, std::pair{0, 14}},
        {true, 1, 0, std::nullopt},  // an empty folder: the bar refuses 0 .. 0
    };
    for (const Case& c : cases) {
        const auto r = ImportProgressRange(c.folder, c.lower, c.upper);
        // This has to be an ASSERT: once both sides agree, the check on r below also covers the
        // dereference of c.range.
        ASSERT_EQ(r.has_value(), c.range.has_value());
        if (r) {
            EXPECT_EQ(std::pair(r->minimum, r->maximum), *c.range);
        }
    }
}

TEST_F(PatternImportTest, AFolderOffersItsFilesInNameOrder) {
    const fs::path folder = Home() / "folder";
    fs::create_directories(folder / "sub");
    for (const char* name : {"b.txt", "A.raw", "c", "a.md"}) WriteFile(folder / name, "x");
    WriteFile(folder / "sub" / "inner.txt", "x");
    std::vector<std::string> names;
    for (const std::string& f : FolderFiles(folder.string())) names.push_back(fs::path(f).filename().string());
    // The order is by character code, capitals first: ignoring case would put a.md before A.raw.
    // Files are listed whatever their extension, even without one, but those in subfolders are
    // left out.
    EXPECT_EQ(names, (std::vector<std::string>{"A.raw", "a.md", "b.txt", "c"}));
    EXPECT_TRUE(FolderFiles((Home() / "nowhere").string()).empty());
}

namespace {

// A missing item and a value other than 1 both count as unmarked. The exists test comes first, so
// an absent item is never converted.
bool Marked(const Pattern& p) { return p.exists(pattern::kGridAnchorItem) && ToSingle(p.item(pattern::kGridAnchorItem)) == 1.0f; }

}  // namespace

// A pattern imported into a new database is marked for the processing anchored at x = 0; one
// imported into a database whose records were stored without the mark (written before) joins them
// unmarked, so that it is processed, and matches, as they are.
TEST_F(PatternImportTest, ANewRecordIsProcessedAsTheDatabasesOwnRecordsWere) {
    // Both files have the same spacing, 30 / 1500 = 0.02 and 29.98 / 1499 = 0.02, but b starts one
    // step later.
    const std::string a = TextFile("a.txt", 10, 40, 1501), b = TextFile("b.txt", 10.02, 40, 1500);
    Import({a});
    ASSERT_EQ(db_.count(), 1);
    EXPECT_TRUE(Marked(*db_.GetPattern(1)));
    EXPECT_TRUE(ArchiveAnchored(db_));

    DataArchive older;
    ASSERT_EQ(older.NewFile(PathOf("older.par")), 0);
    std::unique_ptr<Pattern> before = db_.GetPattern(1);
    // Only the pattern in memory loses its mark; the record in db_ keeps it. Storing this one
    // first is what makes the second archive count as not anchored.
    MarkGridAnchor(*before, false);
    ASSERT_EQ(older.AddPattern(*before, "a.txt"), 0);
    EXPECT_FALSE(ArchiveAnchored(older));
    ProcessingChoices smooth;
    smooth.process = true;
    smooth.smooth = true;
    ImportPatternFiles(&older, {b}, 2, smooth, options_, progress_);
    ASSERT_EQ(older.count(), 2);
    EXPECT_FALSE(Marked(*older.GetPattern(2)));
    older.CloseArchive();
}
