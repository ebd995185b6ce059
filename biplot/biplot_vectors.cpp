/*
 * Turns a data matrix into biplot markers and supplies the file reading and number formatting used
 * around that step. BiplotMarkers centres its own copy of the matrix, decomposes it, divides each
 * singular value between variables and objects through alpha, and writes directly into the
 * caller's array. ReadTokens cuts a whole file into words without interpreting them, and both text
 * functions share one fixed-point formatter. No state is kept between calls.
 */
#include "biplot/biplot_vectors.h"

#include <Eigen/SVD>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace biplot {

namespace {

constexpr int kAxes = 3;

// Sized for single-precision input: the largest float at 3 decimals takes 39 digits, a sign, a
// point and 3 more digits, 44 characters. A wider value comes back as "nan".
std::string Fixed(double value, int decimals) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace

bool BiplotMarkers(Eigen::MatrixXd x, double alpha, bool scale, float* markers) {
    const Eigen::Index rows = x.rows(), cols = x.cols();
    if (rows < 1 || cols < kAxes || !markers) return false;
    x.rowwise() -= x.colwise().mean();
    // U rows x min(rows, cols), V cols x cols; singular values come largest first. With fewer
    // rows than columns the missing values are 0 (their U columns too).
    Eigen::BDCSVD<Eigen::MatrixXd> svd(x, Eigen::ComputeThinU | Eigen::ComputeFullV);
    if (svd.info() != Eigen::Success) return false;
    const Eigen::VectorXd& w = svd.singularValues();
    const Eigen::MatrixXd& u = svd.matrixU();
    const Eigen::MatrixXd& v = svd.matrixV();
    if (!w.allFinite() || !u.allFinite() || !v.allFinite()) return false;

    float* variables = markers;
    float* objects = markers + 3 * cols;
    for (int a = 0; a < kAxes; ++a) {
        const double value = a < w.size() ? w(a) : 0.0;
        // A singular value of 9 gives both kinds a factor of 3 at alpha 0.5, but 1 and 9 at alpha
        // 1. A zero raised to a negative power is infinite, which the final check refuses.
        const double toVariables = std::pow(value, 1.0 - alpha);
        const double toObjects = std::pow(value, alpha);
        for (Eigen::Index j = 0; j < cols; ++j) variables[3 * j + a] = static_cast<float>(toVariables * v(j, a));
        for (Eigen::Index r = 0; r < rows; ++r)
            objects[3 * r + a] = static_cast<float>(a < u.cols() ? toObjects * u(r, a) : 0.0);
    }
    if (scale) {
        float largestVariable = 0.0f, largestObject = 0.0f;
        for (Eigen::Index k = 0; k < 3 * cols; ++k) largestVariable = std::max(largestVariable, std::fabs(variables[k]));
        for (Eigen::Index k = 0; k < 3 * rows; ++k) largestObject = std::max(largestObject, std::fabs(objects[k]));
        // All-zero variable markers stay as they are, since the factor would divide by zero.
        if (largestVariable > 0.0f) {
            const float factor = largestObject / largestVariable;
            for (Eigen::Index k = 0; k < 3 * cols; ++k) variables[k] *= factor;
        }
    }
    // A finite double can still overflow in single precision. By this point the markers have been
    // written, so a false result leaves the array changed.
    return std::all_of(markers, markers + 3 * (rows + cols), [](float m) { return std::isfinite(m); });
}

bool ReadTokens(const std::string& fileName, std::vector<std::string>& tokens) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tokens.clear();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    for (std::size_t p = 0; p < text.size();) {
        while (p < text.size() && space(text[p])) ++p;
        const std::size_t start = p;
        while (p < text.size() && !space(text[p])) ++p;
        if (p > start) tokens.emplace_back(text, start, p - start);
    }
    return !in.bad();
}

std::string Coordinate(float value) {
    std::string text = Fixed(value, 3);
    // The blank takes the place of the minus sign: 1.5 gives " 1.500", -1.5 gives "-1.500".
    return text.front() == '-' ? text : " " + text;
}

std::string Alpha(float value) { return Fixed(value, 2); }

}  // namespace biplot
