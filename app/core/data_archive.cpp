#include "app/core/data_archive.h"

#include "app/core/record_walk.h"
#include "app/core/variant_convert.h"

#include <mutex>
#include <set>

namespace trov::app {

namespace {

// Every live database object, for FlushAllWritable.
std::mutex gArchivesMutex;
std::set<DataArchive*>& Archives() {
    static std::set<DataArchive*> archives;
    return archives;
}

}  // namespace

DataArchive::DataArchive() : handle_(Archive_New()) {
    std::lock_guard lock(gArchivesMutex);
    Archives().insert(this);
}

DataArchive::~DataArchive() {
    {
        std::lock_guard lock(gArchivesMutex);
        Archives().erase(this);
    }
    Archive_Destroy(&handle_);
}

void DataArchive::FlushAllWritable() {
    std::lock_guard lock(gArchivesMutex);
    for (DataArchive* archive : Archives())
        if (archive->writable_ && archive->handle_ != 0) archive->Flush();
}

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
    // A record that cannot be converted keeps its old values; nothing is flushed here.
    WalkRecordsByName(
        *this, [&](Pattern& p, const std::string&, std::int32_t) { return convert(p) ? RecordStep::Write : RecordStep::Keep; },
        {}, false);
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
