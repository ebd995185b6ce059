#pragma once
// The records behind pattern handles, for the library's own exports.

#include "pattern/pattern_record.h"
#include "pattern/talvex.h"
#include "platform/handle_table.h"

namespace trov::pattern {

HandleTable<PatternRecord>& PatternHandles();

// The record of a handle; null for 0 or an unknown handle.
inline PatternRecord* RecordOf(PatternHandle h) { return PatternHandles().Get(h); }

// Item <-> automation value conversions of the record exports.
Variant ItemToVariant(const PatternItem& item);
// Gives false when the value's kind asks for the item to be removed.
bool ItemFromVariant(PatternItem& item, const Variant& value);

}  // namespace trov::pattern
