/*
 * Joins each pattern's line of coordinates with a ball size, colour and shape and writes the
 * result as a new plot file. WriteSixDPlotFile first settles which attributes can be used, then
 * works out their texts for all patterns, and last reads the source line by line while writing to
 * a temporary file. The helpers report trouble by throwing, and one handler at the end turns that
 * into an outcome with written false. The target is replaced only by the final rename, so an
 * earlier failure leaves it as it was.
 */
#include "app/results/core/six_d_plot.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/core/cluster_colours.h"
#include "app/core/regional_format.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Carries no detail about the cause: WriteSixDPlotFile catches it and reports just that nothing
// was written.
struct Failed : std::runtime_error {
    Failed() : std::runtime_error("6-D plot file") {}
};

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A number as the files and the table hold it: with a point, or with the regional separator.
float Number(std::string_view text) {
    text = Trim(text);
    float v = 0;
    // from_chars ignores the locale and must use up the whole text. With a comma as the regional
    // separator, "1,5" stops at the comma here and goes on to the regional parser.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size()) return v;
    if (const auto regional = ParseRegionalSingle(text)) return *regional;
    throw Failed();
}

// A value in its default text form with a point for the decimal separator.
std::string Text(float value) {
    std::string s = RegionalGeneralText(value);
    const char sep = RegionalDecimalSeparator();
    for (char& c : s)
        if (c == sep) c = '.';
    return s;
}

// The field's range, or nothing when no value was seen or every value is the same.
std::optional<std::pair<float, float>> Range(const SampleInfoField& f) {
    const auto lo = static_cast<float>(f.low), hi = static_cast<float>(f.high);
    // Requiring a real spread also protects the scaling in SixDBallSize and SixDBallColour, which
    // divides by largest - smallest.
    if (hi <= lo) return std::nullopt;  // the unset marks (+1000, -1000) or one value
    return std::make_pair(lo, hi);
}

const SampleInfoField& FieldAt(const std::array<SampleInfoField, kSampleInfoMaxFields>& fields, int index) {
    // The -1 of a list without a chosen entry ends here as a failure.
    if (index < 0 || index >= kSampleInfoMaxFields) throw Failed();
    return fields[static_cast<std::size_t>(index)];
}

const std::string& Cell(const SampleInfoTableData& table, int sample, int field) {
    if (!table.Contains(sample, field)) throw Failed();
    return table.at(sample, field);
}

// One source line as the page reads it: the text up to a comma, a label and nine numbers split
// at the first blank each time; what the line does not supply keeps the previous line's.
struct SourceLine {
    // One object serves all lines of the source, since values a line lacks are taken from what
    // earlier lines left here.
    std::string label;
    std::array<float, 9> numbers{};
    void Read(std::string_view line) {
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        if (const auto comma = line.find(','); comma != std::string_view::npos) line = line.substr(0, comma);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (int token = 0; token < 10; ++token) {
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            std::string_view piece;
            if (token == 9) {
                piece = line;
            } else {
                const auto blank = line.find(' ');
                // A piece counts only when a blank follows it, except for the tenth, which takes
                // the rest of the line. From "A 1 2 3" with nothing after the 3, the label, 1 and
                // 2 are read, and numbers[2] keeps its earlier value.
                if (blank == std::string_view::npos) break;
                piece = line.substr(0, blank);
                line.remove_prefix(blank + 1);
            }
            if (token == 0) label = std::string(piece);
            else numbers[static_cast<std::size_t>(token - 1)] = Number(piece);
        }
    }
};

// A file beside the target that takes its name once it is whole.
class Beside {
public:
    // The temporary file lies in the target's own folder so that the rename stays within one file
    // system, where it replaces the target in one step. mkstemp picks an unused name and creates
    // the file; its descriptor is closed and the file reopened as a stream.
    explicit Beside(const fs::path& target) : target_(target) {
        std::string t = target.string() + ".XXXXXX";
        const int fd = mkstemp(t.data());
        if (fd < 0) throw Failed();
        ::close(fd);
        temp_ = t;
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!out_) throw Failed();
    }
    // Without a completed Commit the temporary file is deleted, also when an exception unwinds
    // through the owner.
    ~Beside() {
        if (!temp_.empty()) {
            std::error_code ec;
            fs::remove(temp_, ec);
        }
    }
    std::ofstream& out() { return out_; }
    void Commit() {
        // Closing flushes the buffer, so a late write error, such as a full disk, shows in the
        // stream before the target is touched.
        out_.close();
        if (!out_) throw Failed();
        std::error_code ec;
        fs::rename(temp_, target_, ec);
        if (ec) throw Failed();
        // The empty name tells the destructor that nothing is left to delete.
        temp_.clear();
    }

private:
    fs::path target_, temp_;
    std::ofstream out_;
};

}  // namespace

// Scales the range onto 0 to 8 and adds 1: 5 within 0 to 10 gives 4, so size 5. largest must
// exceed smallest, and a value outside the range is not clamped.
int SixDBallSize(float value, float smallest, float largest) {
    const float scaled = (value - smallest) * (8.0f / (largest - smallest));
    return static_cast<int>(std::nearbyint(scaled)) + 1;
}

// 5 within 0 to 10 scales to 7.5, and the half goes to the even number, 8. The preconditions are
// those of SixDBallSize.
int SixDBallColour(float value, float smallest, float largest) {
    const float scaled = (value - smallest) * (15.0f / (largest - smallest));
    return static_cast<int>(std::nearbyint(scaled));
}

SixDPlotOutcome WriteSixDPlotFile(const SixDPlotRequest& r, const std::array<SampleInfoField, kSampleInfoMaxFields>& fields,
                                  const SampleInfoTableData& table) {
    SixDPlotOutcome outcome;
    const fs::path colourFile = r.folder / "colours.tmp";
    try {
        const int n = r.patterns;
        std::optional<std::pair<float, float>> sizeRange, colourRange;
        // Copies of the request's ticks, because a ticked attribute is switched off again when its
        // field has nothing to scale; the source line's own number then stands in for it.
        bool useSize = r.size, useColour = r.colour, useShape = r.shape;
        if (useSize) {
            sizeRange = Range(FieldAt(fields, r.sizeField));
            useSize = sizeRange.has_value();
        }
        // Dendrogram colours need no field, so colourField is neither checked nor read in that
        // case.
        const bool fromDendrogram = useColour && r.dendrogramColours;
        if (useColour && !fromDendrogram) {
            colourRange = Range(FieldAt(fields, r.colourField));
            useColour = colourRange.has_value();
        }
        std::vector<std::string> shapeValues;
        if (useShape) {
            const SampleInfoField& f = FieldAt(fields, r.shapeField);
            if (static_cast<int>(std::nearbyint(f.high)) < 1) {
                useShape = false;
            } else {
                std::string_view rest = f.categories;
                // A value counts when a semicolon ends it: "a;b;" gives a and b, and text after
                // the last semicolon is dropped.
                for (;;) {
                    const auto semi = rest.find(';');
                    if (semi == std::string_view::npos) break;
                    shapeValues.emplace_back(rest.substr(0, semi));
                    rest.remove_prefix(semi + 1);
                }
                if (shapeValues.size() > r.quietShapes) outcome.shapeWarning = true;
            }
        }
        // With no usable attribute left the command fails before any file is written.
        if (!useSize && !useColour && !useShape) throw Failed();

        // Patterns are numbered from 1, so entry 0 stays unused. An empty text means that no value
        // was set and the source line's number is to be used.
        std::vector<std::string> size(static_cast<std::size_t>(n) + 1), colour(size), shape(size);
        for (int i = 1; i <= n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (useSize) size[k] = std::to_string(SixDBallSize(Number(Cell(table, i, r.sizeField)), sizeRange->first,
                                                               sizeRange->second));
            if (useColour && !fromDendrogram)
                colour[k] = std::to_string(SixDBallColour(Number(Cell(table, i, r.colourField)), colourRange->first,
                                                          colourRange->second));
            if (useShape) {
                const std::string& value = Cell(table, i, r.shapeField);
                // The shape is the value's position in the category list, counted from 1: with
                // "a;b;" a cell holding b gets shape 2. A cell matching none of them leaves the
                // text empty.
                for (std::size_t m = 0; m < shapeValues.size(); ++m)
                    if (value == shapeValues[m]) shape[k] = std::to_string(m + 1);
            }
        }
        if (fromDendrogram) {
            std::error_code ec;
            const fs::path pie = r.folder / "pseudo_pie.dat";
            if (!fs::is_regular_file(pie, ec)) throw Failed();
            // The colours pass through a temporary file, read back below with line i belonging to
            // pattern i; fewer than n lines is a failure.
            ApplyDendrogramColoursTo6DPlots(pie, colourFile);
            std::ifstream in(colourFile, std::ios::binary);
            std::string line;
            for (int i = 1; i <= n; ++i) {
                if (!std::getline(in, line)) throw Failed();
                std::string_view field = Trim(line);
                // The colour is the text before the first comma; it is copied as text and not
                // checked to be a number.
                if (const auto comma = field.find(','); comma != std::string_view::npos) field = Trim(field.substr(0, comma));
                colour[static_cast<std::size_t>(i)] = std::string(field);
            }
            in.close();
            fs::remove(colourFile, ec);
        }

        std::ifstream source(r.folder / (r.pca ? "pca.dat" : "mmds.dat"), std::ios::binary);
        if (!source) throw Failed();
        std::string line;
        if (!std::getline(source, line)) throw Failed();
        std::string_view first = Trim(line);
        // find gives npos, the largest value, for a missing character, so the smaller result is
        // the nearer separator, or the whole text when there is none.
        first = first.substr(0, std::min(first.find(' '), first.find(',')));
        const float head = Number(first);
        // Created only after the source has opened and its first number has been read, so a
        // failure up to here leaves no temporary file behind.
        Beside out(r.folder / kSixDPlotFile);
        // Runs over a whole output line, so the separator is replaced in the label and in copied
        // colour texts as well as in the numbers.
        auto point = [&](std::string text) {
            for (char& c : text)
                if (c == r.decimalSeparator) c = '.';
            return text;
        };
        out.out() << point(Text(head)) << "\n";
        SourceLine current;
        for (int i = 1; i <= n; ++i) {
            // Line i after the first belongs to pattern i; a source with fewer than n such lines
            // fails the whole command.
            if (!std::getline(source, line)) throw Failed();
            current.Read(line);
            const auto k = static_cast<std::size_t>(i);
            // For a line starting "P1 2 3 1 0.1 0.2 0.3 " with a computed size of 5 and no colour
            // or shape, the output holds P1, 5, 3, 1, 0.1, 0.2 and 0.3, separated by tabs.
            const std::string s = size[k].empty() ? Text(current.numbers[0]) : size[k];
            const std::string c = colour[k].empty() ? Text(current.numbers[1]) : colour[k];
            const std::string h = shape[k].empty() ? Text(current.numbers[2]) : shape[k];
            out.out() << point(current.label + '\t' + s + '\t' + c + '\t' + h + '\t' + Text(current.numbers[3]) + '\t' +
                               Text(current.numbers[4]) + '\t' + Text(current.numbers[5]))
                      << "\n";
        }
        out.Commit();
        outcome.written = true;
    } catch (...) {
        std::error_code ec;
        // The plot's own temporary file has already been removed by the unwinding; the colour file
        // has no owner and is deleted here. A shape warning set before the failure stays in the
        // outcome.
        fs::remove(colourFile, ec);
        outcome.written = false;
    }
    return outcome;
}

bool SixDSameSizeAndColour(bool size, bool colour, int sizeEntry, int colourEntry) {
    // The entries matter only when both boxes are ticked; equal entries then count as the same
    // property even if both are -1.
    return size && colour && sizeEntry == colourEntry;
}

}  // namespace trov::app
