/*
 * Tests DataArchive, which keeps named Pattern records in a file and reaches them by an index
 * counted from 1. An object is opened once by NewFile or OpenFile, used through its record calls
 * and then closed for good. Writable objects on the same file share one handle, which lives until
 * the last of them closes, while a reader has its own. The later tests run make_dsp and
 * make_2theta, which rewrite the records between 2-theta angles and d-spacings, and check that
 * rewriting does not skip a record or convert it twice.
 */
#include "app/core/data_archive.h"
#include "app/core/variant_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace trov;
using namespace trov::app;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "trov_dbobj_XXXXXX").string();
        path_ = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void Named(Pattern& p, const std::string& name, float start = 5, float end = 45) {
    p.ChemicalName(name);
    p.StartAngle(start);
    p.EndAngle(end);
}

}  // namespace

// A new object already has a handle other than 0, although no file is open; 0 marks a closed
// object, as the tests below show.
TEST(DataArchive, ANewObjectIsReadOnlyAndEmpty) {
    DataArchive db;
    EXPECT_NE(db.GetHandle(), 0);
    EXPECT_TRUE(db.ReadOnly());
    EXPECT_EQ(db.count(), 0);
    EXPECT_EQ(db.fileName(), "");
    EXPECT_FALSE(db.IsDirty);
    EXPECT_FALSE(db.format);
    EXPECT_EQ(db.GetPattern(1), nullptr);
}

TEST(DataArchive, OpeningRecordsTheNameAndTheAccess) {
    TempDir dir;
    const std::string path = dir / "db.par";
    {
        // The block ends the object's life and with it the hold on the file, so the next open
        // meets a file that nobody else uses.
        DataArchive db;
        ASSERT_EQ(db.NewFile(path), 0);
        EXPECT_FALSE(db.ReadOnly());
        EXPECT_EQ(db.fileName(), path);
    }
    {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(path, true), 0);
        EXPECT_FALSE(db.ReadOnly());
    }
    DataArchive db;
    EXPECT_EQ(db.OpenFile(path, false), 0);
    EXPECT_TRUE(db.ReadOnly());
    // A second open leaves the first file open but records the name asked for.
    EXPECT_EQ(db.OpenFile(dir / "other.par", true), 1);
    EXPECT_EQ(db.fileName(), dir / "other.par");
    EXPECT_FALSE(db.ReadOnly());
    EXPECT_EQ(db.count(), 0);

    std::ofstream(dir / "text.par") << "not a database\n";
    DataArchive text;
    EXPECT_EQ(text.OpenFile(dir / "text.par", true), 2);
    EXPECT_EQ(text.fileName(), dir / "text.par");
    DataArchive missing;
    // Three failures are told apart by number: 1 for an object that already has a file, 2 for a
    // file that is no database, 3 for a missing one. The name asked for is recorded in all three.
    EXPECT_EQ(missing.OpenFile(dir / "missing.par", false), 3);
    EXPECT_EQ(missing.fileName(), dir / "missing.par");
}

TEST(DataArchive, RecordsByIndexAndName) {
    TempDir dir;
    const std::string path = dir / "db.par";
    DataArchive db;
    ASSERT_EQ(db.NewFile(path), 0);
    Pattern a, b;
    Named(a, "alpha");
    Named(b, "beta");
    ASSERT_EQ(db.AddPattern(a, "alpha"), 0);
    ASSERT_EQ(db.AddPattern(b, "beta"), 0);
    // Added records are in the file at once.
    DataArchive reader;
    ASSERT_EQ(reader.OpenFile(path, false), 0);
    EXPECT_EQ(reader.count(), 2);
    EXPECT_EQ(reader.itemName(2), "beta");

    EXPECT_EQ(db.count(), 2);
    EXPECT_EQ(db.itemName(1), "alpha");
    EXPECT_EQ(db.itemName(3), "");
    EXPECT_GT(db.ItemSize(1), 0);
    EXPECT_EQ(db.ItemSize(0), 0);
    EXPECT_EQ(db.ItemIndex("beta"), 2);
    EXPECT_EQ(db.ItemIndex("gamma"), 0);
    EXPECT_EQ(db.GetPattern(0), nullptr);
    EXPECT_EQ(db.GetPattern(3), nullptr);
    // The caller owns the record it gets. The new start angle reaches the file through
    // UpdatePattern, which finds the record by name and returns -1 for a name the archive does not
    // hold.
    std::unique_ptr<Pattern> got = db.GetPattern(2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->ChemicalName(), "beta");

    got->StartAngle(7);
    EXPECT_EQ(db.UpdatePattern(*got, "beta"), 0);
    EXPECT_EQ(db.UpdatePattern(*got, "gamma"), -1);
    EXPECT_EQ(db.GetPattern(2)->StartAngle(), 7.0f);
    EXPECT_EQ(reader.RemoveItem(1), 3);  // opened for reading only
    EXPECT_EQ(reader.AddPattern(a, "x"), -1);
    // Removing record 1 moves the later ones down, so beta goes from index 2 to 1. An index kept
    // from before a removal may therefore mean another record or none.
    EXPECT_EQ(db.RemoveItem(1), 0);
    EXPECT_EQ(db.itemName(1), "beta");
    EXPECT_EQ(db.RemoveItem(5), 3);
}

TEST(DataArchive, AClosedObjectStaysClosed) {
    TempDir dir;
    DataArchive db;
    ASSERT_EQ(db.NewFile(dir / "db.par"), 0);
    Pattern p;
    ASSERT_EQ(db.AddPattern(p, "p"), 0);
    db.CloseArchive();
    EXPECT_EQ(db.GetHandle(), 0);
    EXPECT_EQ(db.count(), 0);
    EXPECT_EQ(db.GetPattern(1), nullptr);
    // Closing is final: the object cannot be opened again and answers 1, as if it still had a
    // file. Adding and removing give -1, and a further Flush or CloseArchive must do no harm to
    // the record already stored.
    EXPECT_EQ(db.OpenFile(dir / "db.par", true), 1);
    EXPECT_EQ(db.AddPattern(p, "q"), -1);
    EXPECT_EQ(db.RemoveItem(1), -1);
    db.Flush();
    db.CloseArchive();
    DataArchive again;
    ASSERT_EQ(again.OpenFile(dir / "db.par", false), 0);
    EXPECT_EQ(again.count(), 1);
}

namespace {

// A record that grows by a long item each time, so every rewrite moves it to the end.
void Grow(DataArchive& db, std::int32_t index, const std::string& note) {
    std::unique_ptr<Pattern> p = db.GetPattern(index);
    ASSERT_NE(p, nullptr) << index;
    // The first call adds 200 x's and the next 400, so a second write is again longer than the one
    // before: r2 goes from 202 characters with a2 to 402 with c2. The note stays at the end, where
    // the test reads it.
    p->item("note", Variant::Str(BStr(std::string(p->exists("note") ? 400 : 200, 'x') + note)));
    ASSERT_EQ(db.UpdatePattern(*p, db.itemName(index)), 0);
    db.Flush();
}

}  // namespace

TEST(DataArchive, WritableObjectsOnOneFileShareItsHandle) {
    TempDir dir;
    const std::string path = dir / "db.par";
    {
        DataArchive made;
        ASSERT_EQ(made.NewFile(path), 0);
        for (const char* name : {"r1", "r2", "r3", "r4"}) {
            Pattern p;
            Named(p, name);
            ASSERT_EQ(made.AddPattern(p, name), 0);
        }
    }
    // Named three ways: one file, one handle.
    fs::create_directories(dir / "sub");
    fs::create_symlink(path, dir / "sub/link.par");
    DataArchive a, b, c;
    ASSERT_EQ(a.OpenFile(path, true), 0);
    ASSERT_EQ(b.OpenFile(dir / "sub/../db.par", true), 0);
    ASSERT_EQ(c.OpenFile(dir / "sub/link.par", true), 0);
    EXPECT_EQ(a.GetHandle(), b.GetHandle());
    EXPECT_EQ(a.GetHandle(), c.GetHandle());
    EXPECT_EQ(b.fileName(), dir / "sub/../db.par");
    // In turn, each write moving its record past the other's.
    Grow(a, 2, "a2");
    Grow(b, 4, "b4");
    Grow(a, 1, "a1");
    Grow(c, 2, "c2");
    // One sharer closes while the other two work on. The handle must survive this, or the count
    // and the write through the first object would fail.
    b.CloseArchive();
    EXPECT_EQ(a.count(), 4);
    Grow(a, 3, "a3");
    a.CloseArchive();
    c.CloseArchive();
    DataArchive reader;
    ASSERT_EQ(reader.OpenFile(path, false), 0);
    ASSERT_EQ(reader.count(), 4);
    // The last writer of each record: r2 was written with a2 first and c2 later, the others once.
    // With separate handles, one object could write over space that another had just taken, and a
    // note would be lost or damaged.
    const char* notes[] = {"a1", "c2", "a3", "b4"};
    for (std::int32_t i = 1; i <= 4; ++i) {
        std::unique_ptr<Pattern> p = reader.GetPattern(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->ChemicalName(), "r" + std::to_string(i));
        const std::string note = ToText(p->item("note"));
        EXPECT_EQ(note.substr(note.size() - 2), notes[i - 1]) << i;
    }
    // The file closed with its last object: a new writable object gets a handle of its own.
    DataArchive again;
    ASSERT_EQ(again.OpenFile(path, true), 0);
    // The reader is still open here, so its handle number cannot have been given out again, and
    // the comparison means something.
    EXPECT_NE(again.GetHandle(), reader.GetHandle());
}

TEST(DataArchive, ReadersAndOtherFilesKeepTheirOwnHandles) {
    TempDir dir;
    DataArchive first, second;
    ASSERT_EQ(first.NewFile(dir / "one.par"), 0);
    ASSERT_EQ(second.NewFile(dir / "two.par"), 0);
    EXPECT_NE(first.GetHandle(), second.GetHandle());
    // A writable open of a file made here joins the maker.
    DataArchive joined;
    ASSERT_EQ(joined.OpenFile(dir / "one.par", true), 0);
    EXPECT_EQ(joined.GetHandle(), first.GetHandle());
    DataArchive reader;
    ASSERT_EQ(reader.OpenFile(dir / "one.par", false), 0);
    EXPECT_NE(reader.GetHandle(), first.GetHandle());
    EXPECT_TRUE(reader.ReadOnly());
    // A failed open shares nothing, and a later one still can.
    DataArchive missing;
    EXPECT_EQ(missing.OpenFile(dir / "three.par", true), 3);
    EXPECT_NE(missing.GetHandle(), 0);
    // An object already open stays on its own file.
    EXPECT_EQ(second.OpenFile(dir / "one.par", true), 1);
    EXPECT_NE(second.GetHandle(), first.GetHandle());
}

TEST(DataArchive, AShareKeepsTheFileOpenAfterItsSourceCloses) {
    TempDir dir;
    const std::string path = dir / "db.par";
    auto source = std::make_unique<DataArchive>();
    ASSERT_EQ(source->NewFile(path), 0);
    Pattern p;
    Named(p, "kept");
    ASSERT_EQ(source->AddPattern(p, "kept"), 0);
    std::unique_ptr<DataArchive> share = source->Share();
    EXPECT_EQ(share->fileName(), path);
    EXPECT_FALSE(share->ReadOnly());
    EXPECT_EQ(share->GetHandle(), source->GetHandle());
    source->CloseArchive();
    EXPECT_EQ(source->count(), 0);
    // Closing and destroying the source are separate steps, and the share has to outlast both, so
    // it cannot lean on the source object.
    source.reset();
    ASSERT_EQ(share->count(), 1);
    ASSERT_NE(share->GetPattern(1), nullptr);
    EXPECT_EQ(share->GetPattern(1)->ChemicalName(), "kept");
    // Still the file's one writable handle.
    DataArchive writer;
    ASSERT_EQ(writer.OpenFile(path, true), 0);
    EXPECT_EQ(writer.GetHandle(), share->GetHandle());
    // A share of a closed object is closed.
    DataArchive closed;
    closed.CloseArchive();
    EXPECT_EQ(closed.Share()->GetHandle(), 0);
}

namespace {

// A 2-theta record from start to end with 1001 points rising from 0 to 1000, wavelength set.
void TwoThetaRecord(Pattern& p, const std::string& name, float start, float end) {
    Named(p, name, start, end);
    p.item("Wavelength", Variant::R4(1.54056f));
    std::vector<float> values(1001);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    p.profile(Variant::Array(SafeArray::FromValues(VT_R4, values.data(), 1001)));
}

// Bragg's law, d = wavelength / (2 sin theta), where theta is half the 2-theta angle. For 60
// degrees the sine of 30 is 0.5, so d equals the wavelength, 1.54056, the same value that
// TwoThetaRecord stores.
float DSpacing(float angle) {
    return static_cast<float>(1.54056 / (2 * std::sin(static_cast<double>(angle / 2.0f) * (3.141592654 / 180.0))));
}

}  // namespace

TEST(DataArchive, ConvertingToDSpacingsAndBack) {
    TempDir dir;
    DataArchive db;
    ASSERT_EQ(db.NewFile(dir / "db.par"), 0);
    // A larger angle gives a smaller d-spacing, so the ends change places: the range 10 to 60
    // becomes d(60) = 1.54056 up to d(10), about 8.84. The profile has to be reversed with it,
    // which puts the 1000 first.
    const float ranges[3][2] = {{5, 45}, {10, 60}, {20, 40}};
    for (int i = 0; i < 3; ++i) {
        Pattern p;
        TwoThetaRecord(p, "p" + std::to_string(i + 1), ranges[i][0], ranges[i][1]);
        ASSERT_EQ(db.AddPattern(p, "p" + std::to_string(i + 1)), 0);
    }
    db.make_dsp();
    ASSERT_EQ(db.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Looked up by name, since a rewritten record may have moved to another index.
        std::unique_ptr<Pattern> p = db.GetPattern(db.ItemIndex("p" + std::to_string(i + 1)));
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->StartAngle(), DSpacing(ranges[i][1]));
        EXPECT_FLOAT_EQ(p->EndAngle(), DSpacing(ranges[i][0]));
        Variant profile = p->profile();
        ASSERT_TRUE(profile.isArray());
        EXPECT_EQ(profile.array()->at<float>(1), 1000.0f);  // reversed
        EXPECT_EQ(profile.array()->at<float>(1001), 0.0f);
        EXPECT_TRUE(p->ProcessedProfile().isArray());  // interpolated over the new range
        EXPECT_FALSE(p->exists("StartAngle_raw"));
    }
    // Records converted by make_dsp alone keep no 2-theta range: they stay as they are.
    const std::int32_t first = db.ItemIndex("p1");
    const std::int32_t size = db.ItemSize(first);
    db.make_2theta();
    EXPECT_EQ(db.ItemIndex("p1"), first);
    // Same index and same size show that the record was not rewritten; the angle below is still
    // the d-spacing.
    EXPECT_EQ(db.ItemSize(first), size);
    EXPECT_FLOAT_EQ(db.GetPattern(first)->StartAngle(), DSpacing(45));
}

TEST(DataArchive, ConvertingBackUsesTheRawRange) {
    TempDir dir;
    DataArchive db;
    ASSERT_EQ(db.NewFile(dir / "db.par"), 0);
    for (int i = 1; i <= 3; ++i) {
        Pattern p;
        TwoThetaRecord(p, "d" + std::to_string(i), 2.0f, 9.0f);
        // The raw range is what make_2theta goes back to: for i = 2 the record runs from 2 to 9
        // now and must end up at 20 to 60. The angles are taken over, not computed, so the checks
        // below compare them exactly.
        p.item("StartAngle_raw", Variant::R4(10.0f * i));
        p.item("EndAngle_raw", Variant::R4(10.0f * i + 40));
        ASSERT_EQ(db.AddPattern(p, "d" + std::to_string(i)), 0);
    }
    db.make_2theta();
    ASSERT_EQ(db.count(), 3);
    for (int i = 1; i <= 3; ++i) {
        std::unique_ptr<Pattern> p = db.GetPattern(db.ItemIndex("d" + std::to_string(i)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->StartAngle(), 10.0f * i);
        EXPECT_EQ(p->EndAngle(), 10.0f * i + 40);
        EXPECT_EQ(p->profile().array()->at<float>(1), 1000.0f);
    }
}

TEST(DataArchive, EveryRecordIsConvertedOnceWhenUpdatesMoveRecords) {
    TempDir dir;
    DataArchive db;
    ASSERT_EQ(db.NewFile(dir / "db.par"), 0);
    // Tiny records grow past their slack once interpolated, so each update moves its record
    // to the end; two records share a name.
    const char* names[] = {"a", "b", "a", "c"};
    for (int i = 0; i < 4; ++i) {
        Pattern p;
        TwoThetaRecord(p, names[i], 10.0f + i, 50.0f + i);
        // The number identifies a record where its name cannot, as "a" occurs twice, and its index
        // may change during the conversion. It also gives the range to expect: record 2 covers 12
        // to 52, so it must start at d(52) and end at d(12).
        p.item("Order", Variant::I2(static_cast<std::int16_t>(i)));
        ASSERT_EQ(db.AddPattern(p, names[i]), 0);
    }
    db.make_dsp();
    ASSERT_EQ(db.count(), 4);
    std::vector<int> seen;
    for (std::int32_t i = 1; i <= 4; ++i) {
        std::unique_ptr<Pattern> p = db.GetPattern(i);
        ASSERT_NE(p, nullptr);
        const int order = p->item("Order").i2();
        seen.push_back(order);
        SCOPED_TRACE(order);
        EXPECT_FLOAT_EQ(p->StartAngle(), DSpacing(50.0f + order));
        EXPECT_FLOAT_EQ(p->EndAngle(), DSpacing(10.0f + order));
    }
    // Sorted, because the order after the conversion is left open. An update by name that hit the
    // wrong "a" would show here as one number twice and another missing, while a record skipped or
    // converted twice fails the angle checks above.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}
