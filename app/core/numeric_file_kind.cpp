#include "app/core/numeric_file_kind.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "platform/byte_order_mark.h"
#include "platform/list_directed.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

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

namespace {

// A cell in double quotes, as R writes a name (a quote within it doubled, or after a backslash as
// R's write.table escapes it): its text; any other cell as it stands.
std::string Unquoted(std::string_view cell) {
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return std::string(cell);
    std::string text;
    for (std::size_t p = 1; p + 1 < cell.size(); ++p) {
        if ((cell[p] == '"' || cell[p] == '\\') && p + 2 < cell.size() && cell[p + 1] == '"') ++p;
        text.push_back(cell[p]);
    }
    return text;
}

// A line's cells: parted at tabs when the file is (an empty cell kept, blanks around each
// dropped, a cell in double quotes read without them), else as the cluster programs part them.
std::vector<std::string> MatrixCells(std::string_view line, bool tabs) {
    if (!tabs) return trov::ListItems(line);
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        std::string_view cell = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        const std::size_t first = cell.find_first_not_of(" \r");
        cell = first == std::string_view::npos ? std::string_view() : cell.substr(first, cell.find_last_not_of(" \r") - first + 1);
        cells.push_back(Unquoted(cell));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    // A tab that ends a line parts no cell.
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

// A value left out as R (NA) and numpy (nan) write one.
bool LeftOut(std::string_view cell) {
    for (const std::string_view mark : {"NA", "nan", "NaN", "-nan"})
        if (cell == mark) return true;
    return false;
}

bool Close(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Whether the cluster programs, which keep each value in single precision, can read the number.
bool HeldInSingle(const std::string& cell, double value) {
    constexpr double smallest = std::numeric_limits<float>::min();
    constexpr double largest = std::numeric_limits<float>::max();
    if (value == 0.0 || (std::fabs(value) >= smallest && std::fabs(value) <= largest)) return true;
    float single = 0.0f;
    return trov::ParseListReal(cell, single);
}

// How a message names a cell of the rows: by its line and its column in the file.
std::string CellPlace(const std::vector<std::size_t>& lineOf, std::size_t firstColumn, std::size_t i, std::size_t j) {
    return "line " + std::to_string(lineOf[i]) + ", column " + std::to_string(firstColumn + j + 1);
}

// The reading of rows of numbers (objects x objects, as written) and their labels. givenAsMatrix:
// as ReadSquareMatrix.
SquareMatrixReading Judge(const std::vector<std::vector<std::string>>& rows, std::vector<std::string> labels,
                          const std::vector<std::size_t>& lineOf, std::size_t firstColumn, bool givenAsMatrix = false) {
    SquareMatrixReading reading;
    const std::size_t n = rows.size();
    if (n < 2) return reading;
    std::vector<std::vector<double>> values(n, std::vector<double>(n));
    bool within = true;
    std::string missing;
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].size() != n) return reading;
        for (std::size_t j = 0; j < n; ++j) {
            if (trov::ParseListReal(rows[i][j], values[i][j])) {
                within = within && std::fabs(values[i][j]) <= 1.0 + 1e-6;
                continue;
            }
            if (!LeftOut(rows[i][j])) return reading;
            if (missing.empty()) missing = CellPlace(lineOf, firstColumn, i, j) + " holds " + rows[i][j];
        }
    }
    // Values left out: a matrix to be mended, as what it is no more told.
    if (!missing.empty()) {
        reading.firstMissing = missing;
        return reading;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (HeldInSingle(rows[i][j], values[i][j])) continue;
            if (std::fabs(values[i][j]) < 1.0) {
                if (reading.belowSingle++ == 0)
                    reading.firstBelowSingle = CellPlace(lineOf, firstColumn, i, j) + " holds " + rows[i][j];
            } else if (reading.aboveSingleLine == 0) {
                reading.aboveSingleLine = lineOf[i];
                reading.aboveSingle = rows[i][j];
            }
        }
    bool ones = true, zeros = true, negative = false, allZero = true;
    for (std::size_t i = 0; i < n; ++i) {
        ones = ones && Close(values[i][i], 1.0);
        zeros = zeros && Close(values[i][i], 0.0);
        for (std::size_t j = 0; j < n; ++j) {
            negative = negative || values[i][j] < -1e-6;
            allZero = allZero && values[i][j] == 0.0;
        }
    }
    const bool distance = zeros && !negative && !allZero;
    const bool labelled = !labels.empty();
    if (!ones && !distance && !givenAsMatrix) return reading;
    std::size_t brokenPairs = 0;
    // Off the diagonal, the cells within -1 to 1 but for those of the pairs that break the symmetry.
    bool withinElsewhere = true;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            if (Close(values[i][j], values[j][i])) {
                withinElsewhere = withinElsewhere && std::fabs(values[i][j]) <= 1.0 + 1e-6;
                continue;
            }
            if (brokenPairs++ > 0) continue;
            reading.firstBreak = CellPlace(lineOf, firstColumn, i, j) + " holds " + rows[i][j] + " where " +
                                 CellPlace(lineOf, firstColumn, j, i) + " holds " + rows[j][i];
        }
    if (!ones && !distance) {
        reading.kind = SquareMatrixReading::Kind::OtherDiagonal;
        for (std::size_t i = 0; i < n && reading.firstOffOne.empty(); ++i)
            if (!Close(values[i][i], 1.0))
                reading.firstOffOne = rows[i][i] + " on its diagonal (" + CellPlace(lineOf, firstColumn, i, i) + ")";
    } else if (reading.firstBreak.empty()) {
        reading.kind = ones ? SquareMatrixReading::Kind::Similarity : SquareMatrixReading::Kind::Distance;
    } else {
        // Numbers alone or names down the first column alone may be a table that happens to be square:
        // only a labelled matrix, or numbers alone that read as correlations (or are given as a
        // matrix), break a matrix's symmetry.
        // A square of numbers that breaks the symmetry in one pair of cells alone, the others
        // symmetric, is a matrix with a slip (a cell typed "1.02" or "0.15"): no table is so by chance.
        const bool oneSlip = brokenPairs == 1 && n >= 3 && (distance || withinElsewhere);
        const bool matrixLike =
            labelled || (ones && (within || givenAsMatrix)) || (distance && givenAsMatrix) || oneSlip;
        if (!matrixLike) return {};
        reading.kind = SquareMatrixReading::Kind::NotSymmetric;
        reading.zeroDiagonal = distance;
    }
    reading.objects = n;
    // Only a labelled matrix, or one of cells the cluster programs cannot read, is written anew;
    // numbers alone are copied as they stand.
    if (labelled || reading.belowSingle > 0) reading.rows = rows;
    reading.labels = std::move(labels);
    return reading;
}

// Whether the cell is a number that could be a correlation (from -1 to 1).
bool CorrelationLike(const std::string& cell) {
    double value = 0.0;
    return trov::ParseListReal(cell, value) && std::fabs(value) <= 1.0;
}

}  // namespace

SquareMatrixReading ReadSquareMatrix(std::string_view text, bool givenAsMatrix) {
    const std::string lines = EditorLinesText(text);
    const bool tabs = lines.find('\t') != std::string::npos;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> lineOf;
    std::size_t number = 0;
    for (const std::string& line : trov::SplitTextLines(lines)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        cells.push_back(MatrixCells(line, tabs));
        lineOf.push_back(number);
    }
    // numpy's comments before and after the numbers (savetxt's header and footer); the last
    // before them may name the objects.
    std::string header;
    bool commented = false;
    // ("# " opens each, as savetxt writes them; a name such as "#1" opens no comment.)
    auto comment = [](const std::vector<std::string>& row) {
        return !row.empty() && (row.front() == "#" || row.front().starts_with("# "));
    };
    while (!cells.empty() && comment(cells.back())) {
        cells.pop_back();
        lineOf.pop_back();
        commented = true;
    }
    while (!cells.empty() && comment(cells.front())) {
        header.clear();
        for (const std::string& cell : cells.front()) header += cell + " ";
        cells.erase(cells.begin());
        lineOf.erase(lineOf.begin());
        commented = true;
    }
    if (cells.size() < 2) return {};
    if (commented) {
        std::vector<std::string> names;
        if (!header.empty()) names = trov::ListItems(std::string_view(header).substr(1));
        if (names.size() != cells.size()) names.clear();
        SquareMatrixReading read = Judge(cells, names, lineOf, 0, givenAsMatrix);
        if (read.kind == SquareMatrixReading::Kind::None && read.firstMissing.empty() && !names.empty())
            read = Judge(cells, {}, lineOf, 0, givenAsMatrix);
        // Written anew without the comments, which the cluster programs would read as values.
        if (read.kind != SquareMatrixReading::Kind::None) read.rows = cells;
        read.namesInComment = !read.labels.empty();
        return read;
    }
    // Numbers alone.
    if (SquareMatrixReading plain = Judge(cells, {}, lineOf, 0, givenAsMatrix);
        plain.kind != SquareMatrixReading::Kind::None || !plain.firstMissing.empty())
        return plain;
    // The names over the columns, then each row's name and numbers.
    const std::size_t n = cells.size() - 1;
    std::vector<std::string> names = cells.front();
    // The corner cell, empty or named.
    const bool corner = names.size() == n + 1;
    const std::string cornerCell = corner ? names.front() : std::string();
    if (corner) names.erase(names.begin());
    // Numbers that could be correlations after a first cell that is no number are numbers alone
    // whose first value is mistyped ("1.O") as much as names: a names row of numbers has an empty
    // corner cell, or none, or names that are no correlations. Given as a table, the file is so
    // when its numbers read with 1 in that cell as a matrix.
    bool mistypedFirstValue = !cornerCell.empty() && !trov::IsListRealForm(cornerCell) && !names.empty() &&
                              std::all_of(names.begin(), names.end(), CorrelationLike);
    if (mistypedFirstValue && !givenAsMatrix) {
        std::vector<std::vector<std::string>> mended = cells;
        mended.front().front() = "1";
        mistypedFirstValue = Judge(mended, {}, lineOf, 0).kind != SquareMatrixReading::Kind::None;
    }
    if (mistypedFirstValue) {
        SquareMatrixReading typo;
        typo.mistypedFirst = cornerCell;
        typo.mistypedFirstLine = lineOf.front();
        return typo;
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> labels;
    bool labelledRows = names.size() == n;
    for (std::size_t i = 1; i < cells.size() && labelledRows; ++i) {
        labelledRows = cells[i].size() == n + 1 && cells[i].front() == names[i - 1];
        if (!labelledRows) break;
        labels.push_back(cells[i].front());
        rows.emplace_back(cells[i].begin() + 1, cells[i].end());
    }
    if (labelledRows) {
        const std::vector<std::size_t> rowLines(lineOf.begin() + 1, lineOf.end());
        if (SquareMatrixReading labelled = Judge(rows, labels, rowLines, 1, givenAsMatrix);
            labelled.kind != SquareMatrixReading::Kind::None || !labelled.firstMissing.empty())
            return labelled;
    }
    // Names down the first column alone.
    rows.clear();
    labels.clear();
    for (const std::vector<std::string>& row : cells) {
        if (row.size() != cells.size() + 1 || trov::IsListRealForm(row.front())) return {};
        labels.push_back(row.front());
        rows.emplace_back(row.begin() + 1, row.end());
    }
    SquareMatrixReading column = Judge(rows, labels, lineOf, 1);
    // Without names over the columns a square table is read as one unless it is a matrix beyond doubt.
    if (column.kind == SquareMatrixReading::Kind::NotSymmetric) return {};
    return column;
}

SquareMatrixReading FileSquareMatrix(const std::string& path, bool givenAsMatrix) {
    const std::optional<std::string> all = WholeFileText(path);
    return all ? ReadSquareMatrix(*all, givenAsMatrix) : SquareMatrixReading{};
}

bool MayBeRawTable(const SquareMatrixReading& givenAsMatrix) {
    using Kind = SquareMatrixReading::Kind;
    return givenAsMatrix.kind == Kind::None ||
           (givenAsMatrix.kind == Kind::OtherDiagonal && !givenAsMatrix.firstBreak.empty() &&
            givenAsMatrix.labels.empty());
}

std::string MistypedFirstValueText() {
    return " It stands where the first value of a matrix of numbers alone stands, and the matrix holds numbers "
           "otherwise: correct the value (a similarity matrix holds 1 there). A matrix whose first line and first "
           "column name its objects has an empty first cell, or none, over its names column.";
}

std::string MatrixKindFault(const SquareMatrixReading& reading) {
    const std::string objects = std::to_string(reading.objects) + " objects";
    const std::string similarities = "a run clusters similarities, 1 on the diagonal and larger for objects more alike, "
                                     "such as correlations.";
    if (reading.kind == SquareMatrixReading::Kind::Distance)
        return "is a distance matrix of " + objects + " (0 on its diagonal, symmetric): " + similarities +
               " Give the matrix of similarities (or the table of raw values the distances come from), and start the "
               "run again.";
    if (reading.kind == SquareMatrixReading::Kind::NotSymmetric && reading.zeroDiagonal)
        return "is laid out as a distance matrix of " + objects + " (0 on its diagonal) but is not symmetric: " +
               reading.firstBreak + ". A matrix holds the same value for two objects either way round, and " +
               similarities + " Give the matrix of similarities (or the table of raw values the distances come "
               "from), and start the run again.";
    if (reading.kind == SquareMatrixReading::Kind::NotSymmetric)
        return "is laid out as a similarity matrix of " + objects + " but is not symmetric: " + reading.firstBreak +
               ". A similarity matrix holds the same value for two objects either way round: correct the file, and "
               "start the run again.";
    if (reading.kind == SquareMatrixReading::Kind::OtherDiagonal && reading.firstBreak.empty())
        return "is a symmetric matrix of " + objects + " with " + reading.firstOffOne +
               ", where a similarity matrix holds 1: a covariance matrix holds the variances there, and " + similarities +
               " Give the correlation matrix (R's cor() or numpy's corrcoef() of the raw values, or R's cov2cor() of "
               "this matrix), and start the run again.";
    if (reading.kind == SquareMatrixReading::Kind::OtherDiagonal)
        return "is a square of " + std::to_string(reading.objects) + " rows of numbers with " + reading.firstOffOne +
               ", where a similarity matrix holds 1, and is not symmetric: " + reading.firstBreak +
               ". It holds no similarities: " + similarities + " Give the matrix of similarities, and start the run "
               "again.";
    return {};
}

bool WriteMatrixAsClusterProgramsRead(const SquareMatrixReading& reading, const std::string& matrix,
                                      const std::string& labels) {
    std::string text;
    for (const std::vector<std::string>& row : reading.rows) {
        for (const std::string& cell : row) {
            double value = 0.0;
            // What single precision holds nearest a value too small for it.
            const bool tiny = trov::ParseListReal(cell, value) && !HeldInSingle(cell, value) && std::fabs(value) < 1.0;
            text += " " + (tiny ? std::string("0") : cell);
        }
        text += "\r\n";
    }
    std::ofstream out(matrix, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
    const fs::path folder = fs::path(labels).parent_path();
    if (reading.labels.empty()) return WriteGivenLabels(folder, {});
    // Names given to several objects are numbered apart, as a table's rows are.
    const std::vector<std::string> shown = RowNamesApart(reading.labels);
    const std::vector<std::string> forms = DistinctClusterLabels(shown);
    GivenLabels altered;
    std::ofstream names(labels, std::ios::binary | std::ios::trunc);
    for (std::size_t k = 0; k < forms.size(); ++k) {
        names << forms[k] << "\r\n";
        if (forms[k] != shown[k]) altered[forms[k]] = shown[k];
    }
    names.close();
    return static_cast<bool>(names) && WriteGivenLabels(folder, altered);
}

bool ReadsAsCorrelationMatrix(std::string_view text) {
    return ReadSquareMatrix(text).kind == SquareMatrixReading::Kind::Similarity;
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
    if (!all) return {};
    // A matrix of distances, or one that breaks the symmetry, is no correlation matrix either.
    const SquareMatrixReading::Kind kind = ReadSquareMatrix(*all).kind;
    if (kind == SquareMatrixReading::Kind::Distance || kind == SquareMatrixReading::Kind::NotSymmetric) return {};
    if (kind != SquareMatrixReading::Kind::Similarity && !LaidOutAsSquareMatrix(*all)) return {};
    return "\r\n" + GetFileNamePart(file) +
           " is laid out as a square matrix, as many lines as values on each: if it is a correlation matrix, choose "
           "\"Correlation Matrix\" in the numeric data options.";
}

}  // namespace trov::app
