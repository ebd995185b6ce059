// Record exports: creating, copying and destroying records, and reading and writing items
// by path as automation values.

#include <cstring>

#include "pattern/pattern_handles.h"

namespace trov::pattern {

HandleTable<PatternRecord>& PatternHandles() {
    static HandleTable<PatternRecord> table;
    return table;
}

namespace {

GraphCallBack gGraphCallBack = nullptr;

// T must be as wide as the item's elements, because the block is copied raw: three VT_I4 elements
// move 12 bytes. An empty item skips the copy, since its block pointer may be null.
template <class T> Variant ArrayVariant(VarType vt, const PatternItem& item) {
    SafeArray a(vt, item.Count(), 1);
    if (item.Count() > 0) std::memcpy(a.data<T>(), item.Block(), static_cast<std::size_t>(item.Count()) * sizeof(T));
    return Variant::Array(std::move(a));
}

template <class T> bool SetArrayFrom(PatternItem& item, const SafeArray& a, int (PatternItem::*set)(const void*, std::int32_t, std::ptrdiff_t)) {
    (item.*set)(a.data<T>(), a.count(), sizeof(T));
    return true;
}

// A string_view must not be built from a null pointer, so null becomes the empty path:
// Pattern_ItemExists with a null path asks about the root.
std::string_view PathOf(const char* path) { return path ? std::string_view(path) : std::string_view(); }

}  // namespace

Variant ItemToVariant(const PatternItem& item) {
    using namespace ItemType;
    switch (item.Type()) {
    // Going through signed char gives the same number even where plain char is unsigned: byte 0xE9
    // becomes -23, not 233.
    case Char: return Variant::I2(static_cast<std::int16_t>(static_cast<signed char>(item.CharValue())));
    case Short: return Variant::I2(item.ShortValue());
    case Long: return Variant::I4(item.LongValue());
    case Float: return Variant::R4(item.FloatValue());
    case Double: return Variant::R8(item.DoubleValue());
    case Bool: return Variant::Bool(item.ByteValue() != 0);
    case Byte: return Variant::UI1(item.ByteValue());
    case String: return Variant::Str(BStr(std::string_view(item.StringValue(), static_cast<std::size_t>(item.Count()))));
    case ArrayFlag | Short: return ArrayVariant<std::int16_t>(VT_I2, item);
    case ArrayFlag | Long: return ArrayVariant<std::int32_t>(VT_I4, item);
    case ArrayFlag | Float: return ArrayVariant<float>(VT_R4, item);
    case ArrayFlag | Double: return ArrayVariant<double>(VT_R8, item);
    case ArrayFlag | Byte: return ArrayVariant<std::uint8_t>(VT_UI1, item);
    // Elements are one byte here but two in a VT_BOOL array, so they are converted one by one
    // instead of copied: 0, 1, 5 become 0, -1, -1.
    case ArrayFlag | Bool: {
        SafeArray a(VT_BOOL, item.Count(), 1);
        std::int16_t* out = a.data<std::int16_t>();
        for (std::int32_t i = 0; i < item.Count(); ++i) out[i] = item.Block()[i] ? VARIANT_TRUE : VARIANT_FALSE;
        return Variant::Array(std::move(a));
    }
    // Lists and items without value end here, so a caller of Pattern_GetItem needs
    // Pattern_ItemExists to tell them from a missing item.
    default: return Variant::Null();
    }
}

bool ItemFromVariant(PatternItem& item, const Variant& given) {
    // The old value, and any children of a List, are gone before the new kind is looked at, so a
    // false result does not bring them back.
    item.ClearValue();
    const Variant& value = given.deref();
    if (value.isArray()) {
        const SafeArray* a = value.array();
        if (!a) return false;
        switch (value.kind()) {
        case VT_I2: return SetArrayFrom<std::int16_t>(item, *a, &PatternItem::SetShortArray);
        case VT_I4: return SetArrayFrom<std::int32_t>(item, *a, &PatternItem::SetLongArray);
        case VT_R4: return SetArrayFrom<float>(item, *a, &PatternItem::SetFloatArray);
        case VT_R8: return SetArrayFrom<double>(item, *a, &PatternItem::SetDoubleArray);
        case VT_UI1: return SetArrayFrom<std::uint8_t>(item, *a, &PatternItem::SetByteArray);
        default: return true;  // other element types leave the item without value
        }
    }
    switch (value.kind()) {
    case VT_I2: item.SetShort(value.i2()); return true;
    case VT_I4: item.SetLong(value.i4()); return true;
    case VT_R4: item.SetFloat(value.r4()); return true;
    case VT_R8: item.SetDouble(value.r8()); return true;
    case VT_UI1: item.SetByte(value.ui1()); return true;
    // Stored as Short, not Bool, so True written here is read back by ItemToVariant as the I2
    // value 1.
    case VT_BOOL: item.SetShort(value.boolVal() != 0 ? 1 : 0); return true;
    case VT_BSTR: item.SetString(value.bstr().view()); return true;
    // A scalar kind without a case, such as Null, asks for removal, while an array of an unlisted
    // element type keeps the item.
    default: return false;
    }
}

}  // namespace trov::pattern

using namespace trov;
using namespace trov::pattern;

TALVEX_API PatternHandle Pattern_New() {
    try {
        return PatternHandles().Add(std::make_unique<PatternRecord>());
    } catch (...) {
        return 0;
    }
}

// Takes the handle by pointer to zero the caller's variable, so a second call with it returns at
// the first test.
TALVEX_API void Pattern_Destroy(PatternHandle* h) {
    if (!h || *h == 0) return;
    PatternHandles().Take(*h);
    *h = 0;
}

TALVEX_API void Pattern_Clear(PatternHandle h) {
    if (PatternRecord* r = RecordOf(h)) r->Reset();
}

TALVEX_API void Pattern_SetClean(PatternHandle h) {
    if (PatternRecord* r = RecordOf(h)) r->SetClean();
}

TALVEX_API VariantBool Pattern_IsDirty(PatternHandle h) {
    PatternRecord* r = RecordOf(h);
    return r && r->IsDirty() ? VARIANT_TRUE : VARIANT_FALSE;
}

TALVEX_API VariantBool Pattern_Copy(PatternHandle source, PatternHandle destination) {
    PatternRecord* from = RecordOf(source);
    PatternRecord* to = RecordOf(destination);
    if (!from || !to) return VARIANT_FALSE;
    try {
        return to->CopyFrom(*from) ? VARIANT_TRUE : VARIANT_FALSE;
    } catch (...) {
        return VARIANT_FALSE;
    }
}

TALVEX_API VariantBool Pattern_ItemExists(PatternHandle h, const char* path) {
    PatternRecord* r = RecordOf(h);
    return r && r->FindItem(PathOf(path)) ? VARIANT_TRUE : VARIANT_FALSE;
}

// The result must be an already constructed Variant, since it is assigned to. It becomes Null
// first, so an unknown handle or a missing path still leaves a defined value.
TALVEX_API Variant* Pattern_GetItem(Variant* result, PatternHandle h, const char* path) {
    if (!result) return result;
    *result = Variant::Null();
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return result;
        if (const PatternItem* item = r->FindItem(PathOf(path))) *result = ItemToVariant(*item);
    } catch (...) {
        *result = Variant::Null();
    }
    return result;
}

TALVEX_API void Pattern_SetItem(PatternHandle h, const char* path, const Variant* value) {
    try {
        PatternRecord* r = RecordOf(h);
        // The empty path names the root, which a record must keep as its List.
        if (!r || !value || PathOf(path).empty()) return;
        PatternItem* item = r->FindItem(path);
        if (!item) item = r->InsertItem(std::make_unique<PatternItem>(path, true), path);
        if (!item) return;
        // Detach hands over ownership and the returned pointer is dropped, so the item is freed
        // here.
        if (!ItemFromVariant(*item, *value)) item->Detach();
    } catch (...) {
    }
}

TALVEX_API void Pattern_RemoveItem(PatternHandle h, const char* path) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r || PathOf(path).empty()) return;
        if (PatternItem* item = r->FindItem(path)) item->Detach();
    } catch (...) {
    }
}

TALVEX_API BStr Pattern_GetIndItemName(PatternHandle h, const char* path, std::int32_t index) {
    try {
        PatternRecord* r = RecordOf(h);
        if (!r) return BStr("");
        PatternItem* item = r->FindItem(PathOf(path));
        PatternItem* child = item ? item->FirstChild() : nullptr;
        if (!child) return BStr("");
        const auto& children = item->Children();
        std::size_t i = 0;
        // The index counts from 1, and anything lower acts as 1: index 3 steps i from 0 to 2.
        // Children are newest first, so 1 is normally the latest inserted. An index past the end
        // stops at size() and gives empty text.
        while (index > 1 && i < children.size()) {
            ++i;
            --index;
        }
        if (i >= children.size()) return BStr("");
        child = children[i].get();
        std::string name = child->Name();
        // The trailing ':' marks a List that has children; an empty List is named like a plain
        // value.
        if (child->FirstChild()) name += ':';
        return BStr(name);
    } catch (...) {
        return BStr();
    }
}

TALVEX_API void PatternMatchLoad() {}

TALVEX_API void SetGraphCallBack(GraphCallBack callback) { gGraphCallBack = callback; }
