// Sorting a result table by one column.

#include <gtest/gtest.h>

#include <string>

#include "app/core/result_table.h"

namespace trov::app {
namespace {

TEST(QuickSortTable, SortsRowsByOneColumnKeepingEachRowTogether) {
    // The table is addressed by column first, then row: three columns of six rows. Column 2 keeps
    // each row's original number.
    ResultTable t(3, std::vector<Variant>(6));
    const double keys[] = {0, 5, 1, 4, 1, 3};  // row 0 stays outside the sorted range
    for (int r = 0; r < 6; ++r) {
        t[0][r] = Variant::Str(BStr("name" + std::to_string(r)));
        t[1][r] = Variant::R8(keys[r]);
        t[2][r] = Variant::I4(r);
    }
    // Sorts by column 1 over rows 1 to 5, both ends included.
    QuickSortTable(t, 1, 2, 1, 5);
    std::vector<double> sorted;
    for (int r = 1; r < 6; ++r) {
        sorted.push_back(t[1][r].r8());
        // Holds for the two equal keys in whichever order they end up.
        EXPECT_EQ(t[0][r].bstr().str(), "name" + std::to_string(t[2][r].i4()));
    }
    EXPECT_EQ(sorted, (std::vector<double>{1, 1, 3, 4, 5}));
    EXPECT_EQ(t[0][0].bstr().str(), "name0");
}

TEST(QuickSortTable, TextsSortByCharacterCodesAfterNumbers) {
    ResultTable t(1);
    // As text "10" comes before "9" because '1' is less than '9', and capitals come before small
    // letters. The number added last must move to the front.
    for (const char* s : {"9", "10", "b", "B"}) t[0].push_back(Variant::Str(BStr(s)));
    t[0].push_back(Variant::I2(7));
    QuickSortTable(t, 0, 0, 0, 4);
    EXPECT_EQ(t[0][0].i2(), 7);
    EXPECT_EQ(t[0][1].bstr().str(), "10");
    EXPECT_EQ(t[0][2].bstr().str(), "9");
    EXPECT_EQ(t[0][3].bstr().str(), "B");
    EXPECT_EQ(t[0][4].bstr().str(), "b");
}

}  // namespace
}  // namespace trov::app
