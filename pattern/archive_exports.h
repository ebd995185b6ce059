#pragma once
// Exports of pattern databases (".par"). Indexes are 1-based. Codes: 0 success; -1 for a
// handle of 0 (and the failures of add and update); 1 cannot open or create; 2 not a
// database; 3 bad index, read-only, missing file; 4 not writable; 5, 6 record stream codes.

#include <cstdint>
#include <string>

#include "pattern/talvex.h"

using ArchiveHandle = std::int32_t;

TALVEX_API ArchiveHandle Archive_New();
// Closes the file and frees the archive; *h becomes 0.
TALVEX_API void Archive_Destroy(ArchiveHandle* h);
// Writes a new empty database file and opens it for writing.
TALVEX_API std::int32_t Archive_NewFile(ArchiveHandle h, const char* path);
TALVEX_API std::int32_t Archive_Open(ArchiveHandle h, const char* path, std::int32_t writable);
TALVEX_API std::int32_t Archive_Close(ArchiveHandle h);
TALVEX_API std::int32_t Archive_Flush(ArchiveHandle h);
TALVEX_API std::int32_t Archive_Count(ArchiveHandle h);
// The record's name as ANSI bytes; empty for a bad index.
TALVEX_TEXT_RESULTS_BEGIN
TALVEX_API trov::BStr Archive_GetName(ArchiveHandle h, std::int32_t index);
TALVEX_TEXT_RESULTS_END
// The record's data length in bytes; 0 for a bad index.
TALVEX_API std::int32_t Archive_GetSize(ArchiveHandle h, std::int32_t index);
// Index of the first record of exactly that name (case-sensitive); 0 when none.
TALVEX_API std::int32_t Archive_GetItemIndex(ArchiveHandle h, const char* name);
TALVEX_API std::int32_t Archive_RemoveItem(ArchiveHandle h, std::int32_t index);
TALVEX_API std::int32_t Archive_RenameItem(ArchiveHandle h, std::int32_t index, const char* name);
// Appends the pattern as a new record (names may repeat).
TALVEX_API std::int32_t Archive_AddPattern(ArchiveHandle h, PatternHandle p, const char* name);
// Rewrites the first record of that name, in place when it fits, else as a new last record.
TALVEX_API std::int32_t Archive_UpdatePattern(ArchiveHandle h, PatternHandle p, const char* name);
// Empties the pattern and reads record index into it.
TALVEX_API std::int32_t Archive_GetPattern(ArchiveHandle h, PatternHandle p, std::int32_t index);

// A record's stream as bytes, so that a caller can stream patterns on its own threads and keep
// the database's writes, in order, on one. Codes as above.
namespace trov::pattern {
// The pattern's record stream; data is unchanged on failure.
__attribute__((visibility("default"))) std::int32_t PatternRecordBytes(PatternHandle p, std::string& data);
// Empties the pattern and reads it from a record stream, as Archive_GetPattern reads a record.
__attribute__((visibility("default"))) std::int32_t PatternFromRecordBytes(PatternHandle p, const std::string& data);
// Archive_AddPattern with the record's stream already made.
__attribute__((visibility("default"))) std::int32_t ArchiveAddRecordBytes(ArchiveHandle h, const char* name,
                                                                          const std::string& data);
// Rewrites record index (not the first of its name), in place when it fits, else as a new copy
// at the end that keeps the index.
__attribute__((visibility("default"))) std::int32_t ArchiveUpdateRecordBytes(ArchiveHandle h, std::int32_t index,
                                                                             const std::string& data);
// Rewrites record index in place only: 6 when the stream does not fit (nothing is written).
__attribute__((visibility("default"))) std::int32_t ArchiveRewriteRecordBytes(ArchiveHandle h, std::int32_t index,
                                                                              const std::string& data);
}  // namespace trov::pattern
