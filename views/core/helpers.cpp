/*
 * Small routines with no drawing calls: colours and stipple masks for groups, fitting of labels to
 * pixel widths, axis units and list texts, the atom and bond lines of a template, and 4 x 4 matrix
 * geometry. Label fitting is the largest part: CentredLabelRooms gives each label its room,
 * FitLabels measures candidate texts with TextPixels and picks the drawn forms, and FittedLabels
 * keeps the last result, the one state held between calls. The other functions work on their
 * arguments alone. NiceUnit and FormatValue belong together, since the format string made by the
 * first is what the second accepts.
 */
#include "views/core/helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "views/core/text_scanner.h"

namespace trov::views {

// Hue runs from 0 to 1 for a full turn and is split into six sectors, f being the position inside
// one. For h = 0.5, s = v = 1 the sector is 3 and f is 0, so p = 0 and q = 1 give (0, 1, 1).
void HsvToRgb(float h, float s, float v, float rgb[3]) {
    if (s <= 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    float hh = h * 6.0f;
    // Hue 1 is the same colour as hue 0; without the wrap it would be sector 6 and fall to the
    // default case.
    if (hh >= 6.0f) hh = 0.0f;
    const int sector = static_cast<int>(hh);
    const float f = hh - static_cast<float>(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: rgb[0] = v; rgb[1] = t; rgb[2] = p; break;
        case 1: rgb[0] = q; rgb[1] = v; rgb[2] = p; break;
        case 2: rgb[0] = p; rgb[1] = v; rgb[2] = t; break;
        case 3: rgb[0] = p; rgb[1] = q; rgb[2] = v; break;
        case 4: rgb[0] = t; rgb[1] = p; rgb[2] = v; break;
        default: rgb[0] = v; rgb[1] = p; rgb[2] = q; break;
    }
}

// Returns whether the group is to be striped. Group 7 has k = 6 and block 1, so its hue is 0.5 / 6
// and it is striped; group 13 has block 2, the plain hue 0 again, but saturation 1.15 / 2 = 0.575.
bool GroupColour(std::int32_t group, float rgb[3]) {
    if (group <= 0) {
        HsvToRgb(0.0f, 0.0f, 0.4f, rgb);
        return false;
    }
    const std::int32_t k = group - 1;
    const std::int32_t block = k / 6;
    const float offset = (block % 2) ? 0.5f : 0.0f;
    // The cap holds the first twelve groups at full saturation, as 1.15 / 1 is above 1.
    const float s = std::min(1.0f, 1.15f / static_cast<float>(k / 12 + 1));
    const float h = (static_cast<float>(k % 6) + offset) / 6.0f;
    HsvToRgb(h, s, 1.0f, rgb);
    return offset > 0.0f;
}

std::array<std::uint8_t, 128> BuildStipplePattern(int count) {
    // Each pair is a row of the 4 x 4 cell and a one-bit column mask. The sixteen pairs are
    // distinct, so count 16 sets every bit, and a larger count keeps the positions of a smaller
    // one.
    static constexpr int kOrder[16][2] = {{3, 8}, {1, 2}, {1, 8}, {3, 2}, {2, 4}, {0, 1}, {0, 4}, {2, 1},
                                          {2, 8}, {0, 2}, {0, 8}, {2, 2}, {3, 4}, {1, 1}, {1, 4}, {3, 1}};
    std::array<std::uint32_t, 32> rows{};
    for (int i = 0; i < std::clamp(count, 0, 16); ++i)
        rows[static_cast<std::size_t>(kOrder[i][0])] |= static_cast<std::uint32_t>(kOrder[i][1]) * 0x1111u;
    // The factor 0x1111 has repeated the four column bits over the low 16 bits; this copies them
    // to the high half. With count 1, row 3 becomes 0x88888888 and rows 0 to 2 stay 0.
    for (int r = 0; r < 4; ++r) rows[static_cast<std::size_t>(r)] |= (rows[static_cast<std::size_t>(r)] & 0xFFFFu) << 16;
    for (int r = 4; r < 32; ++r) rows[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r % 4)];
    std::array<std::uint8_t, 128> mask{};
    // Shifting out the low byte first gives the same bytes whatever the byte order of the machine.
    for (std::size_t r = 0; r < 32; ++r)
        for (std::size_t b = 0; b < 4; ++b) mask[r * 4 + b] = static_cast<std::uint8_t>(rows[r] >> (8 * b));
    return mask;
}

// Sorting by drawn part and then by whole label puts labels drawn alike side by side, so comparing
// neighbours is enough. With limit 3, "run1" and "run2" both give "run" and the result is 0; two
// equal labels do not count as a clash.
int LimitKeepingLabelsApart(const std::vector<std::string>& labels, int limit) {
    if (limit == 0) return 0;
    std::vector<std::pair<std::string_view, std::string_view>> drawn;
    drawn.reserve(labels.size());
    for (const std::string& label : labels) drawn.emplace_back(LabelPart(label, limit), label);
    std::sort(drawn.begin(), drawn.end());
    for (std::size_t k = 1; k < drawn.size(); ++k)
        if (drawn[k].first == drawn[k - 1].first && drawn[k].second != drawn[k - 1].second) return 0;
    return limit;
}

namespace {

// The offsets at which the characters of a UTF-8 text start, and its length last.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) starts.push_back(i);
    // The closing length makes size() - 1 the number of characters and lets a cut at the very end
    // use the same indexing as any other.
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// The advances are indexed from the blank: entry 0 is the blank, 94 is "~" and 95 the ellipsis. An
// advance of zero or less is replaced by the average width.
int TextPixels(const TextMetrics& metrics, std::string_view text) {
    auto advance = [&](std::size_t glyph) {
        const int a = metrics.advances[glyph];
        return a > 0 ? a : metrics.averageCharWidth;
    };
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, kEllipsis.size()) == kEllipsis) {
            width += advance(95);
            // The ellipsis is several bytes long; together with the ++i of the loop this steps
            // past the whole of it.
            i += kEllipsis.size() - 1;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126) width += advance(c - 32u);
    }
    return width;
}

// Tries four ways in turn: whole labels, a common share of start and end, a window around the
// first difference, and numbers. The later ways run only when some label is shortened, and the
// first that fits and keeps differing labels apart is returned.
std::vector<std::string> FitLabels(const std::vector<std::string>& labels, const std::vector<double>& rooms,
                                   const TextMetrics& metrics) {
    const std::size_t n = labels.size();
    // A label without an entry in rooms has no room, rather than reading past the end.
    auto room = [&](std::size_t k) { return k < rooms.size() ? rooms[k] : 0.0; };
    std::vector<std::string> drawn(n);
    std::vector<bool> whole(n, false);
    std::vector<std::vector<std::size_t>> starts(n);
    std::vector<std::size_t> shortened;
    std::size_t most = 0;
    const double ellipsis = TextPixels(metrics, kEllipsis);
    // Sorts the labels into three kinds: whole, shortened, and those with no room even for the
    // ellipsis, which stay empty in drawn. A shortened label is wider than a room that holds the
    // ellipsis, so it has at least one character, as the chars - 1 below needs.
    for (std::size_t k = 0; k < n; ++k) {
        if (TextPixels(metrics, labels[k]) <= room(k)) {
            drawn[k] = labels[k];
            whole[k] = true;
        } else if (ellipsis <= room(k)) {
            shortened.push_back(k);
            starts[k] = CharacterStarts(labels[k]);
            most = std::max(most, starts[k].size() - 1);
        }
    }
    if (shortened.empty()) return drawn;
    // Label k with `head` characters of its start and `tail` of its end, fewer of a shorter one.
    auto form = [&](std::size_t k, std::size_t head, std::size_t tail) {
        const std::vector<std::size_t>& s = starts[k];
        const std::size_t chars = s.size() - 1;
        // At least one character is left out, and the end is served before the start. With head 3
        // and tail 4, a label of 5 characters keeps its last 4 and none of its start.
        tail = std::min(tail, chars - 1);
        head = std::min(head, chars - 1 - tail);
        return labels[k].substr(0, s[head]) + std::string(kEllipsis) + labels[k].substr(s[chars - tail]);
    };
    // Every shortened label as `formOf` gives it, in its room, and (when asked) none drawn as
    // another label is; nothing when not.
    auto tryForms = [&](const auto& formOf, bool apart) {
        // Maps each drawn text to the label it stands for. Whole labels go in first, so a
        // shortened form cannot pass for one of them.
        std::unordered_map<std::string, std::size_t> seen;
        if (apart)
            for (std::size_t k = 0; k < n; ++k)
                if (whole[k]) seen.emplace(labels[k], k);
        std::vector<std::string> out = drawn;
        for (std::size_t k : shortened) {
            std::string f = formOf(k);
            // One label too wide rejects the share for every label, since they are all cut by the
            // same numbers. The empty result is a clear sign of failure, because there is at least
            // one label here.
            if (TextPixels(metrics, f) > room(k)) return std::vector<std::string>{};
            if (apart) {
                const auto [at, added] = seen.emplace(f, k);
                // Equal labels may share a drawn form; only different labels must not.
                if (!added && labels[at->second] != labels[k]) return std::vector<std::string>{};
            }
            out[k] = std::move(f);
        }
        return out;
    };
    // Of the shares that fit (and keep the labels apart), the one that keeps the most characters,
    // each character a share lies off a third to the start counting as more than half a
    // character lost: "Me…run 001" rather than "…05 run 001".
    auto bestShare = [&](bool apart) {
        // Starts below 0 so that keeping no characters, with score 0, can still be chosen.
        double best = -1.0;
        std::vector<std::string> chosen;
        for (std::size_t kept = most; kept-- > 0;) {
            // A score cannot exceed kept, so no smaller count can win from here on.
            if (static_cast<double>(kept) <= best) break;
            const std::size_t preferred = (kept + 1) / 3;
            std::vector<std::size_t> heads;
            for (std::size_t h = 0; h <= kept; ++h) heads.push_back(h);
            // Of two as near, more to the end.
            std::stable_sort(heads.begin(), heads.end(), [&](std::size_t a, std::size_t b) {
                const std::size_t da = a > preferred ? a - preferred : preferred - a;
                const std::size_t db = b > preferred ? b - preferred : preferred - b;
                return da < db;
            });
            for (std::size_t head : heads) {
                const std::size_t off = head > preferred ? head - preferred : preferred - head;
                // With kept 9 the preferred head is 3 and scores 9; a head of 2 or 4 scores 8.4,
                // and 1 or 5 scores 7.8. Keeping 8 at its preferred share scores 8 and so beats
                // the last of these.
                const double score = static_cast<double>(kept) - 0.6 * static_cast<double>(off);
                // The heads are sorted by distance from the preferred one, so the scores only fall
                // from here.
                if (score <= best) break;
                std::vector<std::string> out =
                    tryForms([&](std::size_t k) { return form(k, head, kept - head); }, apart);
                if (out.empty()) continue;
                best = score;
                chosen = std::move(out);
                break;
            }
        }
        return chosen;
    };
    if (std::vector<std::string> out = bestShare(true); !out.empty()) return out;

    // Labels that differ only where no start and end that fit reach ("Beta batch 1 of the
    // morning", "Beta batch 2 ..."): each its characters around the first place where it
    // differs from the label most like it at the start, the ellipsis where it is cut.
    std::vector<std::string> distinct(labels);
    // In sorted order the label that shares the longest start with a given one is next to it, so
    // only two neighbours need comparing. Repeated labels are dropped first, or a label would seem
    // to differ from its copy only past its end.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::unordered_map<std::string, std::size_t> differs;  // label -> byte where it first differs
    auto common = [](const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    };
    for (std::size_t j = 0; j < distinct.size(); ++j) {
        std::size_t at = 0;
        if (j > 0) at = std::max(at, common(distinct[j], distinct[j - 1]));
        if (j + 1 < distinct.size()) at = std::max(at, common(distinct[j], distinct[j + 1]));
        differs[distinct[j]] = at;
    }
    auto around = [&](std::size_t k, std::size_t kept) {
        const std::vector<std::size_t>& s = starts[k];
        const std::size_t chars = s.size() - 1;
        // Leaves at least one character out, and keeps chars - kept below from going under zero.
        kept = std::min(kept, chars - 1);
        // The character that holds the byte where the label differs (its last, past its end).
        const auto after = std::upper_bound(s.begin(), s.end() - 1, differs[labels[k]]);
        const std::size_t at = std::min(static_cast<std::size_t>(after - s.begin()) - 1, chars - 1);
        // Centres the window on the differing character and pushes it back inside the text. With
        // 12 characters and kept 4, a difference at 8 gives first 6; one at 11 would give 9 and is
        // held to 8.
        const std::size_t first = std::min(at > kept / 2 ? at - kept / 2 : 0, chars - kept);
        const std::string part = labels[k].substr(s[first], s[first + kept] - s[first]);
        return (first > 0 ? std::string(kEllipsis) : std::string()) + part +
               (first + kept < chars ? std::string(kEllipsis) : std::string());
    };
    // Counts down from most - 1 to 1, so the first success keeps the most characters.
    for (std::size_t kept = most; kept-- > 1;)
        if (std::vector<std::string> out = tryForms([&](std::size_t k) { return around(k, kept); }, true); !out.empty())
            return out;

    // No part of the names that fits keeps them apart (short names that differ anywhere, "A_01",
    // "B_01", "AB_mix_01", in a few pixels each): each label not drawn whole is drawn as its
    // number, which the view's key gives the name of, and as nothing where not even that fits.
    // Where a name drawn whole would read as one of those numbers, every label is its number.
    std::vector<std::string> numbered = drawn;
    bool clash = false;
    for (std::size_t k : shortened) {
        numbered[k] = LabelNumber(k);
        if (TextPixels(metrics, numbered[k]) > room(k)) numbered[k].clear();
    }
    // Only a whole label made of digits can read as a number. If the first label is "2" and drawn
    // whole while the second is shortened to its number "2", the two would look alike.
    for (std::size_t k = 0; k < n && !clash; ++k)
        if (whole[k] && !labels[k].empty() && labels[k].find_first_not_of("0123456789") == std::string::npos)
            for (std::size_t j : shortened) clash = clash || numbered[j] == labels[k];
    // Replaces the whole names too, and gives a number to labels that had no room for the ellipsis
    // if the number fits.
    if (clash) {
        for (std::size_t k = 0; k < n; ++k) {
            numbered[k] = LabelNumber(k);
            if (TextPixels(metrics, numbered[k]) > room(k)) numbered[k].clear();
        }
    }
    return numbered;
}

std::vector<double> CentredLabelRooms(const std::vector<double>& centres, const std::vector<double>& widths,
                                      const std::vector<int>& rows, double gap, double low, double high) {
    const std::size_t n = centres.size();
    std::vector<double> rooms(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        // Half the room up to the nearer edge of the view, less one pixel.
        double half = std::min(centres[k] - low, high - centres[k]) - 1.0;
        // For k = 0 the index k - 1 wraps round to a huge value, which the test j >= n turns away.
        for (const std::size_t j : {k - 1, k + 1}) {
            if (j >= n || j >= rows.size() || k >= rows.size() || rows[j] != rows[k]) continue;
            // Of the distance less the gap, half is this label's whatever the neighbour's width;
            // what the neighbour's label leaves of its half, this one takes too.
            const double d = std::fabs(centres[k] - centres[j]) - gap;
            // With centres 100 apart and gap 10, d is 90. A neighbour 40 wide needs 20 of it,
            // leaving a half of 70 here; one 200 wide is held to 45, leaving 45. An unknown width
            // counts as its full half.
            const double neighbour = j < widths.size() ? widths[j] / 2.0 : d / 2.0;
            half = std::min(half, d - std::min(neighbour, d / 2.0));
        }
        // Centres closer than the gap make half negative, which becomes no room.
        rooms[k] = 2.0 * std::max(0.0, half);
    }
    return rooms;
}

std::string LabelNumber(std::size_t index) { return std::to_string(index + 1); }

// A label whose own name is its number, such as "3" at index 2, counts as drawn by name.
bool DrawnAsNumber(const std::string& label, const std::string& drawn, std::size_t index) {
    return drawn != label && drawn == LabelNumber(index);
}

// The reference is to the kept result, so a later call with other input changes what it shows.
// made_ forces the first fit, even when the labels are empty and equal the initial members.
const std::vector<std::string>& FittedLabels::Of(const std::vector<std::string>& labels,
                                                 const std::vector<double>& rooms, const TextMetrics& metrics) {
    if (!made_ || labels != labels_ || rooms != rooms_ || !(metrics == metrics_)) {
        fitted_ = FitLabels(labels, rooms, metrics);
        labels_ = labels;
        rooms_ = rooms;
        metrics_ = metrics;
        made_ = true;
    }
    return fitted_;
}

// The limit counts bytes of the text. For "run 001" the limit 3 gives "run" and -3 gives "001".
std::string_view LabelPart(std::string_view text, int limit) {
    if (limit > 0) return text.substr(0, static_cast<std::size_t>(limit));
    if (limit < 0) {
        const std::size_t n = static_cast<std::size_t>(-static_cast<long>(limit));
        if (text.size() > n) return text.substr(text.size() - n);
    }
    return text;
}

double NiceUnit(double low, double high, std::string& format) {
    double u = 1e12;
    int e = 11;
    const double span = high - low;
    // Finds the largest power of ten not above the span, within the bounds, with e one less than
    // its exponent. The steps after it bring span / u to between 3.5 and 7.
    while (u > 1e-12 && span < u) {
        u /= 10.0;
        --e;
    }
    // A span that is no number ends the search at once rather than looping.
    if (!(span == span)) {
        format = "%.1E";
        return u;
    }
    while (span / u > 7.0 && u < 1e300) u *= 2.0;
    // Each halving may need one more decimal, so e falls with it. A span of 80 starts at 10,
    // doubles to 20 and prints with "%.0f"; a span of 100 halves twice to 25, e becomes -1 and the
    // format "%.1f". The lower bound on u ends the loop for a span of zero or less.
    while (span / u < 3.5 && u > 1e-300) {
        u /= 2.0;
        --e;
    }
    if (e >= 0 && e <= 5) {
        format = "%.0f";
    } else if (e >= -5 && e <= -1) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%%.%df", -e);
        format = buffer;
    } else {
        format = "%.1E";
    }
    return u;
}

std::string FormatValue(const std::string& format, double value) {
    // Texts longer than the buffer are cut by snprintf, not written past it.
    char buffer[64];
    // Only the formats NiceUnit makes reach here; anything else prints plainly.
    if (format == "%.1E" || (format.size() == 4 && format[0] == '%' && format[1] == '.' &&
                             std::isdigit(static_cast<unsigned char>(format[2])) && format[3] == 'f'))
        std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    else
        std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The cut is the last length at which "..." still fits. A line of 100 with cut 100 takes ",piece"
// of 10 characters and grows to 110, but the cut stays 100, as 113 is too long. If the next piece
// does not fit, the line goes back to 100 and ends in "...".
int AppendListItem(int cut, std::string& line, std::string_view piece) {
    std::string candidate = cut != 0 ? "," + std::string(piece) : std::string(piece);
    if (line.size() + candidate.size() < 112) {
        line += candidate;
        return line.size() + 3 < 112 ? static_cast<int>(line.size()) : cut;
    }
    line.resize(std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(cut, 0))));
    line += "...";
    return -1;
}

// Tokens are compared whole, blanks included, and empty ones are not counted. Without regard to
// case, "A,b,,a" holds "a" twice.
int CountTokens(std::string_view text, std::string_view word, bool caseSensitive) {
    text = text.substr(0, 127);
    auto equal = [&](std::string_view a) {
        if (a.size() != word.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char x = caseSensitive ? a[i] : static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
            const char y = caseSensitive ? word[i] : static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
            if (x != y) return false;
        }
        return true;
    };
    int count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view token = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!token.empty() && equal(token)) ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return count;
}

// The order is written into the slot fields from the front, so records[p].slot says nothing about
// record p itself. Keys 5, 7, 5, 7 give slots 0, 2, 1, 3. Every taken must be 0 on entry, and
// indices must fit 16 bits. Returns 1 when each record was placed, also for an empty list.
int GroupRecords(std::vector<KeyedRecord>& records) {
    const std::size_t n = records.size();
    if (n == 0) return 1;
    std::size_t p = 0;
    std::uint16_t current = records[0].key;
    auto take = [&](std::size_t i) {
        records[p++].slot = static_cast<std::uint16_t>(i);
        records[i].taken = 1;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].taken) continue;
        if (records[i].key != current) {
            // Before moving to a new key, collects the rest of the current one; records before i
            // are already taken.
            for (std::size_t j = i + 1; j < n; ++j)
                if (!records[j].taken && records[j].key == current) take(j);
            current = records[i].key;
        }
        take(i);
    }
    for (std::size_t j = 0; j < n; ++j)
        if (!records[j].taken && records[j].key == current) take(j);
    return p == n ? 1 : 0;
}

// Clears its outputs, then reads up to a line starting with END, the end of the input or a bond
// line without three numbers. What was read before such a line is kept.
void ReadAtomsAndBonds(TextScanner& in, std::vector<BondRecord>& bonds, int& visibleCount,
                       std::vector<std::uint8_t>& visible) {
    bonds.clear();
    visible.clear();
    visibleCount = 0;
    while (!in.AtEnd()) {
        const std::string line = in.ReadLine(511);
        if (line.rfind("END", 0) == 0) break;
        if (line.rfind("AT", 0) == 0) {
            bool shown = false;
            const auto at = line.find(":XY");
            if (at != std::string::npos) {
                std::int32_t x = 0, y = 0, core = 0;
                if (ScanText(std::string_view(line).substr(at), ":XY %d %d %d", &x, &y, &core) == 3 && core != 0) {
                    shown = true;
                    ++visibleCount;
                }
            }
            // Hidden atoms get an entry too, so that positions here match the atom numbers used by
            // the bonds.
            visible.push_back(shown ? 1 : 0);
        } else if (line.rfind("BO ", 0) == 0) {
            std::int32_t a = 0, b = 0, order = 0;
            if (ScanText(std::string_view(line).substr(3), "%d %d %d", &a, &b, &order) != 3) break;
            // Atoms are numbered from 1 in the file and from 0 here: "BO 1 2 1" is stored as 0, 1,
            // 1.
            bonds.push_back({a - 1, b - 1, order, 0});
        }
    }
}

void IdentityMatrix(Matrix4& m) { m = IdentityMatrix4(); }

void TranslationMatrix(double x, double y, double z, Matrix4& m) {
    m = IdentityMatrix4();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

// With row vectors, b acts on a point first and a second. The sum is built in t because out may be
// one of the inputs.
void MultiplyMatrices(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    Matrix4 t{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += b[static_cast<std::size_t>(i * 4 + k)] * a[static_cast<std::size_t>(k * 4 + j)];
            t[static_cast<std::size_t>(i * 4 + j)] = s;
        }
    out = t;
}

// in and out must be different arrays, as out[0] is written before in[0] is read for the next
// coordinate.
void TransformPoint(const float in[3], float out[3], const Matrix4& m) {
    for (int j = 0; j < 3; ++j)
        out[j] = static_cast<float>(in[0] * m[static_cast<std::size_t>(j)] + in[1] * m[static_cast<std::size_t>(4 + j)] +
                                    in[2] * m[static_cast<std::size_t>(8 + j)] + m[static_cast<std::size_t>(12 + j)]);
}

// Tests the transformed z. With below set, halfWidth plays no part; otherwise both bounds are
// exclusive.
bool InSlab(const float point[3], float centre, float halfWidth, const Matrix4& m, bool below) {
    float t[3];
    TransformPoint(point, t, m);
    if (below) return t[2] < centre;
    return centre - halfWidth < t[2] && t[2] < centre + halfWidth;
}

float Distance(const float* a, const float* b, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += (a[i] - b[i]) * static_cast<double>(a[i] - b[i]);
    return static_cast<float>(std::sqrt(s));
}

// The first axis lies along x and the second in the xy plane. The two results are inverses of each
// other, built from the same sines and cosines, so a change to one must be matched in the other.
// The edges and the sines of the angles must not be zero.
void CellMatrices(const double cell[6], Matrix4* toCartesian, Matrix4* toFractional) {
    const double a = cell[0], b = cell[1], c = cell[2];
    const double k = 0.017453;
    const double ca = std::cos(cell[3] * k), cb = std::cos(cell[4] * k), cg = std::cos(cell[5] * k);
    const double sb = std::sin(cell[4] * k), sg = std::sin(cell[5] * k);
    const double cas = (cb * cg - ca) / (sb * sg);
    // Rounding can carry cas just past 1, and the square root would then give no number.
    const double sas = std::sqrt(std::max(0.0, 1.0 - cas * cas));
    if (toCartesian) {
        Matrix4& m = *toCartesian;
        m = IdentityMatrix4();
        m[0] = a;
        m[4] = b * cg;
        m[5] = b * sg;
        m[8] = c * cb;
        m[9] = -c * sb * cas;
        m[10] = c * sb * sas;
    }
    if (toFractional) {
        Matrix4& m = *toFractional;
        m = IdentityMatrix4();
        m[0] = 1.0 / a;
        m[4] = -cg / (a * sg);
        m[5] = 1.0 / (b * sg);
        m[8] = -(cb * sg + cg * sb * cas) / (a * sb * sas * sg);
        m[9] = cas / (b * sas * sg);
        m[10] = 1.0 / (c * sb * sas);
    }
}

// Counts through the triples in order, so the time grows with index. For n = 4, index 2 gives 0,
// 2, 3, after 0, 1, 2 and 0, 1, 3. On 0, out is left as it was.
int NthTriple(int out[3], int index, int n) {
    if (n < 3 || index < 0 || static_cast<long long>(index) >= static_cast<long long>(n) * (n - 1) * (n - 2) / 6) return 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int l = j + 1; l < n; ++l)
                if (k++ == index) {
                    out[0] = i;
                    out[1] = j;
                    out[2] = l;
                    return 1;
                }
    return 0;
}

// The low bound is tested last and wins if the bounds cross: 5 with low 10 and high 0 gives 10.
float Clamp(float value, float low, float high) {
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

}  // namespace trov::views
