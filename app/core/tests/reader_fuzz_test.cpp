// The main program's readers (XRDML, OPUS, plain and packed RAW through LoadFromFile) get cut
// and randomly damaged copies of every real file, of an OPUS spectrum and of a packed RAW file.
// Each must answer with one of its codes; the sanitizer build checks that none reads outside
// its data.

#include <gtest/gtest.h>

#include <zip.h>

#include <set>

#include "app/core/pattern.h"
#include "app/core/tests/opus_builder.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::readertest;

namespace {

std::string PackedRaw(const TempDir& dir) {
    const std::string path = (dir.path() / "packed.zip").string();
    std::string inventory = "scan.raw\r\n";
    inventory.resize(60, ' ');
    const std::string raw = MakeRaw101(200, 5, 0.02, [](int i) { return i % 17; }).bytes();
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(z, "Inventory.dat", zip_source_buffer(z, inventory.data(), inventory.size(), 0), 0);
    zip_file_add(z, "scan.raw", zip_source_buffer(z, raw.data(), raw.size(), 0), 0);
    zip_close(z);
    return ReadAll(path);
}

}  // namespace

TEST(CoreReaderFuzz, DamagedFilesGiveTheReadersOwnCodes) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> sources;
    for (const fs::path& f : RealFiles()) sources.emplace_back(f.filename().string(), ReadAll(f));
    sources.emplace_back("spectrum.0", opustest::SimpleSpectrum(300, 4000, 400));
    sources.emplace_back("packed.raw", PackedRaw(dir));

    const std::set<std::int32_t> rawCodes = {0, 1, -1, -2, -3, -5, 2};
    unsigned seed = 100;
    std::size_t calls = 0;
    for (const auto& [name, bytes] : sources) {
        for (const std::string& copy : DamagedCopies(bytes, seed++)) {
            Pattern p;
            const std::int16_t xrdml = p.Pattern_LoadXRDML(0, dir.Write("damaged.xrdml", copy));
            EXPECT_TRUE(xrdml == 0 || xrdml == -1) << "XRDML on a damaged " << name;
            const std::int16_t opus = p.Pattern_LoadOPUS(0, dir.Write("damaged.0", copy));
            EXPECT_TRUE(opus == 0 || opus == -1) << "OPUS on a damaged " << name;
            const std::int32_t raw = p.LoadFromFile(dir.Write("damaged.raw", copy), "");
            EXPECT_TRUE(rawCodes.count(raw)) << "RAW on a damaged " << name << ": " << raw;
            // A packed container with a damaged RAW file inside.
            if (name == "BT86.raw") {
                std::string inventory = "s.raw\n";
                inventory.resize(60, ' ');
                const std::string zip = (dir.path() / "inner.raw").string();
                int error = 0;
                zip_t* z = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
                zip_file_add(z, "Inventory.dat", zip_source_buffer(z, inventory.data(), inventory.size(), 0), 0);
                zip_file_add(z, "s.raw", zip_source_buffer(z, copy.data(), copy.size(), 0), 0);
                zip_close(z);
                EXPECT_TRUE(rawCodes.count(p.LoadFromFile(zip, "")));
            }
            calls += 3;
        }
    }
    if (!RealFiles().empty()) EXPECT_GT(calls, 300u);  // without the real files only two sources
}
