#include "app/core/data_archive.h"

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
    std::unique_ptr<Pattern> got = db.GetPattern(2);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->ChemicalName(), "beta");

    got->StartAngle(7);
    EXPECT_EQ(db.UpdatePattern(*got, "beta"), 0);
    EXPECT_EQ(db.UpdatePattern(*got, "gamma"), -1);
    EXPECT_EQ(db.GetPattern(2)->StartAngle(), 7.0f);
    EXPECT_EQ(reader.RemoveItem(1), 3);  // opened for reading only
    EXPECT_EQ(reader.AddPattern(a, "x"), -1);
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

// A 2-theta record from start to end with 1001 points rising from 0 to 1000, wavelength set.
void TwoThetaRecord(Pattern& p, const std::string& name, float start, float end) {
    Named(p, name, start, end);
    p.item("Wavelength", Variant::R4(1.54056f));
    std::vector<float> values(1001);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    p.profile(Variant::Array(SafeArray::FromValues(VT_R4, values.data(), 1001)));
}

float DSpacing(float angle) {
    return static_cast<float>(1.54056 / (2 * std::sin(static_cast<double>(angle / 2.0f) * (3.141592654 / 180.0))));
}

}  // namespace

TEST(DataArchive, ConvertingToDSpacingsAndBack) {
    TempDir dir;
    DataArchive db;
    ASSERT_EQ(db.NewFile(dir / "db.par"), 0);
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
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}
