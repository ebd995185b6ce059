/*
 * Turns per-sample value lines into a shared table and writes a known-phase verdict for each
 * sample. ReadSampleInfoFormat must run first: it sets the field list, the source of the value
 * lines and the table size that ReadSampleInfo then relies on. ReadSampleInfo fetches one line,
 * from a sample file or from the pattern's own texts, splits it at ';', and updates the table and
 * each field's range or categories. Separately, ReportKnownPhases ranks a sample against all
 * references through the KnownPhaseReferences interface, and DatabaseKnownPhases supplies those
 * from an archive, keeping the records it has read.
 */
#include "app/core/sample_info.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Keeps empty parts and returns at least one: "a;b;" gives "a", "b" and "", and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Files are opened in binary mode, so the CR of a CR LF line end is still there and has to be
// removed, or a line "END" would not be recognised.
bool GetLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Whether the value is one of the categories (whole values, any case). An empty value
// never becomes a category of its own.
bool HasCategory(const std::string& categories, const std::string& value) {
    if (value.empty()) return true;
    const std::string wanted = Lower(value);
    // Every stored category ends in ';', so the split has an empty last part. It cannot match,
    // because value is not empty at this point.
    for (const std::string& c : Split(categories, ';'))
        if (Lower(c) == wanted) return true;
    return false;
}

// low starts above high and hasNumbers is false, so the first number read replaces both ends.
void ResetRanges() {
    for (SampleInfoField& f : SampleInfoFields()) {
        f.high = -1000.0;
        f.low = 1000.0;
        f.categories.clear();
        f.hasNumbers = false;
    }
}

// The value line of a sample, or nothing.
std::string ValueLine(const SampleText& pattern, int sampleIndex, const std::string& outputFolder,
                      const std::string& dataFolder) {
    if (Prefs().ZTgetSamplePrepInfoExternally == 1) {
        std::string folder = dataFolder;
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        std::error_code ec;
        const fs::path sampleFile = fs::path(folder) / "sample.dat";
        if (fs::is_regular_file(sampleFile, ec)) {
            const fs::path copy = fs::path(outputFolder) / "sample.dat";
            // When the data and output folders are the same, the file must not be copied onto
            // itself, which copy_file reports as an error. A copy that does not exist yet is not
            // equivalent, so it is made. A failing copy throws, and ReadSampleInfo answers -1.
            if (!fs::equivalent(sampleFile, copy, ec))
                fs::copy_file(sampleFile, copy, fs::copy_options::overwrite_existing);
            // The shared source now names the copy, so later samples whose data folder has no
            // "sample.dat" still read from it through the fallback below.
            SampleInfoSource() = copy.string();
            return ReadNthLine(SampleInfoSource(), sampleIndex);
        }
        if (SampleInfoSource() != "HEADER" && fs::is_regular_file(SampleInfoSource(), ec))
            return ReadNthLine(SampleInfoSource(), sampleIndex);
    }
    // For other editions the name goes directly before the comment with no separator, so "Salt"
    // and "5;red;" give "Salt5" as the first piece.
    if (EditionName() == "Zorbel") return pattern.hasComment ? pattern.comment : std::string();
    return pattern.chemicalName + (pattern.hasComment ? pattern.comment : std::string());
}

}  // namespace

// Being a function-local static, the value is made on first use, whatever the order in which
// source files are initialised. Callers get a reference and change the shared value through it.
std::string& SampleInfoSource() {
    static std::string source = "HEADER";
    return source;
}

// With the starting value -1, ReadSampleInfo rejects even piece 0, since 0 > -1.
int& SampleInfoFieldCount() {
    static int count = -1;
    return count;
}

std::array<SampleInfoField, kSampleInfoMaxFields>& SampleInfoFields() {
    static std::array<SampleInfoField, kSampleInfoMaxFields> fields;
    return fields;
}

SampleInfoTableData& SampleInfoTable() {
    static SampleInfoTableData table;
    return table;
}

void ReadSampleInfoFormat() {
    const std::string path = Prefs().ZTsampleInfoSetupFile;
    std::error_code ec;
    // Leaving before anything is touched keeps the previous format, table and ranges in force.
    if (path.empty() || !fs::is_regular_file(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;

    auto& fields = SampleInfoFields();
    fields.fill(SampleInfoField{});
    bool haveHeader = false;
    int count = 0;
    std::string line;
    while (GetLine(in, line)) {
        if (line.size() < 2) continue;
        if (line == "END") break;
        if (line.front() == '#') continue;
        // The first usable line is always taken as the header, even if it looks like a field line.
        // "FILENAME" plus one separating character is skipped, so "FILENAME=/d/s.dat" gives
        // "/d/s.dat"; any other text selects "HEADER".
        if (!haveHeader) {
            haveHeader = true;
            SampleInfoSource() = line.compare(0, 8, "FILENAME") == 0 ? (line.size() > 9 ? line.substr(9) : std::string())
                                                                    : std::string("HEADER");
            continue;
        }
        std::vector<std::string> parts = Split(line, ';');
        // Exactly three parts are needed. A line with a closing ';', such as "a;b;NUMBER;", splits
        // into four and is skipped.
        if (parts.size() != 3) continue;
        if (count >= kSampleInfoMaxFields) continue;  // beyond the 21st field
        SampleInfoField& f = fields[static_cast<std::size_t>(count++)];
        f.name = parts[0];
        f.label = parts[1];
        f.isNumber = parts[2] == "NUMBER";
    }
    // Stores the last index rather than the number of fields: three fields give 2, and none gives
    // -1.
    SampleInfoFieldCount() = count - 1;
    // The extra row makes sample index EditionPatternLimit() itself valid, as samples are numbered
    // from 1 and row 0 is spare. Reset also empties all values stored so far.
    SampleInfoTable().Reset(EditionPatternLimit() + 1, count);
    ResetRanges();
}

// Fetches the sample's line, cuts it into pieces and stores piece j in field j, updating that
// field's range or categories on the way. Every exception ends as -1, including those from copying
// the sample file.
int ReadSampleInfo(const SampleText& pattern, int sampleIndex, const std::string& outputFolder,
                   const std::string& dataFolder) {
    try {
        std::string line = ValueLine(pattern, sampleIndex, outputFolder, dataFolder);
        const std::size_t last = line.rfind(';');
        if (line.empty() || last == std::string::npos) return -1;
        // Text after the last ';' is dropped, but the ';' stays: "5;red;x" becomes "5;red;" and
        // splits into "5", "red" and an empty piece, which needs a field too.
        line.erase(last + 1);
        // Applies to the whole line, so "2^3" is stored and parsed as "2E3", and a '^' inside a
        // text value changes as well.
        for (char& c : line)
            if (c == '^') c = 'E';
        const std::vector<std::string> pieces = Split(line, ';');
        auto& fields = SampleInfoFields();
        auto& table = SampleInfoTable();
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            const int field = static_cast<int>(j);
            // The last index, the array and the table are separate shared values, so all three
            // limits are tested before fields[j] and the table are indexed.
            if (field > SampleInfoFieldCount() || field >= kSampleInfoMaxFields || !table.Contains(sampleIndex, field))
                throw std::out_of_range("piece beyond the last field");
            const std::string& value = pieces[j];
            table.at(sampleIndex, field) = value;
            SampleInfoField& f = fields[j];
            // Parsing decides whether a value counts as a number; the field's isNumber is not
            // consulted here.
            if (auto number = ParseRegionalNumber(value)) {
                // The range starts from the first number, not from the +-1000 sentinels.
                if (!f.hasNumbers) {
                    f.high = f.low = *number;
                    f.hasNumbers = true;
                } else {
                    if (*number > f.high) f.high = *number;
                    if (*number < f.low) f.low = *number;
                }
            } else {
                f.high += 1;
                if (!HasCategory(f.categories, value)) {
                    f.categories += value + ";";
                    if (f.high < 0) f.high = 0;
                    f.high += 1;
                }
            }
        }
        return 1;
    } catch (...) {
        return -1;
    }
}

SampleText SampleTextOf(const Pattern& pattern) {
    SampleText text;
    // ChemicalName answers "(Unknown)" for a pattern without a name: the comment then stands alone.
    if (pattern.exists("Chemical Name") || pattern.exists("Text Information:Name"))
        text.chemicalName = pattern.ChemicalName();
    // Only a failed conversion is treated as "no comment". Other exceptions leave this function,
    // and the ReadSampleInfo overload for a Pattern turns them into -1.
    if (pattern.exists("CIF Items:Comment")) {
        try {
            text.comment = ToText(pattern.item("CIF Items:Comment"));
            text.hasComment = true;
        } catch (const ConversionError&) {
            // not a text: no comment
        }
    }
    return text;
}

int ReadSampleInfo(Pattern& pattern, int sampleIndex, const std::string& outputFolder, const std::string& dataFolder) {
    try {
        return ReadSampleInfo(SampleTextOf(pattern), sampleIndex, outputFolder, dataFolder);
    } catch (...) {
        return -1;
    }
}

std::string ReadNthLine(const std::string& path, int n) {
    if (n < 1) return {};
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        std::string line;
        std::string current;
        for (int i = 0; i < n && GetLine(in, line); ++i) current = line;
        return current;
    } catch (...) {
        return {};
    }
}

// The result depends on the best rank. With a threshold of 0.8 the mixture limit is 0.65 * 0.8 =
// 0.52: a best rank of 0.85 gives the reference's index, 0.6 gives "0" with "Possible Mixture?",
// and 0.4 gives "-99". "0" is also the answer without references or a profile, and after a
// failure.
std::string ReportKnownPhases(const std::string& sampleFileName, bool sampleHasProfile,
                              KnownPhaseReferences& references, float threshold) {
    // Declared outside the try so that the handler can still print it.
    float best = -100.0f;
    try {
        const std::int32_t count = references.Count();
        if (count <= 0 || !sampleHasProfile) {
            WriteReportLine(true, false,
                            "Sample " + sampleFileName + " does not match any known phase (Rank value = 0.000).",
                            false, 0);
            return "0";
        }
        const Settings& s = Prefs();
        std::int32_t bestIndex = 0;
        for (std::int32_t i = 1; i <= count; ++i) {
            const auto c = references.Compare(i);
            // With both ZTw settings at 0.5 and both ZTma settings at 1, a Pearson value of 0.9
            // and a Spearman value of 0.8 give 0.85.
            const float rank = static_cast<float>(c.pearson * s.ZTw2 * s.ZTma2 + c.spearman * s.ZTw1 * s.ZTma1);
            // The strict comparison keeps the lowest index when two references rank equally.
            if (rank > best) {
                best = rank;
                bestIndex = i;
            }
        }
        const std::string name = GetFileNamePart(sampleFileName);
        const std::string rank = RegionalFixed(best, 3);
        if (best >= threshold) {
            WriteReportLine(true, false,
                            "Sample " + name + " matches known phase " + std::to_string(bestIndex) + " (" +
                                GetFileNamePart(references.ReferenceFileName(bestIndex)) +
                                ") with Rank value = " + rank + ".",
                            false, 0);
            return std::to_string(bestIndex);
        }
        if (best >= static_cast<float>(0.65 * threshold)) {
            WriteReportLine(true, false,
                            "Sample " + name + " does not match any known phase (Rank value = " + rank +
                                "). Possible Mixture?",
                            false, 0);
            return "0";
        }
        WriteReportLine(true, false, "Sample " + name + " does not match any known phase (Rank value = " + rank + ").",
                        false, 0);
        return "-99";
    } catch (...) {
        // Shows the best rank reached before the failure, which is still -100 when no comparison
        // was completed.
        WriteReportLine(true, false,
                        "Sample " + sampleFileName + " does not match any known phase (Rank value = " +
                            RegionalFixed(best, 3) + ").",
                        false, 0);
        return "0";
    }
}

// Neither the sample nor the archive is owned; both must stay alive while comparisons run.
DatabaseKnownPhases::DatabaseKnownPhases(const Pattern& sample, DataArchive& references)
    : sample_(&sample), references_(references) {}

DatabaseKnownPhases::DatabaseKnownPhases(DataArchive& references) : references_(references) {}

// Defined here, where Pattern is a complete type, because destroying the kept unique_ptr<Pattern>
// elements needs its definition.
DatabaseKnownPhases::~DatabaseKnownPhases() = default;

std::int32_t DatabaseKnownPhases::Count() { return references_.count(); }

// Reads reference i on first use, keeps it, and compares the current sample with it. The name is
// noted along the way, so ReferenceFileName depends on this call having been made for the index.
KnownPhaseReferences::Correlation DatabaseKnownPhases::Compare(std::int32_t i) {
    if (!sample_) throw std::logic_error("no sample to compare");
    const auto slot = static_cast<std::size_t>(i);
    // References count from 1 and are stored under their own index, so slot 0 stays empty.
    if (kept_.size() <= slot) kept_.resize(slot + 1);
    if (!kept_[slot]) {
        kept_[slot] = references_.GetPattern(i);
        // The slot stays null after a failed read, so a later call for the same index tries the
        // archive again.
        if (!kept_[slot]) throw std::runtime_error("known phase " + std::to_string(i) + " cannot be read");
    }
    const Pattern& reference = *kept_[slot];
    Variant pearson;
    Correlation c;
    // spearman() returns one coefficient and hands back the Pearson value through its second
    // argument, so pearson may be read only after this call.
    c.spearman = sample_->spearman(reference, pearson);
    c.pearson = ToSingle(pearson);
    if (names_.size() <= slot) names_.resize(slot + 1);
    names_[slot] = ToText(reference.GetItem("longfilename", Variant::Str(BStr(""))));
    return c;
}

std::string DatabaseKnownPhases::ReferenceFileName(std::int32_t i) {
    // The bounds follow the highest index compared so far. A lower index that was itself skipped
    // passes the test and gives an empty name.
    if (i < 1 || static_cast<std::size_t>(i) >= names_.size()) throw std::out_of_range("known phase not compared");
    return names_[static_cast<std::size_t>(i)];
}

// The kept records last for this one call only, so each call reads the references anew. For many
// samples, hold one DatabaseKnownPhases and use the overload below.
std::string ReportKnownPhases(Pattern& sample, DataArchive& references, float& threshold) {
    DatabaseKnownPhases phases(references);
    return ReportKnownPhases(sample, phases, threshold);
}

std::string ReportKnownPhases(Pattern& sample, DatabaseKnownPhases& references, float& threshold) {
    std::string fileName;
    bool hasProfile = false;
    // If either lookup throws, hasProfile stays false, and the report writes its "does not match"
    // line and answers "0" without comparing anything.
    try {
        fileName = sample.fileName();
        hasProfile = sample.exists("Profile");
    } catch (...) {
    }
    // references keeps a pointer to sample after this function returns, so a new sample must be
    // set before any further comparison once this one is gone.
    references.SetSample(sample);
    return ReportKnownPhases(fileName, hasProfile, references, threshold);
}

}  // namespace trov::app
