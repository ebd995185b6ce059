/*
 * Edits the highlighting of correlation tables for two separate groups of settings through one
 * dialog. Each launcher picks a HighlightKeys table, fills a fresh frmColourPicker through it,
 * shows the dialog and, unless doneCancel is set, writes the controls back through the same table.
 * The dialog keeps the picked colours as the background colours of its boxes, so nothing reaches
 * the settings before OK. OK is accepted only when the number boxes convert, which the storing
 * functions rely on.
 */
#include "app/options/frm_colour_picker.h"

#include <array>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "app/options/option_rules.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The index ties a row together: txtColour(i) is the threshold and frmColour(i) the colour box of
// row i. The loops below run over 0 to 4, so a sixth row would need changes there and in
// HighlightKeys as well.
constexpr ControlSpec kDesign[] = {
    {K::CheckBox, "chkDoColour", -1, "Colour cells to highlight correlations", ""},
    {K::Label, "Label3", 0, "Greater than              highlight as:", ""},
    {K::TextBox, "txtColour", 0, "0.2", ""},
    {K::Label, "frmColour", 0, "", ""},
    {K::Label, "Label3", 1, "Greater than              highlight as:", ""},
    {K::TextBox, "txtColour", 1, "0.4", ""},
    {K::Label, "frmColour", 1, "", ""},
    {K::Label, "Label3", 2, "Greater than              highlight as:", ""},
    {K::TextBox, "txtColour", 2, "0.6", ""},
    {K::Label, "frmColour", 2, "", ""},
    {K::Label, "Label3", 3, "Greater than              highlight as:", ""},
    {K::TextBox, "txtColour", 3, "0.8", ""},
    {K::Label, "frmColour", 3, "", ""},
    {K::Label, "Label3", 4, "Greater than              highlight as:", ""},
    {K::TextBox, "txtColour", 4, "1.0", ""},
    {K::Label, "frmColour", 4, "", ""},
    {K::Label, "Label4", -1, "[Click in coloured box to change highlight colour]", ""},
    {K::Label, "Label1", -1, "Do not apply when number of items is more than", ""},
    {K::TextBox, "txtMaxHighlightNumber", -1, "500", ""},
    {K::Label, "Label2", -1, "Minimum cell size is", ""},
    {K::TextBox, "txtCellSize", -1, "1000", ""},
    {K::CheckBox, "chkBold", -1, "Highlight absolute correlations in bold above:", ""},
    {K::TextBox, "txtBold", -1, "0.8", ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
    {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
};

// The item limit and the cell size are tested here as Single and again below as Integer. Text such
// as "abc" fails this list and gets the general message, while 70000 passes it and is refused by
// the second list with a message naming the box.
constexpr ConvertingBox kNumericEntries[] = {
    {"txtColour", 0, NumberKind::Single, ""}, {"txtColour", 1, NumberKind::Single, ""},
    {"txtColour", 2, NumberKind::Single, ""}, {"txtColour", 3, NumberKind::Single, ""},
    {"txtColour", 4, NumberKind::Single, ""}, {"txtMaxHighlightNumber", -1, NumberKind::Single, ""},
    {"txtCellSize", -1, NumberKind::Single, ""}, {"txtBold", -1, NumberKind::Single, ""},
};
// The two whole-number settings: a number beyond 16 bits is refused rather than stored part-way.
constexpr ConvertingBox kWholeNumbers[] = {
    {"txtMaxHighlightNumber", -1, NumberKind::Integer, "The number of items"},
    {"txtCellSize", -1, NumberKind::Integer, "The minimum cell size"},
};

// One edition's keys of the highlighting.
struct HighlightKeys {
    // Pointers to members of Settings, so the same fill and store code serves both editions.
    // Position i in both arrays belongs to row i of the dialog.
    std::int16_t Settings::*on;
    std::array<float Settings::*, 5> numbers;
    std::array<std::int32_t Settings::*, 5> colours;
};

constexpr HighlightKeys kDatabaseKeys = {
    &Settings::DBTcolouHighlightOn,
    {&Settings::DBTcolouHighlightNumber1, &Settings::DBTcolouHighlightNumber2, &Settings::DBTcolouHighlightNumber3,
     &Settings::DBTcolouHighlightNumber4, &Settings::DBTcolouHighlightNumber5},
    {&Settings::DBTcolouHighlightColour1, &Settings::DBTcolouHighlightColour2, &Settings::DBTcolouHighlightColour3,
     &Settings::DBTcolouHighlightColour4, &Settings::DBTcolouHighlightColour5},
};
constexpr HighlightKeys kMultiKeys = {
    &Settings::MTcolouHighlightOn,
    {&Settings::MTcolouHighlightNumber1, &Settings::MTcolouHighlightNumber2, &Settings::MTcolouHighlightNumber3,
     &Settings::MTcolouHighlightNumber4, &Settings::MTcolouHighlightNumber5},
    {&Settings::MTcolouHighlightColour1, &Settings::MTcolouHighlightColour2, &Settings::MTcolouHighlightColour3,
     &Settings::MTcolouHighlightColour4, &Settings::MTcolouHighlightColour5},
};

void FillHighlighting(frmColourPicker& dialog, const HighlightKeys& keys) {
    const Settings& s = Prefs();
    ResumeNext([&] { ShowCheck(dialog("chkDoColour"), s.*keys.on); });
    for (int i = 0; i < 5; ++i) {
        ShowFormat(dialog.txtColour(i), s.*keys.numbers[static_cast<std::size_t>(i)], "0.0");
        // The settings hold colours as signed numbers and the controls as unsigned ones; the casts
        // here and in StoreColours change the type and keep the bits.
        dialog.frmColour(i).SetBackColor(static_cast<std::uint32_t>(s.*keys.colours[static_cast<std::size_t>(i)]));
    }
    // The item limit is not part of HighlightKeys: both launchers show and store the same setting.
    ShowGeneral(dialog("txtMaxHighlightNumber"), static_cast<long>(s.MatrixHighlightMax));
}

void StoreOnAndThresholds(frmColourPicker& dialog, const HighlightKeys& keys) {
    Settings& s = Prefs();
    s.*keys.on = static_cast<std::int16_t>(dialog("chkDoColour").Check());
    // Reads the texts without checking them, so it may run only after an accepted OK.
    for (int i = 0; i < 5; ++i) Store(s.*keys.numbers[static_cast<std::size_t>(i)], SingleOf(dialog.txtColour(i)));
}

void StoreColours(frmColourPicker& dialog, const HighlightKeys& keys) {
    for (int i = 0; i < 5; ++i)
        Prefs().*keys.colours[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(dialog.frmColour(i).BackColor());
}

}  // namespace

frmColourPicker::frmColourPicker()
    : ModalForm("frmColourPicker", kDesign, "Numerical Results Formatting"),
      txtColour(Array("txtColour")),
      frmColour(Array("frmColour")) {
    Form& f = *this;
    for (int i : frmColour.Indices()) {
        frmColour(i).SetBackColor(0);
        // The row number is captured by value, so each box keeps its own after the loop has ended.
        frmColour(i).OnChange([this, i] {
            const std::int32_t chosen =
                ShowColorDialog(0, true, static_cast<std::int32_t>(frmColour(i).BackColor()));
            // The answer -1 means cancelled and leaves the box as it was.
            if (chosen != -1) frmColour(i).SetBackColor(static_cast<std::uint32_t>(chosen));
        });
    }
    f("cmdOK").OnChange([this] { cmdOK_Click(); });
    f("cmdCancel").OnChange([this] {
        doneCancel = true;
        Hide();
    });
}

std::int32_t frmColourPicker::ShowColorDialog(std::intptr_t, bool, std::int32_t initial) {
    // Black opens as black; a value with a high byte names no plain colour and starts on black too.
    const auto start = static_cast<std::uint32_t>(initial);
    ColourRequest request;
    request.title = Caption();
    // The shift leaves only the top byte: 0x000000FF gives 0 and is used as the starting colour,
    // while 0x80000005 gives 0x80 and the start becomes 0.
    request.initial = (start >> 24) == 0 ? start : 0;
    const std::optional<std::uint32_t> chosen = CurrentPrompter().Colour(request);
    if (!chosen) return -1;
    // Keeping the low 24 bits limits the result to 0 through 0x00FFFFFF, so a chosen colour cannot
    // be mistaken for the -1 of a cancelled dialog.
    return static_cast<std::int32_t>(*chosen & 0x00FFFFFFu);
}

void frmColourPicker::cmdOK_Click() {
    if (CheckBoxesConvert(*this, kNumericEntries)) {
        MsgBox("Please ensure all entries are numeric.", MsgStyle::OKOnly, AppTitle());
        return;
    }
    if (auto failed = CheckBoxesConvert(*this, kWholeNumbers)) {
        MsgBox(failed->message, MsgStyle::OKOnly, AppTitle());
        return;
    }
    // Reset here because a cancelled earlier showing of the same instance would have left it true.
    doneCancel = false;
    Hide();
}

void LaunchCorrelationColours() {
    Settings& s = Prefs();
    frmColourPicker dialog;
    FillHighlighting(dialog, kDatabaseKeys);
    // Bold and cell size are filled and stored by this launcher alone, outside the shared key
    // table.
    ShowGeneral(dialog("txtBold"), s.Highlight);
    ResumeNext([&] { ShowCheck(dialog("chkBold"), s.HighlightBold); });
    ShowGeneral(dialog("txtCellSize"), static_cast<long>(s.MatrixSize));

    dialog.ShowModal();
    if (dialog.doneCancel) return;
    StoreOnAndThresholds(dialog, kDatabaseKeys);
    StoreColours(dialog, kDatabaseKeys);
    Store(s.MatrixHighlightMax, IntegerOf(dialog("txtMaxHighlightNumber")));
    s.HighlightBold = static_cast<std::int16_t>(dialog("chkBold").Check());
    Store(s.MatrixSize, IntegerOf(dialog("txtCellSize")));
    Store(s.Highlight, SingleOf(dialog("txtBold")));
    SavePreferences();
}

// The bold and cell-size boxes are neither filled nor stored here, but OK still checks them. Their
// design-time texts, 0.8 and 1000, pass unless the user changes them.
void LaunchResultsHighlighting() {
    frmColourPicker dialog;
    FillHighlighting(dialog, kMultiKeys);

    dialog.ShowModal();
    if (dialog.doneCancel) return;
    StoreOnAndThresholds(dialog, kMultiKeys);
    Store(Prefs().MatrixHighlightMax, IntegerOf(dialog("txtMaxHighlightNumber")));
    StoreColours(dialog, kMultiKeys);
}

}  // namespace trov::app
