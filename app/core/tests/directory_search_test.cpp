/*
 * Runs a folder search over a small tree built on disk and checks what it reports. SetUp makes the
 * tree and hooks the search's three callbacks, which turn each folder, file and final count into a
 * line of text in one shared list. A test sets patterns and options first, then starts the search,
 * and compares that list, so order is checked as well as content. Two cancel positions let a test
 * stop the walk from inside a callback. The last tests check path helpers without a search.
 */
#include "app/core/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core_test_support.h"

namespace trov::app::test {
namespace {

class DirDrillTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        root_ = Home() / "tree";
        namespace fs = std::filesystem;
        fs::create_directories(root_ / "b_sub" / "deep");
        fs::create_directories(root_ / "a_sub");
        fs::create_directories(root_ / ".cache");
        for (const char* f : {"a.txt", "b.PAT", "c.doc", ".hidden.txt", "a_sub/x.txt", "b_sub/y.raw",
                              "b_sub/deep/z.txt", ".cache/w.txt"})
            WriteFile(root_ / f, "data");
        // The position counts all events so far, folders and files together, and includes the one
        // just added.
        drill_.NewFolder = [this](const std::string& f, bool& cancel) {
            events_.push_back("folder " + Relative(f));
            if (cancelAtFolder_ == events_.size()) cancel = true;
        };
        drill_.NewFile = [this](const std::string& f, bool& cancel) {
            events_.push_back("file " + Relative(f));
            if (cancelAtFile_ == events_.size()) cancel = true;
        };
        drill_.Done = [this](std::int32_t files, std::int32_t folders) {
            events_.push_back("done " + std::to_string(files) + " " + std::to_string(folders));
        };
    }
    // Shortens a path under the tree to "~" plus the rest, so expectations don't depend on where
    // the test home lies. Other paths come back whole.
    std::string Relative(const std::string& path) const {
        const std::string base = root_.string();
        return path.compare(0, base.size(), base) == 0 ? "~" + path.substr(base.size()) : path;
    }

    std::filesystem::path root_;
    CDirDrill drill_;
    std::vector<std::string> events_;
    // Zero means no cancel: an event is stored before the comparison, so the list's size is then
    // at least 1.
    std::size_t cancelAtFolder_ = 0;
    std::size_t cancelAtFile_ = 0;
};

TEST_F(DirDrillTest, WalksDepthFirstFoldersBeforeTheirFiles) {
    drill_.SetPattern("*.txt, *.pat");
    EXPECT_EQ(drill_.Pattern(), "*.txt;*.pat");
    drill_.BeginSearch(root_.string());
    // The totals are a.txt, b.PAT, x.txt and z.txt, and the root, a_sub, b_sub and deep. "*.pat"
    // finds b.PAT, so case doesn't matter; .hidden.txt is absent under the default mask.
    EXPECT_EQ(events_, (std::vector<std::string>{"folder ~/", "file ~/a.txt", "file ~/b.PAT", "folder ~/a_sub/",
                                                 "file ~/a_sub/x.txt", "folder ~/b_sub/", "folder ~/b_sub/deep/",
                                                 "file ~/b_sub/deep/z.txt", "done 4 4"}));
}

TEST_F(DirDrillTest, HiddenFilesNeedTheirAttributeAndDotFoldersAreNotEntered) {
    drill_.SetPattern("*.txt");
    drill_.SetAttributeMask(39);
    drill_.BeginSearch(root_.string());
    EXPECT_NE(std::find(events_.begin(), events_.end(), "file ~/.hidden.txt"), events_.end());
    EXPECT_EQ(std::find(events_.begin(), events_.end(), "file ~/.cache/w.txt"), events_.end());
}

TEST_F(DirDrillTest, NotRecursiveStillCountsTheSubfolders) {
    drill_.SetRecursive(false);
    drill_.SetPattern("*.*");
    drill_.BeginSearch(root_.string());
    // The three folders are the root and its two visible subfolders, counted though not reported;
    // deep lies below them and is not reached.
    EXPECT_EQ(events_, (std::vector<std::string>{"folder ~/", "file ~/a.txt", "file ~/b.PAT", "file ~/c.doc",
                                                 "done 3 3"}));
}

TEST_F(DirDrillTest, AFileMatchingTwoPatternsIsReportedTwice) {
    drill_.SetRecursive(false);
    drill_.SetPattern("*.*;*.txt");
    drill_.BeginSearch(root_.string());
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "file ~/a.txt"), 2);
    // Three files match "*.*" and a.txt matches again, giving 4: the total counts matches, not
    // distinct files.
    EXPECT_EQ(events_.back(), "done 4 3");
}

TEST_F(DirDrillTest, CancelInNewFolderEndsTheSearchButDoneStillComes) {
    drill_.SetPattern("*.txt");
    cancelAtFolder_ = 1;
    drill_.BeginSearch(root_.string());
    EXPECT_EQ(events_, (std::vector<std::string>{"folder ~/", "done 0 1"}));
}

TEST_F(DirDrillTest, CancelInNewFileEndsTheSearch) {
    drill_.SetPattern("*.txt;*.pat");
    // Event 1 is the root folder, so the second event is a.txt. The total still says 2 files and 3
    // folders, as b.PAT and the subfolders count without having been reported.
    cancelAtFile_ = 2;
    drill_.BeginSearch(root_.string());
    EXPECT_EQ(events_, (std::vector<std::string>{"folder ~/", "file ~/a.txt", "done 2 3"}));
}

TEST_F(DirDrillTest, EmptyPatternListGivesNoFiles) {
    drill_.SetPattern("");
    drill_.SetRecursive(false);
    drill_.BeginSearch(root_.string());
    EXPECT_EQ(events_.back(), "done 0 3");
}

TEST_F(DirDrillTest, FolderKeepsTheOldStartForAMissingFolder) {
    drill_.SetFolder(root_.string());
    EXPECT_EQ(drill_.Folder(), root_.string() + "/");
    drill_.SetFolder((root_ / "missing").string());
    EXPECT_EQ(drill_.Folder(), root_.string() + "/");
}

TEST_F(DirDrillTest, LinkLoopsAreNotFollowedForever) {
    // The link points back to its own ancestor, so a walk that kept following it would go round
    // without end.
    std::filesystem::create_directory_symlink(root_, root_ / "a_sub" / "loop");
    drill_.SetPattern("*.txt");
    drill_.BeginSearch(root_.string());
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "file ~/a.txt"), 1);
}

TEST_F(DirDrillTest, ExtractNameAndPath) {
    EXPECT_EQ(drill_.ExtractName("C:\\data\\a.b.raw", true), "a.b");
    EXPECT_EQ(drill_.ExtractName("C:\\data\\readme", true), "readme");
    EXPECT_EQ(drill_.ExtractName("/data/a.b.raw", false), "a.b.raw");
    // A path that is an existing folder has no file name, even without a closing separator;
    // ExtractPath below returns it whole with one added.
    EXPECT_EQ(drill_.ExtractName(root_.string(), false), "");
    EXPECT_EQ(drill_.ExtractPath("C:\\data\\a.raw"), "C:\\data\\");
    EXPECT_EQ(drill_.ExtractPath(root_.string()), root_.string() + "/");
    EXPECT_EQ(drill_.ExtractPath("a.raw"), "");
    EXPECT_EQ(drill_.FileText((root_ / "a.txt").string()), "data");
    EXPECT_EQ(drill_.FileText((root_ / "none.txt").string()), "");
}

}  // namespace
}  // namespace trov::app::test
