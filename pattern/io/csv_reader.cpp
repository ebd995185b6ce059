#include "pattern/io/csv_reader.h"

#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "pattern/io/x_sequence.h"

namespace trov::pattern::io {

namespace {

// A token after the last point that gave no x,y pair of its own: a point only if a pair follows.
struct Pending {
    std::int32_t number;     // its line
    std::string_view shown;  // its line as written
    bool hasX;
    float x;
    bool stray;  // its x does not continue the points before it
};

}  // namespace

std::int32_t LoadCSV(PatternRecord& record, const char* path, LeftOutLines* leftOut) {
    if (leftOut) *leftOut = {};
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    TextPoints points;
    if (!points.Reserve()) return 1;
    const std::string_view text = FileText(bytes);
    LineNumbers numbers(text);
    LeftOutLines out;

    // x and y keep their values from earlier lines when a token does not give them.
    float x = kNotRead;
    float y = kNotRead;
    float firstX = kNotRead;
    XSequence sequence;
    // Points whose x repeats before the x values go up or down (a file whose first column is no
    // scan) leave nothing to judge lines by: the rest of the file is read as it comes.
    bool judged = true;
    std::vector<Pending> pending;
    auto addPoint = [&](bool gaveX) {
        if (judged && gaveX) {
            if (sequence.Repeats(x) && !sequence.HasDirection()) judged = false;
            sequence.Take(x);
        }
        points.Add(x, y);
    };
    LineCursor lines(text, kCsvLineLimit);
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
        float tokenX, tokenY;
        const bool xRead = ScanFloat(token, q, tokenX);
        bool yRead = false;
        if (xRead && q < token.size() && token[q] == ',') {
            ++q;
            yRead = ScanFloat(token, q, tokenY);
        }
        if (points.Count() > 0 && judged) {
            // Tokens between the points are judged by the points before them; one without a pair of
            // its own is a point (repeating the last y) only when a pair follows it.
            const bool stray = xRead && !sequence.Continues(tokenX);
            if (stray || !yRead) {
                std::size_t to = line.size();
                while (to > p && IsBlank(line[to - 1])) --to;
                const std::int32_t number = leftOut ? numbers.At(static_cast<std::size_t>(line.data() - text.data())) : 0;
                if (stray && pending.empty())
                    out.Add(number, line.substr(p, to - p), LeftOutReason::NotInSequence);
                else
                    pending.push_back({number, line.substr(p, to - p), xRead, tokenX, stray});
                continue;
            }
            for (const Pending& held : pending) {
                if (held.stray) {
                    out.Add(held.number, held.shown, LeftOutReason::NotInSequence);
                    continue;
                }
                if (held.hasX) x = held.x;
                addPoint(held.hasX);
            }
            pending.clear();
        }
        if (xRead) x = tokenX;
        if (yRead) y = tokenY;
        if (points.Count() == 0) firstX = x;
        if (y != kNotRead) addPoint(xRead);
    }
    // What follows the last point is no data: a count, a total, a word.
    for (const Pending& held : pending)
        out.Add(held.number, held.shown, held.stray ? LeftOutReason::NotInSequence : LeftOutReason::NoPairAfterTheData);
    if (leftOut) *leftOut = std::move(out);
    return FinishTextPoints(record, points, firstX, x, RangeRule::Csv, path);
}

}  // namespace trov::pattern::io
