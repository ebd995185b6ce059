#include "app/runs/numeric_dataset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/edition.h"
#include "app/core/given_labels.h"
#include "app/core/helpers.h"
#include "app/core/numeric_file_kind.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/numeric_options.h"
#include "app/shell/program_values.h"
#include "pattern/io/workbook.h"
#include "platform/byte_order_mark.h"
#include "platform/list_directed.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::optional<float> LambdaFromText(const std::string& text) {
    if (const auto v = ParseRegionalSingle(text)) return v;
    if (const auto v = NumberFromText(text, '.')) return static_cast<float>(*v);
    return std::nullopt;
}

bool IsMatrixSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::size_t ValueCount(const std::string& line) {
    std::size_t count = 0;
    bool inValue = false;
    for (const char c : line) {
        const bool separator = IsMatrixSeparator(c);
        if (!separator && !inValue) ++count;
        inValue = !separator;
    }
    return count;
}

bool IsMatrixFileName(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".txt";
}

// Each line of a matrix file that holds values: its line number in the file and its count of
// values. Lines of blanks (the blank line the program's own matrices end with among them) are
// no rows.
std::vector<std::pair<std::size_t, std::size_t>> MatrixRows(const std::string& path) {
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    const std::optional<std::string> all = WholeFileText(path);
    if (!all) return rows;
    std::size_t lineNumber = 0;
    for (const std::string& line : trov::SplitTextLines(EditorLinesText(*all))) {
        ++lineNumber;
        if (const std::size_t values = ValueCount(line); values > 0) rows.emplace_back(lineNumber, values);
    }
    return rows;
}

// Why the run's cluster program cannot take a matrix of so many rows: fewer than the pattern cluster
// program clusters, or more than the edition's limit or the pattern cluster program's own where that
// is lower. Empty when it can.
std::string MatrixRowsReason(const std::string& path, std::size_t rows, ControlForm reader) {
    constexpr std::size_t least = kPatternClusterProgramLeastObjects;
    // A matrix of no rows is no matrix: the run says that it found no data.
    if (reader == ControlForm::Pattern && rows > 0 && rows < least)
        return "Sorry, the correlation matrix " + GetFileNamePart(path) + " cannot be clustered: it has " +
               std::to_string(rows) + (rows == 1 ? " row" : " rows") + ", and a run needs at least " +
               std::to_string(least) + " objects, one row and one column for each.\r\nGive a matrix of at least " +
               std::to_string(least) + " objects, and start the run again.";
    const auto edition = static_cast<std::size_t>(std::max<int>(MaxPatterns(), 1));
    const bool program = reader == ControlForm::Pattern && kPatternClusterProgramObjects < edition;
    const std::size_t limit = program ? kPatternClusterProgramObjects : edition;
    if (rows <= limit) return {};
    return "Sorry, the correlation matrix " + GetFileNamePart(path) + " cannot be clustered: it has " +
           std::to_string(rows) + " rows, but " +
           (program ? std::string("the pattern cluster program, which clusters this run,") : AppTitle()) +
           " can only handle " + std::to_string(limit) +
           " rows.\r\nA correlation matrix has one row and one column for each object: leave objects out (their "
           "rows and columns), and start the run again.";
}

// How the table of each data set of the run was read, as its preparation logged it; empty for a
// set that is no table.
std::array<std::string, 4>& SetReadings() {
    static std::array<std::string, 4> readings;
    return readings;
}

}  // namespace

void ForgetTableReadings() { SetReadings().fill({}); }

std::string TableReadingsNote(const RunDescription& run) {
    std::string text;
    for (std::size_t k = 0; k < SetReadings().size(); ++k)
        if (run.dataSetUsed[k] == 1 && !SetReadings()[k].empty())
            text += "Data set " + std::to_string(k + 1) + " (" + run.dataTypeName[k] + ") is the table " +
                    run.dataLocation[k] + ": " + SetReadings()[k] + ".\r\n";
    return text;
}

bool CopyAsClusterProgramsRead(const std::string& source, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec) && fs::equivalent(fs::path(source), target, ec)) return true;
    const std::optional<std::string> all = fs::is_regular_file(source, ec) ? WholeFileText(source) : std::nullopt;
    if (!all) return false;
    // Its readers would take a mark for part of the first value or name, and lines that end in CR
    // alone for one line.
    const std::string text = EditorLinesText(*all);
    if (text == *all) return fs::copy_file(fs::path(source), target, fs::copy_options::overwrite_existing, ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

bool CopyMatrixAsClusterProgramsRead(const std::string& source, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec) && fs::equivalent(fs::path(source), target, ec)) return true;
    const SquareMatrixReading reading = FileSquareMatrix(source);
    // Numbers alone as written are copied; a matrix written anew (labelled, holding cells too small
    // for single precision, or numpy's comments) goes as the cluster programs read one.
    if (reading.kind != SquareMatrixReading::Kind::Similarity || reading.rows.empty())
        return CopyAsClusterProgramsRead(source, target);
    return WriteMatrixAsClusterProgramsRead(reading, target.string(), (target.parent_path() / "labels.dat").string());
}

std::string MatrixReadingNotes(const std::string& path) {
    const SquareMatrixReading reading = FileSquareMatrix(path);
    if (reading.kind != SquareMatrixReading::Kind::Similarity) return {};
    std::string notes;
    if (reading.belowSingle > 0)
        notes += "The correlation matrix " + GetFileNamePart(path) + " holds " + std::to_string(reading.belowSingle) +
                 (reading.belowSingle == 1 ? " value" : " values") +
                 " too small in size for single precision, in which the cluster programs keep each value (" +
                 reading.firstBelowSingle + "): they are clustered as 0.";
    for (const std::string& name : reading.labels) {
        if (ClusterReadableLabel(name) == name) continue;
        notes += std::string(notes.empty() ? "" : "\r\n") +
                 "Object names holding blanks or commas go to the cluster program with \"_\" in their place (\"" +
                 NameOnOneLine(name) + "\" as \"" + ClusterReadableLabel(name) +
                 "\"); the results show the names as given.";
        break;
    }
    return notes;
}

namespace {

// A number written with a decimal comma ("0,871"), which the cluster programs read as two values.
bool DecimalCommaItem(std::string_view item) {
    if (!item.empty() && (item.front() == '+' || item.front() == '-')) item.remove_prefix(1);
    const std::size_t comma = item.find(',');
    if (comma == std::string_view::npos || item.size() < 2) return false;
    for (std::size_t p = 0; p < item.size(); ++p)
        if (p != comma && !std::isdigit(static_cast<unsigned char>(item[p]))) return false;
    return true;
}

std::string Listed(const std::vector<std::string>& items, std::size_t from) {
    std::string text;
    for (std::size_t k = from; k < items.size() && k < from + 2; ++k) text += (text.empty() ? "\"" : ", \"") + items[k] + "\"";
    return text + (items.size() > from + 2 ? ", ..." : "");
}

}  // namespace

std::string MatrixRefusal(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "Sorry, the correlation matrix " + GetFileNamePart(path) + " cannot be clustered: ";
    const std::string tail = "\r\nA correlation matrix holds only numbers, one row and one column for each object, "
                             "parted by tabs, blanks or commas, with \".\" as the decimal point. Correct the file and "
                             "start the run again.";
    if (trov::WrittenInUtf16(all)) return head + WrittenInUtf16Fault("matrix");
    // As a table is judged: its bytes read as text would be judged as rows of packed data.
    if (const auto book = pattern::io::WorkbookKind(std::string_view(all).substr(0, std::size_t{1} << 20));
        book != pattern::io::Workbook::None)
        return head + "it is " + std::string(pattern::io::WorkbookName(book)) +
               ", not text, and a workbook is not read.\r\nSave the matrix as tab-separated text (a spreadsheet's "
               "\"Text (Tab delimited)\") and start the run on that file.";
    // A NUL is no character of text: the cluster programs would stop at it.
    std::size_t lineNumber = 0;
    for (const std::string& line : trov::SplitTextLines(EditorLinesText(all))) {
        ++lineNumber;
        if (line.find('\0') != std::string::npos)
            return head + "line " + std::to_string(lineNumber) +
                   " holds NUL characters (bytes of value 0), which no line of text holds: the file is damaged or is "
                   "no text.\r\nSave the matrix again as text, or correct the line, and start the run again.";
    }
    // A similarity matrix is taken, labelled or not; a distance matrix, one that breaks the
    // symmetry or one whose diagonal holds other values than 1 would be clustered as if it held
    // similarities.
    const SquareMatrixReading reading = ReadSquareMatrix(all, true);
    if (!reading.firstMissing.empty())
        return head + reading.firstMissing + ", a value left out (as R's cor() gives for a column with a missing "
                      "value), where a correlation matrix holds a number in each cell.\r\nCompute the correlations "
                      "from the values there are (R's cor(x, use=\"pairwise.complete.obs\"); pandas' corr() does so "
                      "itself), or leave the object out, and start the run again.";
    if (!reading.mistypedFirst.empty())
        return head + "line " + std::to_string(reading.mistypedFirstLine) + " " +
               ValueItemFault(reading.mistypedFirst) + MistypedFirstValueText() + tail;
    if (reading.kind != SquareMatrixReading::Kind::None && reading.aboveSingleLine > 0)
        return head + "line " + std::to_string(reading.aboveSingleLine) + " " + ValueItemFault(reading.aboveSingle) + tail;
    // Numbers alone go to the cluster programs as written, which read no quotes: those are judged
    // below. A labelled matrix's numbers are written anew.
    if (reading.kind == SquareMatrixReading::Kind::Similarity &&
        (!reading.labels.empty() || all.find_first_of("\"'") == std::string::npos))
        return {};
    if (const std::string fault = MatrixKindFault(reading); !fault.empty()) return head + "it " + fault;
    // Its rows as the cluster programs read them: the lines that hold values, parted at blanks,
    // tabs and commas.
    struct Row {
        std::size_t line;
        std::string text;
        std::vector<std::string> items;
    };
    std::vector<Row> rows;
    lineNumber = 0;
    for (const std::string& line : trov::SplitTextLines(EditorLinesText(all))) {
        ++lineNumber;
        if (ValueCount(line) > 0) rows.push_back({lineNumber, line, trov::ListItems(line)});
    }
    bool square = true, numbers = true, quoted = false;
    for (const Row& row : rows) {
        square = square && row.items.size() == rows.size();
        for (const std::string& item : row.items) numbers = numbers && ValueItemFault(item).empty();
        // The items above are read without their quotes; the cluster programs read no quotes.
        quoted = quoted || row.text.find_first_of("\"'") != std::string::npos;
    }
    if (square && numbers && !quoted) return {};

    // Numbers written with decimal commas: the matrix is read with twice its columns or more.
    for (const Row& row : rows) {
        std::size_t p = 0;
        while ((p = row.text.find_first_not_of(" \t\r;", p)) != std::string::npos) {
            const std::size_t end = std::min(row.text.find_first_of(" \t\r;", p), row.text.size());
            const std::string cell = row.text.substr(p, end - p);
            if (DecimalCommaItem(cell))
                return head + "line " + std::to_string(row.line) + " " + SeveralValuesFault(cell) + tail;
            p = end;
        }
    }
    // A spreadsheet's labels: the objects' names over the columns and before the rows.
    auto words = [](const std::vector<std::string>& items, std::size_t from) {
        return items.size() > from &&
               std::none_of(items.begin() + static_cast<std::ptrdiff_t>(from), items.end(),
                            [](const std::string& item) { return trov::IsListRealForm(item); });
    };
    const bool labelsRow = !rows.empty() && words(rows.front().items, 1);
    // The column's cells: the first item of each row below a labels row.
    const std::size_t firstInColumn = labelsRow ? 1 : 0;
    const bool labelsColumn = rows.size() > firstInColumn + 1 &&
                              std::all_of(rows.begin() + static_cast<std::ptrdiff_t>(firstInColumn), rows.end(),
                                          [](const Row& row) { return !trov::IsListRealForm(row.items.front()); });
    if (labelsRow || labelsColumn) {
        const Row& first = rows.front();
        const std::string row = labelsRow ? "line " + std::to_string(first.line) + " holds labels (" +
                                                Listed(first.items, 0) + ")"
                                          : "";
        const Row& labelled = rows[firstInColumn];
        const std::string column = labelsColumn ? "column 1 holds labels (\"" + labelled.items.front() +
                                                      "\" on line " + std::to_string(labelled.line) + ")"
                                                : "";
        return head + row + (labelsRow && labelsColumn ? " and " : "") + column +
               ", where a correlation matrix holds numbers alone." + tail +
               " (On Run On..., the objects' labels can be given in a file of their own: \"Label information will "
               "be provided from an external file\" in the numeric data options.)";
    }
    // Numbers alone but for the first, where its first value stands: read as a names row over the
    // numbers it would name objects by correlations.
    const bool numbersButFirst =
        square && !rows.empty() && !trov::IsListRealForm(rows.front().items.front()) &&
        std::all_of(rows.begin(), rows.end(), [&](const Row& row) {
            return std::all_of(row.items.begin() + (&row == &rows.front() ? 1 : 0), row.items.end(),
                               [](const std::string& item) { return ValueItemFault(item).empty(); });
        });
    if (numbersButFirst)
        return head + "line " + std::to_string(rows.front().line) + " " + ValueItemFault(rows.front().items.front()) +
               MistypedFirstValueText() + tail;
    for (const Row& row : rows) {
        const std::size_t quote = row.text.find_first_of("\"'");
        if (quote == std::string::npos) continue;
        // The cell from its start (the line's, when nothing parts it before) to what parts it.
        const std::size_t start = row.text.find_last_of(" \t\r,;", quote) + 1;
        const std::size_t end = std::min(row.text.find_first_of(" \t\r,;", quote), row.text.size());
        return head + "line " + std::to_string(row.line) + " holds " + row.text.substr(start, end - start) +
               ", a value in quotes: the cluster programs read a matrix's numbers without quotes (save it from the "
               "spreadsheet without quotes around the cells)." + tail;
    }
    for (const Row& row : rows)
        for (const std::string& item : row.items)
            if (const std::string fault = ValueItemFault(item); !fault.empty())
                return head + "line " + std::to_string(row.line) + " " + fault + tail;
    return NonSquareMatrixReason(path);
}

std::string NonSquareMatrixReason(const std::string& path) {
    const std::vector<std::pair<std::size_t, std::size_t>> rows = MatrixRows(path);
    if (rows.empty()) return {};
    const std::size_t n = rows.size();
    const auto wrong = std::find_if(rows.begin(), rows.end(), [n](const auto& row) { return row.second != n; });
    if (wrong == rows.end()) return {};
    const bool even = std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row.second == wrong->second; });
    std::string text = "Sorry, the correlation matrix " + GetFileNamePart(path) + " is not square: it has " +
                       std::to_string(n) + (n == 1 ? " row" : " rows");
    text += even ? " and " + std::to_string(wrong->second) + (wrong->second == 1 ? " column." : " columns.")
                 : ", but line " + std::to_string(wrong->first) + " holds " + std::to_string(wrong->second) +
                       (wrong->second == 1 ? " value." : " values.");
    return text + "\r\nA correlation matrix needs as many columns as rows: one row and one column for each object.";
}

bool setupNumericDataset(RunDescription& run, std::int16_t setIndex, bool controlFileRun, ControlForm reader) {
    if (setIndex < 0 || setIndex > 3) return true;
    const auto i = static_cast<std::size_t>(setIndex);
    Settings& s = Prefs();
    bool raw = true;
    const SquareMatrixReading matrix = FileSquareMatrix(run.dataLocation[i]);
    const bool similarity = matrix.kind == SquareMatrixReading::Kind::Similarity;
    bool namesByFile = false;
    // A tick turned against the file's reading is the user's for this table.
    std::optional<bool> namesChosen;
    if (controlFileRun) {
        // A similarity matrix is one whatever its name says.
        raw = !IsMatrixFileName(run.dataLocation[i]) && !similarity;
        // (Numbers alone whose first value is no number read so as a labelled matrix: refused below.)
        if (similarity && FileSquareMatrix(run.dataLocation[i], true).kind == SquareMatrixReading::Kind::Similarity)
            WriteReportLine(true, false,
                            "Data set " + std::to_string(setIndex + 1) + " (" + run.dataTypeName[i] + "): " +
                                run.dataLocation[i] + " reads as a similarity matrix of " +
                                std::to_string(matrix.objects) + " objects (1 on its diagonal, symmetric" +
                                (matrix.labels.empty()    ? std::string(", numbers alone")
                                 : matrix.namesInComment ? std::string(", their names in numpy's \"# \" header line")
                                                         : std::string(", their names over its columns and before its rows")) +
                                "): it is clustered as a matrix.",
                            false, 0);
    } else {
        frmNumericOptions dialog(run);
        dialog.setDataSources(static_cast<std::int16_t>(setIndex + 1), run.numDataSets);
        dialog.chkHaveLabels.SetCheck(s.DBThaveLabels != 0 ? 1 : 0);
        dialog.txtLambda.SetText(RegionalNumberText(s.DBTlambdaValue));
        dialog.chkHaveWeights.SetCheck(s.DBTusingWeights != 0 ? 1 : 0);
        // Ticked as the table's first line reads: what the file holds decides, on every road.
        namesByFile = FirstLineNamesTheColumns(run.dataLocation[i], s.DBTusingWeights != 0, s.DBThaveLabels != 0);
        dialog.chkHaveVariableNames.SetCheck(namesByFile ? 1 : 0);
        dialog.ShowModal();
        if (dialog.doneCancel) return false;
        s.DBThaveLabels = dialog.chkHaveLabels.Check() == 1 ? 1 : 0;
        if (const auto lambda = LambdaFromText(dialog.txtLambda.Text())) s.DBTlambdaValue = *lambda;
        s.DBTusingWeights = dialog.chkHaveWeights.Check() == 1 ? 1 : 0;
        s.DBThaveVariableNames = dialog.chkHaveVariableNames.Check() == 1 ? 1 : 0;
        raw = dialog.Option1.Option();
        if ((dialog.chkHaveVariableNames.Check() == 1) != namesByFile) namesChosen = !namesByFile;
    }

    const std::string target = run.numDataSets > 1 ? run.combinationFolder[i] : run.outputFolder;
    if (raw) {
        run.sourceKind[i] = "NUMERIC";
        // Raw numeric data, whatever mode the program was started in.
        Program().NamesRowChosen = namesChosen;
        const std::int16_t prepared = PrepareFragmentRun(run.dataLocation[i], target, true, true, reader);
        if (prepared == 1 || prepared == -1) {
            // Unlike a count of 0 or less, a refused table leaves nothing to cluster.
            run.dataSetUsed[i] = 0;
            WriteReportLine(true, true,
                            "Problems occurred when try to prepare the numeric data for set " +
                                std::to_string(setIndex + 1) + " (" + run.dataTypeName[i] + ").",
                            false, 0);
            // The user is told what is wrong with the file when the preparation knows it.
            if (const std::string why = PreparationRefusal(); !why.empty()) {
                MsgBox(why, MsgStyle::OKOnly, AppTitle());
                WriteReportLine(true, true, why, false, 0);
            }
            return true;
        }
        SetReadings()[i] = TableReading();
        // The preparation's count leaves the weights line out already; a names row is in it.
        std::int32_t count = prepared;
        if (TableBeganWithNamesRow()) --count;
        run.sampleCount[i] = static_cast<std::int16_t>(count - 1);
    } else {
        run.sourceKind[i] = "MATRIX";
        // Its objects are its rows, counted as the square check and the results count them (a
        // labelled matrix's names row apart).
        const std::size_t objects = similarity ? matrix.objects : MatrixRows(run.dataLocation[i]).size();
        // Clustered anyway it would lose its last columns, or fail for want of values or in the
        // cluster program.
        for (const std::string& refused : {MatrixRefusal(run.dataLocation[i]),
                                           MatrixRowsReason(run.dataLocation[i], objects, reader)}) {
            if (refused.empty()) continue;
            // A table saved as ".txt" is refused as a matrix: the control file's names decide how a
            // file is read. (Its limits judge a matrix as one.)
            const std::string told =
                !controlFileRun || refused != MatrixRefusal(run.dataLocation[i]) ||
                        !MayBeRawTable(FileSquareMatrix(run.dataLocation[i], true))
                    ? refused
                    : refused + "\r\nIn a control file a \".txt\" file is read as a correlation matrix, and a table "
                                "is named \".dat\", \".tab\", \".tsv\" or \".csv\": a table saved as \".txt\" is "
                                "read as a table once renamed so, and named so in the control file.";
            MsgBox(told, MsgStyle::OKOnly, AppTitle());
            WriteReportLine(true, true, told, false, 0);
            run.dataSetUsed[i] = 0;
            return true;
        }
        // The cluster programs read numbers alone: a labelled matrix's names go to the labels.
        CopyMatrixAsClusterProgramsRead(run.dataLocation[i], fs::path(target) / "correlations.txt");
        if (const std::string notes = MatrixReadingNotes(run.dataLocation[i]); !notes.empty())
            WriteReportLine(true, false, notes, false, 0);
        std::error_code ec;
        if (fs::is_regular_file(run.dataLocation[i], ec))
            run.sampleCount[i] = static_cast<std::int16_t>(std::min<std::size_t>(objects, 32767));
    }
    return true;
}

}  // namespace trov::app
