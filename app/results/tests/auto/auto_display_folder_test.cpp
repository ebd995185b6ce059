// The automatic-run window reads and writes the run's files by their full paths: a process whose
// current folder holds another run's tree neither changes that folder nor takes its files.
#include <QTableView>

#include "app/results/tests/auto/auto_display_fixture.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

class AutoDisplayFolderTest : public AutoWindowTestBase {
protected:
    void SetUp() override {
        AutoWindowTestBase::SetUp();
        if (IsSkipped()) return;
        before_ = fs::current_path();
    }
    void TearDown() override {
        UnloadAll("AutoDisplay");
        // A skipped case never recorded the folder it stood in.
        if (!before_.empty()) fs::current_path(before_);
        AutoWindowTestBase::TearDown();
    }
    fs::path before_;
    RecordingViews views_;
};

TEST_F(AutoDisplayFolderTest, ACurrentFolderHoldingAnotherTreeIsNeitherLeftNorRead) {
    const fs::path out = Root() / "run out";
    const fixture::RunFixture f = fixture::OneSetRun(out, 5);
    const fs::path elsewhere = Root() / "elsewhere";
    fs::create_directories(elsewhere);
    fixture::WriteText(elsewhere / "dendrogram.dat", "another run's tree\r\n");
    fs::current_path(elsewhere);

    AutoDisplay* w = HandOverSamples(out, SampleDatabaseOf(f.description.sampleDatabase[0]), views_);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(fs::current_path(), elsewhere);
    // The clean copy is the run's own tree, written into the run's folder only.
    ASSERT_TRUE(fs::exists(out / "dendrogram_clean.dat"));
    EXPECT_EQ(ReadFile(out / "dendrogram_clean.dat"), ReadFile(out / "dendrogram.dat"));
    EXPECT_NE(ReadFile(out / "dendrogram_clean.dat"), "another run's tree\r\n");
    EXPECT_FALSE(fs::exists(elsewhere / "dendrogram_clean.dat"));
    EXPECT_EQ(ReadFile(elsewhere / "dendrogram.dat"), "another run's tree\r\n");
    EXPECT_EQ(w->mNumberOfDataFiles, 5);
    EXPECT_EQ(w->gridModel->rowCount(), 5);
    // Nothing else was written where the process stands.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(elsewhere)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"dendrogram.dat"});

    // Closing the window leaves the current folder where it was as well.
    UnloadForm(w);
    FlushDeletes();
    EXPECT_EQ(fs::current_path(), elsewhere);
}

}  // namespace
