/*
 * Scales a measured spectrum, cuts each calculated one to its x range and gathers the resulting
 * text files in a new database. RunVcdComparison drives this in a fixed order: the experimental
 * file comes first because its range decides which calculated points are kept, then one file is
 * written per conformer, and at the end the files are loaded. The helpers throw VcdFailure on bad
 * input instead of returning a status, and the catch in RunVcdComparison turns that into a message
 * and a null result.
 */
#include "app/shell/vcd_comparison.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/record_names.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

const char* const kVcdFailureMessage =
    "Sorry, an error occurred. Please check the file paths selected are correct, and that the files are not "
    "already open in another application.";

namespace {

// Ends the comparison with the general failure message.
struct VcdFailure : std::runtime_error {
    VcdFailure() : std::runtime_error("VCD comparison failed") {}
};

// Empty fields are kept so that column positions hold: "a,,b" gives three fields. A line without
// the separator comes back whole as one field, which is the sign for SplitVcdFields to try the
// next separator.
std::vector<std::string> SplitAt(std::string_view line, char separator) {
    std::vector<std::string> fields;
    if (line.empty()) return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        fields.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return fields;
        start = at + 1;
    }
}

std::optional<double> Number(const std::string& text) { return NumericValue(Variant::Str(BStr(text))); }

double RequireNumber(const std::string& text) {
    auto value = Number(text);
    if (!value) throw VcdFailure();
    return *value;
}

// A column box read as a whole number, halves to even; anything else fails.
int ColumnNumber(const std::string& text) {
    // Under the default rounding mode "2.5" gives column 2 and "3.5" gives column 4. The range is
    // checked before the cast, as casting a double that does not fit an int is undefined.
    const double value = std::nearbyint(RequireNumber(text));
    if (value < -32768 || value > 32767) throw VcdFailure();
    return static_cast<int>(value);
}

// Turns a column outside the line into VcdFailure, including the index -1 that a typed column 0
// becomes.
const std::string& Field(const std::vector<std::string>& fields, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) throw VcdFailure();
    return fields[static_cast<std::size_t>(index)];
}

int LastIndex(const std::vector<std::string>& fields) { return static_cast<int>(fields.size()) - 1; }

std::vector<std::string> ReadLines(const fs::path& file) {
    auto lines = ReadTextLines(file);
    if (!lines) throw VcdFailure();
    return std::move(*lines);
}

std::ofstream CreateText(const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw VcdFailure();
    return out;
}

// Runs of blanks are collapsed first, because splitting "1000   2.5" at each blank would add empty
// fields and shift the columns.
std::vector<std::string> CalculatedFields(const std::string& line) {
    return SplitVcdFields(CollapseBlanks(line));
}

struct ExperimentalRange {
    double low = 0;
    double high = 0;
};

// The scaled experimental file; the x range runs from the smaller to the larger of the first
// and the last numeric x, so that falling spectra cut the conformers as rising ones do.
ExperimentalRange WriteScaledExperimental(const VcdInputs& in, const fs::path& target, int column, int factor) {
    // The whole input is read before the target is opened, since opening empties it. The order
    // matters when the chosen input is itself a VCD_exp_scaled.txt in the output folder.
    const std::vector<std::string> lines = ReadLines(in.experimentalFile);
    std::ofstream out = CreateText(target);
    if (lines.empty()) throw VcdFailure();
    // The x is copied as text; the intensity is multiplied as a double and then narrowed to float,
    // so 0.0002 with the factor 500000 is written as 100. A missing or non-numeric intensity fails
    // the whole comparison.
    auto writePoint = [&](const std::vector<std::string>& fields) {
        const float scaled = static_cast<float>(RequireNumber(Field(fields, column)) * factor);
        out << Field(fields, 0) << '\t' << RegionalNumberText(scaled) << '\n';
    };

    std::vector<std::string> fields = SplitVcdFields(lines[0]);
    if (fields.size() < 2) throw VcdFailure();
    // Only the first line is consulted here. A column past its end falls back to the second field,
    // which the size test above guarantees.
    if (column > LastIndex(fields)) column = 1;
    std::optional<double> first;
    double last = 0;
    // A first line whose x is no number is taken as a header and left out. Later lines are written
    // whatever their x is, but a non-numeric x does not count for the range.
    if (auto x = Number(fields[0])) {
        writePoint(fields);
        first = *x;
        last = *x;
    }
    for (std::size_t count = 1; count < lines.size(); ++count) {
        fields = SplitVcdFields(lines[count]);
        // A line of one field (or none) is not data: early on it is a broken file, from the
        // fifth line on it ends the data.
        if (fields.size() < 2) {
            if (count <= 2) throw VcdFailure();
            if (count >= 5) break;
        }
        writePoint(fields);
        if (auto x = Number(Field(fields, 0))) {
            if (!first) first = *x;
            last = *x;
        }
    }
    if (!out) throw VcdFailure();
    // A file falling from 1800 to 1000 gives the range 1000 to 1800. Only the end points are used,
    // so the x values are expected to run in one direction. Without any numeric x both ends are 0.
    const double firstX = first.value_or(0.0);
    return {std::min(firstX, last), std::max(firstX, last)};
}

}  // namespace

std::vector<std::string> SplitVcdFields(std::string_view line) {
    std::vector<std::string> fields = SplitAt(line, ',');
    if (fields.size() == 1) fields = SplitAt(line, ' ');
    if (fields.size() == 1) fields = SplitAt(line, '\t');
    return fields;
}

std::string CollapseBlanks(std::string_view text) {
    std::string joined;
    for (const std::string& word : SplitAt(text, ' ')) {
        if (word.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    return joined;
}

std::string VcdDateText(std::time_t when) { return MonthDayYearText(when); }

std::string ConformerBaseName(std::string_view headerField, int index, const std::vector<std::string>& used) {
    std::string name;
    for (char c : headerField) {
        // Compared as unsigned, because with a signed char the bytes above 0x7f would be negative
        // and pass for control characters.
        const auto u = static_cast<unsigned char>(c);
        name += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
    }
    // Room for the number and ".txt" within one file name.
    if (name.size() > 200) name.resize(200);
    if (name.empty() || name == "." || name == "..") name = "conformer" + std::to_string(index);
    auto isUsed = [&](const std::string& candidate) {
        return std::find(used.begin(), used.end(), candidate) != used.end();
    };
    if (!isUsed(name)) return name;
    // The list of used names is finite, so a free number is always found. The result is not
    // recorded here: the caller must add it to its list, or the next equal header would get the
    // same file name.
    for (int n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!isUsed(candidate)) return candidate;
    }
}

std::shared_ptr<DataArchive> RunVcdComparison(const VcdInputs& in) {
    try {
        const int firstCalculated = ColumnNumber(in.firstCalculatedColumn) - 1;
        const int experimentalColumn = ColumnNumber(in.experimentalColumn) - 1;
        std::error_code ec;
        if (!fs::is_regular_file(in.experimentalFile, ec) || !fs::is_regular_file(in.calculatedFile, ec) ||
            !fs::is_directory(in.outputFolder, ec))
            throw VcdFailure();
        const int factor = (in.mirror ? -1 : 1) * (in.alreadyScaled ? 1 : 500000);
        const fs::path folder = in.outputFolder;

        std::vector<std::string> files;
        // The scaled file's name is reserved, so a conformer with the header "VCD_exp_scaled"
        // becomes "VCD_exp_scaled (2)" and does not overwrite it.
        std::vector<std::string> usedNames{"VCD_exp_scaled"};
        files.push_back((folder / "VCD_exp_scaled.txt").string());
        const ExperimentalRange range = WriteScaledExperimental(in, files[0], experimentalColumn, factor);

        const std::vector<std::string> calculated = ReadLines(in.calculatedFile);
        if (calculated.empty()) throw VcdFailure();
        const std::vector<std::string> header = CalculatedFields(calculated[0]);
        if (header.size() < 2) throw VcdFailure();
        // Each conformer takes two columns. With first index 1 and last index 5 this is (5 - 1) /
        // 2 + 1 = 3, for columns 1, 3 and 5. With last index 6 the 3.5 rounds to 4, and the test
        // on k below stops the loop before column 7.
        const long conformers = std::lrint((LastIndex(header) - firstCalculated) / 2.0 + 1.0);
        int k = firstCalculated;
        for (long i = 1; i <= conformers; ++i, k += 2) {
            if (k > LastIndex(header)) break;
            // The scaled file counts towards the limit. One conformer too many fails the
            // comparison rather than being dropped.
            if (files.size() >= kMaxVcdFiles) throw VcdFailure();
            const std::string name = ConformerBaseName(Field(header, k), static_cast<int>(i), usedNames);
            usedNames.push_back(name);
            files.push_back((folder / (name + ".txt")).string());
            std::ofstream out = CreateText(files.back());
            // The first conformer starts below the header, the others read the file again from
            // its first line (the header's own x is no number and so never in range).
            for (std::size_t line = i == 1 ? 1 : 0, count = 1; line < calculated.size(); ++line, ++count) {
                const std::vector<std::string> fields = CalculatedFields(calculated[line]);
                // A single field among the first two lines read means a broken table. Otherwise a
                // line too short for column k, an empty one included, ends this conformer's data.
                if (fields.size() == 1 && count <= 2) throw VcdFailure();
                if (k < 0 || static_cast<std::size_t>(k) >= fields.size()) break;
                const auto x = Number(fields[0]);
                if (x && range.low <= *x && *x <= range.high) out << fields[0] << '\t' << fields[k] << '\n';
            }
            if (!out) throw VcdFailure();
        }

        auto database = std::make_shared<DataArchive>();
        // When the database cannot be created, the files below get status 1 without being loaded,
        // no warning names them, and added stays 0.
        const bool created = database->NewFile((folder / ("VCD_" + in.date + ".par")).string()) == 0;
        int added = 0;
        for (const std::string& file : files) {
            if (file.empty() || IsRunOutputFile(GetFileNamePart(file))) continue;
            const std::string name = GetFileNamePart(file);
            Pattern pattern;
            std::int32_t status = created ? pattern.LoadFromFile(file, "") : 1;
            if (status == 0) {
                pattern.item("fileName", Variant::Str(BStr(name)));
                pattern.fileName(name);
                pattern.item("longfilename", Variant::Str(BStr(file)));
                float jumpTolerance = 0;
                PreprocessPattern(true, pattern, Prefs().ZTpeakThresh, false, false, false, 0,
                                  Prefs().ZTsmoothingFactor, jumpTolerance);
                // The result replaces the load status, so a pattern that loads but is not accepted
                // is reported as skipped, just like an unreadable file.
                status = database->AddPattern(pattern, UniqueRecordName(*database, name));
                database->Flush();
            }
            if (status == 0) ++added;
            else if (created) MsgBox("Warning: " + file + " could not be added to the VCD database and was skipped.");
        }
        if (added == 0) {
            MsgBox("Sorry, a new database file could not be created.", MsgStyle::Critical);
            throw VcdFailure();
        }
        return database;
    } catch (...) {
        MsgBox(kVcdFailureMessage);
        return nullptr;
    }
}

}  // namespace trov::app
