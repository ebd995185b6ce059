#pragma once
// FolderSelector, the modal dialog through which windows let the user choose a folder. The
// caller sets the drive and the folder list, shows it, and reads doneCancel, doneNone and the
// folder list's path afterwards.

#include <QDialog>
#include <QListWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace trov::app {

// A folder list: the current folder's ancestors, the folder itself and its subfolders;
// double-clicking an entry moves there.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);
    QString path() const { return path_; }
    // False (and nothing changes) when the folder cannot be read.
    bool setPath(const QString& path);
    void Refresh() { setPath(path_); }

private:
    QString path_;
};

class FolderSelector : public QDialog {
    Q_OBJECT
public:
    explicit FolderSelector(QWidget* parent = nullptr);

    // Sets the drive list and the folder list to a starting folder.
    void SetStartFolder(const QString& folder);

    bool doneCancel = false;
    bool doneNone = false;

    QComboBox* drive;
    FolderList* dir;
    QLabel* lblSelect;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdNone;
    QPushButton* cmdNewFolder;

    void cmdNewFolder_Click();
    void drive_Change();
};

}  // namespace trov::app
