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

// What the text readers give for a file whose lines are not in x order and of which two share an
// x: sorted by x, their points would be merged or put in an order the file does not say.
constexpr std::int32_t kLinesNotInXOrder = -2;
// What they give for a file of three columns or more whose column after x goes on steadily as an
// x does (an axis computed from the first) where no column after it holds intensities.
constexpr std::int32_t kNoIntensityColumn = -3;

enum class LeftOutReason { NotInSequence, RepeatedX, NotANumber, NoPairAfterTheData, EmptyCell, NoIntensity };

inline std::string_view LeftOutReasonText(LeftOutReason reason) {
    switch (reason) {
    case LeftOutReason::NotInSequence: return "does not continue the x sequence";
    case LeftOutReason::RepeatedX: return "repeated x";
    case LeftOutReason::NotANumber: return "value not a number";
    case LeftOutReason::NoPairAfterTheData: return "no x,y pair after the data";
    case LeftOutReason::EmptyCell: return "empty cell";
    case LeftOutReason::NoIntensity: return "no intensity";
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

// What marks a text pattern's first column as row numbers (none: it is x).
enum class RowNumbersWhy : std::uint8_t {
    None,
    EmptyName,   // its name in the names line is empty (",2theta,intensity")
    IndexName,   // its name is one of an index or of point numbers ("Unnamed: 0", "No.", "index")
    FewerNames,  // the names line holds one name fewer than the rows hold cells
    Listing,     // no names line, and whole numbers from 0 or 1 by whole steps
};

// How a text reader took the first column of a file of three columns or more.
struct FirstColumnReading {
    bool rowNumbers = false;
    RowNumbersWhy why = RowNumbersWhy::None;
    // Taken for x, though its whole numbers go on by whole steps as row numbers do.
    bool xLooksLikeRows = false;
    std::string name;            // its name in the names line, as written
    std::int32_t namesLine = 0;  // the names line, from 1; 0 without one
    double firstRow = 0;         // its first value
    // Where the column after x goes on steadily as an x does (2-theta beside channels, micrometres
    // beside wavenumbers, nanometres beside a Raman shift) it holds no intensities: the columns
    // x and y were read from, counted from 0 (-1: x and the column after it, as above), and that
    // column. x is read from it where the column before it is named as channels or pixels.
    std::int32_t xColumn = -1, yColumn = -1;
    std::int32_t axisColumn = -1;
    bool channels = false;
    // The column after x goes on as an x does, and no column after it holds intensities: the
    // file is refused (kNoIntensityColumn).
    bool noIntensity = false;
    std::vector<std::string> names;  // the names line's names, one per column, as written
};

// The first lines left out, in file order, and how many there are in all: a file of thousands
// of such lines must not fill the log or the memory.
struct LeftOutLines {
    static constexpr std::size_t kListed = 10;
    static constexpr std::size_t kTextLength = 60;

    std::vector<LeftOutLine> listed;
    std::int32_t count = 0;
    // The first column taken for row numbers (a frame's index, a listing's point numbers), so that
    // x and y came from the two columns after it, or for x though it could be: the run log says which.
    FirstColumnReading firstColumn;
    // Numbers written with a comma between groups of three digits ("1,033"), read as thousands:
    // the first such cell and its line (0: none).
    std::int32_t thousandsLine = 0;
    std::string thousandsCell;
    // Lines not in x order, read in the order of their x: the first line whose x goes back (0: none)
    // and the x of the line before it and of it, as written.
    std::int32_t unorderedLine = 0;
    std::string unorderedBefore, unorderedX;
    std::int32_t unorderedPoints = 0;
    // Runs of lines left out whole, their x and their points (a range of the scan that the range
    // read overlaps, a second scan starting over): the first and last line and x of each, as
    // written, and its points; they are not among the lines listed and counted. And the x of the
    // points read, first and last in x order.
    struct Range {
        std::int32_t firstLine = 0, lastLine = 0, points = 0;
        std::string firstX, lastX;
    };
    std::vector<Range> ranges;
    std::string readFirstX, readLastX;
    // Lines not in x order of which two share an x, for which the file is refused: their lines
    // and that x as written (0: none).
    std::int32_t repeatedLine = 0, repeatedAgain = 0;
    std::string repeatedX;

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
