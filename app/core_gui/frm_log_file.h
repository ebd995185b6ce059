#pragma once
// frmLogFile, the window that shows a run log or error log and saves a copy of it.

#include <QMainWindow>

class QTextEdit;

namespace trov::app {

class frmLogFile : public QMainWindow {
    Q_OBJECT
public:
    explicit frmLogFile(QWidget* parent = nullptr);

    // Loads the file into the pane: as rich text when it is RTF, else as plain text.
    bool LoadFile(const QString& path);
    // "Save A Copy...": asks for a file and writes the pane's content there as rich text.
    void mnuSave_Click();

    QTextEdit* txtLogFile;
    QAction* mnuSave;
    // "Close": closes the window.
    QAction* mnuClose;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace trov::app
