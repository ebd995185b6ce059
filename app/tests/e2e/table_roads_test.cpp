// Numeric tables as people write them, on every road a table takes: "trov_classify --fragments",
// a control file's numeric set ("trov_classify --control") and the command line's "trov 5".
#include <set>

#include "app/tests/e2e/e2e.h"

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

}  // namespace table_roads

namespace {

using namespace table_roads;

class TableRoads : public E2eTest {
protected:
    // Runs a table (written in a folder of its own) on a road to its end.
    RoadEnd RunRoad(const std::string& road, const std::string& name, const std::string& text) {
        const fs::path folder = Work() / (road + "_" + name);
        const fs::path table = folder / "measurements.dat";
        WriteFile(table, text);
        RoadEnd end;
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
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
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
};

const char* const kRoads[] = {"fragments", "control", "trov5"};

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

// A later line that is no row of numbers is refused before anything runs, with its line number
// (blank lines counted, as an editor counts them): no matrix is written and no cluster program
// starts.
TEST_P(TableRoads, ALaterLineThatIsNoRowOfNumbersIsRefusedWithItsLineNumber) {
    struct Case {
        std::string name, text;
        int line;
        std::string item;
    };
    const std::string rows = PlantedRows("\t");
    const std::string firstFour = rows.substr(0, rows.find("S05"));
    const std::string lastFour = rows.substr(rows.find("S05"));
    const std::vector<Case> cases{
        {"missing_value", "Name\tLength\tWidth\tDepth\n" + firstFour + "\nS05\t20.3\tn/a\t1.48\n" +
                              lastFour.substr(lastFour.find("S06")), 7, "n/a"},
        {"second_header", "Refcode\tLength\tWidth\tDepth\n" + firstFour + "Sample\tLength\tWidth\tDepth\n" + lastFour,
         6, "Length"},
    };
    for (const char* road : kRoads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road) + " " + c.name);
            const RoadEnd end = RunRoad(road, c.name, c.text);
            const fs::path table = Work() / (std::string(road) + "_" + c.name) / "measurements.dat";
            const std::string refusal = "Sorry, " + table.string() + " cannot be clustered: line " +
                                        std::to_string(c.line) + " holds \"" + c.item + "\", which is not a number.";
            EXPECT_NE(end.status, 0) << end.said;
            EXPECT_TRUE(Mentions(end.said, refusal)) << end.said;
            EXPECT_TRUE(Mentions(ReadFile(end.output / "errorlog.txt"), refusal)) << ReadFile(end.output / "errorlog.txt");
            EXPECT_FALSE(Mentions(end.said, "Error reading the matrix file")) << end.said;
            EXPECT_FALSE(Mentions(end.said, "Error during cluster analysis")) << end.said;
            EXPECT_FALSE(Mentions(end.said, "Sorry, an error occurred")) << end.said;
            // Nothing ran: no data matrix, no cluster program's control file or results.
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(end.output, ec))
                for (const char* file : {"generate_matrix.dat", "clustering.dat", "cluster_output.dat", "membership.dat"})
                    EXPECT_NE(entry.path().filename(), file) << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Build, TableRoads, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
