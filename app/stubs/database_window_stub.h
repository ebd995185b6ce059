#pragma once
// Stand-in for the database window until it is built: a child window that lists the records
// of the pattern database it is handed.

#include <QWidget>

#include <memory>

#include "app/core/data_archive.h"

class QListWidget;

namespace trov::app {

class DBInfo : public QWidget {
    Q_OBJECT
public:
    explicit DBInfo(QWidget* parent = nullptr);
    void SetDB(std::shared_ptr<DataArchive> database);
    const std::shared_ptr<DataArchive>& database() const { return database_; }
    QListWidget* lstPatterns;

private:
    std::shared_ptr<DataArchive> database_;
};

}  // namespace trov::app
