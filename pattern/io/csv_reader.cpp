#include "pattern/io/csv_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "pattern/io/x_sequence.h"

namespace trov::pattern::io {

namespace {

// A token of the file (the start of a line up to a blank) that looks like data, as read before
// the data are found.
struct CsvToken {
    enum class Kind : std::uint8_t {
        Pair,         // an x,y pair
        XOnly,        // an x and no y: among the data, a point that repeats the last y
        NoPair,       // neither: among the data, a point at the last x that repeats the last y
        NotANumber,   // a pair of which a value is not wholly a number
        NotANumberX,  // a first value that is not wholly a number, and no second
    };
    std::size_t offset;  // of the token in the text
    std::size_t length;  // of the line from the token on, without the blanks at its end
    double x = 0;
    double unit = 0;  // the value of the last digit x is written with
    float pointX = 0, pointY = 0;
    std::int32_t pair = -1;  // Pair: its index among the pairs
    Kind kind = Kind::Pair;
};

CsvToken::Kind KindOf(Item x, Item y) {
    using Kind = CsvToken::Kind;
    const bool yValue = y == Item::Number || y == Item::NotANumber;
    if (x == Item::Number && y == Item::Number) return Kind::Pair;
    if (x == Item::Number) return y == Item::NotANumber ? Kind::NotANumber : Kind::XOnly;
    if (x == Item::NotANumber) return yValue ? Kind::NotANumber : Kind::NotANumberX;
    return Kind::NoPair;
}

}  // namespace

std::int32_t LoadCSV(PatternRecord& record, const char* path, LeftOutLines* leftOut) {
    if (leftOut) *leftOut = {};
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    TextPoints points;
    if (!points.Reserve()) return 1;
    const std::string_view text = FileText(bytes);

    // The tokens that look like data, and the x of each pair; the data are found on the whole
    // file before any token is taken or left out. A value is the text of a cell, up to a comma,
    // when it is wholly a number ("01/05/2024", "10:32", "1,3;2,9" give none).
    std::vector<CsvToken> tokens;
    std::vector<double> xs;
    std::vector<double> units;  // the value of the last digit each pair's x is written with
    try {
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
            const std::size_t comma = token.find(',');
            const std::string_view xCell = token.substr(0, comma);
            std::string_view yCell;
            if (comma != std::string_view::npos) {
                yCell = token.substr(comma + 1);
                yCell = yCell.substr(0, yCell.find(','));
            }
            std::string_view xNumber, yNumber;
            const Item xItem = ReadItem(xCell, false, xNumber);
            const Item yItem = ReadItem(yCell, false, yNumber);
            CsvToken data;
            data.offset = static_cast<std::size_t>(token.data() - text.data());
            std::size_t to = line.size();
            while (to > p && IsBlank(line[to - 1])) --to;
            data.length = to - p;
            data.kind = KindOf(xItem, yItem);
            if (xItem == Item::Number) {
                data.x = ConvertDecimal<double>(xNumber);
                data.pointX = ConvertDecimal<float>(xNumber);
                data.unit = LastDigitUnit(xNumber);
            }
            if (data.kind == CsvToken::Kind::Pair) {
                data.pointY = ConvertDecimal<float>(yNumber);
                if (data.pointY == kNotRead) {
                    data.kind = CsvToken::Kind::XOnly;
                } else {
                    data.pair = static_cast<std::int32_t>(xs.size());
                    xs.push_back(data.x);
                    units.push_back(data.unit);
                }
            }
            tokens.push_back(data);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }

    // The pairs that are the data: the run found on the whole file. Where its first two share
    // their x, the first is a line before the data (a header giving the range), unless the x
    // values are only written too coarsely to tell the points apart.
    const DataRun run = FindDataRun(xs);
    std::vector<char> kept(run.kept.begin(), run.kept.end());
    std::vector<std::int32_t> firstTwo;
    double finest = HUGE_VAL;
    double low = HUGE_VAL, high = -HUGE_VAL;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(xs.size()); ++i) {
        if (!kept[i]) continue;
        if (firstTwo.size() < 2) firstTwo.push_back(i);
        finest = std::min(finest, units[i]);
        low = std::min(low, xs[i]);
        high = std::max(high, xs[i]);
        ++count;
    }
    if (firstTwo.size() == 2 && xs[firstTwo[0]] == xs[firstTwo[1]] && (high - low) / (count - 1) >= finest)
        kept[firstTwo[0]] = 0;

    // The points in file order, and each token left out with why. Before the data only a pair or
    // a value not a number is named, the rest being a header. Tokens after a point are held until
    // the next point shows whether they stand among the data, where one without a pair of its own
    // is a point that repeats the last y, when its x goes on between the points around it.
    LineNumbers numbers(text);
    LeftOutLines out;
    auto leaveOut = [&](const CsvToken& token, LeftOutReason reason) {
        if (!leftOut) return;
        if (!out.Lists()) {
            ++out.count;
            return;
        }
        out.Add(numbers.At(token.offset), text.substr(token.offset, token.length), reason);
    };
    using Kind = CsvToken::Kind;
    // A held token that is no point wherever it stands: a pair off the data, a value not a number.
    auto leftOutWherever = [&](const CsvToken& token) {
        if (token.kind == Kind::Pair) leaveOut(token, LeftOutReason::NotInSequence);
        else if (token.kind == Kind::NotANumber || token.kind == Kind::NotANumberX)
            leaveOut(token, LeftOutReason::NotANumber);
        else return false;
        return true;
    };
    bool havePoint = false;
    float firstX = kNotRead, lastX = kNotRead, lastY = kNotRead;
    double previous = 0;  // the x of the last point taken
    // A point of a token without an x of its own stands at the last x: the spacing is then the
    // file's order alone, and the profile is not resampled.
    bool eachPointAtItsX = true;
    std::vector<const CsvToken*> held;
    for (const CsvToken& token : tokens) {
        const bool point = token.kind == Kind::Pair && kept[token.pair];
        if (!havePoint && !point) {
            if (token.kind == Kind::Pair) leaveOut(token, LeftOutReason::NotInSequence);
            else if (token.kind == Kind::NotANumber) leaveOut(token, LeftOutReason::NotANumber);
            continue;
        }
        if (!point) {
            held.push_back(&token);
            continue;
        }
        for (const CsvToken* among : held) {
            if (leftOutWherever(*among)) continue;
            if (among->kind == Kind::NoPair) {
                points.Add(lastX, lastY);
                eachPointAtItsX = false;
            } else if (!run.GoesOn(previous, among->x) || !run.GoesOn(among->x, token.x)) {
                leaveOut(*among, LeftOutReason::NotInSequence);
            } else {
                points.Add(among->pointX, lastY, among->unit);
                previous = among->x;
                lastX = among->pointX;
            }
        }
        held.clear();
        points.Add(token.pointX, token.pointY, token.unit);
        if (!havePoint) firstX = token.pointX;
        havePoint = true;
        previous = token.x;
        lastX = token.pointX;
        lastY = token.pointY;
    }
    // What follows the last point is no data: a count, a total, a word.
    for (const CsvToken* after : held) {
        if (leftOutWherever(*after)) continue;
        const bool far = after->kind == Kind::XOnly && !run.IsNextStep(previous, after->x);
        leaveOut(*after, far ? LeftOutReason::NotInSequence : LeftOutReason::NoPairAfterTheData);
    }
    if (leftOut) *leftOut = std::move(out);
    return FinishTextPoints(record, points, firstX, lastX, RangeRule::Csv, path, eachPointAtItsX);
}

}  // namespace trov::pattern::io
