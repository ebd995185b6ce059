/*
 * Checks the pattern database file: its exact bytes, its result codes and what is left after a
 * failed write. A file is the tag "DAfl", then records of an 80-byte header and a data area with
 * spare room, then a directory tagged "DAsg" that repeats the headers, and a last word with the
 * directory's offset. Numbers are big-endian, and a header's tag says whether the record is live
 * ("dire") or removed ("dirx"). Opening uses the directory when it is sound and otherwise walks
 * the headers, so most tests look at both. Records are numbered from 1. The last group wraps the
 * file in one that fails a chosen write.
 */
#include "pattern/pattern_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/pattern_handles.h"
#include "pattern/tests/test_files.h"

using namespace trov;
using namespace trov::pattern;
using namespace std::string_literals;
namespace fs = std::filesystem;

using pattern_test::ReadFile;
using pattern_test::TempDir;

namespace {

void WriteFile(const std::string& p, const std::string& data) {
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the next line reads them. Binary mode keeps line ends as they are.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

// Overwrites bytes of a file in place.
void Patch(const std::string& p, std::size_t offset, const std::string& bytes) {
    std::string data = ReadFile(p);
    // Replaces as many bytes as it inserts, so the file keeps its size as long as the patch lies
    // within it; callers that patch the trailer depend on that.
    data.replace(offset, bytes.size(), bytes);
    WriteFile(p, data);
}

std::uint32_t Be32At(const std::string& data, std::size_t offset) {
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be extended with one bits and spoil the higher bytes of the sum.
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

std::string Be32(std::uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// A record whose item stream is exactly size bytes (size even, at least 44): a root with one
// Byte array "Data" whose bytes are all fill, and a Float "Tag".
void FillRecord(PatternRecord& r, std::size_t size, unsigned char fill = 0x5A) {
    r.Reset();
    auto tag = std::make_unique<PatternItem>("Tag");
    tag->SetFloat(static_cast<float>(fill));
    r.AddItem(std::move(tag));
    std::string empty;
    auto data = std::make_unique<PatternItem>("Data");
    // The stream is first measured with an empty array, and the array is then given the bytes
    // still lacking. Since array bytes add to the stream one for one, the total meets the
    // requested size exactly, and the offsets in the tests can be worked out by hand.
    data->SetByteArray(nullptr, 0);
    r.AddItem(std::move(data));
    ASSERT_EQ(SerialiseTree(r, empty), 0);
    ASSERT_GE(size, empty.size());
    std::vector<unsigned char> bytes(size - empty.size(), fill);
    r.FindItem("Data")->SetByteArray(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    std::string full;
    ASSERT_EQ(SerialiseTree(r, full), 0);
    ASSERT_EQ(full.size(), size);
}

// The fill byte of a record read back (the "Tag" item), -1 when it cannot be read.
int FillOf(PatternArchive& a, std::int32_t index) {
    std::unique_ptr<PatternRecord> r = LoadArchivePattern(a, index);
    if (!r) return -1;
    return static_cast<int>(r->NumericItem("Tag"));
}

// A pattern handle for the exports.
class Handle {
public:
    Handle() : h(Pattern_New()) {}
    ~Handle() { Pattern_Destroy(&h); }
    PatternRecord& record() { return *RecordOf(h); }
    PatternHandle h;
};

class ArchiveHandleGuard {
public:
    ArchiveHandleGuard() : h(Archive_New()) {}
    ~ArchiveHandleGuard() { Archive_Destroy(&h); }
    ArchiveHandle h;
};

// Reads the names through the directory in index order, so comparing the list checks the count and
// the order along with the names.
std::vector<std::string> Names(PatternArchive& a) {
    std::vector<std::string> names;
    ArchiveDirectoryEntry e;
    for (std::int32_t i = 1; i <= a.Count(); ++i) {
        a.GetEntry(i, e);
        names.push_back(e.Name());
    }
    return names;
}

}  // namespace

TEST(PatternArchive, NewFileIsSixteenBytes) {
    // Declared before the archive guard and so destroyed after it: the archive is closed while its
    // folder is still there. The other tests keep this order.
    TempDir dir;
    ArchiveHandleGuard a;
    ASSERT_EQ(Archive_NewFile(a.h, (dir / "new.par").c_str()), 0);
    EXPECT_EQ(Archive_Count(a.h), 0);
    EXPECT_EQ(Archive_Close(a.h), 0);
    // Tag, directory tag, a count of 0 and the directory's offset 4 make 16 bytes. Be32 returns a
    // string with a length, so its zero bytes survive the concatenation.
    EXPECT_EQ(ReadFile(dir / "new.par"), std::string("DAflDAsg") + Be32(0) + Be32(4));
    ASSERT_EQ(Archive_Open(a.h, (dir / "new.par").c_str(), 0), 0);
    EXPECT_EQ(Archive_Count(a.h), 0);
}

TEST(PatternArchive, OffsetsOfOneRecordThenUpdatesInPlaceAndAtTheEnd) {
    TempDir dir;
    const std::string path = dir / "one.par";
    ArchiveHandleGuard a;
    Handle p;
    ASSERT_EQ(Archive_NewFile(a.h, path.c_str()), 0);
    FillRecord(p.record(), 1000, 1);
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, "first"), 0);
    ASSERT_EQ(Archive_Close(a.h), 0);

    std::string file = ReadFile(path);
    // The header at 4 takes 80 bytes, so data starts at 84. The capacity is the 1000 bytes written
    // plus 1024 spare, 2024, which puts the directory at 84 + 2024 = 2108. Its 8-byte head, one
    // entry of 80 and the trailer of 4 end the file at 2200.
    ASSERT_EQ(file.size(), 2200u);
    EXPECT_EQ(file.substr(4, 4), "dire");
    EXPECT_EQ(file.substr(8, 6), std::string("first\0", 6));
    EXPECT_EQ(file[4 + 67], '\0');
    EXPECT_EQ(Be32At(file, 4 + 68), 84u);
    EXPECT_EQ(Be32At(file, 4 + 72), 1000u);
    EXPECT_EQ(Be32At(file, 4 + 76), 2024u);
    EXPECT_EQ(file.substr(2108, 4), "DAsg");
    EXPECT_EQ(Be32At(file, 2112), 1u);
    EXPECT_EQ(file.substr(2116, 80), file.substr(4, 80));  // the entry is the header's image
    EXPECT_EQ(Be32At(file, 2196), 2108u);

    // 1500 bytes fit into the capacity of 2024: rewritten in place.
    ASSERT_EQ(Archive_Open(a.h, path.c_str(), 1), 0);
    // Added before the update so that "first" is no longer the last record: growing past its
    // capacity would run into "second".
    Handle second;
    FillRecord(second.record(), 500, 2);
    ASSERT_EQ(Archive_AddPattern(a.h, second.h, "second"), 0);
    FillRecord(p.record(), 1500, 3);
    ASSERT_EQ(Archive_UpdatePattern(a.h, p.h, "first"), 0);
    EXPECT_EQ(Archive_GetItemIndex(a.h, "first"), 1);
    EXPECT_EQ(Archive_GetSize(a.h, 1), 1500);
    ASSERT_EQ(Archive_Close(a.h), 0);
    file = ReadFile(path);
    EXPECT_EQ(file.substr(4, 4), "dire");
    EXPECT_EQ(Be32At(file, 4 + 72), 1500u);
    EXPECT_EQ(Be32At(file, 4 + 76), 2024u);
    // The second record went to 2108: data 2188, capacity 1524, end of data 3712.
    EXPECT_EQ(Be32At(file, 2108 + 68), 2188u);
    EXPECT_EQ(Be32At(file, 2108 + 76), 1524u);
    // The new directory starts at the end of the data, over the place of the earlier one, so the
    // file does not gather old directories.
    EXPECT_EQ(Be32At(file, file.size() - 4), 3712u);

    // 3000 bytes do not fit: a new copy at the end of the data, the old header marked "dirx";
    // the record keeps its index, so the records behind it keep theirs.
    ASSERT_EQ(Archive_Open(a.h, path.c_str(), 1), 0);
    FillRecord(p.record(), 3000, 4);
    ASSERT_EQ(Archive_UpdatePattern(a.h, p.h, "first"), 0);
    EXPECT_EQ(Archive_Count(a.h), 2);
    EXPECT_EQ(Archive_GetName(a.h, 1).str(), "first");
    EXPECT_EQ(Archive_GetName(a.h, 2).str(), "second");
    EXPECT_EQ(Archive_GetSize(a.h, 1), 3000);
    ASSERT_EQ(Archive_Close(a.h), 0);
    file = ReadFile(path);
    EXPECT_EQ(file.substr(4, 4), "dirx");
    EXPECT_EQ(file.substr(3712, 4), "dire");
    EXPECT_EQ(Be32At(file, 3712 + 68), 3792u);
    EXPECT_EQ(Be32At(file, 3712 + 72), 3000u);
    EXPECT_EQ(Be32At(file, 3712 + 76), 4024u);
    EXPECT_EQ(Be32At(file, file.size() - 4), 7816u);  // 3792 + 4024
    // Two live records give two entries; the abandoned copy of "first" still takes up room in the
    // data but has no entry.
    EXPECT_EQ(file.size(), 7816u + 8 + 2 * 80 + 4);
    EXPECT_EQ(file.substr(7816 + 8, 80), file.substr(3712, 80));  // the new copy is entry 1

    ASSERT_EQ(Archive_Open(a.h, path.c_str(), 0), 0);
    EXPECT_EQ(Archive_GetName(a.h, 1).str(), "first");
    Handle back;
    ASSERT_EQ(Archive_GetPattern(a.h, back.h, 1), 0);
    EXPECT_EQ(back.record().NumericItem("Tag"), 4.0f);
    EXPECT_EQ(back.record().FindItem("Data")->Count(), p.record().FindItem("Data")->Count());
    // A record just read must not count as changed, or a program would offer to save a pattern
    // nobody touched.
    EXPECT_FALSE(back.record().IsDirty());
}

TEST(PatternArchive, RemovingMovesLaterRecordsUpAndKeepsTheBytes) {
    TempDir dir;
    const std::string path = dir / "three.par";
    ArchiveHandleGuard a;
    Handle p;
    ASSERT_EQ(Archive_NewFile(a.h, path.c_str()), 0);
    for (int i = 1; i <= 3; ++i) {
        FillRecord(p.record(), 200, static_cast<unsigned char>(10 + i));
        ASSERT_EQ(Archive_AddPattern(a.h, p.h, ("r" + std::to_string(i)).c_str()), 0);
    }
    ASSERT_EQ(Archive_RemoveItem(a.h, 2), 0);
    EXPECT_EQ(Archive_Count(a.h), 2);
    EXPECT_EQ(Archive_GetName(a.h, 2).str(), "r3");
    EXPECT_EQ(Archive_GetItemIndex(a.h, "r2"), 0);
    // Result 3 stands for an index outside 1 to Count. After the removal there are two records, so
    // 3 is out of range like 0.
    EXPECT_EQ(Archive_RemoveItem(a.h, 3), 3);
    EXPECT_EQ(Archive_RemoveItem(a.h, 0), 3);
    ASSERT_EQ(Archive_RenameItem(a.h, 2, "third"), 0);
    ASSERT_EQ(Archive_Close(a.h), 0);

    const std::string file = ReadFile(path);
    const std::size_t second = 4 + 80 + 1224;  // header of r2: 200 + 1024 capacity after r1
    EXPECT_EQ(file.substr(second, 4), "dirx");
    EXPECT_EQ(file.substr(second + 4, 3), "r2\0"s);
    // Removal changes the header and not the data. The fill of the second record is 10 + 2 = 12,
    // and byte 150 lies within its 200-byte stream.
    EXPECT_EQ(static_cast<unsigned char>(file[second + 80 + 150]), 12);  // r2's data is still there
    ASSERT_EQ(Archive_Open(a.h, path.c_str(), 0), 0);
    EXPECT_EQ(Archive_GetName(a.h, 2).str(), "third");
    Handle back;
    ASSERT_EQ(Archive_GetPattern(a.h, back.h, 2), 0);
    EXPECT_EQ(back.record().NumericItem("Tag"), 13.0f);
}

TEST(PatternArchive, DamagedDirectoryIsRebuiltFromTheHeaders) {
    TempDir dir;
    const std::string good = dir / "good.par";
    {
        PatternArchive a;
        PatternRecord r;
        ASSERT_EQ(a.CreateFile(good), 0);
        for (int i = 1; i <= 4; ++i) {
            FillRecord(r, 100 + 20 * i, static_cast<unsigned char>(i));
            ASSERT_EQ(a.AddRecord("p" + std::to_string(i), r), 0);
        }
        // A removed record in the middle makes the walk prove two things: it steps over "dirx"
        // headers by their capacity, and it does not list them.
        ASSERT_EQ(a.Remove(3), 0);
        a.Close();
    }
    const std::string image = ReadFile(good);
    // The trailer gives the directory's offset, which is also the end of the data. The lambdas
    // below refer to it and to the image, so both must stay in scope while the table is used.
    const std::uint32_t d = Be32At(image, image.size() - 4);

    struct Damage {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"trailer overwritten", [&](const std::string& p) { Patch(p, image.size() - 4, "\xFF\xFF\xFF\xF0"); }},
        {"trailer points at a header", [&](const std::string& p) { Patch(p, image.size() - 4, Be32(4)); }},
        {"directory tag overwritten", [&](const std::string& p) { Patch(p, d, "XXXX"); }},
        {"directory cut off", [&](const std::string& p) { fs::resize_file(p, d); }},
        {"count too large", [&](const std::string& p) { Patch(p, d + 4, Be32(1000000)); }},
        {"entry overwritten", [&](const std::string& p) { Patch(p, d + 8, "junk"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        const std::string path = dir / "damaged.par";
        WriteFile(path, image);
        damage.apply(path);
        PatternArchive a;
        // Opening still succeeds with 0 for each kind of damage; the caller is not told by the
        // result that the directory had to be rebuilt.
        ASSERT_EQ(a.Open(path, true), 0);
        EXPECT_EQ(Names(a), (std::vector<std::string>{"p1", "p2", "p4"}));
        EXPECT_EQ(FillOf(a, 1), 1);
        EXPECT_EQ(FillOf(a, 3), 4);
        // New records go where the walk stopped and a later walk still finds them.
        PatternRecord r;
        FillRecord(r, 100, 9);
        ASSERT_EQ(a.AddRecord("p5", r), 0);
        // The new header lands on the spot of the damaged directory at d, followed by 100 bytes
        // plus 1024 spare, so the data ends at d + 80 + 1124.
        EXPECT_EQ(a.EndOfData(), d + 80 + 1124);
        a.Close();
        // A trailer of 0 points at the file's own tag, which is no directory, and so forces a
        // walk. The s suffix is needed: as a plain C string the four zero bytes would make an
        // empty string and change nothing.
        Patch(path, ReadFile(path).size() - 4, "\0\0\0\0"s);
        ASSERT_EQ(a.Open(path, false), 0);
        EXPECT_EQ(Names(a), (std::vector<std::string>{"p1", "p2", "p4", "p5"}));
        EXPECT_EQ(FillOf(a, 4), 9);
    }
}

TEST(PatternArchive, RecordsAddedSinceTheLastFlushAreFoundByTheWalk) {
    TempDir dir;
    const std::string path = dir / "live.par";
    PatternArchive a;
    PatternRecord r;
    ASSERT_EQ(a.CreateFile(path), 0);
    FillRecord(r, 300, 1);
    ASSERT_EQ(a.AddRecord("flushed", r), 0);
    ASSERT_EQ(a.Flush(), 0);
    EXPECT_FALSE(a.Dirty());
    FillRecord(r, 300, 2);
    // Flush had put a directory at the end of the data, and this record is written over it. Until
    // the next flush the file has no valid directory, and the new record can be reached by its
    // header alone.
    ASSERT_EQ(a.AddRecord("pending", r), 0);
    EXPECT_TRUE(a.Dirty());
    // A copy taken now is what a crash would leave behind.
    const std::string copy = dir / "copy.par";
    fs::copy_file(path, copy);
    a.Close();
    PatternArchive b;
    ASSERT_EQ(b.Open(copy, false), 0);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"flushed", "pending"}));
    EXPECT_EQ(FillOf(b, 2), 2);
}

TEST(PatternArchive, OpenResults) {
    TempDir dir;
    ArchiveHandleGuard a;
    // The results of opening: 3 when the file cannot be opened, 2 when it is not a database, and 1
    // when the archive already has a file open or the handle is 0.
    EXPECT_EQ(Archive_Open(a.h, (dir / "missing.par").c_str(), 1), 3);
    WriteFile(dir / "text.par", "Start Angle 5\nEnd Angle 45\n");
    EXPECT_EQ(Archive_Open(a.h, (dir / "text.par").c_str(), 0), 2);
    // A database without its directory and without any record is not one either.
    WriteFile(dir / "bare.par", "DAfl");
    EXPECT_EQ(Archive_Open(a.h, (dir / "bare.par").c_str(), 0), 2);
    ASSERT_EQ(Archive_NewFile(a.h, (dir / "db.par").c_str()), 0);
    EXPECT_EQ(Archive_Open(a.h, (dir / "db.par").c_str(), 1), 1);
    EXPECT_EQ(Archive_Open(0, (dir / "db.par").c_str(), 1), 1);
    EXPECT_EQ(Archive_NewFile(0, (dir / "x.par").c_str()), 1);
    EXPECT_EQ(Archive_NewFile(a.h, (dir / "no-such-folder/x.par").c_str()), 1);
    EXPECT_EQ(Archive_Count(a.h), 0);  // creating failed after the open file was closed
}

TEST(PatternArchive, NewFileClosesTheFileOpenBefore) {
    TempDir dir;
    ArchiveHandleGuard a;
    Handle p;
    FillRecord(p.record(), 100);
    ASSERT_EQ(Archive_NewFile(a.h, (dir / "a.par").c_str()), 0);
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, "x"), 0);
    // Creating a second file on the same handle closes the first one, which writes its directory.
    // Without that the record "x" would be left to the walk.
    ASSERT_EQ(Archive_NewFile(a.h, (dir / "b.par").c_str()), 0);
    EXPECT_EQ(Archive_Count(a.h), 0);
    ASSERT_EQ(Archive_Open(0, (dir / "a.par").c_str(), 0), 1);
    ArchiveHandleGuard other;
    ASSERT_EQ(Archive_Open(other.h, (dir / "a.par").c_str(), 0), 0);
    EXPECT_EQ(Archive_Count(other.h), 1);  // the first file was closed with its directory
}

TEST(PatternArchive, ReadOnlyDatabasesRefuseChanges) {
    TempDir dir;
    const std::string path = dir / "ro.par";
    ArchiveHandleGuard a;
    Handle p;
    FillRecord(p.record(), 100, 7);
    ASSERT_EQ(Archive_NewFile(a.h, path.c_str()), 0);
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, "x"), 0);
    ASSERT_EQ(Archive_Close(a.h), 0);
    const std::string before = ReadFile(path);

    ASSERT_EQ(Archive_Open(a.h, path.c_str(), 0), 0);
    // Remove and rename answer 3 here, the same number as for a bad index, while add and update
    // answer -1. Flush and close still give 0, as there is nothing to write, and the last line
    // checks that not one byte has changed.
    EXPECT_EQ(Archive_RemoveItem(a.h, 1), 3);
    EXPECT_EQ(Archive_RenameItem(a.h, 1, "y"), 3);
    EXPECT_EQ(Archive_AddPattern(a.h, p.h, "z"), -1);
    EXPECT_EQ(Archive_UpdatePattern(a.h, p.h, "x"), -1);
    Handle back;
    EXPECT_EQ(Archive_GetPattern(a.h, back.h, 1), 0);
    EXPECT_EQ(back.record().NumericItem("Tag"), 7.0f);
    EXPECT_EQ(Archive_Flush(a.h), 0);
    EXPECT_EQ(Archive_Close(a.h), 0);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(PatternArchive, LookupsAndBadIndexes) {
    TempDir dir;
    ArchiveHandleGuard a;
    Handle p;
    p.record().InsertItem(std::make_unique<PatternItem>("Start Angle"), "Start Angle")->SetFloat(5);
    ASSERT_EQ(Archive_NewFile(a.h, (dir / "l.par").c_str()), 0);
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, "Quartz"), 0);
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, "Quartz"), 0);  // names may repeat
    const std::string longName(70, 'n');
    ASSERT_EQ(Archive_AddPattern(a.h, p.h, longName.c_str()), 0);
    // The name field in a header is 64 bytes with a closing zero, so 70 characters are cut to 63.
    EXPECT_EQ(Archive_GetName(a.h, 3).str(), longName.substr(0, 63));
    // A lookup returns the first record of that name and 0 for none; case counts. With repeated
    // names a later record can be reached by index only.
    EXPECT_EQ(Archive_GetItemIndex(a.h, "Quartz"), 1);
    EXPECT_EQ(Archive_GetItemIndex(a.h, "quartz"), 0);
    EXPECT_EQ(Archive_GetItemIndex(a.h, nullptr), 0);
    EXPECT_EQ(Archive_UpdatePattern(a.h, p.h, "quartz"), -1);
    EXPECT_EQ(Archive_GetName(a.h, 4).str(), "");
    EXPECT_FALSE(Archive_GetName(a.h, 4).isNull());
    EXPECT_EQ(Archive_GetSize(a.h, 0), 0);

    Handle target;
    target.record().AddItem(std::make_unique<PatternItem>("old"));
    // The target is emptied even when the index is bad, so a caller who ignores the result sees an
    // empty pattern and not the one loaded before.
    EXPECT_EQ(Archive_GetPattern(a.h, target.h, 0), 3);
    EXPECT_EQ(target.record().Root().Children().size(), 0u);  // a failed read leaves it empty
    EXPECT_EQ(Archive_GetPattern(a.h, target.h, 4), 3);
    EXPECT_EQ(Archive_GetPattern(a.h, 0, 1), -1);
    EXPECT_EQ(Archive_GetPattern(0, target.h, 1), -1);
    ASSERT_EQ(Archive_GetPattern(a.h, target.h, 2), 0);
    EXPECT_EQ(target.record().StartAngle(), 5.0f);
}

// With a handle of 0, queries give 0 or an empty text, close and flush succeed, and changes give
// -1. Destroying accepts both a null pointer and a zero handle, and sets a live handle to 0.
TEST(PatternArchive, NullHandlesDoNothing) {
    Handle p;
    EXPECT_EQ(Archive_Close(0), 0);
    EXPECT_EQ(Archive_Flush(0), 0);
    EXPECT_EQ(Archive_Count(0), 0);
    EXPECT_EQ(Archive_GetName(0, 1).str(), "");
    EXPECT_EQ(Archive_GetSize(0, 1), 0);
    EXPECT_EQ(Archive_GetItemIndex(0, "x"), 0);
    EXPECT_EQ(Archive_RemoveItem(0, 1), -1);
    EXPECT_EQ(Archive_RenameItem(0, 1, "x"), -1);
    EXPECT_EQ(Archive_AddPattern(0, p.h, "x"), -1);
    EXPECT_EQ(Archive_UpdatePattern(0, p.h, "x"), -1);
    ArchiveHandle zero = 0;
    Archive_Destroy(&zero);
    Archive_Destroy(nullptr);
    ArchiveHandle h = Archive_New();
    ASSERT_NE(h, 0);
    EXPECT_EQ(Archive_AddPattern(h, p.h, "x"), -1);  // no file
    EXPECT_EQ(Archive_AddPattern(h, 0, "x"), -1);
    Archive_Destroy(&h);
    EXPECT_EQ(h, 0);
}

TEST(PatternArchive, RecordStreamCodes) {
    TempDir dir;
    PatternArchive a;
    PatternRecord r;
    ASSERT_EQ(a.CreateFile(dir / "s.par"), 0);
    FillRecord(r, 200, 1);
    ASSERT_EQ(a.AddRecord("a", r), 0);

    std::unique_ptr<ArchiveRecord> rec;
    EXPECT_EQ(a.OpenRecord(0, false, rec), 3);
    EXPECT_EQ(a.OpenRecord(2, false, rec), 3);
    ASSERT_EQ(a.OpenRecord(1, false, rec), 0);
    char buf[300];
    // The count goes in as the bytes wanted and comes out as the bytes done. A stream opened for
    // reading refuses to write with 4 and sets the count to 0.
    std::int32_t n = 4;
    EXPECT_EQ(rec->Write(buf, n), 4);
    EXPECT_EQ(n, 0);
    n = 150;
    EXPECT_EQ(rec->Read(buf, n), 0);
    EXPECT_EQ(n, 150);
    n = 100;
    // The record holds 200 bytes and 150 are read, so a request for 100 returns 6 together with
    // the 50 bytes that remained. A caller must look at the count even when the result is not 0.
    EXPECT_EQ(rec->Read(buf, n), 6);  // only 50 were left
    EXPECT_EQ(n, 50);

    std::unique_ptr<ArchiveRecord> writer;
    ASSERT_EQ(a.OpenRecord(1, true, writer), 0);
    std::unique_ptr<ArchiveRecord> second;
    // One writer at a time: while it is open, a second writer, a new record and an add are all
    // refused, each in its own way (4, null, -1).
    EXPECT_EQ(a.OpenRecord(1, true, second), 4);
    EXPECT_EQ(a.NewRecord("b", 10), nullptr);
    EXPECT_EQ(a.AddRecord("b", r), -1);
    n = 4;
    EXPECT_EQ(writer->Read(buf, n), 5);
    // The raw record checks its capacity of 1224 as it goes.
    std::vector<char> big(1300, 'x');
    n = 1300;
    // 1300 bytes exceed the capacity of 200 + 1024 = 1224. The write is refused whole, with a
    // count of 0, so the writer can still be used for the 1000 bytes that follow.
    EXPECT_EQ(writer->Write(big.data(), n), 6);
    EXPECT_EQ(n, 0);
    PatternRecord tree;
    FillRecord(tree, 1000, 3);
    ArchiveRecordStream out(*writer);
    ASSERT_EQ(tree.WriteTo(out), 0);
    // Finishing takes over the writer and stores the new length in the header and the directory:
    // 1000 bytes now, with the capacity still 1224.
    EXPECT_EQ(ArchiveRecord::Finish(std::move(writer)), 0);
    EXPECT_EQ(FillOf(a, 1), 3);
    ArchiveDirectoryEntry e;
    ASSERT_EQ(a.GetEntry(1, e), 0);
    EXPECT_EQ(e.dataLength, 1000u);
    EXPECT_EQ(e.capacity, 1224u);

    // A new record through the raw stream joins the directory when it is finished.
    std::unique_ptr<ArchiveRecord> fresh = a.NewRecord("raw", 16);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(a.Flush(), 4);  // the directory would land on it
    ArchiveRecordStream s(*fresh);
    ASSERT_EQ(tree.WriteTo(s), 0);
    EXPECT_EQ(a.Count(), 1);
    // The stream s refers to the record that is destroyed here and must not be used from this line
    // on.
    fresh.reset();  // finishing on destruction
    ASSERT_EQ(a.Count(), 2);
    ASSERT_EQ(a.GetEntry(2, e), 0);
    EXPECT_EQ(e.Name(), "raw");
    EXPECT_EQ(e.capacity, 1016u);
    EXPECT_EQ(a.EndOfData(), e.dataOffset + 1016u);
    EXPECT_EQ(FillOf(a, 2), 3);
    ASSERT_EQ(a.Flush(), 0);
}

TEST(PatternArchive, RewriteInPlaceRefusesWhatDoesNotFit) {
    TempDir dir;
    const std::string path = dir / "rw.par";
    PatternArchive a;
    PatternRecord r;
    ASSERT_EQ(a.CreateFile(path), 0);
    FillRecord(r, 100, 1);
    // A third argument of 0 leaves no spare room, so the capacity is exactly 100 and the header of
    // "b" follows at once. Two more bytes would already run into it.
    ASSERT_EQ(a.AddRecord("a", r, 0), 0);
    FillRecord(r, 100, 2);
    ASSERT_EQ(a.AddRecord("b", r, 0), 0);
    ASSERT_EQ(a.Flush(), 0);
    const std::string before = ReadFile(path);
    FillRecord(r, 102, 5);
    EXPECT_EQ(a.RewriteRecord(1, r), 6);
    // The size is checked before the first byte goes out, so a refused rewrite leaves the file
    // exactly as it was, and the caller can still choose another way to store the record.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FillOf(a, 1), 1);
    FillRecord(r, 96, 6);
    ASSERT_EQ(a.RewriteRecord(1, r), 0);
    EXPECT_EQ(FillOf(a, 1), 6);
    EXPECT_EQ(FillOf(a, 2), 2);
    EXPECT_EQ(a.RewriteRecord(3, r), 3);
}

// Records streamed elsewhere and handed over as bytes make the same file as records handed over
// as patterns: adds, an update in place, one that moves to the end, a rewrite that does not fit,
// and a second record of one name. The bytes read back into the same record.
TEST(PatternArchive, RecordStreamsAsBytesWriteWhatPatternsWrite) {
    TempDir dir;
    // Runs one sequence of changes through either set of functions. It uses EXPECT throughout
    // because ASSERT returns without a value, which a lambda that returns the file's contents
    // cannot do.
    auto build = [&](const std::string& name, bool bytes) {
        const std::string path = dir / name;
        ArchiveHandleGuard a;
        EXPECT_EQ(Archive_NewFile(a.h, path.c_str()), 0);
        Handle p;
        std::string stream;
        auto add = [&](const char* record, std::size_t size, unsigned char fill) {
            FillRecord(p.record(), size, fill);
            if (!bytes) return Archive_AddPattern(a.h, p.h, record);
            EXPECT_EQ(PatternRecordBytes(p.h, stream), 0);
            return ArchiveAddRecordBytes(a.h, record, stream);
        };
        auto update = [&](std::int32_t index, std::size_t size, unsigned char fill) {
            FillRecord(p.record(), size, fill);
            // The pattern export finds its record by name and the byte one by index. Two records
            // are called "b"; the name finds the first, index 2, so both ways change the same
            // record.
            if (!bytes) return Archive_UpdatePattern(a.h, p.h, index == 1 ? "a" : "b");
            EXPECT_EQ(PatternRecordBytes(p.h, stream), 0);
            return ArchiveUpdateRecordBytes(a.h, index, stream);
        };
        EXPECT_EQ(add("a", 200, 1), 0);
        EXPECT_EQ(add("b", 300, 2), 0);
        EXPECT_EQ(add("b", 100, 3), 0);
        EXPECT_EQ(update(1, 900, 4), 0);   // fits its slack
        // The first "b" has room for 300 + 1024 = 1324 bytes, too little for 3000, while "a" has
        // 1224 and takes its 900 in place.
        EXPECT_EQ(update(2, 3000, 5), 0);  // moves to the end, keeps its index
        EXPECT_EQ(Archive_Flush(a.h), 0);
        return ReadFile(path);
    };
    EXPECT_EQ(build("patterns.par", false), build("bytes.par", true));

    PatternArchive a;
    ASSERT_EQ(a.CreateFile(dir / "rw.par"), 0);
    PatternRecord r;
    FillRecord(r, 100, 7);
    std::string stream;
    ASSERT_EQ(SerialiseTree(r, stream), 0);
    ASSERT_EQ(a.AddRecordData("a", stream, 0), 0);
    ASSERT_EQ(a.Flush(), 0);
    const std::string before = ReadFile(dir / "rw.par");
    FillRecord(r, 102, 8);
    std::string longer;
    ASSERT_EQ(SerialiseTree(r, longer), 0);
    EXPECT_EQ(a.RewriteRecordData(1, longer), 6);
    EXPECT_EQ(ReadFile(dir / "rw.par"), before);
    Handle back;
    ASSERT_EQ(PatternFromRecordBytes(back.h, stream), 0);
    EXPECT_EQ(back.record().NumericItem("Tag"), 7.0f);
    // Read back as Archive_GetPattern reads the record.
    ArchiveHandleGuard h;
    ASSERT_EQ(Archive_Open(h.h, (dir / "rw.par").c_str(), 0), 0);
    Handle read;
    ASSERT_EQ(Archive_GetPattern(h.h, read.h, 1), 0);
    std::string fromFile, fromBytes;
    ASSERT_EQ(PatternRecordBytes(read.h, fromFile), 0);
    ASSERT_EQ(PatternRecordBytes(back.h, fromBytes), 0);
    EXPECT_EQ(fromBytes, fromFile);
    EXPECT_NE(PatternFromRecordBytes(back.h, stream.substr(0, 20)), 0);
}

TEST(PatternArchive, LoadArchivePatternGivesANewRecordOrNone) {
    TempDir dir;
    PatternArchive a;
    PatternRecord r;
    ASSERT_EQ(a.CreateFile(dir / "load.par"), 0);
    FillRecord(r, 120, 8);
    ASSERT_EQ(a.AddRecord("x", r), 0);
    std::unique_ptr<PatternRecord> got = LoadArchivePattern(a, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->NumericItem("Tag"), 8.0f);
    EXPECT_EQ(LoadArchivePattern(a, 2), nullptr);
    // A record whose bytes are not an item stream.
    std::unique_ptr<ArchiveRecord> w;
    ASSERT_EQ(a.OpenRecord(1, true, w), 0);
    std::int32_t n = 8;
    // The eight bytes become the whole content of the record once the writer is finished. The
    // directory stays valid, so the index is accepted and it is the parsing that fails; the caller
    // gets null and no half-filled pattern.
    ASSERT_EQ(w->Write("garbage!", n), 0);
    ArchiveRecord::Finish(std::move(w));
    EXPECT_EQ(LoadArchivePattern(a, 1), nullptr);
}

// ---- faults ----

namespace {

// Passes everything to a real file except the one write it was told to fail, of which it
// writes only the first `partial` bytes.
struct FaultPlan {
    int failWrite = 0;  // 1-based number of the write to fail; 0: none
    std::size_t partial = 0;
    int writes = 0;
};

class FaultyFile : public ArchiveFile {
public:
    FaultyFile(std::unique_ptr<ArchiveFile> inner, FaultPlan& plan) : inner_(std::move(inner)), plan_(plan) {}
    std::int64_t ReadAt(std::int64_t offset, void* data, std::size_t n) override { return inner_->ReadAt(offset, data, n); }
    std::int64_t WriteAt(std::int64_t offset, const void* data, std::size_t n) override {
        if (++plan_.writes != plan_.failWrite) return inner_->WriteAt(offset, data, n);
        const std::size_t part = std::min(plan_.partial, n);
        // With nothing to write the fault is an error, -1; otherwise it is a short write that
        // returns fewer bytes than asked for. The archive has to treat both as a failure. Later
        // writes go through again, so it can still repair the file.
        if (part == 0) return -1;
        return inner_->WriteAt(offset, data, part);
    }
    std::int64_t Size() override { return inner_->Size(); }
    bool Truncate(std::int64_t size) override { return inner_->Truncate(size); }

private:
    std::unique_ptr<ArchiveFile> inner_;
    FaultPlan& plan_;
};

// To be called before the archive opens its file, because the opener is used at that point. The
// plan is kept by reference and must outlive the archive; the tests declare it first for that
// reason.
void UseFaultyFiles(PatternArchive& a, FaultPlan& plan) {
    a.SetFileOpener([&plan](const std::string& path, ArchiveOpenMode mode, int& error) -> std::unique_ptr<ArchiveFile> {
        std::unique_ptr<ArchiveFile> file = OpenArchiveFile(path, mode, error);
        if (!file) return nullptr;
        return std::make_unique<FaultyFile>(std::move(file), plan);
    });
}

// Two records "keep" (fill 1) and "old" (fill 2) and a closed file.
void MakeTwoRecords(const std::string& path) {
    PatternArchive a;
    PatternRecord r;
    ASSERT_EQ(a.CreateFile(path), 0);
    FillRecord(r, 400, 1);
    ASSERT_EQ(a.AddRecord("keep", r), 0);
    FillRecord(r, 400, 2);
    ASSERT_EQ(a.AddRecord("old", r), 0);
    a.Close();
}

// The database holds exactly "keep" and "old" with their first contents, both through the
// stored directory and through a walk of the headers.
void ExpectOldState(const std::string& path) {
    // The order matters: the second pass spoils the trailer to force a walk, after which the
    // stored directory can no longer be checked.
    for (bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "walk" : "directory");
        if (walk) Patch(path, ReadFile(path).size() - 4, "\0\0\0\0"s);
        PatternArchive a;
        ASSERT_EQ(a.Open(path, false), 0);
        ASSERT_EQ(Names(a), (std::vector<std::string>{"keep", "old"}));
        EXPECT_EQ(FillOf(a, 1), 1);
        EXPECT_EQ(FillOf(a, 2), 2);
    }
}

}  // namespace

TEST(PatternArchiveFaults, AFailedAddLeavesNothingBehind) {
    // An add writes the header marked removed, the data, then the header marked live.
    for (int failWrite = 1; failWrite <= 3; ++failWrite) {
        // A write cut at 0, 6 or 50 bytes. Six bytes cover a header's tag and two letters of the
        // name, so when write 3 fails this way the live mark is already on disk although the add
        // has failed; the record must not turn up all the same.
        for (std::size_t partial : {std::size_t{0}, std::size_t{6}, std::size_t{50}}) {
            SCOPED_TRACE("write " + std::to_string(failWrite) + ", partial " + std::to_string(partial));
            TempDir dir;
            const std::string path = dir / "f.par";
            MakeTwoRecords(path);
            FaultPlan plan;
            PatternArchive a;
            UseFaultyFiles(a, plan);
            ASSERT_EQ(a.Open(path, true), 0);
            plan.failWrite = failWrite;
            plan.partial = partial;
            PatternRecord r;
            FillRecord(r, 600, 3);
            EXPECT_NE(a.AddRecord("new", r), 0);
            // Proves that the fault was reached. The count is not reset after Open, so the write
            // numbers in this loop hold only as long as opening writes nothing.
            EXPECT_GE(plan.writes, failWrite);
            EXPECT_EQ(a.Count(), 2);
            EXPECT_EQ(FillOf(a, 2), 2);
            a.Close();
            ExpectOldState(path);
        }
    }
}

TEST(PatternArchiveFaults, AFailedMoveKeepsTheOldRecord) {
    // A move writes the new copy (removed mark, data, live mark), then marks the old header.
    for (int failWrite = 1; failWrite <= 4; ++failWrite) {
        for (std::size_t partial : {std::size_t{0}, std::size_t{6}}) {
            SCOPED_TRACE("write " + std::to_string(failWrite) + ", partial " + std::to_string(partial));
            TempDir dir;
            const std::string path = dir / "m.par";
            MakeTwoRecords(path);
            FaultPlan plan;
            PatternArchive a;
            UseFaultyFiles(a, plan);
            ASSERT_EQ(a.Open(path, true), 0);
            plan.failWrite = failWrite;
            plan.partial = partial;
            PatternRecord r;
            FillRecord(r, 3000, 3);  // beyond the capacity of 1424
            EXPECT_NE(a.UpdateRecord(2, r), 0);
            EXPECT_GE(plan.writes, failWrite);
            ASSERT_EQ(Names(a), (std::vector<std::string>{"keep", "old"}));
            EXPECT_EQ(FillOf(a, 2), 2);
            a.Close();
            ExpectOldState(path);
        }
    }
}

TEST(PatternArchiveFaults, AFailedWriteInPlaceFallsBackToACopyAtTheEnd) {
    TempDir dir;
    const std::string path = dir / "p.par";
    MakeTwoRecords(path);
    FaultPlan plan;
    PatternArchive a;
    UseFaultyFiles(a, plan);
    ASSERT_EQ(a.Open(path, true), 0);
    // The 500 bytes fit into the capacity of 1424, so the first try is in place. It stops after 10
    // bytes with the old content already damaged, so going back is no choice; the complete data
    // goes to the end instead, and the update still returns 0 with the record at index 1.
    plan.failWrite = 1;  // the data written over the old copy
    plan.partial = 10;
    PatternRecord r;
    FillRecord(r, 500, 3);
    ASSERT_EQ(a.UpdateRecord(1, r), 0);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"keep", "old"}));
    EXPECT_EQ(FillOf(a, 1), 3);
    a.Close();
    PatternArchive b;
    ASSERT_EQ(b.Open(path, false), 0);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"keep", "old"}));
    EXPECT_EQ(FillOf(b, 1), 3);
}

TEST(PatternArchiveFaults, AFailedRemoveOrRenameKeepsTheRecord) {
    for (int op = 0; op < 2; ++op) {
        SCOPED_TRACE(op == 0 ? "remove" : "rename");
        TempDir dir;
        const std::string path = dir / "r.par";
        MakeTwoRecords(path);
        FaultPlan plan;
        PatternArchive a;
        UseFaultyFiles(a, plan);
        ASSERT_EQ(a.Open(path, true), 0);
        plan.failWrite = 1;
        plan.partial = 6;
        // The failed write still changes the header on disk: for the removal the tag already reads
        // "dirx", for the rename the first two letters are replaced and "old" has become "red".
        // The walk in ExpectOldState reads those headers, so it passes only if the old one was
        // written back.
        EXPECT_EQ(op == 0 ? a.Remove(2) : a.Rename(2, "renamed"), 4);
        EXPECT_EQ(Names(a), (std::vector<std::string>{"keep", "old"}));
        a.Close();
        ExpectOldState(path);
    }
}
