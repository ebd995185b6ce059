/*
 * Checks the text-file helpers on files written under the test's Home() folder: the order of a
 * tree search, the edges of a line count and the bytes an ASCII copy keeps. The tests build their
 * files through WriteFileIn and compare exact results. The search test also counts the prompter's
 * messages, so it must finish its successful searches before it provokes the one report.
 */
#include <filesystem>
#include <string>

#include "app/core/tests/core_test_support.h"
#include "app/core/text_files.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class TextFilesTest : public CoreTest {};

void WriteFileIn(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    WriteFile(file, text);
}

TEST_F(TextFilesTest, FindFilesInTreeSearchesTheFolderBeforeItsSubfolders) {
    WriteFileIn(Home() / "top" / "a" / "x.txt", "");
    WriteFileIn(Home() / "top" / "b" / "run.ptrov", "");
    // Differs from b's file only in the letter case of the extension, which the searches below
    // must tell apart.
    WriteFileIn(Home() / "top" / "c" / "other.PTROV", "");
    EXPECT_EQ(FindFilesInTree((Home() / "top").string(), "ptrov"), (Home() / "top" / "b" / "run.ptrov").string());
    EXPECT_EQ(FindFilesInTree((Home() / "top").string(), "PTROV"), (Home() / "top" / "c" / "other.PTROV").string());
    EXPECT_EQ(FindFilesInTree((Home() / "top").string(), "dat"), "");
    // b/run.ptrov still exists, so only a search that checks the folder's own files first gives
    // this one.
    WriteFileIn(Home() / "top" / "here.ptrov", "");
    EXPECT_EQ(FindFilesInTree((Home() / "top").string(), "ptrov"), (Home() / "top" / "here.ptrov").string());
    // A folder that cannot be read is reported.
    EXPECT_EQ(FindFilesInTree((Home() / "missing").string(), "ptrov"), "");
    // The single message belongs to the missing folder; the fruitless search for "dat" showed
    // none.
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

TEST_F(TextFilesTest, CountFileLinesCountsAnUnendedLastLine) {
    struct Case { std::string text; int lines; };
    // CR LF is one line end and a lone CR is one too, so "a\rb\r" has two lines.
    const Case cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"a\rb\r", 2}, {"\n\n", 2}};
    for (const auto& c : cases) {
        WriteFileIn(Home() / "f.txt", c.text);
        EXPECT_EQ(CountFileLines((Home() / "f.txt").string()), c.lines) << c.text;
    }
    EXPECT_EQ(CountFileLines((Home() / "none.txt").string()), -1);
    WriteFileIn(Home() / "big.txt", std::string(32767, '\n'));
    EXPECT_EQ(CountFileLines((Home() / "big.txt").string()), 32767);
    WriteFileIn(Home() / "big.txt", std::string(32768, '\n'));
    EXPECT_EQ(CountFileLines((Home() / "big.txt").string()), -1);
}

TEST_F(TextFilesTest, CopyTextFileAsciiKeepsTabsLineEndsAndPlainCharacters) {
    // The length counts all 15 bytes. c3 a9, 01 and e9 lie outside 9 to 127 and drop out, while 7f
    // (127) stays.
    WriteFileIn(Home() / "in.txt", std::string("Caf\xc3\xa9\t1\r\n\x01x\x7f\xe9y\n", 15));
    ASSERT_TRUE(CopyTextFileAscii((Home() / "in.txt").string(), (Home() / "out.txt").string()));
    EXPECT_EQ(ReadFile(Home() / "out.txt"), "Caf\t1\r\nx\x7fy\n");
    EXPECT_FALSE(CopyTextFileAscii((Home() / "in.txt").string(), (Home() / "no" / "out.txt").string()));
}

}  // namespace
