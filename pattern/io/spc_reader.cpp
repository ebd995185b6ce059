/*
 * Reads a whole spectrum file into memory, checks its header, decodes the values and writes them
 * as a normalised profile with its x range and intensity figures. The record is reset once the
 * bytes are read, but the profile items follow only after the last check, so a refused file leaves
 * no partial profile. The intensity figures are gathered while decoding and so describe the values
 * before the edge replacement and the division by the maximum.
 */
#include "pattern/io/spc_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/record_items.h"

namespace trov::pattern::io {

namespace {
constexpr std::uint64_t kMainHeader = 512;
constexpr std::uint64_t kSubfileHeader = 32;
constexpr std::int32_t kMaxPoints = 9999;
constexpr std::uint8_t kNewFormat = 0x4B;
constexpr std::int8_t kFloatValues = -128;
}  // namespace

std::int32_t LoadSPC(PatternRecord& record, const char* path) {
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    const ByteReader r(bytes);
    ResetWithCifItems(record);
    // The default of -1 makes a file too short to hold this field fail the check below.
    const std::int32_t subfiles = r.AtOr<std::int32_t>(24, -1);
    if (r.AtOr<std::uint8_t>(1, 0) != kNewFormat || subfiles < 0 || subfiles > 1) return -3;
    if (subfiles == 0) return 0;
    const std::int32_t n = r.AtOr<std::int32_t>(4, 0);
    if (n < 1 || n > kMaxPoints) return -3;

    // Each value is a single, or a 32-bit integer v standing for 2^e * v / 2^32.
    const std::int8_t exponent = r.AtOr<std::int8_t>(3, 0);
    std::vector<float> y(static_cast<std::size_t>(n), -999.0f);
    IntensityStats stats;
    float maxFromZero = 0;
    const std::uint64_t valuesAt = kMainHeader + kSubfileHeader;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint64_t at = valuesAt + 4 * static_cast<std::uint64_t>(i);
        std::optional<float> v;
        if (exponent == kFloatValues) {
            v = r.At<float>(at);
        } else if (std::optional<std::int32_t> raw = r.At<std::int32_t>(at)) {
            // With exponent 16, a raw value of 65536 gives 65536 * 2^(16 - 32) = 1.
            v = static_cast<float>(std::ldexp(static_cast<double>(*raw), exponent - 32));
        }
        // Stopping here leaves stats.count below n, which the check after the loop turns into -2;
        // the -999 fill never reaches the record.
        if (!v) break;
        y[i] = *v;
        stats.Add(*v);
        maxFromZero = std::max(maxFromZero, *v);
    }
    if (stats.count != n) return -2;
    if (n < 3) return -1;

    // Needs the three points checked above. The last value takes its neighbour's and the first two
    // take the third's.
    y[n - 1] = y[n - 2];
    y[0] = y[1] = y[2];
    double first = r.AtOr<double>(8, 0);
    double last = r.AtOr<double>(16, 0);
    // The x values are implied by the two ends, so swapping these and reversing y keeps each
    // intensity at its x.
    if (last < first) {
        std::swap(first, last);
        std::reverse(y.begin(), y.end());
    }
    float scale = 1;
    // Only the whole part of the range counts: 400 to 4000 becomes 40 to 400 with scale 0.1, while
    // a range of 100.9 stays as it is.
    if (std::trunc(std::fabs(last - first)) > 100) {
        first /= 10;
        last /= 10;
        scale = 0.1f;
    }
    // The largest value becomes 1; a spectrum without a positive value keeps its values.
    if (maxFromZero > 0)
        for (float& v : y) v /= maxFromZero;
    if (n <= 10) return 2;

    const float mean = static_cast<float>(stats.sum / stats.count);
    ItemWriter root(record);
    root.FloatArray("Profile", y.data(), n);
    root.Float("Start Angle", static_cast<float>(first));
    root.Float("End Angle", static_cast<float>(last));
    WriteFileName(record, path);
    root.Float("Sample Counts Maximum", maxFromZero);
    root.String("Ignore", "0");
    root.Float("Sample Counts Mean", mean);
    root.Float("Scale Factor", scale);
    root.Float("maxIntensity", stats.max);
    root.Float("minIntensity", stats.min);
    root.Float("avgIntensity", mean);
    return 0;
}

}  // namespace trov::pattern::io
