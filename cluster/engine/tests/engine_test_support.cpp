/*
 * Gives each engine test a temporary folder as its current directory, a new engine and a recording
 * sink in place of the dialogs, and undoes all of it afterwards. It also builds matrices with
 * repeating rows and runs external scripts whose output tests compare with the engine's. Because
 * the current directory belongs to the whole process, tests using the fixture cannot run in
 * parallel threads.
 */
#include "cluster/engine/tests/engine_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "cluster/engine/tests/realistic_matrix.h"

namespace fs = std::filesystem;

namespace trovclus::testing {

std::vector<std::string> RecordingSink::Messages() const {
    std::vector<std::string> out;
    // The prefix is cut off, so a message reads as its title, a bar and its text.
    for (const auto& c : calls)
        if (c.rfind("msg ", 0) == 0) out.push_back(c.substr(4));
    return out;
}

void EngineFolder::SetUp() {
    previous_ = fs::current_path();
    std::string templ = (fs::temp_directory_path() / "trovclus_test_XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so templ holds the real folder name
    // only after this call.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    folder = templ;
    fs::current_path(folder);
    engine = std::make_unique<EngineState>();
    engine->StartWaitSeconds = 0.0;
    sink = std::make_shared<RecordingSink>();
    oldSink_ = trov::SetDialogsSink(sink);
}

void EngineFolder::TearDown() {
    // The engine goes first, while its folder is still the current one; the folder is left before
    // it is removed.
    engine.reset();
    trov::SetDialogsSink(oldSink_);
    fs::current_path(previous_);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(folder, ec);
}

void EngineFolder::WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// A missing file reads as an empty string, so use Exists to tell the two apart.
std::string EngineFolder::ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool EngineFolder::Exists(const std::string& name) { return fs::exists(name); }

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// three.
std::vector<std::string> EngineFolder::Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void EngineFolder::WriteMatrix(const std::string& name, const std::vector<std::vector<double>>& rows) {
    WriteFile(name, CorrelationText(rows));
}

// The fixed seed makes the table the same on every run. At least one distinct row is required, as
// the ranges start from kinds[0].
std::vector<std::vector<double>> RepeatedRowSimilarities(int n, int distinct) {
    std::mt19937 gen(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<double>> kinds(static_cast<std::size_t>(distinct));
    for (int k = 0; k < distinct; ++k) {
        const double size = k % 2 == 0 ? 12.0 : 20.0;
        kinds[static_cast<std::size_t>(k)] = {size + u(gen), size / 4 + u(gen), size / 24 + 0.1 * u(gen)};
    }
    std::vector<double> range(3, 0.0);
    for (int j = 0; j < 3; ++j) {
        double low = kinds[0][j], high = kinds[0][j];
        for (const auto& kind : kinds) {
            low = std::min(low, kind[j]);
            high = std::max(high, kind[j]);
        }
        // A column without spread gets a range of 1 to avoid dividing by zero, as happens when
        // distinct is 1.
        range[j] = high > low ? high - low : 1.0;
    }
    std::vector<std::vector<double>> s(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const auto& x = kinds[static_cast<std::size_t>(a % distinct)];
            const auto& y = kinds[static_cast<std::size_t>(b % distinct)];
            double d = 0.0;
            // Each column adds at most 1/3, so the distance stays between 0 and 1: rows at
            // opposite ends of all three columns get a similarity of 0, equal rows get 1.
            for (int j = 0; j < 3; ++j) d += (x[j] - y[j]) * (x[j] - y[j]) / (range[j] * range[j]) / 3.0;
            s[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = std::round((1.0 - std::sqrt(d)) * 1000.0) / 1000.0;
        }
    return s;
}

bool RunScript(const std::string& interpreter, const std::string& options, const std::string& extension,
               const std::string& script, std::string& output) {
    if (!fs::exists(interpreter)) return false;
    // The process id in the name keeps test programs running at the same time from overwriting
    // each other's script.
    const std::string file =
        (fs::temp_directory_path() / ("trovclus_script_" + std::to_string(::getpid()) + extension)).string();
    // The temporary stream closes at the end of the statement, so the script is fully written
    // before the interpreter starts.
    std::ofstream(file) << script;
    const std::string command = interpreter + options + " " + file + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char buf[4096];
    output.clear();
    while (std::size_t got = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, got);
    // Output is read to its end before this, and it stays filled even when the exit status makes
    // the function return false.
    const int rc = ::pclose(pipe);
    fs::remove(file);
    return rc == 0;
}

bool RunPython(const std::string& script, std::string& output) {
    return RunScript(TROV_PYTHON, "", ".py", script, output);
}

}  // namespace trovclus::testing
