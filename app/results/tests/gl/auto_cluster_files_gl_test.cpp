// The automatic-run window's cluster listing, "update.dat" and export from a real dendrogram
// view of the project's cluster program run, through the shared routines with that window's
// rules: the groups the view hands back through its one kept table are the engine's.
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/core/cluster_file_rules.h"
#include "app/results/core/group_listing.h"
#include "app/results/result_view_calls_library.h"
#include "app/results/tests/results_fixture.h"
#include "views/testing/engine_fixture.h"
#include "views/zentrovogl.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

using Partition = std::set<std::set<std::int32_t>>;

// Runs one tree window over a copy of the cluster program's results and compares what the shared
// routines make of it with "membership.dat". SetUp builds the run folder, then the host widget,
// then the view inside it; the test takes the groups from the view once and feeds them to the
// listing, the update file and the export. Groupings are compared as sets of sets, so neither the
// group numbers nor the order of members matters.
class AutoClusterFilesGl : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip in the base SetUp does not leave this function by itself, so it has to be asked
        // for before any window is made.
        if (IsSkipped()) return;
        engine_ = views::testing::EngineFixtureFolder();
        ASSERT_FALSE(engine_.empty()) << "the cluster program made no result folder";
        // The sum of the family sizes is the sample count that the run folder, the group call and
        // the line counts below all rely on.
        for (int n : views::testing::kFamilySizes) count_ += n;
        fixture::OneSetRun(Root() / "run", count_);
        fixture::InstallClusterResults(engine_, Root() / "run", count_);
        host_ = std::make_unique<QWidget>();
        host_->resize(900, 600);
        host_->show();
        const std::string tree = (Folder() / "dendrogram.dat").string();
        // The two added zero characters stay within the buffer that c_str() hands over, so the
        // list of file names ends in an empty name and not just at the end of the first.
        const std::string files = tree + std::string(2, '\0');
        tree_ = CreateTreeWindow(host_.get(), 1, files.c_str(), -1.0f, 0);
        for (int k = 0; k < 5; ++k) QApplication::processEvents();
    }
    void TearDown() override {
        // The view goes before the host widget it was made in. After a skip or a failed SetUp
        // tree_ is still 0 and there is nothing to destroy.
        if (tree_ > 0) DestroyOGLWindow(tree_);
        host_.reset();
        ResultsWindowTestBase::TearDown();
    }
    fs::path Folder() const { return Root() / "run"; }
    Partition Membership() const {
        std::map<long, std::set<std::int32_t>> byGroup;
        // Read from the engine's own folder, not the run's copy, so the expected groups do not
        // depend on what is written into the run. The pairs "1 1", "2 1", "3 2" give {{1, 2},
        // {3}}.
        std::istringstream in(views::testing::ReadWholeFile(engine_ / "membership.dat"));
        for (long index = 0, group = 0; in >> index >> group;) byGroup[group].insert(static_cast<std::int32_t>(index));
        Partition out;
        for (auto& [g, members] : byGroup) out.insert(members);
        return out;
    }
    static Partition Of(const GroupLists& groups) {
        Partition out;
        for (const auto& g : groups) out.insert(std::set<std::int32_t>(g.begin(), g.end()));
        return out;
    }
    // The listing's groups: the member numbers under each heading.
    static Partition Listed(const std::string& listing) {
        Partition out;
        std::set<std::int32_t> current;
        // Stays false until the first heading, so the lines before it do not add an empty group.
        bool any = false;
        std::istringstream in(listing);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Group ", 0) == 0) {
                if (any) out.insert(current);
                current.clear();
                any = true;
            } else if (line.rfind("Sample # ", 0) == 0) {
                // "Sample # " is nine characters long; stoi reads the number after them and stops
                // at the first character that is not a digit.
                current.insert(std::stoi(line.substr(9)));
            }
        }
        // No heading follows the last group, so it is added here.
        if (any) out.insert(current);
        return out;
    }
    // Member 3 becomes "plate_B103_1003.raw". The two numbers differ so that the export check can
    // tell which of them went into the well identifier.
    static std::string Name(std::int32_t m) { return "plate_B" + std::to_string(100 + m) + "_" + std::to_string(1000 + m) + ".raw"; }

    fs::path engine_;
    int count_ = 0;
    std::unique_ptr<QWidget> host_;
    std::int32_t tree_ = 0;
};

}  // namespace

TEST_F(AutoClusterFilesGl, TheTearDownListingHoldsTheEnginesGroups) {
    ASSERT_GT(tree_, 0);
    const std::size_t n = static_cast<std::size_t>(count_);
    float level = 0;
    const GroupLists groups = LibraryViewCalls().Groups(tree_, n, level);
    // A fatal check, since groups[0][0] is read further down.
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(Of(groups), Membership());
    const GroupListingResult listing = GroupListing(level, groups, Name);
    EXPECT_EQ(Listed(listing.text), Membership());
    char head[64];
    // The heading shows 1.0 minus the level: a level of 0.3 reads 0.700.
    std::snprintf(head, sizeof head, "The current clusters at cut-level %.3f:\r\n\r\nGroup A:\r\n", 1.0 - level);
    EXPECT_EQ(listing.text.rfind(head, 0), 0u) << listing.text.substr(0, 80);
    // The table is kept: a second tear-down hands the same groups.
    EXPECT_EQ(LibraryViewCalls().Groups(tree_, n, level), groups);

    // "update.dat" from those groups: one "member    group" line per sample.
    EXPECT_EQ(WriteUpdateFile(Folder(), groups), count_);
    std::map<long, std::set<std::int32_t>> byGroup;
    std::istringstream update(ReadFile(Folder() / "update.dat"));
    for (long m = 0, g = 0; update >> m >> g;) byGroup[g].insert(static_cast<std::int32_t>(m));
    Partition written;
    for (auto& [g, members] : byGroup) written.insert(members);
    EXPECT_EQ(written, Membership());

    // The export writes where the save request answers, with the well identifiers; a cancel
    // writes nothing.
    const fs::path chosen = Root() / "chosen.dat";
    FileDialogResult answer;
    answer.accepted = true;
    answer.files = {chosen.string()};
    // The answer has to be queued before the export asks for a file name.
    prompter_->QueueFile(answer);
    const WellCodeForm form = AutoRunClusterFileRules(count_).wellCode;
    EXPECT_EQ(ExportGroups(groups, Name, form, Folder().string()), GroupExportEnd::Written);
    const auto& asked = prompter_->asked().back();
    EXPECT_EQ(asked.file.initialName, "grid.dat");
    EXPECT_EQ(asked.file.initialFolder, Folder().string());
    EXPECT_EQ(asked.file.filter, "Data Files (*.dat)|*.dat");
    EXPECT_TRUE(asked.file.overwritePrompt);
    const std::string exported = ReadFile(chosen);
    // If the first group starts with member 3, the file must begin with "B1003", a tab and group
    // number 1.
    EXPECT_EQ(exported.rfind("B" + std::to_string(1000 + groups[0][0]) + "\t1\r\n", 0), 0u) << exported.substr(0, 40);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), count_);
    // Removed so that the last check can only find the file if the cancelled export wrote it.
    fs::remove(chosen);
    prompter_->QueueFile(FileDialogResult{});
    EXPECT_EQ(ExportGroups(groups, Name, form, Folder().string()), GroupExportEnd::Cancelled);
    EXPECT_FALSE(fs::exists(chosen));
}
