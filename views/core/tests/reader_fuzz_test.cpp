// Cut and randomly damaged copies of the cluster program's result files must fail cleanly in
// every reader: a result or a message, never a crash or a read past the end.
#include <gtest/gtest.h>

#include <random>

#include "platform/scripted_prompter.h"
#include "views/core/colour_file.h"
#include "views/core/fragment_file.h"
#include "views/core/pcg_scene.h"
#include "views/core/helpers.h"
#include "views/core/pie_scene.h"
#include "views/core/silhouette_scene.h"
#include "views/core/som_file.h"
#include "views/core/tree_scene.h"
#include "views/core/tests/scene_test_support.h"
#include "views/core/tree3d_scene.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;

// Each reader starts at the beginning of the same text, with a scanner of its own where one is
// needed. Results are dropped, because damaged text may validly give either success or failure.
void ReadWithEveryReader(const std::string& text, const fs::path& scratch) {
    testing::WindowRecords w;
    testing::SceneFromText<COglRegressionScene>(w, text);
    testing::SceneFromText<COglScoreScene>(w, text);
    testing::SceneFromText<COglScreeScene>(w, text);
    testing::SceneFromText<COgl3DTreeScene>(w, text);
    {
        // The tree gets its own records, so the level set here does not reach the scenes that
        // share w.
        testing::WindowRecords t;
        t.view.level = -1.0f;
        auto tree = testing::SceneFromText<COglTreeScene>(t, text);
        // Goes on from reading to set-up, so that whatever the damaged text left in the tree is
        // used as well.
        tree->InitGL(nullptr);
    }
    testing::SceneFromText<COglSilhouetteScene>(w, text);
    testing::SceneFromText<COglPieScene>(w, text);
    TextScanner in(text);
    std::vector<BondRecord> bonds;
    std::vector<std::uint8_t> visible;
    int shown = 0;
    ReadAtomsAndBonds(in, bonds, shown, visible);
    testing::SceneFromText<COglPcgScene>(w, text);
    {
        TextScanner fragments(text);
        FragmentFileData data;
        std::string error;
        ReadFragmentFile(fragments, true, data, error);
        TextScanner map(text);
        SomMap som;
        ReadSomFile(map, som);
    }
    { std::ofstream(scratch, std::ios::binary) << text; }
    // The stream above is a temporary, destroyed at the end of its statement. The file is
    // therefore written and closed before the colour reader opens it.
    COglViewSettings v;
    COglColourSettings c;
    ReadColourFile(scratch, v, c);
}

TEST(ViewsReaderFuzz, CutAndDamagedResultFilesCrashNoReader) {
    const auto folder = testing::EngineFixtureFolder();
    ASSERT_FALSE(folder.empty()) << "the cluster program made no result folder";
    auto prompter = std::make_shared<ScriptedPrompter>();
    auto old = SetPrompter(prompter);
    const fs::path scratch = fs::path(::testing::TempDir()) / "fuzz_colour.cfg";
    // The fixed seed repeats the same number sequence on each run. Directory order is unspecified,
    // so the damage that falls on a given file can still differ between systems.
    std::mt19937 random(2027);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // A file skipped here does not count towards the minimum checked at the end.
        if (!entry.is_regular_file() || entry.file_size() > 400000) continue;
        const std::string text = testing::ReadWholeFile(entry.path());
        ++files;
        // For an empty file, size() - 1 wraps round to the largest size_t; the comparison below
        // drops that cut, as it drops 1.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, text.size() / 3, text.size() / 2, text.size() - 1})
            if (cut <= text.size()) ReadWithEveryReader(text.substr(0, cut), scratch);
        for (int round = 0; round < 6; ++round) {
            std::string damaged = text;
            // Both ends of the distribution are included, hence size() - 1, with 0 for an empty
            // text to avoid the same wrap.
            std::uniform_int_distribution<std::size_t> at(0, damaged.empty() ? 0 : damaged.size() - 1);
            std::uniform_int_distribution<int> byte(0, 255);
            // At most twelve bytes change: a position can be drawn twice, or a byte replaced by
            // itself.
            for (int k = 0; k < 12 && !damaged.empty(); ++k) damaged[at(random)] = static_cast<char>(byte(random));
            ReadWithEveryReader(damaged, scratch);
        }
    }
    // The noise may contain zero bytes, so the text is carried by length and not by a terminator.
    std::string noise(3000, '\0');
    for (char& ch : noise) ch = static_cast<char>(random() & 0xFF);
    ReadWithEveryReader(noise, scratch);
    SetPrompter(old);
    // Without this an almost empty folder would pass, having tested next to nothing.
    EXPECT_GE(files, 8);
}

}  // namespace
}  // namespace trov::views
