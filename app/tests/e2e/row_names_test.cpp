// Tables whose row names hold blanks, as people write them, on the roads a table takes: the
// fragment road and a control file of trov_classify (alone and beside a powder set) and the
// command line's table run. Each clusters as the same table with "_" in place of the blanks and
// shows the names as the table gives them; so do tables whose column names hold blanks.
#include <algorithm>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace row_names {

std::string Underscored(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// A table of named rows: its names row, and each row's name as given and values (tabs apart).
struct NamedTable {
    std::string title;
    std::string header;
    std::vector<std::pair<std::string, std::string>> rows;
    bool quoted = false;      // the names stand in double quotes
    bool tabsOnly = false;    // lines of nothing but tabs stand between the rows and at the end

    // The table as given, or with "_" in place of the blanks of its names (no quotes, no lines of
    // tabs): the table that clusters right.
    std::string Text(bool underscored) const {
        std::string text = header + "\n";
        for (const auto& [name, values] : rows) {
            const std::string shown = underscored ? Underscored(name) : quoted ? "\"" + name + "\"" : name;
            text += shown + "\t" + values + "\n";
            if (tabsOnly && !underscored) text += "\t\t\n";
        }
        return text;
    }
};

// Two families of three samples over three values.
NamedTable Samples(const std::string& title) {
    return {title,
            "Refcode\tv1\tv2\tv3",
            {{"Alpha sample 1", "1.0\t2.0\t3.0"},
             {"Beta sample 1", "4.0\t0.5\t1.0"},
             {"Alpha sample 2", "1.1\t2.1\t2.9"},
             {"Beta sample 2", "4.1\t0.4\t1.1"},
             {"Alpha sample 3", "0.9\t1.9\t3.1"},
             {"Beta sample 3", "3.9\t0.6\t0.9"}}};
}

// Every name holds one blank: read at the blank, the second word would be a value.
NamedTable OneBlankEach() {
    return {"one blank each",
            "Refcode\tW1\tW2",
            {{"A 01", "0.79\t0.82"}, {"A 02", "0.49\t0.26"}, {"A 03", "0.00\t0.66"}, {"A 04", "0.47\t0.76"}}};
}

std::vector<NamedTable> Tables() {
    NamedTable quoted = Samples("names in double quotes");
    quoted.quoted = true;
    NamedTable tabs = Samples("lines of tabs between the rows");
    tabs.tabsOnly = true;
    return {Samples("names with blanks"), OneBlankEach(), quoted, tabs};
}

// The group lines a job printed ("Group NAME (COUNT): MEMBER ..."), indented or not.
std::vector<std::string> GroupLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream printed(out);
    for (std::string line; std::getline(printed, line);)
        if (line.rfind("Group ", 0) == 0 || line.rfind("  Group ", 0) == 0) lines.push_back(line);
    return lines;
}

// The group lines of the underscored table, its names put back as the table gives them.
std::vector<std::string> AsGiven(std::vector<std::string> lines, const NamedTable& table) {
    for (std::string& line : lines) {
        const std::size_t colon = line.find(':');
        std::istringstream members(line.substr(colon + 1));
        std::string text = line.substr(0, colon + 1);
        for (std::string m; members >> m;) {
            for (const auto& [name, values] : table.rows)
                if (Underscored(name) == m) m = name;
            text += " " + m;
        }
        line = text;
    }
    return lines;
}

// Ring widths of ten samples measured at six places ("Width 1" ... "Width 6", a names row as a
// spreadsheet writes it): widths 1-3 go together, and so do widths 4-6.
std::string WidthsTable(bool underscored) {
    std::string text = "Name";
    for (int k = 1; k <= 6; ++k) text += (underscored ? "\tWidth_" : "\tWidth ") + std::to_string(k);
    return text + "\n"
                  "S01\t1.238\t1.343\t1.134\t7.177\t8.599\t5.728\n"
                  "S02\t1.013\t1.114\t0.926\t8.350\t10.076\t6.678\n"
                  "S03\t1.836\t2.013\t1.644\t6.905\t8.220\t5.449\n"
                  "S04\t1.523\t1.672\t1.364\t7.965\t9.561\t6.305\n"
                  "S05\t1.301\t1.446\t1.154\t5.124\t6.129\t3.998\n"
                  "S06\t1.714\t1.857\t1.565\t8.684\t10.311\t6.987\n"
                  "S07\t1.879\t2.076\t1.702\t5.390\t6.520\t4.300\n"
                  "S08\t1.627\t1.770\t1.463\t6.204\t7.406\t5.017\n"
                  "S09\t1.584\t1.724\t1.384\t8.617\t10.435\t6.773\n"
                  "S10\t1.671\t1.872\t1.464\t5.652\t6.836\t4.485\n";
}

// The column names as given, and as the cluster program gets them.
std::vector<std::string> WidthNames(bool underscored) {
    std::vector<std::string> names;
    for (int k = 1; k <= 6; ++k) names.push_back((underscored ? "Width_" : "Width ") + std::to_string(k));
    return names;
}

// The first words of the first lines of a "labels.dat": in a Variables folder, the columns' labels.
std::vector<std::string> FirstLabels(const fs::path& file, std::size_t count) {
    std::vector<std::string> labels;
    for (const std::string& line : Lines(ReadFile(file))) {
        if (labels.size() == count) break;
        std::istringstream words(line);
        std::string word;
        words >> word;
        labels.push_back(word);
    }
    return labels;
}

class RowNames : public E2eTest {
protected:
    // A control file of sets (type, data location) ending the program after the run.
    fs::path ControlFile(const std::string& name, const std::vector<std::pair<int, fs::path>>& sets,
                         const fs::path& output) {
        std::string text = std::to_string(sets.size()) + "\r\n";
        for (const auto& [type, data] : sets)
            text += std::to_string(type) + "\r\n0\r\n\"" + data.string() + (fs::is_directory(data) ? "/" : "") + "\"\r\n";
        text += "\"" + output.string() + "\"\r\nEND\r\n";
        const fs::path file = Work() / name;
        WriteFile(file, text);
        return file;
    }
    // The four powder files of the real data in a folder of the test's own; empty without them.
    fs::path PowderFolder() {
        const fs::path folder = Work() / "raw";
        for (const char* name : {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"}) {
            const fs::path file = fs::path(TROV_REAL_DATA_DIR) / name;
            if (!fs::exists(file)) return {};
            fs::create_directories(folder);
            if (!fs::exists(folder / name)) fs::copy_file(file, folder / name);
        }
        return folder;
    }
};

}  // namespace row_names

using namespace row_names;

// trov_classify's fragment road and a control file of one numeric set, on each table: the run
// ends well, its listing is the underscored table's with the names as given, and the run log
// says once that names were altered for the cluster program.
TEST_P(RowNames, TrovClassifyClustersThemAsTheUnderscoredTable) {
    for (const NamedTable& table : Tables()) {
        SCOPED_TRACE(table.title);
        const std::string tag = Underscored(table.title);
        const fs::path given = Work() / (tag + ".dat"), plain = Work() / (tag + "_plain.dat");
        WriteFile(given, table.Text(false));
        WriteFile(plain, table.Text(true));
        struct Road {
            std::string name;
            std::function<std::vector<std::string>(const fs::path& data, const fs::path& output)> args;
        };
        const std::vector<Road> roads{
            {"fragments", [](const fs::path& data, const fs::path& output) {
                 return std::vector<std::string>{"--fragments", data.string(), "--output", output.string()};
             }},
            {"control", [&](const fs::path& data, const fs::path& output) {
                 return std::vector<std::string>{
                     "--control", ControlFile(output.filename().string() + ".ctl", {{4, data}}, output).string()};
             }},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            const fs::path out = Work() / (tag + "_" + road.name), plainOut = Work() / (tag + "_" + road.name + "_plain");
            auto expected = RunToEnd("trov_classify", road.args(plain, plainOut), 90);
            ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
            auto run = RunToEnd("trov_classify", road.args(given, out), 90);
            EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
            EXPECT_FALSE(Holds(run->Out() + run->Err(), "-999")) << run->Out() << run->Err();
            const std::vector<std::string> groups = GroupLines(run->Out());
            EXPECT_FALSE(groups.empty()) << run->Out();
            EXPECT_EQ(groups, AsGiven(GroupLines(expected->Out()), table)) << run->Out() << expected->Out();
            const std::string log = ReadFile(out / "TROVlog.txt");
            const std::string said = "Row names holding blanks or commas go to the cluster program with \"_\" in their place (\"" +
                                     table.rows.front().first + "\" as \"" + Underscored(table.rows.front().first) + "\")";
            EXPECT_TRUE(Holds(log, said)) << log;
            EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
            EXPECT_FALSE(Holds(ReadFile(plainOut / "TROVlog.txt"), "Row names holding blanks")) << "said without cause";
        }
    }
}

// A control file of a powder set and beside it a numeric set of as many named rows: the two-set
// run ends well and lists as it does with the underscored table.
TEST_P(RowNames, ATwoSetRunBesideAPowderSetClustersAsTheUnderscoredTable) {
    const fs::path raw = PowderFolder();
    if (raw.empty()) GTEST_SKIP() << "the real data folder is absent";
    // As many rows as the powder set has files.
    NamedTable table = Samples("four named samples");
    table.rows.resize(4);
    WriteFile(Work() / "given.dat", table.Text(false));
    WriteFile(Work() / "plain.dat", table.Text(true));
    auto expected = RunToEnd(
        "trov_classify", {"--control", ControlFile("plain.ctl", {{0, raw}, {4, Work() / "plain.dat"}}, Work() / "plain").string()},
        120);
    ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
    auto run = RunToEnd(
        "trov_classify", {"--control", ControlFile("given.ctl", {{0, raw}, {4, Work() / "given.dat"}}, Work() / "given").string()},
        120);
    EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_FALSE(Holds(run->Out() + run->Err(), "-999")) << run->Out() << run->Err();
    EXPECT_FALSE(GroupLines(run->Out()).empty()) << run->Out();
    EXPECT_EQ(GroupLines(run->Out()), GroupLines(expected->Out())) << run->Out() << expected->Out();
}

// The command line's table run ("trov 5 TABLE") on the table of named samples: its results
// open, the grid's columns are the names as given, and the membership is the underscored
// table's.
TEST_P(RowNames, TheTableRunShowsTheNamesAsGiven) {
    const NamedTable table = Samples("names with blanks");
    WriteFile(Work() / "given" / "samples.dat", table.Text(false));
    WriteFile(Work() / "plain" / "samples.dat", table.Text(true));
    std::map<std::string, std::string> memberships;
    for (const char* kind : {"plain", "given"}) {
        SCOPED_TRACE(kind);
        auto trov = Start("trov", {"5", (Work() / kind / "samples.dat").string()}, kind);
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(trov->End());
        const fs::path output = Work() / kind / "dTROV_output";
        memberships[kind] = ReadFile(output / "membership.dat");
        EXPECT_EQ(memberships[kind].empty(), false) << ReadFile(output / "errorlog.txt");
        std::vector<std::string> names;
        for (const auto& [name, values] : table.rows) names.push_back(kind == std::string("plain") ? Underscored(name) : name);
        EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), names) << trov->WindowLog();
    }
    EXPECT_EQ(memberships["given"], memberships["plain"]);
}

// The fragment road on a table whose column names hold blanks: its Variables result set has a
// column for each name, one word each, as the table with "_" in place of the blanks has; the
// names as given are kept and the run log says once that they were altered.
TEST_P(RowNames, TheColumnNamesGoToTheClusterProgramAsOneWordEach) {
    WriteFile(Work() / "widths.dat", WidthsTable(false));
    WriteFile(Work() / "widths_plain.dat", WidthsTable(true));
    auto expected = RunToEnd("trov_classify", {"--fragments", (Work() / "widths_plain.dat").string(), "--output",
                                               (Work() / "plain").string()}, 90);
    ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
    auto run = RunToEnd("trov_classify",
                        {"--fragments", (Work() / "widths.dat").string(), "--output", (Work() / "given").string()}, 90);
    EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_EQ(FirstLabels(Work() / "given" / "Variables" / "labels.dat", 6), WidthNames(true));
    EXPECT_EQ(FirstLabels(Work() / "plain" / "Variables" / "labels.dat", 6), WidthNames(true));
    for (const char* file : {"labels.dat", "dendrogram.dat", "correlations.txt"})
        EXPECT_EQ(ReadFile(Work() / "given" / "Variables" / file), ReadFile(Work() / "plain" / "Variables" / file)) << file;
    EXPECT_EQ(GroupLines(run->Out()), GroupLines(expected->Out())) << run->Out() << expected->Out();
    std::string kept;
    for (int k = 1; k <= 6; ++k) kept += "Width_" + std::to_string(k) + "\tWidth " + std::to_string(k) + "\r\n";
    EXPECT_EQ(ReadFile(Work() / "given" / "column_names_as_given.dat"), kept);
    EXPECT_FALSE(fs::exists(Work() / "plain" / "column_names_as_given.dat"));
    const std::string log = ReadFile(Work() / "given" / "TROVlog.txt");
    const std::string said =
        "Column names holding blanks or commas go to the cluster program with \"_\" in their place (\"Width 1\" as \"Width_1\")";
    EXPECT_TRUE(Holds(log, said)) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
}

// Row names holding a carriage return within the line or a vertical tab, in rows parted by tabs
// and by blanks: the fragment road clusters them as the table with "_" in their place and lists
// them whole, with a blank there.
TEST_P(RowNames, RowNamesHoldingControlCharactersGoAsOneWordAndAreListedWhole) {
    struct Table {
        const char* title;
        std::string separator;
        std::string first, second;  // the names of the first two rows, "_" where they hold a control character
    };
    const std::vector<Table> tables{
        {"a carriage return, rows parted by tabs", "\t", "A\rB", "C"},
        {"a vertical tab, rows parted by tabs", "\t", "A\vB", "C"},
        {"both, rows parted by blanks", " ", "A\rB", "C\vD"},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.title);
        const std::string& t = table.separator;
        auto text = [&](const std::string& first, const std::string& second) {
            return "Name" + t + "v1" + t + "v2\n" + first + t + "1.0" + t + "2.0\n" + second + t + "1.1" + t + "2.1\nE" + t +
                   "5.0" + t + "0.5\nF" + t + "5.1" + t + "0.4\n";
        };
        auto word = [](std::string name, char with) {
            std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\v'; }, with);
            return name;
        };
        const std::string tag = Underscored(table.title);
        WriteFile(Work() / (tag + ".dat"), text(table.first, table.second));
        WriteFile(Work() / (tag + "_plain.dat"), text(word(table.first, '_'), word(table.second, '_')));
        auto expected = RunToEnd("trov_classify", {"--fragments", (Work() / (tag + "_plain.dat")).string(), "--output",
                                                   (Work() / (tag + "_plain")).string()}, 90);
        ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
        auto run = RunToEnd("trov_classify", {"--fragments", (Work() / (tag + ".dat")).string(), "--output",
                                              (Work() / tag).string()}, 90);
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        // The listing of the plain table with the names as given, a blank for the control character.
        std::vector<std::string> groups = GroupLines(expected->Out());
        ASSERT_FALSE(groups.empty()) << expected->Out();
        for (std::string& line : groups)
            for (const std::string& name : {table.first, table.second})
                if (const std::size_t at = line.find(word(name, '_')); at != std::string::npos && name.size() > 1)
                    line.replace(at, name.size(), word(name, ' '));
        EXPECT_EQ(GroupLines(run->Out()), groups) << run->Out() << run->Err();
        EXPECT_EQ(ReadFile(Work() / tag / "membership.dat"), ReadFile(Work() / (tag + "_plain") / "membership.dat"));
    }
}

INSTANTIATE_TEST_SUITE_P(Build, RowNames, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

namespace row_names {

// The command line's table run on a display of the test's own, its results window clicked as a
// user clicks it.
class ColumnNames : public OwnDisplayTest {
protected:
    // Brings up a tab of a tab bar of the results window with a click on it, and looks again.
    void Click(Process& trov, const std::string& bar, const std::string& caption) {
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto at = trov.TabAt("dbDisplay2", bar, caption);
        ASSERT_TRUE(at) << "no tab " << caption << "\n" << trov.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
        std::this_thread::sleep_for(std::chrono::seconds(2));  // the set loads, the view draws
        ASSERT_TRUE(trov.Look()) << trov.Err();
    }
};

}  // namespace row_names

// "trov 5" on the table of widths: the Variables set's grid (its numerical results) names its
// columns as the table does, and its dendrogram has one leaf for each column, in one word.
TEST_P(ColumnNames, TheVariablesTabShowsTheColumnsAsGivenAndALeafForEach) {
    WriteFile(Work() / "widths.dat", WidthsTable(false));
    auto trov = Start("trov", {"5", (Work() / "widths.dat").string()}, "home", {}, Screen());
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(*trov, "TabStrip2", "Variables");
    Click(*trov, "TabStrip1", "Numerical Results");
    Picture("variables_grid", display_.get());
    EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), WidthNames(false)) << trov->WindowLog();
    Click(*trov, "TabStrip1", "Dendrogram");
    Picture("variables_dendrogram", display_.get());
    EXPECT_EQ(trov->HeldText("dbDisplay2", "frmDendro.items"), WidthNames(true)) << trov->WindowLog();
    EXPECT_TRUE(trov->End());
}

INSTANTIATE_TEST_SUITE_P(Build, ColumnNames, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
