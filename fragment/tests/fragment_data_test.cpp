// The shared fragment data: renaming of duplicate reference codes, coincident atoms, release.

#include <gtest/gtest.h>

#include "fragment/fragment_data.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

// Exercises the shared hit data on values held in memory: numbering repeated reference codes,
// detecting coincident atoms, and allocating and releasing the tables. SUFFIX_REFCODE edits
// REFCODE in place, with NFRAG set to match its length, and ignores trailing blanks when
// comparing, so "ABCDEF  " becomes the third ABCDEF. Codes that occur once keep their name.
TEST(SuffixRefcode, DuplicatesAreNumberedInFileOrder) {
    MSYMMAP m;
    m.NFRAG = 7;
    m.REFCODE = {"ABCDEF", "XYZ", "ABCDEF", "ONCE", "ABCDEF  ", "XYZ", "LONGCODE"};
    SUFFIX_REFCODE(m);
    const std::vector<std::string> want = {"ABCDEF_01", "XYZ_01", "ABCDEF_02", "ONCE", "ABCDEF_03", "XYZ_02", "LONGCODE"};
    EXPECT_EQ(m.REFCODE, want);

    m.NFRAG = 2;
    m.REFCODE = {"LONGCODE", "LONGCODE"};
    SUFFIX_REFCODE(m);
    EXPECT_EQ(m.REFCODE, (std::vector<std::string>{"LONGCODE_01", "LONGCODE_02"})) << "eight characters and a suffix fit";
    m.REFCODE = {"TENLETTERS", "TENLETTERS"};
    SUFFIX_REFCODE(m);
    EXPECT_EQ(m.REFCODE, (std::vector<std::string>{"TENLETTERS_", "TENLETTERS_"})) << "cut to 11 characters";
}

TEST(FragAtomCollide, AtomsAtOnePlaceCollide) {
    // The two atoms agree in x and y and differ by about 0.00001 in z, so one differing coordinate
    // is enough to keep them apart.
    const float apart[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.30001f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(FRAG_ATOM_COLLIDE(apart, 3), 0);
    // Atoms 1 and 3 coincide with another atom between them, so comparing neighbours alone would
    // miss the pair.
    const float same[] = {0.1f, 0.2f, 0.3f, 0.7f, 0.7f, 0.7f, 0.1f, 0.2f, 0.3f};
    EXPECT_EQ(FRAG_ATOM_COLLIDE(same, 3), -1);
    EXPECT_EQ(FRAG_ATOM_COLLIDE(same, 1), 0);
    EXPECT_EQ(FRAG_ATOM_COLLIDE(same, 0), 0);
    // The small offsets are taken from zero because a float near 0.3 can't represent a step of
    // 1e-11 or 1e-9.
    const float tiny[] = {0.0f, 0.0f, 0.0f, 1e-11f, 0.0f, 0.0f};
    EXPECT_EQ(FRAG_ATOM_COLLIDE(tiny, 2), -1) << "within 1e-10";
    const float near[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1e-9f};
    EXPECT_EQ(FRAG_ATOM_COLLIDE(near, 2), 0);
}

TEST(FreeAll, ReleasesEveryTableAndKeepsTheCounts) {
    TempDir dir;
    ScriptedBoxes boxes;
    MSYMMAP m;
    m.FREE_ALL();  // nothing held: harmless
    EXPECT_TRUE(boxes->asked().empty());

    // Three hits of four atoms need 12 labels and 3 x 4 x 3 = 36 coordinates. The accessors count
    // from 1, so Label(3, 4) and Xyz(3, 4, 3) reach the last elements.
    m.AllocateHits(3, 4);
    EXPECT_EQ(m.NFRAG, 3);
    EXPECT_EQ(m.LABEL.size(), 12u);
    EXPECT_EQ(m.XYZ.size(), 36u);
    m.Label(3, 4) = "O1";
    m.Xyz(3, 4, 3) = 0.5f;
    EXPECT_EQ(m.LABEL.back(), "O1");
    EXPECT_EQ(m.XYZ.back(), 0.5f);
    m.EXCLUDED = {0, -1, 0};
    m.NPARAM = 6;
    m.NSYMPOSS = 2;
    ASSERT_GE(OPEN_LOG(m.runLog, (dir.path() / "run.txt").string()), 0);
    ASSERT_GE(OPEN_LOG(m.preprocessingLog, (dir.path() / "pre.txt").string(), kPreprocessingLogUnit), 0);
    // Releasing also closes both logs, leaving their units at -1, and sets NFRAG to 0, while
    // NPARAM and NSYMPOSS survive.
    m.FREE_ALL();
    EXPECT_EQ(m.NFRAG, 0);
    EXPECT_TRUE(m.LABEL.empty());
    EXPECT_TRUE(m.EXCLUDED.empty());
    EXPECT_EQ(m.runLog.unit(), -1);
    EXPECT_EQ(m.preprocessingLog.unit(), -1);
    EXPECT_EQ(m.NPARAM, 6);
    EXPECT_EQ(m.NSYMPOSS, 2);

    m.AllocateHits(0, 0);
    EXPECT_EQ(m.LABEL.size(), 1u) << "every dimension at least 1";
}
