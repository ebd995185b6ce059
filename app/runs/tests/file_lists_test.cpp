/*
 * Checks the path a folder's files take into the run window: the listing of the folder, the choice
 * of pattern files by mask, and the list that shows and sorts them by date or name. The clock
 * tests cover the date text with fixed times, so their results do not depend on the day of the
 * run. Folder problems are told apart by the result: a readable folder without matching files
 * gives one empty name, while a folder that cannot be read gives an empty list and a log line. The
 * sort tests share one rule, that each sort turns the direction round, starting with descending.
 */
#include "app/runs/file_lists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "app/core/helpers.h"
#include "app/runs/folder_listing.h"
#include "app/runs/run_clock.h"
#include "app/runs/run_file_list.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class FileListsTest : public RunsTest {};

TEST_F(FileListsTest, ClockGivesMonthDayYearWhateverTheLocale) {
    const FixedClock clock = FixedClock::At(2009, 12, 31, 17, 5, 9);
    EXPECT_EQ(MonthDayYearText(clock.Now()), "12-31-2009");
    EXPECT_EQ(MonthDayYearText(FixedClock::At(2012, 2, 4).Now()), "02-04-2012");
    // Takes over the time and not the clock, so moving it leaves the first one alone. One day of
    // 86400 seconds from the last day of 2009 has to carry over into month and year.
    FixedClock moving(clock.Now());
    moving.Advance(86400);
    EXPECT_EQ(MonthDayYearText(moving.Now()), "01-01-2010");
    // The system clock cannot be compared with a fixed value, so it is held between a reading
    // before and one after.
    const std::time_t before = std::time(nullptr);
    const std::time_t now = SystemClock().Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

TEST_F(FileListsTest, FilesMadeInReverseNameOrderComeBackInNameOrder) {
    const fs::path folder = Folder("data");
    // Made last-name first, so neither creation nor directory order is name order.
    for (const char* name : {"b.raw", "B.raw", "a10.raw", "a2.raw", "A1.raw"}) WriteFile(folder / name, "x");
    // Three of these four must stay out of the list: the hidden file, the folder despite its .raw
    // ending, and the link that leads nowhere. The link to a real file counts as a file, which
    // makes six names with the five above.
    WriteFile(folder / ".hidden.raw", "x");
    fs::create_directory(folder / "sub.raw");
    fs::create_symlink(folder / "a2.raw", folder / "link.raw");
    fs::create_symlink(folder / "missing.raw", folder / "dangling.raw");

    const auto files = ListFolderFiles(folder);
    ASSERT_TRUE(files);
    std::vector<std::string> names;
    for (const FolderFile& f : *files) names.push_back(f.name);
    // Case is ignored first, then bytes decide ("B" before "b").
    EXPECT_EQ(names, (std::vector<std::string>{"A1.raw", "a10.raw", "a2.raw", "B.raw", "b.raw", "link.raw"}));
    EXPECT_EQ((*files)[0].path, folder / "A1.raw");
    EXPECT_EQ(getFileList(folder.string()), names);
    EXPECT_EQ(countFilesInFolder(folder.string()), 6);
    EXPECT_TRUE(FolderNameLess("a", "B"));
    EXPECT_TRUE(FolderNameLess("B", "b"));
    // A name must not come before itself, since sorting needs a strict order.
    EXPECT_FALSE(FolderNameLess("b", "b"));
}

TEST_F(FileListsTest, AFileIsDatedByItsBirthOrElseItsLastChange) {
    const fs::path file = Folder("d") / "new.raw";
    const std::time_t before = std::time(nullptr);
    WriteFile(file, "x");
    const std::time_t date = FileDate(file);
    // Two seconds of slack on either side, because the file system may stamp a file from a coarser
    // clock than the one read here.
    EXPECT_GE(date, before - 2);
    EXPECT_LE(date, std::time(nullptr) + 2);
    // A file that is not there gives 0 and no error, so 0 cannot be taken for a real date.
    EXPECT_EQ(FileDate(Home() / "none"), 0);
}

// A number as the ending passes as well as a known ending, and capitals make no difference. The
// three counts differ in what they look at: countPatternFiles applies the masks itself, so the
// full list of five names also gives 3, while countFilesInFolder takes every listed file.
TEST_F(FileListsTest, PatternFilesPassByTheirMasks) {
    const fs::path folder = Folder("mixed");
    for (const char* name : {"data.1", "scan.12", "X.RAW", "notes.doc", "readme"}) WriteFile(folder / name, "x");
    const std::vector<std::string> known = getKnownFileList(folder.string());
    EXPECT_EQ(known, (std::vector<std::string>{"data.1", "scan.12", "X.RAW"}));
    EXPECT_EQ(countPatternFiles(known), 3);
    EXPECT_EQ(countPatternFiles(getFileList(folder.string())), 3);
    EXPECT_EQ(countFilesInFolder(folder.string()), 5);
}

// The size of these lists is not a file count: with nothing to show they still hold one empty
// name. Use the counting functions, which give 0 for it.
TEST_F(FileListsTest, AFolderWithoutPatternFilesGivesOneEmptyName) {
    const fs::path empty = Folder("empty");
    EXPECT_EQ(getFileList(empty.string()), std::vector<std::string>{""});
    EXPECT_EQ(getKnownFileList(empty.string()), std::vector<std::string>{""});
    EXPECT_EQ(countPatternFiles(getKnownFileList(empty.string())), 0);
    EXPECT_EQ(countFilesInFolder(empty.string()), 0);
    WriteFile(empty / "notes.doc", "x");
    EXPECT_EQ(getKnownFileList(empty.string()), std::vector<std::string>{""});
    EXPECT_EQ(countPatternFiles({""}), 0);
}

TEST_F(FileListsTest, AFolderThatCannotBeReadIsLoggedInBothLogs) {
    const fs::path out = Folder("out");
    LogInto(out);
    const std::string missing = (Home() / "nowhere").string();
    // An empty list, without even the empty name, is how a caller tells an unreadable folder from
    // one that has no files.
    EXPECT_TRUE(getFileList(missing).empty());
    EXPECT_TRUE(getKnownFileList(missing).empty());
    EXPECT_EQ(countFilesInFolder(missing), 0);
    const std::string line = "Error: location " + missing + " does not exist or cannot be accessed at present.";
    // Three calls, three lines: each function reports the failure itself, and none of them does so
    // twice.
    EXPECT_EQ(ReadFile(out / "TROVlog.txt"), line + "\r\n" + line + "\r\n" + line + "\r\n");
    EXPECT_NE(ReadFile(out / "errorlog.txt").find(line), std::string::npos);
    // A file is no folder either.
    WriteFile(out / "plain.txt", "x");
    EXPECT_TRUE(getFileList((out / "plain.txt").string()).empty());
    // Root can read a folder whatever its permissions say, so this part would fail when the tests
    // run as root.
    if (geteuid() != 0) {
        const fs::path locked = Folder("locked");
        WriteFile(locked / "a.raw", "x");
        fs::permissions(locked, fs::perms::none);
        EXPECT_TRUE(getFileList(locked.string()).empty());
        // The rights are given back so that the folder and its file can be deleted afterwards.
        fs::permissions(locked, fs::perms::owner_all);
    }
}

// The path does not have to exist, since the list works from the date handed in and does not look
// at the file.
FolderFile Dated(const std::string& name, std::time_t when) { return {name, fs::path("/d") / name, when}; }

TEST_F(FileListsTest, TwoDateSortsGiveDescendingThenAscending) {
    const std::time_t t0 = FixedClock::At(2009, 12, 31, 10, 0, 0).Now();
    window_.setupFileListColumns();
    ASSERT_EQ(window_.FileList().Columns().size(), 2u);
    EXPECT_EQ(window_.FileList().Columns()[0].caption, "Date");
    EXPECT_EQ(window_.FileList().Columns()[0].tag, "DATE");
    EXPECT_EQ(window_.FileList().Columns()[0].widthTwips, 2000);
    EXPECT_EQ(window_.FileList().Columns()[1].caption, "Directory And File");
    EXPECT_EQ(window_.FileList().Columns()[1].tag, "String");
    window_.addFileToList(Dated("b.raw", t0 + 60));
    window_.addFileToList(Dated("a.raw", t0 + 3600));
    window_.addFileToList(Dated("c.raw", t0));
    // The date text puts the day first and is written when the entry is added; 60 seconds after
    // 10:00:00 gives 10:01:00.
    EXPECT_EQ(window_.FileList().Entries()[0].dateText, "31/12/2009 10:01:00");

    // Columns and rows count from 1 in these calls, while Entries() counts from 0.
    window_.sortFileList(1);
    EXPECT_TRUE(window_.FileList().Descending());
    EXPECT_EQ(window_.fileNameAt(1), "a.raw");
    EXPECT_EQ(window_.fileNameAt(2), "b.raw");
    EXPECT_EQ(window_.fileNameAt(3), "c.raw");
    window_.sortFileList(1);
    EXPECT_FALSE(window_.FileList().Descending());
    EXPECT_EQ(window_.fileNameAt(1), "c.raw");
    EXPECT_EQ(window_.fileNameAt(2), "b.raw");
    EXPECT_EQ(window_.fileNameAt(3), "a.raw");
    // Dates keep their texts through the sorts.
    EXPECT_EQ(window_.FileList().Entries()[0].dateText, "31/12/2009 10:00:00");
    // A row outside the list, on either side, gives an empty name and no error.
    EXPECT_EQ(window_.fileNameAt(0), "");
    EXPECT_EQ(window_.fileNameAt(4), "");

    // By names, ignoring case; the order goes on toggling.
    window_.addFileToList(Dated("B0.raw", t0));
    // The direction belongs to the list and not to the column: after an ascending date sort, the
    // first sort by name is descending. B0.raw in second place shows that case is ignored, as by
    // plain bytes the capital would put it last.
    window_.sortFileList(2);
    EXPECT_TRUE(window_.FileList().Descending());
    EXPECT_EQ(window_.fileNameAt(1), "c.raw");
    EXPECT_EQ(window_.fileNameAt(2), "B0.raw");

    window_.clearFileList();
    EXPECT_EQ(window_.FileList().Count(), 0);
    EXPECT_EQ(window_.FileList().Columns().size(), 2u);
    // Four additions, three sorts and the clearing make eight changes, each of which has to notify
    // the window; the column setup may add one more.
    EXPECT_GE(window_.fileListChanges, 8);
}

TEST_F(FileListsTest, AnEntryWithoutADateSortsAsAnEmptyTextAndKeepsItsText) {
    const std::time_t t0 = FixedClock::At(2009, 1, 1).Now();
    RunFileList list;
    list.SetupColumns();
    list.Add(FileListEntry{"not a date", "odd.raw", std::nullopt});
    list.Add(Dated("late.raw", t0 + 10));
    list.Add(Dated("early.raw", t0));
    // A missing date counts as an empty key, smaller than any date, so the entry moves from last
    // to first as the direction turns.
    list.Sort(1);  // descending: the empty key last
    EXPECT_EQ(list.NameAt(1), "late.raw");
    EXPECT_EQ(list.NameAt(3), "odd.raw");
    list.Sort(1);  // ascending: the empty key first
    EXPECT_EQ(list.NameAt(1), "odd.raw");
    EXPECT_EQ(list.Entries()[0].dateText, "not a date");
    EXPECT_EQ(list.NameAt(2), "early.raw");
    EXPECT_EQ(list.SortColumn(), 1);
}

TEST_F(FileListsTest, TheWindowListFollowsAFolderInCreationOrder) {
    // A whole folder through the listing: dates from the file system, then a date sort.
    const fs::path folder = Folder("files");
    for (const char* name : {"z.raw", "y.raw", "x.raw"}) WriteFile(folder / name, "x");
    const auto files = ListFolderFiles(folder);
    ASSERT_TRUE(files);
    window_.setupFileListColumns();
    for (const FolderFile& f : *files) window_.addFileToList(f);
    EXPECT_EQ(window_.fileNameAt(1), "x.raw");
    // Two sorts are needed to reach ascending order, because the first one gives descending.
    window_.sortFileList(1);
    window_.sortFileList(1);
    // Made within a second or so: equal dates keep name order, later ones come after.
    ASSERT_EQ(window_.FileList().Count(), 3);
    std::vector<std::time_t> dates;
    // Every entry came from the folder listing and so carries a date, which makes it valid to read
    // the optional without a test.
    for (const FileListEntry& e : window_.FileList().Entries()) dates.push_back(*e.date);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
}

}  // namespace
}  // namespace trov::app::test
