#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/tests/private_tmpdir.h"

namespace {

namespace fs = std::filesystem;

// A file read a line at a time gives the lines that reading it whole gives, whatever its line
// ends; a missing file gives none.
TEST(TextLineReader, GivesTheLinesOfTheWholeFileReadOneAtATime) {
    const trov::test::PrivateTmpdir tmp;
    const std::vector<std::string> texts{
        "",       "\n",          "\r\n",        "one",           "one\n",          "one\r\ntwo\r\n",
        "a\n\n\nb", "a\r\n\r\n", "tab\there\n", std::string("nul\0in\n", 7), "last without end\r",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const fs::path file = tmp.path() / "lines.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        trov::TextLineReader reader(file);
        ASSERT_TRUE(reader.IsOpen());
        std::vector<std::string> lines;
        for (std::string line; reader.Next(line);) lines.push_back(line);
        EXPECT_EQ(lines, trov::SplitTextLines(text));
        EXPECT_EQ(lines, trov::ReadTextLines(file).value());
    }
    trov::TextLineReader missing(tmp.path() / "missing.txt");
    EXPECT_FALSE(missing.IsOpen());
    std::string line;
    EXPECT_FALSE(missing.Next(line));
}

}  // namespace
