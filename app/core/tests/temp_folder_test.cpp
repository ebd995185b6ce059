/*
 * Tests the making, naming, marking and clearing of temporary folders against the real file
 * system. The fixture points $TMPDIR at a folder of its own, so the sweeps here run only over what
 * a test made. Whether a folder is abandoned depends on a living process, so a forked child makes
 * one, reports its path through a pipe and is later killed. Sweeps before and after that kill show
 * which folders stay.
 */
#include "app/core/temp_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "app/core/tests/core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// The tests' own $TMPDIR, restored afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        setenv("TMPDIR", root_.str().c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp_) setenv("TMPDIR", oldTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    test::TempFolder root_;
    // Empty when TMPDIR was not set at all, so that TearDown unsets it again rather than leaving
    // an empty value.
    std::optional<std::string> oldTmp_;
};

// Another process that makes a temporary folder and holds it until it is killed.
struct Holder {
    pid_t pid = -1;
    fs::path folder;
    // Returns only once the child has reported its folder, so a test can sweep at once without
    // racing it. If the pipe or the fork fails, folder stays empty and the test's first assertion
    // stops it.
    Holder() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string made = MakeTempFolder().string() + "\n";
            if (::write(fds[1], made.data(), made.size()) < 0) _exit(1);
            // The child must not return from here: it would run on as a second copy of the test
            // program.
            for (;;) ::pause();
        }
        ::close(fds[1]);
        // The parent's copy of the write end is closed by now, so a child that dies early ends the
        // read loop instead of blocking it.
        std::string text;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') text += c;
        ::close(fds[0]);
        folder = text;
    }
    void End() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Makes a second End, such as the destructor's after a test's own call, do nothing; the
        // number could by then belong to another process.
        pid = -1;
    }
    ~Holder() { End(); }
};

}  // namespace

TEST_F(TempFolderTest, ATemporaryFolderIsPrivateNamedForTheCleanUpAndMarked) {
    const fs::path folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.parent_path(), root_.path());
    const std::string name = folder.filename().string();
    EXPECT_TRUE(IsTempFolderName(name)) << name;
    EXPECT_EQ(name.size(), std::string("ptrov_123456.tmp").size());
    EXPECT_FALSE(IsPrivateFolderName(name));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(folder / kTempFolderMarker));
    // The marker is the single entry of a new folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    RemoveTempFolder(folder);
    EXPECT_FALSE(fs::exists(folder));
}

// A relative $TMPDIR is the folder of that name in the folder the program started in, also
// after the program has gone to another folder.
TEST_F(TempFolderTest, ARelativeTemporaryFolderIsTheOneInTheFolderStartedIn) {
    const fs::path started = root_.path() / "started", elsewhere = root_.path() / "elsewhere";
    fs::create_directories(started / "scratch");
    fs::create_directories(elsewhere);
    const fs::path before = fs::current_path();
    fs::current_path(started);
    setenv("TMPDIR", "scratch", 1);
    EXPECT_EQ(TempBaseFolder(), started / "scratch");
    AnchorTempBaseFolder();
    EXPECT_STREQ(std::getenv("TMPDIR"), (started / "scratch").c_str());
    fs::current_path(elsewhere);
    EXPECT_EQ(TempBaseFolder(), started / "scratch");
    const fs::path temporary = MakeTempFolder(), output = MakePrivateFolder();
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the fixture's folder goes.
    fs::current_path(before);
    EXPECT_EQ(temporary.parent_path(), started / "scratch");
    EXPECT_EQ(output.parent_path(), started / "scratch");
    EXPECT_EQ(EnclosingTempFolder(temporary / "inside"), temporary);
    RemoveTempFolder(temporary);
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(TempFolderTest, NamesTheCleanUpLooksAt) {
    for (const char* name : {"ptrov_abc123.tmp", "ptrov_.tmp", "ptrov_classify_Ab12Cd.tmp"})
        EXPECT_TRUE(IsTempFolderName(name)) << name;
    for (const char* name : {"ptrov_abc123", "PTROV_abc.tmp", "ptrov_abc.TMP", "xptrov_a.tmp", "ptrov.tmp", ""})
        EXPECT_FALSE(IsTempFolderName(name)) << name;
}

TEST_F(TempFolderTest, AnotherProcesssFolderStaysWhileItLivesAndGoesOnceAbandoned) {
    Holder other;
    ASSERT_TRUE(fs::is_directory(other.folder)) << other.folder;
    const fs::path output = MakePrivateFolder();
    test::WriteFile(output / "results.ptrov", "2\r\n");
    {
        const TempFolder mine;
        RemoveAbandonedTempFolders(root_.path());
        EXPECT_TRUE(fs::is_directory(other.folder));
        EXPECT_TRUE(fs::is_directory(mine.path()));
        // SIGKILL gives the child no chance to remove its folder, and End waits for its death, so
        // the next sweep finds the folder left behind.
        other.End();
        RemoveAbandonedTempFolders(root_.path());
        EXPECT_FALSE(fs::exists(other.folder));
        EXPECT_TRUE(fs::is_directory(mine.path()));
    }
    // The output folder is nobody's temporary folder.
    RemoveAbandonedTempFolders(root_.path());
    EXPECT_EQ(test::ReadFile(output / "results.ptrov"), "2\r\n");
}

TEST_F(TempFolderTest, AFolderRemovedByItsOwnerLeavesNoHoldOnANewOneOfTheName) {
    const fs::path folder = MakeTempFolder();
    // A window removes its unpack folder without a word to the holder.
    fs::remove_all(folder);
    // Another process makes a folder of the same name and goes away.
    fs::create_directories(folder);
    // With the marker and the name in place, only a hold left over in this process could keep the
    // sweep from taking the folder.
    test::WriteFile(folder / kTempFolderMarker, "");
    const fs::path next = MakeTempFolder();  // lets go of holds whose folder is gone
    RemoveAbandonedTempFolders(root_.path());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_directory(next));
    RemoveTempFolder(next);
}
