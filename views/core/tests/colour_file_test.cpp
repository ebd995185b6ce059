#include "views/core/colour_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;

class ColourFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "colour_file_XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        folder = templ;
        file = folder / kTreeColourFile;
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path folder, file;
    COglViewSettings view;
    COglColourSettings colours;
};

TEST_F(ColourFile, FiveColourLinesKeepFontAndRenderingValues) {
    Write("1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 300\n");
    EXPECT_FALSE(ReadColourFile(file, view, colours));
    EXPECT_EQ(colours.foreground, (Rgba{1, 2, 3, 127}));
    EXPECT_EQ(colours.background, (Rgb{4, 5, 6}));
    EXPECT_EQ(colours.axisColour, (Rgb{7, 8, 9}));
    EXPECT_EQ(colours.highlight2, (Rgb{10, 11, 12}));
    EXPECT_EQ(colours.highlight, (Rgba{13, 14, 255, 127}));  // 300 is read as 255
    EXPECT_EQ(view.renderQuality, 3);
    EXPECT_EQ(view.transparencyLevel, 3);
    EXPECT_EQ(view.lightPosition, 0x30003u);
}

TEST_F(ColourFile, AShortColourLineEndsTheReading) {
    Write("1 2 3\n4 5 x\n7 8 9\n");
    ReadColourFile(file, view, colours);
    EXPECT_EQ(colours.foreground, (Rgba{1, 2, 3, 127}));
    EXPECT_EQ(colours.background, (Rgb{0, 0, 0}));
    EXPECT_EQ(colours.axisColour, (Rgb{255, 255, 224}));
    // A missing file keeps everything.
    COglColourSettings fresh;
    ReadColourFile(folder / "absent.cfg", view, fresh);
    EXPECT_EQ(fresh.foreground, (Rgba{255, 255, 255, 127}));
}

TEST_F(ColourFile, NearlyEqualForegroundAndBackgroundAreNotCarriedOn) {
    colours.foreground = {10, 10, 10, 255};
    colours.background = {12, 12, 12};
    EXPECT_FALSE(WriteColourFile(file, view, colours, std::nullopt));
    EXPECT_FALSE(fs::exists(file));
    colours.background = {13, 13, 13};
    EXPECT_TRUE(WriteColourFile(file, view, colours, std::nullopt));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(ColourFile, WritesNineLinesThatReadBack) {
    colours.foreground = {200, 100, 50, 255};
    view.renderQuality = 5;
    view.transparencyLevel = 6;
    view.lightPosition = (7u << 16) | 2u;
    const LabelFont font{"A very long face name that goes on \"quoted\" and on", -15, 700, 1};
    ASSERT_TRUE(WriteColourFile(file, view, colours, font));
    const std::string text = testing::ReadWholeFile(file);
    EXPECT_EQ(text.substr(0, 12), "200 100 50\n0");
    EXPECT_NE(text.find("\n5\n6\n7 2\n"), std::string::npos);
    COglViewSettings v2;
    COglColourSettings c2;
    const auto back = ReadColourFile(file, v2, c2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->face.size(), kFaceLength);
    EXPECT_EQ(back->face.find('"'), std::string::npos);
    EXPECT_EQ(back->height, -15);
    EXPECT_EQ(back->weight, 700);
    EXPECT_EQ(back->italic, 1u);
    EXPECT_EQ(v2.lightPosition >> 16, 7u);
    EXPECT_EQ(v2.lightPosition & 0xFFFF, 2u);
    EXPECT_EQ(v2.renderQuality, 5);
    EXPECT_EQ(c2.foreground.r, 200);
}

TEST_F(ColourFile, LivesInThePerUserFolder) {
    setenv("TROV_HOME", folder.c_str(), 1);
    EXPECT_EQ(ColourFilePath(kPieColourFile), folder / "zentrovoglp.cfg");
}

}  // namespace
}  // namespace trov::views
