/*
 * Builds a modal folder chooser whose drive box and folder list follow each other. All movement,
 * by double-click, drive change, start folder or new folder, goes through FolderList::setPath,
 * which checks a folder before it replaces the list. The buttons record the outcome in two flags
 * and then end the dialog, so the caller reads the flags and the path after exec returns.
 */
#include "app/core_gui/folder_selector.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

// An entry's visible text is just an indented name; its full path travels in Qt::UserRole. That
// path is copied out before setPath runs, because clear() there deletes the clicked item.
FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString()); });
}

bool FolderList::setPath(const QString& path) {
    QDir folder(path);
    // The test comes before path_ and the entries are touched, which is how a refused folder
    // leaves both as they were.
    if (!folder.exists() || !folder.isReadable()) return false;
    path_ = QDir::cleanPath(folder.absolutePath());
    clear();
    // The ancestors from the root down, then the folder's own subfolders, indented below it.
    QStringList chain;
    // For "/data/sub" the chain becomes "/", "/data", "/data/sub". A failing cdUp ends the walk as
    // well, so it can't loop forever below the root.
    for (QDir d(path_);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        // The root has no directory name, so it shows its path instead.
        QString name = QDir(p).isRoot() ? p : QDir(p).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, this);
        item->setData(Qt::UserRole, p);
        if (p == path_) setCurrentItem(item);
        ++depth;
    }
    // depth now equals the length of the chain, which puts the subfolders one step below the
    // current folder: three chain entries are indented by 0, 2 and 4 spaces, the subfolders by 6.
    const QStringList subfolders = QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subfolders) {
        auto* item = new QListWidgetItem(QString(depth * 2, ' ') + sub, this);
        item->setData(Qt::UserRole, QDir(path_).filePath(sub));
    }
    return true;
}

FolderSelector::FolderSelector(QWidget* parent) : QDialog(parent) {
    setObjectName("FolderSelector");
    setWindowTitle("Select a folder location:");
    setModal(true);
    drive = new QComboBox(this);
    drive->setObjectName("drive");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid()) drive->addItem(volume.rootPath());
    dir = new FolderList(this);
    dir->setObjectName("dir");
    lblSelect = new QLabel("Select a folder on this drive:", this);
    lblSelect->setObjectName("lblSelect");
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdNone = new QPushButton("None", this);
    cmdNone->setObjectName("cmdNone");
    cmdNewFolder = new QPushButton("New Folder...", this);
    cmdNewFolder->setObjectName("cmdNewFolder");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select Drive:", this));
    layout->addWidget(drive);
    layout->addWidget(lblSelect);
    layout->addWidget(dir);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOK, cmdCancel, cmdNone, cmdNewFolder}) buttons->addWidget(b);
    layout->addLayout(buttons);

    // Each button hides the dialog, which ends its modal showing.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The flags are set before done(), since the caller reads them once the modal loop has
        // ended.
        doneCancel = false;
        doneNone = false;
        done(QDialog::Accepted);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        doneCancel = true;
        doneNone = false;
        done(QDialog::Rejected);
    });
    // None accepts the dialog just as OK does, so doneNone is what tells the two apart.
    connect(cmdNone, &QPushButton::clicked, this, [this] {
        doneCancel = false;
        doneNone = true;
        done(QDialog::Accepted);
    });
    // The signals are connected after the drive box is filled; otherwise its first entry would
    // already call drive_Change.
    connect(cmdNewFolder, &QPushButton::clicked, this, &FolderSelector::cmdNewFolder_Click);
    connect(drive, &QComboBox::currentTextChanged, this, &FolderSelector::drive_Change);
}

void FolderSelector::SetStartFolder(const QString& folder) {
    QStorageInfo volume(folder);
    if (volume.isValid()) {
        // Without the block, selecting the drive would run drive_Change and move the folder list
        // to the drive's root before the start folder is tried.
        QSignalBlocker block(drive);
        int index = drive->findText(volume.rootPath());
        if (index < 0) {
            drive->addItem(volume.rootPath());
            index = drive->count() - 1;
        }
        drive->setCurrentIndex(index);
    }
    dir->setPath(folder);
}

void FolderSelector::drive_Change() {
    // A drive that cannot be read leaves the folder list as it was.
    dir->setPath(drive->currentText());
}

void FolderSelector::cmdNewFolder_Click() {
    try {
        const std::string name = InputBox("Enter a name for the folder:");
        if (name.empty()) return;
        // mkdir also fails for a folder that already exists, so typing an existing name doesn't
        // move the list into it.
        QDir parent(dir->path());
        const QString folder = ToQString(name);
        // One new folder inside the current one; a name that cannot be made ends quietly.
        if (folder.contains('/') || !parent.mkdir(folder)) return;
        dir->setPath(parent.filePath(folder));
    } catch (...) {
    }
}

}  // namespace trov::app
