#include "pattern/io/txt_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "pattern/unmeasured_ranges.h"
#include "platform/replace_file.h"

namespace trov::pattern::io {

namespace {

// printf's "%.<precision>f" in the classic locale, whatever the process locale says.
void AppendFixed(std::string& out, double v, int precision) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    if (ec == std::errc()) out.append(buffer, end);
}

// An intensity in the fewest significant digits that read back as the same single, whether read
// as a single or, as numpy's loadtxt and most readers do, as a double rounded to a single: a curve
// that falls over decades (2.5e-3 to 1.2e-6) keeps every value, as numpy's savetxt keeps them.
void AppendValue(std::string& out, float v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return;
    double back = 0;
    std::from_chars(buffer, end, back);
    // A shortest form next to the middle of two singles may round the other way through a double.
    for (int digits = 9; static_cast<float>(back) != v && std::isfinite(v) && digits <= 17; ++digits) {
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v), std::chars_format::general, digits)
                  .ptr;
        std::from_chars(buffer, end, back);
    }
    out.append(buffer, end);
}

// A name of the record as a CIF data block name: its letters, digits and "._-", others as "_".
std::string BlockName(PatternRecord& record) {
    std::string name;
    if (const PatternItem* item = record.FindItem("Text Information:File Name"))
        if (const char* text = item->StringValue()) name = text;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            c = '_';
    return name.empty() ? std::string("pattern") : name;
}

// What a written profile holds: its processed profile (else the raw one), spread evenly from the
// start to the end angle, and each x as the file gives it (the stored x over the scale factor).
struct WrittenProfile {
    float first = 0, last = 0, scale = 1;
    const float* data = nullptr;
    std::int32_t n = 0;
    UnmeasuredRanges::HeldRanges unmeasured;
    double heldFirst = 0, heldLast = 0;  // the ends as the values their singles stand for

    explicit WrittenProfile(PatternRecord& record) : first(record.StartAngle()), last(record.EndAngle()) {
        if (const PatternItem* scaleItem = record.FindItem("Scale Factor"))
            scale = static_cast<float>(scaleItem->NumericValue());
        if (!(scale > 0)) scale = 1.0f;
        data = record.ProcessedProfile(n, false);
        if (!data) data = record.Profile(n);
        unmeasured = UnmeasuredRangesOf(record).Held();
        heldFirst = HeldValue(first);
        heldLast = HeldValue(last);
    }
    bool Writable() const { return data && last != first && n > 0; }
    // The decimals x is written with: the fewest (two at least, six at most) that keep every
    // written x within a hundredth of a step of the record's, so that a fine or uneven step
    // (0.002, 0.0131) reads back as the record's x and not as a coarser grid.
    int XDecimals() const {
        if (n < 2) return 2;
        const double step = std::fabs(static_cast<double>(X(n - 1)) - static_cast<double>(X(0))) / (n - 1);
        for (int decimals = 2; decimals < 6; ++decimals) {
            const double unit = std::pow(10.0, decimals);
            bool fits = true;
            for (std::int32_t i = 0; i < n && fits; ++i) {
                const double x = X(i);
                fits = std::fabs(std::round(x * unit) / unit - x) <= step / 100.0;
            }
            if (fits) return decimals;
        }
        return 6;
    }
    // One point has no spacing: it stands at the start.
    float X(std::int32_t i) const {
        return (n > 1 ? first + static_cast<float>(i) * (last - first) / static_cast<float>(n - 1) : first) / scale;
    }
    // Whether point i was measured, not made up across a gap by the reader: a file of x and
    // intensity lines leaves such points out, and reads back with the same gap.
    bool Measured(std::int32_t i) const {
        if (unmeasured.ranges.empty() || n < 2) return true;
        return !unmeasured.Inside(heldFirst + static_cast<double>(i) * (heldLast - heldFirst) / static_cast<double>(n - 1));
    }
};

// The profile as comma-separated "x,intensity" lines, or as a powder CIF block: the range and its
// step, then a loop of the intensities, as the readers of either kind read them back.
std::int32_t SaveOtherText(PatternRecord& record, const char* path, std::int32_t kind) {
    if (!path || !*path) return ENOENT;
    const WrittenProfile profile(record);
    const std::int32_t n = profile.n;
    const float* data = profile.data;
    const auto x = [&](std::int32_t i) { return profile.X(i); };
    const int xDecimals = profile.XDecimals();
    ReplacementFile out(path);
    if (int err = out.Open()) return err;
    std::string text;
    if (profile.Writable()) {
        if (kind == kWriteCIF) {
            text += "data_" + BlockName(record) + "\n";
            text += "_pd_meas_number_of_points " + std::to_string(n) + "\n";
            text += "_pd_meas_2theta_range_min ";
            AppendFixed(text, x(0), 6);
            text += "\n_pd_meas_2theta_range_max ";
            AppendFixed(text, x(n - 1), 6);
            text += "\n_pd_meas_2theta_range_inc ";
            AppendFixed(text, n > 1 ? (x(n - 1) - x(0)) / static_cast<float>(n - 1) : 0.0f, 6);
            text += "\nloop_\n_pd_meas_intensity_total\n";
        }
        for (std::int32_t i = 0; i < n; ++i) {
            if (kind == kWriteCSV) {
                if (!profile.Measured(i)) continue;
                AppendFixed(text, x(i), xDecimals);
                text += ',';
            }
            AppendValue(text, data[i]);
            text += '\n';
        }
    }
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return errno ? errno : EIO;
    return out.Commit();
}

}  // namespace

std::int32_t SaveTXT(PatternRecord& record, const char* path, std::int32_t withX) {
    if (withX == kWriteCSV || withX == kWriteCIF) return SaveOtherText(record, path, withX);
    if (!path || !*path) return ENOENT;
    const WrittenProfile profile(record);

    ReplacementFile out(path);
    if (int err = out.Open()) return err;
    if (profile.Writable()) {
        std::string text;
        const int xDecimals = profile.XDecimals();
        for (std::int32_t i = 0; i < profile.n; ++i) {
            if (withX) {
                if (!profile.Measured(i)) continue;
                AppendFixed(text, profile.X(i), xDecimals);
                text += ' ';
            }
            AppendValue(text, profile.data[i]);
            text += '\n';
        }
        if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return errno ? errno : EIO;
    }
    return out.Commit();
}

}  // namespace trov::pattern::io
