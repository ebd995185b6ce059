// Pictures of each window kind for a person to look at (run with
// --gtest_also_run_disabled_tests under xvfb-run; VIEWS_SHOT_DIR names the folder).
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;

// A score file from the principal-component picture of the fixture: label, size, group, two scores.
fs::path ScoreFileFrom(const fs::path& pca, const fs::path& out) {
    std::istringstream in(testing::ReadWholeFile(pca));
    std::ofstream o(out);
    o << "KEYTABLE Alpha Beta Gamma Delta Epsilon Zeta Eta\n";
    std::string line;
    std::getline(in, line);  // the fit line
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string label;
        int size = 0, group = 0, shape = 0;
        double a = 0, b = 0;
        if (f >> label >> size >> group >> shape >> a >> b) o << label << " " << size << " " << group << " " << a << " " << b << "\n";
    }
    return out;
}

fs::path RegressionFile(const fs::path& out) {
    std::ofstream o(out);
    o << "torsion_1 torsion_2\n12.5 0.8\n1.3 0.02 0.912\n40\n";
    for (int i = 0; i < 40; ++i) {
        const double x = 5.0 + i * 2.3;
        const double y = 12.5 + 0.8 * x + ((i * 37) % 11 - 5) * 1.7;
        o << x << " " << y << " " << 1 + i % 3 << " frag" << i + 1 << "\n";
    }
    return out;
}

// A balanced tree of many leaves: neighbours joined pairwise, round after round.
fs::path LargeTree(const fs::path& out, int leaves) {
    std::ofstream o(out);
    o << "0.45 0.2 0.8\n" << leaves << "\n";
    std::vector<int> cluster;
    for (int i = 1; i <= leaves; ++i) {
        o << "Sample_" << i << "\n";
        cluster.push_back(i);
    }
    for (int round = 0; cluster.size() > 1; ++round) {
        std::vector<int> next;
        for (std::size_t k = 0; k + 1 < cluster.size(); k += 2) {
            o << cluster[k] << " " << cluster[k + 1] << " " << 0.06 * round + 0.01 * static_cast<double>(k % 5) << "\n";
            next.push_back(cluster[k]);
        }
        if (cluster.size() % 2) next.push_back(cluster.back());
        cluster = next;
    }
    return out;
}

TEST(Screenshots, DISABLED_EveryKind) {
    const auto folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty());
    const char* dir = std::getenv("VIEWS_SHOT_DIR");
    const fs::path shots = dir ? dir : ::testing::TempDir();
    const auto score = ScoreFileFrom(folder / "pca.dat", shots / "score.dat");
    const auto regression = RegressionFile(shots / "linear_plot.dat");
    const std::string scree = (folder / "scree.dat").string();
    const std::string tree = (folder / "dendrogram.dat").string();
    const std::string silhouettes = (folder / "silhouettes.dat").string();
    fs::create_directories(shots / "pies");
    fs::copy_file(tree, shots / "pies" / "dendrogram.dat", fs::copy_options::overwrite_existing);
    const std::string pieTree = (shots / "pies" / "dendrogram.dat").string();
    const std::string large = LargeTree(shots / "large_tree.dat", 20000).string();
    const std::string mixture = (shots / "pie.dat").string();
    {
        std::ofstream o(mixture);
        o << "KEYTABLE Quartz Calcite Dolomite Gypsum\n";
        for (int i = 0; i < 24; ++i)
            o << "Well_" << char('A' + i / 6) << i % 6 + 1 << " 3 " << 1 + i % 4 << " " << 0.2 + 0.02 * (i % 7) << " "
              << 1 + (i + 1) % 4 << " 0.3 " << (i % 5 == 0 ? 0 : 1 + (i + 2) % 4) << " 0.25\n";
    }
    struct Shot {
        const char* name;
        std::function<OglHandle(QWidget*)> open;
    };
    const std::vector<Shot> kinds = {
        {"scree", [&](QWidget* p) { return CreateScreeWindow(p, 1, testing::FileList({scree}).c_str(), 0.01f, 0); }},
        {"scree_strip", [&](QWidget* p) { return CreateScreeWindow(p, 3, testing::FileList({scree, scree, scree}).c_str(), 0.01f, 0); }},
        {"score", [&](QWidget* p) { return CreateScoreWindow(p, 1, testing::FileList({score.string()}).c_str(), 0.01f, 0); }},
        {"regression", [&](QWidget* p) { return CreateRegresLineWindow(p, 1, testing::FileList({regression.string()}).c_str(), 0.006f, 0, 0, -1, -1); }},
        {"tree", [&](QWidget* p) { return CreateTreeWindow(p, 1, testing::FileList({tree}).c_str(), -1.0f, 0); }},
        {"tree_low_cut", [&](QWidget* p) { return CreateTreeWindow(p, 1, testing::FileList({tree}).c_str(), 0.03f, 0); }},
        {"tree_20000", [&](QWidget* p) { return CreateTreeWindow(p, 1, testing::FileList({large}).c_str(), -1.0f, 0); }},
        {"silhouette", [&](QWidget* p) { return CreateSilhouetteWindow(p, 1, testing::FileList({silhouettes}).c_str(), 2, 0, 0); }},
        {"pie", [&](QWidget* p) { return CreatePieWindow(p, 1, testing::FileList({mixture}).c_str(), 0, 0, 0, 0); }},
        {"pie_columns", [&](QWidget* p) { return CreatePieWindow(p, 1, testing::FileList({mixture}).c_str(), 1, 0, 0, 0); }},
        {"pseudo_pie", [&](QWidget* p) { return CreatePseudoPieWindow(p, 1, testing::FileList({pieTree}).c_str(), 0, 0, 0, 0, -1.0f, 0); }},
    };
    for (const Shot& s : kinds) {
        QWidget host;
        host.resize(900, 650);
        host.setWindowTitle(s.name);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const OglHandle h = s.open(&host);
        ASSERT_NE(h, 0) << s.name;
        COglWindow& w = *testing::WindowOf(h);
        if (w.CurrentSceneObject()->order.size() > 3) {
            testing::Click(w, testing::ItemPoint(w, *w.CurrentSceneObject()->order[2]));
        }
        QTest::qWait(300);
        host.grab().save(QString::fromStdString((shots / (std::string(s.name) + ".png")).string()));
        if (std::getenv("VIEWS_SHOT_ROOT")) {
            const std::string cmd = "import -window root " + (shots / (std::string(s.name) + "_root.png")).string();
            std::system(cmd.c_str());
        }
        DestroyOGLWindow(h);
    }
}

}  // namespace
}  // namespace trov::views
