// Export of one pattern, the copy of a database and the re-processing of every record.
#include <filesystem>

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/database/core/bulk_commands.h"
#include "app/database/core/pattern_export.h"
#include "app/database/core/pattern_import.h"
#include "app/database/core/tests/database_core_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Exercises three operations on stored patterns: exporting one to a file, copying an open archive
// and processing its records again. Each test builds its own patterns or archives, queues the
// dialog answers it needs, runs the operation, and then compares the logged messages and the
// resulting files or records with exact expectations. Where a test needs a message log of its own,
// it installs a separate ScriptedPrompter through SetPrompter and afterwards puts the fixture's
// prompter_ back. Answers must be queued before the operation starts, because the dialogs are
// answered while it runs.
class ExportTest : public DatabaseCoreTest {
protected:
    // Builds the answer of a user who picked one file and accepted. It has to be queued before
    // ExportPattern runs, since a dialog without a queued answer counts as cancelled.
    FileDialogResult Chosen(const std::string& path) {
        FileDialogResult r;
        r.accepted = true;
        r.files = {path};
        return r;
    }
};

class BulkTest : public DatabaseCoreTest {
protected:
    // The factors are texts, as a user would type them, and are parsed during the run. A smoothing
    // factor that is not a number would make an import fail as a whole.
    DatabaseWindowOptions Options() {
        DatabaseWindowOptions o;
        o.wavelengthText = "1.54056";
        o.smoothFactorText = "1";
        return o;
    }
};

const char* const kUnsupported = "Sorry, that file format is unsupported. Only text, CIF, CSV or pat files may be exported.";

}  // namespace

TEST_F(ExportTest, TheExtensionChoosesTheFormat) {
    Pattern p;
    FillPattern(p, 10, 40, 101, {{25, 100, 0.5}});
    // The name is used three ways below: the dialog must propose it as q.pat, choosing it
    // unchanged must be refused, and out.pat must carry it inside.
    p.fileName("q.raw");
    Prefs().lastExportPath = (Home() / "start").string() + "/";
    struct Case {
        std::string name;
        bool written;
        std::vector<std::string> messages;
    };
    // An extension counts when it is wholly lower case or wholly upper case, so a comparison that
    // ignores case altogether would wrongly write out.Txt.
    const Case cases[] = {
        {"out.txt", true, {}},
        {"out.TXT", true, {}},
        {"out.pat", true, {}},
        {"out.PAT", true, {}},
        {"out.csv", true, {}},
        {"out.CIF", true, {}},
        {"out.Txt", false, {kUnsupported}},  // mixed capitals match neither
        {"q.raw", false, {kUnsupported}},    // the record's own name, which is not offered
    };
    for (const Case& c : cases) {
        // A new prompter for each case keeps asked()[0] and the message list free of entries from
        // earlier cases.
        auto prompter = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter);
        // A folder per case keeps out.txt and out.TXT apart even where the file system ignores
        // case, and makes the remembered path differ each time, so a stale value cannot pass.
        const fs::path folder = Home() / ("to_" + c.name);
        fs::create_directories(folder);
        const std::string target = (folder / c.name).string();
        prompter->QueueFile(Chosen(target));
        ExportPattern(&p, false);
        EXPECT_EQ(fs::exists(target), c.written) << c.name;
        EXPECT_EQ(prompter->messages(), c.messages) << c.name;
        // The folder is remembered, with a closing slash, for the refused cases too: out.Txt still
        // leaves the path ending in "to_out.Txt/".
        EXPECT_EQ(Prefs().lastExportPath, folder.string() + "/") << c.name;
        const FileDialogRequest& asked = prompter->asked()[0].file;
        EXPECT_EQ(asked.filter, kExportFilter);
        EXPECT_EQ(asked.filterIndex, 2);
        EXPECT_EQ(asked.initialName, "q.pat");  // a name the export writes
        EXPECT_TRUE(asked.overwritePrompt);
    }
    SetPrompter(prompter_);
    // The text file holds x and intensity per point.
    Pattern back;
    ASSERT_EQ(back.LoadFromFile((Home() / "to_out.txt" / "out.txt").string(), ""), 0);
    EXPECT_EQ(back.profile().deref().array()->count(), 101);
    Pattern pat;
    ASSERT_EQ(pat.LoadFromFile((Home() / "to_out.pat" / "out.pat").string(), ""), 0);
    // The pat format stores the pattern's own file name, so loading out.pat gives q.raw and not
    // out.pat.
    EXPECT_EQ(pat.fileName(), "q.raw");
}

TEST_F(ExportTest, CancelAFailedWriteAndARestrictedUser) {
    Pattern p;
    FillPattern(p, 10, 40, 101, {{25, 100, 0.5}});
    Prefs().lastExportPath = "/start/";
    ExportPattern(&p, false);  // the dialog is cancelled
    EXPECT_EQ(Prefs().lastExportPath, "/start/");
    EXPECT_TRUE(prompter_->messages().empty());

    // An accepted answer is waiting, so a dialog shown by mistake would write the file. The count
    // staying at 1 proves that the restricted call returns before asking.
    prompter_->QueueFile(Chosen((Home() / "out.txt").string()));
    ExportPattern(&p, true);
    EXPECT_TRUE(prompter_->asked().size() == 1);  // only the cancelled dialog was shown
    ExportPattern(nullptr, false);

    // A name below a file cannot be written: the failure names the "folder", not the record, and
    // the folder is still remembered.
    const fs::path blocker = Home() / "blocker";
    // An ordinary file in the place of a folder makes the write fail whatever rights the user
    // running the tests has, which removing permissions would not do for root.
    WriteFile(blocker, "a file, not a folder");
    auto prompter = std::make_shared<ScriptedPrompter>();
    SetPrompter(prompter);
    prompter->QueueFile(Chosen((blocker / "out.pat").string()));
    ExportPattern(&p, false);
    SetPrompter(prompter_);
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"Sorry, the file could not be successfully exported: "
                                                              "the folder " + blocker.string() +
                                                              " cannot be written (Not a directory).\r\nPlease choose "
                                                              "another folder."}));
    EXPECT_EQ(Prefs().lastExportPath, blocker.string() + "/");
}

TEST_F(BulkTest, ACopyOntoTheOpenFileIsRefusedHoweverItIsNamed) {
    const std::string file = Database("open.par", {{"a", "a"}});
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    const fs::path link = Home() / "link.par";
    fs::create_symlink(file, link);
    std::string upper = file;
    // "open.par" has 8 characters, so only the file name changes case and the folder part stays as
    // it was.
    upper.replace(upper.size() - 8, 8, "OPEN.PAR");
    for (const std::string& target : {file, upper, link.string()}) EXPECT_TRUE(RefuseCopyOntoOpenDatabase(db, target));
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>(3, kCannotOverwriteOpen));
    EXPECT_FALSE(RefuseCopyOntoOpenDatabase(db, PathOf("other.par")));
    EXPECT_EQ(prompter_->messages().size(), 3u);
}

TEST_F(BulkTest, ACopyHoldsEveryReadableRecordAndNamesTheOthers) {
    const std::string file = Database("src.par", {{"a", "a.raw"}, {"b", "b.raw"}, {"c", "c.raw"}});
    // Only the record's content becomes unreadable. Its name is still known, which is how the
    // warning can list b.raw.
    DamageRecord(file, 2);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, false), 0);
    std::vector<int> progress;
    const std::string target = PathOf("copy.par");
    // The result is false although a usable copy is written: true is kept for a copy that holds
    // every record. Progress counts the source records, so the skipped second one is reported as
    // well.
    EXPECT_FALSE(CopyDatabase(db, target, [&](int i, int) { progress.push_back(i); }));
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Warning: these records could not be read and are not in the copy:\r\nb.raw"}));
    DataArchive copy;
    ASSERT_EQ(copy.OpenFile(target, false), 0);
    // The copy closes the gap: c.raw was record 3 in the source and is record 2 here.
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.itemName(1), "a.raw");
    EXPECT_EQ(copy.itemName(2), "c.raw");
    EXPECT_EQ(copy.GetPattern(2)->ChemicalName(), "c");

    // A whole copy is a success without a message.
    auto quiet = std::make_shared<ScriptedPrompter>();
    SetPrompter(quiet);
    DataArchive whole;
    // The first copy lacks the damaged record, so it can serve as a source in which everything is
    // readable.
    ASSERT_EQ(whole.OpenFile(target, false), 0);
    EXPECT_TRUE(CopyDatabase(whole, PathOf("copy2.par"), {}));
    EXPECT_TRUE(quiet->messages().empty());
    SetPrompter(prompter_);
}

TEST_F(BulkTest, ACopyThatCannotBeCreatedIsReported) {
    const std::string file = Database("src.par", {{"a", "a.raw"}});
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, false), 0);
    const std::string target = (Home() / "no" / "such" / "copy.par").string();
    EXPECT_FALSE(CopyDatabase(db, target, {}));
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Sorry, file " + target +
                                        " could not be opened. It may be damaged, or not in a format TROV understands."}));
    EXPECT_EQ(prompter_->asked()[0].message.icon(), MsgStyle::Critical);
}

TEST_F(BulkTest, ReprocessingWithTheMasterSwitchOffWritesNothing) {
    const std::string file = Database("r.par", {{"a", "a"}, {"b", "b"}});
    const std::string before = Bytes(file);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    ProcessingChoices off;
    off.process = false;
    const RecordWalkResult r = ReprocessRecords(db, off, Options(), {});
    EXPECT_EQ(r.written, 0);
    // Closing comes before the comparison, so that anything still held back for writing would show
    // up in the bytes.
    db.CloseArchive();
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(BulkTest, ReprocessingTreatsEachRecordOnceInItsPlaceUnderItsOwnName) {
    // Imported without processing, so every record outgrows its room when it is processed; the
    // file names kept at import are not the record names.
    DataArchive db;
    const std::string file = PathOf("grow.par");
    ASSERT_EQ(db.NewFile(file), 0);
    ProcessingChoices off;
    off.process = false;
    std::vector<std::string> files;
    for (const char* name : {"x.txt", "y.txt", "z.txt"}) files.push_back(TextFile(name, 10, 40, 1201));
    // The repeated path gives a fourth record named "x (2).txt" whose kept file name is still
    // x.txt. Storing results under the file name would make it clash with record 1.
    files.push_back(files[0]);
    const ImportOutcome imported = ImportPatternFiles(&db, files, 1, off, Options(), {});
    ASSERT_EQ(imported.added, (std::vector<std::string>{"x.txt", "y.txt", "z.txt", "x (2).txt"}));
    const std::vector<std::int32_t> sizes = {db.ItemSize(1), db.ItemSize(2), db.ItemSize(3), db.ItemSize(4)};

    ProcessingChoices on;
    on.background = false;
    on.smooth = false;
    std::vector<int> progress;
    const RecordWalkResult r = ReprocessRecords(db, on, Options(), [&](int i, int) { progress.push_back(i); });
    // A record that outgrows its room must neither be visited again nor change its index, so four
    // records give exactly 1, 2, 3, 4.
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.visited, 4);
    EXPECT_EQ(r.written, 4);
    db.CloseArchive();

    DataArchive reopened;
    ASSERT_EQ(reopened.OpenFile(file, false), 0);
    ASSERT_EQ(reopened.count(), 4);
    for (std::int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(reopened.itemName(i), imported.added[static_cast<std::size_t>(i - 1)]);
        EXPECT_GT(reopened.ItemSize(i), sizes[static_cast<std::size_t>(i - 1)] + 1024);
        std::unique_ptr<Pattern> p = reopened.GetPattern(i);
        EXPECT_EQ(ToText(p->item("Peak Searched")), "True") << i;
        EXPECT_FALSE(p->ProcessedProfile().isNull()) << i;
    }
}

TEST_F(BulkTest, ReprocessingAsksForAReversedRangeAndNamesUnreadableRecords) {
    DataArchive db;
    const std::string file = PathOf("mixed.par");
    ASSERT_EQ(db.NewFile(file), 0);
    for (auto [name, start, end] : {std::tuple{"fwd", 10.0, 40.0}, std::tuple{"rev", 40.0, 10.0},
                                    std::tuple{"bad", 10.0, 40.0}}) {
        Pattern p;
        FillPattern(p, start, end, 200, {{25, 300, 0.4}});
        // Both names get the same text, so the expected messages do not depend on which of them is
        // used.
        p.item("fileName", Variant::Str(BStr(name)));
        ASSERT_EQ(db.AddPattern(p, name), 0);
    }
    // The archive is closed first because the damage is done to the file on disk, by its path.
    db.CloseArchive();
    DamageRecord(file, 3);
    DataArchive again;
    ASSERT_EQ(again.OpenFile(file, true), 0);
    // One answer is enough: fwd runs from 10 to 40 and raises no question, and bad cannot be read
    // at all. With rev declined, fwd is the single record written.
    prompter_->QueueMessage(MsgAnswer::No);
    ProcessingChoices on;
    on.background = false;
    const RecordWalkResult r = ReprocessRecords(again, on, Options(), {});
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.unreadable, (std::vector<std::string>{"bad"}));
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{
                  "Warning: Pattern rev has a start angle larger than its end angle. Do you wish to proceed using it?",
                  "Warning: these records could not be read and were not processed:\r\nbad"}));
    EXPECT_TRUE(again.GetPattern(again.ItemIndex("rev"))->ProcessedProfile().isNull());
    EXPECT_FALSE(again.GetPattern(again.ItemIndex("fwd"))->ProcessedProfile().isNull());
}
