#pragma once
// The protein commands of the database-edition results window: the outside viewer on the
// selected chains (superposed, or their information) and the PDB location of the data set,
// which goes into the protein tools' environment and "path.dat" of the results folder. The
// window hands in what they need: its selected labels and its results folder.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace trov::app {

// "Data Location": kept loaded between uses so that it shows the previous choice.
class frmPDBlocation : public QDialog {
    Q_OBJECT
public:
    explicit frmPDBlocation(QWidget* parent = nullptr);

    void Command1_Click();
    void Command2_Click();
    // Shows the dialog modally.
    void ShowModal();
    // True after the window's own close box (or Escape) ended its display.
    bool closedByFrame() const { return closedByFrame_; }

    QLabel* Label1;
    QLabel* lblLocation;
    QPushButton* Command1;
    QCheckBox* chkSubdir;
    QPushButton* Command2;

protected:
    // The close box and Escape end the display here, as an unload.
    void reject() override;

private:
    bool closedByFrame_ = false;
};

// The program-wide dialog, loaded on first use; null when it is not loaded.
frmPDBlocation& PDBLocationDialog();
frmPDBlocation* LoadedPDBLocationDialog();
void UnloadPDBLocationDialog();

// "View PDB files overlapped...": the viewer with the superposition option and the labels.
void mnuViewPDB_Click(const std::vector<std::string>& mSelectedLabels, const std::string& fileloc_trov);
// "View Info on PDB files...": the viewer with "/info" and the labels.
void mnuPDBinfo_Click(const std::vector<std::string>& mSelectedLabels, const std::string& fileloc_trov);
// The multiply key of the numeric keypad: asks for the PDB folder of the data set, sets it
// for the protein tools and records it in "path.dat" of the results folder.
void SetPdbEnvironment(const std::string& fileloc_trov);

}  // namespace trov::app
