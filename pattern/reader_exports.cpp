// The file reader exports: each finds the record of its handle and catches everything.

#include "pattern/reader_exports.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "pattern/io/cif_reader.h"
#include "pattern/io/csv_reader.h"
#include "pattern/io/dsc_reader.h"
#include "pattern/io/mdi_reader.h"
#include "pattern/io/raw_reader.h"
#include "pattern/io/spc_reader.h"
#include "pattern/io/txt_reader.h"
#include "pattern/io/txt_writer.h"
#include "pattern/pattern_handles.h"

using namespace trov::pattern;

namespace {

// Runs a reader on the handle's record; -1 for an unknown handle, outOfMemory when anything
// escapes the reader (only allocation can).
template <class Reader> std::int32_t OnRecord(PatternHandle h, std::int32_t outOfMemory, Reader&& reader) {
    // The lookup comes before the try block, and the reader is not run for an unknown handle. Each
    // export chooses the fallback code that suits its own list of codes.
    PatternRecord* record = RecordOf(h);
    if (!record) return -1;
    try {
        return reader(*record);
    } catch (...) {
        return outOfMemory;
    }
}

}  // namespace

TALVEX_API std::int32_t Pattern_LoadCSV(PatternHandle h, const char* path, float, float) {
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadCSV(r, path); });
}

std::int32_t trov::pattern::LoadCSVLeavingOut(PatternHandle h, const char* path, io::LeftOutLines& leftOut) {
    // Cleared before the handle is looked up, so an unknown handle leaves an empty list and not
    // the lines of an earlier file.
    leftOut = {};
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadCSV(r, path, &leftOut); });
}

TALVEX_API std::int32_t Pattern_LoadTXT(PatternHandle h, const char* path, std::int32_t mode) {
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadTXT(r, path, mode); });
}

std::int32_t trov::pattern::LoadTXTLeavingOut(PatternHandle h, const char* path, std::int32_t mode,
                                              io::LeftOutLines& leftOut) {
    // As with the CSV version, the list is emptied even when no reader runs.
    leftOut = {};
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadTXT(r, path, mode, &leftOut); });
}

TALVEX_API std::int32_t Pattern_LoadDSC(PatternHandle h, const char* path, std::int32_t, std::int32_t xColumn,
                                        std::int32_t yColumn) {
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadDSC(r, path, xColumn, yColumn); });
}

TALVEX_API std::int32_t Pattern_LoadMDI(PatternHandle h, const char* path) {
    return OnRecord(h, 1, [&](PatternRecord& r) { return io::LoadMDI(r, path); });
}

TALVEX_API std::int32_t Pattern_SaveTXT(PatternHandle h, const char* path, std::int32_t withX) {
    // The codes of this export are C library error numbers, hence ENOMEM where the readers above
    // give 1.
    return OnRecord(h, ENOMEM, [&](PatternRecord& r) { return io::SaveTXT(r, path, withX); });
}

TALVEX_API std::int32_t Pattern_LoadRAW(PatternHandle h, const char* path) {
    // An allocation failure shares the code for counts that end early, so a caller cannot tell the
    // two apart.
    return OnRecord(h, io::RawCode::CountsShort, [&](PatternRecord& r) { return io::LoadRAW(r, path); });
}

TALVEX_API std::int32_t Pattern_LoadSPC(PatternHandle h, const char* path) {
    // Here too the fallback is a code the reader already has: -2 also means that the values end
    // early.
    return OnRecord(h, -2, [&](PatternRecord& r) { return io::LoadSPC(r, path); });
}

TALVEX_API std::int32_t Pattern_LoadOPUS(PatternHandle h, const char* path) {
    // The record is left unnamed because nothing is stored in it, yet the handle must still be
    // known for the file to be tried.
    return OnRecord(h, ENOMEM, [&](PatternRecord&) -> std::int32_t {
        std::FILE* file = path && *path ? std::fopen(path, "rb") : nullptr;
        // ENOENT stands in when errno is 0, so a failure cannot return 0 and pass for success.
        if (!file) return errno ? errno : ENOENT;
        std::fclose(file);
        return 0;
    });
}

TALVEX_API std::int32_t Pattern_LoadCIF(PatternHandle h, const char* path) {
    // ENOMEM again, as the other codes of this export are error numbers.
    return OnRecord(h, ENOMEM, [&](PatternRecord& r) { return io::LoadCIF(r, path); });
}
