#include "pattern/io/mdi_reader.h"

#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

namespace {

struct MdiHeader {
    float firstX = 0;
    float step = 0;
    float unused = 0;
    float wavelength = 0;
    float lastX = 0;
    std::int32_t count = 0;
};

// "%f %f %f %s %f %f %d": the fields are taken in turn until one cannot be read; fields not
// read keep the values an earlier line gave.
void ScanHeader(std::string_view line, MdiHeader& h) {
    std::size_t p = 0;
    std::string_view word;
    if (!ScanFloat(line, p, h.firstX)) return;
    if (!ScanFloat(line, p, h.step)) return;
    if (!ScanFloat(line, p, h.unused)) return;
    if (!ScanWord(line, p, word)) return;
    if (!ScanFloat(line, p, h.wavelength)) return;
    if (!ScanFloat(line, p, h.lastX)) return;
    ScanInt(line, p, h.count);
}

}  // namespace

std::int32_t LoadMDI(PatternRecord& record, const char* path) {
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    LineCursor lines(FileText(bytes), kTextLineLimit);
    std::string_view line;
    if (!lines.Next(line)) return 2;
    line = UpToNul(line);
    std::size_t p = 0;
    SkipBlanks(line, p);
    const std::string name(p < line.size() ? line.substr(p + 1) : std::string_view());

    MdiHeader header;
    bool found = false;
    while (!found && lines.Next(line)) {
        ScanHeader(UpToNul(line), header);
        found = header.step > 0;
    }
    if (!found) return 2;
    if (header.count > kMaxTextPoints) return 1;

    TextProfile profile;
    profile.count = header.count > 0 ? header.count : 0;
    try {
        profile.y.assign(static_cast<std::size_t>(profile.count), 0.0f);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // The intensities follow as numbers separated by white space, however they are spread over
    // lines; from the first value that cannot be read on, the rest count as 0.
    const std::string_view rest = UpToNul(lines.Rest());
    std::size_t q = 0;
    for (std::int32_t i = 0; i < profile.count; ++i)
        if (!ScanFloat(rest, q, profile.y[i])) break;
    IntensityStats stats;
    for (std::int32_t i = 0; i < profile.count; ++i) stats.Add(profile.y[i]);

    profile.firstX = header.firstX;
    profile.lastX = header.lastX;
    ApplyDescending(profile);
    ApplyRangeScaling(profile, RangeRule::Mdi);
    if (int code = WriteTextProfile(record, profile, stats, path)) return code;
    ItemWriter root(record);
    root.Double("Wavelength", header.wavelength);
    root.String("Chemical Name", NameOrUnknown(name));
    return 0;
}

}  // namespace trov::pattern::io
