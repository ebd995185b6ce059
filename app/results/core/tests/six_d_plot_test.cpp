// The 6-D page's plot file from sample-information fields and the dendrogram's groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/core/edition.h"
#include "app/results/core/six_d_plot.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged. A file that doesn't exist gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits the text into lines and the lines at tabs. An empty last cell is lost, because getline
// finds nothing after a final tab, so the number of cells tells of filled cells at the end of a
// line.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream l(line);
        std::string c;
        while (std::getline(l, c, '\t')) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

// Sets up a small folder that yields a plot file as soon as one option is ticked. The tests change
// the request, the fields or the table and then look at the file written.
class SixDPlot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "sixd_XXXXXX").string();
        folder_ = mkdtemp(t.data());
        // The separator is shared by the whole process, so it is set here and put back in
        // TearDown, whatever a test does to it.
        SetSystemDecimalSeparator(".");
        // Field 0 numeric (size), field 1 numeric (colour), field 2 text (shape).
        fields_[0] = {"Temp", "C", true, 30, 10, "", true};
        fields_[1] = {"pH", "", true, 3, 0, "", true};
        fields_[2] = {"Form", "", false, 3, 1000, "a;b;c;", false};
        // Row 0 stays unused: the samples are rows 1 to 3, which is why the table has four rows.
        table_.Reset(4, 3);
        const char* values[3][3] = {{"10", "1", "b"}, {"20", "0.1", "B"}, {"30", "3", "c"}};
        for (int i = 1; i <= 3; ++i)
            for (int f = 0; f < 3; ++f) table_.at(i, f) = values[i - 1][f];
        // After the label come the size, colour and shape, then the three coordinates that reach
        // the plot file; the last three numbers don't. An option that isn't ticked leaves the
        // source's own value in its column.
        std::ofstream(folder_ / "mmds.dat", std::ios::binary)
            << " 0.947\n"
               "P1       3   7   1  -0.27382   0.14326   0.32201  -0.00770   0.01562   0.00130\n"
               "P2       3   7   1  -0.27473   0.15233   0.31388  -0.01086   0.01645   0.00550\n"
               "P3       3   7   2  -0.26268   0.16759   0.30324  -0.06752   0.03923  -0.01202\n";
        request_.folder = folder_;
        request_.patterns = 3;
        request_.sizeField = 0;
        request_.colourField = 1;
        request_.shapeField = 2;
    }
    void TearDown() override {
        SetSystemDecimalSeparator(".");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::vector<std::vector<std::string>> Written() { return Rows(ReadAll(folder_ / kSixDPlotFile)); }
    fs::path folder_;
    std::array<SampleInfoField, kSampleInfoMaxFields> fields_{};
    SampleInfoTableData table_;
    SixDPlotRequest request_;
};

TEST_F(SixDPlot, SizesColoursAndShapesFromTheFields) {
    request_.size = request_.colour = request_.shape = true;
    const SixDPlotOutcome out = WriteSixDPlotFile(request_, fields_, table_);
    ASSERT_TRUE(out.written);
    EXPECT_FALSE(out.shapeWarning);
    const auto rows = Written();
    // One heading line and three patterns, so pattern P1 is rows[1].
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"0.947"}));
    // Sizes 10/20/30 over 10..30: 1, 5, 9; colours over 0..3: 1 -> 5, 0.1 -> 0 (0.5 to even), 3 -> 15;
    // shapes a/b/c: b -> 2, "B" unmatched keeps the source's 1, c -> 3.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"P1", "1", "5", "2", "-0.27382", "0.14326", "0.32201"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"P2", "5", "0", "1", "-0.27473", "0.15233", "0.31388"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"P3", "9", "15", "3", "-0.26268", "0.16759", "0.30324"}));
}

TEST_F(SixDPlot, RoundingTakesHalvesToEven) {
    // numpy.rint: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
    EXPECT_EQ(SixDBallColour(0.1f, 0.0f, 3.0f), 0);
    EXPECT_EQ(SixDBallColour(1.0f, 0.0f, 3.0f), 5);
    // A range of 15 makes the scale 1, so the value itself is rounded: 2.5 goes to 2 and 3.5 to 4.
    EXPECT_EQ(SixDBallColour(2.5f, 0.0f, 15.0f), 2);
    EXPECT_EQ(SixDBallColour(3.5f, 0.0f, 15.0f), 4);
    // Sizes start at 1, so one is added after the rounding. 1.5 goes up to 2 and 2.5 goes down to
    // 2, and both end as size 3.
    EXPECT_EQ(SixDBallSize(1.5f, 0.0f, 8.0f), 3);
    EXPECT_EQ(SixDBallSize(2.5f, 0.0f, 8.0f), 3);
}

// The warning doesn't stop the writing. The seventh category still gets shape 7 in the file.
TEST_F(SixDPlot, SevenShapesWarnAndStillRun) {
    fields_[2].categories = "a;b;c;d;e;f;g;";
    table_.at(3, 2) = "g";
    request_.shape = true;
    const SixDPlotOutcome out = WriteSixDPlotFile(request_, fields_, table_);
    ASSERT_TRUE(out.written);
    EXPECT_TRUE(out.shapeWarning);
    EXPECT_EQ(Written()[3][3], "7");
    EXPECT_EQ(Written()[1][1], "3");  // the size is the source's
}

TEST_F(SixDPlot, TheAutomaticRunWindowWarnsFromEightShapes) {
    request_.shape = true;
    // quietShapes is the largest number of categories that gives no warning: seven pass here and
    // eight warn.
    request_.quietShapes = 7;
    fields_[2].categories = "a;b;c;d;e;f;g;";
    table_.at(3, 2) = "g";
    SixDPlotOutcome out = WriteSixDPlotFile(request_, fields_, table_);
    ASSERT_TRUE(out.written);
    EXPECT_FALSE(out.shapeWarning);
    EXPECT_EQ(Written()[3][3], "7");
    fields_[2].categories = "a;b;c;d;e;f;g;h;";
    table_.at(3, 2) = "h";
    out = WriteSixDPlotFile(request_, fields_, table_);
    ASSERT_TRUE(out.written);
    EXPECT_TRUE(out.shapeWarning);
    EXPECT_EQ(Written()[3][3], "8");
}

TEST_F(SixDPlot, SizeAndColourOnOneEntryAreRefused) {
    struct Case {
        bool size, colour;
        int sizeEntry, colourEntry;
        bool refused;
    };
    // Refused only when both options are ticked and point to the same entry. Equal entries don't
    // matter while one of the options is off.
    for (const Case& c : {Case{true, true, 1, 1, true}, Case{true, true, 0, 1, false}, Case{true, false, 1, 1, false},
                          Case{false, true, 2, 2, false}, Case{false, false, 0, 0, false}})
        EXPECT_EQ(SixDSameSizeAndColour(c.size, c.colour, c.sizeEntry, c.colourEntry), c.refused)
            << c.size << c.colour << c.sizeEntry << c.colourEntry;
}

TEST_F(SixDPlot, ACommaLocaleStillWritesPoints) {
    SetSystemDecimalSeparator(",");
    // The limits are numbers and have no separator. Just the table's texts are written with a
    // comma, as a user of such a system would enter them.
    fields_[1] = {"pH", "", true, 2.5, 0.5, "", true};
    table_.at(1, 1) = "0,5";
    table_.at(2, 1) = "1,5";
    table_.at(3, 1) = "2,5";
    request_.colour = true;
    request_.decimalSeparator = ',';
    ASSERT_TRUE(WriteSixDPlotFile(request_, fields_, table_).written);
    const std::string text = ReadAll(folder_ / kSixDPlotFile);
    EXPECT_EQ(text.find(','), std::string::npos);
    const auto rows = Rows(text);
    EXPECT_EQ(rows[0][0], "0.947");
    // 1.5 in the range 0.5 to 2.5 gives 1.0 * 15 / 2 = 7.5, which goes to the even 8.
    EXPECT_EQ(rows[2][2], "8");  // 7.5 to even
    EXPECT_EQ(rows[1][4], "-0.27382");
}

// An older plot file must survive a failed call byte for byte, and the temporary colour file must
// not remain. Each case spoils one thing in a copy of the request and the fields.
TEST_F(SixDPlot, FailuresKeepThePreviousFileWhole) {
    std::ofstream(folder_ / kSixDPlotFile, std::ios::binary) << "previous\n";
    struct Case {
        const char* what;
        std::function<void(SixDPlotRequest&, std::array<SampleInfoField, kSampleInfoMaxFields>&)> set;
    } cases[] = {
        {"no option ticked", [](SixDPlotRequest&, auto&) {}},
        {"one value only", [](SixDPlotRequest& r, auto& f) { r.size = true, f[0].high = f[0].low = 20; }},
        {"dendrogram colours without pseudo_pie.dat", [](SixDPlotRequest& r, auto&) { r.colour = r.dendrogramColours = true; }},
        {"no entry chosen", [](SixDPlotRequest& r, auto&) { r.size = true, r.sizeField = -1; }},
        {"no pca.dat", [](SixDPlotRequest& r, auto&) { r.size = true, r.pca = true; }},
        {"a short source", [](SixDPlotRequest& r, auto&) { r.size = true, r.patterns = 4; }},
    };
    for (const Case& c : cases) {
        SixDPlotRequest r = request_;
        auto f = fields_;
        c.set(r, f);
        // The table gets a row for the fourth pattern, so what is lacking is the fourth line in
        // mmds.dat and not a value. This changes the fixture's own table, not a copy, so the case
        // has to stay last.
        if (r.patterns == 4) table_.Reset(5, 3), table_.at(4, 0) = "10";
        EXPECT_FALSE(WriteSixDPlotFile(r, f, table_).written) << c.what;
        EXPECT_EQ(ReadAll(folder_ / kSixDPlotFile), "previous\n") << c.what;
        EXPECT_FALSE(fs::exists(folder_ / "colours.tmp")) << c.what;
    }
    // Nothing but the plot file and its source are left in the folder.
    int files = 0;
    // The bool adds 1 for each regular file, and the two expected are mmds.dat and the plot file.
    for (const auto& e : fs::directory_iterator(folder_)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

TEST_F(SixDPlot, DendrogramColoursComeFromThePseudoPie) {
    // Pie data lines: label, a value, the group.
    std::ofstream(folder_ / "pseudo_pie.dat", std::ios::binary) << "P1 1 2\nP2 1 1\nP3 1 2\n";
    // The group numbers go into the colour column as they are, without scaling to the range of a
    // field: P1 and P3 are in group 2, P2 in group 1.
    request_.colour = request_.dendrogramColours = true;
    ASSERT_TRUE(WriteSixDPlotFile(request_, fields_, table_).written);
    const auto rows = Written();
    EXPECT_EQ(rows[1][2], "2");
    EXPECT_EQ(rows[2][2], "1");
    EXPECT_EQ(rows[3][2], "2");
    EXPECT_FALSE(fs::exists(folder_ / "colours.tmp"));
}

TEST_F(SixDPlot, AShortLineKeepsThePreviousValues) {
    // Label and three numbers with no blank after the last: it is not read.
    std::ofstream(folder_ / "mmds.dat", std::ios::binary)
        << "1\nP1 3 7 1 0.1 0.2 0.3 0 0 0\nP2 4 8 5\nP3 3 7 1 0.4 0.5 0.6 0 0 0\n";
    request_.size = true;
    ASSERT_TRUE(WriteSixDPlotFile(request_, fields_, table_).written);
    const auto rows = Written();
    // The size 5 comes from the field and the colour 8 from the short line. The unread 5 leaves
    // the shape at 1, and the coordinates are also those of P1.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"P2", "5", "8", "1", "0.1", "0.2", "0.3"}));
}

}  // namespace

namespace {

// The colours and sizes of many values against python3's round (halves to even), each step
// taken in single precision as the window takes it.
TEST(SixDPlotRounding, AgreesWithPython) {
    if (std::system("python3 -c 'import struct' > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::string t = (fs::temp_directory_path() / "sixd_round_XXXXXX").string();
    const fs::path folder = mkdtemp(t.data());
    std::vector<float> values;
    for (int k = 0; k <= 240; ++k) values.push_back(static_cast<float>(k) * 0.0125f);  // 0 to 3, halves included
    {
        std::ofstream out(folder / "values.txt");
        // Nine significant digits are enough to read a float back as exactly the same value, so
        // both sides start from equal numbers.
        out.precision(9);
        for (float v : values) out << v << "\n";
    }
    // Python calculates in double precision, so each step is packed into four bytes and unpacked
    // again to round it to a float. For 1.0 this gives the colour 5 and, from 2.67 rounded to 3
    // plus 1, the size 4.
    const std::string script =
        "import struct\n"
        "f=lambda x: struct.unpack('f',struct.pack('f',x))[0]\n"
        "for line in open('" + (folder / "values.txt").string() + "'):\n"
        "    v=f(float(line))\n"
        "    c=round(f(f(v-0.0)*f(15.0/3.0)))\n"
        "    s=round(f(f(v-0.0)*f(8.0/3.0)))+1\n"
        "    print(c, s)\n";
    std::ofstream(folder / "round.py") << script;
    const std::string cmd = "python3 '" + (folder / "round.py").string() + "' > '" + (folder / "out.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(folder / "out.txt");
    for (float v : values) {
        int colour = -1, size = -1;
        // The script prints one line per value in the order of the input, so reading in step with
        // the loop pairs each result with its value. A script that stopped early fails here.
        ASSERT_TRUE(in >> colour >> size) << v;
        EXPECT_EQ(SixDBallColour(v, 0.0f, 3.0f), colour) << v;
        EXPECT_EQ(SixDBallSize(v, 0.0f, 3.0f), size) << v;
    }
    fs::remove_all(folder);
}

}  // namespace
