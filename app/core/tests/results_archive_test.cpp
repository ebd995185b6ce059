/*
 * Packs a small output folder into a zip archive, unpacks it elsewhere and compares the files, the
 * return values and the messages shown to the user. The password is read from the preferences at
 * each call, so a test changes that setting between packing and unpacking to make the two
 * disagree. Archives with unusual entries are written directly by the zip builder, since packing a
 * folder would not produce them. The later tests cover the naming of run archives and the unpack
 * folders, whose marker file and lifetime matter to the code that cleans up.
 */
#include "app/core/results_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <ctime>

#include "app/core/run_description.h"
#include "app/core/temp_folder.h"
#include "app/core/tests/zip_builder.h"
#include "core_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

// Runs the command in a shell and returns what it wrote to standard output. Error output and the
// exit status are not passed on, and a pipe that cannot be opened gives an empty string.
std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// The shell's exit status is 0 when it finds the tool. Where it is absent the listing is skipped,
// and the checks through libzip still run.
bool HaveUnzip() { return std::system("command -v unzip >/dev/null 2>&1") == 0; }

// Gives each test a fresh output folder with three files at the top and one in a subfolder.
// Files() names the same four, so a file added in SetUp() belongs there too, and the tests that
// count entries have to follow.
class ArchiveTest : public CoreTest {
protected:
    void SetUp() override {
        // The base class has to be set up first: this override replaces its SetUp(), and the
        // folder below is made under Home().
        CoreTest::SetUp();
        LoadPreferences();
        out_ = Home() / "output";
        fs::create_directories(out_ / "slot1");
        WriteFile(out_ / "TROVlog.txt", "log\r\n");
        WriteFile(out_ / "dendrogram.dat", std::string(5000, 'd'));
        WriteFile(out_ / "results.ptrov", "2\r\n");
        WriteFile(out_ / "slot1" / "samples.par", "records");
    }
    std::vector<std::string> Files() const { return {"TROVlog.txt", "dendrogram.dat", "results.ptrov", "slot1/samples.par"}; }

    fs::path out_;
};

TEST_F(ArchiveTest, ArchiveListsEveryFileAndUnpacksWithThePasswordFromTheSetting) {
    const std::string archive = (Home() / "run.ptrovarchive").string();
    ASSERT_TRUE(ZipToArchive(out_.string(), archive, true, true));
    EXPECT_TRUE(prompter_->asked().empty());
    if (HaveUnzip()) {
        // The single quotes keep the shell from splitting the path.
        const std::string listing = RunCommand("unzip -l '" + archive + "'");
        for (const std::string& f : Files()) EXPECT_NE(listing.find(f), std::string::npos) << f << "\n" << listing;
        // The closing line of the listing counts all entries, directories included. It therefore
        // shows that nothing beyond the four files was packed, which the search for each name
        // cannot.
        EXPECT_NE(listing.find("4 files"), std::string::npos) << listing;
    }

    // Every entry is encrypted.
    int err = 0;
    // Opened through libzip without a password: names and encryption methods can be read from the
    // directory of the archive without decrypting any content.
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st), 0);
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256) << st.name;
    }
    // Closes the handle without writing anything back, which suits an archive that was just looked
    // at.
    zip_discard(z);

    const fs::path target = Home() / "unpacked";
    ASSERT_TRUE(UnzipArchive(archive, target.string()));
    for (const std::string& f : Files()) EXPECT_EQ(ReadFile(target / f), ReadFile(out_ / f)) << f;

    // Affects the unpacking alone, as the archive was already packed under the earlier setting.
    Prefs().ArchivePassword = "not the one";
    EXPECT_FALSE(UnzipArchive(archive, (Home() / "wrong").string()));
    // No message had been shown up to here, so this one belongs to the wrong password.
    ASSERT_EQ(prompter_->asked().size(), 1u);
    // Searching backwards from position 0 can match at the very start only, so this tests for a
    // prefix.
    EXPECT_EQ(prompter_->asked()[0].text.rfind("Error # ", 0), 0u);
    EXPECT_EQ(prompter_->asked()[0].text.find("kwelt"), std::string::npos);
}

TEST_F(ArchiveTest, PasswordIsTheSettingAndAnArchiveWithoutOneUnpacksToo) {
    Prefs().ArchivePassword = "other123";
    const std::string secured = (Home() / "secured.ptrovarchive").string();
    ASSERT_TRUE(ZipToArchive(out_.string(), secured, true, true));
    // Unpacks under the setting it was packed with. The same archive is refused two lines on, once
    // the setting has changed.
    ASSERT_TRUE(UnzipArchive(secured, (Home() / "a").string()));
    Prefs().ArchivePassword = "kwelt284907";
    EXPECT_FALSE(UnzipArchive(secured, (Home() / "b").string()));

    const std::string open = (Home() / "open.ptrovarchive").string();
    // Both switches are off here, and the setting still holds a password. The archive must unpack
    // all the same.
    ASSERT_TRUE(ZipToArchive(out_.string(), open, false, false));
    ASSERT_TRUE(UnzipArchive(open, (Home() / "c").string()));
    EXPECT_EQ(ReadFile(Home() / "c" / "dendrogram.dat"), std::string(5000, 'd'));
    EXPECT_FALSE(fs::exists(Home() / "c" / "slot1"));  // without subfolders
}

TEST_F(ArchiveTest, HandMadeArchiveUnpacksNothingOutsideTheTarget) {
    const std::string archive = (Home() / "evil.zip").string();
    // Each entry tries another way out: climbing directly, an absolute path, climbing from within
    // a subfolder, backslashes, a drive letter, and a symbolic link followed by an entry that goes
    // through it. The last entry is an ordinary one and shows that the rest still gets unpacked.
    ziptest::WriteZip(archive, {{"../x", "escaped"},
                                {"/tmp/trov_abs_y", "absolute"},
                                {"sub/../../z", "escaped"},
                                {"..\\w", "escaped"},
                                {"C:/drive", "drive"},
                                {"link", "/etc", S_IFLNK},
                                {"link/through", "via link"},
                                {"good/ok.txt", "fine"}});

    // The target lies one level below a folder of its own, so whatever climbs out by one level
    // lands where the test can list it.
    const fs::path parent = Home() / "parent";
    const fs::path target = parent / "target";
    fs::create_directories(target);
    // False reports that entries were refused. It does not mean that nothing was unpacked, as the
    // next check shows.
    EXPECT_FALSE(UnzipArchive(archive, target.string()));
    EXPECT_EQ(ReadFile(target / "good" / "ok.txt"), "fine");
    EXPECT_FALSE(fs::exists(parent / "x"));
    EXPECT_FALSE(fs::exists(parent / "z"));
    EXPECT_FALSE(fs::exists(parent / "w"));
    EXPECT_FALSE(fs::exists("/tmp/trov_abs_y"));
    EXPECT_FALSE(fs::is_symlink(target / "link"));
    // The iterator does not follow links to directories by default, so a link would be listed as
    // itself and caught here.
    for (const auto& e : fs::recursive_directory_iterator(parent)) EXPECT_FALSE(e.is_symlink()) << e.path();
    std::vector<std::string> inParent;
    for (const auto& e : fs::directory_iterator(parent)) inParent.push_back(e.path().filename().string());
    EXPECT_EQ(inParent, std::vector<std::string>{"target"});
    // The refused entries share one message instead of raising one each.
    ASSERT_EQ(prompter_->asked().size(), 1u);
}

TEST_F(ArchiveTest, AnExistingLinkInTheTargetIsNotFollowed) {
    const std::string archive = (Home() / "plain.zip").string();
    ziptest::WriteZip(archive, {{"dir/file.txt", "data"}});
    const fs::path outside = Home() / "outside";
    const fs::path target = Home() / "target";
    fs::create_directories(outside);
    fs::create_directories(target);
    // The entry's name is harmless by itself. It leads outside only because "dir" is already a
    // link on the disk, so looking at names alone would not notice it.
    fs::create_directory_symlink(outside, target / "dir");
    EXPECT_FALSE(UnzipArchive(archive, target.string()));
    EXPECT_FALSE(fs::exists(outside / "file.txt"));
}

TEST_F(ArchiveTest, SpecialFilesAreRefusedAndAnEntryForTheFolderItselfIsPassedOver) {
    const std::string archive = (Home() / "special.zip").string();
    // "./" stands for the target folder. It is skipped without being counted as refused, so the
    // result is true and no message appears.
    ziptest::WriteZip(archive, {{"./", ""}, {"a.txt", "a"}});
    EXPECT_TRUE(UnzipArchive(archive, (Home() / "t1").string()));
    EXPECT_EQ(ReadFile(Home() / "t1" / "a.txt"), "a");
    // Unpacking again replaces what is there.
    WriteFile(Home() / "t1" / "a.txt", "changed");
    EXPECT_TRUE(UnzipArchive(archive, (Home() / "t1").string()));
    EXPECT_EQ(ReadFile(Home() / "t1" / "a.txt"), "a");
    EXPECT_TRUE(prompter_->asked().empty());

    ziptest::WriteZip(archive, {{"fifo", "f", S_IFIFO}, {"b.txt", "b"}});
    EXPECT_FALSE(UnzipArchive(archive, (Home() / "t2").string()));
    EXPECT_FALSE(fs::exists(Home() / "t2" / "fifo"));
    EXPECT_EQ(ReadFile(Home() / "t2" / "b.txt"), "b");
    ASSERT_EQ(prompter_->asked().size(), 1u);
    // One entry of the two was refused, hence the count of 1. The text is compared as a whole, so
    // a change of wording has to be made here as well.
    EXPECT_EQ(prompter_->asked()[0].text,
              "Error # -1 was generated by dTROV\r\n1 entries of the archive " + archive +
                  " were not unpacked: their names lead outside the folder, or they are links or other special "
                  "files. The rest of the archive was unpacked.");
    EXPECT_EQ(prompter_->asked()[0].title, "dTROV");
}

TEST_F(ArchiveTest, AFailedPackNeverReplacesAGoodArchive) {
    const std::string archive = (Home() / "good.ptrovarchive").string();
    ASSERT_TRUE(ZipToArchive(out_.string(), archive, true, true));
    // The bytes of the good archive, against which both failing packs are compared.
    const std::string before = ReadFile(archive);

    EXPECT_FALSE(ZipToArchive((Home() / "missing").string(), archive, true, true));
    EXPECT_EQ(ReadFile(archive), before);
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].title, "Problem creating archive file - Error");
    EXPECT_EQ(prompter_->asked()[0].message.buttons(), MsgStyle::OKOnly);

    // Root may read a file whatever its mode, so for root the locked file would not make the pack
    // fail.
    if (geteuid() != 0) {
        WriteFile(out_ / "locked.dat", "x");
        chmod((out_ / "locked.dat").c_str(), 0);
        EXPECT_FALSE(ZipToArchive(out_.string(), archive, true, true));
        EXPECT_EQ(ReadFile(archive), before);
        chmod((out_ / "locked.dat").c_str(), 0644);
    }
    // Looks beside the archive for partly written files that a failed pack may have left behind.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Home()))
        if (e.path().filename().string().find(".part-") != std::string::npos) left.push_back(e.path().string());
    EXPECT_TRUE(left.empty());
}

TEST_F(ArchiveTest, AnArchiveInsideTheFolderDoesNotPackItself) {
    const std::string archive = (out_ / "self.ptrovarchive").string();
    ASSERT_TRUE(ZipToArchive(out_.string(), archive, true, true));
    // The second pack finds the first archive lying among the files to be packed. It must leave it
    // out, and the count below stays at four.
    ASSERT_TRUE(ZipToArchive(out_.string(), archive, true, true));
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zip_get_num_entries(z, 0), 4);
    // The lookup gives a negative number for a name that is not in the archive.
    EXPECT_LT(zip_name_locate(z, "self.ptrovarchive", 0), 0);
    zip_discard(z);
}

TEST_F(ArchiveTest, EmptyFolderMakesAnArchiveThatUnpacks) {
    fs::create_directories(Home() / "empty");
    const std::string archive = (Home() / "empty.ptrovarchive").string();
    // By default libzip removes an archive that has no entries when it is closed, so an empty
    // folder is a case of its own. A usable file must still come out.
    ASSERT_TRUE(ZipToArchive((Home() / "empty").string(), archive, true, true));
    EXPECT_TRUE(UnzipArchive(archive, (Home() / "e").string()));
}

TEST_F(ArchiveTest, RunArchiveOnlyWhenTheSettingAsks) {
    std::tm t{};
    // The years of std::tm count from 1900 and its months from 0, so month 1 is February, "02" in
    // the name.
    t.tm_year = 2012 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 14;
    t.tm_hour = 8;
    t.tm_min = 30;
    t.tm_sec = 5;
    // Lets mktime find out whether daylight saving time applies. The fields are taken as local
    // time, so the name has to be built from local time too.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    EXPECT_EQ(RunArchiveName(when), "Run_02-14-2012_08-30-05.ptrovarchive");

    // The trailing separator must not show up doubled in the path that is returned.
    Prefs().MTarchiveResultsPath = (Home() / "archive").string() + "/";
    Prefs().MTsaveArchive = 0;
    // With the setting off the answer is an empty path, and not even the archive folder is made.
    // With it on, the missing folder is created.
    EXPECT_EQ(ArchiveRunOutput(out_.string(), true, when), "");
    EXPECT_FALSE(fs::exists(Home() / "archive"));
    Prefs().MTsaveArchive = 1;
    const std::string made = ArchiveRunOutput(out_.string(), true, when);
    EXPECT_EQ(made, (Home() / "archive" / "Run_02-14-2012_08-30-05.ptrovarchive").string());
    EXPECT_TRUE(fs::exists(made));
}

TEST_F(ArchiveTest, RunArchivesNeverReplaceEachOther) {
    const std::time_t when = std::time(nullptr);
    Prefs().MTsaveArchive = 1;
    Prefs().MTarchiveResultsPath = (Home() / "runs").string();
    const std::string first = ArchiveRunOutput(out_.string(), true, when);
    // The same moment gives the same name, so the second archive has to step aside instead of
    // replacing the first.
    const std::string second = ArchiveRunOutput(out_.string(), true, when);
    ASSERT_FALSE(first.empty());
    // ".ptrovarchive" has 13 characters. Cutting them off leaves the stem, and "_2" goes between
    // it and the extension.
    EXPECT_EQ(fs::path(second).filename().string(),
              RunArchiveName(when).substr(0, RunArchiveName(when).size() - 13) + "_2.ptrovarchive");
    EXPECT_TRUE(fs::exists(first));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Home() / "runs")) ++files;
    EXPECT_EQ(files, 2u);
    // Only one level of folder is made.
    Prefs().MTarchiveResultsPath = (Home() / "x" / "y").string();
    // "x" does not exist, so "y" cannot be made in it. The call returns an empty path and shows no
    // message.
    EXPECT_EQ(ArchiveRunOutput(out_.string(), true, when), "");
    EXPECT_FALSE(fs::exists(Home() / "x"));
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(ArchiveTest, SaveCommandPacksOnlyUnderTheArchiveExtension) {
    const fs::path other = Home() / "saved.zip";
    WriteFile(other, "keep me");
    EXPECT_FALSE(SaveResultsArchive(out_.string(), other.string(), true, true));
    EXPECT_EQ(ReadFile(other), "keep me");
    // The extension is compared with its case, so capitals are refused. Like the refusal of
    // "saved.zip", this happens without a message and without touching the disk.
    EXPECT_FALSE(SaveResultsArchive(out_.string(), (Home() / "x.PTROVARCHIVE").string(), true, true));
    EXPECT_FALSE(fs::exists(Home() / "x.PTROVARCHIVE"));
    EXPECT_TRUE(SaveResultsArchive(out_.string(), (Home() / "savedresults.ptrovarchive").string(), false, true));
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(ArchiveTest, UnpackFolderIsFreshAndPrivate) {
    const std::string a = MakeUnpackFolder();
    const std::string b = MakeUnpackFolder();
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_NE(fs::path(a).filename().string().find("ptrov_"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(a));
    // Read, write and search rights for the owner, none for group or others.
    EXPECT_EQ(fs::status(a).permissions(), fs::perms::owner_all);
    // A temporary folder, held while it is open: no start-up's clean-up takes it.
    EXPECT_TRUE(IsTempFolderName(fs::path(a).filename().string()));
    EXPECT_TRUE(fs::is_regular_file(fs::path(a) / kTempFolderMarker));
    RemoveTempFolder(a);
    RemoveTempFolder(b);
}

TEST_F(ArchiveTest, ResultsSavedFromAnUnpackFolderLeaveItsHoldBehind) {
    const fs::path unpack = MakeUnpackFolder();
    WriteFile(unpack / "results.ptrov", "1\r\n");
    const std::string archive = (Home() / "again.ptrovarchive").string();
    ASSERT_TRUE(SaveResultsArchive(unpack.string(), archive, true, true));
    const fs::path plain = Home() / "plain";
    ASSERT_TRUE(UnzipArchive(archive, plain.string()));
    EXPECT_EQ(ReadFile(plain / "results.ptrov"), "1\r\n");
    // Unpacking made this folder from the archive alone, so a marker here could have come only
    // from packing it. Results saved from an unpack folder must not carry its marker along.
    EXPECT_FALSE(fs::exists(plain / kTempFolderMarker));
    RemoveTempFolder(unpack);
}

TEST_F(ArchiveTest, OpenedResultsLieInTheirUnpackFolderWhichGoesWithThem) {
    // A description that names "/etc" and "../x" as folders, packed as a run would pack it.
    RunDescription crafted;
    crafted.numDataSets = 1;
    crafted.outputFolder = "/etc";
    crafted.dataLocation = {"/etc", "../x", "", ""};
    crafted.knownLocation = {"../x", "", "", ""};
    crafted.referenceDatabase = {"/etc/shadow", "", "", ""};
    crafted.combinationFolder[0] = "/etc/slot1";
    crafted.sampleDatabase[0] = "/etc/slot1/samples.par";
    // Replaces the placeholder from SetUp(), so the archive carries a description that names
    // folders elsewhere.
    ASSERT_TRUE(SaveRunDescription(crafted, (out_ / "results.ptrov").string()));
    const std::string archive = (Home() / "crafted.ptrovarchive").string();
    ASSERT_TRUE(ZipToArchive(out_.string(), archive, true, true));

    // Declared outside the block because the path is still needed after the results object, and
    // the folder with it, has gone.
    fs::path folder;
    {
        std::unique_ptr<UnpackedResults> results = UnpackedResults::Open(archive);
        ASSERT_TRUE(results);
        folder = results->folder();
        EXPECT_TRUE(results->unpacked());
        ASSERT_TRUE(results->hasRunDescription());
        EXPECT_EQ(folder.filename().string().rfind("ptrov_", 0), 0u);
        EXPECT_EQ(ReadFile(folder / "slot1" / "samples.par"), "records");
        // Opening the archive also fills the current run description, which is shared state and
        // not a member of the results object.
        const RunDescription& r = CurrentRunDescription();
        EXPECT_EQ(r.outputFolder, folder.string());
        for (const std::string& f : {r.dataLocation[0], r.dataLocation[1], r.knownLocation[0],
                                     r.referenceDatabase[0], r.combinationFolder[0], r.sampleDatabase[0]}) {
            // Works on the text of the paths, without the disk. The result is empty when no
            // relative path exists, and begins with ".." when the file lies outside the folder.
            const fs::path rel = fs::path(f).lexically_normal().lexically_relative(folder);
            EXPECT_FALSE(rel.empty()) << f;
            EXPECT_NE(*rel.begin(), "..") << f;
        }
        EXPECT_TRUE(prompter_->asked().empty());
    }
    // The window that showed them has closed: the unpack folder is gone.
    EXPECT_FALSE(fs::exists(folder));

    // A missing archive still gives an unpack folder, empty but for its hold, as the reader expects.
    std::unique_ptr<UnpackedResults> none = UnpackedResults::Open((Home() / "missing.ptrovarchive").string());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->unpacked());
    EXPECT_FALSE(none->hasRunDescription());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(none->folder())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{kTempFolderMarker});
}

TEST_F(ArchiveTest, AnArchiveOfMoreEntriesThanAllowedUnpacksNothing) {
    std::vector<ziptest::ZipEntry> entries;
    // The bound is included, so this makes 10,001 entries.
    for (int i = 0; i <= 10000; ++i) entries.push_back({"f" + std::to_string(i), ""});
    const std::string archive = (Home() / "many.ptrovarchive").string();
    ziptest::WriteZip(archive, entries);
    const fs::path target = Home() / "target";
    EXPECT_FALSE(UnzipArchive(archive, target.string()));
    // The test did not create the target. The folder is made, but the count is refused before a
    // first entry is written.
    EXPECT_TRUE(fs::is_empty(target));
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_NE(prompter_->asked()[0].text.find("more entries or bytes"), std::string::npos);
}

TEST(ReplaceCharacter, ReplacesEveryOccurrence) {
    std::string t = "10:15:30";
    // 58 is the code of ':'. The string is changed in place and also returned, as the next check
    // shows.
    EXPECT_EQ(ReplaceCharacter(t, 58, "-"), "10-15-30");
    EXPECT_EQ(t, "10-15-30");
    std::string u = "a:b:c";
    EXPECT_EQ(ReplaceCharacter(u, ':', ""), "abc");
    std::string v = "none";
    EXPECT_EQ(ReplaceCharacter(v, ':', "-"), "none");
    std::string w = "Aba";
    EXPECT_EQ(ReplaceCharacter(w, 'a', "x"), "xbx");  // any case
    std::string loop = "a:b";
    EXPECT_EQ(ReplaceCharacter(loop, ':', "::"), "a::b");  // ends although the replacement holds the character
}

}  // namespace
}  // namespace trov::app::test
