#pragma once
// setupMultipleData, the set-up of a multi-dataset run as a form model: up to four data sets
// A to D (index 0 to 3), each with its type, data location, known phases, processing boxes
// and weight, and the run's choices. A run from a control file fills the same controls
// without showing the dialog and presses OK in code; the run driver reads the controls after
// OK. The window (Qt) is a view over this model.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/options/modal_form.h"

namespace trov::app {

// The type list of data sets B to D; data set A's list ends before "None".
inline constexpr std::array<const char*, 7> kDataTypeNames = {"Powder XRD", "Raman", "DSC", "IR",
                                                              "Numeric",    "Other", "None"};
inline constexpr int kDataTypeNone = 6;
inline constexpr int kSetupDatasets = 4;

// The window's size and its OK and Cancel positions, in twips, as the layout leaves them.
struct SetupLayout {
    int width = 0;
    int height = 0;
    int okLeft = 0;
    int okTop = 0;
    int cancelLeft = 0;
    int cancelTop = 0;
};

class setupMultipleData : public ModalForm {
public:
    setupMultipleData();

    // The load event: every data set cleared, then the last run's choices from the settings.
    void Load();
    // OK: refuses a data location equal to the fixed output location; otherwise stores the
    // choices remembered between runs, saves the settings and hides the dialog.
    void cmdOK_Click();
    // Cancel: hides the dialog; nothing is stored.
    void cmdCancel_Click();
    // Closing by the frame is Cancel.
    void CloseBox() override { cmdCancel_Click(); }

    // Hides the multi-pattern welcome window when loading finds it shown (installed by the
    // windows).
    static void SetWelcomeCloser(std::function<void()> closer);

    // The folder and file commands; a cancelled choice changes nothing.
    void cmdBrowseData_Click(int dataset);
    void cmdBrowseKnown_Click(int dataset);
    void cmdBrowseImages_Click();
    void cmdGetDatabase_Click(int dataset);
    void cmdNone_Click(int dataset);
    // Where every folder and file command starts: the parent of data set A's location.
    std::string StartFolder() const;

    // The list text of data set i ("" while nothing is selected).
    std::string TypeText(int dataset) const;
    // The output location that no control shows and OK compares data locations with.
    static std::string FixedOutputLocation();

    // True until an OK succeeds (Cancel and closing by the frame leave it so).
    bool doneCancel = true;
    // Two data sets were given the same type; only loading and OK with one data set clear it.
    bool haveMultipleSameDatasets = false;
    // Data sets whose type is not "None".
    std::int16_t numberDataSetsSelected = 0;
    // Whether the dialog is shown; OK and Cancel hide it, the controls keep their values.
    bool visible = false;
    SetupLayout layout;

    // Per data set (index 0 to 3).
    ControlArray& Combo1;
    ControlArray& lblDataLocation;
    ControlArray& cmdBrowseData;
    ControlArray& cmdGetDatabase;
    ControlArray& chkUseKnown;
    ControlArray& lblKnownLocation;
    ControlArray& cmdBrowseKnown;
    ControlArray& cmdNone;
    ControlArray& chkShiftDataset;
    ControlArray& chkSmoothDataset;
    ControlArray& chkbgsubDataset;
    ControlArray& chkAmorphDataset;
    ControlArray& chkCosmicRaysDatasets;
    ControlArray& chkMaskRegionsDatasets;
    ControlArray& chkSubRegionMasking;
    ControlArray& chkTransform;
    ControlArray& txtDatasetWeight;
    ControlArray& lblDataset;
    // The whole run.
    ControlArray& Option2;  // 0 "Single Dataset", 1 "Multiple Datasets"
    ControlArray& Option1;  // weights: 0 "Automatic", 1 "Manual:", 2 "None"
    Control& chkIncludeKnowns;
    Control& chkSaltScreen;
    Control& chkUseKImages;
    Control& lblSampleImageLocation;
    Control& cmdBrowseImages;
    Control& Frame3;
    Control& Label8;

private:
    void WireHandlers();
    // A change of data set i's type.
    void Combo1_Click(int dataset);
    void chkUseKnown_Click(int dataset);
    void chkUseKImages_Click();
    void chkMaskRegionsDatasets_Click(int dataset);
    void chkSubRegionMasking_Click(int dataset);
    void chkTransform_Click(int dataset);
    void Option2_Click();
    void updateDatasetControls();
    void arrangeDatasetLayout();
    void applyDefaultProcessing(int dataset, int typeIndex);
    void SetType(int dataset, int typeIndex);
};

}  // namespace trov::app
