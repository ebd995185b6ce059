#include "app/core/opus_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "app/core/pattern.h"
#include "pattern/io/byte_reader.h"

namespace trov::app {

namespace OpusFileHandler {

namespace {

using pattern::io::ByteReader;

constexpr std::uint32_t kMagic = 0xFEFE0A0A;
constexpr std::int32_t kAbsorbance = 4, kTransmittance = 5, kRaman = 10;
constexpr std::int32_t kDataBlock = 0, kDataStatusBlock = 1;

// A value the file should hold but does not.
struct ReadError {};

template <class T> T Need(std::optional<T> v) {
    if (!v) throw ReadError{};
    return *v;
}

struct Entry {
    std::int64_t length = 0;  // in 4-byte words
    std::int64_t offset = 0;
};

bool UsedDataType(std::int32_t type) { return type == kAbsorbance || type == kTransmittance || type == kRaman; }

// Class (bits 4 to 9) and data type (bits 10 to 15) of a block type word; words outside 0..65535
// count as class 0, data type 0 and are skipped.
void BlockIdentify(std::int32_t word, std::int32_t& blockClass, std::int32_t& dataType) {
    blockClass = dataType = 0;
    if (word < 0 || word > 0xFFFF) return;
    blockClass = (word >> 4) & 0x3F;
    dataType = (word >> 10) & 0x3F;
}

// A 64-bit float as the program writes numbers: up to 15 significant digits.
std::string DoubleText(double v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void ExtractDataStatusBlock(const ByteReader& r, const Entry& e, OpusSpectrum& s) {
    const std::int64_t end = e.offset + 4 * e.length;
    std::int64_t p = e.offset;
    s.statusText.clear();
    // A block that does not lie within the file is not read.
    if (e.offset < 0 || e.length < 0 || !r.Has(static_cast<std::uint64_t>(e.offset), 4 * static_cast<std::uint64_t>(e.length)))
        return;
    for (;;) {
        // Bytes below "A" between parameters are skipped one by one.
        std::string_view name = Need(r.BytesAt(static_cast<std::uint64_t>(p), 3));
        while (static_cast<unsigned char>(name[0]) < 'A') {
            if (++p > end) return;
            name = Need(r.BytesAt(static_cast<std::uint64_t>(p), 3));
        }
        const std::uint64_t at = static_cast<std::uint64_t>(p);
        const std::int16_t valueType = Need(r.At<std::int16_t>(at + 4));
        const std::int16_t reserved = Need(r.At<std::int16_t>(at + 6));
        if (name == "NPT") s.pointCount = Need(r.At<std::int32_t>(at + 8));
        if (name == "FXV") s.firstX = Need(r.At<double>(at + 8));
        if (name == "LXV") s.lastX = Need(r.At<double>(at + 8));
        if (name == "END") {
            s.statusRead = true;
            return;
        }
        // A negative size would walk backwards for ever: the block is not read.
        if (reserved < 0) return;
        std::string value;
        if (valueType == 0) {
            value = std::to_string(Need(r.At<std::int32_t>(at + 8)));
        } else if (valueType == 1) {
            value = DoubleText(Need(r.At<double>(at + 8)));
        } else {
            for (char c : Need(r.BytesAt(at + 8, 2 * static_cast<std::uint64_t>(reserved))))
                if (c != '\0') value.push_back(c);
        }
        s.statusText.append(name).append(" - ").append(value).append("\r\n");
        if (p > end) return;
        p += 8 + 2 * static_cast<std::int64_t>(reserved);
    }
}

void ExtractDBlock(const ByteReader& r, const Entry& e, OpusSpectrum& s) {
    // The point count is the file's own; more points than the whole file could hold is not a spectrum.
    if (s.pointCount <= 0 || static_cast<std::uint64_t>(s.pointCount) > r.size() / 4) throw ReadError{};
    if (e.length <= 0) throw ReadError{};
    s.values.assign(static_cast<std::size_t>(s.pointCount), 0.0f);
    const std::uint64_t at = static_cast<std::uint64_t>(e.offset);
    s.maximum = s.minimum = Need(r.At<float>(at));
    float sum = 0;
    for (std::int64_t i = 1; i <= e.length; ++i) {
        const float v = Need(r.At<float>(at + 4 * static_cast<std::uint64_t>(i - 1)));
        if (i > s.pointCount) continue;  // values beyond the point count are read and dropped
        s.values[static_cast<std::size_t>(i - 1)] = v;
        s.maximum = std::max(s.maximum, v);
        s.minimum = std::min(s.minimum, v);
        sum += v;
    }
    s.mean = sum / static_cast<float>(s.pointCount);
    s.dataRead = true;
}

// Offers a data block to the choice: of two blocks of one kind the first stays, absorbance and
// transmittance replace each other, Raman replaces transmittance, and between Raman and
// absorbance the first found stays.
bool Accept(std::int32_t dataType, std::string& kind) {
    switch (dataType) {
    case kRaman:
        if (kind == "Raman" || kind == "Absorbance") return false;
        kind = "Raman";
        return true;
    case kAbsorbance:
        if (kind == "Absorbance" || kind == "Raman") return false;
        kind = "Absorbance";
        return true;
    case kTransmittance:
        if (kind == "Transmittance" || kind == "Raman") return false;
        kind = "Transmittance";
        return true;
    default:
        return false;
    }
}

Entry ReadEntry(const ByteReader& r, std::uint64_t at) {
    return Entry{Need(r.At<std::int32_t>(at + 4)), Need(r.At<std::int32_t>(at + 8))};
}

void BlockProcess(const ByteReader& r, OpusSpectrum& s) {
    std::optional<Entry> chosen;
    try {
        const std::int64_t directory = Need(r.At<std::int32_t>(12));
        const std::int32_t entries = Need(r.At<std::int32_t>(20));
        for (std::int32_t i = 0; i < entries; ++i) {
            const std::int64_t at = directory + 12 * static_cast<std::int64_t>(i);
            if (at < 0) throw ReadError{};
            std::int32_t blockClass, dataType;
            BlockIdentify(Need(r.At<std::int32_t>(static_cast<std::uint64_t>(at))), blockClass, dataType);
            if (!UsedDataType(dataType)) continue;
            if (blockClass == kDataStatusBlock) {
                if (!s.statusRead) ExtractDataStatusBlock(r, ReadEntry(r, static_cast<std::uint64_t>(at)), s);
            } else if (blockClass == kDataBlock) {
                const Entry e = ReadEntry(r, static_cast<std::uint64_t>(at));
                if (Accept(dataType, s.kind)) chosen = e;
            }
        }
    } catch (const ReadError&) {
        // Once both blocks are known, a broken rest of the directory does not matter.
        if (!(s.statusRead && chosen)) {
            s.read = false;
            return;
        }
    }
    if (!s.statusRead || !chosen) {
        s.read = false;
        return;
    }
    try {
        ExtractDBlock(r, *chosen, s);
    } catch (const ReadError&) {
        s.read = false;
    }
}

}  // namespace

OpusSpectrum populate(const std::string& fileName) {
    OpusSpectrum s;
    std::vector<unsigned char> bytes;
    if (pattern::io::ReadFileBytes(fileName.c_str(), bytes) != 0) return s;
    const ByteReader r(bytes);
    if (r.At<std::uint32_t>(0) != kMagic) return s;
    s.read = true;
    BlockProcess(r, s);
    if (s.read && s.firstX > s.lastX) {
        std::swap(s.firstX, s.lastX);
        std::reverse(s.values.begin(), s.values.end());
    }
    return s;
}

}  // namespace OpusFileHandler

std::int16_t Pattern::Pattern_LoadOPUS(PatternHandle, const std::string& path) {
    try {
        const OpusFileHandler::OpusSpectrum spectrum = OpusFileHandler::populate(path);
        if (!spectrum.read) return -1;
        StartAngle(static_cast<float>(spectrum.firstX / 100));
        EndAngle(static_cast<float>(spectrum.lastX / 100));
        item("Scale Factor", Variant::R8(0.01));
        item("maxIntensity", Variant::R4(spectrum.maximum));
        item("minIntensity", Variant::R4(spectrum.minimum));
        item("avgIntensity", Variant::R4(spectrum.mean));
        profile(Variant::Array(SafeArray::FromValues(VT_R4, spectrum.values.data(),
                                                     static_cast<std::int32_t>(spectrum.values.size()))));
        item("CIF Items:Comment", Variant::Str(BStr(spectrum.statusText)));
        // The file's name, as every other reader records it.
        fileName(path);
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // namespace trov::app
