// Pattern databases a user may have been sent: directory entries and record headers that point
// where no record can be are refused one by one, and nothing is ever written through them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/pattern_archive.h"
#include "pattern/tests/test_files.h"

using namespace trov::pattern;
namespace fs = std::filesystem;

using pattern_test::ReadFile;
using pattern_test::TempDir;

namespace {

void WriteFile(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

std::uint32_t Be32At(const std::string& data, std::size_t offset) {
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

void PutBe32At(std::string& data, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A record with a Float "Tag" and a byte block of the given size.
void TaggedRecord(PatternRecord& r, float tag, std::int32_t bytes = 200) {
    r.Reset();
    auto item = std::make_unique<PatternItem>("Tag");
    item->SetFloat(tag);
    r.AddItem(std::move(item));
    std::vector<unsigned char> block(static_cast<std::size_t>(bytes), 0x5A);
    auto data = std::make_unique<PatternItem>("Data");
    data->SetByteArray(block.data(), bytes);
    r.AddItem(std::move(data));
}

float TagOf(PatternArchive& a, std::int32_t index) {
    PatternRecord r;
    if (a.ReadRecord(index, r) != 0) return -1;
    return r.NumericItem("Tag");
}

// Three records tagged 1, 2 and 3; the file's image.
std::string ThreeRecords(const fs::path& path) {
    PatternArchive a;
    EXPECT_EQ(a.CreateFile(path.string()), 0);
    PatternRecord r;
    for (int i = 1; i <= 3; ++i) {
        TaggedRecord(r, static_cast<float>(i));
        EXPECT_EQ(a.AddRecord("p" + std::to_string(i), r), 0);
    }
    a.Close();
    return ReadFile(path);
}

// Offset of directory entry i (from 1) in a file image.
std::size_t EntryAt(const std::string& image, int i) {
    return Be32At(image, image.size() - 4) + 8 + static_cast<std::size_t>(i - 1) * kEntrySize;
}

}  // namespace

TEST(ArchiveDamage, EntriesThatCannotBeWhereTheySayAreUnreadableAndTheOthersOpen) {
    TempDir dir;
    const fs::path path = dir / "db.par";
    const std::string good = ThreeRecords(path);
    const std::uint32_t second = Be32At(good, EntryAt(good, 2) + 68);
    struct Case {
        const char* what;
        int entry;
        std::size_t field;  // 68 offset, 72 length, 76 capacity
        std::uint32_t value;
    } cases[] = {
        {"data over the magic", 2, 68, 8},
        {"data at offset 0", 2, 68, 0},
        {"data not aligned", 2, 68, second + 2},
        {"data inside the record before", 2, 68, Be32At(good, EntryAt(good, 1) + 68) + 40},
        {"same data as the record before", 2, 68, Be32At(good, EntryAt(good, 1) + 68)},
        {"data past the directory", 2, 72, 0x10000000},
        {"length above capacity", 2, 72, Be32At(good, EntryAt(good, 2) + 76) + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = good;
        PutBe32At(image, EntryAt(image, c.entry) + c.field, c.value);
        WriteFile(path, image);
        PatternArchive a;
        ASSERT_EQ(a.Open(path.string(), true), 0);
        ASSERT_EQ(a.Count(), 3);
        EXPECT_EQ(TagOf(a, 1), 1.0f);
        EXPECT_EQ(TagOf(a, 3), 3.0f);
        PatternRecord r;
        EXPECT_EQ(a.ReadRecord(2, r), ArchiveCode::BadFormat);
        std::unique_ptr<ArchiveRecord> record;
        EXPECT_EQ(a.OpenRecord(2, true, record), ArchiveCode::BadFormat);
        TaggedRecord(r, 9);
        EXPECT_EQ(a.RewriteRecord(2, r), ArchiveCode::BadFormat);
        // Renaming touches the directory only: nothing is written where the entry points.
        ASSERT_EQ(a.Rename(2, "renamed"), 0);
        a.Close();
        std::string after = ReadFile(path);
        EXPECT_EQ(after.substr(0, 4), "DAfl");
        EXPECT_EQ(after.substr(4, 80), good.substr(4, 80));  // the first record's header
        // Its place is kept, now pointing nowhere; the records behind keep their index.
        ASSERT_EQ(a.Open(path.string(), true), 0);
        ArchiveDirectoryEntry e;
        ASSERT_EQ(a.GetEntry(2, e), 0);
        EXPECT_EQ(e.Name(), "renamed");
        EXPECT_EQ(Be32At(ReadFile(path), EntryAt(ReadFile(path), 2) + 68), 0u);
        EXPECT_EQ(TagOf(a, 3), 3.0f);
        // An update gives it a sound copy at the end, at the same index.
        TaggedRecord(r, 7);
        ASSERT_EQ(a.UpdateRecord(2, r), 0);
        EXPECT_EQ(TagOf(a, 2), 7.0f);
        a.Close();
        ASSERT_EQ(a.Open(path.string(), false), 0);
        EXPECT_EQ(TagOf(a, 1), 1.0f);
        EXPECT_EQ(TagOf(a, 2), 7.0f);
        EXPECT_EQ(TagOf(a, 3), 3.0f);
        a.Close();
    }
}

TEST(ArchiveDamage, RemovingADamagedEntryWritesNothing) {
    TempDir dir;
    const fs::path path = dir / "db.par";
    std::string image = ThreeRecords(path);
    // Entry 3 claims the data of record 1: removing it must not mark record 1 removed.
    PutBe32At(image, EntryAt(image, 3) + 68, Be32At(image, EntryAt(image, 1) + 68));
    WriteFile(path, image);
    PatternArchive a;
    ASSERT_EQ(a.Open(path.string(), true), 0);
    ASSERT_EQ(a.Remove(3), 0);
    EXPECT_EQ(a.Count(), 2);
    a.Close();
    const std::string after = ReadFile(path);
    EXPECT_EQ(after.substr(4, 4), "dire");
    ASSERT_EQ(a.Open(path.string(), false), 0);
    EXPECT_EQ(TagOf(a, 1), 1.0f);
    EXPECT_EQ(TagOf(a, 2), 2.0f);
}

TEST(ArchiveDamage, AHeadersClaimsNeverSendAnAddFarAway) {
    // The directory is lost, so the headers are walked; the last one claims far more than the
    // file holds: nearly 2 GB of room behind a record that is all there, or data past the end.
    struct Case {
        const char* what;
        std::uint32_t length, capacity;  // 0: as written
        bool readable;
    } cases[] = {
        {"room past the file", 0, 0x7FF00000, true},
        {"data past the file", 0x40000000, 0x40000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path path = dir / "db.par";
        std::string image = ThreeRecords(path);
        const std::uint32_t d = Be32At(image, image.size() - 4);
        const std::size_t lastHeader = Be32At(image, EntryAt(image, 3) + 68) - kEntrySize;
        if (c.length) PutBe32At(image, lastHeader + 72, c.length);
        PutBe32At(image, lastHeader + 76, c.capacity);
        image.resize(d);
        WriteFile(path, image);
        PatternArchive a;
        ASSERT_EQ(a.Open(path.string(), true), 0);
        ASSERT_EQ(a.Count(), 3);
        EXPECT_EQ(TagOf(a, 2), 2.0f);
        EXPECT_EQ(TagOf(a, 3), c.readable ? 3.0f : -1.0f);
        EXPECT_LE(a.EndOfData(), d);
        PatternRecord r;
        TaggedRecord(r, 4);
        ASSERT_EQ(a.AddRecord("p4", r), 0);
        a.Close();
        EXPECT_LT(fs::file_size(path), std::uintmax_t{1} << 20);
        ASSERT_EQ(a.Open(path.string(), false), 0);
        ASSERT_EQ(a.Count(), 4);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(TagOf(a, i), c.readable || i != 3 ? static_cast<float>(i) : -1.0f) << i;
    }
}

TEST(ArchiveDamage, TheExportsReportADamagedRecordAndKeepTheRest) {
    TempDir dir;
    const fs::path path = dir / "db.par";
    std::string image = ThreeRecords(path);
    PutBe32At(image, EntryAt(image, 1) + 68, 40);  // record 1 over the magic
    WriteFile(path, image);
    ArchiveHandle h = Archive_New();
    ASSERT_EQ(Archive_Open(h, path.string().c_str(), 1), 0);
    PatternHandle p = Pattern_New();
    EXPECT_EQ(Archive_GetPattern(h, p, 1), ArchiveCode::BadFormat);
    EXPECT_EQ(Archive_GetPattern(h, p, 2), 0);
    EXPECT_EQ(Archive_RenameItem(h, 1, "x"), 0);
    EXPECT_EQ(Archive_UpdatePattern(h, p, "x"), 0);
    EXPECT_EQ(Archive_GetItemIndex(h, "x"), 1);
    Archive_Destroy(&h);
    Pattern_Destroy(&p);
    EXPECT_EQ(ReadFile(path).substr(0, 4), "DAfl");
}
