// The residual and calculated pattern added to a database through a private file, the
// missing-phase check, and the peak-by-peak comparison walk.

#include <gtest/gtest.h>

#include <set>

#include "app/core/variant_convert.h"
#include "app/matching/peak_comparison.h"
#include "app/matching/residual_commands.h"
#include "app/matching/tests/matching_test_support.h"
#include "app/matching/tests/real_patterns.h"
#include "platform/tests/private_tmpdir.h"

namespace trov::app::test {
namespace {

// Checks residuals on synthetic patterns whose peaks are known beforehand, so the expected peak
// counts and names follow from the input. Peaks makes the intensities, PatternOf wraps them in a
// pattern, and MakeDatabase stores the phases that the residual commands subtract and add to. The
// database tests count the private files before and after the adds, on success and on failure
// alike, to show that none stays behind. The walk tests need no database: they set the peak lists
// by hand and observe the comparison through its callback.
std::unique_ptr<Pattern> PatternOf(float start, float step, const std::vector<float>& y) {
    auto p = std::make_unique<Pattern>();
    p->profile(Singles(y));
    p->ProcessedProfile(Singles(y));
    p->StartAngle(start);
    // The last point lies size minus one steps after the start: 800 points from 5 at step 0.02 end
    // at 20.98. The vector must not be empty, because the unsigned size minus one would wrap
    // round.
    p->EndAngle(start + step * static_cast<float>(y.size() - 1));
    return p;
}

// The private files the adds leave in the temporary folder.
std::size_t LeftOverFiles() {
    std::size_t n = 0;
    // A reverse search limited to position 0 matches only at the start of the name, so this is a
    // prefix test.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind("trov_res_", 0) == 0) ++n;
    return n;
}

// Each entry of at is a zero-based point index and a height. With the step of 0.02 and start of 5
// used below, index 100 lies at x = 7.
std::vector<float> Peaks(const std::vector<std::array<float, 2>>& at, std::size_t n) {
    // A faint ripple below the peak threshold ends every peak window in its valley.
    std::vector<float> y(n);
    for (std::size_t k = 0; k < n; ++k) y[k] = 0.02f + 0.002f * std::sin(0.9f * static_cast<float>(k));
    for (std::size_t k = 0; k < n; ++k)
        for (const auto& p : at) {
            // The Gaussian has a sigma of 6 points, so 6 points from the centre it has fallen to
            // about 0.61 of its height. Peaks hundreds of points apart therefore do not overlap.
            const float dx = (static_cast<float>(k) - p[0]) / 6.0f;
            y[k] += p[1] * std::exp(-0.5f * dx * dx);
        }
    return y;
}

// The private files go to a temporary folder of the test's own.
class ResidualCommandsTest : public MatchingTest {
protected:
    // As a member it lasts for the whole test body, so the counts before and after an add look at
    // the same folder.
    trov::test::PrivateTmpdir tmp_;
};

TEST_F(ResidualCommandsTest, ResidualsAndTheCalculatedPatternAreAddedUnderFreeNames) {
    const std::size_t before = LeftOverFiles();
    auto sample = PatternOf(5.0f, 0.02f, Peaks({{100, 1.0f}, {400, 0.6f}}, 800));
    auto phase = PatternOf(5.0f, 0.02f, Peaks({{100, 1.0f}}, 800));
    sample->fileName("mix.raw");
    auto db = MakeDatabase(Home() / "add.par", {{"A.raw", phase.get()}});
    // Records are numbered from 1, so the phase refers to A.raw, the only record so far. It
    // explains the peak at point 100 and leaves the one at 400.
    const ResidualData r = ComputeResidual({{1, 1.0f, 0.0f, 1.0f}}, *sample, *db, false);

    const AddOutcome first = AddResidualToDatabase(r, *db, "first", false, 0.05f);
    const AddOutcome second = AddResidualToDatabase(r, *db, "second", true, 0.05f);
    EXPECT_EQ(first.recordName, "Pattern generated from residual");
    EXPECT_FALSE(second.recordName.empty());
    EXPECT_NE(first.recordName, second.recordName);
    // A.raw and the two residuals: the second add must take another name instead of replacing the
    // first record.
    ASSERT_EQ(db->count(), 3);
    const auto stored = db->GetPattern(db->ItemIndex(first.recordName));
    EXPECT_EQ(stored->ChemicalName(), "first");
    EXPECT_EQ(stored->item("Format").deref().bstr().str(), "2th");
    EXPECT_EQ(stored->item("fileName").deref().bstr().str(), "Pattern generated from residual");
    // The positive residual keeps the second peak only.
    EXPECT_EQ(stored->peaks().deref().array()->count(), 1);
    // The fourth argument decides the stored format: false gave 2th above, true gives dsp here.
    EXPECT_EQ(db->GetPattern(db->ItemIndex(second.recordName))->item("Format").deref().bstr().str(), "dsp");

    const AddOutcome calc = AddCalculatedToDatabase(r, *db, "TROV-1D XRD");
    EXPECT_EQ(calc.recordName, "Calculated_Pattern");
    // The title text selects the record name, so the two calculated patterns do not compete for
    // one name.
    EXPECT_EQ(AddCalculatedToDatabase(r, *db, "TROV-1D VCD").recordName, "VCD_Calculated_Pattern");
    EXPECT_EQ(db->count(), 5);
    EXPECT_EQ(LeftOverFiles(), before);
}

TEST_F(ResidualCommandsTest, AnAddThatCannotReadItsFileBackStoresNothing) {
    // A default ResidualData has no points, so the private file holds no pattern that could be
    // read back. The failure has to show in the outcome and leave the database at zero records.
    ResidualData empty;
    auto db = MakeDatabase(Home() / "none.par", {});
    const std::size_t before = LeftOverFiles();
    const AddOutcome out = AddResidualToDatabase(empty, *db, "x", false, 0.05f);
    EXPECT_TRUE(out.recordName.empty());
    EXPECT_EQ(out.error, kAddFailure);
    EXPECT_TRUE(AddCalculatedToDatabase(empty, *db, "").recordName.empty());
    EXPECT_EQ(db->count(), 0);
    EXPECT_EQ(LeftOverFiles(), before);
}

TEST_F(ResidualCommandsTest, MissingPhasesAreSuspectedByPeaksAndError) {
    auto sample = PatternOf(5.0f, 0.02f, Peaks({{100, 1.0f}, {300, 0.8f}, {600, 0.7f}}, 800));
    sample->fileName("C:\\data\\mix.raw");
    auto phase = PatternOf(5.0f, 0.02f, Peaks({{100, 1.0f}}, 800));
    auto db = MakeDatabase(Home() / "miss.par", {{"A.raw", phase.get()}});
    FitPhases fit;
    // The phase covers only the first of three sample peaks, so two remain in the residual, and
    // that is the peakCount expected below.
    fit.phases = {{1, 1.0f, 0.0f, 1.0f}};
    fit.largestError = 20.0f;
    MissingPhaseSettings s;
    s.useOriginal = false;
    const std::size_t before = LeftOverFiles();
    MissingPhaseFinding f = FindMissingPhase(fit, *sample, *db, s);
    EXPECT_EQ(f.name, "Simulated Missing Phase for mixture C:\\data\\mix.raw");
    EXPECT_EQ(f.peakCount, 2);
    EXPECT_TRUE(f.suspected);
    struct Case {
        std::string maxError, peakLimit;
        bool suspected;
    };
    // The error is 20 and the peak count 2, and both must lie strictly above their limits. An
    // error limit of 20 or a peak limit of 2 therefore clears the suspicion, while 1.5 shows that
    // the peak limit is not rounded up to 2. Limits that are not numbers do not suppress it.
    for (const Case& c : std::vector<Case>{{"20", "1", false}, {"19.9", "2", false}, {"0", "1.5", true}, {"abc", "x", true}}) {
        s.scaleErrorMaxText = c.maxError;
        s.residualNumPeaksText = c.peakLimit;
        EXPECT_EQ(FindMissingPhase(fit, *sample, *db, s).suspected, c.suspected) << c.maxError << " " << c.peakLimit;
    }
    // Nothing collected: nothing computed, nothing proposed.
    EXPECT_FALSE(FindMissingPhase(FitPhases{}, *sample, *db, s).phase);
    // The finding made before the loop is stored twice. The second time its name is taken, and the
    // number goes before the extension, giving mix (2).raw.
    const std::string name = AddSimulatedPhase(f, *db);
    EXPECT_EQ(name, f.name);
    EXPECT_EQ(AddSimulatedPhase(f, *db), "Simulated Missing Phase for mixture C:\\data\\mix (2).raw");
    EXPECT_EQ(LeftOverFiles(), before);
}

// Sample and reference of one grid with three peaks each; the reference starts 0.1 x units
// (five points) later.
class PeakWalkTest : public MatchingTest {
protected:
    void SetUp() override {
        MatchingTest::SetUp();
        sample_ = PatternOf(5.0f, 0.02f, Peaks({{100, 1.0f}, {300, 0.8f}, {600, 0.7f}}, 800));
        reference_ = PatternOf(5.1f, 0.02f, Peaks({{95, 1.0f}, {295, 0.8f}, {595, 0.7f}}, 800));
        // Peak lists are one-based, hence 101 for the peak built at index 100. Reference index 95
        // lies at 5.1 + 95 * 0.02 = 7, the same x as sample index 100, so the peaks pair up in x
        // although their indices differ by five.
        sample_->peaks(Longs({101, 301, 601}));
        reference_->peaks(Longs({96, 296, 596}));
    }
    std::unique_ptr<Pattern> sample_, reference_;
};

TEST_F(PeakWalkTest, EveryPeakIsShownInOrderUntilCancel) {
    PeakComparisonInput in;
    std::vector<ComparedPeak> seen;
    // The callback's return value is the cancel flag: false goes on to the next peak, true ends
    // the walk.
    const auto count = WalkPeakComparison(*sample_, *reference_, in, [&](const ComparedPeak& p, bool referenceBase) {
        EXPECT_FALSE(referenceBase);  // equal counts, sample number 0
        seen.push_back(p);
        return false;
    });
    ASSERT_EQ(count, 3);
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].peakNumber, static_cast<std::int16_t>(i + 1));
        EXPECT_EQ(seen[i].compared, static_cast<std::int16_t>(i + 1));
        EXPECT_LT(seen[i].left, seen[i].right);
        // The step of 0.02 makes 50 points per x unit, so a left edge of 75 would be 6.5.
        EXPECT_FLOAT_EQ(seen[i].xLeft, static_cast<float>(seen[i].left) / 50.0f + 5.0f);
        EXPECT_EQ(seen[i].info.rfind("Kol-Smir d-value: ", 0), 0u);
        EXPECT_NE(seen[i].info.find("\r\nKol-Smir prob: "), std::string::npos);
        EXPECT_NE(seen[i].info.find("\r\n Para Peak: "), std::string::npos);
    }
    // The same peak shifted by the offset matches well.
    EXPECT_LT(std::stod(seen[1].info.substr(18, 5)), 0.15);
    EXPECT_GT(std::stod(seen[1].info.substr(seen[1].info.find("Para Peak: ") + 11)), 0.95);

    int shown = 0;
    // Cancelling at the first peak still counts that peak, so the walk returns 1 and not 0.
    EXPECT_EQ(WalkPeakComparison(*sample_, *reference_, in, [&](const ComparedPeak&, bool) { return ++shown == 1; }), 1);
    EXPECT_EQ(shown, 1);
}

TEST_F(PeakWalkTest, TheBaseFollowsPeakCountsThenRecordNumbers) {
    EXPECT_FALSE(ReferenceIsBase(*sample_, *reference_, 0, 5));
    EXPECT_TRUE(ReferenceIsBase(*sample_, *reference_, 12, 5));
    reference_->peaks(Longs({96, 296}));
    // The pattern with more peaks is the base, and record numbers matter only on a tie. Three
    // sample peaks against two keep the sample as base although 12 and 5 chose the reference
    // before; one against two then chooses the reference although 0 and 5 did not.
    EXPECT_FALSE(ReferenceIsBase(*sample_, *reference_, 12, 5));
    sample_->peaks(Longs({101}));
    EXPECT_TRUE(ReferenceIsBase(*sample_, *reference_, 0, 5));
    // Without processed profiles no peak counts: the tie rule decides.
    sample_->ProcessedProfile(Variant::Null());
    reference_->ProcessedProfile(Variant::Null());
    EXPECT_FALSE(ReferenceIsBase(*sample_, *reference_, 0, 5));
    EXPECT_TRUE(ReferenceIsBase(*sample_, *reference_, 12, 5));
}

TEST_F(PeakWalkTest, TheWalkStopsWithoutPeaksOrCommonRange) {
    PeakComparisonInput in;
    int shown = 0;
    // The counter never drops below zero, so this view never cancels, and a count of zero at the
    // end proves it was not called.
    auto view = [&](const ComparedPeak&, bool) { return ++shown < 0; };
    // This pattern starts at 30 while the sample ends at 20.98. It does have a peak, so the
    // missing common range alone causes the -1.
    auto far = PatternOf(30.0f, 0.02f, std::vector<float>(100, 0.5f));
    far->peaks(Longs({50}));
    EXPECT_EQ(WalkPeakComparison(*sample_, *far, in, view), -1);
    reference_->peaks(Variant::Null());
    EXPECT_EQ(WalkPeakComparison(*sample_, *reference_, in, view), -1);
    EXPECT_EQ(shown, 0);
}

TEST_F(PeakWalkTest, WindowsLeavingTheCommonRangeAreSkipped) {
    // A sample peak before the reference starts.
    sample_->peaks(Longs({3, 101, 301, 601}));
    PeakComparisonInput in;
    std::vector<std::int16_t> numbers;
    WalkPeakComparison(*sample_, *reference_, in, [&](const ComparedPeak& p, bool) {
        numbers.push_back(p.peakNumber);
        return false;
    });
    // The sample has four peaks against three and is the base, and a number is the peak's place in
    // its list. Skipping the first peak leaves 2, 3 and 4 without renumbering.
    EXPECT_EQ(numbers, (std::vector<std::int16_t>{2, 3, 4}));
}

}  // namespace
}  // namespace trov::app::test
