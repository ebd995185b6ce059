#include "pattern/io/dsc_reader.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"

namespace trov::pattern::io {

namespace {
constexpr int kHeaderLines = 48;
constexpr int kColumns = 15;
// A run is cut where x turns back, but never within its first points.
constexpr std::int32_t kFirstTurnPoint = 7;
}  // namespace

std::int32_t LoadDSC(PatternRecord& record, const char* path, std::int32_t xColumn, std::int32_t yColumn) {
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    TextPoints points;
    if (!points.Reserve()) return 1;

    std::string comment;
    std::array<float, kColumns> columns{};
    bool haveFirst = false;
    float firstX = kNotRead;
    float lastX = kNotRead;
    float referenceX = kNotRead;
    int lineNumber = 0;
    LineCursor lines(FileText(bytes), kTextLineLimit);
    std::string_view line;
    while (lines.Next(line)) {
        line = UpToNul(line);
        if (++lineNumber <= kHeaderLines) {
            if (!comment.empty()) comment += '\n';
            comment += line;
            continue;
        }
        std::array<float, kColumns> read{};
        int got = 0;
        std::size_t p = 0;
        while (got < kColumns && ScanFloat(line, p, read[got])) ++got;
        if (got < 2) continue;
        // Columns a line does not give keep the values of an earlier line.
        std::copy(read.begin(), read.begin() + got, columns.begin());
        const float x = xColumn >= 1 && xColumn <= kColumns ? columns[xColumn - 1] : 0.0f;
        const float y = yColumn >= 1 && yColumn <= kColumns ? columns[yColumn - 1] : kNotRead;
        lastX = x;
        if (points.Count() == 0 && !haveFirst && y != 0) {
            firstX = x;
            haveFirst = true;
        }
        if (y == kNotRead || !haveFirst || !points.Add(x, y)) continue;
        const std::int32_t i = points.Count() - 1;
        // The reading stops at the turning point of a heating and cooling run.
        if (i >= kFirstTurnPoint && !(x > referenceX) && !(x > points.x[i - 2])) break;
        referenceX = x;
    }
    // The last point stored is dropped.
    if (points.Count() > 0) {
        points.x.pop_back();
        points.y.pop_back();
    }
    if (int code = FinishTextPoints(record, points, firstX, lastX, RangeRule::Dsc, path)) return code;
    ItemWriter root(record);
    root.String("Chemical Name", "(Unknown)");
    root.String("Comment", comment);
    return 0;
}

}  // namespace trov::pattern::io
