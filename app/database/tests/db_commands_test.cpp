// The database window's commands offscreen: importing files and folders (the real instrument
// files against xyconv), editing, removing, re-processing, saving a copy and exporting, and
// what the submission edition's window deletes when it closes.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

#include <cmath>
#include <set>

#include "app/core/variant_convert.h"
#include "app/database/core/bulk_commands.h"
#include "app/database/core/pattern_import.h"
#include "app/database/tests/db_window_test_support.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class DBCommandsTest : public DatabaseWindowTest {
protected:
    // The order in the file, Quartz, Halite, calcite, is the reverse of the order by name, so a
    // test can tell a list row from a record number. The small c also shows whether a sort ignores
    // case: by byte values calcite would come last.
    std::string ThreeRecords() {
        return MakeDatabase("three.par", {{"Quartz", "q.raw"}, {"Halite", "h.raw"}, {"calcite", "c.raw"}});
    }
    // The message for a file that no reader takes, with the full path in it. The files in
    // kDecimalCommas get the same first sentence but a reason of their own.
    static std::string CannotOpen(const std::string& path) {
        return "Sorry, that file (" + path +
               ") could not be opened.\rPlease check it is in one of the formats that TROV understands.";
    }
    static std::vector<float> Profile(const Pattern& p) { return Floats(p.profile()); }
};

// How each real file compares with xyconv's first block of data.
struct RealFile {
    const char* name;
    // Columns of an xyconv row, counted from 0. Only the x values are compared; yColumn serves to
    // skip rows that are too short to hold a point.
    std::size_t xColumn, yColumn;
    bool rawEnd;  // the RAW reader's range ends one step past the last point
};

const RealFile kReadable[] = {
    {"1517474.cif", 1, 2, false}, {"BT86.raw", 0, 1, true},    {"Cu3Au-1.raw", 0, 1, true},
    {"Cu3Au-2.raw", 0, 1, true},  {"empyrean.xrdml", 0, 1, false}, {"format1.raw", 0, 1, true},
    {"test1.csv", 0, 1, false},   {"xy_text.txt", 0, 1, false},
};
// No pattern: no reader for the name, XRDML with a counts element, "|"-separated values and
// blank-separated columns under a ".csv" name.
const char* const kUnreadable[] = {"README.md", "examples.xrdml", "na2co2teo6-zn30.xrdml", "test2.csv", "test4.csv"};
// Not read, and the message says why: decimal commas under a point as separator, ";"-separated
// values with decimal commas.
const std::pair<const char*, const char*> kDecimalCommas[] = {
    {"with_commas.txt", "Its numbers are written with decimal commas, which the text reader takes for decimal points "
                        "only under a regional format whose decimal separator is a comma."},
    {"test3.csv", "Its numbers are written with decimal commas, which the CSV reader never takes for decimal points."}};

}  // namespace

// Imports a whole folder, then checks the messages, the records and the window, compares each
// pattern's angles and point count with xyconv, and imports the folder a second time. Without the
// data folder or xyconv the test is skipped, not failed.
TEST_F(DBCommandsTest, ImportFolderOfTheRealFilesMatchesXyconv) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder " << readertest::RealDataDir() << " is absent";
    if (!readertest::HaveXyconv()) GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed";
    const std::string file = MakeDatabase("real.par", {});
    DBInfo* w = Open(file);
    const fs::path folder = readertest::RealDataDir();
    prompter_->QueueFolder(folder.string());
    ModalAnswers answers;
    int shownCount = -1;
    answers.Then("frmImportOptions", [&](QDialog& d) {
        auto& dialog = static_cast<frmImportOptions&>(d);
        // The number is the sixth word of "You are about to process 15 patterns.", hence index 5.
        shownCount = dialog.lblPrompt->text().split(' ')[5].toInt();
        ProcessingOk(false)(d);
    });
    w->cmdImportFolder->click();
    ASSERT_TRUE(answers.done());
    // The count in the dialog includes the files that will be refused: 8 readable ones, 2 with
    // decimal commas and 5 unreadable ones make 15.
    const std::size_t files = std::size(kReadable) + std::size(kDecimalCommas) + std::size(kUnreadable);
    EXPECT_EQ(shownCount, static_cast<int>(files));
    EXPECT_EQ(prompter_->asked()[0].kind, ScriptedPrompter::Kind::Folder);

    // One message for each file that gives no pattern, in name order.
    std::vector<std::string> expected;
    for (const char* name : kUnreadable) expected.push_back(CannotOpen((folder / name).string()));
    for (const auto& [name, why] : kDecimalCommas)
        expected.push_back("Sorry, that file (" + (folder / name).string() + ") could not be opened.\r" + why);
    std::vector<std::string> shown = prompter_->messages();
    // Both lists are sorted before the comparison, so it covers the texts and their number, not
    // the order in which they were shown.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);

    // One record per readable file, listed in the window, in name order.
    std::vector<std::string> names;
    for (const RealFile& f : kReadable) names.push_back(f.name);
    // std::sort goes by byte value, so capitals come before small letters, and the records must
    // stand in the file in just that order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(file), names);
    // GridRows counts the header, so one is taken off; GridText(1, 2) is the file name in the
    // first record's row.
    ASSERT_EQ(static_cast<std::size_t>(w->GridRows() - 1), names.size());
    EXPECT_EQ(FromQString(w->GridText(1, 2)), names[0]);
    EXPECT_EQ(w->lblDBCount->text().toInt(), static_cast<int>(names.size()));
    EXPECT_FALSE(w->pbProgress->isVisible());
    EXPECT_TRUE(w->grdDB->isVisible());
    EXPECT_TRUE(w->cmdImport->isEnabled());

    DataArchive db;
    // A second archive reads the file beside the window, so the checks see what was written to it
    // and not what the window holds in memory.
    ASSERT_EQ(db.OpenFile(file, false), 0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<Pattern> p = db.GetPattern(db.ItemIndex(name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ToText(p->item("Format")), "2th");
        EXPECT_EQ(ToText(p->item("fileName")), name);
        EXPECT_EQ(ToText(p->item("longfilename")), (folder / name).string());
        EXPECT_EQ(ToSingle(p->item("Scale Factor")), 1.0f);
        // The options were confirmed without processing, so no processed profile may exist.
        EXPECT_TRUE(p->ProcessedProfile().isNull());
    }
    for (const RealFile& f : kReadable) {
        SCOPED_TRACE(f.name);
        std::vector<double> x;
        for (const std::vector<double>& row : readertest::XyconvRows(folder / f.name))
            if (row.size() > std::max(f.xColumn, f.yColumn)) x.push_back(row[f.xColumn]);
        ASSERT_GT(x.size(), 3u);
        std::unique_ptr<Pattern> p = db.GetPattern(db.ItemIndex(f.name));
        EXPECT_EQ(Profile(*p).size(), x.size());
        // The mean step: 801 points from 10 to 50 give 0.05, so a RAW file would be expected to
        // end at 50.05 and the other formats at 50.
        const double step = (x.back() - x.front()) / static_cast<double>(x.size() - 1);
        EXPECT_NEAR(p->StartAngle(), x.front(), 1e-4);
        EXPECT_NEAR(p->EndAngle(), x.back() + (f.rawEnd ? step : 0.0), 1e-4);
    }
    db.CloseArchive();

    // The same folder again: every record gets a name of its own.
    auto again = std::make_shared<ScriptedPrompter>();
    // A fresh prompter keeps the messages of the second run apart from those already checked.
    SetPrompter(again);
    again->QueueFolder(folder.string());
    ModalAnswers second;
    second.Then("frmImportOptions", ProcessingOk(false));
    w->cmdImportFolder_Click();
    const std::vector<std::string> all = Names(file);
    ASSERT_EQ(all.size(), 2 * names.size());
    // A set drops duplicates, so equal sizes mean that no two records share a name. The number
    // goes in front of the extension: the second BT86.raw becomes "BT86 (2).raw".
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    EXPECT_NE(std::find(all.begin(), all.end(), "BT86 (2).raw"), all.end());
    EXPECT_EQ(Rows(*w).size(), all.size());
}

// Leaves the dialogs of import, re-processing and copying without confirming them; the file must
// stay the same byte for byte and the window must be usable again.
TEST_F(DBCommandsTest, CancelInAnyDialogLeavesTheFileAsItWas) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    // Read after Open, so that whatever opening does to the file is not counted as a change.
    const std::string before = ReadFile(file);
    const std::string pattern = (Root() / "p.pat").string();
    {
        Pattern p;
        FillPattern(p, 10, 40, 200, {{25, 100, 0.4}});
        ASSERT_EQ(p.SaveToPATFile(pattern), 0);
    }
    // The file dialog, the folder dialog, then the processing options after each of them.
    w->cmdImport_Click();
    // nullopt stands for a cancelled folder dialog, while the file dialog before it had nothing
    // queued at all.
    prompter_->QueueFolder(std::nullopt);
    w->cmdImportFolder_Click();
    prompter_->QueueFile(Chosen(pattern));
    prompter_->QueueFolder(Root().string());
    // The file and the folder are chosen this time, so both commands get as far as the options
    // dialog: one is left by its Cancel answer, the other by reject, as Escape does.
    ModalAnswers answers;
    answers.Then("frmImportOptions", ProcessingCancel());
    answers.Then("frmImportOptions", [](QDialog& d) { d.reject(); });  // Escape
    w->itmImport->trigger();
    w->cmdImportFolder_Click();
    EXPECT_TRUE(answers.done());
    // Re-processing and Save Copy, cancelled.
    ModalAnswers more;
    more.Then("frmImportOptions", ProcessingCancel());
    w->itmProcess->trigger();
    EXPECT_TRUE(more.done());
    w->itmCompact->trigger();
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(prompter_->messages().empty());
    // The window is back as it was.
    EXPECT_TRUE(w->grdDB->isVisible() && w->grdDB->isEnabled());
    EXPECT_TRUE(w->lblMode->isVisible());
    EXPECT_FALSE(w->pbProgress->isVisible());
    EXPECT_FALSE(w->IsBusy());
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    // An override cursor left on Qt's stack would stay in place for the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// One file is imported with processing but with background subtraction switched off, and the
// record must show both the step that was left out and those that ran.
TEST_F(DBCommandsTest, ImportOfChosenFilesWithProcessing) {
    const std::string file = MakeDatabase("empty.par", {});
    DBInfo* w = Open(file);
    const std::string text = (Root() / "sample.txt").string();
    {
        std::ofstream out(text);
        // 801 values from 10 to 50 make a step of 0.05, the same that the loop below writes as x;
        // the two peaks lie at 20 and 33.
        const std::vector<float> y = DiffractionProfile(10, 50, 801, {{20, 800, 0.2}, {33, 400, 0.3}});
        for (int i = 0; i < 801; ++i) out << 10 + 40.0 * i / 800 << ' ' << y[static_cast<std::size_t>(i)] << '\n';
    }
    prompter_->QueueFile(Chosen(text));
    ModalAnswers answers;
    answers.Then("frmImportOptions", [](QDialog& d) {
        auto& dialog = static_cast<frmImportOptions&>(d);
        EXPECT_EQ(dialog.lblPrompt->text(), "You are about to process 1 pattern.\nPlease select any processing options required:");
        EXPECT_TRUE(dialog.cbxProcess->isChecked());
        dialog.cbxBgSub->setChecked(false);
        dialog.cmdOK->click();
    });
    w->cmdImport->click();
    ASSERT_TRUE(answers.done());
    // A single file gives the bar the range 1 .. 2.
    EXPECT_EQ(w->pbProgress->minimum(), 1);
    EXPECT_EQ(w->pbProgress->maximum(), 2);
    EXPECT_EQ(Rows(*w), (std::vector<std::vector<std::string>>{{"1", "sample.txt", "sample.txt"}}));
    EXPECT_EQ(w->mCurrentName, "sample.txt");
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, false), 0);
    std::unique_ptr<Pattern> p = db.GetPattern(1);
    EXPECT_FALSE(p->peaks().isNull());
    // Switched off in the dialog, so it is recorded as "False"; smoothing was left as the dialog
    // offered it and must have run.
    EXPECT_EQ(ToText(p->item("Background Subtracted")), "False");
    EXPECT_EQ(ToText(p->item("Smoothed")), "True");
}

// Text patterns written with decimal commas are not imported, and the message says why; the
// pattern chosen with them still comes in.
TEST_F(DBCommandsTest, ImportedTextPatternsWithDecimalCommasAreRefusedWithWhy) {
    const std::string file = MakeDatabase("empty.par", {});
    DBInfo* w = Open(file);
    std::string points, commas, semicolons;
    // Each line is built once and rewritten twice: "10.00 800.5" becomes "10,00 800,5" and then
    // "10,00;800,5". Every 40th point stands 700.5 above the level of 100, so the 401 points from
    // 10 to 30 contain peaks.
    for (int i = 0; i <= 400; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%.2f %.1f", 10 + 0.05 * i, 100 + (i % 40 == 0 ? 700.5 : 0.0));
        std::string text = line;
        points += text + "\r\n";
        std::replace(text.begin(), text.end(), '.', ',');
        commas += text + "\r\n";
        std::replace(text.begin(), text.end(), ' ', ';');
        semicolons += text + "\r\n";
    }
    const std::string good = PathOf("sample.txt"), comma = PathOf("sample_comma.txt"), csv = PathOf("sample.csv");
    WriteFile(good, points);
    WriteFile(comma, commas);
    WriteFile(csv, semicolons);
    FileDialogResult chosen = Chosen(comma);
    // The two files to be refused come first, so the test also shows that a refusal does not end
    // the run.
    chosen.files = {comma, csv, good};
    prompter_->QueueFile(chosen);
    ModalAnswers answers;
    answers.Then("frmImportOptions", ProcessingOk(false));
    w->cmdImport->click();
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{
                  "Sorry, that file (" + comma +
                      ") could not be opened.\rIts numbers are written with decimal commas, which the text reader "
                      "takes for decimal points only under a regional format whose decimal separator is a comma.",
                  "Sorry, that file (" + csv +
                      ") could not be opened.\rIts numbers are written with decimal commas, which the CSV reader "
                      "never takes for decimal points."}));
    EXPECT_EQ(Names(file), (std::vector<std::string>{"sample.txt"}));
}

// The dialog appears even for 0 patterns; after it is confirmed the import gives its general
// failure, and the window must then have its list and buttons back.
TEST_F(DBCommandsTest, AnEmptyFolderEndsWithTheGeneralFailureAndRestoresTheWindow) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    const fs::path empty = Root() / "nothing here";
    fs::create_directories(empty);
    prompter_->QueueFolder(empty.string());
    ModalAnswers answers;
    answers.Then("frmImportOptions", [](QDialog& d) {
        EXPECT_EQ(static_cast<frmImportOptions&>(d).lblPrompt->text(),
                  "You are about to process 0 patterns.\nPlease select any processing options required:");
        ProcessingOk(true)(d);
    });
    w->cmdImportFolder_Click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kImportFailed}));
    EXPECT_EQ(Rows(*w).size(), 3u);
    EXPECT_TRUE(w->grdDB->isVisible());
    EXPECT_TRUE(w->cmdRemove->isEnabled());

    // A wavelength that is no number fails before any dialog.
    frmOptionsInstance().txtLambda.SetText("x");
    auto fresh = std::make_shared<ScriptedPrompter>();
    SetPrompter(fresh);
    w->cmdImport_Click();
    EXPECT_EQ(fresh->messages(), (std::vector<std::string>{kImportFailed}));
    // The one request recorded is the failure message itself, so no file dialog was opened.
    EXPECT_EQ(fresh->asked().size(), 1u);
}

// Edits a record through a sorted list, where list row and record number differ, and reads the
// result both from the window and from the file.
TEST_F(DBCommandsTest, EditAnsweredYesRewritesFlushesAndUpdatesTheRow) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    // After a sort the current row still edits its own record.
    w->GridClick(0, 1);
    w->GridClick(0, 1);  // A to Z: calcite, Halite, Quartz
    // List row 3 is Quartz, which is record 1 in the file. An edit that took the row for the
    // record number would change calcite instead.
    w->SetCurrentGridRow(3);
    ModalAnswers answers;
    std::string source, fileName;
    bool readOnly = true;
    answers.Then("PatternEditor", EditorSaves([&](PatternEditor& e) {
                     source = e.PatternSource();
                     fileName = e.PatternFilename();
                     readOnly = e.mReadOnly;
                     e.GetPattern()->ChemicalName("alpha quartz");
                 }));
    w->cmdEdit->click();
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(source, "q.raw in " + file);
    EXPECT_EQ(fileName, "q.raw");
    EXPECT_FALSE(readOnly);
    // The window asked the editor to show the pattern at its load, which took the request.
    EXPECT_FALSE(MDIMainValues().loadPatEditor);
    EXPECT_EQ(FromQString(w->GridText(3, 1)), "alpha quartz");
    EXPECT_EQ(FromQString(w->GridText(3, 2)), "q.raw");
    // Another reader of the file sees the change: written and flushed.
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, false), 0);
    // Record 1 has the new name, its neighbour keeps the old one, and a count of 3 shows that the
    // record was replaced and not added.
    EXPECT_EQ(db.GetPattern(1)->ChemicalName(), "alpha quartz");
    EXPECT_EQ(db.GetPattern(2)->ChemicalName(), "Halite");
    EXPECT_EQ(db.count(), 3);
}

// Two edits, neither of which may reach the file: the first is saved but refused because the
// database was opened read only, the second is discarded in the editor.
TEST_F(DBCommandsTest, EditOfAReadOnlyDatabaseOrDiscardedChangesWriteNothing) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file, false);
    const std::string before = ReadFile(file);
    ModalAnswers answers;
    bool readOnly = false;
    answers.Then("PatternEditor", EditorSaves([&](PatternEditor& e) {
                     readOnly = e.mReadOnly;
                     e.GetPattern()->ChemicalName("changed");
                 }));
    answers.Then("PatternEditor", [](QDialog& d) {
        static_cast<PatternEditor&>(d).GetPattern()->ChemicalName("discarded");
        d.reject();
    });
    w->cmdEdit_Click();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Sorry, your changes could not be saved because the database is opened read only."}));
    EXPECT_EQ(prompter_->asked()[0].message.icon(), MsgStyle::Information);
    w->itmEditPattern->trigger();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(FromQString(w->GridText(1, 1)), "Quartz");
}

TEST_F(DBCommandsTest, RemovingTwoOfThreeRowsLeavesOneAfterReopening) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    w->SelectGridRows(1, 2);
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->cmdRemove->click();
    // The ID shown stays 3 until the file is opened again, although the record is now the first,
    // as mCurrentPatternIndex and listIndex show below. After reopening, the ID is 1.
    EXPECT_EQ(Rows(*w), (std::vector<std::vector<std::string>>{{"3", "calcite", "c.raw"}}));
    EXPECT_EQ(w->mCurrentName, "c.raw");
    EXPECT_EQ(w->mCurrentPatternIndex, 1);
    EXPECT_EQ(w->RecordList().size(), 1u);
    EXPECT_EQ(w->RecordList()[0].listIndex, 1.0f);
    w->mDB = nullptr;  // the window lets go of the database
    EXPECT_EQ(Names(file), (std::vector<std::string>{"c.raw"}));
    DBInfo* again = Open(file);
    EXPECT_EQ(Rows(*again), (std::vector<std::vector<std::string>>{{"1", "calcite", "c.raw"}}));
}

TEST_F(DBCommandsTest, RemovingTheOnlyRecordLeavesNoneAndNoAnswerRemovesNothing) {
    const std::string file = MakeDatabase("one.par", {{"a", "a.raw"}});
    DBInfo* w = Open(file);
    prompter_->QueueMessage(MsgAnswer::No);
    w->cmdRemove_Click();
    EXPECT_EQ(Names(file).size(), 1u);
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->mnuRemove->trigger();
    // An empty database shows one placeholder row without an ID, so the list has a row but the
    // window has no current pattern.
    EXPECT_EQ(Rows(*w), (std::vector<std::vector<std::string>>{{"", "(None)", ""}}));
    EXPECT_EQ(w->mCurrentPattern, nullptr);
    EXPECT_FALSE(w->cmdRemove->isEnabled());
    EXPECT_EQ(w->lblDBCount->text(), "0");
    // The placeholder names no record.
    prompter_->QueueMessage(MsgAnswer::Yes);
    // The button is disabled by now, so the handler is called directly; it must refuse the
    // placeholder with a message.
    w->cmdRemove_Click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, that item could not be removed from the database.");
}

// Processing makes the records larger, and the rewriting this needs must neither change their
// order nor leave one of them out.
TEST_F(DBCommandsTest, ReprocessingTreatsEachRecordOnceAndKeepsTheirOrder) {
    // Imported without processing: each record outgrows its room when it is processed.
    const std::string file = MakeDatabase("reprocess.par", {});
    DBInfo* w = Open(file);
    std::vector<std::string> paths;
    for (const char* name : {"m1.txt", "m2.txt", "m3.txt"}) {
        const std::string path = (Root() / name).string();
        std::ofstream out(path);
        const std::vector<float> y = DiffractionProfile(10, 50, 1601, {{25, 600, 0.3}});
        for (int i = 0; i < 1601; ++i) out << 10 + 40.0 * i / 1600 << ' ' << y[static_cast<std::size_t>(i)] << '\n';
        paths.push_back(path);
    }
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = paths;
    prompter_->QueueFile(chosen);
    ModalAnswers answers;
    answers.Then("frmImportOptions", ProcessingOk(false));
    answers.Then("frmImportOptions", [](QDialog& d) {
        auto& dialog = static_cast<frmImportOptions&>(d);
        EXPECT_EQ(dialog.lblPrompt->text(), "You are about to process 3 patterns.\nPlease select any processing options required:");
        dialog.cbxBgSub->setChecked(false);
        dialog.cmdOK->click();
    });
    w->cmdImport_Click();
    const std::vector<std::string> names = Names(file);
    ASSERT_EQ(names, (std::vector<std::string>{"m1.txt", "m2.txt", "m3.txt"}));
    w->itmProcess->trigger();
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(Names(file), names);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, false), 0);
    for (std::int32_t i = 1; i <= 3; ++i) {
        std::unique_ptr<Pattern> p = db.GetPattern(i);
        EXPECT_EQ(ToText(p->item("Peak Searched")), "True") << i;
        // The path ties a record to the file it came from, so record i must be both processed and
        // still in place i.
        EXPECT_EQ(ToText(p->item("longfilename")), paths[static_cast<std::size_t>(i - 1)]);
    }
    // The window's own pattern is the processed one.
    EXPECT_FALSE(w->mCurrentPattern->peaks().isNull());
}

TEST_F(DBCommandsTest, SaveCopyWritesANewFileAndRefusesTheOpenOneByAnyPath) {
    const std::string file = ThreeRecords();
    DBInfo* w = Open(file);
    const fs::path link = Root() / "another name.par";
    // The link has another name but leads to the open file, so a comparison of path texts alone
    // would let the copy overwrite it.
    fs::create_symlink(file, link);
    const std::string before = ReadFile(file);
    prompter_->QueueFile(Chosen(link.string()));
    EXPECT_FALSE(w->itmCompact_Click());
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{kCannotOverwriteOpen}));
    EXPECT_EQ(ReadFile(file), before);

    const std::string copy = (Root() / "copy.par").string();
    prompter_->QueueFile(Chosen(copy));
    EXPECT_TRUE(w->itmCompact_Click());
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"q.raw", "h.raw", "c.raw"}));
    EXPECT_EQ(w->mDB->fileName(), file);  // the window goes on showing its own database
    EXPECT_FALSE(w->pbProgress->isVisible());
}

TEST_F(DBCommandsTest, ExportProposesTheRecordName) {
    DBInfo* w = Open(ThreeRecords());
    const std::string target = (Root() / "out.pat").string();
    prompter_->QueueFile(Chosen(target));
    w->cmdExport->click();
    EXPECT_EQ(prompter_->asked()[0].file.initialName, "q.pat");  // the record's name as a file it writes
    Pattern back;
    // LoadFromFile gives 0 on success; reading the file back shows that the export holds the
    // pattern itself.
    ASSERT_EQ(back.LoadFromFile(target, ""), 0);
    EXPECT_EQ(back.ChemicalName(), "Quartz");
    EXPECT_EQ(Prefs().lastExportPath, Root().string() + "/");
}

// Closes the window once for each combination and checks what is left on disk. In these cases the
// question about a copy is put only to superuser 1.
TEST_F(DBCommandsTest, TheSubmissionEditionsWindowDeletesItsWorkingCopyAsItsUserAndModeSay) {
    struct Case {
        int superuser, mode;
        std::optional<MsgAnswer> answer;  // to the question of saving a copy
        bool copyChosen;                  // the save dialog is answered
        bool workingGoes, listGoes;
    };
    // Superuser 0 loses both files in mode 1 and none in mode 0; superuser 2 in mode 0 loses none.
    // Superuser 1 answering No loses the working database, and in mode 1 the list as well. In mode
    // 1, Yes with a saved copy deletes both files, but Yes with the save dialog left unanswered
    // keeps both.
    const Case cases[] = {
        {0, 1, std::nullopt, false, true, true},   {0, 0, std::nullopt, false, false, false},
        {2, 0, std::nullopt, false, false, false}, {1, 1, MsgAnswer::No, false, true, true},
        {1, 0, MsgAnswer::No, false, true, false}, {1, 1, MsgAnswer::Yes, true, true, true},
        {1, 1, MsgAnswer::Yes, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case has files of its own, numbered by n, so the leftovers of one case cannot
        // satisfy the checks of the next.
        const std::string working = MakeDatabase("work" + std::to_string(n) + ".fpd", {{"a", "a.raw"}});
        const std::string list = PathOf("list" + std::to_string(n) + ".txt");
        const std::string copy = PathOf("copy" + std::to_string(n) + ".par");
        ++n;
        WriteFile(list, "1,a.raw\n");
        // These values must be in place before Open. Closing the window has to clear velk, so each
        // case sets them all again.
        MainWindowValues& v = MDIMainValues();
        v.velk = true;
        v.velk_superuser = c.superuser;
        v.velk_mode = c.mode;
        v.velk_path = list;
        v.velk_workingDatabase = working;
        // The prompter is new for each case, so an empty message list means that this case asked
        // nothing.
        auto prompter = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter);
        if (c.answer) prompter->QueueMessage(*c.answer);
        if (c.copyChosen) prompter->QueueFile(Chosen(copy));
        DBInfo* w = Open(working);
        w->itmClose_Click();
        FlushDeletes();
        EXPECT_FALSE(v.velk);
        EXPECT_EQ(!fs::exists(working), c.workingGoes);
        EXPECT_EQ(!fs::exists(list), c.listGoes);
        EXPECT_EQ(fs::exists(copy), c.copyChosen);
        if (c.answer) {
            EXPECT_EQ(prompter->messages().front(),
                      "Would you like to save a local copy of the database you have been working with?");
        } else {
            EXPECT_TRUE(prompter->messages().empty());
        }
        if (c.copyChosen) {
            EXPECT_EQ(Names(copy), (std::vector<std::string>{"a.raw"}));
        }
    }
    // The last case's prompter is still installed here, so the fixture's own one is put back.
    SetPrompter(prompter_);
}
