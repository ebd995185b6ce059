#include "pattern/io/csv_reader.h"

#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

std::int32_t LoadCSV(PatternRecord& record, const char* path) {
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    TextPoints points;
    if (!points.Reserve()) return 1;

    // x and y keep their values from earlier lines when a token does not give them.
    float x = kNotRead;
    float y = kNotRead;
    float firstX = kNotRead;
    LineCursor lines(FileText(bytes), kCsvLineLimit);
    std::string_view line;
    while (lines.Next(line)) {
        line = UpToNul(line);
        std::size_t p = 0;
        SkipBlanks(line, p);
        if (p < line.size() && line[p] == '#') continue;
        std::size_t end = p;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        const std::string_view token = line.substr(p, end - p);
        if (token.size() < 3) continue;
        std::size_t q = 0;
        float v;
        if (ScanFloat(token, q, v)) {
            x = v;
            if (q < token.size() && token[q] == ',') {
                ++q;
                if (ScanFloat(token, q, v)) y = v;
            }
        }
        if (points.Count() == 0) firstX = x;
        if (y != kNotRead) points.Add(x, y);
    }
    return FinishTextPoints(record, points, firstX, x, RangeRule::Csv, path);
}

}  // namespace trov::pattern::io
