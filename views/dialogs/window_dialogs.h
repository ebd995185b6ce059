#pragma once
// The four modal dialogs of the result windows: Find Item, Object Colour, Rendering and Grand
// Tour. Each acts on its target window through the window's typed calls; controls carry their
// resource numbers as objectName ("id1006").

#include <QDialog>

#include <cstdint>
#include <vector>

#include "views/core/ogl_scene.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace trov::views {

class COglWindow;

class FindItemDialog : public QDialog {
    Q_OBJECT
public:
    FindItemDialog(COglWindow& target, QWidget* parent);
    // The flags kept between uses (0x1000 by index, 0x2000 select, 0x4000 centre, 0x8000 case).
    static std::uint32_t KeptFlags();
    void Find();

private:
    void UpdateStates();
    std::uint32_t Flags() const;
    COglWindow& target_;
    QLabel* status_;
    QLineEdit* text_;
    QRadioButton* byLabel_;
    QRadioButton* byIndex_;
    QCheckBox* caseSensitive_;
    QCheckBox* select_;
    QCheckBox* centre_;
    QTimer* statusTimer_;
};

class ObjectColourDialog : public QDialog {
    Q_OBJECT
public:
    ObjectColourDialog(COglWindow& target, std::vector<ItemListRecord> records, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Accept();
    COglWindow& target_;
    std::vector<ItemListRecord> records_;
    QComboBox* list_;
    QLineEdit* oldNumber_;
    QLineEdit* newNumber_;
    QLabel* oldSwatch_;
    QLabel* newSwatch_;
};

class RenderingDialog : public QDialog {
    Q_OBJECT
public:
    RenderingDialog(COglWindow& target, int quality, int transparency, std::uint32_t light, QWidget* parent);

private:
    void Post();
    COglWindow& target_;
    QSlider* quality_;
    QSlider* transparency_;
    QSlider* lightX_;
    QSlider* lightY_;
    QPushButton* restore_;
};

class GrandTourDialog : public QDialog {
    Q_OBJECT
public:
    // axesWord: locked axes in the low 16 bits, the axis count in the high 16 bits.
    GrandTourDialog(COglWindow& target, std::uint32_t axesWord, int speed, int step, int lastStep, QWidget* parent);
    int CurrentStep() const { return step_; }

private:
    void SetStep(int step);
    void Tick();
    void Stop();
    void PostAxes();
    COglWindow& target_;
    std::uint32_t locked_;
    int speed_, step_, last_;
    QSlider* position_;
    QSlider* speedSlider_;
    QPushButton* play_;
    QPushButton* pause_;
    QTimer* timer_;
};

}  // namespace trov::views
