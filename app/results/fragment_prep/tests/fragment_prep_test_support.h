#pragma once
// Shared set-up of the preparation's tests: the core's test set-up, the program values of a
// fresh process, an input and an output folder with the logs in the output folder, and a front
// end that records every call.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/tests/core_test_support.h"
#include "app/results/fragment_prep/fragment_run_preparation.h"
#include "app/shell/program_values.h"
#include "platform/text_lines.h"

namespace trov::app::test {

namespace fs = std::filesystem;

// The calls a recording front end saw and what it does when called.
struct FrontEndRecord {
    std::vector<std::vector<std::string>> cifCalls;     // fgd, cor, cif, log, number
    std::vector<std::string> cifBlocks;                 // the data block of each call
    std::vector<std::int32_t> cifPlaces;                // and its place in the file (0: none given)
    std::vector<std::vector<std::string>> symMapCalls;  // the ten arguments as texts
    int chooserCalls = 0;
    std::vector<bool> setUps;
    std::vector<std::string> chosen;                    // what the CIF chooser answers
    std::int32_t cifResult = 0;
    std::vector<std::int32_t> cifResults;               // per call, in place of cifResult where given
    std::int32_t symMapResult = 0;
    // What the mapping writes: "search_selected.cor" and the parameter table.
    bool writeSelected = true;
    bool writeTable = true;
    std::string tableText = "refcode\tD1\tD2\r\nAAA\t1.5\t2.5\r\nBBB\t1.6\t2.4\r\n";
    std::vector<bool> lookupBeforeCif;                  // whether "lut.dat" was there at each call
};

class PrepTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        LoadPreferences();
        ResetProgramValues();
        in_ = Home() / "in";
        out_ = Home() / "out";
        fs::create_directories(in_);
        fs::create_directories(out_);
        SetRunLogFile(RunLogFileIn(out_.string()));
        SetErrorLogFile(ErrorLogFileIn(out_.string()));
        previous_ = SetFragmentFrontEnd({});
    }
    void TearDown() override {
        SetFragmentFrontEnd(previous_);
        ResetProgramValues();
        CoreTest::TearDown();
    }

    // Installs a front end that records into record_.
    void Record() {
        FragmentFrontEnd f;
        f.cifIn = [this](const std::string& fgd, const std::string& cor, const std::string& cif,
                         const std::string& log, std::int32_t number, const std::string& block, std::int32_t place) {
            record_.cifCalls.push_back({fgd, cor, cif, log, std::to_string(number)});
            record_.cifBlocks.push_back(block);
            record_.cifPlaces.push_back(place);
            record_.lookupBeforeCif.push_back(fs::exists(log + "lut.dat"));
            WriteFile(log + "lut.dat", " 1 2 3 4\n");
            const std::size_t call = record_.cifCalls.size() - 1;
            return call < record_.cifResults.size() ? record_.cifResults[call] : record_.cifResult;
        };
        f.doSymMap = [this](const std::string& fgd, const std::string& cor, const std::string& selFgd,
                            const std::string& selCor, const std::string& table, const std::string& log,
                            std::int32_t verbose, std::int32_t hide, const std::string& preLog, std::int32_t mode) {
            record_.symMapCalls.push_back({fgd, cor, selFgd, selCor, table, log, std::to_string(verbose),
                                           std::to_string(hide), preLog, std::to_string(mode)});
            if (record_.symMapResult == 0) {
                if (record_.writeSelected) WriteFile(selCor, "selected\n");
                if (record_.writeTable) WriteFile(table, record_.tableText);
            }
            return record_.symMapResult;
        };
        f.chooseCifFiles = [this] {
            ++record_.chooserCalls;
            return record_.chosen;
        };
        f.setUp = [this](bool interactive) { record_.setUps.push_back(interactive); };
        SetFragmentFrontEnd(f);
    }

    std::string Out() const { return out_.string() + "/"; }
    std::vector<std::string> MatrixLines() const {
        return ReadTextLines(out_ / "generate_matrix.dat").value_or(std::vector<std::string>{});
    }

    fs::path in_, out_;
    FrontEndRecord record_;
    FragmentFrontEnd previous_;
};

}  // namespace trov::app::test
