#pragma once
// Sample information: the format file that names the fields of the per-sample values, the
// program-wide table of those values, and the known-phase verdict a run writes per sample.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trov::app {

class DataArchive;
class Pattern;

constexpr int kSampleInfoMaxFields = 21;

struct SampleInfoField {
    std::string name;
    std::string label;
    bool isNumber = false;
    // Numbers: largest and smallest value seen (-1000 and +1000 until the first one, which
    // the views take as "no numbers"). Texts: high counts the values seen.
    double high = -1000.0;
    double low = 1000.0;
    // Every distinct text value seen, each followed by ";".
    std::string categories;
    bool hasNumbers = false;
};

// Texts indexed by (sample, field); sized by ReadSampleInfoFormat.
class SampleInfoTableData {
public:
    void Reset(int samples, int fields) {
        samples_ = samples;
        fields_ = fields;
        cells_.assign(static_cast<std::size_t>(samples) * static_cast<std::size_t>(fields), std::string());
    }
    int samples() const { return samples_; }
    int fields() const { return fields_; }
    bool Contains(int sample, int field) const {
        return sample >= 0 && sample < samples_ && field >= 0 && field < fields_;
    }
    std::string& at(int sample, int field) { return cells_.at(Index(sample, field)); }
    const std::string& at(int sample, int field) const { return cells_.at(Index(sample, field)); }

private:
    std::size_t Index(int sample, int field) const {
        return static_cast<std::size_t>(sample) * static_cast<std::size_t>(fields_) + static_cast<std::size_t>(field);
    }
    int samples_ = 0;
    int fields_ = 0;
    std::vector<std::string> cells_;
};

// Program-wide values: "HEADER" or the path of a sample file; the index of the last field
// (-1 when there is none); the field descriptions; the value table.
std::string& SampleInfoSource();
int& SampleInfoFieldCount();
std::array<SampleInfoField, kSampleInfoMaxFields>& SampleInfoFields();
SampleInfoTableData& SampleInfoTable();

// Reads the format file named by the setting ZTsampleInfoSetupFile; nothing changes when
// it does not exist. Field lines beyond the 21st are ignored; a file without field lines
// leaves an empty field list.
void ReadSampleInfoFormat();

// What a pattern offers as its value line: its chemical name and the comment kept among
// its CIF items (when it has one).
struct SampleText {
    std::string chemicalName;
    std::string comment;
    bool hasComment = false;
};

// Stores the values of one sample (line sampleIndex of the sample file, or the pattern's
// comment) into the table. 1 when every piece had a field; -1 when there is no value line,
// a piece goes beyond the last field, or anything fails (values stored before stay).
int ReadSampleInfo(const SampleText& pattern, int sampleIndex, const std::string& outputFolder,
                   const std::string& dataFolder);

// What a pattern offers: its "Chemical Name" (or "Text Information:Name") when it has one,
// and the text of its item "CIF Items:Comment" when it has that.
SampleText SampleTextOf(const Pattern& pattern);
// ReadSampleInfo on a pattern's own texts.
int ReadSampleInfo(Pattern& pattern, int sampleIndex, const std::string& outputFolder, const std::string& dataFolder);

// Line n (from 1) of a file; its last line when it has fewer; empty when n < 1 or on failure.
std::string ReadNthLine(const std::string& path, int n);

// What the known-phase report needs of a sample and a known-phase database.
class KnownPhaseReferences {
public:
    struct Correlation {
        double spearman = 0;
        double pearson = 0;
    };
    virtual ~KnownPhaseReferences() = default;
    virtual std::int32_t Count() = 0;
    // The sample against reference i (1-based).
    virtual Correlation Compare(std::int32_t i) = 0;
    // The reference's "longfilename".
    virtual std::string ReferenceFileName(std::int32_t i) = 0;
};

// Compares the sample with every reference, writes one verdict line to the run log and
// answers the matching reference's index, "0" (none; possibly a mixture) or "-99", as text.
std::string ReportKnownPhases(const std::string& sampleFileName, bool sampleHasProfile,
                              KnownPhaseReferences& references, float threshold);

// The known phases of an open pattern database: each record read in turn (GetPattern) and
// compared with the sample by Spearman's rank correlation and its Pearson r (Pattern::spearman);
// a record's file name is its item "longfilename". A record that cannot be read is a failure.
// Each record is read once and kept, so that many samples compared in turn (SetSample) read
// and rank every known phase only once.
class DatabaseKnownPhases : public KnownPhaseReferences {
public:
    DatabaseKnownPhases(const Pattern& sample, DataArchive& references);
    explicit DatabaseKnownPhases(DataArchive& references);
    ~DatabaseKnownPhases() override;
    void SetSample(const Pattern& sample) { sample_ = &sample; }
    std::int32_t Count() override;
    Correlation Compare(std::int32_t i) override;
    std::string ReferenceFileName(std::int32_t i) override;

private:
    const Pattern* sample_ = nullptr;
    DataArchive& references_;
    std::vector<std::unique_ptr<Pattern>> kept_;  // by index, read on first use
    std::vector<std::string> names_;  // "longfilename" of each record compared, by index
};

// The known-phase verdict of a sample (its file name, "Text Information:File Name") against
// an open database of known phases.
std::string ReportKnownPhases(Pattern& sample, DataArchive& references, float& threshold);
// The same against known phases kept from sample to sample.
std::string ReportKnownPhases(Pattern& sample, DatabaseKnownPhases& references, float& threshold);

}  // namespace trov::app
