/*
 * Pins down how Variant, SafeArray and BStr store values, copy them and refuse wrong access. A
 * wrong type or a text without a number is expected to throw std::logic_error, an index outside
 * the bounds std::out_of_range.
 */
#include "platform/automation/variant.h"

#include <gtest/gtest.h>

using namespace trov;

TEST(Variant, ScalarsCarryTheirTypeCode) {
    EXPECT_EQ(Variant().vt(), VT_EMPTY);
    EXPECT_EQ(Variant::Null().vt(), VT_NULL);
    EXPECT_EQ(Variant::I2(-3).i2(), -3);
    EXPECT_EQ(Variant::I4(70000).i4(), 70000);
    EXPECT_EQ(Variant::R4(2.5f).r4(), 2.5f);
    EXPECT_EQ(Variant::R8(0.1).r8(), 0.1);
    EXPECT_EQ(Variant::UI1(200).ui1(), 200);
    EXPECT_EQ(Variant::Bool(true).boolVal(), -1);
    EXPECT_EQ(Variant::Bool(false).boolVal(), 0);
    EXPECT_EQ(Variant::Str("abc").bstr().str(), "abc");
    // The typed getters do not convert: an I2 is refused as I4 although its value would fit.
    EXPECT_THROW(Variant::I2(1).i4(), std::logic_error);
}

TEST(Variant, ArrayKeepsLowerBoundAndCopiesDeeply) {
    float values[] = {1, 2, 3};
    // Three elements from lower bound 0 give the upper bound 2, so index 3 is the first one
    // refused.
    Variant v = Variant::Array(SafeArray::FromValues(VT_R4, values, 3, 0));
    EXPECT_EQ(v.vt(), VT_ARRAY | VT_R4);
    EXPECT_EQ(v.kind(), VT_R4);
    EXPECT_EQ(v.array()->lowerBound(), 0);
    EXPECT_EQ(v.array()->upperBound(), 2);

    Variant copy = v;
    // Writing through the copy must leave the source's element at 2, which a shared buffer would
    // not.
    copy.array()->at<float>(1) = 9;
    EXPECT_EQ(v.array()->at<float>(1), 2);
    EXPECT_EQ(copy.array()->at<float>(1), 9);
    EXPECT_THROW(v.array()->at<float>(3), std::out_of_range);
    EXPECT_THROW(v.array()->data<double>(), std::logic_error);
}

TEST(Variant, ArraysOfTextAndOfVariants) {
    // Two elements from lower bound 1, so the valid indices are 1 and 2.
    SafeArray names(VT_BSTR, 2, 1);
    names.at<BStr>(1) = BStr("a");
    names.at<BStr>(2) = BStr("b");
    SafeArray mixed(VT_VARIANT, 2, 1);
    mixed.at<Variant>(1) = Variant::I4(4);
    mixed.at<Variant>(2) = Variant::Array(names);
    Variant v = Variant::Array(mixed);
    Variant copy = v;
    EXPECT_EQ(copy.array()->at<Variant>(2).array()->at<BStr>(2).str(), "b");
}

TEST(Variant, ByRefReadsThroughToItsTarget) {
    Variant target = Variant::R8(1.5);
    Variant ref = Variant::ByRef(target);
    EXPECT_TRUE(ref.isByRef());
    EXPECT_EQ(ref.kind(), VT_R8);
    EXPECT_EQ(ref.r8(), 1.5);
    // A reference to a reference is followed to the end, to the 1.5 in target.
    Variant refOfRef = Variant::ByRef(ref);
    EXPECT_EQ(refOfRef.r8(), 1.5);
}

TEST(Variant, ToDoubleTakesNumbersAndNumericText) {
    EXPECT_EQ(Variant::I2(-2).toDouble(), -2);
    EXPECT_EQ(Variant::Bool(true).toDouble(), -1);
    // The leading blank is skipped, 2.5e1 gives 25, and the trailing x is ignored.
    EXPECT_EQ(Variant::Str(" 2.5e1x").toDouble(), 25);
    EXPECT_THROW(Variant::Str("x").toDouble(), std::logic_error);
    EXPECT_THROW(Variant::Null().toDouble(), std::logic_error);
}

TEST(BStr, NullDiffersFromEmpty) {
    EXPECT_TRUE(BStr().isNull());
    EXPECT_FALSE(BStr("").isNull());
    EXPECT_EQ(BStr().length(), 0u);
    EXPECT_FALSE(BStr() == BStr(""));
    // The explicit length keeps the zero byte in the middle; all 3 bytes must be counted.
    std::string bytes("\xE9\x00z", 3);
    EXPECT_EQ(BStr(std::string_view(bytes)).length(), 3u);
}
