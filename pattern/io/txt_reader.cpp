#include "pattern/io/txt_reader.h"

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

// A line of the file that looks like data, as read before the data are found.
struct DataLine {
    enum class Kind : std::uint8_t {
        Point,         // x and y
        XOnly,         // an x and no intensity
        NotANumber,    // two values of which one is not a number
        NotANumberX,   // a first value that is not a number and no second
        WordY,         // an x and a word for its intensity ("-", "n.d."): among the data a value not given
        WordX,         // a word for x and a second value: among the data a value not given
    };
    std::size_t offset;       // of the line in the text
    double x = 0;             // XOnly, WordY: its x
    std::int32_t point = -1;  // Point: its index among the points
    std::uint16_t from = 0;   // where its first item begins (a line is at most kTextLineLimit long)
    std::uint16_t length = 0;
    std::uint8_t emptyColumn = 0;  // WordY, WordX: the column, from 1, of a cell left empty; 0 for a word
    Kind kind = Kind::Point;
};
static_assert(kTextLineLimit <= UINT16_MAX);

// The end of the item that begins at p (up to a blank).
std::size_t ItemEnd(std::string_view line, std::size_t p) {
    while (p < line.size() && !IsBlank(line[p])) ++p;
    return p;
}

// Where the item of the given place (from 0) begins in a line whose first item begins at p; the
// line's end when it holds fewer.
std::size_t ItemStart(std::string_view line, std::size_t p, std::int32_t place) {
    for (; place > 0 && p < line.size(); --place) {
        p = ItemEnd(line, p);
        SkipBlanks(line, p);
    }
    return std::min(p, line.size());
}

// Whether the blanks from p to the next item (or the line's end) hold a tab and nothing but tabs
// after it but blanks at the line's end: at least `tabs` tabs in a row, as a cell left empty in a
// table parted by tabs.
bool EmptyTabCellAt(std::string_view line, std::size_t p, int tabs) {
    while (p < line.size() && line[p] == ' ') ++p;
    int run = 0;
    while (p < line.size() && line[p] == '\t') ++run, ++p;
    if (run == 0) return false;
    std::size_t q = p;
    SkipBlanks(line, q);
    return run >= tabs || q == line.size();
}

// The cells of a names line: parted by tabs where it holds one, else by blanks outside double quotes.
std::vector<std::string_view> NameCells(std::string_view line) {
    std::vector<std::string_view> cells;
    const bool tabs = line.find('\t') != std::string_view::npos;
    std::size_t p = 0;
    if (!tabs) SkipBlanks(line, p);
    while (p < line.size()) {
        std::size_t end = p;
        bool quoted = false;
        for (; end < line.size(); ++end) {
            if (line[end] == '"') quoted = !quoted;
            else if (!quoted && (tabs ? line[end] == '\t' : IsBlank(line[end]))) break;
        }
        std::string_view cell = line.substr(p, end - p);
        while (!cell.empty() && IsBlank(cell.front())) cell.remove_prefix(1);
        while (!cell.empty() && IsBlank(cell.back())) cell.remove_suffix(1);
        cells.push_back(Unquoted(cell));
        if (end >= line.size()) break;
        p = end + 1;
        if (!tabs) SkipBlanks(line, p);
    }
    if (!tabs)
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// How the first column of the text is taken (JudgeFirstColumn), its items parted by blanks.
FirstColumnReading TextFirstColumn(std::string_view text, bool thousands) {
    std::vector<LeadingCells> cells;
    std::deque<std::string> held;  // numbers without their thousands' commas
    ColumnNames names;
    bool data = false;
    std::string_view lastOther;  // the last line before the data that is no line of numbers
    std::int32_t lastOtherLine = 0;
    LineCursor lines(text, kTextLineLimit);
    LineNumbers numbers(text);
    std::string first, second, more;
    ColumnTracks columns;
    columns.lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n') +
                                              std::count(text.begin(), text.end(), '\r')) + 1;
    std::string_view line;
    while (lines.Next(line)) {
        std::size_t p = 0;
        SkipBlanks(line, p);
        if (p >= line.size()) continue;
        const bool comment = line[p] == '#' || line[p] == 'I';
        LeadingCells lead;
        std::size_t end = ItemEnd(line, p);
        lead.first = WithoutThousands(Unquoted(line.substr(p, end - p)), thousands, first);
        std::size_t q = end;
        SkipBlanks(line, q);
        const std::size_t secondEnd = ItemEnd(line, q);
        lead.second = WithoutThousands(Unquoted(line.substr(q, secondEnd - q)), thousands, second);
        std::size_t r = secondEnd;
        SkipBlanks(line, r);
        lead.third = r < line.size() || EmptyTabCellAt(line, secondEnd, 1);
        std::string_view a, b;
        const bool numeric = !comment && ReadItem(lead.first, false, a) == Item::Number &&
                             ReadItem(lead.second, false, b) == Item::Number;
        if (numeric) {
            // The columns after the first, for the judgement of the intensities' column.
            ++columns.numeric;
            columns.Add(1, lead.second);
            for (int k = 2; r < line.size() && columns.Wants(k); ++k) {
                const std::size_t e = ItemEnd(line, r);
                columns.Add(k, WithoutThousands(Unquoted(line.substr(r, e - r)), thousands, more));
                r = e;
                SkipBlanks(line, r);
            }
        }
        if (!numeric && !data) {
            lastOther = line;
            lastOtherLine = numbers.At(static_cast<std::size_t>(line.data() - text.data()));
        } else if (numeric && !data && !lastOther.empty()) {
            // The line above the first line of numbers names the columns, unless it gives a
            // value ("ID: name", "Wavelength: 1.54").
            std::string_view named = lastOther;
            std::size_t k = 0;
            SkipBlanks(named, k);
            if (k < named.size() && named[k] == '#') named.remove_prefix(k + 1);
            const std::vector<std::string_view> nameCells = NameCells(named);
            if (!nameCells.empty() && !nameCells.front().ends_with(':')) {
                names.found = true;
                names.line = lastOtherLine;
                names.first = std::string(nameCells.front());
                names.cells = static_cast<std::int32_t>(nameCells.size());
                names.dataCells = static_cast<std::int32_t>(NameCells(line).size());
                for (std::string_view cell : nameCells) names.all.emplace_back(cell);
            }
        }
        data = data || numeric;
        if (comment) continue;
        // Cells that outlive the line's buffers.
        if (lead.first.data() == first.data()) lead.first = held.emplace_back(first);
        if (lead.second.data() == second.data()) lead.second = held.emplace_back(second);
        cells.push_back(lead);
    }
    return JudgeFirstColumn(cells, names, columns);
}

}  // namespace

std::int32_t LoadTXT(PatternRecord& record, const char* path, std::int32_t mode, LeftOutLines* leftOut) {
    if (leftOut) *leftOut = {};
    std::vector<unsigned char> bytes;
    if (int err = ReadFileBytes(path, bytes)) return err;
    const std::string_view file = FileText(bytes);
    // Character by character: NULs are dropped (text saved as UTF-16 reads as its low bytes),
    // and in mode 1 a comma is a decimal point. The lines left out are shown as they are written.
    std::string text, written;
    text.reserve(file.size());
    for (char c : file) {
        if (c == 0) continue;
        text.push_back(mode == 1 && c == ',' ? '.' : c);
        if (mode == 1 && leftOut) written.push_back(c);
    }
    const std::string_view shown = mode == 1 && leftOut ? std::string_view(written) : std::string_view(text);
    TextPoints points;
    if (!points.Reserve()) return 1;

    // The lines that look like data, and the x and y of those that give a point. The data are
    // found on the whole file before any line is taken or left out.
    std::string name;
    bool nameFound = false;
    std::vector<DataLine> dataLines;
    std::vector<double> xs;
    std::vector<float> pointX, pointY;
    std::vector<double> units;  // the value of the last digit each point's x is written with
    std::vector<std::string_view> xWritten;  // each point's x as the file writes it
    std::vector<std::size_t> pointLine;     // the offset of each point's line
    // Numbers with commas between groups of three digits are read as thousands where the file
    // shows its decimals with points (under a decimal comma every comma is a point).
    const ThousandsReading thousands = mode == 1 ? ThousandsReading{} : JudgeThousands(text, false);
    const bool readThousands = thousands.kind == ThousandsReading::Kind::Read;
    std::string xHeld, yHeld;
    // A first column of row numbers (a data frame with its index, a listing's point numbers): x
    // and y are the two items after it.
    const FirstColumnReading firstColumn = TextFirstColumn(text, readThousands);
    const bool rowNumbers = firstColumn.rowNumbers;
    if (firstColumn.noIntensity) {
        if (leftOut) leftOut->firstColumn = firstColumn;
        return kNoIntensityColumn;
    }
    // x and y from other columns than the first two (after row numbers): the column after x goes
    // on as an x does.
    const bool chosenColumns = firstColumn.yColumn >= 0;
    try {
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
            // The line as it is shown starts where it does; its x after the row's number.
            std::size_t from = p;
            std::uint8_t emptyColumn = 0;
            if (chosenColumns) {
                from = ItemStart(line, p, firstColumn.xColumn);
            } else if (rowNumbers) {
                const std::size_t rowEnd = ItemEnd(line, p);
                std::size_t next = rowEnd;
                SkipBlanks(line, next);
                if (next < line.size() && WrittenAsRowNumber(Unquoted(line.substr(p, rowEnd - p)))) {
                    from = next;
                    if (EmptyTabCellAt(line, rowEnd, 2)) emptyColumn = 2;
                }
            }
            const std::size_t end = ItemEnd(line, from);
            std::size_t r = chosenColumns ? ItemStart(line, p, firstColumn.yColumn) : end;
            std::string_view yWord;
            ScanWord(line, r, yWord);
            std::string_view xNumber, yNumber;
            const std::string_view xCell = Unquoted(line.substr(from, end - from));
            const Item xItem = ReadItem(WithoutThousands(xCell, readThousands, xHeld), mode == 1, xNumber);
            const Item yItem = ReadItem(WithoutThousands(Unquoted(yWord), readThousands, yHeld), mode == 1, yNumber);
            DataLine data;
            data.offset = static_cast<std::size_t>(line.data() - text.data());
            data.from = static_cast<std::uint16_t>(p);
            data.length = static_cast<std::uint16_t>(line.size());
            const bool yValue = yItem == Item::Number || yItem == Item::NotANumber;
            // A cell left empty in a table parted by tabs is a value not given: named with its
            // column, as a value written as a word is.
            if (!chosenColumns && emptyColumn == 0 && xItem == Item::Number && yItem == Item::Absent &&
                EmptyTabCellAt(line, end, 1))
                emptyColumn = rowNumbers && from != p ? 3 : 2;
            data.emptyColumn = emptyColumn;
            if (emptyColumn == 2 && rowNumbers && xItem == Item::Number) {
                // The x cell is empty: what stands after it is y.
                data.kind = DataLine::Kind::WordX;
            } else if (emptyColumn > 0 && xItem == Item::Number && yItem == Item::Absent) {
                data.kind = DataLine::Kind::WordY;
                data.x = ConvertDecimal<double>(xNumber);
            } else if (xItem == Item::Number && yItem == Item::Number) {
                const float y = ConvertDecimal<float>(yNumber);
                data.x = ConvertDecimal<double>(xNumber);
                if (y == kNotRead) {
                    data.kind = DataLine::Kind::XOnly;
                } else {
                    data.point = static_cast<std::int32_t>(xs.size());
                    xs.push_back(data.x);
                    pointX.push_back(ConvertDecimal<float>(xNumber));
                    pointY.push_back(y);
                    units.push_back(LastDigitUnit(xNumber));
                    xWritten.push_back(xCell);
                    pointLine.push_back(data.offset);
                }
            } else if (xItem == Item::Number && !yValue) {
                data.kind = yItem == Item::Word ? DataLine::Kind::WordY : DataLine::Kind::XOnly;
                data.x = ConvertDecimal<double>(xNumber);
            } else if ((xItem == Item::Number || xItem == Item::NotANumber) && yValue) {
                data.kind = DataLine::Kind::NotANumber;
            } else if (xItem == Item::NotANumber) {
                data.kind = DataLine::Kind::NotANumberX;
            } else if (xItem == Item::Word && yItem != Item::Absent) {
                data.kind = DataLine::Kind::WordX;
            } else {
                continue;
            }
            dataLines.push_back(data);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }

    // Which points are the data: the run found on the whole file, without the leading points of
    // intensity 0 (the first x is the first with a signal).
    const DataRun run = FindDataRun(xs);
    // Lines out of x order as a whole are read in the order of their x; where two share an x, the
    // file is refused: which would go first, or whether they are one point, the file does not say.
    const XOrder order = JudgeXOrder(xs, run);
    LineNumbers numbers(text);
    LeftOutLines out;
    if (NoteXOrder(order, text, pointLine, xWritten, out)) {
        out.firstColumn = firstColumn;
        if (leftOut) *leftOut = std::move(out);
        return kLinesNotInXOrder;
    }
    // Lines out of their place among the data (two neighbouring lines swapped by hand) are points
    // at the x they give: the data are then read in the order of their x.
    std::vector<char> kept(run.kept);
    const bool outOfPlace = !order.unordered && KeepLinesOutOfPlace(xs, run, kept);
    const bool sorted = order.unordered || outOfPlace;
    enum class Fate : char { Point, Skipped, Stray, Repeat };
    std::vector<Fate> fate(xs.size(), Fate::Stray);
    std::vector<std::int32_t> taken;
    std::vector<std::int32_t> inOrder(xs.size());
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(xs.size()); ++i) inOrder[i] = i;
    if (sorted)
        std::stable_sort(inOrder.begin(), inOrder.end(), [&](std::int32_t a, std::int32_t b) { return xs[a] < xs[b]; });
    for (std::int32_t i : inOrder) {
        if (!order.unordered && !kept[i]) continue;
        if (taken.empty() && pointY[i] == 0) {
            fate[i] = Fate::Skipped;
            continue;
        }
        fate[i] = Fate::Point;
        taken.push_back(i);
    }
    // A repeated x is a point counted twice, which would move every later point by a step;
    // unless the x values around it are only written too coarsely to tell their points apart
    // (steps drifting below the last written digit: 100, 101, 101, 102 for steps of 0.6). Where
    // the first two share their x, the first is the line before the data (a header giving the range).
    if (taken.size() > 1 && !order.unordered) {
        double finest = units[taken.front()];
        for (std::int32_t i : taken) finest = std::min(finest, units[i]);
        // Whether the x around taken[k] go on by less than the last written digit a line, over
        // the kRangePoints lines on either side.
        const auto range = static_cast<std::size_t>(kRangePoints);
        const auto coarseAt = [&](std::size_t k) {
            const std::size_t from = k > range ? k - range : 0, to = std::min(taken.size() - 1, k + range);
            return std::fabs(xs[taken[to]] - xs[taken[from]]) / static_cast<double>(to - from) < finest;
        };
        if (xs[taken[0]] == xs[taken[1]] && !coarseAt(0)) {
            fate[taken[0]] = Fate::Stray;
            taken.erase(taken.begin());
        }
        std::vector<std::int32_t> kept{taken.front()};
        for (std::size_t k = 1; k < taken.size(); ++k) {
            if (xs[taken[k]] == xs[kept.back()] && !coarseAt(k)) fate[taken[k]] = Fate::Repeat;
            else kept.push_back(taken[k]);
        }
        taken = std::move(kept);
    }

    if (outOfPlace) {
        // The first point whose x goes back, and the x of the point before it.
        std::int32_t before = -1;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(xs.size()); ++i) {
            if (fate[i] != Fate::Point) continue;
            if (before >= 0 && (xs[i] - xs[before]) * run.direction < 0) {
                out.unorderedLine = LineNumbers(text).At(pointLine[i]);
                out.unorderedBefore = std::string(xWritten[before]);
                out.unorderedX = std::string(xWritten[i]);
                break;
            }
            before = i;
        }
        out.unorderedPoints = static_cast<std::int32_t>(taken.size());
    }
    // Runs of lines left out whole are said as ranges, not line by line.
    if (!order.unordered && !taken.empty())
        NoteLeftRanges(run, xs, text, pointLine, xWritten, static_cast<std::size_t>(taken.front()),
                       static_cast<std::size_t>(taken.back()), out);
    // The points in file order, and each line left out with why: a line between the first and
    // the last point of the data is named whatever it lacks; before and after the data, only a
    // line that held two values, an x after the data, or a word for the intensity of the step
    // next to them.
    std::size_t dataFrom = text.size(), dataTo = 0;
    for (const DataLine& line : dataLines) {
        if (line.point < 0 || fate[line.point] != Fate::Point) continue;
        dataFrom = std::min(dataFrom, line.offset);
        dataTo = std::max(dataTo, line.offset);
    }
    auto leaveOut = [&](const DataLine& line, LeftOutReason reason) {
        if (!leftOut) return;
        if (!out.Lists()) {
            ++out.count;
            return;
        }
        const std::string_view whole = std::string_view(text).substr(line.offset, line.length);
        std::size_t to = whole.size();
        while (to > line.from && IsBlank(whole[to - 1])) --to;
        if (line.emptyColumn > 0 && reason == LeftOutReason::NotANumber) reason = LeftOutReason::EmptyCell;
        out.Add(numbers.At(line.offset), shown.substr(line.offset + line.from, to - line.from), reason,
                line.emptyColumn);
    };
    bool havePoint = false;
    double previous = 0;  // the x of the last point taken
    for (const DataLine& line : dataLines) {
        const bool among = line.offset > dataFrom && line.offset < dataTo;
        if (sorted) {
            // Read in x order: the points come after; a line among them that gives none is named,
            // and so is one whose point is left out.
            if (line.kind == DataLine::Kind::Point) {
                if (run.leftRangeOf[line.point] >= 0 && !order.unordered) continue;
                if (fate[line.point] == Fate::Stray) leaveOut(line, LeftOutReason::NotInSequence);
                else if (fate[line.point] == Fate::Repeat) leaveOut(line, LeftOutReason::RepeatedX);
                continue;
            }
            if (line.kind == DataLine::Kind::NotANumber) leaveOut(line, LeftOutReason::NotANumber);
            else if (!among || line.kind == DataLine::Kind::Point) continue;
            else if (line.kind == DataLine::Kind::XOnly) leaveOut(line, LeftOutReason::NoIntensity);
            else leaveOut(line, LeftOutReason::NotANumber);
            continue;
        }
        switch (line.kind) {
        case DataLine::Kind::Point:
            switch (fate[line.point]) {
            case Fate::Point:
                points.Add(pointX[line.point], pointY[line.point], units[line.point]);
                havePoint = true;
                previous = xs[line.point];
                break;
            case Fate::Skipped: break;
            case Fate::Stray:
                if (run.leftRangeOf[line.point] < 0) leaveOut(line, LeftOutReason::NotInSequence);
                break;
            case Fate::Repeat: leaveOut(line, LeftOutReason::RepeatedX); break;
            }
            break;
        case DataLine::Kind::XOnly:
            // An x without intensity is no point and no end of the range. Among the data it may be
            // a step whose intensity was not written; after them it is named as left out.
            if (!havePoint) break;
            if (among) {
                if (!run.IsNextStep(previous, line.x)) leaveOut(line, LeftOutReason::NotInSequence);
            } else {
                leaveOut(line, run.IsNextStep(previous, line.x) ? LeftOutReason::NoPairAfterTheData
                                                                : LeftOutReason::NotInSequence);
            }
            break;
        case DataLine::Kind::WordY:
            if (among) {
                leaveOut(line, LeftOutReason::NotANumber);
            } else if (!havePoint) {
                if (!taken.empty() && run.IsNextStep(line.x, xs[taken.front()]))
                    leaveOut(line, LeftOutReason::NotANumber);
            } else {
                leaveOut(line, run.IsNextStep(previous, line.x) ? LeftOutReason::NotANumber
                                                                : LeftOutReason::NotInSequence);
            }
            break;
        case DataLine::Kind::NotANumber: leaveOut(line, LeftOutReason::NotANumber); break;
        case DataLine::Kind::NotANumberX:
        case DataLine::Kind::WordX:
            if (among) leaveOut(line, LeftOutReason::NotANumber);
            break;
        }
    }
    if (sorted)
        for (std::int32_t i : taken) points.Add(pointX[i], pointY[i], units[i]);
    out.firstColumn = firstColumn;
    if (readThousands) {
        out.thousandsLine = thousands.line;
        out.thousandsCell = thousands.cell;
    }
    if (leftOut) *leftOut = std::move(out);
    const float firstX = taken.empty() ? kNotRead : pointX[taken.front()];
    const float lastX = taken.empty() ? kNotRead : pointX[taken.back()];
    if (int code = FinishTextPoints(record, points, firstX, lastX, RangeRule::Txt, path)) return code;
    ItemWriter(record).String("Chemical Name", NameOrUnknown(name));
    return 0;
}

}  // namespace trov::pattern::io
