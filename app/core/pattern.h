#pragma once
// The main program's object for one pattern. It owns exactly one record of the pattern
// library: every property is a named item of that record, so a value set here is at once what
// the library's functions see through mHandle(). Besides, it keeps which lines of its file the
// last load left out, for the caller to log; they are never stored with the pattern.
//
// Reads of a missing item give a defined default. Typed reads that meet a value which is
// not a number raise ConversionError (variant_convert.h); writes report nothing.
//
// Operations on the pattern that belong to loading, processing and comparison live in their
// own source files, each implementing the members declared for it here.

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/io/left_out_lines.h"
#include "pattern/talvex.h"
#include "platform/automation/variant.h"

namespace trov::app {

class DataArchive;

class Pattern {
public:
    Pattern();  // a new, empty record
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // This record becomes a deep copy of the source's; false when the copy failed or either
    // record is missing.
    bool Copy(const Pattern& source);
    void Clear();
    // The record's handle, 0 when the library could not create one.
    PatternHandle mHandle() const { return handle_; }
    bool exists(std::string_view name) const;
    bool Dirty() const;
    void SetClean();

    // The item's value; with a default, the default when the item is missing or a List.
    Variant GetItem(std::string_view name) const;
    Variant GetItem(std::string_view name, const Variant& defaultValue) const;
    // Null when missing; writing an empty or Null value removes the item.
    Variant item(std::string_view name) const;
    void item(std::string_view name, const Variant& value);
    void RemoveItem(std::string_view name);

    float StartAngle() const;  // "Start Angle", 0 when missing
    void StartAngle(float value);
    float EndAngle() const;  // "End Angle", 0 when missing
    void EndAngle(float value);
    // d-spacings of the 2-theta range (the raw range kept by a conversion when present).
    float Start_d() const;
    float End_d() const;
    float Wavelength() const;  // "Wavelength", -1 when missing

    Variant profile() const;
    void profile(const Variant& value);
    Variant ProcessedProfile() const;
    void ProcessedProfile(const Variant& value);
    Variant peaks() const;
    void peaks(const Variant& value);

    // "Chemical Name", else "Text Information:Name", else "(Unknown)".
    std::string ChemicalName() const;
    void ChemicalName(std::string_view name);
    std::string fileName() const;  // "Text Information:File Name", empty when missing
    void fileName(std::string_view name);

    // Single-precision items, 0 when missing.
    float density() const;
    void density(float value);
    float z() const;
    void z(float value);
    float cell_a() const;
    void cell_a(float value);
    float cell_b() const;
    void cell_b(float value);
    float cell_c() const;
    void cell_c(float value);
    float cell_alpha() const;
    void cell_alpha(float value);
    float cell_beta() const;
    void cell_beta(float value);
    float cell_gamma() const;
    void cell_gamma(float value);
    // The absorption coefficient, item "abscoeff" as everywhere else in the program.
    float abscoeff() const;
    void abscoeff(float value);

    // Name of the index-th (1-based) child of a List; empty when there is none.
    std::string GetIndItem(std::string_view listPath, std::int32_t index) const;

    // The library's codes, 0 on success.
    std::int32_t SaveToPATFile(const std::string& path) const;
    // A text file of intensities, with their x values when withAngles is true.
    std::int32_t SaveToTXTFile(const std::string& path, bool withAngles) const;

    // Processing (pattern_processing.cpp). Each hands its numeric work to one export of the
    // pattern library; arrays are the library's single-precision arrays with lower bound 1.
    //
    // 2-theta to d-spacings: keeps the 2-theta range as "StartAngle_raw"/"EndAngle_raw", takes
    // the d-spacings of the range as the new start and end, reverses the profile and resamples
    // it. Always an empty variant; a failure (such as a start angle of 0) goes to the caller and
    // leaves the pattern unchanged.
    Variant make_ds();
    // The profile's points in reverse order ("Processed Profile" untouched).
    void xflip_orig_data();
    // Normalises the processed profile (else the profile, copied as processed profile when there
    // is none) to the target; failures end the member quietly.
    void Normalise(float target);
    // As Normalise, then keeps only processed-profile points whose regional text has a digit,
    // the decimal separator and a digit in that order, or is "0", "1" or "-1"; others become 0.
    // Without a processed profile the normalised profile is also stored as processed profile.
    void Normalise_Save(float target);
    // Keeps the processed profile as "Spiked Profile" and removes cosmic-ray spikes from the
    // profile; a failure is written to the run log and the error log.
    void Raman_despike();
    // Damps the processed profile's points first .. last to value.
    void DampPattern(std::int16_t& first, std::int16_t& last, float& value);
    // Resamples the profile into "Processed Profile" at the program's resolution.
    void Interpolate();
    // Wavelet smoothing with the options dialog's factor (divided by 10 for Raman data), or
    // with the caller's factor.
    void SureSmooth();
    void SureSmooth(float& factor);
    // The smoothing of the processing before patterns are compared: a quick scan read onto the
    // grid has its noise judged at its own step.
    void SureSmoothScan(float factor);
    // Peak search; the caller's mode variable is set to 1.
    void PeakSearch(float threshold, std::int16_t& mode);
    // The background as a percentage of the profile (a single); empty without a record, the
    // 16-bit integer 0 after a failure.
    Variant AmorphousModel(bool subtract);
    // The background model; a jump tolerance of 0 or less takes (and hands back) the setting.
    void BackgroundModel(bool subtract, float& jumpTolerance);
    // The processed profile less its Raman background, as "Background Profile" (which the
    // pipeline then makes the processed profile); a failure is written to the run log and the
    // error log.
    void BackgroundRaman();
    // Fourier transform of the profile (items "Fourier Transform", "Fourier Counter", ...).
    void Fourier();
    // Fourier transform of the processed profile, which the transform then replaces.
    void FourierProc();
    // Derivative of the processed profile, which the derivative then replaces.
    void Derivative(std::int32_t order);

    // Positions (pattern_positions.cpp). Range conversion over the pattern's start and end and
    // the bounds of a profile array; none of them traps a failure: a flat range, a profile that
    // is not an array or an index outside it raises ConversionError.
    // (x - start) / (end - start) x (U - L) + L, rounded half to even, not clamped.
    std::int32_t AngleToIndex(float x, const Variant& profile) const;
    // The element at AngleToIndex(x).
    float AngleToIntensity(float x, const Variant& profile) const;
    // start + (end - start) x (index - 1) / (U - L): the index counts from 1 whatever L is.
    // Without a profile the pattern's own "Profile" is used.
    float IndexToAngle(std::int32_t index) const;
    float IndexToAngle(std::int32_t index, const Variant& profile) const;
    // Resolution conversion for peak indices: index / DataResolution + start; -1 when the
    // resolution setting is 0.
    float GetAngleFromIndex(std::int16_t index) const;
    // True when maximum and minimum intensity lie within 1 % of their mean, or the maximum is
    // within 0.01 of the average; also when the three intensity items are missing.
    bool IsAlmostConstantData() const;

    // Comparison and mixture operations (pattern_comparison.cpp). Each checks the handles, calls
    // one export of the pattern library and passes its outputs back; failures answer 0 (false
    // for checkWT) unless said otherwise. The pearson outputs receive a single.
    //
    // Spearman rank correlation with the other pattern; 0 when either record is missing.
    float spearman(const Pattern& other) const;
    float spearman(const Pattern& other, Variant& pearson) const;
    float Spearman_nice(PatternHandle other) const;
    float Spearman_nice(PatternHandle other, Variant& pearson) const;
    // Over the range from .. to with the other pattern moved by shift.
    float Spearman_range(const Pattern& other, float& shift, float& from, float& to, Variant& pearson) const;
    // With the other pattern moved by shift; only this pattern's record is tested.
    float Spearman2(const Pattern& other, float& shift) const;
    float Spearman2(const Pattern& other, float& shift, Variant& pearson) const;
    // Whether "cell_vol", "form_mass" and "abscoeff" are positive numbers (weight fractions
    // need all three); false at the first that is not.
    bool checkWT() const;
    // Kolmogorov-Smirnov test of two point ranges; d 1, probability 0 and pearson 0 when either
    // record is missing or the test fails.
    void KolSmir_OnePeak(const Pattern& other, std::int32_t from1, std::int32_t to1, std::int32_t from2,
                         std::int32_t to2, float& d, float& probability, float& pearson) const;
    // Hands a reference database and its sample (by record index) to the mixture analysis:
    // stepwise regression when ZTuseQuantRegression is 1, else the decomposition. from and to
    // (both 0: the sample's range) and the log file (the run log when AutoRegressWriteLog is 1)
    // are handed back as used. The analysis's result, 0 when it could not be called.
    std::int32_t sendpats(Pattern& sample, std::int32_t index, DataArchive& database, float& from, float& to,
                          std::int32_t maxRefs, std::int16_t unused, float singularTolerance, float peakFraction,
                          std::int16_t passes, std::int16_t useMaxIntensity, std::string& logFile);
    // The chi-square export's value (-1); raises its failures.
    float ch_sq_0(Variant& values, std::int32_t& n, float& probability) const;
    // The linear absorption coefficient from the crystallographic data; density, cell volume and
    // formula mass receive what the library computed. 0, after a message, when the call fails.
    float calc_absCoeff(float& radiation, float& z, float& density, float& a, float& b, float& c, float& alpha,
                        float& beta, float& gamma, std::string& formula, float& cellVolume, float& formulaMass) const;
    // Pairs this pattern's peaks with the other's, greedily in the order of this pattern's
    // peaks, nearest within the tolerance (strictly); map (16-bit, lower bound 1) holds for each
    // of the other's peaks the number of its partner here, or -1. Raises a division by zero when
    // DataResolution is 0 and there are peaks to place.
    void GetCorrespondingPeaks(const Pattern& other, float tolerance, std::int16_t& matched, std::int16_t& unmatched,
                               Variant& map) const;

    // Loading a measured pattern from a file, the reader chosen by the file name
    // (pattern_loader.cpp); the status of the reader, or of a refusal before it
    // (pattern_loader.h), 0 when the pattern was loaded.
    std::int32_t LoadFromFile(const std::string& path, const std::string& dataType);
    // The lines of the file that the last load left out, and why (text patterns); none after
    // Clear or another load.
    const pattern::io::LeftOutLines& LinesLeftOut() const { return linesLeftOut_; }
    // The readers of the main program itself: 0 when read, -1 otherwise. They fill this
    // object; the handle argument is not used (xrdml_reader.cpp, opus_reader.cpp).
    std::int16_t Pattern_LoadXRDML(PatternHandle handle, const std::string& path);
    std::int16_t Pattern_LoadOPUS(PatternHandle handle, const std::string& path);

private:
    // A RAW file, plain or packed in a ZIP container (packed_raw.cpp).
    std::int32_t LoadRAWFile(PatternHandle handle, const std::string& path);

    float SingleItem(std::string_view name, const Variant& defaultValue) const;
    void SingleItem(std::string_view name, float value);
    float DSpacing(std::string_view rawItem, std::string_view angleItem, std::int16_t defaultAngle) const;

    PatternHandle handle_;
    pattern::io::LeftOutLines linesLeftOut_;
};

}  // namespace trov::app
