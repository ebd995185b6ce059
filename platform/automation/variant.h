#pragma once
// Automation values crossing the boundary between the main program and the libraries:
// a tagged Variant, a one-dimensional SafeArray with a lower bound, and BStr text.
// Only what the callers rely on is kept: type codes, lower bounds, by-reference values,
// Booleans as -1/0.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "platform/automation/bstr.h"

namespace trov {

// Type codes as the automation interface numbers them.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

using VariantBool = std::int16_t;
constexpr VariantBool VARIANT_TRUE = -1;
constexpr VariantBool VARIANT_FALSE = 0;

class Variant;

// One-dimensional array of one element type with its lower bound.
class SafeArray {
public:
    // elementType: VT_I2, VT_I4, VT_R4, VT_R8, VT_UI1, VT_BOOL, VT_BSTR or VT_VARIANT.
    SafeArray(VarType elementType, std::int32_t count, std::int32_t lowerBound = 0);
    SafeArray(const SafeArray& other);
    SafeArray& operator=(const SafeArray& other);
    // Defined where Variant is complete: the array of variants needs its element type.
    SafeArray(SafeArray&&) noexcept;
    SafeArray& operator=(SafeArray&&) noexcept;
    ~SafeArray();

    VarType elementType() const { return elementType_; }
    std::int32_t count() const { return count_; }
    std::int32_t lowerBound() const { return lowerBound_; }
    std::int32_t upperBound() const { return lowerBound_ + count_ - 1; }
    std::size_t elementSize() const;

    // Typed access to the elements, index 0 being the element at the lower bound.
    // T must match the element type (int16_t for VT_I2 and VT_BOOL, int32_t, float,
    // double, uint8_t, BStr, Variant); a mismatch throws std::logic_error.
    template <class T> T* data();
    template <class T> const T* data() const;
    template <class T> T& at(std::int32_t index) { checkIndex(index); return data<T>()[index - lowerBound_]; }
    template <class T> const T& at(std::int32_t index) const { checkIndex(index); return data<T>()[index - lowerBound_]; }

    // Builds a vector with the library's lower bound of 1 from a span of values.
    template <class T> static SafeArray FromValues(VarType elementType, const T* values, std::int32_t count,
                                                   std::int32_t lowerBound = 1) {
        SafeArray a(elementType, count, lowerBound);
        T* out = a.data<T>();
        for (std::int32_t i = 0; i < count; ++i) out[i] = values[i];
        return a;
    }

private:
    void checkIndex(std::int32_t index) const;
    void checkType(VarType wanted1, VarType wanted2) const;

    VarType elementType_;
    std::int32_t count_;
    std::int32_t lowerBound_;
    std::vector<unsigned char> numbers_;  // numeric elements, aligned by the allocator
    std::vector<BStr> strings_;
    std::vector<Variant> variants_;  // complete only in the source file
};

class Variant {
public:
    Variant() = default;  // VT_EMPTY
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&&) noexcept = default;
    Variant& operator=(Variant&&) noexcept = default;
    ~Variant() = default;

    static Variant Null();
    static Variant I2(std::int16_t v);
    static Variant I4(std::int32_t v);
    static Variant R4(float v);
    static Variant R8(double v);
    static Variant UI1(std::uint8_t v);
    static Variant Bool(bool v);
    static Variant Str(BStr v);
    static Variant Array(SafeArray a);  // type VT_ARRAY | element type
    // A by-reference value: reads go through to the target, which must outlive this.
    static Variant ByRef(Variant& target);

    std::uint16_t vt() const { return vt_; }
    // The type with the array and by-reference flags removed.
    VarType kind() const { return static_cast<VarType>(vt_ & 0x0FFF); }
    bool isArray() const { return (vt_ & VT_ARRAY) != 0; }
    bool isByRef() const { return (vt_ & VT_BYREF) != 0; }
    bool isEmpty() const { return vt_ == VT_EMPTY; }
    bool isNull() const { return vt_ == VT_NULL; }

    // The value itself; a by-reference variant gives its target.
    const Variant& deref() const { return isByRef() ? *ref_ : *this; }

    // Typed reads; each throws std::logic_error when the kind does not match.
    std::int16_t i2() const;
    std::int32_t i4() const;
    float r4() const;
    double r8() const;
    std::uint8_t ui1() const;
    VariantBool boolVal() const;
    const BStr& bstr() const;
    const SafeArray* array() const;  // null for an array variant without SafeArray
    SafeArray* array();

    // Converts a scalar to double (I2, I4, R4, R8, UI1, BOOL, numeric BSTR); throws otherwise.
    double toDouble() const;

private:
    using Value = std::variant<std::monostate, std::int16_t, std::int32_t, float, double, std::uint8_t, BStr,
                               std::unique_ptr<SafeArray>>;
    template <class T> const T& get(VarType expected) const;

    std::uint16_t vt_ = VT_EMPTY;
    Value value_;
    Variant* ref_ = nullptr;
};

}  // namespace trov
