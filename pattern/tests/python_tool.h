#pragma once
// Runs a short script under Debian's interpreter (numpy, scipy, pywt) for tests that compare
// with an independent tool. Each test skips when the interpreter or a module is missing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace trov::pattern::testing {

// Whether the interpreter can import the modules (for example "numpy, pywt").
inline bool PythonHas(const std::string& modules) {
    if (!std::filesystem::exists(TROV_PYTHON)) return false;
    const std::string command = std::string(TROV_PYTHON) + " -c 'import " + modules + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the script and returns the numbers it prints (whitespace separated); none on failure.
inline std::optional<std::vector<double>> RunPython(const std::string& script) {
    char name[] = "/tmp/trov_pyXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return std::nullopt;
    close(fd);
    { std::ofstream(name) << script; }
    const std::string command = std::string(TROV_PYTHON) + " " + name;
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    if (pipe) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    }
    const int status = pipe ? pclose(pipe) : -1;
    std::filesystem::remove(name);
    if (status != 0) return std::nullopt;
    std::vector<double> values;
    std::istringstream in(text);
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// A list of numbers as a Python list literal.
template <class T> std::string PyList(const T* v, std::size_t n) {
    std::ostringstream out;
    out.precision(17);
    out << "[";
    for (std::size_t i = 0; i < n; ++i) out << (i ? "," : "") << static_cast<double>(v[i]);
    out << "]";
    return out.str();
}

}  // namespace trov::pattern::testing
