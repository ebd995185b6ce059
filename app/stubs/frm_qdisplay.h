#pragma once
// Stand-in for the quality-control results window until the automatic runs are built: it keeps
// what setDataSources handed it (and shows it), so that the run driver's hand-over can be seen.

#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace trov::app {

class DataArchive;

class frmQdisplay : public QWidget {
    Q_OBJECT
public:
    explicit frmQdisplay(QWidget* parent = nullptr);

    struct DataSources {
        std::string database;  // the open sample database's file
        std::string outputFolder;
        std::string dataLocation;
        bool flag = false;
    };

    void setDataSources(DataArchive& database, const std::string& outputFolder, const std::string& dataLocation,
                        bool flag);

    QLabel* lblStatus;
};

// Every hand-over of the program's quality-control windows, in order.
std::vector<frmQdisplay::DataSources>& QualityControlHandOvers();

}  // namespace trov::app
