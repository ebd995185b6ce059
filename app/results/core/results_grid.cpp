/*
 * Turns matrix text files into row-major float arrays and prepares the titles, widths and cell
 * texts of the grid that shows them. CorrelationMatrix::Read takes its shape from the lines of the
 * file, while ReadSquareMatrix is told the size and treats the file as one stream of values. Both
 * load the whole text first, check the cell limit before parsing, and convert items with
 * MatrixCellValue, so an unreadable item counts as 0 and keeps its place.
 */
#include "app/results/core/results_grid.h"

#include "app/core/regional_format.h"
#include "platform/list_directed.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The size is found by seeking to the end, so text is allocated once. An empty file succeeds with
// empty text.
bool ReadAll(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return false;
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    return static_cast<bool>(in) || in.gcount() == size;
}

// The carriage return counts as a separator so that CR LF files parse cleanly. The line feed is
// left out because it ends a row; ReadSquareMatrix adds it for itself.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::size_t NonEmptyLines(const std::string& text) {
    std::size_t lines = 0;
    bool filled = false;
    for (char c : text) {
        if (c == '\n') {
            lines += filled;
            filled = false;
        } else if (!IsSeparator(c)) {
            filled = true;
        }
    }
    // Adds a last line that has no line feed: "1 2", an empty line and "3" count as 2.
    return lines + filled;
}

}  // namespace

float MatrixCellValue(std::string_view item) {
    float value = 0.0f;
    return trov::ParseListReal(item, value) ? value : 0.0f;
}

CorrelationMatrix CorrelationMatrix::Read(const fs::path& file, std::size_t maxCells) {
    CorrelationMatrix m;
    std::string text;
    if (!ReadAll(file, text)) return m;
    const std::size_t n = NonEmptyLines(text);
    // Compares by division because n * n could overflow. With maxCells 15 and n = 4, 15 / 4 is 3
    // and 4 is above it, so it throws; with 16 it passes.
    if (n != 0 && n > maxCells / n) throw std::bad_alloc();
    std::vector<int> rowLengths;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
        int count = 0;
        while (p < lineEnd) {
            while (p < lineEnd && IsSeparator(*p)) ++p;
            // Reached when only separators were left on the line; without it an empty item would
            // be stored as an extra 0.
            if (p >= lineEnd) break;
            // Not a number: the field keeps its place.
            const char* const start = p;
            while (p < lineEnd && !IsSeparator(*p)) ++p;
            m.values_.push_back(MatrixCellValue(std::string_view(start, static_cast<std::size_t>(p - start))));
            ++count;
        }
        // Blank lines add no row, which agrees with the count NonEmptyLines made above.
        if (count > 0) rowLengths.push_back(count);
        p = lineEnd + 1;
    }
    if (rowLengths.empty()) return m;
    int widest = 0;
    for (int n : rowLengths) widest = std::max(widest, n);
    m.rows_ = static_cast<int>(rowLengths.size());
    m.cols_ = widest;
    // Values were stored without gaps, so the sizes differ when some row is shorter than the
    // widest. Rows of 3 and 2 values give 5 against 2 x 3 = 6: the second row is copied to
    // position 3 and position 5 stays 0.
    if (m.values_.size() != static_cast<std::size_t>(m.rows_) * m.cols_) {
        std::vector<float> padded(static_cast<std::size_t>(m.rows_) * m.cols_, 0.0f);
        std::size_t from = 0;
        for (int r = 0; r < m.rows_; ++r) {
            std::copy_n(m.values_.begin() + static_cast<std::ptrdiff_t>(from), rowLengths[r],
                        padded.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * m.cols_));
            from += rowLengths[r];
        }
        m.values_ = std::move(padded);
    }
    return m;
}

CorrelationMatrix CorrelationMatrix::FromValues(int n, std::vector<float> values) {
    CorrelationMatrix m;
    if (n <= 0) return m;
    // Brings the array to exactly n x n, filling with 0 or cutting the end, so that at() stays
    // within it for valid rows and columns.
    values.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f);
    m.rows_ = m.cols_ = n;
    m.values_ = std::move(values);
    return m;
}

MatrixReadStatus ReadSquareMatrix(const fs::path& file, int n, CorrelationMatrix& out, std::size_t maxCells) {
    // Cleared first, so that a missing or short file cannot leave the caller with an earlier
    // matrix.
    out = CorrelationMatrix();
    std::string text;
    if (!ReadAll(file, text)) return MatrixReadStatus::Missing;
    if (n <= 0) return MatrixReadStatus::Ok;
    const std::size_t size = static_cast<std::size_t>(n);
    if (size > maxCells / size) throw std::bad_alloc();
    const std::size_t wanted = size * size;
    std::vector<float> values;
    values.reserve(wanted);
    const char* p = text.data();
    const char* const end = p + text.size();
    auto separates = [](char c) { return IsSeparator(c) || c == '\n'; };
    // Stops as soon as n x n values are in; text after them is not parsed.
    while (values.size() < wanted) {
        while (p < end && separates(*p)) ++p;
        if (p >= end) return MatrixReadStatus::Short;
        // Not a number: it still takes its place, as in the whole-file reader.
        const char* const start = p;
        while (p < end && !separates(*p)) ++p;
        values.push_back(MatrixCellValue(std::string_view(start, static_cast<std::size_t>(p - start))));
    }
    out = CorrelationMatrix::FromValues(n, std::move(values));
    return MatrixReadStatus::Ok;
}

// Goes line by line without keeping the text, and counts by the same rule as NonEmptyLines, so the
// result matches the rows that CorrelationMatrix::Read finds.
int CountMatrixRows(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    int rows = 0;
    std::string line;
    while (std::getline(in, line))
        if (std::any_of(line.begin(), line.end(), [](char c) { return !IsSeparator(c); })) ++rows;
    return rows;
}

// Index 0 is the name column, 1 to n the patterns and n + 1 the hidden one. For a width of 10000,
// n = 4 and two rows added, the result is 2500, 1300, 1300, 2500, 2500, 0; with all four rows
// added, the first five are 1300.
std::vector<int> ResultsGridWidths(int gridWidth, int n, int rowsAdded) {
    if (n <= 0) return {};
    const int shared = static_cast<int>(std::nearbyint(static_cast<double>(gridWidth) / n));
    std::vector<int> widths(static_cast<std::size_t>(n) + 2, shared);
    for (int i = 1; i <= std::min(rowsAdded, n); ++i) widths[static_cast<std::size_t>(i)] = 1300;
    if (rowsAdded >= n) widths[0] = 1300;
    widths.back() = 0;
    return widths;
}

std::string FormatGridValue(float value, GridNumberForm form) {
    if (form == GridNumberForm::General) return RegionalGeneralText(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::vector<std::string> GridLabels(const fs::path& folder, int count) {
    std::vector<std::string> labels;
    for (const char* name : {"labels.dat", "labels_old.dat"}) {
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) continue;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            labels.push_back(line);
        }
        // The first file that opens is the only one used, even when it holds no lines; numbers
        // then fill the list.
        break;
    }
    if (static_cast<int>(labels.size()) > count) labels.resize(static_cast<std::size_t>(count));
    // Numbering goes on from the position, not from 1: two labels and a count of 4 are completed
    // with "3" and "4".
    for (int i = static_cast<int>(labels.size()); i < count; ++i) labels.push_back(std::to_string(i + 1));
    return labels;
}

}  // namespace trov::app
