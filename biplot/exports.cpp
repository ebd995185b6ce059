// The library's four exports: checks, reading and writing around the computation. Nothing is
// thrown across them.
#include "biplot/biplot.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "biplot/biplot_vectors.h"
#include "platform/list_directed.h"

namespace {

constexpr int kAxes = 3;

// 0x100 is false although it is not 0, and 0x101 is true.
bool Logical(std::int32_t value) { return (value & 0xFF) != 0; }

// The next token of a names file, empty when it has run out.
struct Names {
    // Tokens are consumed strictly from front to back, so callers must take and skip them in the
    // order in which the file holds them.
    std::vector<std::string> tokens;
    std::size_t next = 0;
    // Stays false when no names file was given or it could not be read; the writer then makes up
    // labels instead of calling Take for them.
    bool present = false;
    std::string Take() { return next < tokens.size() ? tokens[next++] : std::string(); }
    // Stops at the end of the list, so that a later Take returns an empty name instead of reading
    // past it.
    void Skip(std::size_t count) { next = std::min(tokens.size(), next + count); }
};

// Ends the record: each coordinate is led by its own tab, so the caller adds none after the size
// field.
void AppendCoordinates(std::string& line, const float* marker) {
    for (int a = 0; a < kAxes; ++a) line += "\t" + biplot::Coordinate(marker[a]);
    line += "\n";
}

}  // namespace

extern "C" {

int32_t MakeBiplotVectorsFromArray(const float* values, int32_t rows, int32_t cols, int32_t rowStride, float* markers,
                                   float alpha, int32_t scale) {
    try {
        if (rows < 1 || cols < kAxes || !values || !markers) return 0;
        // A stride below cols would make rows overlap, so cols is the lower limit. With 4 columns
        // and a stride of 5, element (2, 1) is at 11.
        const std::size_t stride = static_cast<std::size_t>(std::max(rowStride, cols));
        Eigen::MatrixXd x(rows, cols);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t j = 0; j < cols; ++j) x(r, j) = values[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(j)];
        return biplot::BiplotMarkers(std::move(x), alpha, scale != 0, markers) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t MakeBiplotVectorsFromFile(const char* fileName, int32_t rows, int32_t cols, int32_t hasNames, float* markers,
                                  float alpha, int32_t scale) {
    try {
        if (rows < 1 || cols < kAxes || !fileName || !markers) return 0;
        std::vector<std::string> tokens;
        if (!biplot::ReadTokens(fileName, tokens)) return 0;
        const bool names = Logical(hasNames);
        // Steps over the corner token and the column names: with 3 columns the first row's name is
        // token 4, counted from 0.
        std::size_t next = names ? static_cast<std::size_t>(cols) + 1 : 0;
        Eigen::MatrixXd x(rows, cols);
        // The numbers are taken in order without checking: a token that is no number, or the
        // end of the file, gives the element the value read before it.
        double last = 0.0;
        for (int32_t r = 0; r < rows; ++r) {
            // Passes the row's own name, which sits before its numbers.
            if (names) ++next;
            for (int32_t j = 0; j < cols; ++j) {
                double value = 0.0;
                // The parsed number goes through a separate variable, so a failed parse leaves the
                // last good one alone: 4 x 6 is stored as 4, 4, 6. Before the first number the
                // value is 0.
                if (next < tokens.size() && trov::ParseListReal(tokens[next], value)) last = value;
                // A token that could not be parsed is still used up, which keeps the later numbers
                // in their own columns.
                if (next < tokens.size()) ++next;
                x(r, j) = last;
            }
        }
        return biplot::BiplotMarkers(std::move(x), alpha, scale != 0, markers) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t WriteThreeDFile(const char* fileName, int32_t objects, int32_t variables, const float* markers, float alpha,
                        const char* namesFile) {
    try {
        if (!fileName) return 0;
        // Null markers are accepted only when there are no records to write; the file then holds
        // just the alpha line.
        if (!markers && (objects > 0 || variables > 0)) return 0;
        Names names;
        if (namesFile) {
            names.present = biplot::ReadTokens(namesFile, names.tokens);
            names.Take();  // the corner token
        }
        // The whole text is built before the output is opened, so a failure while reading names or
        // building records leaves an existing plot file untouched.
        std::string text = biplot::Alpha(alpha) + "\n";
        for (int32_t j = 1; j <= variables; ++j) {
            text += names.present ? names.Take() : "Axis" + std::to_string(j);
            text += "\t1\t" + std::to_string(j) + "\t100";
            AppendCoordinates(text, markers + 3 * static_cast<std::size_t>(j - 1));
        }
        // Object markers start after those of the variables: with 2 variables the first object is
        // at 6. A negative count is taken as 0 here and runs no loop above.
        const std::size_t first = 3 * static_cast<std::size_t>(std::max(variables, 0));
        for (int32_t r = 1; r <= objects; ++r) {
            // A named object gets kind 1, the same as a variable, while one with a made-up label
            // gets kind 2.
            if (names.present) {
                text += names.Take() + "\t1\t" + std::to_string(r) + "\t1";
                // Jumps over the row's numbers to the next row's name: for "FRAG1 1 2" with 2
                // variables, two tokens are skipped.
                names.Skip(static_cast<std::size_t>(std::max(variables, 0)));
            } else {
                text += "Obj" + std::to_string(r) + "\t2\t" + std::to_string(r) + "\t1";
            }
            AppendCoordinates(text, markers + first + 3 * static_cast<std::size_t>(r - 1));
        }
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        if (!out) return 0;
        out << text;
        // Closing flushes the buffered text, so a write that fails only at that moment still shows
        // in the stream state tested next.
        out.close();
        return out ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t test(void*, void*, const char* command) {
    try {
        if (!command) return 0;
        const std::vector<std::string> fields = trov::ListItems(command);
        if (fields.size() < 6) return 0;
        std::int32_t rows = 0, cols = 0, hasNames = 0, scale = 0;
        float alpha = 0.0f;
        if (!trov::ParseListInt(fields[0], rows) || !trov::ParseListInt(fields[1], cols) ||
            !trov::ParseListInt(fields[2], hasNames) || !trov::ParseListReal(fields[3], alpha) ||
            !trov::ParseListInt(fields[4], scale) || rows < 1 || cols < 1)
            return 0;
        // The sum is formed in the wider type, since two large int32 counts could overflow. Counts
        // of 1 or 2 columns pass the check above but are refused by the reading function, and no
        // plot file is written.
        std::vector<float> markers(3 * (static_cast<std::size_t>(rows) + static_cast<std::size_t>(cols)));
        // Points into the field list, which must stay alive and unchanged until both calls below
        // are done.
        const char* data = fields[5].c_str();
        if (MakeBiplotVectorsFromFile(data, rows, cols, hasNames, markers.data(), alpha, scale) == 1)
            WriteThreeDFile("testout.dat", rows, cols, markers.data(), alpha, hasNames != 0 ? data : nullptr);
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
