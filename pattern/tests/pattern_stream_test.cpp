/*
 * Pins the byte layout of serialised pattern records and checks that damaged input is refused.
 * Tests build a record, write it to a memory stream and compare the bytes with strings assembled
 * by hand, or read bytes back into another record and look at the items. Return codes matter as
 * much as content: 0 is success, and the tests tell 2 (unrecognised data) from 3 (data that ends
 * too early). The last test takes the same layout through real files and the handle-based exports.
 */
#include "pattern/pattern_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "pattern/pattern_record.h"
#include "pattern/talvex.h"
#include "pattern/tests/test_files.h"

using namespace trov::pattern;
namespace fs = std::filesystem;

using pattern_test::ReadFile;
using pattern_test::TempDir;

namespace {

// Takes ints so that values above 127, such as 0xAB, can be listed without a cast. Zero bytes are
// kept because the string grows by push_back rather than from a C string.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. After a failed write
// the caller still gets whatever reached the stream.
std::string Serialise(const ItemTree& tree) {
    PatternMemoryStream s;
    EXPECT_EQ(tree.WriteTo(s), 0);
    return s.Data();
}

// Lowest byte first: 0x1010 becomes 10 10 00 00.
std::string Le32(std::uint32_t v) {
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// The four-byte tags that open a node, announce a further node and close a list. They stand in the
// data in this reversed spelling.
const std::string kItem = "meti", kNext = "txen", kEnd = "ldne";

// The tree takes ownership and the returned pointer merely refers to the item, so it must not
// outlive the tree. A colon in the path, as in "Text Information:Sample", separates a list from
// the item in it.
PatternItem* Put(ItemTree& tree, const std::string& path) {
    return tree.InsertItem(std::make_unique<PatternItem>(path), path);
}

// The temporary stream closes at the end of the statement, so the data is on disk before the next
// load. Binary mode keeps line-end bytes unchanged.
void WriteFile(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

}  // namespace

// The root takes 4 + 5 + 1 + 4 + 4 = 18 bytes, the next tag 4, the float node 4 + 12 + 4 + 4 + 4 =
// 28 and the end tag 4, together 54.
TEST(PatternItemStream, StartAngleRecordIsThe54ByteLayout) {
    PatternRecord r;
    Put(r, "Start Angle")->SetFloat(5.0f);
    // The explicit lengths keep the terminating zero in the string. "Root" with its zero has 5
    // bytes and needs a padding byte; "Start Angle" with its zero has 12 and needs none.
    std::string expected = kItem + std::string("Root\0", 5) + Bytes({0}) + Le32(1) + Le32(0) + kNext + kItem +
                           std::string("Start Angle\0", 12) + Le32(0x10) + Le32(4) + Bytes({0, 0, 0xA0, 0x40}) +
                           kEnd;
    std::string got = Serialise(r);
    EXPECT_EQ(got.size(), 54u);
    EXPECT_EQ(got, expected);
}

TEST(PatternItemStream, ValueLayouts) {
    struct Case {
        const char* what;
        void (*set)(PatternItem&);
        std::string body;  // what follows the type field of a node named "ab"
    };
    // The count field holds bytes, not elements: three shorts give 6. A string's count leaves out
    // both terminator and padding, so "xyz" gives 3 although four bytes follow.
    const Case cases[] = {
        {"three-letter String: count 3, letters, one padding byte",
         [](PatternItem& i) { i.SetString("xyz"); }, Le32(3) + "xyz" + Bytes({0})},
        {"Short array of 3: byte count 6 and no padding",
         [](PatternItem& i) { std::int16_t v[] = {1, -1, 258}; i.SetShortArray(v, 3); },
         Le32(6) + Bytes({1, 0, 0xFF, 0xFF, 2, 1})},
        {"Byte scalar: the byte and a padding byte", [](PatternItem& i) { i.SetByte(0xAB); },
         Le32(1) + Bytes({0xAB, 0})},
        {"Double scalar", [](PatternItem& i) { i.SetDouble(1.0); }, Le32(8) + Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"Long scalar", [](PatternItem& i) { i.SetLong(-2); }, Le32(4) + Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        PatternItem item("ab");
        c.set(item);
        PatternMemoryStream s;
        // ASSERT stops here because substr(12) below throws if a failed write left fewer than 12
        // bytes.
        ASSERT_EQ(WriteItemNode(s, item), 0) << c.what;
        // tag 4 + "ab\0" 3 + padding 1 + type 4 = 12 bytes before the body
        EXPECT_EQ(s.Data().substr(12), c.body) << c.what;
        // Padding keeps the node length even, so a node that follows starts on an even offset.
        EXPECT_EQ(s.Data().size() % 2, 0u) << c.what;
    }
}

// 63 letters and the terminating zero make 64 bytes, already even. A padding byte added here would
// shift the type field and make the file unreadable to others.
TEST(PatternItemStream, A63CharacterNameNeedsNoPadding) {
    PatternItem item(std::string(63, 'n'));
    item.SetShort(1);
    PatternMemoryStream s;
    ASSERT_EQ(WriteItemNode(s, item), 0);
    EXPECT_EQ(s.Data().size(), 4u + 64 + 4 + 4 + 2);
}

TEST(PatternItemStream, NonPersistentAndValuelessItemsAreLeftOut) {
    PatternRecord r;
    Put(r, "Start Angle")->SetFloat(5.0f);
    // The second constructor argument makes the item non-persistent: it lives in the record but is
    // skipped on writing.
    r.AddItem(std::make_unique<PatternItem>("Background Profile", false))->SetFloat(1);
    Put(r, "Unset");  // an item without value would make the record unreadable
    EXPECT_EQ(Serialise(r).size(), 54u);
}

TEST(PatternItemStream, ANewRecordWritesAnEmptyListThatReadsBack) {
    PatternRecord r;
    std::string data = Serialise(r);
    // Even without children the root is written as a list of type 1 with count 0, followed
    // directly by the end tag.
    EXPECT_EQ(data, kItem + std::string("Root\0", 5) + Bytes({0}) + Le32(1) + Le32(0) + kEnd);
    PatternMemoryStream in(data);
    PatternRecord back;
    EXPECT_EQ(back.ReadFrom(in), 0);
    EXPECT_FALSE(back.IsDirty());
}

TEST(PatternItemStream, RoundTripKeepsEveryTypeAndReversesListOrder) {
    PatternRecord r;
    float profile[] = {1.5f, 2.5f, -3.0f};
    std::int32_t peaks[] = {7, 9};
    double d[] = {0.125};
    std::uint8_t bytes[] = {1, 2, 3};
    // The 2 shows whether array elements are stored as raw bytes or reduced to 0 and 1.
    std::uint8_t bools[] = {0, 1, 2};
    Put(r, "Profile")->SetFloatArray(profile, 3);
    Put(r, "Peaks")->SetLongArray(peaks, 2);
    Put(r, "D")->SetDoubleArray(d, 1);
    Put(r, "B")->SetByteArray(bytes, 3);
    Put(r, "Flags")->SetBoolArray(bools, 3);
    Put(r, "Text Information:File Name")->SetString("a.raw");
    // Three letters, so this string needs a padding byte that must not turn up in the text read
    // back.
    Put(r, "Text Information:Sample")->SetString("odd");
    Put(r, "C")->SetChar('\xE9');
    Put(r, "Ok")->SetBool(1);
    Put(r, "Five")->SetBool(5);

    PatternMemoryStream first;
    ASSERT_EQ(r.WriteTo(first), 0);
    PatternMemoryStream in(first.Data());
    PatternRecord back;
    ASSERT_EQ(back.ReadFrom(in), 0);
    // Filling the record while reading must not count as an edit.
    EXPECT_FALSE(back.IsDirty());
    std::int32_t n = 0;
    ASSERT_NE(back.Profile(n), nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(back.Profile(n)[2], -3.0f);
    EXPECT_EQ(back.Peaks(n)[1], 9);
    EXPECT_EQ(back.FindItem("D")->DoubleArray()[0], 0.125);
    EXPECT_EQ(back.FindItem("B")->ByteArray()[2], 3);
    EXPECT_EQ(back.FindItem("Flags")->Block()[2], 2);  // a Bool element keeps its byte
    EXPECT_STREQ(back.FindItem("Text Information:File Name")->StringValue(), "a.raw");
    EXPECT_EQ(back.FindItem("C")->CharValue(), '\xE9');
    EXPECT_EQ(back.FindItem("Five")->ByteValue(), 1);  // a Bool scalar reads back as 1

    // A new item goes to the front of its list, so the last one inserted is written first. Reading
    // inserts in file order and thereby turns the list round: "Profile", written last, comes back
    // in front.
    EXPECT_EQ(r.Root().Children().front()->Name(), "Five");
    EXPECT_EQ(back.Root().Children().front()->Name(), "Profile");
    PatternMemoryStream second;
    ASSERT_EQ(back.WriteTo(second), 0);
    // The same items in reversed order give the same length but different bytes. A second round
    // trip restores the order, which is why the third stream is compared with the first.
    EXPECT_EQ(second.Data().size(), first.Data().size());
    EXPECT_NE(second.Data(), first.Data());
    PatternMemoryStream in2(second.Data());
    PatternRecord again;
    ASSERT_EQ(again.ReadFrom(in2), 0);
    again.FindItem("Five")->SetBool(5);  // as it was, so that the bytes can be compared
    PatternMemoryStream third;
    ASSERT_EQ(again.WriteTo(third), 0);
    EXPECT_EQ(third.Data(), first.Data());
}

TEST(PatternItemStream, DamagedDataGivesItsCodeAndLeavesTheRecordAlone) {
    PatternRecord r;
    std::vector<float> profile(100, 1.0f);
    Put(r, "Profile")->SetFloatArray(profile.data(), 100);
    Put(r, "Start Angle")->SetFloat(5);
    const std::string good = Serialise(r);

    // Shared by all the damaged reads below, so a single one that cleared or half filled it would
    // lose "Keep".
    PatternRecord target;
    Put(target, "Keep")->SetLong(1);
    auto read = [&](const std::string& data) {
        PatternMemoryStream in(data);
        return target.ReadFrom(in);
    };
    // Cut inside the float block, and everywhere else: never success, never a crash.
    const std::size_t blockStart = good.find("Profile") + 8 + 4 + 4;
    // "Profile" with its zero is 8 bytes, then 4 for type and 4 for count, so blockStart is the
    // first data byte. Fifty of the 400 data bytes remain, which gives code 3 for a short block.
    EXPECT_EQ(read(good.substr(0, blockStart + 50)), 3);
    EXPECT_EQ(read("XXXX" + good.substr(4)), 2);
    EXPECT_EQ(read(""), 2);
    // The loop stops before the full length, since the uncut data would load and replace the
    // target. The code differs with the place of the cut, so just failure is required.
    for (std::size_t cut = 0; cut < good.size(); ++cut) EXPECT_NE(read(good.substr(0, cut)), 0) << cut;
    std::string badType = good;
    // Offset 10 follows the tag (4), "Root" with its zero (5) and the padding byte (1): the low
    // byte of the type field.
    badType[10] = 0x03;  // root type 3: not a type code
    EXPECT_EQ(read(badType), 2);
    EXPECT_NE(target.FindItem("Keep"), nullptr);
}

TEST(PatternItemStream, HostileCountsAndNestingAreRefused) {
    // An array claiming 2 GB of data that is not there.
    std::string big = kItem + std::string("Root\0", 5) + Bytes({0}) + Le32(0x1010) + Le32(0x7FFFFFF0) + "abcd";
    PatternRecord r;
    PatternMemoryStream in(big);
    // The claimed 0x7FFFFFF0 bytes are followed by four. The count has to be checked against what
    // the stream can deliver.
    EXPECT_EQ(r.ReadFrom(in), 3);
    // An array of an element type without size.
    std::string sizeless = kItem + std::string("Root\0", 5) + Bytes({0}) + Le32(0x1001) + Le32(8) + "abcdefgh";
    PatternMemoryStream in2(sizeless);
    // 0x1000 marks an array and the low part gives the element type; 1 is the list type, which has
    // no element size to divide the byte count by.
    EXPECT_EQ(r.ReadFrom(in2), 2);
    // Lists nested far deeper than any record.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += kItem + std::string("L\0", 2) + Le32(1) + Le32(0) + kNext;
    PatternMemoryStream in3(deep);
    EXPECT_EQ(r.ReadFrom(in3), 2);
    // Random bytes after a valid header.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::string junk = kItem;
        for (int i = 0; i < 200; ++i) junk.push_back(static_cast<char>(rng()));
        PatternMemoryStream in4(junk);
        // The result is ignored because random bytes have no fixed code; the read just has to
        // return.
        r.ReadFrom(in4);
    }
}

TEST(PatternFile, SaveLoadThroughTheExports) {
    TempDir dir;
    PatternHandle h = Pattern_New();
    trov::Variant v = trov::Variant::R4(5.0f);
    Pattern_SetItem(h, "Start Angle", &v);
    const std::string file = (dir / "one.pat").string();
    ASSERT_EQ(Pattern_SavePAT(h, file.c_str()), 0);
    EXPECT_EQ(ReadFile(file).size(), 54u);

    PatternHandle back = Pattern_New();
    EXPECT_EQ(Pattern_LoadPAT(back, file.c_str()), 0);
    trov::Variant got;
    Pattern_GetItem(&got, back, "Start Angle");
    EXPECT_EQ(got.r4(), 5.0f);
    EXPECT_EQ(Pattern_IsDirty(back), 0);

    // System errors come back as errno values, a zero handle as -1, and format errors as the
    // stream's own codes 2 and 3.
    EXPECT_EQ(Pattern_LoadPAT(back, (dir / "missing.pat").string().c_str()), ENOENT);
    EXPECT_EQ(Pattern_LoadPAT(0, file.c_str()), -1);
    EXPECT_EQ(Pattern_SavePAT(0, file.c_str()), -1);
    // Saving does not create missing folders.
    EXPECT_EQ(Pattern_SavePAT(h, (dir / "no/such/folder.pat").string().c_str()), ENOENT);

    // 50 of 54 bytes leave the float node whole and remove just the closing tag, which still
    // counts as truncated.
    WriteFile(dir / "cut.pat", ReadFile(file).substr(0, 50));
    EXPECT_EQ(Pattern_LoadPAT(back, (dir / "cut.pat").string().c_str()), 3);
    WriteFile(dir / "foreign.pat", "PK\x03\x04 not a pattern");
    EXPECT_EQ(Pattern_LoadPAT(back, (dir / "foreign.pat").string().c_str()), 2);
    Pattern_GetItem(&got, back, "Start Angle");
    EXPECT_EQ(got.r4(), 5.0f);  // failed loads kept the record

    Pattern_Destroy(&h);
    Pattern_Destroy(&back);
    // Destroy takes the handle's address and sets it to 0, so the variable cannot be used by
    // mistake afterwards.
    EXPECT_EQ(h, 0);
}
