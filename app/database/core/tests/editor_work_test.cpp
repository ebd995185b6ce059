// The pattern editor's and the mask-region window's work without windows: the peak list and its
// file, the unit-cell calculation, the processing steps a pattern carries and the masks.
#include <clocale>
#include <filesystem>

#include "app/core/numeric_value.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/database/core/cell_information.h"
#include "app/database/core/mask_regions.h"
#include "app/database/core/peak_list.h"
#include "app/database/core/processing_steps.h"
#include "app/database/core/tests/database_core_support.h"
#include "pattern/tests/python_tool.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

Variant Text(const std::string& s) { return Variant::Str(BStr(s)); }

// A processed pattern from 10 to 40 with three clear peaks.
void Processed(Pattern& p, float threshold = 0.05f) {
    // The 600 points from 10 to 40 lie about 0.05 apart, so each peak covers several points.
    FillPattern(p, 10, 40, 600, {{15, 800, 0.15}, {25, 1200, 0.15}, {33, 600, 0.15}});
    float bg = 0.0f;
    // Of the three step switches only the last, the peak search, is on; the profile is neither
    // background-subtracted nor smoothed.
    PreprocessPattern(true, p, threshold, false, false, true, 0, 1.0f, bg);
}

std::vector<float> ProcessedOf(const Pattern& p) { return Floats(p.ProcessedProfile()); }

// The fixtures add nothing of their own; they group the tests by name and share the set-up of
// DatabaseCoreTest.
class PeakListTest : public DatabaseCoreTest {};
class CellTest : public DatabaseCoreTest {};
class StepsTest : public DatabaseCoreTest {};
class MaskTest : public DatabaseCoreTest {};

}  // namespace

// Covers an empty list, a place in the middle, at the front and at the end, and a value already
// present, which must give 0 and leave the list alone.
TEST_F(PeakListTest, InsertKeepsOrderAndRefusesADuplicate) {
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t add;
        std::int32_t position;
        std::vector<std::int32_t> after;
    };
    const Case cases[] = {
        {{}, 7, 1, {7}},
        {{5, 9}, 7, 2, {5, 7, 9}},
        {{5, 9}, 3, 1, {3, 5, 9}},
        {{5, 9}, 12, 3, {5, 9, 12}},
        {{5, 9}, 9, 0, {5, 9}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> peaks = c.before;
        EXPECT_EQ(InsertPeak(peaks, c.add), c.position) << c.add;
        EXPECT_EQ(peaks, c.after) << c.add;
    }
    std::vector<std::int32_t> peaks{4, 8, 15};
    // Positions count from 1: 0 and 4 both miss a list of three, while 2 removes the 8.
    EXPECT_FALSE(RemovePeakAt(peaks, 0));
    EXPECT_FALSE(RemovePeakAt(peaks, 4));
    EXPECT_TRUE(RemovePeakAt(peaks, 2));
    EXPECT_EQ(peaks, (std::vector<std::int32_t>{4, 15}));
    EXPECT_TRUE(PeakListValue({}).isNull());
    // A round trip through the stored form must give back the same indices, which also ties
    // PeakIndices to the array that PeakListValue builds.
    EXPECT_EQ(PeakIndices(PeakListValue(peaks)), peaks);
}

TEST_F(PeakListTest, TheFirstOfEqualMaximaWins) {
    const Variant profile = FloatArray({1, 5, 3, 5, 2});
    // The value 5 stands at indices 2 and 4; the search over the whole array must report 2.
    EXPECT_EQ(LargestBetween(profile, 1, 5), 2);
    // Starting at 3 leaves out the first 5, so the result is 4: an index into the array, not an
    // offset from lo.
    EXPECT_EQ(LargestBetween(profile, 3, 5), 4);
    EXPECT_FALSE(LargestBetween(profile, 0, 3).has_value());  // before the first point
    EXPECT_FALSE(LargestBetween(profile, 3, 6).has_value());  // beyond the last
}

TEST_F(PeakListTest, GridRowsDivideByTheScaleFactor) {
    Pattern p;
    p.StartAngle(10);
    p.EndAngle(14);
    // Five points from 10 to 14 lie 1 apart, so index 3 is x = 12 with the value 0.75.
    p.ProcessedProfile(FloatArray({0.1f, 0.25f, 0.75f, 0.5f, 0.2f}));
    const Variant peaks = PeakListValue({3});
    EXPECT_EQ(PeakGridRows(p, peaks, p.ProcessedProfile()).at(0).position, "12.000");
    // 12 / 0.01 gives 1200. Only the position is divided; the intensity stays 0.750.
    p.item("Scale Factor", Variant::R4(0.01f));
    const auto rows = PeakGridRows(p, peaks, p.ProcessedProfile());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].position, "1200.000");
    EXPECT_EQ(rows[0].intensity, "0.750");
    // Factors outside 0.0001 to 100 count as 1 for the labels, any positive one for the axis.
    p.item("Scale Factor", Variant::R4(200));
    // 200 is above the label limit, so the position is again the plain 12, while DisplayXScale
    // still uses the factor and gives 1/200.
    EXPECT_EQ(PeakGridRows(p, peaks, p.ProcessedProfile()).at(0).position, "12.000");
    EXPECT_FLOAT_EQ(DisplayXScale(p), 1.0f / 200);
    // Zero is the case where both functions must fall back to 1, as dividing by it would give no
    // usable x.
    p.item("Scale Factor", Variant::R4(0));
    EXPECT_FLOAT_EQ(DisplayXScale(p), 1.0f);
    EXPECT_FLOAT_EQ(LabelScaleFactor(p), 1.0f);
}

TEST_F(PeakListTest, TheFileUsesPointsAndCrLfWhateverTheLocale) {
    // The name is copied into a string because a later setlocale call may overwrite the buffer the
    // pointer refers to.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // The C locale and the program's own separator are both set to the comma, so a point in the
    // file can only come from PeakListFileText.
    SetSystemDecimalSeparator(",");
    Pattern p;
    p.StartAngle(10);
    p.EndAngle(15);
    p.ProcessedProfile(FloatArray({0.1f, 0.2f, 0.4f, 0.2f, 0.75f, 0.3f}));
    // Index 5 of six points from 10 to 15 is x = 14, shown with a comma because grid rows follow
    // the regional separator.
    const auto rows = PeakGridRows(p, PeakListValue({6 - 1}), p.ProcessedProfile());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].position, "14,000");
    // These rows are written by hand, not taken from the pattern, so the expected file text
    // depends on the formatting alone.
    const std::vector<PeakGridRow> shown{{"12,500", "0,750"}, {"14,000", "0,300"}};
    const std::string text = PeakListFileText("Quartz", "q.raw", shown, RegionalDecimalSeparator());
    const std::string path = PathOf("Peak List for Pattern q.raw");
    ASSERT_TRUE(WriteTextFile(path, text));
    // The old locale is put back before the comparison, so that a failing check does not leave the
    // German one to later tests.
    std::setlocale(LC_ALL, oldLocale.c_str());
    EXPECT_EQ(ReadFile(path),
              "Peak list for pattern: Quartz (q.raw).\r\n\r\n12.500\t0.750\r\n14.000\t0.300\r\n");
}

// ---- Unit cell

namespace {

// Silicon: a = 5.431, cubic, Z = 8.
CellInformation Silicon() {
    // With all angles at 90 the volume is simply the product of the edges: 5.431 cubed is about
    // 160.19.
    CellInformation cell;
    cell.txta = cell.txtb = cell.txtc = "5.431";
    cell.txtAlpha = cell.txtBeta = cell.txtGamma = "90";
    cell.txtZ = "8";
    cell.txtContents = "Si";
    return cell;
}

}  // namespace

TEST_F(CellTest, SiliconAgreesWithXraylib) {
    Pattern p;
    CellInformation cell = Silicon();
    ASSERT_TRUE(cell.Update(p, 0));
    EXPECT_EQ(cell.lblCellVol, "160.19");
    // Eight silicon atoms of about 28.09 u in 160.19 cubic ångströms give about 2.33 g/cm³.
    EXPECT_EQ(cell.lblDens, "2.33");
    EXPECT_FLOAT_EQ(ToSingle(p.item("cell_vol")), 160.19f);
    EXPECT_FLOAT_EQ(ToSingle(p.item("Density")), 2.33f);
    EXPECT_EQ(ToText(p.item("Contents")), "Si");
    EXPECT_FLOAT_EQ(p.cell_a(), 5.431f);
    EXPECT_FLOAT_EQ(p.z(), 8);
    const float mustar = ToSingle(p.item("mustar"));
    EXPECT_EQ(cell.lblMassAbs, RegionalGeneralText(mustar));
    // The label divides the two shown values.
    EXPECT_FLOAT_EQ(mustar, ParseRegionalSingle(RegionalFormat(TextToSingle(cell.lblAbs) / 2.33f, "#0.00")).value());
    // The checks above run without Python; only the comparison with xraylib is skipped when the
    // module is absent.
    if (!trov::pattern::testing::PythonHas("xraylib")) GTEST_SKIP() << "python3-xraylib is not installed";
    // Element 29 is copper, so the reference is silicon's total mass attenuation at the copper
    // K-alpha energy.
    const auto values = trov::pattern::testing::RunPython(
        "import xraylib as x\nprint(x.CS_Total_CP('Si', x.LineEnergy(29, x.KA_LINE)))\n");
    ASSERT_TRUE(values && values->size() == 1);
    // A tolerance of 2 per cent leaves room for differences between the tables and for the
    // rounding to two decimals.
    EXPECT_NEAR(mustar, (*values)[0], 0.02 * (*values)[0]);
}

TEST_F(CellTest, TheChecksRefuseAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(CellInformation&)> change;
        const char* message;  // null: passes
    };
    // Edges and angles must be above 0, but Z only has to be a number: 0 and -2 pass. Commas and
    // blanks may separate the elements; brackets are refused.
    const Case cases[] = {
        {"angle 0", [](CellInformation& c) { c.txtBeta = "0"; }, kCellNotPositive},
        {"negative edge", [](CellInformation& c) { c.txtb = "-3"; }, kCellNotPositive},
        {"letters", [](CellInformation& c) { c.txtc = "abc"; }, kCellNotNumeric},
        {"empty Z", [](CellInformation& c) { c.txtZ = ""; }, kCellNotNumeric},
        {"unknown", [](CellInformation& c) { c.txtContents = "(Unknown)"; }, kCellContentsRefused},
        {"brackets", [](CellInformation& c) { c.txtContents = "Ca (OH)2"; }, kCellContentsRefused},
        {"Z 0", [](CellInformation& c) { c.txtZ = "0"; }, nullptr},
        {"Z -2", [](CellInformation& c) { c.txtZ = "-2"; }, nullptr},
        {"commas", [](CellInformation& c) { c.txtContents = "C3,H6,O"; }, nullptr},
        {"blanks", [](CellInformation& c) { c.txtContents = "C3 H6 O"; }, nullptr},
    };
    for (const Case& c : cases) {
        // A new prompter for each case keeps earlier messages out of the exact comparison below.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        Pattern p;
        CellInformation cell = Silicon();
        c.change(cell);
        const bool updated = cell.Update(p, 0);
        if (c.message) {
            EXPECT_FALSE(updated) << c.what;
            EXPECT_EQ(prompter_->messages(), std::vector<std::string>{c.message}) << c.what;
            EXPECT_EQ(cell.lblCellVol, kNotEnoughInformation) << c.what;
            // A refused cell must leave no item behind, not even the cell edges that were valid on
            // their own.
            EXPECT_FALSE(p.exists("cell_vol") || p.exists("Contents") || p.exists("cell_a")) << c.what;
        } else {
            EXPECT_TRUE(updated) << c.what;
            EXPECT_TRUE(p.exists("Contents")) << c.what;
        }
    }
}

TEST_F(CellTest, ABadFormulaMassMarksTheCoefficientInvalid) {
    Pattern p;
    CellInformation cell = Silicon();
    cell.txtContents = "Xx";  // no such element
    // An unknown element is not a refusal: Update still succeeds, and the failure shows in the
    // labels and in the stored coefficient.
    ASSERT_TRUE(cell.Update(p, 0));
    EXPECT_EQ(cell.lblMass, kCheckContents);
    EXPECT_EQ(cell.lblAbs, kCheckContents);
    // The kind is checked as well, because ToSingle alone could not tell the whole number -1 from
    // a single-precision one.
    EXPECT_EQ(p.item("abscoeff").deref().kind(), VT_I2);
    EXPECT_EQ(ToSingle(p.item("abscoeff")), -1);
    EXPECT_EQ(cell.lblMassAbs, kNotEnoughInformation);
    EXPECT_FALSE(p.exists("mustar"));
}

TEST_F(CellTest, TheCellBoxesShowPlaceholdersWithoutWritingThem) {
    Pattern p;
    // Only one edge is stored, so txtb must show the real value beside the placeholders 1 and 90
    // of the missing items.
    p.item("cell_b", Variant::R4(0.5f));
    CellInformation cell;
    cell.ShowCell(p);
    EXPECT_EQ(cell.txta, "1");
    EXPECT_EQ(cell.txtb, "0.5");
    EXPECT_EQ(cell.txtZ, "1");
    EXPECT_EQ(cell.txtAlpha, "90");
    EXPECT_EQ(cell.txtGamma, "90");
    // Showing a cell must not create items; otherwise merely looking at a pattern would change it.
    EXPECT_FALSE(p.exists("cell_a") || p.exists("Z") || p.exists("cell_alpha"));
    p.item("Contents", Text("Si"));
    // Contents and a single edge do not make a complete cell.
    EXPECT_FALSE(CellInformation::HasCompleteCell(p));
    // The result tells where the text came from: true for the pattern's own contents, false when
    // the given default is shown, as for q below.
    EXPECT_TRUE(cell.ShowContents(p, "(Unknown)"));
    EXPECT_EQ(cell.txtContents, "Si");
    Pattern q;
    EXPECT_FALSE(cell.ShowContents(q, "Fe2O3"));
    EXPECT_EQ(cell.txtContents, "Fe2O3");
}

TEST_F(CellTest, TheCalculatedLabelsAndTheMassAbsorption) {
    Pattern p;
    p.item("abscoeff", Variant::R4(61.5f));
    p.item("Density", Variant::R4(5));
    // Stored as text, the volume must be shown unchanged, with its trailing zero.
    p.item("cell_vol", Text("1.50"));
    CellInformation cell;
    cell.ShowCalculatedValues(p);
    EXPECT_EQ(cell.lblAbs, "61.5");
    EXPECT_EQ(cell.lblDens, "5");
    EXPECT_EQ(cell.lblCellVol, "1.50");
    // The mass absorption is the coefficient divided by the density: 61.5 / 5 = 12.3.
    EXPECT_EQ(cell.lblMassAbs, "12.3");
    // A density of 0 leaves both labels as they were.
    Pattern q;
    q.item("abscoeff", Variant::R4(10));
    q.item("Density", Variant::R4(0));
    // The same cell object is used again, so its density label still reads 5 and the new
    // coefficient gives 10 / 5 = 2.
    cell.ShowCalculatedValues(q);
    EXPECT_EQ(cell.lblDens, "5");
    EXPECT_EQ(cell.lblMassAbs, "2");
}

TEST_F(CellTest, ManualValuesKeepTheirTextAndMustarFollowsTheLabel) {
    Pattern p;
    CellInformation cell;
    cell.lblAbs = "61.5";
    // A stale value that the recalculation has to replace.
    p.item("mustar", Variant::R4(99));
    // The texts are density, absorption coefficient, volume and formula mass. Empty, zero and
    // non-numeric entries are not stored, so the coefficient label stays 61.5 and 61.5 / 5 gives
    // 12.3.
    cell.EnterManually(p, {"5", "", "0", "abc"});
    EXPECT_EQ(cell.lblDens, "5");
    EXPECT_EQ(ToText(p.item("Density")), "5");
    EXPECT_EQ(cell.lblCellVol, kNotEnoughInformation);
    EXPECT_FALSE(p.exists("cell_vol") || p.exists("form_mass") || p.exists("abscoeff"));
    EXPECT_EQ(cell.lblMassAbs, "12.3");
    EXPECT_FLOAT_EQ(ToSingle(p.item("mustar")), 12.3f);

    // Now the coefficient is given too: 6 / 1.50 = 4. Density and volume keep the typed zeros.
    cell.EnterManually(p, {"1.50", "6", "100.0", "2"});
    EXPECT_EQ(cell.lblDens, "1.50");
    EXPECT_EQ(ToText(p.item("Density")), "1.50");
    EXPECT_EQ(cell.lblCellVol, "100.0");
    EXPECT_FLOAT_EQ(ToSingle(p.item("abscoeff")), 6);
    EXPECT_EQ(cell.lblMassAbs, "4");

    // Without a density the stale coefficient goes.
    CellInformation fresh;
    // A new object has no density label to fall back on, so the 7 cannot be divided and the mustar
    // left by the previous call must be removed.
    fresh.EnterManually(p, {"", "7", "", ""});
    EXPECT_EQ(fresh.lblMassAbs, kNotEnoughInformation);
    EXPECT_FALSE(p.exists("mustar"));
}

// ---- Processing steps

TEST_F(StepsTest, MissingStatesAreCreatedFalse) {
    Pattern p;
    p.item("Smoothed", Text("True"));
    // A text other than "True" or "False" reads as off, yet it must survive RecordedStates because
    // the item exists.
    p.item("Peak Searched", Text("yes"));
    const ProcessingStates s = RecordedStates(p, true);
    EXPECT_EQ(s, (ProcessingStates{0, 0, 1}));
    EXPECT_EQ(ToText(p.item("Background Subtracted")), "False");
    EXPECT_EQ(ToText(p.item("Peak Searched")), "yes");
    // The 2 checks that only 1 is written as "True"; the "yes" is replaced as well, since it
    // differs from the text due.
    WriteStates(p, {1, 2, 0});
    EXPECT_EQ(ToText(p.item("Background Subtracted")), "True");
    EXPECT_EQ(ToText(p.item("Peak Searched")), "False");
    EXPECT_EQ(ToText(p.item("Smoothed")), "False");
}

TEST_F(StepsTest, AnOverrideThatIsNoNumberGivesWayToTheDefault) {
    Pattern p;
    EXPECT_FLOAT_EQ(SmoothFactorOf(p, "2"), 2);
    p.item("SmoothFactorOverride", Text("soft"));
    EXPECT_FLOAT_EQ(SmoothFactorOf(p, "2"), 2);
    p.item("SmoothFactorOverride", Variant::R4(4.5f));
    EXPECT_FLOAT_EQ(SmoothFactorOf(p, "2"), 4.5f);
    // There is no override yet, so the unreadable default has to be converted and throws. Once the
    // override is set, the same "x" does no harm because it is never read.
    EXPECT_THROW(PeakThresholdOf(p, "x"), ConversionError);
    p.item("PeakThreshOverride", Variant::R4(0.3f));
    EXPECT_FLOAT_EQ(PeakThresholdOf(p, "x"), 0.3f);
}

TEST_F(StepsTest, TheEditorsMaskPullsItsBoxesIntoTheRange) {
    Pattern p;
    FillPattern(p, 10, 60, 500, {{30, 500, 0.3}});
    float bg = 0;
    PreprocessPattern(true, p, 0.05f, false, false, true, 0, 1, bg);
    const std::size_t n = ProcessedOf(p).size();
    // Every box is out of range: 5 lies before the start, 200 beyond the end, and a level of 3
    // counts as 0.
    MaskBoxes boxes{"5", "200", "3"};
    ASSERT_TRUE(MaskProcessedRegion(p, 1.0f, boxes, 0.05f));
    EXPECT_EQ(boxes.between, "10");
    EXPECT_EQ(boxes.andValue, "60");
    const std::vector<float> y = ProcessedOf(p);
    ASSERT_EQ(y.size(), n);
    // Index 2 damps from the first point; the last index stops two short of the end.
    for (std::size_t i = 0; i + 2 < n; ++i) ASSERT_EQ(y[i], 0.0f) << i;
    // The last point lies outside the damped range and keeps its value; the point before it is not
    // checked.
    EXPECT_NE(y[n - 1], 0.0f);
    // The flattened profile offers no peak to the new search, so the item is no longer an array.
    EXPECT_FALSE(IsArray(p.peaks()));

    // One unreadable box is enough to refuse the whole mask, although the other two are valid.
    MaskBoxes bad{"20", "x", "0"};
    const std::vector<float> before = ProcessedOf(p);
    EXPECT_FALSE(MaskProcessedRegion(p, 1.0f, bad, 0.05f));
    EXPECT_EQ(ProcessedOf(p), before);
}

// ---- The mask-region window's records

namespace {

std::string MaskDatabase(const std::string& path, const std::vector<std::string>& names, float start = 10,
                         float end = 40) {
    DataArchive db;
    EXPECT_EQ(db.NewFile(path), 0);
    for (const std::string& name : names) {
        Pattern p;
        FillPattern(p, start, end, 600, {{15, 800, 0.15}, {25, 1200, 0.15}, {33, 600, 0.15}});
        float bg = 0;
        // The factor is recorded in the pattern and also used for the smoothing below, so a reset
        // can repeat the same processing from the record alone.
        p.item("SmoothFactorOverride", Variant::R4(3));
        PreprocessPattern(true, p, 0.05f, false, true, true, 0, 3, bg);
        EXPECT_EQ(db.AddPattern(p, name), 0);
    }
    return path;
}

std::unique_ptr<Pattern> Record(const std::string& path, const std::string& name) {
    DataArchive db;
    if (db.OpenFile(path, false) != 0) return nullptr;
    // The pattern is returned after the local archive is gone, so it has to be usable without it.
    return db.GetPattern(db.ItemIndex(name));
}

}  // namespace

TEST_F(MaskTest, OneRecordLosesItsPeaksAllRecordsKeepThem) {
    const std::string path = MaskDatabase(PathOf("m.par"), {"a", "b", "c"});
    std::vector<float> original = ProcessedOf(*Record(path, "b"));
    {
        // The inner block ends the archive's life before Record opens the same file again.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(path, true), 0);
        // With false, only the named record is masked; the checks on "a" show that the others stay
        // as they were.
        const RecordWalkResult r = ApplyMaskToRecords(db, "b", false, 20, 25);
        EXPECT_EQ(r.written, 1);
    }
    auto b = Record(path, "b");
    const std::vector<float> y = ProcessedOf(*b);
    const std::int32_t i1 = b->AngleToIndex(20, b->ProcessedProfile());
    const std::int32_t i2 = b->AngleToIndex(25, b->ProcessedProfile());
    // Both ends of the region are damped, and every point outside must still equal the original
    // exactly.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(y.size()); ++i) {
        if (i >= i1 && i <= i2) ASSERT_EQ(y[i], 0.0f) << i;
        else ASSERT_EQ(y[i], original[i]) << i;
    }
    EXPECT_FALSE(IsArray(b->peaks()));
    EXPECT_TRUE(IsArray(Record(path, "a")->peaks()));
    EXPECT_EQ(ProcessedOf(*Record(path, "a")), original);

    {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(path, true), 0);
        EXPECT_EQ(ApplyMaskToRecords(db, "b", true, 30, 31).written, 3);
    }
    // Record "b" is left out because its peaks already went with the first mask.
    for (const char* name : {"a", "c"}) {
        auto p = Record(path, name);
        EXPECT_TRUE(IsArray(p->peaks())) << name;
        // 30.5 is the middle of the masked region, so rounding at its ends cannot affect the
        // check.
        EXPECT_EQ(ProcessedOf(*p)[p->AngleToIndex(30.5f, p->ProcessedProfile())], 0.0f) << name;
    }
}

TEST_F(MaskTest, RegionsAreClippedToEachPattern) {
    Pattern p;
    Processed(p);
    const std::size_t n = ProcessedOf(p).size();
    Pattern beyond;
    // The masks work on copies so that p remains the reference for both cases.
    ASSERT_TRUE(beyond.Copy(p));
    MaskRegion(beyond, 45, 50, true);
    EXPECT_EQ(ProcessedOf(beyond), ProcessedOf(p));
    EXPECT_TRUE(IsArray(beyond.peaks()));  // a region beyond the end leaves the pattern alone

    Pattern clipped;
    ASSERT_TRUE(clipped.Copy(p));
    // The region is wider than the pattern on both sides. Every point becomes 0, the last one
    // included, unlike with the editor's mask.
    MaskRegion(clipped, 0, 100, false);
    const std::vector<float> y = ProcessedOf(clipped);
    // Damping counts from 0: index 1 is the first point, the upper bound less 1 the last.
    ASSERT_EQ(y.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(y[i], 0.0f) << i;
}

TEST_F(MaskTest, ResetAllKeepsEachRecordsOwnProcessing) {
    const std::string path = MaskDatabase(PathOf("r.par"), {"a", "b"});
    const std::vector<float> original = ProcessedOf(*Record(path, "a"));
    {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(path, true), 0);
        ApplyMaskToRecords(db, "a", true, 20, 25);
        // The texts are only defaults. Each record carries a smoothing factor of 3, so the "1"
        // must not be used.
        const RecordWalkResult r = ResetMasksOfRecords(db, "a", true, "0.05", "1");
        EXPECT_EQ(r.written, 2);
    }
    for (const char* name : {"a", "b"}) {
        auto p = Record(path, name);
        EXPECT_EQ(ToText(p->item("Smoothed")), "True") << name;
        EXPECT_EQ(ToText(p->item("Peak Searched")), "True") << name;
        const std::vector<float> y = ProcessedOf(*p);
        ASSERT_EQ(y.size(), original.size());
        float worst = 0;
        for (std::size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - original[i]));
        EXPECT_LT(worst, 1e-4f) << name;  // smoothed by its own factor 3 again
        Reprocess(*p, 0.05f, {}, 1, 0);  // what switching every step off would have left
        const std::vector<float> raw = ProcessedOf(*p);
        float apart = 0;
        for (std::size_t i = 0; i < y.size(); ++i) apart = std::max(apart, std::fabs(raw[i] - y[i]));
        // This guards the check above: unsmoothed data differ by more than 1e-3, so a match within
        // 1e-4 proves that the smoothing was really repeated.
        EXPECT_GT(apart, 1e-3f) << name;
    }
}

TEST_F(MaskTest, TheScaleFactorOfTheSample) {
    Pattern p;
    EXPECT_FLOAT_EQ(MaskScaleFactor(p), 1);
    // A negative factor counts as 1, just like a missing one; only the positive 2 is taken over.
    p.item("Scale Factor", Variant::R4(-2));
    EXPECT_FLOAT_EQ(MaskScaleFactor(p), 1);
    p.item("Scale Factor", Variant::R4(2));
    EXPECT_FLOAT_EQ(MaskScaleFactor(p), 2);
}
