/*
 * Loads the pairwise offsets of a matching run from a large text file and prepares pattern
 * profiles for display with them. ReadMatchingOffsets pulls lines from LineReader, which hands out
 * views into one reused buffer, and ParseRow writes each line straight into the two square arrays.
 * Each view must therefore be parsed before the next line is requested. ShiftPatternProfile and
 * UnshiftedPairProfile work on profiles passed in by the caller and share the DropSpikes filter.
 */
#include "app/results/core/matching_offsets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/core/regional_format.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Lines of a text file through one buffer: a line is a view into it, valid until the next call.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file), buffer_(std::size_t{1} << 20) {}

    bool Next(std::string_view& line) {
        for (;;) {
            // Recomputed on every round, because Fill may move the data or reallocate the buffer.
            const char* from = buffer_.data() + begin_;
            if (const void* nl = std::memchr(from, '\n', end_ - begin_)) {
                const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nl) - from);
                line = Trimmed(from, length);
                begin_ += length + 1;
                return true;
            }
            // A last line without a newline is still delivered, once; after that the reader
            // reports the end.
            if (eof_) {
                if (begin_ == end_) return false;
                line = Trimmed(from, end_ - begin_);
                begin_ = end_;
                return true;
            }
            Fill();
        }
    }

private:
    static std::string_view Trimmed(const char* p, std::size_t n) {
        if (n > 0 && p[n - 1] == '\r') --n;
        return {p, n};
    }

    void Fill() {
        // The unread tail moves to the front; a line longer than the buffer doubles it.
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        // Without room to read into, fread would be asked for 0 bytes, and its 0 would be mistaken
        // for the end of the file.
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        end_ += got;
        // A short read is not taken as the end; only a read that delivers nothing is.
        if (got == 0) eof_ = true;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false;
};

// Tabs are not skipped, since they separate the fields.
const char* SkipBlanks(const char* p, const char* e) {
    while (p < e && *p == ' ') ++p;
    return p;
}

// One row: n fields "a0,a1" separated by tabs into the given row of both arrays.
bool ParseRow(std::string_view line, std::int32_t n, float* a0, float* a1) {
    const char* p = line.data();
    const char* const e = p + line.size();
    for (std::int32_t j = 1; j <= n; ++j) {
        if (j > 1) {
            if (p >= e || *p != '\t') return false;
            ++p;
        }
        float x = 0, y = 0;
        p = SkipBlanks(p, e);
        // from_chars skips no leading blanks itself, hence the SkipBlanks calls, and it expects
        // "." as decimal point whatever the locale.
        auto r = std::from_chars(p, e, x);
        if (r.ec != std::errc()) return false;
        p = SkipBlanks(r.ptr, e);
        if (p >= e || *p != ',') return false;
        p = SkipBlanks(p + 1, e);
        r = std::from_chars(p, e, y);
        if (r.ec != std::errc()) return false;
        p = SkipBlanks(r.ptr, e);
        // Further parts of the field after a second comma are not read.
        if (p < e && *p == ',') p = std::find(p, e, '\t');
        if (p < e && *p != '\t') return false;
        // Stored only when the whole field has parsed, so a bad field keeps its zeros. The field
        // "1.5, -2,7" stores 1.5 and -2 and passes over the 7.
        a0[j] = x;
        a1[j] = y;
    }
    return true;
}

}  // namespace

OffsetsRead ReadMatchingOffsets(const fs::path& file, std::int32_t n, bool offsetsUsed, MatchingOffsets& offsets) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return OffsetsRead::NoFile;
    if (n < 2) return OffsetsRead::TooFewPatterns;
    if (!offsetsUsed) return OffsetsRead::NotUsed;
    // The extra row and column let patterns be indexed from 1: for n = 3 a side is 4, and the pair
    // (2, 3) lies at 2 * 4 + 3 = 11.
    const std::size_t side = static_cast<std::size_t>(n) + 1;
    offsets.n = n;
    // Both arrays are cleared before the file is opened, so a failed open leaves zeros and not the
    // offsets of an earlier read.
    offsets.a0.assign(side * side, 0.0f);
    offsets.a1.assign(side * side, 0.0f);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return OffsetsRead::Failed;
    LineReader lines(in.get());
    std::string_view line;
    // For n = 3 this passes over five lines, and the offsets start on the sixth.
    for (std::int32_t k = 0; k < n + 2; ++k)
        if (!lines.Next(line)) return OffsetsRead::Failed;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!lines.Next(line)) return OffsetsRead::Failed;
        float* rowA0 = offsets.a0.data() + static_cast<std::size_t>(i) * side;
        float* rowA1 = offsets.a1.data() + static_cast<std::size_t>(i) * side;
        if (!ParseRow(line, n, rowA0, rowA1)) return OffsetsRead::Failed;
    }
    return OffsetsRead::Read;
}

std::string OffsetToolTip(float a0, float a1) {
    return "Calculated Offset a0: " + RegionalGeneralText(a0) + ", a1: " + RegionalGeneralText(a1);
}

namespace {
// Every point from the second on whose magnitude exceeds 10 takes the value before it.
void DropSpikes(std::vector<float>& profile) {
    // Going from left to right carries the last good value through a run of spikes: 2, 50, 60, 3
    // becomes 2, 2, 2, 3. The first point has no predecessor and is kept whatever its size.
    for (std::size_t k = 1; k < profile.size(); ++k)
        if (std::fabs(profile[k]) > 10.0f) profile[k] = profile[k - 1];
}
}  // namespace

ShiftedProfile ShiftPatternProfile(std::vector<float> profile, const std::vector<float>& fallback, float start,
                                   float end, float a0, float a1, const ProfileShifter& shifter) {
    ShiftedProfile out;
    float rangeStart = start + a0, rangeEnd = end;
    // An empty shifter counts as declined. The fallback replaces the whole profile, because the
    // shifter works in place and may have changed it before declining. With both offsets 0 the
    // shifter is not called.
    if ((a1 != 0.0f || a0 != 0.0f) && (!shifter || shifter(profile, a1, rangeStart, rangeEnd) != 0)) profile = fallback;
    // Whatever the library wrote back into the range is not used.
    out.start = start + a0;
    out.end = end + a0;
    DropSpikes(profile);
    out.profile = std::move(profile);
    return out;
}

ShiftedProfile UnshiftedPairProfile(std::vector<float> profile, float start, float end) {
    // Cleared before the filter runs, so a spike in the second point becomes 0 as well: 5, 12, 3
    // turns into 0, 0, 3.
    if (!profile.empty()) profile[0] = 0.0f;
    DropSpikes(profile);
    return {std::move(profile), start, end};
}

}  // namespace trov::app
