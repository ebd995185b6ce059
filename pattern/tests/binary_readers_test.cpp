/*
 * Builds small binary files in memory, saves them to a temporary folder, loads them through the
 * exported RAW, SPC and OPUS readers and checks what the record holds afterwards. Expected values
 * follow from the generated counts, so they can be worked out by hand. The builders place fields
 * at fixed byte offsets, and many failure tests change or cut one field of an otherwise valid
 * file. The tests also pin down what a failed load does to the record, which differs between
 * formats and versions: it may stay untouched or be emptied down to one empty list.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>

#include "pattern/io/byte_reader.h"
#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::readertest;
using namespace trov::pattern;

namespace {

// The counts run from 100 to 149 and start again every 50 points, so 2000 points make 40 whole
// cycles with a mean of exactly 124.5.
double Counts(std::int32_t i) { return 100 + (i % 50); }

// A record that holds only the empty List "CIF Items".
void ExpectOnlyEmptyCifItems(Probe& p) {
    // An exact count of 1 also shows that items set before the load are gone. A failed ASSERT
    // leaves only this helper, so the calling test carries on.
    ASSERT_EQ(p.RootChildren(), 1u);
    const PatternItem* cif = p.Item("CIF Items");
    ASSERT_NE(cif, nullptr);
    EXPECT_TRUE(cif->IsList());
    EXPECT_TRUE(cif->Children().empty());
}

}  // namespace

TEST(ByteReader, NeverReadsPastTheEnd) {
    const unsigned char data[] = {1, 0, 0, 0, 0xFF, 'A', 'B', 0, 'C'};
    io::ByteReader r(data, sizeof data);
    EXPECT_EQ(r.At<std::int32_t>(0).value(), 1);
    // Four bytes from offset 6 would end at 10, one past the nine there are. The next offset is
    // 2^64 - 2, where adding the size would wrap round to 2 and look valid, so the bound cannot be
    // checked with that sum.
    EXPECT_FALSE(r.At<std::int32_t>(6).has_value());
    EXPECT_FALSE(r.At<std::int32_t>(~std::uint64_t{0} - 1).has_value());
    EXPECT_EQ(r.AtOr<std::int16_t>(8, -7), -7);
    EXPECT_EQ(r.At<std::uint8_t>(4).value(), 0xFF);
    // Text ends at whichever comes first: a zero byte (offset 7 here), the end of the data or the
    // length given. A start beyond the data gives an empty text.
    EXPECT_EQ(r.TextAt(5, 10), "AB");
    EXPECT_EQ(r.TextAt(8, 10), "C");
    EXPECT_EQ(r.TextAt(5, 1), "A");
    EXPECT_EQ(r.TextAt(100, 10), "");
    // Position 9, just past the last byte, is a valid place to stand, though nothing can be read
    // or skipped from there.
    EXPECT_FALSE(r.Seek(10));
    EXPECT_TRUE(r.Seek(9));
    std::uint8_t b;
    EXPECT_FALSE(r.Read(b));
    EXPECT_FALSE(r.Skip(1));
}

// ---- RAW -------------------------------------------------------------------------------------

TEST(RawReader, Version3GivesTheRangeOneStepPastTheLastPoint) {
    TempDir dir;
    Probe p;
    const std::string path = dir.Write("a.raw", MakeRaw101(2000, 5.0, 0.02, Counts).bytes());
    ASSERT_EQ(Pattern_LoadRAW(p.h, path.c_str()), 0);
    EXPECT_EQ(p.F("Start Angle"), 5);
    // The end is start + count * step = 5 + 2000 * 0.02 = 45, although the last point lies at
    // 44.98. The density is taken over this longer range: 1999 / 40 = 49.975 points a degree, not
    // 50.
    EXPECT_EQ(p.F("End Angle"), 45);
    EXPECT_FLOAT_EQ(p.record().PointsPerDegree(), 49.975f);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 2000u);
    EXPECT_EQ(y[0], 100);  // no edge values for RAW files
    EXPECT_EQ(y[1999], 100 + 1999 % 50);
    EXPECT_EQ(p.F("maxIntensity"), 149);
    EXPECT_EQ(p.F("minIntensity"), 100);
    EXPECT_EQ(p.F("Sample Counts Maximum"), 149);
    EXPECT_FLOAT_EQ(p.F("avgIntensity"), 124.5f);
    EXPECT_FLOAT_EQ(p.F("Sample Counts Mean"), 124.5f);
    EXPECT_EQ(p.S("Chemical Name"), "sample");
    EXPECT_EQ(p.Type("Wavelength"), ItemType::Double);
    EXPECT_FLOAT_EQ(p.F("Wavelength"), 1.5406f);
    EXPECT_EQ(p.S("Text Information:File Name"), path);
    const std::pair<const char*, const char*> texts[] = {
        {"File format version", "RAW1.01"}, {"Date", "03/04/10"},     {"Time", "20:59:14"},
        {"User", "user"},                   {"Site", "site"},         {"Comment", "comment"},
        {"Goniometer Model", "Theta/2-Theta D5005"}, {"Sample Changer", "40-position"},
        {"T or R", "Reflection"},           {"x-start", "Not present."}, {"z-start", "Not present."},
        {"Detector", "PSD"},
    };
    for (auto [name, text] : texts) EXPECT_EQ(p.S((std::string("CIF Items:") + name).c_str()), text) << name;
    EXPECT_FLOAT_EQ(p.F("CIF Items:y-start"), 1.25f);
    EXPECT_EQ(p.Type("CIF Items:y-start"), ItemType::Float);
    EXPECT_FLOAT_EQ(p.F("CIF Items:Scan Increment"), 0.02f);
    EXPECT_EQ(p.Type("CIF Items:Generator Voltage (kV)"), ItemType::Long);
    EXPECT_EQ(p.F("CIF Items:Generator Voltage (kV)"), 40);
    EXPECT_EQ(p.F("CIF Items:Generator Current (mA)"), 30);
    EXPECT_DOUBLE_EQ(p.Item("CIF Items:Alpha 2 wavelength")->DoubleValue(), 1.54439);
    EXPECT_FLOAT_EQ(p.F("CIF Items:Total sample run-time"), 120);
}

TEST(RawReader, Version3HeaderCodesAndChecks) {
    TempDir dir;
    {
        ByteWriter w = MakeRaw101(100, 5, 0.02, Counts);
        w.Put<std::int32_t>(548, 12);
        Probe p;
        ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("g.raw", w.bytes()).c_str()), 0);
        EXPECT_EQ(p.S("CIF Items:Goniometer Model"), "Unknown");
    }
    {
        // A supplementary header is skipped.
        ByteWriter w(712 + 304);
        // The headers take 712 + 304 = 1016 bytes. Eight extra bytes go in there, which moves the
        // counts to 1024, and offset 968 tells the reader how many to skip. That number must be
        // put after the header is copied, or the copy would overwrite it.
        const std::string base = MakeRaw101(50, 10, 0.1, Counts).bytes();
        w.Text(0, base.substr(0, 1016)).Put<std::int32_t>(968, 8).Text(1016, "12345678").Text(1024, base.substr(1016));
        Probe p;
        ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("s.raw", w.bytes()).c_str()), 0);
        EXPECT_EQ(p.Profile()[0], 100);
    }
    // Each change breaks one field of a file that otherwise loads, so the code returned belongs to
    // that field: -3 for a point count out of range, -2 for data that does not fit the layout, -5
    // for a version text that is not at offset 0.
    struct Case {
        const char* what;
        std::int32_t code;
        std::function<void(ByteWriter&)> change;
    } cases[] = {
        {"point count 0", -3, [](ByteWriter& w) { w.Put<std::int32_t>(716, 0); }},
        {"point count 20000", -3, [](ByteWriter& w) { w.Put<std::int32_t>(716, 20000); }},
        {"2-byte counts", -2, [](ByteWriter& w) { w.Put<std::int32_t>(964, 2); }},
        {"supplementary header past the end", -2, [](ByteWriter& w) { w.Put<std::int32_t>(968, 0x7FFFFFFF); }},
        {"no version text", -5, [](ByteWriter& w) { w.Text(0, "XYZ1.01"); }},
        {"version text not at the start", -5, [](ByteWriter& w) { w.Text(0, "xRAW1.0"); }},
    };
    for (const Case& c : cases) {
        ByteWriter w = MakeRaw101(100, 5, 0.02, Counts);
        c.change(w);
        Probe p;
        // An item set beforehand shows whether the load touched the record. These version 3
        // failures leave it standing, while the version 4 failures further down leave only the
        // empty list.
        const Variant mark = Variant::R4(1);
        Pattern_SetItem(p.h, "Mark", &mark);
        EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("c.raw", w.bytes()).c_str()), c.code) << c.what;
        EXPECT_TRUE(p.Has("Mark")) << c.what << ": the record is left as it was";
    }
    // Counts that end early.
    Probe p;
    const std::string whole = MakeRaw101(100, 5, 0.02, Counts).bytes();
    // Three bytes less cuts into the last count. A file that cannot be opened gives -1 here, where
    // the SPC, CIF and OPUS loaders return ENOENT.
    EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("t.raw", whole.substr(0, whole.size() - 3)).c_str()), -2);
    EXPECT_EQ(Pattern_LoadRAW(p.h, (dir.path() / "missing.raw").c_str()), -1);
    EXPECT_EQ(Pattern_LoadRAW(0, dir.Write("u.raw", whole).c_str()), -1);
}

TEST(RawReader, TenPointsOrFewerLeaveOnlyCifItems) {
    TempDir dir;
    Probe p;
    const Variant mark = Variant::R4(1);
    Pattern_SetItem(p.h, "Mark", &mark);
    // With code 2 the record has already been emptied, so the mark is lost. The same record can be
    // loaded again straight away, and 11 points are enough.
    EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("8.raw", MakeRaw101(8, 5, 0.02, Counts).bytes()).c_str()), 2);
    ExpectOnlyEmptyCifItems(p);
    EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("11.raw", MakeRaw101(11, 5, 0.02, Counts).bytes()).c_str()), 0);
}

TEST(RawReader, Versions1And2) {
    TempDir dir;
    {
        ByteWriter w(156);
        // The header must have its full 156 bytes before the loop, since Append puts the values at
        // the end of what is there. The end angle is again one step past the last point: 10 + 20 *
        // 0.05 = 11.
        w.Text(0, "RAW ").Put<std::int32_t>(4, 20).Put<float>(12, 0.05f).Put<float>(24, 10).Text(40, "quartz");
        w.Put<float>(72, 1.5406f);
        for (int i = 0; i < 20; ++i) w.Append<float>(static_cast<float>(i));
        Probe p;
        ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("v1.raw", w.bytes()).c_str()), 0);
        EXPECT_EQ(p.Profile().size(), 20u);
        EXPECT_EQ(p.F("Start Angle"), 10);
        EXPECT_EQ(p.F("End Angle"), 11);
        EXPECT_EQ(p.S("Chemical Name"), "quartz");
        EXPECT_EQ(p.Type("Wavelength"), ItemType::Double);
        EXPECT_EQ(p.S("CIF Items:File format version"), "RAW ");
        EXPECT_FLOAT_EQ(p.F("CIF Items:Scan Increment"), 0.05f);
        EXPECT_EQ(p.F("minIntensity"), 0);
    }
    {
        ByteWriter w(256 + 70);
        w.Text(0, "RAW2").Text(8, "corundum").Text(40, "a comment").Text(168, "01-Jan-2000 10:00");
        w.Put<float>(190, 1.5406f).Put<float>(198, 0.5f).Put<float>(210, 42);
        // A range header of 70 bytes: 10 more than the 60 read.
        w.Put<std::int16_t>(256, 70).Put<std::int16_t>(258, 12).Put<float>(268, 0.5f).Put<float>(272, 20);
        // The values begin at 256 + 70 = 326, which the reader must work out from the length
        // stated in the range header. The end angle is 20 + 12 * 0.5 = 26.
        for (int i = 0; i < 12; ++i) w.Put<float>(256 + 70 + 4 * i, static_cast<float>(-i));
        Probe p;
        ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("v2.raw", w.bytes()).c_str()), 0);
        EXPECT_EQ(p.Profile().front(), 0);
        EXPECT_EQ(p.Profile().back(), -11);
        EXPECT_EQ(p.F("End Angle"), 26);
        EXPECT_EQ(p.Type("Wavelength"), ItemType::Float);
        EXPECT_EQ(p.S("Chemical Name"), "corundum");
        EXPECT_EQ(p.S("CIF Items:Comment"), "a comment");
        EXPECT_EQ(p.S("CIF Items:Date & Time"), "01-Jan-2000 10:00");
        EXPECT_EQ(p.F("Sample Counts Maximum"), 0);  // the maximum from 0
        EXPECT_EQ(p.F("maxIntensity"), 0);
        EXPECT_EQ(p.F("minIntensity"), -11);
    }
}

namespace {

// A version 4 file with the given ranges (point counts) and an additional-records block.
ByteWriter MakeRaw4(const std::vector<std::int32_t>& ranges, const std::vector<std::pair<std::string, std::string>>& records) {
    ByteWriter w(61);
    w.Text(0, "RAW4.00").Text(12, "2020-01-02").Text(24, "11:12:13");
    w.Put<std::int32_t>(40, static_cast<std::int32_t>(ranges.size())).Put<float>(52, 33);
    ByteWriter block;
    for (const auto& [tag, text] : records) {
        const std::size_t at = block.size();
        // The length at +4 covers the whole record with its final zero, and the next record starts
        // right after it. For "USER" and "ann" it is 36 + 3 + 1 = 40.
        block.Put<std::int32_t>(at, 10).Put<std::int32_t>(at + 4, static_cast<std::int32_t>(36 + text.size() + 1));
        block.Text(at + 12, tag).Text(at + 36, text).Put<char>(at + 36 + text.size(), '\0');
    }
    // A record that starts with 0 closes the list. The single zero bytes put past the end stretch
    // the block; each size is taken after the write before it, so the block grows by 4 + 172 + 136
    // = 312 bytes. The size stored at 56 has to include them, because the first range follows
    // directly.
    if (!records.empty()) block.Put<std::int32_t>(block.size(), 0).Put<char>(block.size() + 171, '\0');
    if (!records.empty()) block.Put<char>(block.size() + 135, '\0');  // the unused tail
    w.Put<std::int32_t>(56, static_cast<std::int32_t>(block.size()));
    w.Text(61, block.bytes());
    double start = 10;
    for (std::int32_t n : ranges) {
        // The position stays fixed while the writer grows, so the offsets count from the start of
        // this range's header. The zero at +159 fills the header to 160 bytes before values are
        // appended. Starts lie 100 apart and the first value equals the start, so a test can tell
        // which range was read.
        const std::size_t at = w.size();
        w.Put<std::int32_t>(at + 4, n).Put<double>(at + 72, start).Put<double>(at + 80, 0.5);
        w.Put<double>(at + 112, 1.79).Put<std::int32_t>(at + 136, 4).Put<std::int32_t>(at + 140, 0);
        w.Put<char>(at + 159, '\0');
        for (std::int32_t i = 0; i < n; ++i) w.Append<float>(static_cast<float>(start + i));
        start += 100;
    }
    return w;
}

}  // namespace

TEST(RawReader, Version4SingleRangeWithRecords) {
    TempDir dir;
    Probe p;
    const ByteWriter w = MakeRaw4({30}, {{"USER", "ann"}, {"SAMPLEID", "zircon"}, {"COMMENT", "hot"}, {"SITE", "lab"}});
    ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("v4.raw", w.bytes()).c_str()), 0);
    EXPECT_EQ(p.Profile().size(), 30u);
    EXPECT_EQ(p.F("Start Angle"), 10);
    EXPECT_EQ(p.F("End Angle"), 25);
    EXPECT_FLOAT_EQ(p.F("Wavelength"), 1.79f);
    EXPECT_EQ(p.S("Chemical Name"), "zircon");
    EXPECT_EQ(p.S("CIF Items:User"), "ann");
    EXPECT_EQ(p.S("CIF Items:Comment"), "hot");
    EXPECT_EQ(p.S("CIF Items:Site"), "lab");
    EXPECT_EQ(p.S("CIF Items:Date"), "2020-01-02");
    EXPECT_EQ(p.S("CIF Items:Time"), "11:12:13");
    EXPECT_EQ(p.S("CIF Items:File format version"), "RAW4.00");
    EXPECT_EQ(p.F("CIF Items:Total sample run-time"), 33);
    EXPECT_FALSE(p.Has("Scale Factor"));

    // A single range may hold at most 9999 points.
    Probe q;
    EXPECT_EQ(Pattern_LoadRAW(q.h, dir.Write("big.raw", MakeRaw4({10000}, {}).bytes()).c_str()), -3);
    ExpectOnlyEmptyCifItems(q);
}

TEST(RawReader, Version4WithSeveralRangesKeepsTheLast) {
    TempDir dir;
    Probe p;
    ASSERT_EQ(Pattern_LoadRAW(p.h, dir.Write("m.raw", MakeRaw4({20, 30, 40}, {{"SAMPLEID", "x"}}).bytes()).c_str()), 0);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 40u);
    // The third range starts at 10 + 2 * 100 = 210 and holds 210 to 249, so its end is 210 + 40 *
    // 0.5 = 230 and its mean 229.5.
    EXPECT_EQ(y.front(), 210);
    EXPECT_EQ(p.F("Start Angle"), 210);
    EXPECT_EQ(p.F("End Angle"), 230);
    EXPECT_EQ(p.Type("Scale Factor"), ItemType::Double);
    EXPECT_EQ(p.F("Scale Factor"), 1);
    EXPECT_FALSE(p.Has("Chemical Name")) << "the records block is skipped";
    // The figures are those of the last range alone.
    EXPECT_EQ(p.F("minIntensity"), 210);
    EXPECT_EQ(p.F("maxIntensity"), 249);
    EXPECT_FLOAT_EQ(p.F("avgIntensity"), 229.5f);

    // A truncated last range is an error, not a profile padded with -999.
    const std::string whole = MakeRaw4({20, 30, 40}, {}).bytes();
    Probe q;
    EXPECT_EQ(Pattern_LoadRAW(q.h, dir.Write("cut.raw", whole.substr(0, whole.size() - 8)).c_str()), -2);
    ExpectOnlyEmptyCifItems(q);
}

TEST(RawReader, UnknownVersionText) {
    TempDir dir;
    Probe p;
    EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("x.raw", "PK\x03\x04 not a raw file").c_str()), -5);
    EXPECT_EQ(Pattern_LoadRAW(p.h, dir.Write("e.raw", "").c_str()), -5);
    EXPECT_EQ(p.RootChildren(), 0u);
}

// ---- SPC -------------------------------------------------------------------------------------

namespace {

// The stated count and the number of values are separate, so a test can let them disagree. An
// exponent of -128 stores floats; any other stores integers scaled by 2^(32 - exponent). With 30,
// the value 190 is stored as 190 * 4 = 760, and the reader has to undo the same power.
ByteWriter MakeSpc(std::int32_t n, double first, double last, std::int8_t exponent, const std::vector<float>& values,
                   std::int32_t subfiles = 1) {
    ByteWriter w(544);
    w.Put<std::uint8_t>(1, 0x4B).Put<std::int8_t>(3, exponent).Put<std::int32_t>(4, n);
    w.Put<double>(8, first).Put<double>(16, last).Put<std::int32_t>(24, subfiles);
    for (float v : values) {
        if (exponent == -128) w.Append<float>(v);
        else w.Append<std::int32_t>(static_cast<std::int32_t>(std::ldexp(v, 32 - exponent)));
    }
    return w;
}

std::vector<float> Values(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(10 * i));
    return v;
}

}  // namespace

TEST(SpcReader, FloatValuesAreScaledToAMaximumOfOne) {
    TempDir dir;
    Probe p;
    const std::vector<float> v = Values(26);  // 0 .. 250
    ASSERT_EQ(Pattern_LoadSPC(p.h, dir.Write("a.spc", MakeSpc(26, 10, 60, -128, v).bytes()).c_str()), 0);
    const std::vector<float> y = p.Profile();
    ASSERT_EQ(y.size(), 26u);
    EXPECT_FLOAT_EQ(y[0], 20.0f / 250);  // the first two take the third value
    EXPECT_FLOAT_EQ(y[1], 20.0f / 250);
    EXPECT_FLOAT_EQ(y[2], 20.0f / 250);
    EXPECT_FLOAT_EQ(y[24], 240.0f / 250);
    EXPECT_FLOAT_EQ(y[25], 240.0f / 250);  // the last takes the one before it
    // The figures come from the values as stored, before the edges are replaced and everything is
    // divided by 250. The maximum is therefore 250 although no profile point reaches 1.
    EXPECT_EQ(p.F("maxIntensity"), 250);
    EXPECT_EQ(p.F("minIntensity"), 0);
    EXPECT_EQ(p.F("Sample Counts Maximum"), 250);
    EXPECT_FLOAT_EQ(p.F("avgIntensity"), 125);
    EXPECT_EQ(p.S("Ignore"), "0");
    EXPECT_EQ(p.F("Start Angle"), 10);
    EXPECT_EQ(p.F("End Angle"), 60);
    EXPECT_EQ(p.F("Scale Factor"), 1);
}

TEST(SpcReader, DescendingWavenumbersAndIntegerValues) {
    TempDir dir;
    Probe p;
    const std::vector<float> v = Values(20);
    ASSERT_EQ(Pattern_LoadSPC(p.h, dir.Write("b.spc", MakeSpc(20, 4000, 400, 30, v).bytes()).c_str()), 0);
    EXPECT_FLOAT_EQ(p.F("Start Angle"), 40);
    EXPECT_FLOAT_EQ(p.F("End Angle"), 400);
    EXPECT_FLOAT_EQ(p.F("Scale Factor"), 0.1f);
    const std::vector<float> y = p.Profile();
    // The edge values are replaced in file order, before the reversal: 0 and 10 become 20, and 190
    // becomes 180. Reversing first would give 170 at the front and 10 at the back.
    EXPECT_FLOAT_EQ(y.front(), 180.0f / 190);  // reversed
    EXPECT_FLOAT_EQ(y.back(), 20.0f / 190);
    EXPECT_FLOAT_EQ(p.F("maxIntensity"), 190);
}

TEST(SpcReader, FailureCodes) {
    TempDir dir;
    const std::vector<float> v = Values(20);
    // Whatever the code, an SPC file that was opened but not used leaves only the empty list. The
    // short header needs its explicit length of 2, because its first byte is zero and would end a
    // plain C string.
    struct Case {
        const char* what;
        std::string bytes;
        std::int32_t code;
    } cases[] = {
        {"old header format", [&] { ByteWriter w = MakeSpc(20, 0, 1, -128, v); w.Put<std::uint8_t>(1, 0x4D); return w.bytes(); }(), -3},
        {"two subfiles", MakeSpc(20, 0, 1, -128, v, 2).bytes(), -3},
        {"negative subfile count", MakeSpc(20, 0, 1, -128, v, -1).bytes(), -3},
        {"10000 points", MakeSpc(10000, 0, 1, -128, v).bytes(), -3},
        {"values end early", MakeSpc(21, 0, 1, -128, v).bytes(), -2},
        {"two points", MakeSpc(2, 0, 1, -128, {1, 2}).bytes(), -1},
        {"ten points", MakeSpc(10, 0, 1, -128, Values(10)).bytes(), 2},
        {"short header", std::string("\0\x4B", 2), -3},
    };
    for (const Case& c : cases) {
        Probe p;
        EXPECT_EQ(Pattern_LoadSPC(p.h, dir.Write("f.spc", c.bytes).c_str()), c.code) << c.what;
        ExpectOnlyEmptyCifItems(p);
    }
    Probe p;
    EXPECT_EQ(Pattern_LoadSPC(p.h, dir.Write("none.spc", MakeSpc(20, 0, 1, -128, v, 0).bytes()).c_str()), 0);
    ExpectOnlyEmptyCifItems(p);
    // A missing file is reported, and the record stays as it was.
    Probe q;
    EXPECT_EQ(Pattern_LoadSPC(q.h, (dir.path() / "missing.spc").c_str()), ENOENT);
    EXPECT_EQ(q.RootChildren(), 0u);
    EXPECT_EQ(Pattern_LoadSPC(0, dir.Write("g.spc", MakeSpc(20, 0, 1, -128, v).bytes()).c_str()), -1);
}

TEST(SpcReader, ASpectrumWithoutPositiveValuesKeepsItsValues) {
    TempDir dir;
    Probe p;
    std::vector<float> v = Values(20);
    // Turns 0, 10, 20 into -1, -11, -21, so point 5 is -51. The maximum is searched from 0 upwards
    // and stays 0; the values are then left unscaled, since dividing by it is impossible.
    for (float& x : v) x = -x - 1;
    ASSERT_EQ(Pattern_LoadSPC(p.h, dir.Write("neg.spc", MakeSpc(20, 0, 1, -128, v).bytes()).c_str()), 0);
    EXPECT_EQ(p.Profile()[5], -51);
    EXPECT_EQ(p.F("Sample Counts Maximum"), 0);
}

TEST(OpusPlaceholder, OpensTheFileAndLeavesTheRecordAlone) {
    TempDir dir;
    Probe p;
    EXPECT_EQ(Pattern_LoadOPUS(p.h, dir.Write("s.0", "anything").c_str()), 0);
    EXPECT_EQ(p.RootChildren(), 0u);
    EXPECT_EQ(Pattern_LoadOPUS(p.h, (dir.path() / "missing.0").c_str()), ENOENT);
    EXPECT_EQ(Pattern_LoadOPUS(0, "x"), -1);
}
