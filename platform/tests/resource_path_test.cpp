/*
 * Checks the order in which a resource file is looked up: the folder named by TROV_RESOURCE_DIR
 * first, then the resources of the build or the source tree. The fixture gives each test an empty
 * temporary folder, which the test puts into the variable itself. As the environment belongs to
 * the whole process, the fixture restores it afterwards.
 */
#include "platform/resource_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class ResourcePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because getenv's pointer may not survive the setenv calls in the
        // tests. hadOld_ keeps a variable set to "" apart from one that was not set.
        if (const char* old = std::getenv("TROV_RESOURCE_DIR")) saved_ = old, hadOld_ = true;
        std::string t = (fs::temp_directory_path() / "trov_res_XXXXXX").string();
        dir_ = ::mkdtemp(t.data());
    }
    void TearDown() override {
        if (hadOld_) ::setenv("TROV_RESOURCE_DIR", saved_.c_str(), 1);
        else ::unsetenv("TROV_RESOURCE_DIR");
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string saved_;
    bool hadOld_ = false;
};

}  // namespace

TEST_F(ResourcePathTest, OverrideFolderWinsWhenItHoldsTheFile) {
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // lookup.
    std::ofstream(dir_ / "trovdb.dat") << "x";
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);
    EXPECT_EQ(trov::ResourceFile("trovdb.dat"), dir_ / "trovdb.dat");
}

TEST_F(ResourcePathTest, SourceTreeResourcesServeABuildFolder) {
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);  // empty folder: falls through
    const fs::path found = trov::ResourceFile("trovdb.dat");
    const fs::path source = fs::path(TROV_SOURCE_DIR) / "resources" / "trovdb.dat";
    ASSERT_TRUE(fs::is_regular_file(found));
    // A build with windows mirrors the resources into its own share/trov; either way the
    // table is the source tree's.
    if (found != source) {
        EXPECT_EQ(found.parent_path().filename(), "trov");
        auto bytes = [](const fs::path& f) {
            std::ifstream in(f, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        EXPECT_EQ(bytes(found), bytes(source));
    }
}

TEST_F(ResourcePathTest, MissingFileNamesTheFirstCandidate) {
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);
    // With no candidate present the result is still a path, the one in the override folder, so a
    // caller's error message can name a place.
    EXPECT_EQ(trov::ResourceFile("no-such-resource.dat"), dir_ / "no-such-resource.dat");
}
