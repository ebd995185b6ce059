#pragma once
// The serial form of an item tree, little-endian on every machine: the content of a pattern
// file and the data of every record of a pattern database.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace trov::pattern {

class PatternItem;

// Stream result codes (besides the C library's error numbers).
namespace StreamCode {
constexpr std::int32_t Ok = 0;
constexpr std::int32_t NoMemory = 1;
constexpr std::int32_t BadFormat = 2;
constexpr std::int32_t EndOfData = 3;
constexpr std::int32_t NoRoom = 6;
}  // namespace StreamCode

// Raised by a transfer while the throw switch is set.
struct StreamFailure {
    std::int32_t code;
};

class PatternStream {
public:
    virtual ~PatternStream();

    // Moves up to length bytes between buffer and medium; length becomes the number moved.
    virtual std::int32_t Transfer(void* buffer, std::int32_t& length, bool write) = 0;

    std::int32_t ByteCount() const { return byteCount_; }
    std::int32_t LastCode() const { return lastCode_; }
    bool Throws() const { return throws_; }
    void SetThrow(bool on) { throws_ = on; }

    void WriteLong(std::uint32_t v);
    std::uint32_t ReadLong();
    void WriteShort(std::uint16_t v);
    std::uint16_t ReadShort();
    void WriteByte(std::uint8_t v);
    std::uint8_t ReadByte();
    void WriteFloat(float v);
    float ReadFloat();
    void WriteDouble(double v);
    double ReadDouble();
    void WriteBytes(const void* data, std::int32_t n);
    // Reads n bytes; gives the number read (a short read ends with EndOfData).
    std::int32_t ReadBytes(void* data, std::int32_t n);
    // Writes n elements of elementSize bytes held in native order, as one transfer.
    void WriteElements(const unsigned char* elements, std::int32_t n, std::size_t elementSize);
    void WriteText(std::string_view text);
    // Reads up to and including a NUL; keeps the first limit characters.
    std::string ReadText(std::size_t limit);
    void WritePadding();
    void SkipPadding();

private:
    // One transfer with byte counting, short-transfer detection and the throw switch.
    std::int32_t Move(void* buffer, std::int32_t length, bool write);

    std::int32_t byteCount_ = 0;
    std::int32_t lastCode_ = 0;
    bool throws_ = false;
};

// A stream over an open C file; the caller opens and closes the file.
class PatternFileStream : public PatternStream {
public:
    explicit PatternFileStream(std::FILE* file) : file_(file) {}
    std::int32_t Transfer(void* buffer, std::int32_t& length, bool write) override;

private:
    std::FILE* file_;
};

// A stream over a byte buffer, for records built in memory before they are stored.
class PatternMemoryStream : public PatternStream {
public:
    PatternMemoryStream() = default;
    explicit PatternMemoryStream(std::string data) : data_(std::move(data)) {}
    std::int32_t Transfer(void* buffer, std::int32_t& length, bool write) override;
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    std::size_t readPos_ = 0;
};

// Writes one item and everything persistent below it; gives 0 or the first failure code.
// The root is written as an empty List when it has no value yet, so that a new record reads back.
std::int32_t WriteItemNode(PatternStream& stream, const PatternItem& item, bool isRoot = false);
// Reads one node; on success item holds it (clean), on failure nothing is kept.
std::int32_t ReadItemNode(PatternStream& stream, std::unique_ptr<PatternItem>& item);

}  // namespace trov::pattern
