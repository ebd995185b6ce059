// The automatic-run window reads and writes the run's files by their full paths: a process whose
// current folder holds another run's tree neither changes that folder nor takes its files.
#include <QTableView>

#include <fstream>
#include <sstream>

#include "app/results/auto_display.h"
#include "app/results/tests/auto/one_set_hand_over.h"
#include "app/results/tests/auto/recording_views.h"
#include "app/runs/auto_run.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutoDisplayFolderTest : public ResultsWindowTestBase {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        if (IsSkipped()) return;
        AutoRunValues() = AutoRunGlobals{};
        Prefs().ZTextractWellIDs = 0;
        before_ = fs::current_path();
    }
    void TearDown() override {
        for (QWidget* w : LoadedForms("AutoDisplay")) UnloadForm(w);
        fs::current_path(before_);
        ResultsWindowTestBase::TearDown();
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
    EXPECT_EQ(Read(out / "dendrogram_clean.dat"), Read(out / "dendrogram.dat"));
    EXPECT_NE(Read(out / "dendrogram_clean.dat"), "another run's tree\r\n");
    EXPECT_FALSE(fs::exists(elsewhere / "dendrogram_clean.dat"));
    EXPECT_EQ(Read(elsewhere / "dendrogram.dat"), "another run's tree\r\n");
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
