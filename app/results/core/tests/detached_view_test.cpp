// The detached view window's choices, the fragment pick and the sample and data-set commands
// without a window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/outside_program.h"
#include "app/core/settings.h"
#include "app/results/core/detached_view.h"
#include "app/results/core/fragment_pick.h"
#include "app/results/core/sample_commands.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Googletest builds a fresh fixture for each test, so tests share neither files nor inputs. Within
// one test both persist: a file written or a field of in_ set for one plan still counts for the
// next, and several tests rely on that by changing one thing between two plans.
class DetachedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable,
        // named string that is still alive during the call.
        std::string t = (fs::temp_directory_path() / "detached_view_XXXXXX").string();
        folder_ = mkdtemp(t.data());
        in_.folder = folder_;
        in_.patternCount = 12;
        in_.title = "T";
    }
    void TearDown() override {
        // The starter and the preferences outlive a test. FragmentPickStartsTheViewerOnTheHitList
        // installs a lambda holding a reference to a local vector, which is gone by the time this
        // runs, so the starter has to be replaced before another test can reach it.
        SetProgramStarter({});
        Prefs().DBTmercuryProgram.clear();
        std::error_code ec;
        // Removing entries needs write permission on the folder itself. The error_code overloads
        // keep a failed cleanup from throwing out of the teardown.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }
    void Write(const std::string& name, const std::string& text) {
        // Creating the parents lets a name carry subfolders, as in "ccdc/mercury". Binary mode
        // keeps "\r\n" exactly as given.
        fs::create_directories((folder_ / name).parent_path());
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    // A file that is missing or can't be opened reads as an empty string, not as an error. The
    // wait loop in TheRealStartRunsTheProgramDetached depends on this while its output file
    // doesn't exist yet.
    std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An executable that does nothing: the program a recorded start names must exist.
    void Program(const std::string& name) {
        Write(name, "#!/bin/sh\nexit 0\n");
        ::chmod((folder_ / name).c_str(), 0755);
    }
    // Only the kind is replaced; the other inputs stay as the test last left them.
    DetachedViewPlan Plan(std::int16_t kind) {
        in_.kind = kind;
        return PlanDetachedView(in_);
    }

    fs::path folder_;
    DetachedViewInputs in_;
};

}  // namespace

TEST_F(DetachedFolder, KindsOutsideTheTableClose) {
    for (std::int16_t kind : {0, 14, -1, 100}) EXPECT_TRUE(Plan(kind).close) << kind;
    // The folder is still empty here, so these kinds stay open without a data file, unlike the
    // ones in EmptyOrMissingFilesClose.
    for (std::int16_t kind : {2, 3, 4, 6, 12, 13}) EXPECT_FALSE(Plan(kind).close) << kind;
}

TEST_F(DetachedFolder, PiesFromTheirFileOrAsPseudoPiesBesideTheDendrogram) {
    // An empty pie.dat counts as no pie file: the plan falls back to pseudo_pie.dat and asks for a
    // colouring step from the dendrogram.
    Write("pie.dat", "");
    DetachedViewPlan p = Plan(kDetachedPies);
    EXPECT_FALSE(p.close);
    EXPECT_EQ(p.caption, "Cell Display for T");
    ASSERT_TRUE(p.colouring);
    EXPECT_EQ(p.colouring->dendrogram, folder_ / "dendrogram.dat");
    EXPECT_TRUE(p.colouring->plain.empty());
    EXPECT_EQ(p.creation.file, folder_ / "pseudo_pie.dat");
    EXPECT_EQ(p.creation.call, ViewCall::Pie);
    EXPECT_TRUE(p.creation.zeroDefaults);
    EXPECT_EQ(p.creation.itemCount, 12);
    Write("pie.dat", "KEYTABLE  A Other Amorph.\r\n");
    p = Plan(kDetachedPies);
    EXPECT_FALSE(p.colouring);
    EXPECT_EQ(p.creation.file, folder_ / "pie.dat");
    // Pairs of setting and expected pies per row. Both ends of the accepted range are covered: 2
    // and 199 pass through unchanged, while 1, 200 and -1 fall outside it and become 0.
    const std::vector<std::pair<std::int16_t, std::int32_t>> rows = {{1, 0}, {200, 0}, {2, 2}, {199, 199}, {-1, 0}};
    for (const auto& [setting, expected] : rows) {
        in_.piesPerRowSetting = setting;
        EXPECT_EQ(Plan(kDetachedPies).creation.piesPerRow, expected) << setting;
    }
}

TEST_F(DetachedFolder, EmptyOrMissingFilesClose) {
    Write("mst.dat", "");
    EXPECT_TRUE(Plan(kDetachedMST).close);
    // A single byte is enough, since the size decides here and not whether the content makes
    // sense.
    Write("mst.dat", "x");
    EXPECT_FALSE(Plan(kDetachedMST).close);
    EXPECT_TRUE(Plan(kDetachedSilhouettes).close);
    Write("silhouettes.dat", "s");
    DetachedViewPlan p = Plan(kDetachedSilhouettes);
    EXPECT_FALSE(p.close);
    EXPECT_EQ(p.creation.file, folder_ / "silhouettes.dat");
    EXPECT_EQ(p.creation.columns, 2);
    EXPECT_FALSE(p.creation.zeroDefaults);
    // The coloured file wins whenever it exists, and an empty one closes.
    Write("silhouettes_coloured.dat", "");
    EXPECT_TRUE(Plan(kDetachedSilhouettes).close);
    EXPECT_TRUE(Plan(kDetachedFuzzy).close);
    Write("fuzzy.dat", "f");
    EXPECT_EQ(Plan(kDetachedFuzzy).creation.fuzzy, 0);
    EXPECT_TRUE(Plan(kDetached6D).close);
    Write("6Dplot.dat", "p");
    EXPECT_EQ(Plan(kDetached6D).creation.file, folder_ / "6Dplot.dat");
    EXPECT_TRUE(Plan(kDetachedRegression).close);
    Write("linear_plot_coloured.dat", "l");
    // The coloured file doesn't stand in for the plain one: with only linear_plot_coloured.dat
    // present the plain kind still closes, while the coloured kind opens.
    EXPECT_TRUE(Plan(kDetachedRegression).close);
    p = Plan(kDetachedRegressionColoured);
    EXPECT_FALSE(p.close);
    EXPECT_EQ(p.caption, "T");
    EXPECT_EQ(p.creation.call, ViewCall::RegresLine);
    EXPECT_FLOAT_EQ(p.creation.itemScale, 0.006f);
    // These switches are integers in which -1 means on and 0 means off, so comparing them with 1
    // would fail.
    EXPECT_EQ(p.creation.hideToolbar, -1);
    EXPECT_EQ(p.creation.hideLabels, -1);
    EXPECT_EQ(p.creation.colourByGroup, -1);
    EXPECT_EQ(p.creation.showLine, 0);
}

TEST_F(DetachedFolder, PlotsPlainOrColouredByEditionAndMenus) {
    // Plain: the reduced file only while the amorphous item is enabled and not checked.
    in_.showAmorphEnabled = true;
    DetachedViewPlan p = Plan(kDetachedMMDS);
    EXPECT_FALSE(p.colouring);
    EXPECT_EQ(p.creation.file, folder_ / "mmds_na.dat");
    EXPECT_EQ(p.caption, "3D (MMDS) Display for T");
    // dTROV colours the full file whatever the menus say, from the clean dendrogram when there is one.
    in_.appTitle = "dTROV";
    Write("dendrogram_clean.dat", "d");
    p = Plan(kDetachedMMDS);
    ASSERT_TRUE(p.colouring);
    EXPECT_EQ(p.colouring->plain, folder_ / "mmds.dat");
    EXPECT_EQ(p.colouring->coloured, folder_ / "mmds_coloured.dat");
    EXPECT_EQ(p.colouring->dendrogram, folder_ / "dendrogram_clean.dat");
    EXPECT_EQ(p.colouring->clusters, 0);
    EXPECT_EQ(p.creation.file, folder_ / "mmds_coloured.dat");
    // PCA follows the colours item alone.
    EXPECT_FALSE(Plan(kDetachedPCA).colouring);
    // From here the title no longer forces colouring, so the colours item alone has to bring it
    // about. The amorphous item is still enabled and unchecked, which is why both plots now colour
    // their reduced "_na" file, where dTROV took the full mmds.dat.
    in_.useDendroColours = true;
    in_.appTitle = "pTROV";
    p = Plan(kDetachedPCA);
    ASSERT_TRUE(p.colouring);
    EXPECT_EQ(p.colouring->plain, folder_ / "pca_na.dat");
    EXPECT_EQ(p.creation.file, folder_ / "pca_coloured.dat");
    p = Plan(kDetachedMMDS);
    EXPECT_EQ(p.colouring->plain, folder_ / "mmds_na.dat");
}

TEST_F(DetachedFolder, LabelsShowUpToTheSetting) {
    // The limit is inclusive: with a setting of 15, 15 patterns still show their labels (0) and 16
    // hide them (-1).
    in_.maxFilesForLabels = 15;
    for (std::int16_t kind : {3, 4, 12, 13}) {
        in_.patternCount = 15;
        EXPECT_EQ(Plan(kind).creation.hideLabels, 0) << kind;
        in_.patternCount = 16;
        EXPECT_EQ(Plan(kind).creation.hideLabels, -1) << kind;
    }
    EXPECT_EQ(Plan(kDetachedSpaceExplorer).creation.grandTour, -1);
    EXPECT_EQ(Plan(kDetachedParallelCoordinates).creation.call, ViewCall::ParallelCoordinates);
    EXPECT_TRUE(Plan(kDetachedDendrogram).creation.zeroDefaults);
    EXPECT_FLOAT_EQ(Plan(kDetachedScree).creation.itemScale, 0.003f);
}

TEST(FragmentPickCodes, CodesEndBeforeTheirFirstUnderscore) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABCDEF_1", "ABCDEF"}, {"ABCDEF", "ABCDEF"}, {"_x", ""}, {"A_B_C", "A"}, {"", ""}};
    for (const auto& [label, code] : cases) EXPECT_EQ(HitReferenceCode(label), code) << label;
}

TEST_F(DetachedFolder, HitListHoldsOneLineAndAnEmptyLabelDeletesIt) {
    Write("refcode.gcd", "OLD\r\nOLDER\r\n");
    // The old list is made read-only, so the write has to succeed over a file that can't simply be
    // opened for writing. Its two old lines must both be gone afterwards.
    fs::permissions(folder_ / "refcode.gcd", fs::perms::owner_read, fs::perm_options::replace);
    const auto file = WriteHitList(folder_, "ABCDEF_1");
    ASSERT_TRUE(file);
    EXPECT_EQ(Read(*file), "ABCDEF\r\n");
    EXPECT_FALSE(WriteHitList(folder_, ""));
    EXPECT_FALSE(fs::exists(folder_ / "refcode.gcd"));
}

TEST_F(DetachedFolder, FragmentPickStartsTheViewerOnTheHitList) {
    std::vector<ProgramCall> started;
    SetProgramStarter([&](const ProgramCall& c) {
        started.push_back(c);
        return true;
    });
    // The folder starts without a trailing separator and is handed over by pointer, because the
    // pick adds the separator to the caller's own string. The later expectations build on that
    // changed value.
    std::string software = (folder_ / "ccdc").string();
    Program("ccdc/mercury");
    FragmentPickSource source;
    source.referenceCode = [](int n) { return n == 1 ? std::string("ABCDEF_1") : std::string(); };
    source.outputFolder = folder_.string();
    source.softwareFolder = &software;
    EXPECT_TRUE(FragmentPick(1, source, true));
    EXPECT_EQ(software, (folder_ / "ccdc").string() + "/");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, software + "mercury");
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{(folder_ / "refcode.gcd").string()});
    EXPECT_EQ(Read(folder_ / "refcode.gcd"), "ABCDEF\r\n");
    // The folder keeps its one separator.
    EXPECT_TRUE(FragmentPick(1, source, true));
    EXPECT_EQ(software, (folder_ / "ccdc").string() + "/");
    // An empty label: the list is gone and nothing starts.
    EXPECT_FALSE(FragmentPick(2, source, true));
    EXPECT_FALSE(fs::exists(folder_ / "refcode.gcd"));
    // Still the two starts from the earlier picks, so the empty label added none.
    EXPECT_EQ(started.size(), 2u);
    // The script variant: its interpreter is missing, so nothing starts.
    EXPECT_FALSE(FragmentPick(1, source, false));
    Program("ccdc/Python/Pythonw");
    // Only the interpreter has been created, not lib/csds.py, so the start doesn't hinge on the
    // script being there.
    EXPECT_TRUE(FragmentPick(1, source, false));
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2].program, software + "Python/Pythonw");
    EXPECT_EQ(started[2].arguments,
              (std::vector<std::string>{software + "lib/csds.py", "-gcd", (folder_ / "refcode.gcd").string()}));
    // A settings entry names the program elsewhere.
    Program("elsewhere/merc");
    Prefs().DBTmercuryProgram = (folder_ / "elsewhere/merc").string();
    EXPECT_TRUE(FragmentPick(1, source, true));
    EXPECT_EQ(started.back().program, (folder_ / "elsewhere/merc").string());
}

TEST_F(DetachedFolder, TheRealStartRunsTheProgramDetached) {
    // The script writes its first argument into the file named by its second, which proves that
    // the arguments arrive separately and in order.
    Write("viewer", "#!/bin/sh\necho \"$1\" > \"$2\"\n");
    ::chmod((folder_ / "viewer").c_str(), 0755);
    ProgramCall call{(folder_ / "viewer").string(), {"hello", (folder_ / "out.txt").string()}, ""};
    ASSERT_TRUE(StartDetachedProgram(call));
    // Waits for the program's output; a minute only guards against a hang.
    for (int i = 0; i < 6000 && Read(folder_ / "out.txt").empty(); ++i) ::usleep(10000);
    EXPECT_EQ(Read(folder_ / "out.txt"), "hello\n");
    EXPECT_FALSE(StartDetachedProgram({(folder_ / "none").string(), {}, ""}));
    // This file exists but has no execute permission, so the failure must come back through the
    // return value just as for a missing program.
    Write("plain.txt", "not a program");
    EXPECT_FALSE(StartDetachedProgram({(folder_ / "plain.txt").string(), {}, ""}));
}

TEST(SampleCommands, FrameViewerCall) {
    std::string folder = "/opt/fv";
    // The last four characters of the name are cut and the suffix and ".gfrm" added: "well12.raw"
    // becomes "well12", then "well12_001.gfrm". The folder gains its separator in the caller's
    // string.
    auto call = FrameViewerCall(folder, "well12.raw", "_001", "/data/pxrd/");
    EXPECT_EQ(folder, "/opt/fv/");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->program, "/opt/fv/frameviewer");
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"/nodif", "/com=@displayframe", "/data/pxrd/well12_001.gfrm"}));
    // The cut takes four characters whatever they are, so "abcd" vanishes entirely; the path
    // before it is dropped too, leaving just "_7.gfrm". The folder already ends in a separator and
    // gets no second one.
    call = FrameViewerCall(folder, "C:\\runs\\abcd", "_7", "d/");
    EXPECT_EQ(folder, "/opt/fv/");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments.back(), "d/_7.gfrm");
    // Names shorter than the four characters to be cut give no call at all.
    EXPECT_FALSE(FrameViewerCall(folder, "ab", "_001", "/d/"));
    EXPECT_FALSE(FrameViewerCall(folder, "", "_001", "/d/"));
}

TEST(SampleCommands, InlinePictureKeepsItsProportions) {
    // The height is the target width times the picture's height over its width: 300 * 200 / 400 =
    // 150, and 300 * 400 / 200 = 600. A picture of zero size gives no height instead of a division
    // by zero.
    EXPECT_EQ(InlinePictureHeight(300, 400, 200), 150);
    EXPECT_EQ(InlinePictureHeight(300, 200, 400), 600);
    EXPECT_FALSE(InlinePictureHeight(300, 0, 0));
    // The left edge is what remains of the first value after the other two: 5000 - 3000 - 120 =
    // 1880.
    EXPECT_EQ(InlinePictureLeft(5000, 3000, 120), 1880);
}

TEST(SampleCommands, ComparisonOfTwoToFourDataSets) {
    RunDescription run;
    for (int k = 0; k < 5; ++k) {
        run.combinationFolder[static_cast<std::size_t>(k)] = "/out/" + std::to_string(k) + "/";
        run.dataTypeLabel[static_cast<std::size_t>(k)] = "L" + std::to_string(k);
    }
    // Set after the loop, which would otherwise overwrite them. The ampersand must reach the
    // caption as it is, neither doubled nor dropped.
    run.dataTypeLabel[2] = "PXRD&Other";
    run.dataTypeLabel[0] = "PXRD";
    // The ticked numbers index the run's data sets, but the results are packed from slot 0: data
    // set 2 lands in slot 1, and the unused slot 2 stays empty.
    ComparisonChoice c = ChooseComparison({0, 2}, run);
    EXPECT_TRUE(c.open);
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.folders[0], "/out/0/");
    EXPECT_EQ(c.folders[1], "/out/2/");
    EXPECT_EQ(c.folders[2], "");
    EXPECT_EQ(c.caption, "PXRD, PXRD&Other");
    // Nothing ticked and a single tick are refused with the same message.
    for (const auto& ticked : std::vector<std::vector<int>>{{}, {1}}) {
        c = ChooseComparison(ticked, run);
        EXPECT_FALSE(c.open);
        EXPECT_EQ(c.message, kTooFewToCompareMessage);
    }
    EXPECT_TRUE(ChooseComparison({0, 1, 2, 3}, run).open);
    c = ChooseComparison({0, 1, 2, 3, 4}, run);
    EXPECT_FALSE(c.open);
    EXPECT_EQ(c.message, kTooManyToCompareMessage);
}
