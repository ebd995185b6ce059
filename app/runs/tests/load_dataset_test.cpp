/*
 * Runs loadDataset on small written folders and on a folder of real measurements, and checks what
 * a pass leaves behind. A test writes its files, sets the counts and preferences, makes a context
 * and runs the pass, with false for references and true for samples. It then reads back the
 * pattern database, the run log, the report parts and amorphous.dat. Both passes share the run
 * description, so where references go into the sample database their pass comes first. Checks that
 * need the real folder are skipped when it is absent.
 */
#include "app/runs/load_dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/runs/folder_listing.h"
#include "app/runs/run_archive.h"
#include "pattern/tests/reader_test_support.h"
#include "load_dataset_fixture.h"
#include "run_driver_support.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

using LoadDatasetTest = LoadDatasetFixture;

// Smoothing, background, normalising and the amorphous check: uneven work per file.
void UnevenProcessing(ProcessingOptions& o) {
    // The two tests that compare one thread with eight use these settings. With uneven work the
    // files may finish in another order than they began, so results written in order of completion
    // would differ from those of the single thread.
    o.smooth = 1;
    o.smoothingLevel = 2.0f;
    o.backgroundSubtraction = 1;
    o.normalise = 1;
    o.normaliseMaximum = 1000.0f;
    o.amorphousCheck = 1;
}

// The fewest points a pattern is taken with, at 0.1, with intensities that vary as read (the reader
// gives each end point its neighbour's intensity).
void TenPointsAt(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    // The x runs from 5.0 to 5.9. The one peak, 1000 at k = 4, stands away from both ends, so it
    // survives the replacement of the end points; a peak at k = 0 would be lost and leave a flat
    // pattern.
    for (int k = 0; k < 10; ++k) out << 5.0 + 0.1 * k << " " << 100 + (k == 4 ? 900 : 0) << "\r\n";
}

TEST_F(LoadDatasetTest, SamplePassStoresReadableFilesAndLogsTheRest) {
    XyFile("a.xy", 300);
    XyFile("b.xy", 9, 0.1);
    TenPointsAt(data_ / "c.xy");
    WriteFile(data_ / "notes.doc", "words");
    WriteFile(data_ / "errorlog.txt", "old log");
    // The count goes in as the number of files announced and comes back as the number stored: the
    // 5 files written above give "out of a possible 5" in the log, and the field then holds 2.
    run_.sampleCount[0] = 5;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 2);
    EXPECT_EQ(db.itemName(1), "a.xy");
    EXPECT_EQ(db.itemName(2), "c.xy");
    EXPECT_EQ(ToText(db.GetPattern(1)->item("longfilename")), (data_ / "a.xy").string());
    EXPECT_EQ(run_.sampleCount[0], 2);
    const std::string log = ReadFile(RunLogFile());
    // The number in the log is the file's place among those examined, not its record. c.xy is
    // record 2 in the database but data file 3 here, because the rejected b.xy used up number 2.
    EXPECT_NE(log.find("Data file 1: a.xy loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("Data file 3: c.xy loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("File b.xy has too few data points in its profile."), std::string::npos);
    EXPECT_NE(log.find("File errorlog.txt was left out: it bears the name of a file a run writes, and is never read as "
                       "data."),
              std::string::npos);
    EXPECT_NE(log.find("Data Set 1 completed; 2 files loaded out of a possible 5."), std::string::npos);
    EXPECT_NE(ReadFile(ReportPartFile(3)).find("File notes.doc was not in a format " + AppTitle() +
                                               " can import. It was not imported."),
              std::string::npos);
    // Two patterns were stored but there is one line, so the 0 belongs to the pass as a whole and
    // not to a file.
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n");
    EXPECT_FALSE(fs::exists(set_ / "thumbs"));
}

TEST_F(LoadDatasetTest, TheFileMasksLookAtTheFileNameNotItsFolder) {
    // The folder's own name holds a dot, so a mask laid over the whole path would meet ".2020"
    // before the file's extension. notes.doc must be refused here just as it is in a folder
    // without a dot.
    const fs::path dotted = Folder("data.2020");
    run_.dataLocation[0] = dotted.string();
    XyFileAt(dotted / "a.xy", 300);
    WriteFile(dotted / "notes.doc", "words");
    run_.sampleCount[0] = 2;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_NE(ReadFile(ReportPartFile(3)).find("File notes.doc was not in a format " + AppTitle() +
                                               " can import. It was not imported."),
              std::string::npos);
}

TEST_F(LoadDatasetTest, AtTheFileLimitTheStoredRecordsStillGetTheirStep) {
    SetEditionPatternLimit(5);
    for (int k = 1; k <= 6; ++k) XyFile("s" + std::to_string(k) + ".xy", 100);
    run_.sampleCount[0] = 6;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 5);
    // Records count from 1. A record without the item falls back to -1, which differs from 1, so a
    // step skipped because loading stopped at the limit shows as a failure for that record.
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(NumericValue(db.GetPattern(j)->item("crystalline")).value_or(-1), 1);
    EXPECT_NE(ReadFile(RunLogFile()).find("present in folder (6). Only importing the first 5"), std::string::npos);
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n");
}

TEST_F(LoadDatasetTest, AMissingFolderFailsThePass) {
    run_.dataLocation[0] = (Home() / "nowhere").string();
    RunContext context = Context();
    // Data set index 0 is called set 1 in the log. The log has to hold both the cause, the folder
    // that cannot be reached, and the closing message that names the set.
    EXPECT_EQ(loadDataset(context, 0, true), 1);
    const std::string log = ReadFile(RunLogFile());
    EXPECT_NE(log.find(" does not exist or is not accessible."), std::string::npos);
    EXPECT_NE(log.find("A major problem occurred when trying to load data for set 1"), std::string::npos);
}

TEST_F(LoadDatasetTest, ThumbnailsInTheSamplePassOnlyAndTheReferencePassAppendsItsZero) {
    Prefs().ZTcreateThumbnails = 1;
    XyFile("a.xy", 100);
    XyFile("b.xy", 100);
    // The same two files serve as references and as samples, so the differences checked below come
    // from the kind of pass and not from the data.
    UseReferences(data_, 2);
    run_.sampleCount[0] = 2;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    // The reference pass makes the thumbnail folder, although it draws no picture and shows no
    // pattern in the window. The sample pass then fills the folder with one picture per file.
    EXPECT_TRUE(fs::is_directory(set_ / "thumbs"));
    EXPECT_TRUE(window_.pictures.empty());
    EXPECT_TRUE(window_.shownPatterns.empty());
    EXPECT_EQ(run_.knownCount[0], 2);
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_EQ(window_.pictures, (std::vector<std::string>{(set_ / "thumbs" / "a.xy.jpg").string(),
                                                          (set_ / "thumbs" / "b.xy.jpg").string()}));
    EXPECT_EQ(window_.shownPatterns.size(), 2u);
    EXPECT_EQ(window_.fileCaptions.back(), "(2) b.xy");
    // Each of the two passes adds its own line. The file is appended to and not rewritten, so the
    // reference pass's 0 stands first.
    EXPECT_EQ(ReadFile(set_ / "amorphous.dat"), "0\r\n0\r\n");
}

TEST_F(LoadDatasetTest, RealFilesAreStoredInNameOrder) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path real = readertest::RealDataDir();
    run_.dataLocation[0] = real.string();
    run_.sampleCount[0] = 15;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    EXPECT_GT(db.count(), 3);
    // Comparing each name with the next is enough to prove the order of the whole list. The
    // comparison is strict, so a file stored twice in a row would fail too.
    for (int j = 1; j < db.count(); ++j) EXPECT_TRUE(FolderNameLess(db.itemName(j), db.itemName(j + 1))) << j;
    for (int j = 1; j <= db.count(); ++j) {
        auto p = db.GetPattern(j);
        EXPECT_EQ(ToText(p->item("fileName")), db.itemName(j));
        EXPECT_EQ(ToText(p->item("longfilename")), (real / db.itemName(j)).string());
    }
    EXPECT_NE(ReadFile(ReportPartFile(3)).find("File README.md was not in a format "), std::string::npos);
}

// The files a folder loses in the sample pass, as the pass names them and as the look before
// loading names them: the same files, in the folder's order, with the same reasons, and the pass
// stores every other pattern file. A folder with every kind of loss (too few points, no profile,
// a run's output, past the file limit; a file that is no pattern file counts as no sample), and
// the real folder.
TEST_F(LoadDatasetTest, TheFilesLeftOutAreTheOnesTheLookBeforeLoadingNames) {
    // The folder is a function so that a case's files are written only when its turn comes. An
    // empty path from it skips the case, and an empty leftOut means that no fixed list is
    // expected: the two lists of lost files are then only compared with each other.
    struct Case {
        std::string name;
        std::int16_t limit;
        std::function<fs::path()> folder;
        std::vector<std::string> leftOut;  // "PLACE NAME REASON", the place among the pattern files
    };
    const std::vector<Case> cases = {
        {"every kind of loss", 6,
         [&] {
             // Places count from 0 among the pattern files in folder order: a 0, b 1, c 2, d 3, e
             // 4, errorlog.txt 5, f 6. With a limit of 6, places 0 to 5 are examined and f.xy
             // falls out. errorlog.txt uses up a place although it is never read, while notes.doc
             // has none.
             XyFile("a.xy", 300);
             XyFile("b.xy", 9);
             WriteFile(data_ / "c.xy", "no numbers here\r\n");
             WriteFile(data_ / "errorlog.txt", "an earlier run's log\r\n");
             WriteFile(data_ / "notes.doc", "words");
             XyFile("d.xy", 100);
             XyFile("e.xy", 100);
             XyFile("f.xy", 100);
             return data_;
         },
         {"1 b.xy has too few data points in its profile.", "2 c.xy appears to have no profile data.",
          "5 errorlog.txt bears the name of a file a run writes, and is never read as data.",
          "6 f.xy lies beyond the first 6 files of the folder, the most a data set may hold."}},
        {"text patterns not read as they are written", 4000,
         [&] {
             const fs::path folder = Folder("texts");
             // A pattern of that many points from 5 at steps of 0.02, each point written by line.
             auto pattern = [&](const std::string& name, int points,
                                const std::function<std::string(double, double)>& line) {
                 std::string text;
                 for (int k = 0; k < points; ++k)
                     text += line(5.0 + 0.02 * k, 100 + (k % 37 == 0 ? 900.5 : 0)) + "\r\n";
                 WriteFile(folder / name, text);
             };
             // Makes a function that writes one line. The commas are put in after formatting and
             // replace the points in both numbers: with ";" and true, the first point becomes
             // "5,00;1000,5". The peaks are 1000.5 and not 1000 so that the intensities carry real
             // decimals as well.
             auto parted = [](const char* parting, bool commas) {
                 return [parting, commas](double x, double y) {
                     char text[64];
                     std::snprintf(text, sizeof text, "%.2f%s%.1f", x, parting, y);
                     std::string line = text;
                     if (commas) std::replace(line.begin(), line.end(), '.', ',');
                     return line;
                 };
             };
             pattern("a.xy", 300, parted(" ", false));
             pattern("b_comma.txt", 300, parted(" ", true));
             pattern("c_comma.csv", 300, parted(";", true));
             pattern("d_pairs.txt", 300, parted(",", false));
             pattern("e_semicolons.txt", 300, parted(";", false));
             // One or two points count as no profile data, with the number of points in the
             // reason, whereas the 9 points of b.xy in the first case count as too few. The two
             // reasons must not be merged.
             pattern("f_one.xy", 1, parted(" ", false));
             pattern("g_two.xy", 2, parted(" ", false));
             pattern("h_zero.xy", 300, [](double x, double) { return std::to_string(x) + " 0"; });
             // 201 points over 0.2 degrees, a range no comparison can use.
             std::string fine;
             for (int k = 0; k <= 200; ++k) {
                 char line[32];
                 // Three decimals keep the steps of 0.001 apart; with two, runs of points would
                 // share one x. The intensities vary from 100 to 106, so the width is what rules
                 // this file out: 28.5 - 28.3 = 0.2 is less than 0.22, however many points lie in
                 // between.
                 std::snprintf(line, sizeof line, "%.3f %d\r\n", 28.3 + 0.001 * k, 100 + k % 7);
                 fine += line;
             }
             WriteFile(folder / "i_narrow.xy", fine);
             return folder;
         },
         {"1 b_comma.txt was not read. Its numbers are written with decimal commas, which the text reader takes for "
          "decimal points only under a regional format whose decimal separator is a comma.",
          "2 c_comma.csv was not read. Its numbers are written with decimal commas, which the CSV reader never takes "
          "for decimal points.",
          "3 d_pairs.txt appears to have no profile data. Its lines hold x,y pairs parted by commas, the layout read "
          "from files named .csv.",
          "4 e_semicolons.txt appears to have no profile data. Its lines hold x;y pairs parted by semicolons, a layout "
          "that no reader reads.",
          "5 f_one.xy appears to have no profile data. It holds only 1 data point.",
          "6 g_two.xy appears to have no profile data. It holds only 2 data points.",
          "7 h_zero.xy appears to have no profile data. Every intensity in it is 0.",
          "8 i_narrow.xy covers only 28.3 to 28.5, narrower than the range of 0.22 a pattern needs to be compared (10 "
          "compared points), even with itself."}},
        {"the real folder", 4000,
         [] { return readertest::HaveRealData() ? readertest::RealDataDir() : fs::path(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.folder();
        if (folder.empty()) continue;
        SetEditionPatternLimit(c.limit);
        run_.dataLocation[0] = folder.string();
        run_.sampleCount[0] = 20;
        // The sample pass counts records that were in the database before it, so each case needs
        // an empty one. Records left from the case before would raise sampleCount and break the
        // sum checked at the end of the loop.
        fs::remove(run_.sampleDatabase[0]);
        NewDatabase(run_.sampleDatabase[0]);
        RunContext context = Context();
        std::vector<LeftOutFile> lost;
        ASSERT_EQ(loadDataset(context, 0, true, 0, &lost), 0);
        // The look is given the folder and the label but not the file limit, and yet it has to
        // name the files beyond it. It must therefore run while the limit set for this case still
        // holds.
        const std::vector<LeftOutFile> looked = UnreadableDataFiles(folder.string(), "PXRD");
        // Joins place, name and reason into one text such as "1 b.xy has too few data points in
        // its profile.", so that a single comparison covers all three and the order of the files
        // too.
        auto lines = [](const std::vector<LeftOutFile>& files) {
            std::vector<std::string> text;
            for (const LeftOutFile& f : files) text.push_back(std::to_string(f.place) + " " + f.name + " " + f.reason);
            return text;
        };
        EXPECT_EQ(lines(lost), lines(looked));
        if (!c.leftOut.empty()) {
            EXPECT_EQ(lines(lost), c.leftOut);
        }
        // Each pattern file must be either stored or named as lost. In the first case a, d and e
        // are stored and 4 files are lost, which makes 7, the number of pattern files; notes.doc
        // matches no mask and is not counted.
        std::int32_t patternFiles = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            patternFiles += PatternFileMasks(entry.path().filename().string()) ? 1 : 0;
        EXPECT_EQ(run_.sampleCount[0] + static_cast<std::int32_t>(lost.size()), patternFiles);
    }
    if (readertest::HaveRealData()) {
        // The README's seven files the readers leave out of the real folder.
        std::vector<std::string> names;
        for (const LeftOutFile& f : UnreadableDataFiles(readertest::RealDataDir().string(), "PXRD"))
            names.push_back(f.name);
        EXPECT_EQ(names, (std::vector<std::string>{"examples.xrdml", "na2co2teo6-zn30.xrdml", "test1.csv", "test2.csv",
                                                   "test3.csv", "test4.csv", "with_commas.txt"}));
    }
}

TEST_F(LoadDatasetTest, ManyThreadsStoreAndLogExactlyWhatOneThreadDoes) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    // The real folder holds files that do not read and one that is no pattern; processing with
    // smoothing, background and masks makes the work per file uneven.
    run_.dataLocation[0] = readertest::RealDataDir().string();
    UnevenProcessing(run_.processingOptions[0]);
    // Does one complete run from a clean start and returns the contents of what it wrote. The set
    // folder is emptied and made again before the database, which lies inside it, and the log is
    // removed, so that the second run finds nothing left by the first.
    auto pass = [&](int threads) {
        fs::remove_all(set_);
        fs::create_directories(set_);
        fs::remove(RunLogFile());
        NewDatabase(run_.sampleDatabase[0]);
        run_.sampleCount[0] = 40;
        RunContext context = Context();
        EXPECT_EQ(loadDataset(context, 0, true, threads), 0);
        std::vector<std::string> kept;
        // These files keep a fixed order because the checks below go by position: 0 is the
        // database and 1 the run log.
        for (const fs::path& file : {fs::path(run_.sampleDatabase[0]), fs::path(RunLogFile()), fs::path(ReportPartFile(2)),
                                     fs::path(ReportPartFile(3)), set_ / "amorphous.dat"})
            kept.push_back(ReadFile(file));
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(set_))
            if (entry.path().extension() != ".par") others.push_back(entry.path().filename().string() + ReadFile(entry.path()));
        // A directory iterator gives its entries in no set order, so they are sorted before the
        // comparison. The file name stands before the contents, so a file written under another
        // name shows up as a difference.
        std::sort(others.begin(), others.end());
        kept.insert(kept.end(), others.begin(), others.end());
        return kept;
    };
    const auto one = pass(1);
    const auto many = pass(8);
    ASSERT_EQ(one.size(), many.size());
    // Two runs that both stored nothing would also be equal. The size of the database and a
    // success message in the log show that there was real work to compare.
    EXPECT_GT(one[0].size(), 10000u);
    EXPECT_NE(one[1].find("loaded successfully"), std::string::npos);
    // Tests the equality as a plain condition, because EXPECT_EQ would print whole databases on a
    // difference. The message gives the index and the first 80 characters.
    for (std::size_t k = 0; k < one.size(); ++k) EXPECT_TRUE(one[k] == many[k]) << "file " << k << " differs: " << one[k].substr(0, 80);
}

// A realistic set: noisy, shifted mixtures of the real patterns, a few amorphous humps, the real
// folder's files (some that do not read, one that is no pattern), and reference phases stored
// into the sample database before it, one of them under a sample's name; thumbnails on and the
// amorphous check on. Both passes write the same bytes on one thread and on many.
TEST_F(LoadDatasetTest, MixturesHumpsAndKnownsInTheSampleDatabaseComeOutAsFromOneThread) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const MixtureParts parts = RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    WriteMixtureFolder(data_, parts, 90, 31, 3, 0.05f);
    for (const auto& e : fs::directory_iterator(readertest::RealDataDir()))
        if (e.is_regular_file()) fs::create_symlink(e.path(), data_ / e.path().filename());
    // The fixed seed repeats the same noise in each run of the test. The files are written once,
    // before either pass, so both thread counts read the same input.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int k = 0; k < 5; ++k) {
        std::ofstream out(data_ / ("glass_" + std::to_string(k) + ".xy"), std::ios::binary);
        for (int i = 0; i < 2500; ++i) {
            const float x = parts.start + parts.step * static_cast<float>(i);
            // A broad bell about x = 30 + 2k on a level of 300, without sharp peaks. For k = 0 and
            // no noise it gives 1200 at x = 30 and about 631 at x = 37, where the exponent is -1.
            // The noise has a deviation of 20, and a negative sum is written as 0.
            const float hump = std::exp(-std::pow((x - 30.0f - 2.0f * static_cast<float>(k)) / 7.0f, 2.0f));
            out << x << " " << std::max(0.0f, 300.0f + 900.0f * hump + 20.0f * noise(random)) << "\r\n";
        }
    }
    const fs::path refs = Folder("refs");
    WriteKnownFolder(refs, parts, 3);
    // Gives a reference the name and contents of a sample. It is the fourth reference beside the
    // three written above, hence the count of 4 passed to UseReferences.
    fs::copy_file(data_ / "sample_05.xy", refs / "sample_05.xy");
    Prefs().ZTcreateThumbnails = 1;
    Prefs().ZTincludeKnownsInMainCalculation = 1;
    UnevenProcessing(run_.processingOptions[0]);
    auto pass = [&](int threads) {
        fs::remove_all(set_);
        fs::create_directories(set_);
        fs::remove(RunLogFile());
        fs::remove(ErrorLogFile());
        NewDatabase(run_.sampleDatabase[0]);
        UseReferences(refs, 4);
        run_.sampleCount[0] = 120;
        // Empties the recorded pictures and patterns. Without this the second run would also carry
        // those of the first, and the last part compared would differ whatever the threads did.
        window_ = RecordingRunWindow{};
        RunContext context = Context();
        EXPECT_EQ(loadDataset(context, 0, false, threads), 0);
        EXPECT_EQ(loadDataset(context, 0, true, threads), 0);
        std::vector<std::string> kept;
        // Goes into subfolders as well, since the thumbnails lie in one. The path relative to the
        // set folder is kept with the contents.
        for (const auto& entry : fs::recursive_directory_iterator(set_))
            if (entry.is_regular_file())
                kept.push_back(fs::relative(entry.path(), set_).string() + "\n" + ReadFile(entry.path()));
        std::sort(kept.begin(), kept.end());
        kept.push_back(ReadFile(RunLogFile()));
        std::string errors = ReadFile(ErrorLogFile());
        // The error log stamps each entry with the time.
        std::string lines;
        std::istringstream in(errors);
        // Drops each line with a colon, as a time has, unless it also holds the word "File". What
        // remains does not depend on when the run took place.
        for (std::string line; std::getline(in, line);)
            if (line.find(':') == std::string::npos || line.find("File") != std::string::npos) lines += line + "\n";
        kept.push_back(lines);
        std::string shown;
        for (const auto& p : window_.shownPatterns) shown += p.caption + ";";
        for (const auto& p : window_.pictures) shown += p + ";";
        kept.push_back(shown);
        return kept;
    };
    const auto one = pass(1);
    const auto many = pass(8);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_GT(one.size(), 100u);  // the databases, the report parts, the flags and every thumbnail
    // The run log, the error log and the window's record are added after the sorting, in that
    // order, so they are the last three parts and the log is the third from the end. A part added
    // after them would shift this index.
    const std::string& log = one[one.size() - 3];
    EXPECT_NE(log.find(": sample_90.xy loaded successfully."), std::string::npos);
    EXPECT_NE(log.find("Probably amorphous."), std::string::npos);
    EXPECT_NE(log.find("completed; 4 files loaded"), std::string::npos);
    for (std::size_t k = 0; k < one.size(); ++k)
        EXPECT_TRUE(one[k] == many[k]) << "part " << k << " differs: " << one[k].substr(0, 60);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    // The references were stored first, in name order, and sample_05.xy is the last of the four.
    // The sample of the same name comes later in the database, and ItemIndex returns the earlier
    // record.
    EXPECT_EQ(db.itemName(4), "sample_05.xy");
    EXPECT_EQ(db.ItemIndex("sample_05.xy"), 4);
    EXPECT_NE(ReadFile(set_ / "amorphous.dat").substr(0, 2), "0\r");
}

TEST_F(LoadDatasetTest, DscFilesAreReadFromAPlainTextCopyThatIsRemoved) {
    // Must stand before the first count and live to the end of the test, so that both counts look
    // into the same private folder and tests running alongside do not change them.
    const trov::test::PrivateTmpdir tmp;
    auto temps = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().starts_with("trov") && e.path().extension() == ".txt") ++n;
        return n;
    };
    const int before = temps();
    run_.dataTypeName[0] = "DSC";
    run_.dataTypeLabel[0] = "DSC";
    {
        // The inner block closes the stream, and so writes out all its data, before the pass opens
        // the file. The 24 header lines each hold the byte b0, which is not valid UTF-8 by itself;
        // 100 rows of three columns follow.
        std::ofstream out(data_ / "d.txt", std::ios::binary);
        for (int k = 0; k < 24; ++k) out << "header \xb0" << k << "\r\n";
        for (int k = 0; k < 100; ++k) out << k << " " << 50 + k << " " << 1000 + (k % 9) * 40 << "\r\n";
    }
    run_.sampleCount[0] = 1;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 1);
    // The record names the data file and not the temporary copy that was read, which no longer
    // exists after the pass.
    EXPECT_EQ(db.GetPattern(1)->fileName(), (data_ / "d.txt").string());
    EXPECT_EQ(temps(), before);
}

// The private temporary text files of the pass ("trov*.txt" in the temporary folder).
// Loads data set 0 with a temporary folder of its own (tests running beside this one make their
// own temporary files) and counts the temporary text files the pass left there.
int LoadWithOwnTemporaryFolder(RunContext& context, const fs::path& temporary, int& left) {
    fs::create_directories(temporary);
    int status = 0;
    {
        // The block limits the redirection to the load. The folder belongs to the caller and
        // outlasts the block, so it can be searched afterwards for files whose names begin with
        // "trov" and end in ".txt".
        const trov::test::PrivateTmpdir inTemporary(temporary);
        status = loadDataset(context, 0, true);
    }
    left = 0;
    for (const auto& e : fs::directory_iterator(temporary))
        if (e.path().filename().string().starts_with("trov") && e.path().extension() == ".txt") ++left;
    return status;
}

// A one-spectrum SPC file of float values, evenly spaced from first to last.
std::string SpcBytes(std::int32_t n, double first, double last) {
    std::string b(544, '\0');
    // Copies a value's raw bytes to an offset and lengthens the string with zeros where needed.
    // The header fields land inside the first 544 bytes; the loop below passes b.size() as the
    // offset and so appends. 40 points give 544 + 40 * 4 = 704 bytes.
    auto put = [&b](std::size_t at, const void* v, std::size_t size) {
        if (b.size() < at + size) b.resize(at + size, '\0');
        std::memcpy(b.data() + at, v, size);
    };
    const std::uint8_t version = 0x4B;
    const std::int8_t floats = -128;
    const std::int32_t one = 1;
    put(1, &version, 1);
    put(3, &floats, 1);
    put(4, &n, 4);
    put(8, &first, 8);
    put(16, &last, 8);
    put(24, &one, 4);
    for (std::int32_t k = 0; k < n; ++k) {
        const float v = 100.0f + (k % 7 == 0 ? 800.0f : 0.0f);
        put(b.size(), &v, 4);
    }
    return b;
}

// A few bytes that begin like a JPEG picture.
const char kJpegBytes[] = "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9";

TEST_F(LoadDatasetTest, RealFilesWithStrangersKeepTheirPointsAndRangesAndLeaveNoTemporaryFile) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const fs::path real = readertest::RealDataDir();
    int count = 0;
    for (const auto& e : fs::directory_iterator(real)) {
        if (!e.is_regular_file() || e.path().filename() == "README.md") continue;
        fs::create_symlink(e.path(), data_ / e.path().filename());
        ++count;
    }
    WriteFile(data_ / "notes.doc", "words");
    XyFile("nine.xy", 9, 0.1);
    TenPointsAt(data_ / "ten.xy");
    // The length is passed because the bytes contain zeros: built from the pointer alone, the
    // string would end after the fourth byte. The 1 taken off is the terminating zero that the
    // compiler adds.
    WriteFile(data_ / "picture.jpg", std::string(kJpegBytes, sizeof kJpegBytes - 1));
    WriteFile(data_ / "errorlog.txt", "old log");
    // The 5 are the files written here beside the links: notes.doc, nine.xy, ten.xy, picture.jpg
    // and errorlog.txt. All of them count as possible files in the closing log line, although only
    // ten.xy is stored.
    run_.sampleCount[0] = static_cast<std::int16_t>(count + 5);
    RunContext context = Context();
    // Starts at -1 so that a count that was never taken cannot pass for the 0 expected below.
    int temporaries = -1;
    ASSERT_EQ(LoadWithOwnTemporaryFolder(context, data_.parent_path() / "temporary", temporaries), 0);
    EXPECT_EQ(temporaries, 0);

    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    const std::int32_t loaded = db.count();
    EXPECT_GT(loaded, 4);
    for (int j = 1; j < loaded; ++j) EXPECT_TRUE(FolderNameLess(db.itemName(j), db.itemName(j + 1))) << j;
    for (int j = 1; j <= loaded; ++j) {
        auto p = db.GetPattern(j);
        EXPECT_EQ(ToText(p->item("fileName")), db.itemName(j));
        EXPECT_EQ(ToText(p->item("longfilename")), (data_ / db.itemName(j)).string());
    }
    EXPECT_GE(db.ItemIndex("ten.xy"), 1);
    // Records count from 1, and an index of 0 says that the name is not in the database.
    EXPECT_EQ(db.ItemIndex("nine.xy"), 0);
    EXPECT_EQ(db.ItemIndex("picture.jpg"), 0);

    const std::string log = ReadFile(RunLogFile());
    const std::string part3 = ReadFile(ReportPartFile(3));
    EXPECT_NE(part3.find("File notes.doc was not in a format " + AppTitle() + " can import. It was not imported."),
              std::string::npos);
    EXPECT_NE(log.find("Unable to import file picture.jpg"), std::string::npos);
    EXPECT_NE(part3.find("File picture.jpg appears to have no profile data."), std::string::npos);
    EXPECT_NE(part3.find("File nine.xy has too few data points in its profile."), std::string::npos);
    EXPECT_EQ(part3.find("ten.xy"), std::string::npos);
    EXPECT_NE(part3.find("File errorlog.txt was left out: it bears the name of a file a run writes, and is never read as "
                         "data."),
              std::string::npos);
    EXPECT_NE(log.find("Data Set 1 completed; " + std::to_string(loaded) + " files loaded out of a possible " +
                       std::to_string(count + 5) + "."),
              std::string::npos);
    // The examined files are numbered, rejected ones leave gaps.
    const std::string part2 = ReadFile(ReportPartFile(2));
    EXPECT_NE(part2.find("Data file 1: 1517474.cif loaded successfully."), std::string::npos);
    EXPECT_EQ(part2.find(": errorlog.txt loaded"), std::string::npos);

    // Skipping ends the test at this point. It stands after the checks that need no outside
    // program, so those run on a machine without xyconv too.
    if (!readertest::HaveXyconv()) GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed";
    // x is the column that holds the x values in the rows from xyconv: the first for the raw
    // files, the second for the cif file. stepPastLast marks the files whose stored end lies one
    // step beyond their last point.
    struct Case { const char* name; std::size_t x; bool stepPastLast; };
    const Case cases[] = {{"BT86.raw", 0, true},     {"Cu3Au-1.raw", 0, true}, {"Cu3Au-2.raw", 0, true},
                          {"format1.raw", 0, true},  {"1517474.cif", 1, false}};
    for (const Case& c : cases) {
        std::vector<double> x;
        for (const auto& row : readertest::XyconvRows(real / c.name))
            if (row.size() > c.x + 1) x.push_back(row[c.x]);
        ASSERT_GT(x.size(), 10u) << c.name;
        const std::int32_t index = db.ItemIndex(c.name);
        ASSERT_GE(index, 1) << c.name;
        auto p = db.GetPattern(index);
        EXPECT_EQ(readertest::Floats(p->profile()).size(), x.size()) << c.name;
        // n points span n - 1 steps. For a raw file the expected end is the last x plus this step,
        // for the cif file the last x itself.
        const double step = (x.back() - x.front()) / static_cast<double>(x.size() - 1);
        EXPECT_NEAR(p->StartAngle(), x.front(), 1e-4) << c.name;
        EXPECT_NEAR(p->EndAngle(), x.back() + (c.stepPastLast ? step : 0.0), 1e-3) << c.name;
    }
}

TEST_F(LoadDatasetTest, AnSpcFileIsStoredAsItsTextFormUnderTheDataFileName) {
    WriteFile(data_ / "r.spc", SpcBytes(40, 100, 490));
    WriteFile(data_ / "R2.SPC", SpcBytes(30, 200, 490));
    run_.sampleCount[0] = 2;
    RunContext context = Context();
    int temporaries = -1;
    ASSERT_EQ(LoadWithOwnTemporaryFolder(context, data_.parent_path() / "temporary", temporaries), 0);
    EXPECT_EQ(temporaries, 0);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 2);
    struct Case { const char* name; std::size_t points; double first, last; float scale; };
    // Both files have a step of 10: (490 - 100) / 39 and (490 - 200) / 29. The start of r.spc is
    // stored as 1 with the factor 0.01, that of R2.SPC as 20 with 0.1; dividing by the factor
    // gives back 100 and 200.
    for (const Case& c : {Case{"r.spc", 40, 100, 490, 0.01f}, Case{"R2.SPC", 30, 200, 490, 0.1f}}) {
        const std::int32_t j = db.ItemIndex(c.name);
        ASSERT_GE(j, 1) << c.name;
        auto p = db.GetPattern(j);
        EXPECT_EQ(p->fileName(), (data_ / c.name).string());
        EXPECT_EQ(ToText(p->item("fileName")), c.name);
        EXPECT_EQ(readertest::Floats(p->profile()).size(), c.points) << c.name;
        // The range is the one the text form gives back, at the x of the file: each is stored with
        // the factor its own range and step need (the narrower divided by 10, the wider by 100).
        Pattern direct;
        // Repeats by hand the way through the text form: read the SPC file, save it as text, read
        // that text. The result is the yardstick for the stored range, with each side divided by
        // its own factor first.
        ASSERT_EQ(direct.LoadFromFile((data_ / c.name).string(), ""), 0);
        const std::string text = (Home() / "form.txt").string();
        direct.SaveToTXTFile(text, true);
        Pattern reread;
        ASSERT_EQ(reread.LoadFromFile(text, ""), 0);
        const double stored = NumericValue(p->item("Scale Factor")).value_or(0);
        const double read = NumericValue(reread.item("Scale Factor")).value_or(0);
        EXPECT_FLOAT_EQ(static_cast<float>(stored), c.scale) << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(p->StartAngle() / stored), static_cast<float>(reread.StartAngle() / read))
            << c.name;
        EXPECT_FLOAT_EQ(static_cast<float>(p->EndAngle() / stored), static_cast<float>(reread.EndAngle() / read))
            << c.name;
        // The factor cancels in this ratio, so it checks the range against the file itself: 490 /
        // 100 = 4.9 and 490 / 200 = 2.45.
        EXPECT_NEAR(p->EndAngle() / p->StartAngle(), c.last / c.first, 1e-3) << c.name;
    }
}

TEST_F(LoadDatasetTest, ReferencesStoredIntoTheSampleDatabaseKeepTheirOwnItems) {
    Prefs().ZTincludeKnownsInMainCalculation = 1;
    const fs::path refs = Folder("refs");
    // The reference has 200 points and the sample of the same name 120, so the lengths checked
    // below tell which of the two a record holds.
    XyFileAt(refs / "a.xy", 200);
    XyFile("a.xy", 120);
    XyFile("b.xy", 120);
    UseReferences(refs, 1);
    run_.sampleCount[0] = 2;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    EXPECT_EQ(run_.knownCount[0], 1);
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    // The sample pass counts the reference stored before it.
    EXPECT_EQ(run_.sampleCount[0], 3);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
    ASSERT_EQ(db.count(), 3);
    EXPECT_EQ(ToText(db.GetPattern(1)->item("longfilename")), (refs / "a.xy").string());
    EXPECT_EQ(readertest::Floats(db.GetPattern(1)->profile()).size(), 200u);
    EXPECT_EQ(ToText(db.GetPattern(2)->item("longfilename")), (data_ / "a.xy").string());
    EXPECT_EQ(readertest::Floats(db.GetPattern(2)->profile()).size(), 120u);
    EXPECT_EQ(ToText(db.GetPattern(3)->item("longfilename")), (data_ / "b.xy").string());
    // The flag is set on record 1 as well, so the step after loading covers the reference and not
    // just the new samples.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(NumericValue(db.GetPattern(j)->item("crystalline")).value_or(-1), 1) << j;
    EXPECT_NE(ReadFile(RunLogFile()).find("Data Set 1 completed; 3 files loaded out of a possible 2."),
              std::string::npos);
}

// Comma-separated pairs from first at step, y a peak in the middle on a slope.
void CsvFileAt(const fs::path& file, double first, double step, int points) {
    std::ofstream out(file, std::ios::binary);
    // Three fixed decimals are needed for a step of 0.001 at x = 1000: the default six digits
    // would write 1000.001 as 1000, and neighbouring points would share one x.
    out << std::fixed << std::setprecision(3);
    for (int k = 0; k < points; ++k) out << first + step * k << "," << 100 + k + (k == points / 2 ? 900 : 0) << "\n";
}

// The x-y reader stores a scan to 125 degrees divided by 10, one to 60 as it stands; the set
// stores both, and its references, at the x their files give.
TEST_F(LoadDatasetTest, TheScansOfASetAndItsReferencesAreStoredWithOneScaleFactor) {
    const fs::path refs = Folder("refs");
    // The number of points sets the end: 5 + 0.02 * 2750 = 60 for a.xy and 5 + 0.02 * 6000 = 125
    // for b.xy and r.xy. This puts scans from both sides of the reader's division into one set.
    XyFile("a.xy", 2751);
    XyFile("b.xy", 6001);
    XyFileAt(refs / "r.xy", 6001);
    UseReferences(refs, 1);
    run_.knownKind[0] = "FILES";
    run_.useKnownPhases[0] = 1;
    run_.sampleCount[0] = 2;
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    struct Case { std::string database, name; float end; };
    for (const Case& c : {Case{run_.referenceDatabase[0], "r.xy", 125}, Case{run_.sampleDatabase[0], "a.xy", 60},
                          Case{run_.sampleDatabase[0], "b.xy", 125}}) {
        SCOPED_TRACE(c.name);
        DataArchive db;
        ASSERT_EQ(db.OpenFile(c.database, false), 0);
        const auto p = db.GetPattern(db.ItemIndex(c.name));
        ASSERT_TRUE(p);
        // A factor of 1 goes with the ends of 60 and 125 checked below: both the factor and the
        // range must be those of the file, since one corrected without the other would place the
        // peaks wrongly.
        EXPECT_EQ(NumericValue(p->item("Scale Factor")).value_or(-1), 1);
        EXPECT_NEAR(p->StartAngle(), 5, 1e-4);
        EXPECT_NEAR(p->EndAngle(), c.end, 1e-3);
    }
    // Each is stored as its file gives it: the run log names none, whatever its reader divided by.
    const std::string log = ReadFile(RunLogFile());
    for (const char* name : {"r.xy", "b.xy", "a.xy"})
        EXPECT_EQ(log.find(std::string("The x of ") + name), std::string::npos) << log;
}

// The comma-separated reader divides x above 1000 by 100: a 1 cm-1 Raman spectrum is stored divided
// by 10, its grid no coarser than its step; bands 20 cm-1 wide are stored at the file's x, as a range of that width read from any file is, and a band narrower
// than a comparison needs at the file's own x is left out.
TEST_F(LoadDatasetTest, TheWidthOfARangeIsJudgedAtTheFilesX) {
    const fs::path bands = Folder("bands");
    // These run from 200 to 200 + 3000 * 1 = 3200 and are expected as 20 to 320 with the factor
    // 0.1. The bands run from 1000 to 1000 + 100 * 0.2 = 1020 and keep the factor 1. thin.csv
    // covers 100 * 0.001 = 0.1, less than the 0.22 needed.
    for (const char* name : {"s1.csv", "s2.csv"}) CsvFileAt(data_ / name, 200, 1, 3001);
    for (const char* name : {"b1.csv", "b2.csv"}) CsvFileAt(bands / name, 1000, 0.2, 101);
    CsvFileAt(bands / "thin.csv", 1000, 0.001, 101);
    struct Case { fs::path folder; std::vector<std::string> names; float scale, start, end; std::string note; };
    const Case cases[] = {
        {data_, {"s1.csv", "s2.csv"}, 0.1f, 20, 320,
         "are stored divided by 10 (\"Scale Factor\" 0.1), as its range and step allow; a pattern stored with "
         "another factor is compared with it at the finer factor's x."},
        {bands, {"b1.csv", "b2.csv"}, 1, 1000, 1020, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        // The count checked below holds for the second case only if its database starts empty,
        // without the two spectra of the first.
        NewDatabase(run_.sampleDatabase[0]);
        run_.dataLocation[0] = c.folder.string();
        run_.sampleCount[0] = static_cast<std::int16_t>(c.names.size());
        RunContext context = Context();
        ASSERT_EQ(loadDataset(context, 0, true), 0);
        DataArchive db;
        ASSERT_EQ(db.OpenFile(run_.sampleDatabase[0], false), 0);
        ASSERT_EQ(db.count(), static_cast<std::int32_t>(c.names.size()));
        // The log is not cleared between the cases. The searches stay unambiguous because they
        // include the file name, and no name occurs in both folders.
        const std::string log = ReadFile(RunLogFile());
        for (const std::string& name : c.names) {
            const auto p = db.GetPattern(db.ItemIndex(name));
            ASSERT_TRUE(p) << name;
            EXPECT_FLOAT_EQ(static_cast<float>(NumericValue(p->item("Scale Factor")).value_or(-1)), c.scale) << name;
            EXPECT_NEAR(p->StartAngle(), c.start, 1e-4) << name;
            EXPECT_NEAR(p->EndAngle(), c.end, 1e-4) << name;
            // A pattern stored as its file gives it goes unnamed.
            if (c.note.empty()) EXPECT_EQ(log.find("The x of " + name), std::string::npos) << log;
            else EXPECT_NE(log.find("The x of " + name + " " + c.note), std::string::npos) << log;
        }
    }
    EXPECT_NE(ReadFile(RunLogFile()).find("File thin.csv covers only 1000 to 1000.1, narrower than the range of 0.22 "
                                          "a pattern needs to be compared (10 compared points), even with itself."),
              std::string::npos);
}

TEST_F(LoadDatasetTest, TheReferencePassOfAQualityControlRunIndexesItsNewRecords) {
    const fs::path refs = Folder("refs");
    XyFile("a.xy", 100);
    // Both references are copies of one file, so the two indexes expected below stand for records
    // and not for different contents.
    fs::copy_file(data_ / "a.xy", refs / "k1.xy");
    fs::copy_file(data_ / "a.xy", refs / "k2.xy");
    UseReferences(refs, 2);
    run_.sampleCount[0] = 1;
    main_.mode = "Auto_qTROV";
    RunContext context = Context();
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    // One line per new record, with the index counted from 1 after a blank. The file lies in the
    // output folder and not in the set's folder.
    EXPECT_EQ(ReadFile(out_ / "qtrov.dat"), " 1\r\n 2\r\n");
    // The sample pass adds no index.
    ASSERT_EQ(loadDataset(context, 0, true), 0);
    EXPECT_EQ(ReadFile(out_ / "qtrov.dat"), " 1\r\n 2\r\n");
    // Another mode writes none.
    fs::remove(out_ / "qtrov.dat");
    // The mode changes after the context was made, so the check relies on the pass seeing the new
    // value through that context. The file had to be removed first, or the one from the earlier
    // pass would still be found.
    main_.mode = "Auto";
    ASSERT_EQ(loadDataset(context, 0, false), 0);
    EXPECT_FALSE(fs::exists(out_ / "qtrov.dat"));
}

}  // namespace
}  // namespace trov::app::test
