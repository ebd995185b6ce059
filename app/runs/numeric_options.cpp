/*
 * Asks what a numeric data file holds, raw data or a correlation matrix, and keeps the answers in
 * the form's controls for the caller to read. A table describes the controls; the constructor
 * binds them to members and connects their changes to the handlers. Switching the kind swaps which
 * fields are open, and ticking the label box asks for a file at once, without waiting for OK. Call
 * setDataSources before showing the form, since the set's number and the set count decide which
 * folder takes the labels.
 */
#include "app/runs/numeric_options.h"

#include <filesystem>
#include <system_error>

#include "app/core/edition.h"
#include "app/runs/numeric_dataset.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

namespace fs = std::filesystem;
using K = ControlKind;

// The constructor looks the controls up by these names, so a renamed row needs the same change
// there.
constexpr ControlSpec kControls[] = {
    {K::Frame, "Frame1", -1, "The selected numeric data is:", ""},
    {K::OptionButton, "Option1", -1,
     "Raw Numeric Data (one line per entry, followed by multiple numeric variables)", "Frame1", "Kind"},
    {K::OptionButton, "Option2", -1, "Correlation Matrix (raw n by n matrix)", "Frame1", "Kind"},
    {K::CheckBox, "chkHaveLabels", -1, "First column of data file consist of labels", ""},
    {K::CheckBox, "chkHaveWeights", -1, "First line of data file consists of weights", ""},
    {K::CheckBox, "chkHaveVariableNames", -1, "Data file contains variable column names in Line 1 or 2", ""},
    {K::Label, "lblLambda", -1, "Numeric Calculations Lambda Value:", ""},
    {K::TextBox, "txtLambda", -1, "2", ""},
    {K::CheckBox, "chkLabelFile", -1, "Label information will be provided from an external file", ""},
    {K::Label, "Label1", -1,
     "Note: If combining numeric with other data types, the number of entries must correspond - and be in the "
     "same order as - other files loaded.",
     ""},
    {K::CommandButton, "cmdOK", -1, "OK", ""},
};

}  // namespace

// The run is held by reference and must outlive the form.
frmNumericOptions::frmNumericOptions(const RunDescription& run)
    : ModalForm("frmNumericOptions", kControls, "Numeric Data Options"),
      Option1((*this)("Option1")),
      Option2((*this)("Option2")),
      chkHaveLabels((*this)("chkHaveLabels")),
      chkHaveWeights((*this)("chkHaveWeights")),
      chkHaveVariableNames((*this)("chkHaveVariableNames")),
      lblLambda((*this)("lblLambda")),
      txtLambda((*this)("txtLambda")),
      chkLabelFile((*this)("chkLabelFile")),
      run_(run) {
    // Set before the handlers are connected, so the label box is disabled by hand to match the raw
    // choice.
    Option1.SetOption(true);
    chkLabelFile.SetEnabled(false);
    // Both buttons pass Option1's state, so whichever one reports a change, the result is the
    // same.
    Option1.OnChange([this] { enableNumericOptions(Option1.Option()); });
    Option2.OnChange([this] { enableNumericOptions(Option1.Option()); });
    chkLabelFile.OnChange([this] { chkLabelFile_Click(); });
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
}

void frmNumericOptions::setDataSources(std::int16_t setNumber, std::int16_t setCount) {
    setNumber_ = setNumber;
    setCount_ = setCount;
    SetCaption("Select Numeric options for dataset " + std::to_string(setNumber));
}

void frmNumericOptions::enableNumericOptions(bool raw) {
    for (Control* c : {&chkHaveLabels, &chkHaveWeights, &chkHaveVariableNames, &lblLambda, &txtLambda})
        c->SetEnabled(raw);
    chkLabelFile.SetEnabled(!raw);
}

void frmNumericOptions::chkLabelFile_Click() {
    if (chkLabelFile.Check() != 1) return;
    FileDialogRequest request;
    request.filter = "Label Files (*.txt, *.dat)|*.txt;*.dat";
    request.filterIndex = 1;
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    const fs::path file(chosen.files.front());
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (!fs::is_regular_file(file, ec)) return;
    if (AppTitle() == "macroTROV" || AppTitle() == "dTROV") {
        labelsFileName = file.string();
        return;
    }
    // Other editions read the labels from the folder of the set.
    std::string folder = run_.outputFolder;
    // Sets count from 1 but the folders from 0: set 2 of 3 takes combinationFolder[1]. A one-set
    // run, or a number beyond the list, stays with the output folder.
    if (setCount_ >= 2 && setNumber_ >= 1 && setNumber_ <= static_cast<int>(run_.combinationFolder.size()))
        folder = run_.combinationFolder[static_cast<std::size_t>(setNumber_ - 1)];
    CopyAsClusterProgramsRead(file.string(), fs::path(folder) / "labels.dat");
}

void frmNumericOptions::cmdOK_Click() { Hide(); }

void frmNumericOptions::CloseBox() {
    // Set before hiding, so the flag already stands when the form closes; OnShowing clears it for
    // the next showing.
    doneCancel = true;
    Hide();
}

}  // namespace trov::app
