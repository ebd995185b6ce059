/*
 * Supplies the processing tests with a record that lives as long as the fixture, plus Gaussian
 * test curves. Setters go through the Store functions that fill record items, and the array
 * readers return copies, so results stay valid when a later processing call replaces an item.
 */
#pragma once
// Records with synthetic profiles for the processing tests.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/pattern_handles.h"
#include "pattern/pattern_record.h"
#include "pattern/processing_items.h"

namespace trov::pattern::testing {

// A record behind a handle, destroyed with the fixture.
class RecordFixture {
public:
    RecordFixture() : handle_(Pattern_New()) {}
    ~RecordFixture() { Pattern_Destroy(&handle_); }
    // Two copies would hold the same handle and both destroy it.
    RecordFixture(const RecordFixture&) = delete;
    RecordFixture& operator=(const RecordFixture&) = delete;

    PatternHandle handle() const { return handle_; }
    // Looks the record up from the handle on each call; the reference is good until the fixture is
    // destroyed.
    PatternRecord& record() { return *RecordOf(handle_); }

    // "Profile" with its x range.
    void SetProfile(const std::vector<float>& y, float start, float end) {
        StoreFloatArray(record(), "Profile", y.data(), static_cast<std::int32_t>(y.size()));
        StoreFloat(record(), "Start Angle", start);
        StoreFloat(record(), "End Angle", end);
    }
    void SetItemArray(const char* name, const std::vector<float>& y) {
        StoreFloatArray(record(), name, y.data(), static_cast<std::int32_t>(y.size()));
    }
    std::vector<float> FloatArray(const char* name) {
        PatternItem* item = record().FindItem(name);
        // A missing item and one of another type both give an empty vector, so tests compare sizes
        // before indexing.
        if (!item || !item->FloatArray()) return {};
        return std::vector<float>(item->FloatArray(), item->FloatArray() + item->Count());
    }
    std::vector<std::int32_t> LongArray(const char* name) {
        PatternItem* item = record().FindItem(name);
        if (!item || !item->LongArray()) return {};
        return std::vector<std::int32_t>(item->LongArray(), item->LongArray() + item->Count());
    }
    // The record keeps ownership. Null means there is no such item, which many tests check for.
    PatternItem* Item(const char* name) { return record().FindItem(name); }

private:
    PatternHandle handle_;
};

// base + height * exp(-(i - centre)^2 / (2 width^2)) over n points (0-based i).
inline std::vector<float> GaussianProfile(std::int32_t n, float base, float height, float centre, float width) {
    std::vector<float> y(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // Width must not be 0. One width from the centre u is 1, so height 1000 gives about 606.5
        // above the base.
        const double u = (i - centre) / width;
        y[i] = static_cast<float>(base + height * std::exp(-0.5 * u * u));
    }
    return y;
}

}  // namespace trov::pattern::testing
