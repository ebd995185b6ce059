#include "app/matching/correlation_matrix_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/matching/match_all.h"
#include "platform/huge_pages.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace {

// "%.7G" of the value.
char* WriteGeneral(char* out, float value) {
    // to_chars writes the exponent with its sign and at least two digits, as printf does; only
    // its letter differs.
    const auto [end, ec] = std::to_chars(out, out + 32, static_cast<double>(value), std::chars_format::general, 7);
    if (ec != std::errc()) {
        *out = '0';
        return out + 1;
    }
    if (char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(end - out)))) *e = 'E';
    return end;
}

}  // namespace

char* WriteSingleText(char* out, float value) {
    if (value == 0.0f || !std::isfinite(value)) {
        *out = '0';
        return out + 1;
    }
    // Most values of a match-all were read from the library's four-decimal text: the single
    // nearest to k / 10000. Below 10 such a single has those four decimals as its seven
    // significant digits (trailing zeros dropped), which a test checks for every k; any other
    // value takes the general route.
    const double scaled = static_cast<double>(value) * 10000.0;
    if (std::fabs(scaled) < 99999.5) {
        const double k = std::nearbyint(scaled);
        if (k != 0.0 && static_cast<float>(k / 10000.0) == value) {
            if (k < 0.0) *out++ = '-';
            const auto units = static_cast<std::int32_t>(std::fabs(k));
            *out++ = static_cast<char>('0' + units / 10000);
            std::int32_t fraction = units % 10000, digits = 4;
            if (fraction == 0) return out;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --digits;
            }
            *out++ = '.';
            for (std::int32_t d = digits - 1; d >= 0; --d) {
                out[d] = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            return out + digits;
        }
    }
    return WriteGeneral(out, value);
}

namespace {

// The rows' text, in bands of rows each formatted on one of the threads into its own stretch of
// one buffer; the last line " " is not among them.
class RowBands {
public:
    RowBands(const std::vector<float>& matrix, std::int32_t n, std::int32_t threads) {
        const auto size = static_cast<std::size_t>(std::max(n, 0));
        // A value takes at most 14 characters ("-1.234567E-05") and its tab.
        const std::size_t widestRow = size * 16 + 3;
        const std::size_t band = std::max<std::size_t>(1, std::min<std::size_t>(64, (1u << 16) / (size + 1)));
        const std::size_t bands = (size + band - 1) / band;
        // Left unwritten until the bands fill it; only the stretches used are ever touched.
        buffer_.reset(new char[std::max<std::size_t>(1, size * widestRow)]);
        PreferHugePages(buffer_.get(), size * widestRow);
        parts_.resize(bands);
        auto format = [&](std::int32_t b) {
            const std::size_t first = static_cast<std::size_t>(b) * band, last = std::min(size, first + band);
            char* const start = buffer_.get() + first * widestRow;
            char* p = start;
            for (std::size_t m = first; m < last; ++m) {
                *p++ = ' ';
                const float* row = matrix.data() + m * size;
                for (std::size_t c = 0; c < size; ++c) {
                    p = WriteSingleText(p, row[c]);
                    *p++ = '\t';
                }
                *p++ = '\r';
                *p++ = '\n';
            }
            parts_[static_cast<std::size_t>(b)] = std::string_view(start, static_cast<std::size_t>(p - start));
        };
        // Small matrices are not worth a thread.
        ParallelRows(static_cast<std::int32_t>(bands), size * size < 20000 ? 1 : threads, format, {});
    }
    const std::vector<std::string_view>& Parts() const { return parts_; }

private:
    std::unique_ptr<char[]> buffer_;
    std::vector<std::string_view> parts_;
};

constexpr std::string_view kLastLine = " \r\n";

}  // namespace

std::string CorrelationMatrixText(const std::vector<float>& matrix, std::int32_t n, std::int32_t threads) {
    const RowBands bands(matrix, n, threads);
    std::size_t total = kLastLine.size();
    for (const std::string_view part : bands.Parts()) total += part.size();
    std::string text;
    text.reserve(total);
    for (const std::string_view part : bands.Parts()) text += part;
    text += kLastLine;
    return text;
}

int WriteCorrelationMatrixFile(const std::filesystem::path& path, const std::vector<float>& matrix, std::int32_t n,
                               std::int32_t threads) {
    const RowBands bands(matrix, n, threads);
    ReplacementFile out(path);
    if (const int error = out.Open()) return error;
    for (const std::string_view part : bands.Parts())
        if (std::fwrite(part.data(), 1, part.size(), out.file()) != part.size()) return errno != 0 ? errno : EIO;
    if (std::fwrite(kLastLine.data(), 1, kLastLine.size(), out.file()) != kLastLine.size())
        return errno != 0 ? errno : EIO;
    return out.Commit();
}

}  // namespace trov::app
