/*
 * Tests RAW files that arrive packed in a ZIP, and the unpacker they rely on.
 * Pattern::LoadFromFile gets the archive, whose Inventory.dat names the member to read, and must
 * give that member's data or a failure code without leaving an unpack folder behind. The ZipUnpack
 * tests call the unpacker directly on a TempFolder and check its result, the list of refused
 * entries and the error details. Archives are built entry by entry with WriteZip, which also
 * allows entries that climb out of the target or carry a special file mode.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string>

#include "app/core/packed_raw.h"
#include "app/core/pattern.h"
#include "app/core/temp_folder.h"
#include "app/core/tests/zip_builder.h"
#include "app/core/zip_unpack.h"
#include "pattern/tests/reader_test_support.h"
#include "platform/tests/private_tmpdir.h"

using namespace trov;
using namespace trov::app;
using readertest::TempDir;
namespace fs = std::filesystem;

namespace {

using ziptest::ZipEntry;

std::string MakeZip(const TempDir& dir, const std::string& file, const std::vector<ZipEntry>& entries) {
    const std::string path = (dir.path() / file).string();
    ziptest::WriteZip(path, entries);
    return path;
}

// Pads the text to 64 characters because an inventory that is too short is refused. A name of more
// than 62 characters would lose part of its line end or of itself in the resize.
std::string Inventory(const std::string& name) {
    std::string text = name + "\r\n";
    text.resize(64, ' ');
    return text;
}

// The load tests recognise this scan by its 120 points and, in one case, its start angle of 10.
std::string RawBytes() { return readertest::MakeRaw101(120, 10, 0.05, [](int i) { return 7 + i; }).bytes(); }

// Points the temporary folder at a private one for the test, so leftovers can be seen.
class TempScope {
public:
    // Meaningful only after the load under test has returned, as an unpack folder may exist while
    // it runs.
    bool Empty() const { return fs::is_empty(tmp_.path()); }

private:
    trov::test::PrivateTmpdir tmp_;
};

}  // namespace

TEST(PackedRaw, InventoryNames) {
    const std::string pad(50, ' ');
    // A line end, a tab or a zero byte ends the name. Leading blanks are skipped and backslashes
    // become slashes.
    EXPECT_EQ(RawNameFromInventory("scan.raw\r\n" + pad).value(), "scan.raw");
    EXPECT_EQ(RawNameFromInventory("  sub\\scan.raw\tsize 123" + pad).value(), "sub/scan.raw");
    EXPECT_EQ(RawNameFromInventory(std::string("a.raw\0junk", 10) + pad).value(), "a.raw");
    // The name itself is fine; the text is refused for its length, which is why the other cases
    // append pad.
    EXPECT_FALSE(RawNameFromInventory("short.raw\n"));
    // Names that could lead out of the unpack folder give no value: a parent step, an absolute
    // path and a drive letter.
    EXPECT_FALSE(RawNameFromInventory("../escape.raw" + pad));
    EXPECT_FALSE(RawNameFromInventory("/etc/passwd" + pad));
    EXPECT_FALSE(RawNameFromInventory("C:\\data\\x.raw" + pad));
    // Long enough, but blank throughout, so there is no name to return.
    EXPECT_FALSE(RawNameFromInventory(pad + pad));
}

TEST(PackedRaw, APackedFileIsReadAndItsFolderRemoved) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "packed.raw", {{"Inventory.dat", Inventory("data/scan.raw")},
                                                        {"data/", ""},
                                                        {"data/scan.raw", RawBytes()}});
    const fs::path before = fs::current_path();
    // Created after dir, so that the test's own folder is not counted as a leftover.
    TempScope temp;
    Pattern p;
    ASSERT_EQ(p.LoadFromFile(zip, ""), 0);
    const Variant profile = p.profile();
    ASSERT_TRUE(profile.isArray());
    EXPECT_EQ(profile.array()->count(), 120);
    EXPECT_FLOAT_EQ(p.StartAngle(), 10);
    // The record names the packed file, not the folder it was unpacked into.
    EXPECT_EQ(p.fileName(), zip);
    // The working directory belongs to the whole process, so a load that changed it would shift
    // the meaning of relative paths elsewhere.
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(temp.Empty()) << "no unpack folder remains";
}

TEST(PackedRaw, ANameInTheInstrumentsCodePageIsFound) {
    // Unpacked names are the stored bytes, the same bytes the inventory holds.
    TempDir dir;
    // The literal is split because a hex escape takes in every hex digit that follows: the c of
    // chantillon would otherwise become part of it. The lone byte E9 before a c is not valid
    // UTF-8.
    const std::string name = "\xE9" "chantillon.raw";
    const std::string zip = MakeZip(dir, "latin.raw", {{"Inventory.dat", Inventory(name), 0, true},
                                                       {name, RawBytes(), 0, true}});
    TempScope temp;
    Pattern p;
    ASSERT_EQ(p.LoadFromFile(zip, ""), 0);
    EXPECT_EQ(p.profile().array()->count(), 120);
    EXPECT_TRUE(temp.Empty());
}

TEST(PackedRaw, FailuresGiveOneAndLeaveNothingBehind) {
    TempDir dir;
    // The climbing, absolute and backslash cases hold a good inventory and a good RAW file, so the
    // extra entry alone has to fail the load. In the link case the inventory names the link
    // itself.
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"no inventory", {{"scan.raw", RawBytes()}}},
        {"short inventory", {{"Inventory.dat", "scan.raw\n"}, {"scan.raw", RawBytes()}}},
        {"inventory names a missing file", {{"Inventory.dat", Inventory("other.raw")}, {"scan.raw", RawBytes()}}},
        {"inventory names a folder", {{"Inventory.dat", Inventory("d")}, {"d/", ""}}},
        {"an entry climbing out", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"../evil", "x"}}},
        {"an absolute entry", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"/tmp/evil", "x"}}},
        {"a link entry", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", "/etc/passwd", S_IFLNK}}},
        {"a backslash climbing out", {{"Inventory.dat", Inventory("scan.raw")}, {"scan.raw", RawBytes()}, {"a\\..\\..\\evil", "x"}}},
    };
    for (const Case& c : cases) {
        const std::string zip = MakeZip(dir, "bad.raw", c.entries);
        TempScope temp;
        Pattern p;
        EXPECT_EQ(p.LoadFromFile(zip, ""), 1) << c.what;
        EXPECT_TRUE(temp.Empty()) << c.what;
        // Looks beside dir, where ../evil would land if it were resolved from the archive's own
        // folder.
        EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil")) << c.what;
    }
    // A damaged container.
    TempScope temp;
    Pattern p;
    // The file begins with the signature of a ZIP local file header, but has no central directory
    // to list its entries.
    EXPECT_EQ(p.LoadFromFile(dir.Write("cut.raw", std::string("PK\x03\x04", 4) + "truncated"), ""), 1);
    EXPECT_TRUE(temp.Empty());
    // The RAW reader's own codes come back from a packed file.
    const std::string zip = MakeZip(dir, "few.raw", {{"Inventory.dat", Inventory("s.raw")},
                                                     {"s.raw", readertest::MakeRaw101(5, 1, 1, [](int) { return 1; }).bytes()}});
    // The five-point scan unpacks without trouble, and the reader's 2 is handed on instead of the
    // 1 that stands for a failed unpacking.
    EXPECT_EQ(p.LoadFromFile(zip, ""), 2);
}

TEST(ZipUnpack, LimitsAndPasswords) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "a.zip", {{"a.txt", std::string(1000, 'a')}, {"b/c.txt", "c"}});
    {
        TempFolder target;
        ASSERT_TRUE(target.ok());
        EXPECT_EQ(UnpackZip(zip, target.path()), UnpackResult::Ok);
        // The archive has no entry for the folder b, so it has to be created on the way to c.txt.
        EXPECT_EQ(readertest::ReadAll(target.path() / "b" / "c.txt"), "c");
        EXPECT_EQ(fs::file_size(target.path() / "a.txt"), 1000u);
        // Unpacking again does not overwrite what is there.
        EXPECT_EQ(UnpackZip(zip, target.path()), UnpackResult::WriteFailed);
    }
    {
        TempFolder target;
        // The limits are the number of entries, then the unpacked bytes. Two entries exceed 1 in
        // the first call; in the second, 10 entries would do but 1001 bytes exceed 500.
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

TEST(ZipUnpack, WhatEachWayOfTakingAnArchiveRefuses) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "mixed.zip", {{"./", ""},
                                                       {"fifo", "plain bytes", S_IFIFO},
                                                       {"../up", "x"},
                                                       {"ok/a.txt", "a"}});
    {
        // All or nothing: nothing is written.
        TempFolder target;
        const UnpackReport report = UnpackZipEntries(zip, target.path(), UnpackOptions{});
        EXPECT_EQ(report.result, UnpackResult::RefusedEntry);
        // The refused names are collected in archive order rather than stopping at the first. The
        // fifo is not among them, since special files are accepted by default.
        EXPECT_EQ(report.refused, (std::vector<std::string>{"./", "../up"}));
        // Only the folder's own hold is there.
        EXPECT_EQ(std::distance(fs::directory_iterator(target.path()), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::exists(target.path() / kTempFolderMarker));
    }
    {
        // Passing refused entries over: the folder entry itself is nothing to refuse, and a
        // special file is refused only when asked.
        UnpackOptions options;
        options.allOrNothing = false;
        TempFolder target;
        UnpackReport report = UnpackZipEntries(zip, target.path(), options);
        // The result is still RefusedEntry although the other entries were written, so a caller in
        // this mode cannot read it as nothing unpacked.
        EXPECT_EQ(report.result, UnpackResult::RefusedEntry);
        EXPECT_EQ(report.refused, (std::vector<std::string>{"../up"}));
        EXPECT_EQ(readertest::ReadAll(target.path() / "fifo"), "plain bytes");
        // symlink_status does not follow links, so a link to a regular file would not pass here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target.path() / "fifo")));
        EXPECT_EQ(readertest::ReadAll(target.path() / "ok" / "a.txt"), "a");
        EXPECT_FALSE(fs::exists(target.path().parent_path() / "up"));

        options.refuseSpecialFiles = true;
        options.replaceFiles = true;
        // A new folder is needed because the first one already holds the fifo file whose absence
        // is checked below.
        TempFolder second;
        report = UnpackZipEntries(zip, second.path(), options);
        EXPECT_EQ(report.refused, (std::vector<std::string>{"fifo", "../up"}));
        EXPECT_FALSE(fs::exists(second.path() / "fifo"));
    }
    {
        // The only refused entries are special files: unpacked as plain files when they are allowed.
        const std::string special = MakeZip(dir, "special.zip", {{"dev", "d", S_IFCHR}, {"b.txt", "b"}});
        TempFolder target;
        EXPECT_EQ(UnpackZip(special, target.path()), UnpackResult::Ok);
        EXPECT_EQ(readertest::ReadAll(target.path() / "dev"), "d");
    }
}

TEST(ZipUnpack, FailuresSayWhy) {
    TempDir dir;
    const std::string zip = MakeZip(dir, "a.zip", {{"a.txt", "a"}});
    {
        // Replacing never goes through a link already in the folder.
        UnpackOptions options;
        options.allOrNothing = false;
        options.replaceFiles = true;
        TempFolder target;
        readertest::TempDir other;
        // The link's target does not exist. Writing through the link would create victim.txt in
        // the other folder, which the last check of this block would notice.
        fs::create_symlink(other.path() / "victim.txt", target.path() / "a.txt");
        const UnpackReport report = UnpackZipEntries(zip, target.path(), options);
        EXPECT_EQ(report.result, UnpackResult::WriteFailed);
        EXPECT_FALSE(report.error.fromLibzip);
        // ELOOP is the error that open gives on Linux for a symbolic link under O_NOFOLLOW.
        EXPECT_EQ(report.error.number, ELOOP);
        // rfind with position 0 can match only at the start, so this asks that the description
        // begin with the entry's name.
        EXPECT_EQ(report.error.description.rfind("a.txt: ", 0), 0u) << report.error.description;
        EXPECT_FALSE(fs::exists(other.path() / "victim.txt"));
    }
    {
        TempFolder target;
        const UnpackReport report = UnpackZipEntries(dir.path() / "missing.zip", target.path(), UnpackOptions{});
        EXPECT_EQ(report.result, UnpackResult::CannotOpen);
        // fromLibzip tells how to read number: as a ZIP_ER code here, as an errno value in the
        // block above.
        EXPECT_TRUE(report.error.fromLibzip);
        EXPECT_EQ(report.error.number, ZIP_ER_NOENT);
    }
}
