/*
 * Exercises replacing a file's content, both step by step through Open, file() and Commit and in
 * one call. The tests that write work in a folder of their own and count its entries afterwards,
 * so a leftover temporary shows up as a count other than 1. Failures are expected as errno values.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
fs::path MakeTempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable string and not the path
    // itself.
    std::string t = (fs::temp_directory_path() / "trov_replace_XXXXXX").string();
    return ::mkdtemp(t.data());
}
}  // namespace

TEST(ReplacementFile, OldFileStaysUntilCommitAndNoTemporaryIsLeft) {
    fs::path dir = MakeTempDir();
    fs::path target = dir / "a.pat";
    std::ofstream(target) << "old";
    {
        trov::ReplacementFile f(target);
        ASSERT_EQ(f.Open(), 0);
        std::fputs("new", f.file());
        // Read while the writer is still open: text handed to the stream must not show in the
        // target yet.
        EXPECT_EQ(ReadAll(target), "old");
    }  // not committed: the old content stays
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    {
        trov::ReplacementFile f(target);
        ASSERT_EQ(f.Open(), 0);
        std::fputs("new", f.file());
        EXPECT_EQ(f.Commit(), 0);
    }
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(ReplacementFile, MissingFolderGivesTheErrorNumber) {
    trov::ReplacementFile f("/nonexistent-folder-trov/x.pat");
    EXPECT_EQ(f.Open(), ENOENT);
    // With no file open, Commit has nothing to put in place and says so with EBADF.
    EXPECT_EQ(f.Commit(), EBADF);
}

TEST(ReplaceFileContent, WritesTheWholeTextOrLeavesTheTarget) {
    fs::path dir = MakeTempDir();
    const fs::path target = dir / "m.txt";
    // The mixed line ends and outer blanks show that the bytes arrive untranslated and untrimmed.
    EXPECT_EQ(trov::ReplaceFileContent(target, std::string(" 1\t\r\n \r\n")), 0);
    EXPECT_EQ(ReadAll(target), " 1\t\r\n \r\n");
    EXPECT_EQ(trov::ReplaceFileContent(dir / "no folder" / "m.txt", "x"), ENOENT);
    // The one entry is m.txt from the first call; the failed call must not have created "no
    // folder".
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}
