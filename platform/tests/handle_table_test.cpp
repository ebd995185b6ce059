/*
 * Checks that a table hands out non-zero handles for the objects it owns, that a taken handle
 * finds nothing afterwards, and that adding null gives 0.
 */
#include "platform/handle_table.h"

#include <gtest/gtest.h>

TEST(HandleTable, HandlesAreNonZeroUniqueAndNeverReused) {
    trov::HandleTable<int> table;
    auto a = table.Add(std::make_unique<int>(1));
    auto b = table.Add(std::make_unique<int>(2));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(*table.Get(b), 2);
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(*table.Take(a), 1);
    EXPECT_EQ(table.Get(a), nullptr);
    EXPECT_EQ(table.Take(a), nullptr);
    EXPECT_NE(table.Add(std::make_unique<int>(3)), a);
    EXPECT_EQ(table.Add(nullptr), 0);
}
