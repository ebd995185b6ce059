/*
 * Checks the XRDML reader from file to Pattern: the profile, its statistics and angles, the
 * accepted layout and the limit on intensities. Most tests write a small document made by Xrdml
 * into a temporary folder, load it and look at the Pattern's items; 0 means success and -1
 * failure. The last test compares a real file with the rows given by xyconv and is skipped when
 * either is absent.
 */
#include <gtest/gtest.h>

#include "app/core/pattern.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov;
using namespace trov::app;
using readertest::Floats;
using readertest::TempDir;

namespace {

// The indent and line end are parameters because the reader depends on the layout: tabs are
// accepted and four spaces are refused. The defaults give a file that loads.
std::string Xrdml(const std::string& intensities, const std::string& start = "5.01", const std::string& end = "79.99",
                  const std::string& indent = "\t\t\t\t", const char* eol = "\n") {
    std::string text = std::string("<?xml version=\"1.0\"?>") + eol + "<xrdMeasurements>" + eol;
    // The Omega axis comes before 2Theta and has no start or end position, so the reader must pick
    // the block by its axis and not take the first one.
    text += indent + "<positions axis=\"Omega\" unit=\"deg\">" + eol;
    text += indent + "\t<commonPosition>4.0</commonPosition>" + eol;
    text += indent + "<positions axis=\"2Theta\" unit=\"deg\">" + eol;
    text += indent + "\t<startPosition>" + start + "</startPosition>" + eol;
    text += indent + "\t<endPosition>" + end + "</endPosition>" + eol;
    text += indent + "</positions>" + eol;
    text += indent + "<intensities unit=\"counts\">" + intensities + "</intensities>" + eol;
    text += "</xrdMeasurements>";
    text += eol;
    return text;
}

}  // namespace

// The outer values are replaced before the statistics are taken: 10 20 30 40 50 becomes 20 20 30
// 40 40, so the maximum is 40 and not 50, and the minimum 20 and not 10.
TEST(XrdmlReader, FirstAndLastIntensityTakeTheirNeighbours) {
    TempDir dir;
    Pattern p;
    const std::string file = dir.Write("a.xrdml", Xrdml("10 20 30 40 50"));
    ASSERT_EQ(p.Pattern_LoadXRDML(p.mHandle(), file), 0);
    EXPECT_EQ(Floats(p.profile()), (std::vector<float>{20, 20, 30, 40, 40}));
    EXPECT_EQ(p.item("maxIntensity").r4(), 40);
    EXPECT_EQ(p.item("minIntensity").r4(), 20);
    EXPECT_EQ(p.item("avgIntensity").r4(), 30);
    EXPECT_FLOAT_EQ(p.StartAngle(), 5.01f);
    EXPECT_FLOAT_EQ(p.EndAngle(), 79.99f);
    // The type is checked beside the value, since an item is a Variant and could hold the same
    // number as another type.
    EXPECT_EQ(p.item("Scale Factor").vt(), VT_I2);
    EXPECT_EQ(p.item("Scale Factor").i2(), 1);
    EXPECT_EQ(p.item("Start Angle").vt(), VT_R4);
    EXPECT_FALSE(p.exists("Wavelength"));
    // The file it read, as every reader records it.
    EXPECT_EQ(p.fileName(), file);
}

// All counts are well above 1000, so a minimum search that began at a smaller fixed number would
// never come down to 1200. The 1600 at the end gives way to its neighbour 1400.
TEST(XrdmlReader, HighCountsKeepTheirTrueMinimum) {
    TempDir dir;
    Pattern p;
    ASSERT_EQ(p.Pattern_LoadXRDML(0, dir.Write("h.xrdml", Xrdml("1500 1200 1300 1400 1600"))), 0);
    EXPECT_EQ(p.item("minIntensity").r4(), 1200);
    EXPECT_EQ(p.item("maxIntensity").r4(), 1400);
}

TEST(XrdmlReader, LineEndingsOfEitherPlatform) {
    TempDir dir;
    Pattern p;
    ASSERT_EQ(p.Pattern_LoadXRDML(0, dir.Write("w.xrdml", Xrdml("1 2 3 4", "10", "20", "\t", "\r\n"))), 0);
    EXPECT_EQ(Floats(p.profile()), (std::vector<float>{2, 2, 3, 3}));
}

// A refused file must leave the profile null, whether the fault lies in the layout, the numbers or
// their count. Two values are too few, and a second space between values is refused rather than
// skipped.
TEST(XrdmlReader, Failures) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"indented with spaces", Xrdml("1 2 3 4", "5", "6", "    ")},
        {"two values", Xrdml("1 2")},
        {"two spaces between values", Xrdml("1 2  3 4")},
        {"a counts element", "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5</startPosition>\n"
                             "<endPosition>6</endPosition>\n<counts unit=\"counts\">1 2 3 4</counts>\n"},
        {"no positions line", "<intensities unit=\"counts\">1 2 3 4</intensities>\n"},
        {"end line missing", "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5</startPosition>"},
        {"start not a number", Xrdml("1 2 3 4", "five")},
        {"start line too short", Xrdml("1 2 3 4", "", "6")},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // A fresh Pattern for each case, because items written before a failure stay and would
        // carry over.
        Pattern p;
        EXPECT_EQ(p.Pattern_LoadXRDML(0, dir.Write("f.xrdml", c.text)), -1) << c.what;
        EXPECT_TRUE(p.profile().isNull()) << c.what;
    }
    Pattern p;
    EXPECT_EQ(p.Pattern_LoadXRDML(0, (dir.path() / "missing.xrdml").string()), -1);
    // Items written before a failure stay.
    ASSERT_EQ(p.Pattern_LoadXRDML(0, dir.Write("g.xrdml", Xrdml("1 2 x 4"))), -1);
    // The angles are stored before the intensities are parsed, so the bad third value "x" comes
    // too late to stop them.
    EXPECT_FLOAT_EQ(p.StartAngle(), 5.01f);
    EXPECT_TRUE(p.exists("Scale Factor"));
    EXPECT_TRUE(p.profile().isNull());
}

TEST(XrdmlReader, AtMost32767Intensities) {
    TempDir dir;
    std::string many;
    // Puts exactly one space between values and none in front, as a doubled space makes the reader
    // fail.
    for (int i = 0; i < 32767; ++i) many += (i ? " " : "") + std::to_string(i % 10);
    Pattern p;
    ASSERT_EQ(p.Pattern_LoadXRDML(0, dir.Write("m.xrdml", Xrdml(many))), 0);
    EXPECT_EQ(Floats(p.profile()).size(), 32767u);
    Pattern q;
    // One more value makes 32768, one above the largest signed 16-bit number.
    EXPECT_EQ(q.Pattern_LoadXRDML(0, dir.Write("n.xrdml", Xrdml(many + " 1"))), -1);
}

TEST(XrdmlReader, RealFileMatchesXyconv) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    if (!readertest::HaveXyconv()) GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed";
    const auto file = readertest::RealDataDir() / "empyrean.xrdml";
    const auto rows = readertest::XyconvRows(file);
    // At least four rows, so that the second and the next-to-last row used below exist and the
    // loop has inner points to compare.
    ASSERT_GT(rows.size(), 3u);
    Pattern p;
    ASSERT_EQ(p.Pattern_LoadXRDML(0, file.string()), 0);
    const std::vector<float> y = Floats(p.profile());
    ASSERT_EQ(y.size(), rows.size());
    // Leaves out both ends, which hold their neighbours' values and are compared with the second
    // and next-to-last rows instead.
    for (std::size_t i = 1; i + 1 < y.size(); ++i) EXPECT_EQ(y[i], rows[i][1]) << i;
    EXPECT_EQ(y.front(), rows[1][1]);
    EXPECT_EQ(y.back(), rows[rows.size() - 2][1]);
    EXPECT_NEAR(p.StartAngle(), rows.front()[0], 1e-5);
    EXPECT_NEAR(p.EndAngle(), rows.back()[0], 1e-5);
    // Files whose scans hold a counts element are not read.
    for (const char* name : {"examples.xrdml", "na2co2teo6-zn30.xrdml"}) {
        Pattern q;
        EXPECT_EQ(q.Pattern_LoadXRDML(0, (readertest::RealDataDir() / name).string()), -1) << name;
    }
}
