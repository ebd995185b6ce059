/*
 * Reads the data matrix and the additional structures into the run state: the counts, the extra
 * rows, the row labels, the column names and the full DataRows matrix. SkipToHeaderLine places the
 * data matrix slot and ReadRecord takes the records of both files, so both follow one rule for
 * labels and values. FIND_EXTRA_DATA needs NCols and LabelsPresent to be set already. READ_CCDC
 * calls it and READ_LABELS first, then expects NRows to cover the additional structures as well as
 * the data rows.
 */
#include "cluster/fragment/geometry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cluster/engine/gen_dist.h"
#include "cluster/engine/text_fields.h"
#include "cluster/fragment/files.h"

namespace dtrov {

namespace {

constexpr std::size_t kLabelWidth = 12;
// The query line and the column-header line between the weights and the data rows.
constexpr int kHeaderLines = 2;

// Rewinds the data matrix and passes over the records before the column-header line; false
// when the file ends or a flag cannot be read.
bool SkipToHeaderLine(RunState& r) {
    auto& u = r.E.Units;
    std::string line;
    std::int32_t labelsFlag = 0, weightsFlag = 0;
    u.Rewind(kDataMatrixSlot);
    if (u.ReadInts(kDataMatrixSlot, &labelsFlag, 1) != trovclus::ReadResult::Ok) return false;
    if (!u.ReadLine(kDataMatrixSlot, line)) return false;
    if (u.ReadInts(kDataMatrixSlot, &weightsFlag, 1) != trovclus::ReadResult::Ok) return false;
    // The weights take a record only when their flag is not 0, so four records are passed without
    // weights and five with them.
    if (weightsFlag != 0 && !u.ReadLine(kDataMatrixSlot, line)) return false;
    // This passes the query line. The caller's next ReadLine gives the column names.
    return u.ReadLine(kDataMatrixSlot, line);
}

// The carriage return counts as a blank so that a line ended by CR and LF does not leave it
// attached to the last column name.
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One record of a label (when the rows carry labels) and count values, over as many lines as
// it needs. End when the file ends first.
trov::ListResult ReadRecord(trov::ListReader& reader, bool labels, int count, std::string& label, float* values) {
    std::vector<std::string> items;
    // With labels and 5 columns, six items make one record.
    const std::size_t wanted = static_cast<std::size_t>(count) + (labels ? 1 : 0);
    // A record cut short by the end of the file also gives End. FIND_EXTRA_DATA then just stops,
    // while READ_CCDC, which knows how many rows to expect, takes it as a failure.
    if (reader.Items(items, wanted) != trov::ListResult::Ok) return trov::ListResult::End;
    std::size_t next = 0;
    // Rows without labels get 12 blanks, so callers can count on a name of full width.
    label = labels ? Label12(items[next++]) : std::string(kLabelWidth, ' ');
    for (int j = 0; j < count; ++j)
        if (!trov::ParseListReal(items[next++], values[j])) return trov::ListResult::Bad;
    return trov::ListResult::Ok;
}

}  // namespace

std::string Label12(std::string_view text) { return trovclus::Padded(text, kLabelWidth); }

void NO_ROWS_COLS(RunState& r, int& status) {
    trovclus::NO_ROWS_COLS(r.E, r.NCols, r.NRows, status, kHeaderLines);
    // Only ever raises the status, so a failure found by the engine's count is not lost. A count
    // equal to the capacity passes.
    if (r.NCols > kCapacity || r.NRows > kCapacity) status = 1;
}

void FIND_EXTRA_DATA(RunState& r, int& status) {
    status = 0;
    // GEN_DIST and READ_CCDC both call this method; without the clearing, the second call would
    // append the same rows again.
    r.ExtraRows.clear();
    if (!r.ExtraData) {
        r.NExtra = 0;
        r.LogBlank();
        r.Log("No additional fragment geometries added to the hit list.");
        return;
    }
    auto& u = r.E.Units;
    r.NExtra = 0;
    u.Rewind(kExtraSlot);
    trov::ListReader reader = SlotReader(r, kExtraSlot);
    // A negative column count would become a huge size in the cast, hence the lower bound of 0.
    std::vector<float> row(static_cast<std::size_t>(std::max(r.NCols, 0)));
    std::vector<std::string> labels;
    std::string label;
    // Reading stops at the capacity; records beyond it are not looked at.
    for (int k = 0; k < kCapacity; ++k) {
        const trov::ListResult read = ReadRecord(reader, r.E.LabelsPresent, r.NCols, label, row.data());
        if (read == trov::ListResult::End) break;
        // One bad record discards the structures read before it as well. With ExtraData cleared, a
        // later call takes the path without additional structures.
        if (read == trov::ListResult::Bad) {
            r.NExtra = 0;
            r.ExtraRows.clear();
            r.ExtraData = false;
            status = 1;
            r.ErrorLog(" Error reading additional structures from file: new_data.dat ");
            r.Message(" Error reading additional structures from file ");
            return;
        }
        ++r.NExtra;
        labels.push_back(label);
        // The rows lie one after another, as READ_CCDC expects: with 4 columns, column 3 of
        // structure 2 is at index 1 * 4 + 2 = 6.
        r.ExtraRows.insert(r.ExtraRows.end(), row.begin(), row.end());
    }
    u.Rewind(kExtraSlot);
    // The list only grows here, because on a later call the labels of the data rows may already
    // stand behind the first NExtra.
    if (static_cast<int>(r.RowLabels.size()) < r.NExtra) r.RowLabels.resize(static_cast<std::size_t>(r.NExtra));
    for (int k = 0; k < r.NExtra; ++k) r.RowLabels[static_cast<std::size_t>(k)] = labels[static_cast<std::size_t>(k)];
    r.Log("A total of " + std::to_string(r.NExtra) + " additional fragment geometries added to the hit list.");
    r.LogBlank();
}

void READ_LABELS(RunState& r, int maxLength) {
    auto& u = r.E.Units;
    r.ColumnLabels.clear();
    std::string line;
    if (SkipToHeaderLine(r)) {
        // SkipToHeaderLine read the title line; the header follows.
        if (u.ReadLine(kDataMatrixSlot, line)) {
            // A negative maxLength means no limit.
            if (maxLength >= 0 && line.size() > static_cast<std::size_t>(maxLength))
                line.resize(static_cast<std::size_t>(maxLength));
            std::vector<std::string> words;
            for (std::size_t p = 0; p < line.size();) {
                while (p < line.size() && IsBlankOrTab(line[p])) ++p;
                const std::size_t start = p;
                while (p < line.size() && !IsBlankOrTab(line[p])) ++p;
                // Blanks at the end of the line leave an empty word, which the test drops.
                if (p > start) words.push_back(Label12(std::string_view(line).substr(start, p - start)));
            }
            // The names go to the error log as a record of what was read; the line before them
            // says so, lest a clean run's log read as a list of errors.
            if (!words.empty()) r.E.Units.Write(kErrorSlot, kColumnNamesHeading);
            for (const std::string& word : words) {
                r.E.Units.Write(kErrorSlot, " " + word);
                // Label12 has padded each word to 12 characters, so views of 3 and 7 characters
                // stay inside even a one-letter name.
                const std::string_view tag(word.data(), 3);
                const std::string_view head(word.data(), 7);
                if (tag == "(t)" || tag == "(T)" || tag == "(a)" || tag == "(A)" || tag == "(d)" || tag == "(D)")
                    continue;
                // Words with one of the three marks above, and the refcode heading, stand for no
                // entry in ColumnLabels, though they do appear in the error log.
                if (head == "refcode" || head == "REFCODE" || head == "Refcode") continue;
                r.ColumnLabels.push_back(word);
            }
        }
    }
    // The slot is left at its start even when the header could not be reached, so the next reader
    // has a known position.
    u.Rewind(kDataMatrixSlot);
}

void READ_CCDC(RunState& r, int& status) {
    status = 0;
    int extraStatus = 0;
    FIND_EXTRA_DATA(r, extraStatus);
    if (extraStatus != 0) status = 1;
    READ_LABELS(r, kCapacity);
    auto& u = r.E.Units;
    std::string line;
    // READ_LABELS has rewound the slot, so the header is passed again; the extra ReadLine takes
    // the column names and leaves the first data row next.
    if (!SkipToHeaderLine(r) || !u.ReadLine(kDataMatrixSlot, line)) {
        status = 1;
        return;
    }
    const int rows = r.NRows;
    const int columns = r.NCols;
    // At least one row and one column are asked for, even when a count is 0.
    r.DataRows.Resize(rows > 0 ? rows : 1, columns > 0 ? columns : 1);
    if (static_cast<int>(r.RowLabels.size()) < rows) r.RowLabels.resize(static_cast<std::size_t>(rows));
    for (int i = 1; i <= r.NExtra && i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
            r.DataRows(i, j) = r.ExtraRows[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(columns) +
                                           static_cast<std::size_t>(j - 1)];
    // The rows carry labels as the labels flag says, as the distance matrix read them.
    trov::ListReader reader = SlotReader(r, kDataMatrixSlot);
    std::vector<float> row(static_cast<std::size_t>(std::max(columns, 0)));
    // Data rows start behind the additional structures: with NExtra 3 and NRows 23, 20 records are
    // read into rows 4 to 23.
    for (int i = r.NExtra + 1; i <= rows; ++i) {
        std::string label;
        if (ReadRecord(reader, r.E.LabelsPresent, columns, label, row.data()) != trov::ListResult::Ok) {
            status = 1;
            return;
        }
        r.RowLabels[static_cast<std::size_t>(i - 1)] = label;
        for (int j = 1; j <= columns; ++j) r.DataRows(i, j) = row[static_cast<std::size_t>(j - 1)];
    }
}

}  // namespace dtrov
