// The record table of the database window and the rows and sorting of its list.
#include "app/database/core/record_table.h"
#include "app/database/core/tests/database_core_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

class RecordTableTest : public DatabaseCoreTest {};

std::vector<std::string> Column(const std::vector<GridRow>& rows, int column) {
    std::vector<std::string> out;
    for (const GridRow& r : rows) out.push_back(column == 0 ? r.id : column == 1 ? r.patternName : r.recordName);
    return out;
}

}  // namespace

TEST_F(RecordTableTest, BindingReadsEveryRecordAndWritesNothing) {
    const std::string file = Database("bind.par", {{"quartz", "q.raw"}, {"", "u.txt"}, {"calcite", "c.raw"}});
    {
        // Records as a run leaves them: the full path of the file read, no "Scale Factor" on the
        // first two; the third has a scale factor of its own.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(file, true), 0);
        for (std::int32_t i = 1; i <= 3; ++i) {
            std::unique_ptr<Pattern> p = db.GetPattern(i);
            p->fileName("/data/run/" + db.itemName(i));
            if (i == 3) p->item("Scale Factor", Variant::R4(2.5f));
            ASSERT_EQ(db.UpdatePattern(*p, db.itemName(i)), 0);
        }
        db.Flush();
    }
    const std::string before = Bytes(file);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    std::vector<int> progress;
    int read = 0;
    RecordTable table = BindRecords(db, [&](int i, int n) { progress.push_back(i * 10 + n); }, read);
    EXPECT_EQ(read, 3);
    EXPECT_EQ(progress, (std::vector<int>{13, 23, 33}));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].listIndex, 1.0f);
    EXPECT_EQ(table[0].listChemicalName, "quartz");
    EXPECT_EQ(table[1].listChemicalName, "(Unknown)");
    EXPECT_EQ(table[2].listName, "c.raw");
    db.Flush();
    db.CloseArchive();
    // Only looked at: the file stays byte for byte, full paths and all.
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(RecordTableTest, TheWindowsRecordIsNormalisedInMemory) {
    Pattern p;
    p.fileName("/data/run/q.raw");
    NormaliseRecord(p, "q.raw");
    EXPECT_EQ(p.fileName(), "q.raw");
    EXPECT_EQ(p.item("Scale Factor").i2(), 1);
    p.item("Scale Factor", Variant::R4(2.5f));
    NormaliseRecord(p, "q.raw");
    EXPECT_FLOAT_EQ(p.item("Scale Factor").r4(), 2.5f);
}

TEST_F(RecordTableTest, AnUnreadableRecordLeavesAnEmptyEntryThatShowsIndexZero) {
    const std::string file = Database("damaged.par", {{"a", "a.raw"}, {"b", "b.raw"}, {"c", "c.raw"}});
    DamageRecord(file, 2);
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    int read = 0;
    RecordTable table = BindRecords(db, {}, read);
    EXPECT_EQ(read, 2);
    const std::vector<GridRow> rows = GridRows(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GridRow{"1", "a", "a.raw"}));
    EXPECT_EQ(rows[1], (GridRow{"0", "", ""}));
    EXPECT_EQ(rows[2], (GridRow{"3", "c", "c.raw"}));
    // Read afresh, the damaged record is "(Unknown)", shown by its record name.
    RecordTable fresh = ReadRecordTable(db);
    EXPECT_EQ(GridRows(fresh)[1], (GridRow{"2", "b.raw", "b.raw"}));
    EXPECT_EQ(fresh[1].listChemicalName, "b.raw");
}

TEST_F(RecordTableTest, ARemovedRecordLeavesTheTableWithoutReadingTheOthers) {
    const std::string file = Database("remove.par", {{"a", "a"}, {"b", "b"}, {"x", "d"}, {"c", "c"}, {"y", "d"}});
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    RecordTable table = ReadRecordTable(db);
    EXPECT_EQ(table[4].listIndex, 3.0f);  // the second "d" looks up the first
    // Damaging "c" afterwards shows that it is not read again when "b" goes.
    DamageRecord(file, 4);
    ASSERT_EQ(db.RemoveItem(2), 0);
    RecordRemoved(table, db, 2, "b");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(Column(GridRows(table), 2), (std::vector<std::string>{"a", "d", "c", "d"}));
    EXPECT_EQ(Column(GridRows(table), 0), (std::vector<std::string>{"1", "2", "3", "2"}));
    EXPECT_EQ(table[2].listChemicalName, "c");
    // Removing the first "d" sends the other "d" to its own place.
    ASSERT_EQ(db.RemoveItem(2), 0);
    RecordRemoved(table, db, 2, "d");
    EXPECT_EQ(Column(GridRows(table), 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(GridRows(table), 2), (std::vector<std::string>{"a", "c", "d"}));
    // A table that does not match the database is read afresh.
    RecordTable stale(7);
    RecordRemoved(stale, db, 1, "a");
    EXPECT_EQ(Column(GridRows(stale), 2), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(RecordTableTest, RefreshKeepsEntriesInPlaceAndReadsNewOnes) {
    const std::string file = Database("refresh.par", {{"a", "a"}, {"b", "b"}});
    DataArchive db;
    ASSERT_EQ(db.OpenFile(file, true), 0);
    RecordTable table = ReadRecordTable(db);
    table[0].listChemicalName = "kept";
    Pattern p;
    p.ChemicalName("new");
    ASSERT_EQ(db.AddPattern(p, "n"), 0);
    RefreshRecordTable(table, db);
    EXPECT_EQ(Column(GridRows(table), 1), (std::vector<std::string>{"kept", "b", "new"}));
}

TEST(SortGridRows, HeaderClicksSortZToAThenAToZWithTiesByPatternName) {
    const std::vector<GridRow> rows = {
        {"1", "Beta", "b.raw"}, {"2", "alpha", "A.raw"}, {"3", "Gamma", "b.raw"}, {"4", "delta", "10.raw"},
        {"5", "Alpha", "9.raw"},
    };
    long column = 0;
    bool ascending = false;
    std::vector<GridRow> sorted = rows;
    SortGridRows(sorted, 2, column, ascending);
    EXPECT_EQ(column, 2);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(Column(sorted, 2), (std::vector<std::string>{"b.raw", "b.raw", "A.raw", "9.raw", "10.raw"}));
    EXPECT_EQ(Column(sorted, 1), (std::vector<std::string>{"Beta", "Gamma", "alpha", "Alpha", "delta"}));
    EXPECT_EQ(Column(sorted, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    SortGridRows(sorted, 2, column, ascending);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(Column(sorted, 2), (std::vector<std::string>{"10.raw", "9.raw", "A.raw", "b.raw", "b.raw"}));
    EXPECT_EQ(Column(sorted, 1), (std::vector<std::string>{"delta", "Alpha", "alpha", "Beta", "Gamma"}));

    // Another column starts again from Z to A; equal names without regard to case keep their order.
    SortGridRows(sorted, 1, column, ascending);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(Column(sorted, 1), (std::vector<std::string>{"Gamma", "delta", "Beta", "Alpha", "alpha"}));

    // The index column has no order of its own: the pattern names decide.
    SortGridRows(sorted, 0, column, ascending);
    EXPECT_EQ(Column(sorted, 1), (std::vector<std::string>{"Alpha", "alpha", "Beta", "delta", "Gamma"}));
}

TEST(GridRows, ThePlaceholderRowStandsForAnEmptyList) {
    EXPECT_TRUE(IsPlaceholder(PlaceholderRow()));
    EXPECT_EQ(PlaceholderRow().patternName, "(None)");
    EXPECT_FALSE(IsPlaceholder(GridRow{"1", "(None)", "x"}));
    RecordTable empty;
    EXPECT_TRUE(GridRows(empty).empty());
}
