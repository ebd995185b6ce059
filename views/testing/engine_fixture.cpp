/*
 * Builds the result folder that the tests share, by planting families in made-up profiles, writing
 * their correlations and running the cluster program on them. The work is done in a private
 * temporary folder, which is renamed to its final place after a successful run. Later calls return
 * the finished folder at once, so a change to the seed, the sizes or the input takes effect after
 * the old folder is deleted.
 */
#include "views/testing/engine_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

// POSIX leaves this declaration to the program; it hands the parent's environment to the child.
extern char** environ;

namespace trov::views::testing {

namespace fs = std::filesystem;

std::vector<std::vector<double>> ProfileFamilyCorrelations(const std::vector<int>& sizes, unsigned seed) {
    constexpr int kPoints = 600;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    // Peak centres stay 40 points from both ends, ten times the peak width of 4, so small shifts
    // do not cut peaks off.
    std::uniform_real_distribution<double> place(40.0, kPoints - 40.0);
    std::vector<std::vector<double>> profiles;
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        std::vector<std::pair<double, double>> peaks;  // position, height
        // The braces fix the order of the two random draws, position first, so the result does not
        // hang on the order a compiler picks.
        for (int k = 0; k < 8; ++k) peaks.push_back({place(random), 20.0 + 80.0 * std::fabs(noise(random))});
        for (int m = 0; m < sizes[f]; ++m) {
            const double shift = 1.5 * noise(random);
            std::vector<double> y(kPoints);
            for (int i = 0; i < kPoints; ++i) {
                double v = 5.0 + 2.0 * noise(random);
                for (const auto& [position, height] : peaks) {
                    // A bell curve of width 4: four points from its centre, a peak has fallen to
                    // about 0.61 of its height.
                    const double d = (i - position - shift) / 4.0;
                    v += height * std::exp(-0.5 * d * d);
                }
                y[static_cast<std::size_t>(i)] = v;
            }
            profiles.push_back(std::move(y));
        }
    }
    const std::size_t n = profiles.size();
    std::vector<std::vector<double>> r(n, std::vector<double>(n, 1.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto& a = profiles[i];
            const auto& b = profiles[j];
            double ma = 0, mb = 0;
            for (int k = 0; k < kPoints; ++k) {
                ma += a[static_cast<std::size_t>(k)];
                mb += b[static_cast<std::size_t>(k)];
            }
            ma /= kPoints;
            mb /= kPoints;
            double sab = 0, saa = 0, sbb = 0;
            for (int k = 0; k < kPoints; ++k) {
                const double da = a[static_cast<std::size_t>(k)] - ma, db = b[static_cast<std::size_t>(k)] - mb;
                sab += da * db;
                saa += da * da;
                sbb += db * db;
            }
            // Rounded to the three decimals that WriteClusterInput prints, so 0.87654 becomes
            // 0.877.
            const double c = std::round(sab / std::sqrt(saa * sbb) * 1000.0) / 1000.0;
            r[i][j] = r[j][i] = c;
        }
    return r;
}

std::string ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteClusterInput(const fs::path& folder, const std::vector<std::vector<double>>& correlations) {
    std::FILE* f = std::fopen((folder / "correlations.txt").c_str(), "w");
    if (f) {
        for (const auto& row : correlations) {
            for (double v : row) std::fprintf(f, "%6.3f ", v);
            std::fprintf(f, "\n");
        }
        std::fclose(f);
    }
    // The first line names the folder itself, so the control file fits just the folder it was
    // written for. The temporary stream closes at the end of the statement, so the text is written
    // out before the function returns.
    std::ofstream(folder / "clustering.dat") << folder.string() << "/\n-1\n0\n0\n0.0\n0\n0\n1\n2\n0\n0.25\n0.35\n0\n0\n";
}

bool RunClusterProgram(const fs::path& folder) {
    const std::string program = TROVCLUS_PROGRAM;
    // No shell takes part in the start, so the quotes reach the program as part of its argument.
    const std::string argument = "\"" + folder.string() + "/\"";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !fs::exists(folder / "clustering.dat");
}

namespace {

// Runs the cluster program on the planted correlations in a private folder (with the extra
// files given) and renames the folder into place, so parallel tests never see half a folder.
fs::path MakeFixture(const fs::path& target, const std::vector<std::pair<std::string, std::string>>& extraFiles) {
    // The presence of scree.dat is the sign of a finished folder.
    if (fs::exists(target / "scree.dat")) return target;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // A sibling of the target keeps the later rename within one directory; mkdtemp replaces the
    // X's in place.
    std::string templ = (target.parent_path() / "engine_fixture_XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    const fs::path work = templ;
    // 7 + 6 + 6 + 5 profiles give a 24 x 24 matrix.
    WriteClusterInput(work, ProfileFamilyCorrelations(kFamilySizes, 27));
    for (const auto& [name, text] : extraFiles) std::ofstream(work / name) << text;
    if (!RunClusterProgram(work)) {
        fs::remove_all(work, ec);
        return {};
    }
    fs::rename(work, target, ec);
    if (ec) fs::remove_all(work, ec);  // another test made it first
    // Success is judged by the target, so losing the race to another test still returns the folder
    // that test made.
    return fs::exists(target / "scree.dat") ? target : fs::path();
}

}  // namespace

fs::path EngineFixtureFolder() { return MakeFixture(VIEWS_ENGINE_FIXTURE_DIR, {}); }

fs::path EngineFixtureWithFlagsFolder() {
    // The 2 is the count of the patterns that follow.
    return MakeFixture(fs::path(VIEWS_ENGINE_FIXTURE_DIR).parent_path() / "engine_fixture_flagged", {{"amorphous.dat", "2\n3\n15\n"}});
}

}  // namespace trov::views::testing
