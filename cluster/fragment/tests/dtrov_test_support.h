#pragma once
// A private folder per test with a fresh run state for every run of the program, the control
// file, data matrices as the main program writes them, and a record of the Dialogs calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/fragment/run.h"

namespace dtrov::testing {

// Lines 2 to 12 of "clustering.dat".
struct Control {
    int method = 7, verbose = 0, debug = 0;
    std::string cut = "0.5";
    int dendrogramOnly = 0, guard = 0, x = 0, y = 0, treeHeader = 0;
    std::string spare1 = "0.5", spare2 = "0.5";
    std::string Text() const;
};

// "generate_matrix.dat": labels flag, lambda, weights flag (and the weights when given), a
// query line, the header row ("Refcode" and one name per column) and the rows, each led by
// "O<number>" when labels is set.
std::string DataMatrixText(const std::vector<std::vector<double>>& rows, double lambda,
                           const std::vector<double>& weights = {}, bool labels = true);

// Rows of features made from the measured patterns: each row a noisy, shifted mixture of them,
// its profile averaged over columns windows; empty when the real-data folder is absent.
std::vector<std::vector<double>> MeasuredFeatures(int rows, int columns, unsigned seed = 7);

class RunFolder : public trovclus::testing::EngineFolder {
protected:
    void SetUp() override;
    // Writes the control file and runs the program once on a fresh run state (kept in run).
    void Run(const Control& c = {});
    // The positions and status texts the progress bar was given.
    std::vector<int> Positions() const;
    std::vector<std::string> Statuses() const;
    // Numbers of a text, whitespace-separated (asterisks and words are skipped).
    static std::vector<double> Numbers(const std::string& text);

    std::unique_ptr<RunState> run;
};

}  // namespace dtrov::testing
