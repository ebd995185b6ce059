#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "pattern/tests/python_tool.h"
#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::readertest;
using namespace trov::pattern;

namespace {

std::string Lines(double firstX, double step, int n, double (*y)(int), const char* sep = " ", const char* eol = "\n") {
    std::string text;
    char line[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%.4f%s%.4f%s", firstX + i * step, sep, y(i), eol);
        text += line;
    }
    return text;
}

double Ramp(int i) { return 10.0 + i; }

// Gives the record a profile of the intensities y from start to end.
void GiveProfile(Probe& p, const std::vector<float>& y, float start, float end) {
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
    Pattern_SetItem(p.h, "Profile", &profile);
    const Variant from = Variant::R4(start), to = Variant::R4(end);
    Pattern_SetItem(p.h, "Start Angle", &from);
    Pattern_SetItem(p.h, "End Angle", &to);
}

// A second scan after the first (points, from the line after last) is left out as one range, its
// first and last x as written; any other case leaves out no range.
void ExpectSecondScanAsARange(const io::LeftOutLines& leftOut, const std::string& what, int last,
                              const std::vector<std::string>& points, char separator) {
    const bool again = what == "a second scan after the first";
    ASSERT_EQ(leftOut.ranges.size(), again ? 1u : 0u);
    if (!again) return;
    const auto xOf = [separator](const std::string& line) { return line.substr(0, line.find(separator)); };
    EXPECT_EQ(leftOut.ranges[0].firstLine, last + 1);
    EXPECT_EQ(leftOut.ranges[0].lastLine, last + static_cast<int>(points.size()));
    EXPECT_EQ(leftOut.ranges[0].points, static_cast<int>(points.size()));
    EXPECT_EQ(leftOut.ranges[0].firstX, xOf(points.front()));
    EXPECT_EQ(leftOut.ranges[0].lastX, xOf(points.back()));
}

}  // namespace

// ---- scanning helpers ------------------------------------------------------------------------

TEST(TextScan, ScanFloatReadsWhatScanfWouldReadInTheClassicLocale) {
    struct Case {
        const char* text;
        bool ok;
        float value;
        std::size_t consumed;
    } cases[] = {
        {"  12.5 x", true, 12.5f, 6}, {"-3", true, -3, 2},       {"+.5e2,", true, 50, 5},
        {"1e", true, 1, 1},           {"1e+x", true, 1, 1},      {"abc", false, 0, 0},
        {"-", false, 0, 0},           {".", false, 0, 0},        {"inf", false, 0, 0},
        {"nan", false, 0, 0},         {"0x10", true, 0, 1},      {"1e999", true, 3.4028235e38f, 5},
        {"1e-999", true, 0, 6},       {"6.0461299E-03", true, 6.0461299e-3f, 13},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        float v = -1;
        EXPECT_EQ(io::ScanFloat(c.text, pos, v), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_EQ(pos, c.consumed) << c.text;
    }
    double d;
    EXPECT_TRUE(io::ParseWholeNumber(" 30.0500 ", d));
    EXPECT_EQ(d, 30.05);
    EXPECT_FALSE(io::ParseWholeNumber("", d));
    EXPECT_FALSE(io::ParseWholeNumber("6</intensities>", d));
    EXPECT_FALSE(io::ParseWholeNumber("1,5", d));
}

TEST(TextScan, LinesEndAtCarriageReturnOrLineFeedAndLongLinesAreCut) {
    io::LineCursor lines("ab\r\ncd\n\nefghij", 4);
    std::vector<std::string> got;
    std::string_view line;
    while (lines.Next(line)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "", "cd", "", "efgh", "ij"}));

    // A line of exactly the limit leaves its terminator for an empty next line, as fgets does.
    io::LineCursor exact("abcd\nx", 4);
    got.clear();
    while (exact.Next(line)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"abcd", "", "x"}));

    io::LineCursor pairs("a\r\nb\rc\n\nd", 0, true);
    got.clear();
    while (pairs.Next(line)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

// ---- CSV -------------------------------------------------------------------------------------

TEST(CsvReader, ElevenPointsKeepTheirRangeAndTakeNeighboursAtTheEdges) {
    TempDir dir;
    Probe p;
    const std::string path = dir.Write("a.csv", Lines(10, 1, 11, Ramp, ","));
    ASSERT_EQ(Pattern_LoadCSV(p.h, path.c_str(), 0, 0), 0);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 11u);
    EXPECT_EQ(y.front(), 11);  // the second value
    EXPECT_EQ(y[5], 15);
    EXPECT_EQ(y.back(), 19);   // the second to last
    EXPECT_EQ(p.F("Start Angle"), 10);
    EXPECT_EQ(p.F("End Angle"), 20);
    EXPECT_EQ(p.F("Scale Factor"), 1);
    EXPECT_EQ(p.F("maxIntensity"), 20);
    EXPECT_EQ(p.F("minIntensity"), 10);
    EXPECT_FLOAT_EQ(p.F("avgIntensity"), 15);
    EXPECT_EQ(p.S("Text Information:File Name"), path);
    EXPECT_EQ(p.Type("Start Angle"), ItemType::Float);
}

TEST(CsvReader, LargeAndDescendingRanges) {
    TempDir dir;
    {
        Probe p;
        const std::string path = dir.Write("wide.csv", Lines(400, 360, 11, Ramp, ","));
        ASSERT_EQ(Pattern_LoadCSV(p.h, path.c_str(), 0, 0), 0);
        EXPECT_FLOAT_EQ(p.F("Start Angle"), 4);
        EXPECT_FLOAT_EQ(p.F("End Angle"), 40);
        EXPECT_FLOAT_EQ(p.F("Scale Factor"), 0.01f);
    }
    {
        Probe p;
        const std::string path = dir.Write("down.csv", Lines(20, -1, 11, Ramp, ","));
        ASSERT_EQ(Pattern_LoadCSV(p.h, path.c_str(), 0, 0), 0);
        EXPECT_EQ(p.F("Start Angle"), 10);
        EXPECT_EQ(p.F("End Angle"), 20);
        const std::vector<float> y = p.Profile();
        EXPECT_EQ(y.front(), 19);  // reversed after the edge values were taken
        EXPECT_EQ(y.back(), 11);
    }
}

TEST(CsvReader, CommentsShortTokensAndRepeatedValues) {
    TempDir dir;
    Probe p;
    // Lines starting with "#" and tokens under 3 characters are skipped; a token that gives no y
    // repeats the last y once one was read; only the first token of a line counts.
    const std::string path =
        dir.Write("c.csv", "# header\nx,y\n5\n10,5 ignored\n  11,6\nab\n12,7\n13.0\n14,8\n15,9\n");
    ASSERT_EQ(Pattern_LoadCSV(p.h, path.c_str(), 0, 0), 0);
    EXPECT_EQ(p.Profile(), (std::vector<float>{6, 6, 7, 7, 8, 8}));
    EXPECT_EQ(p.F("Start Angle"), 10);
    EXPECT_EQ(p.F("End Angle"), 15);
    // A y cell left empty after its comma is a value not given, as data-frame libraries write one:
    // no point, and named.
    Probe e;
    io::LeftOutLines leftOut;
    const std::string empty =
        dir.Write("e.csv", "# header\nx,y\n5\n10,5 ignored\n  11,6\nab\n12,7\n13,\n14,8\n15,9\n");
    ASSERT_EQ(LoadCSVLeavingOut(e.h, empty.c_str(), leftOut), 0);
    EXPECT_EQ(e.Profile(), (std::vector<float>{6, 6, 7, 8, 8}));
    ASSERT_EQ(leftOut.count, 1);
    EXPECT_EQ(leftOut.listed.front().number, 8);
    EXPECT_EQ(leftOut.listed.front().text, "13,");
    EXPECT_EQ(io::LeftOutWhy(leftOut.listed.front()), "column 2 empty");
    // A token among the data that gives neither x nor y is a point at the last x that repeats the
    // last y; with no x of its own it leaves the profile in the file's order, not resampled.
    Probe q;
    ASSERT_EQ(Pattern_LoadCSV(q.h, dir.Write("d.csv", "10,5\n11,6\n---\n12,7\n13,8\n14,9\n").c_str(), 0, 0), 0);
    EXPECT_EQ(q.Profile(), (std::vector<float>{6, 6, 6, 7, 8, 8}));
    EXPECT_EQ(q.F("End Angle"), 14);
}

TEST(CsvReader, TooFewPointsAndMissingFilesLeaveTheRecordAlone) {
    TempDir dir;
    Probe p;
    const Variant mark = Variant::R4(7);
    Pattern_SetItem(p.h, "Mark", &mark);
    EXPECT_EQ(Pattern_LoadCSV(p.h, dir.Write("two.csv", "1,1\n2,2\n").c_str(), 0, 0), -1);
    EXPECT_EQ(Pattern_LoadCSV(p.h, dir.Write("three.csv", "1,1\n2,2\n3,3\n").c_str(), 0, 0), 2);
    EXPECT_EQ(Pattern_LoadCSV(p.h, (dir.path() / "missing.csv").c_str(), 0, 0), ENOENT);
    EXPECT_EQ(p.RootChildren(), 1u);
    EXPECT_EQ(p.F("Mark"), 7);
    EXPECT_EQ(Pattern_LoadCSV(0, dir.Write("four.csv", "1,1\n2,2\n3,3\n4,4\n").c_str(), 0, 0), -1);
}

// ---- TXT -------------------------------------------------------------------------------------

TEST(TxtReader, RangeScalingByTheWidthOfTheRange) {
    TempDir dir;
    struct Case {
        double first, step;
        int n;
        float start, end, scale;
    } cases[] = {
        {400, 10, 361, 4, 40, 0.01f},
        {100, 1, 151, 10, 25, 0.1f},
        {5, 0.25, 301, 5, 80, 1},
    };
    for (const Case& c : cases) {
        Probe p;
        const std::string path = dir.Write("r.txt", Lines(c.first, c.step, c.n, Ramp));
        ASSERT_EQ(Pattern_LoadTXT(p.h, path.c_str(), 0), 0) << c.first;
        EXPECT_FLOAT_EQ(p.F("Start Angle"), c.start);
        EXPECT_FLOAT_EQ(p.F("End Angle"), c.end);
        EXPECT_FLOAT_EQ(p.F("Scale Factor"), c.scale);
        EXPECT_EQ(p.Profile().size(), static_cast<std::size_t>(c.n)) << "evenly spaced: no resampling";
    }
}

TEST(TxtReader, ChemicalNameFromTheFirstIdLine) {
    TempDir dir;
    const std::string data = Lines(10, 0.5, 20, Ramp);
    struct Case {
        std::string head;
        std::string name;
    } cases[] = {
        {"ID: quartz\nID: later\n", "quartz"},
        {"  #D: quartz\n", "quartz"},
        {"ID: q\n", "(Unknown)"},
        {"# no name here\nIntensity\n", "(Unknown)"},
        {"", "(Unknown)"},
    };
    for (const Case& c : cases) {
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, dir.Write("n.txt", c.head + data).c_str(), 0), 0);
        EXPECT_EQ(p.S("Chemical Name"), c.name) << c.head;
    }
}

TEST(TxtReader, DecimalCommaModeAndLeadingZeroIntensities) {
    TempDir dir;
    Probe p;
    const std::string path = dir.Write("comma.txt", "1 0\n2 0\n12,5 100\n13,5 101\n14,5 102\n15,5 103\n16,5 104\n");
    ASSERT_EQ(Pattern_LoadTXT(p.h, path.c_str(), 1), 0);
    EXPECT_EQ(p.F("Start Angle"), 12.5f);
    EXPECT_EQ(p.F("End Angle"), 16.5f);
    EXPECT_EQ(p.Profile(), (std::vector<float>{101, 101, 102, 103, 103}));
    // In mode 0 "12,5" is not wholly a number: no x, no point (never x 12), and the line is named.
    Probe q;
    io::LeftOutLines leftOut;
    EXPECT_EQ(LoadTXTLeavingOut(q.h, path.c_str(), 0, leftOut), -1);
    EXPECT_EQ(q.RootChildren(), 0u);
    EXPECT_EQ(leftOut.count, 5);
    ASSERT_FALSE(leftOut.listed.empty());
    EXPECT_EQ(leftOut.listed.front().number, 3);
    EXPECT_EQ(leftOut.listed.front().text, "12,5 100");
    EXPECT_EQ(leftOut.listed.front().reason, io::LeftOutReason::NotANumber);
}

TEST(TxtReader, NulCharactersAreDropped) {
    TempDir dir;
    const std::string text = Lines(10, 0.5, 20, Ramp);
    std::string wide;
    for (char c : text) wide += std::string{c, '\0'};
    Probe p;
    ASSERT_EQ(Pattern_LoadTXT(p.h, dir.Write("w.txt", wide).c_str(), 0), 0);
    EXPECT_EQ(p.Profile().size(), 20u);
    EXPECT_EQ(p.F("End Angle"), 19.5f);
}

TEST(TxtReader, EvenStepsAreKeptAndChangingStepsResampled) {
    TempDir dir;
    {
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, dir.Write("even.txt", Lines(20, 0.02, 500, Ramp)).c_str(), 0), 0);
        EXPECT_EQ(p.Profile().size(), 500u);
    }
    // Steps of 0.02, then 0.05 (a change before the middle, which the first, middle and last
    // steps alone do not show); y = 2x, so straight lines between the points give it exactly.
    std::string text;
    std::vector<double> xs;
    double x = 20;
    for (int i = 0; i < 400; ++i) {
        xs.push_back(x);
        x += i < 150 ? 0.02 : 0.05;
    }
    std::string descending;
    for (double v : xs) {
        const std::string line = std::to_string(v) + " " + std::to_string(2 * v) + "\n";
        text += line;
        descending.insert(0, line);
    }
    for (const std::string& file : {text, descending}) {
        SCOPED_TRACE(&file == &text ? "ascending" : "descending");
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, dir.Write("uneven.txt", file).c_str(), 0), 0);
        // The even grid from the smallest x to the largest at the finer of the data's steps, so
        // that the part at 0.02 keeps its step.
        const std::vector<float> y = p.Profile();
        ASSERT_GT(y.size(), 2u);
        EXPECT_EQ(p.F("Start Angle"), 20);
        EXPECT_NEAR(p.F("End Angle"), xs.back(), 1e-4);
        const double step = (xs.back() - xs.front()) / static_cast<double>(y.size() - 1);
        EXPECT_NEAR(step, 0.02, 0.02 / static_cast<double>(y.size()));
        // Between the second point and the one before the last (the end intensities are the edge values).
        for (std::size_t i = 0; i < y.size(); ++i) {
            const double at = 20 + static_cast<double>(i) * step;
            if (at >= xs[1] && at <= xs[xs.size() - 2]) EXPECT_NEAR(y[i], 2 * at, 2e-3) << i;
        }
    }
}

// Even spreading is sound only when every written x lies within what its decimals, and those of
// the two ends, tell of its evenly spread place.
TEST(TextReaders, StepsAreUnevenOnlyBeyondWhatTheWrittenDecimalsExplain) {
    struct Written {
        std::vector<float> x;
        std::vector<double> units;
    };
    auto xs = [](int n, const std::function<double(int)>& x, const char* format) {
        Written values;
        char word[64];
        for (int i = 0; i < n; ++i) {
            std::snprintf(word, sizeof word, format, x(i));
            values.x.push_back(std::stof(word));
            values.units.push_back(io::LastDigitUnit(word));
        }
        return values;
    };
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    std::vector<double> jittered{5};
    for (int i = 1; i < 2000; ++i) jittered.push_back(jittered.back() + 0.015 + 0.01 * random());
    // Steps drifting from a to b over n points from first.
    auto drifting = [](double first, double a, double b, int n) {
        std::vector<double> x{first};
        for (int i = 0; i + 1 < n; ++i) x.push_back(x.back() + a + (b - a) * i / (n - 2));
        return x;
    };
    const std::vector<double> ccd = drifting(100, 1.2, 1.8, 2048), twoTheta = drifting(5, 0.012, 0.018, 3667);
    auto at = [](const std::vector<double>& x) { return [&x](int i) { return x[static_cast<std::size_t>(i)]; }; };
    struct Case {
        const char* what;
        Written x;
        bool uneven;
    } cases[] = {
        {"0.02 as %.2f", xs(2751, [](int i) { return 5 + 0.02 * i; }, "%.2f"), false},
        {"0.02 as %g", xs(4001, [](int i) { return 20 + 0.02 * i; }, "%g"), false},
        {"0.1 as %g", xs(901, [](int i) { return 10 + 0.1 * i; }, "%g"), false},
        {"0.0123 as %g across 100", xs(2000, [](int i) { return 90 + 0.0123 * i; }, "%g"), false},
        {"0.005 as %.2f", xs(2001, [](int i) { return 20 + 0.005 * i; }, "%.2f"), false},
        {"0.003 as %.2f", xs(1000, [](int i) { return 20 + 0.003 * i; }, "%.2f"), false},
        {"0.0001 as %.4f", xs(2001, [](int i) { return 28.3 + 0.0001 * i; }, "%.4f"), false},
        {"1 cm-1 as %.1f", xs(3001, [](int i) { return 200.0 + i; }, "%.1f"), false},
        {"1.928 cm-1 as %.0f", xs(1868, [](int i) { return 4000 - 1.928 * i; }, "%.0f"), false},
        {"0.5 as whole numbers", xs(201, [](int i) { return 10 + 0.5 * i; }, "%.0f"), false},
        {"downwards", xs(2751, [](int i) { return 60 - 0.02 * i; }, "%.2f"), false},
        {"a region cut out", xs(2501, [](int i) { return 5 + 0.02 * (i < 1250 ? i : i + 250); }, "%.2f"), true},
        {"0.01 then 0.1", xs(821, [](int i) { return i < 300 ? 5 + 0.01 * i : 8 + 0.1 * (i - 300); }, "%.2f"), true},
        {"0.015 to 0.025 as %.3f", xs(2000, at(jittered), "%.3f"), true},
        {"0.015 to 0.025 as %.2f", xs(2000, at(jittered), "%.2f"), true},
        {"1.2 to 1.8 cm-1 as whole numbers", xs(2048, at(ccd), "%.0f"), true},
        {"0.012 to 0.018 as %.2f", xs(3667, at(twoTheta), "%.2f"), true},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<std::int32_t>(c.x.x.size());
        EXPECT_EQ(io::StepsUneven(c.x.x, n, c.x.units), c.uneven) << c.what;
    }
    // Where a reader does not know how each x was written, the finest decimal of all is taken.
    for (const Case& c : cases) {
        if (std::string(c.what).find("%g") == std::string::npos) {
            EXPECT_EQ(io::StepsUneven(c.x.x, static_cast<std::int32_t>(c.x.x.size())), c.uneven) << c.what;
        }
    }
}

// Points whose steps drift, x written coarser than the drift: the stored profile is each point at
// the x the file gives, as numpy's linear interpolation reads it on the grid of the data's step
// (1 cm-1 as written for 1.2 to 1.8, 0.01 degrees for 0.012 to 0.018).
TEST(TxtReader, DriftingStepsWrittenCoarselyAreReadAtTheXTheFileGives) {
    using trov::pattern::testing::PythonHas;
    using trov::pattern::testing::RunPython;
    if (!PythonHas("numpy")) GTEST_SKIP() << "numpy not available under " TROV_PYTHON;
    struct Case {
        const char* what;
        double first, a, b;
        int n;
        const char* format;
        double step;
    } cases[] = {
        {"Raman, whole numbers", 100, 1.2, 1.8, 2048, "%.0f %.0f\n", 1},
        {"2-theta, two decimals", 5, 0.012, 0.018, 3667, "%.2f %.0f\n", 0.01},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        double x = c.first;
        const double span = c.n * (c.a + c.b) / 2;
        for (int i = 0; i < c.n; ++i) {
            char line[64];
            const double y = 200 + 3000 * std::exp(-0.5 * std::pow((x - c.first - span / 3) / (span / 200), 2)) + i % 7;
            std::snprintf(line, sizeof line, c.format, x, y);
            text += line;
            x += c.a + (c.b - c.a) * i / (c.n - 2);
        }
        const std::string path = dir.Write("drift.xy", text);
        Probe p;
        ASSERT_EQ(Pattern_LoadTXT(p.h, path.c_str(), 0), 0);
        const std::vector<float> got = p.Profile();
        char script[512];
        std::snprintf(script, sizeof script,
                      "import numpy as np\n"
                      "x, y = np.loadtxt('%s', unpack=True)\n"
                      "y[0], y[-1] = y[1], y[-2]\n"
                      "grid = np.linspace(x[0], x[-1], int(round((x[-1] - x[0]) / %g)) + 1)\n"
                      "print(x[0], x[-1], ' '.join(repr(v) for v in np.interp(grid, x, y)))\n",
                      path.c_str(), c.step);
        const auto want = RunPython(script);
        ASSERT_TRUE(want.has_value());
        ASSERT_EQ(got.size() + 2, want->size());
        const double scale = p.F("Scale Factor");
        EXPECT_NEAR(p.F("Start Angle") / scale, (*want)[0], 1e-3 * c.step);
        EXPECT_NEAR(p.F("End Angle") / scale, (*want)[1], 1e-3 * c.step);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], (*want)[i + 2], 1e-3 * std::fabs(got[i])) << i;
    }
}

TEST(TextReaders, TheResamplingGridSpansThePointsKeptNotTheLastLineRead) {
    // Uneven steps, then a last line whose x is read but whose intensity is not (TXT), or a
    // point that turns the run back and is dropped (DSC): its x lies just past the first x.
    const std::vector<double> xs = {20, 20.02, 20.04, 20.06, 20.08, 20.1, 20.15, 20.2, 20.25, 20.3, 20.35, 20.4};
    std::string points;
    for (double x : xs) points += std::to_string(x) + " " + std::to_string(2 * x) + "\n";
    std::string dscHeader;
    for (int i = 0; i < 48; ++i) dscHeader += "h\n";
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::int32_t (*load)(PatternHandle, const char*);
    } cases[] = {
        {"TXT", points + "20.0000001\n", [](PatternHandle h, const char* f) { return Pattern_LoadTXT(h, f, 0); }},
        {"DSC", dscHeader + points + "20.0000001 1\n",
         [](PatternHandle h, const char* f) { return Pattern_LoadDSC(h, f, 0, 1, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe p;
        ASSERT_EQ(c.load(p.h, dir.Write("stray.txt", c.text).c_str()), 0);
        const std::vector<float> y = p.Profile();
        ASSERT_FALSE(y.empty());
        EXPECT_LE(y.size(), xs.size() + 1);
        EXPECT_EQ(p.F("Start Angle"), 20);
        EXPECT_NEAR(p.F("End Angle"), 20.4, 1e-4);
        for (std::size_t i = 1; i + 1 < y.size(); ++i) EXPECT_NEAR(y[i], 2 * 20.0f, 1.0f) << i;
    }
}

TEST(TxtReader, TooFewPoints) {
    TempDir dir;
    Probe p;
    EXPECT_EQ(Pattern_LoadTXT(p.h, dir.Write("few.txt", "1 1\n2 2\n").c_str(), 0), -1);
    EXPECT_EQ(Pattern_LoadTXT(p.h, dir.Write("three.txt", "1 1\n2 2\n3 3\n").c_str(), 0), 2);
    EXPECT_EQ(Pattern_LoadTXT(p.h, "", 0), ENOENT);
    EXPECT_EQ(p.RootChildren(), 0u);
}

namespace {

// A measured pattern as an instrument's export writes it: a name line, a column header, then
// 2001 points from 20 to 60 at 0.02 (three peaks on a background), lines ending in CR LF.
std::vector<std::string> PlantedPoints() {
    std::vector<std::string> lines;
    char line[64];
    for (int i = 0; i <= 2000; ++i) {
        const double x = 20 + 0.02 * i;
        double y = 120 + 0.8 * (60 - x);
        for (double centre : {26.64, 33.16, 47.54}) y += 4800 * std::exp(-0.5 * std::pow((x - centre) / 0.09, 2));
        std::snprintf(line, sizeof line, "%.2f\t%d", x, static_cast<int>(std::lround(y)));
        lines.emplace_back(line);
    }
    return lines;
}

const std::string kPlantedHeader = "ID: planted quartz\r\n2Theta\tIntensity\r\n";
constexpr int kFirstDataLine = 3;  // the file line of point 0

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The lines with others put in after point `after`.
std::vector<std::string> WithLines(std::vector<std::string> lines, std::size_t after, const std::vector<std::string>& more) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, more.begin(), more.end());
    return lines;
}

// The lines with each mark replaced by another.
std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& mark, const std::string& by) {
    for (std::string& line : lines) line.replace(line.find(mark), mark.size(), by);
    return lines;
}

std::vector<std::string> Appended(std::vector<std::string> lines, const std::string& text) {
    for (std::string& line : lines) line += text;
    return lines;
}

// The lines each after its row number from the first (in quotes when given) and a separator, as
// a data frame is written with its row numbers.
std::vector<std::string> Numbered(std::vector<std::string> lines, std::size_t first, const std::string& quote,
                                  const std::string& separator) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k] = quote + std::to_string(first + k) + quote + separator + lines[k];
        if (separator != ",") lines[k].replace(lines[k].rfind(','), 1, separator);
    }
    return lines;
}

// The lines each as the layout writes row k with the x and y of the line (parted by a tab in it):
// a data frame's or a listing's row number before them.
std::vector<std::string> Laid(const std::vector<std::string>& lines,
                              const std::function<std::string(long, const std::string&, const std::string&)>& layout) {
    std::vector<std::string> laid;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t tab = lines[k].find_first_of("\t,");
        laid.push_back(layout(static_cast<long>(k), lines[k].substr(0, tab), lines[k].substr(tab + 1)));
    }
    return laid;
}

// A row number from the first, the step between rows, the text around it, and then x and y, all
// parted by the separator.
std::function<std::string(long, const std::string&, const std::string&)> RowThenXY(long first, long step,
                                                                                     const std::string& quote,
                                                                                     const std::string& separator,
                                                                                     const std::string& valueQuote = "") {
    return [=](long k, const std::string& x, const std::string& y) {
        return quote + std::to_string(first + step * k) + quote + separator + valueQuote + x + valueQuote + separator +
               valueQuote + y + valueQuote;
    };
}

// A pattern measured in two ranges, 2 to 4 and then 10 to 60 at 0.005, x and y parted by the
// separator, lines ending in CR LF; y = 100 + x, which straight lines between the points give
// exactly, across the gap too.
std::string TwoRanges(const char* separator) {
    std::string text;
    char line[64];
    for (int i = 0; i <= 10401; ++i) {
        const double x = i <= 400 ? 2 + 0.005 * i : 10 + 0.005 * (i - 401);
        std::snprintf(line, sizeof line, "%.3f%s%.3f\r\n", x, separator, 100 + x);
        text += line;
    }
    return text;
}

// Every item a text reader writes, as equal as two reads of one pattern give them.
void ExpectSameItems(Probe& got, Probe& want) {
    EXPECT_EQ(got.Profile(), want.Profile());
    for (const char* item : {"Start Angle", "End Angle", "Scale Factor", "maxIntensity", "minIntensity", "avgIntensity"})
        EXPECT_EQ(got.F(item), want.F(item)) << item;
    EXPECT_EQ(got.S("Chemical Name"), want.S("Chemical Name"));
}

}  // namespace

TEST(TxtReader, LinesThatAreNoPointsOfTheProfileAreLeftOutAndNamed) {
    using R = io::LeftOutReason;
    const std::vector<std::string> points = PlantedPoints();
    const std::string plain = kPlantedHeader + Joined(points);
    const int last = kFirstDataLine + static_cast<int>(points.size()) - 1;
    std::vector<std::string> descending(points.rbegin(), points.rend());
    std::vector<std::string> commaBlank = points;
    for (std::string& line : commaBlank) line.replace(line.find('\t'), 1, ", ");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, R>> listed;  // line number and why, in file order
        int count;
        std::string firstText;  // the text of the first line listed
    } cases[] = {
        {"a count under the data", plain + "2751 points\r\n", {{last + 1, R::NotInSequence}}, 1, "2751 points"},
        {"a last line 0", plain + "0\r\n", {{last + 1, R::NotInSequence}}, 1, "0"},
        {"a count that lands near the range", plain + "100 points\r\n", {{last + 1, R::NotInSequence}}, 1,
         "100 points"},
        {"an x alone a few steps on", plain + "60.10\r\n", {{last + 1, R::NotInSequence}}, 1, "60.10"},
        {"a line against the direction in the middle", kPlantedHeader + Joined(WithLines(points, 1000, {"30.00\t500"})),
         {{kFirstDataLine + 1001, R::NotInSequence}}, 1, "30.00\t500"},
        {"a far jump in the middle", kPlantedHeader + Joined(WithLines(points, 1500, {"4000.00\t812"})),
         {{kFirstDataLine + 1501, R::NotInSequence}}, 1, "4000.00\t812"},
        {"an x typed too far on in the middle", kPlantedHeader + Joined(WithLines(points, 1000, {"49.99\t500"})),
         {{kFirstDataLine + 1001, R::NotInSequence}}, 1, "49.99\t500"},
        {"a repeated x", kPlantedHeader + Joined(WithLines(points, 700, {"34.00\t150"})),
         {{kFirstDataLine + 701, R::RepeatedX}}, 1, "34.00\t150"},
        {"values that are not numbers",
         kPlantedHeader + Joined(WithLines(points, 300, {"26.01\tnan", "nan\t812", "26.01\t-Inf", "26.01\t1.#INF",
                                                          "  26.01\t#N/A  ", "26.01\tNaN"})),
         {{kFirstDataLine + 301, R::NotANumber},
          {kFirstDataLine + 302, R::NotANumber},
          {kFirstDataLine + 303, R::NotANumber},
          {kFirstDataLine + 304, R::NotANumber},
          {kFirstDataLine + 305, R::NotANumber},
          {kFirstDataLine + 306, R::NotANumber}},
         6, "26.01\tnan"},
        // A second scan is a range left out whole, not lines listed one by one (below).
        {"a second scan after the first", plain + Joined(points), {}, 0, ""},
        {"a byte-order mark before the first line", "\xEF\xBB\xBF" + plain, {}, 0, ""},
        {"a descending file", kPlantedHeader + Joined(descending), {}, 0, ""},
        // The data are judged on the whole file: a header line of numbers is no first point.
        {"a count of two numbers before the data", kPlantedHeader + "2001\t2\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence}}, 1, "2001\t2"},
        {"a header giving the range", kPlantedHeader + "20.00\t60.00\t0.02\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence}}, 1, "20.00\t60.00\t0.02"},
        {"a count before a descending file", kPlantedHeader + "2001 2\r\n" + Joined(descending),
         {{kFirstDataLine, R::NotInSequence}}, 1, "2001 2"},
        {"a date before the data", kPlantedHeader + "2024-05-01 10:32:11\r\n" + Joined(points),
         {{kFirstDataLine, R::NotANumber}}, 1, "2024-05-01 10:32:11"},
        {"a day and a time before the data", kPlantedHeader + "01/05/2024 10:32\r\n" + Joined(points),
         {{kFirstDataLine, R::NotANumber}}, 1, "01/05/2024 10:32"},
        {"values not wholly numbers among the data",
         kPlantedHeader + Joined(WithLines(points, 500, {"30.01\t12abc", "12abc", "30.01\t10:32"})),
         {{kFirstDataLine + 501, R::NotANumber},
          {kFirstDataLine + 502, R::NotANumber},
          {kFirstDataLine + 503, R::NotANumber}},
         3, "30.01\t12abc"},
        {"an x alone on the last line without line end", plain + "60.02", {{last + 1, R::NoPairAfterTheData}}, 1,
         "60.02"},
        {"a count of two numbers under the data", plain + "2001 2\r\n", {{last + 1, R::NotInSequence}}, 1,
         "2001 2"},
        {"x and y parted by a comma and a blank", kPlantedHeader + Joined(commaBlank), {}, 0, ""},
        {"values written as words among the data",
         kPlantedHeader + Joined(WithLines(points, 400, {"28.01\t-", "28.01\tn.d.", "-\t812", "n.d.  812"})),
         {{kFirstDataLine + 401, R::NotANumber},
          {kFirstDataLine + 402, R::NotANumber},
          {kFirstDataLine + 403, R::NotANumber},
          {kFirstDataLine + 404, R::NotANumber}},
         4, "28.01\t-"},
        {"a word for the intensity of the step next to the data",
         kPlantedHeader + "19.98\t-\r\n" + Joined(points) + "60.02\tn.d.\r\n",
         {{kFirstDataLine, R::NotANumber}, {last + 2, R::NotANumber}}, 2, "19.98\t-"},
        {"a few lines of a scan starting over in the middle",
         kPlantedHeader + Joined(WithLines(points, 1000, {"30.00\t500", "30.02\t510", "30.04\t520"})),
         {{kFirstDataLine + 1001, R::NotInSequence},
          {kFirstDataLine + 1002, R::NotInSequence},
          {kFirstDataLine + 1003, R::NotInSequence}},
         3, "30.00\t500"},
        // A few lines more than ten steps before the data's start or after their end are no data,
        // though their first value lies on the data's side.
        {"a step and a count before the data", kPlantedHeader + "0.02\t2001\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence}}, 1, "0.02\t2001"},
        {"wavelengths and their ratio, then start, step and end",
         kPlantedHeader + "1.54060 1.54443 0.5\r\n20.00 0.02 60.00\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence}, {kFirstDataLine + 1, R::NotInSequence}}, 2, "1.54060 1.54443 0.5"},
        {"a line before a descending file", kPlantedHeader + "60.50\t7\r\n" + Joined(descending),
         {{kFirstDataLine, R::NotInSequence}}, 1, "60.50\t7"},
        {"a last line past the end", plain + "70 3\r\n", {{last + 1, R::NotInSequence}}, 1, "70 3"},
        {"a last x typed too far on", plain + "69.80\t120\r\n", {{last + 1, R::NotInSequence}}, 1, "69.80\t120"},
        {"three lines past the end", plain + "61.00\t5\r\n61.02\t6\r\n61.04\t7\r\n",
         {{last + 1, R::NotInSequence}, {last + 2, R::NotInSequence}, {last + 3, R::NotInSequence}}, 3, "61.00\t5"},
        // A first column of row numbers, as pandas, R and instruments write text: x and y follow it.
        {"pandas' to_csv parted by tabs, of a cut frame",
         "ID: planted quartz\r\n\t2theta\tintensity\r\n" + Joined(Laid(points, RowThenXY(150, 1, "", "\t"))), {}, 0, ""},
        {"pandas' to_string", "ID: planted quartz\r\n      2theta  intensity\r\n" +
                                  Joined(Laid(points, [](long k, const std::string& x, const std::string& y) {
                                      char line[64];
                                      std::snprintf(line, sizeof line, "%-4ld  %6s  %9s", 150 + k, x.c_str(), y.c_str());
                                      return std::string(line);
                                  })),
         {}, 0, ""},
        {"pandas' to_string with a named index",
         "ID: planted quartz\r\n      2theta  intensity\r\nidx                   \r\n" +
             Joined(Laid(points, [](long k, const std::string& x, const std::string& y) {
                 char line[64];
                 std::snprintf(line, sizeof line, "%-4ld  %6s  %9s", 7 + k, x.c_str(), y.c_str());
                 return std::string(line);
             })),
         {}, 0, ""},
        {"an instrument's listing with point numbers",
         "ID: planted quartz\r\n  No.   2Theta     Counts\r\n" +
             Joined(Laid(points, [](long k, const std::string& x, const std::string& y) {
                 char line[64];
                 std::snprintf(line, sizeof line, "%5ld %8s0 %10s", 1 + k, x.c_str(), y.c_str());
                 return std::string(line);
             })),
         {}, 0, ""},
        {"R's write.table", "ID: planted quartz\r\n\"2theta\" \"intensity\"\r\n" +
                                Joined(Laid(points, RowThenXY(251, 1, "\"", " "))),
         {}, 0, ""},
        {"R's write.table parted by tabs", "ID: planted quartz\r\n\"2theta\"\t\"intensity\"\r\n" +
                                              Joined(Laid(points, RowThenXY(251, 1, "\"", "\t"))),
         {}, 0, ""},
    };
    TempDir dir;
    Probe want;
    ASSERT_EQ(Pattern_LoadTXT(want.h, dir.Write("a.xy", plain).c_str(), 0), 0);
    ASSERT_EQ(want.Profile().size(), points.size());
    EXPECT_EQ(want.S("Chemical Name"), "planted quartz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe got;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(got.h, dir.Write("variant.xy", c.text).c_str(), 0, leftOut), 0);
        ExpectSameItems(got, want);
        EXPECT_EQ(leftOut.count, c.count);
        std::vector<std::pair<int, R>> listed;
        for (const io::LeftOutLine& line : leftOut.listed) listed.emplace_back(line.number, line.reason);
        EXPECT_EQ(listed, c.listed);
        if (!leftOut.listed.empty()) {
            EXPECT_EQ(leftOut.listed.front().text, c.firstText);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSecondScanAsARange(leftOut, c.what, last, points, '\t'));
    }
}

// The comma-separated reader on the same pattern, under a header as spreadsheets write it: a line
// under the data that gives no x,y pair of its own (a count, a word) and a pair whose x does not
// continue the x values before it are no points and no last x, and are named.
TEST(CsvReader, LinesThatAreNoPointsOfTheProfileAreLeftOutAndNamed) {
    using R = io::LeftOutReason;
    std::vector<std::string> points = PlantedPoints();
    for (std::string& line : points) line[line.find('\t')] = ',';
    const std::string header = "2Theta,Intensity\r\ndeg,counts\r\n";
    const std::string plain = header + Joined(points);
    const int last = kFirstDataLine + static_cast<int>(points.size()) - 1;
    const std::vector<std::string> descending(points.rbegin(), points.rend());
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::tuple<int, R, std::string>> listed;  // line number, why and text, in file order
    } cases[] = {
        {"a count under the data", plain + "2751 points\r\n", {{last + 1, R::NotInSequence, "2751 points"}}},
        {"a word under the data", plain + "End\r\n", {{last + 1, R::NoPairAfterTheData, "End"}}},
        {"a total under the data", plain + "Total: 2001 points\r\n",
         {{last + 1, R::NoPairAfterTheData, "Total: 2001 points"}}},
        {"a last line 0,0", plain + "0,0\r\n", {{last + 1, R::NotInSequence, "0,0"}}},
        {"a word, a blank line and 0,0", plain + "End\r\n\r\n0,0\r\n",
         {{last + 1, R::NoPairAfterTheData, "End"}, {last + 3, R::NotInSequence, "0,0"}}},
        {"a pair against the direction in the middle", header + Joined(WithLines(points, 1000, {"30.00,500"})),
         {{kFirstDataLine + 1001, R::NotInSequence, "30.00,500"}}},
        {"a far jump in the middle", header + Joined(WithLines(points, 1500, {"  4000.00,812  "})),
         {{kFirstDataLine + 1501, R::NotInSequence, "4000.00,812"}}},
        {"an x typed too far on in the middle", header + Joined(WithLines(points, 1000, {"49.99,500"})),
         {{kFirstDataLine + 1001, R::NotInSequence, "49.99,500"}}},
        {"a header with a number of its own",
         "# planted quartz\r\nPoints 2001\r\n2001\r\n" + header + Joined(points), {}},
        {"a descending file", header + Joined(descending), {}},
        // A second scan is a range left out whole, not lines listed one by one (below).
        {"a second scan after the first", plain + Joined(points), {}},
        {"a descending file with a count under it", header + Joined(descending) + "2751 points\r\n",
         {{last + 1, R::NotInSequence, "2751 points"}}},
        // The data are judged on the whole file: a line of numbers before them is no first point,
        // and a value not wholly a number gives none.
        {"a count of two numbers before the data", header + "2001,2\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence, "2001,2"}}},
        {"a header giving the range", header + "20.00,60.00,0.02\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence, "20.00,60.00,0.02"}}},
        {"a step and a count before the data", header + "0.02,2001\r\n" + Joined(points),
         {{kFirstDataLine, R::NotInSequence, "0.02,2001"}}},
        {"a last pair past the end", plain + "70,3\r\n", {{last + 1, R::NotInSequence, "70,3"}}},
        {"a date and time before the data", header + "2024-05-01,10:32:11\r\n" + Joined(points),
         {{kFirstDataLine, R::NotANumber, "2024-05-01,10:32:11"}}},
        {"a day and an hour before the data", header + "01/05/2024,10:32\r\n" + Joined(points),
         {{kFirstDataLine, R::NotANumber, "01/05/2024,10:32"}}},
        {"values not wholly numbers among the data",
         header + Joined(WithLines(points, 300, {"26.01,12abc", "01/05/2024,10:32", "26.01,nan"})),
         {{kFirstDataLine + 301, R::NotANumber, "26.01,12abc"},
          {kFirstDataLine + 302, R::NotANumber, "01/05/2024,10:32"},
          {kFirstDataLine + 303, R::NotANumber, "26.01,nan"}}},
        // A value written as a word is no value: the line is no point, never the intensity before it.
        {"values written as words among the data",
         header + Joined(WithLines(points, 400, {"28.01,-", "28.01, n.d.", "-,812", "n.d.,812"})),
         {{kFirstDataLine + 401, R::NotANumber, "28.01,-"},
          {kFirstDataLine + 402, R::NotANumber, "28.01, n.d."},
          {kFirstDataLine + 403, R::NotANumber, "-,812"},
          {kFirstDataLine + 404, R::NotANumber, "n.d.,812"}}},
        {"a word for the intensity of the step next to the data",
         header + "19.98,-\r\n" + Joined(points) + "60.02,n.d.\r\n",
         {{kFirstDataLine, R::NotANumber, "19.98,-"}, {last + 2, R::NotANumber, "60.02,n.d."}}},
        {"a word under the data after a count", plain + "2751,points\r\n",
         {{last + 1, R::NotInSequence, "2751,points"}}},
        // Blanks around the comma are part of it, as in the same text read as x-y lines.
        {"x and y parted by a comma and a blank", header + Joined(Replaced(points, ",", ", ")), {}},
        {"x and y parted by a comma with blanks around it", header + Joined(Replaced(points, ",", "  ,\t")), {}},
        // A data frame written with its row numbers: x and y are the columns after them.
        {"a first column of row numbers", ",2theta,intensity\r\n" + Joined(Numbered(points, 0, "", ",")), {}},
        {"row numbers as R quotes them",
         "\"\",\"2theta\",\"intensity\"\r\n" + Joined(Numbered(points, 1, "\"", ",")), {}},
        {"row numbers and a blank after each comma",
         ", 2theta, intensity\r\n" + Joined(Numbered(points, 0, "", ", ")), {}},
        {"row numbers under a line of units",
         ",2theta,intensity\r\n,deg,counts\r\n" + Joined(Numbered(points, 0, "", ",")), {}},
        // Row numbers from wherever the frame was cut, under whatever the first column is named,
        // as pandas, R and instruments write them.
        {"row numbers of a cut frame", ",2theta,intensity\r\n" + Joined(Laid(points, RowThenXY(150, 1, "", ","))), {}},
        {"row numbers named as pandas reads them back",
         "Unnamed: 0,2theta,intensity\r\n" + Joined(Laid(points, RowThenXY(0, 1, "", ","))), {}},
        {"a named index", "idx,2theta,intensity\r\n" + Joined(Laid(points, RowThenXY(7, 1, "", ","))), {}},
        {"an instrument's point numbers", "No.,2Theta,Counts\r\n" + Joined(Laid(points, RowThenXY(1, 1, "", ","))), {}},
        {"point numbers without a names row", Joined(Laid(points, RowThenXY(1, 1, "", ","))), {}},
        {"row numbers of a frame sorted the other way",
         ",2theta,intensity\r\n" + Joined(Laid(points, RowThenXY(3000, -1, "", ","))), {}},
        {"row numbers of every other row kept",
         ",2theta,intensity\r\n" + Joined(Laid(points, RowThenXY(40, 2, "", ","))), {}},
        {"R's write.csv of a cut frame",
         "\"\",\"2theta\",\"intensity\"\r\n" + Joined(Laid(points, RowThenXY(251, 1, "\"", ","))), {}},
        {"every cell quoted", "\"2theta\",\"intensity\"\r\n" + Joined(Laid(points, [](long, const std::string& x, const std::string& y) {
             return "\"" + x + "\",\"" + y + "\"";
         })),
         {}},
        {"every cell of a cut frame quoted",
         "\"\",\"2theta\",\"intensity\"\r\n" + Joined(Laid(points, RowThenXY(251, 1, "\"", ",", "\""))), {}},
        // Rows labelled with their x under an empty first cell: the first column is x.
        {"a first column of x under an empty first cell", ",counts,esd\r\n" + Joined(Appended(points, ",11.0")), {}},
    };
    TempDir dir;
    Probe want;
    ASSERT_EQ(Pattern_LoadCSV(want.h, dir.Write("a.csv", plain).c_str(), 0, 0), 0);
    ASSERT_EQ(want.Profile().size(), points.size());
    EXPECT_EQ(want.F("Start Angle"), 20);
    EXPECT_EQ(want.F("End Angle"), 60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe got;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadCSVLeavingOut(got.h, dir.Write("variant.csv", c.text).c_str(), leftOut), 0);
        ExpectSameItems(got, want);
        EXPECT_EQ(leftOut.count, static_cast<std::int32_t>(c.listed.size()));
        std::vector<std::tuple<int, R, std::string>> listed;
        for (const io::LeftOutLine& line : leftOut.listed) listed.emplace_back(line.number, line.reason, line.text);
        EXPECT_EQ(listed, c.listed);
        ASSERT_NO_FATAL_FAILURE(ExpectSecondScanAsARange(leftOut, c.what, last, points, ','));
        if (!leftOut.ranges.empty()) {
            EXPECT_EQ(leftOut.readFirstX + ",", points.front().substr(0, points.front().find(',') + 1));
            EXPECT_EQ(leftOut.readLastX + ",", points.back().substr(0, points.back().find(',') + 1));
        }
    }
}

// A pattern measured in two ranges, 2 to 4 and then 10 to 60, as comma-separated pairs: the jump
// is a gap, and neither range is a line left out.
TEST(CsvReader, TwoRangesAreOnePattern) {
    const std::string text = "2Theta,Intensity\r\n" + TwoRanges(",");
    TempDir dir;
    Probe p;
    io::LeftOutLines leftOut;
    ASSERT_EQ(LoadCSVLeavingOut(p.h, dir.Write("ranges.csv", text).c_str(), leftOut), 0);
    EXPECT_TRUE(leftOut.empty()) << leftOut.count;
    EXPECT_EQ(p.F("Start Angle"), 2);
    EXPECT_NEAR(p.F("End Angle"), 60, 1e-4);
    // Each point at its own x: the profile is the even grid from 2 to 60 at the data's step
    // read off the straight lines between the points, never the points spread evenly over the range.
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 11601u);
    const double step = 0.005;
    for (std::size_t i = 1; i + 1 < y.size(); ++i) EXPECT_NEAR(y[i], 102 + static_cast<double>(i) * step, 1e-2) << i;
}

// What leaves no line out: a region cut out of the scan (each point then stays at its own x), a
// step that changes part way, and x written with fewer decimals than the step needs (as the text
// export writes a fine step).
TEST(TxtReader, GapsChangingStepsAndCoarselyWrittenXAreNoLinesLeftOut) {
    const std::vector<std::string> points = PlantedPoints();
    TempDir dir;
    {
        std::vector<std::string> gap(points.begin(), points.begin() + 1001);  // up to 40.00
        gap.insert(gap.end(), points.begin() + 1250, points.end());           // from 45.00
        Probe p;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(p.h, dir.Write("gap.xy", kPlantedHeader + Joined(gap)).c_str(), 0, leftOut), 0);
        EXPECT_TRUE(leftOut.empty()) << leftOut.listed.front().number;
        // Each point at its own x: the stored profile is the even grid from 20 to 60, read off the
        // straight lines between the written points, the end values as the edges.
        std::vector<std::pair<double, double>> written;
        for (const std::string& line : gap)
            written.emplace_back(std::stod(line), std::stod(line.substr(line.find('\t') + 1)));
        written.front().second = written[1].second;
        written.back().second = written[written.size() - 2].second;
        auto between = [&](double x) {
            std::size_t k = 1;
            while (k + 1 < written.size() && written[k].first <= x) ++k;
            const auto& [xa, ya] = written[k - 1];
            const auto& [xb, yb] = written[k];
            return ya + (yb - ya) * (x - xa) / (xb - xa);
        };
        // The grid is the scan's own: 0.02 from 20 to 60, as the whole scan's points.
        const std::vector<float> y = p.Profile();
        ASSERT_EQ(y.size(), points.size());
        EXPECT_EQ(p.F("Start Angle"), 20);
        EXPECT_NEAR(p.F("End Angle"), 60, 1e-4);
        const double step = 0.02;
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], between(20 + static_cast<double>(i) * step), 1e-3 * std::fabs(y[i]) + 1e-3) << i;
    }
    {
        // Points missing near either end, and a scale whose steps grow (a logarithmic one): the
        // first and last lines and every line between them are points.
        std::vector<std::string> missing = points;
        missing.erase(missing.end() - 4, missing.end() - 1);
        missing.erase(missing.begin() + 1, missing.begin() + 3);
        std::string logarithmic;
        for (int i = 0; i <= 60; ++i) logarithmic += std::to_string(std::pow(10.0, i / 10.0)) + " " + std::to_string(100 + i) + "\n";
        for (const auto& [name, text] : {std::pair{"missing.xy", kPlantedHeader + Joined(missing)},
                                         std::pair{"logarithmic.xy", logarithmic}}) {
            SCOPED_TRACE(name);
            Probe p;
            io::LeftOutLines leftOut;
            ASSERT_EQ(LoadTXTLeavingOut(p.h, dir.Write(name, text).c_str(), 0, leftOut), 0);
            EXPECT_TRUE(leftOut.empty()) << leftOut.listed.front().number;
            if (text.starts_with(kPlantedHeader)) {
                EXPECT_EQ(p.F("Start Angle"), 20);
                EXPECT_EQ(p.F("End Angle"), 60);
            } else {
                // The grid at the finest steps of a scale that grows a millionfold would hold
                // millions of points: it holds at most 20 for each point read.
                EXPECT_LE(p.Profile().size(), 20u * 61 + 1);
            }
        }
    }
    {
        // Steps drifting from 0.6 to 1.4 cm-1 written as whole numbers: an x written as the one
        // before it is a point of its own where the steps around it are below the last digit.
        std::string text;
        double x = 100;
        long last = 0;
        for (int i = 0; i < 2048; ++i) {
            last = std::lround(x);
            text += std::to_string(last) + " " + std::to_string(200 + i % 7) + "\n";
            x += 0.6 + 0.8 * i / 2046;
        }
        Probe p;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(p.h, dir.Write("drift.txt", text).c_str(), 0, leftOut), 0);
        EXPECT_TRUE(leftOut.empty()) << leftOut.listed.front().number;
        EXPECT_NEAR(p.F("Start Angle") / p.F("Scale Factor"), 100, 1e-3);
        EXPECT_NEAR(p.F("End Angle") / p.F("Scale Factor"), static_cast<double>(last), 1e-2);
    }
    {
        // A pattern measured in two ranges, 2 to 4 and then 10 to 60: the jump is a gap, and the
        // main range is no line left out.
        const std::string text = TwoRanges(" ");
        Probe p;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(p.h, dir.Write("ranges.xy", text).c_str(), 0, leftOut), 0);
        EXPECT_TRUE(leftOut.empty()) << leftOut.count;
        EXPECT_EQ(p.F("Start Angle"), 2);
        EXPECT_EQ(p.F("End Angle"), 60);
    }
    {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%.2f %d\n", i < 250 ? 20 + 0.02 * i : 25 + 0.05 * (i - 250), 100 + i % 17);
            text += line;
        }
        Probe p;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(p.h, dir.Write("uneven.xy", text).c_str(), 0, leftOut), 0);
        EXPECT_TRUE(leftOut.empty());
        EXPECT_EQ(p.F("Start Angle"), 20);
    }
    {
        // 201 points at 0.005 with x written with two decimals (as the text writer wrote them
        // before it wrote the decimals the step needs), so every other x repeats.
        std::vector<float> y(201);
        std::string coarse;
        for (std::size_t i = 0; i < y.size(); ++i) {
            y[i] = 100.0f + static_cast<float>(i % 13);
            char line[64];
            std::snprintf(line, sizeof line, "%.2f %.6f\n", 20.0 + 0.005 * static_cast<double>(i), static_cast<double>(y[i]));
            coarse += line;
        }
        const fs::path path = dir.Write("fine.txt", coarse);
        std::istringstream written(coarse);
        int repeats = 0;
        std::string previous;
        for (std::string line; std::getline(written, line); previous = line.substr(0, line.find(' ')))
            repeats += line.substr(0, line.find(' ')) == previous;
        ASSERT_GT(repeats, 50);
        // The text writer now writes each of them apart.
        Probe saved;
        GiveProfile(saved, y, 20, 21);
        const fs::path again = dir.path() / "again.txt";
        ASSERT_EQ(Pattern_SaveTXT(saved.h, again.c_str(), 1), 0);
        std::istringstream rewritten(ReadAll(again));
        std::set<std::string> xs;
        for (std::string line; std::getline(rewritten, line);) xs.insert(line.substr(0, line.find(' ')));
        EXPECT_EQ(xs.size(), y.size());
        Probe p;
        io::LeftOutLines leftOut;
        ASSERT_EQ(LoadTXTLeavingOut(p.h, path.c_str(), 0, leftOut), 0);
        EXPECT_TRUE(leftOut.empty());
        EXPECT_EQ(p.Profile().size(), y.size());
        EXPECT_EQ(p.F("Start Angle"), 20);
        EXPECT_EQ(p.F("End Angle"), 21);
    }
}

// A UTF-8 byte-order mark before the first line is no part of it, in every text reader.
TEST(TextReaders, AByteOrderMarkBeforeTheFirstLineChangesNothing) {
    std::string dscHeader;
    for (int i = 0; i < 24; ++i) dscHeader += "header " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        const char* name;
        std::string text;
        std::int32_t (*load)(PatternHandle, const char*);
    } cases[] = {
        {"TXT", "a.xy", Lines(20, 0.02, 300, Ramp, "\t", "\r\n"),
         [](PatternHandle h, const char* f) { return Pattern_LoadTXT(h, f, 0); }},
        {"TXT with a name line", "n.xy", "ID: quartz\n" + Lines(20, 0.02, 300, Ramp),
         [](PatternHandle h, const char* f) { return Pattern_LoadTXT(h, f, 0); }},
        {"CSV", "a.csv", Lines(10, 1, 11, Ramp, ","),
         [](PatternHandle h, const char* f) { return Pattern_LoadCSV(h, f, 0, 0); }},
        {"DSC", "d.txt", dscHeader + Lines(30, 1, 40, Ramp, " ", "\r\n"),
         [](PatternHandle h, const char* f) { return Pattern_LoadDSC(h, f, 0, 1, 2); }},
        {"MDI", "m.mdi", "Xquartz\r\n5.0 0.02 1.0 CU 1.5406 5.1 6\r\n1 2 3 4 5 6\r\n",
         [](PatternHandle h, const char* f) { return Pattern_LoadMDI(h, f); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe plain, marked;
        ASSERT_EQ(c.load(plain.h, dir.Write(c.name, c.text).c_str()), 0);
        ASSERT_EQ(c.load(marked.h, dir.Write(std::string("bom_") + c.name, "\xEF\xBB\xBF" + c.text).c_str()), 0);
        ExpectSameItems(marked, plain);
        EXPECT_EQ(marked.S("Comment"), plain.S("Comment"));
    }
}

// ---- DSC -------------------------------------------------------------------------------------

TEST(DscReader, HeaderLinesAndChosenColumns) {
    TempDir dir;
    // 24 lines written with carriage return and line feed are 48 line reads.
    std::string text;
    for (int i = 0; i < 24; ++i) text += "header " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i) + " " + std::to_string(50 + i) + " " + std::to_string(1000 + i) + "\r\n";
    Probe p;
    ASSERT_EQ(Pattern_LoadDSC(p.h, dir.Write("d.txt", text).c_str(), 0, 2, 3), 0);
    const std::vector<float> y = p.Profile();
    // The first line's y is 1000 (not 0), so it is the first point; the last point is dropped.
    ASSERT_EQ(y.size(), 19u);
    EXPECT_EQ(y[5], 1005);
    EXPECT_EQ(p.F("Start Angle"), 50);
    EXPECT_EQ(p.F("End Angle"), 69);  // the x of the last data line read
    EXPECT_EQ(p.S("Chemical Name"), "(Unknown)");
    const std::string comment = p.S("Comment");
    EXPECT_NE(comment.find("header 0"), std::string::npos);
    EXPECT_NE(comment.find("header 23"), std::string::npos);
    EXPECT_EQ(comment.find("1000"), std::string::npos);

    // A y column outside 1..15 gives no point at all.
    Probe q;
    EXPECT_EQ(Pattern_LoadDSC(q.h, dir.Write("d.txt", text).c_str(), 0, 1, 16), -1);
}

TEST(DscReader, StopsWhereTheRunTurnsBack) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 48; ++i) text += "h\n";
    for (int t = 250; t <= 300; ++t) text += std::to_string(t) + " " + std::to_string(t * 2) + "\n";
    for (int t = 299; t >= 200; --t) text += std::to_string(t) + " " + std::to_string(t * 3) + "\n";
    Probe p;
    ASSERT_EQ(Pattern_LoadDSC(p.h, dir.Write("turn.txt", text).c_str(), 0, 1, 2), 0);
    // Points 250..300 and the first cooling point 299, which stops the reading and is dropped.
    EXPECT_EQ(p.Profile().size(), 51u);
    EXPECT_EQ(p.F("Start Angle"), 250);
    EXPECT_FLOAT_EQ(p.F("End Angle"), 299);
    EXPECT_FLOAT_EQ(p.F("Scale Factor"), 1);
}

// ---- MDI -------------------------------------------------------------------------------------

TEST(MdiReader, ReadsThePointCountHoweverTheValuesAreSpread) {
    TempDir dir;
    std::string text = "  xquartz sample\r\n";
    text += "junk line\r\n";
    text += "5.0 0.02 1.0 CU 1.5406 85.0 4001\r\n";
    for (int i = 0; i < 4001; ++i) text += std::to_string(i % 97) + (i % 7 == 6 ? "\r\n" : "  ");
    text += "999 999 999\n";
    Probe p;
    ASSERT_EQ(Pattern_LoadMDI(p.h, dir.Write("m.mdi", text).c_str()), 0);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 4001u);
    EXPECT_EQ(y[0], 0);  // no edge values for MDI
    EXPECT_EQ(y[4000], 4000 % 97);
    EXPECT_EQ(p.S("Chemical Name"), "quartz sample");
    EXPECT_EQ(p.Type("Wavelength"), ItemType::Double);
    EXPECT_FLOAT_EQ(p.F("Wavelength"), 1.5406f);
    EXPECT_EQ(p.F("Start Angle"), 5);
    EXPECT_EQ(p.F("End Angle"), 85);
    EXPECT_EQ(p.F("maxIntensity"), 96);
}

TEST(MdiReader, MissingValuesCountAsZeroAndAHeaderIsRequired) {
    TempDir dir;
    Probe p;
    ASSERT_EQ(Pattern_LoadMDI(p.h, dir.Write("short.mdi", "Xname\n10 0.5 0 w 1.5 20 6\n1 2 3 x 5\n").c_str()), 0);
    EXPECT_EQ(p.Profile(), (std::vector<float>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(Pattern_LoadMDI(p.h, dir.Write("nohead.mdi", "Xname\n10 0 0 w 1.5 20 6\n").c_str()), 2);
    // A wide range is divided by 100.
    Probe q;
    ASSERT_EQ(Pattern_LoadMDI(q.h, dir.Write("wide.mdi", "Xab\n4000 10 0 w 0 400 4\n1 2 3 4\n").c_str()), 0);
    EXPECT_FLOAT_EQ(q.F("Start Angle"), 4);
    EXPECT_FLOAT_EQ(q.F("End Angle"), 40);
    EXPECT_EQ(q.Profile(), (std::vector<float>{4, 3, 2, 1}));
    EXPECT_EQ(q.S("Chemical Name"), "ab");
}

// ---- writer ----------------------------------------------------------------------------------

TEST(TxtWriter, WritesXInTheFilesOwnUnit) {
    TempDir dir;
    Probe p;
    const float y[] = {1.5f, 2, 3};
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y, 3));
    Pattern_SetItem(p.h, "Profile", &profile);
    const Variant start = Variant::R4(10), end = Variant::R4(11), scale = Variant::R4(0.01f);
    Pattern_SetItem(p.h, "Start Angle", &start);
    Pattern_SetItem(p.h, "End Angle", &end);
    Pattern_SetItem(p.h, "Scale Factor", &scale);
    const fs::path path = dir.path() / "out.txt";
    ASSERT_EQ(Pattern_SaveTXT(p.h, path.c_str(), 1), 0);
    EXPECT_EQ(ReadAll(path), "1000.00 1.5\n1050.00 2\n1100.00 3\n");
    ASSERT_EQ(Pattern_SaveTXT(p.h, path.c_str(), 0), 0);
    EXPECT_EQ(ReadAll(path), "1.5\n2\n3\n");

    // The processed profile wins; an empty x range writes an empty file.
    const float z[] = {7, 8};
    const Variant processed = Variant::Array(SafeArray::FromValues(VT_R4, z, 2));
    Pattern_SetItem(p.h, "Processed Profile", &processed);
    ASSERT_EQ(Pattern_SaveTXT(p.h, path.c_str(), 1), 0);
    EXPECT_EQ(ReadAll(path), "1000.00 7\n1100.00 8\n");
    Pattern_SetItem(p.h, "End Angle", &start);
    ASSERT_EQ(Pattern_SaveTXT(p.h, path.c_str(), 1), 0);
    EXPECT_EQ(ReadAll(path), "");
    EXPECT_EQ(Pattern_SaveTXT(0, path.c_str(), 1), -1);
    EXPECT_EQ(Pattern_SaveTXT(p.h, (dir.path() / "no" / "such.txt").c_str(), 1), ENOENT);
}

// Intensities over many decades, and singles whose shortest form lies next to the middle of two
// singles, read back as the same singles, through a double as numpy's loadtxt reads them.
TEST(TxtWriter, IntensitiesReadBackAsTheSameSingles) {
    TempDir dir;
    Probe p;
    std::vector<float> y;
    for (int i = 0; i < 2000; ++i) y.push_back(2.5e-3f * std::pow(10.0f, -3.5f * i / 1999.0f) * (1 + 0.37f * std::sin(i * 1.7f)));
    for (std::uint32_t bits : {0x3f800001u, 0x4b7fffffu, 0x00800000u, 0x7f7fffffu, 0x33d6bf95u}) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        y.push_back(v);
    }
    GiveProfile(p, y, 1, 3);
    const fs::path path = dir.path() / "out.txt";
    ASSERT_EQ(Pattern_SaveTXT(p.h, path.c_str(), 0), 0);
    std::istringstream written(ReadAll(path));
    std::size_t i = 0;
    for (std::string line; std::getline(written, line); ++i) {
        ASSERT_LT(i, y.size());
        EXPECT_EQ(static_cast<float>(std::strtod(line.c_str(), nullptr)), y[i]) << line;
        EXPECT_EQ(std::strtof(line.c_str(), nullptr), y[i]) << line;
        EXPECT_LE(line.size(), 15u) << line;
    }
    EXPECT_EQ(i, y.size());
}

// A scan of two windows, 20 to 22 and 40 to 42 at 0.01, written out as x and intensity lines or as
// CSV leaves out the points its reader made up across the gap: read back, it has the same gap and
// the same points; the intensities alone keep every point, as they stand at even steps.
TEST(TxtWriter, LinesWithXLeaveOutThePointsMadeUpAcrossAGap) {
    TempDir dir;
    std::string text;
    for (const auto [from, to] : {std::pair{2000, 2200}, std::pair{4000, 4200}})
        for (int k = from; k <= to; ++k) {
            char line[48];
            std::snprintf(line, sizeof line, "%.2f %.0f\n", 0.01 * k, 300 + 100 * std::sin(0.05 * k));
            text += line;
        }
    Probe read;
    ASSERT_EQ(Pattern_LoadTXT(read.h, dir.Write("windows.xy", text).c_str(), 0), 0);
    const std::vector<float> gap = read.Profile("Unmeasured Ranges");
    ASSERT_EQ(gap, (std::vector<float>{22, 40}));
    for (const auto [kind, name] : {std::pair{1, "again.xy"}, std::pair{2, "again.csv"}}) {
        SCOPED_TRACE(name);
        const fs::path path = dir.path() / name;
        ASSERT_EQ(Pattern_SaveTXT(read.h, path.c_str(), kind), 0);
        std::istringstream written(ReadAll(path));
        int lines = 0;
        for (std::string line; std::getline(written, line); ++lines) {
            const double x = std::stod(line);
            EXPECT_FALSE(x > 22.005 && x < 39.995) << line;
        }
        EXPECT_EQ(lines, 402);
        Probe again;
        ASSERT_EQ(kind == 2 ? Pattern_LoadCSV(again.h, path.c_str(), 0, 0) : Pattern_LoadTXT(again.h, path.c_str(), 0), 0);
        EXPECT_EQ(again.Profile("Unmeasured Ranges"), gap);
        // Both write x with the decimals the step needs (two for 0.01) and read back alike.
        const std::vector<float> before = read.Profile(), after = again.Profile();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], kind == 2 ? 0.01f : 0.0f) << i;
        EXPECT_EQ(again.F("Start Angle"), read.F("Start Angle"));
        EXPECT_EQ(again.F("End Angle"), read.F("End Angle"));
    }
    const fs::path alone = dir.path() / "alone.txt";
    ASSERT_EQ(Pattern_SaveTXT(read.h, alone.c_str(), 0), 0);
    std::istringstream values(ReadAll(alone));
    int lines = 0;
    for (std::string line; std::getline(values, line);) ++lines;
    EXPECT_EQ(static_cast<std::size_t>(lines), read.Profile().size());
}

// A cell left empty, as pandas writes a missing value, is no point and is named with its line and
// column, as a value written as a word is; never the intensity before it taken in its place.
TEST(TextReaders, AnEmptyCellIsNamedByItsLineAndColumn) {
    using R = io::LeftOutReason;
    const std::vector<std::string> points = PlantedPoints();
    std::vector<std::string> pairs = points;
    for (std::string& line : pairs) line[line.find('\t')] = ',';
    using Listed = std::vector<std::tuple<int, R, int, std::string>>;  // line, why, column, text
    struct Case {
        const char* what;
        bool csv;
        std::string text;
        Listed listed;
    } cases[] = {
        {"pairs", true, "2theta,intensity\r\n" + Joined(WithLines(pairs, 400, {"28.01,", ",812"})),
         {{403, R::EmptyCell, 2, "28.01,"}, {404, R::EmptyCell, 1, ",812"}}},
        {"pairs after row numbers", true,
         ",2theta,intensity\r\n" + Joined(Laid(WithLines(pairs, 400, {"28.01,", ",812"}), RowThenXY(150, 1, "", ","))),
         {{403, R::EmptyCell, 3, "551,28.01,"}, {404, R::EmptyCell, 2, "552,,812"}}},
        {"columns parted by tabs", false, kPlantedHeader + Joined(WithLines(points, 400, {"28.01\t"})),
         {{kFirstDataLine + 401, R::EmptyCell, 2, "28.01"}}},
        {"columns parted by tabs after row numbers", false,
         "ID: planted quartz\r\n\t2theta\tintensity\r\n" +
             Joined(Laid(WithLines(points, 400, {"28.01\t", "\t812"}), RowThenXY(150, 1, "", "\t"))),
         {{kFirstDataLine + 401, R::EmptyCell, 3, "551\t28.01"}, {kFirstDataLine + 402, R::EmptyCell, 2, "552\t\t812"}}},
    };
    TempDir dir;
    Probe wantCsv, wantTxt;
    ASSERT_EQ(Pattern_LoadCSV(wantCsv.h, dir.Write("a.csv", "2theta,intensity\r\n" + Joined(pairs)).c_str(), 0, 0), 0);
    ASSERT_EQ(Pattern_LoadTXT(wantTxt.h, dir.Write("a.xy", kPlantedHeader + Joined(points)).c_str(), 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe got;
        io::LeftOutLines leftOut;
        const std::string file = dir.Write(c.csv ? "variant.csv" : "variant.xy", c.text);
        ASSERT_EQ(c.csv ? LoadCSVLeavingOut(got.h, file.c_str(), leftOut) : LoadTXTLeavingOut(got.h, file.c_str(), 0, leftOut),
                  0);
        ExpectSameItems(got, c.csv ? wantCsv : wantTxt);
        Listed listed;
        for (const io::LeftOutLine& line : leftOut.listed)
            listed.emplace_back(line.number, line.reason, line.column, line.text);
        EXPECT_EQ(listed, c.listed);
        for (const io::LeftOutLine& line : leftOut.listed)
            EXPECT_EQ(io::LeftOutWhy(line), "column " + std::to_string(line.column) + " empty");
    }
}

// A file whose only x is a channel number reads the channels as x, with or without a third column
// (the errors of the counts): its second column, the intensities, does not go on in one direction.
TEST(TextReaders, ChannelNumbersWithoutAnotherXAreX) {
    const std::vector<std::string> points = PlantedPoints();
    const auto channels = [&](const char* separator, bool errors) {
        return Joined(Laid(points, [=](long k, const std::string&, const std::string& y) {
            return std::to_string(k + 1) + separator + y + (errors ? std::string(separator) + "11" : "");
        }));
    };
    TempDir dir;
    for (const bool csv : {true, false}) {
        SCOPED_TRACE(csv ? "csv" : "text");
        const char* separator = csv ? "," : "\t";
        const char* name = csv ? "c.csv" : "c.xy";
        Probe two, three;
        auto load = [&](Probe& p, const std::string& text) {
            const std::string file = dir.Write(name, text);
            return csv ? Pattern_LoadCSV(p.h, file.c_str(), 0, 0) : Pattern_LoadTXT(p.h, file.c_str(), 0);
        };
        ASSERT_EQ(load(two, channels(separator, false)), 0);
        ASSERT_EQ(load(three, channels(separator, true)), 0);
        ExpectSameItems(three, two);
        const std::vector<float> y = two.Profile();
        ASSERT_EQ(y.size(), points.size());
        // The profile is the intensities in order, the range the channels' (divided as the reader divides a wide range).
        EXPECT_EQ(y[1000], std::stof(points[1000].substr(points[1000].find('\t') + 1)));
        EXPECT_NEAR(two.F("End Angle") / two.F("Start Angle"), 2001, 1e-3);
    }
}

// The export's CSV and CIF kinds read back through the program's own readers as the profile and
// range written, and the CSV as numpy reads a comma-separated file.
TEST(TxtWriter, CsvAndCifReadBackAsTheProfileAndRangeWritten) {
    TempDir dir;
    Probe p;
    std::vector<float> y(200);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 100.0f + 50.0f * std::sin(0.1f * static_cast<float>(i));
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
    Pattern_SetItem(p.h, "Profile", &profile);
    const Variant start = Variant::R4(10.0f), end = Variant::R4(13.98f), name = Variant::Str("/data/BT 86.raw");
    Pattern_SetItem(p.h, "Start Angle", &start);
    Pattern_SetItem(p.h, "End Angle", &end);
    Pattern_SetItem(p.h, "Text Information:File Name", &name);
    const fs::path csv = dir.path() / "out.csv", cif = dir.path() / "out.cif";
    ASSERT_EQ(Pattern_SaveTXT(p.h, csv.c_str(), 2), 0);
    ASSERT_EQ(Pattern_SaveTXT(p.h, cif.c_str(), 3), 0);
    EXPECT_EQ(ReadAll(cif).rfind("data_BT_86.raw\n", 0), 0u) << ReadAll(cif).substr(0, 80);
    for (const auto& [file, load] :
         {std::pair{csv, +[](PatternHandle h, const char* f) { return Pattern_LoadCSV(h, f, 0, 0); }},
          std::pair{cif, +[](PatternHandle h, const char* f) { return Pattern_LoadCIF(h, f); }}}) {
        SCOPED_TRACE(file.string());
        Probe q;
        ASSERT_EQ(load(q.h, file.c_str()), 0);
        const std::vector<float> read = q.Profile();
        ASSERT_EQ(read.size(), y.size());
        // The CSV reader gives the end points their neighbours' values, as it does for any file.
        const std::size_t edge = file == csv ? 1 : 0;
        for (std::size_t i = edge; i + edge < y.size(); ++i) EXPECT_NEAR(read[i], y[i], 1e-4f) << i;
        EXPECT_NEAR(q.F("Start Angle"), 10.0f, 1e-4f);
        EXPECT_NEAR(q.F("End Angle"), 13.98f, 1e-4f);
    }
    if (!pattern::testing::PythonHas("numpy")) GTEST_SKIP() << "no numpy";
    const auto numbers = pattern::testing::RunPython("import numpy as np\nd = np.loadtxt('" + csv.string() +
                                            "', delimiter=',')\nprint(d.shape[0], d.shape[1], d[0,0], d[-1,0], d[7,1])\n");
    ASSERT_TRUE(numbers);
    ASSERT_EQ(numbers->size(), 5u);
    EXPECT_EQ((*numbers)[0], 200);
    EXPECT_EQ((*numbers)[1], 2);
    EXPECT_NEAR((*numbers)[2], 10.0, 1e-5);
    EXPECT_NEAR((*numbers)[3], 13.98, 1e-4);
    EXPECT_NEAR((*numbers)[4], y[7], 1e-4);
}

// A file measured over separate windows is spread over one even grid, a straight line across each
// gap: the record keeps where those gaps lie, in its stored x, as the pairs of measured points
// around them. A point or a few missing, a step that changes, steps that drift or jitter, or x
// written coarsely leave no gap, and those records hold no such item.
TEST(TextReaders, TheRecordKeepsWhereItsDataWereNotMeasured) {
    auto range = [](int first, int last, int every = 1) {
        std::vector<long> at;
        for (int k = first; k <= last; k += every) at.push_back(k);
        return at;
    };
    auto joined = [](std::vector<long> a, const std::vector<long>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto without = [](std::vector<long> at, std::initializer_list<long> gone) {
        for (long g : gone) std::erase(at, g);
        return at;
    };
    // x = unit * k for each k, with y a few peaks on a background, "x<separator>y" a line.
    auto file = [](const std::vector<long>& at, double unit, const char* format, const char* separator) {
        std::string text;
        char x[32], line[96];
        for (long k : at) {
            std::snprintf(x, sizeof x, format, unit * static_cast<double>(k));
            const double y = 200 + 1000 * std::exp(-0.5 * std::pow(std::fmod(unit * static_cast<double>(k), 0.7) / 0.05, 2));
            std::snprintf(line, sizeof line, "%s%s%.1f\n", x, separator, y);
            text += line;
        }
        return text;
    };
    std::vector<long> drifting{100};
    for (int i = 0; i < 600; ++i) drifting.push_back(drifting.back() + 120 + 60 * i / 599);  // 1.2 to 1.8
    std::vector<long> jittered{15000};
    std::uint32_t seed = 7;
    for (int i = 0; i < 1500; ++i) {
        seed = seed * 1664525u + 1013904223u;
        jittered.push_back(jittered.back() + 15 + static_cast<long>(seed >> 29));  // 0.015 to 0.022
    }
    struct Case {
        std::string name;
        std::vector<long> at;
        double unit;
        const char* format;
        std::vector<float> gaps;  // in stored x
    };
    const std::vector<Case> cases = {
        {"windows.xy", joined(range(20000, 22000), range(40000, 42000)), 0.001, "%.3f", {22, 40}},
        {"windows.csv", joined(range(20000, 22000), range(40000, 42000)), 0.001, "%.3f", {22, 40}},
        {"three.xy", joined(joined(range(1000, 1500), range(2500, 3000)), range(5000, 5200)), 0.01, "%.2f",
         {15, 25, 30, 50}},
        // Raman shifts 200 to 3200 at 1, stored divided by 100.
        {"raman.txt", without(range(200, 3200), {}), 1, "%.0f", {}},
        {"raman_cut.txt", joined(range(200, 1799), range(2601, 3200)), 1, "%.0f", {17.99f, 26.01f}},
        {"four_steps.xy", without(range(500, 1500), {900, 901, 902}), 0.02, "%.2f", {17.98f, 18.06f}},
        {"even.xy", range(500, 1500), 0.02, "%.2f", {}},
        {"one_missing.xy", without(range(500, 1500), {700}), 0.02, "%.2f", {}},
        {"two_missing.xy", without(range(500, 1500), {700, 701, 1200, 1300, 1301}), 0.02, "%.2f", {}},
        {"step_change.xy", joined(range(500, 800), range(805, 3000, 5)), 0.01, "%.2f", {}},
        {"coarse_then_fine.xy", joined(range(100, 800, 10), range(801, 1200)), 0.01, "%.2f", {}},
        {"drifting_whole.txt", drifting, 0.01, "%.0f", {}},
        {"drifting.txt", drifting, 0.01, "%.2f", {}},
        {"jittered.xy", jittered, 0.001, "%.3f", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool csv = c.name.ends_with(".csv");
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(descending ? "descending" : "ascending");
            std::vector<long> at = c.at;
            if (descending) std::reverse(at.begin(), at.end());
            const std::string path = dir.Write(c.name, file(at, c.unit, c.format, csv ? "," : " "));
            Probe p;
            ASSERT_EQ(csv ? Pattern_LoadCSV(p.h, path.c_str(), 0, 0) : Pattern_LoadTXT(p.h, path.c_str(), 0), 0);
            const std::vector<float> gaps = p.Profile("Unmeasured Ranges");
            EXPECT_EQ(p.Has("Unmeasured Ranges"), !c.gaps.empty());
            ASSERT_EQ(gaps.size(), c.gaps.size());
            for (std::size_t k = 0; k < gaps.size(); ++k) EXPECT_NEAR(gaps[k], c.gaps[k], 1e-4 * c.gaps[k]) << k;
        }
    }
}
