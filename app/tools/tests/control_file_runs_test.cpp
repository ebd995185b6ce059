// trov_classify started as a process on the real powder files: the job's own control file with
// the user's settings, and control files of several data sets (a set left with no data, a set
// of raw numeric data, alone and beside a powder set); numeric tables on both roads, the
// failures of the cluster programs ending the job as failed, and the matrix of a measured data set
// whose files each have their own range. Every run has a private TROV_HOME and TMPDIR.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/data_archive.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/runs/tests/run_driver_support.h"
#include "pattern/archive_exports.h"
#include "pattern/similarity_exports.h"
#include "pattern/talvex.h"
#include "views/core/tree_scene.h"

namespace {

namespace fs = std::filesystem;

const char* const kRawFiles[] = {"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw"};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<float> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<float> v;
    float x;
    while (in >> x) v.push_back(x);
    return v;
}

// A text file's lines without their line ends.
std::vector<std::string> LinesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A text's lines, each without a carriage return at either end.
std::vector<std::string> LinesIn(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (std::size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r')) {
            lines.push_back(line.substr(0, at));
            line.erase(0, at + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// The members of each group as the job prints them ("  Group B (2): a b" after a control file,
// "Group B (2): a b" after a fragment run).
std::vector<std::vector<std::string>> PrintedClusters(const std::string& out) {
    std::vector<std::vector<std::string>> clusters;
    std::istringstream printed(out);
    for (std::string line; std::getline(printed, line);) {
        if (line.rfind("  Group ", 0) != 0 && line.rfind("Group ", 0) != 0) continue;
        std::istringstream members(line.substr(line.find(':') + 1));
        clusters.emplace_back();
        for (std::string m; members >> m;) clusters.back().push_back(m);
    }
    return clusters;
}

// A listing of groups: the cut as its text, then each group's name and its members in order.
struct Listing {
    std::string cut;
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
};

// The listing the job printed: "Cut level: C" and a line "Group NAME (COUNT): MEMBER ..." per group.
Listing PrintedListing(const std::string& out) {
    Listing listing;
    std::istringstream printed(out);
    for (std::string line; std::getline(printed, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "Cut" && second == "level:") words >> listing.cut;
        if (first != "Group") continue;
        std::istringstream members(line.substr(line.find(':') + 1));
        listing.groups.push_back({second, {}});
        for (std::string m; members >> m;) listing.groups.back().second.push_back(m);
    }
    return listing;
}

// What the results window lists for a run folder, by its own code without a window: the
// dendrogram's groups at the tree's cut as its view hands them out, named and headed as the
// window's listing names them ("The current clusters at cut-level C:", "Group NAME (COUNT):",
// a "Sample # ...:<tab>LABEL" line per member), read back from that listing's text.
Listing WindowListing(const fs::path& folder, const std::function<std::string(std::int32_t)>& label) {
    float cut = 0;
    const auto groups = trov::views::TreeFileGroups(folder / "dendrogram.dat", -1.0f, &cut);
    const std::string text = trov::app::ClusterListingText(cut, trov::app::GroupTable::Of(groups),
                                                           trov::app::RepeatedLetterGroupName, label)
                                 .text;
    Listing listing;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string header = "The current clusters at cut-level ";
        if (line.rfind(header, 0) == 0) listing.cut = line.substr(header.size(), line.size() - header.size() - 1);
        if (line.rfind("Group ", 0) == 0) listing.groups.push_back({line.substr(6, line.find(' ', 6) - 6), {}});
        if (line.rfind("Sample # ", 0) == 0 && !listing.groups.empty())
            listing.groups.back().second.push_back(line.substr(line.find('\t') + 1));
    }
    return listing;
}

std::string Shown(const Listing& listing) {
    std::string text = "cut " + listing.cut + "\n";
    for (const auto& [name, members] : listing.groups) {
        text += name + ":";
        for (const std::string& m : members) text += " " + m;
        text += "\n";
    }
    return text;
}

// A one-variable table with tab-separated names: two groups of four rows.
const char* const kOneVariable = "Refcode\tX\nO1\t0.1\nO2\t0.12\nO3\t0.11\nO4\t0.13\nP1\t0.9\nP2\t0.92\nP3\t0.88\nP4\t0.91\n";

struct Ended {
    int status = -1;
    std::string out, err;
};

class ControlFileRuns : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = fs::path(TROV_REAL_DATA_DIR);
        for (const char* name : kRawFiles)
            if (!fs::exists(data_ / name)) GTEST_SKIP() << "the real data folder is absent";
        const fs::path base = fs::temp_directory_path() / "trov_classify_runs_XXXXXX";
        std::string pattern = base.string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "tmp");
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty() && !HasFailure()) fs::remove_all(root_, ec);
    }

    // The four RAW files in a folder of the test's own.
    // "numeric/table.dat": four entries with a row of variable names, as many as the powder set
    // has files; its text.
    std::string WriteFourEntryTable() {
        std::string table = "Name\tv1\tv2\tv3\r\n";
        for (int k = 1; k <= 4; ++k)
            table += "e" + std::to_string(k) + "\t" + std::to_string(k) + "\t" + std::to_string(k * k) + "\t0.5\r\n";
        WriteFile(root_ / "numeric" / "table.dat", table);
        return table;
    }
    fs::path RawFolder(const std::string& name) {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        for (const char* file : kRawFiles) fs::copy_file(data_ / file, folder / file);
        return folder;
    }

    // The program started in folder (the test's folder when empty).
    Ended Run(const std::vector<std::string>& args, const fs::path& folder = {}) {
        const fs::path out = root_ / "stdout.txt", err = root_ / "stderr.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir((folder.empty() ? root_ : folder).c_str()) != 0) ::_exit(127);
            ::setenv("TROV_HOME", (root_ / "home").c_str(), 1);
            ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
            ::setenv("HOME", (root_ / "home").c_str(), 1);
            if (!std::freopen(out.c_str(), "wb", stdout) || !std::freopen(err.c_str(), "wb", stderr)) ::_exit(127);
            std::vector<char*> argv;
            std::string program = TROV_CLASSIFY_PROGRAM;
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        Ended ended;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ended.status = WEXITSTATUS(status);
        ended.out = ReadFile(out);
        ended.err = ReadFile(err);
        return ended;
    }

    // A control file of sets (type position, data location) without known phases, ending the
    // program after the run.
    fs::path ControlFile(const std::vector<std::pair<int, fs::path>>& sets, const fs::path& output) {
        std::string text = std::to_string(sets.size()) + "\r\n";
        for (const auto& [type, data] : sets) {
            std::string location = data.string();
            if (fs::is_directory(data)) location += "/";
            text += std::to_string(type) + "\r\n0\r\n\"" + location + "\"\r\n";
        }
        text += "\"" + output.string() + "\"\r\nEND\r\n";
        const fs::path file = root_ / "run.ctl";
        WriteFile(file, text);
        return file;
    }

    fs::path data_, root_;
};

TEST_F(ControlFileRuns, TheFullProfileTestKeepsTheDataSetAndScoresWithItsWeight) {
    WriteFile(root_ / "home" / "trov.ini", "[Advanced]\r\nZTma5=1\r\nZTw1=0.25\r\nZTw2=0.25\r\nZTw5=0.5\r\n");
    const fs::path output = root_ / "out";
    const Ended run = Run({"--output", output.string(), RawFolder("raw").string()});
    const std::string log = ReadFile(output / "TROVlog.txt"), errors = ReadFile(output / "errorlog.txt");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(errors.find("First entry in correlation matrix is not 1.0!"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Major error in Match All"), std::string::npos) << errors;
    EXPECT_NE(log.find("Full profile distance calculation test, with weight 0.5\r\n"), std::string::npos) << log;
    // One library call, the distance given -2 x its weight, and its weight added: the diagonal
    // scores 1.
    const std::vector<float> matrix = Numbers(ReadFile(output / "correlations.txt"));
    ASSERT_EQ(matrix.size(), 16u);
    for (std::size_t k : {0u, 5u, 10u, 15u}) EXPECT_EQ(matrix[k], 1.0f) << k;
    const std::vector<float> library = Numbers(ReadFile(output / "correlations_offsets.txt"));
    ASSERT_EQ(library.size(), 16u);
    // Pairs whose ranges do not meet were not compared: 0 in the library's matrix and in the run's.
    for (std::size_t k = 0; k < 16; ++k) {
        if (library[k] == 0.0f) EXPECT_EQ(matrix[k], 0.0f) << k;
        else EXPECT_FLOAT_EQ(matrix[k], library[k] + 0.5f) << k;
    }
    EXPECT_TRUE(fs::exists(output / "cluster_output.dat"));
}

TEST_F(ControlFileRuns, AMatrixSetThatIsNotSquareIsRefusedWithItsRowsAndColumns) {
    // Four rows for the four powder files, but five values in each.
    std::string matrix;
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 5; ++k) matrix += (k ? "\t" : "") + std::string(r == k ? "1" : "0.25");
        matrix += "\r\n";
    }
    WriteFile(root_ / "numeric" / "matrix.txt", matrix);
    const fs::path output = root_ / "out";
    const Ended run =
        Run({"--control", ControlFile({{0, RawFolder("raw")}, {4, root_ / "numeric" / "matrix.txt"}}, output).string()});
    const std::string why = "Sorry, the correlation matrix matrix.txt is not square: it has 4 rows and 5 columns.";
    EXPECT_NE(run.err.find(why), std::string::npos) << run.out << run.err;
    EXPECT_NE(ReadFile(output / "TROVlog.txt").find(why), std::string::npos) << ReadFile(output / "TROVlog.txt");
    EXPECT_NE(ReadFile(output / "errorlog.txt").find(why), std::string::npos);
    // The set was dropped before anything ran on it: no folder holds the matrix.
    for (const auto& entry : fs::recursive_directory_iterator(output))
        EXPECT_FALSE(entry.is_regular_file() && ReadFile(entry.path()) == matrix) << entry.path();
}

// The matrix a run of the powder files wrote (it ends with a blank line) given back as a matrix
// set beside a powder set of the same files: both sets have four objects, and the run clusters
// them. Blank lines at the end of a matrix are no rows, on every count.
TEST_F(ControlFileRuns, ARunsOwnMatrixBesideItsPowderFilesHasAsManyObjects) {
    const fs::path raw = RawFolder("raw");
    const Ended first = Run({"--output", (root_ / "first").string(), raw.string()});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string matrix = ReadFile(root_ / "first" / "correlations.txt");
    ASSERT_EQ(Numbers(matrix).size(), 16u);
    // A matrix as the program writes it and as an editor may leave it.
    struct Case {
        std::string name, text;
    };
    const std::vector<Case> cases{{"own", matrix}, {"more_blank_lines", matrix + "\r\n\r\n  \r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(root_ / c.name / "correlations.txt", c.text);
        const fs::path output = root_ / ("out_" + c.name);
        const Ended run =
            Run({"--control", ControlFile({{0, raw}, {4, root_ / c.name / "correlations.txt"}}, output).string()});
        const std::string errors = ReadFile(output / "errorlog.txt");
        EXPECT_EQ(run.status, 0) << run.out << run.err << errors;
        EXPECT_EQ(run.err.find("Inconsistent amount of data files"), std::string::npos) << run.err;
        EXPECT_EQ(errors.find("whereas Dataset"), std::string::npos) << errors;
        // Both sets were analysed, each with the four objects (as every combination was).
        const std::vector<std::string> combinations = LinesOf(output / "data_sets.dat");
        ASSERT_GE(combinations.size(), 4u) << run.out << run.err;
        for (std::size_t k = 0; k < combinations.size(); k += 2)
            EXPECT_EQ(LinesOf(output / combinations[k] / "membership.dat").size(), 4u) << combinations[k];
    }
}

TEST_F(ControlFileRuns, ASecondSetWithoutDataLeavesTheRunToTheFirst) {
    const fs::path empty = root_ / "empty";
    fs::create_directories(empty);
    const fs::path output = root_ / "out";
    const Ended run = Run({"--control", ControlFile({{0, RawFolder("raw")}, {0, empty}}, output).string()});
    const std::string log = ReadFile(output / "TROVlog.txt");
    ASSERT_EQ(run.status, 0) << run.out << run.err << ReadFile(output / "errorlog.txt");
    EXPECT_NE(log.find("No data files found for the specified location for Dataset 2"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(output / "results.ptrov"));
    // The first set was clustered in its own folder, where its matrix is, and is the run's
    // one combination.
    const std::vector<std::string> combination = [&] {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(output / "data_sets.dat"));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }();
    ASSERT_EQ(combination.size(), 2u);
    const fs::path set = output / combination[0];
    EXPECT_TRUE(fs::exists(set / "correlations.txt"));
    EXPECT_TRUE(fs::exists(set / "cluster_output.dat"));
    EXPECT_FALSE(fs::exists(set / "clustering.dat"));
    // Its clusters are printed: the two Cu3Au patterns in one.
    std::istringstream printed(run.out);
    bool together = false;
    for (std::string line; std::getline(printed, line);)
        if (line.find("  Group ") == 0 && line.find("Cu3Au-1.raw") != std::string::npos)
            together = line.find("Cu3Au-2.raw") != std::string::npos;
    EXPECT_TRUE(together) << run.out;
}

TEST_F(ControlFileRuns, ANumericSetIsPreparedAsATableAndARefusedOneIsLogged) {
    // Four entries with a row of variable names, as many as the powder set has files.
    const std::string table = WriteFourEntryTable();
    const fs::path output = root_ / "out";
    const fs::path raw = RawFolder("raw");
    Run({"--control", ControlFile({{0, raw}, {4, root_ / "numeric" / "table.dat"}}, output).string()});
    const std::string log = ReadFile(output / "TROVlog.txt");
    EXPECT_EQ(log.find("search.fgd"), std::string::npos) << log;
    EXPECT_EQ(log.find("Problems occurred when try to prepare the numeric data"), std::string::npos) << log;
    // The set's folder holds the table's matrix and copy.
    bool prepared = false;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.is_directory() && ReadFile(entry.path() / "processed.dat") == table) prepared = true;
    EXPECT_TRUE(prepared);

    // A table of one line is refused: the set is dropped, the run logs why and goes on without it,
    // and the job ends as failed, its last line naming the set.
    WriteFile(root_ / "numeric" / "short.dat", "only one line\r\n");
    const fs::path second = root_ / "out2";
    const Ended run = Run({"--control", ControlFile({{0, raw}, {4, root_ / "numeric" / "short.dat"}}, second).string()});
    const std::string why = "Problems occurred when try to prepare the numeric data for set 2 (Numeric).";
    EXPECT_NE(ReadFile(second / "TROVlog.txt").find(why), std::string::npos) << ReadFile(second / "TROVlog.txt");
    EXPECT_NE(ReadFile(second / "errorlog.txt").find(why), std::string::npos);
    EXPECT_NE(run.status, 0) << run.out << run.err << ReadFile(second / "errorlog.txt");
    EXPECT_TRUE(run.err.ends_with("trov_classify: the table of data set 2 (Numeric) was refused, as said above; the "
                                  "run went on with the other data sets without it.\n"))
        << run.err;
}

// A control file of one numeric set, the fragment road's table of three planted families of
// the real patterns: the pattern cluster program reads the set's data matrix as it takes one
// (header values, then the rows) and clusters it, no family mixed with another. A set the
// control file gives as a table (not ".txt") is a table whatever its own name holds.
TEST_F(ControlFileRuns, ANumericSetAloneIsClusteredByThePatternClusterProgram) {
    const fs::path families = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!fs::exists(families)) GTEST_SKIP() << "no families table (the fragment road fixture made none)";
    fs::create_directories(root_ / "study");
    fs::copy_file(families, root_ / "study" / "study_correlations.dat");
    for (const fs::path& table : {families, root_ / "study" / "study_correlations.dat"}) {
        SCOPED_TRACE(table.filename().string());
        const fs::path output = root_ / ("out_" + table.stem().string());
        const Ended run = Run({"--control", ControlFile({{4, table}}, output).string()});
        ASSERT_EQ(run.status, 0) << run.out << run.err << ReadFile(output / "errorlog.txt");
        const std::vector<std::string> matrix = LinesOf(output / "generate_matrix.dat");
        ASSERT_EQ(matrix.size(), 33u);
        EXPECT_EQ(matrix[3].rfind("A01\t", 0), 0u) << matrix[3];
        EXPECT_EQ(LinesOf(output / "membership.dat").size(), 30u);
        EXPECT_EQ(LinesOf(output / "labels.dat").size(), 30u);

        const std::vector<std::vector<std::string>> clusters = PrintedClusters(run.out);
        EXPECT_NE(run.out.find("Clusters: " + std::to_string(clusters.size()) + "\n"), std::string::npos) << run.out;
        std::string families_found;
        std::size_t rows = 0;
        for (const std::vector<std::string>& members : clusters) {
            ASSERT_FALSE(members.empty());
            const char family = members.front().front();
            for (const std::string& m : members) EXPECT_EQ(m.front(), family) << "a cluster mixes families: " << run.out;
            if (families_found.find(family) == std::string::npos) families_found += family;
            rows += members.size();
        }
        std::sort(families_found.begin(), families_found.end());
        EXPECT_EQ(families_found, "ABC") << run.out;
        EXPECT_EQ(rows, 30u) << run.out;
    }
}

// A control file as a user writes one beside a table of three planted families: the table's
// names row parted by blanks, its name relative to the control file, a short output line (so
// the run makes a fresh folder). The pattern cluster program finds the three families, each
// whole in a cluster of its own.
TEST_F(ControlFileRuns, ThreePlantedFamiliesOfAControlFilesTableAreThreeClusters) {
    const char* const centres[] = {"1.0 2.0 3.0", "4.0 0.5 1.0", "2.0 5.0 0.2"};
    const float offsets[] = {0.0f, 0.08f, -0.07f, 0.12f, -0.1f};
    std::string table = "Refcode v1 v2 v3\n";
    for (int f = 0; f < 3; ++f) {
        const std::vector<float> centre = Numbers(centres[f]);
        for (int k = 0; k < 5; ++k) {
            table += std::string(1, static_cast<char>('A' + f)) + std::to_string(k + 1);
            for (std::size_t v = 0; v < centre.size(); ++v)
                table += " " + std::to_string(centre[v] + offsets[(k + static_cast<int>(v)) % 5]);
            table += "\n";
        }
    }
    WriteFile(root_ / "num.dat", table);
    WriteFile(root_ / "num.ctl", "1\r\n4\r\n0\r\nnum.dat\r\nout\r\nEND\r\n");
    const Ended run = Run({"--control", (root_ / "num.ctl").string()});
    const std::string shown = run.out + run.err;
    ASSERT_EQ(run.status, 0) << shown;
    const auto at = run.out.find("Output folder: ");
    ASSERT_NE(at, std::string::npos) << shown;
    const fs::path output = run.out.substr(at + 15, run.out.find('\n', at) - at - 15);
    EXPECT_EQ(output.parent_path(), root_ / "tmp") << shown;
    EXPECT_EQ(LinesOf(output / "generate_matrix.dat").size(), 18u);
    EXPECT_NE(run.out.find("Clusters: 3\n"), std::string::npos) << shown;
    std::vector<std::vector<std::string>> clusters = PrintedClusters(run.out);
    ASSERT_EQ(clusters.size(), 3u) << shown;
    for (std::vector<std::string>& members : clusters) std::sort(members.begin(), members.end());
    std::sort(clusters.begin(), clusters.end());
    const std::vector<std::vector<std::string>> families = {
        {"A1", "A2", "A3", "A4", "A5"}, {"B1", "B2", "B3", "B4", "B5"}, {"C1", "C2", "C3", "C4", "C5"}};
    EXPECT_EQ(clusters, families) << shown;
}

// A powder set and a numeric set of as many entries: every combination the pattern cluster
// program analysed, the numeric set's too, has its membership.
TEST_F(ControlFileRuns, APowderSetAndANumericSetAreClusteredTogether) {
    WriteFourEntryTable();
    const fs::path output = root_ / "out";
    const Ended run =
        Run({"--control", ControlFile({{0, RawFolder("raw")}, {4, root_ / "numeric" / "table.dat"}}, output).string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err << ReadFile(output / "errorlog.txt");
    const std::vector<std::string> combinations = LinesOf(output / "data_sets.dat");
    ASSERT_EQ(combinations.size(), 6u);
    for (std::size_t k = 0; k < combinations.size(); k += 2)
        EXPECT_EQ(LinesOf(output / combinations[k] / "membership.dat").size(), 4u) << combinations[k];
}

// A cluster program that fails ends the job as failed on both roads, with the error log's
// reason: here a table of more columns than either cluster program takes (a row that does not
// line up with the others is refused before the cluster program starts).
TEST_F(ControlFileRuns, AFailedClusterProgramEndsTheJobWithItsReason) {
    std::string wide = "Refcode";
    for (int j = 1; j <= 4001; ++j) wide += "\tv" + std::to_string(j);
    for (const char* row : {"A", "B", "C"}) {
        wide += std::string("\n") + row;
        for (int j = 1; j <= 4001; ++j) wide += "\t" + std::to_string((j * 7 + row[0]) % 10);
    }
    WriteFile(root_ / "numeric" / "bad.dat", wide + "\n");
    const fs::path table = root_ / "numeric" / "bad.dat";
    const std::vector<std::vector<std::string>> roads = {
        {"--fragments", table.string(), "--output", (root_ / "fragments").string()},
        {"--control", ControlFile({{4, table}}, root_ / "control").string()},
    };
    for (const std::vector<std::string>& args : roads) {
        const Ended run = Run(args);
        EXPECT_NE(run.status, 0) << args[0] << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("the cluster program failed"), std::string::npos) << args[0] << "\n" << run.err;
        EXPECT_NE(run.err.find("ERROR: Too many columns of data ( 4001) when generating a distance matrix"),
                  std::string::npos)
            << args[0] << "\n" << run.err;
    }
}

// A data folder that is not there, and a pattern cluster program that is not where it was asked
// for: each ends the job as failed with a message that names the folder and what to do, and no
// bare error number or "File not found" line stands before it.
TEST_F(ControlFileRuns, AMissingDataFolderOrClusterProgramIsNamedWithWhatToDo) {
    const Ended noData = Run({"--output", (root_ / "out1").string(), (root_ / "no such folder").string()});
    EXPECT_EQ(noData.status, 1) << noData.out << noData.err;
    EXPECT_EQ(noData.err, "trov_classify: the data folder " + (root_ / "no such folder").string() + " does not exist.\n");

    const fs::path raw = RawFolder("raw");
    const fs::path nowhere = root_ / "no programs";
    const Ended noProgram = Run({"--output", (root_ / "out2").string(), "--trovclus", (nowhere / "trovclus").string(),
                                 raw.string()});
    EXPECT_NE(noProgram.status, 0) << noProgram.out << noProgram.err;
    const std::string said = "The cluster program trovclus is not in the folder " + nowhere.string() + ".";
    const std::string errors = ReadFile(root_ / "out2" / "errorlog.txt");
    for (const std::string& text : {noProgram.err, errors}) {
        EXPECT_NE(text.find(said), std::string::npos) << text;
        EXPECT_NE(text.find("Install the program again"), std::string::npos) << "no word of what to do\n" << text;
        for (const std::string& line : LinesIn(text))
            EXPECT_TRUE(line != "53" && line.find("File not found") == std::string::npos) << text;
    }
}

// The whole real data folder: the files the readers leave out are named in the run log with
// what they are, and the others load.
TEST_F(ControlFileRuns, FilesOfAKindTheReadersLeaveOutAreLoggedWithTheirKind) {
    const Ended run = Run({"--output", (root_ / "out").string(), data_.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string log = ReadFile(root_ / "out" / "TROVlog.txt");
    const std::string counts = "It is an XRDML file that keeps its intensities in a <counts> element, which is not "
                               "read: only XRDML files with an <intensities> element are.";
    // trov_classify follows no regional format: "." is the only decimal point it reads.
    const std::string commas = "Its numbers are written with decimal commas, which trov_classify never takes for "
                               "decimal points: write \".\" as the decimal point to have it read.";
    const std::string pairs = "Its lines hold no x,y pairs parted by a comma, the only layout in which a CSV file is read.";
    const std::string csvCommas = "Its numbers are written with decimal commas, which trov_classify never takes for "
                                  "decimal points: write \".\" as the decimal point, and a comma between x and y, to "
                                  "have it read.";
    const std::vector<std::pair<std::string, std::string>> unread = {
        {"examples.xrdml", counts}, {"na2co2teo6-zn30.xrdml", counts}, {"test2.csv", pairs}, {"test4.csv", pairs}};
    for (const auto& [file, note] : unread) {
        if (!fs::exists(data_ / file)) continue;
        EXPECT_NE(log.find("File " + file + " appears to have no profile data. " + note), std::string::npos)
            << file << "\n" << log;
    }
    // Files written with decimal commas are not read, whatever part of them could be.
    for (const auto& [file, note] : std::vector<std::pair<std::string, std::string>>{{"with_commas.txt", commas},
                                                                                      {"test3.csv", csvCommas}}) {
        if (!fs::exists(data_ / file)) continue;
        EXPECT_NE(log.find("File " + file + " was not read. " + note), std::string::npos) << file << "\n" << log;
    }
    for (const char* file : {"empyrean.xrdml", "BT86.raw", "xy_text.txt", "1517474.cif"}) {
        if (!fs::exists(data_ / file)) continue;
        EXPECT_NE(log.find(std::string(": ") + file + " loaded successfully."), std::string::npos) << file << "\n" << log;
    }
}

// A table of one variable whose names row is parted by a tab is read on both roads: the names
// row stays the names row and every row is an object.
TEST_F(ControlFileRuns, AOneVariableTableIsRead) {
    WriteFile(root_ / "numeric" / "one.dat", kOneVariable);
    const fs::path table = root_ / "numeric" / "one.dat";
    struct Road {
        std::vector<std::string> args;
        fs::path output;
    };
    const std::vector<Road> roads = {
        {{"--fragments", table.string(), "--output", (root_ / "fragments").string()}, root_ / "fragments"},
        {{"--control", ControlFile({{4, table}}, root_ / "control").string()}, root_ / "control"},
    };
    for (const Road& road : roads) {
        const Ended run = Run(road.args);
        EXPECT_EQ(run.status, 0) << road.args[0] << "\n" << run.out << run.err << ReadFile(road.output / "errorlog.txt");
        EXPECT_EQ(LinesOf(road.output / "membership.dat").size(), 8u) << road.args[0];
        std::vector<std::string> printed;
        for (const std::vector<std::string>& members : PrintedClusters(run.out))
            printed.insert(printed.end(), members.begin(), members.end());
        std::sort(printed.begin(), printed.end());
        EXPECT_EQ(printed, (std::vector<std::string>{"O1", "O2", "O3", "O4", "P1", "P2", "P3", "P4"}))
            << road.args[0] << "\n" << run.out;
    }
}

// The job's listing names the groups and the cut as the results window lists them for the same
// run: the groups lettered A, B, C... in the dendrogram's order from the left, each with its
// members in that order, and the cut as the similarity the window shows (three decimals), not
// the cluster program's numbers and distance. On both roads: a ConQuest result and a numeric
// table through "--fragments" (members by label), the real powder files through the run driver
// (members by file name).
TEST_F(ControlFileRuns, TheListingNamesTheGroupsAndTheCutAsTheResultsWindowDoes) {
    const fs::path road = TROV_FRAGMENT_ROAD_DIR;
    if (!fs::exists(road / "carboxylate" / "X.cor")) GTEST_SKIP() << "no carboxylate hits (the fragment road fixture made none)";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        fs::path output;
    };
    const std::vector<Case> cases = {
        {"ConQuest result", {"--fragments", (road / "carboxylate" / "X.cor").string(), "--output", (root_ / "cor").string()}, root_ / "cor"},
        {"numeric table", {"--fragments", (road / "numeric" / "families.dat").string(), "--output", (root_ / "table").string()}, root_ / "table"},
        {"powder files", {"--output", (root_ / "powder").string(), RawFolder("raw").string()}, root_ / "powder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended run = Run(c.args);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        // The window names a fragment by its line of "labels.dat", a pattern by its file name.
        const std::vector<std::string> labels = [&] {
            std::vector<std::string> words;
            for (const std::string& line : LinesOf(c.output / "labels.dat")) {
                std::istringstream in(line);
                std::string word;
                in >> word;
                words.push_back(word);
            }
            return words;
        }();
        trov::app::DataArchive samples;
        fs::path database;
        for (const auto& entry : fs::directory_iterator(c.output))
            if (entry.path().filename().string().rfind("SampleDatabase_", 0) == 0) database = entry.path();
        const bool patterns = !database.empty() && samples.OpenFile(database.string(), false) == 0;
        const Listing window = WindowListing(c.output, [&](std::int32_t k) {
            if (patterns) return samples.itemName(k);
            return k >= 1 && static_cast<std::size_t>(k) <= labels.size() ? labels[static_cast<std::size_t>(k - 1)]
                                                                          : std::string();
        });
        if (patterns) samples.CloseArchive();
        ASSERT_FALSE(window.groups.empty()) << "the window's code found no groups in " << c.output;
        EXPECT_EQ(Shown(PrintedListing(run.out)), Shown(window)) << run.out;
    }
}

// A measured data set, every file its own 2θ range (so that most pairs meet over a window of
// their own): the matrix the job writes is the one the single-pair measure gives pair by pair
// over the processed patterns the job kept, weighted as its log says.
TEST_F(ControlFileRuns, AMeasuredDataSetIsMatchedPairByPair) {
    const auto parts = trov::app::test::RealMixtureParts();
    ASSERT_GE(parts.parts.size(), 2u);
    trov::app::test::MeasuredSet set;
    set.count = 60;
    set.seed = 3;
    trov::app::test::WriteMeasuredFolder(root_ / "measured", parts, set);
    std::vector<std::string> starts;
    for (const auto& entry : fs::directory_iterator(root_ / "measured"))
        starts.push_back(ReadFile(entry.path()).substr(0, 7));
    std::sort(starts.begin(), starts.end());
    EXPECT_GT(std::unique(starts.begin(), starts.end()) - starts.begin(), 50) << "the files share their ranges";

    const fs::path output = root_ / "out";
    const Ended run = Run({"--output", output.string(), (root_ / "measured").string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string log = ReadFile(output / "TROVlog.txt");
    ASSERT_NE(log.find("Spearman test, with weight 0.5\r\nParametric test, with weight 0.5\r\n"), std::string::npos)
        << log;
    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().rfind("SampleDatabase_", 0) == 0) database = entry.path();
    ASSERT_FALSE(database.empty());

    // The kept patterns in the job's order, each pair through the single-pair measure.
    ArchiveHandle db = Archive_New();
    ASSERT_EQ(Archive_Open(db, database.c_str(), 0), 0);
    const std::int32_t n = Archive_Count(db);
    ASSERT_EQ(n, set.count);
    std::vector<PatternHandle> patterns;
    for (std::int32_t k = 1; k <= n; ++k) {
        patterns.push_back(Pattern_New());
        ASSERT_EQ(Archive_GetPattern(db, patterns.back(), k), 0) << k;
    }
    std::vector<float> value(static_cast<std::size_t>(n) * n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = i; j < n; ++j) {
            float pearson = 0;
            const float rs = Spearman_Match_range(patterns[i], patterns[j], 0, &pearson, 0, 0);
            // Weighted as the library weighs them: the full-profile distance (not asked for) first.
            value[i * n + j] = value[j * n + i] = 0.0f + 1.0f * pearson * 0.5f + 1.0f * rs * 0.5f;
        }
    for (PatternHandle& p : patterns) Pattern_Destroy(&p);
    Archive_Destroy(&db);
    std::string expected;
    char cell[64];
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            std::snprintf(cell, sizeof cell, "%.4f\t", static_cast<double>(value[i * n + j]));
            expected += cell;
        }
        expected += "\n";
    }
    EXPECT_EQ(ReadFile(output / "correlations_offsets.txt"), expected);
    EXPECT_EQ(Numbers(ReadFile(output / "correlations.txt")), Numbers(expected));
}

// "--output" names the output folder whatever its length; a short relative name is a folder
// of the current one.
TEST_F(ControlFileRuns, AShortOutputNameIsTheOutputFolder) {
    const fs::path raw = RawFolder("raw");
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    const Ended run = Run({"--output", "o5", raw.string()}, work);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Output folder: " + (work / "o5").string() + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(work / "o5" / "TROVlog.txt"));
    EXPECT_TRUE(fs::exists(work / "o5" / "membership.dat"));
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "tmp"))
        EXPECT_NE(entry.path().filename(), "TROVlog.txt") << "a run folder in the temporary folder: " << entry.path();
}

}  // namespace
