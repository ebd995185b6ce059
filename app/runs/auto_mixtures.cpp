/*
 * Fits the run's samples as mixtures of the known phases and carries the outcome from a results
 * file on disk into run.quant, where later steps read it. Quantify sizes the tables, calls the
 * fit, reads its file back and then goes through the samples: usable ones are processed with
 * WeightFractionStep as a callback, the others get possMixture 0 in the sample database.
 * Exceptions raised on the way are caught in quantifyPossibleMixtures and become a log line and
 * the value 1. GetWtFraction repeats the weight step for one sample and relies on tables that are
 * already filled.
 */
#include "app/runs/auto_mixtures.h"

#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/weight_fractions.h"
#include "app/options/current_options.h"
#include "app/runs/amorphous_check.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }

// The text is not shown to anyone: quantifyPossibleMixtures catches this as a std::exception and
// logs kMixtureErrorText instead.
class Failed : public std::runtime_error {
public:
    Failed() : std::runtime_error("mixtures") {}
};

std::int16_t WeightFractionStep(AutoRun& run, std::int32_t s, const std::vector<WeightReference>& references) {
    switch (ComputeWeightFractions(run.quant, s, references, frmOptionsInstance().chkWT.Check())) {
    case WeightOutcome::Computed: return 0;
    case WeightOutcome::NotComputed: return -1;
    case WeightOutcome::DatabaseError:
        MsgBox(kReloadPatternsText, MsgStyle::OKOnly);
        run.window.SetBusyPointer(false);
        return -1;
    case WeightOutcome::AbsorptionMismatch:
        WriteReportLine(true, true, kAbsorptionWarning, false, 0);
        return -1;
    }
    return -1;
}

// "out" gives "out/QuantitativeResults.dat" and "out/" gives the same; an empty folder gives the
// bare name, which is relative to the current directory.
std::string ResultsFile(const std::string& folder) {
    std::string file = folder;
    if (!file.empty() && file.back() != '/' && file.back() != '\\') file += '/';
    return file + "QuantitativeResults.dat";
}

std::int16_t Quantify(AutoRun& run, const MixtureFit& fit) {
    DataArchive& samples = *run.db;
    DataArchive& phases = *run.phaseDB;
    const Settings& settings = Prefs();
    const char separator = UserSeparator();
    const std::int32_t m = phases.count();
    if (m < 1) throw Failed();
    const std::int32_t n = samples.count();
    // Sized before the early returns, so a run that skips the fit still has tables matching both
    // databases, as writePieData expects.
    run.quant.Reset(n, m);
    if (settings.ZTdoQuant == 0) {
        RunLog("Quantitative Analysis not performed as per user settings.");
        return 0;
    }
    if (n < 1 || !run.haveKnownPhases) return 0;
    RunLog("Quantitative Analysis starting...");
    RunLog("Returning a maximum of " + std::to_string(settings.ZTnumPhasesInMixture) +
           " phases per mixture; only phases over " + SingleText(settings.ZTminQuantValue, separator) +
           "%, or with raw max. errors below " + SingleText(settings.ZTmaxQuantError, separator) + "% considered.");

    const std::string resultsFile = ResultsFile(run.fileloc_trov);
    // The empty function is tested first, since calling one would throw and turn a logged fit
    // failure into a failed stage.
    if (!fit || fit(samples, phases, resultsFile) != 0) {
        WriteReportLine(true, true, "Error calculating phases in possible mixtures.", false, 0);
        return 0;
    }
    {
        std::ifstream in(resultsFile);
        if (!in) throw Failed();
        // A block below sample 1 or a file that does not parse leaves nothing half-read for the
        // pie step: the stage fails.
        if (ReadQuantitativeResults(in, run.quant) != ResultsRead::Done) throw Failed();
    }

    std::vector<std::string> phaseNames;
    // Database items count from 1 and the vector from 0, so the name of phase j ends up at
    // phaseNames[j - 1].
    for (std::int32_t j = 1; j <= m; ++j) phaseNames.push_back(phases.itemName(j));
    const std::vector<WeightReference> references = ReadWeightReferences(phases);
    const QuantLimits limits{settings.ZTminQuantValue, settings.ZTmaxQuantError};
    for (std::int32_t s = 1; s <= n; ++s) {
        if (run.quant.Usable(s)) {
            ProcessMixtureSample(
                run.quant, s, limits, samples.itemName(s), phaseNames,
                [&](std::int32_t sample) { return WeightFractionStep(run, sample, references); }, separator, RunLog,
                MixtureLogForm::AutomaticRun);
            continue;
        }
        // No mixture result: the record itself, at its own place, is no possible mixture.
        std::unique_ptr<Pattern> sample = samples.GetPattern(s);
        if (!sample) throw Failed();
        sample->item("possMixture", Variant::I2(0));
        if (UpdatePatternAt(samples, s, *sample) != 0) throw Failed();
    }
    return 0;
}

}  // namespace

std::int16_t quantifyPossibleMixtures(AutoRun& run, const MixtureFit& fit) {
    try {
        return Quantify(run, fit);
    } catch (const std::exception&) {
        WriteReportLine(false, true, kMixtureErrorText, false, 0);
        return 1;
    }
}

std::int16_t quantifyPossibleMixtures(AutoRun& run) {
    return quantifyPossibleMixtures(run, LibraryMixtureFit(Prefs(), RunLogFile()));
}

std::int16_t GetWtFraction(AutoRun& run, std::int32_t s) {
    try {
        // The range is that of the tables, not of the database: before any Reset has given them
        // samples, each s is turned away here.
        if (s < 1 || s > run.quant.samples) return -1;
        return WeightFractionStep(run, s, ReadWeightReferences(*run.phaseDB));
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace trov::app
