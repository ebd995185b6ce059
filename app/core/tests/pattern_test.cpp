/*
 * Checks Pattern, a store of named Variant items, through its untyped item calls and through the
 * typed properties laid over them. Several cases write an item one way and read it back the other,
 * which ties item names, stored kinds and defaults together. The d-spacing cases combine an angle
 * with a wavelength that comes from the pattern or, failing that, from the live options. Those
 * options are shared by all tests in the program, so a test that needs its own installs them
 * through WavelengthOption, which takes them out when it leaves scope.
 */
#include "app/core/pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/live_options.h"
#include "app/core/variant_convert.h"

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Installs options with a wavelength of its own for the length of a test.
class WavelengthOption {
public:
    explicit WavelengthOption(std::string text) {
        options_.SetWavelengthText(std::move(text));
        SetLiveOptions(&options_);
    }
    // Leaves no options installed instead of those in force before, so two of these objects must
    // not be nested.
    ~WavelengthOption() { SetLiveOptions(nullptr); }

private:
    // SetLiveOptions gets the address of this member, so the object has to stay in place while
    // installed. The destructor body runs before members are destroyed, so the pointer is cleared
    // while options_ still exists.
    StoredLiveOptions options_;
};

}  // namespace

// The default stands in only for an item without a value of its own. A stored 0 is returned as it
// is, while "List", known only as the parent of "List:Child", gives the default 5.
TEST(Pattern, GetItemGivesTheDefaultForMissingItemsAndLists) {
    Pattern p;
    EXPECT_EQ(p.GetItem("Offset", Variant::I2(5)).i2(), 5);
    EXPECT_TRUE(p.GetItem("Offset").isNull());
    p.item("Offset", Variant::R4(0));
    EXPECT_EQ(p.GetItem("Offset", Variant::I2(5)).r4(), 0.0f);
    p.item("List:Child", Variant::R4(1));
    EXPECT_EQ(p.GetItem("List", Variant::I2(5)).i2(), 5);
    p.item("Text", Variant::Str(BStr("")));
    EXPECT_EQ(p.GetItem("Text", Variant::I2(5)).bstr().str(), "");
}

TEST(Pattern, MissingItemsReadAsTheirDefaults) {
    Pattern p;
    EXPECT_EQ(p.StartAngle(), 0.0f);
    EXPECT_EQ(p.EndAngle(), 0.0f);
    // -1 is one of the two values the d-spacings take as "no wavelength"; the other is 0.
    EXPECT_EQ(p.Wavelength(), -1.0f);
    EXPECT_EQ(p.density(), 0.0f);
    EXPECT_EQ(p.abscoeff(), 0.0f);
    EXPECT_EQ(p.fileName(), "");
    EXPECT_EQ(p.ChemicalName(), "(Unknown)");
    EXPECT_TRUE(p.profile().isNull());
    EXPECT_TRUE(p.ProcessedProfile().isNull());
    EXPECT_TRUE(p.peaks().isNull());
    EXPECT_EQ(p.GetIndItem("CIF Items", 1), "");
}

TEST(Pattern, SinglePropertiesAreStoredAsFloatItems) {
    struct Property {
        const char* item;
        void (Pattern::*set)(float);
        float (Pattern::*get)() const;
    };
    // Setter and getter share one name, so the types of the struct's two pointer fields choose the
    // overload.
    const Property properties[] = {
        {"Start Angle", &Pattern::StartAngle, &Pattern::StartAngle},
        {"End Angle", &Pattern::EndAngle, &Pattern::EndAngle},
        {"Density", &Pattern::density, &Pattern::density},
        {"Z", &Pattern::z, &Pattern::z},
        {"cell_a", &Pattern::cell_a, &Pattern::cell_a},
        {"cell_b", &Pattern::cell_b, &Pattern::cell_b},
        {"cell_c", &Pattern::cell_c, &Pattern::cell_c},
        {"cell_alpha", &Pattern::cell_alpha, &Pattern::cell_alpha},
        {"cell_beta", &Pattern::cell_beta, &Pattern::cell_beta},
        {"cell_gamma", &Pattern::cell_gamma, &Pattern::cell_gamma},
        {"abscoeff", &Pattern::abscoeff, &Pattern::abscoeff},
    };
    Pattern p;
    for (const Property& property : properties) {
        SCOPED_TRACE(property.item);
        (p.*property.set)(5.5f);
        EXPECT_EQ((p.*property.get)(), 5.5f);
        Variant stored = p.item(property.item);
        ASSERT_EQ(stored.vt(), VT_R4);
        EXPECT_EQ(stored.r4(), 5.5f);
    }
    // Values stored by readers in other kinds read as numbers too.
    p.item("Wavelength", Variant::R8(1.5406));
    EXPECT_EQ(p.Wavelength(), 1.5406f);
    // The blanks around the number do not stop the conversion.
    p.item("Density", Variant::Str(BStr(" 2.65 ")));
    EXPECT_EQ(p.density(), 2.65f);
}

// Text has to be a number as a whole: the leading 12 of "12abc" is not taken. End_d lets the
// conversion error of the end angle through to its caller.
TEST(Pattern, ValuesThatAreNotNumbersFailTheTypedReads) {
    Pattern p;
    p.item("Start Angle", Variant::Str(BStr("12abc")));
    EXPECT_THROW(p.StartAngle(), ConversionError);
    float values[] = {1, 2};
    p.item("End Angle", Variant::Array(SafeArray::FromValues(VT_R4, values, 2)));
    EXPECT_THROW(p.EndAngle(), ConversionError);
    EXPECT_THROW(p.End_d(), ConversionError);
    p.item("End Angle", Variant::R4(40));
    EXPECT_FLOAT_EQ(p.End_d(), 2.252148f);  // nothing was changed by the failures
}

TEST(Pattern, ChemicalNameFallsBackToTheFileReadersName) {
    Pattern p;
    p.item("Text Information:Name", Variant::Str(BStr("Quartz")));
    EXPECT_EQ(p.ChemicalName(), "Quartz");
    p.ChemicalName("Silicon dioxide");
    EXPECT_EQ(p.ChemicalName(), "Silicon dioxide");
    EXPECT_EQ(p.item("Chemical Name").vt(), VT_BSTR);
    p.fileName("a/b.raw");
    EXPECT_EQ(p.fileName(), "a/b.raw");
    EXPECT_EQ(p.item("Text Information:File Name").bstr().str(), "a/b.raw");
}

// A d-spacing is wavelength / (2 sin(angle / 2)). An end angle of 40 gives 1.54056 / (2 sin 20°) =
// 1.54056 / 0.68404, about 2.25215; at 180 degrees the sine is 1 and half the wavelength is left.
TEST(Pattern, DSpacingsOfTheRange) {
    Pattern p;
    p.item("Wavelength", Variant::R4(1.54056f));
    // Neither angle: 2 and 180 degrees.
    EXPECT_FLOAT_EQ(p.Start_d(), 44.13603f);
    EXPECT_FLOAT_EQ(p.End_d(), 0.77028f);
    p.StartAngle(20);
    p.EndAngle(40);
    EXPECT_FLOAT_EQ(p.Start_d(), 4.435866f);
    EXPECT_FLOAT_EQ(p.End_d(), 2.252148f);
    // After a conversion the raw range counts.
    p.item("EndAngle_raw", Variant::R4(40));
    // Read as an angle, 2.25 would give a d-spacing of about 39.2. The unchanged result shows that
    // EndAngle_raw takes precedence.
    p.EndAngle(2.25f);
    EXPECT_FLOAT_EQ(p.End_d(), 2.252148f);
}

TEST(Pattern, DSpacingsTakeTheOptionsWavelengthWhenThePatternHasNone) {
    Pattern p;
    p.EndAngle(40);
    const float expected = static_cast<float>(1.54056 / (2 * std::sin(20 * 3.141592654 / 180)));
    EXPECT_FLOAT_EQ(p.End_d(), expected);  // the default text "1.54056"
    // The same pattern has just given the result for the default text, so the option is looked up
    // at each call and not kept in the pattern.
    WavelengthOption option("1.5406");
    const float other = static_cast<float>(1.5406 / (2 * std::sin(20 * 3.141592654 / 180)));
    for (float stored : {0.0f, -1.0f}) {
        p.item("Wavelength", Variant::R4(stored));
        EXPECT_FLOAT_EQ(p.End_d(), other);
    }
    p.RemoveItem("Wavelength");
    EXPECT_FLOAT_EQ(p.End_d(), other);
}

TEST(Pattern, DSpacingsFailOnABadOptionOrAZeroAngle) {
    Pattern p;
    p.EndAngle(40);
    {
        // With no wavelength in the pattern the option text is needed, so its failure shows. The
        // block removes the option again before the angle is tested.
        WavelengthOption option("abc");
        EXPECT_THROW(p.End_d(), ConversionError);
    }
    p.item("Wavelength", Variant::R4(1.54f));
    // A stored 0 is not a missing angle, so the 2-degree default does not step in. The sine is
    // then 0, and the call throws instead of returning infinity.
    p.StartAngle(0);
    EXPECT_THROW(p.Start_d(), ConversionError);
}

TEST(Pattern, ItemsAndState) {
    Pattern p;
    ASSERT_NE(p.mHandle(), 0);
    EXPECT_TRUE(p.Dirty());
    p.SetClean();
    EXPECT_FALSE(p.Dirty());
    float values[] = {3, 2, 1};
    p.profile(Variant::Array(SafeArray::FromValues(VT_R4, values, 3, 0)));
    EXPECT_TRUE(p.Dirty());
    EXPECT_TRUE(p.exists("Profile"));
    Variant back = p.profile();
    ASSERT_TRUE(back.isArray());
    // Profiles come back counted from 1, so index 3 is the last of the three values.
    EXPECT_EQ(back.array()->lowerBound(), 1);
    EXPECT_EQ(back.array()->at<float>(3), 1.0f);
    // Storing Null has the same effect on exists() as removing the item.
    p.item("Profile", Variant::Null());
    EXPECT_FALSE(p.exists("Profile"));
    p.peaks(Variant::I4(1));
    p.RemoveItem("Peaks");
    EXPECT_FALSE(p.exists("Peaks"));
    p.item("CIF Items:_cell_length_a", Variant::Str(BStr("4.9")));
    p.item("CIF Items:_cell_length_b", Variant::Str(BStr("4.9")));
    // Children are counted from 0 here: index 1 is the second one stored.
    EXPECT_EQ(p.GetIndItem("CIF Items", 1), "_cell_length_b");
    p.Clear();
    EXPECT_FALSE(p.exists("CIF Items"));
}

TEST(Pattern, CopyAndPatternFiles) {
    Pattern a, b;
    a.StartAngle(5);
    a.ChemicalName("x");
    b.item("Other", Variant::I2(1));
    // Copy replaces the whole contents and does not merge, so b loses "Other".
    ASSERT_TRUE(b.Copy(a));
    EXPECT_EQ(b.StartAngle(), 5.0f);
    EXPECT_FALSE(b.exists("Other"));

    std::string t = (fs::temp_directory_path() / "trov_pobj_XXXXXX").string();
    // mkdtemp overwrites the X characters in place, which is why t is a non-const string.
    const fs::path dir = ::mkdtemp(t.data());
    const std::string file = (dir / "p.pat").string();
    ASSERT_EQ(a.SaveToPATFile(file), 0);
    Pattern c;
    ASSERT_EQ(Pattern_LoadPAT(c.mHandle(), file.c_str()), 0);
    EXPECT_EQ(c.ChemicalName(), "x");
    // Saving does not create a missing folder; it answers with a nonzero code.
    EXPECT_NE(a.SaveToPATFile((dir / "missing/p.pat").string()), 0);

    // Text files with and without the x values.
    a.EndAngle(6);
    float values[] = {10, 20};
    a.profile(Variant::Array(SafeArray::FromValues(VT_R4, values, 2)));
    const std::string withX = (dir / "x.txt").string(), without = (dir / "y.txt").string();
    ASSERT_EQ(a.SaveToTXTFile(withX, true), 0);
    ASSERT_EQ(a.SaveToTXTFile(without, false), 0);
    auto firstLine = [](const std::string& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    // The first point lies at the start angle, so its x value is 5.00. Apart from that column the
    // two lines agree.
    EXPECT_EQ(firstLine(withX), "5.00 " + firstLine(without));
    fs::remove_all(dir);
}
