#pragma once
// Runs a short script under Debian's Python (with numpy and scipy) for tests that compare the
// library with an independent implementation. The script reads its input file and prints its
// answers; it exits with 77 when a module it needs is missing, and the test then skips.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace trov::test {

// Standard output of the script run with the input text in a file named by its first
// argument; nothing when the interpreter or one of the script's modules is missing.
// Any other failure gives the text "error: ..." so that the comparison fails visibly.
inline std::optional<std::string> RunPython(const std::string& script, const std::string& input) {
    const std::filesystem::path python = TROV_PYTHON;
    if (!std::filesystem::exists(python)) return std::nullopt;
    char folderTemplate[] = "/tmp/trov_oracle_XXXXXX";
    if (!mkdtemp(folderTemplate)) return std::string("error: no temporary folder");
    const std::filesystem::path folder = folderTemplate;
    const auto scriptFile = folder / "oracle.py", inputFile = folder / "input.txt", outputFile = folder / "output.txt";
    std::ofstream(scriptFile) << script;
    std::ofstream(inputFile) << input;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {python.string(), scriptFile.string(), inputFile.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) waitpid(pid, &status, 0);
    std::ostringstream out;
    out << std::ifstream(outputFile).rdbuf();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (spawned != 0) return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "error: script failed\n" + out.str();
    return out.str();
}

// The numbers of a text, in order.
inline std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word) values.push_back(std::strtod(word.c_str(), nullptr));
    return values;
}

}  // namespace trov::test
