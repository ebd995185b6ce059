/*
 * Turns the raw phase fractions of a mixture fit into the shares that the log, the sample records
 * and the pie data show. MixtureArrays is the shared state: Reset sizes it and must come first,
 * ReadQuantitativeResults fills it, ProcessMixtureSample cleans up one sample in place, and
 * BuildPieData and the text functions read what is left. Halfway through the clean-up a callback
 * may swap scale fractions for weight fractions, which is the work of ComputeWeightFractions. Row
 * 0 and fractionCount carry each sample's standing from step to step.
 */
#include "app/runs/dataset_mixtures.h"

#include <cmath>
#include <cstdio>

#include "app/core/helpers.h"
#include "app/core/run_description.h"
#include "app/matching/number_text.h"
#include "app/matching/weight_fractions.h"

namespace trov::app {

namespace {

bool Begins(std::string_view label, std::string_view word) { return label.substr(0, word.size()) == word; }

// "#0.00000" and back.
double Round5(double v) { return std::round(v * 100000.0) / 100000.0; }

// "#0.000" held as a single.
float Round3(double v) { return static_cast<float>(std::round(v * 1000.0) / 1000.0); }

}  // namespace

float KnownPhaseCutoff(std::string_view label, const Settings& settings) {
    if (Begins(label, "Raman")) return settings.ZTrank_cutoff_Raman;
    if (Begins(label, "PXRD")) return settings.ZTrank_cutoff;
    if (Begins(label, "DSC")) return settings.ZTrank_cutoff_DSC;
    // IR data is compared with the cut-off of "Other" data.
    if (Begins(label, "IR") || Begins(label, "Other")) return settings.ZTrank_cutoff_Other;
    return 0.0f;
}

// No two of these words can begin the same label, so at most one assignment takes effect and the
// order of the tests does not matter.
float ResultsWindowCutoff(std::string_view label, const Settings& settings) {
    float cutoff = 0.0f;
    if (Begins(label, "Raman")) cutoff = settings.MTRamanRankCutoff;
    if (Begins(label, "PXRD")) cutoff = settings.MTPXRDankCutoff;
    if (Begins(label, "DSC")) cutoff = settings.MTDSCRankCutoff;
    if (Begins(label, "IR")) cutoff = settings.MTIRankCutoff;
    if (Begins(label, "Other")) cutoff = settings.MTOtherrankCutoff;
    return cutoff;
}

// A verdict that yields no number counts as 0 and flags the sample; a verdict of 2 gives 0 unless
// quantifyAll is set.
std::int16_t PossibleMixtureFlag(const std::string& verdict, bool quantifyAll) {
    if (quantifyAll) return 1;
    const auto value = NumberFromText(verdict, '.');
    return (!value || *value == 0.0) ? 1 : 0;
}

// Row 0 and column 0 come on top of the 1-based entries: 3 phases and 10 samples give 4 x 11 = 44
// cells, with phase 2 of sample 5 at 2 * 11 + 5 = 27. Negative counts become 0. Earlier results
// are wiped, so no sample is usable until a block is read for it.
void MixtureArrays::Reset(std::int32_t sampleCount, std::int32_t phaseCount) {
    samples = sampleCount < 0 ? 0 : sampleCount;
    phases = phaseCount < 0 ? 0 : phaseCount;
    const std::size_t cells = static_cast<std::size_t>(phases + 1) * static_cast<std::size_t>(samples + 1);
    autoQuantResults.assign(cells, 0.0);
    autoQuantErrors.assign(cells, 0.0);
    fractionCount.assign(static_cast<std::size_t>(samples + 1), 0);
    weighted.assign(static_cast<std::size_t>(samples + 1), 0);
}

// Writes straight into the arrays, so blocks read before a stop or failure stay there. The phase
// count from Reset fixes how many lines belong to a block.
ResultsRead ReadQuantitativeResults(std::istream& in, MixtureArrays& arrays) {
    for (;;) {
        std::int32_t s = 0;
        in >> std::ws;
        // The end of the file is accepted only here, between blocks. Trailing white space is
        // consumed first, so a final line end makes no difference, while a block cut short fails
        // below.
        if (in.eof()) return ResultsRead::Done;
        if (!(in >> s)) return ResultsRead::Failed;
        if (s < 1) return ResultsRead::IndexBelowOne;
        if (s > arrays.samples) return ResultsRead::Failed;
        arrays.fractionCount[static_cast<std::size_t>(s)] = 0;
        arrays.Fraction(0, s) = 1;
        for (std::int32_t j = 1; j <= arrays.phases; ++j) {
            std::int16_t k = 0;
            float f = 0.0f, e = 0.0f;
            if (!(in >> k >> f >> e)) return ResultsRead::Failed;
            if (k == j) {
                arrays.Fraction(k, s) = f;
                arrays.Error(k, s) = e;
            }
            if (f > 0) ++arrays.fractionCount[static_cast<std::size_t>(s)];
        }
        if (arrays.fractionCount[static_cast<std::size_t>(s)] == 0) arrays.Fraction(0, s) = 0;
    }
}

// Normalises row s, cuts it, logs it, offers it to the weight step and normalises again. The sums
// a and e are reused: first over the raw values, then over the survivors, then over the weight
// fractions if there are some. Raw fractions 1.44, 0.48 and 0.08 become 0.72, 0.24 and 0.04; a 5
// percent limit drops the third, a is then 0.96, and without weight fractions the row ends as
// 0.75, 0.25 and 0.
void ProcessMixtureSample(MixtureArrays& arrays, std::int32_t s, const QuantLimits& limits,
                          const std::string& sampleName, const std::vector<std::string>& phaseNames,
                          const WeightStepCall& weightStep, char separator,
                          const std::function<void(const std::string&)>& appendLog, MixtureLogForm form,
                          const MixtureCleanUp& cleanUp) {
    const bool automatic = form == MixtureLogForm::AutomaticRun;
    const std::string heading = automatic ? "\r\nQuantitative analysis on possible mixture: "
                                          : "Quantitative analysis on possible mixture: ";
    const std::int32_t m = arrays.phases;
    // Held by reference, so each cut below also lowers the count that the caller and the pie step
    // read later.
    std::int16_t& count = arrays.fractionCount[static_cast<std::size_t>(s)];
    auto name = [&](std::int32_t j) {
        return j - 1 < static_cast<std::int32_t>(phaseNames.size()) ? phaseNames[static_cast<std::size_t>(j - 1)]
                                                                     : std::string();
    };

    // Normalise to the sum of the fractions, propagating the errors.
    double a = 0, e = 0;
    for (std::int32_t j = 1; j <= m; ++j) {
        a += arrays.Fraction(j, s);
        e += arrays.Error(j, s);
    }
    if (a == 0) a = 1;
    if (e == 0) e = 1;
    for (std::int32_t j = 1; j <= m; ++j) {
        const double x = arrays.Fraction(j, s);
        arrays.Fraction(j, s) = x / a;
        if (arrays.Error(j, s) == 0) continue;
        // A phase the fit left at 0 keeps 0 and has no error to scale.
        if (x == 0) {
            arrays.Error(j, s) = 0;
            continue;
        }
        const double r = arrays.Error(j, s) / x;
        const double q = e * e / a;
        arrays.Error(j, s) = arrays.Fraction(j, s) * std::sqrt(r * r + q * q);
    }

    // Cut-offs; a and e then sum the survivors, which are not renormalised here.
    a = 0;
    e = 0;
    for (std::int32_t j = 1; j <= m; ++j) {
        double& f = arrays.Fraction(j, s);
        double& err = arrays.Error(j, s);
        if (!(f > 0)) continue;
        // The limits are percentages and the fractions shares of 1, so 5 compares as 0.05. With
        // the last rule on, a fraction of 0.20 is dropped at an error above 0.40 even if
        // maxQuantError would admit it.
        if (f < limits.minQuantValue / 100.0 || err > limits.maxQuantError / 100.0 ||
            (cleanUp.rejectAboveTwiceFraction && err > 2 * f)) {
            f = 0;
            err = 0;
            --count;
        } else {
            a += f;
            e += err;
        }
    }

    if (count > 0) {
        appendLog(heading + sampleName);
        appendLog("Scale Fractions");
    }
    // Shares and rounding here serve the log alone: 0.72 of 0.96 prints as 75%, while the array
    // keeps 0.72 for the weight step.
    for (std::int32_t j = 1; j <= m; ++j) {
        if (automatic) {
            if (!(arrays.Fraction(j, s) > 0) || count <= 0) continue;
            const double f = a != 0 ? Round5(arrays.Fraction(j, s) / a) : 0.0;
            const double r = e > 0 ? Round5(arrays.Error(j, s)) : 0.0;
            appendLog("Known phase index " + std::to_string(j) + " (" + name(j) + ") = " +
                      FixedText(100.0 * f, 0, separator) + "% \t(Calc. Error = " + FixedText(100.0 * r, 1, separator) +
                      ").");
            continue;
        }
        float f = 0.0f, r = 0.0f;
        if (a != 0) {
            f = Round3(arrays.Fraction(j, s) / a);
            if (e > 0) r = Round3(cleanUp.errorsAsShares ? arrays.Error(j, s) / e : arrays.Error(j, s));
        }
        if (arrays.Fraction(j, s) > 0 && count > 0)
            appendLog("Known phase index " + std::to_string(j) + " (" + name(j) + ") = " +
                      SingleText(100.0f * f, separator) + "% \t(Calc. Error = " + SingleText(100.0f * r, separator) +
                      ").");
    }

    // An empty callback leaves the scale fractions in place. After a 0 the row holds weight
    // fractions, so a has to be summed afresh: the last line of the function divides by it.
    if (weightStep && weightStep(s) == 0) {
        arrays.weighted[static_cast<std::size_t>(s)] = 1;
        appendLog(heading + sampleName);
        appendLog("Weight Fractions");
        a = 0;
        e = 0;
        for (std::int32_t j = 1; j <= m; ++j) {
            a += arrays.Fraction(j, s);
            e += arrays.Error(j, s);
        }
        for (std::int32_t j = 1; j <= m; ++j) {
            // The rounding also goes into the array: a weight fraction of 0.66667 is kept as
            // 0.667.
            const double f = a == 0 ? 0.0 : std::round(arrays.Fraction(j, s) * 1000.0) / 1000.0;
            const double err = e <= 0 ? 0.0 : std::round(arrays.Error(j, s) * 1000.0) / 1000.0;
            arrays.Fraction(j, s) = f;
            arrays.Error(j, s) = err;
            if (f > 0)
                appendLog("Known phase index " + std::to_string(j) + " (" + name(j) + ") = " +
                          DoubleText(100.0 * f, separator) + "% \t(Calc. Error = " +
                          DoubleText(100.0 * err, separator) + ").");
        }
    }

    // Clearing row 0 makes Usable false, so the pie step gives the sample a single slot instead of
    // a composition.
    if (count < 1) {
        appendLog("No results above minimum cut-off levels.");
        arrays.Fraction(0, s) = 0;
    }
    for (std::int32_t j = 1; j <= m; ++j) arrays.Fraction(j, s) = a == 0 ? 0.0 : arrays.Fraction(j, s) / a;
}

std::string FractionText(const MixtureArrays& arrays, std::int32_t j, std::int32_t s, char separator) {
    const double f = arrays.Fraction(j, s);
    return arrays.weighted[static_cast<std::size_t>(s)] ? DoubleText(f, separator)
                                                        : SingleText(static_cast<float>(f), separator);
}

// Phases that were cut keep an entry, so the position in the text gives the phase index.
std::string ComponentFractionsText(const MixtureArrays& arrays, std::int32_t s, char separator) {
    std::string text;
    for (std::int32_t j = 1; j <= arrays.phases; ++j) text += FractionText(arrays, j, s, separator) + ";";
    return text;
}

std::string PieLabel(const std::string& fileName, const std::string& longFileName, const std::string& chemicalName) {
    std::string label = GetFileNamePart(fileName);
    if (label.empty()) label = GetFileNamePart(longFileName);
    if (label.empty()) return CleanLabel(chemicalName, false);
    return CleanLabel(label);
}

// Slots 1 to m are the phases, m + 1 is Other and m + 2 is Amorph.; starting materials of a salt
// screen go to slot 0, which the key does not name. samples[s - 1] must describe column s of the
// arrays, and the loop ends at the shorter of the two.
PieData BuildPieData(const MixtureArrays& arrays, const std::vector<PieSample>& samples,
                     const std::vector<std::string>& labels, bool saltScreen, PieForm form) {
    const bool automatic = form == PieForm::AutomaticRun;
    const bool window = form == PieForm::ResultsWindow;
    const std::int32_t m = arrays.phases;
    PieData out;
    std::string key;
    for (const std::string& label : labels) key += " " + label;
    key += " Other Amorph.";
    if (form == PieForm::DataSet && key.size() > 200) key.resize(200);
    out.text = "KEYTABLE " + key + "\r\n";
    for (std::int32_t s = 1; s <= arrays.samples && s <= static_cast<std::int32_t>(samples.size()); ++s) {
        const PieSample& sample = samples[static_cast<std::size_t>(s - 1)];
        const bool usable = arrays.Usable(s);
        const std::int32_t c = usable ? arrays.fractionCount[static_cast<std::size_t>(s)] : 1;
        const auto verdict = NumberFromText(sample.nearestKnownPhase, '.');
        const std::string prefix = "P" + std::to_string(s) + " ";
        if (saltScreen) {
            // An unusable result enters c as 1, which leaves the decision to the verdict: 2
            // qualifies, 0.9 or -99 does not.
            const bool like = c > 1 || (verdict && std::floor(*verdict) >= 1);
            if (like) {
                out.startingMaterials.push_back(s);
                out.text += prefix + "1\t0 1.0\r\n";
                continue;
            }
            ++out.notLikeStartingMaterial;
        }
        if (!usable || sample.nonCrystalline) {
            // With m = 3, a non-crystalline sample takes slot 5 whatever its fractions are, a
            // verdict of 2 takes slot 2, and a verdict of 0 or without a number takes slot 4.
            std::int32_t k = m + 1;
            if (sample.nonCrystalline) {
                k = m + 2;
            } else if (verdict) {
                const auto v = static_cast<std::int32_t>(std::lround(*verdict));
                if (window ? (v >= 1 && v <= m) : (v != 0 && v != -99)) k = v;
            }
            out.text += prefix + "1\t" + std::to_string(k) + " 1.0\r\n";
            continue;
        }
        std::string entries;
        std::int32_t pairs = 0;
        for (std::int32_t j = 1; j <= m; ++j) {
            if (!(arrays.Fraction(j, s) > 0)) continue;
            entries += " " + std::to_string(j) + " " +
                       (automatic ? FixedText(arrays.Fraction(j, s), 4, '.') : FractionText(arrays, j, s, '.'));
            ++pairs;
        }
        // c is the number of pairs on the line, so pie readers read the line as written.
        out.text += prefix + std::to_string(pairs < 1 ? 1 : pairs) + "\t" + entries + "\r\n";
    }
    return out;
}

// The checks all come before the first write, so every early return leaves the scale fractions as
// they were. An unreadable reference ends the step even when that phase is absent from the sample.
WeightOutcome ComputeWeightFractions(MixtureArrays& arrays, std::int32_t s,
                                     const std::vector<WeightReference>& references, int chkWT) {
    if (chkWT == 0) return WeightOutcome::NotComputed;
    const std::int32_t m = arrays.phases;
    int n = 0;
    bool incomplete = false;
    for (std::int32_t j = 1; j <= m; ++j) {
        if (j > static_cast<std::int32_t>(references.size()) || !references[static_cast<std::size_t>(j - 1)].fetched)
            return WeightOutcome::DatabaseError;
        const WeightReference& ref = references[static_cast<std::size_t>(j - 1)];
        if (arrays.Fraction(j, s) > 0 && ref.ignore != 1) {
            ++n;
            if (!ref.completeWT) incomplete = true;
        }
    }
    if (incomplete || n < 2 || n > kMaxWeightPhases) return WeightOutcome::NotComputed;

    std::vector<WeightPhase> phases;
    for (std::int32_t j = 1; j <= m; ++j) {
        const WeightReference& ref = references[static_cast<std::size_t>(j - 1)];
        if (!(arrays.Fraction(j, s) > 0) || ref.ignore == 1) continue;
        if (ref.abscoeff <= 0 || ref.density <= 0) return WeightOutcome::NotComputed;
        // The ratio must agree with the stored mustar to within 1: 100 / 2.5 = 40 passes against
        // 40.8 and fails against 41.5.
        const float mu = ref.abscoeff / ref.density;
        if (std::fabs(mu - ref.mustar) > 1.0f) return WeightOutcome::AbsorptionMismatch;
        phases.push_back({static_cast<float>(arrays.Fraction(j, s)), static_cast<float>(arrays.Error(j, s)), mu});
    }
    const std::vector<WeightFraction> w = WeightFractionsOf(phases);
    std::size_t k = 0;
    for (std::int32_t j = 1; j <= m; ++j) {
        if (arrays.Fraction(j, s) > 0 && k < w.size()) {
            arrays.Fraction(j, s) = w[k].weight;
            arrays.Error(j, s) = w[k].deviation;
            ++k;
        } else {
            arrays.Fraction(j, s) = 0;
        }
    }
    return WeightOutcome::Computed;
}

}  // namespace trov::app
