/*
 * Formats text or writes it to a file while a ClassicScope holds the calling thread in the "C"
 * locale, so other threads and the process locale stay as they are.
 */
#include "platform/classic_format.h"

#include <locale.h>

#include <cstdarg>
#include <vector>

namespace trov {

namespace {

locale_t ClassicLocale() {
    static const locale_t classic = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// Switches this thread to the classic locale for as long as it lives.
class ClassicScope {
public:
    // When the locale could not be made, old_ stays null and the thread keeps its own locale, so
    // the destructor has nothing to undo.
    ClassicScope() : old_(ClassicLocale() ? ::uselocale(ClassicLocale()) : static_cast<locale_t>(nullptr)) {}
    ~ClassicScope() {
        if (old_) ::uselocale(old_);
    }
    ClassicScope(const ClassicScope&) = delete;
    ClassicScope& operator=(const ClassicScope&) = delete;

private:
    locale_t old_;
};

std::string Format(const char* format, va_list args) {
    va_list copy;
    // The first print uses up its argument list; the copy leaves args unread for the second print,
    // which runs when the text needs 256 characters or more.
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string ClassicFormat(const char* format, ...) {
    ClassicScope scope;
    va_list args;
    va_start(args, format);
    std::string text = Format(format, args);
    va_end(args);
    return text;
}

int ClassicPrintf(std::FILE* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = ClassicVPrintf(file, format, args);
    va_end(args);
    return n;
}

int ClassicVPrintf(std::FILE* file, const char* format, va_list args) {
    if (!file) return -1;
    ClassicScope scope;
    return std::vfprintf(file, format, args);
}

}  // namespace trov
