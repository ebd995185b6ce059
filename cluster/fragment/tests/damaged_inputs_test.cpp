// The program run as a process on folders made from fuzzer-made inputs: each ends on the
// error path of the step that reads the damaged file, with its message and log lines, and
// releases the main program's wait by deleting the control file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cluster/fragment/tests/dtrov_test_support.h"

namespace fs = std::filesystem;

namespace dtrov::testing {
namespace {

fs::path FuzzFile(const std::string& name) { return fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz" / name; }

// A fuzz input holds the folder's files in this order, separated by lines "=====": an empty
// part stands for a missing file.
const char* const kParts[] = {"generate_matrix.dat", "clustering.dat", "new_data.dat", "variables.dat", "labels.dat"};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DamagedInputs : public RunFolder {
protected:
    // Lays the parts of the fuzz input out in the folder; false when the input is not there.
    bool LayOut(const std::string& name) {
        const fs::path file = FuzzFile(name);
        if (!fs::exists(file)) return false;
        std::istringstream in(Slurp(file));
        std::vector<std::string> parts(1);
        for (std::string line; std::getline(in, line);) {
            if (line == "=====") {
                parts.emplace_back();
                continue;
            }
            parts.back() += line + "\n";
        }
        EXPECT_LE(parts.size(), std::size(kParts));
        for (std::size_t k = 0; k < parts.size() && k < std::size(kParts); ++k)
            if (!parts[k].empty()) WriteFile(kParts[k], parts[k]);
        return true;
    }

    // Runs the built program in the folder with a private temporary folder; its messages.
    std::vector<std::string> RunProgram() {
        const fs::path scratch = folder.parent_path() / (folder.filename().string() + "-tmp");
        fs::create_directories(scratch);
        const fs::path errors = scratch / "stderr.txt";
        const std::string command = "cd '" + folder.string() + "' && TMPDIR='" + scratch.string() + "' " +
                                    DTROV_PROGRAM + " 2>'" + errors.string() + "'";
        const int rc = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(rc)) << "the program ended on a signal";
        EXPECT_EQ(WEXITSTATUS(rc), 0);
        std::vector<std::string> messages;
        for (const std::string& line : Lines(Slurp(errors)))
            if (line.rfind("dTROV Error: ", 0) == 0) messages.push_back(line.substr(13));
        fs::remove_all(scratch);
        return messages;
    }
};

TEST_F(DamagedInputs, ALabelsFlagBeyondTheItemsOfARowIsAnUnreadableMatrix) {
    if (!LayOut("dtrov-labels-flag-past-columns.dat")) GTEST_SKIP() << "no fuzz data folder";
    const std::string matrix = ReadFile("generate_matrix.dat");
    const std::string extra = ReadFile("new_data.dat");
    EXPECT_EQ(RunProgram(), (std::vector<std::string>{"Error reading the matrix file", "Error generating distance matrix"}));
    const std::vector<std::string> errors = Lines(ReadFile("errorlog.txt"));
    ASSERT_GE(errors.size(), 3u) << "the error log tells what failed";
    EXPECT_EQ(std::vector<std::string>(errors.begin(), errors.begin() + 3),
              (std::vector<std::string>{"ERROR: Error reading the matrix file", "", " Error generating distance matrix"}));
    EXPECT_FALSE(Exists("clustering.dat")) << "the wait is released";
    EXPECT_EQ(ReadFile("generate_matrix.dat"), matrix);
    EXPECT_EQ(ReadFile("new_data.dat"), extra);
    EXPECT_FALSE(Exists("cluster_output.dat"));
}

TEST_F(DamagedInputs, ARowCountBeyondTheCapacityIsAnUnreadableVariablesMatrix) {
    if (!LayOut("dtrov-variables-count-cast.dat")) GTEST_SKIP() << "no fuzz data folder";
    const std::string variables = ReadFile("variables.dat");
    EXPECT_EQ(RunProgram(), std::vector<std::string>{"Error reading geometry matrix "});
    EXPECT_EQ(Lines(ReadFile("errorlog.txt")), std::vector<std::string>{" Error reading geometry matrix."});
    EXPECT_FALSE(Exists("clustering.dat"));
    EXPECT_EQ(ReadFile("variables.dat"), variables);
    EXPECT_EQ(ReadFile("linear_plot.dat"), "") << "no plot is written";
}

}  // namespace
}  // namespace dtrov::testing
