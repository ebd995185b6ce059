#pragma once
// The lines of a text pattern file that look like data but that a reader left out, with why, so
// that the program can say so where it logs the file as loaded. They are never part of the
// record. Header-only: the main program reads them and the library exports no C++ symbols.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trov::pattern::io {

enum class LeftOutReason { NotInSequence, RepeatedX, NotANumber, NoPairAfterTheData, EmptyCell };

inline std::string_view LeftOutReasonText(LeftOutReason reason) {
    switch (reason) {
    case LeftOutReason::NotInSequence: return "does not continue the x sequence";
    case LeftOutReason::RepeatedX: return "repeated x";
    case LeftOutReason::NotANumber: return "value not a number";
    case LeftOutReason::NoPairAfterTheData: return "no x,y pair after the data";
    case LeftOutReason::EmptyCell: return "empty cell";
    }
    return {};
}

struct LeftOutLine {
    std::int32_t number = 0;  // counted from 1, as an editor counts them
    std::string text;         // cut when long
    LeftOutReason reason = LeftOutReason::NotInSequence;
    std::int32_t column = 0;  // EmptyCell: the column of the empty cell, counted from 1
};

// Why the line was left out, as the run log says it ("column 2 empty").
inline std::string LeftOutWhy(const LeftOutLine& line) {
    if (line.reason == LeftOutReason::EmptyCell && line.column > 0)
        return "column " + std::to_string(line.column) + " empty";
    return std::string(LeftOutReasonText(line.reason));
}

// The first lines left out, in file order, and how many there are in all: a file of thousands
// of such lines must not fill the log or the memory.
struct LeftOutLines {
    static constexpr std::size_t kListed = 10;
    static constexpr std::size_t kTextLength = 60;

    std::vector<LeftOutLine> listed;
    std::int32_t count = 0;
    // The first column was taken for row numbers (a frame's index, a listing's point numbers), so
    // x and y came from the two columns after it: a reading the run log says.
    bool rowNumbers = false;

    bool empty() const { return count == 0; }
    void Add(std::int32_t number, std::string_view text, LeftOutReason reason, std::int32_t column = 0) {
        ++count;
        if (listed.size() >= kListed) return;
        std::string shown(text.substr(0, kTextLength));
        if (text.size() > kTextLength) shown += "...";
        listed.push_back({number, std::move(shown), reason, column});
    }
    // Whether another line would still be listed; a caller may spare working out its number.
    bool Lists() const { return listed.size() < kListed; }
};

}  // namespace trov::pattern::io
