#include "app/core/numeric_file_kind.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "app/core/helpers.h"
#include "platform/byte_order_mark.h"
#include "platform/list_directed.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace {

// The cells of each line that holds any, as a parting gives them.
using Parting = std::function<std::vector<std::string>(std::string_view)>;

std::vector<std::vector<std::string>> Rows(std::string_view text, const Parting& part) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : trov::SplitTextLines(EditorLinesText(text)))
        if (std::vector<std::string> cells = part(line); !cells.empty()) rows.push_back(std::move(cells));
    return rows;
}

bool Square(const std::vector<std::vector<std::string>>& rows) {
    return rows.size() >= 2 &&
           std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row.size() == rows.size(); });
}

// Cells parted at blanks, tabs and semicolons, commas kept in them.
std::vector<std::string> CellsWithCommas(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t p = 0;
    while ((p = line.find_first_not_of(" \t\r;", p)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t\r;", p), line.size());
        cells.emplace_back(line.substr(p, end - p));
        p = end;
    }
    return cells;
}

}  // namespace

std::optional<std::string> WholeFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return all;
}

std::string EditorLinesText(std::string_view all) {
    std::string text(WithoutByteOrderMark(all));
    if (trov::LinesEndInCarriageReturns(text)) std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

bool ReadsAsCorrelationMatrix(std::string_view text) {
    const auto rows = Rows(text, [](std::string_view line) { return trov::ListItems(line); });
    if (!Square(rows)) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows.size(); ++j) {
            double value = 0.0;
            if (!trov::ParseListReal(rows[i][j], value)) return false;
            if (i == j && std::fabs(value - 1.0) > 1e-6) return false;
        }
    }
    return true;
}

bool FileReadsAsCorrelationMatrix(const std::string& path) {
    const std::optional<std::string> all = WholeFileText(path);
    return all && ReadsAsCorrelationMatrix(*all);
}

bool LaidOutAsSquareMatrix(std::string_view text) {
    return Square(Rows(text, [](std::string_view line) { return trov::ListItems(line); })) ||
           Square(Rows(text, CellsWithCommas));
}

std::string TableChoiceAdvice(const std::string& file) {
    return "\r\nIf " + GetFileNamePart(file) +
           " is a table of raw values (one line for each object: its label, then its values), choose \"Raw Numeric "
           "Data\" in the numeric data options.";
}

std::string MatrixChoiceAdvice(const std::string& file) {
    const std::optional<std::string> all = WholeFileText(file);
    if (!all || !LaidOutAsSquareMatrix(*all)) return {};
    return "\r\n" + GetFileNamePart(file) +
           " is laid out as a square matrix, as many lines as values on each: if it is a correlation matrix, choose "
           "\"Correlation Matrix\" in the numeric data options.";
}

}  // namespace trov::app
