// Records that came from odd files travel through pattern files and databases and read back:
// texts holding a NUL byte, and records of very many items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/pattern_archive.h"
#include "pattern/pattern_stream.h"
#include "pattern/reader_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "pattern/tests/record_probe.h"

using namespace trov;
using namespace trov::pattern;
using namespace trov::readertest;
using namespace std::string_literals;

// The s suffix keeps the literal's full length, NUL included; a plain literal passed as a C string
// would already end there and test nothing. The constructor, SetName and InsertItem's path are
// checked in turn.
TEST(RecordRoundTrip, AnItemNameEndsAtItsFirstNul) {
    PatternItem item("CIF Items:_odd\0tail"s);
    EXPECT_EQ(item.Name(), "_odd");
    item.SetName("_x\0y"s);
    EXPECT_EQ(item.Name(), "_x");
    PatternRecord r;
    r.InsertItem(std::make_unique<PatternItem>(), "List:_a\0b"s);
    EXPECT_NE(r.FindItem("List:_a"), nullptr);
}

// One record takes two routes: first from CIF to a pattern file and into a second record, then
// both records into a database that is closed and reopened before reading. The ordinary _plain
// item is the witness: it must still read back with names and values holding NUL bytes beside it.
TEST(RecordRoundTrip, ACifWithNulBytesLoadsAgainAloneAndInADatabase) {
    TempDir dir;
    // A data name and a value with a NUL byte in them, and an ordinary item beside them.
    const std::string text = "data_x\n_odd\0name 'val\0ue'\n_cell_length_a 5.43\n_plain text\n"s;
    Probe p;
    ASSERT_EQ(Pattern_LoadCIF(p.h, dir.Write("nul.cif", text).c_str()), 0);
    ASSERT_TRUE(p.Has("CIF Items:_plain"));

    const std::string pat = dir.Write("nul.pat", "");
    ASSERT_EQ(Pattern_SavePAT(p.h, pat.c_str()), 0);
    Probe back;
    ASSERT_EQ(Pattern_LoadPAT(back.h, pat.c_str()), 0);
    EXPECT_EQ(back.S("CIF Items:_plain"), "text");
    EXPECT_FLOAT_EQ(back.F("cell_a"), 5.43f);

    const std::string par = dir.Write("nul.par", "");
    ArchiveHandle a = Archive_New();
    ASSERT_EQ(Archive_NewFile(a, par.c_str()), 0);
    ASSERT_EQ(Archive_AddPattern(a, p.h, "nul\0record"), 0);
    ASSERT_EQ(Archive_AddPattern(a, back.h, "second"), 0);
    // Closing and reopening makes the reads below work on the file as it was stored. Records are
    // numbered from 1 in the order they were added.
    ASSERT_EQ(Archive_Close(a), 0);
    ASSERT_EQ(Archive_Open(a, par.c_str(), 0), 0);
    EXPECT_EQ(Archive_GetName(a, 1).str(), "nul");
    Probe fromDb;
    ASSERT_EQ(Archive_GetPattern(a, fromDb.h, 1), 0);
    EXPECT_EQ(fromDb.S("CIF Items:_plain"), "text");
    ASSERT_EQ(Archive_GetPattern(a, fromDb.h, 2), 0);
    EXPECT_EQ(fromDb.S("CIF Items:_plain"), "text");
    Archive_Destroy(&a);
}

TEST(RecordRoundTrip, AStringValueKeepsItsNulByte) {
    PatternRecord r;
    PatternItem* item = r.InsertItem(std::make_unique<PatternItem>(), "Comment");
    ASSERT_EQ(item->SetString("a\0b"s), 0);
    PatternMemoryStream s;
    ASSERT_EQ(r.WriteTo(s), 0);
    PatternRecord back;
    ASSERT_EQ(back.ReadFrom(s), 0);
    const PatternItem* got = back.FindItem("Comment");
    ASSERT_NE(got, nullptr);
    // StringValue read as a C string would stop after "a"; Count supplies the full length of 3
    // bytes.
    EXPECT_EQ(std::string(got->StringValue(), static_cast<std::size_t>(got->Count())), "a\0b"s);
}

TEST(RecordRoundTrip, ARecordOfAHundredThousandItemsReadsBack) {
    // Loading costs time in proportion to the items (bench/record_items.cpp measures it).
    constexpr int kItems = 100000;
    PatternRecord r;
    std::vector<std::unique_ptr<PatternItem>> items;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<PatternItem>("_tag" + std::to_string(i));
        item->SetLong(i);
        items.push_back(std::move(item));
    }
    auto list = std::make_unique<PatternItem>("CIF Items");
    // Children go in at the front, so after this call the list runs from _tag99999 down to _tag0.
    list->InsertChildren(std::move(items));
    r.AddItem(std::move(list));
    // Written newest first, read back oldest first.
    PatternMemoryStream s;
    ASSERT_EQ(r.WriteTo(s), 0);
    PatternRecord back;
    ASSERT_EQ(back.ReadFrom(s), 0);
    const auto& children = back.FindItem("CIF Items")->Children();
    ASSERT_EQ(children.size(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(children.front()->Name(), "_tag0");
    EXPECT_EQ(children.back()->Name(), "_tag99999");
    EXPECT_EQ(back.FindItem("CIF Items:_tag4242")->LongValue(), 4242);
    EXPECT_FALSE(back.IsDirty());
    // A copy holds them reversed once more, as one insertion after another would.
    PatternRecord copy;
    ASSERT_TRUE(copy.CopyFrom(back));
    EXPECT_EQ(copy.FindItem("CIF Items")->Children().front()->Name(), "_tag99999");
}

// Inserting puts a child first and drops an older one of the same name. From b=2, a=1 the steps
// give: c=3 in front; a=4 in front with a=1 gone; c=5 in front with c=3 gone; d=6 in front. That
// leaves d=6, c=5, a=4, b=2, and the batch form must match it, duplicates inside the batch
// included.
TEST(RecordRoundTrip, InsertingManyAtOnceIsInsertingOneAfterAnother) {
    auto names = [](const PatternItem& list) {
        std::vector<std::string> out;
        for (const auto& c : list.Children()) out.push_back(c->Name() + "=" + std::to_string(c->LongValue()));
        return out;
    };
    auto make = [](const char* name, int v) {
        auto item = std::make_unique<PatternItem>(name);
        item->SetLong(v);
        return item;
    };
    PatternItem one("one"), many("many");
    for (PatternItem* list : {&one, &many}) {
        list->InsertChild(make("a", 1));
        list->InsertChild(make("b", 2));
    }
    std::vector<std::unique_ptr<PatternItem>> batch;
    for (auto [name, v] : std::vector<std::pair<const char*, int>>{{"c", 3}, {"a", 4}, {"c", 5}, {"d", 6}}) {
        // Two separate items are made, since insertion takes ownership through the unique_ptr.
        one.InsertChild(make(name, v));
        batch.push_back(make(name, v));
    }
    many.InsertChildren(std::move(batch));
    EXPECT_EQ(names(many), names(one));
    EXPECT_EQ(names(many), (std::vector<std::string>{"d=6", "c=5", "a=4", "b=2"}));
    // Child order alone would not show a wrong parent link.
    for (const auto& c : many.Children()) EXPECT_EQ(c->Parent(), &many);
}
