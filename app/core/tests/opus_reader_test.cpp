/*
 * Tests the OPUS reader at two levels. Pattern_LoadOPUS is checked for its return code and for the
 * items it leaves on a Pattern, while OpusFileHandler::populate is checked through the
 * OpusSpectrum it returns. The input files are composed in memory by the builder helpers, written
 * into the test's TempDir and read back by path. The cases fix which blocks are picked, how the
 * status block governs the data, and that broken sizes make a read fail.
 */
#include <gtest/gtest.h>

#include "app/core/opus_reader.h"
#include "app/core/pattern.h"
#include "app/core/tests/opus_builder.h"

using namespace trov;
using namespace trov::app;
using namespace trov::opustest;
using readertest::Floats;
using readertest::TempDir;

namespace {

std::vector<float> Constant(std::size_t n, float value) { return std::vector<float>(n, value); }

// The file name is fixed, so two files that must exist together need different directories.
OpusFileHandler::OpusSpectrum Populate(const TempDir& dir, const std::string& bytes) {
    return OpusFileHandler::populate(dir.Write("s.0", bytes));
}

}  // namespace

TEST(OpusReader, DescendingWavenumbersAreReversedAndDividedBy100) {
    TempDir dir;
    Pattern p;
    // The 3601 values 0 to 3600 run from 4000 down to 400. Reversal puts 3600, the value at 400,
    // first, and the division by 100 turns the ends into 4 and 40.
    const std::string file = dir.Write("a.0", SimpleSpectrum(3601, 4000, 400));
    ASSERT_EQ(p.Pattern_LoadOPUS(0, file), 0);
    EXPECT_FLOAT_EQ(p.StartAngle(), 4);
    EXPECT_FLOAT_EQ(p.EndAngle(), 40);
    EXPECT_EQ(p.item("Scale Factor").vt(), VT_R8);
    EXPECT_EQ(p.item("Scale Factor").r8(), 0.01);
    const std::vector<float> y = Floats(p.profile());
    ASSERT_EQ(y.size(), 3601u);
    EXPECT_EQ(y.front(), 3600);
    EXPECT_EQ(y.back(), 0);
    EXPECT_EQ(p.item("maxIntensity").r4(), 3600);
    EXPECT_EQ(p.item("minIntensity").r4(), 0);
    EXPECT_EQ(p.item("avgIntensity").r4(), 1800);
    // The comment item keeps the ends as the file states them, neither swapped nor divided.
    EXPECT_EQ(p.item("CIF Items:Comment").bstr().str(), "NPT - 3601\r\nFXV - 4000\r\nLXV - 400\r\n");
    EXPECT_FALSE(p.exists("Wavelength"));
    // The file it read, as every reader records it.
    EXPECT_EQ(p.fileName(), file);

    // Equal ends keep the file's order.
    Pattern q;
    ASSERT_EQ(q.Pattern_LoadOPUS(0, dir.Write("b.0", SimpleSpectrum(5, 1000, 1000))), 0);
    EXPECT_EQ(Floats(q.profile()), (std::vector<float>{0, 1, 2, 3, 4}));
}

TEST(OpusReader, MissingMagicOrBlocksFail) {
    TempDir dir;
    // Four points match the four floats of the data block, so a case fails for the one thing named
    // in its label and not for a mismatch between the blocks.
    const std::string status = StatusBlock(4, 1, 2);
    const std::string data = DataBlock({1, 2, 3, 4});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"other magic", MakeOpus({{Type(kAbsorbance, 1), status}, {Type(kAbsorbance), data}}, 0x0A0AFEFE)},
        {"no status block", MakeOpus({{Type(kAbsorbance), data}})},
        {"no data block", MakeOpus({{Type(kAbsorbance, 1), status}})},
        {"data of an unused kind", MakeOpus({{Type(kAbsorbance, 1), status}, {Type(12), data}})},
        {"status of an unused kind", MakeOpus({{Type(2, 1), status}, {Type(kAbsorbance), data}})},
        {"empty data block", MakeOpus({{Type(kAbsorbance, 1), status}, {Type(kAbsorbance), ""}})},
        {"no points", MakeOpus({{Type(kAbsorbance, 1), StatusBlock(0, 1, 2)}, {Type(kAbsorbance), data}})},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // A new pattern for each case: items left by an earlier load would hide whether a failed
        // one wrote something.
        Pattern p;
        EXPECT_EQ(p.Pattern_LoadOPUS(0, dir.Write("f.0", c.bytes)), -1) << c.what;
        EXPECT_TRUE(p.item("Profile").isNull()) << c.what << ": the pattern is left as it was";
        EXPECT_FALSE(p.exists("Start Angle")) << c.what;
    }
    Pattern p;
    EXPECT_EQ(p.Pattern_LoadOPUS(0, (dir.path() / "missing.0").string()), -1);
}

// What a second data block does to the first. Transmittance replaces absorbance but not Raman;
// absorbance and Raman both replace transmittance; between absorbance and Raman, or between two
// absorbance blocks, the first one stays.
TEST(OpusReader, ChoiceOfTheDataBlock) {
    TempDir dir;
    const std::string status = StatusBlock(3, 1, 2);
    // The whole block is filled with v, so the first value read tells which block was used: 1 for
    // the first, 2 for the second.
    const auto block = [](std::int32_t type, float v) { return Block{Type(type), DataBlock(Constant(3, v))}; };
    struct Case {
        std::int32_t first, second;
        float used;
        const char* kind;
    } cases[] = {
        {kAbsorbance, kTransmittance, 2, "Transmittance"}, {kTransmittance, kAbsorbance, 2, "Absorbance"},
        {kRaman, kAbsorbance, 1, "Raman"},                 {kAbsorbance, kRaman, 1, "Absorbance"},
        {kAbsorbance, kAbsorbance, 1, "Absorbance"},       {kTransmittance, kRaman, 2, "Raman"},
        {kRaman, kTransmittance, 1, "Raman"},
    };
    for (const Case& c : cases) {
        const OpusFileHandler::OpusSpectrum s =
            Populate(dir, MakeOpus({{Type(kAbsorbance, 1), status}, block(c.first, 1), block(c.second, 2)}));
        ASSERT_TRUE(s.read) << c.first << " " << c.second;
        EXPECT_EQ(s.values.front(), c.used) << c.first << " then " << c.second;
        EXPECT_EQ(s.kind, c.kind);
    }
    // The kinds of the status block and of the data block are not compared.
    const OpusFileHandler::OpusSpectrum s = Populate(dir, MakeOpus({{Type(kAbsorbance, 1), status}, block(kRaman, 5)}));
    EXPECT_TRUE(s.read);
    EXPECT_EQ(s.kind, "Raman");
}

// Entries with an unknown type word must not stop the directory walk, even when the word is
// negative. Type(kAbsorbance, 7) is 4096 + 112 = 4208: it shares the data type of the absorbance
// block, 4096, and differs just in the block class.
TEST(OpusReader, OtherTypeWordsAreSkipped) {
    TempDir dir;
    const std::string status = StatusBlock(3, 1, 2);
    const std::string data = DataBlock({1, 2, 3});
    const OpusFileHandler::OpusSpectrum s = Populate(
        dir, MakeOpus({{0x40680000, data}, {65536, data}, {-5, data}, {Type(kAbsorbance, 1), status},
                       {Type(kAbsorbance, 7), data}, {Type(kAbsorbance), data}}));
    ASSERT_TRUE(s.read);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3}));
}

// NPT decides the number of values, not the length of the data block: surplus values are dropped
// and missing ones become zeros.
TEST(OpusReader, DataBlockLongerOrShorterThanThePointCount) {
    TempDir dir;
    {
        // The surplus 100 and -100 would be the extremes, so 3 and 1 show that maximum and minimum
        // are taken from the first NPT values alone.
        const auto s = Populate(dir, MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2)},
                                               {Type(kAbsorbance), DataBlock({1, 2, 3, 100, -100})}}));
        ASSERT_TRUE(s.read);
        EXPECT_EQ(s.values, (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(s.maximum, 3);
        EXPECT_EQ(s.minimum, 1);
    }
    {
        const auto s = Populate(dir, MakeOpus({{Type(kAbsorbance, 1), StatusBlock(5, 1, 2)},
                                               {Type(kAbsorbance), DataBlock({3, 6})}}));
        ASSERT_TRUE(s.read);
        EXPECT_EQ(s.values, (std::vector<float>{3, 6, 0, 0, 0}));
        // The three filled-in zeros count in the mean: (3 + 6 + 0 + 0 + 0) / 5 = 1.8.
        EXPECT_FLOAT_EQ(s.mean, 9.0f / 5);
    }
    {
        // With negative values throughout, a maximum that started from 0 would wrongly stay 0.
        const auto s = Populate(dir, MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2)},
                                               {Type(kAbsorbance), DataBlock({-5, -2, -9})}}));
        EXPECT_EQ(s.maximum, -2);
        EXPECT_EQ(s.minimum, -9);
    }
}

TEST(OpusReader, StatusTextAndParameterWalk) {
    TempDir dir;
    // Padding bytes below "A" before a parameter are skipped; a lower-case name is a name.
    const std::string status = IntParameter("NPT", 3) + std::string("\0\x01 ", 3) + DoubleParameter("FXV", 1.5) +
                               Parameter("XYZ", 2, 2, std::string("AB\0\0", 4)) + DoubleParameter("lxv", 7) +
                               DoubleParameter("LXV", 1e-5) + Parameter("END", 0, 0, "");
    const auto s = Populate(dir, MakeOpus({{Type(kAbsorbance, 1), status}, {Type(kAbsorbance), DataBlock({1, 2, 3})}}));
    ASSERT_TRUE(s.read);
    // The text follows the file's order, with FXV and LXV as stored although firstX and lastX are
    // swapped. A text value ends at its first zero byte, so the four bytes of XYZ give AB, and END
    // is not listed.
    EXPECT_EQ(s.statusText, "NPT - 3\r\nFXV - 1.5\r\nXYZ - AB\r\nlxv - 7\r\nLXV - 1E-05\r\n");
    EXPECT_EQ(s.pointCount, 3);
    EXPECT_EQ(s.firstX, 1e-5);  // swapped: x ascends
    EXPECT_EQ(s.lastX, 1.5);
    EXPECT_EQ(s.values, (std::vector<float>{3, 2, 1}));
}

TEST(OpusReader, AnIncompleteStatusBlockGivesWayToALaterOne) {
    TempDir dir;
    // The first block ends (after 8 bytes) before its END: it counts as not read.
    const std::string cut = IntParameter("NPT", 9) + DoubleParameter("FXV", 5) + Parameter("END", 0, 0, "");
    // Two words are 8 bytes, just the name, type and size of NPT. MakeOpus still writes the
    // remaining bytes, so the value 9 is in the file but outside the block.
    Block incomplete{Type(kAbsorbance, 1), cut, 2};
    const auto s = Populate(dir, MakeOpus({incomplete, {Type(kRaman, 1), StatusBlock(2, 10, 20)},
                                           {Type(kAbsorbance), DataBlock({4, 5})}}));
    ASSERT_TRUE(s.read);
    EXPECT_EQ(s.pointCount, 2);
    EXPECT_EQ(s.firstX, 10);
    // Nothing of the abandoned block remains in the text.
    EXPECT_EQ(s.statusText, "NPT - 2\r\nFXV - 10\r\nLXV - 20\r\n");
}

TEST(OpusReader, MalformedCountsAndStridesEndQuickly) {
    TempDir dir;
    const std::string data = DataBlock({1, 2, 3});
    // A parameter takes 8 bytes plus twice its reserved size, so -4 gives 8 - 8 = 0 and a walk
    // that trusted it would stay on XYZ for good. 0x7FFFFFFF words or points come to about 8 GiB,
    // and multiplying by 4 overflows 32 bits.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative reserved size", MakeOpus({{Type(kAbsorbance, 1), IntParameter("NPT", 3) + Parameter("XYZ", 2, -4, "") +
                                                                         Parameter("END", 0, 0, "")},
                                             {Type(kAbsorbance), data}})},
        {"status block past the end", MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2), 0x7FFFFFFF}, {Type(kAbsorbance), data}})},
        {"data block past the end", MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2)}, {Type(kAbsorbance), data, 0x7FFFFFFF}})},
        {"huge point count", MakeOpus({{Type(kAbsorbance, 1), StatusBlock(0x7FFFFFFF, 1, 2)}, {Type(kAbsorbance), data}})},
    };
    for (const Case& c : cases) EXPECT_FALSE(Populate(dir, c.bytes).read) << c.what;

    // A directory that claims more entries than the file holds: once both blocks are known the
    // broken rest does not matter.
    std::string bytes = MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2)}, {Type(kAbsorbance), data}});
    readertest::ByteWriter w;
    // Offset 20 holds the number of directory entries, which is overwritten here in the finished
    // file.
    w.Text(0, bytes).Put<std::int32_t>(20, 0x7FFFFFFF);
    EXPECT_TRUE(Populate(dir, w.bytes()).read);
    readertest::ByteWriter v;
    // With a status block only, the search for data runs into the entries that do not exist and
    // has to end as a failed read.
    v.Text(0, MakeOpus({{Type(kAbsorbance, 1), StatusBlock(3, 1, 2)}})).Put<std::int32_t>(20, 0x7FFFFFFF);
    EXPECT_FALSE(Populate(dir, v.bytes()).read);
}
