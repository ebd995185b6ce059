#pragma once
// Stand-in for the About window until it is built: a modal dialog with the application title
// and version.

#include <QDialog>

namespace trov::app {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};

}  // namespace trov::app
