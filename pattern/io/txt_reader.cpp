#include "pattern/io/txt_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/io/byte_reader.h"
#include "pattern/io/text_profile.h"
#include "pattern/io/text_scan.h"
#include "pattern/io/x_sequence.h"

namespace trov::pattern::io {

namespace {

// Whether the word is the lower-case text given, in any case.
bool SameLetters(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// A word written where a value should be, to say that there is none: "nan", "inf" and their
// signed and capitalised forms (numpy, R), "NA", a spreadsheet's "#N/A", "#NUM!", "#DIV/0!" and
// "#VALUE!", and older C runtimes' "1.#INF", "-1.#IND", "1.#QNAN" with the digits printf adds.
// The number scanner reads none of them, except the last ones as the number 1.
bool IsNotANumberWord(std::string_view word) {
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    for (std::string_view known : {"nan", "inf", "infinity", "na", "n/a", "#n/a", "#num!", "#div/0!", "#value!"})
        if (SameLetters(word, known)) return true;
    if (!word.starts_with("1.#")) return false;
    word.remove_prefix(3);
    while (!word.empty() && IsDigit(word.back())) word.remove_suffix(1);
    return SameLetters(word, "inf") || SameLetters(word, "ind") || SameLetters(word, "qnan") ||
           SameLetters(word, "snan");
}

// The value of the last digit written in a number ("20.01": 0.01, "2.5e3": 100, "20": 1).
double LastDigitUnit(std::string_view number) {
    int decimals = 0;
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, mark);
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos) decimals = static_cast<int>(mantissa.size() - point - 1);
    int exponent = 0;
    if (mark != std::string_view::npos) {
        std::size_t pos = mark + 1;
        ScanInt(number, pos, exponent);
    }
    return std::pow(10.0, static_cast<double>(exponent) - decimals);
}

// The lines of both lists in file order, as many as a list holds, and the count of both.
LeftOutLines Merged(const LeftOutLines& a, const LeftOutLines& b) {
    LeftOutLines all;
    all.count = a.count + b.count;
    std::merge(a.listed.begin(), a.listed.end(), b.listed.begin(), b.listed.end(), std::back_inserter(all.listed),
               [](const LeftOutLine& l, const LeftOutLine& r) { return l.number < r.number; });
    if (all.listed.size() > LeftOutLines::kListed) all.listed.resize(LeftOutLines::kListed);
    return all;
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

    LineNumbers numbers(text);
    LeftOutLines strays, repeats;
    auto leaveOut = [&](LeftOutLines& list, std::string_view line, std::size_t from, LeftOutReason reason) {
        if (!leftOut) return;
        if (!list.Lists()) {
            ++list.count;
            return;
        }
        const std::size_t offset = static_cast<std::size_t>(line.data() - text.data());
        std::size_t to = line.size();
        while (to > from && IsBlank(line[to - 1])) --to;
        list.Add(numbers.At(offset), shown.substr(offset + from, to - from), reason);
    };

    std::string name;
    bool nameFound = false;
    bool haveFirst = false;
    float firstX = kNotRead;
    float lastX = kNotRead;
    XSequence sequence;
    std::vector<std::int32_t> repeated;  // the points whose x repeats the point before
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
        const std::string_view xWord = line.substr(p, end - p);
        std::size_t r = end;
        std::string_view yWord;
        ScanWord(line, r, yWord);
        const bool xNone = IsNotANumberWord(xWord), yNone = IsNotANumberWord(yWord);
        std::size_t q = 0;
        float x;
        const bool xRead = !xNone && ScanFloat(xWord, q, x);
        if (!xRead || yNone) {
            // A data line that says it has no value is left out; so is any other line whose x
            // is no number, as before.
            std::size_t s = 0;
            float value;
            if ((xRead || xNone) && (yNone || ScanFloat(yWord, s, value)))
                leaveOut(strays, line, p, LeftOutReason::NotANumber);
            continue;
        }
        const std::string_view xNumber = xWord.substr(0, DecimalLength(xWord));
        const double xValue = ConvertDecimal<double>(xNumber);
        r = end;
        float y;
        const bool yRead = ScanFloat(line, r, y);
        // Leading points of intensity 0 are skipped: the first x is the first with a signal.
        const bool first = yRead && points.Count() == 0 && !haveFirst && y != 0;
        const bool point = yRead && y != kNotRead && (haveFirst || first);
        // A line that does not go on from the points before it is no point and no last x: a
        // count under the data, a stray 0, a second scan starting over.
        if (yRead ? !sequence.Continues(xValue) : !sequence.IsNextStep(xValue)) {
            leaveOut(strays, line, p, LeftOutReason::NotInSequence);
            continue;
        }
        lastX = x;
        if (first) {
            firstX = x;
            haveFirst = true;
        }
        if (!point) continue;
        const bool again = sequence.Repeats(xValue);
        sequence.Take(xValue, LastDigitUnit(xNumber));
        if (!points.Add(x, y) || !again) continue;
        repeated.push_back(points.Count() - 1);
        leaveOut(repeats, line, p, LeftOutReason::RepeatedX);
    }
    // A repeated x is a point counted twice, which would move every later point by a step;
    // unless the x values are only written too coarsely to tell their points apart.
    if (!repeated.empty() && !sequence.WrittenCoarserThanItsStep()) {
        TextPoints kept;
        if (!kept.Reserve()) return 1;
        auto next = repeated.begin();
        for (std::int32_t i = 0; i < points.Count(); ++i) {
            if (next != repeated.end() && *next == i) {
                ++next;
                continue;
            }
            kept.Add(points.x[i], points.y[i]);
        }
        points = std::move(kept);
    } else {
        repeats = {};
    }
    if (leftOut) *leftOut = Merged(strays, repeats);
    if (int code = FinishTextPoints(record, points, firstX, lastX, RangeRule::Txt, path)) return code;
    ItemWriter(record).String("Chemical Name", NameOrUnknown(name));
    return 0;
}

}  // namespace trov::pattern::io
