/*
 * Screens each sample of a data set against the known phases, then quantifies the samples that may
 * be mixtures and writes the pie data. The screening stores its verdict and the "possMixture" flag
 * in the sample records, and the mixture stage reads both back, so the screening has to run first.
 * In the mixture stage a fit over both databases writes a results file, which is read into
 * MixtureArrays, cleaned up sample by sample and copied into the records. The functions taking a
 * RunContext gather paths and options and pass them to the ones that do the work;
 * RunKnownPhaseStages chains the two stages for one data set.
 */
#include "app/runs/dataset_stages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/run_description.h"
#include "app/core/run_log.h"
#include "app/core/sample_info.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/weight_fractions.h"
#include "app/options/current_options.h"
#include "app/runs/amorphous_check.h"
#include "pattern/quant_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

void RunLog(const std::string& text) { WriteReportLine(true, false, text, false, 0); }

std::string PlainNumber(float v) { return SingleText(v, '.'); }

// Goes through a single and rounds to the nearest integer, so numeric text serves as well as a
// stored integer. A value that cannot be converted reads as 0, which callers cannot tell from a
// real 0.
std::int16_t ItemInteger(const Pattern& p, std::string_view name) {
    const Variant v = p.item(name);
    try {
        return static_cast<std::int16_t>(std::lround(ToSingle(v)));
    } catch (const ConversionError&) {
        return 0;
    }
}

bool HasItem(const Pattern& p, std::string_view name) { return p.exists(name); }

// The normalisation divides an error by its fraction: a phase the fit gave 0 with an error
// cannot be normalised, and the data set's analysis fails on it.
bool NormalisableMixture(const MixtureArrays& arrays, std::int32_t s) {
    for (std::int32_t j = 1; j <= arrays.phases; ++j)
        if (arrays.Fraction(j, s) == 0 && arrays.Error(j, s) != 0) return false;
    return true;
}

// A text item; empty when missing or not readable as text.
std::string TextItem(const Pattern& p, std::string_view name) {
    if (!p.exists(name)) return {};
    try {
        return ToText(p.item(name));
    } catch (const ConversionError&) {
        return {};
    }
}

// Rewrites record i as itself, at its own place, also when another record shares its name.
bool Rewrite(DataArchive& archive, std::int32_t i, const Pattern& p) { return UpdatePatternAt(archive, i, p) == 0; }

}  // namespace

std::int16_t MatchKnownPhases(const std::string& sampleDatabase, const std::string& referenceDatabase,
                              const std::string& dataTypeLabel, std::int16_t dataset, const Settings& settings) {
    return MatchKnownPhases(sampleDatabase, referenceDatabase, dataset,
                            {KnownPhaseCutoff(dataTypeLabel, settings), settings.ZTdoQuantitativeOnAll == 1, '.'});
}

// Any failure returns 1 at once and skips the Flush at the end, although the records before the
// failing one have already been through Rewrite. The data set index counts from 0 and is logged
// from 1.
std::int16_t MatchKnownPhases(const std::string& sampleDatabase, const std::string& referenceDatabase,
                              std::int16_t dataset, const KnownPhaseScreening& screening) {
    DataArchive references;
    DataArchive samples;
    if (references.OpenFile(referenceDatabase, false) != 0) return 1;
    if (samples.OpenFile(sampleDatabase, true) != 0) return 1;
    const std::int32_t n = samples.count();
    float cutoff = screening.cutoff;
    RunLog("Comparing imported patterns to known phases for dataset \t" + std::to_string(dataset + 1) +
           "\r\nRank value similarity cut-off level is: " + SingleText(cutoff, screening.separator));
    // The known phases are read and ranked once for all samples.
    DatabaseKnownPhases phases(references);
    for (std::int32_t i = 1; i <= n; ++i) {
        std::unique_ptr<Pattern> sample = samples.GetPattern(i);
        if (!sample) return 1;
        std::string verdict;
        // An exception from ranking one sample becomes the stage's failure code here instead of
        // travelling up through the run.
        try {
            verdict = ReportKnownPhases(*sample, phases, cutoff);
        } catch (const std::exception&) {
            return 1;
        }
        // Both items come from the same verdict and are set before the single rewrite, so a record
        // does not pair a new verdict with an old flag.
        sample->item("nearestKnownPhase", Variant::Str(BStr(verdict)));
        sample->item("possMixture", Variant::I2(PossibleMixtureFlag(verdict, screening.quantifyAll)));
        if (!Rewrite(samples, i, *sample)) return 1;
    }
    RunLog("\r\n");
    samples.Flush();
    return 0;
}

// The returned function holds the settings by reference and the log path by copy: the settings
// must outlive it, and a change made to them before the call still takes effect. The regression is
// chosen only by the value 1, and it gets a null log path unless its own logging is switched on.
MixtureFit LibraryMixtureFit(const Settings& settings, const std::string& runLogPath) {
    return [&settings, runLogPath](DataArchive& samples, DataArchive& references,
                                   const std::string& resultsFile) -> std::int32_t {
        if (settings.ZTuseQuantRegression == 1) {
            return calcMixturesRegression(samples.GetHandle(), references.GetHandle(), resultsFile.c_str(),
                                   settings.ZTnumPhasesInMixture, 3, 1, settings.Zeroed, settings.Wtolerance,
                                   settings.AutoRegressWriteLog == 1 ? runLogPath.c_str() : nullptr,
                                   settings.RegressMinR2, settings.RegressMaxRprof, settings.RegressProbIn,
                                   settings.RegressProbOut);
        } else {
            return calcMixtures(samples.GetHandle(), references.GetHandle(), resultsFile.c_str(),
                         settings.ZTnumPhasesInMixture, 3, 0, settings.Zeroed, settings.Wtolerance);
        }
    };
}

// Entry j - 1 must describe known phase j, so an unreadable record still gets an entry, marked as
// not fetched. ComputeWeightFractions turns that mark into DatabaseError.
std::vector<WeightReference> ReadWeightReferences(DataArchive& references) {
    std::vector<WeightReference> out;
    for (std::int32_t j = 1; j <= references.count(); ++j) {
        std::unique_ptr<Pattern> p = references.GetPattern(j);
        WeightReference r;
        if (!p) {
            r.fetched = false;
        } else {
            auto single = [&](std::string_view name) {
                // Text that is not a number becomes 0, and an abscoeff or density of 0 later makes
                // ComputeWeightFractions return NotComputed.
                try {
                    return ToSingle(p->item(name));
                } catch (const ConversionError&) {
                    return 0.0f;
                }
            };
            r.ignore = ItemInteger(*p, "Ignore");
            r.completeWT = p->checkWT();
            r.abscoeff = single("abscoeff");
            r.density = single("Density");
            r.mustar = single("mustar");
        }
        out.push_back(r);
    }
    return out;
}

// ItemInteger alone would not do here: its 0 for an unreadable value would look like "crystalline"
// set to 0. The existence test keeps a record without the item from being drawn as
// non-crystalline.
PieSample PieSampleOf(const Pattern& sample) {
    PieSample pie;
    pie.nearestKnownPhase = TextItem(sample, "nearestKnownPhase");
    pie.nonCrystalline = HasItem(sample, "crystalline") && ItemInteger(sample, "crystalline") == 0;
    return pie;
}

std::string PieLabelOf(const Pattern& p) { return PieLabel(p.fileName(), TextItem(p, "longfilename"), p.ChemicalName()); }

namespace {

// Stop and Done both count as success for the caller, but Stop leaves before the records, the pie
// file and the flush.
enum class Step { Done, Stop, Failed };

// The arrays are reset only once the databases have been dealt with and at least one known phase
// is found; a failure before that leaves the caller's arrays as they were.
Step RunMixtures(const MixtureRunInput& input, const Settings& settings, MixtureArrays& arrays) {
    DataArchive samples;
    DataArchive references;
    const bool window = input.resultsWindow;
    // A data set's sample database that does not open counts as one without records; the
    // results window's must open.
    const bool samplesOpen = samples.OpenFile(input.sampleDatabase, true) == 0;
    if (!samplesOpen && window) return Step::Failed;
    if (references.OpenFile(input.referenceDatabase, true) != 0) return Step::Failed;
    const std::int32_t m = references.count();
    if (m < 1) return Step::Failed;
    const std::int32_t n = samplesOpen ? samples.count() : 0;
    arrays.Reset(n, m);
    // Both early exits below succeed with zeroed arrays, and neither writes pie data.
    if (settings.ZTdoQuant == 0) {
        RunLog("Quantitative Analysis not performed as per user settings.");
        return Step::Done;
    }
    if (n < 1) return Step::Done;
    RunLog("Quantitative Analysis starting...");
    auto number = [&](float v) { return window ? SingleText(v, input.separator) : PlainNumber(v); };
    RunLog("Returning a maximum of " + std::to_string(settings.ZTnumPhasesInMixture) + " phases per mixture; only phases over " +
           number(settings.ZTminQuantValue) + "%, or with raw max. errors below " +
           number(settings.ZTmaxQuantError) + "% considered.");
    const std::string resultsFile = input.outputFolder + "/QuantitativeResults.dat";
    // A data set's fit goes on to what the results file holds, whatever the library said; the
    // results window logs a failed fit and draws every sample as a single slice.
    const std::int32_t fitted = input.fit ? input.fit(samples, references, resultsFile) : 0;
    // When this turns false the arrays keep the zeros from Reset, so no sample is usable: the loop
    // below leaves the records alone and just collects what the pie needs.
    bool readResults = true;
    if (window && fitted != 0) {
        WriteReportLine(true, true, "Error calculating phases in possible mixtures.", false, 0);
        readResults = false;
    }
    if (readResults) {
        std::ifstream in(resultsFile);
        if (!in) return Step::Failed;
        switch (ReadQuantitativeResults(in, arrays)) {
            case ResultsRead::Done: break;
            // The analysis ends there with 0: no further item, log line or pie data.
            case ResultsRead::IndexBelowOne: return Step::Stop;
            case ResultsRead::Failed: return Step::Failed;
        }
    }

    std::vector<std::string> phaseNames;
    std::vector<std::string> labels;
    for (std::int32_t j = 1; j <= m; ++j) {
        std::unique_ptr<Pattern> p = references.GetPattern(j);
        if (!p) return Step::Failed;
        phaseNames.push_back(references.itemName(j));
        labels.push_back(window ? PieLabel(p->fileName(), std::string(), p->ChemicalName()) : PieLabelOf(*p));
    }
    // Read once here, since the weight step needs the same list for every sample.
    const std::vector<WeightReference> weightRefs = ReadWeightReferences(references);
    const QuantLimits limits{settings.ZTminQuantValue, settings.ZTmaxQuantError};
    std::vector<PieSample> pies;
    // Each pass that does not fail adds exactly one entry to pies, in sample order; BuildPieData
    // finds sample s at index s - 1 and depends on that.
    for (std::int32_t s = 1; s <= n; ++s) {
        std::unique_ptr<Pattern> sample = samples.GetPattern(s);
        if (!sample) return Step::Failed;
        if (!readResults) {
            pies.push_back(PieSampleOf(*sample));
            continue;
        }
        if (window && arrays.Usable(s)) {
            // The empty weight step means the results window always shows scale fractions.
            ProcessMixtureSample(arrays, s, limits, samples.itemName(s), phaseNames, {}, input.separator, RunLog,
                                 MixtureLogForm::DataSet, {false, false});
            // A sample an override cleared is logged but keeps its record.
            if (ItemInteger(*sample, "possMixture") == 1) {
                sample->item("possMixture", Variant::I2(1));
                sample->item("componentFractions", Variant::Str(BStr(ComponentFractionsText(arrays, s, input.separator))));
                if (!Rewrite(samples, s, *sample)) return Step::Failed;
            }
        } else if (arrays.Usable(s)) {
            // The weight step can only answer 0 or -1, so the lambda reports an unreadable record
            // through this flag. The message follows after the clean-up, and the sample goes on
            // with its scale fractions.
            bool databaseError = false;
            // Tested for a data set's run only. In the results window the same case reaches
            // ProcessMixtureSample, which sets the error of a zero fraction to 0 and carries on.
            if (!NormalisableMixture(arrays, s)) return Step::Failed;
            ProcessMixtureSample(
                arrays, s, limits, samples.itemName(s), phaseNames,
                [&](std::int32_t sample) -> std::int16_t {
                    switch (ComputeWeightFractions(arrays, sample, weightRefs, input.chkWT)) {
                        case WeightOutcome::Computed: return 0;
                        case WeightOutcome::NotComputed: return -1;
                        case WeightOutcome::DatabaseError: databaseError = true; return -1;
                        case WeightOutcome::AbsorptionMismatch:
                            WriteReportLine(true, true, kAbsorptionWarning, false, 0);
                            return -1;
                    }
                    return -1;
                },
                input.separator, RunLog);
            if (databaseError) {
                // Without a prompter (an unattended run) the message is logged and nothing waits.
                if (input.databaseError)
                    input.databaseError(kReloadPatternsText);
                else
                    WriteReportLine(true, true, kReloadPatternsText, false, 0);
            }
            // This has to come before the next test: with the flag cleared, a sample in which
            // nothing survived gets no new "componentFractions". The record is rewritten in either
            // case.
            if (arrays.fractionCount[static_cast<std::size_t>(s)] < 1) sample->item("possMixture", Variant::I2(0));
            if (ItemInteger(*sample, "possMixture") == 1)
                sample->item("componentFractions", Variant::Str(BStr(ComponentFractionsText(arrays, s, input.separator))));
            if (!Rewrite(samples, s, *sample)) return Step::Failed;
        } else if (ItemInteger(*sample, "possMixture") == 1) {
            // The sample was flagged but the fit gave no usable result, so the flag and any
            // fractions from an earlier analysis are cleared together.
            sample->item("possMixture", Variant::I2(0));
            sample->item("componentFractions", Variant::Str(BStr(std::string())));
            if (!Rewrite(samples, s, *sample)) return Step::Failed;
        }
        pies.push_back(PieSampleOf(*sample));
    }

    const PieData pie =
        BuildPieData(arrays, pies, labels, input.saltScreen && !window, window ? PieForm::ResultsWindow : PieForm::DataSet);
    {
        // Binary mode keeps the CR LF line ends of the text as they are; text mode on Windows
        // would write CR CR LF. The block closes the file before the stage goes on.
        std::ofstream out(input.outputFolder + "/pie.dat", std::ios::binary | std::ios::trunc);
        if (!out) return Step::Failed;
        out << pie.text;
        if (!out) return Step::Failed;
    }
    // The flag file holds the number of samples like a starting material, then their indices:
    // samples 2 and 5 give the entries 2, 2, 5. It is removed first because the lines are appended
    // one by one, and a file that does not exist is no error there. If every sample is like a
    // starting material, the file is not touched.
    if (input.saltScreen && !window) {
        if (pie.notLikeStartingMaterial > 0) {
            const std::string flags = input.outputFolder + "/amorphous.dat";
            std::error_code ec;
            std::filesystem::remove(flags, ec);
            AppendTextLine(flags, 0, std::to_string(pie.startingMaterials.size()));
            for (std::int32_t s : pie.startingMaterials) AppendTextLine(flags, 0, std::to_string(s));
        }
        RunLog(std::to_string(pie.startingMaterials.size()) +
               " samples were flagged as similar to starting materials (Salt Screen Mode).");
    }
    // Reached only on a full pass; the failure returns above leave without this flush.
    samples.Flush();
    return Step::Done;
}

}  // namespace

// A stop on a sample index below 1 returns 0 like a finished analysis; only a real failure is
// logged and returns 1.
std::int16_t CheckForMixtures(const MixtureRunInput& input, const Settings& settings, MixtureArrays& arrays) {
    const Step step = RunMixtures(input, settings, arrays);
    if (step == Step::Done || step == Step::Stop) return 0;
    WriteReportLine(false, true, kMixtureErrorText, false, 0);
    return 1;
}

namespace {

// File names are appended with their own "/", so "out//" is cut to "out". The size test keeps at
// least one character, so a lone "/" stays the root folder.
std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

void BothLogs(const std::string& text) { WriteReportLine(true, true, text, false, 0); }

}  // namespace

// The index is used on the run's lists without a range check, so the caller must pass a valid data
// set.
std::int16_t matchKnownPhases(RunContext& context, std::int16_t dataset) {
    const auto d = static_cast<std::size_t>(dataset);
    const RunDescription& run = context.run;
    return MatchKnownPhases(run.sampleDatabase[d], run.referenceDatabase[d], run.dataTypeLabel[d], dataset, Prefs());
}

// The window is captured by reference and must outlive the returned function. The busy pointer is
// switched off once the message box has returned.
std::function<void(const std::string&)> DatabaseErrorThroughPrompter(RunWindow& window) {
    return [&window](const std::string& text) {
        MsgBox(text, MsgStyle::OKOnly);
        window.SetBusyPointer(false);
    };
}

// Takes the options as they stand at the call, the weight-fraction box included. The input, with
// the fit that refers to the settings, lives only until CheckForMixtures returns.
std::int16_t checkForMixtures(RunContext& context, std::int16_t dataset, MixtureArrays& arrays) {
    const auto d = static_cast<std::size_t>(dataset);
    const RunDescription& run = context.run;
    MixtureRunInput input;
    input.outputFolder = WithoutTrailingSeparator(run.combinationFolder[d]);
    input.sampleDatabase = run.sampleDatabase[d];
    input.referenceDatabase = run.referenceDatabase[d];
    input.saltScreen = context.values.saltScreen;
    input.chkWT = frmOptionsInstance().chkWT.Check();
    input.separator = UserSeparator();
    input.fit = LibraryMixtureFit(Prefs(), RunLogFile());
    // In a control-file run the message is logged and nothing waits.
    if (!context.values.controlFileRun) input.databaseError = DatabaseErrorThroughPrompter(context.window);
    return CheckForMixtures(input, Prefs(), arrays);
}

// The result tells whether the stages were run, not whether they succeeded: false means the set
// was skipped, and a failure shows in dataSetUsed, which is set to 0. The conditions are tested
// once at the start, so the mixture analysis is still attempted after a failed screening, and both
// failures can be logged for one set.
bool RunKnownPhaseStages(RunContext& context, std::int16_t dataset, MixtureArrays& arrays) {
    const auto d = static_cast<std::size_t>(dataset);
    RunDescription& run = context.run;
    const std::string& kind = run.sourceKind[d];
    if ((kind != "FILES" && kind != "DATABASE") || run.dataSetUsed[d] != 1 || run.useKnownPhases[d] != 1)
        return false;
    const std::string set = std::to_string(dataset + 1) + " (" + run.dataTypeName[d] + ").";
    if (matchKnownPhases(context, dataset) != 0) {
        run.dataSetUsed[d] = 0;
        BothLogs("Problems occurred when trying to compare data to known phases for set " + set + "\r\n");
    }
    if (checkForMixtures(context, dataset, arrays) != 0) {
        run.dataSetUsed[d] = 0;
        BothLogs("Problems occurred when attempting quantitative analysis for set " + set + "\r\n");
    }
    return true;
}

}  // namespace trov::app
