// The real instrument files against the independent reader xyconv: the same number of points,
// the same x range and the same intensities, after the changes each reader makes on purpose
// (edge values of the text readers, leading zero intensities, the RAW range's end one step past
// the last point).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::readertest;

namespace {

struct Expected {
    std::vector<double> x;
    std::vector<double> y;
};

Expected FromXyconv(const fs::path& file, std::size_t xColumn, std::size_t yColumn) {
    Expected e;
    for (const std::vector<double>& row : XyconvRows(file)) {
        if (row.size() <= std::max(xColumn, yColumn)) continue;
        e.x.push_back(row[xColumn]);
        e.y.push_back(row[yColumn]);
    }
    return e;
}

void ExpectSameIntensities(const std::vector<float>& got, const std::vector<double>& want, bool edgeValues,
                           const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    const std::size_t n = want.size();
    for (std::size_t i = 0; i < n; ++i) {
        double w = want[i];
        if (edgeValues && i == 0) w = want[1];
        if (edgeValues && i == n - 1) w = want[n - 2];
        ASSERT_NEAR(got[i], w, 1e-6 + 1e-6 * std::fabs(w)) << what << " point " << i;
    }
}

#define REQUIRE_TOOLS()                                                                                   \
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder " << RealDataDir() << " is absent";        \
    if (!HaveXyconv()) GTEST_SKIP() << "xyconv (Debian package libxy-bin) is not installed"

}  // namespace

TEST(RealFiles, RawFilesMatchXyconv) {
    REQUIRE_TOOLS();
    for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"}) {
        const fs::path file = RealDataDir() / name;
        const Expected e = FromXyconv(file, 0, 1);  // the first range only
        ASSERT_GT(e.x.size(), 10u) << name;
        Probe p;
        ASSERT_EQ(Pattern_LoadRAW(p.h, file.c_str()), 0) << name;
        ExpectSameIntensities(p.Profile(), e.y, false, name);
        const double step = (e.x.back() - e.x.front()) / static_cast<double>(e.x.size() - 1);
        EXPECT_NEAR(p.F("Start Angle"), e.x.front(), 1e-5) << name;
        EXPECT_NEAR(p.F("End Angle"), e.x.back() + step, 1e-4) << name;
        EXPECT_NEAR(p.F("CIF Items:Scan Increment"), step, 1e-6) << name;
        EXPECT_EQ(p.S("CIF Items:File format version"), "RAW1.01");
    }
}

// An instrument pads an unfilled header field with underscores ("SampleID____..."); the name
// and the comment are read without the padding.
TEST(RealFiles, RawHeaderTextsLoseTheirPadding) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder " << RealDataDir() << " is absent";
    Probe p;
    ASSERT_EQ(Pattern_LoadRAW(p.h, (RealDataDir() / "format1.raw").c_str()), 0);
    EXPECT_EQ(p.S("Chemical Name"), "SampleID");
    EXPECT_EQ(p.S("CIF Items:Comment"), "Comment");
    EXPECT_EQ(p.S("CIF Items:Site"), "Physikalisches Institut");
}

TEST(RealFiles, PowderCifMatchesXyconv) {
    REQUIRE_TOOLS();
    const fs::path file = RealDataDir() / "1517474.cif";
    const Expected e = FromXyconv(file, 1, 2);  // measured 2-theta and measured intensity
    ASSERT_EQ(e.x.size(), 3296u);
    Probe p;
    ASSERT_EQ(Pattern_LoadCIF(p.h, file.c_str()), 0);
    ExpectSameIntensities(p.Profile(), e.y, false, "1517474.cif");
    EXPECT_NEAR(p.F("Start Angle"), e.x.front(), 1e-5);
    EXPECT_NEAR(p.F("End Angle"), e.x.back(), 1e-5);
    EXPECT_EQ(p.F("CIF Items:_pd_meas_number_of_points"), 3296);
    EXPECT_EQ(Pattern_IsDirty(p.h), VARIANT_FALSE);
}

TEST(RealFiles, TextFilesMatchXyconv) {
    REQUIRE_TOOLS();
    {
        const fs::path file = RealDataDir() / "xy_text.txt";
        const Expected e = FromXyconv(file, 0, 1);
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, file.c_str(), 0), 0);
        ExpectSameIntensities(p.Profile(), e.y, true, "xy_text.txt");
        EXPECT_NEAR(p.F("Start Angle"), e.x.front(), 1e-5);
        EXPECT_NEAR(p.F("End Angle"), e.x.back(), 1e-4);
        EXPECT_EQ(p.F("Scale Factor"), 1);
    }
    {
        const fs::path file = RealDataDir() / "test1.csv";
        const Expected e = FromXyconv(file, 0, 1);
        Probe p;
        ASSERT_EQ(Pattern_LoadCSV(p.h, file.c_str(), 0, 0), 0);
        ExpectSameIntensities(p.Profile(), e.y, true, "test1.csv");
        EXPECT_EQ(p.F("Start Angle"), e.x.front());
        EXPECT_EQ(p.F("End Angle"), e.x.back());
    }
    {
        // Two blank-separated columns under a .csv name: the two-column reader takes them,
        // skipping the leading points of intensity 0 as it does for every file.
        const fs::path file = RealDataDir() / "test4.csv";
        Expected e = FromXyconv(file, 0, 1);
        std::size_t lead = 0;
        while (lead < e.y.size() && e.y[lead] == 0) ++lead;
        ASSERT_LT(lead, e.y.size());
        e.x.erase(e.x.begin(), e.x.begin() + static_cast<std::ptrdiff_t>(lead));
        e.y.erase(e.y.begin(), e.y.begin() + static_cast<std::ptrdiff_t>(lead));
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, file.c_str(), 0), 0);
        ExpectSameIntensities(p.Profile(), e.y, true, "test4.csv");
        EXPECT_NEAR(p.F("Start Angle"), e.x.front(), 1e-6);
        EXPECT_NEAR(p.F("End Angle"), e.x.back(), 1e-6);
    }
}

TEST(RealFiles, FilesOutsideAReadersFormat) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder " << RealDataDir() << " is absent";
    {
        // "|"-separated values: nothing the CSV reader takes as an "x,y" pair.
        Probe p;
        EXPECT_EQ(Pattern_LoadCSV(p.h, (RealDataDir() / "test2.csv").c_str(), 0, 0), -1);
        EXPECT_EQ(p.RootChildren(), 0u);
    }
    {
        // ";"-separated values with decimal commas: "1,3;2,9" is no pair (its second value
        // "3;2" is not wholly a number), so the file has no points, never x 1 and y 3; the pairs
        // of values that are not numbers are named.
        Probe p;
        pattern::io::LeftOutLines leftOut;
        EXPECT_EQ(pattern::LoadCSVLeavingOut(p.h, (RealDataDir() / "test3.csv").c_str(), leftOut), -1);
        EXPECT_EQ(p.RootChildren(), 0u);
        EXPECT_EQ(leftOut.count, 7);
        ASSERT_FALSE(leftOut.listed.empty());
        EXPECT_EQ(leftOut.listed.front().number, 3);
        EXPECT_EQ(leftOut.listed.front().text, "1,3;2,9");
        EXPECT_EQ(leftOut.listed.front().reason, pattern::io::LeftOutReason::NotANumber);
    }
    {
        // Decimal commas: with the comma as decimal point the second column is the profile.
        const fs::path file = RealDataDir() / "with_commas.txt";
        std::vector<double> want;
        std::istringstream lines(ReadAll(file));
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::replace(line.begin(), line.end(), ',', '.');
            std::istringstream fields(line);
            double x, y;
            if (fields >> x >> y) want.push_back(y);
        }
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, file.c_str(), 1), 0);
        ExpectSameIntensities(p.Profile(), want, true, "with_commas.txt");
        // Read with a point as decimal separator every y is 0, so no point has a signal.
        EXPECT_EQ(Pattern_LoadTXT(p.h, file.c_str(), 0), -1);
    }
}
