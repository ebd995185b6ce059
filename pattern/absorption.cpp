/*
 * Works out the volume of a unit cell and, from a chemical formula and a text table of elements,
 * the formula mass, density and linear absorption coefficient. calcAbsCoeff drives it: the volume
 * comes first, then SumFormulaFromTable reads the table, splits the formula into tokens and adds
 * up mass and coefficients, and the sums are scaled by Z and volume. Nothing is kept between
 * calls, so the table file is read again each time. Failure is reported as -1, and outputs written
 * before the failing step keep their new values.
 */
#include "pattern/absorption.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pattern/quant_exports.h"
#include "platform/text_number.h"

namespace trov::pattern {

namespace {

constexpr int kBlockLines = 11;
constexpr int kMaxBlocks = 200;
constexpr std::size_t kLineBuffer = 150;  // the table is read in lines of at most 149 characters
constexpr std::size_t kMaxFormula = 70;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// One line as a 150-character buffer would receive it: a longer line is read in pieces.
bool ReadBufferLine(std::FILE* f, std::string& line) {
    char buffer[kLineBuffer];
    // fgets keeps the line end in the text. Each piece of an overlong line counts as a line of its
    // own: 200 characters take two of the 11 places in a block.
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    line.assign(buffer);
    return true;
}

// The range from tab to carriage return includes the line feed, so line ends never stick to the
// last field.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whitespace-separated fields, as a scanf conversion sequence sees them.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A number field as %f / %d would take it; false when the field does not start with one.
bool ScanNumber(std::string_view field, double& value) {
    std::size_t consumed = 0;
    value = ParseLeadingNumber(field, &consumed);
    return consumed > 0;
}

ElementEntry ParseBlock(const std::string& header, const std::string& coefficients) {
    ElementEntry entry;
    // "%s %f %s %d %f": symbol, a number, a word, the atomic number, the atomic mass.
    const auto head = Fields(header);
    if (!head.empty()) {
        entry.symbol = std::string(head[0].substr(0, 3));
        double v = 0.0;
        // All three conversions write to v, so the mass must be scanned last for v to hold it. If
        // one field is not a number, the mass stays 0.
        if (head.size() >= 5 && ScanNumber(head[1], v) && ScanNumber(head[3], v) && ScanNumber(head[4], v))
            entry.atomicMass = static_cast<float>(v);
    }
    const auto values = Fields(coefficients);
    // Reading stops at the first field that is not a number: "1.5 2.5 x 4" fills two columns and
    // leaves the other six at 0.
    for (std::size_t i = 0; i < entry.coefficient.size() && i < values.size(); ++i) {
        double v = 0.0;
        if (!ScanNumber(values[i], v)) break;
        entry.coefficient[i] = static_cast<float>(v);
    }
    return entry;
}

struct FormulaToken {
    char symbol[2] = {0, 0};
    std::string count;
};

// Splits at blanks, commas and "|"; within a token the first letter and the last further
// letter form the symbol, the first four digits or points and the last further one the count.
std::vector<FormulaToken> Tokenise(std::string_view formula) {
    std::vector<FormulaToken> tokens;
    FormulaToken current;
    bool open = false;
    // Stores a token only if some character came since the last separator, so ", " or a trailing
    // blank adds no empty token.
    auto close = [&] {
        if (open) tokens.push_back(current);
        current = FormulaToken();
        open = false;
    };
    // Elements must be separated: "FE2 O3" gives FE with 2 and O with 3, but "FE2O3" is one token
    // with symbol FO and count 23. Letters must already be upper case, as lower case ones are
    // passed over.
    for (char ch : formula) {
        if (ch == ' ' || ch == ',' || ch == '|') {
            close();
            continue;
        }
        open = true;
        if (ch >= 'A' && ch <= 'Z') {
            if (current.symbol[0] == 0) current.symbol[0] = ch;
            else current.symbol[1] = ch;
        } else if ((ch >= '0' && ch <= '9') || ch == '.') {
            // "12.345" fills four places with "12.3", appends 4 as the fifth and then replaces it
            // by 5, giving "12.35".
            if (current.count.size() < 4) current.count.push_back(ch);
            else if (current.count.size() == 4) current.count.push_back(ch);
            else current.count.back() = ch;
        }
    }
    close();
    return tokens;
}

}  // namespace

void ToUpperText(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void ToUpperTable(std::vector<ElementEntry>& table) {
    for (ElementEntry& e : table) ToUpperText(e.symbol);
}

std::optional<std::vector<ElementEntry>> ReadElementTable(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file) return std::nullopt;
    std::vector<ElementEntry> table;
    std::string lines[kBlockLines];
    while (static_cast<int>(table.size()) < kMaxBlocks) {
        int read = 0;
        while (read < kBlockLines && ReadBufferLine(file.get(), lines[read])) ++read;
        if (read == 0) break;
        // A last, shortened block still counts when its first line came in.
        table.push_back(ParseBlock(lines[0], read >= 8 ? lines[7] : std::string()));
        // Fewer than 11 lines means the file has ended. A file of 25 lines gives two full blocks
        // and a third with symbol and mass but coefficients of 0.
        if (read < kBlockLines) break;
    }
    return table;
}

// The code is compared exactly, so 1 or 2.5 falls through to column 5. The result lies between 2
// and 6, which keeps column - 1 inside the eight coefficients.
int RadiationColumn(float radiation) {
    if (radiation == 2.0f) return 2;
    if (radiation == 3.0f) return 3;
    if (radiation == 4.0f) return 4;
    if (radiation == 5.0f) return 6;
    return 5;
}

float CellVolume(float a, float b, float c, float alpha, float beta, float gamma) {
    const float toRadians = 3.14159265f / 180.0f;
    const float ca = std::cos(alpha * toRadians);
    const float cb = std::cos(beta * toRadians);
    const float cg = std::cos(gamma * toRadians);
    float r = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    // Angles that cannot form a cell make r negative: 150, 60 and 60 degrees give about -0.68.
    // Clamping avoids the root of a negative number and yields volume 0, which calcAbsCoeff
    // refuses.
    if (r < 0.0f) r = 0.0f;
    return a * b * c * std::sqrt(r);
}

float SumFormulaFromTable(std::string_view formula, std::int32_t length, float& mass, const std::string& path,
                          int column) {
    std::string text(formula.substr(0, length < 0 ? 0 : std::min<std::size_t>(formula.size(), length)));
    ToUpperText(text);
    auto table = ReadElementTable(path);
    if (!table) return -1.0f;
    ToUpperTable(*table);
    if (text.size() > kMaxFormula) return -1.0f;

    float sum = 0.0f;
    for (const FormulaToken& token : Tokenise(text)) {
        // A token without a letter, such as a lone number, names no element and is skipped.
        if (token.symbol[0] == 0) continue;
        float count = token.count.empty() ? 1.0f : static_cast<float>(ParseLeadingNumber(token.count));
        // A written count of 0 is taken as 1, like a missing one.
        if (count == 0.0f) count = 1.0f;
        for (const ElementEntry& e : *table) {
            const char first = e.symbol.empty() ? 0 : e.symbol[0];
            const char second = e.symbol.size() > 1 ? e.symbol[1] : 0;
            // A one-letter element matches because both second characters are 0. A third character
            // in the table is ignored, the first matching entry wins, and a symbol found nowhere
            // adds nothing and raises no error.
            if (first == token.symbol[0] && second == token.symbol[1]) {
                mass += count * e.atomicMass;
                sum += count * e.coefficient[static_cast<std::size_t>(column - 1)];
                break;
            }
        }
    }
    return sum;
}

float CrystalDensity(float mass, float z, float volume) {
    // Written as a negated comparison so that NaN is refused too. For mass 100, Z 4 and volume 166
    // the density below is 4.0.
    if (!(volume > 0.0f)) return -1.0f;
    return 1.66f * z * mass / volume;
}

}  // namespace trov::pattern

using namespace trov::pattern;

TALVEX_API float calcAbsCoeff(float radiation, float z, float* density, float a, float b, float c, float alpha,
                              float beta, float gamma, const char* formula, float* cellVolume, float* formulaMass,
                              float* absCoeff, const char* tablePath) {
    try {
        float volumeLocal = 0.0f, massLocal = 0.0f, densityLocal = 0.0f, absLocal = 0.0f;
        // A null output pointer sends its result to a local variable, so the steps below can write
        // without checking.
        float& volumeOut = cellVolume ? *cellVolume : volumeLocal;
        float& massOut = formulaMass ? *formulaMass : massLocal;
        float& densityOut = density ? *density : densityLocal;
        float& absOut = absCoeff ? *absCoeff : absLocal;

        const float volume = CellVolume(a, b, c, alpha, beta, gamma);
        volumeOut = volume;
        if (!(volume > 0.0f)) return -1.0f;
        if (!formula || !*formula) return -1.0f;
        const std::string_view text(formula);
        const float table = SumFormulaFromTable(text, static_cast<std::int32_t>(text.size()), massOut,
                                                tablePath ? tablePath : "", RadiationColumn(radiation));
        // A missing table or a too long formula fails whatever the sign of Z.
        if (table < 0.0f) return -1.0f;
        // Coefficients for the whole cell: a formula sum of 50 with Z 4 gives 200, and a volume of
        // 200 then gives an absorption of 1. If no element matched or Z is not above 0, the call
        // fails here, with volume and mass already written but density and absorption untouched.
        const float s = table * z;
        if (!(s > 0.0f)) return -1.0f;
        densityOut = CrystalDensity(massOut, z, volume);
        absOut = s / volume;
        return 1.0f;
    } catch (...) {
        return -1.0f;
    }
}
