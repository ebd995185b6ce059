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

}  // namespace
}  // namespace trov::app::test
