#pragma once
// Shared set-up of the tests of the database window's work: the core's private home folder,
// settings and scripted prompter, small pattern files and databases made on the spot, and a way
// to damage one record of a database file.

#include <fstream>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/tests/core_test_support.h"
#include "app/core/tests/pattern_fixtures.h"

namespace trov::app::test {

class DatabaseCoreTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
    }

    std::string PathOf(const std::string& name) const { return (Home() / name).string(); }

    // A two-column text file of points from start to end.
    std::string TextFile(const std::string& name, double start, double end, int points) const {
        const std::string path = PathOf(name);
        std::ofstream out(path);
        const std::vector<float> y = DiffractionProfile(start, end, points, {{(start + end) / 2, 500, 0.3}});
        for (int i = 0; i < points; ++i) out << start + (end - start) * i / (points - 1) << ' ' << y[i] << '\n';
        return path;
    }

    // A pattern file of a named pattern.
    std::string PatFile(const std::string& name, const std::string& chemical, double start, double end) const {
        Pattern p;
        FillPattern(p, start, end, 200, {{(start + end) / 2, 300, 0.4}});
        p.ChemicalName(chemical);
        const std::string path = PathOf(name);
        EXPECT_EQ(p.SaveToPATFile(path), 0);
        return path;
    }

    // A database of named records (chemical name, record name) with small profiles.
    std::string Database(const std::string& file, const std::vector<std::pair<std::string, std::string>>& records) {
        const std::string path = PathOf(file);
        DataArchive db;
        EXPECT_EQ(db.NewFile(path), 0);
        for (const auto& [chemical, name] : records) {
            Pattern p;
            FillPattern(p, 10, 40, 200, {{25, 300, 0.4}});
            if (!chemical.empty()) p.ChemicalName(chemical);
            EXPECT_EQ(db.AddPattern(p, name), 0);
        }
        return path;
    }

    static std::string Bytes(const std::string& path) { return ReadFile(path); }
};

// Overwrites the start of a record's data, so that it no longer reads. The directory at the
// end of the file ("DAsg", count, 80-byte entries, its own offset in the last four bytes, all
// big-endian) gives where the record's data begin.
inline void DamageRecord(const std::string& file, std::int32_t index) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    auto word = [&](std::streamoff at) {
        unsigned char b[4] = {};
        f.seekg(at);
        f.read(reinterpret_cast<char*>(b), 4);
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    const std::uint32_t directory = word(size - 4);
    ASSERT_EQ(word(directory), 0x44417367u);  // "DAsg"
    const std::uint32_t offset = word(directory + 8 + 80 * (index - 1) + 68);
    f.seekp(offset);
    const std::string junk(16, '\xff');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace trov::app::test
