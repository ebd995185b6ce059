/*
 * Turns a data set's quantitative results into text rows for one sample or for a list of marked
 * ones. ReadMixtureTable fills and cleans the arrays, MixtureRows formats from them, and
 * ResidualComponents reads such rows back into numbers. Samples and phases count from 1, and the
 * amounts are kept apart because the clean-up changes the fractions.
 */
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
    // raw is still empty on this path, so Raw answers 0 for every cell.
    if (!table.complete) return table;
    const std::vector<std::string> noNames;
    table.raw.assign(table.arrays.autoQuantResults.size(), 0.0);
    for (std::int32_t s = 1; s <= samples; ++s)
        if (table.arrays.Usable(s)) {
            // Copied before ProcessMixtureSample normalises the fractions. With 4 samples, phase 2
            // of sample 3 goes to 2 * 5 + 3 = 13.
            for (std::int32_t j = 1; j <= phases; ++j)
                table.raw[static_cast<std::size_t>(j) * static_cast<std::size_t>(samples + 1) + static_cast<std::size_t>(s)] =
                    table.arrays.Fraction(j, s);
            ProcessMixtureSample(table.arrays, s, limits, std::string(), noNames, {}, '.', [](const std::string&) {});
        }
    return table;
}

double MixtureTable::Raw(std::int32_t j, std::int32_t s) const {
    // Only the combined index is checked, so s must not exceed arrays.samples: with 4 samples, (1,
    // 5) would give 10, the slot of (2, 0).
    const std::size_t k =
        static_cast<std::size_t>(j) * static_cast<std::size_t>(arrays.samples + 1) + static_cast<std::size_t>(s);
    return k < raw.size() ? raw[k] : 0.0;
}

std::vector<MixtureRow> MixtureRows(const MixtureTable& table, std::int32_t s, const std::vector<std::string>& phaseNames,
                                    char separator) {
    std::vector<MixtureRow> rows;
    const MixtureArrays& a = table.arrays;
    if (s < 1 || s > a.samples) return rows;
    for (std::int32_t j = 1; j <= a.phases; ++j) {
        const double f = Three(a.Fraction(j, s));
        // Tested after rounding: 0.0004 becomes 0 and gets no row, while 0.0006 becomes 0.001 and
        // shows as 0.10. The negated test drops a NaN too.
        if (!(f > 0)) continue;
        // A phase beyond the names given still gets its row, with an empty name.
        const std::string name =
            j - 1 < static_cast<std::int32_t>(phaseNames.size()) ? phaseNames[static_cast<std::size_t>(j - 1)] : std::string();
        rows.push_back({name, FixedText(100.0 * f, 2, separator), FixedText(100.0 * Three(a.Error(j, s)), 2, separator),
                        SingleText(static_cast<float>(table.Raw(j, s)), separator)});
    }
    return rows;
}

bool AcceptedReplacementValue(const std::string& answer, char separator) {
    if (answer == "0") return false;
    const std::optional<double> v = NumberFromText(answer, separator);
    return v && *v >= 0 && *v <= 100;
}

std::optional<std::vector<ResidualComponent>> ResidualComponents(
    const std::vector<MixtureRow>& rows, const std::function<std::int32_t(const std::string&)>& phaseIndex,
    char separator) {
    std::vector<ResidualComponent> out;
    for (const MixtureRow& row : rows) {
        const std::int32_t index = phaseIndex(row.phase);
        if (index < 1) continue;
        // The separator must be the one the rows were formatted with, since the amount is parsed
        // back from its text.
        const std::optional<double> v = NumberFromText(row.raw, separator);
        if (!v || !(*v > 0)) continue;
        // Checked after the skips, so only usable rows count towards the limit; one too many gives
        // no list at all, not a shortened one.
        if (out.size() == kMaxResidualComponents) return std::nullopt;
        out.push_back({static_cast<std::int16_t>(index), static_cast<float>(*v)});
    }
    return out;
}

std::vector<MixtureReportRow> MixtureReportRows(const MixtureTable& table,
                                                const std::vector<std::pair<std::int32_t, std::string>>& marked,
                                                const std::vector<std::string>& phaseNames) {
    std::vector<MixtureReportRow> rows;
    rows.reserve(marked.size());
    for (const auto& [sample, name] : marked) rows.push_back({sample, name, MixtureRows(table, sample, phaseNames, '.')});
    return rows;
}

}  // namespace trov::app
