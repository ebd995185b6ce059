/*
 * Tests the item tree and the record built on it directly, without handles or Variants. Most cases
 * build a tree with a find-or-insert helper, then check child order, path handling or values
 * derived from several items. New children go to the head of their List, and the order checks for
 * replacement and copying rest on that. The record tests add profile arrays and angle items, from
 * which point density and the profile view are worked out, and end with the dirty flag.
 */
#include "pattern/pattern_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trov::pattern;

namespace {

std::vector<std::string> ChildNames(const PatternItem& list) {
    std::vector<std::string> names;
    for (const auto& c : list.Children()) names.push_back(c->Name());
    return names;
}

// Reuses an item already at the path, which keeps its place among its siblings, and otherwise
// inserts a new one at the head. The tree owns the item, so the returned pointer must not outlive
// it.
PatternItem* SetFloat(ItemTree& tree, const std::string& path, float v) {
    PatternItem* item = tree.FindItem(path);
    if (!item) item = tree.InsertItem(std::make_unique<PatternItem>(path), path);
    item->SetFloat(v);
    return item;
}

}  // namespace

TEST(PatternItem, InsertingASameNamedChildReplacesItAtTheHead) {
    PatternRecord r;
    SetFloat(r, "Peaks", 1);
    SetFloat(r, "Start Angle", 2);
    auto peaks = std::make_unique<PatternItem>("Peaks");
    peaks->SetLong(7);
    // Before this call the order is Start Angle, Peaks. The new Peaks goes to the head and the old
    // one disappears, so the name still occurs once.
    r.AddItem(std::move(peaks));
    EXPECT_EQ(ChildNames(r.Root()), (std::vector<std::string>{"Peaks", "Start Angle"}));
    EXPECT_EQ(r.FindItem("Peaks")->LongValue(), 7);
}

TEST(PatternItem, PathsCreateListsOnTheWay) {
    PatternRecord r;
    SetFloat(r, "A:B:C", 3);
    ASSERT_NE(r.FindItem("A"), nullptr);
    EXPECT_TRUE(r.FindItem("A")->IsList());
    EXPECT_TRUE(r.FindItem("A:B")->IsList());
    EXPECT_EQ(r.FindItem("A:B:C")->FloatValue(), 3);
    EXPECT_EQ(r.FindItem("A:B:C")->Name(), "C");

    // A scalar on the way becomes a List and loses its value.
    PatternRecord s;
    SetFloat(s, "A", 1);
    SetFloat(s, "A:B", 2);
    EXPECT_TRUE(s.FindItem("A")->IsList());
    EXPECT_EQ(s.FindItem("A:B")->FloatValue(), 2);
}

TEST(PatternItem, PathComponentsAreCutAt63Characters) {
    PatternRecord r;
    std::string longName(70, 'x');
    SetFloat(r, longName + ":second", 1);
    const PatternItem* item = r.FindItem(std::string(63, 'x'));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsList());  // the rest of the path was ignored
    // Lookup cuts a component at 63 characters just as insertion does, so the 70-character name
    // still finds the item.
    EXPECT_EQ(r.FindItem(longName), item);

    SetFloat(r, "A", 4);
    EXPECT_EQ(r.FindItem("A:"), r.FindItem("A"));
    EXPECT_EQ(r.FindItem(""), &r.Root());
    // The empty path gives the root itself, whereas a name is looked up among its children, so the
    // root can't be reached by name.
    EXPECT_EQ(r.FindItem("Root"), nullptr);
}

TEST(PatternItem, CopiesReverseTheOrderOfChildren) {
    PatternRecord r;
    SetFloat(r, "L:a", 1);
    SetFloat(r, "L:b", 2);
    SetFloat(r, "L:c", 3);
    // Walking c, b, a and putting each at the head of the new List yields a, b, c. Code that
    // depends on child order must allow for this flip on every copy.
    EXPECT_EQ(ChildNames(*r.FindItem("L")), (std::vector<std::string>{"c", "b", "a"}));
    PatternRecord copy;
    ASSERT_TRUE(copy.CopyFrom(r));
    EXPECT_EQ(ChildNames(*copy.FindItem("L")), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(copy.FindItem("L:b")->FloatValue(), 2);
    // Parent links must point into the copy, not back into the source tree.
    EXPECT_EQ(copy.FindItem("L:b")->Parent(), copy.FindItem("L"));
}

TEST(PatternItem, NumericValueByType) {
    PatternItem item;
    struct Case {
        const char* text;
        double value;
    } texts[] = {{"12abc", 12}, {"abc", 0}, {"1.5,2.5", 1.5}, {"  -4", -4}};
    for (const Case& c : texts) {
        item.SetString(c.text);
        EXPECT_DOUBLE_EQ(item.NumericValue(), c.value) << c.text;
    }
    item.SetByte(9);
    // A Byte does not count as numeric here, so the stored 9 gives 0.
    EXPECT_EQ(item.NumericValue(), 0);
    item.SetShort(-3);
    EXPECT_EQ(item.NumericValue(), -3);
    item.SetDouble(2.25);
    EXPECT_EQ(item.NumericValue(), 2.25);
}

TEST(PatternRecord, PointsPerDegreeUsesTheRawProfile) {
    PatternRecord r;
    std::vector<float> profile(1001, 1.0f);
    r.InsertItem(std::make_unique<PatternItem>(), "Profile")->SetFloatArray(profile.data(), 1001);
    std::vector<float> processed(10, 1.0f);
    r.InsertItem(std::make_unique<PatternItem>(), "Processed Profile")->SetFloatArray(processed.data(), 10);
    SetFloat(r, "Start Angle", 5);
    SetFloat(r, "End Angle", 45);
    // 1001 points span 1000 steps over 45 - 5 = 40 degrees, giving 25. The 10 processed points
    // would give 9 / 40 instead.
    EXPECT_FLOAT_EQ(r.PointsPerDegree(), 25.0f);
    SetFloat(r, "End Angle", 5);
    // Equal start and end angles leave no range to divide by, and the result is 0.
    EXPECT_EQ(r.PointsPerDegree(), 0.0f);

    std::int32_t n = 0;
    EXPECT_NE(r.ProcessedProfile(n, true), nullptr);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(r.VcdProfile(n, false), nullptr);
    // The count was 10 from the earlier call, so this shows that a failed lookup resets it.
    EXPECT_EQ(n, 0);
    EXPECT_NE(r.VcdProfile(n, true), nullptr);
    // With the flag set, the missing profile is replaced by the raw one of 1001 points, not by the
    // processed one of 10.
    EXPECT_EQ(n, 1001);
    EXPECT_EQ(r.Peaks(n), nullptr);
}

TEST(PatternRecord, ProfileViewGivesTheRangeInTenThousandths) {
    PatternRecord r;
    std::vector<float> profile = {1, 2, 3, 4, 5};
    r.InsertItem(std::make_unique<PatternItem>(), "Profile")->SetFloatArray(profile.data(), 5);
    SetFloat(r, "Start Angle", 5);
    SetFloat(r, "End Angle", 6);
    ProfileView view;
    ASSERT_TRUE(r.GetProfileView(view, true));
    EXPECT_EQ(view.count, 5);
    EXPECT_EQ(view.firstX, 50000);
    EXPECT_EQ(view.lastX, 60000);
    // Five points have four gaps: (60000 - 50000) / 4 = 2500. Intensity counts from 1, so 5 is the
    // last point.
    EXPECT_EQ(view.step, 2500);
    EXPECT_EQ(view.Intensity(1), 1);
    EXPECT_EQ(view.Intensity(5), 5);
    PatternRecord empty;
    EXPECT_FALSE(empty.GetProfileView(view, false));
}

TEST(PatternRecord, DirtyTracking) {
    PatternRecord r;
    EXPECT_TRUE(r.IsDirty());
    r.SetClean();
    EXPECT_FALSE(r.IsDirty());
    // The false argument makes the item non-persistent, so neither adding it nor setting its value
    // marks the record dirty.
    r.AddItem(std::make_unique<PatternItem>("Background Profile", false))->SetFloat(1);
    EXPECT_FALSE(r.IsDirty());
    SetFloat(r, "Start Angle", 1);
    EXPECT_TRUE(r.IsDirty());
    // Clears the mark left by setting Start Angle, so that the last check sees the effect of
    // Detach alone.
    r.SetClean();
    r.FindItem("Start Angle")->Detach();
    EXPECT_TRUE(r.IsDirty());  // removing a persistent child marks its List
}
