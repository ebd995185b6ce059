// Pictures of each window kind for a person to look at (run with
// --gtest_also_run_disabled_tests under xvfb-run; VIEWS_SHOT_DIR names the folder).
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "views/core/som_scene.h"
#include "views/oglwindow/window_resources.h"
#include "views/tests/window_test_support.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;

// A score file from the principal-component picture of the fixture: label, size, group, two scores.
fs::path ScoreFileFrom(const fs::path& pca, const fs::path& out) {
    // Each row is read as label, size, group, shape and two numbers. The shape is parsed just to
    // reach the scores and is then dropped. A row that lacks a field fails the extraction and is
    // skipped without an error.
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
    // The stream is flushed and closed when o is destroyed on return, so the caller gets the path
    // of a complete file.
    return out;
}

// Writes 40 points scattered about the line y = 12.5 + 0.8 x. The 12.5, 0.8 and 40 in the heading
// repeat the constants of the loop, so change both together.
fs::path RegressionFile(const fs::path& out) {
    std::ofstream o(out);
    o << "torsion_1 torsion_2\n12.5 0.8\n1.3 0.02 0.912\n40\n";
    for (int i = 0; i < 40; ++i) {
        const double x = 5.0 + i * 2.3;
        // The scatter is fixed, so each run writes the same file: (i * 37) % 11 - 5 stays within
        // -5 to 5, at most 8.5 from the line. For i = 1, x is 7.3, the line gives 18.34, and 37 %
        // 11 - 5 = -1 lowers y to 16.64.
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
    // The first number of a pair stands for the joined pair in the next round, and an odd one at
    // the end is carried over unpaired. Five leaves give 1-2 and 3-4, then 1-3, then 1-5: always
    // one join fewer than leaves.
    for (int round = 0; cluster.size() > 1; ++round) {
        std::vector<int> next;
        for (std::size_t k = 0; k + 1 < cluster.size(); k += 2) {
            // The value grows by 0.06 a round and varies by at most 0.04 within one, so each join
            // lies above the joins it builds on. 20000 leaves take 15 rounds, and the last join
            // gets 0.06 * 14 = 0.84.
            o << cluster[k] << " " << cluster[k + 1] << " " << 0.06 * round + 0.01 * static_cast<double>(k % 5) << "\n";
            next.push_back(cluster[k]);
        }
        if (cluster.size() % 2) next.push_back(cluster.back());
        cluster = next;
    }
    return out;
}

// Fragments of a five-atom template, three core atoms, two clusters of copies turned and moved.
fs::path FragmentFile(const fs::path& out) {
    std::ofstream o(out);
    o << "TITLE Fragments\n"
      << "AT1 :XY 0 0 1\nAT2 :XY 1 0 1\nAT3 :XY 0 1 1\nAT4 :XY 1 1 0\nAT5 :XY 2 1 0\n"
      << "BO 1 2 1\nBO 2 3 1\nBO 1 3 2\nBO 3 4 1\nBO 4 5 1\nEND\n";
    const double base[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {0.4, 1.4, 0}, {0.6, 2.6, 0.9}, {1.8, 3.2, 1.4}};
    for (int f = 0; f < 6; ++f) {
        o << "frag" << f + 1 << " **FRAG**\n";
        // The cell edges of 10 are the reason why the coordinates below are divided by 10: they
        // are written as fractions of the cell.
        if (f == 0) o << "CELL 10 10 10 90 90 90\n";
        // A cluster line goes before fragments 0 and 3 alone, numbered 1 and 2; the two fragments
        // after each carry none.
        if (f % 3 == 0) o << "CLUS " << 1 + f / 3 << "\n";
        const double a = 0.7 * f, c = std::cos(a), s = std::sin(a);
        const char* labels[5] = {"C1", "N2", "O3", "Cl4", "Br5"};
        for (int i = 0; i < 5; ++i) {
            // Fragment f is the template turned by 0.7 * f radians about z and moved 0.3 * f along
            // x, so fragment 0 is the template itself.
            const double x = c * base[i][0] - s * base[i][1] + 0.3 * f, y = s * base[i][0] + c * base[i][1];
            // Only the last two atoms are raised, by 0, 0.4 or 0.8. The three core atoms keep
            // their shape exactly while the tails differ within a cluster.
            const double z = base[i][2] + (i > 2 ? 0.4 * (f % 3) : 0.0);
            o << labels[i] << " " << x / 10 << " " << y / 10 << " " << z / 10 << " 0\n";
        }
    }
    return out;
}

fs::path MapFile(const fs::path& out) {
    std::ofstream o(out);
    o << "TITLE Trained map 8 x 6\n7 hexa 8 6\n";
    for (int k = 0; k < 120; ++k) {
        // The remainders keep i in 0 to 7 and j in 0 to 5, inside the 8 by 6 map of the heading.
        // For k = 10 they are 71 % 8 = 7 and 54 % 6 = 0. Every third sample goes to cell 2 3
        // instead, so that one cell is crowded.
        const int i = (k * 7 + k / 9) % 8, j = (k * 5 + (k % 4) * 2) % 6;
        o << (k % 3 == 0 ? 2 : i) << " " << (k % 3 == 0 ? 3 : j) << " 0.5 sample" << k + 1 << "\n";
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
    // A second run finds the copy of the first one here; without overwrite_existing copy_file
    // would throw.
    fs::copy_file(tree, shots / "pies" / "dendrogram.dat", fs::copy_options::overwrite_existing);
    const std::string pieTree = (shots / "pies" / "dendrogram.dat").string();
    const std::string large = LargeTree(shots / "large_tree.dat", 20000).string();
    const std::string mixture = (shots / "pie.dat").string();
    {
        // The enclosing block closes the stream, so the file is complete before a window reads it.
        std::ofstream o(mixture);
        o << "KEYTABLE Quartz Calcite Dolomite Gypsum\n";
        // Rows run from Well_A1 to Well_D6, each with three pairs of a number and a share. The
        // numbers rotate through 1 to 4, matching the four KEYTABLE names, except that every fifth
        // row has 0 in its third pair. Row i = 5 reads Well_A6 3 2 0.3 3 0.3 0 0.25.
        for (int i = 0; i < 24; ++i)
            o << "Well_" << char('A' + i / 6) << i % 6 + 1 << " 3 " << 1 + i % 4 << " " << 0.2 + 0.02 * (i % 7) << " "
              << 1 + (i + 1) % 4 << " 0.3 " << (i % 5 == 0 ? 0 : 1 + (i + 2) % 4) << " 0.25\n";
    }
    const std::string fragments = FragmentFile(shots / "fragments.dat").string();
    const std::string map = MapFile(shots / "map.dat").string();
    const std::string mmds = (folder / "mmds.dat").string();
    const std::string pca = (folder / "pca.dat").string();
    // Four generated powder patterns over different ranges, with their peaks.
    const auto addPatterns = [](OglHandle h) {
        for (int p = 1; p <= 4; ++p) {
            const int n = 2000;
            const float start = 5.0f + p, end = 60.0f + 2 * p;
            std::vector<float> y(n), peaks;
            // The background is a repeating ripple between 50 and about 68, shifted by p so that
            // the patterns differ.
            for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 50.0f + 20.0f * static_cast<float>((i * 37 + p) % 11) / 11.0f;
            for (int k = 0; k < 6; ++k) {
                // The fractions run from 0.11 to 0.84, so every peak falls inside its pattern's
                // range. For p = 1 and k = 0 the peak is at 6 + 56 * 0.11 = 12.16.
                const float at = start + (end - start) * (0.1f + 0.14f * k + 0.01f * p);
                peaks.push_back(at);
                for (int i = 0; i < n; ++i) {
                    const float x = start + (end - start) * i / (n - 1);
                    // Adds a bell curve 800, 1100 or 1400 high. It falls to half at about 0.24
                    // from the centre, so with 2000 points some 16 samples lie across the upper
                    // half of a peak.
                    y[static_cast<std::size_t>(i)] += (800.0f + 300.0f * ((k + p) % 3)) * std::exp(-(x - at) * (x - at) / 0.08f);
                }
            }
            const std::string name = "Pattern S1" + std::to_string(p) + ".raw";
            AddPattern(h, p, p, n, y.data(), static_cast<int>(peaks.size()), peaks.data(), start, end, name.c_str(), 1);
        }
    };
    struct Shot {
        const char* name;
        std::function<OglHandle(QWidget*)> open;
        // Stays empty for kinds that need no further set-up. The loop tests it first, because
        // calling an empty std::function throws.
        std::function<void(OglHandle)> after = nullptr;
    };
    // The functions capture the path strings and addPatterns by reference, so this list must not
    // outlive the test body.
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
        {"fragment", [&](QWidget* p) { return CreateFragmentWindow(p, 1, testing::FileList({fragments}).c_str(), 0.01f, 0, 0, 1, 0); },
         [](OglHandle h) { testing::WindowOf(h)->Command(140); }},
        {"fragment_type", [&](QWidget* p) { return CreateFragmentWindow(p, 1, testing::FileList({fragments}).c_str(), 0.01f, 0, 1, 1, 0); },
         [](OglHandle h) { testing::WindowOf(h)->Command(139); }},
        {"som", [&](QWidget* p) { return CreateSomWindow(p, 1, testing::FileList({map}).c_str(), 0); }},
        {"som_surface", [&](QWidget* p) { return CreateSomWindow(p, 1, testing::FileList({map}).c_str(), 0); },
         [](OglHandle h) { testing::WindowOf(h)->Command(Cmd::ToggleMode); }},
        {"pattern", [&](QWidget* p) { return CreatePatternWindow(p, 0.5f, 0.02f, 1, 1, 1, 0, 0, 0); }, addPatterns},
        {"pattern_flat", [&](QWidget* p) { return CreatePatternWindow(p, 0.0f, 0.02f, 1, 0, 1, 0, 0, 0); },
         [&](OglHandle h) {
             addPatterns(h);
             testing::WindowOf(h)->Command(Cmd::ToggleMode);
         }},
        {"pcg_mmds", [&](QWidget* p) { return CreatePCGWindow(p, 1, testing::FileList({mmds}).c_str(), 0.01f, 0.0f, 0, 0, 0); }},
        {"pcg_pca", [&](QWidget* p) { return CreatePCGWindow(p, 1, testing::FileList({pca}).c_str(), 0.01f, 0.0f, 0, 0, 0); }},
    };
    for (const Shot& s : kinds) {
        QWidget host;
        host.resize(900, 650);
        host.setWindowTitle(s.name);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 120000));
        const OglHandle h = s.open(&host);
        ASSERT_NE(h, 0) << s.name;
        COglWindow& w = *testing::WindowOf(h);
        if (s.after) s.after(h);
        // Clicks the third item in drawing order so that the picture also shows the effect of a
        // pick. Scenes with three items or fewer are left alone.
        if (w.CurrentSceneObject()->order.size() > 3) {
            testing::Click(w, testing::ItemPoint(w, *w.CurrentSceneObject()->order[2]));
        }
        // qWait keeps the event loop running, so pending repaints and timers get their turn before
        // the picture is taken.
        QTest::qWait(300);
        host.grab().save(QString::fromStdString((shots / (std::string(s.name) + ".png")).string()));
        // grab() renders the host widget alone; this optional second picture takes the whole X
        // screen through ImageMagick's import.
        if (std::getenv("VIEWS_SHOT_ROOT")) {
            const std::string cmd = "import -window root " + (shots / (std::string(s.name) + "_root.png")).string();
            std::system(cmd.c_str());
        }
        // The window is closed by its handle while its host still exists, and the next kind starts
        // with a new host.
        DestroyOGLWindow(h);
    }
}

}  // namespace
}  // namespace trov::views
