// Refusals followed to the letter: each input a road refuses beside the input as its advice makes
// it, on the road a user takes ("trov_classify --fragments", "trov_classify --control",
// "trov 5"). The refusal names what the input holds and the setting as it stands, and the input
// its advice makes runs.
#include <algorithm>
#include <set>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace advice_roads {

// Eight objects planted in two groups of four, three measured values each: the table's lines
// below its first, the cells parted by the separator given, with the decimal mark given.
std::string PlantedRows(const std::string& separator, char point = '.') {
    const char* const rows[] = {"S01 12.1 3.02 0.51", "S02 11.8 2.97 0.49", "S03 12.4 3.10 0.52", "S04 12.0 2.95 0.50",
                                "S05 20.3 7.81 1.48", "S06 19.7 8.02 1.52", "S07 20.8 7.95 1.50", "S08 20.1 7.70 1.47"};
    std::string text;
    for (std::string line : rows) {
        std::replace(line.begin(), line.end(), '.', point);
        for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + separator.size()))
            line.replace(at, 1, separator);
        text += line + "\n";
    }
    return text;
}

const std::set<std::string> kPlanted{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};

// The rows with a fourth value, a size: 1.0e38 in the first group, 3.5e38 (past single
// precision) in the second, each divided by the units given.
std::string RowsWithSizes(double units) {
    std::string text;
    int k = 0;
    for (const std::string& line : Lines(PlantedRows("\t"))) {
        if (line.empty()) continue;
        char size[32];
        std::snprintf(size, sizeof size, "%g", (k++ < 4 ? 1.0e38 : 3.5e38) / units);
        text += line + "\t" + size + "\n";
    }
    return text;
}

// A text as a spreadsheet saves it as "Unicode text": UTF-16, low byte first, after its mark.
std::string Utf16(const std::string& text) {
    std::string wide = "\xFF\xFE";
    for (const char c : text) wide += std::string{c, '\0'};
    return wide;
}

// The first word of each line of a run's "labels.dat": the objects it clustered.
std::set<std::string> LabelWords(const fs::path& file) {
    std::set<std::string> words;
    for (const std::string& line : Lines(ReadFile(file))) {
        std::istringstream in(line);
        std::string word;
        if (in >> word) words.insert(word);
    }
    return words;
}

// The members of every group trov_classify printed ("Group B (4): a b c d", indented after a
// control file).
std::set<std::string> PrintedMembers(const std::string& out) {
    std::set<std::string> members;
    for (const std::string& line : Lines(out)) {
        const auto at = line.find("): ");
        if (line.find("Group ") == std::string::npos || at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 3));
        for (std::string word; words >> word;) members.insert(word);
    }
    return members;
}

// How a road ended: its status, what it said (standard output and error, its error log) and the
// objects it clustered.
struct RoadEnd {
    int status = 0;
    std::string said;
    std::set<std::string> objects;
};

class AdviceRoads : public E2eTest {
protected:
    // Runs a file (written in a folder of its own unless it exists) on a road to its end: "fragments",
    // "control" (a control file of one numeric set) or "trov5"; with the settings file given.
    RoadEnd RunRoad(const std::string& road, const fs::path& file, const std::string& text,
                    const std::string& settings = {}) {
        if (!text.empty() || !fs::exists(file)) WriteFile(file, text);
        const std::string instance = file.parent_path().filename().string();
        if (!settings.empty()) WriteFile(Home(instance) / "trov.ini", settings);
        RoadEnd end;
        fs::path output = file.parent_path() / "output";
        if (road == "trov5") {
            output = file.parent_path() / "dTROV_output";
            auto trov = Start("trov", {"5", file.string()}, instance);
            // Until the results show, or the automatic-run window goes with a failed run.
            const auto until = HangGuardUntil(90);
            while (!trov->Shown("dbDisplay2") && RunsEnded(*trov) == 0 && !trov->Ended() &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            end.status = trov->Shown("dbDisplay2") ? 0 : 1;
            EXPECT_TRUE(trov->End());
            end.said = trov->Out() + trov->Err();
            end.objects = LabelWords(output / "labels.dat");
        } else {
            std::vector<std::string> args{"--fragments", file.string(), "--output", output.string()};
            if (road == "control") {
                const fs::path control = file.parent_path() / "run.ctl";
                WriteFile(control,
                          "1\r\n4\r\n0\r\n\"" + file.string() + "\"\r\n\"" + output.string() + "\"\r\nEND\r\n");
                args = {"--control", control.string()};
            }
            auto run = RunToEnd("trov_classify", args, 120, instance);
            end.status = run->Status();
            end.said = run->Out() + run->Err();
            end.objects = PrintedMembers(run->Out());
        }
        end.said += ReadFile(output / "errorlog.txt");
        return end;
    }
};

}  // namespace advice_roads

namespace {

using namespace advice_roads;

// Tables that spreadsheets and editors leave, refused saying what their lines hold and how to save
// them so that they are read; each saved as its refusal says runs and clusters every object. Before:
// a table in UTF-16 was told to be saved as CSV, which is refused as comma-separated; a table
// parted by semicolons was refused as "line 1 names 4 columns where line 2 holds 0 values" or,
// with decimal commas, as comma-separated; values joined by commas under a names row parted by
// blanks as comma-separated; a names row "Name, Width 1, ..." as naming 6 columns; a number past
// single precision ended with the rules of names rows; a table over the pattern cluster program's
// 2000 rows did not say how line 1 was taken.
TEST_P(AdviceRoads, ATableSavedAsItsRefusalSaysRuns) {
    const std::string tabNames = "Name\tLength\tWidth\tDepth\n";
    const std::string saveTabs = "Save it as tab-separated text (a spreadsheet's \"Text (Tab delimited)\")";
    std::string joined = "Name Length Width Depth\n";
    for (const std::string& line : Lines(PlantedRows(" ")))
        if (!line.empty()) joined += line.substr(0, 4) + [](std::string values) {
            std::replace(values.begin(), values.end(), ' ', ',');
            return values;
        }(line.substr(4)) + "\n";
    std::string many;
    for (int r = 1; r <= 2002; ++r) {
        char row[48];
        std::snprintf(row, sizeof row, "R%04d\t%d.5\t%d.25\n", r, 10 + (r % 2) * 10, r % 7);
        many += row;
    }
    struct Case {
        std::string road, name, refused;
        std::string said;                 // what the refusal says after "cannot be clustered: "
        std::vector<std::string> unsaid;  // what it says no more
        std::string followed;             // the table saved as the refusal says
        std::size_t objects = 8;          // the objects the saved table clusters
    };
    const std::vector<Case> cases{
        {"control", "utf16", Utf16(tabNames + PlantedRows("\t")),
         "it is written in UTF-16 (as a spreadsheet saves \"Unicode text\"), and the cluster programs read a table "
         "written in UTF-8 or plain text.\r\nSave the table again as tab-separated text in UTF-8 or plain text (a "
         "spreadsheet's \"Text (Tab delimited)\") and start the run again.",
         {"CSV"}, tabNames + PlantedRows("\t")},
        {"fragments", "semicolons", "Sample; Length; Width; Depth\n" + PlantedRows(";"),
         "line 2 holds \"S01;12.1;3.02;0.51\", its cells parted by semicolons, where a table's cells are parted by "
         "tabs or blanks, with \".\" as the decimal point.\r\n" + saveTabs + " and start the run again.",
         {"names 4 columns", "holds 0 values", "Only the first line"},
         "Sample\tLength\tWidth\tDepth\n" + PlantedRows("\t")},
        {"control", "semicolons_decimal_commas", "Name;Length;Width;Depth\n" + PlantedRows(";", ','),
         "line 2 holds \"S01;12,1;3,02;0,51\", its cells parted by semicolons and its numbers written with decimal "
         "commas, where a table's cells are parted by tabs or blanks, with \".\" as the decimal point.\r\n" + saveTabs +
             " with \".\" as the decimal point and start the run again.",
         {"comma-separated", "Only the first line"}, tabNames + PlantedRows("\t")},
        {"fragments", "values_joined", joined,
         "line 2 holds \"12.1,3.02,0.51\", values joined by commas alone: a value needs a tab or a blank after the "
         "comma before it. Part the values by tabs or blanks (a spreadsheet's \"Text (Tab delimited)\" parts them by "
         "tabs) and start the run again.",
         {"comma-separated", "Only the first line"}, "Name Length Width Depth\n" + PlantedRows(" ")},
        {"trov5", "names_with_blanks", "Name, Width 1, Width 2, Depth\n" + PlantedRows(", "),
         "line 1 names its columns parted by commas, and the name \"Width 1\" holds a blank: a names row without tabs "
         "is parted at its blanks, so line 1 names 6 columns where line 2 holds 3 values.\r\n" + saveTabs +
             ", where names may hold blanks, and start the run again.",
         {"Only the first line"}, "Name\tWidth 1\tWidth 2\tDepth\n" + PlantedRows("\t")},
        {"fragments", "out_of_range", "Name\tLength\tWidth\tDepth\tSize\n" + RowsWithSizes(1),
         "line 6 holds \"3.5e+38\", a number out of the range the cluster programs hold: they keep each value in "
         "single precision, which holds 0 and numbers from about 1.4E-45 to 3.4E+38 in size, either sign.\r\nWrite it "
         "within that range (its column's values in other units, say) and start the run again.",
         {"Only the first line", "names row"}, "Name\tLength\tWidth\tDepth\tSize\n" + RowsWithSizes(1.0e30)},
        // Line 1, shaped and valued like the rows under it, is a row whatever the names setting says
        // (before, the setting on made it the names row): the 2002 rows are refused; the last two
        // left out, 2000 run.
        {"control", "over_2000", many,
         "it holds 2002 rows (no line names the columns), but the pattern cluster program, which clusters this run, "
         "can only handle 2000 rows (with a names row or without one).\r\nSplit the table, or leave rows out, and "
         "start the run again.",
         {}, many.substr(0, many.rfind("R2001")), 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        const fs::path table = Work() / (c.road + "_" + c.name) / "measurements.dat";
        const RoadEnd refused = RunRoad(c.road, table, c.refused);
        EXPECT_NE(refused.status, 0) << refused.said;
        EXPECT_TRUE(Holds(refused.said, "Sorry, " + table.string() + " cannot be clustered: " + c.said))
            << refused.said;
        for (const std::string& unsaid : c.unsaid) EXPECT_FALSE(Holds(refused.said, unsaid)) << refused.said;

        const fs::path saved = Work() / (c.road + "_" + c.name + "_saved") / "measurements.dat";
        const RoadEnd followed = RunRoad(c.road, saved, c.followed);
        EXPECT_EQ(followed.status, 0) << followed.said;
        EXPECT_FALSE(Holds(followed.said, "Sorry")) << followed.said;
        if (c.objects == kPlanted.size()) EXPECT_EQ(followed.objects, kPlanted) << followed.said;
        else EXPECT_EQ(followed.objects.size(), c.objects) << followed.said;
    }
}

// A control file's table named ".txt" is read as a correlation matrix and refused: the refusal
// says so, and how a table is named (before, only advice about a matrix's labels). Renamed as it
// says, and so named in the control file, the table runs.
TEST_P(AdviceRoads, AControlFilesTableNamedTxtIsToldHowATableIsNamed) {
    const std::string text = "Name\tLength\tWidth\tDepth\n" + PlantedRows("\t");
    const RoadEnd refused = RunRoad("control", Work() / "txt" / "measurements.txt", text);
    EXPECT_NE(refused.status, 0) << refused.said;
    EXPECT_TRUE(Holds(refused.said, "Sorry, the correlation matrix measurements.txt cannot be clustered: line 1 holds "
                                    "labels"))
        << refused.said;
    EXPECT_TRUE(Holds(refused.said, "\r\nIn a control file a \".txt\" file is read as a correlation matrix, and a "
                                    "table is named \".dat\", \".tab\", \".tsv\" or \".csv\": a table saved as "
                                    "\".txt\" is read as a table once renamed so, and named so in the control file."))
        << refused.said;
    fs::rename(Work() / "txt" / "measurements.txt", Work() / "txt" / "measurements.dat");
    const RoadEnd renamed = RunRoad("control", Work() / "txt" / "measurements.dat", "");
    EXPECT_EQ(renamed.status, 0) << renamed.said;
    EXPECT_EQ(renamed.objects, kPlanted) << renamed.said;
}

// A run of a pattern folder and a table whose first line begins with a sample's name and holds
// values like the rows under it: line 1 is read as a row whatever the names setting says, and the
// run goes on with the four pairs (before, with the setting on, line 1 was taken as the column
// names and the run refused: "Dataset 1 has 4 whereas Dataset 2 has 3 samples").
TEST_P(AdviceRoads, ATablesFirstRowIsARowWhateverTheNamesSetting) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const char* const raw[] = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"};
    const fs::path patterns = Work() / "patterns";
    fs::create_directories(patterns);
    for (const char* file : raw) fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / file, patterns / file);
    std::string table;
    for (int k = 0; k < 4; ++k)
        table += std::string(raw[k]) + "\t" + (k < 2 ? "12.1\t3.0" : "20.3\t7.8") + std::to_string(k) + "\n";
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting ? "names setting on" : "names setting off");
        const fs::path folder = Work() / (setting ? "counts_on" : "counts_off");
        WriteFile(folder / "sizes.dat", table);
        WriteFile(Home(folder.filename().string()) / "trov.ini",
                  std::string("[Database]\nDBThaveVariableNames=") + (setting ? "1" : "0") + "\n");
        const fs::path control = folder / "run.ctl";
        WriteFile(control, "2\r\n0\r\n0\r\n\"" + patterns.string() + "/\"\r\n4\r\n0\r\n\"" +
                               (folder / "sizes.dat").string() + "\"\r\n\"" + (folder / "output").string() +
                               "\"\r\nEND\r\n");
        auto run = RunToEnd("trov_classify", {"--control", control.string()}, 120, folder.filename().string());
        const std::string said = run->Out() + run->Err();
        EXPECT_EQ(run->Status(), 0) << said;
        EXPECT_FALSE(Holds(said, "whereas")) << said;
        EXPECT_FALSE(Holds(said, "Inconsistent amount")) << said;
        EXPECT_EQ(PrintedMembers(run->Out()), (std::set<std::string>(std::begin(raw), std::end(raw)))) << said;
    }
}

// trov_classify reads "." alone as the decimal point, whatever the regional format: a text
// pattern written with decimal commas is left out saying to write "." as the decimal point (and,
// for the CSV reader, a comma between x and y), where it spoke of a regional format that
// trov_classify never follows. Written so, each is loaded.
TEST_P(AdviceRoads, ATextPatternWithDecimalCommasIsToldToWriteAPoint) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    std::vector<std::string> points;
    for (const std::string& line : Lines(ReadFile(fs::path(TROV_REAL_DATA_DIR) / "xy_text.txt")))
        if (!line.empty()) points.push_back(line);
    ASSERT_GT(points.size(), 1000u);
    // The pattern written with the separators and decimal mark given, its intensities scaled.
    auto written = [&points](char between, char point, int scale) {
        std::string text;
        for (const std::string& line : points) {
            const auto blank = line.find(' ');
            std::string x = line.substr(0, blank);
            std::replace(x.begin(), x.end(), '.', point);
            text += x + between + std::to_string(scale * std::stoi(line.substr(blank + 1))) + "\r\n";
        }
        return text;
    };
    struct Step {
        std::string name;
        std::map<std::string, std::string> files;
    };
    const Step refused{"commas", {{"a.txt", written(' ', ',', 1)}, {"b.csv", written(';', ',', 2)}}};
    const Step followed{"points", {{"a.txt", written(' ', '.', 1)}, {"b.csv", written(',', '.', 2)}}};
    const std::string why = "was not read. Its numbers are written with decimal commas, which trov_classify never "
                            "takes for decimal points: write \".\" as the decimal point";
    for (const Step& step : {refused, followed}) {
        SCOPED_TRACE(step.name);
        const fs::path data = Work() / step.name;
        WriteFile(data / "c.xy", written(' ', '.', 3));
        for (const auto& [name, text] : step.files) WriteFile(data / name, text);
        const fs::path output = Work() / (step.name + "_output");
        auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120);
        const std::string log = ReadFile(output / "TROVlog.txt");
        for (const auto& [name, text] : step.files) {
            const bool read = step.name == "points";
            EXPECT_EQ(Holds(log, ": " + name + " loaded successfully."), read) << name << "\n" << log;
            if (read) continue;
            EXPECT_TRUE(Holds(log, "File " + name + " " + why +
                                       (name.ends_with(".csv") ? ", and a comma between x and y," : "") +
                                       " to have it read."))
                << name << "\n" << log;
            EXPECT_FALSE(Holds(log, "regional format")) << log;
        }
    }
}

// "trov 5 TABLE" where the output folder beside the table cannot be made, a file standing in its
// place (as root, whom permissions do not stop, this is how the folder is kept from being
// written): the message says why and that the table may be copied to a folder that can be
// written (before, "cannot be written. Automatic run has been cancelled." and no more). The copy
// runs.
TEST_P(AdviceRoads, AnOutputFolderThatCannotBeWrittenSaysWhyAndToCopyTheTable) {
    const std::string text = "Name\tLength\tWidth\tDepth\n" + PlantedRows("\t");
    const fs::path table = Work() / "blocked" / "measurements.dat";
    WriteFile(table, text);
    WriteFile(table.parent_path() / "dTROV_output", "a file where the output folder would be\n");
    const RoadEnd refused = RunRoad("trov5", table, "");
    EXPECT_NE(refused.status, 0) << refused.said;
    EXPECT_TRUE(Holds(refused.said, "The output folder " + (table.parent_path() / "dTROV_output").string() +
                                        " cannot be written (it is a file, not a folder). The output goes to the "
                                        "folder \"dTROV_output\" beside the table: copy the table to a folder that can "
                                        "be written and start the run on the copy.\r\nAutomatic run has been "
                                        "cancelled."))
        << refused.said;
    EXPECT_EQ(ReadFile(table.parent_path() / "dTROV_output"), "a file where the output folder would be\n");
    const fs::path copy = Work() / "writable" / "measurements.dat";
    fs::create_directories(copy.parent_path());
    fs::copy_file(table, copy);
    const RoadEnd copied = RunRoad("trov5", copy, "");
    EXPECT_EQ(copied.status, 0) << copied.said;
    EXPECT_EQ(copied.objects, kPlanted) << copied.said;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Build, AdviceRoads, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
