#pragma once
// The unit-cell part of the pattern editor's "Advanced" page without its window: the texts of
// the entry boxes and of the result labels, filled from a pattern, the Update calculation
// (cell volume, formula mass, density, linear and mass absorption coefficients) and the values
// typed into the manual-entry dialog. The editor copies the box texts in before each command and
// shows the texts after it.
//
// Numbers on the page are in the regional format; messages go through the prompter.

#include <string>

#include "app/core/pattern.h"

namespace trov::app {

constexpr const char* kNotEnoughInformation = "<Not enough information>";
constexpr const char* kCellNotNumeric =
    "All fields except Unit Cell contents must contain numerical values greater than zero.";
constexpr const char* kCellContentsRefused =
    "Please ensure the Unit cell contents are of the type Atom Symbol Number etc.\r"
    "For example, C3 H6 0, C3,H6,0 would be valid entries.\r"
    "Please do not use brackets within the formula.";
constexpr const char* kCellNotPositive = "Please ensure that all of the unit cell dimensions are positive, non-zero numbers.";
constexpr const char* kCheckCellDims = "<Error - please check cell dims>";
constexpr const char* kCheckContents = "<Error - please check contents>";

// The four boxes of the manual-entry dialog, as typed.
struct ManualValues {
    std::string density;
    std::string absCoeff;
    std::string cellVolume;
    std::string formulaMass;
};

class CellInformation {
public:
    // Entry boxes.
    std::string txta = "0.0000", txtb = "0.0000", txtc = "0.0000";
    std::string txtAlpha = "0.0000", txtBeta = "0.0000", txtGamma = "0.0000";
    std::string txtZ = "0.0000";
    std::string txtContents = "0.0000";
    // Result labels.
    std::string lblCellVol = kNotEnoughInformation;
    std::string lblMass = kNotEnoughInformation;
    std::string lblAbs = kNotEnoughInformation;
    std::string lblDens = kNotEnoughInformation;
    std::string lblMassAbs = kNotEnoughInformation;

    // The cell boxes from the pattern's Z and cell items; a box whose text is exactly "0" (a
    // missing item) shows "1" (edges, Z) or "90" (angles). An item that is no number leaves
    // its box as it was.
    void ShowCell(const Pattern& pattern);
    // The labels of "abscoeff", "cell_vol", "form_mass" and "Density" when the item is a number
    // above 0 (a text item as typed); then the mass absorption label.
    void ShowCalculatedValues(const Pattern& pattern);
    // The contents box: the item "Contents", or the formula text when there is none. True when
    // the pattern has "Contents".
    bool ShowContents(const Pattern& pattern, const std::string& formulaText);
    // Whether the pattern holds everything an Update reads back from the page without the
    // user: "Contents", "Z" and the six cell items.
    static bool HasCompleteCell(const Pattern& pattern);

    // The Update command: checks the boxes, calculates with the anode list's index and stores
    // the results and the boxes in the pattern. False when a check refused the boxes (its
    // message shown, nothing changed).
    bool Update(Pattern& pattern, int anodeIndex);
    // The manual values: each one that is a number above 0 goes to its label and item; the mass
    // absorption label follows, and "mustar" is written as shown (removed when none is shown).
    void EnterManually(Pattern& pattern, const ManualValues& values);

private:
    // The linear coefficient over the density as the labels show them (two decimals), when both
    // labels hold numbers above 0.
    bool MassAbsorption(float& value) const;
};

}  // namespace trov::app
