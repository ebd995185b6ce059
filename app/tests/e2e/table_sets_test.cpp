// Control files of several table sets through "trov_classify --control": each set is read with
// the settings the user chose, whatever a set before it said of itself (a names row, a first
// cell "Refcode" that labels its rows), and clusters as it does alone.
#include <iomanip>
#include <sstream>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace table_sets {

// How a table of fifteen samples measured at six places (three families) is written.
struct Layout {
    std::string namesRow;  // its first line, none when empty
    bool labelled = true;  // each row begins with the sample's name
};

std::string SetWidths(const Layout& layout) {
    const double centres[3][6] = {{1.2, 1.3, 1.1, 7.2, 8.6, 5.7}, {1.7, 1.9, 1.5, 5.4, 6.5, 4.3},
                                  {4.1, 0.6, 2.2, 1.0, 3.1, 9.4}};
    std::ostringstream text;
    if (!layout.namesRow.empty()) text << layout.namesRow << "\n";
    text << std::fixed << std::setprecision(3);
    for (int k = 0; k < 15; ++k) {
        if (layout.labelled) text << "S" << std::setw(2) << std::setfill('0') << k + 1 << std::setfill(' ') << "\t";
        for (int v = 0; v < 6; ++v)
            text << (v > 0 ? "\t" : "") << centres[k % 3][v] + 0.011 * static_cast<double>((k * 7 + v * 3) % 5);
        text << "\n";
    }
    return text.str();
}

const std::string kWidthsNamesRow = "Name\tWidth 1\tWidth 2\tWidth 3\tWidth 4\tWidth 5\tWidth 6";

class TableSets : public E2eTest {
protected:
    // A control file of numeric sets ending the program after the run, run to its end with the
    // settings file given; its output folder is Work() / name.
    std::unique_ptr<Process> RunSets(const std::string& name, const std::vector<fs::path>& tables,
                                     const std::string& settings) {
        std::string text = std::to_string(tables.size()) + "\r\n";
        for (const fs::path& table : tables) text += "4\r\n0\r\n\"" + table.string() + "\"\r\n";
        text += "\"" + (Work() / name).string() + "\"\r\nEND\r\n";
        WriteFile(Work() / (name + ".ctl"), text);
        WriteFile(Home(name) / "trov.ini", settings);
        return RunToEnd("trov_classify", {"--control", (Work() / (name + ".ctl")).string()}, 120, name);
    }
};

// The membership file of each set's own folder of a run of several sets, in set order.
std::vector<std::string> SetMemberships(const fs::path& output, std::size_t sets) {
    std::vector<std::string> memberships;
    for (std::size_t k = 1; k <= sets; ++k) {
        std::string found;
        for (const auto& entry : fs::recursive_directory_iterator(output))
            if (entry.path().filename() == "membership.dat" &&
                entry.path().parent_path().filename().string().ends_with("Num" + std::to_string(k)))
                found = ReadFile(entry.path());
        memberships.push_back(found);
    }
    return memberships;
}

}  // namespace table_sets

using namespace table_sets;

// With "Data file contains variable column names" off, a table under the names row "Name<TAB>Width
// 1 ..." and the same rows without it, in either order, and a table with a names row after one
// without and one with; with "Data file contains labels" off, a table whose first cell "Refcode"
// labels its rows, then a table of unlabelled rows under a names row. Each set is read as it is
// alone (before, a names row or "Refcode" of one set made the next set's first line a names row
// or its first value a label: "Dataset 1 has 15 whereas Dataset 2 has 14 samples", or fifteen
// rows of five values clustered as success), and the run ends with each set's groups.
TEST_P(TableSets, EachSetIsReadWithTheSettingsTheUserChose) {
    const std::string namesOff = "[Database]\nDBThaveVariableNames=0\n", labelsOff = "[Database]\nDBThaveLabels=0\n";
    struct Table {
        std::string file;
        Layout layout;
        std::string reading;  // how the run log says it was read
    };
    const Table named{"T.dat", {kWidthsNamesRow}, "line 1 names the columns; 15 rows of 6 values read (lines 2 to 16)"};
    const Table plain{"T_nohdr.dat", {}, "no line names the columns; 15 rows of 6 values read (lines 1 to 15)"};
    const Table refcode{"refcode.dat", {"Refcode\tW1\tW2\tW3\tW4\tW5\tW6"},
                        "line 1 names the columns; 15 rows of 6 values read (lines 2 to 16)"};
    const Table unlabelled{"unlabelled.dat", {"W1\tW2\tW3\tW4\tW5\tW6", false},
                           "line 1 names the columns; 15 rows of 6 values read (lines 2 to 16)"};
    for (const Table* t : {&named, &plain, &refcode, &unlabelled}) WriteFile(Work() / t->file, SetWidths(t->layout));
    struct Case {
        std::string name, settings;
        std::vector<const Table*> tables;
    };
    const std::vector<Case> cases{
        {"names_first", namesOff, {&named, &plain}},
        {"names_second", namesOff, {&plain, &named}},
        {"names_around", namesOff, {&named, &plain, &named}},
        {"refcode_first", labelsOff, {&refcode, &unlabelled}},
    };
    // Each table alone, with the same settings.
    std::map<std::string, std::string> alone;
    for (const Case& c : cases)
        for (const Table* t : c.tables) {
            const std::string key = c.settings + t->file;
            if (alone.count(key)) continue;
            const std::string name = "alone_" + std::to_string(alone.size());
            auto run = RunSets(name, {Work() / t->file}, c.settings);
            ASSERT_EQ(run->Status(), 0) << t->file << "\n" << run->Out() << run->Err();
            alone[key] = ReadFile(Work() / name / "membership.dat");
            ASSERT_FALSE(alone[key].empty()) << t->file;
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> files;
        for (const Table* t : c.tables) files.push_back(Work() / t->file);
        auto run = RunSets(c.name, files, c.settings);
        const std::string said = run->Out() + run->Err();
        EXPECT_EQ(run->Status(), 0) << said;
        EXPECT_FALSE(Holds(said, "whereas")) << said;
        const std::string log = ReadFile(Work() / c.name / "TROVlog.txt");
        for (const Table* t : c.tables)
            EXPECT_TRUE(Holds(log, "Table " + (Work() / t->file).string() + ": " + t->reading + ".")) << log;
        const std::vector<std::string> memberships = SetMemberships(Work() / c.name, c.tables.size());
        for (std::size_t k = 0; k < c.tables.size(); ++k) {
            EXPECT_EQ(memberships[k], alone[c.settings + c.tables[k]->file]) << "set " << k + 1;
            EXPECT_TRUE(Holds(said, "Set: Numeric (Data set " + std::to_string(k + 1) + ")")) << said;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Build, TableSets, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
