#pragma once
// Unit-cell volume, formula mass, crystal density and linear absorption coefficient of a
// crystalline phase, with per-element data from the element table file (trovdb.dat).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov::pattern {

// Name of the element table that is installed with the library.
constexpr std::string_view kElementTableName = "trovdb.dat";

struct ElementEntry {
    std::string symbol;                // at most three characters, upper case once read
    float atomicMass = 0.0f;
    std::array<float, 8> coefficient{};  // one per radiation column, from line 8 of the block
};

// Reads at most 200 blocks of 11 lines; none when the file cannot be opened.
std::optional<std::vector<ElementEntry>> ReadElementTable(const std::string& path);

void ToUpperText(std::string& text);
void ToUpperTable(std::vector<ElementEntry>& table);

// Coefficient column (1 .. 8) for a radiation code.
int RadiationColumn(float radiation);

// a, b, c in the caller's unit; angles in degrees. 0 when the angles admit no cell.
float CellVolume(float a, float b, float c, float alpha, float beta, float gamma);

// Adds the formula mass to mass and gives the sum of count x coefficient over the formula;
// -1 when the table is missing or the formula longer than 70 characters.
float SumFormulaFromTable(std::string_view formula, std::int32_t length, float& mass, const std::string& path,
                          int column);

// g/cm3 from a formula mass, Z and a cell volume in cubic angstrom; -1 for a volume not above 0.
float CrystalDensity(float mass, float z, float volume);

}  // namespace trov::pattern
