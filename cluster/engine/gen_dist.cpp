/*
 * Turns a matrix of raw data into a matrix of similarities between its rows. GEN_DIST drives the
 * run: NO_ROWS_COLS first scans the data unit to learn the size, then READ_DATA_MATRIX rewinds it
 * and reads header, weights and rows into a DataMatrix. MinkowskiSimilarities computes the
 * similarities from that in memory, and the result goes to the correlation unit and the log. The
 * functions share the file position of the data unit, which is why both passes start with a
 * rewind. Failures are shown and logged through Refuse, and the run then stops with status 1.
 */
#include "cluster/engine/gen_dist.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "cluster/engine/mtrov.h"
#include "platform/column_spread.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trovclus {

namespace {

constexpr std::size_t kLabelLength = 24;

// The carriage return counts as a blank, so a line ended by CR LF gains no extra item and an
// otherwise empty one holds no value.
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsSeparator(char c) { return IsBlankOrTab(c) || c == ','; }

bool HoldsValue(const std::string& line) {
    for (char c : line)
        if (!IsSeparator(c)) return true;
    return false;
}

// A value as list-directed input reads it: its exponent marked by E or D, within single precision.
bool ParseValue(std::string_view text, float& value) { return trov::ParseListReal(text, value); }

// The next line that holds anything but separators.
bool NextDataLine(EngineState& e, std::string& line) {
    while (e.Units.ReadLine(kDataMatrixUnit, line))
        if (HoldsValue(line)) return true;
    return false;
}

// Reads the three header values; weights (C of them) only when the weights flag is set.
bool ReadHeader(EngineState& e, std::int32_t& labelsFlag, float& lambda, std::int32_t& weightsFlag) {
    // The rewind makes the result independent of earlier reads. The three reads follow the order
    // of the file, and the first that fails stops the rest.
    e.Units.Rewind(kDataMatrixUnit);
    return e.Units.ReadInts(kDataMatrixUnit, &labelsFlag, 1) == ReadResult::Ok &&
           e.Units.ReadReals(kDataMatrixUnit, &lambda, 1) == ReadResult::Ok &&
           e.Units.ReadInts(kDataMatrixUnit, &weightsFlag, 1) == ReadResult::Ok;
}

// One object: its label (when the lines carry labels) and its C values, which may go on
// over further lines.
bool ReadRow(EngineState& e, bool labels, int columns, std::string& label, float* values) {
    std::string line;
    if (!NextDataLine(e, line)) return false;
    std::vector<std::string> items = trov::ListItems(line);
    std::size_t next = 0;
    if (labels) {
        label = items[next++];
        if (label.size() > kLabelLength) label.resize(kLabelLength);
    }
    int got = 0;
    // A line shorter than the row draws on the next data line: with 5 columns and 3 values here,
    // the other 2 come from there. What is left on a line once the row is full is dropped, because
    // the next call starts with a fresh line.
    while (got < columns) {
        if (next >= items.size()) {
            if (!NextDataLine(e, line)) return false;
            items = trov::ListItems(line);
            next = 0;
            continue;
        }
        if (!ParseValue(items[next++], values[got])) return false;
        ++got;
    }
    return true;
}

// Reads the weights line into weights, one for each column; why it cannot (a weight that is no
// number, or another count of weights than the rows hold values), empty when it can.
std::string ReadWeightsLine(const std::string& line, std::vector<double>& weights) {
    const std::vector<std::string> items = trov::ListItems(line);
    for (std::size_t j = 0; j < items.size(); ++j) {
        float weight = 0.0f;
        if (!ParseValue(items[j], weight)) return "holds \"" + items[j] + "\", which is not a number.";
        // Items beyond the last column are still parsed, so that a word among them is reported,
        // but they must not be stored. The count is compared only after the loop.
        if (j < weights.size()) weights[j] = weight;
    }
    if (items.size() == weights.size()) return {};
    // Picks singular or plural: 1 weight for 4 columns gives "holds 1 weight where its rows hold 4
    // values."
    auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return "holds " + counted(items.size(), "weight", "weights") + " where its rows hold " +
           counted(weights.size(), "value", "values") + ".";
}

// Tells the user in a box and adds the line and a blank one to the error log. It sets no status,
// so the caller has to do that and return.
void Refuse(EngineState& e, std::string_view title, const std::string& box, const std::string& line) {
    e.Message(box, title);
    e.ErrorLog(line);
    e.ErrorLog("");
}

void WriteReport(EngineState& e, int rows, int columns, float lambda, bool equalWeights,
                 const std::vector<double>& weights, const std::vector<int>& leftOut) {
    // In a run over several data sets the log is opened here and closed again at the end. The two
    // tests belong together, so an early return between them would leave it open.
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
            // These are the weights after division by their sum, not the numbers in the file.
            line.F(weights[static_cast<std::size_t>(j - 1)], 4, 1);
            // A line is put out after 25 weights and after the last one, so 60 columns give lines
            // of 25, 25 and 10.
            if (j % kPerLine == 0 || j == columns) {
                e.Log(line.str());
                line = trov::FixedLine();
            }
        }
    }
    if (!leftOut.empty()) e.Log(LeftOutColumnsLine(leftOut));
    e.LogBlank();
    e.LogBlank();
    if (e.MultiDataSetRun) e.Units.Close(e.LogUnit, true);
}

}  // namespace

// Measures the file without storing any value and leaves the unit rewound. Status 1 means that the
// header could not be read. A file with a header but no data line gives 0 rows and 0 columns with
// status 0, which READ_DATA_MATRIX then refuses for its column count.
void NO_ROWS_COLS(EngineState& e, int& columns, int& rows, int& status, int skippedLines) {
    status = 0;
    columns = 0;
    rows = 0;
    std::int32_t labelsFlag = 0, weightsFlag = 0;
    std::string line;
    e.Units.Rewind(kDataMatrixUnit);
    // The lambda line is only stepped over as text here; its value is first checked by ReadHeader.
    if (e.Units.ReadInts(kDataMatrixUnit, &labelsFlag, 1) != ReadResult::Ok ||
        !e.Units.ReadLine(kDataMatrixUnit, line) ||
        e.Units.ReadInts(kDataMatrixUnit, &weightsFlag, 1) != ReadResult::Ok) {
        status = 1;
        e.Units.Rewind(kDataMatrixUnit);
        return;
    }
    if (weightsFlag != 0) e.Units.ReadLine(kDataMatrixUnit, line);
    for (int k = 0; k < skippedLines; ++k) e.Units.ReadLine(kDataMatrixUnit, line);
    // The whole first data line is scanned, so that a long line is never cut short.
    if (NextDataLine(e, line)) {
        int items = 0;
        // An item starts at a character that is no blank and stands first or follows a blank. With
        // labels flag 1, the line "A 1.0 2.0 3.0" has 4 items and so 3 columns.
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

// Adds the rows of the file behind those m already holds. Everything is read into local vectors
// and moved into m at the very end, so a refusal leaves m as it was; e.LabelsPresent, however, is
// set as soon as the header is read.
void READ_DATA_MATRIX(EngineState& e, const DataMatrixLayout& layout, int fileRows, int columns, DataMatrix& m,
                      int& status) {
    status = 0;
    auto readFailure = [&](const std::string& errorLine = "ERROR: Error reading the matrix file") {
        Refuse(e, layout.messageTitle, "Error reading the matrix file", errorLine);
        status = 1;
    };
    std::int32_t labelsFlag = 0, weightsFlag = 0;
    float lambda = 0.0f;
    if (!ReadHeader(e, labelsFlag, lambda, weightsFlag)) return readFailure();
    e.LabelsPresent = labelsFlag == 1;

    // The capacity applies to the rows held before and the new ones together, and is tested before
    // anything of that size is allocated.
    const int ahead = m.rows;
    const int rows = ahead + fileRows;
    if (rows > layout.capacity) {
        Refuse(e, layout.messageTitle, "Too many rows of data",
               " ERROR: Too many rows of data (" + trov::FixedI(rows, 5) + ") when generating a distance matrix");
        status = 1;
        return;
    }
    if (columns > layout.capacity) {
        Refuse(e, layout.messageTitle, "Too many columns of data",
               " ERROR: Too many columns of data (" + trov::FixedI(columns, 5) +
                   ") when generating a distance matrix");
        status = 1;
        return;
    }
    if (columns < 1) return readFailure();

    // A lambda below 1, such as 0, selects the Euclidean distance.
    if (lambda < 1.0f) lambda = 2.0f;
    std::vector<double> weights(static_cast<std::size_t>(columns), 1.0);
    if (weightsFlag != 0) {
        // One weight for each column, all on their own line: read on into the next line or cut
        // short, they would weigh the columns with numbers the file does not give them.
        std::string line;
        if (!e.Units.ReadLine(kDataMatrixUnit, line)) return readFailure();
        if (const std::string fault = ReadWeightsLine(line, weights); !fault.empty()) {
            Refuse(e, layout.messageTitle, "The weights line of the matrix file " + fault,
                   " ERROR: The weights line of the matrix file " + fault);
            status = 1;
            return;
        }
    }
    std::string skipped;
    for (int k = 0; k < layout.skippedLines; ++k)
        if (!e.Units.ReadLine(kDataMatrixUnit, skipped)) return readFailure();
    double sum = 0.0;
    for (double w : weights) sum += w;
    // A sum of 0 would make the division below meaningless. A sum that is not a number passes the
    // first test, as it differs from 0, and is caught by the second.
    if (!(sum != 0.0) || !std::isfinite(sum))
        return readFailure("ERROR: The column weights of the matrix file add up to 0");
    // From here the weights add up to 1: 1, 1 and 2 become 0.25, 0.25 and 0.5. With column
    // differences scaled to at most 1 and no negative weight, this keeps distances within 0 to 1.
    for (double& w : weights) w /= sum;

    std::vector<float> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    std::vector<std::string> labels(static_cast<std::size_t>(rows));
    // Rows read earlier keep their place at the front if they have the same number of columns. The
    // new ones are stored from row index ahead on.
    if (ahead > 0 && m.columns == columns) {
        std::copy_n(m.values.begin(), static_cast<std::size_t>(ahead) * static_cast<std::size_t>(columns), values.begin());
        for (int r = 0; r < ahead && r < static_cast<int>(m.labels.size()); ++r)
            labels[static_cast<std::size_t>(r)] = m.labels[static_cast<std::size_t>(r)];
    }
    for (int i = ahead; i < rows; ++i) {
        if (!ReadRow(e, e.LabelsPresent, columns, labels[static_cast<std::size_t>(i)],
                     values.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns)))
            return readFailure();
    }
    m.rows = rows;
    m.columns = columns;
    m.values = std::move(values);
    m.labels = std::move(labels);
    // Lambda and weights are those of the file just read, and they apply to the earlier rows as
    // well.
    m.lambda = lambda;
    m.equalWeights = weightsFlag == 0;
    m.weights = std::move(weights);
}

// The distance of two rows is the weighted sum of their scaled differences, each raised to lambda,
// taken to the power 1 / lambda; the similarity is 1 minus that. With lambda 2, weights 0.5 and
// 0.5 and scaled differences 0.6 and 0.8, the sum is 0.5, the distance 0.707 and the similarity
// 0.293. Returns the numbers, from 1, of the columns left out.
std::vector<int> MinkowskiSimilarities(const DataMatrix& m, RealMatrix& similarities) {
    const int rows = m.rows;
    const int columns = m.columns;
    const std::size_t stride = static_cast<std::size_t>(columns);
    auto value = [&](int i, int j) {
        return m.values[static_cast<std::size_t>(i - 1) * stride + static_cast<std::size_t>(j - 1)];
    };
    // Columns scaled by their ranges; a column without spread contributes nothing.
    struct Column {
        // Counted from 0, to index a row pointer directly, while leftOut counts from 1 for the
        // messages.
        int j;
        double scale, weight;
    };
    std::vector<Column> used;
    std::vector<int> leftOut;
    // Without rows there is no value(1, j) to start from, so both lists stay empty.
    for (int j = 1; j <= columns && rows > 0; ++j) {
        float hi = value(1, j), lo = value(1, j);
        for (int i = 2; i <= rows; ++i) {
            hi = std::max(hi, value(i, j));
            lo = std::min(lo, value(i, j));
        }
        // The test comes before the division by the range. The weight of a column left out is not
        // shared among the others, so the largest possible distance shrinks by its part.
        if (trov::ColumnVaries(lo, hi))
            used.push_back({j - 1, 1.0 / (static_cast<double>(hi) - lo), m.weights[static_cast<std::size_t>(j - 1)]});
        else
            leftOut.push_back(j);
    }

    // Must be done before the threads start, since they write into the matrix without a lock. A
    // larger matrix is kept, and its entries beyond rows are not touched.
    if (similarities.rows() < rows || similarities.cols() < rows) similarities.Resize(rows, rows);
    const double lam = m.lambda;
    // Row i fills (i, k) and (k, i) for k > i: the rows share no entry, so they can go to any
    // thread in any order. Cost rows^2 columns / 2.
    auto fillRow = [&](int i) {
        const float* xi = m.values.data() + static_cast<std::size_t>(i - 1) * stride;
        similarities(i, i) = 1.0f;
        for (int k = i + 1; k <= rows; ++k) {
            const float* xk = m.values.data() + static_cast<std::size_t>(k - 1) * stride;
            double total = 0.0;
            for (const Column& c : used) {
                const double d = std::fabs(static_cast<double>(xi[c.j]) - xk[c.j]) * c.scale;
                // Lambda 1 and 2 avoid pow, which would otherwise be called for each column of
                // each pair.
                const double p = lam == 1.0 ? d : (lam == 2.0 ? d * d : std::pow(d, lam));
                total += c.weight * p;
            }
            const double dist = lam == 1.0 ? total : (lam == 2.0 ? std::sqrt(total) : std::pow(total, 1.0 / lam));
            // Rounding can carry a distance slightly above 1; the absolute value then gives a tiny
            // positive similarity instead of a negative one.
            const float similarity = static_cast<float>(std::fabs(1.0 - dist));
            similarities(i, k) = similarity;
            similarities(k, i) = similarity;
        }
    };
    // Computed in double, so that many rows cannot overflow an int. With 200 rows and 40 columns
    // in use it is 1,640,000, below the limit, and one thread does it all; 60 columns give
    // 2,440,000 and use several.
    const double work = static_cast<double>(rows) * rows * static_cast<double>(used.size() + 1);
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = work < 2.0e6 ? 1u : std::min(hardware, 8u);
    // Hands each row number to exactly one worker. Later rows have fewer pairs left, so taking
    // them one by one balances the load better than fixed blocks would.
    std::atomic<int> next{1};
    auto worker = [&] {
        for (int i = next++; i <= rows; i = next++) fillRow(i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too. All threads must be joined before the
    // return, as they use local variables by reference.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    return leftOut;
}

std::string LeftOutColumnsLine(const std::vector<int>& columns) {
    if (columns.empty()) return {};
    std::string line = columns.size() == 1 ? "Column " : "Columns ";
    // Columns 2, 5 and 7 are joined as "2, 5 and 7"; a single column takes the first case and gets
    // no joining word.
    for (std::size_t k = 0; k < columns.size(); ++k)
        line += (k == 0 ? "" : k + 1 == columns.size() ? " and " : ", ") + std::to_string(columns[k]);
    return line + (columns.size() == 1 ? " is left out of the distances: its values do not"
                                       : " are left out of the distances: their values do not") +
           " vary from row to row.";
}

// True when no column is left to tell the rows apart, which would make every similarity 1. A
// single row has nothing to differ from and is therefore not counted as a failure.
bool NoColumnVaries(const DataMatrix& m, const std::vector<int>& leftOut) {
    return m.rows >= 2 && m.columns >= 1 && leftOut.size() == static_cast<std::size_t>(m.columns);
}

void WRITE_SIMILARITY_MATRIX(EngineState& e, const RealMatrix& matrix, int n) {
    e.Units.Rewind(kCorrelationUnit);
    std::string line;
    // Each value takes 6 characters and a blank. A negative n is held at 0, because it would turn
    // into a huge size when converted.
    line.reserve(static_cast<std::size_t>(n > 0 ? n : 0) * 7);
    for (int i = 1; i <= n; ++i) {
        line.clear();
        for (int k = 1; k <= n; ++k) {
            trov::AppendFixedF(line, matrix(i, k), 6, 3);
            line += ' ';
        }
        e.Units.Write(kCorrelationUnit, line);
    }
    // Ends the file after the n lines just written and goes back to its start, ready for reading.
    e.Units.EndFile(kCorrelationUnit);
    e.Units.Rewind(kCorrelationUnit);
}

// n receives the row count even outside data matrix mode, where nothing more is done and status
// stays 0. The matrix in memory keeps full precision, while the correlation unit gets three
// decimals.
void GEN_DIST(EngineState& e, RealMatrix& matrix, RealMatrix&, int& n, int& status) {
    int rows = 0, columns = 0, countStatus = 0;
    NO_ROWS_COLS(e, columns, rows, countStatus);
    n = rows;
    status = 0;
    if (!e.DataMatrixMode) return;
    const DataMatrixLayout layout;
    if (countStatus != 0) {
        Refuse(e, layout.messageTitle, "Error reading the matrix file", "ERROR: Error reading the matrix file");
        status = 1;
        return;
    }
    DataMatrix data;
    READ_DATA_MATRIX(e, layout, rows, columns, data, status);
    if (status != 0) return;
    if (e.LabelsPresent) e.PatternLabels = data.labels;

    const std::vector<int> leftOut = MinkowskiSimilarities(data, matrix);
    // Can be tested only now, as the list of columns left out comes from the calculation. The
    // matrix is already filled at this point, but no similarities, labels or report have been
    // written.
    if (NoColumnVaries(data, leftOut)) {
        Refuse(e, layout.messageTitle, std::string(kNoColumnVariesMessage), std::string(kNoColumnVariesError));
        status = 1;
        return;
    }
    WRITE_SIMILARITY_MATRIX(e, matrix, rows);
    WRITE_LABELS(e, rows);
    WriteReport(e, rows, columns, data.lambda, data.equalWeights, data.weights, leftOut);
}

}  // namespace trovclus
