#pragma once
// The least-squares straight line y = a + b x of n points with its statistics: the means and
// sample variances of x and y, the correlation coefficient and the standard errors of a and b.
// A variable without spread gives the coefficient, the slope and the errors 0, never a NaN.

#include <vector>

namespace dtrov {

struct LineFit {
    double a = 0.0, b = 0.0;
    double meanX = 0.0, meanY = 0.0;
    double varianceX = 0.0, varianceY = 0.0;
    double r = 0.0;
    double errorA = 0.0, errorB = 0.0;
};

// From the sums of squares and products of the deviations from the means; squaresX and
// squaresY are the sums of the squared values themselves, which tell a column without spread
// from rounding.
LineFit FitFromMoments(long long n, double meanX, double meanY, double sxx, double syy, double sxy, double squaresX,
                       double squaresY);
// The line through the points (x[i], y[i]), i < n.
LineFit RLINE(const float* x, const float* y, int n);

}  // namespace dtrov
