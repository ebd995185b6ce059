#pragma once
// The main program's object for one pattern. It owns exactly one record of the pattern
// library and keeps nothing else: every property is a named item of that record, so a
// value set here is at once what the library's functions see through mHandle().
//
// Reads of a missing item give a defined default. Typed reads that meet a value which is
// not a number raise ConversionError (variant_convert.h); writes report nothing.
//
// Operations on the pattern that belong to loading, processing and comparison live in their
// own source files, each implementing the members declared for it here.

#include <cstdint>
#include <string>
#include <string_view>

#include "pattern/talvex.h"
#include "platform/automation/variant.h"

namespace trov::app {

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

private:
    float SingleItem(std::string_view name, const Variant& defaultValue) const;
    void SingleItem(std::string_view name, float value);
    float DSpacing(std::string_view rawItem, std::string_view angleItem, std::int16_t defaultAngle) const;

    PatternHandle handle_;
};

}  // namespace trov::app
