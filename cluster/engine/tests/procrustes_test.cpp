/*
 * Checks the alignment of a stored display onto a reference by rotation, reflection and optional
 * scaling. The fixture draws a random reference, writes a moved copy of it to the
 * principal-component unit, and calls PROCRUSTES, which reads the display from that unit and, on
 * success, writes the aligned one back. Results are judged from the coordinates in the engine
 * state, the rewritten file and the values printed in the log. Other tests cover reading the
 * reference from a unit, the switched-off case and a failed decomposition.
 */
#include "cluster/engine/procrustes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cluster/engine/mmds.h"
#include "cluster/engine/tests/display_test_support.h"
#include "cluster/engine/tests/engine_test_support.h"
#include "platform/fixed_field.h"

namespace trovclus {
namespace {

// WriteMoved has to run before Align unless the test writes kPcaUnit itself, because the alignment
// takes its display from that unit.
class Procrustes : public testing::EngineFolder {
protected:
    static constexpr int n = 20;

    void SetUp() override {
        EngineFolder::SetUp();
        testing::OpenDisplayFiles(*engine, n);
        std::mt19937 gen(17);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= 3; ++c) engine->ReferenceCoordinates(i, c) = static_cast<float>(u(gen));
        // Observed similarities for the fit statistics.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) engine->InputMatrixCopy(i, j) = i == j ? 1.0f : static_cast<float>(0.5 * (1.0 + u(gen)));
    }

    // Writes the reference turned by a rotation (and a reflection) and scaled by factor as
    // the principal-component display.
    void WriteMoved(float factor) {
        const double a = 0.7, b = -0.4;
        // Each point is turned by 0.7 radians about the third axis and then by -0.4 about the
        // first. The order matters, as the two turns do not commute.
        const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
        const double rx[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
        EngineState& e = *engine;
        for (int i = 1; i <= n; ++i) {
            double p[3], q[3];
            for (int c = 0; c < 3; ++c) p[c] = e.ReferenceCoordinates(i, c + 1);
            for (int r = 0; r < 3; ++r) q[r] = rz[r][0] * p[0] + rz[r][1] * p[1] + rz[r][2] * p[2];
            for (int r = 0; r < 3; ++r) p[r] = rx[r][0] * q[0] + rx[r][1] * q[1] + rx[r][2] * q[2];
            // Mirroring the third coordinate makes the whole move a reflection, so a fit limited
            // to proper rotations could not undo it.
            p[2] = -p[2];
            for (int c = 0; c < 3; ++c) e.PlotCoordinates(i, c + 1) = static_cast<float>(factor * p[c]);
            // Fills the components that take no part in the alignment; the aligned file is later
            // expected to have only three coordinates per pattern.
            for (int c = 4; c <= 6; ++c) e.PlotCoordinates(i, c) = 0.5f;
        }
        WriteCoordinatesFile(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0, 0.25f);
    }

    // The defaults ask for fit statistics; passing 0 for both p1 and p2 turns them off, and the
    // header is then 1.000. As in the other fixture, the status starts at -1 to expose a call that
    // never sets it.
    int Align(int p1 = 1, int p2 = 3) {
        EngineState& e = *engine;
        int status = -1;
        PROCRUSTES(e, e.ReferenceCoordinates, e.PlotCoordinates, e.InputMatrixCopy, e.CoordinateDistances, n, kPcaUnit,
                   p1, p2, status);
        return status;
    }

    // Sum of squared differences over the first three coordinates. It does not reach exactly zero
    // after a perfect fit, because the display has passed through a file with five decimals.
    double Residual() const {
        double sum = 0.0;
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= 3; ++c) {
                const double d = engine->PlotCoordinates(i, c) - engine->ReferenceCoordinates(i, c);
                sum += d * d;
            }
        return sum;
    }

    // The value after a label of the verbose log.
    double Logged(const std::string& label) const {
        const std::string log = engine->Units.Content(kLogUnit);
        const auto at = log.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0.0 : std::stod(log.substr(at + label.size(), 10));
    }
};

TEST_F(Procrustes, ARotatedAndScaledCopyIsAlignedBack) {
    WriteMoved(2.5f);
    // The labelled sums and the scale factor are looked up in the log, so verbose output has to be
    // on before the alignment.
    engine->Verbose = true;
    EXPECT_EQ(Align(), 0);
    EXPECT_LT(Residual(), 1e-5);
    // The copy was enlarged 2.5 times, so the scale that brings it back is 1 / 2.5 = 0.4.
    EXPECT_NEAR(Logged(" Scale factor =         "), 0.4, 1e-5);
    EXPECT_EQ(Logged(" Residual               "), 0.0);
    EXPECT_NEAR(Logged(" Total                  "), Logged(" Fitted                 "), 2e-5);
    EXPECT_NE(engine->Units.Content(kLogUnit).find(" Optimised coordinates (with scaling):"), std::string::npos);

    // The file now holds the aligned display with its new fit value.
    const auto lines = Lines(engine->Units.Content(kPcaUnit));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + 1));
    const auto& fit = engine->FitStatistics;
    EXPECT_GT(fit[9], 0.0f);
    EXPECT_GT(fit[11], 0.0f);
    EXPECT_GT(fit[1], 0.0f);
    // The header is the mean of the two statistics in a field of width 6 with 3 decimals.
    EXPECT_EQ(lines[0], trov::FixedF(0.5f * (fit[9] + fit[11]), 6, 3));
    for (int i = 1; i <= n; ++i) {
        // Label and integer columns take 18 characters and three coordinates of width 10 take 30,
        // giving 48.
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].size(), 48u);
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(0, 18), NumberLabel('P', i) + "   3   7   1");
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(18, 10), trov::FixedF(engine->PlotCoordinates(i, 1), 10, 5));
    }
}

TEST_F(Procrustes, WithoutScalingTheFitIsTwiceTheTrace) {
    // The factor is 1 because with scaling off a difference in size could not be removed and would
    // stay in the residual.
    WriteMoved(1.0f);
    engine->Verbose = true;
    engine->ProcrustesScaling = false;
    EXPECT_EQ(Align(), 0);
    EXPECT_LT(Residual(), 1e-5);
    EXPECT_EQ(Logged(" Scale factor =         "), 1.0);
    // The trace equals the sum of squares of the reference when the fit is exact.
    double squares = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 3; ++c) squares += engine->ReferenceCoordinates(i, c) * engine->ReferenceCoordinates(i, c);
    // With an exact fit both displays have the same sum of squares S: the total is 2S, twice the
    // trace is also 2S, and the residual is 0. The tolerance leaves room for the rounding of
    // coordinates in the file.
    EXPECT_NEAR(Logged(" Fitted                 "), 2.0 * squares, 1e-4);
    EXPECT_NEAR(Logged(" Total                  "), Logged(" Fitted                 ") + Logged(" Residual               "), 2e-5);
    EXPECT_NE(engine->Units.Content(kLogUnit).find(" Optimised coordinates (without scaling):"), std::string::npos);
}

TEST_F(Procrustes, MovingADisplayOntoItselfChangesNothing) {
    EngineState& e = *engine;
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 3; ++c) e.PlotCoordinates(i, c) = e.ReferenceCoordinates(i, c);
    WriteCoordinatesFile(e, e.PlotCoordinates, n, kPcaUnit, e.PatternNumbers, 0, 0.25f);
    const auto before = Lines(e.Units.Content(kPcaUnit));
    int status = -1;
    // Reading the reference back from the file gives both sides the same five-decimal rounding, so
    // the rewritten coordinates can be compared as text.
    GET_REFERENCE_COORDS(e, kPcaUnit, e.ReferenceCoordinates, n, status);
    // The rotation matrix searched for below is part of the debug output.
    e.Debug = true;
    EXPECT_EQ(Align(0, 0), 0);
    const auto log = Lines(e.Units.Content(kLogUnit));
    std::vector<double> rotation;
    // The prefix is 24 characters long, so the text after it holds just the numbers. Three values
    // from each of three rows give the nine expected.
    for (const auto& line : log)
        if (line.rfind(" Final rotation matrix :", 0) == 0)
            for (double v : testing::Numbers(line.substr(24))) rotation.push_back(v);
    ASSERT_EQ(rotation.size(), 9u);
    // Indices 0, 4 and 8 are the diagonal of the flattened 3 by 3 matrix, so this compares with
    // the identity.
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(rotation[static_cast<std::size_t>(k)], k % 4 == 0 ? 1.0 : 0.0, 1e-5) << k;
    const auto after = Lines(e.Units.Content(kPcaUnit));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0], " 1.000");  // no statistics asked for
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], before[i].substr(0, 48));
}

TEST_F(Procrustes, ReadsTheReferenceDisplay) {
    EngineState& e = *engine;
    e.Units.Write(kMmdsUnit, " 0.500");
    // The fourth coordinate must be ignored, as only three are read. The next pattern has none at
    // all and must give zeros, not an error.
    e.Units.Write(kMmdsUnit, "P1       3   7   1   0.10000  -0.20000   1.50000   9.00000");
    e.Units.Write(kMmdsUnit, "P2       3   7   1");
    e.Verbose = true;
    int status = -1;
    GET_REFERENCE_COORDS(e, kMmdsUnit, e.ReferenceCoordinates, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(e.ReferenceCoordinates(1, 1), 0.1f);
    EXPECT_FLOAT_EQ(e.ReferenceCoordinates(1, 2), -0.2f);
    EXPECT_FLOAT_EQ(e.ReferenceCoordinates(1, 3), 1.5f);
    EXPECT_EQ(e.ReferenceCoordinates(2, 1), 0.0f);
    const auto log = Lines(e.Units.Content(kLogUnit));
    EXPECT_EQ(log, (std::vector<std::string>{" Reference coordinates for procrustes analysis:", "", "    x          y          z",
                                             "   0.10000  -0.20000   1.50000", "   0.00000   0.00000   0.00000"}));
    std::string first;
    ASSERT_TRUE(e.Units.ReadLine(kMmdsUnit, first));
    EXPECT_EQ(first, " 0.500");  // left rewound
}

TEST_F(Procrustes, SwitchedOffReadsAndWritesNothing) {
    WriteMoved(2.0f);
    EngineState& e = *engine;
    // Both entry points must honour the switch and still report status 0, since skipping the step
    // is not a failure.
    e.Procrustes = false;
    const std::string file = e.Units.Content(kPcaUnit);
    const float x = e.PlotCoordinates(3, 2), y = e.ReferenceCoordinates(3, 2);
    EXPECT_EQ(Align(), 0);
    int status = -1;
    GET_REFERENCE_COORDS(e, kPcaUnit, e.ReferenceCoordinates, n, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(e.Units.Content(kPcaUnit), file);
    EXPECT_EQ(e.PlotCoordinates(3, 2), x);
    EXPECT_EQ(e.ReferenceCoordinates(3, 2), y);
    EXPECT_EQ(e.Units.Content(kLogUnit), "");
    EXPECT_EQ(e.FitStatistics[1], 0.0f);
}

TEST_F(Procrustes, AFailedDecompositionLeavesTheDisplayAsItWas) {
    WriteMoved(2.0f);
    EngineState& e = *engine;
    const std::string file = e.Units.Content(kPcaUnit);
    // Set after WriteMoved, which derives the display from the reference; done earlier, the NaN
    // would end up in the file as well.
    e.ReferenceCoordinates(4, 2) = std::nanf("");
    EXPECT_EQ(Align(), 1);
    EXPECT_EQ(e.Units.Content(kPcaUnit), file);
    EXPECT_EQ(e.Units.Content(kErrorUnit), " ERROR: Procrustes scaling failure - analysis bypassed\n\n");
    // The coordinates read from the file stay.
    const auto lines = Lines(file);
    // Pattern 5 is at index 5 because the header is at 0, and its third coordinate starts at 18 +
    // 2 * 10 = 38. The match shows that the display in memory was not rotated before the failure.
    EXPECT_EQ(trov::FixedF(e.PlotCoordinates(5, 3), 10, 5), lines[5].substr(38, 10));
}

TEST_F(Procrustes, MatrixNorm) {
    RealMatrix a(2, 3);
    a(1, 1) = 1.0f;
    a(2, 2) = 2.0f;
    a(2, 3) = -3.0f;
    // The result is the plain sum of squares, without a root: 1 + 4 + 9 = 14, with unset elements
    // counting as zero. The second argument limits the rows, so with 1 only the first row counts.
    EXPECT_EQ(MATRIX_NORM(a, 2), 14.0f);
    EXPECT_EQ(MATRIX_NORM(a, 1), 1.0f);
}

}  // namespace
}  // namespace trovclus
