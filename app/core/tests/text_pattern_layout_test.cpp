/*
 * Checks how a pattern's text is judged before and after reading: ReadCommas decides whether its
 * commas are decimal marks, separators or could be either, and NoProfileNote words the reason why
 * a file gave no profile. Both take the whole text and classify it line by line, so the tables
 * feed them small patterns made by Lines, with headers and comments put in front. Files from the
 * real data folder are added where that folder exists; without it those checks are left out.
 */
#include "app/core/text_pattern_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pattern/tests/reader_test_support.h"

using namespace trov::app;

namespace {

using Kind = CommaReading::Kind;

// n lines of a pattern from 5 at steps of 0.02, "x<parting>y" with y as given.
std::string Lines(int n, const std::string& parting, bool commas, int intensity = -1) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        char x[32], y[32];
        std::snprintf(x, sizeof x, "%.2f", 5.0 + 0.02 * k);
        // Both branches of the choice become double, as %.1f needs, although intensity is an int.
        // Without an intensity the values cycle through seven steps from 80.0 to 101.0; passing 0
        // gives the file whose every intensity is 0.
        std::snprintf(y, sizeof y, "%.1f", intensity >= 0 ? intensity : 80.0 + (k % 7) * 3.5);
        std::string line = std::string(x) + parting + y;
        // Works on the joined line, so a comma as parting can no longer be told from the decimal
        // ones: "5.00,80.0" becomes "5,00,80,0", the text expected in the two-way cases.
        if (commas)
            for (char& c : line)
                if (c == '.') c = ',';
        text += line + "\r\n";
    }
    return text;
}

// Opened as binary so that line ends and a leading byte-order mark reach the code under test
// unchanged. A file that cannot be opened gives an empty string.
std::string RealFile(const char* name) {
    std::ifstream in(trov::readertest::RealDataDir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The verdict is a vote: decimal commas, or else two-way lines, must outnumber the lines read as
// written. In the x,y,esd case "6,120,11" alone could be read two ways, but the two lines with
// points outvote it. A line with a single joining comma, such as "610,1404980" or "5,02", votes
// for neither side. Names above the data settle whole numbers only if the cells match:
// ",shift,counts" and "0,100,523" have three each, while "2theta,counts" has two against the four
// of "5,02,86,0".
TEST(TextPatternLayout, HowTheCommasOfTheDataLinesRead) {
    struct Case {
        const char* what;
        std::string text;
        Kind kind;
        // The first line that reads two ways, counted from 1 with comments and headers included,
        // hence 2 below a comment. It stays 0, with an empty lineText, for the other kinds.
        std::int32_t line;
        const char* lineText;
    } cases[] = {
        {"blanks and decimal commas", Lines(20, " ", true), Kind::DecimalCommas, 0, ""},
        {"semicolons and decimal commas", Lines(20, ";", true), Kind::DecimalCommas, 0, ""},
        {"tabs and decimal commas", Lines(20, "\t", true), Kind::DecimalCommas, 0, ""},
        {"a spreadsheet's semicolons with a header",
         "\"2theta\";\"counts\"\n" + Lines(20, ";", true), Kind::DecimalCommas, 0, ""},
        {"decimal commas under a header of version numbers",
         "Diffractometer export 1.2\nVersion 3.4.5\n" + Lines(20, " ", true), Kind::DecimalCommas, 0, ""},
        {"decimal commas under a line of two wavelengths",
         "1.5406 1.5444\n" + Lines(20, " ", true), Kind::DecimalCommas, 0, ""},
        {"several columns of decimal commas", "41110,0001736 0,29 -0,75 390,05\n41110,0003472 0,26 -1,13 390,05\n",
         Kind::DecimalCommas, 0, ""},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + Lines(20, " ", true), Kind::DecimalCommas, 0, ""},
        {"numbers joined by commas alone", Lines(20, ",", true), Kind::TwoWays, 1, "5,00,80,0"},
        {"numbers joined by commas alone after a comment",
         "# 2theta, counts\r\n" + Lines(20, ",", true), Kind::TwoWays, 2, "5,00,80,0"},
        {"three numbers joined by commas alone", "5,02,86\n5,04,87\n", Kind::TwoWays, 1, "5,02,86"},
        {"four numbers under names of two columns", "2theta,counts\n5,02,86,0\n5,04,87,0\n", Kind::TwoWays, 2,
         "5,02,86,0"},
        // Read as written.
        {"points and blanks", Lines(20, " ", false), Kind::AsWritten, 0, ""},
        {"x,y pairs with decimal points", Lines(20, ",", false), Kind::AsWritten, 0, ""},
        {"a CSV file with a header", "2theta,intensity\n" + Lines(20, ",", false), Kind::AsWritten, 0, ""},
        {"a comma and a blank between the values", Lines(20, ", ", false), Kind::AsWritten, 0, ""},
        {"whole numbers parted by commas", "610,1404980\n611,1404810\n612,1441400\n", Kind::AsWritten, 0, ""},
        // As pandas writes whole numbers: to_csv with its index, and without it (before, read two ways).
        {"whole numbers under pandas' names and index", ",shift,counts\n0,100,523\n1,101,530\n2,102,528\n",
         Kind::AsWritten, 0, ""},
        {"whole numbers under pandas' names", "shift,counts,background\n100,523,20\n101,530,21\n", Kind::AsWritten,
         0, ""},
        {"points under a header with version numbers",
         "Version 1.2\nExported by tool 3.4.5\n" + Lines(20, " ", false), Kind::AsWritten, 0, ""},
        {"comments with commas", "# 2theta, counts, from 5,00 to 5,38\n# step 0,02\n" + Lines(20, " ", false),
         Kind::AsWritten, 0, ""},
        {"x,y,esd with decimal points and whole x", "6,120,11\n6.02,121,11\n6.04,119,11\n", Kind::AsWritten, 0, ""},
        {"thousands parted by commas", "5.02 1,234.5\n5.04 1,240.0\n", Kind::AsWritten, 0, ""},
        {"semicolons and points", Lines(20, ";", false), Kind::AsWritten, 0, ""},
        {"whole numbers and blanks", "10 200\n11 210\n", Kind::AsWritten, 0, ""},
        {"no numbers at all", "Wavelength,S1\nnm,CPS\n", Kind::AsWritten, 0, ""},
        {"one number a line", "5,02\n5,04\n", Kind::AsWritten, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommaReading reading = ReadCommas(c.text);
        EXPECT_EQ(reading.kind, c.kind);
        EXPECT_EQ(reading.line, c.line);
        EXPECT_EQ(reading.text, c.lineText);
    }
}

// ReadCommas sees no file name, so a .csv file may turn out either way: test3.csv holds decimal
// commas while the other .csv files read as written.
TEST(TextPatternLayout, TheRealTextFilesReadAsTheyAreWritten) {
    if (!trov::readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const std::pair<const char*, Kind> cases[] = {
        {"test1.csv", Kind::AsWritten},     {"test2.csv", Kind::AsWritten},
        {"test3.csv", Kind::DecimalCommas}, {"test4.csv", Kind::AsWritten},
        {"with_commas.txt", Kind::DecimalCommas}, {"xy_text.txt", Kind::AsWritten},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ReadCommas(RealFile(name)).kind, kind) << name;
}

// The checks run in order: pairs in a layout not read, then fewer than four points, then
// intensities that are all 0. The first that applies gives the note, and an empty note means that
// none did. In "x,y pairs" each line is a single token with no number after it, so 50 pairs stand
// against 0 points and the comma note wins.
TEST(TextPatternLayout, WhatKeptTheReaderFromAFileWithoutProfile) {
    // These three texts must equal the ones NoProfileNote returns, character for character.
    const std::string commas = "Its lines hold x,y pairs parted by commas, the layout read from files named .csv.";
    const std::string semicolons = "Its lines hold x;y pairs parted by semicolons, a layout that no reader reads.";
    const std::string noPairs =
        "Its lines hold no x,y pairs parted by a comma, the only layout in which a CSV file is read.";
    struct Case {
        const char* what;
        std::string text;
        // Selects the rules: a CSV file is judged by its x,y pairs alone, so x;y pairs get the
        // noPairs text here and the semicolons text otherwise.
        bool csv;
        // Matters only when csv is false. Commas then count as points before x and y are read, so
        // "5,00;80,0" is recognised as an x;y pair.
        bool decimalComma;
        std::string note;
    } cases[] = {
        {"x,y pairs", Lines(50, ",", false), false, false, commas},
        {"x,y pairs under a decimal comma", Lines(50, ",", false), false, true, commas},
        {"x,y pairs under a header", "2theta,counts\n" + Lines(50, ",", false), false, false, commas},
        {"x;y pairs", Lines(50, ";", false), false, false, semicolons},
        {"x;y pairs with decimal commas under a decimal comma", Lines(50, ";", true), false, true, semicolons},
        {"one point", Lines(1, " ", false), false, false, "It holds only 1 data point."},
        {"two points under a header", "ID: quartz\n# 2theta counts\n" + Lines(2, " ", false), false, false,
         "It holds only 2 data points."},
        {"three points", Lines(3, "\t", false), false, false, "It holds only 3 data points."},
        {"every intensity 0", Lines(200, " ", false, 0), false, false, "Every intensity in it is 0."},
        {"a file of words", "no numbers here\r\n", false, false, ""},
        {"a pattern the reader reads", Lines(200, " ", false), false, false, ""},
        {"a CSV file of x;y pairs", Lines(50, ";", false), true, false, noPairs},
        {"a CSV file parted by blanks", Lines(50, " ", false), true, false, noPairs},
        {"a CSV file of two pairs", "2theta,counts\n" + Lines(2, ",", false), true, false,
         "It holds only 2 data points."},
        {"a CSV file of pairs", Lines(50, ",", false), true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NoProfileNote(c.text, c.csv, c.decimalComma), c.note);
    }
    // Returns instead of skipping, so that the table above still counts as a test that ran.
    if (!trov::readertest::HaveRealData()) return;
    for (const char* name : {"test2.csv", "test4.csv"}) EXPECT_EQ(NoProfileNote(RealFile(name), true, false), noPairs) << name;
}
