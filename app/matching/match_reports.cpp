/*
 * Builds two tab-separated text reports that differ only in their title line and in the columns
 * they pick. Each public function makes a list of column indices and its heading lines, and a
 * shared helper passes them with the table to a ReportFile line by line. Commit comes last and its
 * status is handed back; an earlier failure ends as status 1.
 */
#include "app/matching/match_reports.h"

#include <vector>

#include "app/matching/report_file.h"

namespace trov::app {

namespace {

std::string RangeLine(const ReportHeader& h) {
    return "Match performed over range " + h.minRangeText + " degrees to " + h.maxRangeText + " degrees.";
}

// Writes the lines, then the table's header row and rows with the given columns.
std::int16_t WriteReport(const std::filesystem::path& path, const std::vector<std::string>& lines,
                         const ResultTable& table, const std::vector<std::size_t>& columns) {
    // Exceptions end here as status 1, among them the out_of_range that headers.at throws for a
    // column without a header, so callers need to test only a number.
    try {
        ReportFile file(path);
        if (!file.Open()) return 1;
        for (const std::string& line : lines) file.Line(line);
        auto join = [&](auto cell) {
            std::string line;
            for (std::size_t k = 0; k < columns.size(); ++k) {
                if (k > 0) line += '\t';
                line += cell(columns[k]);
            }
            return line;
        };
        file.Line(join([&](std::size_t c) { return table.headers.at(c); }));
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            file.Line(join([&](std::size_t c) { return table.Cell(r, c, '.'); }));
        return file.Commit();
    } catch (...) {
        return 1;
    }
}

}  // namespace

std::int16_t WriteMatchReport(const std::filesystem::path& path, const ReportHeader& h, const ResultTable& table) {
    std::vector<std::size_t> columns{table.idColumn()};
    // The loop stops before the ID column, so with idColumn() at 4 the order is 4, 1, 2, 3.
    for (std::size_t c = 1; c < table.idColumn(); ++c) columns.push_back(c);
    return WriteReport(path,
                       {"Pattern Matching Pattern: " + h.sampleChemicalName + " (" + h.sampleFileName +
                            ") against Database: " + h.databaseFile,
                        RangeLine(h), ""},
                       table, columns);
}

std::int16_t WriteQuantitativeReport(const std::filesystem::path& path, const ReportHeader& h,
                                     const ResultTable& table) {
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < table.idColumn(); ++c) columns.push_back(c);
    return WriteReport(path,
                       {"Quantitative Analysis of Pattern: " + h.sampleChemicalName + " (" + h.sampleFileName +
                            ") using Database: " + h.databaseFile,
                        RangeLine(h), ""},
                       table, columns);
}

}  // namespace trov::app
