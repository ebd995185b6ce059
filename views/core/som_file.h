#pragma once
// The map file of the self-organising-map window: a map line (data dimension, topology, columns,
// rows) and one line per sample naming the unit it was mapped to. The units lie on a grid
// centred in -0.5..0.5, odd rows of a hexagonal map shifted by half a step.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::views {

class TextScanner;

struct SomUnit {
    std::int32_t column = 0, row = 0;
    std::string label;  // "i,j"
    float x = 0.0f, y = 0.0f;
    std::vector<std::int32_t> members;  // 0-based sample numbers in file order
    std::string names;                  // member labels joined by ",", "..." when full
    int namesCut = 0;                   // -1 once the names are full
    float level = 0.0f;                 // hits / largest hits
    float size = 0.0f;                  // 100 x level
};

struct SomMap {
    std::int32_t dimension = 0;
    bool hexagonal = false;
    std::int32_t columns = 0, rows = 0;
    float step = 0.0f;
    std::vector<SomUnit> units;  // row by row
    std::int32_t maxHits = 0;
    std::int32_t sampleCount = 0;
};

inline constexpr int kMaxSomUnits = 20000;

// Reads from the map line on (the header lines already taken). 0 on success; 1 when the map
// line is short, a side is below 1, the grid exceeds 20000 units or a sample names a cell
// outside the grid.
int ReadSomFile(TextScanner& in, SomMap& out);

// The 1-based sample numbers of a unit in file order.
std::vector<std::int32_t> SomChannel(const SomUnit& unit);
// " Member: a " or " Members: a,b,c ".
std::string SomMemberText(const SomUnit& unit);

}  // namespace trov::views
