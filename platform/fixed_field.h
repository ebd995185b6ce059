#pragma once
// Fixed-field text of the cluster programs: every number stands right-aligned in a field of
// fixed width, reals with a fixed number of decimals and "." whatever the locale; a number
// that does not fit fills its field with asterisks. One formatter for every writer of the
// engine and of the fragment cluster program, so their files line up column for column.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trov {

// Integer right-aligned in width columns ("Iw"); plus shows "+" before positive values and 0.
std::string FixedI(long long value, int width, bool plus = false);

// Real in fixed point with decimals digits after "." ("Fw.d"). The "0" before the point is
// dropped when only that makes the number fit; decimals 0 still writes the point ("3.").
std::string FixedF(double value, int width, int decimals, bool plus = false);

// FixedF(value, width, decimals) appended to line: the same text, made without a formatted
// print where the rounding is certain (for writers of millions of values).
void AppendFixedF(std::string& line, double value, int width, int decimals);

// Real in exponent form 0.ddddE+xx ("Ew.d"), decimals significant digits; an exponent of
// three digits drops the "E" (0.1234+100), as the original's runtime did.
std::string FixedE(double value, int width, int decimals);

// Builds one output line field by field.
class FixedLine {
public:
    FixedLine() = default;
    explicit FixedLine(std::string_view text) : text_(text) {}
    FixedLine& A(std::string_view text) { text_.append(text); return *this; }
    FixedLine& X(int blanks) { if (blanks > 0) text_.append(static_cast<std::size_t>(blanks), ' '); return *this; }
    FixedLine& I(long long value, int width, bool plus = false) { text_ += FixedI(value, width, plus); return *this; }
    FixedLine& F(double value, int width, int decimals) { text_ += FixedF(value, width, decimals); return *this; }
    FixedLine& E(double value, int width, int decimals) { text_ += FixedE(value, width, decimals); return *this; }
    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }

private:
    std::string text_;
};

// Formatted input of one fixed field, the way the original's runtime read it: blanks inside
// the field are ignored, an all-blank field reads as 0, and a real without "." or exponent
// takes its last decimals digits as the fraction ("12345" with 5 decimals is 0.12345).
// Empty when the field holds something that is no number.
std::optional<double> ReadFixedReal(std::string_view field, int decimals);
std::optional<long long> ReadFixedInt(std::string_view field);

}  // namespace trov
