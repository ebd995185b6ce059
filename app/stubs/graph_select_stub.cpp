/*
 * Builds a placeholder window and stores the database and record index it is given. Both arrive by
 * reference but are copied, so later changes to the caller's variables do not reach it.
 */
#include "app/stubs/graph_select_stub.h"

#include <QLabel>
#include <QVBoxLayout>

namespace trov::app {

frmGraphSelect::frmGraphSelect(QWidget* parent) : QWidget(parent) {
    setObjectName("frmGraphSelect");
    setWindowTitle("Mask Regions");
    lblInfo = new QLabel("Masking regions is not available in this version.", this);
    lblInfo->setObjectName("lblInfo");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
}

void frmGraphSelect::setDataSources(std::shared_ptr<DataArchive>& databaseIn, short& indexIn) {
    database = databaseIn;
    index = indexIn;
}

}  // namespace trov::app
