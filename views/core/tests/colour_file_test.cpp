/*
 * Checks how colour files are read and written, by comparing settings before and after. Each test
 * gets a temporary folder of its own, removed afterwards, and fresh view and colour settings. The
 * cases cover files that stop early, the refusal to write two colours too much alike, a full round
 * trip, odd font faces and the limits of the render quality, including in the scenes that use it.
 */
#include "views/core/colour_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "views/core/pie_scene.h"
#include "views/core/tree3d_scene.h"
#include "views/testing/engine_fixture.h"

namespace trov::views {
namespace {

namespace fs = std::filesystem;

class ColourFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "colour_file_XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a string it may change.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        folder = templ;
        file = folder / kTreeColourFile;
    }
    void TearDown() override { fs::remove_all(folder); }
    // Binary mode keeps NUL bytes and line ends as given, and the temporary stream closes at the
    // end of the statement, before a test reads the file.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path folder, file;
    COglViewSettings view;
    COglColourSettings colours;
};

TEST_F(ColourFile, FiveColourLinesKeepFontAndRenderingValues) {
    Write("1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 300\n");
    // There is no sixth line, so no font is returned, and quality, transparency and light keep
    // their starting values.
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

// The x leaves the second colour with two numbers: its 4 and 5 are not taken over, and the
// complete third line is not applied either.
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

// A distance of 2 in each channel refuses the write and leaves no file; a distance of 3 is enough.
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
    // Two 16-bit halves share one number; the file holds them as the line "7 2".
    view.lightPosition = (7u << 16) | 2u;
    const LabelFont font{"A very long face name that goes on \"quoted\" and on", -15, 700, 1};
    ASSERT_TRUE(WriteColourFile(file, view, colours, font));
    const std::string text = testing::ReadWholeFile(file);
    // The final 0 already belongs to the background line, so the foreground's alpha of 255 is not
    // written.
    EXPECT_EQ(text.substr(0, 12), "200 100 50\n0");
    EXPECT_NE(text.find("\n5\n6\n7 2\n"), std::string::npos);
    COglViewSettings v2;
    COglColourSettings c2;
    const auto back = ReadColourFile(file, v2, c2);
    ASSERT_TRUE(back);
    // Quotes delimit the face in the file, so its own are dropped, and the long name comes back
    // cut to kFaceLength characters.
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

// A face name is text without NUL bytes or line ends: such bytes are dropped on reading, and a
// face of nothing else is no font, so that what is written reads back with the values after it.
TEST_F(ColourFile, AFaceWithNulBytesReadsBackAsWritten) {
    const std::string colourLines = "255 255 255\n0 0 0\n255 255 42\n240 0 240\n15 255 55\n";
    // The explicit length of 20 keeps the text after the NUL byte, where a plain literal would
    // end.
    for (const auto& [line, face] : std::vector<std::pair<std::string, std::string>>{
             {std::string("\"A\0\x05rial\" -13 400 0\n", 20), "A\x05rial"}, {"\"\r\n\" -13 400 0\n", ""}}) {
        Write(colourLines + line + "7\n4\n");
        COglViewSettings v;
        const auto font = ReadColourFile(file, v, colours);
        EXPECT_EQ(font.has_value(), !face.empty());
        if (font) EXPECT_EQ(font->face, face);
        EXPECT_EQ(v.renderQuality, 7);
        const fs::path copy = folder / "copy.cfg";
        // Where reading gave no font, a face of a single NUL byte is written instead and must read
        // back as no font too.
        ASSERT_TRUE(WriteColourFile(copy, v, colours, font ? font : LabelFont{std::string(1, '\0'), 1, 2, 0}));
        COglViewSettings back;
        const auto fontBack = ReadColourFile(copy, back, colours);
        EXPECT_EQ(fontBack, font);
        EXPECT_EQ(back.renderQuality, 7);
        EXPECT_EQ(back.transparencyLevel, 4);
    }
}

TEST_F(ColourFile, LivesInThePerUserFolder) {
    setenv("TROV_HOME", folder.c_str(), 1);
    EXPECT_EQ(ColourFilePath(kPieColourFile), folder / "zentrovoglp.cfg");
}

// Damaged colour files whose render quality lies far outside 1..10: one makes "24 * quality"
// overflow, the other made a pie window take minutes. The quality in force stays, and the
// scenes build their shapes within the range whatever the record holds.
TEST_F(ColourFile, ARenderQualityOutsideItsRangeKeepsTheOneInForce) {
    const fs::path damaged = fs::path(TROV_REAL_DATA_DIR).parent_path() / "fuzz";
    for (const char* name : {"colour_file-render-quality-overflow.dat", "colour_file-render-quality-slow.dat"}) {
        // The skip leaves the whole test, so the cases below run only when these files exist.
        if (!fs::exists(damaged / name)) GTEST_SKIP() << "no damaged files folder";
        COglViewSettings v;
        COglColourSettings c;
        ReadColourFile(damaged / name, v, c);
        EXPECT_EQ(v.renderQuality, 3) << name;
        EXPECT_EQ(c.background, (Rgb{0, 0, 0})) << name;  // the colours before it are read
    }
    // 1 and 10 are the outermost values accepted. A refused one keeps 3 and does not end the
    // reading: the 4 on the next line still becomes the transparency.
    for (const auto& [text, quality] : std::vector<std::pair<std::string, int>>{
             {"0", 3}, {"1", 1}, {"10", 10}, {"11", 3}, {"4294967295", 3}, {"-1", 3}}) {
        Write("1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n" + text + "\n4\n");
        COglViewSettings v;
        ReadColourFile(file, v, colours);
        EXPECT_EQ(v.renderQuality, quality) << text;
        EXPECT_EQ(v.transparencyLevel, 4) << text;
    }
    COglViewSettings v;
    // 24 times this is 2147483664, just past the largest 32-bit int. The pie scene is expected to
    // use 10 instead, for 24 x 10 = 240 slices, and the lower end of 1 for -5, for 24 slices.
    v.renderQuality = 89478486;
    COglPieScene pies(&v, &colours, folder / "none.dat");
    pies.InitGL(nullptr);
    EXPECT_EQ(pies.pieSlices, 240);
    pies.SetDetail(-5);
    EXPECT_EQ(pies.pieSlices, 24);
    COgl3DTreeScene tree(&v, &colours, folder / "none.dat");
    tree.SetDetail(1 << 30);
    EXPECT_EQ(tree.stacks, 50);
}

}  // namespace
}  // namespace trov::views
