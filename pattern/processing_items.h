#pragma once
// Storing the results of the processing steps as items of a record: each a new item below
// the root, replacing one of the same name.

#include <cstdint>
#include <memory>
#include <string_view>

#include "pattern/pattern_record.h"

namespace trov::pattern {

inline void StoreFloatArray(PatternRecord& record, std::string_view name, const float* values, std::int32_t n,
                            bool persistent = true) {
    auto item = std::make_unique<PatternItem>(name, persistent);
    if (item->SetFloatArray(values, n) != 0) return;  // no room: nothing stored
    record.AddItem(std::move(item));
}

inline void StoreLongArray(PatternRecord& record, std::string_view name, const std::int32_t* values,
                           std::int32_t n) {
    auto item = std::make_unique<PatternItem>(name, true);
    if (item->SetLongArray(values, n) != 0) return;
    record.AddItem(std::move(item));
}

inline void StoreFloat(PatternRecord& record, std::string_view name, float value) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetFloat(value);
    record.AddItem(std::move(item));
}

inline void StoreLong(PatternRecord& record, std::string_view name, std::int32_t value) {
    auto item = std::make_unique<PatternItem>(name, true);
    item->SetLong(value);
    record.AddItem(std::move(item));
}

}  // namespace trov::pattern
