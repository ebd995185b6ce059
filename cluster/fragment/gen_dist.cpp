/*
 * Turns the additional structures and the data rows into one similarity matrix on file and sets N
 * to their total. GEN_DIST measures the data matrix, reads the labels flag, loads the additional
 * structures, and lets the engine read the data rows behind them and compute the similarities.
 * That order matters: NExtra is the border between the two kinds of rows in every later use of the
 * labels. On a failure it leaves with Status 1 before any similarities are written.
 */
#include "cluster/fragment/gen_dist.h"

#include <string>
#include <vector>

#include "cluster/engine/gen_dist.h"
#include "cluster/fragment/geometry.h"
#include "platform/fixed_field.h"

namespace dtrov {

namespace {

constexpr std::size_t kLabelWidth = 24;

void WriteLabels(RunState& r, const trovclus::DataMatrix& m) {
    auto& u = r.E.Units;
    u.Rewind(kLabelsSlot);
    for (int i = 0; i < m.rows; ++i) {
        // Additional structures carry their 12-character names.
        std::string label = i < r.NExtra ? r.RowLabels[static_cast<std::size_t>(i)] : m.labels[static_cast<std::size_t>(i)];
        // Each line gets the same width: a 12-character name is filled with 12 blanks, and a label
        // longer than 24 characters is cut.
        label.resize(kLabelWidth, ' ');
        u.Write(kLabelsSlot, label);
    }
    u.EndFile(kLabelsSlot);
    u.Rewind(kLabelsSlot);
}

void WriteReport(RunState& r, const trovclus::DataMatrix& m) {
    r.LogBlank();
    r.Log(trov::FixedLine("A distance matrix of dimension (")
              .I(r.N, 4)
              .A(",")
              .I(r.N, 4)
              .A(") has been generated from an input data matrix of ")
              .I(r.N, 4)
              .A(" rows and ")
              .I(m.columns, 4)
              .A(" columns")
              .str());
    r.Log(r.E.LabelsPresent ? "Labels are present on the input file" : "Labels are not present on the input file");
    r.Log("When calculating the matrix, lambda = " + trov::FixedF(m.lambda, 4, 1));
    if (m.equalWeights) {
        r.Log("Equal weights are applied to all columns");
        return;
    }
    r.Log("Individual weights are assigned to columns as follows:");
    constexpr int kPerLine = 25;
    trov::FixedLine line;
    for (int j = 1; j <= m.columns; ++j) {
        line.F(m.weights[static_cast<std::size_t>(j - 1)], 4, 1);
        // With 60 columns this gives lines of 25, 25 and 10 weights. A blank line follows the full
        // lines only, and the new FixedLine keeps the next line from repeating the weights already
        // logged.
        if (j % kPerLine == 0 || j == m.columns) {
            r.Log(line.str());
            if (j % kPerLine == 0) r.LogBlank();
            line = trov::FixedLine();
        }
    }
}

}  // namespace

void GEN_DIST(RunState& r) {
    r.Status = 0;
    if (!r.DataMatrixPresent) return;
    auto& u = r.E.Units;
    const trovclus::DataMatrixLayout layout{kCapacity, "dTROV Error", 2};
    auto readFailure = [&] {
        r.Message("Error reading the matrix file");
        r.ErrorLog("ERROR: Error reading the matrix file");
        r.ErrorLog("");
        r.Status = 1;
    };

    // This status does not stop the run here. It only serves below to tell a matrix without rows
    // from one that could not be counted.
    int countStatus = 0;
    NO_ROWS_COLS(r, countStatus);
    std::int32_t labelsFlag = 0;
    u.Rewind(kDataMatrixSlot);
    if (u.ReadInts(kDataMatrixSlot, &labelsFlag, 1) != trovclus::ReadResult::Ok) return readFailure();
    // Must be set before FIND_EXTRA_DATA, which expects a label at the head of each record when
    // this is true.
    r.E.LabelsPresent = labelsFlag == 1;
    // A flag above 1 counts leading items of a row that are no data; a flag beyond the items of
    // the first row leaves no column to read, so no row can be read.
    if (r.NCols < 0) return readFailure();
    r.RowLabels.clear();
    int extraStatus = 0;
    // A bad file of additional structures has already been reported and leaves NExtra at 0, so the
    // matrix is then built from the data rows alone.
    FIND_EXTRA_DATA(r, extraStatus);

    if (r.NCols == 0 && r.NRows == 0 && countStatus == 0) {
        // A matrix without data rows: no objects, which the count check reports.
        r.N = 0;
        // Ending the file at its start empties it, so OPEN_FILES counts no value lines, N stays 0
        // and GET_READY reports the missing objects.
        u.Rewind(kCorrelationSlot);
        u.EndFile(kCorrelationSlot);
        return;
    }
    trovclus::DataMatrix m;
    // The matrix starts out holding the additional structures, and the engine adds the data rows
    // after them: 3 structures and 20 data rows give an N of 23.
    m.rows = r.NExtra;
    m.columns = r.NCols;
    m.values = r.ExtraRows;
    int status = 0;
    trovclus::READ_DATA_MATRIX(r.E, layout, r.NRows, r.NCols, m, status);
    if (status != 0) {
        r.Status = 1;
        return;
    }
    // From here on NRows counts the additional structures too, no longer the data rows alone;
    // READ_CCDC relies on this when it fills DataRows.
    r.NRows = m.rows;
    r.N = m.rows;
    r.RowLabels.resize(static_cast<std::size_t>(m.rows));
    for (int i = r.NExtra; i < m.rows; ++i)
        r.RowLabels[static_cast<std::size_t>(i)] = Label12(m.labels[static_cast<std::size_t>(i)]);

    const std::vector<int> leftOut = trovclus::MinkowskiSimilarities(m, r.First);
    // Without a column that varies there is nothing to tell the rows apart, so the run stops
    // before a similarity file is written.
    if (trovclus::NoColumnVaries(m, leftOut)) {
        r.Message(trovclus::kNoColumnVariesMessage);
        r.ErrorLog(trovclus::kNoColumnVariesError);
        r.ErrorLog("");
        r.Status = 1;
        return;
    }
    trovclus::WRITE_SIMILARITY_MATRIX(r.E, r.First, r.N);
    if (labelsFlag == 1) WriteLabels(r, m);
    WriteReport(r, m);
    if (!leftOut.empty()) r.Log(trovclus::LeftOutColumnsLine(leftOut));
}

}  // namespace dtrov
