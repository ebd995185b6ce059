#pragma once
// Tokens of the Crystallographic Information File syntax: data names, values (bare words,
// quoted texts, text fields), block and loop keywords. One lexer for every CIF reader of the
// suite (powder patterns, crystal structures).

#include <cstdint>
#include <cstdio>
#include <string>

namespace trov {

enum CifTokenType : std::int32_t {
    CifValue = 1,         // bare word, quoted text, text field, also "?"
    CifInapplicable = 2,  // the bare word "."
    CifDataName = 101,    // begins with "_"
    CifGlobal = 102,      // "global_..."
    CifData = 103,        // "data_..."
    CifInclude = 108,     // "include_..."
    CifLoop = 110,        // "loop_..."
    CifEnd = -1,          // end of the file
};

// A file read character by character, with line counting, one character pushed back and one
// character of look-ahead (a carriage return, a line feed and both together each read as one
// line feed).
class CifTextFile {
public:
    CifTextFile() = default;
    virtual ~CifTextFile();
    CifTextFile(const CifTextFile&) = delete;
    CifTextFile& operator=(const CifTextFile&) = delete;

    // 0, -1 when a file is already open, or the C library's error number.
    int Open(const char* path);
    void Close();
    // The next character, -1 at the end of the file.
    int ReadChar();
    void UnreadChar(int c);
    std::int32_t Line() const { return line_; }

private:
    std::FILE* file_ = nullptr;
    std::int32_t line_ = 1;
    int pushedBack_ = -1;
    int lookAhead_ = -1;
};

class CifTokenizer : public CifTextFile {
public:
    CifTokenType NextToken();
    const std::string& Text() const { return text_; }
    CifTokenType Type() const { return type_; }
    // The token as a number: 0 not a number (value 0), 1 whole, 2 with a decimal point.
    int ParseCifNumber(double& value) const;

    // The first syntax error met, never reported to the caller of the reader.
    std::int32_t ErrorLine() const { return errorLine_; }
    const std::string& ErrorMessage() const { return errorMessage_; }

private:
    void RecordError(const char* message);
    void ReadQuoted(int quote);
    void ReadTextField();
    void ReadRun();  // up to white space, which is given back

    std::string text_;
    CifTokenType type_ = CifEnd;
    std::int32_t errorLine_ = 0;
    std::string errorMessage_;
};

}  // namespace trov
