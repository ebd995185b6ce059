#include "views/core/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "views/core/scene_node.h"
#include "views/core/text_scanner.h"

namespace trov::views {
namespace {

TEST(GroupColours, SixHuesStripedHalfWayHuesAndFallingSaturation) {
    float rgb[3];
    EXPECT_FALSE(GroupColour(1, rgb));
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_TRUE(GroupColour(7, rgb));  // hue 0.5/6: orange, full saturation
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_NEAR(rgb[1], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
    EXPECT_FALSE(GroupColour(13, rgb));  // red at saturation 0.575
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_NEAR(rgb[1], 0.425f, 1e-6);
    EXPECT_NEAR(rgb[2], 0.425f, 1e-6);
    EXPECT_FALSE(GroupColour(0, rgb));
    EXPECT_FLOAT_EQ(rgb[0], 0.4f);
    EXPECT_FLOAT_EQ(rgb[2], 0.4f);
}

TEST(LabelLimits, LengthLimitFromEitherEnd) {
    EXPECT_EQ(LabelPart("ABCDEFGHIJKLMNOP", -11), "FGHIJKLMNOP");
    EXPECT_EQ(LabelPart("ABCDEFGHIJKLMNOP", 11), "ABCDEFGHIJK");
    EXPECT_EQ(LabelPart("ABC", -11), "ABC");
    EXPECT_EQ(LabelPart("ABC", 0), "ABC");
}

// Labels are drawn under the window's limit unless two that differ would be drawn alike: then
// each is drawn whole. The same label twice is no reason.
TEST(LabelLimits, LabelsThatWouldBeDrawnAlikeAreDrawnWhole) {
    struct Case {
        std::vector<std::string> labels;
        int limit, drawn;
    };
    const std::vector<Case> cases{
        {{"Alpha_sample_1", "Alpha_sample_2", "Beta_batch_1"}, 11, 0},
        {{"Alpha_sample_1", "Alpha_sample_2", "Beta_batch_1"}, -11, -11},
        {{"Run_1_Alpha_sample", "Run_2_Alpha_sample"}, -11, 0},
        {{"Alpha_sample_1", "Alpha_sample_1", "B"}, 11, 11},
        {{"A", "B"}, 11, 11},
        {{"Alpha_sample_1", "Alpha_sample_2"}, 0, 0},
        {{}, 11, 11},
    };
    for (const Case& c : cases) EXPECT_EQ(LimitKeepingLabelsApart(c.labels, c.limit), c.drawn) << c.limit;
}

// Whether a label as drawn is the label, or pieces of it in its order with the ellipsis between
// them and where its start or end is left out, each piece cut between characters.
bool PiecesOf(const std::string& label, const std::string& drawn) {
    std::vector<std::string> pieces{""};
    for (std::size_t i = 0; i < drawn.size();) {
        if (drawn.compare(i, kEllipsis.size(), kEllipsis) == 0) {
            pieces.emplace_back();
            i += kEllipsis.size();
        } else {
            pieces.back() += drawn[i++];
        }
    }
    if (pieces.size() == 1) return drawn == label;
    std::size_t at = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::string& piece = pieces[p];
        if (!piece.empty() && (static_cast<unsigned char>(piece.front()) & 0xC0u) == 0x80u) return false;
        const std::size_t found = p + 1 == pieces.size() ? label.rfind(piece) : label.find(piece, at);
        if (found == std::string::npos || found < at) return false;
        if (p == 0 && found != 0) return false;
        if (p + 1 == pieces.size() && found + piece.size() != label.size()) return false;
        // Something was left out at each ellipsis.
        if (p > 0 && found == at) return false;
        at = found + piece.size();
    }
    return true;
}

// Labels too wide for their room keep their start and end around the ellipsis, as many
// characters as fit, shared so that labels that differ still differ as drawn; labels that fit
// are drawn whole, with their blanks.
TEST(LabelLimits, LabelsTooWideForTheirRoomKeepWhatTellsThemApart) {
    TextMetrics m;  // every character 6 pixels across, the ellipsis too
    std::vector<std::string> runs;
    for (int k = 1; k <= 15; ++k) runs.push_back("Measurement 2026-01-05 run " + std::string(k < 10 ? "00" : "0") + std::to_string(k));
    struct Case {
        const char* title;
        std::vector<std::string> labels;
        double room;
        std::vector<std::string> drawn;  // the first ones expected, when given
    };
    const std::vector<Case> cases{
        {"twelve characters of room", runs, 72.0, {"Meas\xE2\x80\xA6run 001", "Meas\xE2\x80\xA6run 002"}},
        {"room for all", {"Alpha sample 1", "Beta sample 1"}, 84.0, {"Alpha sample 1", "Beta sample 1"}},
        {"apart at the start", {"Beta batch 1 of the morning", "Beta batch 2 of the morning", "Gamma 1"}, 96.0,
         {"Beta batch 1\xE2\x80\xA6ing", "Beta batch 2\xE2\x80\xA6ing", "Gamma 1"}},
        {"apart in the middle", {"Run_1_Alpha_sample", "Run_2_Alpha_sample"}, 60.0, {}},
        {"characters of several bytes", {"Gr\xC3\xB6\xC3\x9F" "e Probe 1", "Gr\xC3\xB6\xC3\x9F" "e Probe 2"}, 42.0, {}},
        {"narrow but apart", runs, 30.0, {}},
        {"apart only in the middle", {"Beta batch 1 of the morning", "Beta batch 2 of the morning", "Alpha sample 1"}, 48.0,
         {"\xE2\x80\xA6" "ch 1 o\xE2\x80\xA6", "\xE2\x80\xA6" "ch 2 o\xE2\x80\xA6", "Alpha \xE2\x80\xA6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<std::string> drawn = FitLabels(c.labels, std::vector<double>(c.labels.size(), c.room), m);
        ASSERT_EQ(drawn.size(), c.labels.size());
        for (std::size_t k = 0; k < c.drawn.size(); ++k) EXPECT_EQ(drawn[k], c.drawn[k]);
        std::set<std::string> seen;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_LE(TextPixels(m, drawn[k]), c.room) << drawn[k];
            seen.insert(drawn[k]);
            // Whole, or pieces of the label in its order with the ellipsis where it was cut, cut
            // between characters.
            EXPECT_TRUE(PiecesOf(c.labels[k], drawn[k])) << drawn[k] << " of " << c.labels[k];
        }
        EXPECT_EQ(seen.size(), std::set<std::string>(c.labels.begin(), c.labels.end()).size());
    }
}

// With characters of different widths the share stays near a third to the start: a character
// fewer rather than none of the start.
TEST(LabelLimits, AWideStartIsKeptAtACharacterLess) {
    TextMetrics m;
    m.advances.fill(6);
    m.advances['M' - 32] = 12;
    std::vector<std::string> runs;
    for (int k = 1; k <= 3; ++k) runs.push_back("Measurement 2026-01-05 run 00" + std::to_string(k));
    // Twelve characters of six pixels fit, but not with the M: eleven do.
    const std::vector<std::string> drawn = FitLabels(runs, std::vector<double>(3, 72.0), m);
    EXPECT_EQ(drawn[0], "Mea\xE2\x80\xA6run 001");
}

// Where no sharing keeps them apart they are drawn as much as fits; where not even the ellipsis
// fits they are drawn as nothing.
TEST(LabelLimits, LabelsInTooLittleRoomStillFitIt) {
    TextMetrics m;
    m.advances.fill(5);
    m.advances[95] = 9;
    EXPECT_EQ(TextPixels(m, "ab\xE2\x80\xA6\tc"), 24);
    const std::vector<std::string> labels{"Sample 0001", "Sample 0002", "Sample 0003"};
    EXPECT_EQ(FitLabels(labels, {19.0, 19.0, 19.0}, m),
              (std::vector<std::string>{"S\xE2\x80\xA6" "1", "S\xE2\x80\xA6" "2", "S\xE2\x80\xA6" "3"}));
    EXPECT_EQ(FitLabels(labels, {14.0, 14.0, 14.0}, m),
              (std::vector<std::string>{"\xE2\x80\xA6" "1", "\xE2\x80\xA6" "2", "\xE2\x80\xA6" "3"}));
    // The ellipsis alone would draw two alike: each is drawn as its number where that fits.
    EXPECT_EQ(FitLabels(labels, {9.0, 9.0, 4.0}, m), (std::vector<std::string>{"1", "2", ""}));
    EXPECT_EQ(FitLabels(labels, {100.0, 100.0, 100.0}, m), labels);
}

// Short names that differ anywhere ("A_01", "A_11", "AB_mix_01", "B_01", as a run names the
// patterns of its families) in rooms that hold no part of them that tells them apart: no two
// labels that differ are drawn alike. Those that fit are drawn whole; the others as their
// numbers; where a name drawn whole is itself such a number, every label is its number.
TEST(LabelLimits, ShortNamesThatDifferAnywhereAreNeverDrawnAlike) {
    TextMetrics m;  // every character 6 pixels across, the ellipsis too
    std::vector<std::string> names;
    for (const char* family : {"A", "B", "AB_mix", "C"})
        for (int k = 1; k <= 14; ++k) names.push_back(std::string(family) + (k < 10 ? "_0" : "_") + std::to_string(k));
    struct Case {
        const char* title;
        std::vector<std::string> labels;
        double room;
        bool numbers;  // whether some are drawn as numbers
    };
    const std::vector<Case> cases{
        {"room for three characters", names, 18.0, true},
        {"room for four characters", names, 24.0, false},
        {"room for all", names, 54.0, false},
        {"names that are numbers", {"7", "12", "A_01", "A_11", "B_01"}, 12.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<std::string> drawn = FitLabels(c.labels, std::vector<double>(c.labels.size(), c.room), m);
        ASSERT_EQ(drawn.size(), c.labels.size());
        std::map<std::string, std::string> nameOf;
        bool numbered = false;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_LE(TextPixels(m, drawn[k]), c.room) << drawn[k];
            // Whole where it fits; else pieces of it, its number or nothing.
            if (TextPixels(m, c.labels[k]) <= c.room && !DrawnAsNumber(c.labels[k], drawn[k], k)) {
                EXPECT_EQ(drawn[k], c.labels[k]);
            }
            const bool asNumber = DrawnAsNumber(c.labels[k], drawn[k], k);
            numbered = numbered || asNumber;
            EXPECT_TRUE(asNumber || drawn[k].empty() || PiecesOf(c.labels[k], drawn[k])) << drawn[k] << " of " << c.labels[k];
            if (drawn[k].empty()) continue;
            const auto [at, added] = nameOf.emplace(drawn[k], c.labels[k]);
            EXPECT_TRUE(added || at->second == c.labels[k]) << c.labels[k] << " and " << at->second << " drawn alike as " << drawn[k];
        }
        EXPECT_EQ(numbered, c.numbers);
    }
    // Whole where they fit, numbered where not.
    EXPECT_EQ(FitLabels({"A1", "A_01", "A_11", "B_01"}, std::vector<double>(4, 12.0), m),
              (std::vector<std::string>{"A1", "2", "3", "4"}));
    // A name drawn whole that reads as a number given to another: all are numbers.
    EXPECT_EQ(FitLabels({"2", "A_01", "A_11", "B_01"}, std::vector<double>(4, 12.0), m),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(LabelNumber(0), "1");
    EXPECT_TRUE(DrawnAsNumber("AB_mix_01", "2", 1));
    EXPECT_FALSE(DrawnAsNumber("2", "2", 1));
}

// Labels centred under pies 98 pixels apart, a character (10 pixels) between neighbours: a label
// that fits its even share of the row (88) always has its room, one beside a shorter neighbour
// takes what that one leaves, and none comes nearer than the gap to what its neighbours can draw
// or leaves the view. (Before, two characters were kept from each cell: a name of 80 pixels was
// shortened under pies 98 pixels apart.)
TEST(LabelLimits, EachLabelHasTheRoomItsNeighboursLeaveIt) {
    const std::vector<double> centres{49, 147, 245, 343, 441, 539, 637, 49, 147};
    const std::vector<int> rows{0, 0, 0, 0, 0, 0, 0, 1, 1};
    const std::vector<double> widths{30, 85, 200, 40, 150, 160, 20, 500, 10};
    const std::vector<double> rooms = CentredLabelRooms(centres, widths, rows, 10.0, 0.0, 686.0);
    ASSERT_EQ(rooms.size(), centres.size());
    EXPECT_GE(rooms[1], 85.0) << "a name that fits its share";
    EXPECT_DOUBLE_EQ(rooms[2], 2.0 * (98.0 - 10.0 - 42.5)) << "up to the shorter neighbour on its narrower side";
    EXPECT_DOUBLE_EQ(rooms[4], 88.0) << "beside a wide one, its share";
    EXPECT_DOUBLE_EQ(rooms[7], 96.0) << "within the view, beside a short one in a row of its own";
    for (std::size_t k = 0; k < centres.size(); ++k) {
        EXPECT_GE(rooms[k], std::min(2.0 * (std::min(centres[k], 686.0 - centres[k]) - 1.0), 88.0)) << k;
        EXPECT_LE(centres[k] + rooms[k] / 2.0, 685.0) << k;
        EXPECT_GE(centres[k] - rooms[k] / 2.0, 1.0) << k;
        if (k + 1 < centres.size() && rows[k + 1] == rows[k]) {
            const double drawnHere = std::min(widths[k], rooms[k]), drawnNext = std::min(widths[k + 1], rooms[k + 1]);
            EXPECT_LE(centres[k] + drawnHere / 2.0 + 10.0, centres[k + 1] - drawnNext / 2.0 + 1e-9) << k;
        }
    }
}

TEST(NiceUnits, SpanGivesUnitAndFormat) {
    std::string f;
    EXPECT_DOUBLE_EQ(NiceUnit(0, 1, f), 0.25);
    EXPECT_EQ(f, "%.3f");
    EXPECT_DOUBLE_EQ(NiceUnit(0, 10, f), 2.5);
    EXPECT_EQ(f, "%.2f");
    EXPECT_DOUBLE_EQ(NiceUnit(0, 100, f), 25);
    EXPECT_EQ(f, "%.1f");
    NiceUnit(0, 1e-6, f);
    EXPECT_EQ(f, "%.1E");
    EXPECT_EQ(FormatValue(f, 2.5e-7), "2.5E-07");
    EXPECT_EQ(FormatValue("%.0f", 1000), "1000");
    NiceUnit(0, 0, f);  // a zero span ends the search
}

TEST(ListTexts, AppendTokensTriplesAndGroups) {
    std::string line;
    int cut = 0;
    int pieces = 0;
    for (char c = 'A'; cut >= 0 && pieces < 200; ++pieces, c = static_cast<char>('A' + pieces % 26))
        cut = AppendListItem(cut, line, std::string(1, c));
    EXPECT_EQ(line.substr(0, 6), "A,B,C,");
    EXPECT_LE(line.size(), 111u);
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    EXPECT_EQ(CountTokens("a,B,b,c", "b", false), 2);
    EXPECT_EQ(CountTokens("a,B,b,c", "b", true), 1);
    int t[3];
    ASSERT_EQ(NthTriple(t, 0, 4), 1);
    EXPECT_EQ((std::vector<int>{t[0], t[1], t[2]}), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(NthTriple(t, 3, 4), 1);
    EXPECT_EQ((std::vector<int>{t[0], t[1], t[2]}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(NthTriple(t, 4, 4), 0);
    std::vector<KeyedRecord> r = {{'A', 0, 0}, {'B', 0, 0}, {'A', 0, 0}, {'C', 0, 0}, {'B', 0, 0}};
    EXPECT_EQ(GroupRecords(r), 1);
    std::vector<int> slots;
    for (const auto& k : r) slots.push_back(k.slot);
    EXPECT_EQ(slots, (std::vector<int>{0, 2, 1, 4, 3}));
    EXPECT_EQ(CompareLinkLength({0, 0, 0, 0.5f}, {0, 0, 0, 0.5015f}), 0);
    EXPECT_EQ(CompareLinkLength({0, 0, 0, 0.6f}, {0, 0, 0, 0.5f}), 1);
}

TEST(FragmentTemplate, AtomsAndBonds) {
    TextScanner in("AT1 C :XY 1 2 1\nAT2 O :XY 3 4 0\nAT3 N\nXX skipped\nBO 3 7 2\nBO 1 2\nBO 2 3 1\nEND\n");
    std::vector<BondRecord> bonds;
    std::vector<std::uint8_t> visible;
    int shown = 0;
    ReadAtomsAndBonds(in, bonds, shown, visible);
    ASSERT_EQ(bonds.size(), 1u);  // the short bond line ends the reading
    EXPECT_EQ(bonds[0].first, 2);
    EXPECT_EQ(bonds[0].second, 6);
    EXPECT_EQ(bonds[0].order, 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(visible, (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST(StippleMasks, OrderedDitherMasks) {
    const auto one = BuildStipplePattern(1);
    // Position 1 is row 3, column pattern 8 repeated: 0x88888888 in rows 3, 7, 11...
    EXPECT_EQ(one[3 * 4], 0x88);
    EXPECT_EQ(one[3 * 4 + 3], 0x88);
    EXPECT_EQ(one[7 * 4 + 1], 0x88);
    EXPECT_EQ(one[0], 0);
    const auto all = BuildStipplePattern(16);
    for (auto b : all) EXPECT_EQ(b, 0xFF);
}

TEST(SceneNodeTrees, TreeOperations) {
    CSceneNode root, a, b, c;
    a.parent = b.parent = &root;
    a.AttachToParent();
    b.AttachToParent();
    auto* inner = new CSceneNode;  // the joins a detach deletes are heap nodes
    inner->parent = &root;
    inner->AttachToParent();
    c.parent = inner;
    c.AttachToParent();
    CSceneNode d;
    d.parent = inner;
    d.AttachToParent();
    EXPECT_EQ(root.CountDescendants(0), 5);
    EXPECT_EQ(root.FirstLeaf(), &a);
    EXPECT_EQ(d.Root(), &root);
    // Detaching d leaves inner with one child: c takes its place.
    EXPECT_EQ(d.Detach(), 1);
    EXPECT_EQ(root.children.back(), &c);
    EXPECT_EQ(c.parent, &root);
    a.displayCoords[0] = 2;
    b.displayCoords[0] = 1;
    c.displayCoords[0] = 3;
    root.SortChildrenByX();
    EXPECT_EQ(root.children.front(), &b);
}

// The cell matrices against an independent crystallography library, given the same radians.
TEST(CellMatrices, AgreeWithGemmi) {
    const double cells[][6] = {{5.0, 6.0, 7.0, 90.0, 90.0, 90.0},
                               {7.31, 8.12, 11.6, 78.3, 101.2, 64.9},
                               {12.5, 12.5, 30.1, 90.0, 90.0, 120.0},
                               {4.1, 9.9, 6.3, 90.0, 107.4, 90.0}};
    const double scale = 0.017453 / (3.14159265358979323846 / 180.0);
    std::ostringstream script;
    script.precision(17);
    script << "import gemmi\n";
    for (const auto& c : cells)
        script << "u = gemmi.UnitCell(" << c[0] << "," << c[1] << "," << c[2] << "," << c[3] * scale << ","
               << c[4] * scale << "," << c[5] * scale << ")\n"
               << "print(' '.join('%.9f' % v for r in u.orth.mat.tolist() + u.frac.mat.tolist() for v in r))\n";
    const std::string path = ::testing::TempDir() + "cell_matrices.py";
    std::ofstream(path) << script.str();
    FILE* p = popen((std::string(TROV_PYTHON) + " " + path + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    const int rc = pclose(p);
    if (rc != 0 || out.empty()) GTEST_SKIP() << "python3-gemmi is not installed";
    std::istringstream lines(out);
    for (const auto& c : cells) {
        std::vector<double> g(18);
        for (double& v : g) lines >> v;
        Matrix4 toCart, toFrac;
        CellMatrices(c, &toCart, &toFrac);
        // gemmi multiplies column vectors: its orth is our row-vector matrix transposed.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(toCart[static_cast<std::size_t>(j * 4 + i)], g[static_cast<std::size_t>(i * 3 + j)], 1e-5) << i << j;
                EXPECT_NEAR(toFrac[static_cast<std::size_t>(j * 4 + i)], g[static_cast<std::size_t>(9 + i * 3 + j)], 1e-5) << i << j;
            }
        // And a fractional point goes through and back.
        const float f[3] = {0.3f, -0.2f, 0.7f};
        float x[3], back[3];
        TransformPoint(f, x, toCart);
        TransformPoint(x, back, toFrac);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], f[i], 1e-5);
    }
}

TEST(RowMatrices, RowVectorsWithTranslationInTheLastRow) {
    Matrix4 t, s = IdentityMatrix4(), m;
    TranslationMatrix(1, 2, 3, t);
    s[0] = 2;
    MultiplyMatrices(m, t, s);  // m = s x t: scale first, then move
    const float p[3] = {1, 1, 1};
    float q[3];
    TransformPoint(p, q, m);
    EXPECT_FLOAT_EQ(q[0], 3);
    EXPECT_FLOAT_EQ(q[1], 3);
    EXPECT_FLOAT_EQ(q[2], 4);
    EXPECT_TRUE(InSlab(p, 4.0f, 0.5f, m, false));
    EXPECT_TRUE(InSlab(p, 5.0f, 0.5f, m, true));
    const float a[2] = {0, 0}, b[2] = {3, 4};
    EXPECT_FLOAT_EQ(Distance(a, b, 2), 5);
    EXPECT_EQ(Clamp(5, 0, 1), 1);
}

}  // namespace
}  // namespace trov::views
