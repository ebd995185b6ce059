// Database exports: thin shells over PatternArchive that catch everything.

#include "pattern/archive_exports.h"

#include "pattern/pattern_archive.h"
#include "pattern/pattern_handles.h"

using namespace trov;
using namespace trov::pattern;

namespace {

// Building a string_view from a null pointer is undefined, so null becomes an empty text.
std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

TALVEX_API ArchiveHandle Archive_New() {
    try {
        // The handle table receives the new archive; the caller holds only the number and ends its
        // use with Archive_Destroy. 0 means that no archive was made.
        return ArchiveHandles().Add(std::make_unique<PatternArchive>());
    } catch (...) {
        return 0;
    }
}

// Takes the address of the handle so that it can be set to 0, even when Take throws. A second call
// on the same variable then returns at once.
TALVEX_API void Archive_Destroy(ArchiveHandle* h) {
    if (!h || *h == 0) return;
    try {
        ArchiveHandles().Take(*h);
    } catch (...) {
    }
    *h = 0;
}

TALVEX_API std::int32_t Archive_NewFile(ArchiveHandle h, const char* path) {
    PatternArchive* a = ArchiveOf(h);
    if (!a || !path || !*path) return ArchiveCode::CannotOpen;
    try {
        return a->CreateFile(path);
    } catch (...) {
        return ArchiveCode::CannotOpen;
    }
}

// Unlike Archive_NewFile, this passes an empty path on to the archive; only null is refused here.
// Any nonzero writable asks for write access.
TALVEX_API std::int32_t Archive_Open(ArchiveHandle h, const char* path, std::int32_t writable) {
    PatternArchive* a = ArchiveOf(h);
    if (!a || !path) return ArchiveCode::CannotOpen;
    try {
        return a->Open(path, writable != 0);
    } catch (...) {
        return ArchiveCode::CannotOpen;
    }
}

TALVEX_API std::int32_t Archive_Close(ArchiveHandle h) {
    if (PatternArchive* a = ArchiveOf(h)) a->Close();
    return 0;
}

// An unknown handle gives 0 here, while an exception gives NotWritable.
TALVEX_API std::int32_t Archive_Flush(ArchiveHandle h) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return 0;
    try {
        return a->Flush();
    } catch (...) {
        return ArchiveCode::NotWritable;
    }
}

// 0 can mean an empty archive or an unknown handle.
TALVEX_API std::int32_t Archive_Count(ArchiveHandle h) {
    PatternArchive* a = ArchiveOf(h);
    return a ? a->Count() : 0;
}

TALVEX_API BStr Archive_GetName(ArchiveHandle h, std::int32_t index) {
    try {
        ArchiveDirectoryEntry entry;
        PatternArchive* a = ArchiveOf(h);
        // An unknown handle or a refused index gives an empty text, so the caller cannot tell the
        // two apart.
        if (!a || a->GetEntry(index, entry) != 0) return BStr("");
        return BStr(entry.Name());
    } catch (...) {
        return BStr();
    }
}

TALVEX_API std::int32_t Archive_GetSize(ArchiveHandle h, std::int32_t index) {
    ArchiveDirectoryEntry entry;
    PatternArchive* a = ArchiveOf(h);
    if (!a || a->GetEntry(index, entry) != 0) return 0;
    return static_cast<std::int32_t>(entry.dataLength);
}

// 0 also covers an unknown handle and a null name; Archive_UpdatePattern relies on 0 meaning that
// the name was not found.
TALVEX_API std::int32_t Archive_GetItemIndex(ArchiveHandle h, const char* name) {
    PatternArchive* a = ArchiveOf(h);
    if (!a || !name) return 0;
    return a->IndexOf(name);
}

TALVEX_API std::int32_t Archive_RemoveItem(ArchiveHandle h, std::int32_t index) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return -1;
    try {
        return a->Remove(index);
    } catch (...) {
        return ArchiveCode::NotWritable;
    }
}

TALVEX_API std::int32_t Archive_RenameItem(ArchiveHandle h, std::int32_t index, const char* name) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return -1;
    try {
        // A null name reaches the archive as an empty one, and the archive's own result is
        // returned.
        return a->Rename(index, TextOf(name));
    } catch (...) {
        return ArchiveCode::NotWritable;
    }
}

TALVEX_API std::int32_t Archive_AddPattern(ArchiveHandle h, PatternHandle p, const char* name) {
    PatternArchive* a = ArchiveOf(h);
    PatternRecord* r = RecordOf(p);
    if (!a || !r) return -1;
    try {
        return a->AddRecord(TextOf(name), *r);
    } catch (...) {
        // Any exception is reported as NoMemory, whatever its cause; -1 stands for a bad handle of
        // either kind.
        return StreamCode::NoMemory;
    }
}

TALVEX_API std::int32_t Archive_UpdatePattern(ArchiveHandle h, PatternHandle p, const char* name) {
    PatternArchive* a = ArchiveOf(h);
    PatternRecord* r = RecordOf(p);
    if (!a || !r || !name) return -1;
    try {
        const std::int32_t index = a->IndexOf(name);
        if (index == 0) return -1;
        // The record is found by name but replaced by index. Every failure code of the archive is
        // reduced to -1, so the caller learns only whether it worked.
        return a->UpdateRecord(index, *r) == 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

TALVEX_API std::int32_t Archive_GetPattern(ArchiveHandle h, PatternHandle p, std::int32_t index) {
    PatternArchive* a = ArchiveOf(h);
    PatternRecord* r = RecordOf(p);
    if (!a || !r) return -1;
    try {
        // Cleared before reading, so contents from an earlier pattern cannot remain after a failed
        // read. The handler clears it again to drop a half-read record. With a bad archive handle
        // the record is left as it was.
        r->Reset();
        return a->ReadRecord(index, *r);
    } catch (...) {
        r->Reset();
        return StreamCode::NoMemory;
    }
}

namespace trov::pattern {

std::int32_t PatternRecordBytes(PatternHandle p, std::string& data) {
    PatternRecord* r = RecordOf(p);
    if (!r) return -1;
    try {
        return SerialiseTree(*r, data);
    } catch (...) {
        return StreamCode::NoMemory;
    }
}

std::int32_t PatternFromRecordBytes(PatternHandle p, const std::string& data) {
    PatternRecord* r = RecordOf(p);
    if (!r) return -1;
    try {
        // An error code is passed on as it comes; only an exception makes this function reset the
        // record itself.
        return DeserialiseTree(data, *r);
    } catch (...) {
        r->Reset();
        return StreamCode::NoMemory;
    }
}

std::int32_t ArchiveAddRecordBytes(ArchiveHandle h, const char* name, const std::string& data) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return -1;
    try {
        // The bytes go to the archive as given; this function does not check that they form a
        // record.
        return a->AddRecordData(TextOf(name), data);
    } catch (...) {
        return StreamCode::NoMemory;
    }
}

std::int32_t ArchiveUpdateRecordBytes(ArchiveHandle h, std::int32_t index, const std::string& data) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return -1;
    try {
        // Reduces all failures to -1, while ArchiveRewriteRecordBytes passes the archive's own
        // code through.
        return a->UpdateRecordData(index, data) == 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

std::int32_t ArchiveRewriteRecordBytes(ArchiveHandle h, std::int32_t index, const std::string& data) {
    PatternArchive* a = ArchiveOf(h);
    if (!a) return -1;
    try {
        return a->RewriteRecordData(index, data);
    } catch (...) {
        // An exception while rewriting counts as NotWritable, so it differs from the -1 of an
        // unknown handle.
        return ArchiveCode::NotWritable;
    }
}

}  // namespace trov::pattern
