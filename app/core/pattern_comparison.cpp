// Comparison and mixture members of the pattern object: the rank-correlation and peak tests,
// the pairing of peaks, the weight-fraction check, the absorption coefficient and the hand-over
// of a database to the mixture analysis.

#include <cmath>
#include <limits>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/live_options.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "platform/prompter.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "pattern/quant_exports.h"
#include "pattern/similarity_exports.h"

namespace trov::app {

namespace {

// A peak array's elements as profile indices.
std::vector<double> PeakIndices(const Variant& peaks) {
    const SafeArray& a = *peaks.deref().array();
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(a.count()));
    for (std::int32_t i = a.lowerBound(); i <= a.upperBound(); ++i) {
        switch (a.elementType()) {
        case VT_I4: out.push_back(a.at<std::int32_t>(i)); break;
        case VT_I2: out.push_back(a.at<std::int16_t>(i)); break;
        case VT_R4: out.push_back(a.at<float>(i)); break;
        case VT_R8: out.push_back(a.at<double>(i)); break;
        case VT_UI1: out.push_back(a.at<std::uint8_t>(i)); break;
        case VT_VARIANT: out.push_back(ToSingle(a.at<Variant>(i))); break;
        default: throw ConversionError("Type mismatch");
        }
    }
    return out;
}

}  // namespace

float Pattern::spearman(const Pattern& other) const {
    if (handle_ == 0 || other.handle_ == 0) return 0.0f;
    try {
        return Spearman_Match(handle_, other.handle_, nullptr);
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::spearman(const Pattern& other, Variant& pearson) const {
    if (handle_ == 0 || other.handle_ == 0) return 0.0f;
    try {
        float p = 0.0f;
        const float r = Spearman_Match(handle_, other.handle_, &p);
        pearson = Variant::R4(p);
        return r;
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::Spearman_nice(PatternHandle other) const {
    if (handle_ == 0 || other == 0) return 0.0f;
    try {
        return Spearman_Match(handle_, other, nullptr);
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::Spearman_nice(PatternHandle other, Variant& pearson) const {
    if (handle_ == 0 || other == 0) return 0.0f;
    try {
        float p = 0.0f;
        const float r = Spearman_Match(handle_, other, &p);
        pearson = Variant::R4(p);
        return r;
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::Spearman_range(const Pattern& other, float& shift, float& from, float& to, Variant& pearson) const {
    if (handle_ == 0 || other.handle_ == 0) return 0.0f;
    try {
        float p = 0.0f;
        const float r = Spearman_Match_range(handle_, other.handle_, shift, &p, from, to);
        pearson = Variant::R4(p);
        return r;
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::Spearman2(const Pattern& other, float& shift) const {
    if (handle_ == 0) return 0.0f;
    try {
        return Spearman_Match2(handle_, other.handle_, shift, nullptr);
    } catch (...) {
        return 0.0f;
    }
}

float Pattern::Spearman2(const Pattern& other, float& shift, Variant& pearson) const {
    if (handle_ == 0) return 0.0f;
    try {
        float p = 0.0f;
        const float r = Spearman_Match2(handle_, other.handle_, shift, &p);
        pearson = Variant::R4(p);
        return r;
    } catch (...) {
        return 0.0f;
    }
}

bool Pattern::checkWT() const {
    try {
        for (const char* name : {"cell_vol", "form_mass", "abscoeff"}) {
            const auto value = NumericValue(item(name));
            if (!value || !(*value > 0.0)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void Pattern::KolSmir_OnePeak(const Pattern& other, std::int32_t from1, std::int32_t to1, std::int32_t from2,
                              std::int32_t to2, float& d, float& probability, float& pearson) const {
    auto none = [&] {
        d = 1.0f;
        probability = 0.0f;
        pearson = 0.0f;
    };
    if (handle_ == 0 || other.handle_ == 0) return none();
    try {
        KolSmir_Peak_Match(handle_, other.handle_, from1, to1, from2, to2, &d, &probability, &pearson);
    } catch (...) {
        none();
    }
}

std::int32_t Pattern::sendpats(Pattern& sample, std::int32_t index, DataArchive& database, float& from, float& to,
                               std::int32_t maxRefs, std::int16_t /*unused*/, float singularTolerance,
                               float peakFraction, std::int16_t passes, std::int16_t useMaxIntensity,
                               std::string& logFile) {
    const Settings& s = Prefs();
    try {
        if (s.AutoRegressWriteLog == 1) logFile = RunLogFile();
    } catch (...) {
    }
    try {
        if (from == 0.0f && to == 0.0f) {
            from = sample.StartAngle();
            to = sample.EndAngle();
        }
    } catch (...) {
    }
    try {
        const ArchiveHandle hd = database.GetHandle();
        if (s.ZTuseQuantRegression == 1) {
            return quantRegression(hd, NarrowToInteger(index), from, to, maxRefs, singularTolerance, peakFraction, passes, 1,
                                   logFile.c_str(), s.RegressMinR2, s.RegressMaxRprof, s.RegressProbIn,
                                   s.RegressProbOut);
        }
        if (EditionName() != "TROV-1D VCD") {
            return send_db(hd, index, from, to, maxRefs, singularTolerance, peakFraction, passes, useMaxIntensity, 0);
        }
        return send_db(hd, index, from, to, maxRefs, singularTolerance, peakFraction, passes,
                       CurrentLiveOptions().UseRawScale(), 1);
    } catch (...) {
        return 0;
    }
}

float Pattern::ch_sq_0(Variant& values, std::int32_t& n, float& probability) const {
    float dropped = 0.0f;
    return chi_sq_0(&values, n, &probability, &dropped);
}

float Pattern::calc_absCoeff(float& radiation, float& z, float& density, float& a, float& b, float& c, float& alpha,
                             float& beta, float& gamma, std::string& formula, float& cellVolume,
                             float& formulaMass) const {
    try {
        float linear = 0.0f;
        const std::string table = Prefs().dbpath;
        calcAbsCoeff(radiation, z, &density, a, b, c, alpha, beta, gamma, formula.c_str(), &cellVolume, &formulaMass,
                     &linear, table.c_str());
        return linear;
    } catch (...) {
        MsgBox("Sorry, an error occurred when trying to calculate the absorption coefficient. Please check the "
               "details or enter them manually");
        return 0.0f;
    }
}

void Pattern::GetCorrespondingPeaks(const Pattern& other, float tolerance, std::int16_t& matched,
                                    std::int16_t& unmatched, Variant& map) const {
    map = Variant::Null();
    matched = 0;
    unmatched = 0;
    const Variant otherPeaks = other.peaks();
    const Variant thisPeaks = peaks();
    if (!IsArray(otherPeaks) || !IsArray(thisPeaks)) return;
    const std::int16_t nOther = NarrowToInteger(otherPeaks.deref().array()->upperBound());
    const std::int16_t nThis = NarrowToInteger(thisPeaks.deref().array()->upperBound());
    const std::vector<double> otherIndex = PeakIndices(otherPeaks);
    const std::vector<double> thisIndex = PeakIndices(thisPeaks);

    std::vector<std::int16_t> partner(static_cast<std::size_t>(std::max<std::int16_t>(nOther, 0)), -1);
    const float resolution = Prefs().DataResolution;
    auto position = [resolution](double index, float start) {
        if (resolution == 0.0f) throw ConversionError("Division by zero");
        return static_cast<float>(index) / resolution + start;
    };
    const float thisStart = StartAngle();
    const float otherStart = other.StartAngle();
    for (std::int16_t j = 1; j <= nThis; ++j) {
        const float xj = position(thisIndex.at(static_cast<std::size_t>(j - 1)), thisStart);
        float best = 2.0f * tolerance;
        std::int16_t found = 0;
        for (std::int16_t i = 1; i <= nOther; ++i) {
            if (partner[static_cast<std::size_t>(i - 1)] != -1) continue;
            const float dist = std::fabs(xj - position(otherIndex.at(static_cast<std::size_t>(i - 1)), otherStart));
            if (dist < tolerance && dist < best) {
                found = i;
                best = dist;
            }
        }
        if (found >= 1) {
            partner[static_cast<std::size_t>(found - 1)] = j;
            ++matched;
        } else {
            ++unmatched;
        }
    }
    map = Variant::Array(SafeArray::FromValues(VT_I2, partner.data(), static_cast<std::int32_t>(partner.size())));
}

}  // namespace trov::app
