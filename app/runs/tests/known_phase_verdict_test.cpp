// The screening's verdict as the data-set stage stores it, through the references seam.
#include <cmath>

#include "app/core/sample_info.h"
#include "app/runs/dataset_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// References whose Spearman and Pearson values are both the given score.
class ScoredReferences : public KnownPhaseReferences {
public:
    explicit ScoredReferences(std::vector<float> scores) : scores_(std::move(scores)) {}
    std::int32_t Count() override { return static_cast<std::int32_t>(scores_.size()); }
    Correlation Compare(std::int32_t i) override {
        // References count from 1 and the vector from 0, so i = 1 reads scores_[0]. Widening float
        // to double is exact, so a score set equal to the cutoff stays equal to it.
        const double v = scores_[static_cast<std::size_t>(i - 1)];
        return {v, v};
    }
    std::string ReferenceFileName(std::int32_t i) override { return "ref" + std::to_string(i) + ".raw"; }

private:
    std::vector<float> scores_;
};

class KnownPhaseVerdictTest : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        LogInto(Folder("log"));
    }
};

TEST_F(KnownPhaseVerdictTest, VerdictRuleAndStoredFlag) {
    const float c = KnownPhaseCutoff("PXRD", Prefs());
    ASSERT_FLOAT_EQ(c, 0.78f);
    const float mixture = static_cast<float>(0.65 * c);
    // The cutoff is 0.78 and the mixture bound 0.65 * 0.78 = 0.507. A best score at the cutoff
    // gives its one-based place, one at the bound gives "0", and one float step below it gives
    // "-99". Of two equal scores the first wins, and an empty list gives "0" like a mixture.
    const struct {
        std::vector<float> scores;
        const char* verdict;
        std::int16_t possMixture;
        std::int16_t quantifyAllFlag;
    } cases[] = {
        {{0.1f, c}, "2", 0, 1},
        {{mixture, 0.2f}, "0", 1, 1},
        {{std::nextafter(mixture, 0.0f)}, "-99", 0, 1},
        {{0.9f, 0.9f, 0.3f}, "1", 0, 1},
        {{}, "0", 1, 1},
    };
    for (const auto& k : cases) {
        ScoredReferences refs(k.scores);
        const std::string verdict = ReportKnownPhases("sample.raw", true, refs, c);
        EXPECT_EQ(verdict, k.verdict);
        EXPECT_EQ(PossibleMixtureFlag(verdict, false), k.possMixture);
        EXPECT_EQ(PossibleMixtureFlag(verdict, true), k.quantifyAllFlag);
    }
    // 0.99 lies above the cutoff, yet false as the second argument yields "0".
    ScoredReferences one({0.99f});
    EXPECT_EQ(ReportKnownPhases("sample.raw", false, one, c), "0");
}

TEST_F(KnownPhaseVerdictTest, CutoffZeroForOtherLabels) {
    const float c = KnownPhaseCutoff("Number", Prefs());
    // With a cutoff of 0 the mixture bound is 0 too, so no band lies between them: 0.0 meets the
    // cutoff and names reference 1, and -0.01 drops straight to "-99".
    ScoredReferences positive({0.0f, -0.5f});
    EXPECT_EQ(ReportKnownPhases("s.raw", true, positive, c), "1");
    ScoredReferences negative({-0.01f});
    EXPECT_EQ(ReportKnownPhases("s.raw", true, negative, c), "-99");
}

}  // namespace
}  // namespace trov::app::test
