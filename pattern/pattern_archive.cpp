/*
 * Keeps named records in one file: a 4-byte mark, then each record as a header followed by its
 * data and spare room, and behind the last record a directory that repeats the headers and ends
 * with its own offset. Open reads that directory or, where it does not hold up, walks the headers
 * to rebuild it. New records are written over the old directory at endOfData_, so a change sets
 * dirty_ and Flush or Close must write the directory again. One record at a time may be open for
 * writing, and it enters its result through Finish.
 */
#include "pattern/pattern_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace trov::pattern {

namespace {

// Offsets in the file are 32-bit; keep every record below 2 GB as the original did.
constexpr std::uint64_t kMaxOffset = 0x7FFFFFFF;

// Numbers in the file are big-endian whatever the machine: bytes 0, 0, 1, 2 give 258.
std::uint32_t Be32(const unsigned char* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void PutBe32(unsigned char* b, std::uint32_t v) {
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

// The next header starts at a multiple of 4: 235 becomes 236, and 236 stays.
std::uint64_t RoundUp4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// Room for one more entry before anything is written, so that taking it in cannot fail
// afterwards; grown by half again, so that thousands of additions copy the directory rarely.
void ReserveOneMore(std::vector<ArchiveDirectoryEntry>& entries) {
    if (entries.size() < entries.capacity()) return;
    entries.reserve(std::max<std::size_t>(16, entries.size() + entries.size() / 2 + 1));
}

}  // namespace

// ---- directory entry ----

std::string ArchiveDirectoryEntry::Name() const {
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

// Clearing the whole field first keeps the tail of a longer old name out of the file. Longer text
// is cut at kMaxRecordName without notice.
void ArchiveDirectoryEntry::SetName(std::string_view text) {
    name.fill('\0');
    const std::size_t n = std::min(text.size(), kMaxRecordName);
    std::copy_n(text.begin(), n, name.begin());
}

void ArchiveDirectoryEntry::Encode(unsigned char* out) const {
    PutBe32(out, tag);
    std::memcpy(out + 4, name.data(), name.size());
    // Bytes 4 to 67 hold the name; the last is forced to 0 so that a stored name always ends.
    out[67] = 0;
    PutBe32(out + 68, dataOffset);
    PutBe32(out + 72, dataLength);
    PutBe32(out + 76, capacity);
}

ArchiveDirectoryEntry ArchiveDirectoryEntry::Decode(const unsigned char* in) {
    ArchiveDirectoryEntry e;
    e.tag = Be32(in);
    std::memcpy(e.name.data(), in + 4, e.name.size());
    e.name.back() = '\0';
    e.dataOffset = Be32(in + 68);
    e.dataLength = Be32(in + 72);
    e.capacity = Be32(in + 76);
    return e;
}

// ---- open record ----

ArchiveRecord::ArchiveRecord(PatternArchive* archive, std::shared_ptr<ArchiveFile> file,
                             const ArchiveDirectoryEntry& entry, bool write, std::int32_t index, std::uint32_t slack)
    : archive_(archive),
      file_(std::move(file)),
      entry_(entry),
      dataOffset_(entry.dataOffset),
      length_(write ? 0 : entry.dataLength),
      capacity_(entry.capacity),
      slack_(slack),
      writeMode_(write),
      index_(index) {}

// A writer dropped without Finish is still entered into the archive. Errors are swallowed, since
// an exception leaving a destructor would end the program; call Finish to learn of them.
ArchiveRecord::~ArchiveRecord() {
    try {
        Finish();
    } catch (...) {
    }
}

// n is the number of bytes wanted on entry and the number written on return, also after a partial
// write. The first call writes at the beginning of the record's data and each further one
// continues where the last ended.
std::int32_t ArchiveRecord::Write(const void* bytes, std::int32_t& n) {
    const std::int32_t wanted = std::max(n, 0);
    n = 0;
    if (!writeMode_ || !archive_) return ArchiveCode::NotWritable;
    if (wanted == 0) return 0;
    const std::uint64_t at = std::uint64_t{dataOffset_} + length_;
    // A record in the directory cannot grow past the space reserved for it.
    if (index_ != 0 && std::uint64_t{length_} + static_cast<std::uint64_t>(wanted) > capacity_)
        return ArchiveCode::NoRoom;
    if (at + static_cast<std::uint64_t>(wanted) > kMaxOffset) return ArchiveCode::NoRoom;
    archive_->dirty_ = true;
    const std::int64_t put = file_->WriteAt(static_cast<std::int64_t>(at), bytes, static_cast<std::size_t>(wanted));
    if (put > 0) {
        length_ += static_cast<std::uint32_t>(put);
        n = static_cast<std::int32_t>(put);
    }
    return put == wanted ? 0 : ArchiveCode::NotWritable;
}

// The whole record is loaded at the first Read and served from memory. A record claiming 1000
// bytes at offset 500 of a 900-byte file gets 400. On an error loaded_ stays false, so the next
// Read tries again.
std::int32_t ArchiveRecord::LoadData() {
    const std::int64_t size = file_->Size();
    if (size < 0) return ArchiveCode::BadIndex;
    // A damaged entry may claim more than the file holds; take only what is there.
    const std::uint64_t there = static_cast<std::uint64_t>(size) > dataOffset_ ? static_cast<std::uint64_t>(size) - dataOffset_ : 0;
    data_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length_, there)));
    const std::int64_t got = data_.empty() ? 0 : file_->ReadAt(dataOffset_, data_.data(), data_.size());
    if (got < 0) {
        data_.clear();
        return ArchiveCode::BadIndex;
    }
    data_.resize(static_cast<std::size_t>(got));
    loaded_ = true;
    return 0;
}

// Asking for more than the record has left hands over the rest and returns NoRoom: with 10 bytes
// left and 20 wanted, n becomes 10. Bytes missing from a cut file show only in n.
std::int32_t ArchiveRecord::Read(void* buffer, std::int32_t& n) {
    const std::uint32_t wanted = static_cast<std::uint32_t>(std::max(n, 0));
    n = 0;
    if (writeMode_) return ArchiveCode::ReadOnWrite;
    if (!loaded_) {
        if (std::int32_t code = LoadData()) return code;
    }
    const std::uint32_t left = length_ - position_;
    const std::uint32_t take = std::min(wanted, left);
    const std::uint32_t held = data_.size() > position_ ? static_cast<std::uint32_t>(data_.size()) - position_ : 0;
    // Fewer bytes than the entry claims (a cut file) come back short, as a short read would.
    const std::uint32_t k = std::min(take, held);
    if (k > 0) std::memcpy(buffer, data_.data() + position_, k);
    position_ += k;
    n = static_cast<std::int32_t>(k);
    return wanted > left ? ArchiveCode::NoRoom : 0;
}

// Enters the written record into the directory and then writes its header. For a new record this
// is where the tag on disk turns from removed to live, after all its data, so a walk of the
// headers does not list it half written.
std::int32_t ArchiveRecord::Finish() {
    PatternArchive* a = archive_;
    if (!a) return 0;
    // Cleared first, so that a second call or the destructor finds nothing left to do.
    archive_ = nullptr;
    a->openWrite_ = nullptr;
    a->dirty_ = true;
    entry_.tag = kLiveTag;
    entry_.dataOffset = dataOffset_;
    entry_.dataLength = length_;
    if (index_ == 0) {
        std::uint64_t capacity = std::uint64_t{length_} + slack_;
        std::uint64_t end = RoundUp4(std::uint64_t{dataOffset_} + capacity);
        // When the spare room would cross the offset limit it is given up and the record gets
        // exactly its own length. Otherwise 101 bytes at offset 84 with 50 spare reach to 84 + 151
        // = 235, and the next header goes to 236.
        if (end > kMaxOffset) {
            capacity = length_;
            end = RoundUp4(std::uint64_t{dataOffset_} + capacity);
        }
        capacity_ = static_cast<std::uint32_t>(capacity);
        entry_.capacity = capacity_;
        a->entries_.push_back(entry_);  // room was reserved by NewRecord
        a->endOfData_ = end;
        index_ = a->Count();
    } else {
        entry_.capacity = capacity_;
        // Found by its place in the file: removals may have moved its index meanwhile.
        auto it = std::find_if(a->entries_.begin(), a->entries_.end(), [&](const ArchiveDirectoryEntry& e) {
            return !e.damaged && e.dataOffset == dataOffset_;
        });
        // The record was removed while being written: its removed mark on disk must stay, so no
        // header is written.
        if (it == a->entries_.end()) return 0;
        *it = entry_;
        index_ = static_cast<std::int32_t>(it - a->entries_.begin()) + 1;
    }
    return a->WriteHeader(entry_);
}

// Takes the record over and destroys it on return, after passing on the code that the destructor
// alone would lose.
std::int32_t ArchiveRecord::Finish(std::unique_ptr<ArchiveRecord> record) { return record ? record->Finish() : 0; }

std::int32_t ArchiveRecordStream::Transfer(void* buffer, std::int32_t& length, bool write) {
    return write ? record_.Write(buffer, length) : record_.Read(buffer, length);
}

// ---- archive ----

PatternArchive::PatternArchive() : opener_(OpenArchiveFile) {}

PatternArchive::~PatternArchive() { Close(); }

void PatternArchive::SetFileOpener(ArchiveFileOpener opener) { opener_ = opener ? std::move(opener) : OpenArchiveFile; }

void PatternArchive::ResetState() {
    // Cuts the open writer loose, so that its own later Finish does not reach into an archive that
    // is gone or holds another file.
    if (openWrite_) openWrite_->archive_ = nullptr;
    openWrite_ = nullptr;
    // Gives up only this archive's share: records open for reading hold the file too and can still
    // read.
    file_.reset();
    entries_.clear();
    writable_ = false;
    dirty_ = false;
    endOfData_ = 0;
}

// Writes the smallest valid archive, 16 bytes: the mark, the directory tag, a count of 0 and the
// directory's offset, 4. It then goes through Open like any other file.
std::int32_t PatternArchive::CreateFile(const std::string& path) {
    Close();
    int error = 0;
    std::unique_ptr<ArchiveFile> file = opener_(path, ArchiveOpenMode::Create, error);
    if (!file) return ArchiveCode::CannotOpen;
    unsigned char image[16];
    PutBe32(image, kArchiveMagic);
    PutBe32(image + 4, kDirectoryTag);
    PutBe32(image + 8, 0);
    PutBe32(image + 12, 4);
    if (file->WriteAt(0, image, sizeof image) != static_cast<std::int64_t>(sizeof image)) return ArchiveCode::CannotOpen;
    file.reset();
    return Open(path, true);
}

// Refuses while a file is open; Close must come first. A path that does not exist gives BadIndex,
// other failures to open give CannotOpen. A rebuilt directory is not written back until something
// changes the archive, as dirty_ stays false here.
std::int32_t PatternArchive::Open(const std::string& path, bool writable) {
    if (file_) return ArchiveCode::CannotOpen;
    ResetState();
    int error = 0;
    std::unique_ptr<ArchiveFile> file = opener_(path, writable ? ArchiveOpenMode::ReadWrite : ArchiveOpenMode::Read, error);
    if (!file) return error == ENOENT ? ArchiveCode::BadIndex : ArchiveCode::CannotOpen;
    file_ = std::move(file);
    writable_ = writable;

    std::int32_t code = ArchiveCode::BadFormat;
    try {
        unsigned char magic[4];
        if (file_->ReadAt(0, magic, 4) == 4 && Be32(magic) == kArchiveMagic)
            code = ReadDirectory(file_->Size()) == 0 ? 0 : ScanRecords();
    } catch (const std::bad_alloc&) {
        code = ArchiveCode::CannotOpen;
    }
    if (code != 0) ResetState();
    return code;
}

// Works from the end of the file, where the last 4 bytes give the directory's offset. Any mismatch
// returns BadFormat with entries_ untouched, and Open turns to ScanRecords.
std::int32_t PatternArchive::ReadDirectory(std::int64_t size) {
    if (size < 16) return ArchiveCode::BadFormat;
    unsigned char b[8];
    if (file_->ReadAt(size - 4, b, 4) != 4) return ArchiveCode::BadFormat;
    const std::int64_t d = Be32(b);
    // Tag, count and trailing offset need 12 bytes from the directory's start on; with the 4-byte
    // mark in front this makes 16 the smallest size.
    if (d < 4 || d > size - 12) return ArchiveCode::BadFormat;
    if (file_->ReadAt(d, b, 8) != 8 || Be32(b) != kDirectoryTag) return ArchiveCode::BadFormat;
    const std::uint64_t count = Be32(b + 4);
    // The entries must lie between the count and the trailing offset.
    if (count > static_cast<std::uint64_t>(size - 12 - d) / kEntrySize) return ArchiveCode::BadFormat;
    std::vector<unsigned char> image(static_cast<std::size_t>(count) * kEntrySize);
    if (!image.empty() && file_->ReadAt(d + 8, image.data(), image.size()) != static_cast<std::int64_t>(image.size()))
        return ArchiveCode::BadFormat;
    std::vector<ArchiveDirectoryEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        ArchiveDirectoryEntry e = ArchiveDirectoryEntry::Decode(image.data() + i * kEntrySize);
        if (e.tag != kLiveTag) return ArchiveCode::BadFormat;  // not a directory after all
        entries.push_back(e);
    }
    CheckEntries(entries, static_cast<std::uint64_t>(d));
    entries_ = std::move(entries);
    endOfData_ = static_cast<std::uint64_t>(d);
    return 0;
}

// A bad entry is flagged and kept, because records are addressed by position and dropping one
// would shift the rest. Only overlapping data counts as damage; spare room that reaches too far is
// cut back instead.
void PatternArchive::CheckEntries(std::vector<ArchiveDirectoryEntry>& entries, std::uint64_t dataEnd) {
    // Each on its own: inside the data, aligned, and in front of a header that names it.
    std::vector<std::size_t> sound;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ArchiveDirectoryEntry& e = entries[i];
        const std::uint64_t offset = e.dataOffset;
        bool ok = offset >= 4 + kEntrySize && offset % 4 == 0 && e.dataLength <= e.capacity &&
                  offset + e.dataLength <= dataEnd;
        if (ok) {
            unsigned char header[kEntrySize];
            ok = file_->ReadAt(static_cast<std::int64_t>(offset - kEntrySize), header, kEntrySize) == kEntrySize &&
                 ArchiveDirectoryEntry::Decode(header).dataOffset == e.dataOffset;
        }
        e.damaged = !ok;
        if (ok) sound.push_back(i);
    }
    // Together: no record's data reaches the next one's header; where two claim the same
    // bytes, the one further on in the file (the later entry on a tie) is the damaged one.
    std::stable_sort(sound.begin(), sound.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].dataOffset < entries[b].dataOffset; });
    ArchiveDirectoryEntry* previous = nullptr;
    for (std::size_t i : sound) {
        ArchiveDirectoryEntry& e = entries[i];
        const std::uint64_t header = std::uint64_t{e.dataOffset} - kEntrySize;
        if (previous && std::uint64_t{previous->dataOffset} + previous->dataLength > header) {
            e.damaged = true;
            // previous stays the last sound record, so that the next one is measured against it
            // and not against the damaged one.
            continue;
        }
        // Ends the spare room at the next header, so that a rewrite in place cannot run into it:
        // data at 84 with capacity 200 and a next header at 220 leaves 136.
        if (previous)
            previous->capacity = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(previous->capacity, header - previous->dataOffset));
        previous = &e;
    }
    if (previous)
        previous->capacity =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(previous->capacity, dataEnd - previous->dataOffset));
}

// Steps from header to header by their capacities; removed records are not listed but still lead
// to the next one. The walk ends at the first place that is no header, such as the directory.
std::int32_t PatternArchive::ScanRecords() {
    const std::int64_t size = file_->Size();
    if (size < 0) return ArchiveCode::BadFormat;
    const auto fileEnd = static_cast<std::uint64_t>(size);
    std::vector<ArchiveDirectoryEntry> entries;
    std::uint64_t pos = 4;
    bool found = false;
    while (pos <= kMaxOffset) {
        unsigned char header[kEntrySize];
        const auto at = static_cast<std::int64_t>(pos);
        if (file_->ReadAt(at, header, 4) != 4) break;
        const std::uint32_t tag = Be32(header);
        if (tag != kLiveTag && tag != kRemovedTag) break;
        if (file_->ReadAt(at + 4, header + 4, kEntrySize - 4) != kEntrySize - 4) break;
        ArchiveDirectoryEntry e = ArchiveDirectoryEntry::Decode(header);
        // A real header names the position right behind itself; this keeps stray bytes that look
        // like a tag from being taken for a record.
        if (e.dataOffset != pos + kEntrySize || e.dataLength > e.capacity) break;  // not a header
        found = true;
        const std::uint64_t end = RoundUp4(pos + kEntrySize + e.capacity);
        if (end <= fileEnd) {
            if (tag == kLiveTag) entries.push_back(e);
            pos = end;
            continue;
        }
        // The space the header claims runs past the file: the last record (one whose directory
        // was never written) or a damaged header. Nothing can follow it, and what it may still
        // own ends with the file, so no new record is ever placed gigabytes further on.
        pos = std::max(RoundUp4(fileEnd), pos + kEntrySize);
        e.damaged = std::uint64_t{e.dataOffset} + e.dataLength > fileEnd;
        // Never less than dataLength, so that dataLength <= capacity holds for damaged entries
        // too.
        e.capacity = static_cast<std::uint32_t>(std::max<std::uint64_t>(pos - e.dataOffset, e.dataLength));
        if (tag == kLiveTag) entries.push_back(e);
        break;
    }
    // New records go where the walk stopped, over whatever stopped it (an old directory).
    endOfData_ = pos;
    entries_ = std::move(entries);
    return found ? 0 : ArchiveCode::BadFormat;
}

std::int32_t PatternArchive::WriteAt(std::int64_t offset, const void* data, std::size_t n) {
    if (offset < 0) return ArchiveCode::BadIndex;
    const std::int64_t put = file_->WriteAt(offset, data, n);
    return put == static_cast<std::int64_t>(n) ? 0 : ArchiveCode::NotWritable;
}

// A header lies directly in front of its data, so its place follows from dataOffset; an offset
// smaller than a header gives BadIndex from WriteAt.
std::int32_t PatternArchive::WriteHeader(const ArchiveDirectoryEntry& entry) {
    unsigned char image[kEntrySize];
    entry.Encode(image);
    return WriteAt(static_cast<std::int64_t>(entry.dataOffset) - kEntrySize, image, kEntrySize);
}

std::int32_t PatternArchive::WriteDirectory() {
    const std::size_t n = entries_.size();
    std::vector<unsigned char> image(8 + n * kEntrySize + 4);
    PutBe32(image.data(), kDirectoryTag);
    PutBe32(image.data() + 4, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        ArchiveDirectoryEntry e = entries_[i];
        // A damaged entry keeps its place and name but points nowhere, so that it never lays
        // claim to bytes that later records use.
        if (e.damaged) e.dataOffset = e.dataLength = e.capacity = 0;
        e.Encode(image.data() + 8 + i * kEntrySize);
    }
    PutBe32(image.data() + 8 + n * kEntrySize, static_cast<std::uint32_t>(endOfData_));
    const auto at = static_cast<std::int64_t>(endOfData_);
    if (std::int32_t code = WriteAt(at, image.data(), image.size())) return code;
    // Cuts off what an older, longer directory or a withdrawn record left behind. The trailing
    // offset must be the last 4 bytes of the file, as ReadDirectory looks for it there.
    if (!file_->Truncate(at + static_cast<std::int64_t>(image.size()))) return ArchiveCode::NotWritable;
    return 0;
}

std::int32_t PatternArchive::Flush() {
    if (!file_ || !dirty_) return 0;
    // A new record being written lies where the directory would go.
    if (openWrite_ && openWrite_->index_ == 0) return ArchiveCode::NotWritable;
    std::int32_t code = WriteDirectory();
    // After a failure the flag stays set, so a later Flush or Close tries again.
    if (code == 0) dirty_ = false;
    return code;
}

// Returns 0 even when writing fails; a caller that needs the outcome calls Flush before. The open
// writer is finished first, so that the directory written next includes its record.
std::int32_t PatternArchive::Close() {
    if (!file_) return 0;
    try {
        if (openWrite_) openWrite_->Finish();
        if (dirty_) WriteDirectory();
    } catch (...) {
    }
    ResetState();
    return 0;
}

std::int32_t PatternArchive::GetEntry(std::int32_t index, ArchiveDirectoryEntry& entry) const {
    if (index < 1 || index > Count()) return ArchiveCode::BadIndex;
    entry = entries_[static_cast<std::size_t>(index - 1)];
    return 0;
}

// Returns the 1-based position, or 0 for none. With equal names the first one wins, and a name
// longer than SetName stores finds nothing, as the stored one was cut.
std::int32_t PatternArchive::IndexOf(std::string_view name) const {
    // Compared in place: a pass over thousands of records runs once per stored record.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& n = entries_[i].name;
        const auto end = std::find(n.begin(), n.end(), '\0');
        if (std::string_view(n.data(), static_cast<std::size_t>(end - n.begin())) == name)
            return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

// Marks the record removed on disk and takes it off the list. Its bytes stay in the file, and
// every record behind it moves down by one index.
std::int32_t PatternArchive::Remove(std::int32_t index) {
    if (index < 1 || index > Count() || !writable_) return ArchiveCode::BadIndex;
    const auto i = static_cast<std::size_t>(index - 1);
    ArchiveDirectoryEntry mark = entries_[i];
    mark.tag = kRemovedTag;
    if (!mark.damaged) {
        if (std::int32_t code = WriteHeader(mark)) {
            WriteHeader(entries_[i]);  // the record stays; undo a partly written mark
            return code;
        }
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    dirty_ = true;
    return 0;
}

std::int32_t PatternArchive::Rename(std::int32_t index, std::string_view name) {
    if (index < 1 || index > Count() || !writable_) return ArchiveCode::BadIndex;
    const auto i = static_cast<std::size_t>(index - 1);
    ArchiveDirectoryEntry renamed = entries_[i];
    renamed.SetName(name);
    if (!renamed.damaged) {
        if (std::int32_t code = WriteHeader(renamed)) {
            WriteHeader(entries_[i]);
            return code;
        }
    }
    // Changed in memory only after the header is on disk, so a failed write keeps the old name in
    // the list.
    entries_[i] = renamed;
    dirty_ = true;
    return 0;
}

// A reader gets no archive pointer, only a share of the file, so several can be open and outlive
// the archive. A writer is registered in openWrite_; it starts at length 0 and replaces the whole
// content within the old capacity.
std::int32_t PatternArchive::OpenRecord(std::int32_t index, bool write, std::unique_ptr<ArchiveRecord>& record) {
    if (index < 1 || index > Count()) return ArchiveCode::BadIndex;
    const ArchiveDirectoryEntry& entry = entries_[static_cast<std::size_t>(index - 1)];
    if (entry.damaged) return ArchiveCode::BadFormat;
    if (write && (!writable_ || openWrite_)) return ArchiveCode::NotWritable;
    record.reset(new ArchiveRecord(write ? this : nullptr, file_, entry, write, index, 0));
    if (write) openWrite_ = record.get();
    return 0;
}

// The caller owns the record, while the archive keeps a plain pointer that Finish or ResetState
// clears. Nothing enters the list yet: index 0 marks the record as new, and endOfData_ stays put
// until Finish.
std::unique_ptr<ArchiveRecord> PatternArchive::NewRecord(std::string_view name, std::uint32_t slack) {
    if (!file_ || !writable_ || openWrite_) return nullptr;
    if (endOfData_ + kEntrySize > kMaxOffset) return nullptr;
    ReserveOneMore(entries_);
    ArchiveDirectoryEntry entry;
    entry.SetName(name);
    // Tagged removed until it is finished, so a walk of the headers skips it meanwhile.
    entry.tag = kRemovedTag;
    entry.dataOffset = static_cast<std::uint32_t>(endOfData_ + kEntrySize);
    dirty_ = true;
    if (WriteHeader(entry) != 0) return nullptr;
    std::unique_ptr<ArchiveRecord> record(new ArchiveRecord(this, file_, entry, true, 0, slack));
    openWrite_ = record.get();
    return record;
}

// Builds the stream in memory, so that its size is known before the archive file is touched. data
// is replaced only on success.
std::int32_t SerialiseTree(const ItemTree& tree, std::string& data) {
    try {
        PatternMemoryStream stream;
        if (std::int32_t code = tree.WriteTo(stream)) return code;
        if (stream.Data().size() > kMaxOffset) return ArchiveCode::NoRoom;
        data = stream.Data();
        return 0;
    } catch (const std::bad_alloc&) {
        return StreamCode::NoMemory;
    }
}

std::int32_t PatternArchive::ReadRecord(std::int32_t index, ItemTree& tree) {
    std::unique_ptr<ArchiveRecord> record;
    if (std::int32_t code = OpenRecord(index, false, record)) return code;
    ArchiveRecordStream stream(*record);
    return tree.ReadFrom(stream);
}

// Running out of memory leaves the tree empty rather than half filled.
std::int32_t DeserialiseTree(const std::string& data, ItemTree& tree) {
    try {
        tree.Reset();
        PatternMemoryStream stream(data);
        return tree.ReadFrom(stream);
    } catch (const std::bad_alloc&) {
        tree.Reset();
        return StreamCode::NoMemory;
    }
}

// Writes a record behind the last one but registers nothing: the caller stores entry and moves
// endOfData_ to newEnd. On failure it does neither, so the next append reuses the space. The
// header goes out as removed, then the data, then the header again as live; if the run breaks off
// in between, a walk finds a removed record to step over.
std::int32_t PatternArchive::AppendRecord(std::string_view name, const std::string& data, std::uint32_t slack,
                                          ArchiveDirectoryEntry& entry, std::uint64_t& newEnd) {
    const std::uint64_t dataOffset = endOfData_ + kEntrySize;
    std::uint64_t capacity = data.size() + std::uint64_t{slack};
    std::uint64_t end = RoundUp4(dataOffset + capacity);
    if (end > kMaxOffset) {
        capacity = data.size();
        end = RoundUp4(dataOffset + capacity);
        if (end > kMaxOffset) return ArchiveCode::NoRoom;
    }
    entry = ArchiveDirectoryEntry{};
    entry.SetName(name);
    entry.tag = kRemovedTag;
    entry.dataOffset = static_cast<std::uint32_t>(dataOffset);
    entry.dataLength = static_cast<std::uint32_t>(data.size());
    entry.capacity = static_cast<std::uint32_t>(capacity);
    // From here on the directory stored behind the data is being overwritten.
    dirty_ = true;
    if (std::int32_t code = WriteHeader(entry)) return code;
    if (std::int32_t code = WriteAt(static_cast<std::int64_t>(dataOffset), data.data(), data.size())) return code;
    entry.tag = kLiveTag;
    if (std::int32_t code = WriteHeader(entry)) {
        // A partly written header may already say "dire"; take it back.
        entry.tag = kRemovedTag;
        WriteHeader(entry);
        return code;
    }
    newEnd = end;
    return 0;
}

std::int32_t PatternArchive::AddRecord(std::string_view name, const ItemTree& tree, std::uint32_t slack) {
    if (!file_ || !writable_ || openWrite_) return ArchiveCode::Refused;
    std::string data;
    if (std::int32_t code = SerialiseTree(tree, data)) return code;
    return AddRecordData(name, data, slack);
}

std::int32_t PatternArchive::AddRecordData(std::string_view name, const std::string& data, std::uint32_t slack) {
    if (!file_ || !writable_ || openWrite_) return ArchiveCode::Refused;
    if (data.size() > kMaxOffset) return ArchiveCode::NoRoom;
    ReserveOneMore(entries_);
    ArchiveDirectoryEntry entry;
    std::uint64_t end = 0;
    if (std::int32_t code = AppendRecord(name, data, slack, entry, end)) return code;
    // The room was reserved before writing, so a record already live on disk cannot fail to enter
    // the list.
    entries_.push_back(entry);
    endOfData_ = end;
    return 0;
}

std::int32_t PatternArchive::CheckWritable(std::int32_t index) const {
    if (index < 1 || index > Count()) return ArchiveCode::BadIndex;
    if (!writable_ || openWrite_) return ArchiveCode::NotWritable;
    return 0;
}

// The caller has checked index, damage and capacity. Data goes first and the length after it; if a
// write fails, the old content may already be partly overwritten.
std::int32_t PatternArchive::WriteInPlace(std::int32_t index, const std::string& data) {
    ArchiveDirectoryEntry& entry = entries_[static_cast<std::size_t>(index - 1)];
    dirty_ = true;
    if (std::int32_t code = WriteAt(entry.dataOffset, data.data(), data.size())) return code;
    entry.dataLength = static_cast<std::uint32_t>(data.size());
    return WriteHeader(entry);
}

// Unlike UpdateRecord, this never moves the record: data longer than the capacity is refused with
// NoRoom before a byte is written.
std::int32_t PatternArchive::RewriteRecord(std::int32_t index, const ItemTree& tree) {
    if (std::int32_t code = CheckWritable(index)) return code;
    std::string data;
    if (std::int32_t code = SerialiseTree(tree, data)) return code;
    return RewriteRecordData(index, data);
}

std::int32_t PatternArchive::RewriteRecordData(std::int32_t index, const std::string& data) {
    if (std::int32_t code = CheckWritable(index)) return code;
    const ArchiveDirectoryEntry& entry = entries_[static_cast<std::size_t>(index - 1)];
    if (entry.damaged) return ArchiveCode::BadFormat;
    if (data.size() > entry.capacity) return ArchiveCode::NoRoom;
    return WriteInPlace(index, data);
}

std::int32_t PatternArchive::UpdateRecord(std::int32_t index, const ItemTree& tree) {
    if (std::int32_t code = CheckWritable(index)) return code;
    std::string data;
    if (std::int32_t code = SerialiseTree(tree, data)) return code;
    return UpdateRecordData(index, data);
}

// Tries the old place first and otherwise appends a copy, then marks the old one removed. The copy
// comes first, so a failed append leaves the old entry listed.
std::int32_t PatternArchive::UpdateRecordData(std::int32_t index, const std::string& data) {
    if (std::int32_t code = CheckWritable(index)) return code;
    if (data.size() > kMaxOffset) return ArchiveCode::NoRoom;
    ReserveOneMore(entries_);
    const auto i = static_cast<std::size_t>(index - 1);
    // Whether it fits is known before a byte is written, so a long stream never cuts into
    // the old copy; a failed write in place still falls back to a fresh copy at the end.
    if (!entries_[i].damaged && data.size() <= entries_[i].capacity && WriteInPlace(index, data) == 0) return 0;

    const ArchiveDirectoryEntry old = entries_[i];
    ArchiveDirectoryEntry fresh;
    std::uint64_t end = 0;
    if (std::int32_t code = AppendRecord(old.Name(), data, kDefaultSlack, fresh, end)) return code;
    if (!old.damaged) {
        ArchiveDirectoryEntry mark = old;
        mark.tag = kRemovedTag;
        if (std::int32_t code = WriteHeader(mark)) {
            // Keep exactly one live copy, the old one: its header is restored in case the mark
            // was partly written, and the new copy is withdrawn.
            WriteHeader(old);
            fresh.tag = kRemovedTag;
            WriteHeader(fresh);
            return code;
        }
    }
    // Runs address records by position: the new copy takes the old one's place in the
    // directory, and no record behind it moves.
    entries_[i] = fresh;
    // Moved only now: after a failure above, the withdrawn copy's space is free for the next
    // append.
    endOfData_ = end;
    return 0;
}

// Returns null for a bad index, a damaged record or a failed read, without telling them apart; the
// caller owns the result.
std::unique_ptr<PatternRecord> LoadArchivePattern(PatternArchive& archive, std::int32_t index) {
    try {
        auto pattern = std::make_unique<PatternRecord>();
        if (archive.ReadRecord(index, *pattern) != 0) return nullptr;
        return pattern;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The table is made at the first call, which C++ guards against several threads, and every later
// call returns the same one.
HandleTable<PatternArchive>& ArchiveHandles() {
    static HandleTable<PatternArchive> table;
    return table;
}

}  // namespace trov::pattern
