// Runs of two data sets through "trov_classify --control" whose first set is a copy of the real
// data folder, of whose 14 pattern files the readers read 7. The sets are paired sample by
// sample, so a set that loses files in reading stops the run, and a count check that refuses
// because files cannot be read says so; sets that read completely still run. A table whose rows
// name the files of a folder of four samples is paired with them by those names.
#include <algorithm>
#include <map>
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
        return RunSets(name, {{0, folder.string() + "/"}, {4, second.string()}});
    }

    // A run of a control file of the sets given (each its type and location), ending the program
    // after the run, to its end; its output folder is Work() / name.
    std::unique_ptr<Process> RunSets(const std::string& name, const std::vector<std::pair<int, std::string>>& sets) {
        std::string text = std::to_string(sets.size()) + "\r\n";
        for (const auto& [type, location] : sets) text += std::to_string(type) + "\r\n0\r\n\"" + location + "\"\r\n";
        const fs::path control = Work() / (name + ".ctl");
        WriteFile(control, text + "\"" + (Work() / name).string() + "\"\r\nEND\r\n");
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
using Samples = std::vector<std::pair<std::string, std::string>>;
const Samples kNamedSamples = {
    {"s1.raw", "BT86.raw"}, {"s2.raw", "Cu3Au-1.raw"}, {"s3.raw", "format1.raw"}, {"s10.raw", "Cu3Au-2.raw"}};

// Each real file's row: two families planted as the patterns fall, the Cu3Au patterns apart.
std::string RealRow(const std::string& real) {
    if (real == "BT86.raw") return "\t1.0\t2.0\t3.0";
    if (real == "format1.raw") return "\t1.1\t2.1\t3.2";
    if (real == "Cu3Au-1.raw") return "\t6.0\t0.5\t1.0";
    return "\t6.2\t0.4\t1.1";
}

// The row of a sample of the folder.
std::string SampleRow(const std::string& file, const Samples& samples = kNamedSamples) {
    for (const auto& [sample, real] : samples)
        if (sample == file) return RealRow(real);
    ADD_FAILURE() << file << " is no sample";
    return {};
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

class NamedPairs : public PairedSets {
protected:
    // A folder of the samples, each a copy of its real file.
    fs::path SampleFolder(const std::string& name, const Samples& samples) {
        const fs::path folder = Work() / name;
        if (!fs::exists(folder)) {
            fs::create_directories(folder);
            for (const auto& [sample, real] : samples)
                fs::copy_file(fs::path(TROV_REAL_DATA_DIR) / real, folder / sample);
        }
        return folder;
    }

    // The folder of the samples, beside a table of a names row and a row per given name (the name
    // of the sample whose values it holds after it, "|" between them), run to its end.
    std::unique_ptr<Process> RunNamed(const std::string& name, const std::vector<std::string>& rows,
                                      const Samples& samples = kNamedSamples) {
        std::string table = "Sample\tHardness\tDensity\tWater\r\n";
        for (const std::string& row : rows) {
            const auto bar = row.find('|');
            table += row.substr(0, bar) + SampleRow(row.substr(bar + 1), samples) + "\r\n";
        }
        WriteFile(Work() / (name + ".dat"), table);
        return RunBeside(name, SampleFolder(name + "_nat", samples), Work() / (name + ".dat"));
    }

    // A run of RunNamed that is to end well: its standard output and its run log.
    std::pair<std::string, std::string> RunNamedWell(const std::string& name, const std::vector<std::string>& rows,
                                                     const Samples& samples) {
        auto run = RunNamed(name, rows, samples);
        const fs::path output = Work() / name;
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err() << ReadFile(output / "errorlog.txt");
        return {run->Out(), ReadFile(output / "TROVlog.txt")};
    }

    // The rows of the numeric set's data matrix after a run: each one's name and values.
    std::vector<std::pair<std::string, std::string>> MatrixRows(const std::string& name, std::size_t count) {
        const std::vector<std::string> matrix = Lines(ReadFile(Work() / name / "Number" / "generate_matrix.dat"));
        EXPECT_EQ(matrix.size(), 3 + count);
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::size_t k = 3; k < matrix.size(); ++k)
            rows.emplace_back(matrix[k].substr(0, matrix[k].find('\t')), matrix[k].substr(matrix[k].find('\t')));
        return rows;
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
// with or without the extension, by another extension (the instrument's names beside exports) and
// in any case, an exact name before one alike but for case: each row goes with the file it names,
// not with the file read at its place, and the run log says so. The job prints the groups of every
// set under its name, each set's by its own names: the numeric set's are the planted families by
// the rows' names as given.
TEST_P(NamedPairs, RowsThatNameTheFilesArePairedWithThem) {
    const Samples cased = {
        {"A.raw", "BT86.raw"}, {"a.raw", "Cu3Au-1.raw"}, {"B.raw", "format1.raw"}, {"b.raw", "Cu3Au-2.raw"}};
    struct Case {
        std::string name;
        std::vector<std::string> rows;
        Samples samples;
        std::vector<std::string> read;  // the folder's files in name order
    };
    const std::vector<std::string> read = {"s1.raw", "s10.raw", "s2.raw", "s3.raw"};
    const std::vector<Case> cases = {
        {"manager", {"s1.raw|s1.raw", "s2.raw|s2.raw", "s3.raw|s3.raw", "s10.raw|s10.raw"}, kNamedSamples, read},
        {"shuffled", {"S10|s10.raw", "s3|s3.raw", "s1.RAW|s1.raw", "s2|s2.raw"}, kNamedSamples, read},
        {"exports", {"s1.xy|s1.raw", "s2.xy|s2.raw", "s3.xy|s3.raw", "s10.xy|s10.raw"}, kNamedSamples, read},
        {"cased", {"A.raw|A.raw", "B.raw|B.raw", "a.raw|a.raw", "b.raw|b.raw"}, cased,
         {"A.raw", "a.raw", "B.raw", "b.raw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [out, log] = RunNamedWell(c.name, c.rows, c.samples);
        EXPECT_TRUE(Holds(log, "The rows of data set 2 (Numeric) name the files of data set 1 (Powder XRD): each row "
                               "is paired with the file it names"))
            << log;
        // Each file's row as the table names it, and the planted families by those names.
        std::map<std::string, std::string> rowOf;
        std::map<std::string, std::vector<std::string>> byFamily;
        for (const std::string& row : c.rows) {
            const std::string sample = row.substr(row.find('|') + 1);
            rowOf[sample] = row.substr(0, row.find('|'));
            byFamily[SampleRow(sample, c.samples).substr(0, 3)].push_back(rowOf[sample]);
        }
        std::vector<std::vector<std::string>> families;
        for (auto& [family, names] : byFamily) {
            std::sort(names.begin(), names.end());
            families.push_back(names);
        }
        std::sort(families.begin(), families.end());
        // The numeric set's rows in the folder's order, each the row of its own file.
        const auto matrix = MatrixRows(c.name, 4);
        ASSERT_EQ(matrix.size(), 4u);
        for (std::size_t k = 0; k < c.read.size(); ++k) {
            EXPECT_EQ(matrix[k].first, rowOf[c.read[k]]) << c.read[k];
            EXPECT_EQ(matrix[k].second, SampleRow(c.read[k], c.samples)) << c.read[k];
        }
        // The combined set's labels name its samples in the same order.
        const std::vector<std::string> labels = Lines(ReadFile(Work() / c.name / "PXRD&Number" / "labels.dat"));
        ASSERT_EQ(labels.size(), 4u);
        for (std::size_t k = 0; k < c.read.size(); ++k)
            EXPECT_EQ(labels[k].substr(0, labels[k].find(' ')), rowOf[c.read[k]]) << labels[k];
        EXPECT_EQ(GroupsUnder(out, "Set: Numeric (Number)"), families) << out;
        for (const std::string& set : {"Set: Powder XRD (PXRD)", "Set: Powder XRD + Numeric (PXRD&Number)"}) {
            const auto groups = GroupsUnder(out, set);
            EXPECT_FALSE(groups.empty()) << set << "\n" << out;
            std::size_t members = 0;
            for (const auto& g : groups) members += g.size();
            EXPECT_EQ(members, 4u) << set << "\n" << out;
        }
    }
}

// Rows of which some name files at other places and others name none stop the run before
// clustering, naming each row that names no file, and saying how to pair the rows by their places
// instead; rows that name no file at all stay paired by their places, and the run log says so
// with the first pairs.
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
        EXPECT_TRUE(Holds(text, "To pair each row with the file at its place instead, give the rows names that name "
                                "no file of data set 1 (Powder XRD), or each the name of the file at its place."))
            << text;
    }
    for (const auto& entry : fs::recursive_directory_iterator(output))
        EXPECT_NE(entry.path().filename(), "membership.dat") << entry.path();

    auto placed = RunNamed("placed", {"A|s1.raw", "B|s2.raw", "C|s3.raw", "D|s10.raw"});
    const fs::path kept = Work() / "placed";
    ASSERT_EQ(placed->Status(), 0) << placed->Out() << placed->Err() << ReadFile(kept / "errorlog.txt");
    const std::string log = ReadFile(kept / "TROVlog.txt");
    EXPECT_FALSE(Holds(log, "paired with the file it names"));
    EXPECT_TRUE(Holds(log, "The rows of data set 2 (Numeric) are paired with the files of data set 1 (Powder XRD) by "
                           "their places, none of them naming one of those files: row 1 \"A\" with s1.raw, row 2 "
                           "\"B\" with s10.raw, row 3 \"C\" with s2.raw, and so on."))
        << log;
    const std::vector<std::string> matrix = Lines(ReadFile(kept / "Number" / "generate_matrix.dat"));
    ASSERT_EQ(matrix.size(), 7u);
    EXPECT_EQ(matrix[3], "A" + SampleRow("s1.raw"));
    EXPECT_EQ(matrix[6], "D" + SampleRow("s10.raw"));
}

// Rows that give the files by a full path, a Windows one or another, beside a folder of the files
// (names with blanks among them): each row names the file the last part of its path names, with
// or without its extension, and is paired with it whatever the rows' order (before, paired by
// their places, "none of them naming one of those files"). Rows that name no file stay paired by
// their places, and the log's first pairs say that a folder's files have the places of their
// names in character order.
TEST_P(NamedPairs, RowsThatGiveTheFilesByAPathArePairedWithTheFilesTheyName) {
    const Samples blanks = {{"Mazda RX4.raw", "BT86.raw"},
                            {"Mazda RX4 Wag.raw", "Cu3Au-1.raw"},
                            {"Datsun 710.raw", "format1.raw"},
                            {"Hornet 4 Drive.raw", "Cu3Au-2.raw"}};
    struct Case {
        std::string name;
        std::vector<std::string> rows;
        Samples samples;
    };
    const std::vector<Case> cases = {
        {"windows",
         {"D:\\XRD\\2026\\s10.xy|s10.raw", "D:\\XRD\\2026\\s3.xy|s3.raw", "D:\\XRD\\2026\\s1.raw|s1.raw",
          "D:\\XRD\\2026\\s2|s2.raw"},
         kNamedSamples},
        {"mixed",
         {"/data/xrd/Hornet 4 Drive.raw|Hornet 4 Drive.raw", "/data/xrd/Mazda RX4.raw|Mazda RX4.raw",
          "D:\\XRD\\2026\\Datsun 710.xy|Datsun 710.raw", "/data/xrd/Mazda RX4 Wag.raw|Mazda RX4 Wag.raw"},
         blanks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [out, log] = RunNamedWell(c.name, c.rows, c.samples);
        EXPECT_TRUE(Holds(log, "The rows of data set 2 (Numeric) name the files of data set 1 (Powder XRD): each row "
                               "is paired with the file it names"))
            << log;
        // The folder's files in name order, each with its own file's row.
        std::vector<std::string> read;
        for (const auto& [sample, real] : c.samples) read.push_back(sample);
        std::sort(read.begin(), read.end());
        const auto matrix = MatrixRows(c.name, 4);
        ASSERT_EQ(matrix.size(), 4u);
        for (std::size_t k = 0; k < read.size(); ++k)
            EXPECT_EQ(matrix[k].second, SampleRow(read[k], c.samples)) << read[k];
    }
    const auto [out, log] = RunNamedWell("placed", {"A|s1.raw", "B|s2.raw", "C|s3.raw", "D|s10.raw"}, kNamedSamples);
    EXPECT_TRUE(Holds(log, "by their places, none of them naming one of those files: row 1 \"A\" with s1.raw, row 2 "
                           "\"B\" with s10.raw, row 3 \"C\" with s2.raw, and so on. A folder's files have the places of "
                           "their names in character order (\"sample_10\" before \"sample_2\")."))
        << log;
}

// Rows whose names name only the files at their own places (a spreadsheet's "1" for the file
// "01", IDs of which one is a file's name) are paired by their places, and the run log says so:
// the run goes on with every row where it stands.
TEST_P(NamedPairs, NamesThatAgreeWithThePlacesKeepThem) {
    struct Case {
        std::string name;
        Samples samples;
        std::vector<std::string> rows;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"numbered",
         {{"01.raw", "BT86.raw"}, {"02.raw", "Cu3Au-1.raw"}, {"03.raw", "format1.raw"}, {"10.raw", "Cu3Au-2.raw"}},
         {"1|01.raw", "2|02.raw", "3|03.raw", "10|10.raw"},
         "as each of them that names one of those files (1 of 4) names the file at its own place: row 1 \"1\" with "
         "01.raw, row 2 \"2\" with 02.raw, row 3 \"3\" with 03.raw, and so on."},
        {"ids",
         {{"A.raw", "BT86.raw"}, {"B.raw", "Cu3Au-1.raw"}, {"C.raw", "format1.raw"}, {"D.raw", "Cu3Au-2.raw"}},
         {"A|A.raw", "X|B.raw", "Y|C.raw", "Z|D.raw"},
         "as each of them that names one of those files (1 of 4) names the file at its own place: row 1 \"A\" with "
         "A.raw, row 2 \"X\" with B.raw, row 3 \"Y\" with C.raw, and so on."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [out, log] = RunNamedWell(c.name, c.rows, c.samples);
        EXPECT_TRUE(Holds(log, "The rows of data set 2 (Numeric) are paired with the files of data set 1 (Powder XRD) "
                               "by their places, " + c.said))
            << log;
        const auto matrix = MatrixRows(c.name, 4);
        ASSERT_EQ(matrix.size(), 4u);
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(matrix[k].first, c.rows[k].substr(0, c.rows[k].find('|')));
            EXPECT_EQ(matrix[k].second, SampleRow(c.rows[k].substr(c.rows[k].find('|') + 1), c.samples));
        }
        EXPECT_TRUE(Holds(out, "Set: Powder XRD + Numeric (PXRD&Number)")) << out;
    }
}

// Two tables of the same samples, the second in another order: its rows are paired with the rows
// of the first they name, and the run log says so; each set is listed by its own names, and the
// combined groups are the families both tables plant.
TEST_P(NamedPairs, TwoTablesOfTheSameSamplesArePairedByTheirNames) {
    const std::vector<std::string> first = {"S1", "S2", "S3", "S10", "S11", "S12"};
    const std::vector<std::string> second = {"S10", "S1", "S12", "S2", "S11", "S3"};
    // The S1 to S3 family and the S10 to S12 family, told apart by both tables, each measuring the
    // samples in its own way (tables alike would be refused as duplicates).
    const auto table = [&](const std::string& file, const std::vector<std::string>& rows, bool other) {
        std::string text = "Sample\tHardness\tDensity\tWater\r\n";
        for (const std::string& row : rows) {
            const bool high = row.size() > 2;
            const int digit = row.back() - '0';
            const double step = 0.05 * (other ? static_cast<double>((digit * 7) % 5) : static_cast<double>(digit));
            char values[96];
            std::snprintf(values, sizeof values, "\t%.2f\t%.2f\t%.2f", (high ? 6.0 : 1.0) + step,
                          (high ? 0.5 : 2.0) - (other ? 0.0 : step), (high ? 1.0 : 3.0) + (other ? step : 0.02));
            text += row + values + "\r\n";
        }
        WriteFile(Work() / file, text);
        return Work() / file;
    };
    const fs::path one = table("first.dat", first, false), two = table("second.dat", second, true);
    auto run = RunSets("tables", {{4, one.string()}, {4, two.string()}});
    const fs::path output = Work() / "tables";
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err() << ReadFile(output / "errorlog.txt");
    EXPECT_TRUE(Holds(ReadFile(output / "TROVlog.txt"),
                      "The rows of data set 2 (Numeric (Data set 2)) name the rows of data set 1 (Numeric (Data set "
                      "1)): each row is paired with the row it names, not by its place in the table."))
        << ReadFile(output / "TROVlog.txt");
    const std::vector<std::vector<std::string>> families = {{"S1", "S2", "S3"}, {"S10", "S11", "S12"}};
    const std::vector<std::string> headings = {"Set: Numeric (Data set 1) (Num1)", "Set: Numeric (Data set 2) (Num2)",
                                               "Set: Numeric (Data set 1) + Numeric (Data set 2) (Num1&Num2)"};
    for (const std::string& heading : headings) EXPECT_EQ(GroupsUnder(run->Out(), heading), families) << run->Out();
}

// Two folders of the same patterns under names of their own, one of which names a file of the
// first folder at another place: the run warns that the names differ, goes on as the unattended
// answer chooses, and the sets stay paired by their places, as the run log says with the first
// pairs; each set is listed by its own files' names.
TEST_P(NamedPairs, ASecondFolderIsListedByItsOwnNames) {
    const Samples others = {
        {"t1.raw", "BT86.raw"}, {"t2.raw", "Cu3Au-1.raw"}, {"t3.raw", "format1.raw"}, {"s10.raw", "Cu3Au-2.raw"}};
    const fs::path one = SampleFolder("first", kNamedSamples), two = SampleFolder("second", others);
    auto run = RunSets("folders", {{0, one.string() + "/"}, {0, two.string() + "/"}});
    const fs::path output = Work() / "folders";
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err() << ReadFile(output / "errorlog.txt");
    const std::string log = ReadFile(output / "TROVlog.txt");
    EXPECT_TRUE(Holds(log, "Warning! Data file names are not consistent between datasets.")) << log;
    EXPECT_TRUE(Holds(log, "The files of data set 2 (Powder XRD (Data set 2)) are paired with the files of data set 1 "
                           "(Powder XRD (Data set 1)) by their places, as chosen where told that their names differ: "
                           "s10.raw with s1.raw, t1.raw with s10.raw, t2.raw with s2.raw, and so on."))
        << log;
    const auto names = [](const std::vector<std::vector<std::string>>& groups) {
        std::vector<std::string> all;
        for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> own = {"s1.raw", "s10.raw", "s2.raw", "s3.raw"};
    const std::vector<std::string> theirs = {"s10.raw", "t1.raw", "t2.raw", "t3.raw"};
    EXPECT_EQ(names(GroupsUnder(run->Out(), "Set: Powder XRD (Data set 1) (PXRD1)")), own) << run->Out();
    EXPECT_EQ(names(GroupsUnder(run->Out(), "Set: Powder XRD (Data set 2) (PXRD2)")), theirs) << run->Out();
}

INSTANTIATE_TEST_SUITE_P(Build, NamedPairs, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Build, PairedSets, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
