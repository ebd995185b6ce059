/*
 * Implements the tagged value and the one-dimensional array it can hold. A SafeArray keeps its
 * elements in one of three vectors, chosen by element type, and hands out typed pointers after
 * checking that type. A Variant pairs a type code with a stored value; the factories set both
 * together, and the typed reads follow a reference first, then test the code before touching the
 * value. Copies are deep for arrays, while a by-reference value keeps pointing at its target.
 * Wrong types and indices are reported by exceptions.
 */
#include "platform/automation/variant.h"

#include <string>
#include <utility>

#include "platform/text_number.h"

namespace trov {

namespace {

// Bytes per element for the types kept in numbers_. Zero marks every other type, which the
// constructor uses to tell unsupported ones.
std::size_t numericSize(VarType t) {
    switch (t) {
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4: return 4;
    case VT_R8: return 8;
    case VT_UI1: return 1;
    default: return 0;
    }
}

}  // namespace

// A negative count becomes 0. New elements are zero, null strings or empty variants, depending on
// the type.
SafeArray::SafeArray(VarType elementType, std::int32_t count, std::int32_t lowerBound)
    : elementType_(elementType), count_(count < 0 ? 0 : count), lowerBound_(lowerBound) {
    if (elementType == VT_BSTR) {
        strings_.resize(static_cast<std::size_t>(count_));
    } else if (elementType == VT_VARIANT) {
        variants_.resize(static_cast<std::size_t>(count_));
    } else if (numericSize(elementType) != 0) {
        numbers_.assign(static_cast<std::size_t>(count_) * numericSize(elementType), 0);
    } else {
        throw std::invalid_argument("SafeArray: unsupported element type");
    }
}

// Copying goes through Variant's copy constructor for variant elements, so arrays nested in them
// are cloned as well.
SafeArray::SafeArray(const SafeArray& other) = default;
SafeArray& SafeArray::operator=(const SafeArray& other) = default;
SafeArray::~SafeArray() = default;
SafeArray::SafeArray(SafeArray&&) noexcept = default;
SafeArray& SafeArray::operator=(SafeArray&&) noexcept = default;

std::size_t SafeArray::elementSize() const {
    if (elementType_ == VT_BSTR) return sizeof(BStr);
    if (elementType_ == VT_VARIANT) return sizeof(Variant);
    return numericSize(elementType_);
}

void SafeArray::checkIndex(std::int32_t index) const {
    // With lower bound 1 and count 3, indices 1 to 3 pass, and at() turns 3 into offset 2.
    if (index < lowerBound_ || index - lowerBound_ >= count_) throw std::out_of_range("SafeArray index");
}

// Takes two types because 16-bit integers serve both VT_I2 and VT_BOOL; the other callers pass the
// same type twice.
void SafeArray::checkType(VarType wanted1, VarType wanted2) const {
    if (elementType_ != wanted1 && elementType_ != wanted2) throw std::logic_error("SafeArray element type");
}

template <> std::int16_t* SafeArray::data<std::int16_t>() {
    checkType(VT_I2, VT_BOOL);
    return reinterpret_cast<std::int16_t*>(numbers_.data());
}
template <> std::int32_t* SafeArray::data<std::int32_t>() {
    checkType(VT_I4, VT_I4);
    return reinterpret_cast<std::int32_t*>(numbers_.data());
}
template <> float* SafeArray::data<float>() {
    checkType(VT_R4, VT_R4);
    return reinterpret_cast<float*>(numbers_.data());
}
template <> double* SafeArray::data<double>() {
    checkType(VT_R8, VT_R8);
    return reinterpret_cast<double*>(numbers_.data());
}
template <> std::uint8_t* SafeArray::data<std::uint8_t>() {
    checkType(VT_UI1, VT_UI1);
    return numbers_.data();
}
template <> BStr* SafeArray::data<BStr>() {
    checkType(VT_BSTR, VT_BSTR);
    return strings_.data();
}
template <> Variant* SafeArray::data<Variant>() {
    checkType(VT_VARIANT, VT_VARIANT);
    return variants_.data();
}
// Reuses the checked non-const version, which changes nothing, and returns its pointer as const.
// The body is visible in this source file alone, so each element type has to be instantiated
// explicitly below for other files to link.
template <class T> const T* SafeArray::data() const { return const_cast<SafeArray*>(this)->data<T>(); }
template const std::int16_t* SafeArray::data<std::int16_t>() const;
template const std::int32_t* SafeArray::data<std::int32_t>() const;
template const float* SafeArray::data<float>() const;
template const double* SafeArray::data<double>() const;
template const std::uint8_t* SafeArray::data<std::uint8_t>() const;
template const BStr* SafeArray::data<BStr>() const;
template const Variant* SafeArray::data<Variant>() const;

// The stored value may be a unique_ptr, which cannot be copied, so the array is cloned by hand. An
// empty array pointer stays an empty one.
Variant::Variant(const Variant& other) : vt_(other.vt_), ref_(other.ref_) {
    if (auto* a = std::get_if<std::unique_ptr<SafeArray>>(&other.value_)) {
        value_ = *a ? std::make_unique<SafeArray>(**a) : std::unique_ptr<SafeArray>();
    } else if (auto* s = std::get_if<BStr>(&other.value_)) {
        value_ = *s;
    } else {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The visitor is compiled for every alternative, including the unique_ptr; if
                // constexpr removes the assignment where it would not compile.
                if constexpr (std::is_trivially_copyable_v<T>) value_ = v;
            },
            other.value_);
    }
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copying first leaves this value untouched if the copy throws, and still works when other
        // is an element of the array this value owns and is about to release.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The type code alone marks null; value_ stays empty. In the factories below, code and stored type
// must agree, because get() relies on the code to pick the type.
Variant Variant::Null() { Variant v; v.vt_ = VT_NULL; return v; }
Variant Variant::I2(std::int16_t x) { Variant v; v.vt_ = VT_I2; v.value_ = x; return v; }
Variant Variant::I4(std::int32_t x) { Variant v; v.vt_ = VT_I4; v.value_ = x; return v; }
Variant Variant::R4(float x) { Variant v; v.vt_ = VT_R4; v.value_ = x; return v; }
Variant Variant::R8(double x) { Variant v; v.vt_ = VT_R8; v.value_ = x; return v; }
Variant Variant::UI1(std::uint8_t x) { Variant v; v.vt_ = VT_UI1; v.value_ = x; return v; }
Variant Variant::Bool(bool x) {
    Variant v;
    v.vt_ = VT_BOOL;
    v.value_ = static_cast<std::int16_t>(x ? VARIANT_TRUE : VARIANT_FALSE);
    return v;
}
Variant Variant::Str(BStr x) { Variant v; v.vt_ = VT_BSTR; v.value_ = std::move(x); return v; }
Variant Variant::Array(SafeArray a) {
    Variant v;
    // The element type is read before the array is moved away. An array of VT_R8 gets 0x2000 | 5 =
    // 0x2005.
    v.vt_ = static_cast<std::uint16_t>(VT_ARRAY | a.elementType());
    v.value_ = std::make_unique<SafeArray>(std::move(a));
    return v;
}
Variant Variant::ByRef(Variant& target) {
    Variant v;
    v.vt_ = static_cast<std::uint16_t>(VT_BYREF | (target.vt_ & ~VT_BYREF));
    // A reference to a reference takes over the final target, since deref() follows one step only.
    // The type code is a snapshot of the target's at this moment, whereas typed reads test the
    // target's current code.
    v.ref_ = target.isByRef() ? target.ref_ : &target;
    return v;
}

template <class T> const T& Variant::get(VarType expected) const {
    const Variant& v = deref();
    // The array test is needed because kind() drops the flags: an array of VT_I4 has the same kind
    // as a single VT_I4. Nothing is converted, so i2() on a Boolean throws.
    if (v.isArray() || v.kind() != expected) throw std::logic_error("Variant: type mismatch");
    return std::get<T>(v.value_);
}

std::int16_t Variant::i2() const { return get<std::int16_t>(VT_I2); }
std::int32_t Variant::i4() const { return get<std::int32_t>(VT_I4); }
float Variant::r4() const { return get<float>(VT_R4); }
double Variant::r8() const { return get<double>(VT_R8); }
std::uint8_t Variant::ui1() const { return get<std::uint8_t>(VT_UI1); }
VariantBool Variant::boolVal() const { return get<std::int16_t>(VT_BOOL); }
const BStr& Variant::bstr() const { return get<BStr>(VT_BSTR); }

const SafeArray* Variant::array() const {
    const Variant& v = deref();
    if (!v.isArray()) throw std::logic_error("Variant: not an array");
    auto* a = std::get_if<std::unique_ptr<SafeArray>>(&v.value_);
    return a ? a->get() : nullptr;
}

// as_const selects the const overload; without it the method would call itself. For a by-reference
// value the result is the target's own array, so writes reach the target.
SafeArray* Variant::array() { return const_cast<SafeArray*>(std::as_const(*this).array()); }

double Variant::toDouble() const {
    const Variant& v = deref();
    if (v.isArray()) throw std::logic_error("Variant: array is not a number");
    switch (v.kind()) {
    case VT_I2: return v.i2();
    case VT_I4: return v.i4();
    case VT_R4: return v.r4();
    case VT_R8: return v.r8();
    case VT_UI1: return v.ui1();
    // True is stored as -1, so it converts to -1.0 and not to 1.0.
    case VT_BOOL: return v.boolVal();
    case VT_BSTR: {
        std::size_t used = 0;
        double d = ParseLeadingNumber(v.bstr().view(), &used);
        // Text is refused only if no character was used; whatever follows the number is not
        // checked.
        if (used == 0) throw std::logic_error("Variant: text is not a number");
        return d;
    }
    // Empty and null values end here too, so they throw instead of counting as 0.
    default: throw std::logic_error("Variant: not a number");
    }
}

}  // namespace trov
