#include "platform/resource_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ResourcePathTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    std::ofstream(dir_ / "trovdb.dat") << "x";
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);
    EXPECT_EQ(trov::ResourceFile("trovdb.dat"), dir_ / "trovdb.dat");
}

TEST_F(ResourcePathTest, SourceTreeResourcesServeABuildFolder) {
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);  // empty folder: falls through
    const fs::path found = trov::ResourceFile("trovdb.dat");
    EXPECT_EQ(found, fs::path(TROV_SOURCE_DIR) / "resources" / "trovdb.dat");
    EXPECT_TRUE(fs::is_regular_file(found));
}

TEST_F(ResourcePathTest, MissingFileNamesTheFirstCandidate) {
    ::setenv("TROV_RESOURCE_DIR", dir_.c_str(), 1);
    EXPECT_EQ(trov::ResourceFile("no-such-resource.dat"), dir_ / "no-such-resource.dat");
}
