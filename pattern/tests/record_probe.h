/*
 * Wraps one pattern handle for a test's lifetime and reads items of the record behind it by path.
 * The lookups go through FindItem and turn a missing item into a marker value, so a failed
 * expectation shows it instead of crashing.
 */
#pragma once
// A pattern handle for reader tests, with direct looks at the record behind it.

#include <string>
#include <vector>

#include "pattern/pattern_handles.h"

namespace trov::readertest {

class Probe {
public:
    Probe() : h(Pattern_New()) {}
    ~Probe() { Pattern_Destroy(&h); }
    // A copy would destroy the same handle twice.
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    pattern::PatternRecord& record() { return *pattern::RecordOf(h); }
    const pattern::PatternItem* Item(const char* path) { return record().FindItem(path); }
    bool Has(const char* path) { return Item(path) != nullptr; }
    // A missing item reads as -12345, so a test can tell it from a stored 0.
    float F(const char* path) { return static_cast<float>(Item(path) ? Item(path)->NumericValue() : -12345.0); }
    std::string S(const char* path) {
        const pattern::PatternItem* item = Item(path);
        return item && item->StringValue() ? item->StringValue() : std::string("<none>");
    }
    pattern::PatternItemType Type(const char* path) { return Item(path) ? Item(path)->Type() : 0xFFFF; }
    std::vector<float> Profile(const char* path = "Profile") {
        const pattern::PatternItem* item = Item(path);
        if (!item || !item->FloatArray()) return {};
        return std::vector<float>(item->FloatArray(), item->FloatArray() + item->Count());
    }
    // Names of the root's children.
    std::size_t RootChildren() { return record().Root().Children().size(); }

    PatternHandle h;
};

}  // namespace trov::readertest
