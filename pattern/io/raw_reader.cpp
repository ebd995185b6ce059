/*
 * Loads a binary scan file of one of four layouts into a PatternRecord. LoadRAW picks a layout
 * from the first seven bytes, reads the whole file and hands it to the matching reader, which
 * takes header fields at fixed byte offsets. Each reader gathers counts, angles and items in a
 * RawScan, and WriteScan puts that into the record in one go. The first three layouts go through
 * Finish, which tests the counts before the record is reset. The fourth resets the record first
 * and may hold several ranges, of which the last one is kept.
 */
#include "pattern/io/raw_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/record_items.h"

namespace trov::pattern::io {

namespace {

constexpr float kUnread = -999.0f;
constexpr std::int32_t kMaxPoints = 19999;
// Holds for a version 4 file read as a single range; where there are two or more, each may go up
// to kMaxPoints. A range of 15000 points is therefore taken in the second case and refused in the
// first.
constexpr std::int32_t kMaxPointsVersion4 = 9999;
// The smallest number of points that is written: 10 are refused, 11 accepted.
constexpr std::int32_t kMinPoints = 11;

// The counts of one range: values that cannot be read stay -999 and are left out of the figures.
struct Counts {
    // As long as the point count the header gives, even where the file ends early; stats.count
    // tells how many were really read.
    std::vector<float> values;
    IntensityStats stats;
    float maxFromZero = 0;  // "Sample Counts Maximum": the largest count, at least 0

    // Without any count read the mean is 0, which avoids a division by zero.
    float Mean() const { return stats.count > 0 ? static_cast<float>(stats.sum / stats.count) : 0.0f; }
};

// A text field of the header without the underscores and blanks that pad it to its width
// ("SampleID____..." as an instrument leaves an unfilled field).
std::string HeaderText(std::string text) {
    // Just the end is trimmed, so underscores inside a name stay: "Si_std__ _" becomes "Si_std". A
    // field of nothing but padding has no last character to find and becomes empty.
    const std::size_t end = text.find_last_not_of("_ ");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string HeaderText(const ByteReader& r, std::uint64_t offset, std::size_t maxLength) {
    return HeaderText(r.TextAt(offset, maxLength));
}

// n must already be checked as positive and within the limit, because it is turned into an
// unsigned size and allocated before a single count is read.
Counts ReadCounts(const ByteReader& r, std::uint64_t offset, std::int32_t n) {
    Counts c;
    c.values.assign(static_cast<std::size_t>(n), kUnread);
    for (std::int32_t i = 0; i < n; ++i) {
        // The index is widened before it is multiplied, so the offset is worked out in 64 bits
        // throughout.
        std::optional<float> v = r.At<float>(offset + 4 * static_cast<std::uint64_t>(i));
        if (!v) break;  // the file has ended: every later count is missing too
        c.values[i] = *v;
        c.stats.Add(*v);
        // Starts from 0, so a range of negative counts alone leaves 0 here.
        if (*v > c.maxFromZero) c.maxFromZero = *v;
    }
    return c;
}

// One range ready to be written.
struct RawScan {
    Counts counts;
    float start = 0;
    // For a start of 10, a step of 0.02 and 100 points this is 12.00, while the last point lies at
    // 11.98.
    float end = 0;  // one step past the last point
    ItemList root;  // name and wavelength
    ItemList cif;   // header values
};

// Both callers run ResetWithCifItems just before, or earlier in the same load, so the items
// written here do not mix with those of a previous pattern.
void WriteScan(PatternRecord& record, const RawScan& scan, const char* path) {
    ItemWriter root(record);
    const Counts& c = scan.counts;
    // The length comes from the vector, which the callers have made sure is filled to its end.
    root.FloatArray("Profile", c.values.data(), static_cast<std::int32_t>(c.values.size()));
    root.Float("Start Angle", scan.start);
    root.Float("End Angle", scan.end);
    WriteFileName(record, path);
    scan.root.WriteTo(record.Root());
    root.Float("Sample Counts Maximum", c.maxFromZero);
    root.Float("Sample Counts Mean", c.Mean());
    root.Float("avgIntensity", c.Mean());
    root.Float("maxIntensity", c.stats.max);
    root.Float("minIntensity", c.stats.min);
    scan.cif.WriteTo(CifItems(record));
}

// Stricter than the choice in LoadRAW, which finds the mark anywhere in the first seven bytes: a
// file beginning "xRAW4" reaches ReadVersion4 and is turned away here.
bool StartsWith(const ByteReader& r, std::string_view magic) {
    std::optional<std::string_view> head = r.BytesAt(0, magic.size());
    return head && *head == magic;
}

// Versions 1 to 3 check everything before they touch the record; 10 points or fewer leave
// only the empty "CIF Items".
std::int32_t Finish(PatternRecord& record, const RawScan& scan, std::int32_t n, const char* path) {
    // Has to come before the reset, so that a file cut short leaves the caller's record as it was.
    if (scan.counts.stats.count != n) return RawCode::CountsShort;
    ResetWithCifItems(record);
    if (n < kMinPoints) return RawCode::TooFewPoints;
    WriteScan(record, scan, path);
    return RawCode::Ok;
}

std::int32_t ReadVersion1(PatternRecord& record, const ByteReader& r, const char* path) {
    if (!StartsWith(r, "RAW ")) return RawCode::UnknownVersion;
    // The fallback of 0 fails the next test, so a missing point count ends as BadPointCount.
    const std::int32_t n = r.AtOr<std::int32_t>(4, 0);
    if (n < 1 || n > kMaxPoints) return RawCode::BadPointCount;
    RawScan scan;
    const float step = r.AtOr<float>(12, 0);
    scan.start = r.AtOr<float>(24, 0);
    scan.end = scan.start + static_cast<float>(n) * step;
    scan.root.String("Chemical Name", r.TextAt(40, 32));
    scan.root.Double("Wavelength", r.AtOr<float>(72, 0));
    scan.cif.String("File format version", r.TextAt(0, 4));
    scan.cif.Float("Scan Increment", step);
    scan.counts = ReadCounts(r, 156, n);
    return Finish(record, scan, n, path);
}

std::int32_t ReadVersion2(PatternRecord& record, const ByteReader& r, const char* path) {
    if (!StartsWith(r, "RAW2")) return RawCode::UnknownVersion;
    // A 16-bit field: values above 32767 come out negative and are refused by the test for n < 1.
    const std::int32_t n = r.AtOr<std::int16_t>(258, 0);
    if (n < 1 || n > kMaxPoints) return RawCode::BadPointCount;
    RawScan scan;
    const float step = r.AtOr<float>(268, 0);
    scan.start = r.AtOr<float>(272, 0);
    scan.end = scan.start + static_cast<float>(n) * step;
    scan.root.String("Chemical Name", r.TextAt(8, 31));
    scan.root.Float("Wavelength", r.AtOr<float>(190, 0));
    scan.cif.String("File format version", r.TextAt(0, 4));
    scan.cif.String("Comment", r.TextAt(40, 127));
    scan.cif.String("Date & Time", r.TextAt(168, 17));
    scan.cif.Float("Alpha 2 / Alpha 1 ratio", r.AtOr<float>(198, 0));
    scan.cif.Float("Total sample run-time", r.AtOr<float>(210, 0));
    scan.cif.Float("Scan Increment", step);
    // A longer range header is skipped as far as it goes beyond its 60 bytes (below 10000).
    const std::int32_t headerLength = r.AtOr<std::int16_t>(256, 0);
    // A header length of 100 puts the counts at 256 + 60 + 40 = 356. Lengths of 60 or less,
    // negative ones too, and those from 10060 up leave them at 316.
    std::uint64_t countsAt = 256 + 60;
    if (headerLength > 60 && headerLength - 60 < 10000) countsAt += static_cast<std::uint64_t>(headerLength - 60);
    scan.counts = ReadCounts(r, countsAt, n);
    return Finish(record, scan, n, path);
}

// Codes without a name give "Unknown", and so does the -1 that ReadVersion3 passes as its
// fallback.
const char* GoniometerModel(std::int32_t code) {
    switch (code) {
    case 0: return "Theta/2-Theta D5000";
    case 1: return "Theta/Theta D5000";
    case 2: return "D5000-matic";
    case 3: return "Al/Theta D5000";
    case 4: return "Area-detector frame system";
    case 5: return "SAXS system";
    case 6: return "SMART system";
    case 10: return "Theta/2-Theta D5005";
    case 11: return "Theta/Theta D5005";
    case 13: return "Al/Theta D5005";
    case 20: return "Theta/2-Theta other";
    case 21: return "Theta/Theta other";
    case 22: return "Matic other";
    case 23: return "Al/Theta other";
    default: return "Unknown";
    }
}

// Code 0 is a real answer here, which is why the caller's fallback for a missing field is -1: with
// 0 it would be shown as "None".
const char* SampleChanger(std::int32_t code) {
    switch (code) {
    case 0: return "None";
    case 1: return "40-position";
    case 2: return "Y-matic";
    case 3: return "X/Y-matic";
    default: return "Unknown";
    }
}

const char* TransmissionOrReflection(std::int32_t code) {
    switch (code) {
    case 1: return "Transmission";
    case 2: return "Reflection";
    default: return "Unknown";
    }
}

const char* Detector(std::int32_t code) {
    switch (code) {
    case 1: return "Scintillation";
    case 2: return "Proportional";
    case 3: return "Solid State";
    case 4: return "Other";
    case 5: return "PSD";
    case 16: return "X-1000";
    case 17: return "Hi-Star";
    case 18: return "CCD";
    case 19: return "Large CCD";
    default: return "Unknown";
    }
}

std::int32_t ReadVersion3(PatternRecord& record, const ByteReader& r, const char* path) {
    if (!StartsWith(r, "RAW1.01") && !StartsWith(r, "RAW1.00")) return RawCode::UnknownVersion;
    // Offsets written as range + k count from this byte; the plain ones below count from the start
    // of the file.
    constexpr std::uint64_t range = 712;
    const std::int32_t n = r.AtOr<std::int32_t>(range + 4, 0);
    if (n < 1 || n > kMaxPoints) return RawCode::BadPointCount;
    // Any value but 4 is refused before counts are read, with the same code as a file that has too
    // few of them.
    if (r.AtOr<std::int32_t>(range + 252, 0) != 4) return RawCode::CountsShort;
    RawScan scan;
    const double start = r.AtOr<double>(range + 16, 0);
    const double step = r.AtOr<double>(range + 176, 0);
    scan.start = static_cast<float>(start);
    // Worked out in double and narrowed once, so the rounding of a float step is not multiplied by
    // n.
    scan.end = static_cast<float>(start + n * step);
    // Each text runs to its first NUL, at most up to the next field.
    scan.root.String("Chemical Name", HeaderText(r, 326, 60));
    // The same eight bytes as "Alpha 1 wavelength" below, not the average at 616.
    scan.root.Double("Wavelength", r.AtOr<double>(624, 0));
    ItemList& cif = scan.cif;
    cif.String("File format version", r.TextAt(0, 8));
    cif.String("Date", r.TextAt(16, 10));
    cif.String("Time", r.TextAt(26, 10));
    cif.String("User", HeaderText(r, 36, 72));
    cif.String("Site", HeaderText(r, 108, 218));
    cif.String("Comment", HeaderText(r, 386, 162));
    cif.String("Goniometer Model", GoniometerModel(r.AtOr<std::int32_t>(548, -1)));
    cif.String("Sample Changer", SampleChanger(r.AtOr<std::int32_t>(556, -1)));
    cif.Float("Detector Distance", r.AtOr<float>(564, 0));
    cif.String("T or R", TransmissionOrReflection(r.AtOr<std::int32_t>(580, -1)));
    cif.Double("Alpha Average wavelength", r.AtOr<double>(616, 0));
    cif.Double("Alpha 1 wavelength", r.AtOr<double>(624, 0));
    cif.Double("Alpha 2 wavelength", r.AtOr<double>(632, 0));
    cif.Double("Beta wavelength", r.AtOr<double>(640, 0));
    cif.Double("Alpha 2 / Alpha 1 ratio", r.AtOr<double>(648, 0));
    cif.Float("Beta relative intensity", r.AtOr<float>(660, 0));
    cif.Float("Total sample run-time", r.AtOr<float>(664, 0));
    const char* axes[] = {"x-start", "y-start", "z-start"};
    for (int i = 0; i < 3; ++i) {
        const double v = r.AtOr<double>(range + 40 + 8 * i, 0);
        // 9999 marks an axis without a position. The item is then a text instead of a float, so
        // whoever reads it must be ready for both types.
        if (v == 9999) cif.String(axes[i], "Not present.");
        else cif.Float(axes[i], static_cast<float>(v));
    }
    cif.String("Detector", Detector(r.AtOr<std::int32_t>(range + 96, -1)));
    cif.Float("Scan Increment", static_cast<float>(step));
    cif.Long("Generator Voltage (kV)", r.AtOr<std::int32_t>(range + 224, 0));
    cif.Long("Generator Current (mA)", r.AtOr<std::int32_t>(range + 228, 0));
    const std::int32_t supplementary = r.AtOr<std::int32_t>(range + 256, 0);
    std::uint64_t countsAt = range + 304;
    // Only a positive length is added, since a negative one would wrap to a huge unsigned offset.
    // With 40 supplementary bytes the counts begin at 712 + 304 + 40 = 1056.
    if (supplementary > 0) countsAt += static_cast<std::uint64_t>(supplementary);
    scan.counts = ReadCounts(r, countsAt, n);
    return Finish(record, scan, n, path);
}

// One range of a version 4 file: its header fields and counts. Gives the offset after it.
std::int32_t ReadVersion4Range(const ByteReader& r, std::uint64_t at, std::int32_t maxPoints, RawScan& scan,
                               std::uint64_t& next) {
    // With the 160 header bytes known to be there, the fields read below lie inside the file.
    if (!r.Has(at, 160)) return RawCode::CountsShort;
    const std::int32_t n = r.AtOr<std::int32_t>(at + 4, 0);
    if (n < 1 || n > maxPoints) return RawCode::BadPointCount;
    const double start = r.AtOr<double>(at + 72, 0);
    const double step = r.AtOr<double>(at + 80, 0);
    if (r.AtOr<std::int32_t>(at + 136, 0) != 4) return RawCode::CountsShort;
    const std::int32_t extra = r.AtOr<std::int32_t>(at + 140, 0);
    // For a range at 61 with 40 extra bytes and 1000 points, the counts start at 261 and the next
    // range at 4261.
    const std::uint64_t countsAt = at + 160 + (extra > 0 ? static_cast<std::uint64_t>(extra) : 0);
    scan.start = static_cast<float>(start);
    scan.end = static_cast<float>(start + n * step);
    // Items are added to the lists, so the caller passes a scan that has not been through another
    // range.
    scan.root.Double("Wavelength", r.AtOr<double>(at + 112, 0));
    scan.cif.Float("Scan Increment", static_cast<float>(step));
    scan.counts = ReadCounts(r, countsAt, n);
    // Version 4 does not go through Finish, so the tests for missing counts and too few points are
    // made here.
    if (scan.counts.stats.count != n) return RawCode::CountsShort;
    if (n < kMinPoints) return RawCode::TooFewPoints;
    // Set on success alone; after any other code the caller must not go on from it.
    next = countsAt + 4 * static_cast<std::uint64_t>(n);
    return RawCode::Ok;
}

// The additional records of a version 4 file: typed text records until one of another type.
void ReadVersion4Records(const ByteReader& r, std::int32_t blockLength, RawScan& scan) {
    constexpr std::uint64_t head = 36;
    // The block of records starts at 61, and the first range follows at 61 plus the block length.
    std::uint64_t pos = 61;
    std::int64_t remain = static_cast<std::int64_t>(blockLength) - 136;  // the last 136 bytes are not used
    // With 136 already taken off, a block of 308 bytes gives no record and one of 309 is the
    // shortest that is looked into.
    while (remain > 172) {
        if (!r.Has(pos, head)) return;
        if (r.AtOr<std::int32_t>(pos, 0) != 10) return;
        // The length includes the 36-byte head: 60 means 24 bytes of text. A length below 36
        // counts as no text, and one beyond the block is cut to what remains.
        const std::int64_t length = r.AtOr<std::int32_t>(pos + 4, 0);
        const std::string tag = r.TextAt(pos + 12, head - 12);
        remain -= static_cast<std::int64_t>(head);
        const std::int64_t textLength = std::clamp<std::int64_t>(length - static_cast<std::int64_t>(head), 0,
                                                                 std::max<std::int64_t>(remain, 0));
        if (!r.Has(pos + head, static_cast<std::uint64_t>(textLength))) return;
        const std::string text = r.TextAt(pos + head, static_cast<std::size_t>(textLength));
        // A record with another tag is passed over and the reading goes on; a record of another
        // type, above, ends it.
        if (tag == "USER") scan.cif.String("User", HeaderText(text));
        else if (tag == "SAMPLEID") scan.root.String("Chemical Name", HeaderText(text));
        else if (tag == "COMMENT") scan.cif.String("Comment", HeaderText(text));
        else if (tag == "SITE") scan.cif.String("Site", HeaderText(text));
        // Moves on by at least the head even when the text is empty, so the loop always comes to
        // an end.
        pos += head + static_cast<std::uint64_t>(textLength);
        remain -= textLength;
    }
}

std::int32_t ReadVersion4(PatternRecord& record, const ByteReader& r, const char* path) {
    if (!StartsWith(r, "RAW4")) return RawCode::UnknownVersion;
    // From here on every failure leaves the record holding only the empty "CIF Items".
    ResetWithCifItems(record);
    const std::int32_t ranges = r.AtOr<std::int32_t>(40, 0);
    const std::int32_t blockLength = r.AtOr<std::int32_t>(56, 0);
    // Must be refused before the length is turned into an unsigned offset below.
    if (blockLength < 0) return RawCode::CountsShort;
    const auto addFileItems = [&](RawScan& scan) {
        scan.cif.String("File format version", r.TextAt(0, 12));
        scan.cif.String("Date", r.TextAt(12, 12));
        scan.cif.String("Time", r.TextAt(24, 16));
        scan.cif.Float("Total sample run-time", r.AtOr<float>(52, 0));
    };
    std::uint64_t at = 61 + static_cast<std::uint64_t>(blockLength);
    std::uint64_t next = 0;
    // A range count of 1, 0 or less, or one that cannot be read, is handled as a single range.
    if (ranges >= 2) {
        // Each range replaces the one before; the record holds the last. Its figures are its own.
        RawScan last;
        for (std::int32_t i = 0; i < ranges; ++i) {
            // A new scan for each range keeps the wavelength and step of earlier ranges out of the
            // last.
            RawScan scan;
            // One bad range fails the whole file: if the third of three is cut short, the two good
            // ones are not written either. This also stops a range count far too large at the
            // first header beyond the end of the file.
            if (std::int32_t code = ReadVersion4Range(r, at, kMaxPoints, scan, next)) return code;
            last = std::move(scan);
            at = next;
        }
        // Added after the loop, because each move into last replaces whatever it held.
        addFileItems(last);
        last.root.Double("Scale Factor", 1.0);
        WriteScan(record, last, path);
        return RawCode::Ok;
    }
    RawScan scan;
    addFileItems(scan);
    if (blockLength > 0) ReadVersion4Records(r, blockLength, scan);
    if (std::int32_t code = ReadVersion4Range(r, at, kMaxPointsVersion4, scan, next)) return code;
    WriteScan(record, scan, path);
    return RawCode::Ok;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::int32_t LoadRAW(PatternRecord& record, const char* path) {
    // Seven bytes are enough for the longest mark, "RAW1.01", and an unknown file is refused
    // without being read whole.
    std::optional<std::string> prefix = ReadFilePrefix(path, 7);
    if (!prefix) return RawCode::CannotOpen;
    std::int32_t (*reader)(PatternRecord&, const ByteReader&, const char*) = nullptr;
    if (Contains(*prefix, "RAW1.01") || Contains(*prefix, "RAW1.00")) reader = ReadVersion3;
    else if (Contains(*prefix, "RAW ")) reader = ReadVersion1;
    else if (Contains(*prefix, "RAW2")) reader = ReadVersion2;
    else if (Contains(*prefix, "RAW4")) reader = ReadVersion4;
    else return RawCode::UnknownVersion;
    std::vector<unsigned char> bytes;
    // Any error of ReadFileBytes becomes CannotOpen; its own number is not passed on.
    if (ReadFileBytes(path, bytes) != 0) return RawCode::CannotOpen;
    return reader(record, ByteReader(bytes), path);
}

}  // namespace trov::pattern::io
