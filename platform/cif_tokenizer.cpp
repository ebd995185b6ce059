/*
 * Turns the characters of a CIF file into tokens, one for each NextToken call. CifTextFile hands
 * out characters, makes each line ending one line feed and counts lines; CifTokenizer looks at a
 * token's first character, picks the matching reader and leaves the result in text_ and type_
 * until the next call. A reader that goes one character too far gives it back for the next one.
 * Syntax errors do not stop the reading: the first is kept with its line.
 */
#include "platform/cif_tokenizer.h"

#include <cerrno>
#include <string_view>

#include "platform/text_number.h"

namespace trov {

namespace {
constexpr bool IsCifBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }
bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr std::size_t kNumberDigits = 62;
}  // namespace

CifTextFile::~CifTextFile() { Close(); }

int CifTextFile::Open(const char* path) {
    if (file_) return -1;
    if (!path || !*path) return ENOENT;
    file_ = std::fopen(path, "rb");
    if (!file_) return errno ? errno : ENOENT;
    line_ = 1;
    pushedBack_ = lookAhead_ = -1;
    return 0;
}

void CifTextFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// The pushed-back character goes first, then the look-ahead, then the file. A line end is counted
// when it is returned, so a carriage return held in lookAhead_ counts only when its turn comes.
int CifTextFile::ReadChar() {
    int c;
    if (pushedBack_ != -1) {
        c = pushedBack_;
        pushedBack_ = -1;
        if (c == '\n') ++line_;
        return c;
    }
    if (lookAhead_ != -1) {
        c = lookAhead_;
        lookAhead_ = -1;
    } else {
        c = file_ ? std::getc(file_) : EOF;
    }
    if (c == EOF) return -1;
    if (c == '\r') {
        const int next = file_ ? std::getc(file_) : EOF;
        if (next != '\n' && next != EOF) lookAhead_ = next;
        c = '\n';
    }
    if (c == '\n') ++line_;
    return c;
}

// There is one slot, so a second call before the next ReadChar would overwrite the first
// character. Taking back a line feed lowers the count that reading it again raises.
void CifTextFile::UnreadChar(int c) {
    if (c == -1) return;
    if (c == '\n') --line_;
    pushedBack_ = c;
}

void CifTokenizer::RecordError(const char* message) {
    if (errorLine_ != 0) return;
    errorLine_ = Line();
    errorMessage_ = message;
}

void CifTokenizer::ReadQuoted(int quote) {
    for (;;) {
        const int c = ReadChar();
        if (c == -1 || c == '\n') {
            UnreadChar(c);  // the error belongs to the line of the quote
            RecordError(quote == '"' ? "Unmatched \"" : "Unmatched '");
            return;
        }
        if (c == quote) {
            // The quote closes only when white space or the end of the file follows it.
            const int next = ReadChar();
            // In 'a'b' the middle quote is followed by b and stays in the text, giving a'b.
            if (next == -1 || IsCifBlank(next)) {
                UnreadChar(next);
                return;
            }
            text_.push_back(static_cast<char>(c));
            UnreadChar(next);
            continue;
        }
        text_.push_back(static_cast<char>(c));
    }
}

void CifTokenizer::ReadTextField() {
    bool atStart = true;
    for (;;) {
        const int c = ReadChar();
        if (c == -1) return;
        if (c == '\n') {
            const int next = ReadChar();
            if (next == ';') {
                ReadChar();  // the character after the closing ";" goes with it
                return;
            }
            UnreadChar(next);
            // The line feed right after the opening ";" is left out, and the one before the
            // closing ";" never gets here, so the text neither begins nor ends with the line feeds
            // of its delimiters.
            if (!atStart) text_.push_back('\n');
            atStart = false;
            continue;
        }
        atStart = false;
        text_.push_back(static_cast<char>(c));
    }
}

void CifTokenizer::ReadRun() {
    for (;;) {
        const int c = ReadChar();
        if (c == -1) return;
        if (IsCifBlank(c)) {
            UnreadChar(c);
            return;
        }
        text_.push_back(static_cast<char>(c));
    }
}

CifTokenType CifTokenizer::NextToken() {
    text_.clear();
    int c;
    for (;;) {
        c = ReadChar();
        if (IsCifBlank(c)) continue;
        if (c == '#') {
            while (c != -1 && c != '\n') c = ReadChar();
            continue;
        }
        break;
    }
    if (c == -1) return type_ = CifEnd;
    // Quoted texts return before the keyword tests, so a quoted loop_ or "." is a plain value.
    if (c == '\'' || c == '"') {
        ReadQuoted(c);
        return type_ = CifValue;
    }
    if (c == ';') {
        ReadTextField();
        return type_ = CifValue;
    }
    text_.push_back(static_cast<char>(c));
    ReadRun();
    if (c == '_') return type_ = CifDataName;
    if (StartsWith(text_, "global_")) return type_ = CifGlobal;
    if (StartsWith(text_, "data_")) return type_ = CifData;
    if (StartsWith(text_, "include_")) return type_ = CifInclude;
    if (StartsWith(text_, "loop_")) return type_ = CifLoop;
    if (text_ == ".") return type_ = CifInapplicable;
    return type_ = CifValue;
}

// Gives 0 for an exponent or a "+", since only digits, blanks, brackets, "-" and "." pass.
// "1.234(5)" becomes 1.234 with result 2.
int CifTokenizer::ParseCifNumber(double& value) const {
    value = 0;
    std::string number;
    bool uncertainty = false, minus = false, point = false;
    for (char ch : text_) {
        if (ch == ' ' || ch == '\t') continue;
        if (ch == '(' || ch == ')') {
            uncertainty = true;  // the standard uncertainty's digits are dropped
            continue;
        }
        if (ch == '-' || ch == '.') {
            bool& seen = ch == '-' ? minus : point;
            if (seen) return 0;
            seen = true;
        } else if (!IsDigit(ch)) {
            return 0;
        }
        if (!uncertainty && number.size() < kNumberDigits) number.push_back(ch);
    }
    // The text holds digits and at most one "-" and one ".", so no value is out of range.
    value = ParseLeadingNumber(number);
    return point ? 2 : 1;
}

}  // namespace trov
