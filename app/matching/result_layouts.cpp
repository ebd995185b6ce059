/*
 * Turns match records into the table that the grid and the reports show. ShowResults has the
 * records ranked and heap sorted, builds a row of cells for each in the order Headers gives, then
 * lets SortResultRows order the rows and number column 0. Cells keep value and decimals instead of
 * finished text, so one table can be displayed with different separators. Number texts in the
 * records are in the user's format and are parsed with UserSeparator.
 */
#include "app/matching/result_layouts.h"

#include <algorithm>
#include <cctype>

#include "app/matching/number_text.h"

namespace trov::app {

namespace {

// Where one name is the start of the other, the shorter comes first: "Al" precedes "al2o3". The
// casts are required because tolower is undefined for negative values, which bytes above 127 have
// where char is signed.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const int ca = std::tolower(static_cast<unsigned char>(a[k]));
        const int cb = std::tolower(static_cast<unsigned char>(b[k]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The order must match the cells ShowResults pushes and the fixed column numbers used elsewhere: 2
// for the rank, 7 for the share, 6 or 7 for the offset. "ID" has to stay last because idColumn()
// is the index of the last header.
std::vector<std::string> Headers(ResultLayout layout) {
    switch (layout) {
    case ResultLayout::Match:
        return {"", "Name/ID", "Rank", "Parametric", "Spearman", "Kol-Smir", "Para Peaks", "ID"};
    case ResultLayout::OffsetMatch:
        return {"", "Name", "Rank", "Parametric", "Spearman", "Kol-Smir", "Para Peaks", "Offset used", "ID"};
    case ResultLayout::Quantitative:
        return {"", "Name", "Rank", "Parametric", "Spearman", "Kol-Smir", "Offset used", "Scale %", "Std Dev.", "ID"};
    case ResultLayout::Weight:
        return {"", "Name", "Rank", "Parametric", "Spearman", "Kol-Smir", "Offset used", "Weight %", "Std Dev.", "ID"};
    }
    return {};
}

// "a0, a1" in the user's format back to its two numbers; a text of another form stays a text.
ResultCell OffsetCell(const std::string& stored) {
    // Searching for comma plus blank keeps a decimal comma from splitting the text: "0,12, 0,03"
    // gives "0,12" and "0,03".
    const std::size_t comma = stored.find(", ");
    if (comma != std::string::npos) {
        const char sep = UserSeparator();
        const auto a0 = NumberFromText(stored.substr(0, comma), sep);
        const auto a1 = NumberFromText(stored.substr(comma + 2), sep);
        if (a0 && a1) {
            ResultCell c = ResultCell::OffsetPair(static_cast<float>(*a0), static_cast<float>(*a1));
            // The pair is used only if it formats back to exactly the stored text, so the
            // conversion cannot change what the user sees.
            if (c.Display(sep) == stored) return c;
        }
    }
    return ResultCell::Text(stored);
}

// A share or deviation text shown with a fixed number of decimals, unchanged when it is no number.
ResultCell NumberTextCell(const std::string& text, int decimals) {
    const auto v = NumberFromText(text, UserSeparator());
    return v ? ResultCell::Fixed(*v, decimals) : ResultCell::Text(text);
}

std::string DisplayName(const MatchResult& r, const MatchingOptions& options) {
    if (options.useFilenameForDisplay || r.chemicalName == "(Unknown)") return r.recordName;
    return r.chemicalName;
}

}  // namespace

ResultCell ResultCell::Text(std::string text) {
    ResultCell c;
    c.text_ = std::move(text);
    return c;
}

ResultCell ResultCell::Fixed(double value, int decimals) {
    ResultCell c;
    c.kind_ = Kind::Fixed;
    c.value_ = value;
    c.decimals_ = decimals;
    return c;
}

ResultCell ResultCell::OffsetPair(float a0, float a1) {
    ResultCell c;
    c.kind_ = Kind::Pair;
    c.a0_ = a0;
    c.a1_ = a1;
    return c;
}

std::string ResultCell::Display(char separator) const {
    switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Fixed: return FixedText(value_, decimals_, separator);
    case Kind::Pair: return SingleText(a0_, separator) + ", " + SingleText(a1_, separator);
    }
    return text_;
}

std::optional<double> ResultCell::Number() const {
    switch (kind_) {
    case Kind::Text: return NumberFromText(text_, UserSeparator());
    case Kind::Fixed: return NumberFromText(Display('.'), '.');
    case Kind::Pair: return std::nullopt;
    }
    return std::nullopt;
}

std::string ResultTable::Cell(std::size_t row, std::size_t column, char separator) const {
    return rows.at(row).at(column).Display(separator);
}

std::string ResultTable::Id(std::size_t row) const { return rows.at(row).at(idColumn()).Display('.'); }

std::size_t LayoutSortColumn(ResultLayout layout) {
    return layout == ResultLayout::Quantitative || layout == ResultLayout::Weight ? 7 : 2;
}

std::string OffsetText(float a0, float a1) { return ResultCell::OffsetPair(a0, a1).Display(UserSeparator()); }

ResultTable ShowResults(ResultLayout layout, MatchResults& records, const MatchResult& weights,
                        const MatchingOptions& options) {
    // Ranking has to precede the loop, since the rows copy r.rank.
    CombineTestRanks(records, weights);
    if (!records.empty()) HeapSortResults(records);

    ResultTable t;
    t.layout = layout;
    t.headers = Headers(layout);
    const bool quantitative = layout == ResultLayout::Quantitative || layout == ResultLayout::Weight;
    for (const MatchResult& r : records) {
        // An unreadable share drops the row just as zero or a negative one does. scaleText decides
        // for the Weight layout too, whose cell shows weightPercent.
        if (quantitative && options.hideZeroQuant) {
            const auto share = NumberFromText(r.scaleText, UserSeparator());
            if (!share || !(*share > 0.0)) continue;
        }
        std::vector<ResultCell> row;
        row.push_back(ResultCell::Text(""));
        row.push_back(ResultCell::Text(DisplayName(r, options)));
        row.push_back(ResultCell::Fixed(r.rank, 4));
        row.push_back(ResultCell::Fixed(r.parametric, 4));
        row.push_back(ResultCell::Fixed(r.spearman, 4));
        row.push_back(ResultCell::Fixed(r.kolSmir, 4));
        // Each case adds as many cells as Headers has names between "Kol-Smir" and "ID"; for
        // Quantitative 6 + 3 + 1 = 10.
        switch (layout) {
        case ResultLayout::Match:
            row.push_back(ResultCell::Fixed(r.paraPeaks, 4));
            break;
        case ResultLayout::OffsetMatch:
            row.push_back(ResultCell::Fixed(r.paraPeaks, 4));
            row.push_back(OffsetCell(r.offsetUsed));
            break;
        case ResultLayout::Quantitative:
            row.push_back(OffsetCell(r.offsetUsed));
            row.push_back(NumberTextCell(r.scaleText, 1));
            row.push_back(NumberTextCell(r.stdDevText, 1));
            break;
        case ResultLayout::Weight:
            row.push_back(OffsetCell(r.offsetUsed));
            row.push_back(ResultCell::Fixed(r.weightPercent, 1));
            row.push_back(NumberTextCell(r.stdDevText, 2));
            break;
        }
        row.push_back(ResultCell::Text(r.recordName));
        t.rows.push_back(std::move(row));
    }
    // The placeholder is filled to full width so that column indexes stay valid, and its empty
    // "ID" names no record. The two match layouts get no such row.
    if (quantitative && t.rows.empty()) {
        std::vector<ResultCell> none(t.headers.size(), ResultCell::Text(""));
        none[1] = ResultCell::Text("(None)");
        t.rows.push_back(std::move(none));
    }
    SortResultRows(t, LayoutSortColumn(layout), true);
    return t;
}

void SortResultRows(ResultTable& table, std::size_t column, bool descending) {
    auto compare = [&](const std::vector<ResultCell>& r1, const std::vector<ResultCell>& r2) {
        double d = 0.0;
        if (column == 0) {
            // A marked row counts as the larger, so a descending sort puts overlaid rows on top.
            const bool a = r1[0].Display('.') == kOverlayMark, b = r2[0].Display('.') == kOverlayMark;
            d = a == b ? 0.0 : a ? 1.0 : -1.0;
        } else if (column == 1) {
            d = CompareNoCase(r1[1].Display('.'), r2[1].Display('.'));
        } else {
            const auto a = r1[column].Number(), b = r2[column].Number();
            if (!a || !b) return 0;
            d = *a - *b;
        }
        // The sign turns before names are compared, which keeps ties A to Z in both directions.
        if (descending) d = -d;
        if (d > 0) return 1;
        if (d < 0) return -1;
        return CompareNoCase(r1[1].Display('.'), r2[1].Display('.'));
    };
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [&](const auto& a, const auto& b) { return compare(a, b) < 0; });
    // Positions are written after sorting because column 0 can itself be the sort key; any marks
    // in it are overwritten here.
    for (std::size_t k = 0; k < table.rows.size(); ++k) table.rows[k][0] = ResultCell::Text(std::to_string(k + 1));
}

}  // namespace trov::app
