#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <string>

#include "app/core/packed_raw.h"
#include "app/core/pattern.h"
#include "app/core/temp_folder.h"
#include "app/core/zip_unpack.h"
#include "pattern/tests/reader_test_support.h"

using namespace trov;
using namespace trov::app;
using readertest::TempDir;
namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string bytes;
    bool link = false;
};

std::string MakeZip(const TempDir& dir, const std::string& file, const std::vector<Entry>& entries) {
    const std::string path = (dir.path() / file).string();
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const Entry& e : entries) {
        // The buffers live until zip_close writes the archive.
        zip_source_t* source = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(z, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << e.name;
        if (e.link)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

std::string Inventory(const std::string& name) {
    std::string text = name + "\r\n";
    text.resize(64, ' ');
    return text;
}

std::string RawBytes() { return readertest::MakeRaw101(120, 10, 0.05, [](int i) { return 7 + i; }).bytes(); }

// Points the temporary folder at a private one for the test, so leftovers can be seen.
class TempScope {
public:
    TempScope() : saved_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~TempScope() {
        if (saved_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", saved_.c_str(), 1);
    }
    bool Empty() const { return fs::is_empty(dir_.path()); }

private:
    TempDir dir_;
    std::string saved_;
};

}  // namespace

TEST(PackedRaw, InventoryNames) {
    const std::string pad(50, ' ');
    EXPECT_EQ(RawNameFromInventory("scan.raw\r\n" + pad).value(), "scan.raw");
    EXPECT_EQ(RawNameFromInventory("  sub\\scan.raw\tsize 123" + pad).value(), "sub/scan.raw");
    EXPECT_EQ(RawNameFromInventory(std::string("a.raw\0junk", 10) + pad).value(), "a.raw");
    EXPECT_FALSE(RawNameFromInventory("short.raw\n"));
    EXPECT_FALSE(RawNameFromInventory("../escape.raw" + pad));
    EXPECT_FALSE(RawNameFromInventory("/etc/passwd" + pad));
    EXPECT_FALSE(RawNameFromInventory("C:\\data\\x.raw" + pad));
    EXPECT_FALSE(RawNameFromInventory(pad + pad));
}

TEST(PackedRaw, APackedFileIsReadAndItsFolderRemoved) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "packed.raw", {{"Inventory.dat", Inventory("data/scan.raw")},
                                                        {"data/", ""},
                                                        {"data/scan.raw", RawBytes()}});
    const fs::path before = fs::current_path();
    TempScope temp;
    Pattern p;
    ASSERT_EQ(p.LoadFromFile(zip, ""), 0);
    const Variant profile = p.profile();
    ASSERT_TRUE(profile.isArray());
    EXPECT_EQ(profile.array()->count(), 120);
    EXPECT_FLOAT_EQ(p.StartAngle(), 10);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(temp.Empty()) << "no unpack folder remains";
}

TEST(PackedRaw, FailuresGiveOneAndLeaveNothingBehind) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    } cases[] = {
        {"no inventory", {{"scan.raw", RawBytes()}}},
        {"short inventory", {{"Inventory.dat", "scan.raw\n"}, {"scan.raw", RawBytes()}}},
        {"inventory names a missing file", {{"Inventory.dat", Inventory("other.raw")}, {"scan.raw", RawBytes()}}},
        {"inventory names a folder", {{"Inventory.dat", Inventory("d")}, {"d/", ""}}},
        {"an entry climbing out", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"../evil", "x"}}},
        {"an absolute entry", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"/tmp/evil", "x"}}},
        {"a link entry", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", "/etc/passwd", true}}},
        {"a backslash climbing out", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"a\\..\\..\\evil", "x"}}},
    };
    for (const Case& c : cases) {
        const std::string zip = MakeZip(dir, "bad.raw", c.entries);
        TempScope temp;
        Pattern p;
        EXPECT_EQ(p.LoadFromFile(zip, ""), 1) << c.what;
        EXPECT_TRUE(temp.Empty()) << c.what;
        EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil")) << c.what;
    }
    // A damaged container.
    TempScope temp;
    Pattern p;
    EXPECT_EQ(p.LoadFromFile(dir.Write("cut.raw", std::string("PK\x03\x04", 4) + "truncated"), ""), 1);
    EXPECT_TRUE(temp.Empty());
    // The RAW reader's own codes come back from a packed file.
    const std::string zip = MakeZip(dir, "few.raw", {{"Inventory.dat", Inventory("s.raw")},
                                                     {"s.raw", readertest::MakeRaw101(5, 1, 1, [](int) { return 1; }).bytes()}});
    EXPECT_EQ(p.LoadFromFile(zip, ""), 2);
}

TEST(ZipUnpack, LimitsAndPasswords) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "a.zip", {{"a.txt", std::string(1000, 'a')}, {"b/c.txt", "c"}});
    {
        TempFolder target;
        ASSERT_TRUE(target.ok());
        EXPECT_EQ(UnpackZip(zip, target.path()), UnpackResult::Ok);
        EXPECT_EQ(readertest::ReadAll(target.path() / "b" / "c.txt"), "c");
        EXPECT_EQ(fs::file_size(target.path() / "a.txt"), 1000u);
        // Unpacking again does not overwrite what is there.
        EXPECT_EQ(UnpackZip(zip, target.path()), UnpackResult::WriteFailed);
    }
    {
        TempFolder target;
        EXPECT_EQ(UnpackZip(zip, target.path(), {}, UnpackLimits{1, 1 << 20}), UnpackResult::TooLarge);
        EXPECT_EQ(UnpackZip(zip, target.path(), {}, UnpackLimits{10, 500}), UnpackResult::TooLarge);
    }
    {
        // A password is taken by an archive packed without one.
        TempFolder target;
        EXPECT_EQ(UnpackZip(zip, target.path(), "secret"), UnpackResult::Ok);
    }
    TempFolder target;
    EXPECT_EQ(UnpackZip(dir.path() / "missing.zip", target.path()), UnpackResult::CannotOpen);
}
