// Tree files: what the dendrogram reader takes is saved as a tree again ("tree_mod.dat") and as
// pie data, and both read back: the same leaves with the same labels, saved again the same.
#include "fuzz/fuzz_support.h"
#include "views/core/pie_scene.h"
#include "views/core/text_scanner.h"
#include "views/core/tree_scene.h"

using namespace trov;
using namespace trov::views;

namespace {

// Settings for one scene, handed over by address, so a Records object has to outlive the scene
// made from it. Each scene below gets its own, which keeps a setting changed for one, such as
// treeModified, from reaching the next.
struct Records {
    COglViewSettings view;
    COglColourSettings colours;
    Records() {
        colours.clientWidth = 400;
        colours.clientHeight = 300;
        colours.referenceAspect = 400.0f / 300.0f;
        view.level = -1.0f;  // the file's own levels
    }
};

// The tree read from a file; null when the reader refuses it.
std::unique_ptr<COglTreeScene> ReadTree(Records& r, const std::filesystem::path& file) {
    auto scene = std::make_unique<COglTreeScene>(&r.view, &r.colours, file);
    if (scene->LoadData() != 0) return nullptr;
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::Scratch();
    fuzz::QuietPrompter();
    const auto treeFile = dir / "tree.dat";
    fuzz::WriteBytes(treeFile, fuzz::AsText(data, size));

    Records r;
    auto tree = ReadTree(r, treeFile);
    if (!tree) return 0;
    // A tree that reads but cannot be set up ends the run quietly here. Once it has been saved,
    // the same two results count as failures.
    if (tree->InitGL(nullptr) != 0) return 0;
    // Taken before anything is saved: the reference for the saved tree and for the pies.
    const std::vector<std::string> labels = tree->LabelsByNumber();

    // The saved tree.
    const auto saved = dir / "tree_mod.dat";
    r.view.treeModified = 1;
    TROV_FUZZ_CHECK(tree->SaveTree(saved) == 1, "the tree was not saved");
    Records r2;
    auto again = ReadTree(r2, saved);
    TROV_FUZZ_CHECK(again != nullptr, "the saved tree does not read");
    TROV_FUZZ_CHECK(again->InitGL(nullptr) == 0, "the saved tree has no leaves");
    TROV_FUZZ_CHECK(again->LabelsByNumber() == labels, "the saved tree's labels read back otherwise");
    const auto savedAgain = dir / "tree_mod2.dat";
    r2.view.treeModified = 1;
    TROV_FUZZ_CHECK(again->SaveTree(savedAgain) == 1, "the tree read back was not saved");
    // The first save may differ from the input, but from then on the bytes must not change.
    TROV_FUZZ_CHECK(fuzz::ReadBytes(saved) == fuzz::ReadBytes(savedAgain), "saving the saved tree changes it");

    // The groups at the file's cut as pie data.
    const int written = WritePseudoPieFile(treeFile, "pie.dat", -1.0f);
    TROV_FUZZ_CHECK(written == static_cast<int>(labels.size()), "pie data of another leaf count");
    Records rp;
    COglPieScene pies(&rp.view, &rp.colours, dir / "pie.dat");
    TROV_FUZZ_CHECK(pies.LoadData() == 0, "the pie data does not read");
    TROV_FUZZ_CHECK(pies.PieCount() == written, "the pie data reads back as another number of pies");
    const auto groups = TreeFileGroups(treeFile, -1.0f);
    // Turns the lists of leaf numbers per group into a group per leaf, both counted from 1. Groups
    // {1, 3} and {2} give 1, 2, 1. A leaf in no group keeps 0.
    std::vector<std::int32_t> groupOf(labels.size(), 0);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::int32_t number : groups[g])
            if (number >= 1 && static_cast<std::size_t>(number) <= groupOf.size())
                groupOf[static_cast<std::size_t>(number - 1)] = static_cast<std::int32_t>(g + 1);
    // The index stays within labels and groupOf because the checks above made the pie count equal
    // to the leaf count.
    for (int i = 0; i < pies.PieCount(); ++i) {
        const PieRecord& pie = *pies.pies[static_cast<std::size_t>(i)];
        TROV_FUZZ_CHECK(pie.label == labels[static_cast<std::size_t>(i)], "a pie's label reads back otherwise");
        // An exact comparison: a share of one whole has to survive the text file without rounding.
        TROV_FUZZ_CHECK(pie.componentCount == 1 && pie.fractions[0] == 1.0f, "a pie is not one whole group");
        TROV_FUZZ_CHECK(pie.groups[0] == groupOf[static_cast<std::size_t>(i)], "a pie's group reads back otherwise");
    }
    return 0;
}
