#include "pattern/io/txt_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/replace_file.h"

namespace trov::pattern::io {

namespace {

// printf's "%.<precision>f" in the classic locale, whatever the process locale says.
void AppendFixed(std::string& out, double v, int precision) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    if (ec == std::errc()) out.append(buffer, end);
}

}  // namespace

std::int32_t SaveTXT(PatternRecord& record, const char* path, std::int32_t withX) {
    if (!path || !*path) return ENOENT;
    const float first = record.StartAngle();
    const float last = record.EndAngle();
    const PatternItem* scaleItem = record.FindItem("Scale Factor");
    float scale = scaleItem ? static_cast<float>(scaleItem->NumericValue()) : 1.0f;
    if (!(scale > 0)) scale = 1.0f;
    std::int32_t n = 0;
    const float* data = record.ProcessedProfile(n, false);
    if (!data) data = record.Profile(n);

    ReplacementFile out(path);
    if (int err = out.Open()) return err;
    if (data && last != first && n > 0) {
        std::string text;
        for (std::int32_t i = 0; i < n; ++i) {
            if (withX) {
                // One point has no spacing: it stands at the start.
                const float x = n > 1 ? first + static_cast<float>(i) * (last - first) / static_cast<float>(n - 1) : first;
                AppendFixed(text, x / scale, 2);
                text += ' ';
            }
            AppendFixed(text, data[i], 6);
            text += '\n';
        }
        if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return errno ? errno : EIO;
    }
    return out.Commit();
}

}  // namespace trov::pattern::io
