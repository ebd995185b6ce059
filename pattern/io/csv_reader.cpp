#include "pattern/io/csv_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/row_numbers.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "pattern/io/thousands.h"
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
        WordY,        // an x and a word for its y ("-", "n.d."): among the data a value not given
        WordX,        // a word for x and a second value: among the data a value not given
    };
    std::size_t offset;  // of the token in the text
    std::size_t length;  // of the line from the token on, without the blanks at its end
    double x = 0;
    double unit = 0;  // the value of the last digit x is written with
    float pointX = 0, pointY = 0;
    std::int32_t pair = -1;  // Pair: its index among the pairs
    std::int32_t emptyColumn = 0;  // WordY, WordX: the column, from 1, of a cell left empty; 0 for a word
    Kind kind = Kind::Pair;
};

CsvToken::Kind KindOf(Item x, Item y) {
    using Kind = CsvToken::Kind;
    const bool yValue = y == Item::Number || y == Item::NotANumber;
    if (x == Item::Number && y == Item::Number) return Kind::Pair;
    if (x == Item::Number)
        return y == Item::NotANumber ? Kind::NotANumber : y == Item::Word ? Kind::WordY : Kind::XOnly;
    if (x == Item::NotANumber) return yValue ? Kind::NotANumber : Kind::NotANumberX;
    if (x == Item::Word && y != Item::Absent) return Kind::WordX;
    return Kind::NoPair;
}

// A cell up to a comma or a blank; a text in double quotes is one cell, whatever it holds.
std::size_t CellEnd(std::string_view line, std::size_t p) {
    bool quoted = false;
    for (; p < line.size(); ++p) {
        if (line[p] == '"') quoted = !quoted;
        else if (!quoted && (line[p] == ',' || IsBlank(line[p]))) break;
    }
    return p;
}

// The first comma from p on that parts two cells (none within double quotes).
std::size_t CommaFrom(std::string_view line, std::size_t p) {
    bool quoted = false;
    for (; p < line.size(); ++p) {
        if (line[p] == '"') quoted = !quoted;
        else if (!quoted && line[p] == ',') return p;
    }
    return std::string_view::npos;
}

// The x and y cells of a line from p on: x up to a comma or a blank, y after the comma that parts
// them, with any blanks around it ("20.0, 49"), up to the next comma or blank; end is where the
// last cell read ends.
struct CsvCells {
    std::string_view x, y;
    std::size_t end = 0;
    bool parted = false;  // a comma follows x
};
CsvCells CellsAt(std::string_view line, std::size_t p) {
    CsvCells cells;
    cells.end = CellEnd(line, p);
    cells.x = line.substr(p, cells.end - p);
    std::size_t comma = cells.end;
    SkipBlanks(line, comma);
    if (comma >= line.size() || line[comma] != ',') return cells;
    cells.parted = true;
    std::size_t y = comma + 1;
    SkipBlanks(line, y);
    cells.end = CellEnd(line, y);
    cells.y = line.substr(y, cells.end - y);
    if (cells.y.empty()) cells.end = comma + 1;
    return cells;
}

std::string_view Trimmed(std::string_view cell) {
    while (!cell.empty() && IsBlank(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && IsBlank(cell.back())) cell.remove_suffix(1);
    return cell;
}

// The x and y cells of a line whose first cell begins at p, taken from the columns given (from
// 0; y after x), parted at the line's commas; from receives where the x cell begins.
CsvCells ColumnCellsAt(std::string_view line, std::size_t p, std::int32_t xColumn, std::int32_t yColumn,
                       std::size_t& from) {
    CsvCells cells;
    from = line.size();
    cells.end = line.size();
    std::size_t begin = p;
    for (std::int32_t k = 0; k <= yColumn; ++k) {
        const std::size_t comma = CommaFrom(line, begin);
        const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
        const std::string_view cell = Trimmed(line.substr(begin, stop - begin));
        if (k == xColumn) {
            from = begin;
            cells.x = cell;
        } else if (k == yColumn) {
            cells.parted = true;
            cells.y = cell;
            cells.end = stop;
        }
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    if (from < line.size()) SkipBlanks(line, from);
    if (!cells.parted) cells.end = line.size();
    return cells;
}

// The cells of a line parted at its commas (none within double quotes), without blanks around them.
std::vector<std::string_view> CommaCells(std::string_view line) {
    std::vector<std::string_view> cells;
    for (std::size_t p = 0;;) {
        const std::size_t comma = CommaFrom(line, p);
        cells.push_back(Trimmed(line.substr(p, comma == std::string_view::npos ? comma : comma - p)));
        if (comma == std::string_view::npos) break;
        p = comma + 1;
    }
    return cells;
}

// The first three cells of each line that is no comment, parted at its commas, and the line that
// names the columns, for the judgement of a first column of row numbers (JudgeFirstColumn).
FirstColumnReading CsvFirstColumn(std::string_view text, bool thousands) {
    std::vector<LeadingCells> cells;
    std::deque<std::string> held;  // numbers without their thousands' commas
    ColumnNames names;
    bool data = false;
    std::string_view lastOther;  // the last line before the data that is no pair of numbers
    std::int32_t lastOtherLine = 0;
    LineCursor lines(text, kCsvLineLimit);
    LineNumbers numbers(text);
    std::string first, second, more;
    ColumnTracks columns;
    columns.lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n') +
                                              std::count(text.begin(), text.end(), '\r')) + 1;
    std::string_view line;
    while (lines.Next(line)) {
        line = Trimmed(UpToNul(line));
        if (line.empty()) continue;
        const bool comment = line.front() == '#';
        const std::size_t firstComma = CommaFrom(line, 0);
        LeadingCells lead;
        if (firstComma != std::string_view::npos) {
            const std::size_t secondComma = CommaFrom(line, firstComma + 1);
            lead.first = WithoutThousands(Unquoted(Trimmed(line.substr(0, firstComma))), thousands, first);
            lead.second = WithoutThousands(
                Unquoted(Trimmed(line.substr(firstComma + 1, secondComma == std::string_view::npos
                                                                 ? secondComma
                                                                 : secondComma - firstComma - 1))),
                thousands, second);
            lead.third = secondComma != std::string_view::npos;
        }
        std::string_view a, b;
        const bool numeric = !comment && firstComma != std::string_view::npos &&
                             ReadItem(lead.first, false, a) == Item::Number &&
                             ReadItem(lead.second, false, b) == Item::Number;
        if (numeric) {
            // The columns after the first, for the judgement of the intensities' column.
            ++columns.numeric;
            columns.Add(1, lead.second);
            std::size_t from = CommaFrom(line, firstComma + 1);
            for (int k = 2; from != std::string_view::npos && columns.Wants(k); ++k) {
                const std::size_t comma = CommaFrom(line, from + 1);
                columns.Add(k, WithoutThousands(
                                   Unquoted(Trimmed(line.substr(
                                       from + 1, comma == std::string_view::npos ? comma : comma - from - 1))),
                                   thousands, more));
                from = comma;
            }
        }
        if (!numeric && !data) {
            lastOther = line;
            lastOtherLine = numbers.At(static_cast<std::size_t>(line.data() - text.data()));
        } else if (numeric && !data && !lastOther.empty()) {
            // The line above the first pair of numbers names the columns, unless it gives a value.
            std::string_view named = lastOther;
            if (named.front() == '#') named.remove_prefix(1);
            const std::vector<std::string_view> nameCells = CommaCells(named);
            const std::string_view firstName = Unquoted(nameCells.front());
            if (!firstName.ends_with(':')) {
                names.found = true;
                names.line = lastOtherLine;
                names.first = std::string(firstName);
                names.cells = static_cast<std::int32_t>(nameCells.size());
                names.dataCells = static_cast<std::int32_t>(CommaCells(line).size());
                for (std::string_view cell : nameCells) names.all.emplace_back(Unquoted(cell));
            }
        }
        data = data || numeric;
        if (comment || firstComma == std::string_view::npos) continue;
        // Cells that outlive the line's buffers.
        if (lead.first.data() == first.data()) lead.first = held.emplace_back(first);
        if (lead.second.data() == second.data()) lead.second = held.emplace_back(second);
        cells.push_back(lead);
    }
    return JudgeFirstColumn(cells, names, columns);
}

// The pairs of a file whose lines are out of x order, read in the order of their x: every pair is
// a point (with kept, those it marks; the others are named, but for the lines of a range said
// whole, run.leftRangeOf), and a line among them that gives none is named (LoadCSV).
std::int32_t ReadInXOrder(PatternRecord& record, const char* path, const std::vector<CsvToken>& tokens,
                          const std::vector<double>& xs, std::string_view text, LineNumbers& numbers,
                          LeftOutLines& out, LeftOutLines* leftOut, const std::vector<char>* kept = nullptr,
                          const DataRun* run = nullptr) {
    TextPoints points;
    if (!points.Reserve()) return 1;
    auto taken = [&](std::int32_t i) { return !kept || (*kept)[static_cast<std::size_t>(i)]; };
    std::vector<const CsvToken*> pair(xs.size());
    std::size_t from = text.size(), to = 0;
    for (const CsvToken& token : tokens) {
        if (token.pair < 0) continue;
        pair[static_cast<std::size_t>(token.pair)] = &token;
        if (!taken(token.pair)) continue;
        from = std::min(from, token.offset);
        to = std::max(to, token.offset);
    }
    for (const CsvToken& token : tokens) {
        if (token.pair >= 0 && !taken(token.pair)) {
            if (run && run->leftRangeOf[static_cast<std::size_t>(token.pair)] >= 0) continue;
            if (leftOut && out.Lists()) out.Add(numbers.At(token.offset), text.substr(token.offset, token.length),
                                                LeftOutReason::NotInSequence);
            else if (leftOut) ++out.count;
            continue;
        }
        if (token.pair >= 0) continue;
        const bool among = token.offset > from && token.offset < to;
        using Kind = CsvToken::Kind;
        // Before and after the points only a pair with a value not a number is named, a header
        // of words being none.
        if (!among && token.kind != Kind::NotANumber) continue;
        LeftOutReason reason = LeftOutReason::NotANumber;
        if (token.kind == Kind::XOnly) reason = LeftOutReason::NoIntensity;
        if (token.emptyColumn > 0 && reason == LeftOutReason::NotANumber) reason = LeftOutReason::EmptyCell;
        if (!leftOut) continue;
        if (!out.Lists()) {
            ++out.count;
            continue;
        }
        out.Add(numbers.At(token.offset), text.substr(token.offset, token.length), reason, token.emptyColumn);
    }
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (taken(static_cast<std::int32_t>(i))) at.push_back(i);
    std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    for (std::size_t i : at) points.Add(pair[i]->pointX, pair[i]->pointY, pair[i]->unit);
    const float firstX = pair[at.front()]->pointX, lastX = pair[at.back()]->pointX;
    if (leftOut) *leftOut = std::move(out);
    return FinishTextPoints(record, points, firstX, lastX, RangeRule::Csv, path);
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
    std::vector<std::string_view> xWritten;  // each pair's x as the file writes it
    // Numbers in quotes with commas between groups of three digits ("1,027") are read as
    // thousands where the file shows its decimals with points.
    const ThousandsReading thousands = JudgeThousands(text, true);
    const bool readThousands = thousands.kind == ThousandsReading::Kind::Read;
    std::string xHeld, yHeld;
    const FirstColumnReading firstColumn = CsvFirstColumn(text, readThousands);
    const bool rowNumbers = firstColumn.rowNumbers;
    if (firstColumn.noIntensity) {
        if (leftOut) leftOut->firstColumn = firstColumn;
        return kNoIntensityColumn;
    }
    // x and y from other columns than the first two (after row numbers): the column after x goes
    // on as an x does.
    const bool chosenColumns = firstColumn.yColumn >= 0;
    try {
        LineCursor lines(text, kCsvLineLimit);
        std::string_view line;
        while (lines.Next(line)) {
            line = UpToNul(line);
            std::size_t p = 0;
            SkipBlanks(line, p);
            if (p < line.size() && line[p] == '#') continue;
            // The line as it is shown starts where it does; its pair after the row's number.
            std::size_t from = p;
            if (const std::size_t comma = CommaFrom(line, p);
                !chosenColumns && rowNumbers && comma != std::string_view::npos) {
                from = comma + 1;
                SkipBlanks(line, from);
            }
            const CsvCells cells = chosenColumns ? ColumnCellsAt(line, p, firstColumn.xColumn, firstColumn.yColumn, from)
                                                 : CellsAt(line, from);
            const std::string_view token = line.substr(from, cells.end - from);
            if (token.size() < 3) continue;
            std::string_view xNumber, yNumber;
            const Item xItem = ReadItem(WithoutThousands(Unquoted(cells.x), readThousands, xHeld), false, xNumber);
            const Item yItem = ReadItem(WithoutThousands(Unquoted(cells.y), readThousands, yHeld), false, yNumber);
            CsvToken data;
            data.offset = static_cast<std::size_t>(line.data() + p - text.data());
            std::size_t to = line.size();
            while (to > p && IsBlank(line[to - 1])) --to;
            data.length = to - p;
            data.kind = KindOf(xItem, yItem);
            // A cell left empty between commas is a value not given, as data-frame libraries write
            // one: named with its column, never a point that repeats the last y.
            const std::int32_t xColumn = chosenColumns ? firstColumn.xColumn + 1 : rowNumbers ? 2 : 1;
            const std::int32_t yColumn = chosenColumns ? firstColumn.yColumn + 1 : xColumn + 1;
            if (cells.parted && xItem == Item::Number && Unquoted(cells.y).empty()) {
                data.kind = CsvToken::Kind::WordY;
                data.emptyColumn = yColumn;
            } else if (cells.parted && Unquoted(cells.x).empty() &&
                       (yItem == Item::Number || yItem == Item::NotANumber)) {
                data.kind = CsvToken::Kind::WordX;
                data.emptyColumn = xColumn;
            }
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
                    xWritten.push_back(Unquoted(cells.x));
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
    LineNumbers numbers(text);
    LeftOutLines out;
    out.firstColumn = firstColumn;
    if (readThousands) {
        out.thousandsLine = thousands.line;
        out.thousandsCell = thousands.cell;
    }
    std::vector<std::size_t> pairOffset(xs.size());
    for (const CsvToken& token : tokens)
        if (token.pair >= 0) pairOffset[static_cast<std::size_t>(token.pair)] = token.offset;
    // Lines out of x order as a whole are read in the order of their x; where two share an x, the
    // file is refused: which would go first, or whether they are one point, the file does not say.
    const XOrder order = JudgeXOrder(xs, run);
    if (NoteXOrder(order, text, pairOffset, xWritten, out)) {
        if (leftOut) *leftOut = std::move(out);
        return kLinesNotInXOrder;
    }
    if (order.unordered) {
        return ReadInXOrder(record, path, tokens, xs, text, numbers, out, leftOut);
    }
    std::vector<char> kept(run.kept.begin(), run.kept.end());
    // Runs of pairs left out whole are said as ranges, not line by line: the points read at
    // either end are those of the lowest and the highest x kept.
    auto noteRanges = [&] {
        if (run.leftRanges.empty()) return;
        std::size_t low = xs.size(), high = xs.size();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!kept[i]) continue;
            if (low == xs.size() || xs[i] < xs[low]) low = i;
            if (high == xs.size() || xs[i] > xs[high]) high = i;
        }
        if (low < xs.size()) NoteLeftRanges(run, xs, text, pairOffset, xWritten, low, high, out);
    };
    // Lines out of their place among the data (two neighbouring lines swapped by hand) are points
    // at the x they give: the data are then read in the order of their x.
    if (KeepLinesOutOfPlace(xs, run, kept)) {
        std::size_t before = xs.size();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!kept[i]) continue;
            if (before < xs.size() && (xs[i] - xs[before]) * run.direction < 0) {
                out.unorderedLine = LineNumbers(text).At(pairOffset[i]);
                out.unorderedBefore = std::string(xWritten[before]);
                out.unorderedX = std::string(xWritten[i]);
                break;
            }
            before = i;
        }
        out.unorderedPoints = static_cast<std::int32_t>(std::count(kept.begin(), kept.end(), 1));
        noteRanges();
        return ReadInXOrder(record, path, tokens, xs, text, numbers, out, leftOut, &kept, &run);
    }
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
    noteRanges();
    const auto start = std::find(kept.begin(), kept.end(), 1);
    const bool haveStart = start != kept.end();
    const double dataStart = haveStart ? xs[static_cast<std::size_t>(start - kept.begin())] : 0;

    // The points in file order, and each token left out with why. Before the data only a pair, a
    // value not a number, or a word for the y of the step before the first point is named, the
    // rest being a header. Tokens after a point are held until the next point shows whether they
    // stand among the data, where a value written as a word is no point, and one without a pair of
    // its own is a point that repeats the last y, when its x goes on between the points around it.
    auto leaveOut = [&](const CsvToken& token, LeftOutReason reason) {
        // The pairs of a range left out whole are said as one (noteRanges).
        if (!leftOut || (token.pair >= 0 && run.leftRangeOf[static_cast<std::size_t>(token.pair)] >= 0)) return;
        if (!out.Lists()) {
            ++out.count;
            return;
        }
        if (token.emptyColumn > 0 && reason == LeftOutReason::NotANumber) reason = LeftOutReason::EmptyCell;
        out.Add(numbers.At(token.offset), text.substr(token.offset, token.length), reason, token.emptyColumn);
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
            else if (token.kind == Kind::WordY && haveStart && run.IsNextStep(token.x, dataStart))
                leaveOut(token, LeftOutReason::NotANumber);
            continue;
        }
        if (!point) {
            held.push_back(&token);
            continue;
        }
        for (const CsvToken* among : held) {
            if (leftOutWherever(*among)) continue;
            if (among->kind == Kind::WordY || among->kind == Kind::WordX) {
                leaveOut(*among, LeftOutReason::NotANumber);
            } else if (among->kind == Kind::NoPair) {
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
        const bool withX = after->kind == Kind::XOnly || after->kind == Kind::WordY;
        const bool far = withX && !run.IsNextStep(previous, after->x);
        leaveOut(*after, far                             ? LeftOutReason::NotInSequence
                         : after->kind == Kind::WordY ? LeftOutReason::NotANumber
                                                      : LeftOutReason::NoPairAfterTheData);
    }
    if (leftOut) *leftOut = std::move(out);
    return FinishTextPoints(record, points, firstX, lastX, RangeRule::Csv, path, eachPointAtItsX);
}

}  // namespace trov::pattern::io
