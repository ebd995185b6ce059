#pragma once
// Pattern databases (".par"): named pattern records, each one item stream, in one file that
// grows only at its end, with the directory of live records after the last record.
//
//   0        "DAfl"
//   4        records: an 80-byte header (the directory entry's image) and the record's data;
//            every header starts at a multiple of 4
//   D        "DAsg", count, count entries of 80 bytes, D (the file's last four bytes)
//
// Numbers and tags are big-endian. A damaged directory is rebuilt by walking the headers.
//
// A record is built in memory before any byte of it reaches the file, and it joins the
// directory (or replaces an old copy) only once all of it is written; a header stays tagged
// "dirx" until then, so a walk of the headers never finds a half-written record.
//
// Directory entries and headers come from a file a user may have been sent: they are checked
// before they are trusted. A record whose data would lie over the file's magic, over another
// record or past the data is kept in the directory (so no later record changes its index) but
// reads as damaged, and the directory is written with its place emptied (offset 0).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/archive_file.h"
#include "pattern/pattern_record.h"
#include "pattern/pattern_stream.h"
#include "platform/handle_table.h"

namespace trov::pattern {

// Result codes of the database (the item stream's codes pass through unchanged).
namespace ArchiveCode {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t Refused = -1;   // no record could be started, or the exports' failures
constexpr std::int32_t CannotOpen = 1;  // file already open, cannot be opened or created
constexpr std::int32_t BadFormat = 2;   // not a database, or no header found
constexpr std::int32_t BadIndex = 3;    // bad index, read-only, failed positioning, missing file
constexpr std::int32_t NotWritable = 4; // write on a read record, short write, write refused
constexpr std::int32_t ReadOnWrite = 5; // read from a record open for writing
constexpr std::int32_t NoRoom = 6;      // read past the data, or a rewrite that does not fit
}  // namespace ArchiveCode

constexpr std::uint32_t kArchiveMagic = 0x4441666C;  // "DAfl"
constexpr std::uint32_t kDirectoryTag = 0x44417367;  // "DAsg"
constexpr std::uint32_t kLiveTag = 0x64697265;       // "dire"
constexpr std::uint32_t kRemovedTag = 0x64697278;    // "dirx"
constexpr std::uint32_t kEntrySize = 80;
constexpr std::uint32_t kDefaultSlack = 1024;
constexpr std::size_t kMaxRecordName = 63;

// One directory entry, which is also the header in front of a record's data. Numbers are
// held in host order here and converted when the image is made.
struct ArchiveDirectoryEntry {
    std::uint32_t tag = kLiveTag;
    std::array<char, 64> name{};  // NUL-filled; the last byte is always 0
    std::uint32_t dataOffset = 0;  // 80 more than the header's own offset
    std::uint32_t dataLength = 0;
    std::uint32_t capacity = 0;    // bytes reserved for the data after the header
    // Not part of the image: the entry failed the checks made when the file was opened (its
    // data would lie over the file's magic, over another record or past the data). Such a
    // record is reported unreadable and nothing is ever written through it.
    bool damaged = false;

    std::string Name() const;
    void SetName(std::string_view text);  // first 63 characters
    void Encode(unsigned char* out) const;  // 80 bytes
    static ArchiveDirectoryEntry Decode(const unsigned char* in);
};

class PatternArchive;

// A tree's record stream as bytes: 0, or the stream's code (data is then unchanged).
std::int32_t SerialiseTree(const ItemTree& tree, std::string& data);
// Empties the tree and reads it from a record stream's bytes.
std::int32_t DeserialiseTree(const std::string& data, ItemTree& tree);

// One open record. A record opened for reading is independent of its archive; the one record
// open for writing belongs to the archive until it is finished (by Finish, by its destructor,
// or by the archive's Close).
class ArchiveRecord {
public:
    virtual ~ArchiveRecord();
    ArchiveRecord(const ArchiveRecord&) = delete;
    ArchiveRecord& operator=(const ArchiveRecord&) = delete;

    // n becomes the number of bytes moved.
    std::int32_t Write(const void* bytes, std::int32_t& n);
    std::int32_t Read(void* buffer, std::int32_t& n);
    // Closes a record open for writing: a new one joins the directory, a rewritten one gets its
    // new length; the header is rewritten. Nothing for a record opened for reading.
    std::int32_t Finish();
    static std::int32_t Finish(std::unique_ptr<ArchiveRecord> record);

    std::int32_t Index() const { return index_; }  // 0 for a new record not yet in the directory
    bool WriteMode() const { return writeMode_; }
    std::uint32_t Length() const { return length_; }

private:
    friend class PatternArchive;
    ArchiveRecord(PatternArchive* archive, std::shared_ptr<ArchiveFile> file, const ArchiveDirectoryEntry& entry,
                  bool write, std::int32_t index, std::uint32_t slack);
    std::int32_t LoadData();

    PatternArchive* archive_;  // set while the record is the archive's open write record
    std::shared_ptr<ArchiveFile> file_;
    ArchiveDirectoryEntry entry_;
    std::uint32_t position_ = 0;
    std::uint32_t dataOffset_;
    std::uint32_t length_;
    std::uint32_t capacity_;
    std::uint32_t slack_;
    bool writeMode_;
    std::int32_t index_;
    // A record is read from the file in one piece and then served from memory.
    std::vector<unsigned char> data_;
    bool loaded_ = false;
};

// The item stream over an open record.
class ArchiveRecordStream : public PatternStream {
public:
    explicit ArchiveRecordStream(ArchiveRecord& record) : record_(record) {}
    std::int32_t Transfer(void* buffer, std::int32_t& length, bool write) override;

private:
    ArchiveRecord& record_;
};

class PatternArchive {
public:
    PatternArchive();
    ~PatternArchive();  // closes
    PatternArchive(const PatternArchive&) = delete;
    PatternArchive& operator=(const PatternArchive&) = delete;

    // Replaces how files are opened (tests use doubles that fail on purpose).
    void SetFileOpener(ArchiveFileOpener opener);

    // Writes a new empty database file and opens it for writing; a file already open is
    // closed first. 1 when the file cannot be created, else the result of Open.
    std::int32_t CreateFile(const std::string& path);
    // 0; 1 when a file is open or cannot be opened; 3 when it does not exist; 2 when it is
    // not a database or, its directory being unreadable, no record header was found.
    std::int32_t Open(const std::string& path, bool writable);
    // Finishes an open write record, writes the directory when it changed, closes; always 0.
    std::int32_t Close();
    // Writes the directory when it changed: 0, or 4 when it could not be written.
    std::int32_t Flush();

    bool IsOpen() const { return file_ != nullptr; }
    bool Writable() const { return writable_; }
    bool Dirty() const { return dirty_; }
    std::uint64_t EndOfData() const { return endOfData_; }

    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    // A copy of the entry (1-based index), or 3 for a bad index.
    std::int32_t GetEntry(std::int32_t index, ArchiveDirectoryEntry& entry) const;
    // The first record whose name equals the text exactly; 0 when none.
    std::int32_t IndexOf(std::string_view name) const;
    // Marks the record "dirx" in the file and drops it from the directory (records behind it
    // move up one index). 3 for a bad index or a read-only archive, 4 when the mark fails.
    // A damaged record only leaves the directory.
    std::int32_t Remove(std::int32_t index);
    // A damaged record is renamed in the directory only.
    std::int32_t Rename(std::int32_t index, std::string_view name);

    // The record stream's building blocks. OpenRecord: 3 for a bad index; 2 for a damaged
    // record; for writing, 4 when the archive is read-only or a record is already open for
    // writing. Writing through a
    // record opened this way overwrites the old data as it goes; prefer RewriteRecord.
    std::int32_t OpenRecord(std::int32_t index, bool write, std::unique_ptr<ArchiveRecord>& record);
    // Null when the archive is read-only, has no file or a record is open for writing.
    std::unique_ptr<ArchiveRecord> NewRecord(std::string_view name, std::uint32_t slack);

    // Whole records, built in memory first so that a failure leaves the old state readable.
    // ReadRecord replaces the tree only on success.
    std::int32_t ReadRecord(std::int32_t index, ItemTree& tree);
    // A new last record: 0; -1 when no record can be started; a stream code; 4 or 6 when the
    // file refuses it (nothing joins the directory then).
    std::int32_t AddRecord(std::string_view name, const ItemTree& tree, std::uint32_t slack = kDefaultSlack);
    // Rewrites record index in place, keeping its index: 0; 3 bad index; 4 refused or a failed
    // write; 6 when the new stream is longer than the record's capacity (nothing is written).
    std::int32_t RewriteRecord(std::int32_t index, const ItemTree& tree);
    // Rewrites in place when the stream fits; else writes the new copy at the end of the data
    // under the same name, marks the old copy removed and lets the directory entry at index
    // point at the new copy, so no record changes its index. 0 on success; on failure the old
    // record stays as it was. A damaged record gets a sound copy the same way.
    std::int32_t UpdateRecord(std::int32_t index, const ItemTree& tree);
    // The same three on a record's stream as bytes (made by SerialiseTree), so that the
    // streaming can happen elsewhere, on other threads.
    std::int32_t AddRecordData(std::string_view name, const std::string& data, std::uint32_t slack = kDefaultSlack);
    std::int32_t UpdateRecordData(std::int32_t index, const std::string& data);
    std::int32_t RewriteRecordData(std::int32_t index, const std::string& data);

private:
    friend class ArchiveRecord;

    std::int32_t ReadDirectory(std::int64_t size);
    std::int32_t ScanRecords();
    // Marks the entries whose records cannot be where they say (see the file comment) and
    // keeps every other record's capacity short of the next record and of dataEnd.
    void CheckEntries(std::vector<ArchiveDirectoryEntry>& entries, std::uint64_t dataEnd);
    std::int32_t WriteDirectory();
    std::int32_t WriteAt(std::int64_t offset, const void* data, std::size_t n);
    std::int32_t WriteHeader(const ArchiveDirectoryEntry& entry);
    std::int32_t CheckWritable(std::int32_t index) const;
    // Writes data as a record at the end of the data; entry receives it, tagged live. The
    // directory and the end of the data are not changed.
    std::int32_t AppendRecord(std::string_view name, const std::string& data, std::uint32_t slack,
                              ArchiveDirectoryEntry& entry, std::uint64_t& newEnd);
    std::int32_t WriteInPlace(std::int32_t index, const std::string& data);
    void ResetState();

    ArchiveFileOpener opener_;
    std::shared_ptr<ArchiveFile> file_;
    std::vector<ArchiveDirectoryEntry> entries_;
    bool writable_ = false;
    bool dirty_ = false;
    std::uint64_t endOfData_ = 0;
    ArchiveRecord* openWrite_ = nullptr;
};

// Serialises a tree into memory: 0 and the bytes, or the stream's code.
std::int32_t SerialiseTree(const ItemTree& tree, std::string& data);

// Record index of a database as a new pattern record; null when it cannot be read.
std::unique_ptr<PatternRecord> LoadArchivePattern(PatternArchive& archive, std::int32_t index);

HandleTable<PatternArchive>& ArchiveHandles();
// The archive of a handle; null for 0 or an unknown handle.
inline PatternArchive* ArchiveOf(ArchiveHandle h) { return ArchiveHandles().Get(h); }

}  // namespace trov::pattern
