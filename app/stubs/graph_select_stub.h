#pragma once
// Stand-in for the match-region window until it is built: a modeless child window that keeps the
// database and the record index it is handed.

#include <QWidget>

#include <memory>

#include "app/core/data_archive.h"

class QLabel;

namespace trov::app {

class frmGraphSelect : public QWidget {
    Q_OBJECT
public:
    explicit frmGraphSelect(QWidget* parent = nullptr);
    void setDataSources(std::shared_ptr<DataArchive>& database, short& index);

    std::shared_ptr<DataArchive> database;
    short index = 0;
    QLabel* lblInfo;
};

}  // namespace trov::app
