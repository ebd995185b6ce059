/*
 * Exercises the exported pattern functions through a handle, setting Variants by colon-separated
 * path and reading them back to see which kind and value return. Each test works on local fixtures
 * that create a handle on construction and destroy it at scope exit, so tests share no state.
 * Stored forms that are built without the setter come from a helper at the end, which reaches the
 * record behind the handle. The remaining tests cover removal, the root path, child order and
 * names, zero handles, copying and the dirty flag.
 */
#include "pattern/talvex.h"

#include <gtest/gtest.h>

using namespace trov;

namespace {

// Owns one handle for its whole scope. Keep it a local and pass it by reference: a copy would
// share h, and both destructors would then pass the same handle on.
class Record {
public:
    Record() : h(Pattern_New()) {}
    ~Record() { Pattern_Destroy(&h); }
    void Set(const char* path, const Variant& v) { Pattern_SetItem(h, path, &v); }
    Variant Get(const char* path) {
        // The result starts as a non-null I4, so a later isNull() check proves that the call
        // overwrote it, even for a missing item.
        Variant v = Variant::I4(12345);
        EXPECT_EQ(Pattern_GetItem(&v, h, path), &v);
        return v;
    }
    bool Exists(const char* path) { return Pattern_ItemExists(h, path) == VARIANT_TRUE; }
    std::string Name(const char* path, int index) { return Pattern_GetIndItemName(h, path, index).str(); }
    PatternHandle h;
};

}  // namespace

TEST(PatternExports, ScalarsComeBackAsTheirVariantKind) {
    Record r;
    r.Set("Start Angle", Variant::R4(5.5f));
    EXPECT_EQ(r.Get("Start Angle").vt(), VT_R4);
    EXPECT_EQ(r.Get("Start Angle").r4(), 5.5f);
    r.Set("Flag", Variant::Bool(true));
    // A Bool is not read back as VT_BOOL: true returns as an I2 holding 1, not -1.
    EXPECT_EQ(r.Get("Flag").vt(), VT_I2);
    EXPECT_EQ(r.Get("Flag").i2(), 1);
    r.Set("N", Variant::I4(-7));
    EXPECT_EQ(r.Get("N").i4(), -7);
    r.Set("D", Variant::R8(0.1));
    EXPECT_EQ(r.Get("D").r8(), 0.1);
    r.Set("U", Variant::UI1(250));
    EXPECT_EQ(r.Get("U").ui1(), 250);
    r.Set("Chemical Name", Variant::Str("quartz \xE9"));
    EXPECT_EQ(r.Get("Chemical Name").bstr().str(), "quartz \xE9");
    r.Set("Empty", Variant::Str(BStr()));
    EXPECT_EQ(r.Get("Empty").bstr().str(), "");
    Variant target = Variant::I2(3);
    r.Set("Ref", Variant::ByRef(target));
    EXPECT_EQ(r.Get("Ref").i2(), 3);
}

TEST(PatternExports, ArraysComeBackWithLowerBoundOne) {
    Record r;
    float values[] = {1, 2, 3, 4, 5};
    // Goes in with lower bound 0 and comes back with 1, so the fifth value sits at index 5. The
    // bound of 7 used below is dropped in the same way.
    r.Set("Profile", Variant::Array(SafeArray::FromValues(VT_R4, values, 5, 0)));
    Variant got = r.Get("Profile");
    ASSERT_EQ(got.vt(), VT_ARRAY | VT_R4);
    EXPECT_EQ(got.array()->lowerBound(), 1);
    EXPECT_EQ(got.array()->count(), 5);
    EXPECT_EQ(got.array()->at<float>(5), 5);

    std::int32_t longs[] = {10, 20};
    r.Set("Peaks", Variant::Array(SafeArray::FromValues(VT_I4, longs, 2, 7)));
    EXPECT_EQ(r.Get("Peaks").array()->at<std::int32_t>(2), 20);
}

TEST(PatternExports, StoredBoolArraysAndCharsReadBackAsTheyWere) {
    // Such items arise only in stored records; build one through a pattern file.
    Record r;
    r.Set("x", Variant::I2(0));
    // Bool array and Char scalar are set directly on the record behind the handle.
    extern void SetStoredOnlyItems(PatternHandle);
    // The block-scope declaration names a function of the global namespace, so the definition must
    // stay there with this signature or the link fails.
    SetStoredOnlyItems(r.h);
    Variant flags = r.Get("Flags");
    ASSERT_EQ(flags.vt(), VT_ARRAY | VT_BOOL);
    // The stored bytes 0, 1, 2 read back as 0, -1, -1: nonzero bytes become VARIANT_TRUE.
    EXPECT_EQ(flags.array()->at<std::int16_t>(1), 0);
    EXPECT_EQ(flags.array()->at<std::int16_t>(2), -1);
    EXPECT_EQ(flags.array()->at<std::int16_t>(3), -1);
    EXPECT_EQ(r.Get("C").vt(), VT_I2);
    // The char is sign-extended: 0xE9 is 233, and 233 - 256 = -23.
    EXPECT_EQ(r.Get("C").i2(), -23);
}

TEST(PatternExports, EmptyValuesRemoveAndUnsupportedArraysLeaveNoValue) {
    Record r;
    r.Set("A", Variant::R4(1));
    r.Set("A", Variant());
    EXPECT_FALSE(r.Exists("A"));
    r.Set("B", Variant::R4(1));
    r.Set("B", Variant::Null());
    EXPECT_FALSE(r.Exists("B"));

    SafeArray names(VT_BSTR, 1, 1);
    r.Set("C", Variant::R4(1));
    // A BSTR array replaces the old value with nothing, yet the item itself stays, unlike with an
    // empty or Null Variant.
    r.Set("C", Variant::Array(names));
    EXPECT_TRUE(r.Exists("C"));
    EXPECT_TRUE(r.Get("C").isNull());

    // A missing item set to empty leaves the Lists of its path behind.
    r.Set("L:M", Variant());
    EXPECT_TRUE(r.Exists("L"));
    EXPECT_FALSE(r.Exists("L:M"));

    r.Set("Text Information:File Name", Variant::Str("a"));
    // A List reads as null just as a missing item does, so Exists is what tells the two apart.
    EXPECT_TRUE(r.Get("Text Information").isNull());
    EXPECT_TRUE(r.Exists("Text Information"));
    EXPECT_TRUE(r.Get("nothing").isNull());
}

TEST(PatternExports, TheRootCannotBeSetOrRemoved) {
    Record r;
    r.Set("A", Variant::R4(1));
    // The empty path addresses the root. Neither an empty value, a scalar nor a removal changes
    // it, and child A survives all three.
    r.Set("", Variant());
    r.Set("", Variant::R4(2));
    Pattern_RemoveItem(r.h, "");
    EXPECT_TRUE(r.Exists(""));
    EXPECT_TRUE(r.Exists("A"));
    Pattern_RemoveItem(r.h, "A");
    EXPECT_FALSE(r.Exists("A"));
}

TEST(PatternExports, IndexedChildNames) {
    Record r;
    r.Set("CIF Items:_a", Variant::Str("1"));
    r.Set("CIF Items:_b", Variant::Str("2"));
    r.Set("CIF Items:Sub:x", Variant::I2(1));
    r.Set("CIF Items:Empty:y", Variant());  // Empty stays as a List without children
    // New children go to the head, so the order is the reverse of insertion: Empty, Sub, _b, _a.
    // Indexes count from 1, 0 gives the first child too, and 5 is past the end and gives an empty
    // string.
    EXPECT_EQ(r.Name("CIF Items", 1), "Empty");
    EXPECT_EQ(r.Name("CIF Items", 0), "Empty");
    // The trailing colon marks a List that has children; the childless List above is returned
    // without it.
    EXPECT_EQ(r.Name("CIF Items", 2), "Sub:");
    EXPECT_EQ(r.Name("CIF Items", 3), "_b");
    EXPECT_EQ(r.Name("CIF Items", 4), "_a");
    EXPECT_EQ(r.Name("CIF Items", 5), "");
    EXPECT_EQ(r.Name("CIF Items:_a", 1), "");
    EXPECT_EQ(r.Name("missing", 1), "");
}

TEST(PatternExports, NullHandlesDoNothing) {
    Variant v;
    Pattern_GetItem(&v, 0, "x");
    EXPECT_TRUE(v.isNull());
    Pattern_SetItem(0, "x", &v);
    Pattern_RemoveItem(0, "x");
    Pattern_Clear(0);
    Pattern_SetClean(0);
    EXPECT_EQ(Pattern_IsDirty(0), 0);
    EXPECT_EQ(Pattern_ItemExists(0, ""), 0);
    EXPECT_EQ(Pattern_GetIndItemName(0, "", 1).str(), "");
    PatternHandle zero = 0;
    // Destroy takes the handle's address, so a zero handle and a null address are separate cases.
    Pattern_Destroy(&zero);
    Pattern_Destroy(nullptr);
    Record r;
    r.Set("A", Variant::R4(1));
    EXPECT_EQ(Pattern_Copy(r.h, 0), 0);
    // The source comes first. A copy from a zero handle must fail before it touches the
    // destination, so A is still there.
    EXPECT_EQ(Pattern_Copy(0, r.h), 0);
    EXPECT_TRUE(r.Exists("A"));
    PatternMatchLoad();
    SetGraphCallBack(nullptr);
}

TEST(PatternExports, CopyClearAndDirty) {
    Record a, b;
    a.Set("A", Variant::R4(1));
    a.Set("B", Variant::R4(2));
    Pattern_SetClean(a.h);
    EXPECT_EQ(Pattern_IsDirty(a.h), 0);
    EXPECT_EQ(Pattern_Copy(a.h, b.h), VARIANT_TRUE);
    EXPECT_EQ(b.Get("B").r4(), 2);
    EXPECT_EQ(Pattern_IsDirty(b.h), 0);  // modified flags are copied too
    // The source holds B, A because the later item is at the head; copying reverses that, so A is
    // first.
    EXPECT_EQ(Pattern_GetIndItemName(b.h, "", 1).str(), "A");
    Pattern_Clear(b.h);
    EXPECT_FALSE(b.Exists("A"));
    EXPECT_EQ(Pattern_IsDirty(b.h), VARIANT_TRUE);
}

#include "pattern/pattern_handles.h"

void SetStoredOnlyItems(PatternHandle h) {
    auto* r = trov::pattern::RecordOf(h);
    std::uint8_t bools[] = {0, 1, 2};
    // The tree takes ownership of the unnamed item and files it under the path; the value is then
    // written through the returned pointer.
    r->InsertItem(std::make_unique<trov::pattern::PatternItem>(), "Flags")->SetBoolArray(bools, 3);
    r->InsertItem(std::make_unique<trov::pattern::PatternItem>(), "C")->SetChar('\xE9');
}
