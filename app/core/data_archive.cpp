#include "app/core/data_archive.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "app/core/record_walk.h"
#include "app/core/variant_convert.h"

namespace trov::app {

// One handle of the pattern library, shared by the objects that use it.
class ArchiveShare {
public:
    explicit ArchiveShare(ArchiveHandle h) : handle(h) {}
    ~ArchiveShare() { Archive_Destroy(&handle); }
    ArchiveShare(const ArchiveShare&) = delete;
    ArchiveShare& operator=(const ArchiveShare&) = delete;

    ArchiveHandle handle;
    bool open = false;
};

namespace {

// A file however it is named (relative, through links, ".."). The handle keeps its file open,
// so a file deleted and made anew under the same name is another file.
using FileId = std::pair<dev_t, ino_t>;

bool IdOf(const std::string& name, FileId& id) {
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// The writable handles of the process by file; an entry lives as long as one object holds it.
struct WritableHandles {
    std::mutex lock;
    std::map<FileId, std::weak_ptr<ArchiveShare>> byFile;

    void Remember(const FileId& id, const std::shared_ptr<ArchiveShare>& share) {
        std::erase_if(byFile, [](const auto& entry) { return entry.second.expired(); });
        byFile[id] = share;
    }
};

WritableHandles& Writable() {
    static WritableHandles handles;
    return handles;
}

// Every live database object, for FlushAllWritable.
std::mutex gArchivesMutex;
std::set<DataArchive*>& Archives() {
    static std::set<DataArchive*> archives;
    return archives;
}

}  // namespace

DataArchive::DataArchive() : share_(std::make_shared<ArchiveShare>(Archive_New())) {
    std::lock_guard lock(gArchivesMutex);
    Archives().insert(this);
}

DataArchive::DataArchive(std::shared_ptr<ArchiveShare> share) : share_(std::move(share)) {
    std::lock_guard lock(gArchivesMutex);
    Archives().insert(this);
}

DataArchive::~DataArchive() {
    std::lock_guard lock(gArchivesMutex);
    Archives().erase(this);
}

ArchiveHandle DataArchive::handle() const { return share_ ? share_->handle : 0; }

void DataArchive::FlushAllWritable() {
    std::lock_guard lock(gArchivesMutex);
    for (DataArchive* archive : Archives())
        if (archive->writable_ && archive->handle() != 0) archive->Flush();
}

std::int32_t DataArchive::OpenFile(const std::string& name, bool writable) {
    fileName_ = name;
    writable_ = writable;
    if (!share_ || share_->open) return Archive_Open(handle(), name.c_str(), writable ? 1 : 0);
    if (!writable) {
        const std::int32_t code = Archive_Open(handle(), name.c_str(), 0);
        share_->open = code == 0;
        return code;
    }
    WritableHandles& handles = Writable();
    std::lock_guard<std::mutex> guard(handles.lock);
    FileId id;
    const bool known = IdOf(name, id);
    if (known) {
        const auto held = handles.byFile.find(id);
        if (held != handles.byFile.end()) {
            if (auto share = held->second.lock()) {
                share_ = std::move(share);
                return 0;
            }
        }
    }
    const std::int32_t code = Archive_Open(handle(), name.c_str(), 1);
    share_->open = code == 0;
    if (code == 0 && known) handles.Remember(id, share_);
    return code;
}

std::int32_t DataArchive::NewFile(const std::string& name) {
    fileName_ = name;
    writable_ = true;
    const std::int32_t code = Archive_NewFile(handle(), name.c_str());
    if (code != 0 || !share_) return code;
    share_->open = true;
    WritableHandles& handles = Writable();
    std::lock_guard<std::mutex> guard(handles.lock);
    if (FileId id; IdOf(name, id)) handles.Remember(id, share_);
    return code;
}

std::unique_ptr<DataArchive> DataArchive::Share() const {
    std::unique_ptr<DataArchive> copy(new DataArchive(share_));
    copy->fileName_ = fileName_;
    copy->writable_ = writable_;
    copy->format = format;
    return copy;
}

std::int32_t DataArchive::count() const { return Archive_Count(handle()); }

std::string DataArchive::itemName(std::int32_t index) const { return Archive_GetName(handle(), index).str(); }

std::int32_t DataArchive::ItemSize(std::int32_t index) const { return Archive_GetSize(handle(), index); }

std::int32_t DataArchive::RemoveItem(std::int32_t index) { return Archive_RemoveItem(handle(), index); }

std::int32_t DataArchive::ItemIndex(const std::string& name) const { return Archive_GetItemIndex(handle(), name.c_str()); }

std::unique_ptr<Pattern> DataArchive::GetPattern(std::int32_t index) const {
    auto pattern = std::make_unique<Pattern>();
    if (Archive_GetPattern(handle(), pattern->mHandle(), index) != 0) return nullptr;
    return pattern;
}

std::int32_t DataArchive::AddPattern(const Pattern& pattern, const std::string& name) {
    const std::int32_t code = Archive_AddPattern(handle(), pattern.mHandle(), name.c_str());
    Flush();
    return code;
}

std::int32_t DataArchive::UpdatePattern(const Pattern& pattern, const std::string& name) {
    return Archive_UpdatePattern(handle(), pattern.mHandle(), name.c_str());
}

void DataArchive::Flush() { Archive_Flush(handle()); }

void DataArchive::CloseArchive() { share_.reset(); }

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
