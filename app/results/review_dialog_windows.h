#pragma once
// The windows of the results windows' review dialogs and choosers, over their models
// (review_dialogs.h, core/choosers.h). InstallReviewDialogWindows puts them in place for the
// program; the models' Show then opens them. The modal ones run their own event loop; the lists
// of non-crystalline samples and of mixtures show without waiting, hold shares of the databases
// they read (the results window may open another data set meanwhile) and close with the
// results window they were opened from.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/results/core/choosers.h"
#include "app/results/review_dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class DataArchive;
class Pattern;

// Installs the windows of frmNearestPhase, frmZTcrystOverride, frmZTrevertDendro,
// frmZTamorphList and frmZTExamineMixtures; RemoveReviewDialogWindows goes back to the
// prompter's forms.
void InstallReviewDialogWindows();
void RemoveReviewDialogWindows();

// The results window that holds this database or a share of its handle, if any: the lists
// close with it.
QWidget* DatabaseOwnerWindow(const DataArchive* database);

class NearestPhaseWindow : public QDialog {
    Q_OBJECT
public:
    NearestPhaseWindow(frmNearestPhase& model, QWidget* parent = nullptr);

    QLabel *Label1, *lblSample, *Label7, *lblNear, *Label9;
    QComboBox* cmbPhases;
    QPushButton* cmdChange;
    QGroupBox* Frame1;
    QLabel *Label2, *Label3, *lblRankValue, *Label4, *lblSpear, *Label5, *lblPara, *Label6, *lblKS, *Label8,
        *lblparaPeaks;
    graph::Graph* Graph1;
    QPushButton *cmdOK, *cmdCancel;

    void cmdChange_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;  // the close box and Escape: Cancel

private:
    void Form_Load();
    void showMatchValues(std::int16_t k);
    void plotSampleAndPhase(std::int16_t k);
    frmNearestPhase& model_;
};

class CrystOverrideWindow : public QDialog {
    Q_OBJECT
public:
    CrystOverrideWindow(frmZTcrystOverride& model, QWidget* parent = nullptr);
    QLabel* Label1;
    QPushButton *cmdCryst, *cmdNonCryst, *cmdCancel;
    void reject() override;

private:
    frmZTcrystOverride& model_;
};

class RevertDendroWindow : public QDialog {
    Q_OBJECT
public:
    RevertDendroWindow(frmZTrevertDendro& model, QWidget* parent = nullptr);
    QLabel* Label1;
    QPushButton *cmdOriginal, *cmdModified, *cmdCancel;
    void reject() override;

private:
    frmZTrevertDendro& model_;
};

// A new one for each showing; deletes itself when closed.
class AmorphListWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "List of samples marked as possibly non-crystalline... ";
    AmorphListWindow(const frmZTamorphList& model, QWidget* parent = nullptr);
    ~AmorphListWindow() override;

    QLabel *Label1, *lblSample;
    QTableWidget* grid;
    graph::Graph* Graph1;
    QCheckBox* chkShowRemoved;
    QPushButton *cmdOverride, *cmdListReport, *cmdOK;
    bool doneCancel = false;
    std::int16_t result = 0;

    void grid_Click(int row);
    void cmdOverride_Click();
    void cmdOK_Click();
    std::int32_t currentRecord() const { return record_; }

private:
    void showSample(std::int32_t record);
    std::shared_ptr<DataArchive> samples_;  // a share of the list's database
    bool writable_ = false;
    std::unique_ptr<Pattern> current_;
    std::int32_t record_ = 0;
};

// The program's one mixtures window, over ExamineMixturesDialog(). It works on a copy of the
// dialog's values, so that the report writer, which fills the program's dialog unseen, never
// changes what the open window shows or edits; OK and Cancel set the program's dialog's answer.
class ExamineMixturesWindow : public QDialog {
    Q_OBJECT
public:
    ExamineMixturesWindow(frmZTExamineMixtures& model, QWidget* parent = nullptr);
    ~ExamineMixturesWindow() override;

    QLabel* Label1;
    QTableWidget* grid;
    QGroupBox* frmSelectedPat;
    QTableWidget* gridResults;
    QCheckBox* chkAllowEdit;
    QPushButton *cmdResidual, *cmdAddReport;
    graph::Graph* Graph1;
    QPushButton *cmdOK, *cmdCancel;

    // Shows record s of the sample database: its drawing and the rows of its phases.
    void UpdateDisplay(std::int16_t s);
    void grid_Click(int row);
    void gridResults_DblClick(int row, int col);
    void cmdResidual_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

    // The sources it was built from, to tell whether a new showing may reuse it.
    const DataArchive* samples() const { return model_.samples(); }
    const std::string& folder() const { return model_.fileloc_trov(); }
    // The window's own values: the rows shown and edited.
    const frmZTExamineMixtures& model() const { return model_; }

private:
    void fillResults();
    frmZTExamineMixtures model_;
    frmZTExamineMixtures& shared_;
};

// The window open over ExamineMixturesDialog(), if any.
ExamineMixturesWindow* OpenMixturesWindow();

}  // namespace trov::app
