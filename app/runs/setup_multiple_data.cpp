/*
 * Builds the dialog that describes a run of up to four data sets and carries its answers to and
 * from the stored settings. A control table creates the controls, the constructor binds them by
 * name and connects the handlers, Load fills them from the settings, and OK writes them back. In
 * between, the handlers keep the controls in step with the chosen types. Masks, match ranges and
 * transforms take another path: their handlers write them into SetupTables() as soon as a box is
 * ticked or cleared, without waiting for OK.
 */
#include "app/runs/setup_multiple_data.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/runs/range_dialogs.h"
#include "app/runs/setup_tables.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

using K = ControlKind;

// The eight processing rows of "Advanced Options": label, caption and check box array.
struct ProcessingRow {
    const char* label;
    const char* caption;
    const char* boxes;
};
// Each row becomes one label and four check boxes in Design. The box names must match those the
// constructor binds and those in kDefaultBoxes and kProcessingBoxes.
constexpr ProcessingRow kProcessingRows[] = {
    {"Label8", "Allow x-shift calculation for datasets", "chkShiftDataset"},
    {"Label7", "Denoise Patterns for datasets", "chkSmoothDataset"},
    {"Label6", "Subtract Background from datasets", "chkbgsubDataset"},
    {"Label5", "Check for amorphous samples in datasets", "chkAmorphDataset"},
    {"Label4", "Remove cosmic ray spikes from datasets", "chkCosmicRaysDatasets"},
    {"Label3", "Mask specified regions in datasets", "chkMaskRegionsDatasets"},
    {"Label9", "Set matching range subset in datasets", "chkSubRegionMasking"},
    {"Label11", "Apply signal transform to datasets", "chkTransform"},
};

const char* const kNumbers[] = {"1", "2", "3", "4"};
const char* const kFrameCaptions[] = {"Dataset 1: ", "Dataset 2: ", "Dataset 3: ", "Dataset 4:  "};
// These are the parent names of the controls inside each data set's frame, so entry i has to name
// the Frame1 control with index i.
const char* const kFrames[] = {"Frame1(0)", "Frame1(1)", "Frame1(2)", "Frame1(3)"};
const char* const kDatasetLabels[] = {"Dataset 1:", "Dataset 2:", "Dataset 3:", "Dataset 4:"};

// Lists the controls in creation order. Index -1 marks a control that stands alone; the others
// form arrays counted from 0, by data set or by option, and are reached by that index in the
// handlers.
std::vector<ControlSpec> Design() {
    std::vector<ControlSpec> c;
    for (int i = 0; i < kSetupDatasets; ++i) {
        const char* frame = kFrames[i];
        c.insert(c.end(), {
            {K::Frame, "Frame1", i, kFrameCaptions[i], ""},
            {K::ComboBox, "Combo1", i, "", frame, "", "Data type:"},
            {K::Label, "lblDataLocation", i, "", frame, "", "Data location:"},
            {K::CommandButton, "cmdBrowseData", i, "Folder...", frame},
            {K::CommandButton, "cmdGetDatabase", i, "File...", frame},
            {K::CheckBox, "chkUseKnown", i, "Use folder or database containing Known/Reference data files:", frame},
            {K::Label, "lblKnownLocation", i, "<None>", frame},
            {K::CommandButton, "cmdBrowseKnown", i, "Folder...", frame},
            {K::CommandButton, "cmdNone", i, "File...", frame},
        });
    }
    c.push_back({K::Frame, "Frame4", -1, "Advanced Options", ""});
    for (const ProcessingRow& row : kProcessingRows) {
        c.push_back({K::Label, row.label, -1, row.caption, "Frame4"});
        // The four boxes of a row share one array name and are captioned "1" to "4", while their
        // indices run from 0 to 3.
        for (int i = 0; i < kSetupDatasets; ++i) c.push_back({K::CheckBox, row.boxes, i, kNumbers[i], "Frame4"});
    }
    c.insert(c.end(), {
        {K::OptionButton, "Option2", 0, "Single Dataset", "", "Datasets"},
        {K::OptionButton, "Option2", 1, "Multiple Datasets", "", "Datasets"},
        {K::Frame, "Frame3", -1, "Output options:", ""},
        {K::Label, "Label1", -1, "Combine the multiple datasets using weights:", "Frame3"},
        {K::OptionButton, "Option1", 0, "Automatic", "Frame3", "Weights"},
        {K::OptionButton, "Option1", 1, "Manual:", "Frame3", "Weights"},
        {K::OptionButton, "Option1", 2, "None", "Frame3", "Weights"},
    });
    for (int i = 0; i < kSetupDatasets; ++i) {
        c.push_back({K::Label, "lblDataset", i, kDatasetLabels[i], "Frame3"});
        c.push_back({K::TextBox, "txtDatasetWeight", i, "1.0", "Frame3"});
    }
    c.insert(c.end(), {
        {K::CheckBox, "chkIncludeKnowns", -1, "Include reference files in main calculation", ""},
        {K::CheckBox, "chkSaltScreen", -1, "Hide results similar to references", ""},
        {K::Frame, "Frame2", -1, "Sample Images", ""},
        {K::CheckBox, "chkUseKImages", -1, "Load sample image files from separate folder:", "Frame2"},
        {K::Label, "lblSampleImageLocation", -1, "<None>", "Frame2"},
        {K::CommandButton, "cmdBrowseImages", -1, "Folder...", "Frame2"},
        {K::CommandButton, "cmdOK", -1, "OK", ""},
        {K::CommandButton, "cmdCancel", -1, "Cancel", ""},
    });
    return c;
}

const std::vector<ControlSpec>& DesignedControls() {
    // Built at the first call and kept until the program ends, so later dialogs reuse the same
    // table.
    static const std::vector<ControlSpec> design = Design();
    return design;
}

// The settings of data sets A to D that the set-up remembers.
struct DatasetKeys {
    // Pointers to members let Load and cmdOK_Click handle the four data sets in one loop, although
    // their settings are separate fields.
    std::string Settings::*input;
    std::string Settings::*known;
    std::int16_t Settings::*type;
};
// The position is the data set's index: entry 0 holds the MT1 settings, entry 3 the MT4 settings.
constexpr DatasetKeys kDatasetKeys[] = {
    {&Settings::MT1lastInputLocation, &Settings::MT1lastKnownLocation, &Settings::MT1lastDataType},
    {&Settings::MT2lastInputLocation, &Settings::MT2lastKnownLocation, &Settings::MT2lastDataType},
    {&Settings::MT3lastInputLocation, &Settings::MT3lastKnownLocation, &Settings::MT3lastDataType},
    {&Settings::MT4lastInputLocation, &Settings::MT4lastKnownLocation, &Settings::MT4lastDataType},
};

// The processing defaults of a data type, in the order bgsub, denoise, calcXshift, despike,
// amorphcheck.
using DefaultKeys = std::array<std::int16_t Settings::*, 5>;
constexpr DefaultKeys kPxrdDefaults = {
    &Settings::MTdefaultProcessing_bgsub_PXRD, &Settings::MTdefaultProcessing_denoise_PXRD,
    &Settings::MTdefaultProcessing_calcXshift_PXRD, &Settings::MTdefaultProcessing_despike_PXRD,
    &Settings::MTdefaultProcessing_amorphcheck_PXRD};
constexpr DefaultKeys kRamanDefaults = {
    &Settings::MTdefaultProcessing_bgsub_Raman, &Settings::MTdefaultProcessing_denoise_Raman,
    &Settings::MTdefaultProcessing_calcXshift_Raman, &Settings::MTdefaultProcessing_despike_Raman,
    &Settings::MTdefaultProcessing_amorphcheck_Raman};
constexpr DefaultKeys kDscDefaults = {
    &Settings::MTdefaultProcessing_bgsub_DSC, &Settings::MTdefaultProcessing_denoise_DSC,
    &Settings::MTdefaultProcessing_calcXshift_DSC, &Settings::MTdefaultProcessing_despike_DSC,
    &Settings::MTdefaultProcessing_amorphcheck_DSC};
constexpr DefaultKeys kOtherDefaults = {
    &Settings::MTdefaultProcessing_bgsub_Other, &Settings::MTdefaultProcessing_denoise_Other,
    &Settings::MTdefaultProcessing_calcXshift_Other, &Settings::MTdefaultProcessing_despike_Other,
    &Settings::MTdefaultProcessing_amorphcheck_Other};
// Must stay in the order of DefaultKeys, because applyDefaultProcessing pairs the two by position:
// key 0 (bgsub) sets chkbgsubDataset, key 3 (despike) sets chkCosmicRaysDatasets.
constexpr std::array<const char*, 5> kDefaultBoxes = {"chkbgsubDataset", "chkSmoothDataset", "chkShiftDataset",
                                                      "chkCosmicRaysDatasets", "chkAmorphDataset"};

// The eight boxes that follow whether a data set is in use.
constexpr std::array<const char*, 8> kProcessingBoxes = {
    "chkShiftDataset",       "chkSmoothDataset",       "chkbgsubDataset",     "chkAmorphDataset",
    "chkCosmicRaysDatasets", "chkMaskRegionsDatasets", "chkSubRegionMasking", "chkTransform"};

// Adds a slash only where none ends the text: "/data" becomes "/data/", "/data/" stays, and an
// empty text becomes "/".
std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// A stored type index the lists can show: data set A has no "None".
int ValidTypeIndex(int dataset, int stored) {
    // "None" is the last index. A stored "None" therefore becomes type 0 for the first data set
    // but stays for the others, and a stored -1 becomes 0 for the first and "None" for the rest.
    const int last = dataset == 0 ? kDataTypeNone - 1 : kDataTypeNone;
    if (stored >= 0 && stored <= last) return stored;
    return dataset == 0 ? 0 : kDataTypeNone;
}

// Empty until SetWelcomeCloser is called, which is why Load tests it first. It is shared by all
// dialogs of this class.
std::function<void()> gWelcomeCloser;

}  // namespace

// The base class gets the control table first, and the members are then looked up by name, so a
// name changed here must change in the table too. The type lists are filled before WireHandlers
// runs, so filling them cannot start Combo1_Click on a half-built dialog.
setupMultipleData::setupMultipleData()
    : ModalForm("setupMultipleData", DesignedControls(), "Run ZenTROV on..."),
      Combo1(Array("Combo1")),
      lblDataLocation(Array("lblDataLocation")),
      cmdBrowseData(Array("cmdBrowseData")),
      cmdGetDatabase(Array("cmdGetDatabase")),
      chkUseKnown(Array("chkUseKnown")),
      lblKnownLocation(Array("lblKnownLocation")),
      cmdBrowseKnown(Array("cmdBrowseKnown")),
      cmdNone(Array("cmdNone")),
      chkShiftDataset(Array("chkShiftDataset")),
      chkSmoothDataset(Array("chkSmoothDataset")),
      chkbgsubDataset(Array("chkbgsubDataset")),
      chkAmorphDataset(Array("chkAmorphDataset")),
      chkCosmicRaysDatasets(Array("chkCosmicRaysDatasets")),
      chkMaskRegionsDatasets(Array("chkMaskRegionsDatasets")),
      chkSubRegionMasking(Array("chkSubRegionMasking")),
      chkTransform(Array("chkTransform")),
      txtDatasetWeight(Array("txtDatasetWeight")),
      lblDataset(Array("lblDataset")),
      Option2(Array("Option2")),
      Option1(Array("Option1")),
      chkIncludeKnowns((*this)("chkIncludeKnowns")),
      chkSaltScreen((*this)("chkSaltScreen")),
      chkUseKImages((*this)("chkUseKImages")),
      lblSampleImageLocation((*this)("lblSampleImageLocation")),
      cmdBrowseImages((*this)("cmdBrowseImages")),
      Frame3((*this)("Frame3")),
      Label8((*this)("Label8")) {
    std::vector<std::string> types(kDataTypeNames.begin(), kDataTypeNames.end());
    for (int i = 0; i < kSetupDatasets; ++i) {
        std::vector<std::string> list = types;
        // Drops "None", the last name, since the first data set must have a type. The remaining
        // indices are the same in all four lists, so a type index means the same type everywhere.
        if (i == 0) list.pop_back();
        Combo1(i).SetList(std::move(list));
    }
    WireHandlers();
}

// The handlers capture this and a copy of the index, so they rely on the dialog staying at its
// address for as long as its controls can call them.
void setupMultipleData::WireHandlers() {
    for (int i = 0; i < kSetupDatasets; ++i) {
        Combo1(i).OnChange([this, i] { Combo1_Click(i); });
        chkUseKnown(i).OnChange([this, i] { chkUseKnown_Click(i); });
        chkMaskRegionsDatasets(i).OnChange([this, i] { chkMaskRegionsDatasets_Click(i); });
        chkSubRegionMasking(i).OnChange([this, i] { chkSubRegionMasking_Click(i); });
        chkTransform(i).OnChange([this, i] { chkTransform_Click(i); });
        cmdBrowseData(i).OnChange([this, i] { cmdBrowseData_Click(i); });
        cmdBrowseKnown(i).OnChange([this, i] { cmdBrowseKnown_Click(i); });
        cmdGetDatabase(i).OnChange([this, i] { cmdGetDatabase_Click(i); });
        cmdNone(i).OnChange([this, i] { cmdNone_Click(i); });
    }
    chkUseKImages.OnChange([this] { chkUseKImages_Click(); });
    cmdBrowseImages.OnChange([this] { cmdBrowseImages_Click(); });
    Option2(0).OnChange([this] { Option2_Click(); });
    Option2(1).OnChange([this] { Option2_Click(); });
    // The weight fields are enabled only under "Manual:", so every change of the weighting option
    // has to refresh them.
    for (int k : Option1.Indices()) Option1(k).OnChange([this] { updateDatasetControls(); });
    (*this)("cmdOK").OnChange([this] { cmdOK_Click(); });
    (*this)("cmdCancel").OnChange([this] { cmdCancel_Click(); });
}

// Gives the text of the chosen entry, or an empty text when nothing is chosen. Callers compare
// with "None", so an empty text is not taken for an unused data set.
std::string setupMultipleData::TypeText(int dataset) const {
    const Control& list = Combo1(dataset);
    const int index = list.ListIndex();
    if (index < 0 || index >= static_cast<int>(list.List().size())) return {};
    return list.List()[static_cast<std::size_t>(index)];
}

std::string setupMultipleData::FixedOutputLocation() { return (HomeFolder() / "temp").string(); }

// Choosing a type here also runs Combo1_Click through the change handler, so one call can reset
// the data sets after this one and replace processing ticks.
void setupMultipleData::SetType(int dataset, int typeIndex) {
    ResumeNext([&] { Combo1(dataset).SetListIndex(typeIndex); });
}

void setupMultipleData::SetWelcomeCloser(std::function<void()> closer) { gWelcomeCloser = std::move(closer); }

// First brings the controls to a plain starting state, then applies the stored settings. The order
// matters: the change handlers run along the way and overwrite captions, types and ticks, so
// whatever they would overwrite is restored after them.
void setupMultipleData::Load() {
    if (gWelcomeCloser) gWelcomeCloser();
    haveMultipleSameDatasets = false;
    for (int i = 0; i < kSetupDatasets; ++i) {
        lblKnownLocation(i).SetCaption("<None>");
        chkUseKnown(i).SetCheck(0);
        // Called directly so that the known location's controls are disabled even when the box was
        // already clear.
        chkUseKnown_Click(i);
    }
    chkUseKImages_Click();

    numberDataSetsSelected = 1;
    // Starts from one data set of the first type and three unused ones, so that nothing from an
    // earlier showing affects the stored choices applied below.
    SetType(0, 0);
    for (int i = 1; i < kSetupDatasets; ++i) SetType(i, kDataTypeNone);
    updateDatasetControls();

    const Settings& s = Prefs();
    // cmdOK_Click stores 1 for a single data set and 2 for several; anything below 2, such as an
    // unset 0, opens as a single one. This goes before the stored types, because choosing "Single
    // Dataset" sets the later types to "None".
    Option2(s.MTlastRunNumberDatasets < 2 ? 0 : 1).SetOption(true);
    const int mode = s.MTmultiDataAnalysisMode;
    // A stored mode outside 0 to 2 falls back to 0, "Automatic".
    Option1(mode >= 0 && mode <= 2 ? mode : 0).SetOption(true);

    // In data set order, so that each stored type finds its list enabled by the one before.
    for (int i = 0; i < kSetupDatasets; ++i) SetType(i, ValidTypeIndex(i, s.*kDatasetKeys[i].type));

    for (int i = 0; i < kSetupDatasets; ++i) {
        // Has to follow the clearing of the boxes above, since chkUseKnown_Click puts "<None>" in
        // place of the location when its box is clear. The image folder's caption below depends on
        // the same order.
        lblKnownLocation(i).SetCaption(s.*kDatasetKeys[i].known);
        lblDataLocation(i).SetCaption(s.*kDatasetKeys[i].input);
    }
    lblSampleImageLocation.SetCaption(s.MTimagesInputLocation);

    for (int i = 0; i < kSetupDatasets; ++i) {
        // Both switches are cleared at each load, so a transform chosen for an earlier run does
        // not carry over into this one.
        SetupTables().DatasetTransform[static_cast<std::size_t>(i)].fourier = 0.0f;
        SetupTables().DatasetTransform[static_cast<std::size_t>(i)].derivative = 0.0f;
    }

    // Names the shift formula that the settings select; other values leave the caption as it is.
    switch (s.nonLinearShiftType) {
    case 0: Label8.SetCaption("Allow x-shift calculation (sin theta) for datasets"); break;
    case 1: Label8.SetCaption("Allow x-shift calculation (cos theta) for datasets"); break;
    case 2: Label8.SetCaption("Allow x-shift calculation (sin 2theta) for datasets"); break;
    default: break;
    }
    arrangeDatasetLayout();
}

// Keeps the chain of data sets without gaps after a type change, then loads the type's default
// processing and refreshes the controls. The same-type flag is only raised here: Load clears it,
// and so does cmdOK_Click when one data set remains.
void setupMultipleData::Combo1_Click(int dataset) {
    const std::string type = TypeText(dataset);
    const int typeIndex = Combo1(dataset).ListIndex();
    if (type != "None") {
        for (int k = 0; k < kSetupDatasets; ++k)
            if (k != dataset && TypeText(k) == type) haveMultipleSameDatasets = true;
    }
    // A data set can only be chosen once every earlier one has a type.
    if (dataset == 1 || dataset == 2) {
        const bool none = type == "None";
        const int next = dataset + 1;
        // Even a change from one real type to another resets what follows. Choosing "Raman" for
        // index 1 sets index 2 to "None" but enables it, and sets index 3 to "None" and disables
        // it. The nested Combo1_Click calls end at index 3, which does not enter this branch.
        SetType(next, kDataTypeNone);
        Combo1(next).SetEnabled(!none);
        for (int k = next + 1; k < kSetupDatasets; ++k) {
            SetType(k, kDataTypeNone);
            Combo1(k).SetEnabled(false);
        }
    }
    applyDefaultProcessing(dataset, typeIndex);
    updateDatasetControls();
    lblDataset(dataset).SetCaption("Dataset " + std::to_string(dataset + 1) + ": ");
}

// Replaces the ticks of five processing boxes by the stored defaults of the type, discarding what
// the user had set there. Masks, match range and transform are left out, as ticking those opens a
// dialog.
void setupMultipleData::applyDefaultProcessing(int dataset, int typeIndex) {
    const DefaultKeys* keys = nullptr;
    switch (typeIndex) {
    case 0: keys = &kPxrdDefaults; break;
    case 1: keys = &kRamanDefaults; break;
    case 2: keys = &kDscDefaults; break;
    // Types 3 to 5 share one set of defaults. An index outside 0 to 5, "None" included, returns
    // below and leaves the ticks alone.
    case 3:
    case 4:
    case 5: keys = &kOtherDefaults; break;
    default: return;
    }
    const Settings& s = Prefs();
    for (std::size_t k = 0; k < kDefaultBoxes.size(); ++k)
        ResumeNext([&] { Array(kDefaultBoxes[k])(dataset).SetCheck(s.*(*keys)[k]); });
}

// Works out the count and the enabled states afresh from the four type lists, so it can be called
// after any change, in any order and repeatedly. Two real types followed by two "None" give a
// count of 2.
void setupMultipleData::updateDatasetControls() {
    numberDataSetsSelected = 0;
    const bool manualWeights = Option1(1).Option();
    for (int i = 0; i < kSetupDatasets; ++i) {
        const std::string type = TypeText(i);
        const bool used = type != "None";
        if (used) ++numberDataSetsSelected;
        lblDataLocation(i).SetEnabled(used);
        cmdGetDatabase(i).SetEnabled(used);
        chkUseKnown(i).SetEnabled(used);
        for (const char* boxes : kProcessingBoxes) Array(boxes)(i).SetEnabled(used);
        // A weight can be typed only for a data set in use and only with manual weighting.
        txtDatasetWeight(i).SetEnabled(used && manualWeights);
        // With the box clear, these three controls stay as chkUseKnown_Click left them, which is
        // disabled.
        if (chkUseKnown(i).Check() == 1) {
            lblKnownLocation(i).SetEnabled(used);
            cmdBrowseKnown(i).SetEnabled(used);
            cmdNone(i).SetEnabled(used);
        }
        // Numeric data come from one file and have no known phases.
        const bool folderChoice = used && type != "Numeric";
        cmdBrowseData(i).SetEnabled(folderChoice);
        // Must come after the general enabling above, which has just switched this box on for
        // every type but "None".
        if (type == "Numeric") chkUseKnown(i).SetEnabled(false);
    }
}

// Clearing the box drops the chosen location at once; ticking it again starts from "<None>".
void setupMultipleData::chkUseKnown_Click(int dataset) {
    const bool ticked = chkUseKnown(dataset).Check() == 1;
    lblKnownLocation(dataset).SetEnabled(ticked);
    cmdBrowseKnown(dataset).SetEnabled(ticked);
    cmdNone(dataset).SetEnabled(ticked);
    if (!ticked) lblKnownLocation(dataset).SetCaption("<None>");
}

// Follows the same rule as chkUseKnown_Click, for the one image folder that all data sets share.
void setupMultipleData::chkUseKImages_Click() {
    const bool ticked = chkUseKImages.Check() == 1;
    lblSampleImageLocation.SetEnabled(ticked);
    cmdBrowseImages.SetEnabled(ticked);
    if (!ticked) lblSampleImageLocation.SetCaption("<None>");
}

void setupMultipleData::chkMaskRegionsDatasets_Click(int dataset) {
    // A reference into the shared tables, so what is written here applies at once, whether the
    // dialog later ends with OK or Cancel.
    auto& ranges = SetupTables().DatasetMaskRanges[static_cast<std::size_t>(dataset)];
    if (chkMaskRegionsDatasets(dataset).Check() != 1) {
        // A flag of -1 marks an entry as not in use, so clearing the box switches off every mask
        // of this data set.
        for (RangeSetting& r : ranges) r.flag = -1.0f;
        return;
    }
    // Made anew for each use, so that it opens with its initial entries.
    frmAutoRunAdvanced masks;
    masks.SetCaption("Set Masked Regions for Dataset " + std::to_string(dataset + 1));
    masks.ShowModal();
    if (masks.canceled) {
        ranges[0].flag = -1.0f;
        chkMaskRegionsDatasets(dataset).SetCheck(0);
        return;
    }
    masks.TakeRanges(ranges);
}

// Clearing the box or cancelling the range dialog marks the range as unused with -1; accepting two
// values stores them with flag 1.
void setupMultipleData::chkSubRegionMasking_Click(int dataset) {
    RangeSetting& range = SetupTables().DatasetMatchRange[static_cast<std::size_t>(dataset)];
    if (chkSubRegionMasking(dataset).Check() != 1) {
        range.flag = -1.0f;
        return;
    }
    // Stays loaded, so the next data set starts from the values typed last.
    frmApplyRange& sub = ApplyRangeDialog();
    sub.SetCaption("Select region to match with for Dataset " + std::to_string(dataset + 1));
    sub.LabelCaption.SetCaption("Enter start and end values for x-range to be used during matching:");
    sub.lblStart.SetCaption("Start:");
    sub.lblEnd.SetCaption("End:");
    sub.ShowModal();
    if (sub.canceled) {
        range.flag = -1.0f;
        chkSubRegionMasking(dataset).SetCheck(0);
        return;
    }
    const auto start = RangeFieldValue(sub.txtMinRange);
    const auto end = RangeFieldValue(sub.txtMaxRange);
    if (!start || !end) return;
    // Typing 5 and 40 stores {1, 5, 40}: the flag that puts the range in use, then start and end.
    range = {1.0f, *start, *end};
}

// Stores the transform as two switches and a number, with at most one switch set to 1. All zeros
// mean no transform.
void setupMultipleData::chkTransform_Click(int dataset) {
    DatasetTransformSetting& transform = SetupTables().DatasetTransform[static_cast<std::size_t>(dataset)];
    if (chkTransform(dataset).Check() != 1) {
        transform = {0.0f, 0.0f, 0.0f};
        return;
    }
    frmTransform& dialog = TransformDialog();
    dialog.ShowModal();
    if (dialog.canceled) {
        chkTransform(dataset).SetCheck(0);
        return;
    }
    if (dialog.opt1(1).Option()) {
        const auto order = ParseRegionalNumber(dialog.txtOrder.Text());
        if (!order) return;
        // The typed order is rounded to a whole number, with halves going to the even neighbour in
        // the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
        transform = {0.0f, 1.0f, static_cast<float>(std::nearbyint(*order))};
    } else {
        // Any choice other than opt1(1) sets the first switch with a fixed 1, and the order field
        // is not read.
        transform = {1.0f, 0.0f, 1.0f};
    }
}

// Gives the folder that contains the first data set's location, whichever data set is being
// browsed for. "/data/run1/" and "/data/a.par" both give "/data/", while the home folder gives
// itself rather than its parent. A text without a slash gives an empty folder.
std::string setupMultipleData::StartFolder() const {
    const std::string home = WithSeparator(HomeFolder().string());
    std::string location = lblDataLocation(0).Caption();
    if (location == home) return home;
    if (!location.empty() && location.back() == '/') location.pop_back();
    const auto cut = location.rfind('/');
    return cut == std::string::npos ? std::string() : location.substr(0, cut + 1);
}

void setupMultipleData::cmdBrowseData_Click(int dataset) {
    FolderRequest request;
    request.initialFolder = StartFolder();
    // A dialog closed without a choice returns nothing and leaves the location as it was. The
    // added slash gives chosen folders one form, unlike chosen files, which are stored as
    // returned.
    if (auto folder = CurrentPrompter().Folder(request)) lblDataLocation(dataset).SetCaption(WithSeparator(*folder));
}

void setupMultipleData::cmdBrowseKnown_Click(int dataset) {
    FolderRequest request;
    request.initialFolder = StartFolder();
    if (auto folder = CurrentPrompter().Folder(request)) lblKnownLocation(dataset).SetCaption(WithSeparator(*folder));
}

void setupMultipleData::cmdBrowseImages_Click() {
    FolderRequest request;
    request.initialFolder = StartFolder();
    if (auto folder = CurrentPrompter().Folder(request)) lblSampleImageLocation.SetCaption(WithSeparator(*folder));
}

void setupMultipleData::cmdGetDatabase_Click(int dataset) {
    FileDialogRequest request;
    request.filter = "All Files (*.*)|*.*|Pattern Databses (*.par)|*.par|Numeric Data (*.txt, *.dat)|*.txt;*.dat";
    // Filter positions count from 1: the third entry lists numeric files, the second pattern
    // databases. Adding a filter in front would shift both numbers.
    request.filterIndex = TypeText(dataset) == "Numeric" ? 3 : 2;
    request.initialFolder = StartFolder();
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    lblDataLocation(dataset).SetCaption(chosen.files.front());
}

// Chooses a database file for the known patterns; it does not clear the location, which is done by
// clearing the box.
void setupMultipleData::cmdNone_Click(int dataset) {
    FileDialogRequest request;
    request.filter = "All Files (*.*)|*.*|Pattern Databses (*.par)|*.par|";
    request.filterIndex = 2;
    request.initialFolder = StartFolder();
    request.fileMustExist = true;
    const FileDialogResult chosen = CurrentPrompter().File(request);
    if (!chosen.accepted || chosen.files.empty()) return;
    const std::string& file = chosen.files.front();
    // Only these two spellings name a pattern database.
    if (file.ends_with(".PAR") || file.ends_with(".par")) lblKnownLocation(dataset).SetCaption(file);
}

void setupMultipleData::Option2_Click() {
    if (Option2(0).Option()) {
        for (int i = 1; i < kSetupDatasets; ++i) SetType(i, kDataTypeNone);
        // Recounts the data sets once all later types are "None", so numberDataSetsSelected and
        // the enabled states fit the single mode before the layout changes.
        updateDatasetControls();
    }
    arrangeDatasetLayout();
}

// Switches the size figures and the weights frame together. Frame3 is hidden for a single data
// set, as there is nothing to combine with weights.
void setupMultipleData::arrangeDatasetLayout() {
    if (Option2(0).Option()) {
        layout = {6690, 8400, 5160, 7560, 3720, 7560};
        Frame3.SetVisible(false);
    } else {
        layout = {13155, 9240, 11640, 8400, 10200, 8400};
        Frame3.SetVisible(true);
    }
}

void setupMultipleData::cmdOK_Click() {
    const std::string fixed = FixedOutputLocation();
    for (int i = 0; i < kSetupDatasets; ++i) {
        if (lblDataLocation(i).Caption() == fixed) {
            MsgBox("Sorry, the input and output folders cannot be set to the same location.");
            return;
        }
    }
    // The flag may remain from a choice that was since taken back, and a lone data set cannot
    // share its type with another.
    if (numberDataSetsSelected == 1) haveMultipleSameDatasets = false;
    Settings& s = Prefs();
    for (int i = 0; i < kSetupDatasets; ++i) {
        // Stores the list position itself, so the order of the type names must not change without
        // converting the stored settings.
        s.*kDatasetKeys[i].type = static_cast<std::int16_t>(Combo1(i).ListIndex());
        s.*kDatasetKeys[i].known = lblKnownLocation(i).Caption();
        s.*kDatasetKeys[i].input = lblDataLocation(i).Caption();
    }
    s.MTimagesInputLocation = lblSampleImageLocation.Caption();
    s.MThaveImages = static_cast<std::int16_t>(chkUseKImages.Check());
    // Records the mode rather than the count: three data sets also store 2, which is all that Load
    // tests.
    s.MTlastRunNumberDatasets = Option2(0).Option() ? 1 : 2;
    for (int k : Option1.Indices())
        if (Option1(k).Option()) s.MTmultiDataAnalysisMode = static_cast<std::int16_t>(k);
    SavePreferences();
    visible = false;
    // Set before Hide, because whoever showed the dialog reads doneCancel to tell OK from Cancel
    // once it has closed.
    doneCancel = false;
    Hide();
}

// Writes no settings, so the next Load begins again from the stored ones.
void setupMultipleData::cmdCancel_Click() {
    visible = false;
    doneCancel = true;
    Hide();
}

}  // namespace trov::app
