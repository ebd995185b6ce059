// Runs of two data sets through "trov_classify --control" whose first set is a copy of the real
// data folder, of whose 14 pattern files the readers read 7. The sets are paired sample by
// sample, so a set that loses files in reading stops the run, and a count check that refuses
// because files cannot be read says so; sets that read completely still run. A table whose rows
// name the files of a folder of four samples is paired with them by those names.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "app/tests/e2e/e2e.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// The files of the e2e suite are compiled together: these names stay in a namespace of their own.
namespace paired_sets {

const std::vector<std::string> kReadable = {"1517474.cif",    "BT86.raw",    "Cu3Au-1.raw", "Cu3Au-2.raw",
                                            "empyrean.xrdml", "format1.raw", "xy_text.txt"};
// Each file the readers leave out, with words of why.
const std::vector<std::pair<std::string, std::string>> kLeftOut = {
    {"examples.xrdml", "<counts> element"}, {"na2co2teo6-zn30.xrdml", "<counts> element"},
    {"test1.csv", "too few data points"},   {"test2.csv", "no x,y pairs"},
    {"test3.csv", "decimal commas"},        {"test4.csv", "no x,y pairs"},
    {"with_commas.txt", "decimal commas"}};

// The pattern files of the real folder in its name order.
std::vector<std::string> EveryFile() {
    return {"1517474.cif", "BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "empyrean.xrdml", "examples.xrdml",
            "format1.raw", "na2co2teo6-zn30.xrdml", "test1.csv", "test2.csv", "test3.csv", "test4.csv",
            "with_commas.txt", "xy_text.txt"};
}

class PairedSets : public E2eTest {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        if (HasFatalFailure()) return;
        if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
        for (const std::string& name : EveryFile())
            if (!fs::exists(fs::path(TROV_REAL_DATA_DIR) / name))
                GTEST_SKIP() << name << " is not in the real data folder";
    }

    // A copy of the real data folder, every file of it, or only the files named.
    fs::path CopyOfRealData(const std::string& name, const std::vector<std::string>& only = {}) {
        const fs::path folder = Work() / name;
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR)) {
            const std::string file = entry.path().filename().string();
            if (only.empty() || std::find(only.begin(), only.end(), file) != only.end())
                fs::copy_file(entry.path(), folder / file);
        }
        return folder;
    }

    // A table as a spreadsheet saves it: a names row, then a row for each file named (its name
    // without the extension) with three measured values, tabs apart.
    fs::path Table(const std::string& name, const std::vector<std::string>& files) {
        std::string text = "Sample\tCrystallinity\tDensity\tWater\r\n";
        for (std::size_t k = 0; k < files.size(); ++k) {
            char values[64];
            std::snprintf(values, sizeof values, "\t%.1f\t%.3f\t%.2f", 40.0 + 4.5 * static_cast<double>(k),
                          2.1 + 0.037 * static_cast<double>(k % 5), 0.3 + 0.11 * static_cast<double>(k % 3));
            text += fs::path(files[k]).stem().string() + values + "\r\n";
        }
        const fs::path file = Work() / name;
        WriteFile(file, text);
        return file;
    }

    // A run of a control file of the powder folder and a numeric or matrix set beside it, ending
    // the program after the run, to its end; its output folder is Work() / name.
    std::unique_ptr<Process> RunBeside(const std::string& name, const fs::path& folder, const fs::path& second) {
        const fs::path control = Work() / (name + ".ctl");
        WriteFile(control, "2\r\n0\r\n0\r\n\"" + folder.string() + "/\"\r\n4\r\n0\r\n\"" + second.string() +
                               "\"\r\n\"" + (Work() / name).string() + "\"\r\nEND\r\n");
        return RunToEnd("trov_classify", {"--control", control.string()}, 120);
    }

    // Second sets of the readable files' samples, by name: a table of their rows, and the matrix
    // of their patterns that a run of the folder alone writes (into Work() / "single").
    std::vector<std::pair<std::string, fs::path>> SetsOfTheReadableFiles(const fs::path& folder) {
        auto single = RunToEnd("trov_classify", {"--output", (Work() / "single").string(), folder.string()}, 120);
        EXPECT_EQ(single->Status(), 0) << single->Out() << single->Err();
        return {{"table", Table("readable.dat", kReadable)}, {"matrix", Work() / "single" / "correlations.txt"}};
    }
};

// Every file the readers leave out is named in the text, with why.
void ExpectLeftOutNamed(const std::string& text) {
    for (const auto& [file, why] : kLeftOut) {
        const auto at = text.find("\t" + file + " ");
        ASSERT_NE(at, std::string::npos) << file << " is not named\n" << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_TRUE(Holds(line, why)) << line;
    }
    for (const std::string& file : kReadable) EXPECT_FALSE(Holds(text, "\t" + file + " ")) << file << "\n" << text;
}

// The folder as a user names the files of four samples: s1, s2, s3, s10 (read in name order: s1,
// s10, s2, s3), each a real RAW file; s2 and s10 are the two Cu3Au patterns.
const std::vector<std::pair<std::string, std::string>> kNamedSamples = {
    {"s1.raw", "BT86.raw"}, {"s2.raw", "Cu3Au-1.raw"}, {"s3.raw", "format1.raw"}, {"s10.raw", "Cu3Au-2.raw"}};

// Each sample's row: two families planted as the patterns fall, s2 with s10, s1 with s3.
std::string SampleRow(const std::string& file) {
    if (file == "s1.raw") return "\t1.0\t2.0\t3.0";
    if (file == "s3.raw") return "\t1.1\t2.1\t3.2";
    if (file == "s2.raw") return "\t6.0\t0.5\t1.0";
    return "\t6.2\t0.4\t1.1";
}

// The groups the job printed under a set's heading ("Set: NAME (FOLDER)"), each group's members
// sorted, the groups sorted.
std::vector<std::vector<std::string>> GroupsUnder(const std::string& out, const std::string& heading) {
    std::vector<std::vector<std::string>> groups;
    const auto at = out.find(heading + "\n");
    if (at == std::string::npos) return groups;
    std::istringstream lines(out.substr(at + heading.size() + 1));
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        if (line.rfind("  Group ", 0) != 0) continue;
        std::istringstream members(line.substr(line.find(':') + 1));
        groups.emplace_back();
        for (std::string m; members >> m;) groups.back().push_back(m);
        std::sort(groups.back().begin(), groups.back().end());
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

// Whether a row's name names the file: the file's name, with or without its extension, in any case.
bool NamesFile(std::string name, const std::string& file) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == file || name == fs::path(file).stem().string();
}

class NamedPairs : public PairedSets {
protected:
    // The folder of the four samples, beside a table of a names row and a row per given name
    // (the name of the file whose values it holds after it, "|" between them), run to its end.
    std::unique_ptr<Process> RunNamed(const std::string& name, const std::vector<std::string>& rows) {
        const fs::path folder = Work() / (name + "_nat");
        if (!fs::exists(folder)) {
            fs::create_directories(folder);
            for (const auto& [sample, real] : kNamedSamples)
                fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / real, folder / sample);
        }
        std::string table = "Sample\tHardness\tDensity\tWater\r\n";
        for (const std::string& row : rows) {
            const auto bar = row.find('|');
            table += row.substr(0, bar) + SampleRow(row.substr(bar + 1)) + "\r\n";
        }
        WriteFile(Work() / (name + ".dat"), table);
        return RunBeside(name, folder, Work() / (name + ".dat"));
    }
};

}  // namespace paired_sets

namespace {

using namespace paired_sets;

// A table of a row for each of the 14 files beside the folder: the folder loses 7 files in
// reading, and the run stops before clustering, naming the set, how many of its files were read
// and each file left out with why, where it paired pattern k with row k and ended well.
TEST_P(PairedSets, ATableOfEveryFileStopsTheRunOnceTheFolderLosesFiles) {
    auto run = RunBeside("every file", CopyOfRealData("real"), Table("every.dat", EveryFile()));
    const fs::path output = Work() / "every file";
    EXPECT_NE(run->Status(), 0) << run->Out() << run->Err();
    EXPECT_TRUE(Holds(run->Out(), "The run did not finish.")) << run->Out();
    EXPECT_FALSE(Holds(run->Out(), "Clusters:")) << run->Out();
    const std::string said = "Data set 1 (Powder XRD): 7 of its 14 files were read.";
    const std::string errors = ReadFile(output / "errorlog.txt");
    for (const std::string& text : {run->Err(), errors}) {
        EXPECT_TRUE(Holds(text, said)) << text;
        EXPECT_TRUE(Holds(text, "paired sample by sample")) << text;
        ExpectLeftOutNamed(text);
    }
    EXPECT_TRUE(Holds(ReadFile(output / "TROVlog.txt"), said));
    // Nothing was clustered.
    EXPECT_FALSE(fs::exists(output / "results.ptrov"));
    for (const auto& entry : fs::recursive_directory_iterator(output))
        EXPECT_NE(entry.path().filename(), "membership.dat") << entry.path();
}

// A table of the 7 readable files, and the matrix a run of the folder alone wrote (its 7
// patterns), beside the folder: the count check refuses them as before, and says which files
// of the folder cannot be read and why.
TEST_P(PairedSets, ASetOfTheReadableFilesIsRefusedSayingWhichFilesCannotBeRead) {
    const fs::path folder = CopyOfRealData("real");
    const auto sets = SetsOfTheReadableFiles(folder);
    // The run of the folder alone kept going without the files it cannot read.
    EXPECT_TRUE(Holds(ReadFile(Work() / "single" / "TROVlog.txt"),
                      "Data Set 1 completed; 7 files loaded out of a possible 14."));
    for (const auto& [name, second] : sets) {
        SCOPED_TRACE(name);
        auto run = RunBeside("refused " + name, folder, second);
        const fs::path output = Work() / ("refused " + name);
        EXPECT_NE(run->Status(), 0) << run->Out() << run->Err();
        const std::string errors = ReadFile(output / "errorlog.txt");
        for (const std::string& text : {run->Err(), errors}) {
            EXPECT_TRUE(Holds(text, "Dataset 1 has 14 whereas Dataset 2 has 7 samples.")) << text;
            EXPECT_TRUE(Holds(text, "Data set 1 (Powder XRD): 7 of its 14 files cannot be read")) << text;
            ExpectLeftOutNamed(text);
        }
        EXPECT_FALSE(fs::exists(output / "results.ptrov"));
    }
}

// The 7 readable files in a folder of their own beside the table of their 7 rows, and beside
// the matrix of the same patterns: both sets read completely, pair, and the run ends well with
// every combination clustered over the 7 samples.
TEST_P(PairedSets, SetsThatReadCompletelyArePairedAndClustered) {
    const fs::path folder = CopyOfRealData("readable", kReadable);
    for (const auto& [name, second] : SetsOfTheReadableFiles(folder)) {
        SCOPED_TRACE(name);
        auto run = RunBeside("paired " + name, folder, second);
        const fs::path output = Work() / ("paired " + name);
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err() << ReadFile(output / "errorlog.txt");
        EXPECT_TRUE(Holds(run->Out(), "Clusters:")) << run->Out();
        EXPECT_TRUE(fs::exists(output / "results.ptrov"));
        const std::vector<std::string> combinations = Lines(ReadFile(output / "data_sets.dat"));
        ASSERT_GE(combinations.size(), 2u);
        for (std::size_t k = 0; k + 1 < combinations.size(); k += 2)
            EXPECT_EQ(Lines(ReadFile(output / combinations[k] / "membership.dat")).size(), 7u) << combinations[k];
    }
}

// A table whose rows name the folder's files, in the order a file manager shows them and shuffled,
// with or without the extension and in any case: each row goes with the file it names, not with
// the file read at its place, and the run log says so. The job prints the groups of every set
// under its name: the numeric set's are the planted families by file name.
TEST_P(NamedPairs, RowsThatNameTheFilesArePairedWithThem) {
    struct Case {
        std::string name;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"manager", {"s1.raw|s1.raw", "s2.raw|s2.raw", "s3.raw|s3.raw", "s10.raw|s10.raw"}},
        {"shuffled", {"S10|s10.raw", "s3|s3.raw", "s1.RAW|s1.raw", "s2|s2.raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = RunNamed(c.name, c.rows);
        const fs::path output = Work() / c.name;
        ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err() << ReadFile(output / "errorlog.txt");
        EXPECT_TRUE(Holds(ReadFile(output / "TROVlog.txt"),
                          "The rows of data set 2 (Numeric) name the files of data set 1 (Powder XRD): each row is "
                          "paired with the file it names"))
            << ReadFile(output / "TROVlog.txt");
        // The numeric set's rows in the folder's order, each the row of its own file.
        const std::vector<std::string> matrix = Lines(ReadFile(output / "Number" / "generate_matrix.dat"));
        ASSERT_EQ(matrix.size(), 7u);
        const std::vector<std::string> read = {"s1.raw", "s10.raw", "s2.raw", "s3.raw"};
        for (std::size_t k = 0; k < read.size(); ++k) {
            const std::string row = matrix[3 + k];
            EXPECT_EQ(row.substr(row.find('\t')), SampleRow(read[k])) << row;
            EXPECT_TRUE(NamesFile(row.substr(0, row.find('\t')), read[k])) << row;
        }
        // The combined set's labels name its samples in the same order.
        const std::vector<std::string> labels = Lines(ReadFile(output / "PXRD&Number" / "labels.dat"));
        ASSERT_EQ(labels.size(), 4u);
        for (std::size_t k = 0; k < read.size(); ++k)
            EXPECT_TRUE(NamesFile(labels[k].substr(0, labels[k].find(' ')), read[k])) << labels[k];
        const std::vector<std::vector<std::string>> families = {{"s1.raw", "s3.raw"}, {"s10.raw", "s2.raw"}};
        EXPECT_EQ(GroupsUnder(run->Out(), "Set: Numeric (Number)"), families) << run->Out();
        for (const std::string& set : {"Set: Powder XRD (PXRD)", "Set: Powder XRD + Numeric (PXRD&Number)"}) {
            const auto groups = GroupsUnder(run->Out(), set);
            EXPECT_FALSE(groups.empty()) << set << "\n" << run->Out();
            std::size_t members = 0;
            for (const auto& g : groups) members += g.size();
            EXPECT_EQ(members, 4u) << set << "\n" << run->Out();
        }
    }
}

// Rows of which some name files and others do not stop the run before clustering, naming each row
// that names no file; rows that name no file at all stay paired by their places, as before.
TEST_P(NamedPairs, RowsThatNameSomeFilesStopTheRunAndOtherNamesKeepThePlaces) {
    auto stopped = RunNamed("partly", {"s1.raw|s1.raw", "s2.raw|s2.raw", "s3.raw|s3.raw", "s11.raw|s10.raw"});
    const fs::path output = Work() / "partly";
    EXPECT_NE(stopped->Status(), 0) << stopped->Out() << stopped->Err();
    EXPECT_FALSE(Holds(stopped->Out(), "Clusters:")) << stopped->Out();
    const std::string errors = ReadFile(output / "errorlog.txt");
    for (const std::string& text : {stopped->Err(), errors}) {
        EXPECT_TRUE(Holds(text, "the rows of data set 2 (Numeric) name files of data set 1 (Powder XRD)")) << text;
        EXPECT_TRUE(Holds(text, "\trow 4 \"s11.raw\" names no file\r\n\tno row names s10.raw\r\n")) << text;
        EXPECT_FALSE(Holds(text, "row 1 ")) << text;
    }
    for (const auto& entry : fs::recursive_directory_iterator(output))
        EXPECT_NE(entry.path().filename(), "membership.dat") << entry.path();

    auto placed = RunNamed("placed", {"A|s1.raw", "B|s2.raw", "C|s3.raw", "D|s10.raw"});
    const fs::path kept = Work() / "placed";
    ASSERT_EQ(placed->Status(), 0) << placed->Out() << placed->Err() << ReadFile(kept / "errorlog.txt");
    EXPECT_FALSE(Holds(ReadFile(kept / "TROVlog.txt"), "paired with the file it names"));
    const std::vector<std::string> matrix = Lines(ReadFile(kept / "Number" / "generate_matrix.dat"));
    ASSERT_EQ(matrix.size(), 7u);
    EXPECT_EQ(matrix[3], "A" + SampleRow("s1.raw"));
    EXPECT_EQ(matrix[6], "D" + SampleRow("s10.raw"));
}

INSTANTIATE_TEST_SUITE_P(Build, NamedPairs, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Build, PairedSets, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
