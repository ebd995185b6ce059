#pragma once
// The mixture stages of a data set, without windows: the cut-off of the known-phase screening,
// the working arrays the mixture analysis hands to the weight-fraction and pie steps, the reading
// of the library's results file, the clean-up of one sample's fractions and its weight fractions.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings.h"

namespace trov::app {

// The similarity cut-off of the screening, by the first characters of the data-type label
// ("Raman", "PXRD", "DSC", "IR", "Other"); any other label compares with 0.0.
float KnownPhaseCutoff(std::string_view dataTypeLabel, const Settings& settings);

// The results window's cut-off: its own settings by the same first characters, IR with its own.
float ResultsWindowCutoff(std::string_view dataTypeLabel, const Settings& settings);

// "possMixture" from the screening's verdict: 1 when its number is 0 (or when every sample is
// to be quantified), else 0.
std::int16_t PossibleMixtureFlag(const std::string& verdict, bool quantifyAll);

// The working arrays of one data set's mixture analysis (n samples, m known phases, both
// 1-based): row 0 of the results marks a usable result, rows 1..m hold the fractions.
struct MixtureArrays {
    std::int32_t samples = 0;
    std::int32_t phases = 0;
    std::vector<double> autoQuantResults;       // [0..m][0..n]
    std::vector<double> autoQuantErrors;        // [0..m][0..n]
    std::vector<std::int16_t> fractionCount;    // [0..n]
    // [0..n]: 1 when the sample's fractions are weight fractions (printed with fifteen
    // significant digits; scale fractions with seven, as singles).
    std::vector<std::uint8_t> weighted;

    void Reset(std::int32_t sampleCount, std::int32_t phaseCount);
    double& Fraction(std::int32_t j, std::int32_t s) { return autoQuantResults[Cell(j, s)]; }
    double& Error(std::int32_t j, std::int32_t s) { return autoQuantErrors[Cell(j, s)]; }
    double Fraction(std::int32_t j, std::int32_t s) const { return autoQuantResults[Cell(j, s)]; }
    double Error(std::int32_t j, std::int32_t s) const { return autoQuantErrors[Cell(j, s)]; }
    bool Usable(std::int32_t s) const { return Fraction(0, s) > 0; }

private:
    std::size_t Cell(std::int32_t j, std::int32_t s) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(samples + 1) + static_cast<std::size_t>(s);
    }
};

enum class ResultsRead {
    Done,
    IndexBelowOne,  // a block named a sample below 1: the analysis ends at once with 0
    Failed,         // the file does not parse or names a sample beyond the data set
};

// "QuantitativeResults.dat": per block the sample's index, then m lines "phase fraction error".
// A block whose phase index is not its line's leaves that entry 0 but still counts a positive
// fraction. A file that ends after whole blocks is read to its end.
ResultsRead ReadQuantitativeResults(std::istream& in, MixtureArrays& arrays);

struct QuantLimits {
    float minQuantValue = 5.0f;    // percent
    float maxQuantError = 100.0f;  // percent
};

// The weight-fraction step on one sample: 0 when it replaced the sample's fractions and errors
// by weight fractions, -1 when it left them.
using WeightStepCall = std::function<std::int16_t(std::int32_t sample)>;

// How the scale-fraction block is logged: a data set's run shows fraction and error shares of
// the survivors' sums, three decimals, in general format; an automatic run shows the fraction
// share to five decimals as a whole percentage ("#0") and the error itself to five decimals
// with one decimal ("#0.0"), and opens each block with an empty line.
enum class MixtureLogForm { DataSet, AutomaticRun };

// Where the results window's clean-up differs from a data set's run: it keeps a phase whose
// error exceeds twice its fraction and logs each error as it stands, not as a share.
struct MixtureCleanUp {
    bool rejectAboveTwiceFraction = true;
    bool errorsAsShares = true;
};

// Normalises, cuts, logs and finally normalises sample s (steps of the mixture analysis for a
// sample with a usable result). The log lines go to appendLog one text at a time; phaseNames[j-1]
// is the record name of known phase j. Afterwards fractionCount[s] < 1 means nothing survived.
void ProcessMixtureSample(MixtureArrays& arrays, std::int32_t s, const QuantLimits& limits,
                          const std::string& sampleName, const std::vector<std::string>& phaseNames,
                          const WeightStepCall& weightStep, char separator,
                          const std::function<void(const std::string&)>& appendLog,
                          MixtureLogForm form = MixtureLogForm::DataSet, const MixtureCleanUp& cleanUp = {});

// A final fraction as the program prints it (scale fractions as singles, weight fractions as
// doubles).
std::string FractionText(const MixtureArrays& arrays, std::int32_t j, std::int32_t s, char separator);

// "componentFractions": every final fraction of sample s in general format with the separator,
// each followed by ";".
std::string ComponentFractionsText(const MixtureArrays& arrays, std::int32_t s, char separator);

// What the weight-fraction step reads of one known phase.
struct WeightReference {
    bool fetched = true;        // the record could be read
    std::int16_t ignore = 0;    // "Ignore"
    bool completeWT = true;     // Pattern.checkWT: "cell_vol", "form_mass", "abscoeff" numeric and > 0
    float abscoeff = 0.0f;
    float density = 0.0f;
    float mustar = 0.0f;
};

enum class WeightOutcome {
    Computed,
    NotComputed,         // silently: switch off, fewer than two phases, incomplete or non-positive data
    DatabaseError,       // a record could not be read: "Database error: please reload all patterns."
    AbsorptionMismatch,  // |abscoeff / Density - mustar| above 1: the warning goes to both logs
};

inline constexpr int kMaxWeightPhases = 50;

// Weight fractions of sample s in place (the arrays are unchanged unless Computed). chkWT is the
// options box's value: 0 unticked, 1 ticked, 2 greyed.
WeightOutcome ComputeWeightFractions(MixtureArrays& arrays, std::int32_t s,
                                     const std::vector<WeightReference>& references, int chkWT);

// The label of a known phase in the pie key: the name part of its file name, else of its
// "longfilename", else its chemical name, cleaned of blanks, parentheses and commas.
std::string PieLabel(const std::string& fileName, const std::string& longFileName, const std::string& chemicalName);

// What the pie step reads of a sample record.
struct PieSample {
    std::string nearestKnownPhase;  // empty when missing
    bool nonCrystalline = false;    // "crystalline" is 0
};

struct PieData {
    std::string text;                           // "pie.dat", lines ending CR LF
    std::vector<std::int32_t> startingMaterials;  // salt screen: samples like a starting material
    std::int32_t notLikeStartingMaterial = 0;
};

// How the lines are written: a data set's run cuts the key text at 200 characters and writes
// fractions as FractionText does; an automatic run keeps the whole key and writes "0.0000".
// The results window keeps the whole key, writes fractions as FractionText does and gives a
// nearest phase outside 1..m (-99, -1) the "Other" slice.
enum class PieForm { DataSet, AutomaticRun, ResultsWindow };

// The pie data of a data set: the key line, then one line per sample (starting material, single
// slot or composition). labels[j-1] labels known phase j. A composition's count is the number of
// pairs written.
PieData BuildPieData(const MixtureArrays& arrays, const std::vector<PieSample>& samples,
                     const std::vector<std::string>& labels, bool saltScreen, PieForm form = PieForm::DataSet);

inline constexpr const char* kMixtureErrorText = "Error calculating phases for possible mixtures.";
inline constexpr const char* kReloadPatternsText = "Database error: please reload all patterns.";

}  // namespace trov::app
