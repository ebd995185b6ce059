// The run's copy of a ConQuest coordinate file, and the line a file the mapping cannot read is
// named by.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/results/fragment_prep/coordinate_copy.h"

namespace coordinate_copy {

using namespace trov::app;
namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "trov_cor_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::string Copied(const std::string& text, std::string& note) {
    Folder folder;
    std::ofstream(folder.path / "X.cor", std::ios::binary) << text;
    EXPECT_TRUE(CopyCoordinateFile((folder.path / "X.cor").string(), (folder.path / "copy.cor").string(), note));
    std::ifstream in(folder.path / "copy.cor", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kHit = "CARB1   **FRAG**        1\n"
                         "CELL       7.750   8.284   6.108 105.349  74.292 106.872\n"
                         "A1           0.37283   0.18842   0.40812     1111111\n"
                         "A2           0.38112   0.37925   0.49574     1111111\n";

// Blank lines after the last hit go; esds in brackets after a number go, nothing else does.
TEST(CoordinateCopy, BlankLastLinesAndEsdsGoAndTheRestIsCopiedAsItIs) {
    std::string note;
    EXPECT_EQ(Copied(kHit + "\n  \r\n", note), kHit);
    EXPECT_EQ(note, "");
    std::string esds = kHit;
    esds.replace(esds.find("0.37283"), 7, "0.37283(2)");
    esds.replace(esds.find("7.750"), 5, "7.750(12)");
    esds.replace(esds.find("0.49574"), 7, "0.49574(15)");
    EXPECT_EQ(Copied(esds, note), kHit);
    EXPECT_NE(note.find("(line 2: 7.750(12)): each is read as the value before its bracket (7.750)"), std::string::npos)
        << note;
    // A label's brackets, an open bracket and words in brackets are no esds.
    const std::string others = "C1(2)   0.1 0.2 0.3 1111111\nA1 0.1(2 0.2 0.3\nA2 0.1 (2) 0.3\nA3 0.1(x) 0.2 0.3\n";
    EXPECT_EQ(Copied(others, note), others);
    EXPECT_EQ(note, "");
}

// The first line the mapping cannot read, by its number and what it holds; a hit of more atom
// lines than the search fragment is told apart (ConQuest's export of more than the fragment).
TEST(CoordinateCopy, AFileTheMappingCannotReadIsNamedByItsLine) {
    Folder folder;
    const struct {
        std::string text, fault;
        std::size_t line;
        bool moreAtoms;
    } cases[] = {
        {kHit, "", 0, false},
        {kHit + "\n\n", "", 0, false},
        {kHit + "\n" + kHit, "line 5 is blank: a blank line holds nothing only after the last hit.", 5, false},
        {"title\n" + kHit, "line 1 holds \"title\", where a hit's header", 1, false},
        {"CARB1   **FRAG**        1\nCELL 7.7 8.2\n", "line 2 holds \"CELL 7.7 8.2\", where a CELL line of six numbers", 2,
         false},
        {kHit.substr(0, kHit.find("A2")) + "A2  0.3 x 0.4\n", "line 4 holds \"A2  0.3 x 0.4\", which is no atom line", 4,
         false},
        {kHit + "A3 0.1 0.2 0.3\n", "line 5 holds \"A3 0.1 0.2 0.3\", an atom line of hit CARB1 beyond the 2 atoms", 5,
         true},
        {kHit.substr(0, kHit.find("A2")), "hit CARB1 (line 1) holds 1 atom lines, and the search fragment has 2 atoms",
         1, false},
    };
    for (const auto& c : cases) {
        std::ofstream(folder.path / "X.cor", std::ios::binary | std::ios::trunc) << c.text;
        const CoordinateFault fault = CoordinateFileFault((folder.path / "X.cor").string(), 2);
        if (c.fault.empty()) EXPECT_EQ(fault.words, "") << c.text;
        else EXPECT_EQ(fault.words.rfind(c.fault, 0), 0u) << fault.words;
        EXPECT_EQ(fault.line, c.line) << c.text;
        EXPECT_EQ(fault.moreAtoms, c.moreAtoms) << c.text;
    }
}

}  // namespace coordinate_copy
