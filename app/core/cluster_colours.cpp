/*
 * Joins the group of each dendrogram item, read from a pie data file, with the silhouette or
 * coordinate lines of the same item, and turns group numbers into packed colours. The joins go
 * through both files once, forward only: the pie file is advanced until its label matches, so the
 * matching items must stand in the same order in both. Bad fields, missing lines and failed writes
 * raise ColouringFailed inside the helpers, and the public functions catch it, so output written
 * before the failure stays.
 */
#include "app/core/cluster_colours.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/core/edition.h"
#include "app/core/numeric_value.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"
#include "platform/text_number.h"
#include "views/core/tree_scene.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// A failure while colouring; the caller shows its own message.
struct ColouringFailed : std::runtime_error {
    ColouringFailed() : std::runtime_error("colouring failed") {}
};

// A file's lines in order, read as they are taken: a results file may come from an archive
// padded with millions of empty lines.
class Lines {
public:
    // Holds one line in advance, so AtEnd can answer without taking anything; a file that cannot
    // be opened fails here rather than looking empty.
    explicit Lines(const fs::path& file) : file_(file) {
        if (!file_.IsOpen()) throw ColouringFailed();
        more_ = file_.Next(ahead_);
    }
    bool AtEnd() const { return !more_; }
    // The next line as it comes, until the next is taken; past the end is a failure.
    const std::string& Next() {
        if (AtEnd()) throw ColouringFailed();
        // The waiting line moves to current_ before the reader refills ahead_, which keeps the
        // returned reference intact through that read.
        current_ = std::move(ahead_);
        more_ = file_.Next(ahead_);
        return current_;
    }
    // The next item line of a pie data file, skipping empty lines and the key table; nothing at
    // the end. The key table is the file's head as its writer puts it: lines "KEYTABLE ..."
    // before the first item. A later line, whatever its label, is an item.
    std::optional<std::string> NextItem() {
        // For the lines "KEYTABLE A B", "" and "1 x 3", the third is returned and ends the head; a
        // "KEYTABLE ..." line after it would come back as an item.
        while (!AtEnd()) {
            const std::string& line = Next();
            if (line.empty()) continue;
            if (inHead_ && line.rfind("KEYTABLE ", 0) == 0) continue;
            inHead_ = false;
            return line;
        }
        return std::nullopt;
    }

private:
    TextLineReader file_;
    std::string ahead_, current_;
    bool more_ = false;
    bool inHead_ = true;
};

Lines Open(const fs::path& file) { return Lines(file); }

// Fields between runs of blanks (tabs count as blanks).
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Only non-empty runs are stored, so leading, trailing or doubled blanks never yield an
        // empty field: " 1 \t 2 " gives "1" and "2".
        if (i > start) fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
}

const std::string& Field(const std::vector<std::string>& fields, std::size_t index) {
    // Makes a short line a failure, so callers can ask for a field without checking the count. The
    // reference lives only as long as the vector passed in.
    if (index >= fields.size()) throw ColouringFailed();
    return fields[index];
}

std::optional<double> Number(const std::string& text) { return NumericValue(Variant::Str(BStr(text))); }

double RequireNumber(const std::string& text) {
    const auto value = Number(text);
    if (!value) throw ColouringFailed();
    return *value;
}

// Lies below the 32-bit maximum of 2147483647 and bounds the values that are cast to integers.
constexpr double kLargestItem = 2e9;

long long WholeNumber(double value) {
    // Checked before the cast, because converting NaN or a value out of range to an integer is
    // undefined.
    if (!std::isfinite(value) || std::fabs(value) > kLargestItem) throw ColouringFailed();
    // Rounds to the nearest whole number, halves to the even one in the default rounding mode: 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<long long>(std::nearbyint(value));
}

// The item a coordinates label stands for ("P12" for item 12, its number cut to a whole one);
// nothing for a number no item can have ("Pnan", "P1e99").
std::optional<long long> LabelItem(const std::string& label) {
    // Drops the first character whatever it is. The label must not be empty, which holds for
    // anything Fields returns.
    const double value = ParseLeadingNumber(std::string_view(label).substr(1));
    if (!std::isfinite(value) || std::fabs(value) > kLargestItem) return std::nullopt;
    return static_cast<long long>(value);
}

std::string NumberText(double value) {
    char buffer[32];
    // Narrowed to float first, so the shortest text that reads back as that float is written:
    // "0.1" rather than the longer digits a double would need.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The written lines carry "." whatever the system's separator.
std::string WithDots(std::string line) {
    const std::string& separator = SystemDecimalSeparator();
    // Works on the whole line, so with a comma as separator the commas in a title or label become
    // dots too.
    if (separator.size() == 1 && separator != ".")
        for (char& c : line)
            if (c == separator[0]) c = '.';
    return line;
}

// The label file's next line gives the label: its last tab-separated field without blanks.
std::string LabelFromFile(Lines* labels, const std::string& label) {
    // The original label stands when there is no label file, when its lines have run out, or when
    // its line is empty.
    if (!labels || labels->AtEnd()) return label;
    const std::string& line = labels->Next();
    if (line.empty()) return label;
    // "7\tAb 3" gives "Ab3"; a line without a tab is used whole.
    std::string last = line.substr(line.rfind('\t') == std::string::npos ? 0 : line.rfind('\t') + 1);
    std::erase(last, ' ');
    return last;
}

}  // namespace

std::string GroupKeyName(std::int32_t group) {
    // Group 26 gives "Z", 27 has k = 26 and gives "A1", 28 gives "B1" and 53 gives "A2". The group
    // must be at least 1.
    const std::int32_t k = group - 1;
    const char letter = static_cast<char>('A' + k % 26);
    return k < 26 ? std::string(1, letter) : std::string(1, letter) + std::to_string(k / 26);
}

void ApplyClusterColoursToSilhouettes(const fs::path& folder, std::int16_t /*windowValue*/) {
    std::error_code ec;
    fs::path dendrogram = folder / "dendrogram_clean.dat";
    // The last name is passed on without a check; what decides whether to go on is the presence of
    // the pie file below.
    if (!fs::exists(dendrogram, ec)) dendrogram = folder / "dendrogram_index.dat";
    if (!fs::exists(dendrogram, ec)) dendrogram = folder / "dendrogram.dat";
    trov::views::WritePseudoPieFiles({dendrogram}, -1.0f);

    const fs::path pieFile = folder / "pseudo_pie.dat";
    const fs::path silhouetteFile = folder / "silhouettes.dat";
    if (!fs::exists(pieFile, ec) || !fs::exists(silhouetteFile, ec)) return;

    // Emptied before any line is read, so an earlier result is gone even if this run fails at
    // once. A failed open is raised inside the try block and so gets the same message as the rest.
    std::ofstream out(folder / "silhouettes_coloured.dat", std::ios::binary | std::ios::trunc);
    try {
        if (!out) throw ColouringFailed();
        Lines pie = Open(pieFile);
        Lines silhouettes = Open(silhouetteFile);
        long long count = 0;
        // Each round takes one silhouette line. If it is for item 2 with value 0.4, and the pie
        // file holds item 1 in group 3 and item 2 in group 5, item 1 is passed over and item 2 is
        // written with 5 and 0.4.
        while (!pie.AtEnd() && !silhouettes.AtEnd()) {
            const auto pieLine = pie.NextItem();
            if (!pieLine) break;
            const std::vector<std::string> values = Fields(silhouettes.Next());
            const long long item = WholeNumber(RequireNumber(Field(values, 0)));
            // The value is not used, but a line without a number here is treated as damaged.
            RequireNumber(Field(values, 1));
            const double silhouette = RequireNumber(Field(values, 2));

            std::vector<std::string> fields = Fields(*pieLine);
            std::string group = Field(fields, 2);
            ++count;
            const auto first = Number(Field(fields, 0));
            // A pie label that is not a number is replaced by the number of this round, so the
            // third round stands for item 3.
            long long label = first ? WholeNumber(*first) : count;
            // Items without a silhouette line are passed over in the pie file.
            while (label != item) {
                // An item that does not come later in the pie file runs this to the end, where
                // Next fails and the message is shown.
                fields = Fields(pie.Next());
                group = Field(fields, 2);
                label = WholeNumber(RequireNumber(Field(fields, 0)));
            }
            out << '\t' << item << '\t' << WholeNumber(RequireNumber(group)) << '\t' << NumberText(silhouette) << '\n';
            if (!out) throw ColouringFailed();
        }
    } catch (const std::exception&) {
        // Closed before the message, so the lines so far are handed to the system while the box is
        // open.
        out.close();
        MsgBox("Sorry, a problem occurred when trying to apply the cluster colours to the silhouette plot.");
    }
}

void ApplyDendrogramColoursTo3DPlots(const fs::path& pieFile, const fs::path& coordinatesFile, const fs::path& outputFile,
                                     std::int16_t /*ignored*/, bool oneColour, const std::string& title,
                                     std::int16_t groups) {
    std::error_code ec;
    if (!fs::exists(pieFile, ec) || !fs::exists(coordinatesFile, ec)) return;
    std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
    try {
        if (!out) throw ColouringFailed();
        Lines coordinates = Open(coordinatesFile);
        Lines pie = Open(pieFile);
        std::optional<Lines> labels;
        const fs::path folder = coordinatesFile.parent_path();
        // The first name found wins. Its lines are taken in step with the coordinate lines after
        // the head, one for each, without comparing labels.
        for (const char* name : {"labels_old.dat", "indexes.dat"}) {
            if (fs::exists(folder / name, ec)) {
                labels = Open(folder / name);
                break;
            }
        }

        if (!title.empty()) out << WithDots("TITLE " + title) << '\n';
        if (groups >= 1) {
            std::string key = "KEYTABLE ";
            // The counter is wider than groups: a 16-bit one could not pass 32767 and would never
            // end the loop there. Three groups give "KEYTABLE  A B C", with two blanks after the
            // word.
            for (std::int32_t g = 1; g <= groups; ++g) key += " " + GroupKeyName(g);
            out << WithDots(key) << '\n';
        }
        const std::vector<std::string> head = Fields(coordinates.Next());
        const double first = RequireNumber(Field(head, 0));
        // -999 stands for no leading number, and the output then starts its items without one.
        if (first != -999.0) out << WithDots(NumberText(first)) << '\n';

        while (!pie.AtEnd() && !coordinates.AtEnd()) {
            const auto pieLine = pie.NextItem();
            if (!pieLine) break;
            const std::vector<std::string> values = Fields(coordinates.Next());
            const std::string& label = Field(values, 0);
            if (label == "P*") throw ColouringFailed();
            const std::optional<long long> n = LabelItem(label);
            std::vector<std::string> fields = Fields(*pieLine);
            // With a numeric pie label the pie file is advanced to the item named by the
            // coordinates label; a label without a usable number matches nothing and so fails at
            // the end of the pie file. With any other pie label the two lines are paired by
            // position alone.
            if (Number(Field(fields, 0))) {
                while (!n || WholeNumber(RequireNumber(Field(fields, 0))) != *n) fields = Fields(pie.Next());
            }
            const std::string group = oneColour ? std::string("7") : Field(fields, 2);
            std::string line = LabelFromFile(labels ? &*labels : nullptr, label) + '\t' + Field(values, 1) + '\t' + group;
            // A principal-component file carries three coordinates, a scaling file six.
            if (values.size() < 7) throw ColouringFailed();
            // The third field of the input is left out, as the group takes its place. Fields four
            // to ten follow, so a line of seven fields passes on four and a line of ten passes on
            // seven.
            for (std::size_t f = 3; f < 10 && f < values.size(); ++f) line += '\t' + values[f];
            out << WithDots(line) << '\n';
            if (!out) throw ColouringFailed();
        }
    } catch (const std::exception&) {
        out.close();
        MsgBox("Sorry, a problem occurred when trying to apply the dendrogram colours to the 3D plots.");
    }
}

void ApplyDendrogramColoursTo6DPlots(const fs::path& pieFile, const fs::path& outputFile) {
    std::error_code ec;
    if (!fs::exists(pieFile, ec)) return;
    try {
        // Opened before the output, so a pie file that cannot be read leaves an existing output
        // file as it was.
        Lines pie = Open(pieFile);
        std::ofstream out(outputFile, std::ios::binary | std::ios::trunc);
        if (!out) return;
        while (const auto line = pie.NextItem()) out << Field(Fields(*line), 2) << '\n';
    } catch (const std::exception&) {
        // The list ends where the pie file stops making sense.
    }
}

std::int32_t ReadNumberFile(std::int16_t item, const fs::path& groupList) {
    TextLineReader lines(groupList);
    if (!lines.IsOpen() || item < 1) return -1;
    // Counts fields across line ends, with commas as blanks: in "3,1" followed by "4 2", item 3 is
    // the 4. Only the chosen field has to be a number.
    std::int32_t position = 0;
    for (std::string line; lines.Next(line);) {
        std::string spaced = line;
        for (char& c : spaced)
            if (c == ',') c = ' ';
        for (const std::string& field : Fields(spaced)) {
            if (++position != item) continue;
            const auto value = Number(field);
            if (!value || !std::isfinite(*value)) return -1;
            // Cut, not rounded: 2.7 is group 2, and 0.9 becomes 0 and gives -1.
            const double group = std::trunc(*value);
            if (group < 1.0) return -1;
            // Keeps the cast to 16 bits in range; groups from 22 up to this limit come out white.
            if (group > 32767.0) return -1;
            return GroupColour(static_cast<std::int16_t>(group));
        }
    }
    return -1;
}

std::int32_t GroupColour(std::int16_t group) {
    static constexpr int kColours[21][3] = {
        {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 0, 255},     {255, 0, 255},
        {255, 145, 0},   {145, 255, 0},   {0, 255, 145},   {3, 145, 250},   {142, 2, 251},   {250, 3, 143},
        {255, 122, 123}, {255, 255, 123}, {123, 255, 123}, {123, 255, 255}, {123, 123, 255}, {255, 123, 255},
        {253, 206, 124}, {205, 255, 124}, {126, 255, 206},
    };
    // Must precede the table access, which uses group - 1 as its index.
    if (group < 1 || group > 21) return ColourFromRGB(255, 255, 255);
    const int* c = kColours[group - 1];
    return ColourFromRGB(c[0], c[1], c[2]);
}

std::int32_t ColourFromRGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Computed in 64 bits so that no input can overflow before the range check: blue 32768 alone
    // gives 2147483648, one too many, hence -1. The parts are not limited to 255, so red 256 packs
    // like green 1.
    const std::int64_t packed = static_cast<std::int64_t>(red) + 256LL * green + 65536LL * blue;
    if (packed < std::numeric_limits<std::int32_t>::min() || packed > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(packed);
}

}  // namespace trov::app
