/*
 * Builds the record table from a database, keeps it current as records come and go, and turns it
 * into sortable display rows. BindRecords and ReadRecordTable fill it completely, while
 * RefreshRecordTable and RecordRemoved reuse entries to avoid reading records again. All of them
 * rely on entry i - 1 standing for record i. GridRows then copies the table into rows, and
 * SortGridRows reorders only those rows, never the table.
 */
#include "app/database/core/record_table.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/core/helpers.h"
#include "app/core/regional_format.h"

namespace trov::app {

namespace {

MatchResult Entry(std::int32_t index, const std::string& name, const std::string& patternName) {
    MatchResult entry;
    // The index is held as a float, which is exact for whole numbers up to 16,777,216.
    entry.listIndex = static_cast<float>(index);
    entry.listName = GetFileNamePart(name);
    entry.listChemicalName = patternName;
    return entry;
}

MatchResult ReadEntry(const DataArchive& database, std::int32_t i) {
    const std::string name = database.itemName(i);
    std::unique_ptr<Pattern> p = database.GetPattern(i);
    // The index is looked up by name, so records sharing a name all carry the index of the first
    // one, not their own place.
    return Entry(database.ItemIndex(name), name, p ? p->ChemicalName() : "(Unknown)");
}

// -1, 0 or 1 as the texts compare without regard to case.
int CompareText(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: passing a negative char to std::tolower is undefined behaviour.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one text is the start of the other, the shorter comes first: "Fe" sorts before "FeO".
    return a.size() < b.size() ? -1 : 1;
}

const std::string& Cell(const GridRow& row, int column) {
    return column == 0 ? row.id : column == 1 ? row.patternName : row.recordName;
}

}  // namespace

GridRow PlaceholderRow() { return GridRow{"", kNoRecords, ""}; }

// Both tests are needed: a real record may have the pattern name "(None)", but its row has an id.
bool IsPlaceholder(const GridRow& row) { return row.patternName == kNoRecords && row.id.empty(); }

RecordTable BindRecords(DataArchive& database, const RecordWalkProgress& progress, int& readCount) {
    readCount = 0;
    RecordTable table;
    const std::int32_t n = database.count();
    if (n < 1) return table;
    table.resize(static_cast<std::size_t>(n));
    // An entry's index is that of the first record of its name.
    std::map<std::string, int> uses;
    // Counting the names first limits the ItemIndex lookup to names that occur more than once; a
    // unique name can use the walk's own index.
    for (const std::string& name : RecordNames(database)) ++uses[name];
    std::size_t position = 0;
    WalkRecordsByName(
        database,
        [&](Pattern& p, const std::string& name, std::int32_t index) {
            MatchResult& entry = table[position];
            entry = Entry(uses[name] == 1 ? index : database.ItemIndex(name), name, p.ChemicalName());
            ++readCount;
            return RecordStep::Keep;
        },
        [&](int i, int total) {
            // This callback sets the slot that the record callback fills, so the walk has to
            // report a zero-based position before it hands over that record.
            position = static_cast<std::size_t>(i);
            if (progress) progress(i, total);
        });
    return table;
}

void NormaliseRecord(Pattern& record, const std::string& name) {
    if (record.fileName() != name) record.fileName(name);
    if (record.item("Scale Factor").isNull()) record.item("Scale Factor", Variant::I2(1));
}

RecordTable ReadRecordTable(const DataArchive& database) {
    RecordTable table;
    const std::int32_t n = database.count();
    for (std::int32_t i = 1; i <= n; ++i) table.push_back(ReadEntry(database, i));
    return table;
}

void RefreshRecordTable(RecordTable& table, const DataArchive& database) {
    const std::int32_t n = database.count();
    RecordTable fresh;
    fresh.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        const std::string name = database.itemName(i);
        // An entry of a repeated name holds the first record's index, so it fails this test and is
        // read again. If records 2 and 5 share a name, entry 5 holds 2.
        if (at < table.size() && table[at].listName == GetFileNamePart(name) &&
            table[at].listIndex == static_cast<float>(i)) {
            fresh.push_back(table[at]);
        } else {
            fresh.push_back(ReadEntry(database, i));
        }
    }
    table = std::move(fresh);
}

void RecordRemoved(RecordTable& table, const DataArchive& database, std::int32_t index, const std::string& name) {
    const auto at = static_cast<std::size_t>(index - 1);
    // The database has already lost the record, so a matching table is exactly one entry longer.
    // An index below 1 is rejected before the wrapped value of at can be used.
    if (index < 1 || at >= table.size() || table[at].listName != GetFileNamePart(name) ||
        static_cast<std::int32_t>(table.size()) != database.count() + 1) {
        table = ReadRecordTable(database);
        return;
    }
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(at));
    for (MatchResult& entry : table) {
        // After removing record 3, indices 4 and 5 become 3 and 4. Smaller indices stay, including
        // those of later records whose first namesake lies before the removed one.
        if (entry.listIndex > static_cast<float>(index)) {
            entry.listIndex -= 1.0f;
        } else if (entry.listIndex == static_cast<float>(index)) {
            // Another record of the removed one's name: the first of that name is now further on.
            entry.listIndex = static_cast<float>(database.ItemIndex(name));
        }
    }
}

std::vector<GridRow> GridRows(RecordTable& table) {
    std::vector<GridRow> rows;
    rows.reserve(table.size());
    for (MatchResult& entry : table) {
        if (entry.listChemicalName == "(Unknown)") entry.listChemicalName = entry.listName;
        rows.push_back(GridRow{RegionalNumberText(entry.listIndex), entry.listChemicalName, entry.listName});
    }
    return rows;
}

void SortGridRows(std::vector<GridRow>& rows, int column, long& sortColumn, bool& sortAscending) {
    if (column != sortColumn) {
        sortColumn = column;
        sortAscending = true;
    } else {
        sortAscending = !sortAscending;
    }
    // The flag works the other way round from its name: true negates the comparison. A first click
    // on column 1 lists "Quartz" before "Calcite", a second click the reverse.
    const bool reversed = sortAscending;
    std::stable_sort(rows.begin(), rows.end(), [&](const GridRow& a, const GridRow& b) {
        int c = column == 0 ? 0 : CompareText(Cell(a, column), Cell(b, column));
        if (reversed) c = -c;
        if (c != 0) return c < 0;
        // The tie-break is not negated, so equal texts keep their pattern names from A to Z in
        // both directions. Column 0 always ends up here.
        return CompareText(a.patternName, b.patternName) < 0;
    });
    // From here on the id is a row number, not a record index, so a record has to be found by its
    // recordName.
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].id = std::to_string(r + 1);
}

}  // namespace trov::app
