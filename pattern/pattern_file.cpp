// Pattern files (".pat"): exactly one item node, the root, from the first byte.

#include <cerrno>
#include <cstdio>

#include "pattern/pattern_handles.h"
#include "pattern/pattern_stream.h"
#include "platform/replace_file.h"

using namespace trov;
using namespace trov::pattern;

TALVEX_API std::int32_t Pattern_SavePAT(PatternHandle h, const char* path) {
    PatternRecord* r = RecordOf(h);
    if (!r) return -1;
    if (!path || !*path) return ENOENT;
    try {
        // Written beside the target and renamed into place, so a failed save keeps the old file.
        ReplacementFile out(path);
        if (int err = out.Open()) return err;
        PatternFileStream stream(out.file());
        if (std::int32_t code = r->WriteTo(stream)) return code;
        return out.Commit();
    } catch (...) {
        return StreamCode::NoMemory;
    }
}

TALVEX_API std::int32_t Pattern_LoadPAT(PatternHandle h, const char* path) {
    PatternRecord* r = RecordOf(h);
    if (!r) return -1;
    if (!path || !*path) return ENOENT;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return errno;
    std::int32_t code;
    try {
        PatternFileStream stream(file);
        code = r->ReadFrom(stream);
    } catch (...) {
        code = StreamCode::NoMemory;
    }
    std::fclose(file);
    return code;
}
