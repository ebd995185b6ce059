/*
 * Checks how a wait on a folder ends: by a change, by its time-out, by a poll that says stop, or
 * because the folder cannot be watched. The watch collects changes from the moment it is made, so
 * it is set up before the change it should see. Waits that must end early get two minutes and are
 * measured against 30 seconds, which tells a real end from a time-out even on a slow machine.
 */
#include "app/runs/file_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/core/tests/core_test_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

class FileWatchTest : public ::testing::Test {
protected:
    // A watch made inside a test is destroyed before this member, so the folder outlives it.
    TempFolder folder_;
};

TEST_F(FileWatchTest, AFileMovedInEndsTheWaitAtOnce) {
    FolderWatch watch(folder_.str(), kDataFolderChanges, false);
    ASSERT_TRUE(watch.Watching());
    // The file is written beside the watched folder, so that the rename is the one change the
    // watch can see.
    const fs::path outside = folder_.path().parent_path() / (folder_.path().filename().string() + ".x");
    std::ofstream(outside) << "1 2\n";
    std::thread mover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fs::rename(outside, folder_.path() / "in.txt");
    });
    // A wait that missed the move would last its two minutes, far above the hang guard.
    const auto start = Steady::now();
    EXPECT_TRUE(watch.Wait(120000));
    // Joined before anything can leave the test, because destroying a thread that is still
    // joinable ends the program. That is also why the wait is checked with EXPECT and not ASSERT.
    mover.join();
    EXPECT_LT(Steady::now() - start, std::chrono::seconds(30));
}

TEST_F(FileWatchTest, ChangesMadeBetweenWaitsAreNotLost) {
    FolderWatch watch(folder_.str(), kDataFolderChanges, false);
    std::ofstream(folder_.path() / "a.txt") << "x";
    EXPECT_TRUE(watch.Wait(0));
    // Writing a file can raise several changes. The first wait has to take them all, or this one
    // would return true for a leftover.
    EXPECT_FALSE(watch.Wait(60));
}

TEST_F(FileWatchTest, TheTimeOutAndThePollEndAWait) {
    FolderWatch watch(folder_.str(), kDataFolderChanges, false);
    auto start = Steady::now();
    EXPECT_FALSE(watch.Wait(150));
    // Ten milliseconds below the time-out, to allow for rounding in the timers.
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(140));
    int polls = 0;
    start = Steady::now();
    // The poll returns true twice and false on the third call, which ends the wait with false, the
    // same result as a time-out.
    EXPECT_FALSE(watch.Wait(120000, [&] { return ++polls < 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_LT(Steady::now() - start, std::chrono::seconds(30));  // not the two minutes
}

TEST_F(FileWatchTest, AFolderThatCannotBeWatchedReturnsAtOnce) {
    const auto start = Steady::now();
    WaitForFileChange((folder_.path() / "missing").string(), kDataFolderChanges, false, 120000);
    FolderWatch watch;
    // A watch that was given no folder has nothing to wait for and must not sit out its time.
    EXPECT_FALSE(watch.Wait(120000));
    EXPECT_LT(Steady::now() - start, std::chrono::seconds(30));  // not the two minutes
}

TEST_F(FileWatchTest, AWatchedFolderThatGoesAwayEndsItsWatch) {
    const fs::path sub = folder_.path() / "sub";
    fs::create_directory(sub);
    FolderWatch watch(sub.string(), kDataFolderChanges, false);
    fs::remove(sub);
    // Only the end state counts here, so the results of both waits are ignored.
    watch.Wait(100);
    watch.Wait(100);
    EXPECT_FALSE(watch.Watching());
}

}  // namespace
}  // namespace trov::app::test
