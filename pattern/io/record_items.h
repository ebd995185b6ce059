#pragma once
// Writing the items that the file readers produce: each is a new persistent item that replaces
// one of the same name in its List.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern_record.h"

namespace trov::pattern::io {

// The List that new items go into: the record's root or one of its Lists.
class ItemWriter {
public:
    explicit ItemWriter(PatternItem& list) : list_(list) {}
    explicit ItemWriter(PatternRecord& record) : list_(record.Root()) {}

    void Float(std::string_view name, float v);
    void Double(std::string_view name, double v);
    void Long(std::string_view name, std::int32_t v);
    void Short(std::string_view name, std::int16_t v);
    void String(std::string_view name, std::string_view text);
    // 0, or 1 when the array cannot be allocated (nothing is then inserted).
    int FloatArray(std::string_view name, const float* values, std::int32_t count);
    // A new, empty List of that name; gives it for further writes.
    PatternItem& List(std::string_view name);

private:
    PatternItem& Insert(std::unique_ptr<PatternItem> item);
    PatternItem& list_;
};

// Items gathered while a file is checked, written only once the whole file was read.
class ItemList {
public:
    void Float(std::string_view name, float v) { entries_.push_back({std::string(name), Kind::Float, v, 0, 0, {}}); }
    void Double(std::string_view name, double v) { entries_.push_back({std::string(name), Kind::Double, 0, v, 0, {}}); }
    void Long(std::string_view name, std::int32_t v) { entries_.push_back({std::string(name), Kind::Long, 0, 0, v, {}}); }
    void String(std::string_view name, std::string_view v) {
        entries_.push_back({std::string(name), Kind::String, 0, 0, 0, std::string(v)});
    }
    // In the order given, so a later entry of a name replaces an earlier one.
    void WriteTo(PatternItem& list) const;

private:
    enum class Kind { Float, Double, Long, String };
    struct Entry {
        std::string name;
        Kind kind;
        float f;
        double d;
        std::int32_t l;
        std::string s;
    };
    std::vector<Entry> entries_;
};

// The List "Text Information" holding the String "File Name" with the path as given.
void WriteFileName(PatternRecord& record, const char* path);

// Empties the record and gives it an empty List "CIF Items", as the binary readers start.
PatternItem& ResetWithCifItems(PatternRecord& record);

// The List "CIF Items", created when missing.
PatternItem& CifItems(PatternRecord& record);

// Running figures of a profile's intensities.
struct IntensityStats {
    float min = 0;
    float max = 0;
    double sum = 0;
    std::int32_t count = 0;

    void Add(float v) {
        if (count == 0 || v < min) min = v;
        if (count == 0 || v > max) max = v;
        sum += v;
        ++count;
    }
};

}  // namespace trov::pattern::io
