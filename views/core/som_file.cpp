/*
 * Turns the text of a map file into a grid of units and the samples that fell on them. The map
 * line settles the grid and the place of each unit; the sample lines then add members. Levels and
 * sizes come last, because they need the largest hit count. The two functions at the end turn a
 * filled unit into a sample list and a hover text.
 */
#include "views/core/som_file.h"

#include <algorithm>

#include "views/core/helpers.h"
#include "views/core/text_scanner.h"

namespace trov::views {

int ReadSomFile(TextScanner& in, SomMap& out) {
    out = SomMap{};
    if (in.AtEnd()) return 1;
    const std::string mapLine = in.ReadLine(127);
    std::string topology;
    if (ScanText(mapLine, "%d %s %d %d", &out.dimension, &topology, &out.columns, &out.rows) != 4) return 1;
    if (out.columns < 1 || out.rows < 1) return 1;
    // Multiplied in 64 bits so that the check itself cannot overflow; the int product below is
    // then at most 20000.
    if (static_cast<long long>(out.columns) * out.rows > kMaxSomUnits) return 1;
    out.hexagonal = topology == "hexa";
    out.step = 1.0f / static_cast<float>(std::max(out.columns, out.rows));
    // Centres the unshifted grid on 0: 4 columns by 2 rows give a step of 0.25, x0 = -0.375 and y0
    // = -0.125.
    const float x0 = (1.0f - static_cast<float>(out.columns - 1) * out.step) / 2.0f - 0.5f;
    const float y0 = (1.0f - static_cast<float>(out.rows - 1) * out.step) / 2.0f - 0.5f;
    out.units.resize(static_cast<std::size_t>(out.columns * out.rows));
    for (int j = 0; j < out.rows; ++j)
        for (int i = 0; i < out.columns; ++i) {
            SomUnit& u = out.units[static_cast<std::size_t>(i + j * out.columns)];
            u.column = i;
            u.row = j;
            u.label = std::to_string(i) + "," + std::to_string(j);
            u.x = static_cast<float>(i) * out.step + x0 + (out.hexagonal && j % 2 == 1 ? out.step / 2.0f : 0.0f);
            u.y = static_cast<float>(j) * out.step + y0;
        }

    while (!in.AtEnd()) {
        const std::string line = in.ReadLine(127);
        std::int32_t i = 0, j = 0;
        float value = 0.0f;
        std::string label;
        const int got = ScanText(line, "%d %d %f %s", &i, &j, &value, &label);
        // A line without two cell numbers and a value, such as a blank one, ends the samples and
        // is no error.
        if (got < 3) break;
        if (i < 0 || i >= out.columns || j < 0 || j >= out.rows) return 1;
        if (got < 4) label = std::to_string(out.sampleCount + 1);
        SomUnit& u = out.units[static_cast<std::size_t>(i + j * out.columns)];
        u.members.push_back(out.sampleCount);
        out.maxHits = std::max(out.maxHits, static_cast<std::int32_t>(u.members.size()));
        if (u.namesCut >= 0) u.namesCut = AppendListItem(u.namesCut, u.names, label);
        ++out.sampleCount;
    }
    if (out.maxHits > 0)
        for (SomUnit& u : out.units) {
            // With a largest count of 8, a unit of 2 members gets level 0.25 and size 25.
            u.level = static_cast<float>(u.members.size()) / static_cast<float>(out.maxHits);
            u.size = 100.0f * u.level;
        }
    return 0;
}

std::vector<std::int32_t> SomChannel(const SomUnit& unit) {
    std::vector<std::int32_t> out;
    out.reserve(unit.members.size());
    for (std::int32_t m : unit.members) out.push_back(m + 1);
    return out;
}

std::string SomMemberText(const SomUnit& unit) {
    const bool plural = unit.names.find(',') != std::string::npos;
    return std::string(" Member") + (plural ? "s" : "") + ": " + unit.names + " ";
}

}  // namespace trov::views
