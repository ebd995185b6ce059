/*
 * Turns a tree of pattern items into a tagged little-endian byte stream and back. The typed read
 * and write calls all go through Move, which asks the derived stream's Transfer for the bytes,
 * counts them, and reports a short transfer as a failure code or, with the throw switch on, as a
 * StreamFailure. WriteNode and ReadNode/ReadBody walk the tree recursively and must agree field by
 * field. WriteItemNode and ReadItemNode are the entry points that turn StreamFailure back into a
 * code. Padding follows the parity of the running byte count, so a reader has to start at the same
 * parity as the writer did.
 */
#include "pattern/pattern_stream.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "pattern/pattern_item.h"

namespace trov::pattern {

namespace {

constexpr std::uint32_t kItemTag = 0x6974656D;  // "meti" in the file
constexpr std::uint32_t kNextTag = 0x6E657874;  // "txen"
constexpr std::uint32_t kEndTag = 0x656E646C;   // "ldne"
// Deeper nesting than any record holds; a file that claims more is not a pattern.
constexpr int kMaxDepth = 256;

// Reverses each element's bytes in place; used only on big-endian hosts.
[[maybe_unused]] void SwapElements(unsigned char* data, std::size_t n, std::size_t size) {
    for (std::size_t i = 0; i < n; ++i) std::reverse(data + i * size, data + (i + 1) * size);
}

// Goes through memcpy, so out needs no alignment, only room for sizeof v bytes.
template <class T> void Encode(unsigned char* out, T v) {
    std::memcpy(out, &v, sizeof v);
    if constexpr (std::endian::native == std::endian::big) std::reverse(out, out + sizeof v);
}

// On a big-endian host this reverses the caller's bytes in place, so a buffer can be decoded only
// once.
template <class T> T Decode(unsigned char* in) {
    if constexpr (std::endian::native == std::endian::big) std::reverse(in, in + sizeof(T));
    T v;
    std::memcpy(&v, in, sizeof v);
    return v;
}

}  // namespace

PatternStream::~PatternStream() = default;

std::int32_t PatternStream::Move(void* buffer, std::int32_t length, bool write) {
    std::int32_t moved = length;
    std::int32_t code = Transfer(buffer, moved, write);
    // Bytes of a partial transfer count too, which keeps the padding parity and the result of
    // ReadBytes in step with the medium.
    byteCount_ += moved;
    // A transfer that stops early at the end of the medium is a failure here, not success:
    // a truncated record must not read back as a shorter one.
    if (code == 0 && moved < length) code = write ? StreamCode::NoRoom : StreamCode::EndOfData;
    // Overwritten by each transfer, successes included: with the throw switch off, a failure has
    // to be picked up before the next call hides it.
    lastCode_ = code;
    if (code != 0 && throws_) throw StreamFailure{code};
    return code;
}

void PatternStream::WriteLong(std::uint32_t v) {
    unsigned char b[4];
    Encode(b, v);
    Move(b, 4, true);
}
std::uint32_t PatternStream::ReadLong() {
    // Zeroed so that a failed read without the throw switch gives a defined value. If only three
    // bytes of an item tag arrive, the result is 0x0074656D, which does not match kItemTag.
    unsigned char b[4] = {};
    Move(b, 4, false);
    return Decode<std::uint32_t>(b);
}
void PatternStream::WriteShort(std::uint16_t v) {
    unsigned char b[2];
    Encode(b, v);
    Move(b, 2, true);
}
std::uint16_t PatternStream::ReadShort() {
    unsigned char b[2] = {};
    Move(b, 2, false);
    return Decode<std::uint16_t>(b);
}
void PatternStream::WriteByte(std::uint8_t v) { Move(&v, 1, true); }
std::uint8_t PatternStream::ReadByte() {
    std::uint8_t v = 0;
    Move(&v, 1, false);
    return v;
}
void PatternStream::WriteFloat(float v) {
    unsigned char b[4];
    Encode(b, v);
    Move(b, 4, true);
}
float PatternStream::ReadFloat() {
    unsigned char b[4] = {};
    Move(b, 4, false);
    return Decode<float>(b);
}
void PatternStream::WriteDouble(double v) {
    unsigned char b[8];
    Encode(b, v);
    Move(b, 8, true);
}
double PatternStream::ReadDouble() {
    unsigned char b[8] = {};
    Move(b, 8, false);
    return Decode<double>(b);
}

void PatternStream::WriteBytes(const void* data, std::int32_t n) {
    // Move serves both directions and so takes a mutable pointer; with write set, the streams here
    // only read from it.
    if (n > 0) Move(const_cast<void*>(data), n, true);
}

std::int32_t PatternStream::ReadBytes(void* data, std::int32_t n) {
    if (n <= 0) return 0;
    // Move returns a code, not a length, so the number read is taken from the growth of the byte
    // count. With the throw switch on, a short read raises instead of returning here.
    std::int32_t before = byteCount_;
    Move(data, n, false);
    return byteCount_ - before;
}

void PatternStream::WriteElements(const unsigned char* elements, std::int32_t n, std::size_t elementSize) {
    if (n <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(n) * elementSize;
    bool wasThrowing = throws_;
    // The switch is off only for the transfer and is put back before a failure is raised, so the
    // caller's setting holds on either way out.
    throws_ = false;
    std::int32_t code;
    if constexpr (std::endian::native == std::endian::little) {
        code = Move(const_cast<unsigned char*>(elements), static_cast<std::int32_t>(bytes), true);
    } else {
        // The elements belong to the caller and must stay in native order, so the bytes are
        // swapped in a copy.
        std::vector<unsigned char> copy(elements, elements + bytes);
        SwapElements(copy.data(), static_cast<std::size_t>(n), elementSize);
        code = Move(copy.data(), static_cast<std::int32_t>(bytes), true);
    }
    throws_ = wasThrowing;
    if (code != 0 && wasThrowing) throw StreamFailure{code};
}

// The text must not contain a NUL itself: ReadText would stop there and the fields after it would
// be read out of place.
void PatternStream::WriteText(std::string_view text) {
    WriteBytes(text.data(), static_cast<std::int32_t>(text.size()));
    WriteByte(0);
}

std::string PatternStream::ReadText(std::size_t limit) {
    std::string text;
    while (true) {
        unsigned char c = 0;
        std::int32_t moved = 1;
        std::int32_t code = Move(&c, moved, false);
        if (code != 0 || c == 0) break;  // a failure without the throw switch ends the text too
        // Characters beyond the limit are dropped but still consumed, so the stream ends up behind
        // the NUL whatever the length of the text.
        if (text.size() < limit) text.push_back(static_cast<char>(c));
    }
    return text;
}

// Brings the count from the start of the stream, not of the item, to an even number. From an even
// start, an item tag (4 bytes) and the name "Derivative" with its NUL (11) make 15, so one zero
// byte follows.
void PatternStream::WritePadding() {
    if (byteCount_ & 1) WriteByte(0);
}

// Counterpart of WritePadding and needed at the same places; the value of the skipped byte is not
// looked at.
void PatternStream::SkipPadding() {
    if (byteCount_ & 1) ReadByte();
}

std::int32_t PatternFileStream::Transfer(void* buffer, std::int32_t& length, bool write) {
    if (length <= 0) {
        length = 0;
        return 0;
    }
    const std::size_t wanted = static_cast<std::size_t>(length);
    // Cleared so that an error number left by some earlier call is not reported as the cause of
    // this one.
    errno = 0;
    std::size_t n = write ? std::fwrite(buffer, 1, wanted, file_) : std::fread(buffer, 1, wanted, file_);
    length = static_cast<std::int32_t>(n);
    if (n == wanted) return 0;
    // A short count without a file error, such as the end of the file, gives 0 here; Move sees the
    // smaller length and turns it into EndOfData or NoRoom. EIO stands in when the library flags
    // an error but sets no number.
    return std::ferror(file_) ? (errno != 0 ? errno : EIO) : 0;
}

std::int32_t PatternMemoryStream::Transfer(void* buffer, std::int32_t& length, bool write) {
    if (length <= 0) {
        length = 0;
        return 0;
    }
    if (write) {
        // Writing appends at the end whatever the read position, so data just written can be read
        // back from the front.
        data_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(length));
        return 0;
    }
    // At the end of the data this gives 0 bytes and still code 0; Move makes EndOfData of it.
    std::size_t n = std::min(static_cast<std::size_t>(length), data_.size() - readPos_);
    std::memcpy(buffer, data_.data() + readPos_, n);
    readPos_ += n;
    length = static_cast<std::int32_t>(n);
    return 0;
}

namespace {

bool IsWritten(const PatternItem& child) {
    // Items left without value (an array of an unsupported element type, say) would be
    // written as type 0, which no reader takes back, making the whole record unreadable.
    return child.Persistent() && child.Type() != ItemType::None &&
           !(child.IsArray() && child.ElementSize() == 0);
}

// Layout: item tag, name with NUL and padding, type, byte size, then the data. ReadBody takes the
// fields in this order, so a change to one needs the same change in the other. The stream must be
// throwing, because no result is checked here.
void WriteNode(PatternStream& s, const PatternItem& item, bool isRoot) {
    PatternItemType type = item.Type();
    if (isRoot && type == ItemType::None) type = ItemType::List;
    s.WriteLong(kItemTag);
    s.WriteText(item.Name());
    s.WritePadding();
    s.WriteLong(type);
    const std::size_t size = ElementSizeOf(type);
    const std::uint32_t low = type & 0xFF;
    if (type & ItemType::ArrayFlag) {
        const std::size_t count = static_cast<std::size_t>(item.Count());
        // The size field holds bytes, not elements: 10 elements of 4 bytes are written as 40, and
        // the reader divides again.
        s.WriteLong(static_cast<std::uint32_t>(count * size));
        if (low == ItemType::Char || low == ItemType::Bool || low == ItemType::Byte) {
            // Writes count bytes, so ElementSizeOf has to give 1 for these types or the size field
            // above would not match the data. An odd count needs the padding.
            s.WriteBytes(item.Block(), static_cast<std::int32_t>(count));
            s.WritePadding();
        } else {
            s.WriteElements(item.Block(), static_cast<std::int32_t>(count), size);
        }
        return;
    }
    s.WriteLong(type == ItemType::List ? 0u : static_cast<std::uint32_t>(size));
    switch (low) {
    case ItemType::Char:
    case ItemType::Byte:
    case ItemType::Bool:
        s.WriteByte(item.ByteValue());
        s.WritePadding();
        break;
    case ItemType::Short: s.WriteShort(static_cast<std::uint16_t>(item.ShortValue())); break;
    case ItemType::Long: s.WriteLong(static_cast<std::uint32_t>(item.LongValue())); break;
    case ItemType::Float: s.WriteFloat(item.FloatValue()); break;
    case ItemType::Double: s.WriteDouble(item.DoubleValue()); break;
    case ItemType::List:
        for (const auto& child : item.Children()) {
            if (!IsWritten(*child)) continue;
            s.WriteLong(kNextTag);
            // Goes through WriteItemNode, so a failure deep in the tree comes back as a code and
            // is raised again at each level up to the outermost call.
            std::int32_t code = WriteItemNode(s, *child, false);
            if (code != 0) throw StreamFailure{code};
        }
        s.WriteLong(kEndTag);
        break;
    default: break;
    }
}

// Declared ahead because ReadBody and ReadNode call each other.
std::int32_t ReadNode(PatternStream& s, std::unique_ptr<PatternItem>& out, int depth);

// Reads an array's elements in steps, so that a damaged byte count costs no more memory
// than the data that is really there.
std::int32_t ReadBlock(PatternStream& s, std::uint32_t bytes, std::vector<unsigned char>& block) {
    constexpr std::size_t kStep = std::size_t{1} << 20;
    try {
        while (block.size() < bytes) {
            std::size_t old = block.size();
            std::size_t step = std::min<std::size_t>(kStep, bytes - old);
            block.resize(old + step);
            // Relies on the throw switch being on: a short read raises and leaves the loop.
            // Without it the loop would go on to fill the block with zeros up to the claimed size.
            s.ReadBytes(block.data() + old, static_cast<std::int32_t>(step));
        }
    } catch (const std::bad_alloc&) {
        return StreamCode::NoMemory;
    }
    return 0;
}

void ReadBody(PatternStream& s, PatternItem& item, int depth) {
    item.SetName(s.ReadText(kMaxItemName));
    s.SkipPadding();
    const PatternItemType type = s.ReadLong();
    const std::uint32_t low = type & 0xFF;
    if (type & ItemType::ArrayFlag) {
        const std::uint32_t bytes = s.ReadLong();
        const std::size_t size = ElementSizeOf(type);
        // Also keeps the division by size below from being a division by zero.
        if (size == 0) throw StreamFailure{StreamCode::BadFormat};
        // The limit leaves room for the NUL added to Char arrays: 0x7FFFFFFE + 1 still fits a
        // signed 32-bit count.
        if (bytes > 0x7FFFFFFEu) throw StreamFailure{StreamCode::NoMemory};
        std::vector<unsigned char> block;
        if (std::int32_t code = ReadBlock(s, bytes, block)) throw StreamFailure{code};
        // Trailing bytes that do not fill an element are dropped: 10 bytes of 4-byte elements give
        // a count of 2 and a block of 8.
        const std::uint32_t count = bytes / static_cast<std::uint32_t>(size);
        block.resize(static_cast<std::size_t>(count) * size);
        // Ends the characters with a NUL that is not part of the count.
        if (low == ItemType::Char) block.push_back(0);
        if constexpr (std::endian::native == std::endian::big) SwapElements(block.data(), count, size);
        item.AdoptBlock(type, std::move(block), static_cast<std::int32_t>(count));
        // Does something only after an odd number of bytes, so it suits the wider elements too,
        // for which WriteNode writes no padding.
        s.SkipPadding();
        return;
    }
    s.ReadLong();  // element size, implied by the type
    switch (low) {
    case ItemType::List: {
        item.SetTypeCode(ItemType::List);
        // Gathered first and linked in once: a List of n children loads in time proportional to n.
        std::vector<std::unique_ptr<PatternItem>> children;
        // Reading the tag that is not kNextTag ends the list and has already consumed the end tag.
        while (s.ReadLong() == kNextTag) {
            std::unique_ptr<PatternItem> child;
            std::int32_t code = ReadNode(s, child, depth + 1);
            if (code != 0) throw StreamFailure{code};
            children.push_back(std::move(child));
            s.SetThrow(true);
        }
        item.InsertChildren(std::move(children));
        return;
    }
    case ItemType::Char: item.SetChar(static_cast<char>(s.ReadByte())); s.SkipPadding(); break;
    case ItemType::Byte: item.SetByte(s.ReadByte()); s.SkipPadding(); break;
    case ItemType::Bool: item.SetBool(s.ReadByte() != 0 ? 1 : 0); s.SkipPadding(); break;
    case ItemType::Short: item.SetShort(static_cast<std::int16_t>(s.ReadShort())); break;
    case ItemType::Long: item.SetLong(static_cast<std::int32_t>(s.ReadLong())); break;
    case ItemType::Float: item.SetFloat(s.ReadFloat()); break;
    case ItemType::Double: item.SetDouble(s.ReadDouble()); break;
    default: throw StreamFailure{StreamCode::BadFormat};
    }
    // Passes on the type as read, including bits above the low byte that the switch did not look
    // at.
    item.SetTypeCode(type);
}

std::int32_t ReadNode(PatternStream& s, std::unique_ptr<PatternItem>& out, int depth) {
    // Off for the tag, so a stream that ends here is reported as BadFormat rather than EndOfData.
    // That return leaves the switch off.
    s.SetThrow(false);
    if (s.ReadLong() != kItemTag) return StreamCode::BadFormat;
    // Checked before the body is read, which bounds the recursion: the root is depth 0, depth 256
    // is still read and 257 is refused.
    if (depth > kMaxDepth) return StreamCode::BadFormat;
    s.SetThrow(true);
    try {
        auto item = std::make_unique<PatternItem>(std::string_view{}, true);
        ReadBody(s, *item, depth);
        // Once for the whole tree, from its root: items read are clean.
        if (depth == 0) item->SetClean();
        // Handed over only once the whole subtree is read; on a failure the partial item is
        // destroyed and out stays as it was.
        out = std::move(item);
        return 0;
    } catch (const StreamFailure& f) {
        return f.code;
    } catch (const std::bad_alloc&) {
        return StreamCode::NoMemory;
    }
}

}  // namespace

// Leaves the throw switch on when it returns. After a failure, the bytes already transferred stay
// in the medium.
std::int32_t WriteItemNode(PatternStream& stream, const PatternItem& item, bool isRoot) {
    stream.SetThrow(true);
    try {
        WriteNode(stream, item, isRoot);
        return 0;
    } catch (const StreamFailure& f) {
        return f.code;
    }
}

// On a failure item keeps what it held before, but the stream is not wound back.
std::int32_t ReadItemNode(PatternStream& stream, std::unique_ptr<PatternItem>& item) {
    std::unique_ptr<PatternItem> read;
    std::int32_t code = ReadNode(stream, read, 0);
    if (code == 0) item = std::move(read);
    return code;
}

}  // namespace trov::pattern
