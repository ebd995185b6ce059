#pragma once
// The typed item tree of one pattern: named items below a root List "Root", addressed by
// paths of names joined by ":". Children of a List are held newest first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trov::pattern {

class PatternStream;

// Low byte: element type; ArrayFlag: an array of that element type.
using PatternItemType = std::uint32_t;
namespace ItemType {
constexpr PatternItemType None = 0;
constexpr PatternItemType List = 1;
constexpr PatternItemType Char = 2;
constexpr PatternItemType Short = 4;
constexpr PatternItemType Long = 8;
constexpr PatternItemType Float = 0x10;
constexpr PatternItemType Double = 0x20;
constexpr PatternItemType Bool = 0x40;
constexpr PatternItemType Byte = 0x80;
constexpr PatternItemType ArrayFlag = 0x1000;
constexpr PatternItemType String = ArrayFlag | Char;
}  // namespace ItemType

constexpr std::size_t kMaxItemName = 63;

// Element size of a type by its low byte; 0 for List, none and unknown codes.
std::size_t ElementSizeOf(PatternItemType type);

// Takes the first component off a path: characters up to the end, a ":" or 63 characters.
// A path of more than 63 characters without ":" is cut there and its rest ignored.
// Returns false when the path has no component left (empty text).
struct PathSplit {
    std::string_view component;
    std::string_view rest;
    bool hasRest = false;
};
PathSplit SplitItemPath(std::string_view path);

class PatternItem {
public:
    // The name is the part of the text after its last ":", cut to 63 characters.
    explicit PatternItem(std::string_view name = {}, bool persistent = true);
    PatternItem(const PatternItem&) = delete;
    PatternItem& operator=(const PatternItem&) = delete;
    virtual ~PatternItem();

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name);
    bool Persistent() const { return persistent_; }
    void SetPersistent(bool flag) { persistent_ = flag; }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }
    PatternItemType Type() const { return type_; }
    bool IsArray() const { return (type_ & ItemType::ArrayFlag) != 0; }
    bool IsList() const { return type_ == ItemType::List; }
    std::int32_t Count() const { return count_; }
    std::size_t ElementSize() const { return ElementSizeOf(type_); }
    PatternItem* Parent() const { return parent_; }

    // Value.
    void ClearValue();
    void SetChar(char v);
    void SetShort(std::int16_t v);
    void SetLong(std::int32_t v);
    void SetFloat(float v);
    void SetDouble(double v);
    void SetByte(std::uint8_t v);
    void SetBool(std::uint8_t v);
    // Arrays: n elements, element i taken from src + i * stride bytes. 0 on success,
    // 1 when the block cannot be allocated (the item is then left without value).
    int SetShortArray(const void* src, std::int32_t n, std::ptrdiff_t stride = sizeof(std::int16_t));
    int SetLongArray(const void* src, std::int32_t n, std::ptrdiff_t stride = sizeof(std::int32_t));
    int SetFloatArray(const void* src, std::int32_t n, std::ptrdiff_t stride = sizeof(float));
    int SetDoubleArray(const void* src, std::int32_t n, std::ptrdiff_t stride = sizeof(double));
    int SetByteArray(const void* src, std::int32_t n, std::ptrdiff_t stride = 1);
    int SetBoolArray(const void* src, std::int32_t n, std::ptrdiff_t stride = 1);
    int SetString(std::string_view text);
    // Takes a block of raw elements in native byte order as the stream reader produces it;
    // type is stored as given.
    void AdoptBlock(PatternItemType type, std::vector<unsigned char> block, std::int32_t count);
    // Stores a type code as read, without value (the stream reader's scalars follow).
    void SetTypeCode(PatternItemType type) { type_ = type; }

    // Scalar reads of the value bytes as held (meaningful for the matching type only).
    char CharValue() const;
    std::int16_t ShortValue() const;
    std::int32_t LongValue() const;
    float FloatValue() const;
    double DoubleValue() const;
    std::uint8_t ByteValue() const;
    // Array blocks; null unless the type is exactly that array type.
    float* FloatArray();
    const float* FloatArray() const;
    std::int32_t* LongArray();
    const std::int32_t* LongArray() const;
    double* DoubleArray();
    const double* DoubleArray() const;
    std::int16_t* ShortArray();
    const std::int16_t* ShortArray() const;
    std::uint8_t* ByteArray();
    const std::uint8_t* ByteArray() const;
    const char* StringValue() const;
    // The raw element block of any array (native byte order), null for non-arrays.
    const unsigned char* Block() const { return IsArray() ? block_.data() : nullptr; }

    // Float, Double, Long, Short scalars and the leading number of a String; 0 otherwise.
    double NumericValue() const;

    // Tree.
    PatternItem* FirstChild() const;
    // Children in list order (newest first); empty unless this is a List.
    const std::vector<std::unique_ptr<PatternItem>>& Children() const { return children_; }
    PatternItem* InsertChild(std::unique_ptr<PatternItem> item);
    // InsertChild of each item in turn, in time proportional to the children: a later item
    // replaces an earlier one (or a child already here) of the same name.
    void InsertChildren(std::vector<std::unique_ptr<PatternItem>> items);
    void RemoveChild(std::string_view name);
    // Unlinks the item from its parent and hands it over; null when it has no parent.
    std::unique_ptr<PatternItem> Detach();
    PatternItem* Find(std::string_view path);
    PatternItem* FindChild(std::string_view name) const;
    PatternItem* InsertAtPath(std::unique_ptr<PatternItem> item, std::string_view path);

    // Deep copy; a copied List holds its children in the reverse order.
    bool CopyFrom(const PatternItem& other);
    std::unique_ptr<PatternItem> Clone() const;

    bool IsDirty() const;
    void SetClean();

private:
    int SetArray(PatternItemType type, const void* src, std::int32_t n, std::ptrdiff_t stride);
    template <class T> void SetScalar(PatternItemType type, T v);
    template <class T> T Scalar() const;

    std::string name_;
    PatternItemType type_ = ItemType::None;
    std::int32_t count_ = 0;
    std::array<unsigned char, 8> scalar_{};
    std::vector<unsigned char> block_;                   // array elements (+ NUL for a String)
    std::vector<std::unique_ptr<PatternItem>> children_;  // list order: head first
    PatternItem* parent_ = nullptr;
    bool persistent_ = true;
    bool modified_ = true;
};

// Owns the root item "Root".
class ItemTree {
public:
    ItemTree();
    virtual ~ItemTree();
    ItemTree(const ItemTree&) = delete;
    ItemTree& operator=(const ItemTree&) = delete;

    PatternItem& Root() { return *root_; }
    const PatternItem& Root() const { return *root_; }
    // The root for the empty path.
    PatternItem* FindItem(std::string_view path);
    const PatternItem* FindItem(std::string_view path) const;
    PatternItem* AddItem(std::unique_ptr<PatternItem> item);
    PatternItem* InsertItem(std::unique_ptr<PatternItem> item, std::string_view path);
    void Reset();
    // Replaces the tree by the node tree read; on failure the tree is unchanged.
    std::int32_t ReadFrom(PatternStream& stream);
    std::int32_t WriteTo(PatternStream& stream) const;
    bool CopyFrom(const ItemTree& other);
    void SetClean() { root_->SetClean(); }
    bool IsDirty() const { return root_->IsDirty(); }

protected:
    std::unique_ptr<PatternItem> root_;
};

}  // namespace trov::pattern
