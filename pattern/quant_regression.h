#pragma once
// Scales of reference patterns in a sample by multiple linear regression with a constant term,
// the references chosen by a stepwise procedure with entry and removal probabilities. Every
// fit writes its statistics to an optional text log.

#include <Eigen/Core>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pattern/quant_design.h"

namespace trov::pattern {

// The analysis log: a C file opened by the caller, or none. Numbers use ".".
class RegressionLog {
public:
    explicit RegressionLog(std::FILE* file = nullptr) : file_(file) {}
    bool Active() const { return file_ != nullptr; }
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* file_;
};

struct RegressionSettings {
    float minR2 = 0.45f;
    float maxRprof = 0.75f;
    float probIn = 0.0009f;
    float probOut = 0.001f;
    std::int32_t mixtureNo = 0;  // not 0: the texts name the "Auto" settings
};

// One least-squares fit, double precision, 0-based: X holds the constant in column 0.
struct FitStatistics {
    Eigen::VectorXd b, sd, t, prob;  // per column of X
    double sse = 0, ssr = 0, sst = 0, f = 0, probF = 0;
    double r2 = 0, adjustedR2 = 0, rprof = 0;
    double df = 0;
};

// Square inverse by LU decomposition with scaled partial pivoting; a zero pivot is taken as
// 1e-20 and a row of zeros is scaled as if its largest entry were 1, so a singular matrix still
// gives an answer.
Eigen::MatrixXd InvertMatrix(const Eigen::MatrixXd& M);

// 2 x the upper-tail F probability, folded back below 1; and the two-sided t probability.
double FTestProbability(double f, double df1, double df2);
double TTestProbability(double t, double df);

// columnMap[c]: the reference number (1-based) of column c, 0 for the constant. With w and err
// (0-based by reference number - 1) the coefficients and their deviations are stored there.
FitStatistics RegressionFit(RegressionLog& log, const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                            const std::vector<std::int32_t>& columnMap, std::vector<float>* w,
                            std::vector<float>* err);

// The first reference from start (0-based) whose include flag is set (wanted 1) or clear
// (wanted 0); -1 when none.
std::int32_t NextReferenceWithFlag(const std::vector<std::uint8_t>& include, std::int32_t p, std::int32_t start,
                                   std::uint8_t wanted);

// Fits the constant and the v included references (in reference order) of the full X.
FitStatistics FitSelectedReferences(RegressionLog& log, const Eigen::MatrixXd& fullX, const Eigen::VectorXd& y,
                                    std::int32_t p, std::int32_t v, const std::vector<std::uint8_t>& include,
                                    std::vector<std::int32_t>& columnMap, std::vector<float>* w,
                                    std::vector<float>* err);

// rows x p design matrix A and sample vector y (the first usableRows rows take part). w and
// err receive p values. Result: references in the final model (>= 1), 0 when the selection
// took none, -1 for a poor fit, -2 for an error.
std::int32_t StepwiseRegression(std::int32_t rows, std::int32_t usableRows, std::int32_t p, const QuantVector& y,
                                const QuantMatrix& A, std::vector<float>& w, std::vector<float>& err,
                                std::uint8_t& poorFit, RegressionLog& log, const RegressionSettings& settings);

// The regression analysis of a sample against the references: the design matrix of the SVD
// analysis with background-scaled intensities, no clipping and no decomposition. Per record
// (0-based): the column it holds (-1 for none) and the coefficient and deviation it received.
struct RegressionOutcome {
    std::int32_t result = 0;  // StepwiseRegression's result
    std::vector<std::int32_t> column;
    std::vector<float> w;    // per column
    std::vector<float> err;  // per column
};
// Throws QuantError for a data failure.
RegressionOutcome RunRegressionAnalysis(QuantPattern sample, float from, float to, ReferenceSource& refs,
                                        bool useMaxIntensity, float peakFraction, RegressionLog& log,
                                        const RegressionSettings& settings);

}  // namespace trov::pattern
