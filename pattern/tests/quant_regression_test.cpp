/*
 * Tests the regression on matrices held in memory, from its building blocks (matrix inverse, test
 * probabilities, a single fit) up to the complete stepwise selection. Observations are made from
 * reference columns with known coefficients, so the selected references and their scales are known
 * in advance. RegressionFit takes a design matrix whose first column is all ones for the constant,
 * while StepwiseRegression takes the bare reference columns. Logs are captured in a temporary file
 * and compared as text, and argument errors are caught by a message sink. The comparison with
 * numpy and scipy is skipped when they are missing.
 */
#include "pattern/quant_regression.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cstdio>
#include <memory>
#include <string>

#include "pattern/statistics.h"
#include "pattern/tests/message_recorder.h"
#include "pattern/tests/python_tool.h"
#include "pattern/tests/quant_synthetic.h"
#include "platform/dialogs/dialogs.h"

using namespace trov::pattern;
namespace syn = trov::pattern::synthetic;

namespace {

using pattern_test::ScopedSink;

// The log written into a memory file.
class MemoryLog {
public:
    MemoryLog() : file_(std::tmpfile()), log(file_) {}
    ~MemoryLog() { std::fclose(file_); }
    // Flushes first so that buffered log lines reach the file, then reads it from the beginning.
    std::string Text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, got);
        return text;
    }

private:
    // Has to be declared before log: members are initialised in declaration order, and log is
    // built from this pointer.
    std::FILE* file_;

public:
    RegressionLog log;
};

// Moves on by one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// rows x 3 references: A and B of peaks, C unrelated; y = 0.3 A + 0.7 B + noise.
struct Mixture {
    QuantMatrix A;
    QuantVector y;
    // The noise is centred on zero and spans the given width: 0.004 means roughly -0.002 to 0.002
    // for Uniform() between 0 and 1.
    explicit Mixture(std::int32_t rows = 1200, double noise = 0.004) {
        A.resize(rows, 3);
        for (int k = 0; k < 3; ++k) {
            const auto s = syn::PeakSeries(rows, static_cast<std::uint32_t>(k + 1));
            for (int r = 0; r < rows; ++r) A(r, k) = s[static_cast<std::size_t>(r)];
        }
        y.resize(rows);
        syn::Lcg rng(5);
        for (int r = 0; r < rows; ++r)
            y(r) = static_cast<float>(0.3 * A(r, 0) + 0.7 * A(r, 1) + noise * (rng.Uniform() - 0.5));
    }
};

}  // namespace

TEST(QuantRegression, InvertMatrixAndItsZeroPivot) {
    Eigen::MatrixXd M(3, 3);
    M << 4, 1, 2, 1, 3, 0.5, 2, 0.5, 5;
    EXPECT_TRUE(InvertMatrix(M).isApprox(M.inverse(), 1e-12));
    Eigen::MatrixXd P(3, 3);
    P << 0, 2, 1, 1, 1, 0, 3, 0, 2;  // needs row exchanges
    EXPECT_TRUE(InvertMatrix(P).isApprox(P.inverse(), 1e-12));

    // A reference column of zeros: its row and column are empty, the pivot becomes 1e-20.
    Eigen::MatrixXd S = Eigen::MatrixXd::Zero(3, 3);
    S(0, 0) = 4;
    S(0, 2) = S(2, 0) = 1;
    S(2, 2) = 3;
    const Eigen::MatrixXd inv = InvertMatrix(S);
    // The empty middle row and column give 1 / 1e-20 = 1e20 on the diagonal and leave the rest
    // alone. The other entries equal the inverse of the 2 x 2 matrix without them: 3/11 at (0,0)
    // and -1/11 at (2,0).
    EXPECT_DOUBLE_EQ(inv(1, 1), 1e20);
    EXPECT_EQ(inv(0, 1), 0.0);
    Eigen::Matrix2d sub;
    sub << 4, 1, 1, 3;
    EXPECT_NEAR(inv(0, 0), sub.inverse()(0, 0), 1e-12);
    EXPECT_NEAR(inv(2, 0), sub.inverse()(1, 0), 1e-12);
}

TEST(QuantRegression, ProbabilitiesFromTheIncompleteBetaFunction) {
    // With t = 2 and 10 degrees of freedom the argument is 10 / (10 + 2 * 2) = 10/14.
    EXPECT_DOUBLE_EQ(TTestProbability(2.0, 10), BetaI(5.0, 0.5, 10.0 / 14.0));
    // For F = 2.5 with 3 and 20 degrees of freedom the argument is 20 / 27.5. The tail is then
    // doubled, so the result is a two-sided probability.
    const double upper = BetaI(10.0, 1.5, 20.0 / (20.0 + 3.0 * 2.5));
    EXPECT_DOUBLE_EQ(FTestProbability(2.5, 3, 20), 2.0 * upper);
    // A small F gives an upper tail above one half: folded back below 1.
    const double big = BetaI(10.0, 1.5, 20.0 / (20.0 + 3.0 * 0.1));
    // Fatal, because the next check means something only if the doubled tail really exceeds 1 and
    // has to be folded back.
    ASSERT_GT(2.0 * big, 1.0);
    EXPECT_DOUBLE_EQ(FTestProbability(0.1, 3, 20), 2.0 - 2.0 * big);
}

TEST(QuantRegression, FitAgreesWithNumpyAndScipy) {
    if (!trov::pattern::testing::PythonHas("numpy, scipy")) GTEST_SKIP() << "numpy or scipy is not installed";
    const Mixture m(300, 0.05);
    Eigen::MatrixXd X(300, 4);
    X.col(0).setOnes();
    X.rightCols(3) = m.A.cast<double>();
    const Eigen::VectorXd y = m.y.cast<double>();
    RegressionLog none;
    // The list names the columns: 0 is the constant, 1 to 3 the references. Null outputs are
    // accepted; the results are then read from the returned statistics alone.
    const FitStatistics fit = RegressionFit(none, X, y, {0, 1, 2, 3}, nullptr, nullptr);

    // Eigen stores columns one after another, so numpy reads four rows of 300 and transposes them
    // back. PyList prints 17 significant digits, enough for Python to get the same doubles.
    std::vector<double> flat(X.data(), X.data() + X.size());  // column-major
    const std::string script =
        "import numpy as np\nfrom scipy import stats\n"
        "X = np.array(" + trov::pattern::testing::PyList(flat.data(), flat.size()) + ").reshape(4, 300).T\n"
        "y = np.array(" + trov::pattern::testing::PyList(y.data(), 300) + ")\n"
        "b, *_ = np.linalg.lstsq(X, y, rcond=None)\n"
        "res = y - X @ b\n"
        "df = X.shape[0] - X.shape[1]\n"
        "mse = res @ res / df\n"
        "se = np.sqrt(np.diag(mse * np.linalg.inv(X.T @ X)))\n"
        "t = b / se\n"
        "p = 2 * stats.t.sf(np.abs(t), df)\n"
        "ssr = np.sum((X @ b - y.mean())**2)\n"
        "F = ssr / 3 / mse\n"
        "pf = stats.f.sf(F, 3, df)\n"
        "pf = 2 * min(pf, 1 - pf)\n"
        "r2 = ssr / np.sum((y - y.mean())**2)\n"
        "for v in list(b) + list(se) + list(t) + list(p) + [F, pf, r2]: print(repr(float(v)))\n";
    const auto out = trov::pattern::testing::RunPython(script);
    ASSERT_TRUE(out.has_value());
    // Four each of coefficients, standard errors, t values and probabilities, then F, its
    // probability and R**2: 4 * 4 + 3 = 19. The offsets 4, 8 and 12 below follow this order.
    ASSERT_EQ(out->size(), 19u);
    const auto& v = *out;
    for (int c = 0; c < 4; ++c) {
        // The relative part follows the size of the value; the small absolute part keeps the limit
        // above zero for coefficients near 0.
        EXPECT_NEAR(fit.b(c), v[static_cast<std::size_t>(c)], 1e-9 + 1e-7 * std::fabs(v[static_cast<std::size_t>(c)])) << c;
        EXPECT_NEAR(fit.sd(c), v[static_cast<std::size_t>(4 + c)], 1e-7 * v[static_cast<std::size_t>(4 + c)]) << c;
        EXPECT_NEAR(fit.t(c), v[static_cast<std::size_t>(8 + c)], 1e-6 * std::fabs(v[static_cast<std::size_t>(8 + c)]) + 1e-9) << c;
        EXPECT_NEAR(fit.prob(c), v[static_cast<std::size_t>(12 + c)], 1e-9 + 1e-6 * v[static_cast<std::size_t>(12 + c)]) << c;
    }
    EXPECT_NEAR(fit.f, v[16], 1e-6 * v[16]);
    EXPECT_NEAR(fit.probF, v[17], 1e-12 + 1e-6 * v[17]);
    EXPECT_NEAR(fit.r2, v[18], 1e-9);
}

TEST(QuantRegression, FitLogsEveryCoefficientUnderItsReferenceNumber) {
    const Mixture m(200);
    Eigen::MatrixXd X(200, 3);
    X.col(0).setOnes();
    X.col(1) = m.A.col(0).cast<double>();
    X.col(2) = m.A.col(2).cast<double>();
    MemoryLog out;
    // The -1 marks entries the fit does not write. A column labelled n goes to index n - 1, so
    // labels 1 and 3 fill indices 0 and 2, and the constant goes to neither vector.
    std::vector<float> w(3, -1), err(3, -1);
    const FitStatistics fit = RegressionFit(out.log, X, m.y.cast<double>(), {0, 1, 3}, &w, &err);
    const std::string text = out.Text();
    EXPECT_EQ(text.rfind("\nSSE =\t", 0), 0u);
    EXPECT_NE(text.find("\nCoeffs:\nb0 = "), std::string::npos);
    EXPECT_NE(text.find("\nb3 = "), std::string::npos);
    EXPECT_NE(text.find("R**2: normal = "), std::string::npos);
    // The third column of the model, fit.b(2), belongs to reference 3 and therefore lands at index
    // 2.
    EXPECT_FLOAT_EQ(w[0], static_cast<float>(fit.b(1)));
    EXPECT_FLOAT_EQ(w[2], static_cast<float>(fit.b(2)));
    EXPECT_EQ(w[1], -1.0f);  // reference 2 is not in this model
    EXPECT_FLOAT_EQ(err[2], static_cast<float>(fit.sd(2)));
}

TEST(QuantRegression, StepwiseSelectsTheTwoComponents) {
    const Mixture m;
    MemoryLog out;
    // Passed in empty: the regression itself gives both vectors one entry per reference.
    std::vector<float> w, err;
    // Neither 0 nor 1, so the check below shows that the call sets the flag.
    std::uint8_t poor = 9;
    const std::int32_t k = StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, out.log, RegressionSettings{});
    // The result counts the selected references; the constant is not among them.
    EXPECT_EQ(k, 2);
    EXPECT_EQ(poor, 0);
    EXPECT_NEAR(w[0], 0.3f, 0.003f);
    EXPECT_NEAR(w[1], 0.7f, 0.007f);
    EXPECT_EQ(w[2], 0.0f);
    EXPECT_EQ(err[2], 0.0f);
    EXPECT_GT(err[0], 0.0f);
    const std::string text = out.Text();
    EXPECT_EQ(text.rfind("\nTotal 3 references\nEach has 1200 data points\n\nIn References Regression\n", 0), 0u);
    EXPECT_NE(text.find("\nStepwise Reference Selection\n\nProb_in = 0.0009\nProb_out = 0.001\n"), std::string::npos);
    // With one reference in the model there is no removal search; with two there is one.
    EXPECT_EQ(Occurrences(text, "\n---- Search included reference for removing\n"), 1u);
    EXPECT_NE(text.find("\n2 References Selected by Stepwise Procedure:\nReference No. 1\nReference No. 2\n"),
              std::string::npos);
    // The selection ends when a further search finds no reference worth adding.
    EXPECT_NE(text.find("\nNone reference is added\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "\nRegression Finished\n");
}

TEST(QuantRegression, WithoutSelectionTheFullFitIsTheAnswer) {
    const Mixture m;
    RegressionLog none;
    std::vector<float> w, err;
    std::uint8_t poor = 0;
    RegressionSettings s;
    // An entry probability of 1 turns the selection off. It is not treated as an argument error,
    // although it exceeds the default removal probability of 0.001.
    s.probIn = 1.0f;
    EXPECT_EQ(StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, none, s), 3);
    EXPECT_NEAR(w[0], 0.3f, 0.003f);
    EXPECT_NE(w[2], 0.0f);  // the unrelated reference keeps its (small) full-fit coefficient
    EXPECT_LT(std::fabs(w[2]), 0.01f);
}

TEST(QuantRegression, PoorFitThresholdsAreStrict) {
    const Mixture m;
    Eigen::MatrixXd X(1200, 4);
    X.col(0).setOnes();
    X.rightCols(3) = m.A.cast<double>();
    RegressionLog none;
    // The limits are applied to the fit with all references, so the same fit is made here to learn
    // its exact figures.
    const FitStatistics full = RegressionFit(none, X, m.y.cast<double>(), {0, 1, 2, 3}, nullptr, nullptr);
    std::vector<float> w, err;
    std::uint8_t poor = 0;
    RegressionSettings s;
    // The figure is a double and the limit a float. One float step past the rounded value is
    // certain to lie on the wanted side, however the conversion rounded.
    s.minR2 = std::nextafter(static_cast<float>(full.adjustedR2), 0.0f);  // just below: accepted
    EXPECT_EQ(StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, none, s), 2);
    EXPECT_EQ(poor, 0);

    // Both limits now fail by the smallest step, so the log has to name both reasons.
    s.minR2 = std::nextafter(static_cast<float>(full.adjustedR2), 2.0f);
    s.maxRprof = std::nextafter(static_cast<float>(full.rprof), 0.0f);
    MemoryLog out;
    // -1 stands for a poor fit, with the flag set and all scales 0; argument and numeric errors
    // give -2.
    EXPECT_EQ(StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, out.log, s), -1);
    EXPECT_EQ(poor, 1);
    EXPECT_EQ(w, std::vector<float>(3, 0.0f));
    const std::string text = out.Text();
    EXPECT_NE(text.find("\nPoor fitting detected:\n\tR**2 (="), std::string::npos);
    EXPECT_NE(text.find(") < RegressMinR2 (="), std::string::npos);
    EXPECT_NE(text.find(") > RegressMaxRprof (="), std::string::npos);
    EXPECT_NE(text.find("Probably not a mixture.\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 20), "\nRegression Aborted\n");

    s.maxRprof = std::nextafter(static_cast<float>(full.rprof), 2.0f);  // just above: accepted
    // Takes the R**2 limit out of play, so only the limit just above rprof is being tested.
    s.minR2 = 0.0f;
    EXPECT_EQ(StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, none, s), 2);
}

TEST(QuantRegression, ArgumentErrorsGoToTheMessageSinkWithTheirCaption) {
    const Mixture m(50);
    RegressionLog none;
    std::vector<float> w, err;
    std::uint8_t poor = 0;
    ScopedSink sink;
    // Two rows left for three references: refused before any fit.
    EXPECT_EQ(StepwiseRegression(50, 2, 3, m.y, m.A, w, err, poor, none, RegressionSettings{}), -2);
    RegressionSettings s;
    s.probIn = 0.01f;
    s.probOut = 0.01f;
    // A mixture number changes the setting names in messages to their "Auto" form; without one
    // they begin with "Regress".
    s.mixtureNo = 4;
    EXPECT_EQ(StepwiseRegression(50, 50, 3, m.y, m.A, w, err, poor, none, s), -2);
    ASSERT_EQ(sink.recorder->texts.size(), 2u);
    EXPECT_EQ(sink.recorder->texts[0], "Too few data-point left for regression");
    EXPECT_EQ(sink.recorder->texts[1], "AutoRegressProbIn (=0.01) >= AutoRegressProbOut (=0.01)\n");
    EXPECT_EQ(sink.recorder->titles[0], "Regression");
    EXPECT_EQ(sink.recorder->titles[1], "Regression");
}

TEST(QuantRegression, ANumericErrorAbortsWithItsMessageInTheLog) {
    // Three rows for three references get past the check for too few points, so the error arises
    // only inside the fit. It ends in the log and gives -2, like an argument error.
    QuantMatrix A(3, 3);
    A << 1, 2, 3, 2, 1, 0, 0, 1, 1;
    QuantVector y(3);
    y << 1, 2, 4;
    MemoryLog out;
    std::vector<float> w, err;
    std::uint8_t poor = 0;
    // Three rows for the constant and three references: -1 degrees of freedom.
    EXPECT_EQ(StepwiseRegression(3, 3, 3, y, A, w, err, poor, out.log, RegressionSettings{}), -2);
    const std::string text = out.Text();
    EXPECT_NE(text.find("\nError:\nInvalid arguments in routine betai\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 20), "\nRegression Aborted\n");
}

TEST(QuantRegression, AZeroColumnNeverEntersTheModel) {
    Mixture m;
    m.A.col(2).setZero();  // as the sample's own record after the identity test
    MemoryLog out;
    std::vector<float> w, err;
    std::uint8_t poor = 0;
    EXPECT_EQ(StepwiseRegression(1200, 1200, 3, m.y, m.A, w, err, poor, out.log, RegressionSettings{}), 2);
    EXPECT_EQ(w[2], 0.0f);
    // A probability of 1 is above any useful entry limit, so the empty column is tried but not
    // added, and the two real components are still found.
    EXPECT_NE(out.Text().find("Add reference 3 would result Prob = 1\n"), std::string::npos);
}
