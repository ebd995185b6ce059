// The preparation with the fragment routines linked in: generated carboxylate hits mapped by
// symmetry into one matrix row per hit, and a real CIF added through the atom-mapping dialog.

#include <random>

#include "fragment/frame.h"
#include "fragment/tests/hit_geometry.h"
#include "fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

using namespace trov::fragment::testing;

// Maps the search atoms onto structure atoms by label, as a user would in the dialog.
class MappingLaunchers : public fragment::DialogLaunchers {
public:
    explicit MappingLaunchers(std::vector<std::string> labels) : labels_(std::move(labels)) {}
    int ShowCifInDialog(const std::string&, const std::string&, const std::vector<std::string>& structureLabels,
                        std::vector<std::int32_t>& mapping, int) override {
        ++calls;
        for (std::size_t i = 0; i < mapping.size() && i < labels_.size(); ++i) {
            const auto at = std::find(structureLabels.begin(), structureLabels.end(), labels_[i]);
            mapping[i] = at == structureLabels.end() ? 0 : static_cast<std::int32_t>(at - structureLabels.begin() + 1);
        }
        return 0;
    }
    int calls = 0;

private:
    std::vector<std::string> labels_;
};

void WriteCarboxylateHits(const fs::path& folder, int count) {
    std::mt19937 gen(20261214);
    std::vector<Hit> hits;
    for (int k = 1; k <= count; ++k)
        hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.01, "HIT" + std::to_string(k)));
    WriteFile(folder / "X.fgd", FgdText(Carboxylate()));
    WriteFile(folder / "X.cor", CorText(hits));
    WriteFile(folder / "X.cqs", "T1 ConQuest query\n" + FgdText(Carboxylate()));
}

class LinkedFrontEnd : public PrepTest {};

TEST_F(LinkedFrontEnd, GeneratedHitsGiveOneMatrixRowEach) {
    WriteCarboxylateHits(in_, 12);
    EXPECT_EQ(PrepareFragmentRun((in_ / "X.cor").string(), Out(), true), 14);
    // Only the library's own notice of the oxygens' symmetry, answered OK.
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_NE(prompter_->messages()[0].find("topological symmetry"), std::string::npos);
    const std::vector<std::string> lines = MatrixLines();
    ASSERT_EQ(lines.size(), 4u + 1u + 12u);
    EXPECT_TRUE(lines[4].starts_with("refcode"));
    for (int k = 1; k <= 12; ++k) EXPECT_TRUE(lines[4 + k].starts_with("HIT" + std::to_string(k))) << lines[4 + k];
    EXPECT_EQ(ReadFile(out_ / "processed.dat").size() > 0, true);
    EXPECT_TRUE(fs::exists(out_ / "search_selected.cor"));
    EXPECT_TRUE(fs::exists(out_ / "search_original.cor"));
    EXPECT_TRUE(fs::exists(out_ / "pre_processing_log.txt"));
}

TEST_F(LinkedFrontEnd, ARealCifAddsItsRow) {
    const fs::path cif = fs::path(TROV_REAL_DATA_DIR) / "1517474.cif";
    if (!fs::exists(cif)) GTEST_SKIP() << "no real data folder";
    WriteCarboxylateHits(in_, 6);
    Program().IncludeCIFs = 1;
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {cif.string()};
    prompter_->QueueFile(chosen);
    auto launchers = std::make_shared<MappingLaunchers>(std::vector<std::string>{"C2", "C1", "O1", "O2"});
    const auto previous = fragment::SetDialogLaunchers(launchers);
    const std::int16_t count = PrepareFragmentRun((in_ / "X.cor").string(), Out(), true);
    fragment::SetDialogLaunchers(previous);
    EXPECT_EQ(launchers->calls, 1);
    EXPECT_EQ(count, 9);
    const std::vector<std::string> lines = MatrixLines();
    ASSERT_EQ(lines.size(), 4u + 1u + 7u);
    EXPECT_TRUE(lines.back().starts_with("1517474")) << lines.back();
    // The atom map went with the CIF, as the CIFs need not share their atom order.
    EXPECT_FALSE(fs::exists(RunLogFile() + "lut.dat"));
}

}  // namespace
}  // namespace trov::app::test
