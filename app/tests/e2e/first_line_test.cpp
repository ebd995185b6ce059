// A table's first line read by what it holds, the same on every road a table takes: whether it
// names the columns, how its names and cells are parted, and what a damaged or incomplete line is
// told. The tables are written as R and pandas write them; where R is at hand, what R reads back
// from the same file is the oracle for the rows, labels and values the run stores.
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <set>
#include <sstream>
#include <tuple>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace first_line {

using Partition = std::set<std::set<std::string>>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The objects a run clustered (the first word of each line of its "labels.dat"), in their order.
std::vector<std::string> Objects(const fs::path& output) {
    std::vector<std::string> objects;
    for (const std::string& line : Lines(ReadFile(output / "labels.dat"))) {
        std::istringstream in(line);
        std::string word;
        if (in >> word) objects.push_back(word);
    }
    return objects;
}

// Every name of the groups.
std::set<std::string> Names(const Partition& groups) {
    std::set<std::string> names;
    for (const auto& group : groups) names.insert(group.begin(), group.end());
    return names;
}

// The rows the run handed the cluster program ("generate_matrix.dat" after its header values, the
// query line and the names row): each label with its values.
struct StoredRow {
    std::string label;
    std::vector<double> values;
    bool operator==(const StoredRow&) const = default;
};
std::vector<StoredRow> StoredRows(const fs::path& output) {
    const std::vector<std::string> lines = Lines(ReadFile(output / "generate_matrix.dat"));
    std::vector<StoredRow> rows;
    // The fragment cluster program's form has a query line and a names row after the header
    // values (labels flag, lambda, weights flag); the pattern cluster program's has neither.
    std::size_t first = 3;
    if (lines.size() > 3 && lines[3].starts_with("Parameter Values")) first = 5;
    for (std::size_t k = first; k < lines.size(); ++k) {
        std::istringstream in(lines[k]);
        StoredRow row;
        if (!(in >> row.label)) continue;
        for (double v; in >> v;) row.values.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A value as pandas writes a float: the shortest text that reads back to it.
std::string Written(double value) {
    for (int digits = 1; digits <= 17; ++digits) {
        std::ostringstream out;
        out << std::setprecision(digits) << value;
        if (std::stod(out.str()) == value) return out.str();
    }
    return std::to_string(value);
}

// Rows of three planted families, five rows each unless given: a label and the values of each
// column around the family's centre, with a deterministic spread.
struct Planted {
    std::vector<std::string> labels;
    std::vector<std::vector<double>> values;
    Partition families;
};
Planted PlantedFamilies(std::size_t columns, std::size_t perFamily, const std::vector<std::string>& names) {
    Planted planted;
    unsigned state = 12345;
    auto noise = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) % 1000) / 1000.0 - 0.5;
    };
    for (std::size_t f = 0; f < 3; ++f) {
        std::set<std::string> family;
        for (std::size_t r = 0; r < perFamily; ++r) {
            const std::string label = names[f * perFamily + r];
            std::vector<double> row;
            // The families a step apart, and each with every other column raised a little.
            for (std::size_t j = 0; j < columns; ++j) {
                const double centre = 0.2 + 0.3 * static_cast<double>(f) + (j % 2 == f % 2 ? 0.1 : 0.0);
                row.push_back(std::round((centre + 0.02 * noise()) * 1e4) / 1e4);
            }
            planted.labels.push_back(label);
            planted.values.push_back(row);
            family.insert(label);
        }
        planted.families.insert(family);
    }
    return planted;
}

// The planted rows, each label first, the values parted by tabs as pandas writes them.
std::string TabRows(const Planted& p) {
    std::string text;
    for (std::size_t r = 0; r < p.labels.size(); ++r) {
        text += p.labels[r];
        for (const double v : p.values[r]) text += "\t" + Written(v);
        text += "\n";
    }
    return text;
}

// The label as the cluster program takes it: blanks as "_".
std::string OneWord(std::string label) {
    for (char& c : label)
        if (c == ' ') c = '_';
    return label;
}

bool RscriptInstalled() { return fs::exists("/usr/bin/Rscript"); }

// Runs an R expression (with f the file given), and gives what it printed.
std::string RunR(const fs::path& work, const std::string& expression) {
    const fs::path script = work / "oracle.R", out = work / "oracle.out";
    WriteFile(script, expression + "\n");
    const std::string command = "/usr/bin/Rscript --vanilla '" + script.string() + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(out);
    return ReadFile(out);
}

}  // namespace first_line

namespace {

using namespace first_line;

// The roads that take a table on the command line: "trov_classify --fragments", a control file's
// table set ("trov_classify --control") and the command line's "trov 5".
struct Road {
    int status = 0;
    std::string said;
    fs::path output;
    std::string out;  // what trov_classify printed
};
// The groups printed ("Group B (5): Beta sample 1 Beta sample 3 ..."), each as the names given of
// the objects it holds, told apart among the names given (which may hold blanks).
Partition Printed(const std::string& out, const std::set<std::string>& names) {
    Partition groups;
    for (const std::string& line : Lines(out)) {
        const std::size_t at = line.find("Group "), colon = line.find("): ");
        if (at == std::string::npos || colon == std::string::npos || line.find_first_not_of(' ') != at) continue;
        const std::string members = line.substr(colon + 2) + " ";
        std::set<std::string> group;
        for (const std::string& name : names)
            if (members.find(" " + name + " ") != std::string::npos) group.insert(name);
        groups.insert(group);
    }
    return groups;
}
template <class Base>
class TableRoads : public Base {
protected:
    Road RunRoad(const std::string& road, const fs::path& table) {
        const fs::path folder = table.parent_path();
        // A program instance of its own for each run: its window log tells of that run alone.
        const std::string instance = folder.filename().string() + "_" + road;
        Road end;
        if (road == "fragments") {
            end.output = folder / "fragments_output";
            auto run = this->RunToEnd("trov_classify",
                                      {"--fragments", table.string(), "--output", end.output.string()}, 120, instance);
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            end.out = run->Out();
        } else if (road == "control") {
            end.output = folder / "control_output";
            const fs::path control = folder / "run.ctl";
            WriteFile(control, "1\r\n4\r\n0\r\n\"" + table.string() + "\"\r\n\"" + end.output.string() + "\"\r\nEND\r\n");
            auto run = this->RunToEnd("trov_classify", {"--control", control.string()}, 120, instance);
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            end.out = run->Out();
        } else {
            end.output = folder / "dTROV_output";
            auto trov = this->Start("trov", {"5", table.string()}, instance);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!trov->Shown("dbDisplay2") && !Has(trov->WindowLog(), "hidden trov::app::AutoDB") &&
                   !trov->Ended() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            end.status = trov->Shown("dbDisplay2") ? 0 : 1;
            EXPECT_TRUE(trov->End());
            end.said = trov->Out() + trov->Err() + ReadFile(end.output / "errorlog.txt");
        }
        return end;
    }
};
const char* const kRoads[] = {"fragments", "control", "trov5"};

// A table as its writer wrote it, how many rows a run must read from it and the first one's
// label, or the refusal that names its line.
struct WriterCase {
    std::string name, text;
    std::size_t rows = 0;
    std::string first;    // the first object's label
    std::string said;     // in the run log's reading of the table, or in the refusal
};

// The corpus of tables as their writers wrote them (the first-line corpus of the preparation's tests).
std::string CorpusTable(const std::string& name) {
    return ReadFile(fs::path(TROV_SOURCE_DIR) / "app/results/fragment_prep/tests/data/first_line_corpus" / name);
}

// A value as numpy's savetxt writes it by default ("%.18e").
std::string SavetxtCell(double value) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%.18e", value);
    return cell;
}

// A headerless table of ratings whose first row rises, each row labelled by a name.
std::string RisingRatings() {
    return "Anna\t2\t3\t5\nBen\t4\t2\t1\nCarla\t3\t3\t2\nDavid\t1\t5\t4\nEmma\t2\t1\t5\nFelix\t5\t4\t4\n";
}

// pandas' to_csv(f, sep="\t", index=False) of a frame made from a numpy array: the columns named
// 0 to 10 over nine rows of numbers, three families.
std::string CountedColumns() {
    std::string text;
    for (int j = 0; j <= 10; ++j) text += (j ? "\t" : "") + std::to_string(j);
    text += "\n";
    for (int r = 0; r < 9; ++r) {
        const double base = r < 3 ? 0.2 : r < 6 ? 0.5 : 0.8;
        for (int j = 0; j <= 10; ++j)
            text += (j ? "\t" : "") + first_line::Written(base + 0.01 * ((r * 7 + j * 3) % 11));
        text += "\n";
    }
    return text;
}

class FirstLine : public TableRoads<E2eTest> {
protected:
    // Runs each case on --fragments, the control road and trov 5: the rows read, or the refusal.
    void RunWriterCases(const std::vector<WriterCase>& cases) {
        for (const WriterCase& c : cases) {
            for (const char* road : kRoads) {
                SCOPED_TRACE(c.name + " on " + road);
                // (A control file reads a ".txt" file as a correlation matrix: the tables are named ".dat".)
                const fs::path table = Work() / (c.name + "_" + road) / (c.name + ".dat");
                WriteFile(table, c.text);
                const Road end = RunRoad(road, table);
                if (c.rows == 0) {
                    EXPECT_NE(end.status, 0) << end.said;
                    EXPECT_TRUE(Has(end.said, "Sorry, " + table.string() + " cannot be clustered: " + c.said)) << end.said;
                    EXPECT_FALSE(fs::exists(end.output / "generate_matrix.dat"));
                    continue;
                }
                EXPECT_EQ(end.status, 0) << end.said;
                const std::vector<std::string> objects = Objects(end.output);
                EXPECT_EQ(objects.size(), c.rows) << end.said;
                if (!objects.empty()) { EXPECT_EQ(objects.front(), c.first); }
                const std::string log = ReadFile(end.output / "TROVlog.txt");
                EXPECT_TRUE(Has(log, "Table " + table.string() + ": " + c.said)) << log;
            }
        }
    }
};

// A table written as a program writes it, and what the run must read from it.
struct Written {
    std::string name, text;
    std::vector<std::string> objects;  // the rows' labels as the cluster program takes them
    Partition families;                // the planted groups, by the names as given
    std::string reading;               // the run log's reading of line 1
};

// The tables of R's and pandas' own shapes whose first line is or is not a names row.
std::vector<Written> FirstLineTables() {
    std::vector<Written> tables;
    {
        // 15 rows, no names row, the names holding blanks (before: the control road took line 1
        // for the names row, 14 rows).
        std::vector<std::string> names;
        for (const char* family : {"Alpha", "Beta", "Gamma"})
            for (int k = 1; k <= 5; ++k) names.push_back(std::string(family) + " sample " + std::to_string(k));
        const Planted p = PlantedFamilies(6, 5, names);
        Written w{"no_names_row", TabRows(p), {}, p.families,
                  "no line names the columns; 15 rows of 6 values read (lines 1 to 15)"};
        for (const std::string& n : p.labels) w.objects.push_back(OneWord(n));
        tables.push_back(w);
    }
    {
        // pandas: df.index.name = "sample"; df.to_csv(f, sep="\t"), 30 rows of intensities under
        // wavelengths (before: line 1 a row "sample" of values 400 to 890 on --fragments and
        // trov 5, the 30 rows squeezed into one group).
        std::vector<std::string> names;
        for (int k = 1; k <= 30; ++k) names.push_back((k < 10 ? "S0" : "S") + std::to_string(k));
        const Planted p = PlantedFamilies(50, 10, names);
        std::string head = "sample";
        for (int w = 400; w < 900; w += 10) head += "\t" + std::to_string(w);
        Written w{"pandas_named_index", head + "\n" + TabRows(p), p.labels, p.families,
                  "line 1 holds \"sample\", shaped as none of the labels under it, and then only numbers, and is taken "
                  "as the column names under the labels' name, as pandas and R write them; were it a row, add a names "
                  "row above it, or leave \"Data file contains variable column names\" unticked in Run On...'s numeric "
                  "data options; 30 rows of 50 values read (lines 2 to 31)"};
        tables.push_back(w);
    }
    {
        // numpy.savetxt(f, a, fmt="%.6f") after a column of row numbers: no names row, every line a row.
        std::vector<std::string> names;
        for (int k = 1; k <= 15; ++k) names.push_back(std::to_string(k));
        const Planted p = PlantedFamilies(6, 5, names);
        std::string text;
        for (std::size_t r = 0; r < p.labels.size(); ++r) {
            text += p.labels[r] + ".000000";
            for (const double v : p.values[r]) {
                std::ostringstream cell;
                cell << std::fixed << std::setprecision(6) << v;
                text += " " + cell.str();
            }
            text += "\n";
        }
        std::vector<std::string> objects;
        for (const std::string& n : p.labels) objects.push_back(n + ".000000");
        Partition families;
        for (const auto& family : p.families) {
            std::set<std::string> f;
            for (const std::string& n : family) f.insert(n + ".000000");
            families.insert(f);
        }
        // (The names given are the labels.)
        tables.push_back({"numpy_savetxt", text, objects, families,
                          "no line names the columns; 15 rows of 6 values read (lines 1 to 15)"});
    }
    return tables;
}

// The same files give the same rows, labels and groups on --fragments, the control road and
// trov 5: a table without a names row keeps its first row, a names row of numbers under an index
// name is the names row, a numpy table keeps its first row; the run log says how line 1 was read.
// Every road hands its cluster program the same rows (labels and values); the groups printed are
// the planted families.
TEST_P(FirstLine, TheFirstLineIsReadByWhatItHoldsOnEveryRoad) {
    for (const Written& w : FirstLineTables()) {
        std::map<std::string, std::vector<StoredRow>> rows;
        for (const char* road : kRoads) {
            SCOPED_TRACE(w.name + " on " + road);
            const fs::path table = Work() / (w.name + "_" + road) / (w.name + ".tab");
            WriteFile(table, w.text);
            const Road end = RunRoad(road, table);
            EXPECT_EQ(end.status, 0) << end.said;
            EXPECT_EQ(Objects(end.output), w.objects) << end.said;
            const std::string log = ReadFile(end.output / "TROVlog.txt");
            EXPECT_TRUE(Has(log, "Table " + table.string() + ": " + w.reading + ".")) << log;
            rows[road] = StoredRows(end.output);
            EXPECT_EQ(rows[road].size(), w.objects.size());
            if (std::string(road) != "trov5") { EXPECT_EQ(Printed(end.out, Names(w.families)), w.families) << end.said; }
        }
        EXPECT_EQ(rows["fragments"], rows["control"]) << w.name;
        EXPECT_EQ(rows["fragments"], rows["trov5"]) << w.name;
    }
}

// R's own shapes on every road, read as R reads them back: write.table(state.x77, f) (blank-
// separated, names quoted, "Life Exp" with its blank, no cell over the labels; before, "line 1
// names 10 columns where line 2 holds 8 values"), and write.table(x, f, sep="\t", col.names=NA) of
// a table whose column names are numbers (line 1 ""<TAB>"400"...; before, refused on --fragments
// and trov 5 as "line 1 has no label"), and the same without a cell over the labels (write.table
// with its defaults). The rows stored, their labels and values, are R's read.table(header=TRUE).
TEST_P(FirstLine, TablesAsRWritesThemAreReadAsRReadsThemBack) {
    if (!RscriptInstalled()) GTEST_SKIP() << "no R";
    struct Case {
        std::string name, write, read;
        std::size_t rows;
        std::string columns;  // the first column's name as the names row gives it
    };
    // Twelve spectra in three families under wavelengths 400 to 490.
    const std::string spectra = "set.seed(7); m <- round(rbind(matrix(rnorm(40, 0.2, 0.01), 4), matrix(rnorm(40, 0.6, "
                                "0.01), 4), matrix(rnorm(40, 0.9, 0.01), 4)), 4); "
                                "dimnames(m) <- list(sprintf('R%02d', 1:12), seq(400, 490, 10)); ";
    const std::vector<Case> cases{
        {"state_x77", "write.table(state.x77, f)", "read.table(f, header = TRUE)", 50, "Population"},
        {"numeric_names_na", spectra + "write.table(m, f, sep = '\\t', col.names = NA)",
         "read.delim(f, row.names = 1, check.names = FALSE)", 12, "400"},
        {"numeric_names_default", spectra + "write.table(m, f)", "read.table(f, header = TRUE, check.names = FALSE)",
         12, "400"},
    };
    for (const Case& c : cases) {
        const fs::path folder = Work() / c.name;
        fs::create_directories(folder);
        // (A control file reads a ".txt" file as a correlation matrix: the tables are named ".dat".)
        const fs::path table = folder / (c.name + ".dat");
        RunR(folder, "f <- '" + table.string() + "'; " + c.write);
        // R's reading: each row's name and its values.
        const std::string oracle = RunR(folder, "f <- '" + table.string() + "'; x <- " + c.read +
                                                    "; cat(names(x)[1], '\\n'); for (i in seq_len(nrow(x))) "
                                                    "cat(rownames(x)[i], sprintf('%.17g', as.numeric(x[i, ])), "
                                                    "'\\n', sep = '\\t')");
        std::vector<std::string> lines = Lines(oracle);
        ASSERT_EQ(lines.size(), c.rows + 1) << oracle;
        EXPECT_EQ(lines[0].substr(0, lines[0].find_last_not_of(' ') + 1), c.columns);
        std::vector<StoredRow> byR;
        for (std::size_t k = 1; k < lines.size(); ++k) {
            std::istringstream cells(lines[k]);
            StoredRow row;
            std::getline(cells, row.label, '\t');
            for (std::string cell; std::getline(cells, cell, '\t');)
                if (cell.find_first_not_of(" \n") != std::string::npos) row.values.push_back(std::stod(cell));
            byR.push_back(row);
        }
        for (const char* road : kRoads) {
            SCOPED_TRACE(c.name + " on " + road);
            const fs::path copy = Work() / (c.name + "_" + road) / table.filename();
            fs::create_directories(copy.parent_path());
            fs::copy_file(table, copy);
            const Road end = RunRoad(road, copy);
            EXPECT_EQ(end.status, 0) << end.said;
            const std::vector<StoredRow> stored = StoredRows(end.output);
            ASSERT_EQ(stored.size(), byR.size()) << ReadFile(end.output / "generate_matrix.dat");
            for (std::size_t r = 0; r < stored.size(); ++r) {
                EXPECT_EQ(stored[r].label, OneWord(byR[r].label));
                EXPECT_EQ(stored[r].values, byR[r].values) << "row " << r + 1;
            }
        }
    }
}

// A row with an empty cell (a value left out, as pandas writes a missing value) is refused naming
// its line and the column of the empty cell (before, "holds 4 values where line 2 holds 6"); a
// table whose first row holds NUL bytes is refused naming its line before the cluster program
// starts (before, the fragment cluster program stopped "Error reading the matrix file").
TEST_P(FirstLine, AnEmptyCellAndNulBytesAreRefusedNamingTheLine) {
    const std::string head = "Name\tW1\tW2\tW3\n";
    const std::string rows = "A01\t1.2\t2.5\t3.4\nA02\t1.3\t2.4\t3.3\nB01\t5.1\t6.2\t7.3\nB02\t5.2\t6.1\t7.2\n";
    struct Case {
        std::string name, text, said;
    };
    const std::vector<Case> cases{
        {"empty_tab", head + rows + "B03\t5.0\t\t7.1\n",
         "line 6 holds no value in column 3 (the labels' column counted): its cell is empty"},
        {"empty_last", head + rows + "B03\t5.0\t6.0\t\n",
         "line 6 holds no value in column 4 (the labels' column counted): its cell is empty"},
    };
    for (const char* road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " on " + road);
            const fs::path table = Work() / (c.name + "_" + road) / "table.tab";
            WriteFile(table, c.text);
            const Road end = RunRoad(road, table);
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Has(end.said, "Sorry, " + table.string() + " cannot be clustered: " + c.said)) << end.said;
            EXPECT_FALSE(Has(end.said, "values where line")) << end.said;
        }
    }
    const fs::path nul = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "table-nul-bytes-in-first-row.tab";
    if (!fs::exists(nul)) return;
    for (const char* road : kRoads) {
        SCOPED_TRACE(std::string("NUL bytes on ") + road);
        const fs::path table = Work() / (std::string("nul_") + road) / nul.filename();
        fs::create_directories(table.parent_path());
        fs::copy_file(nul, table);
        const Road end = RunRoad(road, table);
        EXPECT_NE(end.status, 0) << end.said;
        EXPECT_TRUE(Has(end.said, "Sorry, " + table.string() + " cannot be clustered: line 1 holds NUL characters"))
            << end.said;
        EXPECT_FALSE(Has(end.said, "Error reading the matrix file")) << end.said;
        EXPECT_FALSE(fs::exists(end.output / "generate_matrix.dat"));
    }
}

// File > Run On... in trov on a display of the test's own, the dialogs answered from a file.
class FirstLineRunOn : public TableRoads<OwnDisplayTest> {
protected:
    // Run On... on the table into the output folder; the numeric data options as offered, or with
    // "Data file contains variable column names" clicked first when turned. Gives whether the
    // options were offered with that box ticked.
    std::optional<bool> RunOn(const fs::path& table, const fs::path& output, bool turned) {
        fs::create_directories(output);
        const fs::path answers = Root() / ("answers_" + output.parent_path().filename().string() + ".txt");
        WriteFile(answers, "file " + table.string() + "\nfolder " + output.string() + "\n");
        const std::string instance = "runon_" + output.parent_path().filename().string();
        // Tables are run on in the numeric-data mode: trov starts on the table (trov 5), and its
        // results window goes (its File menu's first command, "Close Window").
        auto trov = Start("trov", {"5", table.string()}, instance, {}, Screen({{"TROV_PROMPTER", answers.string()}}));
        EXPECT_TRUE(trov->WaitForWindow("dbDisplay2", 120)) << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        for (int k = 0; k < 200 && trov->Shown("dbDisplay2"); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(trov->Shown("dbDisplay2")) << trov->WindowLog();
        // The welcome window may come up and take the keyboard just then: the menu is tried again.
        for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
            EXPECT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
            trov->WaitForWindow("dbRunOn", 10);
        }
        EXPECT_TRUE(trov->Shown("dbRunOn")) << trov->Err() << trov->WindowLog();
        const std::size_t ended = RunsEnded(*trov);
        EXPECT_TRUE(display_->Keys(trov->pid(), "Run On Structural Data", "Tab Tab space Tab space Tab Return"));
        EXPECT_TRUE(trov->WaitForWindow("frmNumericOptions", 30)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::optional<bool> ticked;
        EXPECT_TRUE(trov->Look()) << trov->Err();
        for (const auto& words : trov->Saw("ticked", "frmNumericOptions"))
            if (words.size() == 2 && words[0] == "chkHaveVariableNames") ticked = words[1] == "1";
        std::vector<std::string> clicks;
        if (turned) clicks.push_back("chkHaveVariableNames");
        clicks.push_back("cmdOK");
        for (const std::string& control : clicks) {
            EXPECT_TRUE(trov->Look()) << trov->Err();
            const auto at = trov->SeenPoint("button", "frmNumericOptions", control);
            EXPECT_TRUE(at) << "no " << control << "\n" << trov->WindowLog();
            if (!at) return ticked;
            EXPECT_TRUE(display_->Click(at->first, at->second));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        EXPECT_TRUE(WaitForRunEnd(*trov, ended, 120)) << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(trov->End());
        return ticked;
    }
};

// One set of files through all four roads: each table gives the same rows, labels and groups on
// --fragments, the control road, trov 5 and Run On..., whose numeric options are ticked as the
// file reads (before, "Data file contains variable column names" ticked by the setting: Run On...
// and the control road clustered the table without a names row as 14 rows, --fragments and trov 5
// the pandas table with its names row as a row). A tick turned against the file holds for that
// run, and its log says so.
TEST_P(FirstLineRunOn, OneFileGivesTheSameRowsLabelsAndGroupsOnAllFourRoads) {
    for (const Written& w : FirstLineTables()) {
        if (w.name == "numpy_savetxt") continue;
        SCOPED_TRACE(w.name);
        std::map<std::string, std::vector<StoredRow>> rows;
        for (const char* road : kRoads) {
            SCOPED_TRACE(road);
            const fs::path table = Work() / (w.name + "_" + road) / (w.name + ".tab");
            WriteFile(table, w.text);
            const Road end = RunRoad(road, table);
            EXPECT_EQ(end.status, 0) << end.said;
            EXPECT_EQ(Objects(end.output), w.objects) << end.said;
            if (std::string(road) != "trov5") { EXPECT_EQ(Printed(end.out, Names(w.families)), w.families) << end.said; }
            rows[road] = StoredRows(end.output);
        }
        const fs::path table = Work() / (w.name + "_runon") / (w.name + ".tab");
        WriteFile(table, w.text);
        const fs::path output = Work() / (w.name + "_runon") / "output";
        const std::optional<bool> ticked = RunOn(table, output, false);
        ASSERT_TRUE(ticked.has_value()) << "no tick seen";
        EXPECT_EQ(*ticked, w.name != "no_names_row");
        EXPECT_EQ(Objects(output), w.objects);
        const std::string log = ReadFile(output / "TROVlog.txt");
        EXPECT_TRUE(Has(log, "Table " + table.string() + ": " + w.reading + ".")) << log;
        // The same rows to the same cluster program as on the fragment road: the same groups.
        EXPECT_EQ(StoredRows(output), rows["fragments"]);
        EXPECT_EQ(ReadFile(output / "generate_matrix.dat"),
                  ReadFile(Work() / (w.name + "_fragments") / "fragments_output" / "generate_matrix.dat"));
        for (const auto& [road, stored] : rows) EXPECT_EQ(stored, rows["fragments"]) << road;
    }
    // The box turned on over a table without a names row: its first line is the column names for
    // that run, as the log says.
    const Written plain = FirstLineTables().front();
    const fs::path table = Work() / "turned" / "plain.tab";
    WriteFile(table, plain.text);
    const fs::path output = Work() / "turned" / "output";
    const std::optional<bool> ticked = RunOn(table, output, true);
    ASSERT_TRUE(ticked.has_value());
    EXPECT_FALSE(*ticked);
    EXPECT_EQ(Objects(output), std::vector<std::string>(plain.objects.begin() + 1, plain.objects.end()));
    EXPECT_TRUE(Has(ReadFile(output / "TROVlog.txt"),
                    "is taken as the column names since \"Data file contains variable column names\" in the numeric "
                    "data options was ticked; left as the file reads, line 1 is a row; 14 rows of 6 values read"))
        << ReadFile(output / "TROVlog.txt");
}

// Run On... offers "Data file contains variable column names" as the writer wrote the table, and
// the run so offered reads it as the writer's reader does: pandas' Indometh under "Subject"
// (ticked, 6 rows; before, unticked and "Subject" an object), ratings whose first row rises
// (unticked, Anna kept), pandas' names 0 to 10 over a table without labels (ticked, 9 rows).
TEST_P(FirstLineRunOn, TheNamesRowTickIsOfferedAsTheWriterWroteTheTable) {
    struct Case {
        std::string name, text;
        bool ticked;
        std::size_t rows;
        std::string first;
    };
    const std::vector<Case> cases{
        {"indometh", CorpusTable("Indometh.pandas.tab"), true, 6, "1"},
        {"rising", RisingRatings(), false, 6, "Anna"},
        {"counted", CountedColumns(), true, 9, first_line::Written(0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path table = Work() / (c.name + "_runon") / (c.name + ".tab");
        WriteFile(table, c.text);
        const fs::path output = Work() / (c.name + "_runon") / "output";
        const std::optional<bool> ticked = RunOn(table, output, false);
        ASSERT_TRUE(ticked.has_value()) << "no tick seen";
        EXPECT_EQ(*ticked, c.ticked);
        const std::vector<std::string> objects = Objects(output);
        EXPECT_EQ(objects.size(), c.rows) << ReadFile(output / "TROVlog.txt");
        if (!objects.empty()) { EXPECT_EQ(objects.front(), c.first); }
    }
}

// Column names that are numbers inside the range of the values, as pandas writes a pivot or a
// frame with a named index (Raman counts by wavenumber, telephones by year, yields by
// temperature, scores under "Sample 1 2 3 4", ratings under "ID 1 2 3 4 5"), are the names row
// on every road, as pandas' read_csv(index_col=0) reads them (before, line 1 was a row named
// "sample", "region" ...); numpy's rows, a positive control that rises far above the others
// first, are all rows, as loadtxt reads them (before, its first row was taken as the names on
// --fragments and trov 5); and a first row holding nan (numpy) or NA (R's write.table without
// column names) is refused naming line 1, as a row with a value left out is anywhere (before, it
// was taken as the names row, and the first row was lost without a word).
TEST_P(FirstLine, ColumnNamesThatAreNumbersAndFirstRowsAreReadAsTheirWritersReadThem) {
    const std::string axis = ", shaped as none of the labels under it, and then only numbers, and is taken as the "
                             "column names under the labels' name";
    std::string nan, na;
    for (int r = 1; r <= 6; ++r) {
        const double base = r <= 3 ? 0.2 : 0.8;
        nan += SavetxtCell(r) + " " + SavetxtCell(base + 0.01 * r) + " " +
               (r == 1 ? std::string("nan") : SavetxtCell(base + 0.3 + 0.01 * r)) + " " +
               SavetxtCell(base - 0.1 + 0.005 * r) + "\n";
        na += "\"car " + std::to_string(r) + "\" " + std::to_string(20 + r) + " " + (r == 1 ? "NA" : std::to_string(100 + 10 * r)) +
              " " + std::to_string(r % 2 ? 4 : 6) + "\n";
    }
    const std::vector<WriterCase> cases{
        {"raman", CorpusTable("raman.pandas.tab"), 9, "R11", "line 1 holds \"sample\"" + axis},
        {"phones", CorpusTable("phones_by_year.pandas.tab"), 7, "Africa", "line 1 holds \"region\"" + axis},
        {"yields", CorpusTable("yields.pandas.tab"), 8, "Ni", "line 1 holds \"catalyst\"" + axis},
        {"scores", CorpusTable("scores.pandas.tab"), 10, "P01", "line 1 holds \"Sample\"" + axis},
        {"ratings", CorpusTable("ratings.pandas.tab"), 12, "item1", "line 1 holds \"ID\"" + axis},
        {"kinetics", CorpusTable("kinetics.numpy.txt"), 11, SavetxtCell(1),
         "no line names the columns; 11 rows of 8 values read (lines 1 to 11)"},
        {"nan_first", nan, 0, "",
         "line 1 holds \"nan\" in column 3 (the labels' column counted), a value left out, as numpy, pandas and R "
         "write a missing value, where every row holds a number in each column."},
        {"na_first", na, 0, "",
         "line 1 holds \"NA\" in column 3 (the labels' column counted), a value left out, as numpy, pandas and R "
         "write a missing value, where every row holds a number in each column."},
    };
    RunWriterCases(cases);
}

// Column names that are numbers off an even grid under the labels' name, as pandas writes a
// pivot or a frame with a named index (R's Indometh by hours 0.25 ... 8, Loblolly by age 3, 5,
// 10 ... 25, CO2 by concentration, doses 0, 0.1, 0.3 ... 100, decades 1 ... 10000, sieve sizes
// 0.5, 1, 2, 5 ... 100, hours 0, 2, 6, 12, 24, 48, years 1990 ... 2015, 2019, a spectrometer's
// measured wavenumbers and wavelengths), are the names row on every road, as pandas'
// read_csv(index_col=0) reads them: the rows and the first label are pandas' (before, line 1 was
// a row, its first cell an object: "Subject", "compound" beside the compounds).
TEST_P(FirstLine, ColumnNamesOffAnEvenGridUnderTheLabelsNameAreTheNamesRow) {
    const std::string named = ", shaped as none of the labels under it, and then only numbers, and is taken as the "
                              "column names under the labels' name";
    std::vector<WriterCase> cases;
    using Table = std::tuple<std::string, std::size_t, std::string, std::string>;
    for (const auto& [name, rows, first, corner] : std::vector<Table>{
             {"Indometh", 6, "1", "Subject"}, {"Loblolly", 14, "329", "Seed"}, {"CO2", 12, "Qn1", "Plant"},
             {"doses", 12, "cmpd-01", "compound"}, {"decades", 9, "L-2301", "lot"}, {"sieve", 9, "S1", "sample"},
             {"hours", 8, "culture_A", "culture"}, {"harvest", 8, "Austria", "country"},
             {"measured", 9, "R1", "sample"}, {"nir", 9, "lot_1", "lot"}})
        cases.push_back(
            {name, CorpusTable(name + ".pandas.tab"), rows, first, "line 1 holds \"" + corner + "\"" + named});
    RunWriterCases(cases);
}

// A table without a names row keeps its first row, however it stands: ratings whose first row
// rises ("Anna 2 3 5"), and a first row far above the others ("S1 50 90" over "S2" ... "S6"),
// both labelled as the rows under them (before, taken as the names row, and Anna or S1 lost). Where
// its numbers go one way as names do (three or more), the run log says how to take them as names.
TEST_P(FirstLine, AFirstRowLabelledAsTheRowsUnderItIsARow) {
    const std::string rising = RisingRatings();
    const std::string outlier = "S1\t50\t90\nS2\t1.2\t2.3\nS3\t1.4\t2.1\nS4\t3.8\t4.4\nS5\t4.1\t4.6\nS6\t3.9\t4.2\n";
    const std::string told = ", shaped as the labels under it, and then only numbers, and is read as a row; were it "
                             "the column names, leave its first cell empty with a tab after it";
    RunWriterCases({{"rising", rising, 6, "Anna", "no line names the columns: line 1 holds \"Anna\"" + told},
                    {"outlier", outlier, 6, "S1",
                     "no line names the columns; 6 rows of 2 values read (lines 1 to 6)"}});
}

// A spreadsheet's error or a lab's mark in the first row of a table without a names row (R's
// write.table(mtcars, col.names = FALSE), a cell of its first row "#DIV/0!", "#VALUE!", "-",
// "n.d." or ".") makes it a row, refused naming the cell as the same cell in row 6 is (before,
// taken as the names row and the run went on with 31 rows).
TEST_P(FirstLine, AMarkInTheFirstRowIsRefusedAsInAnyRow) {
    std::vector<std::string> rows = Lines(CorpusTable("mtcars.R.txt"));
    rows.erase(rows.begin());
    auto marked = [&rows](std::size_t row, const std::string& mark) {
        std::string text;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            std::string line = rows[k];
            if (k == row) {
                // The third value: " 160 " in the first row, " 225 " in the sixth.
                const std::size_t at = line.find(' ', line.rfind('"') + 1);
                std::size_t cell = at;
                for (int n = 0; n < 3; ++n) cell = line.find(' ', cell + 1);
                const std::size_t start = line.rfind(' ', cell - 1) + 1;
                line = line.substr(0, start) + mark + line.substr(cell);
            }
            text += line + "\n";
        }
        return text;
    };
    std::vector<WriterCase> cases;
    const std::vector<std::string> marks{"#DIV/0!", "#VALUE!", "-", "n.d.", "."};
    for (std::size_t k = 0; k < marks.size(); ++k)
        cases.push_back({"mark" + std::to_string(k), marked(0, marks[k]), 0, "",
                         "line 1 holds \"" + marks[k] + "\", which is not a number."});
    cases.push_back({"mark_row6", marked(5, "n.d."), 0, "", "line 6 holds \"n.d.\", which is not a number."});
    RunWriterCases(cases);
}

// Column names that are numbers over a table without labels: pandas' to_csv(index=False) of a
// frame made from a numpy array (line 1 "0 1 ... 10") and R's write.table(m, row.names = FALSE)
// of a matrix whose column names are numbers (line 1 "400" "410" ... in quotes) are names rows
// (before, one object more, and the run log said "no line names the columns").
TEST_P(FirstLine, NumericNamesOverATableWithoutLabelsAreTheNamesRow) {
    const std::string counted = CountedColumns();
    std::vector<WriterCase> cases{{"counted", counted, 9, first_line::Written(0.2),
                                   "line 1 holds only the numbers 0, 1, 2 ... in turn, as pandas names the columns "
                                   "of a frame given no names, and is taken as the column names; 9 rows of 10 values "
                                   "read"}};
    if (RscriptInstalled()) {
        const fs::path folder = Work() / "r_rownames_false";
        fs::create_directories(folder);
        const fs::path file = folder / "m.dat";
        RunR(folder, "set.seed(3); m <- round(rbind(matrix(rnorm(36, 0.2, 0.01), 4), matrix(rnorm(36, 0.6, 0.01), "
                     "4)), 4); colnames(m) <- seq(400, 480, 10); write.table(m, '" + file.string() +
                         "', row.names = FALSE)");
        const std::vector<std::string> lines = Lines(ReadFile(file));
        ASSERT_EQ(lines.size(), 9u);
        cases.push_back({"r_rownames_false", ReadFile(file), 8, lines[1].substr(0, lines[1].find(' ')),
                         "line 1 holds only numbers in quotes over rows whose numbers have none, as R writes column "
                         "names, and is taken as the column names; 8 rows of 8 values read"});
    }
    RunWriterCases(cases);
}

// Tables of the first-line family (the preparation's tests read them all), one of each writer and
// corner cell, on --fragments, the control road and trov 5: each is read as its writer's reader
// reads it back (pandas' read_csv(index_col=0), R's read.delim(row.names=1), header=None for a
// table without names), its rows and first label, or refused naming the line its reader finds no
// number in.
TEST_P(FirstLine, TablesOfTheFamilyAreReadAsTheirWritersReadThemBack) {
    const std::vector<std::string> chosen{
        "pandas.index.uneven.numbers.ordinary", "pandas.empty.doses.codes.rising",  "R.none.years.words.outlier",
        "R.index.falling.codes.ordinary",       "numpy.index.hours.numbers.rising", "numpy.none.microns.codes.ordinary",
        "sheet.index.wavenumbers.codes.outlier", "sheet.headerless.sieve.words.rising",
        "pandas.headerless.decades.codes.outlier", "R.headerless.even.numbers.ordinary",
        "sheet.headerless.words.words.mark",     "pandas.index.even.codes.mark"};
    const std::string family = ReadFile(fs::path(TROV_SOURCE_DIR) /
                                        "app/results/fragment_prep/tests/data/first_line_family/family.txt");
    std::vector<WriterCase> cases;
    for (const std::string& name : chosen) {
        const std::size_t at = family.find("### " + name + "\t");
        ASSERT_NE(at, std::string::npos) << name;
        const std::size_t end = family.find("\n", at), next = family.find("\n### ", end);
        std::istringstream head(family.substr(at + 4, end - at - 4));
        std::string table, names, first;
        std::size_t rows = 0, values = 0, refused = 0;
        std::getline(head, table, '\t');
        std::getline(head, names, '\t');
        head >> rows >> values >> refused >> first;
        const std::string text = family.substr(end + 1, next == std::string::npos ? std::string::npos : next - end);
        const std::size_t from = names == "names" ? 2 : 1;
        if (refused != 0)
            cases.push_back({table, text, 0, "", "line " + std::to_string(refused) + " holds "});
        else
            cases.push_back({table, text, rows, first,
                             std::to_string(rows) + " rows of " + std::to_string(values) + " values read (lines " +
                                 std::to_string(from) + " to " + std::to_string(from + rows - 1) + ")"});
    }
    for (const WriterCase& c : cases) {
        for (const char* road : kRoads) {
            SCOPED_TRACE(c.name + " on " + road);
            const fs::path table = Work() / (c.name + "_" + road) / "family.dat";
            WriteFile(table, c.text);
            const Road end = RunRoad(road, table);
            if (c.rows == 0) {
                EXPECT_NE(end.status, 0) << end.said;
                EXPECT_TRUE(Has(end.said, "Sorry, " + table.string() + " cannot be clustered: " + c.said)) << end.said;
                continue;
            }
            EXPECT_EQ(end.status, 0) << end.said;
            const std::vector<std::string> objects = Objects(end.output);
            EXPECT_EQ(objects.size(), c.rows) << end.said;
            if (!objects.empty()) { EXPECT_EQ(objects.front(), c.first); }
            const std::string log = ReadFile(end.output / "TROVlog.txt");
            const std::size_t at = log.find("Table " + table.string() + ": ");
            ASSERT_NE(at, std::string::npos) << log;
            EXPECT_NE(log.substr(at, log.find('\n', at) - at).find("; " + c.said + "."), std::string::npos) << log;
        }
    }
}

// Other shapes the writers make, read as they read them back: numpy's savetxt(f, a,
// header="id a b c") writes its header as "# id a b c", which genfromtxt(names=True) takes for the
// names and loadtxt passes over (before, refused as "line 1 names 5 columns where line 2 holds 3
// values"); pandas' to_string(index=False) aligns its names row with blanks before a short first
// name (before, refused as naming 4 columns where line 2 holds 3 values, its first cell read as
// empty); R's write.csv of a frame whose column names are numbers, its row names numbers or not,
// is refused with the advice for a comma-separated table.
TEST_P(FirstLine, OtherShapesTheWritersMakeAreReadAsTheyReadThemBack) {
    std::string savetxt = "# id a b c\n", aligned = " id    400    410    420\n";
    std::string csv = "\"\",\"400\",\"410\",\"420\"\n", numbered = csv;
    for (int r = 1; r <= 9; ++r) {
        const double base = r <= 3 ? 0.2 : r <= 6 ? 0.5 : 0.8;
        savetxt += SavetxtCell(r);
        char row[80];
        std::snprintf(row, sizeof row, "%3d %.4f %.4f %.4f\n", r, base + 0.01 * r, base + 0.1 - 0.005 * r, base + 0.02);
        aligned += row;
        std::snprintf(row, sizeof row, "\"R%02d\",%.4f,%.4f,%.4f\n", r, base + 0.01 * r, base + 0.1 - 0.005 * r,
                      base + 0.02);
        csv += row;
        std::snprintf(row, sizeof row, "\"%d\",%.4f,%.4f,%.4f\n", r, base + 0.01 * r, base + 0.1 - 0.005 * r,
                      base + 0.02);
        numbered += row;
        for (const double v : {base + 0.01 * r, base + 0.1 - 0.005 * r, base + 0.02}) savetxt += " " + SavetxtCell(v);
        savetxt += "\n";
    }
    const std::vector<WriterCase> cases{
        {"savetxt_header", savetxt, 9, SavetxtCell(1),
         "line 1 holds \"# id a b c\", the column names after \"# \" as numpy's savetxt writes them, and names the "
         "columns; 9 rows of 3 values read (lines 2 to 10)"},
        {"to_string", aligned, 9, "1",
         "line 1 holds \"id\", shaped as none of the labels under it, and then only numbers"},
        {"write_csv", csv, 0, "",
         "line 2 holds \"R01,0.2100,0.2950,0.2200\", its cells parted by commas: the table is comma-separated"},
        // Its row names numbers too (before, refused as "line 1 has no label: its first cell is empty").
        {"write_csv_numbered", numbered, 0, "",
         "line 2 holds \"1,0.2100,0.2950,0.2200\", its cells parted by commas: the table is comma-separated"},
    };
    RunWriterCases(cases);
}

// Whole numbers as pandas writes them (df.to_csv(f, index=False) of whole-number columns, the
// names line over them) are read: each file is loaded and the planted pairs group (before, every
// file was left out as "reads both as numbers with decimal commas and as values parted by
// commas", and nothing was clustered).
TEST_P(FirstLine, WholeNumbersAsPandasWritesThemAreRead) {
    const fs::path data = Work() / "whole";
    for (const auto& [name, shift] : std::vector<std::pair<std::string, int>>{{"a", 0}, {"b", 1}, {"c", 0}, {"d", 1}}) {
        std::string text = "shift,counts,background\n";
        unsigned state = static_cast<unsigned>(name[0]);
        for (int k = 100; k < 1100; ++k) {
            state = state * 1103515245u + 12345u;
            const double peaks = 5000 * std::exp(-std::pow((k - 400 - shift * 150) / 8.0, 2)) +
                                 3000 * std::exp(-std::pow((k - 700) / 10.0, 2));
            const int counts = 200 + static_cast<int>(peaks) + static_cast<int>((state >> 8) % 30);
            text += std::to_string(k) + "," + std::to_string(counts) + "," + std::to_string(20 + k % 3) + "\n";
        }
        WriteFile(data / (name + ".csv"), text);
    }
    const fs::path output = Work() / "whole_output";
    auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
    const std::string said = run->Out() + run->Err();
    EXPECT_EQ(run->Status(), 0) << said;
    const std::string log = ReadFile(output / "TROVlog.txt");
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv"})
        EXPECT_TRUE(Has(log, std::string(": ") + name + " loaded successfully.")) << log;
    EXPECT_FALSE(Has(log, "reads both as numbers with decimal commas")) << log;
    const Partition pairs{{"a.csv", "c.csv"}, {"b.csv", "d.csv"}};
    EXPECT_EQ(Printed(run->Out(), Names(pairs)), pairs) << said;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Build, FirstLineRunOn, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, FirstLine, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
