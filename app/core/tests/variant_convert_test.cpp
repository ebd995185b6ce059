/*
 * Checks the conversion of Variants to float and text, and the live options that the rest of the
 * program reads. The decimal separator and the current options are shared settings changed through
 * free functions, so the tests that change them put the usual values back at the end.
 */
#include "app/core/variant_convert.h"

#include <gtest/gtest.h>

#include "app/core/edition.h"
#include "app/core/live_options.h"

using namespace trov;
using namespace trov::app;

TEST(VariantConvert, NumbersAndTexts) {
    EXPECT_EQ(ToSingle(Variant::I2(-3)), -3.0f);
    EXPECT_EQ(ToSingle(Variant::I4(70000)), 70000.0f);
    EXPECT_EQ(ToSingle(Variant::R8(0.25)), 0.25f);
    // True is -1 in a Variant, not 1.
    EXPECT_EQ(ToSingle(Variant::Bool(true)), -1.0f);
    // An empty Variant counts as 0 and as empty text, whereas Null throws in both conversions.
    EXPECT_EQ(ToSingle(Variant()), 0.0f);
    EXPECT_EQ(ToSingle(Variant::Str(BStr("  1.5e2 "))), 150.0f);
    // The whole text must be a number: "12abc" is refused rather than read as 12.
    for (const char* bad : {"", "abc", "12abc", "1.5.2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ToSingle(Variant::Str(BStr(bad))), ConversionError);
    }
    EXPECT_THROW(ToSingle(Variant::Null()), ConversionError);
    // Far beyond the range of a float, so the conversion throws instead of giving infinity.
    EXPECT_THROW(ToSingle(Variant::R8(1e300)), ConversionError);
    EXPECT_THROW(ToSingle(Variant::Array(SafeArray(VT_R4, 1, 1))), ConversionError);

    EXPECT_EQ(ToText(Variant::Str(BStr("abc"))), "abc");
    EXPECT_EQ(ToText(Variant::R4(1.54056f)), "1.54056");
    EXPECT_EQ(ToText(Variant::I2(12)), "12");
    EXPECT_EQ(ToText(Variant()), "");
    EXPECT_THROW(ToText(Variant::Null()), ConversionError);
}

TEST(VariantConvert, TheSystemSeparatorIsAcceptedBesideThePoint) {
    SetSystemDecimalSeparator(",");
    EXPECT_EQ(TextToSingle("2,5"), 2.5f);
    EXPECT_EQ(TextToSingle("2.5"), 2.5f);
    EXPECT_EQ(ToText(Variant::R4(2.5f)), "2,5");
    // Ends the comma's validity, as the next line shows, and leaves the point in place for later
    // tests.
    SetSystemDecimalSeparator(".");
    EXPECT_THROW(TextToSingle("2,5"), ConversionError);
}

TEST(LiveOptions, DefaultsAreTheSettingsDefaults) {
    const LiveOptions& o = CurrentLiveOptions();
    EXPECT_EQ(o.WavelengthText(), "1.54056");
    EXPECT_FALSE(o.UseDspacings());
    EXPECT_EQ(o.SmoothFactorText(), "1");
    EXPECT_EQ(o.UseRawScale(), 0);
    EXPECT_EQ(LiveWavelength(), 1.54056f);

    StoredLiveOptions mine;
    mine.SetUseDspacings(true);
    mine.SetUseRawScale(1);
    mine.SetSmoothFactorText("2");
    SetLiveOptions(&mine);
    EXPECT_TRUE(CurrentLiveOptions().UseDspacings());
    EXPECT_EQ(CurrentLiveOptions().UseRawScale(), 1);
    EXPECT_EQ(CurrentLiveOptions().SmoothFactorText(), "2");
    // Null brings the defaults back, so the values of this test do not reach later ones.
    SetLiveOptions(nullptr);
    EXPECT_FALSE(CurrentLiveOptions().UseDspacings());
}
