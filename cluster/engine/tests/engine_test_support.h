#pragma once
// A private output folder per test, a fresh engine state working in it, and a record of
// what reached the Dialogs library.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cluster/engine/engine_state.h"
#include "platform/dialogs/dialogs.h"

namespace trovclus::testing {

struct RecordingSink : trov::DialogsSink {
    std::vector<std::string> calls;
    bool createAnswer = true;
    bool CreateBar() override {
        calls.push_back("create");
        return createAnswer;
    }
    void SetStatus(std::string_view t) override { calls.push_back("status " + std::string(t)); }
    void SetPosition(std::int32_t p) override { calls.push_back("pos " + std::to_string(p)); }
    void DestroyBar() override { calls.push_back("destroy"); }
    void Message(std::string_view t, std::string_view title) override {
        calls.push_back("msg " + std::string(title) + "|" + std::string(t));
    }
    std::vector<std::string> Messages() const;
};

class EngineFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void WriteFile(const std::string& name, const std::string& text);
    static std::string ReadFile(const std::string& name);
    static bool Exists(const std::string& name);
    static std::vector<std::string> Lines(const std::string& text);
    // A correlation matrix file with values in 6 columns, 3 decimals, each followed by a blank.
    static void WriteMatrix(const std::string& name, const std::vector<std::vector<double>>& rows);

    std::unique_ptr<EngineState> engine;
    std::shared_ptr<RecordingSink> sink;
    std::filesystem::path folder;

private:
    std::filesystem::path previous_;
    std::shared_ptr<trov::DialogsSink> oldSink_;
};

// The similarities of a table of n rows of three measures that cycle through `distinct` rows
// (1 - the Euclidean distance over the range-scaled columns, to three decimals as
// "correlations.txt" holds them): a matrix whose rows repeat exactly, of rank far below n.
std::vector<std::vector<double>> RepeatedRowSimilarities(int n, int distinct);

// Runs a script with an interpreter and gives its standard output; false when the
// interpreter is missing or the script fails.
bool RunScript(const std::string& interpreter, const std::string& options, const std::string& extension,
               const std::string& script, std::string& output);
// Runs a Python script with Debian's interpreter; false when it or its modules are missing.
bool RunPython(const std::string& script, std::string& output);

}  // namespace trovclus::testing
