#include "app/core/earlier_run_output.h"

#include <fstream>
#include <iterator>

#include "app/core/tests/core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(file, std::ios::binary | mode) << text;
}
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder holding an earlier run: its tree, memberships and logs, a file of the user's and the
// file of targets that a run keeps.
class EarlierRunOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"dendrogram.dat", "membership.dat", "mmds.dat", "labels.dat", "targets.txt"})
            Write(Folder() / name, std::string("earlier ") + name + "\n");
        Write(Folder() / "TROVlog.txt", "earlier run log\r\n");
        Write(Folder() / "errorlog.txt", "earlier errors\r\n");
        Write(Folder() / "my notes.txt", "mine\n");
    }
    fs::path Folder() const { return root_.path(); }
    test::TempFolder root_;
};

TEST_F(EarlierRunOutputTest, TakingItDownRemovesNothingAndClearingRemovesOnlyWhatIsStillTheEarlierRuns) {
    const EarlierRunOutput earlier = FindEarlierRunOutput(Folder(), true);
    EXPECT_EQ(earlier.files.size(), 6u);  // not the targets, not the user's file
    for (const char* name : {"dendrogram.dat", "membership.dat", "TROVlog.txt"}) EXPECT_TRUE(fs::exists(Folder() / name));
    // The new run meanwhile: its map and labels written anew, its first lines in the logs.
    Write(Folder() / "mmds.dat", "new map\n");
    Write(Folder() / "labels.dat", "earlier labels.dat\n");  // the same text, written again
    Write(Folder() / "TROVlog.txt", "new header\r\n", std::ios::app);
    ASSERT_TRUE(ClearEarlierRunOutput(earlier));
    EXPECT_FALSE(fs::exists(Folder() / "dendrogram.dat"));
    EXPECT_FALSE(fs::exists(Folder() / "membership.dat"));
    EXPECT_FALSE(fs::exists(Folder() / "errorlog.txt"));
    EXPECT_EQ(Read(Folder() / "mmds.dat"), "new map\n");
    EXPECT_TRUE(fs::exists(Folder() / "labels.dat"));
    EXPECT_EQ(Read(Folder() / "TROVlog.txt"), "new header\r\n");
    EXPECT_EQ(Read(Folder() / "targets.txt"), "earlier targets.txt\n");
    EXPECT_EQ(Read(Folder() / "my notes.txt"), "mine\n");
}

TEST_F(EarlierRunOutputTest, LogsThatMayNotGoAreNeitherTakenDownNorTrimmed) {
    const EarlierRunOutput earlier = FindEarlierRunOutput(Folder(), false);
    EXPECT_EQ(earlier.files.size(), 4u);
    Write(Folder() / "TROVlog.txt", "new header\r\n", std::ios::app);
    ASSERT_TRUE(ClearEarlierRunOutput(earlier));
    EXPECT_EQ(Read(Folder() / "TROVlog.txt"), "earlier run log\r\nnew header\r\n");
    EXPECT_EQ(Read(Folder() / "errorlog.txt"), "earlier errors\r\n");
    EXPECT_FALSE(fs::exists(Folder() / "membership.dat"));
}

TEST_F(EarlierRunOutputTest, AFileGoneOrMadeALinkMeanwhileIsLeft) {
    const EarlierRunOutput earlier = FindEarlierRunOutput(Folder(), true);
    fs::remove(Folder() / "membership.dat");
    fs::remove(Folder() / "dendrogram.dat");
    fs::create_symlink(Folder() / "my notes.txt", Folder() / "dendrogram.dat");
    EXPECT_TRUE(ClearEarlierRunOutput(earlier));
    EXPECT_TRUE(fs::is_symlink(Folder() / "dendrogram.dat"));
    EXPECT_EQ(Read(Folder() / "my notes.txt"), "mine\n");
}

// Files unzipped from an archive made on Windows keep its folders in their names; they are not
// the earlier run's, however their names end.
TEST_F(EarlierRunOutputTest, AFileWhoseNameOnlyEndsInARunFileNameIsNotTheRuns) {
    for (const char* name : {"old\\labels.dat", "C:\\runs\\membership.dat", "x\\TROVlog.txt"})
        Write(Folder() / name, std::string("mine: ") + name + "\n");
    const EarlierRunOutput earlier = FindEarlierRunOutput(Folder(), true);
    for (const EarlierRunOutput::File& file : earlier.files)
        EXPECT_EQ(file.path.filename().string().find('\\'), std::string::npos) << file.path;
    EXPECT_EQ(earlier.files.size(), 6u);
    ASSERT_TRUE(ClearEarlierRunOutput(earlier));
    for (const char* name : {"old\\labels.dat", "C:\\runs\\membership.dat", "x\\TROVlog.txt"})
        EXPECT_EQ(Read(Folder() / name), std::string("mine: ") + name + "\n");
    EXPECT_FALSE(fs::exists(Folder() / "membership.dat"));
}

}  // namespace
