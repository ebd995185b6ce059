/*
 * Shows a text naming the run it was handed and appends the same details to a program-wide list.
 * The list lives outside the window, so entries outlast windows that are deleted on closing.
 */
#include "app/stubs/frm_qdisplay.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/core/data_archive.h"

namespace trov::app {

std::vector<frmQdisplay::DataSources>& QualityControlHandOvers() {
    static std::vector<frmQdisplay::DataSources> handOvers;
    return handOvers;
}

frmQdisplay::frmQdisplay(QWidget* parent) : QWidget(parent) {
    setObjectName("frmQdisplay");
    setWindowTitle("Quality Control Results");
    // Closing destroys the widget, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    lblStatus = new QLabel("Quality-control results are not available in this version.", this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);
    // The window opens maximised when the run window was: the text stays at its top.
    layout->addStretch();
}

void frmQdisplay::setDataSources(DataArchive& database, const std::string& outputFolder,
                                 const std::string& dataLocation, bool flag) {
    // The braces fill DataSources by position: database, outputFolder, dataLocation, flag.
    // Reordering the fields would silently swap the strings. The file name is stored, not the
    // archive, so no database is kept open here.
    QualityControlHandOvers().push_back({database.fileName(), outputFolder, dataLocation, flag});
    lblStatus->setText(QString::fromStdString("Quality-control run in " + outputFolder + " of " + dataLocation +
                                              ".\nQuality-control results are not available in this version."));
}

}  // namespace trov::app
