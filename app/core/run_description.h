#pragma once
// The description of a multi-dataset run ("results.ptrov", 313 lines) and the small text
// files beside it: the extra information file "extra_info.dat" and plain appended lines.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trov::app {

// Processing options of one dataset (35 lines of the file).
struct ProcessingOptions {
    std::int16_t normalise = 0;
    float normaliseMaximum = 0;
    std::int16_t smooth = 0;
    float smoothingLevel = 0;
    std::int16_t backgroundSubtraction = 0;
    std::int16_t strictBackground = 0;
    std::int16_t ramanBackground = 0;
    std::int16_t spikeRemoval = 0;
    std::int16_t amorphousCheck = 0;
    std::int16_t shiftCorrection = 0;
    float peakThreshold = 0;
    std::int16_t maskRegions = 0;
    // mask[r][c]: rows 0 to 2 are the masked ranges (c 0 used flag, 1 start, 2 end).
    std::array<std::array<float, 5>, 4> mask{};
    std::int16_t derivative = 0;
    std::int16_t derivativeOrder = 0;
    std::int16_t fourier = 0;

    bool operator==(const ProcessingOptions&) const = default;
};

// Datasets are indexed 0 to 3, slots (datasets and their combinations) 0 to 14.
struct RunDescription {
    std::int16_t numDataSets = 0;
    std::array<std::int16_t, 4> dataSetUsed{};
    std::array<std::int16_t, 4> useKnownPhases{};
    std::array<std::string, 15> dataTypeName;
    std::array<std::string, 15> dataTypeLabel;
    std::int16_t samplesPerSet = 0;
    std::array<std::int16_t, 4> sampleCount{};
    std::array<std::int16_t, 4> knownCount{};
    std::array<ProcessingOptions, 4> processingOptions;
    // dataSetWeight[i][j], i 0 to 16, j 0 to 4; [0][d] weighs dataset d in the combined analysis.
    std::array<std::array<float, 5>, 17> dataSetWeight{};
    std::array<std::string, 4> dataLocation;
    std::array<std::string, 4> referenceDatabase;
    std::array<std::string, 4> knownLocation;
    std::string outputFolder;
    std::array<std::string, 15> combinationFolder;
    std::array<std::string, 4> sampleDatabase;
    std::array<std::string, 4> sourceKind;  // "FILES", "DATABASE", "MATRIX" or "NUMERIC"
    std::array<std::string, 4> knownKind;

    bool operator==(const RunDescription&) const = default;
};

// The program-wide record of the current run.
RunDescription& CurrentRunDescription();

constexpr int kRunDescriptionLines = 313;

// Writes the record (folders and sample databases as their last path component only).
// On failure shows "Warning: unable to save DSI information." and answers false.
bool SaveRunDescription(const std::string& path);
bool SaveRunDescription(const RunDescription& record, const std::string& path);

// Reads a record back; the folders and sample databases then lie in the output folder the
// file names. A folder or database entry that is not one plain name (a separator, "." or
// "..") is refused, so nothing read can point outside that folder. On any failure shows
// "Warning: unable to read DSI information." and answers false; fields read until then
// keep their new values.
bool ReadRunDescription(const std::string& path);
bool ReadRunDescription(RunDescription& record, const std::string& path);
// The same for the description of an unpacked results archive: every folder and database it
// names lies in the unpack folder, so a crafted description aims at nothing outside it. The
// output folder is the unpack folder; data and known-phase locations keep their last name only.
bool ReadUnpackedRunDescription(const std::string& path, const std::string& unpackFolder);
bool ReadRunDescription(RunDescription& record, const std::string& path, const std::string& unpackFolder);

// Integers and reals to 0, texts to empty.
void ClearRunDescription();
void ClearRunDescription(RunDescription& record);

// Appends one pattern's line to "extra_info.dat" in the folder, starting a new file with
// the weight line (setting ZTextrasFileWeight); nothing when the weight is 0. Failures are
// ignored.
void WriteExtraInfo(const std::string& folder, std::int16_t patternNumber, std::int16_t unused,
                    std::int16_t extraValue);

// Appends text and CR LF to the file, creating it; nothing when its folder is missing.
void AppendTextLine(const std::string& path, std::int32_t unused, const std::string& text);

// A file name as a pie label: blanks, "(", ")" and "," removed, then its ending (from its last
// ".", whatever its length) cut; a name without one, or fileName false (a chemical name), keeps
// all it holds.
std::string CleanLabel(std::string_view text, bool fileName = true);

}  // namespace trov::app
