// Every reader of the library gets cut and randomly damaged copies of every real file, of a
// synthetic file of each binary format and of pattern files. A reader must answer with one of
// its codes and never read outside its data; the sanitizer build checks the second part. What a
// reader accepted goes on into the background model, as a run would send it: x ranges that are
// not finite or do not fit must give the failure value, never a share made up from them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "pattern/processing_exports.h"
#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::readertest;

namespace {

struct Reader {
    const char* name;
    std::int32_t (*load)(PatternHandle, const char*);
    std::set<std::int32_t> codes;  // besides the C library's error numbers, which these files never give
};

const Reader kReaders[] = {
    // -2: lines out of x order of which two share an x (pattern::io::kLinesNotInXOrder).
    {"CSV", [](PatternHandle h, const char* p) { return Pattern_LoadCSV(h, p, 0, 0); }, {0, -1, -2, 1, 2}},
    {"TXT", [](PatternHandle h, const char* p) { return Pattern_LoadTXT(h, p, 0); }, {0, -1, -2, 1, 2, 3}},
    {"TXT,", [](PatternHandle h, const char* p) { return Pattern_LoadTXT(h, p, 1); }, {0, -1, -2, 1, 2, 3}},
    {"DSC", [](PatternHandle h, const char* p) { return Pattern_LoadDSC(h, p, 0, 1, 2); }, {0, -1, 1, 2, 3}},
    {"MDI", Pattern_LoadMDI, {0, 1, 2}},
    {"RAW", Pattern_LoadRAW, {0, -1, -2, -3, -5, 2}},
    {"SPC", Pattern_LoadSPC, {0, -1, -2, -3, 2}},
    {"CIF", Pattern_LoadCIF, {0}},
    {"PAT", Pattern_LoadPAT, {0, 1, 2, 3}},
};

// A pattern file of a profile whose x range comes from the caller.
std::string PatternFile(const TempDir& dir, float start, float end) {
    Probe p;
    std::vector<float> y(400);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = 100.0f + static_cast<float>(i % 37) + (i % 97 == 0 ? 900.0f : 0.0f);
    const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
    const Variant first = Variant::R4(start), last = Variant::R4(end);
    Pattern_SetItem(p.h, "Profile", &profile);
    Pattern_SetItem(p.h, "Start Angle", &first);
    Pattern_SetItem(p.h, "End Angle", &last);
    const std::string path = dir.Write("source.pat", "");
    Pattern_SavePAT(p.h, path.c_str());
    return ReadAll(path);
}

bool RangeFits(float x) { return std::isfinite(x) && std::fabs(static_cast<double>(x) * 10000.0) < 2147483647.0; }

// The background model on whatever was read; a range that does not fit gives -1 and nothing.
void Process(Probe& p, const std::string& what) {
    if (!p.Has("Profile") || p.Profile().size() > 20000) return;
    const float share = Amorphous_Model(p.h, 2, 0.25f, 1.01f, 20, 4, 2, 10, 10, 5);
    Background_Model(p.h, 1, 0.25f, 0.01f, 20, 4, 2, 10, 10, 5);
    const float start = p.F("Start Angle"), end = p.F("End Angle");
    if (!RangeFits(start) || !RangeFits(end)) {
        EXPECT_EQ(share, -1.0f) << what << " " << start << ".." << end;
        EXPECT_FALSE(p.Has("Background Profile")) << what;
    } else {
        EXPECT_FALSE(std::isnan(share)) << what;
    }
}

std::vector<std::pair<std::string, std::string>> Sources(const TempDir& dir) {
    std::vector<std::pair<std::string, std::string>> sources;
    for (const fs::path& f : RealFiles()) sources.emplace_back(f.filename().string(), ReadAll(f));
    sources.emplace_back("synthetic.raw", MakeRaw101(300, 5, 0.02, [](int i) { return i % 13; }).bytes());
    ByteWriter v4(61);
    v4.Text(0, "RAW4.00").Put<std::int32_t>(40, 2).Put<std::int32_t>(56, 0);
    for (int r = 0; r < 2; ++r) {
        const std::size_t at = v4.size();
        v4.Put<std::int32_t>(at + 4, 40).Put<double>(at + 72, 10).Put<double>(at + 80, 0.1);
        v4.Put<std::int32_t>(at + 136, 4).Put<char>(at + 159, 0);
        for (int i = 0; i < 40; ++i) v4.Append<float>(static_cast<float>(i));
    }
    sources.emplace_back("synthetic4.raw", v4.bytes());
    ByteWriter spc(544);
    spc.Put<std::uint8_t>(1, 0x4B).Put<std::int8_t>(3, -128).Put<std::int32_t>(4, 64).Put<double>(16, 100.0);
    spc.Put<std::int32_t>(24, 1);
    for (int i = 0; i < 64; ++i) spc.Append<float>(static_cast<float>(i * i));
    sources.emplace_back("synthetic.spc", spc.bytes());
    std::string mdi = "Xname\n5 0.02 1 CU 1.54 85 4001\n";
    for (int i = 0; i < 400; ++i) mdi += std::to_string(i) + " ";
    sources.emplace_back("synthetic.mdi", mdi);
    const float inf = std::numeric_limits<float>::infinity();
    for (auto [start, end] : std::vector<std::pair<float, float>>{
             {5, 45}, {std::nanf(""), 45}, {-inf, inf}, {5, 1e30f}, {-3e5f, 2e5f}})
        sources.emplace_back("range.pat", PatternFile(dir, start, end));
    return sources;
}

}  // namespace

TEST(ReaderFuzz, DamagedFilesGiveTheReadersOwnCodes) {
    TempDir dir;
    unsigned seed = 1;
    std::size_t calls = 0;
    for (const auto& [name, bytes] : Sources(dir)) {
        for (const std::string& copy : DamagedCopies(bytes, seed++)) {
            const std::string path = dir.Write("damaged", copy);
            for (const Reader& reader : kReaders) {
                Probe p;
                const std::int32_t code = reader.load(p.h, path.c_str());
                EXPECT_TRUE(reader.codes.count(code)) << reader.name << " on a damaged " << name << ": " << code;
                // Whatever a reader built is a consistent record: a profile is a Float array. (A
                // pattern file holds whatever items it was given.)
                const pattern::PatternItem* profile = p.Item("Profile");
                if (profile && std::string(reader.name) != "PAT") {
                    EXPECT_EQ(profile->Type(), pattern::ItemType::ArrayFlag | pattern::ItemType::Float);
                }
                if (code == 0) Process(p, std::string(reader.name) + " on a damaged " + name);
                ++calls;
            }
        }
    }
    EXPECT_GT(calls, 1000u);
}
