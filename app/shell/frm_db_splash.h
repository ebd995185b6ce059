#pragma once
// frmDBsplash, the splash window shown at start-up before the main window. It closes itself
// six seconds after it is loaded, or at once on a key press or a click on its background,
// its pictures or its edition titles.

#include <QDialog>

class QLabel;
class QTimer;

namespace trov::app {

class frmDBsplash : public QDialog {
    Q_OBJECT
public:
    // The program-wide instance; the first access loads it (and starts its timer).
    static frmDBsplash& Instance();
    static bool IsLoaded();
    static void Unload();
    // Shows the splash and waits, keeping the windows alive, until it has closed itself.
    static void ShowModal();

    QTimer* Timer1;
    QLabel* lblVersionNumber;
    QLabel* lblBeta;
    QLabel* imgDTROV;
    QLabel* imgZenTROV;
    QLabel* Image5;
    QLabel* Image6;
    // The pattern editions' names in two parts each ("Zen" "TROV", "Zen" "TROV M").
    QLabel* lblTitle1;
    QLabel* lblTitle2;
    QLabel* lblTitle3;
    QLabel* lblTitle4;
    // The protein edition's name, which does not close the splash.
    QLabel* lblProtein1;
    QLabel* lblProtein2;

signals:
    void unloaded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmDBsplash();
};

}  // namespace trov::app
