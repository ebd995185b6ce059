/*
 * Turns a match-all table into a text report of column-against-column correlations. CrossValidate
 * first rebuilds the score columns from their displayed text, then correlates every ordered pair
 * of different columns and puts one section per column into a ReportFile. Each pair is therefore
 * computed twice, once from either side. Commit comes last; a failed open or an exception yields
 * 1.
 */
#include "app/matching/cross_validation.h"

#include <string>
#include <vector>

#include "app/core/user_paths.h"
#include "app/matching/number_text.h"
#include "app/matching/report_file.h"
#include "pattern/similarity_exports.h"

namespace trov::app {

namespace {

// Column k as the grid's texts read back: a cell that does not read as a number stays 0.
Variant Column(const MatchAllTable& table, std::int32_t k) {
    const std::int32_t r = table.n();
    // The array counts from 1 like the table's rows. Scores pass through seven-digit text, so the
    // correlation sees the grid's rounding: 0.12345678 enters as 0.1234568.
    SafeArray a(VT_R4, r, 1);
    for (std::int32_t i = 1; i <= r; ++i) {
        const auto v = NumberFromText(table.ScoreText(i, k, '.'), '.');
        a.at<float>(i) = v ? static_cast<float>(*v) : 0.0f;
    }
    return Variant::Array(std::move(a));
}

}  // namespace

std::int16_t CrossValidate(const MatchAllTable& table, std::int32_t count, const std::filesystem::path& path) {
    try {
        ReportFile file(path);
        if (!file.Open()) return 1;
        auto put = [&file](const std::string& text) { file.Line(text); };
        const std::int32_t r = table.n();
        std::vector<Variant> columns;
        columns.reserve(static_cast<std::size_t>(r));
        // Converted once up front, since a column takes part in every section; an empty table
        // gives a report without sections.
        for (std::int32_t k = 1; k <= r; ++k) columns.push_back(Column(table, k));
        for (std::int32_t k = 1; k <= r; ++k) {
            const std::string& name = table.itemNames[static_cast<std::size_t>(k - 1)];
            put("Comparing " + name + " with: " + std::to_string(k));
            put("Pattern\tSpearman\tParametric");
            for (std::int32_t m = 1; m <= r; ++m) {
                if (m == k) continue;
                float p = 0.0f;
                const float s = Spearman_Match_columns(&columns[static_cast<std::size_t>(k - 1)],
                                                       &columns[static_cast<std::size_t>(m - 1)], count, &p);
                put(table.itemNames[static_cast<std::size_t>(m - 1)] + "\t" + SingleText(s, '.') + "\t" +
                    SingleText(p, '.'));
            }
            put("");
        }
        return file.Commit();
    } catch (...) {
        return 1;
    }
}

std::filesystem::path CrossValidationFile() { return HomeFolder() / "output.xls"; }

}  // namespace trov::app
