#include "app/core/data_archive.h"

#include <map>
#include <vector>

#include "app/core/variant_convert.h"

namespace trov::app {

DataArchive::DataArchive() : handle_(Archive_New()) {}

DataArchive::~DataArchive() { Archive_Destroy(&handle_); }

std::int32_t DataArchive::OpenFile(const std::string& name, bool writable) {
    fileName_ = name;
    writable_ = writable;
    return Archive_Open(handle_, name.c_str(), writable ? 1 : 0);
}

std::int32_t DataArchive::NewFile(const std::string& name) {
    fileName_ = name;
    writable_ = true;
    return Archive_NewFile(handle_, name.c_str());
}

std::int32_t DataArchive::count() const { return Archive_Count(handle_); }

std::string DataArchive::itemName(std::int32_t index) const { return Archive_GetName(handle_, index).str(); }

std::int32_t DataArchive::ItemSize(std::int32_t index) const { return Archive_GetSize(handle_, index); }

std::int32_t DataArchive::RemoveItem(std::int32_t index) { return Archive_RemoveItem(handle_, index); }

std::int32_t DataArchive::ItemIndex(const std::string& name) const { return Archive_GetItemIndex(handle_, name.c_str()); }

std::unique_ptr<Pattern> DataArchive::GetPattern(std::int32_t index) const {
    auto pattern = std::make_unique<Pattern>();
    if (Archive_GetPattern(handle_, pattern->mHandle(), index) != 0) return nullptr;
    return pattern;
}

std::int32_t DataArchive::AddPattern(const Pattern& pattern, const std::string& name) {
    const std::int32_t code = Archive_AddPattern(handle_, pattern.mHandle(), name.c_str());
    Flush();
    return code;
}

std::int32_t DataArchive::UpdatePattern(const Pattern& pattern, const std::string& name) {
    return Archive_UpdatePattern(handle_, pattern.mHandle(), name.c_str());
}

void DataArchive::Flush() { Archive_Flush(handle_); }

void DataArchive::CloseArchive() {
    Archive_Close(handle_);
    Archive_Destroy(&handle_);
}

template <class Convert> void DataArchive::ConvertAll(Convert convert) {
    // An update that does not fit moves its record to the end, so the walk goes by the names
    // taken beforehand. A name held by several records reaches only the first of them through
    // an update; those records are stored as a new copy at the end instead, and the old one
    // removed, so that the first of the name is always the next one still to convert.
    const std::int32_t n = count();
    std::vector<std::string> names;
    std::map<std::string, int> uses;
    names.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        names.push_back(itemName(i));
        ++uses[names.back()];
    }
    for (const std::string& name : names) {
        const std::int32_t index = ItemIndex(name);
        if (index == 0) continue;
        std::unique_ptr<Pattern> p = GetPattern(index);
        if (!p) continue;
        try {
            if (!convert(*p)) continue;
        } catch (const std::exception&) {
            continue;  // a record that cannot be converted keeps its old values
        }
        if (uses[name] == 1) {
            UpdatePattern(*p, name);
        } else if (Archive_AddPattern(handle_, p->mHandle(), name.c_str()) == 0) {
            RemoveItem(index);
        }
    }
}

void DataArchive::make_dsp() {
    ConvertAll([](Pattern& p) {
        // Both ends are taken from the 2-theta range before either is stored: Start_d reads
        // "Start Angle", which would otherwise already hold a d-spacing.
        const float start = p.End_d();
        const float end = p.Start_d();
        p.StartAngle(start);
        p.EndAngle(end);
        p.xflip_orig_data();
        p.Interpolate();
        return true;
    });
}

void DataArchive::make_2theta() {
    ConvertAll([](Pattern& p) {
        // Without the 2-theta range kept at the conversion there is nothing to go back to.
        const Variant start = p.item("StartAngle_raw");
        const Variant end = p.item("EndAngle_raw");
        if (start.isNull() || end.isNull()) return false;
        p.StartAngle(ToSingle(start));
        p.EndAngle(ToSingle(end));
        p.xflip_orig_data();
        p.Interpolate();
        return true;
    });
}

}  // namespace trov::app
