/*
 * Formats and finds text in report files, and reads the correlation matrix together with optional
 * extra items. READ_EXTRA uses COUNT_FIELDS to check the file, then stores weight and items in the
 * engine state. READ_CORRELATION_MATRIX blends the additional matrix in that state into the
 * correlations as long as the extra data are switched on. Units are shared and keep their position
 * between calls, so the functions rewind before they read.
 */
#include "cluster/engine/text_fields.h"

#include <algorithm>
#include <string>

#include "platform/fixed_field.h"

namespace trovclus {

// Removes blanks alone; tabs and other white space stay. Text of nothing but blanks becomes empty.
std::string TrimRight(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The result has exactly the given width: longer text is cut, shorter text filled with blanks.
std::string Padded(std::string_view text, std::size_t width) {
    std::string field(text.substr(0, std::min(text.size(), width)));
    field.resize(width, ' ');
    return field;
}

// Digits plus one for numbers up to 999, so 12 gives 3; anything larger gets 5.
int FIELD_SIZE(int n) {
    if (n <= 0) return 0;
    if (n <= 9) return 2;
    if (n <= 99) return 3;
    if (n <= 999) return 4;
    return 5;
}

// Negative counts are taken as zero before the cast, which would otherwise turn them into huge
// lengths.
void UNDERLINE(EngineState& e, int unit, int indent, int length, int blankLineAfter) {
    std::string line(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
    line.append(static_cast<std::size_t>(length > 0 ? length : 0), '-');
    e.Units.Write(unit, line);
    if (blankLineAfter != 0) e.Units.Write(unit, "");
}

// Searches from the start and leaves the unit in front of the first line containing the key, so
// that a write replaces it and what follows. Without a match the unit stays at its end and a write
// appends. Text beyond column 200 isn't searched.
void FINDLINE(EngineState& e, std::string_view key, int unit) {
    constexpr std::size_t kLineBuffer = 200;
    e.Units.Rewind(unit);
    std::string line;
    while (e.Units.ReadLine(unit, line)) {
        // The line is taken into a buffer of fixed length, blank-padded.
        line.resize(kLineBuffer, ' ');
        if (line.find(key) != std::string::npos) {
            e.Units.Backspace(unit);
            return;
        }
    }
}

// Status is 0 on success and 1 when the matrix is too small or the file can't be read in full;
// after a failed read the matrix may be partly filled. Plain returns the values as written,
// without conversion or blending.
void READ_CORRELATION_MATRIX(EngineState& e, RealMatrix& matrix, int n, int& status, CorrelationReading reading) {
    status = 0;
    e.Units.Rewind(kCorrelationUnit);
    if (n < 1) {
        e.Units.Rewind(kCorrelationUnit);
        return;
    }
    if (matrix.rows() < n || matrix.cols() < n) {
        status = 1;
        return;
    }
    // A run reads the same file up to twenty times; the values of a whole read are kept with
    // the file's version and copied instead of parsed again.
    auto& kept = e.CorrelationValues;
    const std::uint64_t version = e.Units.Version(kCorrelationUnit);
    const std::size_t ld = static_cast<std::size_t>(n);
    // Version 0 is not taken as a match, so such a file is parsed each time.
    if (version != 0 && kept.version == version && kept.n == n) {
        // Copied by columns because the kept values are packed n apart, while the columns of the
        // matrix may lie further apart.
        for (int j = 1; j <= n; ++j) std::copy_n(kept.values.data() + static_cast<std::size_t>(j - 1) * ld, n, &matrix(1, j));
    } else {
        if (e.Units.ReadRealRows(kCorrelationUnit, &matrix(1, 1), n, n, matrix.ld(), 1) != ReadResult::Ok) {
            status = 1;
            return;
        }
        // Kept before conversion and blending, so a later call can ask for either reading and a
        // changed weight still takes effect. A failed read returns earlier and leaves the kept
        // values alone.
        kept.values.resize(ld * ld);
        for (int j = 1; j <= n; ++j) std::copy_n(&matrix(1, j), n, kept.values.data() + static_cast<std::size_t>(j - 1) * ld);
        kept.version = version;
        kept.n = n;
    }
    if (reading == CorrelationReading::Plain) {
        e.Units.Rewind(kCorrelationUnit);
        return;
    }
    // A zero diagonal marks a matrix of distances.
    if (matrix(1, 1) < 0.01f) {
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) matrix(i, j) = 1.0f - 2.0f * matrix(i, j);
    }
    e.Units.Rewind(kCorrelationUnit);
    // Comes after the conversion, since both matrices must be on the scale from -1 to 1. An
    // additional matrix smaller than n is left out.
    if (e.ExtraDataOn && e.AdditionalMatrix.rows() >= n) {
        const float w = e.ExtraWeight;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                matrix(i, j) = (1.0f - w) * matrix(i, j) + w * e.AdditionalMatrix(i, j);
    }
}

// Returns 2 when a weight and three whole numbers follow each other, otherwise 1. Reads run on
// over line ends, so "1 4" and "2 6" on two lines give 1, 4, 2 and pass, while a single line "1 4"
// doesn't. Callers must rewind afterwards.
int COUNT_FIELDS(EngineState& e, int unit) {
    e.Units.Rewind(unit);
    float weight = 0.0f;
    if (e.Units.ReadReals(unit, &weight, 1) != ReadResult::Ok) return 1;
    std::int32_t numbers[3] = {};
    if (e.Units.ReadInts(unit, numbers, 3) == ReadResult::Ok) return 2;
    e.Units.Rewind(unit);
    e.Units.ReadReals(unit, &weight, 1);
    e.Units.ReadInts(unit, numbers, 2);
    return 1;
}

// On a refusal the extra data are switched off, which keeps READ_CORRELATION_MATRIX from blending;
// items already stored remain but go unused there.
void READ_EXTRA(EngineState& e, int n) {
    auto giveUp = [&] {
        e.ExtraDataOn = false;
        e.Units.Rewind(kExtraInfoUnit);
    };
    e.KeepFlags[kExtraInfoUnit] = 1;
    e.ExtraItemCount = COUNT_FIELDS(e, kExtraInfoUnit) - 1;
    // Items are kept for the patterns of a run within the capacity only.
    if (e.ExtraItemCount <= 0 || n > kCapacity) return giveUp();
    e.Units.Rewind(kExtraInfoUnit);
    float weight = 0.0f;
    if (e.Units.ReadReals(kExtraInfoUnit, &weight, 1) != ReadResult::Ok) return giveUp();
    e.ExtraWeight = weight;
    const int count = e.ExtraItemCount;
    e.ExtraItems.Resize(2, n > 0 ? n : 1);
    std::int32_t values[3] = {};
    for (int k = 1; k <= n; ++k) {
        // Each pattern starts on a new line. The first number must be there but isn't stored: "2
        // 9" for pattern 2 keeps 9. Too few lines refuse the whole file.
        if (e.Units.ReadInts(kExtraInfoUnit, values, 1 + count) != ReadResult::Ok) return giveUp();
        for (int i = 1; i <= count; ++i) e.ExtraItems(i, k) = values[i];
    }
    e.Units.Rewind(kExtraInfoUnit);
    e.Log(trov::FixedLine("Reading an additional")
              .I(count, 2)
              .A(" associated numerical data items with weight")
              .F(e.ExtraWeight, 6, 3)
              .str());
    e.LogBlank();
}

}  // namespace trovclus
