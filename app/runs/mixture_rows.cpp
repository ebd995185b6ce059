#include "app/runs/mixture_rows.h"

#include <cmath>
#include <fstream>

#include "app/matching/number_text.h"

namespace trov::app {

namespace {

double Three(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

MixtureTable ReadMixtureTable(const std::filesystem::path& folder, std::int32_t samples, std::int32_t phases,
                              const QuantLimits& limits) {
    MixtureTable table;
    table.arrays.Reset(samples, phases);
    std::ifstream in(folder / "QuantitativeResults.dat");
    if (!in || samples < 1) return table;
    const ResultsRead read = ReadQuantitativeResults(in, table.arrays);
    if (read == ResultsRead::IndexBelowOne) return table;
    // A file that does not parse keeps what was read, untouched.
    table.complete = read == ResultsRead::Done;
    if (!table.complete) return table;
    const std::vector<std::string> noNames;
    for (std::int32_t s = 1; s <= samples; ++s)
        if (table.arrays.Usable(s))
            ProcessMixtureSample(table.arrays, s, limits, std::string(), noNames, {}, '.', [](const std::string&) {});
    return table;
}

std::vector<MixtureRow> MixtureRows(const MixtureTable& table, std::int32_t s, const std::vector<std::string>& phaseNames,
                                    char separator) {
    std::vector<MixtureRow> rows;
    const MixtureArrays& a = table.arrays;
    if (s < 1 || s > a.samples) return rows;
    for (std::int32_t j = 1; j <= a.phases; ++j) {
        const double f = Three(a.Fraction(j, s));
        if (!(f > 0)) continue;
        const std::string name =
            j - 1 < static_cast<std::int32_t>(phaseNames.size()) ? phaseNames[static_cast<std::size_t>(j - 1)] : std::string();
        rows.push_back({name, FixedText(100.0 * f, 2, separator), FixedText(100.0 * Three(a.Error(j, s)), 2, separator)});
    }
    return rows;
}

}  // namespace trov::app
