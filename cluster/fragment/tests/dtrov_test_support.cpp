/*
 * Builds the text a run reads, runs the program in the test's own folder and picks results out of
 * what it leaves behind. Control::Text and DataMatrixText only return strings, so nothing reaches
 * the disk until a caller passes them to WriteFile. Run and the fixtures share the run pointer,
 * and the Dialogs record in sink is read back by Positions and Statuses in the order of the calls.
 */
#include "cluster/fragment/tests/dtrov_test_support.h"

#include <cmath>
#include <sstream>

#include "cluster/engine/tests/realistic_matrix.h"
#include "platform/fixed_field.h"

namespace dtrov::testing {

std::string Control::Text() const {
    std::ostringstream out;
    // Fields are told apart by their place alone, so the order here must stay that of the control
    // file. The cut and the spares go out exactly as given, which lets a test put in text that is
    // no number.
    out << "/runs/out/\n"
        << method << "\n"
        << verbose << "\n"
        << debug << "\n"
        << cut << "\n"
        << dendrogramOnly << "\n"
        << guard << "\n"
        << x << "\n"
        << y << "\n"
        << treeHeader << "\n"
        << spare1 << "\n"
        << spare2 << "\n";
    return out.str();
}

std::string DataMatrixText(const std::vector<std::vector<double>>& rows, double lambda,
                           const std::vector<double>& weights, bool labels) {
    std::ostringstream out;
    // Nine significant digits are enough to carry a single-precision value through text unchanged.
    out.precision(9);
    out << (labels ? 1 : 0) << "\n" << lambda << "\n" << (weights.empty() ? 0 : 1) << "\n";
    if (!weights.empty()) {
        for (double w : weights) out << w << " ";
        out << "\n";
    }
    out << "query fragment\n";
    // The first row sets the width of the header, so the rows must be equally long unless a test
    // wants a mismatch.
    const std::size_t columns = rows.empty() ? 0 : rows[0].size();
    if (labels) out << "Refcode";
    // Two columns give "Refcode P1 P2" with labels and "P1 P2" without, so no blank leads the
    // line.
    for (std::size_t j = 1; j <= columns; ++j) out << (labels || j > 1 ? " " : "") << "P" << j;
    out << "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (labels) out << "O" << i + 1;
        for (std::size_t j = 0; j < rows[i].size(); ++j) out << (labels || j > 0 ? "\t" : "") << rows[i][j];
        out << "\n";
    }
    return out.str();
}

std::vector<std::vector<double>> MeasuredFeatures(int rows, int columns, unsigned seed) {
    const auto phases = trovclus::testing::MeasuredPhases(TROV_REAL_DATA_DIR);
    if (phases.empty()) return {};
    const auto profiles = trovclus::testing::MixtureProfiles(phases, rows, seed);
    std::vector<std::vector<double>> out;
    for (const auto& p : profiles) {
        std::vector<double> row(static_cast<std::size_t>(columns), 0.0);
        // Integer division: 100 points in 6 columns give windows of 16, and the last 4 points are
        // not used. The profile needs at least as many points as there are columns, or the mean
        // below divides by 0.
        const std::size_t width = p.size() / static_cast<std::size_t>(columns);
        for (int j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < width; ++k) sum += p[static_cast<std::size_t>(j) * width + k];
            // Three decimals, as a table of measured values would hold them.
            row[static_cast<std::size_t>(j)] = std::round(sum / static_cast<double>(width) * 1000.0) / 1000.0;
        }
        out.push_back(row);
    }
    return out;
}

void RunFolder::SetUp() { EngineFolder::SetUp(); }

void RunFolder::Run(const Control& c) {
    WriteFile("clustering.dat", c.Text());
    run = std::make_unique<RunState>();
    // Set before RunDtrov, as the run state has just been replaced and holds its default again.
    run->E.StartWaitSeconds = 0.0;
    RunDtrov(*run);
}

std::vector<int> RunFolder::Positions() const {
    std::vector<int> out;
    for (const auto& call : sink->calls)
        if (call.rfind("pos ", 0) == 0) out.push_back(std::stoi(call.substr(4)));
    return out;
}

std::vector<std::string> RunFolder::Statuses() const {
    std::vector<std::string> out;
    for (const auto& call : sink->calls)
        if (call.rfind("status ", 0) == 0) out.push_back(call.substr(7));
    return out;
}

std::vector<double> RunFolder::Numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // A word counts only when strtod uses it up: "0.5" is kept, "0.5," and "12a" are dropped,
        // while "nan" still passes as a number.
        if (end && *end == '\0' && end != word.c_str()) out.push_back(v);
    }
    return out;
}

}  // namespace dtrov::testing

#include "cluster/engine/files.h"
#include "cluster/fragment/tests/modules_fixture.h"

namespace dtrov::testing {

// Needs a run with its files open. The run state itself stays, so tests can still look at N or
// NClust afterwards.
void Modules::CloseSet() {
    trovclus::CLOSE_LOGFILE(run->E);
    CLOSE_FILES(*run, false);
    run->E.Units.Close(kErrorSlot, true);
}

}  // namespace dtrov::testing
