/*
 * Checks the biplot functions through their C interface, from numerical results to the exact text
 * of the plot file. One small matrix is the common input: it is passed as an array or written out
 * as text, and the resulting markers are compared with each other or with a numpy decomposition.
 * Tests that touch files run in a temporary folder of their own, made the current one, because the
 * test entry writes to a fixed relative name. The last test loads the built library and looks up
 * its exports by name.
 */
#include "biplot/biplot.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pattern/tests/python_tool.h"

namespace fs = std::filesystem;
using trov::pattern::testing::PyList;
using trov::pattern::testing::PythonHas;
using trov::pattern::testing::RunPython;

namespace {

// A 6 x 4 matrix with distinct singular values.
const std::vector<float> kMatrix = {2.0f, 1.0f, 0.5f, 3.0f,  4.0f, 0.0f, 1.5f, 2.5f, 1.0f, 3.5f, 2.0f, 0.5f,
                                    5.0f, 2.0f, 0.0f, 1.0f,  3.0f, 4.5f, 3.5f, 2.0f, 0.5f, 1.5f, 4.0f, 3.5f};

// Gives each test an empty current folder, so relative file names cannot meet leftovers of another
// test. The current folder belongs to the whole process, so these tests must not run at the same
// time in several threads.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail, because TearDown returns here even after a failed
        // assertion in SetUp.
        previous_ = fs::current_path();
        std::string name = (fs::temp_directory_path() / "biplot_test_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and the name is final only after the call.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder_ = name;
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The folder is left before it is removed; otherwise the process would stand in a folder
        // that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    // A file that cannot be opened gives an empty string, so a missing output shows up as a failed
    // comparison in the test.
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The newline at the end of the text adds no empty entry: a file of four terminated records
    // gives four lines.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

private:
    fs::path previous_, folder_;
};

// The matrix as a data file with names: a corner token, column names, named rows.
std::string NamedFile(const std::vector<float>& m, int rows, int cols) {
    // The stream prints six significant digits, enough to write values such as 0.5 and 3.5
    // exactly. That is what lets the file and array results be compared for equality. There are
    // four column names, so cols may be at most 4.
    std::ostringstream out;
    out << "Refcode";
    static const char* kNames[] = {"CA", "CB", "CC", "CD"};
    for (int j = 0; j < cols; ++j) out << ' ' << kNames[j];
    out << '\n';
    for (int r = 0; r < rows; ++r) {
        out << "Row" << r + 1;
        for (int j = 0; j < cols; ++j) out << '\t' << m[static_cast<std::size_t>(r * cols + j)];
        out << '\n';
    }
    return out.str();
}

TEST(Biplot, MarkersAreTheSingularVectorsOfTheCentredMatrixUpToTheSignOfEachAxis) {
    // Without numpy there is no independent reference, so the test is skipped and does not fail.
    if (!PythonHas("numpy")) GTEST_SKIP() << "numpy is not installed";
    const int rows = 6, cols = 4;
    // The two ends and the middle: all of w on the variables, an equal share, all of w on the
    // objects.
    for (float alpha : {0.0f, 0.5f, 1.0f}) {
        // The filler 99 would show up as a large difference in any marker left unwritten.
        std::vector<float> markers(3 * (rows + cols), 99.0f);
        ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), rows, cols, cols, markers.data(), alpha, 0), 1);
        // The reference centres the same numbers and lets numpy decompose them. numpy returns V
        // transposed, so its first three rows are turned back into columns before scaling.
        // Variables are joined ahead of objects to match the layout of the markers.
        const auto expected = RunPython(
            "import numpy as np\n"
            "x = np.array(" + PyList(kMatrix.data(), kMatrix.size()) + ").reshape(6, 4)\n"
            "x = x - x.mean(axis=0)\n"
            "u, w, vt = np.linalg.svd(x, full_matrices=False)\n"
            "a = " + std::to_string(alpha) + "\n"
            "var = (vt[:3].T * w[:3] ** (1 - a))\n"
            "obj = (u[:, :3] * w[:3] ** a)\n"
            "print(' '.join('%.9f' % v for v in np.concatenate([var, obj]).ravel()))\n");
        ASSERT_TRUE(expected);
        ASSERT_EQ(expected->size(), markers.size());
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis may come with either sign, the same for every marker.
            double dot = 0.0;
            // Negating a column of U together with the same column of V leaves their product
            // unchanged, so both signs are valid. The sum over all markers of the axis is negative
            // when the two results are opposed, and one sign then has to fit variables and objects
            // alike.
            for (int m = 0; m < rows + cols; ++m) dot += markers[3 * m + axis] * (*expected)[3 * m + axis];
            const double sign = dot < 0 ? -1.0 : 1.0;
            for (int m = 0; m < rows + cols; ++m)
                EXPECT_NEAR(markers[3 * m + axis], sign * (*expected)[3 * m + axis], 1e-5)
                    << "alpha " << alpha << " marker " << m << " axis " << axis;
        }
    }
}

TEST(Biplot, HalfAlphaSharesTheSingularValuesAndScaleStretchesTheVariables) {
    const int rows = 6, cols = 4;
    std::vector<float> plain(3 * (rows + cols)), scaled(3 * (rows + cols));
    // A stride of 0 is below the column count, so the rows are read as packed, four values each.
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), rows, cols, 0, plain.data(), 0.5f, 0), 1);
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), rows, cols, 0, scaled.data(), 0.5f, 1), 1);
    float variables = 0, objects = 0, scaledVariables = 0;
    for (int k = 0; k < 3 * cols; ++k) {
        variables = std::max(variables, std::fabs(plain[k]));
        scaledVariables = std::max(scaledVariables, std::fabs(scaled[k]));
    }
    for (int k = 3 * cols; k < 3 * (rows + cols); ++k) {
        objects = std::max(objects, std::fabs(plain[k]));
        EXPECT_EQ(scaled[k], plain[k]);  // object markers are never scaled
    }
    // A tolerance is needed because the stretching factor is itself rounded to single precision
    // before the multiplication.
    EXPECT_NEAR(scaledVariables, objects, 1e-6);
    // With alpha 0.5 both kinds carry the square root of w: the sums of squares of each
    // axis over the variables and over the objects are both w.
    for (int axis = 0; axis < 3; ++axis) {
        double v = 0, o = 0;
        // Columns of U and V have length 1, so multiplying by the square root of w makes each sum
        // of squares w.
        for (int j = 0; j < cols; ++j) v += plain[3 * j + axis] * plain[3 * j + axis];
        for (int r = 0; r < rows; ++r) o += plain[3 * (cols + r) + axis] * plain[3 * (cols + r) + axis];
        EXPECT_NEAR(v, o, 1e-4);
    }
}

TEST(Biplot, RefusesTooFewColumnsOrRowsAndTakesAShortStrideAsTheColumns) {
    std::vector<float> markers(60);
    // Two columns cannot fill three axes.
    EXPECT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 6, 2, 2, markers.data(), 0.5f, 0), 0);
    EXPECT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 0, 4, 4, markers.data(), 0.5f, 0), 0);
    EXPECT_EQ(MakeBiplotVectorsFromArray(nullptr, 6, 4, 4, markers.data(), 0.5f, 0), 0);
    std::vector<float> a(30), b(30);
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 6, 4, 4, a.data(), 0.5f, 0), 1);
    // The stride of 1 is raised to 4, so the same elements are read and the results must be equal
    // to the last bit.
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 6, 4, 1, b.data(), 0.5f, 0), 1);
    EXPECT_EQ(a, b);
    // Three of every five values: a stride wider than the columns.
    std::vector<float> wide;
    for (int r = 0; r < 6; ++r) {
        for (int j = 0; j < 4; ++j) wide.push_back(kMatrix[static_cast<std::size_t>(r * 4 + j)]);
        // The padding value lies far outside the data, so reading it as an element would change
        // the markers.
        wide.push_back(-77.0f);
    }
    ASSERT_EQ(MakeBiplotVectorsFromArray(wide.data(), 6, 4, 5, b.data(), 0.5f, 0), 1);
    EXPECT_EQ(a, b);
    // Three columns use every singular value; two rows leave the third axis of the objects 0.
    std::vector<float> three(3 * (2 + 3));
    // Two rows give U only two columns. The stride of 4 also makes this call skip the fourth value
    // of each row of the common matrix.
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 2, 3, 4, three.data(), 0.5f, 0), 1);
    // Exact comparison holds because the missing third column is written as a literal 0, not
    // computed.
    for (int r = 0; r < 2; ++r) EXPECT_EQ(three[3 * (3 + r) + 2], 0.0f);
}

TEST_F(Folder, FileInputWithAndWithoutNamesAndItsFailures) {
    std::ofstream("named.txt") << NamedFile(kMatrix, 6, 4);
    std::ostringstream plain;
    // A line break follows every fourth value and two blanks follow the others, so runs of
    // separators are covered too.
    for (std::size_t k = 0; k < kMatrix.size(); ++k) plain << kMatrix[k] << (k % 4 == 3 ? "\n" : "  ");
    std::ofstream("plain.txt") << plain.str();
    std::vector<float> fromArray(30), named(30), unnamed(30);
    ASSERT_EQ(MakeBiplotVectorsFromArray(kMatrix.data(), 6, 4, 4, fromArray.data(), 1.0f, 1), 1);
    // The upper byte is set in both calls and must not matter: 0x101 reads as names present, 0x100
    // below as absent.
    ASSERT_EQ(MakeBiplotVectorsFromFile("named.txt", 6, 4, 0x100 | 1, named.data(), 1.0f, 1), 1);
    ASSERT_EQ(MakeBiplotVectorsFromFile("plain.txt", 6, 4, 0x100, unnamed.data(), 1.0f, 1), 1);
    // Equality is exact because both routes hand the same doubles, alpha and scale to the same
    // computation.
    EXPECT_EQ(named, fromArray);
    EXPECT_EQ(unnamed, fromArray);

    EXPECT_EQ(MakeBiplotVectorsFromFile("missing.txt", 4, 3, 0, named.data(), 0.5f, 0), 0);
    EXPECT_EQ(MakeBiplotVectorsFromFile(nullptr, 4, 3, 0, named.data(), 0.5f, 0), 0);
    // The file is readable here; the refusal comes from the column count alone.
    EXPECT_EQ(MakeBiplotVectorsFromFile("plain.txt", 6, 2, 0, named.data(), 0.5f, 0), 0);
}

// A token that is no number, or the end of the file, leaves an element with the value read
// before it; the markers are those of the matrix so filled.
TEST_F(Folder, FileInputKeepsThePreviousValueForANonNumberOrAnEarlyEnd) {
    // Pairs a file text with the matrix it must be read as, so the expected markers come from the
    // array function and not from stored numbers.
    struct Case {
        const char* name;
        const char* text;
        std::int32_t hasNames;
        std::vector<float> matrix;  // 4 x 3
    };
    // In the second case six numbers are followed by nothing, so the last 6 fills the other six
    // elements. In the third nothing precedes the x, so it becomes 0. In the last the lone ? takes
    // the 7 before it, and row r4 repeats its second 1.
    const Case cases[] = {
        {"bad.txt", "1 2 3\n4 x 6\n7 8 9\n1 1 2\n", 0, {1, 2, 3, 4, 4, 6, 7, 8, 9, 1, 1, 2}},
        {"short.txt", "1 2 3\n4 5 6\n", 0, {1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6}},
        {"first.txt", "x 2 3\n4 5 6\n7 8 9\n1 1 2\n", 0, {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 2}},
        {"names.txt", "id a b c\nr1 1 2 3\nr2 4 5 6\nr3 7 ? 9\nr4 1 1\n", 1, {1, 2, 3, 4, 5, 6, 7, 7, 9, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::ofstream(c.name) << c.text;
        // The filler -7 differs from the zeros of the other vector, so two untouched results could
        // not compare equal.
        std::vector<float> fromFile(21, -7.0f), fromArray(21);
        ASSERT_EQ(MakeBiplotVectorsFromArray(c.matrix.data(), 4, 3, 3, fromArray.data(), 0.5f, 1), 1) << c.name;
        EXPECT_EQ(MakeBiplotVectorsFromFile(c.name, 4, 3, c.hasNames, fromFile.data(), 0.5f, 1), 1) << c.name;
        EXPECT_EQ(fromFile, fromArray) << c.name;
    }
}

TEST_F(Folder, PlotFileRecords) {
    // Two variables and one object with known coordinates.
    const float markers[] = {1.5f, -1.5f, 0.0f, 0.25f, 0.5f, -0.125f, 2.0f, -0.0004f, 10.0f};
    // The value -0.0004 rounds to zero at three decimals but keeps its minus sign, hence "-0.000"
    // in the object record.
    ASSERT_EQ(WriteThreeDFile("plot.dat", 1, 2, markers, 0.5f, nullptr), 1);
    EXPECT_EQ(Lines(Read("plot.dat")), (std::vector<std::string>{
                                           "0.50",
                                           "Axis1\t1\t1\t100\t 1.500\t-1.500\t 0.000",
                                           "Axis2\t1\t2\t100\t 0.250\t 0.500\t-0.125",
                                           "Obj1\t2\t1\t1\t 2.000\t-0.000\t 10.000",
                                       }));
    // The first token is dropped as the corner, CA and CB name the variables, and FRAG1 follows as
    // the object's name.
    std::ofstream("names.txt") << "Refcode CA CB\nFRAG1 1 2\n";
    ASSERT_EQ(WriteThreeDFile("plot.dat", 1, 2, markers, 0.0f, "names.txt"), 1);
    const auto lines = Lines(Read("plot.dat"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0.00");
    // A search that may start only at position 0 is a prefix test, which leaves the coordinates
    // out of the comparison.
    EXPECT_EQ(lines[1].rfind("CA\t1\t1\t100\t", 0), 0u);
    EXPECT_EQ(lines[2].rfind("CB\t1\t2\t100\t", 0), 0u);
    EXPECT_EQ(lines[3].rfind("FRAG1\t1\t1\t1\t", 0), 0u);
    // An unreadable names file writes the records without names; no counts, no records.
    ASSERT_EQ(WriteThreeDFile("plot.dat", 1, 2, markers, 1.0f, "absent.txt"), 1);
    EXPECT_EQ(Lines(Read("plot.dat"))[3].rfind("Obj1\t2\t1\t1", 0), 0u);
    // Zero objects and a negative variable count both mean no records, so the alpha line stands
    // alone.
    ASSERT_EQ(WriteThreeDFile("plot.dat", 0, -1, markers, 1.0f, nullptr), 1);
    EXPECT_EQ(Read("plot.dat"), "1.00\n");
    EXPECT_EQ(WriteThreeDFile(nullptr, 1, 2, markers, 0.5f, nullptr), 0);
    // Opening a file does not create the folders above it, so the write is reported as failed.
    EXPECT_EQ(WriteThreeDFile("no/such/folder/plot.dat", 1, 2, markers, 0.5f, nullptr), 0);
}

TEST_F(Folder, TestEntryWritesTheTestPlotFile) {
    std::ofstream("named.txt") << NamedFile(kMatrix, 6, 4);
    // The fields are parted by a comma, blanks and a tab, so the command must be split on all of
    // them.
    test(nullptr, nullptr, "6, 4 1\t0.5 1 named.txt");
    const auto lines = Lines(Read("testout.dat"));
    // One alpha line, four variables and six objects.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "0.50");
    EXPECT_EQ(lines[1].rfind("CA\t1\t1\t100\t", 0), 0u);
    // The alpha line is at 0 and the variables at 1 to 4, so the first object is at 5.
    EXPECT_EQ(lines[5].rfind("Row1\t1\t1\t1\t", 0), 0u);
    // The earlier output is removed so that its absence at the end proves that none of the next
    // three calls wrote a file.
    fs::remove("testout.dat");
    // Only five fields: the data file name is missing.
    test(nullptr, nullptr, "6 4 1 0.5 1");
    test(nullptr, nullptr, "");
    test(nullptr, nullptr, nullptr);
    EXPECT_FALSE(fs::exists("testout.dat"));
}

TEST(Biplot, TheLibraryExportsItsFourFunctionsByName) {
    // Every symbol is resolved at load time, so a dependency that cannot be found fails here and
    // not at a later call.
    void* library = dlopen(BIPLOT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The lookup uses plain names, which works only while the functions keep C linkage and default
    // visibility.
    for (const char* name : {"MakeBiplotVectorsFromArray", "MakeBiplotVectorsFromFile", "WriteThreeDFile", "test"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

}  // namespace
