#pragma once
// List-directed ("free-format") text as the original programs read and wrote it. Items are
// separated by blanks, tabs or commas (a run of them counts as one separator); a quoted item
// keeps what its quotes enclose, a doubled quote inside standing for one; a read takes as many
// items as it asks for, over as many lines as it needs, and passes over the rest of its last
// line. Written lines begin with one blank and give numbers as the shortest text that reads
// back to the same value. "." is the decimal separator whatever the locale.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trov {

// The items of one line. A quote left open runs to the end of the line.
std::vector<std::string> ListItems(std::string_view line);

// Numbers as list-directed input takes them: [sign] digits [. digits] [exponent marked by E or
// D, with optional sign], at least one digit before the exponent; the whole item must be the
// number. Values beyond the type's range are refused.
bool ParseListReal(std::string_view item, double& value);
bool ParseListReal(std::string_view item, float& value);
// Whether the item has the form of such a number, whatever its size.
bool IsListRealForm(std::string_view item);
bool ParseListInt(std::string_view item, std::int32_t& value);

enum class ListResult { Ok, End, Bad };

// Reads items from a source of lines; the source gives false when there is no further line.
class ListReader {
public:
    using LineSource = std::function<bool(std::string&)>;
    explicit ListReader(LineSource next) : next_(std::move(next)) {}

    // One read of count items. End when the lines run out first (items holds what was read).
    ListResult Items(std::vector<std::string>& items, std::size_t count);
    // Bad when an item is no number of the kind; out[0], out[stride], ... receive the values.
    ListResult Reals(float* out, std::size_t count, std::ptrdiff_t stride = 1);
    ListResult Reals(double* out, std::size_t count, std::ptrdiff_t stride = 1);
    ListResult Ints(std::int32_t* out, std::size_t count, std::ptrdiff_t stride = 1);

private:
    template <class T> ListResult Numbers(T* out, std::size_t count, std::ptrdiff_t stride);
    LineSource next_;
};

// The shortest text that reads back to the same value ("0.1", "12", "1e-05").
std::string ListNumber(float value);
std::string ListNumber(double value);

// One line of list-directed output: a blank, then the items separated by blanks; texts are
// written as they are, without quotes.
class FreeLine {
public:
    FreeLine() = default;
    FreeLine& Text(std::string_view text) { return Item(text); }
    FreeLine& Int(long long value) { return Item(std::to_string(value)); }
    FreeLine& Real(float value) { return Item(ListNumber(value)); }
    FreeLine& Real(double value) { return Item(ListNumber(value)); }
    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }

private:
    FreeLine& Item(std::string_view item);
    std::string text_ = " ";
    bool first_ = true;
};

}  // namespace trov
