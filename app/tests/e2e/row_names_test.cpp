// Tables whose row names hold blanks, as people write them, on the roads a table takes: the
// fragment road and a control file of trov_classify (alone and beside a powder set) and the
// command line's table run. Each clusters as the same table with "_" in place of the blanks and
// shows the names as the table gives them; so do tables whose column names hold blanks.
#include <algorithm>
#include <array>
#include <iomanip>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/planted_patterns.h"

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

// A table of rows named as given, tabs (or blanks) apart: row k holds values of one of three
// families, so that the rows cluster whatever their names.
std::string FamiliesTable(const std::vector<std::string>& names, const std::string& separator = "\t") {
    const double bases[3][3] = {{1.0, 2.0, 3.0}, {4.0, 0.5, 1.0}, {2.5, 5.0, 0.2}};
    std::string text = "Name" + separator + "v1" + separator + "v2" + separator + "v3\n";
    for (std::size_t k = 0; k < names.size(); ++k) {
        text += names[k];
        for (int v = 0; v < 3; ++v) {
            std::ostringstream value;
            value << std::fixed << std::setprecision(2) << bases[k % 3][v] + 0.03 * static_cast<double>((k * 7 + v * 3) % 5);
            text += separator + value.str();
        }
        text += "\n";
    }
    return text;
}

// Short names that need nothing: "R01", "R02" ...
std::vector<std::string> ShortNames(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= count; ++k) names.push_back((k < 10 ? "R0" : "R") + std::to_string(k));
    return names;
}

// Names that agree in their first 24 characters, where the cluster programs cut a label.
std::vector<std::string> MeasurementRuns(std::size_t count, const std::string& blank = " ") {
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= count; ++k) {
        std::ostringstream name;
        name << "Measurement" << blank << "2026-01-05" << blank << "run" << blank << std::setw(3) << std::setfill('0') << k;
        names.push_back(name.str());
    }
    return names;
}

// The group lines with each member of the short names put as the names given.
std::vector<std::string> Renamed(std::vector<std::string> lines, const std::vector<std::string>& from,
                                 const std::vector<std::string>& to) {
    for (std::string& line : lines) {
        const std::size_t colon = line.find(':');
        std::istringstream members(line.substr(colon + 1));
        std::string text = line.substr(0, colon + 1);
        for (std::string m; members >> m;) {
            const auto at = std::find(from.begin(), from.end(), m);
            text += " " + (at == from.end() ? m : to[static_cast<std::size_t>(at - from.begin())]);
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
// run ends well and lists as it does with the underscored table, the numeric set's rows by their
// names as given.
TEST_P(RowNames, ATwoSetRunBesideAPowderSetClustersAsTheUnderscoredTable) {
    const fs::path raw = PowderFolder();
    if (raw.empty()) GTEST_SKIP() << "the real data folder is absent";
    // As many rows as the powder set has files.
    NamedTable table = row_names::Samples("four named samples");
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
    EXPECT_EQ(GroupLines(run->Out()), AsGiven(GroupLines(expected->Out()), table)) << run->Out() << expected->Out();
}

// The command line's table run ("trov 5 TABLE") on the table of named samples: its results
// open, the grid's columns are the names as given, and the membership is the underscored
// table's.
TEST_P(RowNames, TheTableRunShowsTheNamesAsGiven) {
    const NamedTable table = row_names::Samples("names with blanks");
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

// The command line's table run on names that agree in their first 24 characters: the grid's
// columns are the names as given, and the pies are named by them, one word each, and draw them
// as given (here no frame is drawn: whole). So too when the
// first run is repeated on row 2: the grid shows that row as the repeat, "_01" after the name,
// and its pie by its own label, as a name longer than the views keep is (before, grid and pies
// showed the two rows as one name).
TEST_P(RowNames, TheTableRunShowsNamesThatAgreeInTheirFirst24CharactersApart) {
    const std::vector<std::string> runs = MeasurementRuns(15);
    std::vector<std::string> repeated = runs, repeatedShown = runs;
    repeated[1] = runs[0];
    repeatedShown[1] = runs[0] + "_01";
    for (const auto& [tag, names, shown] : {std::tuple{"runs", runs, runs}, std::tuple{"repeated", repeated, repeatedShown}}) {
        SCOPED_TRACE(tag);
        WriteFile(Work() / tag / "runs.dat", FamiliesTable(names));
        auto trov = Start("trov", {"5", (Work() / tag / "runs.dat").string()}, tag);
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
        // The pies come once the window has drawn its first view.
        const auto until = HangGuardUntil(30);
        while (trov->Look() && trov->HeldText("MDIMain", "frmPies.items").empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(trov->End());
        EXPECT_EQ(trov->HeldText("dbDisplay2", "grdResults.columns"), shown) << trov->WindowLog();
        const std::vector<std::string> labels = FirstLabels(Work() / tag / "dTROV_output" / "labels.dat", shown.size());
        ASSERT_EQ(labels.size(), shown.size());
        std::vector<std::string> words;
        for (std::size_t k = 0; k < shown.size(); ++k)
            words.push_back(Underscored(shown[k]).size() <= 31 ? Underscored(shown[k]) : labels[k]);
        EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size());
        EXPECT_EQ(trov->HeldText("dbDisplay2", "frmPies.items"), words) << trov->WindowLog();
        EXPECT_EQ(trov->HeldText("dbDisplay2", "frmPies.drawn"), shown) << trov->WindowLog();
    }
}

// The damaged tables of names alike in their first 24 characters, one of them repeated on the
// next row, on the fragment road and a control file: every row has a label of its own, mapped
// back to its name, the repeat's with "_01" after it (before, the repeat of run 002 was listed
// under run 001's label, and a name was missing from the names-as-given file).
TEST_P(RowNames, ARepeatedLongNameKeepsALabelOfItsOwn) {
    const fs::path fuzz = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    const std::string run = "Measurement 2026-01-05 run 00";
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables{
        {"table-long-name-repeated.tab", {run + "1", run + "2", run + "2_01", run + "3"}},
        {"table-long-name-repeated-first.tab", {run + "1", run + "1_01", run + "2", run + "3"}},
    };
    for (const auto& [file, shown] : tables) {
        SCOPED_TRACE(file);
        if (!fs::exists(fuzz / file)) GTEST_SKIP() << "the damaged files folder is absent";
        for (const char* road : {"fragments", "control"}) {
            SCOPED_TRACE(road);
            const fs::path out = Work() / (file + "_" + road);
            const std::vector<std::string> args =
                road == std::string("fragments")
                    ? std::vector<std::string>{"--fragments", (fuzz / file).string(), "--output", out.string()}
                    : std::vector<std::string>{"--control",
                                               ControlFile(file + ".ctl", {{4, fuzz / file}}, out).string()};
            auto job = RunToEnd("trov_classify", args, 90);
            EXPECT_EQ(job->Status(), 0) << job->Out() << job->Err();
            const std::vector<std::string> labels = FirstLabels(out / "labels.dat", shown.size());
            ASSERT_EQ(labels.size(), shown.size()) << ReadFile(out / "labels.dat");
            std::map<std::string, std::string> given;
            for (const std::string& line : Lines(ReadFile(out / "labels_as_given.dat")))
                given[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
            EXPECT_EQ(given.size(), shown.size()) << ReadFile(out / "labels_as_given.dat");
            for (std::size_t k = 0; k < shown.size(); ++k) {
                EXPECT_EQ(std::count(labels.begin(), labels.end(), labels[k]), 1) << labels[k];
                EXPECT_EQ(given[labels[k]], shown[k]) << labels[k];
            }
            std::string listed;
            for (const std::string& line : GroupLines(job->Out())) listed += line.substr(line.find(':') + 1) + " ";
            for (const std::string& name : shown) EXPECT_TRUE(Holds(listed, " " + name + " ")) << name << "\n" << listed;
        }
    }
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

// Row names that agree in their first 24 characters, on the fragment road and a control file's
// numeric set: the run clusters as the same table with short names and lists every row by its
// name as given; "labels.dat" holds a label of at most 24 characters for each, no two alike, and
// the names-as-given file maps each back to its name; the run log says once that they went
// numbered apart. A row that repeats an earlier row's name is shown numbered as a repeat, "_01"
// after the name, under a label of its own (before, it took another row's label: two rows listed
// under one name and a name missing from the names-as-given file).
TEST_P(RowNames, NamesThatAgreeInTheirFirst24CharactersAreListedApart) {
    struct Case {
        std::string title;
        std::vector<std::string> names;
        std::string separator = "\t";
        std::vector<std::string> shown = {};  // how the rows are listed, where not by their names
    };
    const std::string copper = "Copper alloy sample heated ";
    std::vector<std::string> runs = MeasurementRuns(15), repeated = runs;
    repeated[1] = runs[0];
    std::vector<std::string> repeatedShown = repeated;
    repeatedShown[1] = runs[0] + "_01";
    const std::vector<Case> cases{
        {"fifteen runs of a day", runs},
        {"two heated samples", {copper + "1", copper + "2", "Brass reference", "Bronze reference", "Brass sample",
                                "Bronze sample"}},
        {"names of one word", MeasurementRuns(6, "-")},
        {"names of one word in rows parted by blanks", MeasurementRuns(6, "-"), " "},
        {"a heated sample measured twice",
         {copper + "1", copper + "1", copper + "2", "Brass reference", "Bronze reference", "Brass sample"},
         "\t",
         {copper + "1", copper + "1_01", copper + "2", "Brass reference", "Bronze reference", "Brass sample"}},
        {"the first run of a day repeated", repeated, "\t", repeatedShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<std::string>& shown = c.shown.empty() ? c.names : c.shown;
        const std::string tag = Underscored(c.title);
        const std::vector<std::string> shortNames = ShortNames(c.names.size());
        WriteFile(Work() / (tag + ".dat"), FamiliesTable(c.names, c.separator));
        WriteFile(Work() / (tag + "_short.dat"), FamiliesTable(shortNames, c.separator));
        for (const char* road : {"fragments", "control"}) {
            SCOPED_TRACE(road);
            auto args = [&](const fs::path& data, const fs::path& output) {
                if (road == std::string("fragments"))
                    return std::vector<std::string>{"--fragments", data.string(), "--output", output.string()};
                return std::vector<std::string>{
                    "--control", ControlFile(output.filename().string() + ".ctl", {{4, data}}, output).string()};
            };
            const fs::path out = Work() / (tag + "_" + road), shortOut = Work() / (tag + "_" + road + "_short");
            auto expected = RunToEnd("trov_classify", args(Work() / (tag + "_short.dat"), shortOut), 90);
            ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
            auto run = RunToEnd("trov_classify", args(Work() / (tag + ".dat"), out), 90);
            EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
            const std::vector<std::string> groups = GroupLines(run->Out());
            EXPECT_FALSE(groups.empty()) << run->Out();
            EXPECT_EQ(groups, Renamed(GroupLines(expected->Out()), shortNames, shown)) << run->Out() << expected->Out();
            EXPECT_EQ(ReadFile(out / "membership.dat"), ReadFile(shortOut / "membership.dat"));
            const std::vector<std::string> labels = FirstLabels(out / "labels.dat", c.names.size() + 1);
            ASSERT_EQ(labels.size(), c.names.size()) << ReadFile(out / "labels.dat");
            std::map<std::string, std::string> given;
            for (const std::string& line : Lines(ReadFile(out / "labels_as_given.dat"))) {
                const std::size_t tab = line.find('\t');
                if (tab != std::string::npos) given[line.substr(0, tab)] = line.substr(tab + 1, line.find_last_not_of('\r') - tab);
            }
            for (std::size_t k = 0; k < labels.size(); ++k) {
                EXPECT_LE(labels[k].size(), 24u) << labels[k];
                EXPECT_EQ(std::count(labels.begin(), labels.end(), labels[k]), 1) << labels[k];
                EXPECT_EQ(given[labels[k]], shown[k]) << labels[k] << "\n" << ReadFile(out / "labels_as_given.dat");
            }
            const std::string log = ReadFile(out / "TROVlog.txt");
            const std::string said = "Row names that agree in their first 24 characters, where the cluster program cuts a name, "
                                     "go to it numbered apart (\"" + c.names.front() + "\" as \"" + labels.front() + "\")";
            EXPECT_TRUE(Holds(log, said)) << log;
            EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
            EXPECT_FALSE(Holds(ReadFile(shortOut / "TROVlog.txt"), "numbered apart")) << "said without cause";
            const std::string repeat = "Row names given to more than one row are numbered after their first row";
            EXPECT_EQ(Holds(log, repeat), !c.shown.empty()) << log;
        }
    }
}

// A first row named as the names row's first cell ("Sample"), on the fragment road and a control
// file's numeric set: it is listed by its name, and it clusters as the table whose first row has
// another name; a row that repeats the name of the row before it is still numbered.
TEST_P(RowNames, AFirstRowNamedAsTheNamesRowsFirstCellKeepsItsName) {
    struct Case {
        std::string title;
        std::string separator;
        std::vector<std::string> names;  // the rows' names; the names row's first cell is "Sample"
        std::vector<std::string> listed;
        std::vector<const char*> roads{"fragments", "control"};
    };
    // Both roads number a name that repeats an earlier row's.
    const std::vector<Case> cases{
        {"rows parted by tabs", "\t", {"Sample", "B", "C", "D", "E", "F"}, {"Sample", "B", "C", "D", "E", "F"}},
        {"rows parted by blanks", " ", {"Sample", "B", "C", "D", "E", "F"}, {"Sample", "B", "C", "D", "E", "F"}},
        {"a name repeated", "\t", {"Sample", "Sample", "C", "D", "E", "F"}, {"Sample", "Sample_01", "C", "D", "E", "F"}},
        {"a name repeated further on", "\t", {"Sample", "B", "C", "Sample", "E", "B"},
         {"Sample", "B", "C", "Sample_01", "E", "B_01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string tag = Underscored(c.title);
        auto table = [&](const std::string& first) {
            std::string text = FamiliesTable(c.names, c.separator);
            text.replace(0, 4, "Sample");
            if (first != c.names.front()) text.replace(text.find('\n') + 1, c.names.front().size(), first);
            return text;
        };
        WriteFile(Work() / (tag + ".dat"), table(c.names.front()));
        WriteFile(Work() / (tag + "_other.dat"), table("A"));
        for (const char* road : c.roads) {
            SCOPED_TRACE(road);
            auto args = [&](const fs::path& data, const fs::path& output) {
                if (road == std::string("fragments"))
                    return std::vector<std::string>{"--fragments", data.string(), "--output", output.string()};
                return std::vector<std::string>{
                    "--control", ControlFile(output.filename().string() + ".ctl", {{4, data}}, output).string()};
            };
            const fs::path out = Work() / (tag + "_" + road), otherOut = Work() / (tag + "_" + road + "_other");
            auto expected = RunToEnd("trov_classify", args(Work() / (tag + "_other.dat"), otherOut), 90);
            ASSERT_EQ(expected->Status(), 0) << expected->Out() << expected->Err();
            auto run = RunToEnd("trov_classify", args(Work() / (tag + ".dat"), out), 90);
            EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
            std::vector<std::string> listed;
            for (const std::string& line : GroupLines(run->Out())) {
                std::istringstream members(line.substr(line.find(':') + 1));
                for (std::string m; members >> m;) listed.push_back(m);
            }
            std::vector<std::string> wanted = c.listed;
            std::sort(listed.begin(), listed.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(listed, wanted) << run->Out();
            EXPECT_EQ(ReadFile(out / "membership.dat"), ReadFile(otherOut / "membership.dat"));
        }
    }
}

// A control file's numeric set, archived as the main job archives a run and opened as a user
// opens an archive ("trov FILE.ptrovarchive"): its results window shows each row by its name as
// given, in the grid and the group listing, and names the pies by its one-word form, whole; so
// for names that agree in their first 24 characters and for names with blanks.
TEST_P(RowNames, AControlFileRunsResultsWindowShowsTheNamesAsGiven) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables{
        {"runs", MeasurementRuns(15)},
        {"samples", {"Alpha sample 1", "Beta sample 1", "Gamma sample 1", "Alpha sample 2", "Beta sample 2",
                     "Gamma sample 2"}},
    };
    for (const auto& [tag, names] : tables) {
        SCOPED_TRACE(tag);
        const fs::path archives = Work() / (tag + "_archives");
        WriteFile(Home(tag + "_maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTsaveArchive=1\n"
                                                   "MTarchiveResultsPath=" + archives.string() + "/\n");
        WriteFile(Work() / (tag + ".dat"), FamiliesTable(names));
        const fs::path control = ControlFile(tag + ".ctl", {{4, Work() / (tag + ".dat")}}, Work() / (tag + "_out"));
        auto run = RunToEnd("trov_classify", {"--control", control.string()}, 90, tag + "_maker");
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
        fs::path archive;
        for (const auto& entry : fs::directory_iterator(archives))
            if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
        ASSERT_FALSE(archive.empty()) << run->Out();

        auto trov = Start("trov", {archive.string()}, tag + "_viewer");
        ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 60)) << trov->Err() << trov->WindowLog();
        const auto until = HangGuardUntil(30);
        while (trov->Look() && trov->HeldText("multiDisplay2", "frmPies.items").empty() &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(trov->End());
        std::vector<std::string> columns = trov->HeldText("multiDisplay2", "grdResults.columns");
        columns.resize(std::min(columns.size(), names.size()));
        EXPECT_EQ(columns, names) << trov->WindowLog();
        std::vector<std::string> words;
        for (const std::string& name : names) words.push_back(Underscored(name));
        EXPECT_EQ(trov->HeldText("multiDisplay2", "frmPies.items"), words) << trov->WindowLog();
        // The window draws as much of each name as given as its label length says, no two alike.
        const std::vector<std::string> drawn = trov->HeldText("multiDisplay2", "frmPies.drawn");
        ASSERT_EQ(drawn.size(), names.size()) << trov->WindowLog();
        for (std::size_t k = 0; k < drawn.size(); ++k) EXPECT_TRUE(Holds(names[k], drawn[k])) << drawn[k];
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size()) << trov->WindowLog();
    }
}

// A control file of two tables of the same rows, whose names agree in their first 24
// characters: the listing of each set and of their combination names every row as given.
TEST_P(RowNames, TheCombinationOfTwoTablesListsTheNamesAsGiven) {
    const std::vector<std::string> names = MeasurementRuns(15);
    WriteFile(Work() / "first.dat", FamiliesTable(names));
    // The same rows measured otherwise: five families, not three.
    std::string second = "Name\tw1\tw2\tw3\n";
    for (std::size_t k = 0; k < names.size(); ++k) {
        second += names[k];
        for (std::size_t v = 0; v < 3; ++v) {
            std::ostringstream value;
            value << std::fixed << std::setprecision(2)
                  << static_cast<double>((k % 5 + 1) * (v + 2) % 7) + 0.5 + 0.02 * static_cast<double>((k + v) % 3);
            second += "\t" + value.str();
        }
        second += "\n";
    }
    WriteFile(Work() / "second.dat", second);
    const fs::path control = ControlFile("two.ctl", {{4, Work() / "first.dat"}, {4, Work() / "second.dat"}}, Work() / "two");
    auto run = RunToEnd("trov_classify", {"--control", control.string()}, 120);
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_TRUE(Holds(run->Out(), "(Num1&Num2)")) << run->Out();
    std::vector<std::string> listed;
    for (const std::string& line : GroupLines(run->Out())) {
        std::istringstream members(line.substr(line.find(':') + 1));
        std::vector<std::string> words;
        for (std::string w; members >> w;) words.push_back(w);
        for (std::size_t k = 0; k + 4 <= words.size(); k += 4)
            listed.push_back(words[k] + " " + words[k + 1] + " " + words[k + 2] + " " + words[k + 3]);
    }
    ASSERT_EQ(listed.size(), 3 * names.size()) << run->Out();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> wanted;
    for (int set = 0; set < 3; ++set) wanted.insert(wanted.end(), names.begin(), names.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(listed, wanted) << run->Out();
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

// The command line's table run of named samples on a display of the test's own, re-run on
// leaves picked in its dendrogram.
class RerunNames : public OwnDisplayTest {};

// What a view of a shown window drew of its labels at the last look, as the window log gives
// it: each label's text, where it was drawn ("x y width height" in the view's pixels, nothing
// for one not drawn) and the view's size.
struct DrawnLabels {
    std::vector<std::string> texts;
    std::vector<std::optional<std::array<int, 4>>> boxes;
    int width = 0, height = 0;
};

DrawnLabels DrawnOf(const Process& trov, const std::vector<std::string>& windows, const std::string& holder) {
    DrawnLabels d;
    for (const std::string& window : windows) {
        d.texts = trov.HeldText(window, holder + ".drawn");
        if (d.texts.empty()) continue;
        for (const std::string& line : trov.HeldText(window, holder + ".boxes")) {
            std::istringstream words(line);
            std::array<int, 4> box{};
            if (words >> box[0] >> box[1] >> box[2] >> box[3]) d.boxes.emplace_back(box);
            else d.boxes.emplace_back();
        }
        const std::vector<std::string> area = trov.HeldText(window, holder + ".area");
        if (!area.empty()) std::istringstream(area.front()) >> d.width >> d.height;
        break;
    }
    return d;
}

// Every label drawn, whole or as pieces of the name in its order with "…" where it was cut, with
// its blanks, at least five of its characters; no two alike; each within the view and clear of
// every other.
void ExpectReadable(const DrawnLabels& d, const std::vector<std::string>& names, const std::string& log) {
    const std::string ellipsis = "\xE2\x80\xA6";
    ASSERT_EQ(d.texts.size(), names.size()) << log;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& text = d.texts[k];
        std::size_t from = 0, kept = 0;
        bool inOrder = true;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t cut = std::min(text.find(ellipsis, at), text.size());
            const std::string piece = text.substr(at, cut - at);
            const std::size_t found = names[k].find(piece, from);
            inOrder = inOrder && found != std::string::npos && (at > 0 || cut == text.size() || found == 0);
            if (found != std::string::npos) from = found + piece.size();
            kept += piece.size();
            at = cut + ellipsis.size();
        }
        EXPECT_TRUE(inOrder && (text.find(ellipsis) != std::string::npos || text == names[k]) &&
                    (text.ends_with(ellipsis) || from == names[k].size()))
            << text << " for " << names[k];
        EXPECT_GE(kept, 5u) << text << ": too little of " << names[k];
    }
    EXPECT_EQ(std::set<std::string>(d.texts.begin(), d.texts.end()).size(), names.size()) << "labels drawn alike";
    ASSERT_EQ(d.boxes.size(), names.size()) << log;
    ASSERT_GT(d.width, 0) << log;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& text = d.texts[k];
        ASSERT_TRUE(d.boxes[k]) << text << " was not drawn\n" << log;
        const auto [x, y, w, h] = *d.boxes[k];
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= d.width && y + h <= d.height)
            << text << " at " << x << " " << y << " " << w << " " << h << " is cut by the view's edge (" << d.width
            << " x " << d.height << ")";
        for (std::size_t j = 0; j < k; ++j) {
            const auto [x2, y2, w2, h2] = *d.boxes[j];
            EXPECT_FALSE(x < x2 + w2 && x2 < x + w && y < y2 + h2 && y2 < y + h) << text << " runs into " << d.texts[j];
        }
    }
}

// The command line's table run on rows named alike in their first 24 characters, as a measuring
// instrument names its runs, on a display of the test's own.
class ReadableLabels : public OwnDisplayTest {
protected:
    // Looks until the holder's view has drawn its labels; what it drew.
    DrawnLabels WaitForLabels(Process& trov, const std::string& holder) {
        DrawnLabels d;
        const auto until = HangGuardUntil(30);
        while (trov.Look() && std::chrono::steady_clock::now() < until) {
            d = DrawnOf(trov, {"MDIMain", "dbDisplay2"}, holder);
            if (!d.boxes.empty() && std::all_of(d.boxes.begin(), d.boxes.end(), [](const auto& b) { return b.has_value(); }))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return d;
    }
    // The main window as large as the screen, the results window maximised in it (a double click
    // on its title bar).
    void Maximise(Process& trov) {
        const auto found = display_->Xdotool("search --onlyvisible --pid " + std::to_string(trov.pid()) + " --name dTROV");
        ASSERT_TRUE(found) << "no main window";
        std::istringstream ids(*found);
        std::string id;
        ids >> id;
        ASSERT_TRUE(display_->Xdotool("windowmove --sync " + id + " 0 0 windowsize --sync " + id + " 1280 1024"));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto places = trov.Saw("place", "dbDisplay2");
        ASSERT_FALSE(places.empty()) << trov.WindowLog();
        const std::vector<std::string>& p = places.front();
        const int x = std::stoi(p[0]) + std::stoi(p[2]) / 2, y = std::stoi(p[1]) + 8;
        ASSERT_TRUE(display_->Xdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                                      " click --repeat 2 --delay 100 1"));
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    // The shown results' size (the place the window log last saw).
    std::pair<int, int> ResultsSize(Process& trov) {
        const auto places = trov.Saw("place", "dbDisplay2");
        if (places.empty() || places.front().size() < 4) return {0, 0};
        return {std::stoi(places.front()[2]), std::stoi(places.front()[3])};
    }
};

}  // namespace row_names

// "trov 5" on named samples, four leaves picked in the dendrogram, then Tools > Re-Run Analysis
// On Selected Samples... > Use Default: the re-run clusters the four, and its pies and grid
// name them as the run's own do; pies and leaves draw each name as given, readable and apart
// (cut to the views' eleven characters they would be alike). A sample measured again further on
// is shown as the repeat ("_01" after its name) and re-run as a row of its own (before, it had
// the first measurement's label, and the re-run took the first measurement twice).
TEST_P(RerunNames, TheReRunShowsTheNamesAsTheRunDoes) {
    // Three of them longer than the cluster programs keep, one given twice.
    const std::vector<std::string> names{"Alpha sample 1", "Beta batch 1 of the morning", "Gamma 1",
                                         "Alpha sample 2", "Beta batch 2 of the morning", "Gamma 2",
                                         "Alpha sample 3", "Beta batch 3 of the morning", "Gamma 3",
                                         "Beta batch 1 of the morning"};
    std::vector<std::string> listed = names;
    listed.back() += "_01";
    const std::vector<std::string> picked{"Alpha sample 1", "Alpha sample 2", "Beta batch 1 of the morning",
                                          "Beta batch 1 of the morning_01"};
    WriteFile(Work() / "samples.dat", FamiliesTable(names));
    WriteFile(Root() / "answers.txt", "");
    auto trov = Start("trov", {"5", (Work() / "samples.dat").string()}, "home", {},
                      Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("run_pies", display_.get());
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ASSERT_TRUE(trov->Look()) << trov->Err();
    // The run's leaves draw the names as given, readable and apart.
    ExpectReadable(DrawnOf(*trov, {"MDIMain", "dbDisplay2"}, "frmDendro"), listed, trov->WindowLog());
    for (std::size_t i = 0; i < picked.size(); ++i) {
        const auto leaf = trov->EntryAt("dbDisplay2", "frmDendro.items", Underscored(picked[i]));
        ASSERT_TRUE(leaf) << "no leaf " << picked[i] << "\n" << trov->WindowLog();
        ASSERT_TRUE(display_->Click(leaf->first, leaf->second, i > 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ChooseMenu(*trov, "MDIMain", "Tools", "Re-Run Analysis On Selected Samples...");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(trov->WaitForWindow("frmZTcrystOverride", 10)) << trov->WindowLog();
    ASSERT_TRUE(trov->Look());
    const auto useDefault = trov->SeenPoint("button", "frmZTcrystOverride", "cmdCryst");
    ASSERT_TRUE(useDefault) << trov->WindowLog();
    ASSERT_TRUE(display_->Click(useDefault->first, useDefault->second));
    // The run's window goes and the re-run's comes, with its pies.
    const auto until = HangGuardUntil(90);
    while (!trov->Ended() && !trov->ShownAgain("dbDisplay2") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(trov->ShownAgain("dbDisplay2")) << trov->Err() << trov->WindowLog();
    std::vector<std::string> pies;
    const auto drawn = HangGuardUntil(30);
    while (pies.size() != picked.size() && trov->Look() && std::chrono::steady_clock::now() < drawn) {
        pies = trov->HeldText("MDIMain", "frmPies.items");
        if (pies.size() != picked.size()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    Picture("rerun_pies", display_.get());
    EXPECT_TRUE(trov->End());
    std::vector<std::string> words, grid = trov->HeldText("dbDisplay2", "grdResults.columns"), given = picked;
    for (const std::string& name : picked) words.push_back(Underscored(name));
    pies = trov->HeldText("dbDisplay2", "frmPies.items");
    // The re-run's pies draw the names as given, none into another (they were drawn whole, the
    // last digits hidden under the next).
    std::vector<std::string> order;
    for (const std::string& pie : pies)
        for (const std::string& name : picked)
            if (Underscored(name) == pie) order.push_back(name);
    ExpectReadable(DrawnOf(*trov, {"dbDisplay2"}, "frmPies"), order, trov->WindowLog());
    for (auto* list : {&words, &pies, &grid, &given}) std::sort(list->begin(), list->end());
    EXPECT_EQ(pies, words) << trov->WindowLog();
    EXPECT_EQ(grid, given) << trov->WindowLog();
}

INSTANTIATE_TEST_SUITE_P(Build, RerunNames, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// "trov 5" on 15 rows named "Measurement 2026-01-05 run 001" to "run 015" (three families): at the
// results window's size and maximised, the pies and the dendrogram's leaves draw each name with
// its blanks, shortened where its room cannot hold it so that every one still differs (the run
// number kept), none running into another or cut by the view's edge.
TEST_P(ReadableLabels, PiesAndLeavesDrawNamesThatDifferApartAndWithinTheView) {
    const std::vector<std::string> names = MeasurementRuns(15);
    WriteFile(Work() / "runs.dat", FamiliesTable(names));
    // The answers of Run On... (below), the only questions.
    const fs::path out = Work() / "run_on";
    fs::create_directories(out);
    WriteFile(Root() / "answers.txt", "file:2 " + (Work() / "runs.dat").string() + "\nfolder " + out.string() + "\n");
    auto trov = Start("trov", {"5", (Work() / "runs.dat").string()}, "home", {},
                      Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    std::pair<int, int> sizes[2];
    for (const char* size : {"default", "maximised"}) {
        SCOPED_TRACE(size);
        const bool maximised = size == std::string("maximised");
        if (maximised) {
            ClickTab(*trov, "dbDisplay2", "TabStrip1", "Cell Display");
            ASSERT_NO_FATAL_FAILURE(Maximise(*trov));
        }
        ExpectReadable(WaitForLabels(*trov, "frmPies"), names, trov->WindowLog());
        sizes[maximised ? 1 : 0] = ResultsSize(*trov);
        Picture(std::string(size) + "_pies", display_.get());
        ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
        ExpectReadable(WaitForLabels(*trov, "frmDendro"), names, trov->WindowLog());
        Picture(std::string(size) + "_dendrogram", display_.get());
    }
    EXPECT_GT(sizes[1].first * sizes[1].second, sizes[0].first * sizes[0].second) << "the window was not maximised";

    // The results closed (File > Close Window), File > Run On... on the same table with "Select
    // CIFs to include in calculation" ticked, as "Raw Numeric Data": its pies draw the names as
    // the command line's did, and its run log says that a table takes no CIFs (the box was
    // ignored without a word).
    ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
    const auto closed = HangGuardUntil(10);
    while (trov->Shown("dbDisplay2") && std::chrono::steady_clock::now() < closed)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(trov->Shown("dbDisplay2")) << trov->WindowLog();
    const std::size_t ended = RunsEnded(*trov);
    for (int tries = 0; tries < 3 && !trov->Shown("dbRunOn"); ++tries) {
        ASSERT_TRUE(display_->Keys(trov->pid(), "dTROV", "alt+f Return")) << trov->Err();
        trov->WaitForWindow("dbRunOn", 10);
    }
    ASSERT_TRUE(trov->Shown("dbRunOn")) << trov->Err() << trov->WindowLog();
    // File..., Folder..., the check box ticked, OK.
    ASSERT_TRUE(display_->Keys(trov->pid(), "Run On Structural Data", "Tab Tab space Tab space Tab space Return"))
        << trov->Err();
    ASSERT_TRUE(trov->WaitForWindow("frmNumericOptions", 20)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(display_->Keys(trov->pid(), "Select Numeric options", "Return")) << trov->Err();
    ASSERT_TRUE(WaitForRunEnd(*trov, ended, 120)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 30)) << trov->Err() << trov->WindowLog();
    ExpectReadable(WaitForLabels(*trov, "frmPies"), names, trov->WindowLog());
    Picture("run_on_pies", display_.get());
    const std::string log = ReadFile(out / "TROVlog.txt");
    EXPECT_TRUE(Holds(log, "\"Select CIFs to include in calculation\" is ticked, but a run on a numeric table or a "
                           "correlation matrix takes no CIF files"))
        << log;
    EXPECT_FALSE(Holds(trov->Err(), "Error: ")) << trov->Err();  // each question had its answer
    EXPECT_TRUE(trov->End());
}

// Each pie's label is its name whole, pieces of it with "…", the pie's number (where no part of
// the names that fits keeps them apart), or nothing (no room even for that); no two drawn alike;
// and none shortened where its name fits its even share of the row: the distance between the
// pies of its row, or twice that to the view's edge, less a character between neighbours.
void ExpectApartWhereverTheyDiffer(const DrawnLabels& d, const std::vector<std::string>& names, const std::string& log) {
    const std::string ellipsis = "\xE2\x80\xA6";
    ASSERT_EQ(d.texts.size(), names.size()) << log;
    ASSERT_EQ(d.boxes.size(), names.size()) << log;
    ASSERT_GT(d.width, 0) << log;
    auto characters = [&](const std::string& text) {
        std::size_t n = 0;
        for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
        return n;
    };
    // Pixels a character takes, as drawn.
    double pixels = 0.0, drawnCharacters = 0.0;
    for (std::size_t k = 0; k < names.size(); ++k)
        if (d.boxes[k] && !d.texts[k].empty()) {
            pixels += (*d.boxes[k])[2];
            drawnCharacters += static_cast<double>(characters(d.texts[k]));
        }
    ASSERT_GT(drawnCharacters, 0.0) << "no label drawn\n" << log;
    const double perCharacter = pixels / drawnCharacters;
    std::map<std::string, std::string> nameOf;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& text = d.texts[k];
        if (text.empty()) continue;
        const bool number = text == std::to_string(k + 1) && text != names[k];
        bool pieces = text == names[k];
        if (!number && !pieces && text.find(ellipsis) != std::string::npos) {
            std::size_t from = 0;
            pieces = true;
            for (std::size_t at = 0; at <= text.size();) {
                const std::size_t cut = std::min(text.find(ellipsis, at), text.size());
                const std::string piece = text.substr(at, cut - at);
                // The last piece ends the name; the others lie in it in their order.
                const std::size_t found =
                    cut == text.size() && piece.size() <= names[k].size() && names[k].ends_with(piece)
                        ? names[k].size() - piece.size()
                        : names[k].find(piece, from);
                pieces = pieces && found != std::string::npos && found >= from && (at > 0 || found == 0);
                if (found != std::string::npos) from = found + piece.size();
                at = cut + ellipsis.size();
            }
        }
        EXPECT_TRUE(number || pieces) << text << " for " << names[k];
        const auto [at, added] = nameOf.emplace(text, names[k]);
        EXPECT_TRUE(added) << names[k] << " and " << at->second << " are both drawn " << text;
    }
    // A label not drawn whole whose name, centred where it is, would keep a character clear of
    // its neighbours' labels as drawn and of the view's edges had room for it. The name's width
    // is the label's as drawn, less its ellipses, and the characters left out at the pixels a
    // character takes, give or take a quarter of each.
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!d.boxes[k] || d.texts[k].empty() || d.texts[k] == names[k]) continue;
        const auto [x, y, w, h] = *d.boxes[k];
        const double centre = x + w / 2.0;
        double left = centre, right = d.width - centre;
        for (std::size_t j = 0; j < names.size(); ++j) {
            if (j == k || !d.boxes[j] || d.texts[j].empty() || (*d.boxes[j])[1] != y) continue;
            const auto [x2, y2, w2, h2] = *d.boxes[j];
            if (x2 + w2 <= centre) left = std::min(left, centre - (x2 + w2));
            else if (x2 >= centre) right = std::min(right, x2 - centre);
        }
        std::size_t ellipses = 0;
        for (std::size_t at = d.texts[k].find(ellipsis); at != std::string::npos; at = d.texts[k].find(ellipsis, at + 1))
            ++ellipses;
        const bool number = d.texts[k] == std::to_string(k + 1);
        const double kept = number ? 0.0 : static_cast<double>(characters(d.texts[k]) - ellipses);
        const double missing = static_cast<double>(characters(names[k])) - kept;
        const double whole = (number ? 0.0 : w - perCharacter * static_cast<double>(ellipses)) + perCharacter * missing;
        const double halfNeeded = whole / 2.0 + 0.25 * perCharacter * missing + 1.0;
        EXPECT_GT(halfNeeded, std::min(left, right) - perCharacter)
            << names[k] << " is drawn " << d.texts[k] << " where about " << 2.0 * (std::min(left, right) - perCharacter)
            << " pixels are clear around it, and it needs about " << whole;
    }
}

// Looks until the holder's view has drawn its labels (some may have no room even for a number):
// what it drew, and the names of its items in their order.
std::pair<DrawnLabels, std::vector<std::string>> DrawnLabelsOf(Process& trov, const std::vector<std::string>& windows,
                                                               std::size_t count) {
    DrawnLabels d;
    std::vector<std::string> items;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (trov.Look() && std::chrono::steady_clock::now() < until) {
        d = DrawnOf(trov, windows, "frmPies");
        items.clear();
        for (const std::string& window : windows)
            if (items.empty()) items = trov.HeldText(window, "frmPies.items");
        if (d.texts.size() == count && items.size() == count &&
            std::any_of(d.boxes.begin(), d.boxes.end(), [](const auto& b) { return b.has_value(); }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return {d, items};
}

// At the results windows' default size, pies of patterns and rows named as users name them: 56 in
// four families whose short names differ anywhere ("A_01" .. "A_14", "AB_mix_01" .., "B_01" ..,
// "C_01" ..), a run archive of them opened as "trov FILE.ptrovarchive" does and "trov 5" on a
// table of them, a run archive of the real instrument files, and "trov 5" on 21 rows named as
// samples are ("empyrean", "anhydrite" ...). The pies draw no two labels that differ alike, and
// shorten none whose name fits its share of the row. (Before, the archive's pies read "…1" and
// "…2", nine of them "…1", and the real files' "empyrean" was drawn "e…yrean" with room for it.)
TEST_P(ReadableLabels, ShortNamesThatDifferAnywhereAreNeverDrawnAlike) {
    std::vector<std::string> families;
    for (const char* family : {"A", "AB_mix", "B", "C"})
        for (int k = 1; k <= 14; ++k) families.push_back(std::string(family) + (k < 10 ? "_0" : "_") + std::to_string(k));
    const std::vector<std::string> samples{"BT86",     "Cu3Au-1",  "Cu3Au-2",  "empyrean", "examples", "format1",
                                           "xy_text",  "test1",    "test2",    "test3",    "test4",    "1517474",
                                           "quartz",   "calcite",  "dolomite", "gypsum",   "anhydrite", "halite",
                                           "sylvite",  "aragonite", "magnesite"};
    // The pies labelled whatever their number, as a user who wants their names sets it.
    const std::string labelled = "[Advanced]\nZTmaxFilesForLabels=100\nZTcreateThumbnails=0\n";
    WriteFile(Root() / "answers.txt", "");

    // The archive: each family's patterns two peaks of their own, a little shifted one from the next.
    const fs::path data = Work() / "patterns";
    fs::create_directories(Work() / "real");
    for (std::size_t k = 0; k < families.size(); ++k) {
        const double a = 20.0 + 5.0 * static_cast<double>(k / 14) + 0.01 * static_cast<double>(k % 14), b = a + 7.0;
        WriteFile(data / (families[k] + ".xy"),
                  PlantedPoints(10.0, 0.02, 2500, 2, [&](int, double x) { return TwoPeaks(x, a, b); }));
    }
    // Each archive made by the main job, opened as "trov FILE.ptrovarchive" does.
    auto checkArchive = [&](const fs::path& patterns, const std::string& tag, std::vector<std::string> given) {
        SCOPED_TRACE(tag);
        const fs::path archives = Work() / ("archives_" + tag);
        WriteFile(Home("maker_" + tag) / "trov.ini", labelled + "[Multi]\nMTsaveArchive=1\nMTarchiveResultsPath=" +
                                                       archives.string() + "/\n");
        auto made = RunToEnd("trov_classify", {"--output", (Work() / ("made_" + tag)).string(), patterns.string()}, 300,
                             "maker_" + tag);
        ASSERT_EQ(made->Status(), 0) << made->Out() << made->Err();
        fs::path archive;
        for (const auto& entry : fs::directory_iterator(archives))
            if (entry.path().extension() == ".ptrovarchive") archive = entry.path();
        ASSERT_FALSE(archive.empty()) << made->Out();
        WriteFile(Home(tag) / "trov.ini", labelled);
        auto trov = Start("trov", {archive.string()}, tag, {}, Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
        ASSERT_TRUE(trov->WaitForWindow("multiDisplay2", 90)) << trov->Err() << trov->WindowLog();
        const auto [d, pies] = DrawnLabelsOf(*trov, {"MDIMain", "multiDisplay2"}, given.size());
        Picture("pies_" + tag, display_.get());
        std::vector<std::string> sorted = pies;
        std::sort(sorted.begin(), sorted.end());
        std::sort(given.begin(), given.end());
        // Every pattern the job took (it may leave out a file it cannot compare), each once.
        ASSERT_FALSE(sorted.empty()) << trov->WindowLog();
        ASSERT_TRUE(std::includes(given.begin(), given.end(), sorted.begin(), sorted.end())) << trov->WindowLog();
        ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << trov->WindowLog();
        if (tag == "archive") ASSERT_EQ(sorted, given) << trov->WindowLog();
        ExpectApartWhereverTheyDiffer(d, pies, trov->WindowLog());
        EXPECT_TRUE(trov->End());
    };
    checkArchive(data, "archive", families);
    // The real instrument files: pies about a hundred pixels apart.
    if (fs::exists(fs::path(TROV_REAL_DATA_DIR) / "empyrean.xrdml")) {
        std::vector<std::string> real;
        for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".raw" && ext != ".xrdml") continue;
            fs::copy_file(entry.path(), Work() / "real" / entry.path().filename());
            real.push_back(entry.path().stem().string());
        }
        checkArchive(Work() / "real", "real", real);
    }
    for (const std::vector<std::string>* names : {&std::as_const(families), &samples}) {
        SCOPED_TRACE(names->size());
        const fs::path table = Work() / ("names" + std::to_string(names->size()) + ".dat");
        WriteFile(table, FamiliesTable(*names));
        const std::string home = "home" + std::to_string(names->size());
        WriteFile(Home(home) / "trov.ini", labelled);
        auto trov = Start("trov", {"5", table.string()}, home, {},
                          Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
        ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
        const auto [d, pies] = DrawnLabelsOf(*trov, {"MDIMain", "dbDisplay2"}, names->size());
        Picture("pies_" + std::to_string(names->size()), display_.get());
        std::vector<std::string> sorted = pies, given = *names;
        std::sort(sorted.begin(), sorted.end());
        std::sort(given.begin(), given.end());
        ASSERT_EQ(sorted, given) << trov->WindowLog();
        ExpectApartWhereverTheyDiffer(d, pies, trov->WindowLog());
        EXPECT_TRUE(trov->End());
    }
}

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

INSTANTIATE_TEST_SUITE_P(Build, ReadableLabels, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, ColumnNames, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
