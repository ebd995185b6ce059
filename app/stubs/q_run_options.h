#pragma once
// Stand-in for the quality-control options dialog until the automatic runs are built: the data
// folder and the folder of reference files, each with a button that chooses it, OK and Cancel.
// The run driver presets lblDataLocation, shows it modally and reads both labels and doneCancel.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace trov::app {

class qRunOptions : public QDialog {
    Q_OBJECT
public:
    explicit qRunOptions(QWidget* parent = nullptr);

    QLabel* lblDataLocation;
    QLabel* lblKnownLocation;
    QPushButton* cmdBrowseData;
    QPushButton* cmdBrowseKnown;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    // True until OK.
    bool doneCancel = true;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override { cmdCancel_Click(); }

private:
    void Browse(QLabel* label);
};

}  // namespace trov::app
