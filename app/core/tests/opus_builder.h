#pragma once
// Builds OPUS files for the reader's tests: a header, a block directory and the blocks.

#include <cstdint>
#include <string>
#include <vector>

#include "pattern/tests/reader_test_support.h"

namespace trov::opustest {

constexpr std::int32_t kStatus = 1 << 4;  // block class 1 in bits 4 to 9
constexpr std::int32_t Type(std::int32_t dataType, std::int32_t blockClass = 0) { return (dataType << 10) | (blockClass << 4); }
constexpr std::int32_t kAbsorbance = 4, kTransmittance = 5, kRaman = 10;

struct Block {
    std::int32_t typeWord;
    std::string bytes;
    std::int32_t lengthWords = -1;  // -1: the bytes' own length
};

// One parameter of a data-status block: name, type, reserved size (2-byte units) and value bytes.
inline std::string Parameter(const std::string& name, std::int16_t type, std::int16_t reserved, const std::string& value) {
    readertest::ByteWriter w(8);
    w.Text(0, name.substr(0, 3)).Put<std::int16_t>(4, type).Put<std::int16_t>(6, reserved).Text(8, value);
    std::string bytes = w.bytes();
    bytes.resize(8 + 2 * static_cast<std::size_t>(reserved > 0 ? reserved : 0), '\0');
    return bytes;
}
inline std::string IntParameter(const std::string& name, std::int32_t v) {
    return Parameter(name, 0, 2, std::string(reinterpret_cast<const char*>(&v), 4));
}
inline std::string DoubleParameter(const std::string& name, double v) {
    return Parameter(name, 1, 4, std::string(reinterpret_cast<const char*>(&v), 8));
}
inline std::string StatusBlock(std::int32_t npt, double fxv, double lxv) {
    return IntParameter("NPT", npt) + DoubleParameter("FXV", fxv) + DoubleParameter("LXV", lxv) + Parameter("END", 0, 0, "");
}
inline std::string DataBlock(const std::vector<float>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

inline std::string MakeOpus(const std::vector<Block>& blocks, std::uint32_t magic = 0xFEFE0A0A) {
    readertest::ByteWriter w(24);
    const std::size_t directory = 24;
    w.Put<std::uint32_t>(0, magic).Put<std::int32_t>(12, static_cast<std::int32_t>(directory));
    w.Put<std::int32_t>(20, static_cast<std::int32_t>(blocks.size()));
    std::size_t at = directory + 12 * blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        std::string bytes = b.bytes;
        while (bytes.size() % 4) bytes.push_back('\0');
        const std::int32_t words = b.lengthWords >= 0 ? b.lengthWords : static_cast<std::int32_t>(bytes.size() / 4);
        w.Put<std::int32_t>(directory + 12 * i, b.typeWord).Put<std::int32_t>(directory + 12 * i + 4, words);
        w.Put<std::int32_t>(directory + 12 * i + 8, static_cast<std::int32_t>(at));
        w.Text(at, bytes);
        at += bytes.size();
    }
    return w.bytes();
}

// A complete absorbance spectrum of n points from fxv to lxv, value i at point i.
inline std::string SimpleSpectrum(std::int32_t n, double fxv, double lxv) {
    std::vector<float> v;
    for (std::int32_t i = 0; i < n; ++i) v.push_back(static_cast<float>(i));
    return MakeOpus({{Type(kAbsorbance, 1), StatusBlock(n, fxv, lxv)}, {Type(kAbsorbance), DataBlock(v)}});
}

}  // namespace trov::opustest
