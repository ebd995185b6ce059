/*
 * Gathers what the run report needs from a data set's sample and reference databases, the
 * sample-information table and the run's results folder. ReadReportDataSet works in order: the
 * records come first and note which are marked as mixtures, then the known phases, then the
 * mixture rows that need both, and last the naming function. RunSampleInfo takes the copy of the
 * sample table that can be passed to it later.
 */
#include "app/results/report_inputs.h"

#include <fstream>
#include <utility>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/sample_info.h"
#include "app/core/variant_convert.h"
#include "app/results/core/results_files.h"
#include "app/results/handler_step.h"
#include "app/core/settings.h"
#include "app/runs/mixture_rows.h"

namespace trov::app {

namespace {

// Gives 0 when reading or converting the item throws, so such a record counts as unmarked.
std::int16_t ItemNumber(const Pattern& p, const char* name) {
    try {
        return static_cast<std::int16_t>(ToSingle(p.item(name)));
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::vector<ReportField> ReportFields() {
    std::vector<ReportField> fields;
    const int last = SampleInfoFieldCount();
    // The field count serves here as the last index, so a count of 4 gives fields 0 to 4, cut off
    // at kSampleInfoMaxFields.
    for (int k = 0; k <= last && k < kSampleInfoMaxFields; ++k) {
        const SampleInfoField& f = SampleInfoFields()[static_cast<std::size_t>(k)];
        fields.push_back({f.name, f.label, f.isNumber, f.high, f.low, f.categories});
    }
    return fields;
}

SampleInfoTableData RunSampleInfo() {
    const SampleInfoTableData& all = SampleInfoTable();
    // The table is sized for the edition's most patterns: keep the rows up to the last filled one.
    int rows = 0;
    // Searches from the end, and a found row ends both loops: if row 6 is the last with a value,
    // rows becomes 7 and rows 0 to 6 are kept, empty ones between them included.
    for (int p = all.samples() - 1; p >= 0 && rows == 0; --p)
        for (int k = 0; k < all.fields(); ++k)
            if (!all.at(p, k).empty()) {
                rows = p + 1;
                break;
            }
    SampleInfoTableData kept;
    kept.Reset(rows, all.fields());
    for (int p = 0; p < rows; ++p)
        for (int k = 0; k < all.fields(); ++k) kept.at(p, k) = all.at(p, k);
    return kept;
}

void ReadReportDataSet(ReportDataSet& set, const std::string& sampleDatabase, const std::string& referenceDatabase,
                       const SampleInfoTableData* sampleInfo) {
    const int last = sampleInfo ? sampleInfo->fields() - 1 : SampleInfoFieldCount();
    // The set's own records, known phases and mixtures, from its own databases.
    std::vector<std::pair<std::int32_t, std::string>> marked;
    Step([&] {
        if (sampleDatabase.empty()) return;
        DataArchive db;
        if (db.OpenFile(sampleDatabase, false) != 0) return;
        const std::int32_t count = db.count();
        if (set.sampleCount == 0) set.sampleCount = count;
        const SampleInfoTableData& table = sampleInfo ? *sampleInfo : SampleInfoTable();
        for (std::int32_t p = 1; p <= count; ++p) {
            std::string name;
            std::int16_t mixture = 0;
            if (auto pattern = db.GetPattern(p)) {
                name = GetFileNamePart(pattern->fileName());
                mixture = ItemNumber(*pattern, "possMixture");
            }
            // Added even when the pattern could not be read, so that record p stays at index p -
            // 1.
            set.recordFileNames.push_back(name);
            if (mixture == 1) marked.emplace_back(p, name);
            std::vector<std::string> row;
            // The table is addressed by the record number itself, and the row ends at the first
            // field the table does not contain.
            for (int k = 0; k <= last && k < kSampleInfoMaxFields && table.Contains(p, k); ++k)
                row.push_back(table.at(p, k));
            set.sampleValues.push_back(std::move(row));
        }
        db.CloseArchive();
    });
    Step([&] {
        if (referenceDatabase.empty()) return;
        DataArchive known;
        if (known.OpenFile(referenceDatabase, false) != 0) return;
        // Set by the opening alone, so a database with no entries still enables the mixtures
        // below.
        set.knownPhasesOpen = true;
        for (std::int32_t k = 1; k <= known.count(); ++k) set.knownPhaseNames.push_back(known.itemName(k));
        known.CloseArchive();
    });
    set.mixturesEnabled = set.knownPhasesOpen;
    Step([&] {
        if (!set.knownPhasesOpen || marked.empty()) return;
        const MixtureTable table =
            ReadMixtureTable(set.folder, static_cast<std::int32_t>(set.recordFileNames.size()),
                             static_cast<std::int32_t>(set.knownPhaseNames.size()),
                             {Prefs().ZTminQuantValue, Prefs().ZTmaxQuantError});
        // The dialog lists nobody when it cannot read the results.
        if (!table.complete) return;
        set.mixtures = MixtureReportRows(table, marked, set.knownPhaseNames);
    });
    const std::vector<std::string> labels = ReadPatternLabels(set.folder, nullptr);
    const std::vector<std::string> names = set.recordFileNames;
    // The function holds its own copies of both lists and so does not depend on the set. Members
    // count from 1: member 3 takes label 2, then file name 2 if that label is empty or absent,
    // then the text "3".
    set.memberName = [labels, names](std::int32_t m) {
        const auto k = static_cast<std::size_t>(m) - 1;
        if (m >= 1 && k < labels.size() && !labels[k].empty()) return labels[k];
        if (m >= 1 && k < names.size()) return names[k];
        return std::to_string(m);
    };
}

}  // namespace trov::app
