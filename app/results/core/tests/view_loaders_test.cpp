// What each result view is created with, and the listing of the dendrogram's groups, without a
// window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/results/core/group_listing.h"
#include "app/results/core/view_loaders.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Holds a new folder and the inputs handed to the view functions. The tests change the inputs and
// write files step by step, so later checks build on what the earlier steps left; moving a step
// changes what follows it.
class LoaderFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "view_loaders_XXXXXX").string();
        // mkdtemp fills in the X characters in place, hence the writable string.
        folder_ = mkdtemp(t.data());
        in_.folder = folder_;
        // 24 is above the 15 patterns up to which plots show their labels, so labels start out
        // hidden.
        in_.numPatterns = 24;
    }
    void TearDown() override {
        // With an error code the removal cannot throw out of TearDown.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }

    fs::path folder_;
    LoaderInputs in_;
};

}  // namespace

TEST_F(LoaderFolder, DendrogramPassesItsCutLevelAndZeroDefaults) {
    // A level of 0 or less, or of 1.1 or more, is passed to the view as -1. 1.09 lies just inside
    // the range and goes through unchanged.
    const std::vector<std::pair<float, float>> cases = {{0.0f, -1.0f}, {1.1f, -1.0f}, {-0.5f, -1.0f}, {1.09f, 1.09f}};
    for (const auto& [given, expected] : cases) {
        const ViewCreation c = DendrogramView(in_, given);
        EXPECT_EQ(c.call, ViewCall::Tree);
        EXPECT_EQ(c.cutLevel, expected) << given;
        EXPECT_EQ(c.file, folder_ / "dendrogram.dat");
        EXPECT_TRUE(c.zeroDefaults);
    }
    // A setting of 1 reaches the view as -1.
    in_.hideToolbars = 1;
    EXPECT_EQ(DendrogramView(in_, 0.5f).hideToolbar, -1);
}

TEST_F(LoaderFolder, PiesByFileAndMenu) {
    // No pie file: pseudo pies from "dendrogram.dat", the menu item checked.
    PiePlan plan = PieView(in_);
    EXPECT_TRUE(plan.choice.checkPseudoCells);
    // The plan just names the files: "dendrogram.dat" was not written in this test, yet it stands
    // as the source of the conversion, and the view is to be created with the "pseudo_pie.dat"
    // made from it.
    ASSERT_TRUE(plan.conversion);
    EXPECT_EQ(plan.conversion->dendrogram, folder_ / "dendrogram.dat");
    EXPECT_EQ(plan.creation.file, folder_ / "pseudo_pie.dat");
    // "pie_wells.dat" alone, then "pie.dat" before it; an empty "pie.dat" unchecked is passed.
    Write("pie_wells.dat", "KEYTABLE  Other Amorph.\r\n");
    EXPECT_EQ(PieView(in_).creation.file, folder_ / "pie_wells.dat");
    Write("pie.dat", "");
    plan = PieView(in_);
    EXPECT_EQ(plan.creation.file, folder_ / "pie.dat");
    EXPECT_FALSE(plan.conversion);
    EXPECT_FALSE(plan.choice.checkPseudoCells);
    // The checked menu item outweighs a pie file in the folder, so a conversion is planned
    // although "pie.dat" exists.
    in_.pseudoCellsChecked = true;
    EXPECT_TRUE(PieView(in_).conversion);
    // Settings: pies per row, the simplified drawing, the item count.
    in_.pseudoCellsChecked = false;
    // From 2 to 199 the setting is passed as it is; outside that range, as for 1, 200 and -1, the
    // view gets 0.
    const std::vector<std::pair<std::int16_t, std::int32_t>> rows = {{1, 0}, {200, 0}, {-1, 0}, {2, 2}, {199, 199}};
    for (const auto& [setting, expected] : rows) {
        in_.piesPerRowSetting = setting;
        EXPECT_EQ(PieView(in_).creation.piesPerRow, expected) << setting;
    }
    in_.piesMode = false;
    EXPECT_EQ(PieView(in_).creation.simplified, -1);
    EXPECT_EQ(PieView(in_).creation.itemCount, 24);
    EXPECT_TRUE(PieView(in_).creation.zeroDefaults);
}

TEST_F(LoaderFolder, PlotsPlainOrColouredAndTheirLabels) {
    PlotPlan plain = PlotView(in_, "mmds");
    EXPECT_FALSE(plain.colouring);
    EXPECT_EQ(plain.creation.file, folder_ / "mmds.dat");
    EXPECT_EQ(plain.creation.itemScale, 0.008f);
    EXPECT_FALSE(plain.creation.zeroDefaults);
    EXPECT_EQ(plain.creation.hideLabels, -1);  // 24 patterns above 15
    // The limit itself still shows the labels: 15 patterns give 0, 16 give -1.
    in_.numPatterns = 15;
    EXPECT_EQ(PlotView(in_, "mmds").creation.hideLabels, 0);
    in_.numPatterns = 16;
    EXPECT_EQ(PlotView(in_, "mmds").creation.hideLabels, -1);
    // The "_na" file is used when the amorphous option is enabled but not checked; once it is
    // checked, the full file comes back.
    in_.showAmorphEnabled = true;
    EXPECT_EQ(PlotView(in_, "pca").creation.file, folder_ / "pca_na.dat");
    in_.showAmorphChecked = true;
    EXPECT_EQ(PlotView(in_, "pca").creation.file, folder_ / "pca.dat");

    in_.useDendroColours = true;
    in_.numberOfClusters = 4;
    // Written so that the colouring takes the index file as its dendrogram. The option checked
    // above is still on, so the plain file is "pca.dat" and not "pca_na.dat". The view itself gets
    // the coloured file.
    Write("dendrogram_index.dat", "x");
    const PlotPlan coloured = PlotView(in_, "pca");
    ASSERT_TRUE(coloured.colouring);
    EXPECT_EQ(coloured.colouring->dendrogram, folder_ / "dendrogram_index.dat");
    EXPECT_EQ(coloured.colouring->plain, folder_ / "pca.dat");
    EXPECT_EQ(coloured.colouring->coloured, folder_ / "pca_coloured.dat");
    EXPECT_EQ(coloured.colouring->clusters, 4);
    EXPECT_EQ(coloured.creation.file, folder_ / "pca_coloured.dat");
}

TEST_F(LoaderFolder, SixDPlotOnlyOnceBuiltAndFoundWithoutRegardToCase) {
    // Until the plot is marked as ready the result is empty, so a caller must test it before use.
    EXPECT_FALSE(SixDView(in_));
    in_.sixDPlotReady = true;
    // With no such file in the folder the usual spelling is returned; once one exists, its own
    // spelling is, which a file system that tells case apart needs to open it.
    EXPECT_EQ(SixDView(in_)->file, folder_ / "6Dplot.dat");
    Write("6dplot.dat", "old");
    EXPECT_EQ(SixDView(in_)->file, folder_ / "6dplot.dat");
}

TEST_F(LoaderFolder, ValidationViews) {
    using V = ValidationView;
    EXPECT_TRUE(PrepareValidationView(in_, V::Scree).replaceAtOnce);
    for (V v : {V::MST, V::Silhouettes, V::Fuzzy}) EXPECT_TRUE(PrepareValidationView(in_, v).reclusterFirst);
    EXPECT_TRUE(PrepareValidationView(in_, V::Silhouettes).colourSilhouettes);
    // Both views are coloured from the same "mmds" plot, with a cluster count of 0.
    for (V v : {V::ParallelCoordinates, V::SpaceExplorer}) {
        const auto prep = PrepareValidationView(in_, v);
        ASSERT_TRUE(prep.colouring);
        EXPECT_EQ(prep.colouring->clusters, 0);
        EXPECT_EQ(prep.colouring->coloured, folder_ / "mmds_coloured.dat");
    }
    in_.hideToolbars = 1;
    // A choice left at its defaults is enough, as the checks below look at the call and the
    // drawing settings, not at the file.
    ValidationChoice choice;
    const ViewCreation scree = ValidationViewCreation(in_, V::Scree, choice);
    EXPECT_EQ(scree.call, ViewCall::Scree);
    EXPECT_EQ(scree.itemScale, 0.003f);
    EXPECT_EQ(scree.hideToolbar, -1);
    const ViewCreation fuzzy = ValidationViewCreation(in_, V::Fuzzy, choice);
    // Fuzzy results share the silhouette view's call; the fuzzy field, 1 here and 0 for the
    // silhouettes, tells the two apart.
    EXPECT_EQ(fuzzy.call, ViewCall::Silhouette);
    EXPECT_EQ(fuzzy.columns, 2);
    EXPECT_EQ(fuzzy.fuzzy, 1);
    EXPECT_EQ(ValidationViewCreation(in_, V::Silhouettes, choice).fuzzy, 0);
    EXPECT_EQ(ValidationViewCreation(in_, V::MST, choice).call, ViewCall::ThreeDTree);
    // Parallel coordinates: toolbar hidden unless the setting is 1, labels always hidden.
    in_.hideToolbars = 0;
    EXPECT_EQ(ValidationViewCreation(in_, V::ParallelCoordinates, choice).hideToolbar, -1);
    in_.showOGLToolBars = 1;
    EXPECT_EQ(ValidationViewCreation(in_, V::ParallelCoordinates, choice).hideToolbar, 0);
    EXPECT_EQ(ValidationViewCreation(in_, V::ParallelCoordinates, choice).hideLabels, -1);
    const ViewCreation explorer = ValidationViewCreation(in_, V::SpaceExplorer, choice);
    EXPECT_EQ(explorer.call, ViewCall::ThreeDTree1);
    EXPECT_EQ(explorer.grandTour, -1);
    EXPECT_EQ(explorer.hideToolbar, 0);
}

TEST(ViewLoaders, FileListAndPatternView) {
    const std::string list = CreationFileList("/a/b.dat");
    // The list ends with two NUL characters: eight for the path and two more make ten. A
    // std::string keeps them, and the path is compared through substr because the NULs are part of
    // the value.
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list.substr(0, 8), "/a/b.dat");
    EXPECT_EQ(list[8], '\0');
    EXPECT_EQ(list[9], '\0');
    // The limits are exclusive: 15201 gives 7.51 but 15200 gives 5.51. At 14000 the second
    // argument decides, with 10001 giving 4.01 and 10000 giving 1.51.
    EXPECT_EQ(PatternViewAspect(15201, 0), 7.51f);
    EXPECT_EQ(PatternViewAspect(15200, 0), 5.51f);
    EXPECT_EQ(PatternViewAspect(14000, 10001), 4.01f);
    EXPECT_EQ(PatternViewAspect(14000, 10000), 1.51f);
    const std::vector<std::int32_t> colours = {OverlayColour(1), OverlayColour(2), OverlayColour(3), OverlayColour(4),
                                               OverlayColour(5), OverlayColour(6), OverlayColour(7)};
    // Numbers 2 and 5 change places; the others keep their own value.
    EXPECT_EQ(colours, (std::vector<std::int32_t>{1, 5, 3, 4, 2, 6, 7}));
    EXPECT_EQ(PatternScale(std::nullopt), 1.0f);
    // A missing scale, one close to zero and one above 100 fall back to 1. 100 itself is still
    // accepted.
    EXPECT_EQ(PatternScale(0.00005f), 1.0f);
    EXPECT_EQ(PatternScale(150.0f), 1.0f);
    EXPECT_EQ(PatternScale(100.0f), 100.0f);
    EXPECT_EQ(PatternScale(2.0f), 2.0f);
}

