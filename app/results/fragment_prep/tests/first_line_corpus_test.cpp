// Whether a table's first line names the columns, judged over a corpus of tables as their writers
// wrote them (tests/data/first_line_corpus, made by its make_corpus.sh): R's data sets and spectra,
// kinetics and pivot tables by pandas (to_csv with a named index) and R (write.table), which
// write a names row, and by numpy (savetxt, rows numbered), which writes none. Each table is read
// with every row in turn in first place (the writers format each line alone, so the table turned
// is what they write of the frame turned). The writer's own reader is the oracle: pandas'
// read_csv(index_col=0) and R's read.table(header=TRUE) take line 1 as the names, numpy's loadtxt
// as a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/settings.h"
#include "app/results/fragment_prep/tests/fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

class FirstLineCorpus : public PrepTest {};

// Both kinds of mistake, counted over every table of the corpus and every row in first place: a
// names row read as a row, and a row read as the names row. Each table as written is also
// prepared as a run takes it, and the names row so taken or not.
TEST_F(FirstLineCorpus, NoNamesRowIsReadAsARowAndNoRowAsTheNamesRow) {
    const fs::path corpus = fs::path(TROV_SOURCE_DIR) / "app/results/fragment_prep/tests/data/first_line_corpus";
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBTusingWeights = 0;
    std::size_t tables = 0, readings = 0, namesAsRow = 0, rowAsNames = 0;
    std::vector<std::string> mistakes;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".tab" || entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const bool namesRow = name.find(".numpy.") == std::string::npos;
        std::vector<std::string> lines = ReadTextLines(file).value_or(std::vector<std::string>{});
        ASSERT_GE(lines.size(), 4u) << name;
        ++tables;
        const std::size_t head = namesRow ? 1 : 0;
        const fs::path turned = in_ / name;
        for (std::size_t k = head; k < lines.size(); ++k) {
            std::vector<std::string> rows(lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end());
            std::rotate(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(k - head), rows.end());
            std::string text = namesRow ? lines.front() + "\n" : std::string();
            for (const std::string& row : rows) text += row + "\n";
            WriteFile(turned, text);
            ++readings;
            const bool read = FirstLineNamesTheColumns(turned.string(), false, true);
            if (read == namesRow) continue;
            (namesRow ? namesAsRow : rowAsNames)++;
            mistakes.push_back(name + " with line " + std::to_string(k + 1) + " first: " + rows.front().substr(0, 60));
        }
        // The table as written, as a run prepares it.
        WriteFile(turned, ReadFile(file));
        ASSERT_GT(PrepareFragmentRun(turned.string(), Out(), true, true), 1) << name << ": " << PreparationRefusal();
        EXPECT_EQ(TableBeganWithNamesRow(), namesRow) << name << ": " << TableReading();
    }
    std::cout << "first-line corpus: " << tables << " tables, " << readings << " readings; names rows read as rows: "
              << namesAsRow << ", rows read as names rows: " << rowAsNames << "\n";
    RecordProperty("names_rows_read_as_rows", static_cast<int>(namesAsRow));
    RecordProperty("rows_read_as_names_rows", static_cast<int>(rowAsNames));
    EXPECT_GE(tables, 75u);
    EXPECT_EQ(namesAsRow, 0u);
    EXPECT_EQ(rowAsNames, 0u);
    for (std::size_t k = 0; k < mistakes.size() && k < 40; ++k) ADD_FAILURE() << mistakes[k];
}

// A table of the first-line family (tests/data/first_line_family, made by its make_family.sh) and
// how its writer's reader reads it back.
struct FamilyTable {
    std::string name, text;
    bool namesRow = false;
    std::size_t rows = 0, values = 0;
    std::size_t refusedLine = 0;  // the first line holding a cell that is no number; 0 for none
};

std::vector<FamilyTable> FamilyTables() {
    const fs::path bundle =
        fs::path(TROV_SOURCE_DIR) / "app/results/fragment_prep/tests/data/first_line_family/family.txt";
    std::vector<FamilyTable> tables;
    for (const std::string& line : ReadTextLines(bundle).value_or(std::vector<std::string>{})) {
        if (line.starts_with("### ")) {
            std::istringstream head(line.substr(4));
            FamilyTable t;
            std::string names;
            std::getline(head, t.name, '\t');
            std::getline(head, names, '\t');
            head >> t.rows >> t.values >> t.refusedLine;
            t.namesRow = names == "names";
            tables.push_back(t);
        } else if (!tables.empty()) {
            tables.back().text += line + "\n";
        }
    }
    return tables;
}

// The family of tables as pandas, R, numpy and a spreadsheet's tab text write them, over every
// kind of column names (words; even, uneven, dose, decade, 1-2-5, irregular and falling numeric
// axes; time points; measured wavenumbers and wavelengths; none), corner cell (the index's name,
// empty, none), row labels (words, codes, numbers) and first row (ordinary, rising, an outlier, a
// spreadsheet's error or a lab's mark): each is read as its writer's reader reads it back, or
// refused naming the line of the cell that is no number. A table that cannot tell (its first cell
// shaped as the labels under it, only numbers after it) may be read the other way only where the
// run log says how to take that reading, or where it is refused naming the line all the same.
TEST_F(FirstLineCorpus, EveryTableOfTheFamilyIsReadAsItsWriterReadsItBack) {
    Program().NumericDataMode = true;
    Prefs().DBThaveLabels = 1;
    Prefs().DBTusingWeights = 0;
    const std::vector<FamilyTable> tables = FamilyTables();
    ASSERT_GE(tables.size(), 1800u);
    std::size_t namesAsRow = 0, rowAsNames = 0, told = 0, misread = 0;
    std::map<std::string, std::size_t> byWriter;
    std::vector<std::string> mistakes;
    for (const FamilyTable& t : tables) {
        const fs::path file = in_ / "family.tab";
        WriteFile(file, t.text);
        const bool names = FirstLineNamesTheColumns(file.string(), false, true);
        const bool prepared = PrepareFragmentRun(file.string(), Out(), true, true) > 1;
        const std::string reading = prepared ? TableReading() : PreparationRefusal();
        std::string fault;
        if (names != t.namesRow) {
            (t.namesRow ? namesAsRow : rowAsNames)++;
            ++byWriter[t.name.substr(0, t.name.find('.', t.name.find('.') + 1))];
            // Told of the other reading, as a table that cannot tell must be; or refused naming the
            // line its writer's reader finds no number in, as it would be either way.
            const bool refusedRight = t.refusedLine != 0 && !prepared &&
                                      reading.find("cannot be clustered: line " + std::to_string(t.refusedLine) +
                                                   " holds ") != std::string::npos;
            if (prepared && reading.find("; were ") != std::string::npos) ++told;
            else if (!refusedRight) fault = t.namesRow ? "names row read as a row" : "row read as the names row";
        } else if (t.refusedLine != 0) {
            const std::string line = "cannot be clustered: line " + std::to_string(t.refusedLine) + " holds ";
            if (prepared || reading.find(line) == std::string::npos) fault = "not refused naming its line";
        } else if (!prepared || TableBeganWithNamesRow() != t.namesRow ||
                   reading.find(std::to_string(t.rows) + " rows of " + std::to_string(t.values) + " values read") ==
                       std::string::npos) {
            fault = "misread";
        }
        if (fault.empty()) continue;
        if (fault == "misread" || fault == "not refused naming its line") ++misread;
        mistakes.push_back(t.name + ": " + fault + ": " + reading.substr(0, 240));
    }
    std::cout << "first-line family: " << tables.size() << " tables; names rows read as rows: " << namesAsRow
              << ", rows read as names rows: " << rowAsNames << " (" << told
              << " of them telling how to take the other reading); otherwise misread: " << misread << "\n";
    for (const auto& [writer, n] : byWriter) std::cout << "  " << writer << ": " << n << "\n";
    RecordProperty("family_names_rows_read_as_rows", static_cast<int>(namesAsRow));
    RecordProperty("family_rows_read_as_names_rows", static_cast<int>(rowAsNames));
    for (std::size_t k = 0; k < mistakes.size() && k < 60; ++k) ADD_FAILURE() << mistakes[k];
    EXPECT_EQ(mistakes.size(), 0u);
}

}  // namespace
}  // namespace trov::app::test
