#pragma once
// frmRankWeighting, the modal dialog in which the user types the four rank weights (Spearman,
// Parametric, Kol-Smir, Para Peaks). The caller fills the four boxes, shows the dialog and reads
// doneOK and, when it is true, the boxes. OK accepts only numbers; the weights' range is free.

#include <QDialog>

#include <array>
#include <optional>
#include <string>

#include "app/core/match_result.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::app {

class frmRankWeighting : public QDialog {
    Q_OBJECT
public:
    explicit frmRankWeighting(QWidget* parent = nullptr);

    // True after OK with four numbers, false after Cancel; unchanged by a refused OK.
    bool doneOK = false;

    QLabel* lblPrompt;
    QLineEdit* weight1;  // Spearman
    QLineEdit* weight2;  // Parametric
    QLineEdit* weight3;  // Kol-Smir
    QLineEdit* weight4;  // Para Peaks
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void SetTexts(const std::array<std::string, 4>& texts);
    std::array<std::string, 4> Texts() const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void reject() override;  // Escape and the window's close button act as Cancel
};

// Shows the dialog over parent with the four texts (the window passes its weight labels, the
// options dialog its default weights) and gives the weights the user confirmed.
std::optional<MatchResult> EditRankWeights(QWidget* parent, const std::array<std::string, 4>& texts);

}  // namespace trov::app
