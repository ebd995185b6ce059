/*
 * Turns single values into named items of a pattern record for the file readers. Each ItemWriter
 * call builds a complete item first and then hands its ownership to the target List through
 * Insert. An ItemList instead holds its entries until WriteTo replays them through the same
 * writer, and the free functions set up the named Lists that the readers share.
 */
#include "pattern/io/record_items.h"

#include <memory>

namespace trov::pattern::io {

PatternItem& ItemWriter::Insert(std::unique_ptr<PatternItem> item) {
    return *list_.InsertChild(std::move(item));
}

void ItemWriter::Float(std::string_view name, float v) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetFloat(v);
    Insert(std::move(item));
}

void ItemWriter::Double(std::string_view name, double v) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetDouble(v);
    Insert(std::move(item));
}

void ItemWriter::Long(std::string_view name, std::int32_t v) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetLong(v);
    Insert(std::move(item));
}

void ItemWriter::Short(std::string_view name, std::int16_t v) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetShort(v);
    Insert(std::move(item));
}

void ItemWriter::String(std::string_view name, std::string_view text) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetString(text);
    Insert(std::move(item));
}

int ItemWriter::FloatArray(std::string_view name, const float* values, std::int32_t count) {
    auto item = std::make_unique<PatternItem>(name, true);
    // The array is set before the item is inserted, so a failure drops the new item and leaves the
    // List as it was.
    if (item->SetFloatArray(values, count) != 0) return 1;
    Insert(std::move(item));
    return 0;
}

PatternItem& ItemWriter::List(std::string_view name) {
    auto item = std::make_unique<PatternItem>(name, true);
    // Insert takes over the pointer, so the type is set through the reference it gives back, which
    // is also what callers write into.
    PatternItem& list = Insert(std::move(item));
    list.ClearValue();
    list.SetTypeCode(ItemType::List);
    return list;
}

void ItemList::WriteTo(PatternItem& list) const {
    ItemWriter out(list);
    for (const Entry& e : entries_) {
        switch (e.kind) {
        case Kind::Float: out.Float(e.name, e.f); break;
        case Kind::Double: out.Double(e.name, e.d); break;
        case Kind::Long: out.Long(e.name, e.l); break;
        case Kind::String: out.String(e.name, e.s); break;
        }
    }
}

void WriteFileName(PatternRecord& record, const char* path) {
    PatternItem& info = ItemWriter(record).List("Text Information");
    // A null path is stored as an empty string.
    ItemWriter(info).String("File Name", path ? path : "");
}

PatternItem& ResetWithCifItems(PatternRecord& record) {
    record.Reset();
    return ItemWriter(record).List("CIF Items");
}

PatternItem& CifItems(PatternRecord& record) {
    // An item of this name that is not a List does not count as found; a new List takes its place.
    if (PatternItem* list = record.FindItem("CIF Items"); list && list->IsList()) return *list;
    return ItemWriter(record).List("CIF Items");
}

}  // namespace trov::pattern::io
