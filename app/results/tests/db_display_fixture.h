#pragma once
// A numeric-table run for the database results window: a data matrix of 16 samples in three
// families over five variables, clustered by the fragment cluster program (Data and "Variables"
// result sets) once, kept in the
// build folder and copied into each test's own folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace trov::app::test {

// How often part stands in text.
inline int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Writes the data matrix into folder (made when missing) and runs the fragment cluster
// program there. False when the program made no run.
inline bool MakeNumericRun(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::uniform_real_distribution<double> centre(-5.0, 5.0);
    {
        std::ofstream matrix(folder / "generate_matrix.dat");
        matrix << "1\n1\n0\nquery fragment\nRefcode P1 P2 P3 P4 P5\n";
        const int sizes[] = {6, 5, 5};
        int sample = 0;
        for (const int size : sizes) {
            double base[5];
            for (double& b : base) b = centre(random);
            for (int i = 0; i < size; ++i) {
                matrix << "S" << ++sample;
                for (const double b : base) matrix << "\t" << b + noise(random);
                matrix << "\n";
            }
        }
    }
    {
        std::ofstream control(folder / "clustering.dat");
        control << folder.string() << "/\n7\n0\n0\n0.5\n0\n0\n0\n0\n0\n0.5\n0.5\n";
    }
    const std::string command = "cd '" + folder.string() + "' && " + DTROV_PROGRAM + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(folder / "correlations.txt") &&
           std::filesystem::exists(folder / "Variables" / "correlations.txt");
}

// A copy of the run at target. The program takes seconds, so the run is made once and kept
// in the build folder (made beside and renamed into place, as test processes run side by side).
inline bool CopyNumericRun(const std::filesystem::path& target) {
    const std::filesystem::path kept(DB_RUN_FIXTURE_DIR);
    std::error_code ec;
    if (!std::filesystem::exists(kept / "Variables" / "correlations.txt", ec)) {
        std::string pattern = kept.string() + "_XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        const std::filesystem::path made = std::filesystem::path(pattern) / "run";
        if (!MakeNumericRun(made)) return false;
        std::filesystem::rename(made, kept, ec);
        std::filesystem::remove_all(pattern, ec);
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::copy(kept, target, std::filesystem::copy_options::recursive, ec);
    return !ec && std::filesystem::exists(target / "correlations.txt");
}

}  // namespace trov::app::test
