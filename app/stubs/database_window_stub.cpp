/*
 * Lists the record names of one database, which the window then co-owns. SetDB needs a non-null
 * pointer and may be called again, as the old rows are cleared first.
 */
#include "app/stubs/database_window_stub.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

DBInfo::DBInfo(QWidget* parent) : QWidget(parent) {
    setObjectName("DBInfo");
    lstPatterns = new QListWidget(this);
    lstPatterns->setObjectName("lstPatterns");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstPatterns);
}

void DBInfo::SetDB(std::shared_ptr<DataArchive> database) {
    database_ = std::move(database);
    setWindowTitle(ToQString(database_->fileName()) + (database_->ReadOnly() ? " (read-only)" : ""));
    lstPatterns->clear();
    // Records count from 1 but list rows from 0: record 1 lands in row 0.
    for (int i = 1; i <= database_->count(); ++i) lstPatterns->addItem(ToQString(database_->itemName(i)));
}

}  // namespace trov::app
