/*
 * Connects the residual calculations to the results grid and the database. CollectFitPhases reads
 * the fitted phases from the grid, and FindMissingPhase computes their residual and judges whether
 * it looks like a further phase. A computed profile becomes a Pattern by being written to a
 * temporary text file and loaded back, then labelled, preprocessed and stored. That order matters,
 * since Store adds the pattern as it stands.
 */
#include "app/matching/residual_commands.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/edition.h"
#include "app/core/numeric_value.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/record_names.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/options/current_options.h"

namespace fs = std::filesystem;

namespace trov::app {

namespace {

constexpr const char* kResidualRecordName = "Pattern generated from residual";

// The leading number of a text as the form's number boxes read it: 0 when there is none.
double LeadingNumber(const std::string& text) {
    // Reads as far as the text is a number: "12 peaks" gives 12, "abc" gives 0.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

std::optional<double> ItemNumber(const Pattern& p, const char* name) {
    try {
        return NumericValue(p.item(name));
    } catch (...) {
        return std::nullopt;
    }
}

// A private file for one round trip, removed on every path.
class PrivateTextFile {
public:
    // Creates the file at once, under a name not yet taken. On failure path_ stays empty, which
    // callers must check before writing.
    PrivateTextFile() {
        std::string name = (fs::temp_directory_path() / "trov_res_XXXXXX.txt").string();
        // The 4 is the length of ".txt", the suffix that must stay after the X's; the X's are
        // replaced in name itself.
        const int fd = ::mkstemps(name.data(), 4);
        if (fd < 0) return;
        ::close(fd);
        path_ = name;
    }
    ~PrivateTextFile() {
        // The error_code form reports a failed removal in ec instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove(path_, ec);
    }
    // A copy would share the path, and the first of the two to be destroyed would remove the
    // other's file.
    PrivateTextFile(const PrivateTextFile&) = delete;
    PrivateTextFile& operator=(const PrivateTextFile&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

bool HasProfile(const Pattern& p) {
    try {
        const Variant v = p.profile();
        return v.deref().isArray();
    } catch (...) {
        return false;
    }
}

void Preprocess(Pattern& p, bool peaks, float threshold, bool normalise) {
    float jump = 0.0f;
    // The flag is turned round here: 0 asks PreprocessPattern to normalise, 1 does not.
    PreprocessPattern(false, p, threshold, false, false, peaks, normalise ? 0 : 1, 0.0f, jump);
}

}  // namespace

// Walks the grid rows, matches each row's id to a database record and takes share, scale and
// offset from the record and the grid. Rows without a readable record or a positive test value are
// passed over. No result is returned only for an unreadable offset in a Residual collection.
std::optional<FitPhases> CollectFitPhases(const ResultsGrid& grid, const DataArchive& database, bool offsetCheck,
                                          PhaseCollection kind) {
    FitPhases out;
    const int columns = grid.ColumnCount();
    // Below three columns, columns - 3 would be negative.
    if (columns < 3) return out;
    // The column count is tested first so that cell 6 is read only when it exists.
    const bool offsetColumn = columns > 6 && grid.Text(0, 6, '.') == "Offset used" && offsetCheck;
    // Counted from the right-hand end: with 10 columns, column 7 for Residual and column 8
    // otherwise.
    const int testColumn = kind == PhaseCollection::Residual ? columns - 3 : columns - 2;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string name = grid.RowId(row);
        const std::int32_t index = name.empty() ? 0 : database.ItemIndex(name);
        if (index < 1) continue;
        std::unique_ptr<Pattern> ref;
        try {
            ref = database.GetPattern(index);
        } catch (...) {
        }
        if (!ref) continue;
        const double test = NumberFromText(grid.Text(row, testColumn, '.'), '.').value_or(0.0);
        // Unreadable cells were turned into 0 above, so they are dropped here too.
        if (!(test > 0.0)) continue;
        MixturePhase phase;
        phase.record = index;
        // The fitted share, whatever the grid shows (the weight layout shows weight fractions).
        const std::optional<double> fitted = ItemNumber(*ref, "SVDresult");
        if (kind == PhaseCollection::Residual) {
            // Without a stored "SVDresult" the grid's percentage stands in: 25 becomes 0.25.
            phase.coefficient = static_cast<float>(fitted.value_or(test / 100.0));
            phase.scale = static_cast<float>(ItemNumber(*ref, "maxIntensity").value_or(1.0));
        } else {
            // Here a missing "SVDresult" gives 0: the phase stays in the list and its deviation
            // still counts, but it adds nothing to the calculated pattern.
            phase.coefficient = static_cast<float>(fitted.value_or(0.0));
            phase.scale = 1.0f;
            // Turned into a percentage, so a deviation of 0.05 counts as 5 when the largest is
            // kept.
            const float error = static_cast<float>(ItemNumber(*ref, "Deviation").value_or(0.0) * 100.0);
            out.largestError = std::max(out.largestError, error);
        }
        if (offsetColumn) {
            const std::string cell = grid.Text(row, 6, '.');
            // Takes the part before the first comma: "0.12,0.03" gives 0.12. Without a comma the
            // whole cell is read.
            const std::optional<double> a0 = NumberFromText(cell.substr(0, cell.find(',')), '.');
            if (!a0 && kind == PhaseCollection::Residual) return std::nullopt;
            phase.offset = static_cast<float>(a0.value_or(0.0));
        }
        out.phases.push_back(phase);
    }
    return out;
}

// Goes through a file so that the pattern is built by the same LoadFromFile that reads any other
// path. Gives null when writing or loading fails, or when no profile array results.
std::unique_ptr<Pattern> PatternFromText(const std::string& text) {
    PrivateTextFile file;
    if (file.path().empty()) return nullptr;
    {
        std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test, because buffered text may fail to reach the disk only at this
        // point, and the loader needs the complete file.
        out.close();
        if (!out) return nullptr;
    }
    auto p = std::make_unique<Pattern>();
    try {
        if (p->LoadFromFile(file.path().string(), "") != 0 || !HasProfile(*p)) return nullptr;
    } catch (...) {
        return nullptr;
    }
    return p;
}

namespace {

AddOutcome Store(Pattern& p, DataArchive& database, const std::string& wanted) {
    AddOutcome out;
    // The wanted name may already be in use, so callers must take the final one from recordName.
    const std::string name = UniqueRecordName(database, wanted);
    try {
        // A status of 0 is not enough: the record must also be found under its name before the add
        // counts.
        if (database.AddPattern(p, name) != 0 || database.ItemIndex(name) < 1) {
            out.error = kAddFailure;
            return out;
        }
        database.IsDirty = true;
        database.Flush();
    } catch (...) {
        out.error = kAddFailure;
        return out;
    }
    out.recordName = name;
    return out;
}

}  // namespace

// Uses the positive, rounded residual, so negative differences do not enter the stored profile.
// Peaks are searched for with the given threshold, and the heights are not normalised again.
AddOutcome AddResidualToDatabase(const ResidualData& data, DataArchive& database, const std::string& chemicalName,
                                 bool dSpacings, float peakThreshold) {
    std::unique_ptr<Pattern> p = PatternFromText(PositiveResidualFileText(data));
    if (!p) return {{}, kAddFailure};
    if (dSpacings) {
        p->make_ds();
        p->item("Format", Variant::Str("dsp"));
    } else {
        p->item("Format", Variant::Str("2th"));
    }
    p->item("fileName", Variant::Str(kResidualRecordName));
    p->item("longfilename", Variant::Str(kResidualRecordName));
    p->ChemicalName(chemicalName);
    Preprocess(*p, true, peakThreshold, false);
    return Store(*p, database, kResidualRecordName);
}

// Uses the prn text, so x is divided by the sample's scale factor and the heights are the
// mixture's own. Preprocess then normalises them and looks for no peaks.
AddOutcome AddCalculatedToDatabase(const ResidualData& data, DataArchive& database, const std::string& edition) {
    std::unique_ptr<Pattern> p = PatternFromText(CalculatedFileText(data, true));
    if (!p) return {{}, kAddFailure};
    const std::string name = edition == "TROV-1D VCD" ? "VCD_Calculated_Pattern" : "Calculated_Pattern";
    p->item("fileName", Variant::Str(BStr(name)));
    p->item("longfilename", Variant::Str(BStr(name)));
    p->ChemicalName(name);
    Preprocess(*p, false, 0.0f, true);
    return Store(*p, database, name);
}

// The two limits are passed on as typed; FindMissingPhase turns them into numbers.
MissingPhaseSettings CurrentMissingPhaseSettings() {
    MissingPhaseSettings s;
    frmOptions& o = frmOptionsInstance();
    s.scaleErrorMaxText = o.txtScaleErrorMax.Text();
    s.residualNumPeaksText = o.txtResidualNumPeaks.Text();
    s.useOriginal = o.chkUseRawResidual.Check() == 1;
    s.dSpacings = o.optdSp.Option();
    s.recalculateUnasked = o.chkMissedPhase.Check() == 1;
    s.peakThreshold = Prefs().PeakThreshold;
    return s;
}

MissingPhaseFinding FindMissingPhase(const FitPhases& fit, const Pattern& sample, const DataArchive& database,
                                     const MissingPhaseSettings& settings) {
    MissingPhaseFinding out;
    out.largestError = fit.largestError;
    out.name = "Simulated Missing Phase for mixture " + sample.fileName();
    // Nothing fitted means nothing to subtract, so the finding carries just the name and the
    // largest error.
    if (fit.phases.empty()) return out;
    const ResidualData data = ComputeResidual(fit.phases, sample, database, settings.useOriginal);
    out.phase = PatternFromText(PositiveResidualFileText(data));
    if (!out.phase) return out;
    // Format and names are set now because AddSimulatedPhase stores this pattern without further
    // changes.
    if (settings.dSpacings) {
        out.phase->make_ds();
        out.phase->item("Format", Variant::Str("dsp"));
    } else {
        out.phase->item("Format", Variant::Str("2th"));
    }
    out.phase->item("fileName", Variant::Str(BStr(out.name)));
    out.phase->item("longfilename", Variant::Str(BStr(out.name)));
    Preprocess(*out.phase, true, settings.peakThreshold, false);
    try {
        const Variant peaks = out.phase->peaks();
        if (peaks.deref().isArray() && peaks.deref().array()) out.peakCount = peaks.deref().array()->upperBound();
    } catch (...) {
    }
    // Both limits must be exceeded, not just met: with limits of "3" and "10", 4 peaks and an
    // error of 12 raise the suspicion, while 3 peaks do not. An empty or wordy limit counts as 0.
    out.suspected = out.peakCount > LeadingNumber(settings.residualNumPeaksText) &&
                    out.largestError > LeadingNumber(settings.scaleErrorMaxText);
    return out;
}

std::string AddSimulatedPhase(const MissingPhaseFinding& finding, DataArchive& database) {
    if (!finding.phase) return {};
    // Gives the name the record was stored under, or an empty text when the add failed.
    return Store(*finding.phase, database, finding.name).recordName;
}

}  // namespace trov::app
