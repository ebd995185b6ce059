// Tables whose row names hold blanks, as people write them, on the roads a table takes: the
// fragment road and a control file of trov_classify (alone and beside a powder set) and the
// command line's table run. Each clusters as the same table with "_" in place of the blanks and
// shows the names as the table gives them.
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
