#include "app/stubs/database_window_stub.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

StandInArchive::StandInArchive() : handle_(Archive_New()) {}

StandInArchive::~StandInArchive() { Archive_Destroy(&handle_); }

int StandInArchive::OpenFile(const std::string& path, bool writable) {
    int status = Archive_Open(handle_, path.c_str(), writable ? 1 : 0);
    if (status == 0) {
        fileName_ = path;
        writable_ = writable;
    }
    return status;
}

int StandInArchive::count() const { return Archive_Count(handle_); }

std::string StandInArchive::itemName(int index) const { return Archive_GetName(handle_, index).str(); }

DBInfo::DBInfo(QWidget* parent) : QWidget(parent) {
    setObjectName("DBInfo");
    lstPatterns = new QListWidget(this);
    lstPatterns->setObjectName("lstPatterns");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstPatterns);
}

void DBInfo::SetDB(std::shared_ptr<StandInArchive> database) {
    database_ = std::move(database);
    setWindowTitle(ToQString(database_->fileName()) + (database_->ReadOnly() ? " (read-only)" : ""));
    lstPatterns->clear();
    for (int i = 1; i <= database_->count(); ++i) lstPatterns->addItem(ToQString(database_->itemName(i)));
}

}  // namespace trov::app
