#include "cluster/engine/gen_dist.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cluster/engine/mtrov.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trovclus {

namespace {

constexpr std::size_t kLabelLength = 24;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsSeparator(char c) { return IsBlankOrTab(c) || c == ','; }

bool HoldsValue(const std::string& line) {
    for (char c : line)
        if (!IsSeparator(c)) return true;
    return false;
}

bool ParseValue(std::string_view text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first < last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last && std::isfinite(value);
}

// The next line that holds anything but separators.
bool NextDataLine(EngineState& e, std::string& line) {
    while (e.Units.ReadLine(kDataMatrixUnit, line))
        if (HoldsValue(line)) return true;
    return false;
}

// Reads the three header values; weights (C of them) only when the weights flag is set.
bool ReadHeader(EngineState& e, std::int32_t& labelsFlag, float& lambda, std::int32_t& weightsFlag) {
    e.Units.Rewind(kDataMatrixUnit);
    return e.Units.ReadInts(kDataMatrixUnit, &labelsFlag, 1) == ReadResult::Ok &&
           e.Units.ReadReals(kDataMatrixUnit, &lambda, 1) == ReadResult::Ok &&
           e.Units.ReadInts(kDataMatrixUnit, &weightsFlag, 1) == ReadResult::Ok;
}

// One object: its label (when the lines carry labels) and its C values, which may go on
// over further lines.
bool ReadRow(EngineState& e, bool labels, int columns, std::string& label, float* values, int stride) {
    std::string line;
    if (!NextDataLine(e, line)) return false;
    std::vector<std::string> items = trov::ListItems(line);
    std::size_t next = 0;
    if (labels) {
        label = items[next++];
        if (label.size() > kLabelLength) label.resize(kLabelLength);
    }
    int got = 0;
    while (got < columns) {
        if (next >= items.size()) {
            if (!NextDataLine(e, line)) return false;
            items = trov::ListItems(line);
            next = 0;
            continue;
        }
        if (!ParseValue(items[next++], values[static_cast<std::ptrdiff_t>(got) * stride])) return false;
        ++got;
    }
    return true;
}

void Refuse(EngineState& e, const std::string& box, const std::string& line) {
    e.Message(box, "ZenTROV Error");
    e.ErrorLog(line);
    e.ErrorLog("");
}

void WriteReport(EngineState& e, int rows, int columns, float lambda, bool equalWeights,
                 const std::vector<double>& weights) {
    if (e.MultiDataSetRun) e.Units.Open(e.LogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    e.LogBlank();
    e.Log(std::string(15, ' ') + "Matrix Generation");
    e.Log(std::string(15, ' ') + "-----------------");
    e.Log(trov::FixedLine("A distance matrix of dimension (")
              .I(rows, 4)
              .A(",")
              .I(rows, 4)
              .A(") has been generated from an input data matrix of ")
              .I(rows, 4)
              .A(" rows and ")
              .I(columns, 4)
              .A(" columns.")
              .str());
    e.Log(e.LabelsPresent ? "Labels are present on the input file." : "Labels are not present on the input file.");
    e.Log("When calculating the matrix, lambda = " + trov::FixedF(lambda, 4, 1));
    if (equalWeights) {
        e.Log("Equal weights are applied to all columns.");
    } else {
        e.Log("Individual weights are assigned to columns as follows:");
        constexpr int kPerLine = 25;
        trov::FixedLine line;
        for (int j = 1; j <= columns; ++j) {
            line.F(weights[static_cast<std::size_t>(j - 1)], 4, 1);
            if (j % kPerLine == 0 || j == columns) {
                e.Log(line.str());
                line = trov::FixedLine();
            }
        }
    }
    e.LogBlank();
    e.LogBlank();
    if (e.MultiDataSetRun) e.Units.Close(e.LogUnit, true);
}

}  // namespace

void NO_ROWS_COLS(EngineState& e, int& columns, int& rows, int& status) {
    status = 0;
    columns = 0;
    rows = 0;
    std::int32_t labelsFlag = 0, weightsFlag = 0;
    std::string line;
    e.Units.Rewind(kDataMatrixUnit);
    if (e.Units.ReadInts(kDataMatrixUnit, &labelsFlag, 1) != ReadResult::Ok ||
        !e.Units.ReadLine(kDataMatrixUnit, line) ||
        e.Units.ReadInts(kDataMatrixUnit, &weightsFlag, 1) != ReadResult::Ok) {
        status = 1;
        e.Units.Rewind(kDataMatrixUnit);
        return;
    }
    if (weightsFlag != 0) e.Units.ReadLine(kDataMatrixUnit, line);
    // The whole first data line is scanned, so that a long line is never cut short.
    if (NextDataLine(e, line)) {
        int items = 0;
        for (std::size_t i = 0; i < line.size(); ++i)
            if (!IsBlankOrTab(line[i]) && (i == 0 || IsBlankOrTab(line[i - 1]))) ++items;
        // A flag above 1 stands for that many leading items that are no data; the lines are
        // then read from their first item, so their last items go unread.
        columns = items - (labelsFlag > 0 ? labelsFlag : 0);
        // Every object stands on one line; all of them are counted, so that a file beyond
        // the capacity is refused rather than cut.
        rows = 1;
        while (NextDataLine(e, line)) ++rows;
    }
    e.Units.Rewind(kDataMatrixUnit);
}

void GEN_DIST(EngineState& e, RealMatrix& matrix, RealMatrix&, int& n, int& status) {
    int rows = 0, columns = 0, countStatus = 0;
    NO_ROWS_COLS(e, columns, rows, countStatus);
    n = rows;
    status = 0;
    if (!e.DataMatrixMode) return;

    auto readFailure = [&](const std::string& errorLine = "ERROR: Error reading the matrix file") {
        Refuse(e, "Error reading the matrix file", errorLine);
        status = 1;
    };
    std::int32_t labelsFlag = 0, weightsFlag = 0;
    float lambda = 0.0f;
    if (countStatus != 0 || !ReadHeader(e, labelsFlag, lambda, weightsFlag)) return readFailure();
    e.LabelsPresent = labelsFlag == 1;

    if (rows > kCapacity) {
        Refuse(e, "Too many rows of data",
               " ERROR: Too many rows of data (" + trov::FixedI(rows, 5) + ") when generating a distance matrix");
        status = 1;
        return;
    }
    if (columns > kCapacity) {
        Refuse(e, "Too many columns of data",
               " ERROR: Too many columns of data (" + trov::FixedI(columns, 5) +
                   ") when generating a distance matrix");
        status = 1;
        return;
    }
    if (columns < 1) return readFailure();

    if (lambda < 1.0f) lambda = 2.0f;
    std::vector<double> weights(static_cast<std::size_t>(columns), 1.0);
    if (weightsFlag != 0) {
        std::vector<float> read(static_cast<std::size_t>(columns));
        if (e.Units.ReadReals(kDataMatrixUnit, read.data(), columns) != ReadResult::Ok) return readFailure();
        for (int j = 0; j < columns; ++j) weights[static_cast<std::size_t>(j)] = read[static_cast<std::size_t>(j)];
    }
    double sum = 0.0;
    for (double w : weights) sum += w;
    if (!(sum != 0.0) || !std::isfinite(sum))
        return readFailure("ERROR: The column weights of the matrix file add up to 0");
    for (double& w : weights) w /= sum;

    // Row i of the file in row i.
    RealMatrix data(rows > 0 ? rows : 1, columns);
    std::vector<std::string> labels(static_cast<std::size_t>(rows));
    for (int i = 1; i <= rows; ++i) {
        std::string label;
        if (!ReadRow(e, e.LabelsPresent, columns, label, &data(i, 1), data.ld())) return readFailure();
        labels[static_cast<std::size_t>(i - 1)] = label;
    }
    if (e.LabelsPresent) e.PatternLabels = labels;

    // Columns scaled by their ranges; a column without spread contributes nothing.
    constexpr double kLeastRange = 1.0E-4;
    std::vector<double> scale(static_cast<std::size_t>(columns), 0.0);
    for (int j = 1; j <= columns; ++j) {
        double hi = data(1, j), lo = data(1, j);
        for (int i = 2; i <= rows; ++i) {
            hi = std::max(hi, static_cast<double>(data(i, j)));
            lo = std::min(lo, static_cast<double>(data(i, j)));
        }
        const double range = hi - lo;
        if (rows > 0 && range > kLeastRange) scale[static_cast<std::size_t>(j - 1)] = 1.0 / range;
    }

    // Weighted Minkowski distance; the two usual exponents without pow. Cost R^2 C / 2.
    if (matrix.rows() < rows || matrix.cols() < rows) matrix.Resize(rows, rows);
    const double lam = lambda;
    for (int i = 1; i <= rows; ++i) {
        matrix(i, i) = 1.0f;
        for (int k = i + 1; k <= rows; ++k) {
            double total = 0.0;
            for (int j = 1; j <= columns; ++j) {
                const double s = scale[static_cast<std::size_t>(j - 1)];
                if (s == 0.0) continue;
                const double d = std::fabs(static_cast<double>(data(i, j)) - data(k, j)) * s;
                const double p = lam == 1.0 ? d : (lam == 2.0 ? d * d : std::pow(d, lam));
                total += weights[static_cast<std::size_t>(j - 1)] * p;
            }
            const double dist = lam == 1.0 ? total : (lam == 2.0 ? std::sqrt(total) : std::pow(total, 1.0 / lam));
            const float similarity = static_cast<float>(std::fabs(1.0 - dist));
            matrix(i, k) = similarity;
            matrix(k, i) = similarity;
        }
    }

    e.Units.Rewind(kCorrelationUnit);
    std::string line;
    for (int i = 1; i <= rows; ++i) {
        line.clear();
        for (int k = 1; k <= rows; ++k) {
            line += trov::FixedF(matrix(i, k), 6, 3);
            line += ' ';
        }
        e.Units.Write(kCorrelationUnit, line);
    }
    e.Units.EndFile(kCorrelationUnit);
    e.Units.Rewind(kCorrelationUnit);

    WRITE_LABELS(e, rows);
    WriteReport(e, rows, columns, lambda, weightsFlag == 0, weights);
}

}  // namespace trovclus
