/*
 * Writes a data matrix, the correlations between its columns and its labels as fixed-width text,
 * and reads such a folder back to fit and plot one column against another. PrepareVariablesSpace
 * produces the files and SCATTER_PLOT consumes them, so the header order, the field width and the
 * order of the labels (columns, then rows) must stay the same on both sides. The run state carries
 * matrix, labels, points and fit: SCATTER_PLOT fills them before it calls WRITE_GRAPH_FILE.
 * PrepareVariablesSpace opens none of its slots itself, whereas SCATTER_PLOT opens and closes its
 * own.
 */
#include "cluster/fragment/variables.h"

#include <Eigen/Core>

#include <filesystem>
#include <string>
#include <vector>

#include "cluster/engine/files.h"
#include "cluster/engine/text_fields.h"
#include "cluster/fragment/geometry.h"
#include "cluster/fragment/line_fit.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace dtrov {

namespace {

using trovclus::OpenStatus;
constexpr int kField = 10;  // the width of every field of "variables.dat"

// k counts from 1. A number outside the list yields the label of an empty text, so a list shorter
// than the matrix is not read past its end.
std::string Name(const std::vector<std::string>& names, int k) {
    return k >= 1 && k <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(k - 1)] : Label12("");
}

// A record of "labels.dat" in the variables folder.
std::string LabelRecord(const std::string& label, int number, int columns, int rows) {
    const std::string trimmed = trovclus::TrimRight(label);
    // Right-justifies the label in 12 characters: "Temp" gets 8 leading blanks, while a label of
    // 15 characters gets none and is cut to its first 12.
    std::string line(trimmed.size() < 12 ? 12 - trimmed.size() : 0, ' ');
    line += trimmed.substr(0, 12);
    line += "  ";
    line += Label12(label);
    return trov::FixedLine(line).I(number, 10).I(columns, 10).I(rows, 10).str();
}

// The caller fits column j as x and column i as y, so "Mean x" and "Variance of x" belong to the
// second column named in the first line.
void LogPair(RunState& r, int i, int j, const LineFit& f) {
    r.Log(trov::FixedLine(" Correlation between column").I(i, 5).A(" and column").I(j, 5).A(" = ").F(f.r, 7, 3).str());
    r.Log(trov::FixedLine(" Intercept =").F(f.a, 9, 4).A(" slope =").F(f.b, 9, 4).str());
    r.Log(trov::FixedLine(" Mean x = ")
              .F(f.meanX, 9, 4)
              .A(" Mean y = ")
              .F(f.meanY, 9, 4)
              .A(" Variance of x = ")
              .F(f.varianceX, 9, 4)
              .A(" Variance of y = ")
              .F(f.varianceY, 9, 4)
              .str());
    r.Log(trov::FixedLine(" Correlation = ")
              .F(f.r, 9, 4)
              .A(" Standard error on intercept = ")
              .F(f.errorA, 9, 4)
              .A(" Standard error on slope = ")
              .F(f.errorB, 9, 4)
              .str());
}

// The fields of one record of "variables.dat", as they were written (I10 or F10.4).
bool ReadFields(RunState& r, int count, double* out, bool integers = false) {
    std::string line;
    if (!r.E.Units.ReadLine(kVariablesSlot, line)) return false;
    for (int k = 0; k < count; ++k) {
        // Field k starts at character 10k, so the third (k = 2) covers characters 20 to 29. The
        // length test is needed because substr throws when the start lies beyond the end; a short
        // line gives an empty field instead.
        const std::size_t from = static_cast<std::size_t>(k) * kField;
        const std::string_view field =
            from < line.size() ? std::string_view(line).substr(from, kField) : std::string_view();
        if (integers) {
            const auto v = trov::ReadFixedInt(field);
            if (!v) return false;
            out[k] = static_cast<double>(*v);
        } else {
            const auto v = trov::ReadFixedReal(field, 4);
            // The fields before the bad one are already in out, so a caller must drop the array
            // when the result is false.
            if (!v) return false;
            out[k] = *v;
        }
    }
    return true;
}

// The first word of the next record of "labels.dat", 12 characters; blank at its end.
std::string NextName(RunState& r) {
    std::string line;
    if (!r.E.Units.ReadLine(kDataMatrixSlot, line)) return Label12("");
    const auto items = trov::ListItems(line);
    return Label12(items.empty() ? std::string() : items.front());
}

}  // namespace

void PrepareVariablesSpace(RunState& r) {
    auto& u = r.E.Units;
    const int rows = r.NRows, columns = r.NCols;

    u.Rewind(kVariablesSlot);
    // Rows come before columns here, and SCATTER_PLOT takes the two counts in that order.
    u.Write(kVariablesSlot, trov::FixedLine().I(rows, kField).I(columns, kField).str());
    std::string line;
    for (int i = 1; i <= rows; ++i) {
        line.clear();
        for (int j = 1; j <= columns; ++j) trov::AppendFixedF(line, r.DataRows(i, j), kField, 4);
        u.Write(kVariablesSlot, line);
    }
    u.EndFile(kVariablesSlot);
    u.Rewind(kVariablesSlot);

    const std::string rule = std::string(20, ' ') + " " + std::string(54, '-');
    r.LogBlank();
    r.Log(rule);
    r.Log(std::string(20, ' ') + std::string(13, ' ') + "Cluster analysis in Variables space");
    r.Log(rule);
    r.LogBlank();

    // Every pair's line from one product of the centred columns: cost rows columns^2.
    Eigen::MatrixXd centred(rows, columns);
    // squares holds the sums of the raw squares, not the centred ones. For a column 1, 2, 3 the
    // mean is 2 and squares is 14, while the centred values -1, 0, 1 give 2 on the diagonal of
    // products.
    Eigen::VectorXd means(columns), squares(columns);
    for (int j = 1; j <= columns; ++j) {
        double sum = 0.0, sq = 0.0;
        for (int i = 1; i <= rows; ++i) {
            sum += r.DataRows(i, j);
            // The cast makes the product double before it is summed; two floats would be
            // multiplied in single precision.
            sq += static_cast<double>(r.DataRows(i, j)) * r.DataRows(i, j);
        }
        means(j - 1) = rows > 0 ? sum / rows : 0.0;
        squares(j - 1) = sq;
        for (int i = 1; i <= rows; ++i) centred(i - 1, j - 1) = r.DataRows(i, j) - means(j - 1);
    }
    Eigen::MatrixXd products = Eigen::MatrixXd::Zero(columns, columns);
    // Adds centred^T centred, but fills the lower triangle only; the upper one stays zero.
    products.selfadjointView<Eigen::Lower>().rankUpdate(centred.transpose());
    RealMatrix correlations(columns > 0 ? columns : 1, columns > 0 ? columns : 1);
    // Sets the diagonal to 1, which the pair loop below never touches.
    correlations.Fill(1.0f);
    // With j > i, products(j - 1, i - 1) lies in the filled lower triangle; exchanging the indices
    // would read a zero.
    for (int i = 1; i <= columns; ++i)
        for (int j = i + 1; j <= columns; ++j) {
            // Column j is x, column i is y.
            const LineFit f = FitFromMoments(rows, means(j - 1), means(i - 1), products(j - 1, j - 1),
                                             products(i - 1, i - 1), products(j - 1, i - 1), squares(j - 1),
                                             squares(i - 1));
            LogPair(r, i, j, f);
            correlations(i, j) = correlations(j, i) = static_cast<float>(f.r);
        }

    u.Rewind(kCorrelationSlot);
    for (int i = 1; i <= columns; ++i) {
        line.clear();
        for (int j = 1; j <= columns; ++j) trov::AppendFixedF(line, correlations(i, j), 7, 3);
        u.Write(kCorrelationSlot, line);
    }
    r.MarkWritten(kCorrelationSlot);
    u.EndFile(kCorrelationSlot);
    u.Rewind(kCorrelationSlot);

    u.Rewind(kDataMatrixSlot);
    // Columns go first and rows second, each numbered from 1. The records do not say which kind
    // they are, so SCATTER_PLOT tells them apart by position alone.
    for (int j = 1; j <= columns; ++j) u.Write(kDataMatrixSlot, LabelRecord(Name(r.ColumnLabels, j), j, columns, rows));
    for (int i = 1; i <= rows; ++i) u.Write(kDataMatrixSlot, LabelRecord(Name(r.RowLabels, i), i, columns, rows));
    r.MarkWritten(kDataMatrixSlot);
    u.EndFile(kDataMatrixSlot);
    u.Rewind(kDataMatrixSlot);
}

void WRITE_GRAPH_FILE(RunState& r, int x, int y) {
    auto& u = r.E.Units;
    const std::string nameX = trovclus::TrimRight(Name(r.ColumnLabels, x));
    const std::string nameY = trovclus::TrimRight(Name(r.ColumnLabels, y));
    std::string title = "TITLE Plot of " + nameX + " against " + nameY;
    if (title.size() > 100) title.resize(100);
    u.Rewind(kPlotSlot);
    u.Write(kPlotSlot, title);
    r.LogBlank();
    r.LogBlank();
    // Dropping five characters removes "TITLE" and keeps the blank after it.
    r.Log(std::string(10, ' ') + title.substr(5));
    // SCATTER_PLOT puts column y in FitX and column x in FitY, so the names appear in the same
    // order as the two values of each point below.
    u.Write(kPlotSlot, nameY + " " + nameX);
    u.Write(kPlotSlot, trov::FixedLine().F(r.FitA, 10, 5).F(r.FitB, 10, 5).str());
    u.Write(kPlotSlot, trov::FixedLine().F(r.FitSeA, 10, 5).F(r.FitSeB, 10, 5).F(r.FitR, 10, 5).str());
    u.Write(kPlotSlot, trov::FixedI(r.NRows, 5));
    const std::string indent(10, ' ');
    r.LogBlank();
    r.Log(trov::FixedLine(indent).A(" Intercept =").F(r.FitA, 10, 5).A(" slope= ").F(r.FitB, 10, 5).str());
    r.Log(trov::FixedLine(indent)
              .A(" with standard errors of ")
              .F(r.FitSeA, 10, 5)
              .F(r.FitSeB, 10, 5)
              .A(" respectively.")
              .str());
    r.Log(trov::FixedLine(indent).A(" Correlation coefficient = ").F(r.FitR, 10, 5).str());
    r.LogBlank();
    r.Log(indent + " Data points are:");
    r.LogBlank();
    for (int i = 1; i <= r.NRows; ++i) {
        // FitX and FitY must hold at least NRows values. The same text goes to the plot file and,
        // indented, to the log.
        const std::string point = trov::FixedLine()
                                      .F(r.FitX[static_cast<std::size_t>(i - 1)], 10, 5)
                                      .F(r.FitY[static_cast<std::size_t>(i - 1)], 10, 5)
                                      .X(5)
                                      .I(i, 5)
                                      .X(5)
                                      .A(Name(r.RowLabels, i))
                                      .str();
        u.Write(kPlotSlot, point);
        r.Log(indent + point);
    }
    u.EndFile(kPlotSlot);
    u.Rewind(kPlotSlot);
    u.Close(kPlotSlot, true);
}

void SCATTER_PLOT(RunState& r, int x, int y) {
    auto& u = r.E.Units;
    r.Status = 0;
    u.Open(kLogSlot, "TROVlog.txt", OpenStatus::Unknown, true);
    trovclus::REMOVE_TMP(r.E);
    u.Open(kErrorSlot, "errorlog.txt", OpenStatus::Unknown, true);
    u.Open(kPlotSlot, "linear_plot.dat", OpenStatus::Unknown);
    u.Open(kDataMatrixSlot, "labels.dat", OpenStatus::Unknown);
    u.Open(kVariablesSlot, "variables.dat", OpenStatus::Unknown);
    // Used by both exits, so an early return leaves none of the five slots open.
    auto closeAll = [&u] {
        for (int slot : {kLogSlot, kErrorSlot, kPlotSlot, kDataMatrixSlot, kVariablesSlot}) u.Close(slot, true);
    };

    // ok gathers the result of each step, so an unreadable header, a bad size, a column number
    // that is too large and a bad row share one error exit.
    bool ok = true;
    double counts[2] = {};
    ok = ReadFields(r, 2, counts, true);
    // Counts and columns that the matrix cannot hold are as unreadable as a short file; they are
    // checked before they become integers, which a count beyond int could not.
    const auto fits = [](double count) { return count >= 1 && count <= kCapacity; };
    ok = ok && fits(counts[0]) && fits(counts[1]);
    // After a failure the counts become 0 instead of being cast from values that did not pass the
    // check.
    const int rows = ok ? static_cast<int>(counts[0]) : 0, columns = ok ? static_cast<int>(counts[1]) : 0;
    ok = ok && x <= columns && y <= columns;
    if (ok) {
        // The sizes are stored before the rows are read. When a later row fails, the run state
        // keeps the new sizes with a partly filled matrix, and Status 1 is the sign not to use it.
        r.NRows = rows;
        r.NCols = columns;
        r.DataRows.Resize(rows, columns);
        std::vector<double> row(static_cast<std::size_t>(columns));
        for (int i = 1; i <= rows && ok; ++i) {
            ok = ReadFields(r, columns, row.data());
            // A row is copied only after the whole of it has been read, and is narrowed to float
            // here.
            for (int j = 1; ok && j <= columns; ++j) r.DataRows(i, j) = static_cast<float>(row[static_cast<std::size_t>(j - 1)]);
        }
    }
    if (!ok) {
        r.ErrorLog(" Error reading geometry matrix.");
        r.Message("Error reading geometry matrix ");
        r.Status = 1;
        closeAll();
        return;
    }
    u.Rewind(kVariablesSlot);
    // The names are appended, so those of an earlier run must be cleared first. NextName moves on
    // one record per call, which makes the order of the two loops matter; where records run out it
    // returns a blank label, so the lists still get one entry per column and row.
    r.ColumnLabels.clear();
    r.RowLabels.clear();
    for (int j = 1; j <= columns; ++j) r.ColumnLabels.push_back(NextName(r));
    for (int i = 1; i <= rows; ++i) r.RowLabels.push_back(NextName(r));
    u.Rewind(kDataMatrixSlot);

    r.FitX.resize(static_cast<std::size_t>(rows));
    r.FitY.resize(static_cast<std::size_t>(rows));
    for (int i = 1; i <= rows; ++i) {
        r.FitX[static_cast<std::size_t>(i - 1)] = r.DataRows(i, y);
        r.FitY[static_cast<std::size_t>(i - 1)] = r.DataRows(i, x);
    }
    const LineFit f = RLINE(r.FitX.data(), r.FitY.data(), rows);
    // WRITE_GRAPH_FILE takes the fit from the run state, not from f, so these values must be
    // stored before the call.
    r.FitA = static_cast<float>(f.a);
    r.FitB = static_cast<float>(f.b);
    r.FitSeA = static_cast<float>(f.errorA);
    r.FitSeB = static_cast<float>(f.errorB);
    r.FitR = static_cast<float>(f.r);
    WRITE_GRAPH_FILE(r, x, y);
    closeAll();
}

void GOTO_DIRECTORY(const std::string& name, int& status) {
    status = 0;
    std::error_code ec;
    // The error_code overload reports a failure through ec instead of throwing. The working folder
    // belongs to the whole process, so after success every relative file name resolves in the new
    // folder.
    std::filesystem::current_path(trovclus::TrimRight(name), ec);
    if (ec) status = 1;
}

}  // namespace dtrov
