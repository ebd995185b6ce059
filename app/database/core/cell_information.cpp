/*
 * Keeps the cell page's text boxes and result labels in step with a pattern's items. The Show
 * methods fill the texts from the pattern; Update checks the boxes, calculates absorption, volume,
 * density and mass, and writes both labels and items; EnterManually does the same for values typed
 * by hand. The labels are working state too: the mass absorption is worked out from the absorption
 * and density labels, so those have to be set before it is asked for.
 */
#include "app/database/core/cell_information.h"

#include <array>
#include <functional>
#include <optional>

#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// Gives no value for text that is not a number, which lets callers test input without catching a
// conversion error.
std::optional<double> TextNumber(const std::string& text) { return NumericValue(Variant::Str(BStr(text))); }

bool PositiveText(const std::string& text) {
    const std::optional<double> v = TextNumber(text);
    return v && *v > 0;
}

// A value reduced to two decimals the way the page does it: written "#0.00" and read back.
float TwoDecimals(float value) {
    // For example 12.3456 is written as 12.35 and read back as the single 12.35. Formatting and
    // parsing both follow the regional settings, so the decimal sign agrees.
    const std::optional<float> back = ParseRegionalSingle(RegionalFormat(value, "#0.00"));
    if (!back) throw ConversionError("Type mismatch");
    return *back;
}

std::string Shown(float value) { return RegionalGeneralText(value); }

// Runs one step of a display routine; a step that fails leaves its control as it was.
void Step(const std::function<void()>& step) {
    // In the steps below the value is read before it is assigned, so an exception leaves the old
    // text standing. Each box gets its own step so that one failure does not keep the others from
    // being filled.
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

// A zero stands for a value not set and is replaced in the box only: lengths and Z become 1,
// angles 90. The pattern itself is not changed until Update writes the boxes back.
void CellInformation::ShowCell(const Pattern& pattern) {
    Step([&] { txtZ = Shown(pattern.z()); });
    Step([&] { txta = Shown(pattern.cell_a()); });
    Step([&] { txtb = Shown(pattern.cell_b()); });
    Step([&] { txtc = Shown(pattern.cell_c()); });
    Step([&] { txtAlpha = Shown(pattern.cell_alpha()); });
    Step([&] { txtBeta = Shown(pattern.cell_beta()); });
    Step([&] { txtGamma = Shown(pattern.cell_gamma()); });
    for (std::string* box : {&txta, &txtb, &txtc, &txtZ})
        if (*box == "0") *box = "1";
    for (std::string* box : {&txtAlpha, &txtBeta, &txtGamma})
        if (*box == "0") *box = "90";
}

// An item that is missing a positive number leaves its label alone, which also covers the -1 that
// Update stores for a failed absorption. Items held as text are shown exactly as written, others
// as a formatted single. The mass absorption comes last because it reads two of the labels filled
// here.
void CellInformation::ShowCalculatedValues(const Pattern& pattern) {
    const std::array<std::pair<const char*, std::string*>, 4> pairs{{
        {"abscoeff", &lblAbs},
        {"cell_vol", &lblCellVol},
        {"form_mass", &lblMass},
        {"Density", &lblDens},
    }};
    for (const auto& [name, label] : pairs) {
        Step([&, name = name, label = label] {
            const Variant value = pattern.item(name);
            const std::optional<double> number = NumericValue(value);
            if (!number || !(*number > 0)) return;
            *label = value.deref().kind() == VT_BSTR ? value.deref().bstr().str() : Shown(static_cast<float>(*number));
        });
    }
    Step([&] {
        float q = 0;
        if (MassAbsorption(q)) lblMassAbs = Shown(q);
    });
}

// The result tells whether the pattern has its own contents, not whether reading them worked;
// without them the formula text is offered instead.
bool CellInformation::ShowContents(const Pattern& pattern, const std::string& formulaText) {
    if (!pattern.exists("Contents")) {
        txtContents = formulaText;
        return false;
    }
    Step([&] { txtContents = ToText(pattern.item("Contents")); });
    return true;
}

// Tests presence only, so an item holding zero still counts.
bool CellInformation::HasCompleteCell(const Pattern& pattern) {
    for (const char* name : {"Contents", "Z", "cell_a", "cell_b", "cell_c", "cell_alpha", "cell_beta", "cell_gamma"})
        if (!pattern.exists(name)) return false;
    return true;
}

// Divides linear absorption by density, both taken from the labels, and rounds to two decimals:
// 100 over 3 gives 33.33. The positive checks rule out a division by zero, and value is left
// untouched when the result is false.
bool CellInformation::MassAbsorption(float& value) const {
    const std::optional<double> density = TextNumber(lblDens);
    const std::optional<double> linear = TextNumber(lblAbs);
    if (!density || !linear || !(*density > 0) || !(*linear > 0)) return false;
    value = TwoDecimals(static_cast<float>(*linear) / static_cast<float>(*density));
    return true;
}

// Checks run first, and each refusal returns before any label or item has changed. All seven boxes
// must be numeric, but only the lengths and angles must also be positive.
bool CellInformation::Update(Pattern& pattern, int anodeIndex) {
    for (const std::string* box : {&txtb, &txtZ, &txta, &txtc, &txtAlpha, &txtBeta, &txtGamma}) {
        if (!TextNumber(*box)) {
            MsgBox(kCellNotNumeric);
            return false;
        }
    }
    std::string contents = txtContents;
    // Any opening parenthesis is refused, not just the placeholder text.
    if (contents == "(Unknown)" || contents.find('(') != std::string::npos) {
        MsgBox(kCellContentsRefused);
        return false;
    }
    for (const std::string* box : {&txtb, &txta, &txtc, &txtGamma, &txtBeta, &txtAlpha}) {
        if (!PositiveText(*box)) {
            MsgBox(kCellNotPositive);
            return false;
        }
    }

    float radiation = static_cast<float>(anodeIndex);
    float z = TextToSingle(txtZ), a = TextToSingle(txta), b = TextToSingle(txtb), c = TextToSingle(txtc);
    float alpha = TextToSingle(txtAlpha), beta = TextToSingle(txtBeta), gamma = TextToSingle(txtGamma);
    float density = 0, volume = 0, mass = 0;
    // The suffix goes on a separate string for the calculation, so the contents stored at the end
    // stay as entered.
    std::string formula = contents + " |";
    const float linear =
        pattern.calc_absCoeff(radiation, z, density, a, b, c, alpha, beta, gamma, formula, volume, mass);

    const float abs2 = TwoDecimals(linear);
    lblAbs = Shown(abs2);
    pattern.item("abscoeff", Variant::R4(abs2));
    // Volume, density and mass start at 0 and are filled by the calculation. One that is not
    // positive gets a hint in its label, and its item keeps its earlier value.
    if (volume > 0) {
        const float v = TwoDecimals(volume);
        lblCellVol = Shown(v);
        pattern.item("cell_vol", Variant::R4(v));
    } else {
        lblCellVol = kCheckCellDims;
    }
    if (density > 0) {
        const float d = TwoDecimals(density);
        lblDens = Shown(d);
        pattern.item("Density", Variant::R4(d));
    } else {
        lblDens = kCheckCellDims;
    }
    // Has to follow the absorption step above: without a formula mass, the coefficient already
    // shown and stored there is replaced by the hint and -1.
    if (mass > 0) {
        const float m = TwoDecimals(mass);
        lblMass = Shown(m);
        pattern.item("form_mass", Variant::R4(m));
    } else {
        lblMass = kCheckContents;
        lblAbs = kCheckContents;
        pattern.item("abscoeff", Variant::I2(-1));
    }
    float q = 0;
    if (MassAbsorption(q)) {
        lblMassAbs = Shown(q);
        pattern.item("mustar", Variant::R4(q));
    }

    pattern.z(z);
    pattern.cell_a(a);
    pattern.cell_b(b);
    pattern.cell_c(c);
    pattern.cell_alpha(alpha);
    pattern.cell_beta(beta);
    pattern.cell_gamma(gamma);
    pattern.item("Contents", Variant::Str(BStr(contents)));
    return true;
}

// The four values are independent: one that is empty, not numeric or not positive leaves its label
// and item as they were. The coefficient is stored as a single, the other three as the typed text,
// which ShowCalculatedValues later shows unchanged.
void CellInformation::EnterManually(Pattern& pattern, const ManualValues& values) {
    if (PositiveText(values.absCoeff)) {
        const float linear = TextToSingle(values.absCoeff);
        lblAbs = Shown(linear);
        pattern.item("abscoeff", Variant::R4(linear));
    }
    if (PositiveText(values.cellVolume)) {
        lblCellVol = values.cellVolume;
        pattern.item("cell_vol", Variant::Str(BStr(values.cellVolume)));
    }
    if (PositiveText(values.formulaMass)) {
        lblMass = values.formulaMass;
        pattern.item("form_mass", Variant::Str(BStr(values.formulaMass)));
    }
    if (PositiveText(values.density)) {
        lblDens = values.density;
        pattern.item("Density", Variant::Str(BStr(values.density)));
    }
    // The item follows what was just worked out, so that weight fractions never read a
    // coefficient left over from other values.
    float q = 0;
    // Stays false if the calculation throws inside the step, so a failure also ends in removing
    // the item.
    bool shown = false;
    Step([&] { shown = MassAbsorption(q); });
    if (shown) {
        lblMassAbs = Shown(q);
        pattern.item("mustar", Variant::R4(q));
    } else {
        pattern.RemoveItem("mustar");
    }
}

}  // namespace trov::app
