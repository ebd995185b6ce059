/*
 * Checks the reading and writing of free-form lines, where items are parted by blanks, tabs or
 * commas. ListItems cuts a line, the Parse functions turn an item into a number, and ListReader
 * joins both over a source of lines, fetching more until it has the count asked for. FreeLine and
 * ListNumber write numbers that must read back to the same value.
 */
#include "platform/list_directed.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace trov;

namespace {

// A line source over a fixed list of lines, counting what was taken.
struct Lines {
    std::vector<std::string> lines;
    std::size_t next = 0;
    // The source refers to this object, so the Lines must outlive the reader that uses it.
    // Returning false means that no line is left.
    ListReader::LineSource Source() {
        return [this](std::string& line) {
            if (next >= lines.size()) return false;
            line = lines[next++];
            return true;
        };
    }
};

}  // namespace

TEST(ListDirected, ItemsAreSeparatedByBlanksTabsAndCommas) {
    // A run of separators makes no empty item, but a quoted empty text does. Quotes keep
    // separators inside an item and a doubled quote stands for one; a quote in the middle of a
    // word is an ordinary character.
    struct Case {
        const char* line;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {" \t , ", {}},
        {"a b\tc,d", {"a", "b", "c", "d"}},
        {"  1.5 ,, -2\r", {"1.5", "-2"}},
        {"'two words' \"x,y\" z", {"two words", "x,y", "z"}},
        {"'it''s' \"say \"\"hi\"\"\"", {"it's", "say \"hi\""}},
        {"'open to the end", {"open to the end"}},
        {"'' x", {"", "x"}},
        {"ab'c d", {"ab'c", "d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ListItems(c.line), c.items) << c.line;
}

TEST(ListDirected, NumbersTakeTheWholeItem) {
    struct Case {
        const char* item;
        bool ok;
        // The letter D works as an exponent sign. Text left over after the number refuses the
        // whole item, and so does a value too large to hold, such as 1e999.
        double value;
    } reals[] = {
        {"1", true, 1},       {"-2.5", true, -2.5}, {"+.5", true, 0.5}, {"3.", true, 3},
        {"1e3", true, 1000},  {"1.5D-2", true, 0.015}, {"2E+1", true, 20}, {"", false, 0},
        {".", false, 0},      {"1e", false, 0},     {"1.2.3", false, 0}, {"abc", false, 0},
        {"1,5", false, 0},    {"inf", false, 0},    {"nan", false, 0},  {"1e999", false, 0},
        {"0x10", false, 0},   {"-", false, 0},
    };
    for (const Case& c : reals) {
        double v = -99;
        EXPECT_EQ(ParseListReal(c.item, v), c.ok) << c.item;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.item;
        } else {
            EXPECT_EQ(v, -99) << "a refused item leaves the value: " << c.item;
        }
    }
    // The form alone: a number of any size has it, and nothing else does.
    for (const Case& c : reals)
        EXPECT_EQ(IsListRealForm(c.item), c.ok || std::string_view(c.item) == "1e999") << c.item;
    float f = 0;
    EXPECT_FALSE(ParseListReal("1e39", f)) << "beyond single precision";
    EXPECT_TRUE(ParseListReal("0.1", f));
    // The value must be the nearest float to 0.1, the same as the literal.
    EXPECT_EQ(f, 0.1f);

    struct IntCase {
        const char* item;
        bool ok;
        // Both ends of the 32-bit range are accepted, and 2147483648, one beyond, is refused.
        std::int32_t value;
    } ints[] = {
        {"12", true, 12},  {"+7", true, 7},   {"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0}, {"1.0", false, 0}, {"", false, 0}, {"-", false, 0}, {"1e2", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const IntCase& c : ints) {
        std::int32_t v = -99;
        EXPECT_EQ(ParseListInt(c.item, v), c.ok) << c.item;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.item;
        }
    }
}

TEST(ListDirected, AReadSpansLinesAndPassesOverTheRestOfItsLastLine) {
    Lines src{{"1 2", "", "3,4 5", "6 7", "'x y' 8"}};
    ListReader reader(src.Source());
    float v[4] = {};
    EXPECT_EQ(reader.Reals(v, 4), ListResult::Ok);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(src.next, 3u) << "the empty line is passed, and 5 goes with the third line";
    std::int32_t n[2] = {};
    // The second read starts on a fresh line: the 5 left over from the third line is not its first
    // item.
    EXPECT_EQ(reader.Ints(n, 2), ListResult::Ok);
    EXPECT_EQ(n[0], 6);
    EXPECT_EQ(n[1], 7);
    std::vector<std::string> items;
    EXPECT_EQ(reader.Items(items, 1), ListResult::Ok);
    EXPECT_EQ(items, std::vector<std::string>{"x y"});
    EXPECT_EQ(reader.Items(items, 1), ListResult::End);
    // A read that meets the end also clears the items of the read before.
    EXPECT_TRUE(items.empty());
}

TEST(ListDirected, ShortReadsAndBadItems) {
    Lines src{{"1 2"}};
    ListReader reader(src.Source());
    double v[3] = {0, 0, -1};
    // The two values found before the end are stored, and the third keeps its old -1.
    EXPECT_EQ(reader.Reals(v, 3), ListResult::End);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], -1);

    Lines bad{{"1 x 3"}};
    ListReader badReader(bad.Source());
    std::int32_t n[3] = {};
    EXPECT_EQ(badReader.Ints(n, 3), ListResult::Bad);

    Lines strided{{"1 2 3"}};
    ListReader stridedReader(strided.Source());
    float grid[6] = {};
    // The step of 2 stores the values at places 0, 2 and 4 and leaves those between alone.
    EXPECT_EQ(stridedReader.Reals(grid, 3, 2), ListResult::Ok);
    EXPECT_EQ(grid[0], 1);
    EXPECT_EQ(grid[2], 2);
    EXPECT_EQ(grid[4], 3);
    EXPECT_EQ(grid[1], 0);

    ListReader none(nullptr);
    std::vector<std::string> items;
    // An empty source counts as one with no lines, but asking for no items succeeds because
    // nothing has to be read.
    EXPECT_EQ(none.Items(items, 1), ListResult::End);
    EXPECT_EQ(none.Items(items, 0), ListResult::Ok);
}

TEST(ListDirected, WrittenLinesReadBackToTheSameValues) {
    FreeLine line;
    line.Text("C1        ").Real(0.1f).Real(-12.0f).Real(1e-5f).Int(-3).Text("1555555");
    // A line starts with a blank, one blank parts the fields, and the blanks at the end of a text
    // are cut. A float is written with no more digits than it needs, so 0.1f gives 0.1.
    EXPECT_EQ(line.str(), " C1         0.1 -12 1e-05 -3 1555555");
    EXPECT_EQ(FreeLine().str(), " ");
    EXPECT_EQ(FreeLine().Text("Done").str(), " Done");

    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1000.0f, 1000.0f);
    for (int i = 0; i < 2000; ++i) {
        // The powers run from 1e-6 to 1e6, to cover both plain and exponent forms. The comparison
        // below is exact, since the text must carry the full float.
        const float x = spread(random) * std::pow(10.0f, static_cast<float>(i % 13) - 6.0f);
        const std::vector<std::string> items = ListItems(FreeLine().Real(x).str());
        ASSERT_EQ(items.size(), 1u);
        float back = 0;
        ASSERT_TRUE(ParseListReal(items[0], back)) << items[0];
        EXPECT_EQ(back, x) << items[0];
    }
    double d = 0;
    ASSERT_TRUE(ParseListReal(ListNumber(0.1 + 0.2), d));
    // The sum is slightly above 0.3, so writing it as 0.3 would fail here.
    EXPECT_EQ(d, 0.1 + 0.2);
}

TEST(ListDirected, DecimalPointWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A setlocale call that fails changes nothing, so the skipped test has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    float v = 0;
    // These checks do not end the test when they fail, so the line that restores the locale is
    // still reached.
    EXPECT_TRUE(ParseListReal("2.5", v));
    EXPECT_EQ(v, 2.5f);
    EXPECT_EQ(ListNumber(2.5f), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}
