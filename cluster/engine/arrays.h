#pragma once
// Storage of the engine: vectors and column-major matrices indexed from 1, as every routine
// of the engine counts, sized to the run rather than to the capacity.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "cluster/engine/large_blocks.h"

namespace trovclus {

// The engine's pattern capacity: inputs beyond it are refused with the routines' messages.
inline constexpr int kCapacity = 2000;

// A view of a column-major matrix block: element (i, j), both from 1, lies at
// data[(i - 1) + (j - 1) * ld]. The numerical routines take views so that they serve a
// 3 x 3 local array and an N x N run matrix alike.
template <class T>
struct MatView {
    T* data = nullptr;
    int ld = 0;
    T& operator()(int i, int j) const {
        assert(i >= 1 && i <= ld && j >= 1);
        return data[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld];
    }
    T* col(int j) const { return data + static_cast<std::size_t>(j - 1) * ld; }
    operator MatView<const T>() const
        requires(!std::is_const_v<T>)
    {
        return {data, ld};
    }
};

// The storage of the arrays: zero when made, without writing the zeros.
template <class T>
using Storage = std::vector<T, ZeroedAllocator<T>>;

template <class T>
bool IsZero(const T& value) {
    const T zero{};
    return std::memcmp(&value, &zero, sizeof(T)) == 0;
}

template <class T>
class Array1 {
public:
    Array1() = default;
    explicit Array1(int n, T value = T{}) { Resize(n, value); }
    void Resize(int n, T value = T{}) {
        const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
        if (IsZero(value)) Storage<T>(count).swap(v_);
        else v_.assign(count, value);
    }
    void Fill(T value) { v_.assign(v_.size(), value); }
    T& operator()(int i) {
        assert(i >= 1 && i <= size());
        return v_[static_cast<std::size_t>(i - 1)];
    }
    const T& operator()(int i) const {
        assert(i >= 1 && i <= size());
        return v_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(v_.size()); }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

private:
    Storage<T> v_;
};

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(int rows, int cols) { Resize(rows, cols); }
    // Reallocates and clears (fresh pages stay untouched until used); the leading dimension
    // becomes rows.
    void Resize(int rows, int cols) {
        rows_ = rows > 0 ? rows : 0;
        cols_ = cols > 0 ? cols : 0;
        Storage<T>(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_)).swap(v_);
    }
    void Fill(T value) { v_.assign(v_.size(), value); }
    T& operator()(int i, int j) {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return v_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * rows_];
    }
    const T& operator()(int i, int j) const {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return v_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * rows_];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int ld() const { return rows_; }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    MatView<T> view() { return {v_.data(), rows_}; }
    MatView<const T> view() const { return {v_.data(), rows_}; }

private:
    Storage<T> v_;
    int rows_ = 0;
    int cols_ = 0;
};

using RealVector = Array1<float>;
using IntVector = Array1<std::int32_t>;
using RealMatrix = Array2<float>;
using IntMatrix = Array2<std::int32_t>;

// Copies the leading n x n block of one matrix into another.
template <class T>
void CopyBlock(const Array2<T>& from, Array2<T>& to, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) to(i, j) = from(i, j);
}

}  // namespace trovclus
