/*
 * Gives one pattern record of the library a typed C++ face. Property reads and writes pass through
 * the two item overloads, which call the library with the record's handle and an item name; typed
 * reads add a default for Null and a conversion to single precision or text. The d-spacings are
 * not stored by these members but computed from the angle and wavelength items on each call. Only
 * the list of left-out lines lives outside the record, so Clear has to reset both.
 */
#include "app/core/pattern.h"

#include <cmath>

#include "app/core/live_options.h"
#include "app/core/variant_convert.h"
#include "pattern/reader_exports.h"

namespace trov::app {

namespace {

// The library takes paths as NUL-terminated texts.
std::string Path(std::string_view name) { return std::string(name); }

// A text, which SingleItem converts like a stored value. Built once, on first use, and shared by
// the getters below.
const Variant& ZeroText() {
    static const Variant zero = Variant::Str(BStr("0.0"));
    return zero;
}

}  // namespace

Pattern::Pattern() : handle_(Pattern_New()) {}

Pattern::~Pattern() { Pattern_Destroy(&handle_); }

// The library takes the source first and the destination second. Its result is compared with
// VARIANT_FALSE because VARIANT_TRUE is -1, not 1. The left-out lines are not copied.
bool Pattern::Copy(const Pattern& source) { return Pattern_Copy(source.handle_, handle_) != VARIANT_FALSE; }

void Pattern::Clear() {
    Pattern_Clear(handle_);
    linesLeftOut_ = {};
}

// A string_view need not end in NUL, hence the Path copy; that temporary lives until the end of
// the full expression, so the pointer stays valid during the call.
bool Pattern::exists(std::string_view name) const { return Pattern_ItemExists(handle_, Path(name).c_str()) != VARIANT_FALSE; }

bool Pattern::Dirty() const { return Pattern_IsDirty(handle_) != VARIANT_FALSE; }

void Pattern::SetClean() { Pattern_SetClean(handle_); }

Variant Pattern::item(std::string_view name) const {
    Variant value;
    Pattern_GetItem(&value, handle_, Path(name).c_str());
    return value;
}

void Pattern::item(std::string_view name, const Variant& value) { Pattern_SetItem(handle_, Path(name).c_str(), &value); }

void Pattern::RemoveItem(std::string_view name) { Pattern_RemoveItem(handle_, Path(name).c_str()); }

Variant Pattern::GetItem(std::string_view name) const { return item(name); }

Variant Pattern::GetItem(std::string_view name, const Variant& defaultValue) const {
    Variant value = item(name);
    // Only Null is replaced: a stored 0 comes back as 0, not as the default.
    return value.isNull() ? defaultValue : value;
}

// The default goes through the same conversion as a stored value, so it may be an integer or a
// numeric text.
float Pattern::SingleItem(std::string_view name, const Variant& defaultValue) const {
    return ToSingle(GetItem(name, defaultValue));
}

void Pattern::SingleItem(std::string_view name, float value) { item(name, Variant::R4(value)); }

float Pattern::StartAngle() const { return SingleItem("Start Angle", Variant::I2(0)); }
void Pattern::StartAngle(float value) { SingleItem("Start Angle", value); }
float Pattern::EndAngle() const { return SingleItem("End Angle", Variant::I2(0)); }
void Pattern::EndAngle(float value) { SingleItem("End Angle", value); }
// -1 cannot be a real wavelength, so callers can tell a missing item from a stored one.
float Pattern::Wavelength() const { return SingleItem("Wavelength", Variant::I2(-1)); }

// Bragg's law, d = wavelength / (2 sin theta). With a 2-theta of 30 and a wavelength of 1.54,
// theta is 15 degrees, its sine 0.2588 and d about 2.975.
float Pattern::DSpacing(std::string_view rawItem, std::string_view angleItem, std::int16_t defaultAngle) const {
    // The raw item holds the 2-theta range a pattern had before it was turned into d-spacings.
    const std::string_view source = item(rawItem).isNull() ? angleItem : rawItem;
    // The default counts only when both items are missing, as source then names the absent angle
    // item.
    const float angle = SingleItem(source, Variant::I2(defaultAngle));
    // The items hold 2-theta in degrees; the law needs theta in radians.
    const double theta = static_cast<double>(angle / 2.0f) * (3.141592654 / 180.0);
    float wavelength = 0.0f;
    const Variant stored = item("Wavelength");
    // A stored wavelength of 0 or less counts as unset and gives way to the live one. A stored
    // value that is not a number raises ConversionError instead of falling back.
    if (!stored.isNull() && ToSingle(stored) > 0.0f)
        wavelength = ToSingle(stored);
    else
        wavelength = LiveWavelength();
    const double sine = std::sin(theta);
    // Reached with a stored angle of 0; floating-point division would otherwise give infinity
    // without any error.
    if (sine == 0.0) throw ConversionError("Division by zero");
    return NarrowToSingle(wavelength / (2.0 * sine));
}

// The default of 180 makes theta 90 degrees and the sine 1, so d is half the wavelength, the
// smallest value the law allows. A larger angle means a smaller d, so for a rising range End_d
// lies below Start_d.
float Pattern::End_d() const { return DSpacing("EndAngle_raw", "End Angle", 180); }
float Pattern::Start_d() const { return DSpacing("StartAngle_raw", "Start Angle", 2); }

Variant Pattern::profile() const { return item("Profile"); }
void Pattern::profile(const Variant& value) { item("Profile", value); }
Variant Pattern::ProcessedProfile() const { return item("Processed Profile"); }
void Pattern::ProcessedProfile(const Variant& value) { item("Processed Profile", value); }
Variant Pattern::peaks() const { return item("Peaks"); }
void Pattern::peaks(const Variant& value) { item("Peaks", value); }

std::string Pattern::ChemicalName() const {
    Variant v = item("Chemical Name");
    if (v.isNull()) v = item("Text Information:Name");
    if (v.isNull()) return "(Unknown)";
    return ToText(v);
}

// Writes the item that the getter looks at first, so a name set here hides "Text Information:Name"
// without changing it.
void Pattern::ChemicalName(std::string_view name) { item("Chemical Name", Variant::Str(BStr(name))); }

std::string Pattern::fileName() const {
    return ToText(GetItem("Text Information:File Name", Variant::Str(BStr(""))));
}

void Pattern::fileName(std::string_view name) { item("Text Information:File Name", Variant::Str(BStr(name))); }

// This getter and those down to abscoeff give 0 only for a Null item; a stored value that is not a
// number raises ConversionError.
float Pattern::density() const { return SingleItem("Density", ZeroText()); }
void Pattern::density(float value) { SingleItem("Density", value); }
float Pattern::z() const { return SingleItem("Z", ZeroText()); }
void Pattern::z(float value) { SingleItem("Z", value); }
float Pattern::cell_a() const { return SingleItem("cell_a", ZeroText()); }
void Pattern::cell_a(float value) { SingleItem("cell_a", value); }
float Pattern::cell_b() const { return SingleItem("cell_b", ZeroText()); }
void Pattern::cell_b(float value) { SingleItem("cell_b", value); }
float Pattern::cell_c() const { return SingleItem("cell_c", ZeroText()); }
void Pattern::cell_c(float value) { SingleItem("cell_c", value); }
float Pattern::cell_alpha() const { return SingleItem("cell_alpha", ZeroText()); }
void Pattern::cell_alpha(float value) { SingleItem("cell_alpha", value); }
float Pattern::cell_beta() const { return SingleItem("cell_beta", ZeroText()); }
void Pattern::cell_beta(float value) { SingleItem("cell_beta", value); }
float Pattern::cell_gamma() const { return SingleItem("cell_gamma", ZeroText()); }
void Pattern::cell_gamma(float value) { SingleItem("cell_gamma", value); }
float Pattern::abscoeff() const { return SingleItem("abscoeff", ZeroText()); }
void Pattern::abscoeff(float value) { SingleItem("abscoeff", value); }

std::string Pattern::GetIndItem(std::string_view listPath, std::int32_t index) const {
    return Pattern_GetIndItemName(handle_, Path(listPath).c_str(), index).str();
}

std::int32_t Pattern::SaveToPATFile(const std::string& path) const { return Pattern_SavePAT(handle_, path.c_str()); }

std::int32_t Pattern::SaveToTXTFile(const std::string& path, bool withAngles) const {
    // The flag is passed as 1 or 0, not as VARIANT_TRUE, which is -1.
    return Pattern_SaveTXT(handle_, path.c_str(), withAngles ? 1 : 0);
}

}  // namespace trov::app
