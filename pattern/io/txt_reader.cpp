#include "pattern/io/txt_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

std::int32_t LoadTXT(PatternRecord& record, const char* path, std::int32_t mode) {
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    // Character by character: NULs are dropped (text saved as UTF-16 reads as its low bytes),
    // and in mode 1 a comma is a decimal point.
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c == 0) continue;
        text.push_back(mode == 1 && c == ',' ? '.' : static_cast<char>(c));
    }
    TextPoints points;
    if (!points.Reserve()) return 1;

    std::string name;
    bool nameFound = false;
    bool haveFirst = false;
    float firstX = kNotRead;
    float lastX = kNotRead;
    LineCursor lines(text, kTextLineLimit);
    std::string_view line;
    while (lines.Next(line)) {
        std::size_t p = 0;
        SkipBlanks(line, p);
        if (p < line.size() && (line[p] == '#' || line[p] == 'I')) {
            // "ID: name" (or "#D: name") names the sample; only the first such line counts.
            if (!nameFound && p + 2 < line.size() && line[p + 1] == 'D' && line[p + 2] == ':') {
                nameFound = true;
                name = p + 4 <= line.size() ? std::string(line.substr(p + 4)) : std::string();
            }
            continue;
        }
        std::size_t end = p;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        std::size_t q = 0;
        float x;
        if (!ScanFloat(line.substr(p, end - p), q, x)) continue;
        lastX = x;
        std::size_t r = end;
        float y;
        if (!ScanFloat(line, r, y)) continue;
        // Leading points of intensity 0 are skipped: the first x is the first with a signal.
        if (points.Count() == 0 && !haveFirst && y != 0) {
            firstX = x;
            haveFirst = true;
        }
        if (y != kNotRead && haveFirst) points.Add(x, y);
    }
    if (points.Count() < 3) return -1;

    TextProfile profile;
    profile.count = points.Count();
    profile.x = std::move(points.x);
    profile.y = std::move(points.y);
    profile.firstX = firstX;
    profile.lastX = lastX;
    ApplyEdgeValues(profile);
    ApplyDescending(profile);
    ApplyRangeScaling(profile, RangeRule::Txt);
    if (int code = ResampleUnevenSpacing(profile)) return code;
    if (int code = WriteTextProfile(record, profile, points.stats, path)) return code;
    ItemWriter(record).String("Chemical Name", NameOrUnknown(name));
    return 0;
}

}  // namespace trov::pattern::io
