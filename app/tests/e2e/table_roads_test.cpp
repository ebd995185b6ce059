// Numeric tables as people write them, on every road a table takes: "trov_classify --fragments",
// a control file's numeric set ("trov_classify --control") and the command line's "trov 5".
#include <algorithm>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/workbook_files.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace table_roads {

bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using GroupSet = std::set<std::set<std::string>>;

// Two planted groups of four objects, three measured values each: the lines of the table below
// its first line, the values parted by the separator given.
std::string PlantedRows(const std::string& separator) {
    const char* const rows[] = {"S01 12.1 3.02 0.51", "S02 11.8 2.97 0.49", "S03 12.4 3.10 0.52", "S04 12.0 2.95 0.50",
                                "S05 20.3 7.81 1.48", "S06 19.7 8.02 1.52", "S07 20.8 7.95 1.50", "S08 20.1 7.70 1.47"};
    std::string text;
    for (const char* row : rows) {
        std::string line = row;
        for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + separator.size()))
            line.replace(at, 1, separator);
        text += line + "\n";
    }
    return text;
}

const GroupSet kPlanted{{"S01", "S02", "S03", "S04"}, {"S05", "S06", "S07", "S08"}};

// What a road did with a table.
struct RoadEnd {
    std::string road;
    int status = 0;
    std::string said;   // standard output and error
    fs::path output;    // the run's output folder
    GroupSet groups;   // the groups the job printed, by label ("trov_classify" only)
    std::set<std::string> objects;  // the labels of the objects it clustered
};

// The groups the job printed ("Group B (4): a b c d", indented after a control file).
GroupSet PrintedGroups(const std::string& out) {
    GroupSet groups;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, 6, "Group ") != 0) continue;
        std::istringstream members(line.substr(line.find(':') + 1));
        std::set<std::string> group;
        for (std::string m; members >> m;) group.insert(m);
        groups.insert(group);
    }
    return groups;
}

// The damaged tables of the fuzzing, as spreadsheets and editors leave them; empty when absent.
std::string FuzzTable(const std::string& name) {
    return ReadFile(fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / name);
}

// The first word of each line of a run's "labels.dat": the objects it clustered, or in its
// "Variables" folder the columns and then the objects.
std::vector<std::string> LabelWords(const fs::path& file) {
    std::vector<std::string> words;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        if (in >> word) words.push_back(word);
    }
    return words;
}

// The planted rows with a column of trace values (1e-5 to 9e-5) and a column of one value, every
// value times the factor given: the table in other units.
std::string TableInUnits(double factor) {
    const char* const trace[] = {"1.2e-5", "1.5e-5", "1.1e-5", "1.9e-5", "8.1e-5", "8.8e-5", "7.6e-5", "8.4e-5"};
    std::istringstream rows(PlantedRows("\t"));
    std::string text = "Name\tLength\tWidth\tDepth\tTrace\tBatch\n";
    int k = 0;
    for (std::string row; std::getline(rows, row); ++k) {
        std::istringstream cells(row + "\t" + trace[k] + "\t7");
        std::string cell;
        cells >> cell;
        text += cell;
        while (cells >> cell) {
            std::ostringstream value;
            value << std::setprecision(6) << std::stod(cell) * factor;
            text += "\t" + value.str();
        }
        text += "\n";
    }
    return text;
}

// The numbers of a text, line by line.
std::vector<std::vector<double>> NumberLines(const std::string& text) {
    std::vector<std::vector<double>> lines;
    for (const std::string& line : Lines(text)) {
        std::istringstream in(line);
        std::vector<double> values;
        for (double v; in >> v;) values.push_back(v);
        if (!values.empty()) lines.push_back(values);
    }
    return lines;
}

}  // namespace table_roads

namespace {

using namespace table_roads;

class TableRoads : public E2eTest {
protected:
    // Runs a table (written in a folder of its own) on a road to its end.
    RoadEnd RunRoad(const std::string& road, const std::string& name, const std::string& text,
                    const std::string& file = "measurements.dat") {
        const fs::path folder = Work() / (road + "_" + name);
        const fs::path table = folder / file;
        WriteFile(table, text);
        RoadEnd end;
        end.road = road;
        if (road == "fragments") {
            end.output = folder / "output";
            auto run = RunToEnd("trov_classify", {"--fragments", table.string(), "--output", end.output.string()}, 90,
                                road + "_" + name);
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            end.groups = PrintedGroups(run->Out());
        } else if (road == "control") {
            end.output = folder / "output";
            const fs::path control = folder / "run.ctl";
            WriteFile(control, "1\r\n4\r\n0\r\n\"" + table.string() + "\"\r\n\"" + end.output.string() + "\"\r\nEND\r\n");
            auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, road + "_" + name);
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            end.groups = PrintedGroups(run->Out());
        } else {
            end.output = folder / "dTROV_output";
            auto trov = Start("trov", {"5", table.string()}, road + "_" + name);
            // Until the results show, or the automatic-run window goes with a failed run.
            const auto until = HangGuardUntil(90);
            while (!trov->Shown("dbDisplay2") && !Mentions(trov->WindowLog(), "hidden trov::app::AutoDB") &&
                   !trov->Ended() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            end.status = trov->Shown("dbDisplay2") ? 0 : 1;
            EXPECT_TRUE(trov->End());
            end.said = trov->Out() + trov->Err();
            const std::vector<std::string> labels = LabelWords(end.output / "labels.dat");
            end.objects.insert(labels.begin(), labels.end());
        }
        for (const auto& group : end.groups) end.objects.insert(group.begin(), group.end());
        return end;
    }

    // A table run on a road, and the words after "cannot be clustered: " that refuse it.
    struct RefusedTable {
        std::string road, name, text, said;
    };
    // Runs each table on its road and expects it refused before anything runs.
    void ExpectEachRefused(const std::vector<RefusedTable>& cases);
};

const char* const kRoads[] = {"fragments", "control", "trov5"};

// The planted rows without names row, a names row over them, and a road's table file.
const std::string kNames = "Name\tLength\tWidth\tDepth\n";
// How a run reads a first line of numbers after an empty first cell.
const std::string kNumbersUnderEmptyCorner =
    "line 1 holds only numbers after an empty first cell and is taken as the column names, as a names row of numbers "
    "is written; a row of data has its label in its first cell";
fs::path TableOf(const fs::path& work, const std::string& road, const std::string& name) {
    return work / (road + "_" + name) / "measurements.dat";
}

// A table refused before anything runs: the road ends as failed, the refusal is said and in the
// error log, no second message follows it, the last word of trov_classify says that nothing was
// clustered (not that no data was found, or that a clustering failed), and nothing ran: no data
// matrix, no cluster program's control file or results.
void ExpectRefusedBeforeAnythingRuns(const RoadEnd& end, const std::string& refusal) {
    EXPECT_NE(end.status, 0) << end.said;
    EXPECT_TRUE(Mentions(end.said, refusal)) << end.said;
    EXPECT_TRUE(Mentions(ReadFile(end.output / "errorlog.txt"), refusal)) << ReadFile(end.output / "errorlog.txt");
    for (const char* other : {"Error reading the matrix file", "Error during cluster analysis", "Sorry, an error occurred",
                              "the cluster program failed", "fragments, but dTROV can only handle",
                              "No data found in any of the specified locations", "clustering 1"})
        EXPECT_FALSE(Mentions(end.said, other)) << end.said;
    const std::string last = end.road == "fragments" ? "trov_classify: nothing was clustered: the input was refused "
                                                       "before the cluster program started."
                             : end.road == "control" ? " of data set 1 (Numeric) was refused, as said above. Unable to "
                                                       "continue run."
                                                     : "";
    const std::size_t end_ = end.said.find_last_not_of("\r\n");
    const std::string lastLine = end.said.substr(0, end_ + 1).substr(end.said.rfind('\n', end_) + 1);
    EXPECT_TRUE(lastLine.ends_with(last)) << end.said;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(end.output, ec))
        for (const char* file : {"generate_matrix.dat", "clustering.dat", "cluster_output.dat", "membership.dat"})
            EXPECT_NE(entry.path().filename(), file) << entry.path();
}

void TableRoads::ExpectEachRefused(const std::vector<RefusedTable>& cases) {
    for (const RefusedTable& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        const RoadEnd end = RunRoad(c.road, c.name, c.text);
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + TableOf(Work(), c.road, c.name).string() +
                                                 " cannot be clustered: " + c.said);
    }
}

}  // namespace

// A first line that names the columns is the names row whatever its first cell says (or when it
// has none): every road clusters the eight objects into the two planted groups, with no object
// named after a column.
TEST_P(TableRoads, AFirstLineThatNamesTheColumnsIsTheNamesRow) {
    struct Case {
        std::string name, text;
        bool namesChecked;  // the fragment cluster program names the columns as the names row does
    };
    const std::vector<Case> cases{
        {"name", "Name\tLength\tWidth\tDepth\n" + PlantedRows("\t"), true},
        // (The fragment cluster program parts a column's name at its blanks.)
        {"label", "label\tlength (mm)\twidth (mm)\tdepth (mm)\n" + PlantedRows("\t"), false},
        {"empty_corner", "\tLength\tWidth\tDepth\n" + PlantedRows("\t"), true},
        {"no_corner", "Length\tWidth\tDepth\n" + PlantedRows("\t"), true},
        {"blanks", "Sample Length Width Depth\n" + PlantedRows(" "), true},
        {"refcode", "Refcode\tLength\tWidth\tDepth\n" + PlantedRows("\t"), true},
    };
    const std::set<std::string> planted{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    for (const char* road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road) + " " + c.name);
            const RoadEnd end = RunRoad(road, c.name, c.text);
            EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
            EXPECT_FALSE(Mentions(end.said, "Error reading the matrix file")) << end.said;
            EXPECT_EQ(end.objects, planted) << end.said;
            if (std::string(road) != "trov5") EXPECT_EQ(end.groups, kPlanted) << end.said;
            if (c.namesChecked && std::string(road) != "control") {
                const std::vector<std::string> variables = LabelWords(end.output / "Variables" / "labels.dat");
                if (variables.size() < 3) {
                    ADD_FAILURE() << "no columns named in " << end.output / "Variables";
                    continue;
                }
                EXPECT_EQ(std::vector<std::string>(variables.begin(), variables.begin() + 3),
                          (std::vector<std::string>{"Length", "Width", "Depth"}));
            }
        }
    }
}

// A names row whose names are numbers (wavelengths) and whose first cell is empty is the names
// row on every road: the eight objects cluster into the planted groups, none named after line 1,
// and the columns are named by its numbers (before, it was refused as "line 1 has no label",
// with advice that led to a first line read as a row). The run log says that line 1 was taken as
// the names row for its numbers after an empty first cell, so that a user whose first row lacks
// its label sees it (before, "line 1 names the columns", the words of a row of names). A refusal
// of a later line says how a names row of numbers is written: parted by tabs, a tab after its
// empty first cell too (before, "with its first cell empty", which a table parted by blanks
// follows and is refused); so written over rows parted by blanks, it clusters.
TEST_P(TableRoads, ANamesRowOfNumbersWithAnEmptyFirstCellIsTheNamesRow) {
    const std::set<std::string> planted{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    for (const char* road : kRoads) {
        SCOPED_TRACE(road);
        const RoadEnd end = RunRoad(road, "wavelengths", "\t400\t500\t600\n" + PlantedRows("\t"));
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_EQ(end.objects, planted) << end.said;
        if (std::string(road) != "trov5") EXPECT_EQ(end.groups, kPlanted) << end.said;
        const std::string logged = "Table " + TableOf(Work(), road, "wavelengths").string() + ": " +
                                   kNumbersUnderEmptyCorner + "; 8 rows of 3 values read (lines 2 to 9).";
        EXPECT_TRUE(Mentions(ReadFile(end.output / "TROVlog.txt"), logged)) << ReadFile(end.output / "TROVlog.txt");
        if (std::string(road) == "control") continue;
        const std::vector<std::string> variables = LabelWords(end.output / "Variables" / "labels.dat");
        ASSERT_GE(variables.size(), 3u) << "no columns named in " << end.output / "Variables";
        EXPECT_EQ(std::vector<std::string>(variables.begin(), variables.begin() + 3),
                  (std::vector<std::string>{"400", "500", "600"}));
    }
    // A first row without its label, in a table without a names row, is taken for one, as said.
    std::string unlabelled = PlantedRows("\t");
    unlabelled.replace(unlabelled.find("S01"), 3, "");
    const RoadEnd firstUnlabelled = RunRoad("fragments", "first_unlabelled", unlabelled);
    EXPECT_TRUE(Mentions(firstUnlabelled.said, "\nTable:         " + kNumbersUnderEmptyCorner +
                                                   "; 7 rows of 3 values read (lines 2 to 8)\n"))
        << firstUnlabelled.said;
    const std::string advice = "\r\nOnly the first line of a table may name the columns (when the names are numbers, "
                               "its first cell is left empty with a tab after it, and the names are parted by tabs "
                               "too)";
    unlabelled = PlantedRows("\t");
    unlabelled.replace(unlabelled.find("S03"), 3, "");
    const RoadEnd refused = RunRoad("fragments", "unlabelled", "\t400\t500\t600\n" + unlabelled);
    ExpectRefusedBeforeAnythingRuns(refused, "Sorry, " + TableOf(Work(), "fragments", "unlabelled").string() +
                                                 " cannot be clustered: line 4 has no label: its first cell is empty." +
                                                 advice);
    // Parted by blanks, the names row's empty first cell is no cell: line 1 holds one cell fewer than
    // the rows, and is the names row as R's read.table takes it (before, refused as a row of two
    // values after the label "400").
    const fs::path blankCorner =
        fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "table-blank-corner-numeric-names.tab";
    if (!fs::exists(blankCorner)) return;
    auto blanks = RunToEnd("trov_classify", {"--fragments", blankCorner.string()}, 90, "blank_corner");
    EXPECT_EQ(blanks->Status(), 0) << blanks->Out() + blanks->Err();
    EXPECT_TRUE(Mentions(blanks->Out(), "\nTable:         line 1 holds only numbers, one cell fewer than the rows "
                                        "under it, and is taken as the column names, as a names row is written "
                                        "without a cell over the labels; 4 rows of 3 values read (lines 2 to 5)\n"))
        << blanks->Out();
    EXPECT_EQ(PrintedGroups(blanks->Out()), (GroupSet{{"S1", "S2"}, {"S3", "S4"}})) << blanks->Out();
    const RoadEnd followed = RunRoad("fragments", "advice_followed", "\t400\t500\t600\n" + PlantedRows(" "));
    EXPECT_EQ(followed.status, 0) << followed.said;
    EXPECT_EQ(followed.groups, kPlanted) << followed.said;
}

// A comma-separated table, its row names with blanks or not, is refused saying that it is
// comma-separated and quoting its row whole (before, the tail of a name, "read as 3 values" with
// no hint, or with a blank after each comma the name's second word read as a value); values joined
// by commas alone after a tab are refused saying that a value needs a tab or blank after the
// comma. Decimal commas keep their sentence.
TEST_P(TableRoads, ACommaSeparatedTableIsRefusedSayingSo) {
    const std::string blankNames = "Name,W1,W2\nSample 01,1.0002,2.51\nSample 02,1.1,2.4\nSample 03,5.0,7.1\n"
                                   "Sample 04,5.1,7.0\n";
    const std::string plainNames = "Name,W1,W2\nA01,0.03856,0.13461\nA02,0.11129,0.13355\nA03,0.1970,0.1406\n";
    const std::string joined = "Name\tW1\tW2\tW3\nA01\t0.89,4.79,2.09\nA02\t0.88,4.71,2.10\nA03\t5.10,2.20,3.30\n";
    const std::string separated = ", its cells parted by commas: the table is comma-separated, and a table's cells are "
                                  "parted by tabs or blanks. Save it as tab-separated text (a spreadsheet's \"Text "
                                  "(Tab delimited)\"), where names may hold blanks, and start the run again.";
    const std::string needsBlank =
        "line 2 holds \"0.89,4.79,2.09\", values joined by commas alone: a value needs a tab or a blank after the "
        "comma before it.";
    std::vector<RefusedTable> cases;
    for (const char* road : kRoads) {
        cases.push_back({road, "blank_names", blankNames, "line 2 holds \"Sample 01,1.0002,2.51\"" + separated});
        cases.push_back({road, "joined", joined, needsBlank});
    }
    cases.push_back({"fragments", "plain_names", plainNames, "line 2 holds \"A01,0.03856,0.13461\"" + separated});
    // A blank after each comma: the names' second words were read as values.
    cases.push_back({"fragments", "blank_after_comma",
                     "Name, W1, W2\nSample 01, 1.0002, 2.51\nSample 02, 1.1, 2.4\nSample 03, 5.0, 7.1\n",
                     "line 2 holds \"Sample 01, 1.0002, 2.51\"" + separated});
    cases.push_back({"fragments", "decimal_commas", "Name W1 W2\nA01 1,0 2,5\nA02 1,1 2,4\nA03 5,0 7,1\n",
                     "line 2 holds \"1,0\", which is read as 2 values: values are parted at blanks, tabs and commas, "
                     "and \".\" is the decimal point."});
    ExpectEachRefused(cases);
}

// With the setting "First line of data file consists of weights" on, a control file's table whose
// weights line holds fewer or more weights than its rows hold values, or a word, is refused naming
// the counts before anything runs (before, fewer failed in the cluster program, "-999 clusters",
// and more had the last dropped without a word); one weight for each column runs.
TEST_P(TableRoads, AWeightsLineThatDoesNotWeighEveryColumnIsRefusedNamingTheCounts) {
    const std::string rows = kNames + PlantedRows("\t");
    struct Case {
        std::string name, weights, said;
    };
    const std::vector<Case> cases{
        {"weights_short", "1\t1\n", "line 1, the weights line, holds 2 weights where line 3 holds 3 values."},
        {"weights_long", "1\t1\t1\t100\n", "line 1, the weights line, holds 4 weights where line 3 holds 3 values."},
        {"weights_word", "1\theavy\t1\n", "line 1, the weights line, holds \"heavy\", which is not a number."},
        {"weights_right", "1 2 0.5\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Home("control_" + c.name) / "trov.ini", "[Database]\nDBTusingWeights=1\n");
        const RoadEnd end = RunRoad("control", c.name, c.weights + rows);
        if (c.said.empty()) {
            EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
            EXPECT_EQ(end.groups, kPlanted) << end.said;
            continue;
        }
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + TableOf(Work(), "control", c.name).string() +
                                                 " cannot be clustered: " + c.said +
                                                 "\r\nWith the setting \"First line of data file consists of weights\"");
    }
}

// With the setting "First line of data file consists of weights" on, a table run of the command
// line ("trov 5", "trov_classify --fragments") reads no weights line: the run log says so and how
// the first line was taken, and so does a refusal of that line (before, the weights were left out
// without a word, a weights line over an empty corner cell taken for the names row). Without the
// setting nothing is said of weights. A weights line of one number for each column, one cell fewer
// than the rows, is read as R reads such a first line, as the names row (before, refused as a row
// of two values after the label "1").
TEST_P(TableRoads, ACommandLineTableRunSaysItReadsNoWeightsLine) {
    const std::string note = "the setting \"First line of data file consists of weights\" (DBTusingWeights in "
                             "trov.ini) is on, but a table run of the command line (trov 5, trov_classify "
                             "--fragments) reads no weights line: its first line is read as the names row or a row, "
                             "and every column weighs alike";
    const std::string cellShort = "line 1 holds only numbers, one cell fewer than the rows under it, and is taken as "
                                  "the column names, as a names row is written without a cell over the labels";
    struct Case {
        std::string road, name, weights;
        bool setting, refused;
        std::string reading;  // how line 1 was taken, or why it was refused
    };
    const std::vector<Case> cases{
        {"fragments", "weights_corner", "\t1\t1\t100\n", true, false, kNumbersUnderEmptyCorner},
        {"trov5", "weights_corner", "\t1\t1\t100\n", true, false, kNumbersUnderEmptyCorner},
        {"fragments", "weights_plain", "1\t1\t100\n", true, false, cellShort},
        {"fragments", "weights_short", "1\t100\n", true, true, "line 1 holds 1 value where line 2 holds 3."},
        {"fragments", "no_setting", "\t1\t1\t100\n", false, false, kNumbersUnderEmptyCorner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        if (c.setting) WriteFile(Home(c.road + "_" + c.name) / "trov.ini", "[Database]\nDBTusingWeights=1\n");
        const RoadEnd end = RunRoad(c.road, c.name, c.weights + PlantedRows("\t"));
        const std::string log = ReadFile(end.output / "TROVlog.txt");
        if (c.refused) {
            ExpectRefusedBeforeAnythingRuns(end, "cannot be clustered: " + c.reading);
            EXPECT_TRUE(Mentions(end.said, "Note: " + note + ".")) << end.said;
            continue;
        }
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_EQ(end.objects, (std::set<std::string>{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"}));
        if (c.road == "fragments") EXPECT_EQ(end.groups, kPlanted) << end.said;
        EXPECT_TRUE(Mentions(log, c.reading + "; 8 rows of 3 values read (lines 2 to 9).")) << log;
        EXPECT_EQ(Mentions(log, note + "; " + c.reading), c.setting) << log;
        EXPECT_EQ(Mentions(end.said + log, "DBTusingWeights"), c.setting) << end.said << log;
    }
}

// A control file's table saved by a spreadsheet as ".tab", ".tsv" or ".csv" is read as a table
// (before, "location ... does not exist or cannot be accessed", though it existed); a file of
// another name is said to be a file, with the names a data set's file may have.
TEST_P(TableRoads, AControlFilesTableNamedAsASpreadsheetSavesItIsReadAsATable) {
    for (const char* file : {"measurements.tab", "measurements.TSV", "measurements.csv"}) {
        SCOPED_TRACE(file);
        const RoadEnd end = RunRoad("control", fs::path(file).extension().string().substr(1), kNames + PlantedRows("\t"), file);
        EXPECT_EQ(end.status, 0) << end.said;
        EXPECT_EQ(end.groups, kPlanted) << end.said;
    }
    const RoadEnd other = RunRoad("control", "other", kNames + PlantedRows("\t"), "measurements.xls");
    EXPECT_NE(other.status, 0) << other.said;
    EXPECT_TRUE(Mentions(other.said, "is a file, not a folder of pattern files. A file is read as a data set when it "
                                     "is a pattern database (\".par\"), a table (\".dat\", \".tab\", \".tsv\" or "
                                     "\".csv\") or a correlation matrix (\".txt\").")) << other.said;
    EXPECT_FALSE(Mentions(other.said, "does not exist or cannot be accessed")) << other.said;
}

// A run of two tables refused on their counts says how each table was read, so that the user sees
// which line was taken as the column names (before, only "Dataset 1 has 7 whereas Dataset 2 has 8
// samples."). A first line of numbers shaped like the rows under it is a row on this road too
// (before, the setting made it the column names here alone).
TEST_P(TableRoads, TwoTablesOfDifferentCountsSayHowEachWasRead) {
    const fs::path folder = Work() / "two_tables";
    const std::string rows = PlantedRows("\t");
    WriteFile(folder / "numbers.dat", rows.substr(0, rows.find("S08")));
    WriteFile(folder / "named.dat", kNames + PlantedRows("\t"));
    const fs::path control = folder / "run.ctl";
    WriteFile(control, "2\r\n4\r\n0\r\n\"" + (folder / "numbers.dat").string() + "\"\r\n4\r\n0\r\n\"" +
                           (folder / "named.dat").string() + "\"\r\n\"" + (folder / "output").string() + "\"\r\nEND\r\n");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, "two_tables");
    EXPECT_NE(run->Status(), 0) << run->Out();
    const std::string said = run->Out() + run->Err();
    EXPECT_TRUE(Mentions(said, "Dataset 1 has 7 whereas Dataset 2 has 8 samples.")) << said;
    EXPECT_TRUE(Mentions(said, "is the table " + (folder / "numbers.dat").string() +
                                   ": no line names the columns; 7 rows of 3 values read (lines 1 to 7)."))
        << said;
    EXPECT_TRUE(Mentions(said, "is the table " + (folder / "named.dat").string() +
                                   ": line 1 names the columns; 8 rows of 3 values read (lines 2 to 9)."))
        << said;
}

// A later line that is no row of numbers is refused before anything runs, with its line number
// (blank lines counted, as an editor counts them): no matrix is written and no cluster program
// starts. A value left out as pandas writes one ("n/a") is said to be one, with its column.
TEST_P(TableRoads, ALaterLineThatIsNoRowOfNumbersIsRefusedWithItsLineNumber) {
    struct Case {
        std::string name, text;
        int line;
        std::string item, what;
    };
    const std::string rows = PlantedRows("\t");
    const std::string firstFour = rows.substr(0, rows.find("S05"));
    const std::string lastFour = rows.substr(rows.find("S05"));
    const std::vector<Case> cases{
        {"missing_value", "Name\tLength\tWidth\tDepth\n" + firstFour + "\nS05\t20.3\tn/a\t1.48\n" +
                              lastFour.substr(lastFour.find("S06")), 7, "n/a",
         " in column 3 (the labels' column counted), a value left out, as numpy, pandas and R write a missing value, "
         "where every row holds a number in each column."},
        {"second_header", "Refcode\tLength\tWidth\tDepth\n" + firstFour + "Sample\tLength\tWidth\tDepth\n" + lastFour,
         6, "Length", ", which is not a number."},
    };
    for (const char* road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road) + " " + c.name);
            const RoadEnd end = RunRoad(road, c.name, c.text);
            ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + TableOf(Work(), road, c.name).string() +
                                                     " cannot be clustered: line " + std::to_string(c.line) +
                                                     " holds \"" + c.item + "\"" + c.what);
        }
    }
}

// A row that does not line up with the others, as spreadsheets and editors leave them, is refused
// before anything runs, naming its line: every case on the fragment road, one on each other road.
// (Each was clustered as other numbers, or failed in the cluster program naming no line.)
TEST_P(TableRoads, ARowThatDoesNotLineUpIsRefusedBeforeAnythingRunsNamingItsLine) {
    if (FuzzTable("table-decimal-comma.tab").empty()) GTEST_SKIP() << "no damaged files folder";
    std::string extra = PlantedRows("\t"), short_ = extra, empty = extra;
    extra.replace(extra.find("0.52"), 4, "0.52\t9.9");
    short_.replace(short_.find("\t0.52"), 5, "");
    empty.replace(empty.find("\t8.02"), 5, "\t");
    std::string emptyCells = PlantedRows("\t");
    const std::size_t s06 = emptyCells.find("S06");
    emptyCells.replace(s06, emptyCells.find('\n', s06) - s06, "S06 b\t\t\t");
    const std::string commaRows = "Name,W1,W2\nA01,0.03856,0.13461\nA02,0.11129,0.13355\nA03,0.1970,0.1406\n";
    const std::string decimalComma = "line 2 holds \"1,0\", which is read as 2 values: values are parted at blanks, "
                                     "tabs and commas, and \".\" is the decimal point.";
    const std::vector<RefusedTable> cases{
        {"fragments", "decimal_comma", FuzzTable("table-decimal-comma.tab"), decimalComma},
        {"fragments", "value_too_many", kNames + extra, "line 4 holds 4 values where line 2 holds 3."},
        // An empty cell is named by its column (before, "holds 2 values where line 2 holds 3").
        {"fragments", "empty_cell", kNames + empty,
         "line 7 holds no value in column 3 (the labels' column counted): its cell is empty, as a value left out is "
         "written, where every row holds a value in each column."},
        {"fragments", "empty_label", FuzzTable("table-empty-label-cell.tab"), "line 2 has no label: its first cell is empty."},
        {"fragments", "empty_label_column", FuzzTable("table-empty-label-column.tab"),
         "line 2 has no label: its first cell is empty."},
        {"fragments", "comma_separated", commaRows,
         "line 2 holds \"A01,0.03856,0.13461\", its cells parted by commas: the table is comma-separated"},
        {"fragments", "open_quote", FuzzTable("table-open-quote-label.tab"),
         "line 2 opens a quote (') that it does not close: the rest of the line would be read as one item."},
        {"fragments", "quoted_name_glued", FuzzTable("table-quoted-name-glued.tab"),
         "line 2 holds the name \"Alpha 1\" in quotes with nothing between it and the value after it."},
        {"control", "decimal_comma", FuzzTable("table-decimal-comma.tab"), decimalComma},
        {"trov5", "value_too_few", kNames + short_, "line 4 holds 2 values where line 2 holds 3."},
        // A name with a blank before empty value cells: before, its last word was taken as its value
        // ("Sample" and 4), or failed in the cluster program ("Sample" and "D").
        {"fragments", "empty_value_numbered_name", FuzzTable("table-empty-value-numbered-name.tab"),
         "line 5 holds no value after its label."},
        {"trov5", "empty_value_word_name", FuzzTable("table-empty-value-word-name.tab"),
         "line 5 holds no value after its label."},
        {"control", "empty_value_numbered_name", FuzzTable("table-empty-value-numbered-name.tab"),
         "line 5 holds no value after its label."},
        {"fragments", "empty_value_cells", kNames + emptyCells, "line 7 holds no value after its label."},
    };
    ExpectEachRefused(cases);
}

// Tables as editors save them cluster as the same table written plainly: lines that end in CR
// alone (before, one line refused as a failure "to parse the data and cqs files"), and a UTF-8
// byte-order mark before a table without a names row (before, part of the first row's name).
TEST_P(TableRoads, TablesAsEditorsSaveThemClusterAsThePlainTable) {
    const std::string cr = FuzzTable("table-cr-line-ends.tab");
    if (cr.empty()) GTEST_SKIP() << "no damaged files folder";
    const std::string bom = "\xEF\xBB\xBF";
    const std::set<std::string> planted{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    const GroupSet crGroups{{"A01", "A02"}, {"A03", "A04"}};
    struct Case {
        std::string road, name, text;
        std::set<std::string> objects;
    };
    std::string crPlanted = kNames + PlantedRows("\t");
    std::replace(crPlanted.begin(), crPlanted.end(), '\n', '\r');
    // Lines that end in CR, the last one as another editor ends it (before, one line, refused as
    // holding no row).
    const std::string crLfLast = FuzzTable("table-cr-lines-lf-last.tab");
    const std::string crPlantedLfLast = crPlanted.substr(0, crPlanted.size() - 1) + "\n";
    const std::string crPlantedCrLfLast = crPlanted + "\n";
    std::string blanksTabEnds = PlantedRows(" ");
    for (std::size_t at = blanksTabEnds.find('\n'); at != std::string::npos; at = blanksTabEnds.find('\n', at + 2))
        blanksTabEnds.insert(at, "\t");
    blanksTabEnds.replace(blanksTabEnds.find("S05"), 18, "S05\t20.3\t7.81\t1.48");
    const std::vector<Case> cases{
        {"fragments", "cr", cr, {"A01", "A02", "A03", "A04"}},
        {"trov5", "cr", crPlanted, planted},
        {"fragments", "cr_crlf_last", crLfLast, {"A01", "A02", "A03", "A04"}},
        // Rows parted by blanks whose lines end in a tab, one row typed with tabs among them.
        {"trov5", "blanks_tab_ends", blanksTabEnds, planted},
        {"control", "cr_lf_last", crPlantedLfLast, planted},
        {"trov5", "cr_crlf_last", crPlantedCrLfLast, planted},
        {"fragments", "bom", bom + PlantedRows("\t"), planted},
        {"control", "bom", bom + kNames + PlantedRows("\t"), planted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        const RoadEnd end = RunRoad(c.road, c.name, c.text);
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_EQ(end.objects, c.objects) << end.said;
        if (c.road != "trov5") EXPECT_EQ(end.groups, c.text.starts_with("Name\tW1") ? crGroups : kPlanted) << end.said;
    }
}

// A text as a spreadsheet saves it as "Unicode text": UTF-16, low byte first, after its mark.
std::string Utf16(const std::string& text) {
    std::string wide = "\xFF\xFE";
    for (const char c : text) wide += std::string{c, '\0'};
    return wide;
}

// Numbers in every form the cluster programs read cluster as the same numbers written plainly: an
// exponent marked by E or D, the smallest and largest sizes they hold. A number they cannot hold
// is refused before anything runs, saying so (before, "which is not a number", and a first line
// holding one was taken for the names row). So is a table written in UTF-16 (before, refused
// quoting a value with its zero bytes).
TEST_P(TableRoads, NumbersInTheFormsTheClusterProgramsReadClusterAndOthersAreRefusedSayingWhy) {
    std::string exponents = PlantedRows("\t");
    for (const auto& [plain, written] : std::vector<std::pair<std::string, std::string>>{
             {"12.1", "1.21D+01"}, {"2.97", "2.97d0"}, {"0.52", "5.2E-1"}, {"20.3", "0.203D2"}, {"7.95", "7.95e+00"}})
        exponents.replace(exponents.find(plain), plain.size(), written);
    // A fourth column of sizes near the ends of single precision, in two groups too.
    std::string sizes;
    std::istringstream planted(PlantedRows("\t"));
    int k = 0;
    for (std::string line; std::getline(planted, line); ++k)
        sizes += line + "\t" + (k < 4 ? "1e-40" : "3.0e38") + "\n";
    for (const char* road : kRoads) {
        SCOPED_TRACE(road);
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"exponents", kNames + exponents},
                                         {"sizes", "Name\tLength\tWidth\tDepth\tSize\n" + sizes}}) {
            SCOPED_TRACE(name);
            const RoadEnd end = RunRoad(road, name, text);
            EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
            EXPECT_EQ(end.objects, (std::set<std::string>{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"}));
            if (std::string(road) != "trov5") EXPECT_EQ(end.groups, kPlanted) << end.said;
        }
    }
    const std::string range = ", a number out of the range the cluster programs hold: they keep each value in single "
                              "precision, which holds 0 and numbers from about 1.4E-45 to 3.4E+38 in size, either sign.";
    std::string small = PlantedRows("\t"), large = small;
    small.replace(small.find("3.10"), 4, "1e-50");
    large.replace(large.find("S01\t12.1"), 8, "S01\t1e40");
    const std::string utf16 = "it is written in UTF-16 (as a spreadsheet saves \"Unicode text\"), and the cluster "
                              "programs read a table written in UTF-8 or plain text.\r\nSave the table again as "
                              "tab-separated text in UTF-8 or plain text (a spreadsheet's \"Text (Tab delimited)\") "
                              "and start the run again.";
    std::string crlf = kNames + PlantedRows("\t");
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
    ExpectEachRefused({
        {"fragments", "too_small", kNames + small, "line 4 holds \"1e-50\"" + range},
        {"control", "too_small", kNames + small, "line 4 holds \"1e-50\"" + range},
        {"trov5", "too_large", large, "line 1 holds \"1e40\"" + range},
        {"fragments", "utf16", Utf16(kNames + PlantedRows("\t")), utf16},
        {"control", "utf16", Utf16(crlf), utf16},
        {"trov5", "utf16", Utf16(PlantedRows("\t")), utf16},
    });
}

// The similarities of objects planted in groups of four as a correlation matrix (of the eight
// planted objects unless said): a run writes its lines starting with a blank, a spreadsheet its
// values tabs apart.
std::string PlantedMatrix(bool asARunWritesIt, int objects = 8) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3);
    for (int i = 0; i < objects; ++i) {
        for (int j = 0; j < objects; ++j) {
            const int a = std::min(i, j), b = std::max(i, j);
            const double r = i == j ? 1.0 : a / 4 == b / 4 ? 0.871 + 0.017 * ((a * 5 + b * 3) % 6) : 0.094 + 0.031 * ((a + b) % 5);
            text << (asARunWritesIt ? " " : j > 0 ? "\t" : "") << r << (asARunWritesIt ? " " : "");
        }
        text << (asARunWritesIt ? "\r\n" : "\n");
    }
    return text.str();
}

// A control file's correlation matrix saved with a UTF-8 byte-order mark clusters as the same
// matrix without it (before, refused as not square, or failed in the cluster program, which read
// the mark as part of the first value), and the run's copy holds no mark.
TEST_P(TableRoads, AMatrixWithAByteOrderMarkClustersAsThePlainMatrix) {
    const GroupSet planted{{"#1", "#2", "#3", "#4"}, {"#5", "#6", "#7", "#8"}};
    for (const bool asARunWritesIt : {true, false}) {
        const std::string matrix = PlantedMatrix(asARunWritesIt), kind = asARunWritesIt ? "run" : "tabs";
        SCOPED_TRACE(kind);
        const RoadEnd plain = RunRoad("control", kind + "_plain", matrix, "similarities.txt");
        const RoadEnd marked = RunRoad("control", kind + "_bom", "\xEF\xBB\xBF" + matrix, "similarities.txt");
        EXPECT_EQ(plain.status, 0) << plain.said;
        EXPECT_EQ(plain.groups, planted) << plain.said;
        EXPECT_EQ(marked.status, 0) << marked.said << ReadFile(marked.output / "errorlog.txt");
        EXPECT_EQ(marked.groups, planted) << marked.said;
        EXPECT_EQ(ReadFile(marked.output / "correlations.txt"), matrix);
        EXPECT_FALSE(ReadFile(plain.output / "membership.dat").empty());
        EXPECT_EQ(ReadFile(marked.output / "membership.dat"), ReadFile(plain.output / "membership.dat"));
    }
}

// A control file's correlation matrix whose lines end in CR alone (as an old Mac editor writes
// them), whatever ends its last line, clusters as the same matrix with line feeds (before, refused
// as "not square: it has 1 row"), and the run's copy holds line feeds, which the cluster program
// counts its rows by. Such a matrix that is not square is refused naming its line.
TEST_P(TableRoads, AMatrixWhoseLinesEndInCarriageReturnsClustersAsTheSameMatrix) {
    const GroupSet planted{{"#1", "#2", "#3", "#4"}, {"#5", "#6", "#7", "#8"}};
    auto endingIn = [](std::string text, const std::string& end) {
        std::string lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines += line + "\r";
        }
        return lines.substr(0, lines.size() - 1) + end;
    };
    for (const bool asARunWritesIt : {true, false}) {
        const std::string matrix = PlantedMatrix(asARunWritesIt), kind = asARunWritesIt ? "run" : "tabs";
        const RoadEnd plain = RunRoad("control", kind + "_lf", matrix, "similarities.txt");
        ASSERT_EQ(plain.status, 0) << plain.said;
        ASSERT_EQ(plain.groups, planted) << plain.said;
        std::string withLineFeeds = endingIn(matrix, "\r");
        std::replace(withLineFeeds.begin(), withLineFeeds.end(), '\r', '\n');
        for (const std::string& last : {"\r", "\r\n", "\n", ""}) {
            const std::string name = kind + "_cr" + std::to_string(last.size()) + (last == "\n" ? "lf" : "");
            SCOPED_TRACE(name);
            const RoadEnd cr = RunRoad("control", name, endingIn(matrix, last), "similarities.txt");
            EXPECT_EQ(cr.status, 0) << cr.said << ReadFile(cr.output / "errorlog.txt");
            EXPECT_FALSE(Mentions(cr.said, "not square")) << cr.said;
            EXPECT_EQ(cr.groups, planted) << cr.said;
            EXPECT_EQ(ReadFile(cr.output / "membership.dat"), ReadFile(plain.output / "membership.dat"));
            const std::string copy = ReadFile(cr.output / "correlations.txt");
            EXPECT_EQ(copy.find('\r'), std::string::npos);
            EXPECT_EQ(copy.substr(0, withLineFeeds.size() - 1), withLineFeeds.substr(0, withLineFeeds.size() - 1));
        }
        const RoadEnd marked = RunRoad("control", kind + "_bom_cr", "\xEF\xBB\xBF" + endingIn(matrix, "\r"),
                                       "similarities.txt");
        EXPECT_EQ(marked.status, 0) << marked.said;
        EXPECT_EQ(marked.groups, planted) << marked.said;
    }
    std::string shortLine = endingIn(PlantedMatrix(false), "\r");
    shortLine.erase(shortLine.find('\t', shortLine.find("\r", shortLine.find('\r') + 1)), 6);
    const RoadEnd refused = RunRoad("control", "cr_short", shortLine, "similarities.txt");
    ExpectRefusedBeforeAnythingRuns(refused, "Sorry, the correlation matrix similarities.txt is not square: it has 8 "
                                             "rows, but line 3 holds 7 values.");
}

// A correlation matrix as spreadsheets leave it is refused before anything runs, saying what is
// wrong with it and what a matrix holds: written with decimal commas (before, "not square: it has 8
// rows and 16 columns"), with a labels row and a labels column that name other things (before,
// square, and failed in the cluster program; a matrix whose two name its objects alike is taken),
// in UTF-16, or holding a number the cluster programs cannot hold.
TEST_P(TableRoads, AMatrixAsSpreadsheetsLeaveItIsRefusedSayingWhatAMatrixHolds) {
    const std::string matrix = PlantedMatrix(false);
    std::string commas = matrix;
    std::replace(commas.begin(), commas.end(), '.', ',');
    std::string labelled = "Sample";
    for (int j = 1; j <= 8; ++j) labelled += "\tC0" + std::to_string(j);
    labelled += "\n";
    std::istringstream lines(matrix);
    int i = 0;
    for (std::string line; std::getline(lines, line);) labelled += "S0" + std::to_string(++i) + "\t" + line + "\n";
    std::string large = matrix;
    large.replace(large.find("1.000", large.find('\n')), 5, "1e40");
    const std::string tail = "\r\nA correlation matrix holds only numbers, one row and one column for each object, "
                             "parted by tabs, blanks or commas, with \".\" as the decimal point. Correct the file and "
                             "start the run again.";
    struct Case {
        std::string name, text, said;
    };
    const std::vector<Case> cases{
        {"commas", commas,
         "line 1 holds \"1,000\", which is read as 2 values: values are parted at blanks, tabs and commas, and \".\" "
         "is the decimal point." + tail},
        {"labelled", labelled,
         "line 1 holds labels (\"Sample\", \"C01\", ...) and column 1 holds labels (\"S01\" on line 2), where a "
         "correlation matrix holds numbers alone." + tail},
        {"utf16", Utf16(matrix), "it is written in UTF-16 (as a spreadsheet saves \"Unicode text\")"},
        {"too_large", large,
         "line 2 holds \"1e40\", a number out of the range the cluster programs hold: they keep each value in single "
         "precision, which holds 0 and numbers from about 1.4E-45 to 3.4E+38 in size, either sign." + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoadEnd end = RunRoad("control", "matrix_" + c.name, c.text, "similarities.txt");
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, the correlation matrix similarities.txt cannot be clustered: " + c.said);
        EXPECT_FALSE(Mentions(end.said, "not square")) << end.said;
    }
}

// Every road says which line it took as the column names, or that the table has none, and how
// many rows it read: in the run log and in trov_classify's output. A control file's table of
// numbers only is read by what its first line holds, as on the other roads (before, the setting
// made its first row the column names: 7 rows).
TEST_P(TableRoads, TheRunSaysWhichLineNamesTheColumnsAndHowManyRowsItRead) {
    const std::string none = "no line names the columns; 8 rows of 3 values read (lines 1 to 8)";
    struct Case {
        std::string road, text, reading;
    };
    const std::vector<Case> cases{
        {"fragments", PlantedRows("\t"), none},
        {"control", PlantedRows("\t"), none},
        {"trov5", PlantedRows("\t"), none},
        {"trov5", kNames + "\n" + PlantedRows("\t"), "line 1 names the columns; 8 rows of 3 values read (lines 3 to 10)"},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string name = "reading" + std::to_string(++k);
        SCOPED_TRACE(c.road + " " + c.reading);
        const RoadEnd end = RunRoad(c.road, name, c.text);
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        const std::string logged = "Table " + TableOf(Work(), c.road, name).string() + ": " + c.reading + ".";
        EXPECT_TRUE(Mentions(ReadFile(end.output / "TROVlog.txt"), logged)) << ReadFile(end.output / "TROVlog.txt");
        if (c.road == "fragments") EXPECT_TRUE(Mentions(end.said, "\nTable:         " + c.reading + "\n")) << end.said;
        if (c.road == "control") EXPECT_TRUE(Mentions(end.said, logged)) << end.said;
    }
}

// A table of fewer rows than the run clusters, or of more than the edition's limit, is refused by
// its rows before anything runs, saying how many it needs or takes, in one message.
TEST_P(TableRoads, ATableOfTooFewOrTooManyRowsIsRefusedByItsRows) {
    const std::string rows = PlantedRows("\t");
    const std::string one = kNames + rows.substr(0, rows.find('\n') + 1);
    const std::string two = kNames + rows.substr(0, rows.find("S03"));
    std::string many = kNames;
    for (int r = 0; r < 3999; ++r) many += "R" + std::to_string(r) + rows.substr(rows.find('\t'), rows.find('\n') - rows.find('\t') + 1);
    const std::string oneRow = "it holds 1 row, and this run needs at least 2 rows, one line for each object (line 1 "
                               "names the columns).";
    const std::string tooMany = "it holds 3999 rows (line 1 names the columns), but dTROV can only handle 3998 rows "
                                "in a table with a names row (3999 in a table without one).";
    const std::vector<RefusedTable> cases{
        {"fragments", "one_row", one, oneRow},
        {"trov5", "one_row", one, oneRow},
        {"control", "two_rows", two,
         "it holds 2 rows, and this run needs at least 3 rows, one line for each object (line 1 names the columns)."},
        {"fragments", "too_many", many, tooMany},
        {"trov5", "too_many", many, tooMany},
    };
    ExpectEachRefused(cases);
}

// A control file's table or matrix is clustered by the pattern cluster program, which takes at
// most 2000 objects: a table of 2000 rows runs, and one of 2001, or a matrix of 2001 rows, is
// refused by its rows before anything runs, naming that limit (before, they failed inside the
// cluster program: "Too many rows of data", "Too many patterns").
TEST_P(TableRoads, AControlFileSetOverThePatternClusterProgramsLimitIsRefusedByItsRows) {
    const std::string planted = PlantedRows("\t");
    std::vector<std::string> measured;
    for (std::size_t at = 0; at < planted.size(); at = planted.find('\n', at) + 1)
        measured.push_back(planted.substr(planted.find('\t', at), planted.find('\n', at) - planted.find('\t', at)));
    auto table = [&](int rows) {
        std::string text = kNames;
        for (int r = 1; r <= rows; ++r) {
            char label[16];
            std::snprintf(label, sizeof label, "R%04d", r);
            text += label + measured[static_cast<std::size_t>(r) % measured.size()] + std::to_string(r % 10) + "\n";
        }
        return text;
    };
    const RoadEnd atTheLimit = RunRoad("control", "limit", table(2000));
    EXPECT_EQ(atTheLimit.status, 0) << atTheLimit.said << ReadFile(atTheLimit.output / "errorlog.txt");
    EXPECT_EQ(atTheLimit.objects.size(), 2000u) << atTheLimit.said;
    const RoadEnd over = RunRoad("control", "over", table(2001));
    ExpectRefusedBeforeAnythingRuns(over, "Sorry, " + TableOf(Work(), "control", "over").string() +
                                              " cannot be clustered: it holds 2001 rows (line 1 names the columns), "
                                              "but the pattern cluster program, which clusters this run, can only "
                                              "handle 2000 rows (with a names row or without one).");
    EXPECT_FALSE(Mentions(over.said, "Too many rows of data")) << over.said;
    const RoadEnd matrix = RunRoad("control", "matrix", PlantedMatrix(true, 2001), "similarities.txt");
    ExpectRefusedBeforeAnythingRuns(matrix, "Sorry, the correlation matrix similarities.txt cannot be clustered: it "
                                            "has 2001 rows, but the pattern cluster program, which clusters this run, "
                                            "can only handle 2000 rows.");
    EXPECT_FALSE(Mentions(matrix.said, "Too many patterns")) << matrix.said;
}

// A table written in metres clusters on every road as the same table in micrometres: the same
// groups and the same similarities, scipy's weighted Minkowski distances over the range-scaled
// columns of the numbers as written; so does a column of trace values among ordinary ones (before,
// a column whose range was at most 1e-4 added nothing: the table in metres was one cluster, every
// similarity 1.000, or "-999 clusters" on a control file, and the trace column was left out without
// a word). A column whose values do not vary is named in the run log; a table none of whose columns
// varies is refused saying why.
TEST_P(TableRoads, ATableInSmallUnitsClustersAsTheSameTableRescaled) {
    const std::string script = "import sys\n"
                               "import numpy as np\n"
                               "from scipy.spatial.distance import pdist, squareform\n"
                               "rows = [l.split('\\t') for l in open(sys.argv[1]).read().splitlines()[1:] if l]\n"
                               "x = np.array([[float(v) for v in r[1:]] for r in rows])\n"
                               "span = x.max(axis=0) - x.min(axis=0)\n"
                               "span[span == 0] = 1\n"
                               "w = np.full(x.shape[1], 1.0 / x.shape[1])\n"
                               "d = squareform(pdist(x / span, 'minkowski', p=float(sys.argv[2]), w=w))\n"
                               "for r in np.abs(1 - d):\n"
                               "    print(' '.join('%.6f' % v for v in r))\n";
    const fs::path scriptFile = Work() / "minkowski.py";
    WriteFile(scriptFile, script);
    const bool scipy = std::system((std::string(TROV_PYTHON) + " -c 'import scipy' >/dev/null 2>&1").c_str()) == 0;
    const std::set<std::string> planted{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    struct Case {
        std::string road;
        double factor;
    };
    const std::vector<Case> cases{
        {"fragments", 1}, {"fragments", 1e-6}, {"control", 1}, {"control", 1e-6}, {"trov5", 1e-6}};
    std::map<std::string, std::vector<std::vector<double>>> byRoad;
    for (const Case& c : cases) {
        const std::string name = c.factor == 1 ? "micrometres" : "metres";
        SCOPED_TRACE(c.road + " " + name);
        const RoadEnd end = RunRoad(c.road, name, TableInUnits(c.factor));
        EXPECT_EQ(end.status, 0) << end.said << ReadFile(end.output / "errorlog.txt");
        EXPECT_EQ(end.objects, planted) << end.said;
        if (c.road != "trov5") EXPECT_EQ(end.groups, kPlanted) << end.said;
        const std::string log = ReadFile(end.output / "TROVlog.txt");
        EXPECT_TRUE(Mentions(log, "Table " + TableOf(Work(), c.road, name).string() +
                                      ": line 1 names the columns; 8 rows of 5 values read (lines 2 to 9); column 5 "
                                      "(\"Batch\") is left out, as its values do not vary from row to row."))
            << log;
        const std::vector<std::vector<double>> matrix = NumberLines(ReadFile(end.output / "correlations.txt"));
        ASSERT_EQ(matrix.size(), 8u) << ReadFile(end.output / "correlations.txt");
        // The same table in other units: the same similarities, to the precision written.
        auto& same = byRoad[c.road];
        if (same.empty()) same = matrix;
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t j = 0; j < 8 && matrix[i].size() == 8; ++j) EXPECT_NEAR(matrix[i][j], same[i][j], 0.0011);
        if (!scipy) continue;
        const std::vector<std::string> header = Lines(ReadFile(end.output / "generate_matrix.dat"));
        ASSERT_GE(header.size(), 2u);
        auto python = StartTyped({TROV_PYTHON, scriptFile.string(), TableOf(Work(), c.road, name).string(), header[1]},
                                 "python");
        ASSERT_TRUE(python->Wait(60));
        const std::vector<std::vector<double>> expected = NumberLines(python->Out());
        ASSERT_EQ(expected.size(), 8u) << python->Err();
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t j = 0; j < 8 && matrix[i].size() == 8; ++j)
                EXPECT_NEAR(matrix[i][j], expected[i][j], 0.0011) << i << "," << j;
    }
    const std::string alike = "Name\tMass\tCharge\nR1\t1.5\t2e-9\nR2\t1.5\t2e-9\nR3\t1.5\t2e-9\nR4\t1.5\t2e-9\n";
    ExpectEachRefused({{"fragments", "alike", alike,
                        "no column of its values varies over its 4 rows (lines 2 to 5), so nothing tells the rows "
                        "apart: a column whose values are alike in every row, to the single precision the cluster "
                        "programs keep, adds nothing to the distances.\r\nGive a table whose columns hold what differs "
                        "between the objects, and start the run again."}});
}

namespace table_roads {

// What a script printed, run by python3 (with numpy and pandas) or Rscript in the folder given;
// none when the interpreter or its libraries are missing, or the script failed.
std::optional<std::string> Written(const fs::path& folder, const std::string& interpreter, const std::string& code) {
    const bool python = interpreter == "python3";
    const fs::path program = python ? "/usr/bin/python3" : "/usr/bin/Rscript";
    if (!fs::exists(program)) return std::nullopt;
    const fs::path script = folder / (python ? "writer.py" : "writer.R");
    WriteFile(script, code);
    return CommandOutput("cd '" + folder.string() + "' && " + program.string() + (python ? "" : " --vanilla") + " '" +
                         script.string() + "' 2>/dev/null");
}

// The planted rows as numpy and pandas take them: labels, then the values of each row.
const char* const kPlantedPython =
    "import numpy as np, pandas as pd\n"
    "labels = ['S0%d' % k for k in range(1, 9)]\n"
    "values = np.array([[12.1, 3.02, 0.51], [11.8, 2.97, 0.49], [12.4, 3.10, 0.52], [12.0, 2.95, 0.50],\n"
    "                   [20.3, 7.81, 1.48], [19.7, 8.02, 1.52], [20.8, 7.95, 1.50], [20.1, 7.70, 1.47]])\n";

const GroupSet kPlantedNumbered{{"1", "2", "3", "4"}, {"5", "6", "7", "8"}};

}  // namespace table_roads

// numpy's comments, as savetxt writes a footer, a header of two lines (a remark, then the names)
// or a header that is a remark, are passed over as its loadtxt passes them: every road clusters
// the planted rows (numbered as numpy numbers them) and says which lines it passed over.
TEST_P(TableRoads, NumpysCommentsArePassedOverAsItsLoadtxtPassesThem) {
    const fs::path folder = Work() / "numpy_comments";
    fs::create_directories(folder);
    const std::optional<std::string> shapes = Written(
        folder, "python3",
        std::string(kPlantedPython) +
            "a = np.column_stack([np.arange(1, 9), values])\n"
            "np.savetxt('footer.dat', a, fmt='%g', footer='end')\n"
            "np.savetxt('header2.dat', a, fmt='%g', header='measured 2026-01-05\\nid length width depth')\n"
            "np.savetxt('remark.dat', a, fmt='%g', header='measured 2026-01-05 by the night shift')\n"
            "for f in ['footer', 'header2', 'remark']: print(f, np.loadtxt(f + '.dat').shape)\n");
    if (!shapes) GTEST_SKIP() << "no numpy";
    ASSERT_EQ(*shapes, "footer (8, 4)\nheader2 (8, 4)\nremark (8, 4)\n");
    const std::map<std::string, std::string> said{
        {"footer", "line 9 is a comment (\"# \" before it, as numpy's savetxt writes its header and footer), passed "
                   "over as numpy's loadtxt passes it over"},
        {"header2", "line 1 is a comment"},
        {"remark", "line 1 is a comment"}};
    for (const char* road : kRoads)
        for (const auto& [name, reading] : said) {
            SCOPED_TRACE(std::string(road) + " " + name);
            const RoadEnd end = RunRoad(road, name, ReadFile(folder / (name + ".dat")));
            EXPECT_EQ(end.status, 0) << end.said;
            if (end.road == "trov5") {
                EXPECT_EQ(end.objects, (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
                EXPECT_TRUE(Mentions(ReadFile(end.output / "TROVlog.txt"), reading));
            } else {
                EXPECT_EQ(end.groups, kPlantedNumbered) << end.said;
                EXPECT_TRUE(Mentions(end.said, reading)) << end.said;
            }
            if (name == "header2" && end.road != "trov5") {
                EXPECT_TRUE(Mentions(end.said, "line 2 holds \"# id length width depth\", the column names after"))
                    << end.said;
            }
        }
}

// pandas' column names of two levels (a MultiIndex, read back by read_csv(header=[0, 1])) name
// each column by both, whether the index has a name or not: every road clusters the planted rows.
TEST_P(TableRoads, PandasColumnNamesOfTwoLevelsNameEachColumnByBoth) {
    const fs::path folder = Work() / "pandas_levels";
    fs::create_directories(folder);
    const std::optional<std::string> shapes = Written(
        folder, "python3",
        std::string(kPlantedPython) +
            "columns = pd.MultiIndex.from_tuples([('size', 'length'), ('size', 'width'), ('mass', 'depth')])\n"
            "frame = pd.DataFrame(values, columns=columns, index=pd.Index(labels, name='sample'))\n"
            "frame.to_csv('named.dat', sep='\\t')\n"
            "frame.rename_axis(None).to_csv('unnamed.dat', sep='\\t')\n"
            "for f in ['named', 'unnamed']:\n"
            "    back = pd.read_csv(f + '.dat', sep='\\t', header=[0, 1], index_col=0)\n"
            "    print(f, back.shape, list(back.index) == labels, np.allclose(back.values, values))\n");
    if (!shapes) GTEST_SKIP() << "no pandas";
    ASSERT_EQ(*shapes, "named (8, 3) True True\nunnamed (8, 3) True True\n");
    for (const char* road : kRoads)
        for (const char* name : {"named", "unnamed"}) {
            SCOPED_TRACE(std::string(road) + " " + name);
            const RoadEnd end = RunRoad(road, name, ReadFile(folder / (std::string(name) + ".dat")));
            EXPECT_EQ(end.status, 0) << end.said;
            const std::string levels = "lines 1 and 2 name the columns in two levels, as pandas writes them (read "
                                       "back by read_csv(header=[0, 1])), each column named by both (\"size length\")";
            if (end.road == "trov5") {
                EXPECT_EQ(end.objects, (std::set<std::string>{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"}));
                EXPECT_TRUE(Mentions(ReadFile(end.output / "TROVlog.txt"), levels));
            } else {
                EXPECT_EQ(end.groups, kPlanted) << end.said;
                EXPECT_TRUE(Mentions(end.said, levels)) << end.said;
            }
        }
}

// numpy's correlation matrix saved with its objects' names as savetxt's header is a labelled
// matrix: clustered by its names from a control file, refused as a matrix on the table roads.
// R's cor() of a frame with a missing value is refused for its NA cells, not for its labels.
TEST_P(TableRoads, MatricesAsNumpyAndRSaveThemAreReadAsWhatTheyHold) {
    const fs::path folder = Work() / "saved_matrices";
    fs::create_directories(folder);
    const std::optional<std::string> saved = Written(
        folder, "python3",
        "import numpy as np\n"
        "rng = np.random.default_rng(7)\n"
        "base = rng.normal(size=(2, 40))\n"
        "x = np.vstack([base[k // 4] + 0.3 * rng.normal(size=40) for k in range(8)])\n"
        "names = ['S0%d' % k for k in range(1, 9)]\n"
        "np.savetxt('corr.txt', np.corrcoef(x), fmt='%.6f', header=' '.join(names))\n"
        "print(np.loadtxt('corr.txt').shape)\n");
    if (!saved) GTEST_SKIP() << "no numpy";
    ASSERT_EQ(*saved, "(8, 8)\n");
    const std::string matrix = ReadFile(folder / "corr.txt");
    const RoadEnd control = RunRoad("control", "numpy_matrix", matrix, "corr.txt");
    EXPECT_EQ(control.status, 0) << control.said;
    EXPECT_EQ(control.groups, kPlanted) << control.said;
    EXPECT_TRUE(Mentions(control.said, "corr.txt reads as a similarity matrix of 8 objects (1 on its diagonal, symmetric, "
                                       "their names in numpy's \"# \" header line): it is clustered as a matrix."))
        << control.said;
    for (const char* road : {"fragments", "trov5"}) {
        const RoadEnd end = RunRoad(road, "numpy_matrix", matrix, "corr.txt");
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + (Work() / (std::string(road) + "_numpy_matrix") / "corr.txt").string() +
                                                 " is a similarity matrix of 8 objects");
    }
    const std::optional<std::string> r = Written(folder, "R",
                                                 "set.seed(3)\n"
                                                 "d <- data.frame(a=rnorm(10), b=rnorm(10), c=rnorm(10), d=rnorm(10))\n"
                                                 "d$b[3] <- NA\n"
                                                 "write.table(cor(d), 'cor.txt', sep='\\t')\n"
                                                 "cat(sum(is.na(as.matrix(read.table('cor.txt', sep='\\t')))))\n");
    if (!r) GTEST_SKIP() << "no R";
    ASSERT_EQ(*r, "6");
    const RoadEnd na = RunRoad("control", "r_cor_na", ReadFile(folder / "cor.txt"), "cor.txt");
    EXPECT_NE(na.status, 0) << na.said;
    EXPECT_TRUE(Mentions(na.said, "Sorry, the correlation matrix cor.txt cannot be clustered: line 2, column 3 holds "
                                  "NA, a value left out (as R's cor() gives for a column with a missing value), where a "
                                  "correlation matrix holds a number in each cell."))
        << na.said;
    EXPECT_FALSE(Mentions(na.said, "holds labels")) << na.said;
}

// A matrix with a slip is refused naming it on every road: numbers alone whose first value is
// mistyped ("1.O", not names over the other objects), a correlation matrix with one cell typed
// out of the symmetry and out of range ("1.02"), and distances with one cell out of the symmetry
// ("0.15" for "0.1", which a control file took for similarities).
TEST_P(TableRoads, AMatrixWithASlipIsRefusedNamingItOnEveryRoad) {
    struct Case {
        std::string name, text, said;
    };
    const std::vector<Case> cases{
        {"typo", "1.O 0.12 0.93 0.13\n0.12 1.00 0.12 0.91\n0.93 0.12 1.00 0.14\n0.13 0.91 0.14 1.00\n",
         "line 1 holds \"1.O\", which is not a number. It stands where the first value of a matrix of numbers alone "
         "stands"},
        {"range", "1 0.5 0.2 0.4\n1.02 1 0.3 0.1\n0.2 0.3 1 0.6\n0.4 0.1 0.6 1\n",
         "is laid out as a similarity matrix of 4 objects but is not symmetric: line 2, column 1 holds 1.02 where line "
         "1, column 2 holds 0.5."},
        {"distances", "0 0.5 0.8 0.7\n0.5 0 0.4 0.1\n0.8 0.4 0 0.3\n0.7 0.15 0.3 0\n",
         "is laid out as a distance matrix of 4 objects (0 on its diagonal) but is not symmetric: line 4, column 2 "
         "holds 0.15 where line 2, column 4 holds 0.1."},
    };
    for (const char* road : kRoads)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road) + " " + c.name);
            const RoadEnd end = RunRoad(road, c.name, c.text, "matrix.txt");
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Mentions(end.said, c.said)) << end.said;
            EXPECT_FALSE(Mentions(end.said, "Group ")) << end.said;
        }
}

// Semicolon files as R writes them with a value left out or a word among the numbers (write.csv2,
// write.table(sep=";", dec=",")) are refused for their semicolons and decimal commas, which saved
// otherwise mends, not for a quoted name or an empty value.
TEST_P(TableRoads, RsSemicolonFilesWithNAOrAWordAreRefusedForTheirSemicolons) {
    const fs::path folder = Work() / "r_semicolons";
    fs::create_directories(folder);
    const std::optional<std::string> shapes = Written(
        folder, "R",
        "m <- data.frame(len=c(12.1,11.8,12.4,12.0,20.3,19.7,20.8,20.1), wid=c(3.02,2.97,NA,2.95,7.81,8.02,7.95,7.70),\n"
        "                dep=c(0.51,0.49,0.52,0.50,1.48,1.52,1.50,1.47), row.names=sprintf('S%02d', 1:8))\n"
        "write.csv2(m, 'csv2.csv')\n"
        "w <- m; w$wid[3] <- 3.10; w$kind <- rep(c('a', 'b'), each=4)\n"
        "write.table(w, 'word.dat', sep=';', dec=',')\n"
        "cat(dim(read.csv2('csv2.csv', row.names=1)), dim(read.table('word.dat', sep=';', dec=',')))\n");
    if (!shapes) GTEST_SKIP() << "no R";
    ASSERT_EQ(*shapes, "8 3 8 4");
    for (const char* road : kRoads)
        for (const char* file : {"csv2.csv", "word.dat"}) {
            SCOPED_TRACE(std::string(road) + " " + file);
            const RoadEnd end = RunRoad(road, fs::path(file).stem().string(), ReadFile(folder / file), file);
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Mentions(end.said, "line 2 holds \"\"S01\";12,1;3,02;0,51")) << end.said;
            EXPECT_TRUE(Mentions(end.said, "its cells parted by semicolons and its numbers written with decimal "
                                           "commas, where a table's cells are parted by tabs or blanks"))
                << end.said;
        }
}

// Numbers with commas between thousands in a tab table (a spreadsheet's "#,##0.0" kept in its
// text) are read as pandas' read_csv(thousands=",") reads them; where no decimal point tells
// thousands from decimal commas, the table is refused naming the cell.
TEST_P(TableRoads, ThousandsSeparatorsAreReadAsPandasReadsThem) {
    const fs::path folder = Work() / "thousands";
    fs::create_directories(folder);
    const std::optional<std::string> back = Written(
        folder, "python3",
        std::string(kPlantedPython) +
            "with open('grouped.tab', 'w') as f:\n"
            "    f.write('sample\\tarea\\tcount\\tratio\\n')\n"
            "    for name, v in zip(labels, values):\n"
            "        f.write('%s\\t%s\\t%s\\t%.2f\\n' % (name, format(v[0] * 400, ',.1f'), format(v[1] * 500, ',.0f'), v[2]))\n"
            "frame = pd.read_csv('grouped.tab', sep='\\t', thousands=',', index_col=0)\n"
            "print(' '.join('%g' % v for v in frame.values[0]))\n");
    if (!back) GTEST_SKIP() << "no pandas";
    ASSERT_EQ(*back, "4840 1510 0.51\n");
    const std::string text = ReadFile(folder / "grouped.tab");
    ASSERT_TRUE(Mentions(text, "S01\t4,840.0\t1,510\t0.51"));
    for (const char* road : kRoads) {
        SCOPED_TRACE(road);
        const RoadEnd end = RunRoad(road, "grouped", text, "grouped.tab");
        EXPECT_EQ(end.status, 0) << end.said;
        const std::string reading = "its numbers are written with commas between groups of three digits (line 2 holds "
                                    "\"4,840.0\"), read as thousands, as pandas' read_csv(thousands=\",\") reads them";
        if (end.road == "trov5") {
            EXPECT_EQ(end.objects.size(), 8u);
            EXPECT_TRUE(Mentions(ReadFile(end.output / "TROVlog.txt"), reading));
        } else {
            EXPECT_EQ(end.groups, kPlanted) << end.said;
            EXPECT_TRUE(Mentions(end.said, reading)) << end.said;
        }
        // The cluster program gets the numbers pandas reads.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(end.output, ec)) {
            if (entry.path().filename() == "generate_matrix.dat") {
                EXPECT_TRUE(Mentions(ReadFile(entry.path()), "S01\t4840.0\t1510\t0.51")) << ReadFile(entry.path());
            }
        }
    }
    std::string whole = "sample\tarea\tcount\n";
    for (int k = 0; k < 8; ++k)
        whole += "S0" + std::to_string(k + 1) + "\t" + (k < 4 ? "4,8" : "7,8") + std::to_string(10 + k) + "\t" +
                 std::to_string(100 + 50 * (k / 4) + k) + "\n";
    for (const char* road : kRoads) {
        SCOPED_TRACE(std::string(road) + " whole");
        const RoadEnd end = RunRoad(road, "whole", whole, "whole.tab");
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + (Work() / (std::string(road) + "_whole") / "whole.tab").string() +
                                                 " cannot be clustered: line 2 holds \"4,810\", a number whose comma "
                                                 "parts thousands or stands as a decimal comma (4,810 as 4.810), and no "
                                                 "number of the table has a decimal point that tells which.");
    }
}

// A short table whose first column steps evenly beside measured values that are no scan's
// intensities and esds (a soil profile every 10 cm, a numpy dose series beside two responses) is
// a table on the table roads, not a pattern.
TEST_P(TableRoads, AShortTableWhoseFirstColumnStepsEvenlyIsATable) {
    const fs::path folder = Work() / "stepped";
    fs::create_directories(folder);
    const std::optional<std::string> shapes = Written(
        folder, "python3",
        "import numpy as np\n"
        "rng = np.random.default_rng(4)\n"
        "depth = np.arange(0, 260, 10)\n"
        "ph = np.where(depth < 130, 6.5, 7.8) + rng.normal(0, 0.05, len(depth))\n"
        "moisture = np.where(depth < 130, 30, 18) + rng.normal(0, 0.5, len(depth))\n"
        "with open('soil.txt', 'w') as f:\n"
        "    f.write('depth_cm\\tpH\\tmoisture\\n')\n"
        "    for a, b, c in zip(depth, ph, moisture): f.write('%d\\t%.2f\\t%.1f\\n' % (a, b, c))\n"
        "dose = np.arange(0.5, 12.01, 0.5)\n"
        "np.savetxt('dose.txt', np.column_stack([dose, np.where(dose < 6, 10, 40) + rng.normal(0, 1, len(dose)),\n"
        "                                        np.where(dose < 6, 2, 9) + rng.normal(0, 0.3, len(dose))]), fmt='%.2f')\n"
        "print(np.loadtxt('soil.txt', skiprows=1).shape, np.loadtxt('dose.txt').shape)\n");
    if (!shapes) GTEST_SKIP() << "no numpy";
    ASSERT_EQ(*shapes, "(26, 3) (24, 3)\n");
    for (const char* road : {"fragments", "trov5"})
        for (const auto& [file, rows] : std::map<std::string, std::size_t>{{"soil.txt", 26}, {"dose.txt", 24}}) {
            SCOPED_TRACE(std::string(road) + " " + file);
            const RoadEnd end = RunRoad(road, fs::path(file).stem().string(), ReadFile(folder / file), file);
            EXPECT_EQ(end.status, 0) << end.said;
            EXPECT_FALSE(Mentions(end.said, "is a pattern, not a table")) << end.said;
            if (end.road == "trov5") {
                EXPECT_EQ(end.objects.size(), rows);
            } else {
                EXPECT_TRUE(Mentions(end.said, std::to_string(rows) + " rows of 2 values read")) << end.said;
            }
        }
}

// trov_classify given a file names the road that takes what the file holds, as trov 5 judges it:
// a table or a matrix saved as ".csv" or ".txt" is no pattern, and a table is sent to the table
// road alone; a folder of tables and a matrix alone says which roads take them.
TEST_P(TableRoads, TheMainJobGivenATableOrAMatrixNamesTheRoadThatTakesIt) {
    const std::string table = "Name\tLength\tWidth\tDepth\n" + PlantedRows("\t");
    const std::string matrix = "1 0.9 0.1\n0.9 1 0.2\n0.1 0.2 1\n";
    struct Case {
        std::string file, text, said;
    };
    const std::vector<Case> cases{
        {"T.tab", table, ""},
        {"T.csv", table, ""},
        {"T.txt", table, ""},
        {"M.txt", matrix, "M.txt reads as a correlation matrix: a matrix is clustered from a run control file that "
                          "names it as a data set (trov_classify --control CONTROL_FILE) or with File > Run On..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = Work() / "given" / c.file;
        WriteFile(file, c.text);
        auto run = RunToEnd("trov_classify", {file.string()}, 60, "given_" + file.stem().string() + file.extension().string().substr(1));
        const std::string said = run->Out() + run->Err();
        EXPECT_NE(run->Status(), 0) << said;
        // (A table's words name the file.)
        const std::string expected = !c.said.empty() ? c.said
                                                     : "A table of raw values is clustered by trov_classify --fragments " +
                                                           file.string() + " (or trov 5 " + file.string() + "): " +
                                                           file.string() + " reads as one.";
        EXPECT_TRUE(Mentions(said, expected)) << said;
        EXPECT_FALSE(Mentions(said, "A pattern file is clustered")) << said;
        EXPECT_FALSE(Mentions(said, "--control " + file.string())) << said;
    }
    const fs::path folder = Work() / "tables_only";
    WriteFile(folder / "a.csv", table);
    WriteFile(folder / "b.dat", table);
    WriteFile(folder / "m.txt", matrix);
    auto run = RunToEnd("trov_classify", {"--output", (Work() / "tables_only_output").string(), folder.string()}, 90,
                        "tables_only");
    const std::string said = run->Out() + run->Err();
    EXPECT_NE(run->Status(), 0) << said;
    EXPECT_TRUE(Mentions(said, " holds no patterns: its files read as tables of raw values (a.csv, b.dat) and a "
                               "correlation matrix (m.txt). A table is clustered on its own by trov_classify --fragments "
                               "FILE (or trov 5 FILE)"))
        << said;
}

// A row named in bytes of another encoding (Latin-1 "µ" thirty times, each byte one that continues a
// character in UTF-8) keeps its values: it clusters with its family under its name as given, with a
// label of its own (before, the label came out empty and the row's first value became its name,
// one column short).
TEST_P(TableRoads, ANameInBytesOfAnotherEncodingKeepsItsRowAndItsValues) {
    const fs::path table = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / "table-name-of-continuation-bytes.tab";
    if (!fs::exists(table)) GTEST_SKIP() << "no damaged files folder";
    const std::string name(30, '\xB5');
    for (const char* road : {"fragments", "control"}) {
        SCOPED_TRACE(road);
        const fs::path output = Work() / (std::string(road) + "_latin1");
        std::vector<std::string> args{"--fragments", table.string(), "--output", output.string()};
        if (road == std::string("control")) {
            const fs::path control = Work() / "latin1.ctl";
            WriteFile(control, "1\r\n4\r\n0\r\n\"" + table.string() + "\"\r\n\"" + output.string() + "\"\r\nEND\r\n");
            args = {"--control", control.string()};
        }
        auto run = RunToEnd("trov_classify", args, 90, std::string(road) + "_latin1");
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        EXPECT_EQ(PrintedGroups(run->Out()), (GroupSet{{name, "S2"}, {"S3", "S4"}})) << run->Out();
        const std::vector<std::string> labels = LabelWords(output / "labels.dat");
        ASSERT_EQ(labels.size(), 4u) << ReadFile(output / "labels.dat");
        EXPECT_EQ(labels[0], name.substr(0, 24));
        EXPECT_TRUE(Mentions(ReadFile(output / "labels_as_given.dat"), name.substr(0, 24) + "\t" + name + "\r\n"));
    }
}

// A workbook given as a table is refused as a workbook on every road, whatever its name, saying to
// save the sheet as tab-separated text (before, its bytes were read as text and refused for the
// counts of their "lines"). A control file's data set named as a workbook is said to be one.
TEST_P(TableRoads, AWorkbookIsRefusedAsAWorkbookOnEveryRoad) {
    struct Case {
        std::string road, name, bytes, kind;
    };
    std::vector<Case> cases;
    for (const char* road : kRoads) cases.push_back({road, "xlsx", workbook_files::Xlsx(), "an Excel workbook (.xlsx)"});
    cases.push_back({"fragments", "ods", workbook_files::Ods(), "an OpenDocument spreadsheet (.ods)"});
    cases.push_back({"fragments", "xls", workbook_files::XlsStart(), "an Excel 97-2003 workbook (.xls)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        const RoadEnd end = RunRoad(c.road, c.name, c.bytes);
        ExpectRefusedBeforeAnythingRuns(end, "Sorry, " + TableOf(Work(), c.road, c.name).string() +
                                                 " cannot be clustered: it is " + c.kind +
                                                 ", not text, and a workbook is not read.");
        EXPECT_TRUE(Mentions(end.said, "Save it as tab-separated text (a spreadsheet's \"Text (Tab delimited)\") and "
                                       "start the run on that file."))
            << end.said;
    }
    const RoadEnd named = RunRoad("control", "named", workbook_files::Xlsx(), "measurements.xlsx");
    EXPECT_NE(named.status, 0) << named.said;
    EXPECT_TRUE(Mentions(named.said, "is a file, not a folder of pattern files. A file is read as a data set when it "
                                     "is a pattern database (\".par\"), a table (\".dat\", \".tab\", \".tsv\" or "
                                     "\".csv\") or a correlation matrix (\".txt\"). It is an Excel workbook (.xlsx), "
                                     "which is not read as text: save the sheet as tab-separated text (a spreadsheet's "
                                     "\"Text (Tab delimited)\") in a file whose name ends in \".tab\" and give that "
                                     "file."))
        << named.said;
}

INSTANTIATE_TEST_SUITE_P(Build, TableRoads, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
