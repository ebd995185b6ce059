/*
 * Holds the typed values of a pattern as a tree: a scalar sits in eight fixed bytes, an array or
 * text in one raw byte block, and a List owns its children. The scalar and array setters first
 * pass through ClearValue, so old content is dropped and the item is marked modified. Path lookups
 * and insertions peel off one name at a time with SplitItemPath and step from List to List.
 * ItemTree owns the root and replaces it whole after a successful read or copy, which ends the
 * life of item pointers obtained before.
 */
#include "pattern/pattern_item.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "pattern/pattern_stream.h"
#include "platform/text_number.h"

namespace trov::pattern {

// Only the low byte counts, so an array type gives the size of its element: 0x1010, a Float array,
// is looked up as 0x10 and gives 4. A String counts as Char and gives 1.
std::size_t ElementSizeOf(PatternItemType type) {
    switch (type & 0xFF) {
    case ItemType::Char:
    case ItemType::Bool:
    case ItemType::Byte: return 1;
    case ItemType::Short: return 2;
    case ItemType::Long:
    case ItemType::Float: return 4;
    case ItemType::Double: return 8;
    default: return 0;
    }
}

PathSplit SplitItemPath(std::string_view path) {
    PathSplit split;
    std::size_t n = 0;
    while (n < path.size() && path[n] != ':' && n < kMaxItemName) ++n;
    split.component = path.substr(0, n);
    // A ':' at the end leaves no rest, so "cell:" means the same as "cell", while "cell:a:b"
    // splits into "cell" and "a:b". If the loop stopped at 63 characters, the ':' must come right
    // there for the path to go on.
    if (n < path.size() && path[n] == ':') {
        split.rest = path.substr(n + 1);
        split.hasRest = !split.rest.empty();
    }
    return split;
}

namespace {

// A name is a C text of at most 63 characters: it ends at a NUL (a CIF data name may hold
// one), so that the item stream, which ends a name with its NUL, reads it back.
std::string_view CutName(std::string_view name) {
    return name.substr(0, std::min(name.find('\0'), kMaxItemName));
}

}  // namespace

PatternItem::PatternItem(std::string_view name, bool persistent) : persistent_(persistent) {
    // Cutting at the last ':' lets callers pass a whole path: "cell:a" names the item "a". SetName
    // does not do this and takes a ':' as part of the name.
    auto colon = name.rfind(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    name_ = CutName(name);
}

PatternItem::~PatternItem() = default;

void PatternItem::SetName(std::string_view name) {
    name_ = CutName(name);
    modified_ = true;
}

// Resets content only: name, parent and persistence stay. Children are destroyed, so pointers to
// them are dead afterwards. The modified flag is set even if there was nothing to clear, which is
// why the conversions to a List save and restore it.
void PatternItem::ClearValue() {
    modified_ = true;
    count_ = 0;
    block_.clear();
    block_.shrink_to_fit();
    children_.clear();
    // A narrow value fills only the first of these bytes; zeroing them all leaves no part of an
    // older, wider value behind.
    scalar_.fill(0);
    type_ = ItemType::None;
}

template <class T> void PatternItem::SetScalar(PatternItemType type, T v) {
    ClearValue();
    type_ = type;
    std::memcpy(scalar_.data(), &v, sizeof v);
}

template <class T> T PatternItem::Scalar() const {
    T v;
    std::memcpy(&v, scalar_.data(), sizeof v);
    return v;
}

void PatternItem::SetChar(char v) { SetScalar(ItemType::Char, v); }
void PatternItem::SetShort(std::int16_t v) { SetScalar(ItemType::Short, v); }
void PatternItem::SetLong(std::int32_t v) { SetScalar(ItemType::Long, v); }
void PatternItem::SetFloat(float v) { SetScalar(ItemType::Float, v); }
void PatternItem::SetDouble(double v) { SetScalar(ItemType::Double, v); }
void PatternItem::SetByte(std::uint8_t v) { SetScalar(ItemType::Byte, v); }
void PatternItem::SetBool(std::uint8_t v) { SetScalar(ItemType::Bool, v); }

char PatternItem::CharValue() const { return Scalar<char>(); }
std::int16_t PatternItem::ShortValue() const { return Scalar<std::int16_t>(); }
std::int32_t PatternItem::LongValue() const { return Scalar<std::int32_t>(); }
float PatternItem::FloatValue() const { return Scalar<float>(); }
double PatternItem::DoubleValue() const { return Scalar<double>(); }
std::uint8_t PatternItem::ByteValue() const { return Scalar<std::uint8_t>(); }

int PatternItem::SetArray(PatternItemType type, const void* src, std::int32_t n, std::ptrdiff_t stride) {
    // The old block goes before the source is read, so src must not point into this item's own
    // value.
    ClearValue();
    if (n < 0) n = 0;
    const std::size_t size = ElementSizeOf(type);
    try {
        // A String gets one more byte, which resize sets to zero as its NUL and count_ leaves out:
        // "abc" takes 4 bytes with count 3.
        block_.resize(static_cast<std::size_t>(n) * size + (type == ItemType::String ? 1 : 0));
    } catch (const std::bad_alloc&) {
        block_.clear();
        return 1;
    }
    const auto* from = static_cast<const unsigned char*>(src);
    // Elements are packed on the way in: every third float of a table can be taken with stride 12
    // and is stored 4 bytes apart.
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(block_.data() + i * size, from + i * stride, size);
    type_ = type;
    count_ = n;
    return 0;
}

int PatternItem::SetShortArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Short, src, n, stride);
}
int PatternItem::SetLongArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Long, src, n, stride);
}
int PatternItem::SetFloatArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Float, src, n, stride);
}
int PatternItem::SetDoubleArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Double, src, n, stride);
}
int PatternItem::SetByteArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Byte, src, n, stride);
}
int PatternItem::SetBoolArray(const void* src, std::int32_t n, std::ptrdiff_t stride) {
    return SetArray(ItemType::ArrayFlag | ItemType::Bool, src, n, stride);
}
int PatternItem::SetString(std::string_view text) {
    return SetArray(ItemType::String, text.data(), static_cast<std::int32_t>(text.size()), 1);
}

// The count is not checked against the block, so the two must agree: ItemToVariant reads Count()
// elements from it. A String's block must also include the NUL if StringValue is to be used as C
// text.
void PatternItem::AdoptBlock(PatternItemType type, std::vector<unsigned char> block, std::int32_t count) {
    ClearValue();
    type_ = type;
    block_ = std::move(block);
    count_ = count;
}

namespace {
// Types are compared whole, not by low byte, so asking a Short array for floats gives null instead
// of misread bytes.
template <class T> T* BlockAs(std::vector<unsigned char>& block, PatternItemType have, PatternItemType want) {
    return have == want ? reinterpret_cast<T*>(block.data()) : nullptr;
}
}  // namespace

float* PatternItem::FloatArray() { return BlockAs<float>(block_, type_, ItemType::ArrayFlag | ItemType::Float); }
const float* PatternItem::FloatArray() const { return const_cast<PatternItem*>(this)->FloatArray(); }
std::int32_t* PatternItem::LongArray() {
    return BlockAs<std::int32_t>(block_, type_, ItemType::ArrayFlag | ItemType::Long);
}
const std::int32_t* PatternItem::LongArray() const { return const_cast<PatternItem*>(this)->LongArray(); }
double* PatternItem::DoubleArray() { return BlockAs<double>(block_, type_, ItemType::ArrayFlag | ItemType::Double); }
const double* PatternItem::DoubleArray() const { return const_cast<PatternItem*>(this)->DoubleArray(); }
std::int16_t* PatternItem::ShortArray() {
    return BlockAs<std::int16_t>(block_, type_, ItemType::ArrayFlag | ItemType::Short);
}
const std::int16_t* PatternItem::ShortArray() const { return const_cast<PatternItem*>(this)->ShortArray(); }
std::uint8_t* PatternItem::ByteArray() { return BlockAs<std::uint8_t>(block_, type_, ItemType::ArrayFlag | ItemType::Byte); }
const std::uint8_t* PatternItem::ByteArray() const { return const_cast<PatternItem*>(this)->ByteArray(); }
const char* PatternItem::StringValue() const {
    return type_ == ItemType::String ? reinterpret_cast<const char*>(block_.data()) : nullptr;
}

double PatternItem::NumericValue() const {
    switch (type_) {
    case ItemType::Float: return FloatValue();
    case ItemType::Double: return DoubleValue();
    case ItemType::Long: return LongValue();
    case ItemType::Short: return ShortValue();
    case ItemType::String: return ParseLeadingNumber(std::string_view(StringValue(), count_));
    default: return 0.0;
    }
}

PatternItem* PatternItem::FirstChild() const {
    return IsList() && !children_.empty() ? children_.front().get() : nullptr;
}

PatternItem* PatternItem::FindChild(std::string_view name) const {
    if (!IsList()) return nullptr;
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

PatternItem* PatternItem::InsertChild(std::unique_ptr<PatternItem> item) {
    if (!item) return nullptr;
    // Must come before wasModified is taken below; otherwise the restore would wipe out the change
    // made by a persistent child.
    if (item->persistent_) modified_ = true;
    if (IsList()) {
        // An older child of this name is destroyed first, so FindChild meets one item per name;
        // pointers to the old one die with it.
        RemoveChild(item->name_);
    } else {
        // An item without value loses nothing by becoming a List; only a persistent child
        // makes that a change worth saving.
        const bool hadValue = type_ != ItemType::None;
        const bool wasModified = modified_;
        ClearValue();
        if (!hadValue) modified_ = wasModified;
        type_ = ItemType::List;
    }
    item->parent_ = this;
    children_.insert(children_.begin(), std::move(item));
    return children_.front().get();
}

void PatternItem::InsertChildren(std::vector<std::unique_ptr<PatternItem>> items) {
    if (items.empty()) return;
    if (!IsList()) {
        const bool hadValue = type_ != ItemType::None;
        const bool wasModified = modified_;
        ClearValue();
        if (!hadValue) modified_ = wasModified;
        type_ = ItemType::List;
    }
    // Oldest first: the children here (held newest first), then the new items in order.
    std::vector<std::unique_ptr<PatternItem>> all;
    // With A then B already here and C, A added, this holds A, B, C, A. The backward pass keeps
    // the last A, then C and B, and drops the first A.
    all.reserve(children_.size() + items.size());
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) all.push_back(std::move(*it));
    const std::size_t firstNew = all.size();
    for (auto& item : items)
        if (item) all.push_back(std::move(item));
    children_.clear();
    // Newest first, each name once: the newest of a name wins, as one insertion after another.
    std::unordered_set<std::string_view> seen;
    // The set views names inside the items. Moving a unique_ptr does not move its item, and
    // replaced items live on in `all`, so the views stay valid to the end.
    seen.reserve(all.size());
    for (std::size_t k = all.size(); k-- > 0;) {
        std::unique_ptr<PatternItem>& item = all[k];
        if (k >= firstNew && item->persistent_) modified_ = true;
        if (!seen.insert(item->name_).second) {
            if (item->persistent_) modified_ = true;
            continue;  // replaced by a newer one; freed with `all`
        }
        item->parent_ = this;
        children_.push_back(std::move(item));
    }
}

void PatternItem::RemoveChild(std::string_view name) {
    if (!IsList()) return;
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if ((*it)->name_ == name) {
            if ((*it)->persistent_) modified_ = true;
            children_.erase(it);
            return;
        }
    }
}

std::unique_ptr<PatternItem> PatternItem::Detach() {
    PatternItem* parent = parent_;
    if (!parent) return nullptr;
    for (auto it = parent->children_.begin(); it != parent->children_.end(); ++it) {
        if (it->get() == this) {
            // Ownership is taken before the erase, which would otherwise destroy this item while
            // its own method is running. A caller that drops the result destroys it then.
            std::unique_ptr<PatternItem> self = std::move(*it);
            parent->children_.erase(it);
            if (persistent_) parent->modified_ = true;
            parent_ = nullptr;
            return self;
        }
    }
    parent_ = nullptr;
    return nullptr;
}

PatternItem* PatternItem::Find(std::string_view path) {
    PatternItem* current = this;
    while (true) {
        PathSplit split = SplitItemPath(path);
        // An item that is not a List has no children to offer, so a path leading through a plain
        // value ends as not found.
        current = current->FindChild(split.component);
        if (!current || !split.hasRest) return current;
        path = split.rest;
    }
}

PatternItem* PatternItem::InsertAtPath(std::unique_ptr<PatternItem> item, std::string_view path) {
    if (!item) return nullptr;
    PatternItem* current = this;
    PathSplit split = SplitItemPath(path);
    while (split.hasRest) {
        PatternItem* next = current->FindChild(split.component);
        // A missing step becomes a persistent item that turns into a List once its own child is
        // inserted: "cell:a" on an empty root first makes "cell", then puts the item in it. An
        // existing step with a plain value loses that value the same way.
        if (!next) next = current->InsertChild(std::make_unique<PatternItem>(split.component, true));
        current = next;
        split = SplitItemPath(split.rest);
    }
    // The path decides the final name, whatever the item was called. This must precede
    // InsertChild, which uses the name to find the child to replace.
    item->SetName(split.component);
    return current->InsertChild(std::move(item));
}

bool PatternItem::CopyFrom(const PatternItem& other) {
    if (&other == this) return true;
    ClearValue();
    name_ = other.name_;
    persistent_ = other.persistent_;
    // Taken from the source after ClearValue has set it, so the copy of a clean item is clean.
    modified_ = other.modified_;
    type_ = other.type_;
    count_ = other.count_;
    scalar_ = other.scalar_;
    parent_ = nullptr;
    if (other.IsList()) {
        // Each clone goes to the head in turn, so the copy holds the children reversed.
        children_.reserve(other.children_.size());
        bool complete = true;
        for (const auto& child : other.children_) {
            std::unique_ptr<PatternItem> copy = child->Clone();
            if (!copy) {
                complete = false;
                break;
            }
            copy->parent_ = this;
            children_.push_back(std::move(copy));
        }
        // Clone reverses the deeper Lists too, so a copy of a copy is back in the first order.
        std::reverse(children_.begin(), children_.end());
        return complete;
    }
    if (other.IsArray()) {
        try {
            block_ = other.block_;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<PatternItem> PatternItem::Clone() const {
    try {
        auto copy = std::make_unique<PatternItem>();
        // A failed CopyFrom may leave a partial item, so it is discarded here and never reaches
        // the caller.
        if (!copy->CopyFrom(*this)) return nullptr;
        return copy;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool PatternItem::IsDirty() const {
    // The modified flag of a non-persistent item does not count, but its children are still asked,
    // as one of them may be persistent.
    if (persistent_ && modified_) return true;
    if (IsList())
        for (const auto& child : children_)
            if (child->IsDirty()) return true;
    return false;
}

void PatternItem::SetClean() {
    modified_ = false;
    for (auto& child : children_) child->SetClean();
}

// A new item starts persistent and modified, so a fresh or Reset tree is dirty until SetClean.
ItemTree::ItemTree() : root_(std::make_unique<PatternItem>("Root", true)) {}
ItemTree::~ItemTree() = default;

// Find would look for a child with an empty name, so the empty path is answered before it.
PatternItem* ItemTree::FindItem(std::string_view path) { return path.empty() ? root_.get() : root_->Find(path); }
const PatternItem* ItemTree::FindItem(std::string_view path) const {
    return const_cast<ItemTree*>(this)->FindItem(path);
}
PatternItem* ItemTree::AddItem(std::unique_ptr<PatternItem> item) { return root_->InsertChild(std::move(item)); }
PatternItem* ItemTree::InsertItem(std::unique_ptr<PatternItem> item, std::string_view path) {
    return root_->InsertAtPath(std::move(item), path);
}
void ItemTree::Reset() { root_ = std::make_unique<PatternItem>("Root", true); }

std::int32_t ItemTree::ReadFrom(PatternStream& stream) {
    std::unique_ptr<PatternItem> root;
    std::int32_t code = ReadItemNode(stream, root);
    if (code == 0) root_ = std::move(root);
    return code;
}

std::int32_t ItemTree::WriteTo(PatternStream& stream) const { return WriteItemNode(stream, *root_, true); }

bool ItemTree::CopyFrom(const ItemTree& other) {
    if (&other == this) return true;
    // The clone is finished before the old root goes, so running out of memory leaves this tree as
    // it was.
    std::unique_ptr<PatternItem> copy = other.root_->Clone();
    if (!copy) return false;
    root_ = std::move(copy);
    return true;
}

}  // namespace trov::pattern
