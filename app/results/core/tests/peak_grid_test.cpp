/*
 * Checks the peak comparison grid, which gives each chosen record of an archive a row and puts the
 * rounded heights of its peaks, with a colour band, in the columns of their angles. Record builds
 * a synthetic pattern, Open stores such patterns in a new archive, and Grid makes the grid from
 * that archive, so Open has to run first. The rounding tests at the end need no archive: they call
 * the band, tenth and column functions directly, first on hand-picked edges and then on a table of
 * inputs whose expected results a python3 script works out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/tests/core_test_support.h"
#include "app/results/core/peak_grid.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

// The index counts points from 1, as the pattern's peak list does; Record subtracts 1 to reach the
// profile value.
struct Peak {
    std::int32_t index;
    float value;
};

// A record of n points from start to end whose processed profile holds the peaks' values.
std::shared_ptr<Pattern> Record(float start, float end, std::int32_t n, const std::vector<Peak>& peaks,
               std::optional<float> scale = std::nullopt) {
    auto made = std::make_shared<Pattern>();
    Pattern& p = *made;
    std::vector<float> y(n, 0.01f);
    std::vector<std::int32_t> at;
    for (const Peak& k : peaks) {
        // An index outside 1 to n would write outside the vector, so the peaks must fit the n
        // passed in.
        y[k.index - 1] = k.value;
        at.push_back(k.index);
    }
    p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), n)));
    p.ProcessedProfile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), n)));
    // Without peaks the property stays unset; it is not given an empty array.
    if (!at.empty()) p.peaks(Variant::Array(SafeArray::FromValues(VT_I4, at.data(), static_cast<std::int32_t>(at.size()))));
    p.StartAngle(start);
    p.EndAngle(end);
    if (scale) p.item("Scale Factor", Variant::R4(*scale));
    return made;
}

// 4.6 to 40.4 in steps of 0.1: index i lies at 4.6 + (i - 1) / 10.
constexpr std::int32_t kPoints = 359;
// For 10.3 this is 5.7 * 10 = 57, plus 1 = 58. Rounding matters because 10.3 - 4.6 is not exact in
// binary, and truncation could land one point too low.
std::int32_t IndexOf(double x) { return static_cast<std::int32_t>(std::lround((x - 4.6) * 10)) + 1; }

class PeakGridTest : public ::testing::Test {
protected:
    // A failed ASSERT in here returns from Open alone; the calling test goes on.
    void Open(const std::vector<std::pair<std::string, std::shared_ptr<Pattern>>>& records) {
        ASSERT_EQ(db_.NewFile((t_.path() / "samples.par").string()), 0);
        for (const auto& [name, p] : records) ASSERT_EQ(db_.AddPattern(*p, name), 0) << name;
        db_.Flush();
    }
    // The label list stays empty in these tests, and the rows are then labelled with the names
    // given to AddPattern.
    PeakComparisonGrid Grid(const std::vector<std::int16_t>& selected = {}, PeakComparisonOptions o = {}) {
        return MakePeakGrid(db_, labels_, selected, o);
    }
    // Declared before the archive and so destroyed after it: the folder object outlives the
    // archive whose file lies in it.
    TempFolder t_;
    DataArchive db_;
    std::vector<std::string> labels_;
};

TEST_F(PeakGridTest, HeaderOfRecordOneRoundedToWholeDegrees) {
    Open({{"first", Record(4.6f, 40.4f, kPoints, {})}});
    const PeakComparisonGrid g = Grid();
    EXPECT_EQ(g.start, 5.0f);
    EXPECT_EQ(g.end, 40.0f);
    // From 5 to 40 in steps of 0.5 are 70 columns, plus column 0 for the row label. Column c is
    // headed 5 + (c - 1) / 2, so column 12 reads 10.5.
    ASSERT_EQ(g.columnCount, 71);
    ASSERT_EQ(g.header.size(), 71u);
    EXPECT_EQ(g.header[0], "Pattern:");
    EXPECT_EQ(g.header[1], "5");
    EXPECT_EQ(g.header[2], "5.5");
    EXPECT_EQ(g.header[12], "10.5");
    EXPECT_EQ(g.header[70], "39.5");  // the label 40 has no column
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0].label, "first");
    EXPECT_EQ(g.rows[0].cells.size(), 71u);
}

TEST_F(PeakGridTest, PeaksLandInTheirColumnsWithTheirBands) {
    // The column is the rounded (angle - 5) / 0.5 + 1: 10.3 gives 11.6 and so 12, 20.0 gives 31,
    // and 4.6 gives 0.2 and so 0, which belongs to the label.
    const std::vector<Peak> peaks = {{IndexOf(10.3), 0.8f}, {IndexOf(15.0), 0.81f}, {IndexOf(20.0), 0.86f},
                                     {IndexOf(25.0), 0.3f}, {IndexOf(30.0), 0.2f},  {IndexOf(4.6), 1.0f}};
    Open({{"first", Record(4.6f, 40.4f, kPoints, peaks)}});
    const PeakComparisonGrid g = Grid();
    const PeakComparisonRow& r = g.rows.at(0);
    struct Want {
        int column;
        const char* text;
        PeakBand band;
    };
    for (const Want& w : {Want{12, "0.8", PeakBand::Green}, Want{21, "0.8", PeakBand::Green},
                          Want{31, "0.9", PeakBand::Red}, Want{41, "0.3", PeakBand::Cyan},
                          Want{51, "0.2", PeakBand::Yellow}}) {
        EXPECT_EQ(r.cells[w.column], w.text) << w.column;
        EXPECT_EQ(r.bands[w.column], w.band) << w.column;
    }
    // 4.6 rounds to column 0: no cell.
    EXPECT_EQ(r.cells[0], "");
    // Six peaks went in and five cells are filled, so the dropped peak did not turn up in some
    // other column.
    int filled = 0;
    for (const std::string& c : r.cells) filled += !c.empty();
    EXPECT_EQ(filled, 5);

    // Turning the colours off clears the bands but leaves the cell texts as they were.
    PeakComparisonOptions plain;
    plain.colours = false;
    const PeakComparisonGrid p = Grid({}, plain);
    EXPECT_EQ(p.rows[0].cells[31], "0.9");
    for (PeakBand b : p.rows[0].bands) EXPECT_EQ(b, PeakBand::None);
}

TEST_F(PeakGridTest, StepOfOneAndScaleFactor) {
    Open({{"first", Record(4.6f, 40.4f, kPoints, {{IndexOf(12.0), 0.5f}}, 0.01f)}});
    PeakComparisonOptions one;
    one.step = 1;
    // A step of 1 gives 35 columns and the label column. The peak at 12.0 lands in column 7 + 1 =
    // 8, found from the unscaled angle; the scale changes the header of that column to 12 / 0.01 =
    // 1200.
    const PeakComparisonGrid g = Grid({}, one);
    EXPECT_EQ(g.columnCount, 36);
    EXPECT_EQ(g.rows[0].cells[8], "0.5");
    // The headers are divided by the scale.
    EXPECT_EQ(g.header[1], "500");
    EXPECT_EQ(g.header[8], "1200");
    EXPECT_FLOAT_EQ(g.scale, 0.01f);
}

TEST_F(PeakGridTest, ScaleOutsideItsRangeIsOne) {
    for (float s : {0.00001f, 101.0f}) {
        DataArchive db;
        TempFolder t;
        ASSERT_EQ(db.NewFile((t.path() / "s.par").string()), 0);
        ASSERT_EQ(db.AddPattern(*Record(4.6f, 40.4f, kPoints, {}, s), "a"), 0);
        // A header of 5 shows a division by 1: 101 would have changed it, and so would 0.00001.
        const PeakComparisonGrid g = MakePeakGrid(db, {}, {}, {});
        EXPECT_EQ(g.header[1], "5") << s;
    }
}

TEST_F(PeakGridTest, SelectionRowsAndNoSelectionListsEveryRecord) {
    Open({{"a", Record(4.6f, 40.4f, kPoints, {})},
          {"b", Record(4.6f, 40.4f, kPoints, {{IndexOf(11.0), 0.5f}})},
          {"c", Record(4.6f, 40.4f, kPoints, {})},
          {"d", Record(4.6f, 40.4f, kPoints, {})}});
    // The flags are indexed by record number, counted from 1, so element 0 stands for no record.
    // Here elements 2 and 4 choose "b" and "d".
    const PeakComparisonGrid some = Grid({0, 0, 1, 0, 1});
    ASSERT_EQ(some.rows.size(), 2u);
    EXPECT_EQ(some.rows[0].record, 2);
    EXPECT_EQ(some.rows[0].label, "b");
    EXPECT_EQ(some.rows[0].cells[13], "0.5");
    EXPECT_EQ(some.rows[1].record, 4);
    // An empty list and a list of zeros both mean that nothing is selected, and both give the
    // whole archive.
    for (const std::vector<std::int16_t>& none : {std::vector<std::int16_t>{}, std::vector<std::int16_t>{0, 0, 0, 0, 0}}) {
        const PeakComparisonGrid all = Grid(none);
        ASSERT_EQ(all.rows.size(), 4u);
        EXPECT_EQ(all.rows[3].label, "d");
    }
}

TEST_F(PeakGridTest, EmptyDatabaseGivesNoGrid) {
    Open({});
    const PeakComparisonGrid g = Grid();
    EXPECT_EQ(g.columnCount, 0);
    EXPECT_TRUE(g.rows.empty());
    EXPECT_TRUE(g.header.empty());
}

TEST(PeakGridRounding, BandsAtTheirEdges) {
    EXPECT_EQ(BandOf(0.8f), PeakBand::Green);
    EXPECT_EQ(BandOf(0.9f), PeakBand::Red);
    EXPECT_EQ(BandOf(0.4f), PeakBand::Cyan);
    EXPECT_EQ(BandOf(0.5f), PeakBand::Green);
    EXPECT_EQ(BandOf(0.2f), PeakBand::Yellow);
    EXPECT_EQ(BandOf(0.0f), PeakBand::Yellow);
    EXPECT_EQ(RoundToTenth(0.81f), 0.8f);
    EXPECT_EQ(RoundToTenth(0.86f), 0.9f);
    // 0.25 and 0.75 are exact in binary, so these are true ties: 2.5 tenths go to 2 and 7.5 tenths
    // to 8.
    EXPECT_EQ(RoundToTenth(0.25f), 0.2f);  // a half to the even neighbour
    EXPECT_EQ(RoundToTenth(0.75f), 0.8f);
    EXPECT_EQ(PeakColumn(10.3f, 5, 0.5f), 12);
    EXPECT_EQ(PeakColumn(12.0f, 5, 1), 8);
    EXPECT_EQ(PeakColumn(5.25f, 5, 0.5f), 2);   // 1.5 to 2
    EXPECT_EQ(PeakColumn(5.75f, 5, 0.5f), 2);   // 2.5 to 2
}

// The columns and the one-decimal values against python3's round on the same single-precision inputs.
TEST(PeakGridRounding, AgreesWithPython) {
    if (std::system("python3 -c 'import struct' > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    TempFolder t;
    struct Case {
        float x, start, step, v;
    };
    std::vector<Case> cases;
    // The angles run from 3 to 23 and so start below the grid's 5. That covers columns under 1 as
    // well: 3.0 with a step of 0.2 gives -9.
    for (int k = 0; k <= 400; ++k) {
        const float x = static_cast<float>(k) * 0.05f + 3.0f;
        for (float step : {0.5f, 0.25f, 1.0f, 0.2f, 0.3f})
            cases.push_back({RoundToTenth(x), 5.0f, step, static_cast<float>(k) * 0.0025f});
    }
    {
        // The inner block closes the stream, so the text is on disk before python3 reads it. Nine
        // significant digits are enough to bring back a float exactly.
        std::ofstream out(t.path() / "in.txt");
        out.precision(9);
        for (const Case& c : cases) out << c.x << " " << c.start << " " << c.step << " " << c.v << "\n";
    }
    // Packing and unpacking as 'f' brings python's doubles to single precision. Its round takes
    // ties to the even neighbour, the rule the C++ functions are held to.
    const std::string script =
        "import struct\n"
        "f=lambda x: struct.unpack('f',struct.pack('f',x))[0]\n"
        "for line in open('" + (t.path() / "in.txt").string() + "'):\n"
        "    x,s,d,v=[f(float(w)) for w in line.split()]\n"
        "    print(round((x-s)/d+1), repr(f(round(v,1))))\n";
    // The temporary stream is closed at the end of this statement, before the script is run.
    std::ofstream(t.path() / "round.py") << script;
    const std::string cmd =
        "python3 '" + (t.path() / "round.py").string() + "' > '" + (t.path() / "out.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(t.path() / "out.txt");
    for (const Case& c : cases) {
        long column = 0;
        double tenth = 0;
        // The script prints one line for each input line in the same order, so reading in step
        // with the cases pairs them up. Missing output stops the test here.
        ASSERT_TRUE(in >> column >> tenth);
        EXPECT_EQ(PeakColumn(c.x, c.start, c.step), column) << c.x << " " << c.step;
        EXPECT_EQ(RoundToTenth(c.v), static_cast<float>(tenth)) << c.v;
    }
}

}  // namespace
