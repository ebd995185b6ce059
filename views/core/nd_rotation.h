#pragma once
// The N-dimensional rotation of the grand tour: a slow, deterministic rotation through every
// plane of two data dimensions, each plane turning at its own prime-related speed.

#include <cstdint>
#include <vector>

namespace trov::views {

class CNDRotation {
public:
    CNDRotation() = default;
    virtual ~CNDRotation() = default;

    // Allocates an n x n matrix (n at most 6) and gives the tour length, 36 x the product of
    // the first n plane primes; 0 and nothing changed when a matrix exists already.
    std::int32_t Init(int n);
    // The matrix of tour position `step`; dimensions whose bit is set in fixedMask pass
    // through unchanged. 0 without a matrix.
    int Step(std::uint32_t step, std::uint32_t fixedMask);
    // out[i] = sum_j in[j] * M[j][axis(i)]; 0 and nothing written when n is not the dimension.
    int Apply(float* out, const float* in, int n, const int* axisList) const;

    int Dimension() const { return dimension_; }
    float At(int row, int column) const { return matrix_[static_cast<std::size_t>(row * dimension_ + column)]; }

private:
    int dimension_ = 0;
    std::vector<float> matrix_;  // n x n, row by row
};

}  // namespace trov::views
