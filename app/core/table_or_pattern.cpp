#include "app/core/table_or_pattern.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/core/numeric_file_kind.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// A number as a pattern file writes one, and the unit of its last written digit.
struct WrittenNumber {
    double value = 0;
    double unit = 1;
};

std::optional<WrittenNumber> ReadNumber(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    WrittenNumber n;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n.value);
    if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(n.value)) return std::nullopt;
    const std::size_t mark = field.find_first_of("eE");
    const std::string_view mantissa = field.substr(0, mark);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    int exponent = 0;
    if (mark != std::string_view::npos) {
        std::string_view e = field.substr(mark + 1);
        if (!e.empty() && e.front() == '+') e.remove_prefix(1);
        std::from_chars(e.data(), e.data() + e.size(), exponent);
    }
    n.unit = std::pow(10.0, exponent - decimals);
    return n;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t,;", at);
        if (start == std::string_view::npos) break;
        const std::size_t stop = line.find_first_of(" \t,;", start);
        fields.push_back(line.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
        at = stop == std::string_view::npos ? line.size() : stop;
    }
    return fields;
}

std::vector<std::string_view> TextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = text.find_first_of("\r\n", at);
        if (stop == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, stop - at));
        at = stop + (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// A point of a pattern: x, then one or two numbers.
struct Point {
    std::string_view xText;
    WrittenNumber x;
    std::size_t fields = 0;
    double y = 0, esd = 0;
    double yUnit = 0, esdUnit = 0;  // the units of their last written digits
};

std::optional<Point> ReadPoint(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
    WrittenNumber values[3] = {};
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::optional<WrittenNumber> n = ReadNumber(fields[k]);
        if (!n) return std::nullopt;
        values[k] = *n;
    }
    return Point{fields[0], values[0], fields.size(), values[1].value, values[2].value, values[1].unit, values[2].unit};
}

// Whether the third numbers of points are the esds of their intensities, as a scan's counting
// gives them: positive, their squares the counts (times one scale) and so, to the precision both
// are written to, a rising straight line of the intensities (through 0, or through the background
// a subtraction took away). Two measured values beside a stepped quantity (a soil profile's pH
// and moisture, two responses to a dose) follow no such line.
bool ThirdColumnIsEsds(const std::vector<Point>& points) {
    const auto n = static_cast<double>(points.size());
    double my = 0, mv = 0;
    for (const Point& p : points) {
        if (p.esd <= 0) return false;
        my += p.y / n;
        mv += p.esd * p.esd / n;
    }
    double syy = 0, syv = 0;
    for (const Point& p : points) {
        syy += (p.y - my) * (p.y - my);
        syv += (p.y - my) * (p.esd * p.esd - mv);
    }
    if (syy <= 0 || syv <= 0) return false;
    const double slope = syv / syy;
    double residuals = 0, rounding = 0;
    for (const Point& p : points) {
        const double r = p.esd * p.esd - (mv + slope * (p.y - my));
        residuals += r * r / n;
        // What writing the esd and the intensity to their last digits moves the line by.
        const double written = p.esd * p.esdUnit + slope * p.yUnit / 2;
        rounding += written * written / n;
    }
    return std::sqrt(residuals) <= 1.5 * std::sqrt(rounding) + 0.005 * mv;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

PatternReading ReadAsPattern(std::string_view text, bool strongEnding) {
    PatternReading reading;
    const std::string edited = EditorLinesText(text);
    std::vector<Point> points;
    // Lines after the points began that are none (a comment, a closing word) are let be only
    // as strays: a table's lines of words are most of its lines.
    std::size_t strays = 0;
    for (std::string_view line : TextLines(edited)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        std::optional<Point> point = ReadPoint(line);
        if (point && (points.empty() || point->fields == points.front().fields)) {
            points.push_back(*point);
        } else if (!points.empty()) {
            ++strays;
        }
    }
    const std::size_t n = points.size();
    if (n < kPatternPoints || strays > 2 + n / 100) return reading;
    std::vector<double> steps;
    double unit = 0;
    for (std::size_t k = 0; k < n; ++k) {
        unit = std::max(unit, points[k].x.unit);
        if (k > 0) steps.push_back(points[k].x.value - points[k - 1].x.value);
    }
    const bool up = steps.front() > 0;
    if (!std::all_of(steps.begin(), steps.end(), [up](double s) { return up ? s > 0 : s < 0; })) return reading;
    std::vector<double> sizes;
    for (double s : steps) sizes.push_back(std::fabs(s));
    std::vector<double> sorted = sizes;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double step = sorted[sorted.size() / 2];
    // Alike as far as x is written: 5.015 written to two decimals steps by 0.01 and 0.02.
    const double tolerance = std::max(0.02 * step, 1.01 * unit);
    std::size_t alike = 0;
    for (double s : sizes) {
        if (std::fabs(s - step) <= tolerance) ++alike;
        else if (s < step) return reading;  // closer than the step: no even grid
    }
    // The rest are gaps: a range left out, a second range of the scan.
    if (static_cast<double>(alike) < 0.95 * static_cast<double>(steps.size())) return reading;
    const bool counting = std::all_of(points.begin(), points.end(),
                                      [](const Point& p) { return p.x.value == std::round(p.x.value); }) &&
                          step == 1.0;
    if (counting && !strongEnding) return reading;
    // Under an ending tables have too, three columns are a scan only when the third holds its esds.
    if (!strongEnding && points.front().fields == 3 && !ThirdColumnIsEsds(points)) return reading;
    reading.pattern = true;
    reading.points = n;
    reading.firstX = std::string(points.front().xText);
    reading.lastX = std::string(points.back().xText);
    reading.step = step;
    return reading;
}

namespace {

// The ending of a file's name after its last dot, in small letters; empty without one.
std::string EndingOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot + 1));
}

bool StrongEnding(const std::string& ending) {
    return ending == "xy" || ending == "xye" || ending == "prn" || ending == "uxd" || ending == "dpt";
}

}  // namespace

bool ReadsAsTable(std::string_view text, bool strongEnding) {
    if (text.find('\0') != std::string_view::npos || ReadAsPattern(text, strongEnding).pattern) return false;
    const std::string edited = EditorLinesText(text);
    std::size_t lines = 0, rows = 0;
    for (std::string_view line : TextLines(edited)) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (lines++ == 0) continue;  // the names row, or the first row
        // Numbers with decimal commas beside blanks, tabs or semicolons ("0,29 -0,75"): a
        // measurement's listing for the pattern readers, no table.
        for (std::size_t c = line.find(','); c != std::string_view::npos; c = line.find(',', c + 1))
            if (c > 0 && c + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[c - 1])) &&
                std::isdigit(static_cast<unsigned char>(line[c + 1])) &&
                line.find_first_of(" \t;") != std::string_view::npos)
                return false;
        // A row: a label, or numbers in three columns at least (two numbers alone are x and y).
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() >= 2 &&
            std::all_of(fields.begin() + 1, fields.end(), [](std::string_view f) { return ReadNumber(f).has_value(); }) &&
            (fields.size() >= 3 || !ReadNumber(fields.front())))
            ++rows;
    }
    return rows >= 2 && rows * 5 >= (lines - 1) * 4;
}

NumericFileContent NumericContentOf(const std::string& path) {
    const std::optional<std::string> text = WholeFileText(path);
    if (!text) return NumericFileContent::Neither;
    if (ReadsAsCorrelationMatrix(*text)) return NumericFileContent::Matrix;
    return ReadsAsTable(*text, StrongEnding(EndingOf(path))) ? NumericFileContent::Table : NumericFileContent::Neither;
}

std::string PatternGivenAsTableText(const std::string& path) {
    const std::string ending = EndingOf(path);
    if (ending.empty()) return {};
    const bool strong = StrongEnding(ending);
    if (!strong && ending != "txt" && ending != "csv") return {};
    const std::optional<std::string> text = WholeFileText(path);
    if (!text) return {};
    const PatternReading reading = ReadAsPattern(*text, strong);
    if (!reading.pattern) return {};
    char step[32];
    std::snprintf(step, sizeof step, "%.6g", reading.step);
    return "Sorry, " + path + " is a pattern, not a table of raw values: its lines hold x going on by its step (" +
           reading.firstX + " to " + reading.lastX + " by " + step + ", " + std::to_string(reading.points) +
           " points) beside intensities, and clustered as a table each point would be an object.\r\n"
           "Patterns are clustered by the main job: trov_classify DATA_FOLDER, the folder that holds the pattern "
           "files (put them in a folder of their own).";
}

std::string FolderNamesListed(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < 5; ++k) text += (k == 0 ? "" : ", ") + names[k];
    if (names.size() > 5) text += " and " + std::to_string(names.size() - 5) + " more";
    return text;
}

std::string TablesFolderText(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> tables, matrices;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const NumericFileContent content = NumericContentOf(entry.path().string());
        if (content == NumericFileContent::Neither) return {};
        (content == NumericFileContent::Table ? tables : matrices).push_back(entry.path().filename().string());
    }
    if (ec || (tables.empty() && matrices.empty())) return {};
    std::string text = "The folder " + folder + " holds no patterns: its files read as ";
    if (!tables.empty()) text += std::string(tables.size() == 1 ? "a table" : "tables") + " of raw values (" + FolderNamesListed(tables) + ")";
    if (!matrices.empty())
        text += std::string(tables.empty() ? "" : " and ") +
                (matrices.size() == 1 ? "a correlation matrix" : "correlation matrices") + " (" + FolderNamesListed(matrices) + ")";
    text += ". A table is clustered on its own by trov_classify --fragments FILE (or trov 5 FILE); a correlation "
            "matrix from a run control file that names it as a data set (trov_classify --control CONTROL_FILE) or with "
            "File > Run On... and \"Correlation Matrix\".";
    return text;
}

std::string FolderGivenAsTableText(const std::string& folder) {
    return "Sorry, " + folder + " is a folder, not a table: trov 5 runs one table file of raw values, given by its "
           "name (trov 5 FOLDER/TABLE.dat).\r\nA folder of pattern files is clustered by the main job: "
           "trov_classify DATA_FOLDER.";
}

}  // namespace trov::app
