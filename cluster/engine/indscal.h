#pragma once
// Individual-differences scaling (INDSCAL) of the data sets of a combination folder: each
// data set's matrix becomes a normalised scalar-product matrix, and one three-dimensional
// configuration with one weight per data set and dimension is fitted to all of them by
// canonical decomposition with alternating least squares. The folder's correlation matrix
// is then replaced by 1 - d / dmax of the configuration's distances.

#include <vector>

#include "cluster/engine/engine_state.h"

namespace trovclus {

// The three ways of the model b_k(i, j) = sum_r W(k, r) X(i, r) Y(j, r): way 1 the weights W
// (K rows), way 2 the first stimulus mode X, way 3 the second Y (N rows each); indices from 1.
class ThreeWayConfiguration {
public:
    ThreeWayConfiguration() = default;
    ThreeWayConfiguration(int rows, int dims) { Resize(rows, dims); }
    void Resize(int rows, int dims) {
        rows_ = rows;
        dims_ = dims;
        b_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(dims) * 3, 0.0f);
    }
    float& operator()(int e, int r, int way) { return b_[Index(e, r, way)]; }
    float operator()(int e, int r, int way) const { return b_[Index(e, r, way)]; }
    int rows() const { return rows_; }
    int dims() const { return dims_; }

private:
    std::size_t Index(int e, int r, int way) const {
        return static_cast<std::size_t>(e - 1) +
               static_cast<std::size_t>(rows_) * (static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(dims_) * (way - 1));
    }
    std::vector<float> b_;
    int rows_ = 0;
    int dims_ = 0;
};

// The lower triangles of the K scalar-product matrices: column p = i(i-1)/2 + j (i >= j).
class PackedScalarProducts {
public:
    void Resize(int k, int n) {
        k_ = k;
        p_ = n * (n + 1) / 2;
        a_.assign(static_cast<std::size_t>(k) * static_cast<std::size_t>(p_), 0.0f);
    }
    float& operator()(int k, int p) { return a_[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(k_) * (p - 1)]; }
    float operator()(int k, int p) const { return a_[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(k_) * (p - 1)]; }
    int matrices() const { return k_; }
    static int Position(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

private:
    std::vector<float> a_;
    int k_ = 0;
    int p_ = 0;
};

// Start coordinates of the two stimulus modes (n x 3 each); without them the start is random.
struct ScalingStart {
    const RealMatrix* x = nullptr;
    const RealMatrix* y = nullptr;
};

// Acts only in multi-dataset runs (status untouched otherwise): status 0 success, 1 failure,
// 2 data sets that cannot be told apart.
void SINDSCAL(EngineState& e, RealMatrix& matrix, RealMatrix& copy, RealMatrix& coords, int n, int& status);
// One start: the data (first start only), the decomposition, its normalisation and its fit.
void SINSCL(EngineState& e, PackedScalarProducts& a, ThreeWayConfiguration& b, RealMatrix& coords,
            RealMatrix& matrix, int n, const ScalingStart& start, float& fit, int& status);
// Reads the K matrices of "INDSCAL.dat" (open on its unit after the count) and packs their
// scalar products.
void RDATA(EngineState& e, PackedScalarProducts& a, int k, int n, RealMatrix& matrix, int& status);
// Centres and scales the configuration and writes it as "mmds.dat" (unit 23).
void WRITE_INDSCAL_COORDINATES(EngineState& e, RealMatrix& coords, int n);

// Normalised scalar products of the symmetric dissimilarities d (both triangles) into the
// lower triangle, with an additive constant when additive > 0. Status 1 when every product
// is 0 (no structure to normalise).
void TORGB(MatView<float> d, int n, int additive, int& status);
// Start configuration of ways 2 and 3.
void RCON(EngineState& e, ThreeWayConfiguration& b, int n, const ScalingStart& start);
// Alternating least squares from the start of RCON; vaf (out) is the final variance
// accounted for. Status 1 when a cross-product matrix cannot be inverted or the fit is no
// number.
void CANDE(EngineState& e, const PackedScalarProducts& a, int k, int n, ThreeWayConfiguration& b, int fixedWays,
           int limit, float criterion, const ScalingStart& start, float& vaf, int& status);
// Inverse of the packed positive-definite r x r matrix q through its Cholesky factor l
// (reciprocal diagonal); status 129 when q is not positive definite (qi untouched).
void SMTINV(const float* q, float* l, int r, float* qi, int& status);
// Solves l l^T z = b for the packed factor of SMTINV.
void LUELMP(const float* l, const float* b, int r, float* z);
// Normalises and orders the solution, puts Y into the plot coordinates and sets
// SameDataFlag when the weights of all dimensions are parallel. Status 1 for a dimension
// without extent.
void NORMA(EngineState& e, ThreeWayConfiguration& b, int k, int n, float vaf, RealMatrix& coords, int& status);
// Shell sort of v, the same exchanges on index; direction <= 0 descending, > 0 ascending.
void SORT_INDSCAL(float* v, int n, int* index, int direction);
// The correlation of every matrix with the model, their mean as the start's fit. Status 2
// (outside debug mode) when two matrices fit equally; 1 when a correlation is no number.
void SUBR(EngineState& e, const ThreeWayConfiguration& b, const PackedScalarProducts& a, int k, int n, float& fit,
          int& status);

}  // namespace trovclus
