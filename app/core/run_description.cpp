#include "app/core/run_description.h"

#include "app/core/zip_unpack.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/core/helpers.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    if (folder.empty()) return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

// The last component of a folder or file path; a trailing separator does not count.
std::string LastComponent(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return GetFileNamePart(path);
}

// One plain name: it cannot leave the folder it is joined to.
bool IsPlainName(const std::string& name) {
    if (name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

class Lines {
public:
    void Int(std::int16_t v) { text_ += std::to_string(v) + "\r\n"; }
    void Real(float v) { text_ += RegionalNumberText(v) + "\r\n"; }
    void Text(const std::string& v) { text_ += v + "\r\n"; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Reads the file line by line as the fields ask for them: whatever follows the last field, as
// in a crafted file of millions of lines, is never read.
class LineReader {
public:
    explicit LineReader(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_) throw std::runtime_error("cannot open");
    }
    const std::string& Text() {
        if (!std::getline(in_, line_)) throw std::runtime_error("file too short");
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        return line_;
    }
    std::int16_t Int() {
        auto v = ParseRegionalNumber(Text());
        if (!v) throw std::runtime_error("not a number");
        const std::optional<std::int16_t> r = RoundedInteger<std::int16_t>(*v);
        if (!r) throw std::runtime_error("out of range");
        return *r;
    }
    float Real() {
        auto v = ParseRegionalSingle(Text());
        if (!v) throw std::runtime_error("not a number");
        return *v;
    }

private:
    std::ifstream in_;
    std::string line_;
};

void WriteOptions(Lines& out, const ProcessingOptions& o) {
    out.Int(o.normalise);
    out.Real(o.normaliseMaximum);
    out.Int(o.smooth);
    out.Real(o.smoothingLevel);
    out.Int(o.backgroundSubtraction);
    out.Int(o.strictBackground);
    out.Int(o.ramanBackground);
    out.Int(o.spikeRemoval);
    out.Int(o.amorphousCheck);
    out.Int(o.shiftCorrection);
    out.Real(o.peakThreshold);
    out.Int(o.maskRegions);
    for (const auto& row : o.mask)
        for (float v : row) out.Real(v);
    out.Int(o.derivative);
    out.Int(o.derivativeOrder);
    out.Int(o.fourier);
}

void ReadOptions(LineReader& in, ProcessingOptions& o) {
    o.normalise = in.Int();
    o.normaliseMaximum = in.Real();
    o.smooth = in.Int();
    o.smoothingLevel = in.Real();
    o.backgroundSubtraction = in.Int();
    o.strictBackground = in.Int();
    o.ramanBackground = in.Int();
    o.spikeRemoval = in.Int();
    o.amorphousCheck = in.Int();
    o.shiftCorrection = in.Int();
    o.peakThreshold = in.Real();
    o.maskRegions = in.Int();
    for (auto& row : o.mask)
        for (float& v : row) v = in.Real();
    o.derivative = in.Int();
    o.derivativeOrder = in.Int();
    o.fourier = in.Int();
}

std::string Checked(const std::string& name) {
    if (!IsPlainName(name)) throw std::runtime_error("folder name outside the output folder");
    return name;
}

bool Rooted(const std::string& path) { return !path.empty() && (path.front() == '/' || path.front() == '\\'); }

// A path named by an unpacked description, made to lie in the unpack folder. One below the run's
// stored output folder keeps its place below the unpack folder (a run of several sets keeps each
// set's databases in the set's own folder); any other keeps its last name only (the unpack folder
// itself for a name that is not plain). The file comes from an archive: a path that climbs on its
// way counts as outside. Empty stays empty.
std::string InUnpackFolder(const std::string& path, const std::string& storedOutput, const std::string& unpackFolder) {
    if (path.empty()) return path;
    const std::vector<std::string> output = PathNames(storedOutput), names = PathNames(path);
    const bool below = !output.empty() && names.size() > output.size() && Rooted(path) == Rooted(storedOutput) &&
                       std::equal(output.begin(), output.end(), names.begin()) &&
                       std::all_of(names.begin() + static_cast<std::ptrdiff_t>(output.size()), names.end(), IsPlainName);
    if (below) {
        std::string place = unpackFolder;
        for (std::size_t k = output.size(); k < names.size(); ++k) place = Join(place, names[k]);
        return place;
    }
    const std::string name = LastComponent(path);
    return IsPlainName(name) ? Join(unpackFolder, name) : unpackFolder;
}

bool Read(RunDescription& r, const std::string& path, const std::string* unpackFolder) {
    try {
        LineReader in(path);
        r.numDataSets = in.Int();
        for (auto& v : r.dataSetUsed) v = in.Int();
        for (auto& v : r.useKnownPhases) v = in.Int();
        for (auto& v : r.dataTypeName) v = in.Text();
        for (auto& v : r.dataTypeLabel) v = in.Text();
        r.samplesPerSet = in.Int();
        for (auto& v : r.sampleCount) v = in.Int();
        for (auto& v : r.knownCount) v = in.Int();
        for (auto& o : r.processingOptions) ReadOptions(in, o);
        for (auto& row : r.dataSetWeight)
            for (float& v : row) v = in.Real();
        // Of an archive, the folders as stored: they are placed in the unpack folder once the
        // stored output folder, named after them, is known; until then by their last names.
        std::vector<std::string> stored;
        auto folder = [&](const std::string& text) {
            if (!unpackFolder) return text;
            stored.push_back(text);
            return InUnpackFolder(text, {}, *unpackFolder);
        };
        for (auto& v : r.dataLocation) v = folder(in.Text());
        for (auto& v : r.referenceDatabase) v = folder(in.Text());
        for (auto& v : r.knownLocation) v = folder(in.Text());
        r.outputFolder = in.Text();
        if (unpackFolder) {
            // The results of an archive are where it was unpacked, whatever the file says.
            std::size_t k = 0;
            for (auto* fields : {&r.dataLocation, &r.referenceDatabase, &r.knownLocation})
                for (auto& v : *fields) v = InUnpackFolder(stored[k++], r.outputFolder, *unpackFolder);
            r.outputFolder = *unpackFolder;
        }
        for (auto& v : r.combinationFolder) v = Join(r.outputFolder, Checked(in.Text()));
        for (std::size_t i = 0; i < r.sampleDatabase.size(); ++i)
            r.sampleDatabase[i] = Join(r.combinationFolder[i], Checked(in.Text()));
        for (auto& v : r.sourceKind) v = in.Text();
        for (auto& v : r.knownKind) v = in.Text();
        return true;
    } catch (...) {
        MsgBox("Warning: unable to read DSI information.");
        return false;
    }
}

}  // namespace

RunDescription& CurrentRunDescription() {
    static RunDescription record;
    return record;
}

bool SaveRunDescription(const std::string& path) { return SaveRunDescription(CurrentRunDescription(), path); }

bool SaveRunDescription(const RunDescription& r, const std::string& path) {
    Lines out;
    out.Int(r.numDataSets);
    for (auto v : r.dataSetUsed) out.Int(v);
    for (auto v : r.useKnownPhases) out.Int(v);
    for (const auto& v : r.dataTypeName) out.Text(v);
    for (const auto& v : r.dataTypeLabel) out.Text(v);
    out.Int(r.samplesPerSet);
    for (auto v : r.sampleCount) out.Int(v);
    for (auto v : r.knownCount) out.Int(v);
    for (const auto& o : r.processingOptions) WriteOptions(out, o);
    for (const auto& row : r.dataSetWeight)
        for (float v : row) out.Real(v);
    for (const auto& v : r.dataLocation) out.Text(v);
    for (const auto& v : r.referenceDatabase) out.Text(v);
    for (const auto& v : r.knownLocation) out.Text(v);
    out.Text(r.outputFolder);
    for (const auto& v : r.combinationFolder) out.Text(LastComponent(v));
    for (const auto& v : r.sampleDatabase) out.Text(LastComponent(v));
    for (const auto& v : r.sourceKind) out.Text(v);
    for (const auto& v : r.knownKind) out.Text(v);

    std::error_code ec;
    fs::remove(path, ec);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file << out.text();
        file.close();
        if (!file.fail()) return true;
    }
    MsgBox("Warning: unable to save DSI information.");
    return false;
}

bool ReadRunDescription(const std::string& path) { return ReadRunDescription(CurrentRunDescription(), path); }

bool ReadRunDescription(RunDescription& r, const std::string& path) { return Read(r, path, nullptr); }

bool ReadRunDescription(RunDescription& r, const std::string& path, const std::string& unpackFolder) {
    return Read(r, path, &unpackFolder);
}

bool ReadUnpackedRunDescription(const std::string& path, const std::string& unpackFolder) {
    return ReadRunDescription(CurrentRunDescription(), path, unpackFolder);
}

void ClearRunDescription() { ClearRunDescription(CurrentRunDescription()); }
void ClearRunDescription(RunDescription& record) { record = RunDescription{}; }

void WriteExtraInfo(const std::string& folder, std::int16_t patternNumber, std::int16_t, std::int16_t extraValue) {
    try {
        const float weight = Prefs().ZTextrasFileWeight;
        if (weight == 0.0f) return;
        const std::string file = Join(folder, "extra_info.dat");
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            if (!fs::is_directory(folder, ec)) return;
            std::ofstream start(file, std::ios::binary);
            start << RegionalNumberText(weight) << "\r\n";
        }
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << patternNumber << '\t' << extraValue << "\r\n";
    } catch (...) {
    }
}

void AppendTextLine(const std::string& path, std::int32_t, const std::string& text) {
    try {
        std::error_code ec;
        const fs::path p(path);
        const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        if (!fs::is_directory(folder, ec)) return;
        std::ofstream out(p, std::ios::binary | std::ios::app);
        out << text << "\r\n";
    } catch (...) {
    }
}

std::string CleanLabel(std::string_view text, bool fileName) {
    std::string cleaned;
    for (char c : text)
        if (c != ' ' && c != '(' && c != ')' && c != ',') cleaned += c;
    // The file's own ending, whatever its length: ".xy" as ".raw" (a name that is all ending stays).
    const std::size_t dot = cleaned.rfind('.');
    if (fileName && dot != std::string::npos && dot > 0) cleaned.resize(dot);
    return cleaned;
}

}  // namespace trov::app
