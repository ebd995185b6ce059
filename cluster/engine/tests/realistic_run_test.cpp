// The engine on a matrix as a real run gives it, and what a run leaves behind when something
// goes wrong part-way: files it could not write, logs on disk, folders it could not enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "cluster/engine/chunk_team.h"
#include "cluster/engine/cluster.h"
#include "cluster/engine/datacheck.h"
#include "cluster/engine/numerics.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "cluster/engine/tests/realistic_matrix.h"

namespace fs = std::filesystem;

namespace trovclus {
namespace {

// A sink that lets a test act when the run announces a stage.
struct HookSink : testing::RecordingSink {
    std::function<void(const std::string&)> onStatus;
    void SetStatus(std::string_view t) override {
        RecordingSink::SetStatus(t);
        if (onStatus) onStatus(std::string(t));
    }
};

class RealisticRun : public testing::EngineFolder {
protected:
    void Hook(std::function<void(const std::string&)> f) {
        auto hook = std::make_shared<HookSink>();
        hook->onStatus = std::move(f);
        sink = hook;
        trov::SetDialogsSink(hook);
    }
    static std::vector<std::vector<double>> Groups(int n) {
        std::vector<std::vector<double>> m(n, std::vector<double>(n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                m[i][j] = i == j ? 1.0 : (i % 3 == j % 3 ? 0.85 + 0.001 * ((i * 7 + j * 7) % 50) : 0.2 + 0.002 * ((i + j) % 40));
        return m;
    }
    ClusterArguments Run() {
        ClusterArguments a;
        a.method = -1;
        a.fuzzyOwnLimit = 0.5f;
        a.fuzzyOtherLimit = 0.3f;
        RunClusterF(*engine, a);
        return a;
    }
};

// The singular values of the pre-scan and of the decomposition on their own, against numpy's.
TEST_F(RealisticRun, SingularValuesConvergeAndAgreeWithNumpy) {
    constexpr int n = 200;
    if (!testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, "correlations.txt", n))
        GTEST_SKIP() << "no measured patterns in " << TROV_REAL_DATA_DIR;
    engine->Units.Open(kLogUnit, "TROVlog.txt", OpenStatus::Unknown, true);
    engine->Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
    engine->Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
    int count = 0, status = -1;
    GET_LEN(*engine, count, kCorrelationUnit);
    ASSERT_EQ(count, n);
    INPUT_CC_MX(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, n, "ZenTROV2", status);
    ASSERT_EQ(status, 0);
    RealMatrix a = engine->CorrelationMatrix;
    PRE_SCAN(*engine, engine->CorrelationMatrix, engine->InputMatrixCopy, engine->WorkMatrix, engine->SingularValues, n,
             status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(engine->Units.Content(kErrorUnit), "");
    std::vector<float> scan(engine->SingularValues.data(), engine->SingularValues.data() + n);
    RealMatrix b = a;
    std::vector<float> alone(n, -1.0f), fallback(n, -1.0f);
    SINGULAR_VALUES(a.data(), n, n, a.ld(), alone.data(), status);
    EXPECT_EQ(status, 0) << "the decomposition did not converge";
    // This matrix stalls one value in single precision within the first 30 sweeps; allowed no
    // more, the sweeps go over to double precision and converge there.
    SINGULAR_VALUES(b.data(), n, n, b.ld(), fallback.data(), status, 30);
    EXPECT_EQ(status, 0) << "the double-precision sweeps did not converge";

    std::string out;
    if (!testing::RunPython("import numpy as np\n"
                            "a = np.loadtxt('" + (folder / "correlations.txt").string() + "')\n"
                            "for v in np.linalg.svd(a, compute_uv=False): print(repr(float(v)))\n",
                            out))
        GTEST_SKIP() << "numpy is not available";
    std::vector<double> expected;
    std::istringstream in(out);
    for (double v; in >> v;) expected.push_back(v);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(n));
    std::sort(expected.begin(), expected.end(), std::greater<>());
    std::sort(scan.begin(), scan.end(), std::greater<>());
    std::sort(alone.begin(), alone.end(), std::greater<>());
    std::sort(fallback.begin(), fallback.end(), std::greater<>());
    // Single precision: rounding of the order of the largest value times the float epsilon.
    const double tolerance = 2.0e-6 * expected[0];
    for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(scan[k], expected[k], tolerance) << k;
        EXPECT_NEAR(alone[k], expected[k], tolerance) << k;
        EXPECT_NEAR(fallback[k], expected[k], tolerance) << k;
    }
}

// The eigen solutions and the trial trees made ahead on threads of their own give the very
// files of a run in which every module makes its own: on the realistic matrix, on one whose
// distances tie everywhere (the order of equal joins decides the trees), and on one whose
// upper triangle differs in places (the trees mirror the lower one, the displays do not).
TEST_F(RealisticRun, SolutionsMadeAheadGiveTheSameFiles) {
    if (!testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, "realistic.txt", 150))
        GTEST_SKIP() << "no measured patterns in " << TROV_REAL_DATA_DIR;
    WriteMatrix("ties.txt", Groups(120));
    auto uneven = Groups(120);
    for (int i = 0; i + 40 < 120; i += 7) uneven[i][i + 40] = 0.95;
    WriteMatrix("uneven.txt", uneven);
    const char* files[] = {"pca.dat", "mmds.dat", "scree.dat", "dendrogram.dat", "membership.dat", "cut_points.dat",
                           "silhouettes.dat", "fuzzy.dat", "mst.dat", "long_report.tmp", "brief_report.tmp"};
    for (const char* input : {"realistic.txt", "ties.txt", "uneven.txt"}) {
        std::vector<std::string> results[2];
        std::string logs[2];
        for (bool ahead : {false, true}) {
            const std::string name = std::string(input) + (ahead ? ".ahead" : ".own");
            fs::create_directory(name);
            fs::copy_file(input, name + "/correlations.txt");
            fs::current_path(folder / name);
            engine = std::make_unique<EngineState>();
            engine->StartWaitSeconds = 0.0;
            engine->SolveAhead = ahead;
            const ClusterArguments a = Run();
            EXPECT_GE(a.clusters, 2) << input;
            for (const char* f : files) results[ahead].push_back(ReadFile(f));
            // The log up to its closing time.
            const std::string log = ReadFile("TROVlog.txt");
            logs[ahead] = log.substr(0, log.find(" Log file closed at"));
            fs::current_path(folder);
        }
        for (std::size_t k = 0; k < results[0].size(); ++k) {
            EXPECT_FALSE(results[0][k].empty()) << input << " " << files[k];
            EXPECT_EQ(results[1][k], results[0][k]) << input << " " << files[k];
        }
        EXPECT_EQ(logs[1], logs[0]) << input;
    }
}

// A run large enough for the eigen reductions to share their steps over teams leaves the
// very files of a run held to one thread.
TEST_F(RealisticRun, ThreadsChangeNoFile) {
    if (!testing::WriteRealisticCorrelations(TROV_REAL_DATA_DIR, "realistic.txt", 420))
        GTEST_SKIP() << "no measured patterns in " << TROV_REAL_DATA_DIR;
    const char* files[] = {"pca.dat", "mmds.dat", "scree.dat", "dendrogram.dat", "membership.dat", "cut_points.dat",
                           "silhouettes.dat", "fuzzy.dat", "mst.dat", "long_report.tmp", "brief_report.tmp"};
    std::vector<std::string> results[2];
    std::string logs[2];
    for (int threads : {1, 0}) {
        const std::string name = threads == 1 ? "one" : "many";
        fs::create_directory(name);
        fs::copy_file("realistic.txt", name + "/correlations.txt");
        fs::current_path(folder / name);
        ChunkTeam::SetLimit(threads);
        engine = std::make_unique<EngineState>();
        engine->StartWaitSeconds = 0.0;
        const ClusterArguments a = Run();
        ChunkTeam::SetLimit(0);
        EXPECT_GE(a.clusters, 2);
        for (const char* f : files) results[threads == 0].push_back(ReadFile(f));
        const std::string log = ReadFile("TROVlog.txt");
        logs[threads == 0] = log.substr(0, log.find(" Log file closed at"));
        fs::current_path(folder);
    }
    // (This matrix leaves no pattern between clusters: its fuzzy listing is empty.)
    for (std::size_t k = 0; k < results[0].size(); ++k) {
        if (std::string(files[k]) != "fuzzy.dat") EXPECT_FALSE(results[0][k].empty()) << files[k];
        EXPECT_EQ(results[1][k], results[0][k]) << files[k];
    }
    EXPECT_EQ(logs[1], logs[0]);
}

TEST_F(RealisticRun, TheLogsReachTheDiskModuleByModule) {
    WriteMatrix("correlations.txt", Groups(60));
    std::string logAtScaling, logAtDendrogram;
    Hook([&](const std::string& status) {
        if (status.ends_with(" MMDS")) logAtScaling = ReadFile("TROVlog.txt");
        if (status.ends_with(" Dendrogram")) logAtDendrogram = ReadFile("TROVlog.txt");
    });
    const ClusterArguments a = Run();
    EXPECT_GE(a.clusters, 1);
    EXPECT_NE(logAtScaling.find("Eigenvalue analysis for 60 patterns"), std::string::npos);
    EXPECT_NE(logAtDendrogram.find("Metric multidimensional scaling for 60 patterns"), std::string::npos);
    EXPECT_NE(logAtDendrogram.find("Estimation of the number of clusters"), std::string::npos);
    // The times of the modules, in the order they ran.
    std::vector<std::string> modules;
    for (const auto& [name, seconds] : engine->ModuleSeconds) {
        modules.push_back(name);
        EXPECT_GE(seconds, 0.0);
    }
    EXPECT_EQ(modules, (std::vector<std::string>{"input", "pre-scan", "principal components, part 1",
                                                 "principal components, part 2", "metric scaling and alignment",
                                                 "number of clusters", "trial dendrograms", "choice of the method",
                                                 "final dendrogram", "silhouettes", "fuzzy clusters",
                                                 "spanning tree"}));
}

TEST_F(RealisticRun, AFileThatCannotBeWrittenFailsTheRunAndIsNamedInTheErrorLog) {
    WriteMatrix("correlations.txt", Groups(60));  // enough patterns for a progress bar
    // Part-way through, something takes the place of "fuzzy.dat" that no file can replace.
    Hook([&](const std::string& status) {
        if (status.ends_with(" Silhouettes")) {
            fs::remove("fuzzy.dat");
            fs::create_directory("fuzzy.dat");
        }
    });
    const ClusterArguments a = Run();
    EXPECT_EQ(a.clusters, -999);
    EXPECT_TRUE(engine->WriteFailed);
    const std::string errors = ReadFile("errorlog.txt");
    EXPECT_NE(errors.find(" ERROR: Could not write the file " + (folder / "fuzzy.dat").string()), std::string::npos)
        << errors;
    // Everything else of the run is there.
    for (const char* f : {"dendrogram.dat", "membership.dat", "silhouettes.dat", "mst.dat", "mmds.dat"})
        EXPECT_TRUE(Exists(f)) << f;
}

TEST_F(RealisticRun, AFolderRemovedPartWayFailsTheRunWithoutACrash) {
    WriteMatrix("correlations.txt", Groups(60));  // enough patterns for a progress bar
    Hook([&](const std::string& status) {
        if (status.ends_with(" Counting..") && fs::exists(folder)) fs::remove_all(folder);
    });
    const ClusterArguments a = Run();
    EXPECT_EQ(a.clusters, -999);
    EXPECT_TRUE(engine->WriteFailed);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(RealisticRun, AFolderThatCannotBeEnteredLeavesNoStrayUnitFile) {
    fs::create_directory("PXRD1");
    fs::create_directory("Raman2");
    WriteMatrix("PXRD1/correlations.txt", Groups(9));
    WriteMatrix("Raman2/correlations.txt", Groups(9));
    WriteFile("data_sources.dat", "0\n0\nPXRD1\nPowder\n\nRaman2\nRaman\n\n");
    // While the second data set runs, the combination folder disappears.
    Hook([&](const std::string& status) {
        if (status.rfind("Raman2", 0) == 0 && fs::exists(folder / "PXRD1&Raman2")) fs::remove_all(folder / "PXRD1&Raman2");
    });
    ClusterArguments a;
    a.method = 1;
    RunClusterF(*engine, a);
    EXPECT_NE(ReadFile("errorlog.txt").find("Error: Cannot enter folder:"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("fort.", 0), 0u) << entry.path();
    EXPECT_TRUE(Exists("PXRD1/dendrogram.dat"));
    EXPECT_TRUE(Exists("Raman2/dendrogram.dat"));
}

// A redo asked for more clusters than the tree has patterns.
TEST_F(RealisticRun, ARedoAtACountTheTreeCannotGiveKeepsTheEarlierResults) {
    WriteMatrix("correlations.txt", Groups(15));
    ClusterArguments first = Run();
    ASSERT_GE(first.clusters, 1);
    const char* kept[] = {"membership.dat", "silhouettes.dat", "fuzzy.dat", "dendrogram.dat", "mst.dat"};
    std::vector<std::string> before;
    for (const char* f : kept) before.push_back(ReadFile(f));
    ASSERT_FALSE(before[0].empty());
    for (int wanted : {50, 15, -3}) {
        engine = std::make_unique<EngineState>();
        engine->StartWaitSeconds = 0.0;
        ClusterArguments a;
        a.method = 3;
        a.redoDendrogram = 1;
        a.clusters = wanted;
        a.cutLevel = 0.25f;
        RunClusterF(*engine, a);
        EXPECT_EQ(a.clusters, -999) << wanted;
        EXPECT_FLOAT_EQ(a.cutLevel, 0.25f);
        for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(ReadFile(kept[k]), before[k]) << kept[k];
        EXPECT_NE(ReadFile("errorlog.txt").find(" ERROR: The dendrogram of 15 patterns cannot be cut into " +
                                                std::to_string(wanted) + " clusters"),
                  std::string::npos);
    }
    // A count the tree can give is redone as before.
    engine = std::make_unique<EngineState>();
    engine->StartWaitSeconds = 0.0;
    ClusterArguments a;
    a.method = 3;
    a.redoDendrogram = 1;
    a.clusters = 5;
    RunClusterF(*engine, a);
    EXPECT_EQ(a.clusters, 5);
    EXPECT_NE(ReadFile("membership.dat"), before[0]);
}

}  // namespace
}  // namespace trovclus
