#pragma once
// frmMatchAllOpts, the modal dialog that match-all shows before it starts: which of the four
// tests enter the score, their weights, and the cut-off above which a score is highlighted. Its
// public fields success and highlt are the program's one pair (match_all_options.h); they keep
// their values from one showing to the next.

#include <QDialog>

#include <array>
#include <string>

#include "app/matching/match_all_options.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::app {

class frmMatchAllOpts : public QDialog {
    Q_OBJECT
public:
    // Loads the current match settings from the options dialog.
    explicit frmMatchAllOpts(QWidget* parent = nullptr);

    bool& success;
    float& highlt;

    QGroupBox* Frame1;
    QLabel* Label1;
    std::array<QCheckBox*, 4> Check1;  // Spearman, Parametric, Kol-Smir, Para Peaks
    QLineEdit* weight1;
    QLineEdit* weight2;
    QLineEdit* weight3;
    QLineEdit* weight4;
    QGroupBox* Frame2;
    QLabel* Label2;
    QLabel* lblLessthan;
    QLineEdit* txtHighlight;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The four ticks (1 or 0) and weight texts as the caller reads them after the dialog.
    std::array<int, 4> Ticks() const;
    std::array<std::string, 4> WeightTexts() const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void Check1_Click(int index);

protected:
    void reject() override;  // Escape and the window's frame are Cancel

private:
    void Load();
    QLineEdit* WeightBox(int index) const;
};

}  // namespace trov::app
