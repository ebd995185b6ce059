/*
 * Fits a sample pattern as a constant plus a weighted sum of reference patterns and, when asked,
 * picks the references by stepwise selection. RunRegressionAnalysis prepares window, y and matrix,
 * then hands them to StepwiseRegression, which first fits all references and stops if that fit is
 * poor. Selection then alternates between removing and adding one reference, each trial being a
 * complete refit through FitSelectedReferences and RegressionFit. The include flags, their count v
 * and the columnMap of the latest fit describe the current model and must agree. Unusable input
 * data is thrown as QuantError, while failures inside the regression come back as negative
 * results.
 */
#include "pattern/quant_regression.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstdarg>
#include <exception>
#include <string>

#include "pattern/statistics.h"
#include "platform/classic_format.h"
#include "platform/dialogs/dialogs.h"

namespace trov::pattern {

namespace {

// Stands in for a pivot of exactly 0, so that a singular matrix still gives finite divisions. A
// reference column emptied as a copy of the sample makes such a pivot: its diagonal entry in the
// inverse becomes 1e20, its coefficient 0 and its standard deviation very large.
constexpr double kTinyPivot = 1e-20;
// Upper limit on the remove-and-add cycles, so the selection ends even if references keep changing
// places.
constexpr int kMaxCycles = 101;

void ShowRegressionError(const std::string& text) {
    static const char caption[] = "Regression";
    MYMESSAGEBOX(text.c_str(), static_cast<std::int32_t>(text.size()), caption,
                 static_cast<std::int32_t>(sizeof caption - 1));
}

// The reference numbers (1-based) of the included references, in reference order.
std::vector<std::int32_t> Included(const std::vector<std::uint8_t>& include, std::int32_t p) {
    std::vector<std::int32_t> refs;
    // The search works with 0-based positions while results and log use numbers from 1, hence the
    // u + 1 in both places: as the next start and as the stored number.
    for (std::int32_t u = NextReferenceWithFlag(include, p, 0, 1); u >= 0; u = NextReferenceWithFlag(include, p, u + 1, 1))
        refs.push_back(u + 1);
    return refs;
}

}  // namespace

void RegressionLog::Print(const char* format, ...) {
    // Without a file nothing is written, so the callers log without checking first.
    if (!file_) return;
    va_list args;
    va_start(args, format);
    ClassicVPrintf(file_, format, args);
    va_end(args);
}

// Inverts a square matrix by one LU factorisation followed by two triangular solves per column.
// The argument is left unchanged because the elimination works on a copy.
Eigen::MatrixXd InvertMatrix(const Eigen::MatrixXd& M) {
    const Eigen::Index n = M.rows();
    Eigen::MatrixXd a = M;
    std::vector<Eigen::Index> perm(static_cast<std::size_t>(n));
    Eigen::VectorXd rowScale(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double big = n > 0 ? a.row(i).cwiseAbs().maxCoeff() : 0.0;
        // Scaling makes rows of different size comparable when the pivot is chosen. In the rows
        // (10, 1000) and (1, 1) the first entries scale to 0.01 and 1, so the second row is the
        // pivot although 10 is larger. A row of zeros gets scale 1 to avoid dividing by 0.
        rowScale(i) = 1.0 / (big == 0.0 ? 1.0 : big);
        perm[static_cast<std::size_t>(i)] = i;
    }
    // Gaussian elimination into unit lower L and upper U (PA = LU), pivoting on the largest
    // entry relative to its row's size.
    for (Eigen::Index k = 0; k < n; ++k) {
        Eigen::Index pivot = k;
        double best = -1.0;
        for (Eigen::Index i = k; i < n; ++i) {
            const double v = rowScale(i) * std::fabs(a(i, k));
            if (v > best) {
                best = v;
                pivot = i;
            }
        }
        if (pivot != k) {
            // The whole row is swapped, including the multipliers of L already stored left of the
            // diagonal. The scale and the permutation entry must move with it, or the later pivots
            // and the right-hand sides would belong to other rows.
            a.row(k).swap(a.row(pivot));
            std::swap(rowScale(k), rowScale(pivot));
            std::swap(perm[static_cast<std::size_t>(k)], perm[static_cast<std::size_t>(pivot)]);
        }
        if (a(k, k) == 0.0) a(k, k) = kTinyPivot;
        for (Eigen::Index i = k + 1; i < n; ++i) {
            // The multiplier is kept where the eliminated entry stood, so L and U share one
            // matrix; the unit diagonal of L is not stored.
            a(i, k) /= a(k, k);
            const double f = a(i, k);
            if (f != 0.0)
                for (Eigen::Index j = k + 1; j < n; ++j) a(i, j) -= f * a(k, j);
        }
    }
    // Column j of the inverse solves L U x = P e_j.
    Eigen::MatrixXd inverse(n, n);
    Eigen::VectorXd x(n);
    for (Eigen::Index j = 0; j < n; ++j) {
        for (Eigen::Index i = 0; i < n; ++i) {
            // Row i of the factorised matrix was row perm[i] of M, so the 1 of the unit vector
            // belongs where perm[i] equals j. The forward pass needs no division because L has a
            // unit diagonal.
            double s = perm[static_cast<std::size_t>(i)] == j ? 1.0 : 0.0;
            for (Eigen::Index k = 0; k < i; ++k) s -= a(i, k) * x(k);
            x(i) = s;
        }
        // Back substitution through U overwrites x from the bottom up, so each row uses only the
        // final values below it.
        for (Eigen::Index i = n - 1; i >= 0; --i) {
            double s = x(i);
            for (Eigen::Index k = i + 1; k < n; ++k) s -= a(i, k) * x(k);
            x(i) = s / a(i, i);
        }
        inverse.col(j) = x;
    }
    return inverse;
}

double FTestProbability(double f, double df1, double df2) {
    double prob = 2.0 * FProbability(f, df1, df2);
    // Doubling can pass 1, and the excess is folded back: 0.65 becomes 1.3 and then 0.7, while
    // 0.02 simply becomes 0.04.
    if (prob > 1.0) prob = 2.0 - prob;
    return prob;
}

double TTestProbability(double t, double df) { return StudentTProbability(t, df); }

// Solves the normal equations for X, whose column 0 must be the constant, and derives the quality
// figures from the residuals. columnMap gives the reference number of each column. Only entries of
// w and err for references in the model are written, so the caller has to clear the others.
FitStatistics RegressionFit(RegressionLog& log, const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                            const std::vector<std::int32_t>& columnMap, std::vector<float>* w,
                            std::vector<float>* err) {
    const auto n = static_cast<double>(X.rows());
    const Eigen::Index cols = X.cols();
    const auto pModel = static_cast<double>(cols - 1);
    const Eigen::MatrixXd Minv = InvertMatrix(X.transpose() * X);
    FitStatistics fit;
    fit.b = Minv * (X.transpose() * y);
    const Eigen::VectorXd yhat = X * fit.b;

    const double mean = y.sum() / n;
    fit.sse = (y - yhat).squaredNorm();
    fit.sst = (y.array() - mean).square().sum();
    fit.ssr = (yhat.array() - mean).square().sum();
    // One degree of freedom goes to each reference and one to the constant: 11 rows and 2
    // references leave 8.
    fit.df = n - pModel - 1.0;
    const double mse = fit.sse / fit.df;
    fit.f = fit.ssr / pModel / mse;
    fit.probF = FTestProbability(fit.f, pModel, fit.df);
    fit.r2 = fit.ssr / fit.sst;
    // The adjusted value charges for the number of references. With 11 rows, 2 references, SSE 8
    // and SST 100, mse is 1 and the result is 0.90, against 0.92 for the plain R**2.
    fit.adjustedR2 = 1.0 - mse / fit.sst * (n - 1.0);
    // Sum of absolute residuals relative to the sum of y, so lower is better: residuals adding up
    // to 5 on a total of 100 give 0.05.
    fit.rprof = (y - yhat).cwiseAbs().sum() / y.sum();

    log.Print("\nSSE =\t%f\nSSR =\t%f\nF =\t%f\nProb =\t%G\nSST =\t%f\n", fit.sse, fit.ssr, fit.f, fit.probF, fit.sst);
    log.Print("R**2: normal = %.2f; adjusted = %.2f\n", fit.r2, fit.adjustedR2);
    log.Print("\nRprof = %.2f\n", fit.rprof);
    log.Print("\nCoeffs:\n");

    fit.sd.resize(cols);
    fit.t.resize(cols);
    fit.prob.resize(cols);
    for (Eigen::Index c = 0; c < cols; ++c) {
        // mse times the diagonal of the inverse is the variance of the coefficient; its root
        // scales the coefficient to the t value tested below.
        fit.sd(c) = std::sqrt(mse * Minv(c, c));
        fit.t(c) = fit.b(c) / fit.sd(c);
        fit.prob(c) = TTestProbability(fit.t(c), fit.df);
        const std::int32_t ref = columnMap[static_cast<std::size_t>(c)];
        log.Print("b%d = %.4f\tStDev = %f\tProb = %G\n", ref, fit.b(c), fit.sd(c), fit.prob(c));
        if (c >= 1 && w && err) {
            (*w)[static_cast<std::size_t>(ref - 1)] = static_cast<float>(fit.b(c));
            (*err)[static_cast<std::size_t>(ref - 1)] = static_cast<float>(fit.sd(c));
        }
    }
    return fit;
}

// Finds the first 0-based position from start onwards whose flag is set or clear as wanted, or -1
// at the end. Flags count as set when they are not 0, whatever their value.
std::int32_t NextReferenceWithFlag(const std::vector<std::uint8_t>& include, std::int32_t p, std::int32_t start,
                                   std::uint8_t wanted) {
    for (std::int32_t u = std::max(start, 0); u < p; ++u)
        if ((include[static_cast<std::size_t>(u)] != 0) == (wanted != 0)) return u;
    return -1;
}

// Builds a smaller matrix from the constant and the flagged references, then fits it. v should be
// the number of set flags, as it sizes the matrix. columnMap is rewritten for the caller: flags 1,
// 0, 1 give 0, 1, 3, so column 2 of the fit is reference 3.
FitStatistics FitSelectedReferences(RegressionLog& log, const Eigen::MatrixXd& fullX, const Eigen::VectorXd& y,
                                    std::int32_t p, std::int32_t v, const std::vector<std::uint8_t>& include,
                                    std::vector<std::int32_t>& columnMap, std::vector<float>* w,
                                    std::vector<float>* err) {
    Eigen::MatrixXd X(fullX.rows(), v + 1);
    X.col(0) = fullX.col(0);
    columnMap.assign(1, 0);
    Eigen::Index c = 1;
    for (std::int32_t u = NextReferenceWithFlag(include, p, 0, 1); u >= 0 && c <= v;
         u = NextReferenceWithFlag(include, p, u + 1, 1), ++c) {
        X.col(c) = fullX.col(u + 1);
        columnMap.push_back(u + 1);
    }
    if (w && err) {
        // References left out of the model must not keep the weights of an earlier fit.
        std::fill(w->begin(), w->end(), 0.0f);
        std::fill(err->begin(), err->end(), 0.0f);
    }
    // Only the c columns actually filled are passed on, in case fewer flags are set than v says.
    return RegressionFit(log, X.leftCols(c), y, columnMap, w, err);
}

// Returns the number of references in the model, -1 for a poor overall fit or -2 for a failure. w
// and err hold one entry per column of A, all 0 unless the result is at least 1.
std::int32_t StepwiseRegression(std::int32_t rows, std::int32_t usableRows, std::int32_t p, const QuantVector& y,
                                const QuantMatrix& A, std::vector<float>& w, std::vector<float>& err,
                                std::uint8_t& poorFit, RegressionLog& log, const RegressionSettings& settings) {
    (void)rows;
    // A probIn of 1 or more turns selection off, and the fit with all references is then the
    // answer.
    const bool stepwise = settings.probIn < 1.0f;
    const char* prefix = settings.mixtureNo != 0 ? "Auto" : "";
    poorFit = 0;
    w.assign(static_cast<std::size_t>(std::max(p, 0)), 0.0f);
    err.assign(static_cast<std::size_t>(std::max(p, 0)), 0.0f);

    if (usableRows < 1 || usableRows < p) {
        ShowRegressionError("Too few data-point left for regression");
        return -2;
    }
    // The entry limit must lie below the removal limit. With 0.10 to enter and 0.05 to stay, a
    // reference at 0.07 could be added and removed again in turn.
    if (stepwise && settings.probIn >= settings.probOut) {
        ShowRegressionError(ClassicFormat("%sRegressProbIn (=%G) >= %sRegressProbOut (=%G)\n", prefix,
                                          static_cast<double>(settings.probIn), prefix,
                                          static_cast<double>(settings.probOut)));
        return -2;
    }

    std::int32_t result = -2;
    try {
        Eigen::MatrixXd X(usableRows, p + 1);
        X.col(0).setOnes();
        X.rightCols(p) = A.topRows(usableRows).cast<double>();
        const Eigen::VectorXd yd = y.head(usableRows).cast<double>();
        std::vector<std::uint8_t> include(static_cast<std::size_t>(p), 0);
        std::vector<std::int32_t> columnMap(static_cast<std::size_t>(p) + 1);
        for (std::int32_t u = 0; u <= p; ++u) columnMap[static_cast<std::size_t>(u)] = u;

        log.Print("\nTotal %d references\nEach has %d data points\n", p, usableRows);
        log.Print("\nIn References Regression\n");
        // The weights stored here are final only without selection. With selection, the last fit
        // replaces them, or they are cleared at the end when nothing was chosen.
        const FitStatistics full = RegressionFit(log, X, yd, columnMap, &w, &err);

        std::string r2Text, rprofText;
        // Both limits are tested before stopping, so the log can name both reasons.
        if (full.adjustedR2 < settings.minR2) {
            poorFit = 1;
            r2Text = ClassicFormat("\tR**2 (=%.2f) < %sRegressMinR2 (=%.2f)\n", full.adjustedR2, prefix,
                                   static_cast<double>(settings.minR2));
        }
        if (full.rprof > settings.maxRprof) {
            poorFit = 1;
            rprofText = ClassicFormat("\tRprof (=%.2f) > %sRegressMaxRprof (=%.2f)\n", full.rprof, prefix,
                                      static_cast<double>(settings.maxRprof));
        }
        if (poorFit) {
            result = -1;
            log.Print("\nPoor fitting detected:\n%s%sProbably not a mixture.\n", r2Text.c_str(), rprofText.c_str());
        } else if (!stepwise) {
            result = p;
        } else {
            std::int32_t v = 0;
            log.Print("\nStepwise Reference Selection\n\nProb_in = %G\nProb_out = %G\n",
                      static_cast<double>(settings.probIn), static_cast<double>(settings.probOut));
            for (int cycle = 1; cycle <= kMaxCycles; ++cycle) {
                // A single remaining reference is not tested for removal, so the model never
                // becomes empty again once something was added.
                if (v > 1) {
                    log.Print("\n---- Search included reference for removing\n");
                    const FitStatistics fit = FitSelectedReferences(log, X, yd, p, v, include, columnMap, nullptr, nullptr);
                    std::int32_t candidate = -1;
                    double worst = 0.0;
                    for (std::int32_t c = 1; c <= v; ++c)
                        if (candidate < 0 || fit.prob(c) > worst) {
                            worst = fit.prob(c);
                            // Here candidate is a reference number from 1, taken from the
                            // columnMap of the fit just made; in the search for adding it is a
                            // 0-based position.
                            candidate = columnMap[static_cast<std::size_t>(c)];
                        }
                    if (worst > settings.probOut) {
                        --v;
                        include[static_cast<std::size_t>(candidate - 1)] = 0;
                        log.Print("Remove reference %d, Total %d left\n", candidate, v);
                    } else {
                        log.Print("\nNone reference is removed\n");
                    }
                }
                log.Print("\n++++ Search un-included references for adding\n");
                double best = 1.0;
                std::int32_t candidate = -1;
                for (std::int32_t u = NextReferenceWithFlag(include, p, 0, 0); u >= 0;
                     u = NextReferenceWithFlag(include, p, u + 1, 0)) {
                    // The flag is set only for the trial fit, which therefore gets v + 1, and is
                    // taken back before the next reference is tried.
                    include[static_cast<std::size_t>(u)] = 1;
                    const FitStatistics fit = FitSelectedReferences(log, X, yd, p, v + 1, include, columnMap, nullptr, nullptr);
                    include[static_cast<std::size_t>(u)] = 0;
                    double prob = 1.0;
                    // Columns follow reference order, so the reference on trial need not be in the
                    // last one and is looked up in columnMap.
                    for (std::size_t c = 1; c < columnMap.size(); ++c)
                        if (columnMap[c] == u + 1) prob = fit.prob(static_cast<Eigen::Index>(c));
                    log.Print("Add reference %d would result Prob = %G\n", u + 1, prob);
                    // On equal probabilities the later reference wins.
                    if (prob <= best) {
                        best = prob;
                        candidate = u;
                    }
                }
                if (best > settings.probIn || candidate < 0) {
                    log.Print("\nNone reference is added\n");
                    // This is the only place where selection sets a result. If the loop runs out
                    // of cycles instead, the result is still -2 and the weights are cleared below.
                    result = v;
                    break;
                }
                include[static_cast<std::size_t>(candidate)] = 1;
                ++v;
                log.Print("\nAdd reference %d, Total %d now\n", candidate + 1, v);
            }
            if (v > 0) {
                log.Print("\n%d References Selected by Stepwise Procedure:\n", v);
                for (std::int32_t ref : Included(include, p)) log.Print("Reference No. %d\n", ref);
                log.Print("\nFinal Regression Using Selected References:\n");
                // The trial fits passed no weights, so the chosen model is fitted once more to
                // store them, with 0 for the references left out.
                FitSelectedReferences(log, X, yd, p, v, include, columnMap, &w, &err);
            }
        }
    } catch (const std::exception& e) {
        log.Print("\nError:\n%s\n", e.what());
        result = -2;
    } catch (...) {
        log.Print("\nUnspecified Exception Occured\n");
        result = -2;
    }
    // A result of 0, meaning that no reference qualified, also clears the weights, although it is
    // logged as finished.
    if (result < 1) {
        std::fill(w.begin(), w.end(), 0.0f);
        std::fill(err.begin(), err.end(), 0.0f);
    }
    log.Print("\nRegression %s\n", result < 0 ? "Aborted" : "Finished");
    return result;
}

// The sample is taken by value because its series may be scaled here without touching the caller's
// pattern. Unusable data throws QuantError, whereas a failed or poor regression is reported in
// out.result.
RegressionOutcome RunRegressionAnalysis(QuantPattern sample, float from, float to, ReferenceSource& sourceRefs,
                                        bool useMaxIntensity, float peakFraction, RegressionLog& log,
                                        const RegressionSettings& settings) {
    // Every reference on the sample's grid, whatever factor it was stored with.
    ReferencesAtFactor refs(sourceRefs, sample.factor);
    const std::int32_t R = refs.Count();
    if (R == 0) throw QuantError{"no references"};
    AnalysisWindow window = SetUpWindow(sample, from, to, R);
    if (useMaxIntensity) {
        // The same scaling as BuildDesignMatrix applies to the references; otherwise the sample's
        // own record would no longer match y and would stay in the model.
        float factor = sample.maxIntensity;
        if (sample.bgScaleMaxInt > 0.0f) factor *= sample.bgScaleMaxInt;
        for (float& v : sample.series) v *= factor;
    }
    const std::int32_t B = window.rows;
    QuantVector y;
    // lastRowForced is stored in the window so that BuildDesignMatrix can leave that row out of
    // its comparison with y.
    if (CopySampleWindow(B, y, sample.series.data(), sample.start, window.from, window.n, window.ppu,
                         &window.lastRowForced))
        throw QuantError{"window starts beyond the sample"};

    std::vector<std::uint8_t> flags(static_cast<std::size_t>(R), 1);
    const std::int32_t E = UpdateUseFlags(refs, flags, window.from, window.to);
    if (E < 1) throw QuantError{"no reference left"};
    DesignMatrix d = BuildDesignMatrix(refs, flags, window, y,
                                       useMaxIntensity ? ReferenceScaling::MaxIntensityAndBackground
                                                       : ReferenceScaling::None,
                                       false);
    ZeroBelowPeakFraction(B, E, d.A, peakFraction);

    RegressionOutcome out;
    std::uint8_t poorFit = 0;
    out.result = StepwiseRegression(B, B, E, y, d.A, out.w, out.err, poorFit, log, settings);
    // Weights are stored by column, so this table leads from a record to its column, with -1 for
    // records without one. If only records 1 and 3 of three are placed, it holds 0, -1, 1.
    out.column.assign(static_cast<std::size_t>(R), -1);
    for (std::size_t k = 0; k < d.columnRecord.size(); ++k)
        out.column[static_cast<std::size_t>(d.columnRecord[k] - 1)] = static_cast<std::int32_t>(k);
    return out;
}

}  // namespace trov::pattern
