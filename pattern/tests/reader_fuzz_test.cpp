// Every reader of the library gets cut and randomly damaged copies of every real file and of a
// synthetic file of each binary format. A reader must answer with one of its codes and never read
// outside its data; the sanitizer build checks the second part.

#include <gtest/gtest.h>

#include <set>
#include <string>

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
    {"CSV", [](PatternHandle h, const char* p) { return Pattern_LoadCSV(h, p, 0, 0); }, {0, -1, 1, 2}},
    {"TXT", [](PatternHandle h, const char* p) { return Pattern_LoadTXT(h, p, 0); }, {0, -1, 1, 2, 3}},
    {"TXT,", [](PatternHandle h, const char* p) { return Pattern_LoadTXT(h, p, 1); }, {0, -1, 1, 2, 3}},
    {"DSC", [](PatternHandle h, const char* p) { return Pattern_LoadDSC(h, p, 0, 1, 2); }, {0, -1, 1, 2, 3}},
    {"MDI", Pattern_LoadMDI, {0, 1, 2}},
    {"RAW", Pattern_LoadRAW, {0, -1, -2, -3, -5, 2}},
    {"SPC", Pattern_LoadSPC, {0, -1, -2, -3, 2}},
    {"CIF", Pattern_LoadCIF, {0}},
};

std::vector<std::pair<std::string, std::string>> Sources() {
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
    return sources;
}

}  // namespace

TEST(ReaderFuzz, DamagedFilesGiveTheReadersOwnCodes) {
    TempDir dir;
    unsigned seed = 1;
    std::size_t calls = 0;
    for (const auto& [name, bytes] : Sources()) {
        for (const std::string& copy : DamagedCopies(bytes, seed++)) {
            const std::string path = dir.Write("damaged", copy);
            for (const Reader& reader : kReaders) {
                Probe p;
                const std::int32_t code = reader.load(p.h, path.c_str());
                EXPECT_TRUE(reader.codes.count(code)) << reader.name << " on a damaged " << name << ": " << code;
                // Whatever was read is a consistent record: a profile is a Float array.
                if (const pattern::PatternItem* profile = p.Item("Profile")) {
                    EXPECT_EQ(profile->Type(), pattern::ItemType::ArrayFlag | pattern::ItemType::Float);
                }
                ++calls;
            }
        }
    }
    EXPECT_GT(calls, 1000u);
}
